/*
 * Checks data formats singly and as the list that a distributor owns. A format is in use as soon
 * as one of its four texts is given, and then needs both name and version. The list skips formats
 * not in use when it stores, links and writes, and finds its members again through the link table
 * by the distributor's key. The last test loads from a smaller table and from a link without a
 * format.
 */
#include "DistributionFixture.h"
#include "model/identification/MD_FormatCollection.h"

using namespace kelmo;

namespace {

class FormatTest : public test::DistributionTest {
protected:
    FormatPtr format(const QString &name, const QString &version, const QString &specification = {},
        const QString &technique = {}) const
    {
        auto f = std::make_shared<MD_Format>();
        f->Inicialitzar(m_globals);
        f->name = name;
        f->version = version;
        f->specification = specification;
        f->fileDecompressionTechnique = technique;
        return f;
    }

    std::shared_ptr<MD_FormatCollection> list() const
    {
        auto l = std::make_shared<MD_FormatCollection>();
        l->Inicialitzar(m_globals);
        return l;
    }
};

TEST_F(FormatTest, NameAndVersionAreBothNeededOnceAnythingIsGiven)
{
    // The formats are built once with the table; the loop only asks them questions. Valid means
    // either not in use or having both name and version, so a lone specification is in use and
    // invalid.
    const struct {
        const char *what;
        FormatPtr format;
        bool inUse;
        bool valid;
    } cases[] = {
        {"nothing given", format({}, {}), false, true},
        {"name and version", format(QStringLiteral("Ràster"), QStringLiteral("1.0")), true, true},
        {"name without version", format(QStringLiteral("Ràster"), {}), true, false},
        {"version without name", format({}, QStringLiteral("1.0")), true, false},
        {"only a specification", format({}, {}, QStringLiteral("Norma")), true, false},
        {"only a decompression technique", format({}, {}, {}, QStringLiteral("unzip")), true, false},
    };
    for (const auto &c : cases) {
        // Empties the messages kept in the shared globals, so that each case sees its own.
        m_globals->TreeNodes->RemoveAll();
        EXPECT_EQ(c.format->inUse(), c.inUse) << c.what;
        EXPECT_EQ(c.format->Validar(), c.valid) << c.what;
        // The one rule is reported on the version field, also when the name is what is missing.
        const QStringList expected = c.valid ? QStringList() : QStringList {QStringLiteral("i7003: DISTRIBUTION_2")};
        EXPECT_EQ(reported(), expected) << c.what;
    }
}

TEST_F(FormatTest, OnlyFormatsInUseAreStoredLinkedAndWritten)
{
    auto formats = list();
    // The empty format takes position 1, so the stored one stays at Item(2) here but becomes
    // Item(1) in the loaded list.
    formats->Add(format({}, {}));
    // The apostrophe would end a quoted SQL literal, so this name shows that text gets through
    // storing and loading unchanged.
    formats->Add(format(QStringLiteral("Vectorial de l'institut"), QStringLiteral("1.0"),
        QStringLiteral("Norma interna"), QStringLiteral("zip")));
    // One format in use is enough for the list to be in use, and the empty one does not make it
    // invalid.
    EXPECT_TRUE(formats->inUse());
    EXPECT_TRUE(formats->Validar());
    EXPECT_EQ(formats->Item(1)->Gravar(), -1);

    // 42 is the distributor's key for the link rows; the test itself creates no distributor with
    // it.
    formats->Gravar(42);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_FORMAT")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_DISTRIBUTOR_MD_FORMAT WHERE DISTRIBUTO_ID = 42 AND "
                                   "FORMAT_ID = ?"),
                  {formats->Item(2)->id}),
        1);

    auto loaded = list();
    loaded->Load(42);
    ASSERT_EQ(loaded->Count(), 1);
    const FormatPtr f = loaded->Item(1);
    EXPECT_EQ(f->id, formats->Item(2)->id);
    EXPECT_EQ(f->name, QStringLiteral("Vectorial de l'institut"));
    EXPECT_EQ(f->version, QStringLiteral("1.0"));
    EXPECT_EQ(f->specification, QStringLiteral("Norma interna"));
    EXPECT_EQ(f->fileDecompressionTechnique, QStringLiteral("zip"));

    formats->fillXMLElement(m_root, QStringLiteral("distributorFormat"));
    EXPECT_EQ(body(),
        QStringLiteral("<distributorFormat><MD_Format>"
                       "<name><gco:CharacterString>Vectorial de l'institut</gco:CharacterString></name>"
                       "<version><gco:CharacterString>1.0</gco:CharacterString></version>"
                       "<specification><gco:CharacterString>Norma interna</gco:CharacterString></specification>"
                       "<fileDecompressionTechnique><gco:CharacterString>zip</gco:CharacterString>"
                       "</fileDecompressionTechnique></MD_Format></distributorFormat>"));

    // Deleting by the distributor's key removes both the links and the formats they name.
    loaded->Borrar(42);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_FORMAT")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_DISTRIBUTOR_MD_FORMAT")), 0);
}

TEST_F(FormatTest, OlderTablesAndDamagedLinksStillLoad)
{
    // A format table without the last two columns, and a link that names no format.
    m_globals->conn->executeScript(QStringLiteral(
        "DROP TABLE MD_FORMAT; CREATE TABLE MD_FORMAT (ID INTEGER PRIMARY KEY, NAME TEXT, VERSION TEXT);"
        "INSERT INTO MD_FORMAT VALUES (3, 'Imatge', NULL);"
        "DROP TABLE MD_DISTRIBUTOR_MD_FORMAT; CREATE TABLE MD_DISTRIBUTOR_MD_FORMAT (DISTRIBUTO_ID, FORMAT_ID);"
        "INSERT INTO MD_DISTRIBUTOR_MD_FORMAT VALUES (7, NULL); INSERT INTO MD_DISTRIBUTOR_MD_FORMAT VALUES (7, 3);"));
    // The NULL link was inserted before the good one, so loading has to pass over it and carry on
    // to format 3 instead of stopping.
    auto formats = list();
    formats->Load(7);
    ASSERT_EQ(formats->Count(), 1);
    EXPECT_EQ(formats->Item(1)->name, QStringLiteral("Imatge"));
    // A NULL in the row and a column that does not exist both load as an empty text.
    EXPECT_EQ(formats->Item(1)->version, QString());
    EXPECT_EQ(formats->Item(1)->specification, QString());
    EXPECT_EQ(formats->Item(1)->fileDecompressionTechnique, QString());
}

} // namespace
