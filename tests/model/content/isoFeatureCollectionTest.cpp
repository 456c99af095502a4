/*
 * Checks a feature entry and the collection that selects entries. SetUp seeds FEATURESLIST with
 * the named entries and FEATURES with the selection of owner 5, then connects m_features to the
 * fixture's globals. The tests load that selection, look items up by position and by key, store
 * them again, remove them and search by name. Loading adds to what the collection holds, so a
 * second load needs an emptied list.
 */
#include "model/content/isoFeatureCollection.h"

#include "ContentFixture.h"
#include "platform/RuntimeError.h"

using namespace kelmo;

namespace {

class FeatureListTest : public test::ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        // The selection rows are crossed on purpose: row 1 points to entry 2 and row 2 to entry 1.
        // Keying by the row's own id instead of the entry's would therefore find the wrong
        // attributes.
        m_globals->conn->executeScript(
            QStringLiteral("INSERT INTO FEATURESLIST VALUES (1, 'riu', 'río', 'river', 109);"
                           "INSERT INTO FEATURESLIST VALUES (2, NULL, 'camino', 'path', NULL);"
                           "INSERT INTO FEATURES VALUES (1, 5, 2, 'amplada');"
                           "INSERT INTO FEATURES VALUES (2, 5, 1, NULL);"));
        m_features.Inicialitzar(m_globals);
    }

    isoFeatureCollection m_features;
};

TEST_F(FeatureListTest, AnEntryLoadsItsNamesAndAnswersInALanguage)
{
    isoFeature feature;
    feature.Inicialitzar(m_globals);
    // Set before both loads to show that loading an entry by its id leaves the attributes alone.
    feature.attribs = QStringLiteral("kept");
    feature.Load(9);
    EXPECT_EQ(feature.id, 0) << "no row: nothing changes";

    feature.Load(1);
    EXPECT_EQ(feature.id, 1);
    EXPECT_EQ(feature.CITATION_ID, 109);
    EXPECT_EQ(feature.attribs, QStringLiteral("kept"));
    // fr and it have no name of their own and get the Catalan one.
    const struct {
        const char *code;
        const char *name;
    } cases[] = {{"ca", "riu"}, {"es", "río"}, {"en", "river"}, {"fr", "riu"}, {"it", "riu"}};
    for (const auto &c : cases) {
        isoCodeListElement language;
        language.definition = QLatin1String(c.code);
        EXPECT_EQ(feature.getFeature(language), QString::fromUtf8(c.name)) << c.code;
    }
}

TEST_F(FeatureListTest, TheSelectionLoadsKeyedByEntryAndStoresAgain)
{
    m_features.Load(8);
    EXPECT_EQ(m_features.Count(), 0);
    m_features.Load(5);
    ASSERT_EQ(m_features.Count(), 2);
    EXPECT_EQ(m_features.Item(QStringLiteral("2"))->attribs, QStringLiteral("amplada"));
    EXPECT_EQ(m_features.Item(QStringLiteral("1"))->name_sp, QStringLiteral("río"));
    EXPECT_EQ(m_features.Item(QStringLiteral("2"))->name, QString()) << "a NULL name reads as empty";
    EXPECT_THROW(m_features.Item(QStringLiteral("3")), platform::RuntimeError);
    try {
        // Keys 1 and 2 are already taken, so this load throws, and the count stays at 2.
        m_features.Load(5);
        FAIL() << "the same entry twice";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.number(), platform::ErrorNumber::DuplicateKey);
    }
    EXPECT_EQ(m_features.Count(), 2);

    // Owner 0 is stored as NULL. The rows of owner 5 stay, since the load at the end of this test
    // finds them again.
    m_features.Gravar(0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FEATURES WHERE FETCATDESC_ID IS NULL")), 2);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM FEATURES WHERE FETCATDESC_ID IS NULL AND ATRIBUTS IS NULL")), 1);

    // Both ids are read before the removal, because Remove(1) moves the second item to position 1.
    const QString removed = QString::number(m_features.Item(1)->id);
    const QString kept = QString::number(m_features.Item(2)->id);
    m_features.Remove(1);
    EXPECT_EQ(m_features.Item(kept), m_features.Item(1)) << "the key follows the removal";
    EXPECT_THROW(m_features.Item(removed), platform::RuntimeError);
    EXPECT_THROW(m_features.Item(QLatin1Char('0') + kept), platform::RuntimeError) << "the key is the id's own text";
    m_features.RemoveAll();
    m_features.Load(5);
    EXPECT_EQ(m_features.Count(), 2) << "an emptied list takes the same entries again";
}

TEST_F(FeatureListTest, GetByNameComparesTheNameOfTheMetasetLanguageExactly)
{
    m_features.Load(5);
    // The empty text must find nothing, although entry 2 has an empty Catalan name that would
    // equal it. 'Riu' fails on its capital alone.
    const struct {
        const char *language;
        const char *name;
        qint64 found; // 0: none
    } cases[] = {
        {"ca", "riu", 1},
        {"ca", "Riu", 0},
        {"es", "camino", 2},
        {"en", "river", 1},
        {"it", "riu", 1},
        {"ca", "", 0},
    };
    for (const auto &c : cases) {
        setLanguages(c.language, "ca");
        const FeaturePtr found = m_features.getByName(QString::fromUtf8(c.name));
        EXPECT_EQ(found ? found->id : 0, c.found) << c.language << " " << c.name;
    }
}

} // namespace
