/*
 * Covers the list of content information items, in which an item links a metaset to a description
 * of one of two kinds, coverage or feature catalogue. An item offers an object for each kind, and
 * subClasse points to the one that counts. The tests put items through the list's saving, loading,
 * writing, deletion and validation, and insert link rows by hand to fix how the kind is told from
 * a row and what happens when it names neither.
 */
#include "ContentFixture.h"
#include "model/content/MD_ContentInformationC.h"
#include "platform/RuntimeError.h"

using namespace kelmo;

namespace {

class ContentInformationTest : public test::ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        m_list.Inicialitzar(m_globals);
    }

    // The item joins the list before its coverageDesc_temp is filled, the order kept by every
    // builder in these tests. Text and content type are both given, so validation would find
    // neither missing.
    ContentInformationPtr coverage(int contentType)
    {
        auto item = std::make_shared<MD_ContentInformation>();
        m_list.Add(item);
        item->coverageDesc_temp->contentType = m_globals->coverageContentTypeCode->getbyId(contentType);
        item->coverageDesc_temp->attributeDescription->setTXT(QStringLiteral("Altituds"));
        // Both pointers now share one object, so a change through coverageDesc_temp is seen
        // through subClasse too.
        item->subClasse = item->coverageDesc_temp;
        return item;
    }

    // One named feature type is enough to put the catalogue in use, and so to have it stored.
    ContentInformationPtr catalogue(const char *typeName)
    {
        auto item = std::make_shared<MD_ContentInformation>();
        m_list.Add(item);
        auto type = std::make_shared<Feature_Type>();
        type->setTypeName(QString::fromUtf8(typeName));
        item->featureCatalogueDesc_temp->featureTypes->Add(type);
        item->subClasse = item->featureCatalogueDesc_temp;
        return item;
    }

    MD_ContentInformationC m_list;
};

TEST_F(ContentInformationTest, StoresLoadsAndWritesEachKindInListOrder)
{
    coverage(1);
    auto unused = std::make_shared<MD_ContentInformation>();
    m_list.Add(unused);
    // Choosing a kind without filling it in leaves the item not in use. It stands between two real
    // items to show that it is skipped without disturbing their order.
    unused->setsubClasseAsCoverageDescription();
    catalogue("Riu");
    m_list.Gravar(100001);

    EXPECT_EQ(unused->id, 0) << "not in use: not stored";
    // The comparison of the two null tests is true only when exactly one key is null. A count of 2
    // therefore covers both stored items and rules out a row for the third.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_CONTENTINFORMATION WHERE METADATA_FILEIDENTIFIER = 100001 "
                                   "AND ((COVDESC_ID IS NULL) <> (FETCATDESC_ID IS NULL))")),
        2)
        << "each link row names exactly one kind";

    MD_ContentInformationC loaded;
    loaded.Inicialitzar(m_globals);
    loaded.Load(100001);
    // The items are dereferenced right below, so a wrong count has to end the test here.
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.Item(1)->subClasse->getType(), QStringLiteral("COVE"));
    EXPECT_EQ(loaded.Item(2)->subClasse->getType(), QStringLiteral("FEA"));

    // This writes the list built in memory, not the loaded one, so it has three items. The unused
    // one has no row in the database but still yields an empty contentInfo element between the
    // other two.
    m_list.fillXMLElement(m_root, QStringLiteral("contentInfo"));
    EXPECT_EQ(written(),
        QStringLiteral("contentInfo(MD_ImageDescription(attributeDescription(gco:RecordType[Altituds]) "
                       "contentType(MD_CoverageContentTypeCode))) contentInfo "
                       "contentInfo(MD_FeatureCatalogueDescription(includedWithDataset(gco:Boolean[false]) "
                       "featureTypes(gco:LocalName[Riu]) featureCatalogueCitation))"));

    // Deleting through the loaded list removes the link rows and also the descriptions and feature
    // types they lead to.
    loaded.Borrar(100001);
    EXPECT_EQ(count(QStringLiteral("SELECT (SELECT COUNT(*) FROM MD_CONTENTINFORMATION) + "
                                   "(SELECT COUNT(*) FROM MD_COVERAGEDESCRIPTION) + "
                                   "(SELECT COUNT(*) FROM MD_FEATURECATALOGUEDESCRIPTION) + "
                                   "(SELECT COUNT(*) FROM FEA_TYPE)")),
        0);
}

TEST_F(ContentInformationTest, ALinkRowNamesItsKindByTheNonZeroKey)
{
    // The last two values of a link row are the coverage key and the catalogue key. Row 1 has
    // both, 7 and 3, and coverage wins; row 2 has 0 for coverage, which counts as no key, so the
    // catalogue 3 is taken; row 3 has neither.
    m_globals->conn->executeScript(
        QStringLiteral("INSERT INTO MD_COVERAGEDESCRIPTION (ID, CONTENTTYP_ID) VALUES (7, 2);"
                       "INSERT INTO MD_FEATURECATALOGUEDESCRIPTION (ID) VALUES (3);"
                       "INSERT INTO MD_CONTENTINFORMATION VALUES (1, 100001, 7, 3);"
                       "INSERT INTO MD_CONTENTINFORMATION VALUES (2, 100001, 0, 3);"
                       "INSERT INTO MD_CONTENTINFORMATION VALUES (3, 100002, NULL, NULL);"));
    const struct {
        qint64 id;
        const char *type;
        qint64 descriptionId;
    } cases[] = {{1, "COVE", 7}, {2, "FEA", 3}};
    for (const auto &c : cases) {
        MD_ContentInformation item;
        item.Inicialitzar(m_globals);
        item.Load(c.id);
        // A missing description must stop the test before it is dereferenced below.
        ASSERT_TRUE(item.subClasse) << c.id;
        EXPECT_EQ(item.id, c.id);
        EXPECT_EQ(item.subClasse->getType(), QLatin1String(c.type));
        // The cast is not checked at run time, so the type text decides which class the pointer is
        // cast to before the identifier is read.
        const qint64 loadedId = item.subClasse->getType() == QLatin1String("COVE")
            ? std::static_pointer_cast<MD_CoverageDescription>(item.subClasse)->id
            : std::static_pointer_cast<MD_FeatureCatalogueDescription>(item.subClasse)->id;
        EXPECT_EQ(loadedId, c.descriptionId);
    }

    MD_ContentInformation neither;
    neither.Inicialitzar(m_globals);
    try {
        neither.Load(3);
        FAIL() << "a row of neither kind must fail the item's load";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.number(), 513);
        EXPECT_EQ(e.source(), QStringLiteral("MD_CONTENTINFORMATION"));
        EXPECT_EQ(e.description(), QStringLiteral("NO ES NI FEA NI COVE!!! "));
    }
    // The metaset's list logs such a row and passes over it, so that the metaset still opens.
    MD_ContentInformationC list;
    list.Inicialitzar(m_globals);
    list.Load(100002);
    EXPECT_EQ(list.Count(), 0);

    MD_ContentInformationC none;
    none.Inicialitzar(m_globals);
    // No link row has this identifier, which gives an empty list and no error.
    none.Load(999);
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(ContentInformationTest, ALinkRowWithoutMetasetLeavesTheFileIdentifierNull)
{
    // A metaset identifier of 0 is stored as NULL, not as 0. The description is the first row of
    // its table, hence the key 1 in the query.
    coverage(2)->Gravar(0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_CONTENTINFORMATION WHERE METADATA_FILEIDENTIFIER IS NULL "
                                   "AND COVDESC_ID = 1")),
        1);
}

TEST_F(ContentInformationTest, ValidationReportsEveryItem)
{
    // The flag puts the coverage in use while its text and content type are both missing, so each
    // such item breaks two rules.
    const auto failing = [this] {
        auto item = std::make_shared<MD_ContentInformation>();
        m_list.Add(item);
        item->coverageDesc_temp->triangulationIndicator = 1;
        item->subClasse = item->coverageDesc_temp;
    };
    EXPECT_TRUE(m_list.Validar()) << "an empty list";
    failing();
    auto unused = std::make_shared<MD_ContentInformation>();
    m_list.Add(unused);
    unused->setsubClasseAsCoverageDescription();
    failing();
    // Two failing items with two rules each give the four nodes. Stopping at the first failing
    // item would give only two, and the unused item between them adds none.
    EXPECT_FALSE(m_list.Validar());
    EXPECT_EQ(validationNodes().size(), 4) << "both rules of both failing items";
}

} // namespace
