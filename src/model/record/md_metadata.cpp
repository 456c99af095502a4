/*
 * Loads, saves, deletes and validates one metaset as a whole: its MD_METADATA row here, each part
 * through its own object. Inicialitzar comes first, since the other steps read globals. Load reads
 * the row, settles the metaset language and then loads the parts; Gravar stores the linked parts,
 * the row, the sections and the sheets, in that order. Contacts, thesauri and keywords brought
 * from outside carry negative provisional identifiers until a save stores them. After the commit
 * saveCommitted drops the provisional data; a failed save goes through saveRolledBack, which puts
 * the provisional identifiers back.
 */
#include "md_metadata.h"

#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "core/RvLog.h"
#include "core/RvSqlBuilder.h"
#include "core/TypedText.h"
#include "model/citation/MD_Keywords.h"
#include "model/citation/ModelSupport.h"
#include "model/citation/isoKeyword.h"
#include "model/citation/isoKeywordCollection.h"
#include "model/identification/IdentificationSupport.h"
#include "model/identification/MD_DataIdentification.h"
#include "model/identification/MD_Distributor.h"
#include "model/quality/DQ_ConformanceResult.h"
#include "model/quality/DQ_Element.h"
#include "model/quality/DQ_Result.h"
#include "model/quality/LI_ProcessStep.h"
#include "model/quality/LI_Source.h"
#include "model/quality/dq_dataquality.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QHash>
#include <limits>

namespace kelmo {

using identification::codeIdOf;

namespace {

const QString kMdMetadataSource = QStringLiteral("md_metadata");
const QString kTable = QString::fromLatin1(md_metadata::Table);

// What Load reads of the MD_METADATA row before it loads anything else.
struct MetadataRow {
    // For the links and the character set Load takes 0 as "none". The language and the scope stay
    // QVariant because Load tests them for NULL, not for 0.
    qint64 fileIdentifier = 0;
    QDate dateStamp;
    qint16 temporal = 0;
    QVariant languageId;
    QString standardName;
    QString standardVersion;
    qint64 distribution = 0;
    qint64 characterSet = 0;
    qint64 role = 0;
    qint64 party = 0;
    qint64 maintenance = 0;
    qint64 constraints = 0;
    qint64 extension = 0;
    QVariant scope;
};

MetadataRow readMetadataRow(const platform::Cursor &row)
{
    const auto optionalId
        = [&row](const char *column) { return readers::storedId(row.valueIfPresent(QString::fromLatin1(column))); };
    MetadataRow values;
    values.fileIdentifier = readers::storedId(row.value(QStringLiteral("FILEIDENTIFIER")));
    values.dateStamp = readers::storedDate(row.value(QStringLiteral("DATESTAMP")));
    values.temporal = qint16(readers::storedId(row.value(QStringLiteral("TEMPORAL"))));
    values.languageId = row.value(QStringLiteral("LANGUAGE_ID"));
    values.standardName = model::textOf(row, QStringLiteral("METADATASTANDARDNAME"));
    values.standardVersion = model::textOf(row, QStringLiteral("METADATASTANDARDVERSION"));
    values.distribution = readers::storedId(row.value(QStringLiteral("DISTRIB_ID")));
    values.characterSet = readers::storedId(row.value(QStringLiteral("CHARSETCD_ID")));
    values.role = readers::storedId(row.value(QStringLiteral("ROLECODE_ID")));
    values.party = readers::storedId(row.value(QStringLiteral("RESPARTY_ID")));
    values.maintenance = optionalId("METADATAMAINTENANCE_ID");
    values.constraints = optionalId("METADATACONSTRAINTS_ID");
    values.extension = optionalId("MEI_EXTENSIONONLINERESOURCE_ID");
    values.scope = row.value(QStringLiteral("SCOPECD_ID"));
    return values;
}

// The element of the list with that identifier, or a new unset element when the list has none.
CodeElementPtr codeOrUnset(const CodeListPtr &list, qint64 id)
{
    if (CodeElementPtr element = list->getbyId(id))
        return element;
    return std::make_shared<isoCodeListElement>();
}

// A link to another row, or NULL for none (-1, or 0 where 0 names no row).
QVariant linkValue(qint64 id)
{
    // Provisional identifiers are negative too and would be written as NULL here, so Gravar has
    // storeBroughtEntries replace them before a row is written.
    return id > 0 ? QVariant(id) : QVariant();
}

QVariant codeValue(const CodeElementPtr &element)
{
    // Only -1 counts as unset, so a code whose identifier is 0 would be stored as 0, whereas
    // linkValue turns 0 into NULL.
    return codeIdOf(element) != -1 ? QVariant(element->id) : QVariant();
}

QVariant textValue(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Any failure as the run-time error it carries, or as one of the database kind.
platform::RuntimeError asRuntimeError(const std::exception &e)
{
    // The cast keeps the number and source of an error that already has them; Validar logs both.
    if (const auto *runtime = dynamic_cast<const platform::RuntimeError *>(&e))
        return *runtime;
    return platform::RuntimeError(platform::ErrorNumber::DatabaseFailure, kMdMetadataSource, QString::fromUtf8(e.what()));
}

} // namespace

platform::Database &md_metadata::connection() const
{
    return model::connectionOf(globals, kMdMetadataSource);
}

// Needed before Load, Gravar, Borrar or Validar, and var_globals must not be null, since it is
// dereferenced below. Every part gets the same globals object, so that the metaset language Load
// sets there is the one they all see.
void md_metadata::Inicialitzar(const GlobalsPtr &var_globals)
{
    globals = var_globals;
    hierarchyLevel->Inicialitzar(globals.get());
    hierarchyLevelName->Inicialitzar(globals);
    contact->Inicialitzar(globals);
    identificationInfo->Inicialitzar(globals);
    distributionInfo->Inicialitzar(globals);
    dataQualityInfo->Inicialitzar(globals);
    referenceSystemInfo->Inicialitzar(globals);
    spatialRepresentationInfo->Inicialitzar(globals);
    metadataExtensionInformation_OnLineResource->Inicialitzar(globals);
    metadataMaintenance->Inicialitzar(globals);
    metadataConstraints->Inicialitzar(globals);
    contentInfo->Inicialitzar(globals);
    FULLS->Inicialitzar(globals);
    globals->resetXMLId();
    // Done after the constraints object has its globals. The replacement object made in
    // loadMetadataConstraints does not get this choice.
    metadataConstraints->setsubClasseAsLegalConstraints();
}

// Fills the record from the row first and from the parts afterwards. The metaset language has to
// be in the globals object before any part is loaded, because their multilingual texts are read in
// it. The record must be initialised, and a column that is NULL or 0 leaves the matching member as
// it stood.
void md_metadata::Load(qint64 fileIdent, qint64 idFull, bool CarregarTotsFulls)
{
    MetadataRow row;
    {
        // The inner block ends the cursor before the parts run their own queries; what is needed
        // later has been copied into row. When the metaset is missing the error leaves before any
        // member has changed.
        platform::Cursor rows
            = connection().query(QStringLiteral("SELECT * FROM MD_METADATA WHERE FILEIDENTIFIER = ?"), {fileIdent});
        if (!rows.next())
            throw platform::RuntimeError(
                ErrorNoMetaset, QStringLiteral("MD_METADATA.Load"), messageText("metaset.jaNoHiEs").arg(fileIdent));
        row = readMetadataRow(rows);
    }
    fileIdentifier = row.fileIdentifier;
    dateStamp = row.dateStamp;
    temporal = row.temporal;

    // A language the list does not hold is taken as a missing one: every multilingual text needs
    // the metaset language to be one of the list's.
    const qint64 languageId = row.languageId.isNull() ? 1 : readers::storedId(row.languageId);
    CodeElementPtr metasetLanguage = globals->languageCode->getbyId(languageId);
    // Language 1 is the fallback in both cases: a NULL column has already become 1 above, and a
    // stored identifier that the list lacks ends up here.
    if (!metasetLanguage)
        metasetLanguage = globals->languageCode->getbyId(1);
    // If the list lacks language 1 as well, language and the globals object's metaset language
    // keep their former values and the list of used languages starts empty.
    if (metasetLanguage) {
        language = metasetLanguage;
        // language is the list's own element, while the globals object gets a separate one, so
        // replacing or changing the latter does not touch the list.
        globals->idiomaDelMetaset = language->Clone();
    }
    // A new list for each load, so that the languages of a record loaded before through the same
    // globals object are not carried over. The metaset's own language goes in first.
    globals->idiomesUtilitzats = std::make_shared<isoCodeList>();
    globals->idiomesUtilitzats->Inicialitzar(globals.get());
    if (metasetLanguage)
        globals->idiomesUtilitzats->Add(language);

    metadataStandardVersion = row.standardVersion;
    metadataStandardName = row.standardName;
    if (!row.scope.isNull())
        hierarchyLevel = codeOrUnset(globals->scopeCode, readers::storedId(row.scope));
    if (row.characterSet != 0)
        characterSet = codeOrUnset(globals->characterSetCode, row.characterSet);
    if (row.extension != 0)
        metadataExtensionInformation_OnLineResource->Load(row.extension);
    if (row.maintenance != 0)
        metadataMaintenance->Load(row.maintenance);
    if (row.constraints != 0)
        loadMetadataConstraints(row.constraints);
    // Identifications, quality, representation, reference systems and content are found by the
    // metaset's file identifier. The parts loaded through row are found by a link column of the
    // metaset's row instead, and are loaded only when that link is set.
    identificationInfo->Load(fileIdentifier);
    if (row.party != 0)
        contact->Load(row.party);
    // The role is a column of the metaset's row and not of the contact directory, so it is set on
    // the contact separately, once the party has been loaded.
    if (row.role != 0)
        contact->role = codeOrUnset(globals->rolecode, row.role);
    if (row.distribution != 0)
        distributionInfo->Load(row.distribution);
    dataQualityInfo->Load(fileIdentifier);
    spatialRepresentationInfo->Load(fileIdentifier);
    referenceSystemInfo->Load(fileIdentifier);
    contentInfo->Load(fileIdentifier);

    // A given sheet wins over the flag: with idFull 5 only sheet 5 is asked for, even when
    // CarregarTotsFulls is true. With 0 and false no sheets are loaded.
    if (idFull != 0)
        FULLS->Load(fileIdentifier, idFull);
    else if (CarregarTotsFulls)
        FULLS->Load(fileIdentifier, 0);
}

void md_metadata::loadMetadataConstraints(qint64 constraintsId)
{
    try {
        metadataConstraints->Load(constraintsId);
    } catch (const platform::RuntimeError &e) {
        // Number and source must both match. Any other failure, a database error for instance,
        // goes on to the caller and ends the load.
        if (e.number() != MD_Constraints::ErrorNoSubClass || e.source() != QLatin1String("md_constraints"))
            throw;
        // A row of neither kind is passed over, so that the metaset still opens; its row is kept
        // in the identifier, so that a delete still removes it.
        logErrors().append(QStringLiteral("md_metadata.Load()"), e.source(), QString::number(e.number()),
            e.description() + QStringLiteral("(ID %1)").arg(constraintsId), false);
        // A fresh object takes the place of the one whose Load threw, so that nothing it may have
        // read halfway stays in the record.
        metadataConstraints = std::make_shared<MD_Constraints>();
        metadataConstraints->Inicialitzar(globals);
        metadataConstraints->id = constraintsId;
    }
}

// Stores the four parts that the metaset's row points to and collects their identifiers. It runs
// before insertRow or updateRow because the row needs these identifiers for its link columns.
md_metadata::StoredLinks md_metadata::gravarEnllacos()
{
    StoredLinks links;
    links.distribution = distributionInfo->Gravar();
    links.maintenance = metadataMaintenance->Gravar();
    links.constraints = metadataConstraints->Gravar();
    links.extension = metadataExtensionInformation_OnLineResource->Gravar();
    return links;
}

// Writes the row of a new metaset, so fileIdentifier must already hold the new number. An unset
// language is given to the builder as NULL, where updateRow writes 1; Load reads both as language
// 1.
void md_metadata::insertRow(const StoredLinks &links)
{
    RvSqlBuilder builder;
    builder.SetTable(kTable);
    builder.AddColumn(QStringLiteral("FILEIDENTIFIER"), fileIdentifier);
    builder.AddColumn(QStringLiteral("DATESTAMP"), dateStamp);
    builder.AddColumn(QStringLiteral("DISTRIB_ID"), linkValue(links.distribution));
    // The contact is only linked, not stored: it is an entry of the shared directory, and one
    // brought by an import has received its stored identifier in storeBroughtEntries.
    builder.AddColumn(QStringLiteral("RESPARTY_ID"), linkValue(contact->id));
    builder.AddColumn(QStringLiteral("ROLECODE_ID"), codeValue(contact->role));
    builder.AddColumn(QStringLiteral("CHARSETCD_ID"), codeValue(characterSet));
    builder.AddColumn(QStringLiteral("LANGUAGE_ID"), codeValue(language));
    builder.AddColumn(QStringLiteral("METADATAMAINTENANCE_ID"), linkValue(links.maintenance));
    builder.AddColumn(QStringLiteral("METADATACONSTRAINTS_ID"), linkValue(links.constraints));
    builder.AddColumn(QStringLiteral("MEI_EXTENSIONONLINERESOURCE_ID"), linkValue(links.extension));
    builder.AddColumn(QStringLiteral("TEMPORAL"), temporal != 0 ? QVariant(temporal) : QVariant());
    builder.AddColumn(QStringLiteral("METADATASTANDARDNAME"), metadataStandardName);
    builder.AddColumn(QStringLiteral("METADATASTANDARDVERSION"), metadataStandardVersion);
    builder.AddColumn(QStringLiteral("SCOPECD_ID"), codeValue(hierarchyLevel));
    builder.execute(connection());
}

void md_metadata::updateRow(const StoredLinks &links)
{
    // Every column is written, so that a field the user cleared is stored cleared.
    const QVariant languageId = codeIdOf(language) != -1 ? QVariant(language->id) : QVariant(1);
    // The values are bound by position: thirteen in the order of the SET columns, then the file
    // identifier for the WHERE clause. A new column needs its value at the same place in the list.
    // An invalid date is stored as NULL, a valid one as text such as 2024-03-05.
    const int changed = connection().execute(
        QStringLiteral("UPDATE MD_METADATA SET DATESTAMP = ?, DISTRIB_ID = ?, RESPARTY_ID = ?, ROLECODE_ID = ?, "
                       "CHARSETCD_ID = ?, LANGUAGE_ID = ?, METADATAMAINTENANCE_ID = ?, METADATACONSTRAINTS_ID = ?, "
                       "MEI_EXTENSIONONLINERESOURCE_ID = ?, TEMPORAL = ?, METADATASTANDARDNAME = ?, "
                       "METADATASTANDARDVERSION = ?, SCOPECD_ID = ? WHERE FILEIDENTIFIER = ?"),
        {dateStamp.isValid() ? QVariant(dateStamp.toString(Qt::ISODate)) : QVariant(), linkValue(links.distribution),
            linkValue(contact->id), codeValue(contact->role), codeValue(characterSet), languageId,
            linkValue(links.maintenance), linkValue(links.constraints), linkValue(links.extension),
            temporal != 0 ? QVariant(temporal) : QVariant(), textValue(metadataStandardName),
            textValue(metadataStandardVersion), codeValue(hierarchyLevel), fileIdentifier});
    // No row changed means that the metaset is no longer stored. Throwing here keeps
    // gravarSeccions from storing sections for a metaset without a row.
    if (changed == 0)
        throw platform::RuntimeError(platform::ErrorNumber::DatabaseFailure, kMdMetadataSource,
            QStringLiteral("The metaset %1 is not stored: there is no row to update").arg(fileIdentifier));
}

// Stores the parts that refer to the metaset by its file identifier, so Gravar calls it after
// fileIdentifier is set and the row is written.
void md_metadata::gravarSeccions()
{
    identificationInfo->Gravar(fileIdentifier);
    dataQualityInfo->Gravar(fileIdentifier);
    spatialRepresentationInfo->Gravar(fileIdentifier);
    referenceSystemInfo->Gravar(fileIdentifier);
    contentInfo->Gravar(fileIdentifier);
}

qint64 md_metadata::bringEntry(const CI_ResponsibleParty &party)
{
    // Identifiers count down from -1: with two entries already held, the next one gets -3. They
    // stay unique because entries are only added or all cleared together, and being negative they
    // cannot be taken for a stored row.
    const qint64 id = -qint64(m_brought.size()) - 1;
    // A copy is kept, so later edits to the caller's party do not change the entry that a save
    // will store. The caller puts the returned identifier on the parties that stand for it.
    std::shared_ptr<CI_ResponsibleParty> entry = party.Clone();
    entry->id = 0;
    m_brought.push_back({id, std::move(entry)});
    return id;
}

// Stores each brought contact once and gives its stored identifier to all parties of the record
// that stand for it. If entry -2 is stored as 41, every party with -2 becomes 41, and the pair
// (party, -2) is noted so that saveRolledBack can undo it.
void md_metadata::storeBroughtEntries()
{
    for (const BroughtEntry &entry : m_brought) {
        std::vector<CI_ResponsibleParty *> standing;
        forEachParty(*this, [&standing, &entry](CI_ResponsibleParty &party) {
            if (party.id == entry.id)
                standing.push_back(&party);
        });
        // An entry no party stands for any more (the user chose another contact) is not stored.
        if (standing.empty())
            continue;
        // A clone is stored, so the held entry stays untouched and a save repeated after a
        // rollback can store it again.
        const std::shared_ptr<CI_ResponsibleParty> stored = entry.party->Clone();
        stored->id = 0;
        // By the import's rule, an entry stored since the record was imported (by another import,
        // by the directory window) stands for the party rather than a second entry of it.
        const qint64 id = m_rule ? m_rule->party(*stored) : stored->Gravar();
        // The undo note is made before the identifier changes. It holds a plain pointer, so the
        // record's parties must stay alive until saveRolledBack or saveCommitted has run.
        for (CI_ResponsibleParty *party : standing) {
            m_storedBrought.emplace_back(party, entry.id);
            party->id = id;
        }
    }
    storeBroughtKeywords();
}

// Only the title is noted; the thesaurus is stored when a keyword that uses it is. The count is
// separate from that of bringEntry, so -1 may name a contact in one list and a thesaurus in the
// other.
qint64 md_metadata::bringThesaurus(const QString &title)
{
    const qint64 id = -qint64(m_broughtThesauri.size()) - 1;
    m_broughtThesauri.emplace_back(id, title);
    return id;
}

QString md_metadata::broughtThesaurus(qint64 provisionalId) const
{
    for (const auto &[id, title] : m_broughtThesauri) {
        if (id == provisionalId)
            return title;
    }
    // An identifier that was not handed out by bringThesaurus, or was cleared by saveCommitted,
    // gives a null string.
    return {};
}

// Visits the five lists of each identification, empty ones included. The visitor may change what a
// list contains, as saveCommitted does, but must not add or remove identifications during the
// walk.
void forEachKeywordList(md_metadata &record, const std::function<void(isoKeywordCollection &)> &visit)
{
    for (const IdentificationPtr &identification : record.identificationInfo->items()) {
        const MD_Keywords &sets = *identification->descriptiveKeywords;
        for (const KeywordCollectionPtr &list : {sets.keyword_discipline, sets.keyword_place, sets.keyword_stratum,
                 sets.keyword_temporal, sets.keyword_theme})
            visit(*list);
    }
}

// Replaces the provisional identifiers of keywords and their thesauri by stored ones. Suppose
// keyword -3 of thesaurus -1 is stored as 80 in thesaurus 12: every keyword with -3 then gets 80
// and 12, and a keyword -4 of the same thesaurus finds 12 in the map without asking the rule
// again.
void md_metadata::storeBroughtKeywords()
{
    // Only what a keyword of the record still holds is stored, each thesaurus and keyword once.
    QHash<qint64, qint64> thesauri;
    QHash<qint64, std::pair<qint64, qint64>> keywords; // the stored id and thesaurus of each provisional id
    forEachKeywordList(*this, [&](isoKeywordCollection &list) {
        for (const KeywordPtr &keyword : list.items()) {
            // Stored keywords and those with identifier 0 are left alone, whatever their
            // thesaurus.
            if (keyword->id >= 0)
                continue;
            auto found = keywords.constFind(keyword->id);
            if (found == keywords.constEnd()) {
                // The rule is only required once a brought keyword is met, so a record without any
                // can be saved with no rule set.
                if (!m_rule)
                    throw platform::RuntimeError(ErrorGravar, kMdMetadataSource,
                        QStringLiteral("The keyword '%1' the record brings has no rule to be stored by")
                            .arg(keyword->keyword));
                qint64 thesaurus = keyword->CITATION_ID;
                // A brought keyword may belong to a thesaurus that is already stored; its
                // identifier is then used as it is.
                if (thesaurus < 0) {
                    auto stored = thesauri.constFind(thesaurus);
                    if (stored == thesauri.constEnd())
                        stored = thesauri.insert(thesaurus, m_rule->thesaurus(globals, broughtThesaurus(thesaurus)));
                    thesaurus = *stored;
                }
                // The rule gets a copy, so the record's keyword is unchanged if storing it throws.
                isoKeyword entry = *keyword;
                entry.id = 0;
                entry.CITATION_ID = thesaurus;
                found = keywords.insert(keyword->id, {m_rule->keyword(entry), thesaurus});
            }
            // The old pair has to be noted before the two assignments below overwrite it,
            // otherwise saveRolledBack could not restore it.
            m_storedKeywords.push_back({keyword, keyword->id, keyword->CITATION_ID});
            keyword->id = found->first;
            keyword->CITATION_ID = found->second;
        }
    });
}

// Puts the provisional identifiers back after a failed save, since the stored ones name rows that
// the rollback removes. The brought entries themselves are kept, so the next save stores them
// again. Both notes are cleared, which makes a second call do nothing.
void md_metadata::saveRolledBack()
{
    for (const auto &[party, provisional] : m_storedBrought)
        party->id = provisional;
    m_storedBrought.clear();
    for (const StoredKeyword &stored : m_storedKeywords) {
        stored.keyword->id = stored.id;
        stored.keyword->CITATION_ID = stored.thesaurus;
    }
    m_storedKeywords.clear();
}

qint64 md_metadata::nouFileIdentifier(isoVariablesGlobals &globals)
{
    return globals.SelectMax(QStringLiteral("FILEIDENTIFIER"), kTable, true);
}

// Opens no transaction itself: the caller holds one, rolls it back on an error and calls
// saveCommitted after the commit. An update needs a nonzero fileIdent_ANTERIOR, since with 0 a new
// identifier is taken for which updateRow finds no row.
bool md_metadata::Gravar(qint64 fileIdent_ANTERIOR, bool UpdateMD_Metadata_i_Fulls, bool GravarFulls)
{
    const qint64 before = fileIdentifier;
    try {
        storeBroughtEntries();
        // This comes after storeBroughtEntries because a brought contact has a negative identifier
        // until then and would slip past the test.
        if (contact->id > 0)
            model::requireSharedEntry(connection(), QStringLiteral("CI_RESPONSIBLEPARTY"), contact->id,
                QStringLiteral("The metadata contact '%1'").arg(contact->getDescription()), kMdMetadataSource);
        const StoredLinks links = gravarEnllacos();
        fileIdentifier = fileIdent_ANTERIOR != 0 ? fileIdent_ANTERIOR : nouFileIdentifier(*globals);
        if (UpdateMD_Metadata_i_Fulls)
            updateRow(links);
        else
            insertRow(links);
        gravarSeccions();
        // An update brings the sheets up to date whatever GravarFulls says; that flag only decides
        // whether a new metaset is stored with its sheets.
        if (UpdateMD_Metadata_i_Fulls)
            FULLS->ActualitzarBDD(fileIdentifier);
        else if (GravarFulls)
            FULLS->Gravar(fileIdentifier);
    } catch (const std::exception &e) {
        // A stored metaset stays the stored metaset: the next save must not make a copy of it.
        fileIdentifier = before;
        saveRolledBack();
        // A refusal by the database is passed on unchanged, so that callers can still recognise
        // it. Every other failure becomes ErrorGravar with the original description behind the
        // prefix.
        if (isDatabaseRefusal(e))
            throw;
        throw platform::RuntimeError(ErrorGravar, QStringLiteral("MD_Metadata.Gravar"),
            QStringLiteral("Error gravant: ") + asRuntimeError(e).description());
    }
    return true;
}

// To be called only after the commit, because it discards what saveRolledBack needs. Clearing the
// brought entries also keeps the next save from storing them again and lets the provisional
// numbers start at -1 once more.
void md_metadata::saveCommitted()
{
    FULLS->saveCommitted();
    m_brought.clear();
    m_storedBrought.clear();
    m_broughtThesauri.clear();
    if (!m_storedKeywords.empty()) {
        // The lists hold their entries by the id each had when added: now the stored one.
        forEachKeywordList(*this, [](isoKeywordCollection &list) {
            // The entries are held in a separate list, since RemoveAll empties the one they come
            // from.
            const QList<KeywordPtr> entries = list.items();
            list.RemoveAll();
            for (const KeywordPtr &entry : entries)
                list.Add(entry);
        });
    }
    // Cleared last because the test above uses it to tell whether any list has to be rebuilt.
    m_storedKeywords.clear();
}

// Deletes the stored metaset, or with false only its parts, keeping the row for a later updateRow.
// The linked parts are deleted through the identifiers their objects hold, so the record must have
// been loaded. The contact is left alone, being an entry of the shared directory.
bool md_metadata::Borrar(bool borrarMD_Metadata_i_Fulls)
{
    try {
        contentInfo->Borrar(fileIdentifier);
        spatialRepresentationInfo->Borrar(fileIdentifier);
        referenceSystemInfo->Borrar(fileIdentifier);
        dataQualityInfo->Borrar(fileIdentifier);
        identificationInfo->Borrar(fileIdentifier);
        platform::Database &db = connection();
        if (borrarMD_Metadata_i_Fulls) {
            FULLS->Borrar(fileIdentifier);
            db.execute(QStringLiteral("DELETE FROM MD_METADATA WHERE FILEIDENTIFIER = ?"), {fileIdentifier});
        } else {
            // The row gives up its links before the linked parts are deleted below, so it does not
            // point to rows that are gone. Its other columns stay until updateRow writes them.
            db.execute(QStringLiteral("UPDATE MD_METADATA SET DISTRIB_ID = NULL, METADATACONSTRAINTS_ID = NULL, "
                                      "METADATAMAINTENANCE_ID = NULL, MEI_EXTENSIONONLINERESOURCE_ID = NULL "
                                      "WHERE FILEIDENTIFIER = ?"),
                {fileIdentifier});
        }
        distributionInfo->Borrar();
        metadataConstraints->Borrar();
        metadataMaintenance->Borrar();
        metadataExtensionInformation_OnLineResource->Borrar();
    } catch (const std::exception &e) {
        throw platform::RuntimeError(ErrorBorrar, QStringLiteral("md_metadata.borrar"),
            QStringLiteral("Error Borrant!") + asRuntimeError(e).description());
    }
    return true;
}

// Collects the errors of the whole record rather than stopping at the first, so the user sees them
// together. It returns true only if no check failed and nothing was thrown.
bool md_metadata::Validar()
{
    bool result = true;
    try {
        const ConstantsControls &cc = *globals->CC;
        const auto report = [this, &result](const char *key, const QString &field) {
            globals->Errors->generarErrorValidacio(QString::fromLatin1(key), field, false);
            result = false;
        };
        if (!dateStamp.isValid())
            report("METADATA_1", cc.CT_MET_DATE);
        {
            // The block limits place to the checks of the metadata contact; the sections validated
            // afterwards are outside it.
            const ValidationPlace place(globals->Errors, messageText("val.contacteMetadades"));
            // Only 0 means that no contact was chosen. A brought contact with a negative
            // identifier counts as one and is checked like a stored contact.
            if (contact->id == 0) {
                report("METADATA_2", cc.CT_MET_CONTACT);
            } else {
                if (codeIdOf(contact->role) == -1)
                    report("METADATA_3", cc.CT_MET_ROLE);
                if (!contact->ValidarContacte(cc.CT_MET_CONTACT))
                    result = false;
            }
        }
        validarSeccions(result);
    } catch (const std::exception &e) {
        // A lock met by the validation's reads finds nothing wrong with the record: the command
        // that validates tells it in its own words.
        if (isDatabaseRefusal(e))
            throw;
        const platform::RuntimeError error = asRuntimeError(e);
        logErrors().append(QStringLiteral("MD_Metadata.Validar()"), error.source(), QString::number(error.number()),
            error.description(), mostrarErrors());
        // A validation that could not run has not found the record valid.
        result = false;
    }
    return result;
}

void md_metadata::validarSeccions(bool &result)
{
    // The section's Validar is the argument and so has run before result is looked at: a section
    // is validated even when an earlier one failed, and a later success cannot turn false back
    // into true.
    const auto check = [&result](bool passed) { result = passed && result; };
    check(metadataConstraints->Validar(true));
    check(metadataMaintenance->Validar(true));
    check(metadataExtensionInformation_OnLineResource->Validar(
        false, globals->CC->CT_MET_METADATA_EXTENSION_INFORMATION_EXTENT));
    // The identifications and the quality are checked against the hierarchy level, so the same
    // content may pass for one level and fail for another.
    check(identificationInfo->Validar(*hierarchyLevel));
    check(dataQualityInfo->Validar(hierarchyLevel));
    check(spatialRepresentationInfo->Validar());
    check(referenceSystemInfo->Validar());
    check(contentInfo->Validar());
    check(distributionInfo->Validar());
}

bool md_metadata::setfileIdentifier(const QString &str)
{
    std::optional<qint64> value;
    // The bounds are those of a 32-bit integer although the field is wider: 2147483647 is within
    // them, 2147483648 is not. Input that yields no value is refused too, and a refusal leaves the
    // identifier as it was.
    if (!readers::typedInteger(str, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), value)
        || !value)
        return false;
    fileIdentifier = qint32(*value);
    return true;
}

// Accepts an invalid date as well, which is how the field is cleared; Validar reports it
// afterwards.
bool md_metadata::setdateStamp(const QDate &dat)
{
    dateStamp = dat;
    return true;
}

bool md_metadata::setmetadataStandardName(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    // A refused text leaves the former name in place, and the caller learns of it from the false.
    if (!text)
        return false;
    metadataStandardName = *text;
    return true;
}

bool md_metadata::setmetadataStandardVersion(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    metadataStandardVersion = *text;
    return true;
}

bool md_metadata::isSerie() const
{
    // A level that is not set has the identifier -1 and so is no series.
    return codeIdOf(hierarchyLevel) == SeriesLevel;
}

namespace {

using Visit = std::function<void(CI_ResponsibleParty &)>;

// The helpers pass over null pointers, so forEachParty can hand them optional members without
// testing each one.
void visitParty(const ResponsiblePartyPtr &party, const Visit &visit)
{
    if (party)
        visit(*party);
}

void visitParties(const ResponsiblePartyCollectionPtr &parties, const Visit &visit)
{
    if (!parties)
        return;
    for (const ResponsiblePartyPtr &party : parties->items())
        visitParty(party, visit);
}

void visitCitation(const std::shared_ptr<CI_Citation> &citation, const Visit &visit)
{
    if (citation)
        visitParties(citation->citedResponsibleParty, visit);
}

} // namespace

// Visits the parties of the metadata contact, identifications, quality reports, lineage and
// distributors, by reference so that the visitor can change them. storeBroughtEntries relies on
// it: a new place for parties in the record must be added here too, or a brought contact standing
// there would keep its provisional identifier.
void forEachParty(md_metadata &record, const Visit &visit)
{
    visitParty(record.contact, visit);
    for (const IdentificationPtr &identification : record.identificationInfo->items()) {
        visitCitation(identification->citation, visit);
        visitParties(identification->pointOfContact, visit);
        if (identification->dataid)
            visitCitation(identification->dataid->aggregateDataSetName, visit);
    }
    for (const DataQualityPtr &quality : record.dataQualityInfo->items()) {
        for (const ProcessStepPtr &step : quality->lineage->processStep->items())
            visitParty(step->processor, visit);
        for (const ElementPtr &element : quality->Report->items()) {
            for (const ResultPtr &result : element->result->items())
                visitCitation(result->confResult->specification, visit);
        }
        visitCitation(quality->lineage->source->sourceCitation, visit);
    }
    // Both levels are tested because a record may lack a distribution or its list of distributors.
    if (record.distributionInfo && record.distributionInfo->distributor) {
        for (const DistributorPtr &distributor : record.distributionInfo->distributor->items())
            visitParty(distributor->distributorContact, visit);
    }
}

} // namespace kelmo
