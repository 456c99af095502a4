/*
 * Exercises a citation list that stores its citations in CI_CITATION and ties them to an owner
 * through a link table. The caller names that table and its owner column on each call, so the same
 * list can serve different owners. Saving writes citation and link, loading follows the links of
 * one owner, and deletion removes the links plus the citations the list holds.
 */
#include "ContentFixture.h"
#include "model/content/MD_PortrayalCatalogueReferenceC.h"

using namespace kelmo;

namespace {

class CitationCollectionTest : public test::ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        // This link table exists for these tests alone; its name and owner column are passed to
        // the list as arguments.
        m_globals->conn->executeScript(
            QStringLiteral("CREATE TABLE PORTRAYAL_CITATIONS (CITATION_ID INTEGER NOT NULL, REFERENCE_ID INTEGER);"));
        // The database already holds seeded citations, so the tests compare against this number
        // instead of zero.
        m_citationsBefore = citations();
    }

    // Returns a citation held in memory only. An empty title makes one that the list does not
    // store.
    CitationPtr citation(const char *title)
    {
        auto c = std::make_shared<CI_Citation>();
        c->Inicialitzar(m_globals);
        c->title->setTXT(QString::fromUtf8(title));
        return c;
    }

    qint64 citations() const { return count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION")); }
    qint64 links(const char *where) const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM PORTRAYAL_CITATIONS WHERE ") + QLatin1String(where));
    }

    qint64 m_citationsBefore = 0;
};

TEST_F(CitationCollectionTest, LinksOnlyTheCitationsItStores)
{
    CI_CitationCollection list;
    list.Inicialitzar(m_globals);
    list.Add(citation(""));
    list.Add(citation("Catàleg de simbologia"));
    EXPECT_TRUE(CI_CitationCollection().Validar()) << "an empty list";
    EXPECT_FALSE(list.Validar());

    // Two citations are in the list, but the untitled one gets neither a row nor a link, so both
    // counts grow by one.
    list.Gravar(QStringLiteral("PORTRAYAL_CITATIONS"), QStringLiteral("REFERENCE_ID"), 3);
    EXPECT_EQ(citations(), m_citationsBefore + 1);
    EXPECT_EQ(links("REFERENCE_ID = 3"), 1);
    EXPECT_EQ(links("1 = 1"), 1);

    CI_CitationCollection orphan;
    orphan.Inicialitzar(m_globals);
    orphan.Add(citation("Sense propietari"));
    // Owner 0 is stored as NULL in the owner column; the citation itself is still saved.
    orphan.Gravar(QStringLiteral("PORTRAYAL_CITATIONS"), QStringLiteral("REFERENCE_ID"), 0);
    EXPECT_EQ(links("REFERENCE_ID IS NULL"), 1);

    CI_CitationCollection loaded;
    loaded.Inicialitzar(m_globals);
    loaded.Load(QStringLiteral("PORTRAYAL_CITATIONS"), QStringLiteral("REFERENCE_ID"), 99);
    EXPECT_EQ(loaded.Count(), 0);
    loaded.Load(QStringLiteral("PORTRAYAL_CITATIONS"), QStringLiteral("REFERENCE_ID"), 3);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.Item(1)->title->getTXT(), QStringLiteral("Catàleg de simbologia"));

    // The two saves left two citations above the starting number. This list loaded one of them, so
    // removing it with its link brings the difference down to one.
    loaded.Borrar(QStringLiteral("PORTRAYAL_CITATIONS"), QStringLiteral("REFERENCE_ID"), 3);
    EXPECT_EQ(links("REFERENCE_ID = 3"), 0);
    EXPECT_EQ(citations(), m_citationsBefore + 1) << "the orphan's citation stays";
}

TEST_F(CitationCollectionTest, AnEmptyListDeletesOnlyTheLinks)
{
    // The link exists in the table but was never loaded into the list, so the deletion has no
    // citation to remove with it.
    m_globals->conn->execute(QStringLiteral("INSERT INTO PORTRAYAL_CITATIONS VALUES (1, 5)"));
    CI_CitationCollection empty;
    empty.Inicialitzar(m_globals);
    empty.Borrar(QStringLiteral("PORTRAYAL_CITATIONS"), QStringLiteral("REFERENCE_ID"), 5);
    EXPECT_EQ(links("1 = 1"), 0);
    EXPECT_EQ(citations(), m_citationsBefore);
}

TEST_F(CitationCollectionTest, APortrayalReferenceGetsTheGlobalsButNoCitations)
{
    MD_PortrayalCatalogueReferenceC references;
    references.Inicialitzar(m_globals);
    references.Add(std::make_shared<MD_PortrayalCatalogueReference>());
    // Adding the reference to the list hands it the list's globals, yet its citation pointer must
    // still be null.
    EXPECT_EQ(references.Item(1)->globals(), m_globals);
    EXPECT_FALSE(references.Item(1)->portrayalCatalogueCitation);
}

} // namespace
