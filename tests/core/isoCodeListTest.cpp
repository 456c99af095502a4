/*
 * Tests lists of codes that carry English, Catalan and Spanish names: lookup by name, id and
 * position, texts in a given language, XML output and link tables. Inicialitzar on the globals
 * object loads the full lists, and a smaller list is filled with elements taken from them. Such a
 * list is saved with Gravar as rows of owner and code id, and Load turns those rows back into
 * elements. The link test runs its steps on one table for owner 12, so each step depends on the
 * rows left by the one before.
 */
#include "GlobalsFixture.h"
#include "core/xml.h"
#include "platform/RuntimeError.h"

using namespace kelmo;
using platform::RuntimeError;

namespace {

class CodeListTest : public test::GlobalsTest {
protected:
    void SetUp() override
    {
        test::GlobalsTest::SetUp();
        m_globals->Inicialitzar(100000);
        // IF NOT EXISTS lets the fixture work whether or not the database already has this link
        // table.
        m_globals->conn->executeScript(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS MD_MEDIUM_MD_MEDIUMFORMATCODE (MEDIUM_ID INTEGER, MEDFORMCD_ID INTEGER);"));
    }

    // Each element made here gets id 1, so tests that use it must tell elements apart by name or
    // position, not by id.
    CodeElementPtr element(const char *en, const char *ca, const char *sp)
    {
        auto e = std::make_shared<isoCodeListElement>();
        e->posarValors(1, QString::fromUtf8(en), QStringLiteral("def"), QString::fromUtf8(ca), QStringLiteral("def_ca"),
            QString::fromUtf8(sp), QStringLiteral("def_sp"));
        return e;
    }
};

TEST_F(CodeListTest, GetByNameFollowsTheMetasetLanguage)
{
    const isoCodeList &scope = *m_globals->scopeCode;
    // The language decides both the name compared and how strictly. Catalan ignores case, so
    // "CONJUNT DE DADES" finds 5; Spanish and English want the exact case, so "Dataset" finds
    // nothing although "dataset" gives 5. A name in another language than the one asked for is not
    // found.
    const struct {
        const char *language;
        const char *text;
        int expectedId; // 0: none
    } cases[] = {
        {"ca", "Conjunt de dades", 5},
        {"ca", "CONJUNT DE DADES", 5},
        {"fr", "conjunt de dades", 5},
        {"es", "Conjunto de datos", 5},
        {"es", "conjunto de datos", 0},
        {"it", "Serie", 6},
        {"en", "dataset", 5},
        {"en", "Dataset", 0},
        {"en", "Conjunt de dades", 0},
    };
    isoCodeListElement language;
    for (const auto &c : cases) {
        language.definition = QString::fromLatin1(c.language);
        const CodeElementPtr found = scope.getByName(QString::fromUtf8(c.text), language);
        EXPECT_EQ(found ? found->id : 0, c.expectedId) << c.language << " " << c.text;
    }
    // An empty name is not a failed search: it gives an element with id -1, where an unknown name
    // gives null.
    const CodeElementPtr unset = scope.getByName(QString(), language);
    ASSERT_TRUE(unset);
    EXPECT_EQ(unset->id, -1);
    EXPECT_EQ(scope.getbyId(5), scope.getByName(QStringLiteral("dataset"), language)) << "the list's own element";
}

TEST_F(CodeListTest, NamesAndDefinitionsInALanguage)
{
    const auto e = element("dataset", "Conjunt", "Conjunto");
    isoCodeListElement language;
    const struct {
        const char *code;
        const char *name;
        const char *definition;
    } cases[] = {{"ca", "Conjunt", "Conjunt: def_ca"}, {"es", "Conjunto", "Conjunto: def_sp"},
        {"it", "Conjunto", "Conjunto: def_sp"}, {"en", "dataset", "dataset: def"},
        {"fr", "Conjunt", "Conjunt: def_ca"}};
    for (const auto &c : cases) {
        language.definition = QString::fromLatin1(c.code);
        EXPECT_EQ(e->getName(language), QString::fromUtf8(c.name)) << c.code;
        EXPECT_EQ(e->getDefinition(language), QString::fromUtf8(c.definition)) << c.code;
    }
    // Without a Catalan definition the answer keeps the name and the separator, and takes no
    // definition from another language.
    e->definition_ca.clear();
    language.definition = QStringLiteral("ca");
    EXPECT_EQ(e->getDefinition(language), QStringLiteral("Conjunt: "));
    // Although the language is Catalan, setname writes the text into all three names; the
    // definitions stay as they were.
    e->setname(language, QStringLiteral("x"));
    EXPECT_EQ(e->name + e->name_ca + e->name_sp, QStringLiteral("xxx"));
    EXPECT_EQ(e->definition, QStringLiteral("def"));
}

TEST_F(CodeListTest, XmlWritesTheEnglishNameOnly)
{
    platform::XmlDocument doc;
    platform::XmlElement root = doc.createRoot(
        QStringLiteral("MD_Metadata"), {{QString(), QStringLiteral("http://www.isotc211.org/2005/gmd")}});
    isoCodeList list;
    list.Add(element("utf8", "UTF-8", "UTF-8"));
    // This element has Catalan and Spanish names but no English one, so both writers skip it. That
    // is why each tag is counted once for a list of two.
    list.Add(element("", "Sense nom anglès", "Sin nombre"));
    list.fillXMLElement(root, QStringLiteral("characterSet"), QStringLiteral("MD_CharacterSetCode"));
    // Here the English name becomes the text of the inner element, whereas fillXMLElement puts it
    // in the codeListValue attribute.
    list.fillXMLElementAsNodeText(root, QStringLiteral("topicCategory"), QStringLiteral("MD_TopicCategoryCode"));
    const QByteArray out = doc.toBytes("UTF-8", false);
    EXPECT_TRUE(out.contains("<characterSet><MD_CharacterSetCode codeList=\"http://www.isotc211.org/2005/resources/"
                             "codelistRegistry?MD_CharacterSetCode\" codeListValue=\"utf8\"/></characterSet>"))
        << out.constData();
    EXPECT_TRUE(out.contains("<topicCategory><MD_TopicCategoryCode>utf8</MD_TopicCategoryCode></topicCategory>"));
    EXPECT_EQ(out.count("<characterSet>"), 1);
    EXPECT_EQ(out.count("<topicCategory>"), 1);
}

TEST_F(CodeListTest, LinkRowsRoundTrip)
{
    isoCodeList formats;
    formats.Inicialitzar(m_globals.get());
    formats.Add(m_globals->MediumFormatCode->getbyId(3));
    formats.Add(std::make_shared<isoCodeListElement>()); // unset: no row
    formats.Add(m_globals->MediumFormatCode->getbyId(1));
    formats.Gravar(QStringLiteral("MD_MEDIUM_MD_MEDIUMFORMATCODE"), QStringLiteral("MEDIUM_ID"),
        QStringLiteral("MEDFORMCD_ID"), 12);
    EXPECT_EQ(m_globals->conn->scalar(QStringLiteral("SELECT COUNT(*) FROM MD_MEDIUM_MD_MEDIUMFORMATCODE")).toInt(), 2);

    // Written with plain SQL to leave a link whose code id matches no element of the list.
    m_globals->conn->execute(QStringLiteral("INSERT INTO MD_MEDIUM_MD_MEDIUMFORMATCODE VALUES (12, 999)"));
    isoCodeList loaded;
    loaded.Inicialitzar(m_globals.get());
    loaded.Load(QStringLiteral("MD_MEDIUM_MD_MEDIUMFORMATCODE"), QStringLiteral("MEDIUM_ID"),
        QStringLiteral("MEDFORMCD_ID"), 12, QStringLiteral("MD_MEDIUMFORMATCODE"));
    ASSERT_EQ(loaded.Count(), 2) << "a link to a code that no longer exists is skipped";
    // Code 3 was added before code 1, so this order shows that the links come back as they were
    // saved and not sorted by id.
    EXPECT_EQ(loaded.Item(1)->id, 3);
    EXPECT_EQ(loaded.Item(2)->id, 1);

    // Owner 12 now has two links to code 3. Load must report the duplicate key and not merge the
    // two or drop one silently, unlike the link to 999, which it skips.
    m_globals->conn->execute(QStringLiteral("INSERT INTO MD_MEDIUM_MD_MEDIUMFORMATCODE VALUES (12, 3)"));
    isoCodeList twice;
    twice.Inicialitzar(m_globals.get());
    try {
        twice.Load(QStringLiteral("MD_MEDIUM_MD_MEDIUMFORMATCODE"), QStringLiteral("MEDIUM_ID"),
            QStringLiteral("MEDFORMCD_ID"), 12, QStringLiteral("MD_MEDIUMFORMATCODE"));
        FAIL() << "two links to one code were loaded";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), platform::ErrorNumber::DuplicateKey);
    }

    // Borrar deletes by owner, so the rows inserted with SQL go together with those that Gravar
    // wrote.
    formats.Borrar(QStringLiteral("MD_MEDIUM_MD_MEDIUMFORMATCODE"), QStringLiteral("MEDIUM_ID"), 12);
    EXPECT_EQ(m_globals->conn->scalar(QStringLiteral("SELECT COUNT(*) FROM MD_MEDIUM_MD_MEDIUMFORMATCODE")).toInt(), 0);

    isoCodeList none;
    none.Inicialitzar(m_globals.get());
    // A link table that does not exist counts as having no links, so the list stays empty and
    // nothing is thrown.
    EXPECT_NO_THROW(none.Load(QStringLiteral("NO_LINK_TABLE"), QStringLiteral("A"), QStringLiteral("B"), 1,
        QStringLiteral("MD_MEDIUMFORMATCODE")));
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(CodeListTest, KeysArePositionsAndCatalanNames)
{
    isoCodeList list;
    list.Add(element("a", "Àrea", "Área"));
    // The key is the Catalan name compared without case, accented letters included: "àREA"
    // collides with "Àrea" although the English names differ.
    EXPECT_THROW(list.Add(element("b", "àREA", "x")), RuntimeError);
    EXPECT_THROW(list.Item(2), RuntimeError);
    EXPECT_THROW(list.Item(0), RuntimeError);
    EXPECT_EQ(list.Item(1)->name, QStringLiteral("a"));
    // An unknown id gives null, where a position out of range throws.
    EXPECT_EQ(list.getbyId(99), nullptr);
    // Removing the element must free its key too, or the name refused above would be refused
    // again.
    list.Remove(1);
    EXPECT_NO_THROW(list.Add(element("b", "àREA", "x")));
}

} // namespace
