/*
 * Checks the list of spatial representations of a metaset, in which each holder points through
 * subClasse to either a grid or a vector representation. Saving a holder writes the chosen
 * representation and a holder row that names it; loading reads that row to decide which kind to
 * build. A holder whose representation is not in use leaves no trace in tables or XML. Rows that
 * name both kinds or neither are inserted directly by script, as saving does not produce them
 * here. Tests compare row counts per table to see that nothing extra is stored or left behind.
 */
#include "model/quality/MD_SpatialRepresentationC.h"

#include "RefsysFixture.h"
#include "core/RvLog.h"
#include "platform/RuntimeError.h"

#include <gtest/gtest.h>

using namespace kelmo;
using platform::RuntimeError;

namespace {

constexpr qint64 kMDSpatialRepresentationCTestMetaset = 100000;

class MD_SpatialRepresentationCTest : public test::RefsysTest {
protected:
    MD_SpatialRepresentationC newCollection()
    {
        MD_SpatialRepresentationC collection;
        collection.Inicialitzar(m_globals);
        return collection;
    }

    // Reads the metaset into a new list, so the tests see what was stored and not the objects they
    // saved.
    MD_SpatialRepresentationC loaded()
    {
        MD_SpatialRepresentationC collection = newCollection();
        collection.Load(kMDSpatialRepresentationCTestMetaset);
        return collection;
    }

    // Add comes before the choice of kind. The holder is not initialised on its own here, so what
    // the new grid needs has to reach it through the collection.
    std::shared_ptr<MD_SpatialRepresentation> gridHolder(MD_SpatialRepresentationC &collection)
    {
        auto holder = std::make_shared<MD_SpatialRepresentation>();
        collection.Add(holder);
        holder->setsubClasseAsGridSpatialRepresentation();
        return holder;
    }

    qint64 rows(const char *table)
    {
        // A table name cannot be a bound parameter, so it is put into the text; the callers pass
        // literals from this file.
        return count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    }
};

TEST_F(MD_SpatialRepresentationCTest, MetasetWithoutSpatialRepresentation)
{
    MD_SpatialRepresentationC collection = loaded();
    EXPECT_EQ(collection.Count(), 0);
    EXPECT_TRUE(collection.Validar());
    // Saving and writing an empty list must work as well, without adding a row or an element.
    collection.Gravar(kMDSpatialRepresentationCTestMetaset);
    collection.fillXMLElement(m_root, QStringLiteral("spatialRepresentationInfo"));
    EXPECT_EQ(rows("MD_SPATIALREPRESENTATION"), 0);
    EXPECT_EQ(body(), QString());
}

TEST_F(MD_SpatialRepresentationCTest, HolderOfARepresentationNotInUse)
{
    MD_SpatialRepresentationC collection = newCollection();
    // The new grid has no content, so it is not in use. The holder then counts as valid without
    // asking the grid, and Gravar writes neither the grid nor a holder row that would point to
    // nothing.
    gridHolder(collection);
    EXPECT_TRUE(collection.Validar()) << "the grid's own rules are not asked";
    EXPECT_TRUE(reported().isEmpty());
    collection.Gravar(kMDSpatialRepresentationCTestMetaset);
    collection.fillXMLElement(m_root, QStringLiteral("spatialRepresentationInfo"));
    EXPECT_EQ(rows("MD_SPATIALREPRESENTATION"), 0);
    EXPECT_EQ(rows("MD_GRIDSPATIALREPRESENTATION"), 0);
    EXPECT_EQ(body(), QString());
    EXPECT_EQ(loaded().Count(), 0);
}

TEST_F(MD_SpatialRepresentationCTest, TwoHoldersSavedLoadedWrittenAndDeleted)
{
    MD_SpatialRepresentationC collection = newCollection();
    auto grid = gridHolder(collection);
    // subClasse has the common base type, and the cast is not checked at run time. It is valid
    // because gridHolder has just set a grid. The 2 brings the grid into use, so that it gets
    // saved.
    std::static_pointer_cast<MD_GridSpatialRepresentation>(grid->subClasse)->numberOfDimensions = 2;
    auto vector = std::make_shared<MD_SpatialRepresentation>();
    collection.Add(vector);
    vector->setsubClasseAsVectorSpatialRepresentation();
    // The topology level does the same for the vector representation, which would otherwise be
    // skipped on saving.
    std::static_pointer_cast<MD_VectorSpatialRepresentation>(vector->subClasse)->topologyLevel
        = m_globals->topologyLevelCode->getbyId(2);
    collection.Gravar(kMDSpatialRepresentationCTestMetaset);

    MD_SpatialRepresentationC back = loaded();
    ASSERT_EQ(back.Count(), 2);
    // The holders come back in the order in which they were added, and getType shows which kind
    // Load has built.
    EXPECT_EQ(back.Item(1)->subClasse->getType(), QStringLiteral("GRID"));
    EXPECT_EQ(back.Item(2)->subClasse->getType(), QStringLiteral("VECTOR"));
    back.fillXMLElement(m_root, QStringLiteral("spatialRepresentationInfo"));
    const QString xml = body();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<spatialRepresentationInfo><MD_GridSpatialRepresentation>")));
    // The closing and opening tags side by side show that each holder gets its own
    // spatialRepresentationInfo element.
    EXPECT_TRUE(xml.contains(
        QStringLiteral("</spatialRepresentationInfo><spatialRepresentationInfo><MD_VectorSpatialRepresentation>")));

    // Deleting the metaset's holders must take their grid and vector rows along, since nothing
    // else would refer to those rows afterwards.
    back.Borrar(kMDSpatialRepresentationCTestMetaset);
    for (const char *table :
        {"MD_SPATIALREPRESENTATION", "MD_GRIDSPATIALREPRESENTATION", "MD_VECTORSPATIALREPRESENTATION"})
        EXPECT_EQ(rows(table), 0) << table;
}

TEST_F(MD_SpatialRepresentationCTest, SwitchingKindSavesOnlyTheChosenOne)
{
    MD_SpatialRepresentationC collection = newCollection();
    auto holder = gridHolder(collection);
    // The two _temp pointers keep a representation of each kind, and subClasse says which of them
    // counts. The grid is shared between both pointers here, so filling it through one fills it
    // for the other.
    holder->gridSpatialRep_temp = std::static_pointer_cast<MD_GridSpatialRepresentation>(holder->subClasse);
    holder->gridSpatialRep_temp->numberOfDimensions = 2;
    holder->vectorSpatialRep_temp = std::make_shared<MD_VectorSpatialRepresentation>();
    // This object is made by hand and not by the holder, so it has to be initialised before it can
    // be saved.
    holder->vectorSpatialRep_temp->Inicialitzar(m_globals);
    holder->vectorSpatialRep_temp->topologyLevel = m_globals->topologyLevelCode->getbyId(1);
    // The switch is just this assignment. The grid still has 2 dimensions and would be in use, yet
    // it must not be saved, because Gravar follows subClasse alone.
    holder->subClasse = holder->vectorSpatialRep_temp;
    collection.Gravar(kMDSpatialRepresentationCTestMetaset);
    EXPECT_EQ(rows("MD_GRIDSPATIALREPRESENTATION"), 0);
    EXPECT_EQ(rows("MD_VECTORSPATIALREPRESENTATION"), 1);
    auto row = db().query(QStringLiteral("SELECT * FROM MD_SPATIALREPRESENTATION"));
    ASSERT_TRUE(row.next());
    // The column of the kind not chosen is NULL, so a later Load finds one kind and not two.
    EXPECT_TRUE(row.value(QStringLiteral("GRIDSPATRE_ID")).isNull());
    EXPECT_EQ(row.value(QStringLiteral("VECTSPATRE_ID")).toLongLong(), holder->vectorSpatialRep_temp->id);
    EXPECT_EQ(row.value(QStringLiteral("METADATA_FILEIDENTIFIER")).toLongLong(), kMDSpatialRepresentationCTestMetaset);
}

TEST_F(MD_SpatialRepresentationCTest, RowNamingBothKindsLoadsAsAGrid)
{
    // The last row names grid 5 and vector 6 at once. The grid is tested first and wins; its 3
    // dimensions show that the right row was read.
    db().executeScript(QStringLiteral(
        "INSERT INTO MD_GRIDSPATIALREPRESENTATION (ID, CELLGEOCD_ID, NUMBEROFDIMENSIONS) VALUES (5, 1, 3);"
        "INSERT INTO MD_VECTORSPATIALREPRESENTATION (ID, TOPOLEVCD_ID) VALUES (6, 1);"
        "INSERT INTO MD_SPATIALREPRESENTATION VALUES (1, 100000, 5, 6);"));
    MD_SpatialRepresentationC back = loaded();
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Item(1)->id, 1);
    ASSERT_EQ(back.Item(1)->subClasse->getType(), QStringLiteral("GRID"));
    EXPECT_EQ(std::static_pointer_cast<MD_GridSpatialRepresentation>(back.Item(1)->subClasse)->numberOfDimensions, 3);
}

TEST_F(MD_SpatialRepresentationCTest, RowNamingNeitherKindIsLoggedAndPassedOver)
{
    // Holder 1 has NULL for the grid and 0 for the vector, and both count as no reference. Holder
    // 2 names vector 6 and shows that reading goes on after the bad row.
    db().executeScript(QStringLiteral("INSERT INTO MD_VECTORSPATIALREPRESENTATION (ID, TOPOLEVCD_ID) VALUES (6, 1);"
                                      "INSERT INTO MD_SPATIALREPRESENTATION VALUES (1, 100000, NULL, 0);"
                                      "INSERT INTO MD_SPATIALREPRESENTATION VALUES (2, 100000, NULL, 6);"));
    MD_SpatialRepresentation holder;
    holder.Inicialitzar(m_globals);
    try {
        // Loaded directly, the holder throws and the caller has to deal with it; the collection
        // below handles the same row differently.
        holder.Load(1);
        FAIL() << "a row of no kind was loaded";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), 513);
        EXPECT_EQ(e.source(), QStringLiteral("MD_SPATIALREPRESENTATION"));
        EXPECT_EQ(e.description(), QStringLiteral("NO ES NI VECTOR NI GRID!!! "));
    }

    // The collection passes over the bad row, leaves the error text in the event log and still
    // returns the other holder.
    MD_SpatialRepresentationC back = loaded();
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Item(1)->id, 2);
    EXPECT_TRUE(QString::fromUtf8(readFile(QStringLiteral("events.log"))).contains(QStringLiteral("NI GRID")));

    // Holder 1 is not in the loaded list, so its row has to be deleted by metaset; going through
    // the loaded holders would leave it behind.
    back.Borrar(kMDSpatialRepresentationCTestMetaset);
    EXPECT_EQ(rows("MD_SPATIALREPRESENTATION"), 0) << "the metaset can still be deleted";
}

TEST_F(MD_SpatialRepresentationCTest, HolderWithoutAKind)
{
    // This holder stands alone without a collection, so it is initialised directly. Its subClasse
    // is left unset on purpose.
    MD_SpatialRepresentation holder;
    holder.Inicialitzar(m_globals);
    // Refused by a rule that says what is missing, not by an error.
    EXPECT_FALSE(holder.Validar());
    EXPECT_EQ(reported(), QStringList {QStringLiteral("i4000 SPATIALREPRESENTATION_6")});
    // Nothing to store until a kind is chosen.
    holder.Gravar(kMDSpatialRepresentationCTestMetaset);
    EXPECT_EQ(rows("MD_SPATIALREPRESENTATION"), 0);
    // Writing differs from saving here: without a kind there is no element to produce, and the
    // call throws where Gravar simply returned.
    EXPECT_THROW(holder.fillXMLElement(m_root, QStringLiteral("spatialRepresentationInfo")), RuntimeError);
}

} // namespace
