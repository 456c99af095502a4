/*
 * Reads texts and nodes out of an XML tree by XPath, and ties the parties, thesauri and keywords
 * of an imported record to entries of the database. An entry already stored is reused. A new
 * thesaurus or keyword is inserted at once or, while a KeywordsBrought exists on the thread, kept
 * with the record, whose shared-entry rule can store it later. A thesaurus has to be resolved
 * before its keywords, because its id is part of every keyword lookup. KeywordMatches, also in
 * force per thread, answers repeated keyword lookups from memory once a text length has been
 * sought often enough.
 */
#include "Funcions_Importacio_MetadadesXML_shared.h"

#include "ComparisonKeys.h"
#include "RecordParties.h"
#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "core/RootGlobals.h"
#include "core/RvLog.h"
#include "core/isoString.h"
#include "model/citation/CI_Address.h"
#include "model/citation/CI_Contact.h"
#include "model/citation/CI_OnlineResource.h"
#include "model/citation/CI_ResponsibleParty.h"
#include "model/citation/CI_Telephone.h"
#include "model/citation/ModelSupport.h"
#include "model/citation/isoKeyword.h"
#include "model/identification/MD_DataIdentification.h"
#include "model/identification/MD_Distributor.h"
#include "model/quality/DQ_ConformanceResult.h"
#include "model/quality/DQ_Element.h"
#include "model/quality/DQ_Result.h"
#include "model/quality/LI_ProcessStep.h"
#include "model/quality/LI_Source.h"
#include "model/quality/dq_dataquality.h"
#include "model/record/MD_Identification.h"
#include "model/record/md_metadata.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "thesaurus/Funcions_Manteniment_Thesaurus.h"

#include <QHash>
#include <QRegularExpression>
#include <libxml/xpath.h>
#include <memory>
#include <utility>
#include <vector>

namespace kelmo::Funcions_Importacio_MetadadesXML_shared {

using platform::Database;
using platform::RuntimeError;

namespace {

const QString kSource = QStringLiteral("Funcions_Importacio_MetadadesXML_shared");

// Owns the result of one evaluation. The nodes it lists belong to the document, so freeing the
// result leaves the tree as it was.
struct XPathResult {
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> object {nullptr, xmlXPathFreeObject};

    // An expression that yields a string, number or boolean counts as no nodes: "string(title)"
    // gives 0 here even where title has text. The readers below therefore need expressions that
    // select nodes.
    int count() const
    {
        return object && object->type == XPATH_NODESET && object->nodesetval ? object->nodesetval->nodeNr : 0;
    }
    // Valid only for 0 <= i < count(); with a count of 0 there may be no node set to read from.
    xmlNodePtr node(int i) const { return object->nodesetval->nodeTab[i]; }
};

// The compiled form of each expression read so far: an import evaluates the same few hundred
// expressions on every file, and compiling them is most of the work of evaluating them.
class CompiledExpressions {
public:
    // The hash holds plain pointers, so they are freed here; m_orphans frees its own.
    ~CompiledExpressions()
    {
        for (xmlXPathCompExprPtr compiled : std::as_const(m_compiled))
            xmlXPathFreeCompExpr(compiled);
    }

    // Null for a text that is not XPath.
    xmlXPathCompExprPtr get(const QString &xpath)
    {
        if (const auto found = m_compiled.constFind(xpath); found != m_compiled.constEnd())
            return *found;
        // The bytes must outlive the compile call, hence the named variable rather than a
        // temporary.
        const QByteArray expression = xpath.toUtf8();
        xmlXPathCompExprPtr compiled = xmlXPathCompile(reinterpret_cast<const xmlChar *>(expression.constData()));
        // The mapping file names a bounded set of expressions; anything past that is not kept.
        if (compiled && m_compiled.size() < 4096)
            m_compiled.insert(xpath, compiled);
        else if (compiled)
            m_orphans.emplace_back(compiled, xmlXPathFreeCompExpr);
        // The cache or m_orphans keeps ownership: the caller must not free the expression, and one
        // held by m_orphans lasts only until releaseOrphans().
        return compiled;
    }

    void releaseOrphans() { m_orphans.clear(); }

private:
    // Holds only expressions that compiled, so a text that is not XPath is compiled, and refused,
    // again each time it is asked for.
    QHash<QString, xmlXPathCompExprPtr> m_compiled;
    // Expressions compiled after the cache was full, kept alive just for the evaluation under way.
    std::vector<std::unique_ptr<xmlXPathCompExpr, decltype(&xmlXPathFreeCompExpr)>> m_orphans;
};

CompiledExpressions &compiledExpressions()
{
    static CompiledExpressions expressions;
    return expressions;
}

// Relative expressions start at the given node, absolute ones at the root of its document. Throws
// RuntimeError for a null node, a node outside a document, and an expression that does not compile
// or evaluate; an expression that merely selects nothing is no error.
XPathResult evaluate(xmlNodePtr node, const QString &xpath)
{
    if (!node || !node->doc)
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, kSource, QStringLiteral("No document to read"));
    CompiledExpressions &expressions = compiledExpressions();
    xmlXPathCompExprPtr compiled = expressions.get(xpath);
    if (!compiled)
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, kSource,
            QStringLiteral("'%1' is not an XPath expression").arg(xpath));
    // One context serves every evaluation: making one registers all of XPath's functions anew,
    // which cost more than most evaluations. It is set back to a new context's state each time.
    thread_local std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context {
        nullptr, xmlXPathFreeContext};
    if (!context)
        context.reset(xmlXPathNewContext(node->doc));
    // The context outlives the documents it served, so both pointers must be replaced before each
    // evaluation; the old ones may refer to a tree already freed.
    context->doc = node->doc;
    context->node = node;
    context->contextSize = -1;
    context->proximityPosition = -1;
    context->opCount = 0;
    context->depth = 0;
    XPathResult result;
    result.object.reset(xmlXPathCompiledEval(compiled, context.get()));
    // Must come after the evaluation, since compiled may itself be an orphan, and before the check
    // below, so that a failed evaluation releases it too.
    expressions.releaseOrphans();
    if (!result.object) {
        // A context left by a failed evaluation is not trusted again.
        context.reset();
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, kSource,
            QStringLiteral("'%1' is not an XPath expression").arg(xpath));
    }
    return result;
}

QString textOf(xmlNodePtr node)
{
    // libxml2 returns a newly allocated copy holding the text of the node and its descendants,
    // which the caller has to release with xmlFree.
    xmlChar *content = xmlNodeGetContent(node);
    const QString text = platform::wholeFromUtf8(reinterpret_cast<const char *>(content)).trimmed();
    xmlFree(content);
    return text;
}

using comparisonkeys::characterCount;
using comparisonkeys::orEmpty;

Database &mainConnection(const GlobalsPtr &globals)
{
    return model::connectionOf(globals, kSource);
}

} // namespace

// A missing node and a node holding only blanks both give an empty text; existeixNode tells the
// two apart.
QString getNodeText(xmlNodePtr node, const QString &xpath)
{
    const XPathResult result = evaluate(node, xpath);
    return result.count() > 0 ? textOf(result.node(0)) : QString();
}

bool existeixNode(xmlNodePtr node, const QString &xpath)
{
    return evaluate(node, xpath).count() > 0;
}

// One text per node, an empty one included, so the positions match those of getNodes for the same
// expression.
QStringList getNodeTexts(xmlNodePtr node, const QString &xpath)
{
    const XPathResult result = evaluate(node, xpath);
    QStringList texts;
    for (int i = 0; i < result.count(); ++i)
        texts << textOf(result.node(i));
    return texts;
}

// The elements returned stay part of the document's tree: they are usable until that document is
// freed, and the caller must not free them.
QList<xmlNodePtr> getNodes(xmlNodePtr node, const QString &xpath)
{
    const XPathResult result = evaluate(node, xpath);
    QList<xmlNodePtr> nodes;
    for (int i = 0; i < result.count(); ++i)
        nodes << result.node(i);
    return nodes;
}

void ResoldreContacte(CI_ResponsibleParty &party)
{
    // The rule the import from another database follows too.
    reuseOrAddParty(party);
}

// Links every party of the record to the directory. With bringNew, a party not found there is
// brought with the record under the import's rule; otherwise it is added to the directory straight
// away.
void ResoldreContactes(md_metadata &record, bool bringNew)
{
    // Made before either branch and destroyed on return, so it is in force for every party
    // handled.
    const model::ImportWritePermission permission(mainConnection(record.globals));
    if (bringNew) {
        record.setSharedEntryRule(importRule());
        forEachParty(record, [&record](CI_ResponsibleParty &party) { reuseOrBringParty(record, party); });
    } else {
        forEachParty(record, [](CI_ResponsibleParty &party) { ResoldreContacte(party); });
    }
}

namespace {

// The row must come from a query that selects TITLE, ISBN and ISSN; one match among the three is
// enough.
bool bearsTopicName(const platform::Cursor &row)
{
    for (const char *name : {"TITLE", "ISBN", "ISSN"}) {
        if (isTopicThesaurus(row.value(QString::fromLatin1(name)).toString()))
            return true;
    }
    return false;
}

struct TitledThesaurus {
    qint64 id = -1;
    bool bearsTopicName = false; // in any of its three names
};

// The first thesaurus with that title other than except.
TitledThesaurus thesaurusTitled(const GlobalsPtr &globals, const QString &title, qint64 except)
{
    // The terms the thesauri's index of title lengths is made on, as it states them.
    platform::Cursor row = mainConnection(globals).query(
        QStringLiteral("SELECT ID, TITLE, ISBN, ISSN FROM CI_CITATION WHERE COALESCE(ORIGEN, '') <> '' "
                       "AND LENGTH(COALESCE(TITLE, '')) = ? AND TITLE = ? COLLATE UNICODE_NOCASE AND ID <> ? "
                       "ORDER BY ID LIMIT 1"),
        {characterCount(title), title, except});
    // The defaults of TitledThesaurus stand for "none": id -1 and no topic name.
    if (!row.next())
        return {};
    return {readers::storedId(row.value(QStringLiteral("ID"))), bearsTopicName(row)};
}

} // namespace

// Two answers mean "not found": 0 for an empty title and -1 when no thesaurus bears it. Callers
// must test for a positive id, as storedThesaurus does, not for -1 alone.
qint64 BuscarCitacio(const GlobalsPtr &globals, const QString &title, qint64 except)
{
    if (title.isEmpty())
        return 0;
    return thesaurusTitled(globals, title, except).id;
}

// The one title serves for all three names of the new thesaurus.
qint64 CrearThesaurus(const QString &title)
{
    return Funcions_Manteniment_Thesaurus::CrearCitacioThesaurus(title, title, title);
}

bool isTopicThesaurus(const QString &title)
{
    // The leading "iso" is required, while the standard's number, its year and the blanks are
    // optional: "ISO 19115:2003 Topic Category" and "iso topiccategories" fit the pattern, "Topic
    // Category" and "ISO 19115-2 Topic Category" do not.
    static const QRegularExpression name(
        QStringLiteral("^iso\\s*(?:19115(?:-1)?(?:\\s*:\\s*\\d{4})?\\s*)?topic\\s*categor(?:y|ies)$"),
        QRegularExpression::CaseInsensitiveOption);
    return name.match(comparisonkeys::codeText(title).simplified()).hasMatch();
}

namespace {

// The innermost KeywordsBrought of this thread, or null; the constructor and destructor maintain
// it.
thread_local KeywordsBrought *t_keywordsBrought = nullptr;

// The thesaurus the database holds for a name of the topic-category thesaurus: the first any of
// whose three names is one, so that the list shows it once however records spell it; -1 for none.
qint64 storedTopicThesaurus(const GlobalsPtr &globals)
{
    // LIKE narrows the thesauri to those that may bear such a name; the rule decides. Unsorted, the
    // statement reads the thesauri alone, through their index; the first is found here.
    const QString like = QStringLiteral("%topic%categor%");
    platform::Cursor rows = mainConnection(globals).query(
        QStringLiteral("SELECT ID, TITLE, ISBN, ISSN FROM CI_CITATION WHERE COALESCE(ORIGEN, '') <> '' "
                       "AND (TITLE LIKE ? OR ISBN LIKE ? OR ISSN LIKE ?)"),
        {like, like, like});
    qint64 first = -1;
    while (rows.next()) {
        const qint64 id = readers::storedId(rows.value(QStringLiteral("ID")));
        // Keeps the lowest id whatever order the rows come in, and examines the names only of a
        // row that could lower it. With rows 40, 12 and 25, of which 40 and 25 bear the name,
        // first goes from 40 to 25.
        if ((first == -1 || id < first) && bearsTopicName(rows))
            first = id;
    }
    return first;
}

// The stored thesaurus named as the file names it, never the topic-category thesaurus; or -1.
qint64 foundThesaurus(const GlobalsPtr &globals, const QString &title)
{
    // The topic-category thesaurus is passed as the one to leave out. If it is entry 7 and entry
    // 12 has the same title, the answer is 12; with no entry 12 it is -1, and storedThesaurus then
    // creates one.
    return BuscarCitacio(globals, title, topicThesaurusNamed(globals, title));
}

// The thesaurus as the import finds or makes it, whatever brings its keywords.
qint64 storedThesaurus(const GlobalsPtr &globals, const QString &title)
{
    const qint64 found = foundThesaurus(globals, title);
    return found > 0 ? found : CrearThesaurus(title);
}

} // namespace

// Works in two ways. A title that is itself a topic-category name finds the stored thesaurus under
// whatever spelling it has; any other title counts only if the first thesaurus so titled bears a
// topic-category name in one of its three columns. Answers -1 when neither holds.
qint64 topicThesaurusNamed(const GlobalsPtr &globals, const QString &title)
{
    if (isTopicThesaurus(title))
        return storedTopicThesaurus(globals);
    if (title.isEmpty())
        return -1;
    const TitledThesaurus found = thesaurusTitled(globals, title, 0);
    return found.bearsTopicName ? found.id : -1;
}

// The id may stand for a thesaurus not stored yet: while a KeywordsBrought exists, an unknown
// title is brought with its record instead of being inserted.
qint64 ResoldreThesaurus(const GlobalsPtr &globals, const QString &title)
{
    if (KeywordsBrought *brought = KeywordsBrought::current())
        return brought->thesaurus(globals, title);
    return storedThesaurus(globals, title);
}

// Takes effect for the whole thread until destroyed, hiding an earlier one. Nested objects must be
// destroyed in reverse order of their making, or the destructor would reinstate the wrong one.
KeywordsBrought::KeywordsBrought(md_metadata &record)
    : m_record(record)
    , m_previous(std::exchange(t_keywordsBrought, this))
{
    // Gives the record the rule by which entries that are only brought can later be found or added
    // in the database.
    m_record.setSharedEntryRule(importRule());
}

KeywordsBrought::~KeywordsBrought()
{
    t_keywordsBrought = m_previous;
}

KeywordsBrought *KeywordsBrought::current()
{
    return t_keywordsBrought;
}

qint64 KeywordsBrought::thesaurus(const GlobalsPtr &globals, const QString &title)
{
    // The database is asked first each time, so a thesaurus stored in the meantime wins over one
    // brought earlier under the same name.
    if (const qint64 found = foundThesaurus(globals, title); found > 0)
        return found;
    // Every name of the topic-category thesaurus brings one, when the database holds none.
    const QString key
        = isTopicThesaurus(title) ? QStringLiteral("iso topic category") : comparisonkeys::caseFolded(title);
    // Titles that differ only in letter case share one brought thesaurus: "Soils" and then "SOILS"
    // get the same id, and the first spelling is the one brought.
    if (const auto brought = m_thesauri.constFind(key); brought != m_thesauri.constEnd())
        return *brought;
    return *m_thesauri.insert(key, m_record.bringThesaurus(title));
}

// Looks the entry up by its English text alone, without regard to letter case, and replaces all
// three texts with the stored ones, so that a later lookup by all three finds that entry. When
// none matches, the keyword is left as it was.
bool adoptEntryTexts(const GlobalsPtr &globals, qint64 thesaurus, isoKeyword &keyword)
{
    platform::Cursor rows = mainConnection(globals).query(
        QStringLiteral("SELECT KEYWORD, KEYWORD_SP, KEYWORD_EN FROM KEYWORDLIST WHERE CITATION_ID = ? "
                       "AND COALESCE(KEYWORD_EN, '') = ? COLLATE UNICODE_NOCASE ORDER BY ID"),
        {thesaurus, orEmpty(keyword.keyword_en.trimmed())});
    if (!rows.next())
        return false;
    keyword.keyword = rows.value(QStringLiteral("KEYWORD")).toString();
    keyword.keyword_sp = rows.value(QStringLiteral("KEYWORD_SP")).toString();
    keyword.keyword_en = rows.value(QStringLiteral("KEYWORD_EN")).toString();
    return true;
}

// All three texts must match, without regard to letter case; the keyword's type is not compared.
// Of several equal entries the lowest id is meant. characterCount has to count as the database's
// LENGTH does, otherwise equal texts would not be found.
qint64 BuscarKeyword(
    const GlobalsPtr &globals, qint64 thesaurus, const QString &text, const QString &spanish, const QString &english)
{
    const QVariant found = mainConnection(globals).scalar(
        QStringLiteral("SELECT ID FROM KEYWORDLIST WHERE CITATION_ID = ? AND LENGTH(COALESCE(KEYWORD, '')) = ? "
                       "AND COALESCE(KEYWORD, '') = ? COLLATE UNICODE_NOCASE "
                       "AND COALESCE(KEYWORD_SP, '') = ? COLLATE UNICODE_NOCASE "
                       "AND COALESCE(KEYWORD_EN, '') = ? COLLATE UNICODE_NOCASE ORDER BY ID"),
        {thesaurus, characterCount(orEmpty(text)), orEmpty(text), orEmpty(spanish), orEmpty(english)});
    return found.isNull() ? -1 : readers::storedId(found);
}

// Type 0 is stored as a feature in FEATURESLIST, any other type as a keyword in KEYWORDLIST.
// Answers the new id, or -1 after logging an error; a refusal by the database itself is thrown on
// to the caller.
qint64 bddInsert(const GlobalsPtr &globals, qint64 thesaurus, const QString &text, const QString &spanish,
    const QString &english, qint16 type)
{
    try {
        Database &db = mainConnection(globals);
        // The id is chosen and used inside one transaction; an exception before commit() leaves
        // through the handler below with nothing committed.
        platform::Transaction transaction(db);
        qint64 id = 0;
        if (type != 0) {
            id = globals->SelectMax(QStringLiteral("ID"), QStringLiteral("KEYWORDLIST"));
            db.execute(QStringLiteral("INSERT INTO KEYWORDLIST (ID, KEYWORD, KEYWORD_SP, KEYWORD_EN, CITATION_ID, "
                                      "KEYTYPCD_ID) VALUES (?, ?, ?, ?, ?, ?)"),
                {id, orEmpty(text), orEmpty(spanish), orEmpty(english), thesaurus, type});
        } else {
            id = globals->SelectMax(QStringLiteral("ID"), QStringLiteral("FEATURESLIST"));
            db.execute(QStringLiteral("INSERT INTO FEATURESLIST (ID, FEATURE, FEATURE_SP, FEATURE_EN, CITATION_ID) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                {id, orEmpty(text), orEmpty(spanish), orEmpty(english), thesaurus});
        }
        transaction.commit();
        return id;
    } catch (const std::exception &e) {
        // A busy or read-only database ends the whole import, not one keyword.
        if (isDatabaseRefusal(e))
            throw;
        // Only a RuntimeError carries a source and number; for other exceptions the log gets
        // kSource, no number and the text of what().
        const auto *error = dynamic_cast<const RuntimeError *>(&e);
        logErrors().append(QStringLiteral("Funcions_Importacio_MetadadesXML.bddInsert()"),
            error ? error->source() : kSource, error ? QString::number(error->number()) : QString(),
            error ? error->description() : QString::fromLocal8Bit(e.what()), mostrarErrors());
        return -1;
    }
}

namespace keywordmatches {

// The innermost KeywordMatches of this thread, or null, in which case each lookup is a query of
// its own.
thread_local KeywordMatches *t_current = nullptr;

using comparisonkeys::caseFolded;

// Folding the case lets lookups in memory ignore it as the queries do. The separators keep "ab"
// with no Spanish text apart from "a" with the Spanish text "b".
QString keyOf(const QString &text, const QString &spanish, const QString &english)
{
    // XML texts hold no U+0000: it cannot join two texts into the same key.
    return caseFolded(text) + QChar(0) + caseFolded(spanish) + QChar(0) + caseFolded(english);
}

} // namespace keywordmatches

// The number sets how many lookups of one text length in one thesaurus go to the database singly.
// With 3, the first three are queries and the fourth reads all entries of that length; with 0 the
// first already does.
KeywordMatches::KeywordMatches(int lookupsBeforeReading)
    : m_lookupsBeforeReading(lookupsBeforeReading)
    , m_previous(std::exchange(keywordmatches::t_current, this))
{
}

KeywordMatches::~KeywordMatches()
{
    keywordmatches::t_current = m_previous;
}

KeywordMatches *KeywordMatches::current()
{
    return keywordmatches::t_current;
}

// Loads every entry of one thesaurus whose KEYWORD has that many characters, so that later lookups
// of the length need no search.
void KeywordMatches::readLength(const GlobalsPtr &globals, qint64 thesaurus, Thesaurus &entries, qint64 length)
{
    platform::Cursor rows = mainConnection(globals).query(
        QStringLiteral("SELECT ID, COALESCE(KEYWORD, ''), COALESCE(KEYWORD_SP, ''), COALESCE(KEYWORD_EN, '') "
                       "FROM KEYWORDLIST WHERE CITATION_ID = ? AND LENGTH(COALESCE(KEYWORD, '')) = ? ORDER BY ID"),
        {thesaurus, length});
    while (rows.next()) {
        const QString key
            = keywordmatches::keyOf(rows.value(1).toString(), rows.value(2).toString(), rows.value(3).toString());
        // Of entries with equal texts, a query finds the first.
        if (!entries.ids.contains(key))
            entries.ids.insert(key, readers::storedId(rows.value(0)));
    }
    // Recorded even when no row came back: that is what lets find() answer -1 for this length
    // without another query.
    entries.lengthsRead.insert(length);
    entries.lookupsOfLength.remove(length);
}

// Gives the same kind of answer as BuscarKeyword, an id or -1. Rare lengths are passed to it; a
// frequent one is read once and then answered from memory, with each hit checked against the
// database.
qint64 KeywordMatches::find(
    const GlobalsPtr &globals, qint64 thesaurus, const QString &text, const QString &spanish, const QString &english)
{
    Thesaurus &entries = m_thesauri[thesaurus];
    const qint64 length = characterCount(orEmpty(text));
    if (!entries.lengthsRead.contains(length)) {
        // Reading the entries costs more than one query: it pays only for a length sought often.
        if (++entries.lookupsOfLength[length] <= m_lookupsBeforeReading)
            return BuscarKeyword(globals, thesaurus, text, spanish, english);
        readLength(globals, thesaurus, entries, length);
    }
    const QString key = keywordmatches::keyOf(text, spanish, english);
    // A miss here is final, with no query behind it, so an entry inserted after its length was
    // read must be reported through added() or it would be inserted twice.
    const auto found = entries.ids.constFind(key);
    if (found == entries.ids.constEnd())
        return -1;
    if (stillStored(globals, *found, thesaurus, key))
        return *found;
    // Changed since it was read: the thesaurus is read afresh.
    m_thesauri.remove(thesaurus);
    // The removal has ended the life of entries and found, so nothing after it may use them; the
    // query works from the arguments alone.
    return BuscarKeyword(globals, thesaurus, text, spanish, english);
}

// False when the entry was deleted, moved to another thesaurus or given other texts since it was
// read. A change of letter case alone still counts as the same entry.
bool KeywordMatches::stillStored(const GlobalsPtr &globals, qint64 id, qint64 thesaurus, const QString &key)
{
    platform::Cursor row = mainConnection(globals).query(
        QStringLiteral("SELECT COALESCE(KEYWORD, ''), COALESCE(KEYWORD_SP, ''), COALESCE(KEYWORD_EN, '') "
                       "FROM KEYWORDLIST WHERE ID = ? AND CITATION_ID = ?"),
        {id, thesaurus});
    return row.next()
        && keywordmatches::keyOf(row.value(0).toString(), row.value(1).toString(), row.value(2).toString()) == key;
}

void KeywordMatches::added(
    qint64 id, qint64 thesaurus, const QString &text, const QString &spanish, const QString &english)
{
    Thesaurus &entries = m_thesauri[thesaurus];
    // A length not read yet is read with the new entries when it is.
    const QString key = keywordmatches::keyOf(text, spanish, english);
    // An id already held for these texts is kept, matching the queries, which take the first of
    // equal entries.
    if (entries.lengthsRead.contains(characterCount(orEmpty(text))) && !entries.ids.contains(key))
        entries.ids.insert(key, id);
}

// Always leaves the keyword with an id: that of a stored entry when one matches, else one brought
// with the record. Nothing is inserted here.
void KeywordsBrought::keyword(const GlobalsPtr &globals, isoKeyword &keyword)
{
    // Only a positive id can be that of a stored thesaurus; for any other there is nothing to look
    // up.
    if (keyword.CITATION_ID > 0) {
        KeywordMatches *matches = KeywordMatches::current();
        const qint64 found = matches
            ? matches->find(globals, keyword.CITATION_ID, keyword.keyword, keyword.keyword_sp, keyword.keyword_en)
            : BuscarKeyword(globals, keyword.CITATION_ID, keyword.keyword, keyword.keyword_sp, keyword.keyword_en);
        if (found != -1) {
            keyword.id = found;
            return;
        }
    }
    // The same texts in the same thesaurus are one keyword, as BuscarKeyword would find them.
    const QString key = QString::number(keyword.CITATION_ID) + QChar(0)
        + keywordmatches::keyOf(orEmpty(keyword.keyword), orEmpty(keyword.keyword_sp), orEmpty(keyword.keyword_en));
    // The thesaurus id is part of the key, so "Roads" twice in thesaurus 12 gets one id, while
    // "Roads" in thesaurus 15 gets another.
    auto brought = m_keywords.constFind(key);
    if (brought == m_keywords.constEnd())
        brought = m_keywords.insert(key, m_record.bringKeyword());
    keyword.id = *brought;
}

namespace {

// Finds or adds the entries a record shares with others, using the same functions as a direct
// import, so both ways reuse the same stored entries.
class ImportRule : public SharedEntryRule {
public:
    qint64 party(CI_ResponsibleParty &party) override
    {
        reuseOrAddParty(party);
        return party.id;
    }
    // Goes to storedThesaurus rather than ResoldreThesaurus, which would let a current
    // KeywordsBrought answer with a thesaurus that is only brought.
    qint64 thesaurus(const GlobalsPtr &globals, const QString &title) override
    {
        return storedThesaurus(globals, title);
    }
    // CITATION_ID must already be the id of a stored thesaurus, as both the lookup and the
    // insertion use it.
    qint64 keyword(isoKeyword &keyword) override
    {
        // A keyword that cannot be stored fails the save: the record would lose it.
        if (!ResoldreKeyword(keyword.globals(), keyword))
            throw RuntimeError(platform::ErrorNumber::DatabaseFailure, kSource,
                QStringLiteral("The keyword '%1' could not be added to its thesaurus").arg(keyword.keyword));
        return keyword.id;
    }
};

} // namespace

// One instance serves every record; it holds no data of its own, so sharing it mixes nothing
// between them.
std::shared_ptr<SharedEntryRule> importRule()
{
    static const std::shared_ptr<SharedEntryRule> rule = std::make_shared<ImportRule>();
    return rule;
}

// Gives the keyword its id, trying in turn the KeywordsBrought in force, the stored entries and an
// insertion. False means that the insertion failed and was logged, and the keyword's id is
// unchanged; a database refusal is thrown instead.
bool ResoldreKeyword(const GlobalsPtr &globals, isoKeyword &keyword)
{
    if (KeywordsBrought *brought = KeywordsBrought::current()) {
        brought->keyword(globals, keyword);
        return true;
    }
    KeywordMatches *matches = KeywordMatches::current();
    qint64 id = matches
        ? matches->find(globals, keyword.CITATION_ID, keyword.keyword, keyword.keyword_sp, keyword.keyword_en)
        : BuscarKeyword(globals, keyword.CITATION_ID, keyword.keyword, keyword.keyword_sp, keyword.keyword_en);
    if (id == -1) {
        id = bddInsert(
            globals, keyword.CITATION_ID, keyword.keyword, keyword.keyword_sp, keyword.keyword_en, keyword.type_id);
        // Without this, a length already read would keep answering -1 for the new keyword, and its
        // next occurrence would add it again.
        if (id != -1 && matches)
            matches->added(id, keyword.CITATION_ID, keyword.keyword, keyword.keyword_sp, keyword.keyword_en);
    }
    if (id == -1)
        return false;
    keyword.id = id;
    return true;
}

} // namespace kelmo::Funcions_Importacio_MetadadesXML_shared
