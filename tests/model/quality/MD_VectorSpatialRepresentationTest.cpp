/*
 * Checks how a vector spatial representation decides it is in use, writes itself as XML, and
 * survives being saved, loaded and deleted. The helpers build an object bound to the fixture's
 * globals and entries whose type comes from the loaded code list. The XML test compares the whole
 * body text, so anything written under the root earlier in the same document counts too. The
 * storage test follows one row and its entries through Gravar, Load and Borrar, using the id that
 * Gravar returns.
 */
#include "model/quality/MD_VectorSpatialRepresentation.h"

#include "RefsysFixture.h"

#include <gtest/gtest.h>

using namespace kelmo;

namespace {

class MD_VectorSpatialRepresentationTest : public test::RefsysTest {
protected:
    std::shared_ptr<MD_VectorSpatialRepresentation> newVector()
    {
        auto vector = std::make_shared<MD_VectorSpatialRepresentation>();
        vector->Inicialitzar(m_globals);
        return vector;
    }

    // A typeId of -1 leaves the type unset, and std::nullopt leaves the count unset. That differs
    // from a count of 0, which is a value and gets written.
    std::shared_ptr<MD_GeometricObjects> entry(qint64 typeId, std::optional<qint64> count)
    {
        auto objects = std::make_shared<MD_GeometricObjects>();
        if (typeId != -1)
            objects->geometricObjectType = m_globals->geometricObjectTypeCode->getbyId(typeId);
        objects->geometricObjectCount = count;
        return objects;
    }

    static QString code(const char *list, const char *value)
    {
        // %1 occurs twice, as element name and as the end of the codeList address; a single arg
        // call with both strings fills the two places and %2 in one pass.
        return QStringLiteral("<%1 codeList=\"http://www.isotc211.org/2005/resources/codelistRegistry?%1\" "
                              "codeListValue=\"%2\"/>")
            .arg(QLatin1String(list), QLatin1String(value));
    }
};

TEST_F(MD_VectorSpatialRepresentationTest, WritesWhatItHolds)
{
    auto vector = newVector();
    EXPECT_FALSE(vector->inUse());
    EXPECT_TRUE(vector->Validar());
    // An object that is not in use must leave the root untouched. That is also why the next write
    // can go under the same root and still be compared with the full body.
    vector->fillXMLElement(m_root, QStringLiteral("MD_VectorSpatialRepresentation"));
    EXPECT_EQ(body(), QString());

    vector->topologyLevel = m_globals->topologyLevelCode->getbyId(1);
    vector->fillXMLElement(m_root, QStringLiteral("MD_VectorSpatialRepresentation"));
    EXPECT_EQ(body(),
        QStringLiteral("<MD_VectorSpatialRepresentation><topologyLevel>%1</topologyLevel>"
                       "</MD_VectorSpatialRepresentation>")
            .arg(code("MD_TopologyLevelCode", "geometryOnly")));

    // The root already holds the topology element, so the second comparison needs an empty
    // document.
    newDocument();
    auto entries = newVector();
    entries->geometricObjects->Add(entry(4, 120));
    entries->geometricObjects->Add(entry(3, 0));
    // An entry with neither type nor count still counts as an entry: it comes out as an empty
    // MD_GeometricObjects element, in its place after the other two.
    entries->geometricObjects->Add(entry(-1, std::nullopt));
    EXPECT_TRUE(entries->inUse());
    entries->fillXMLElement(m_root, QStringLiteral("MD_VectorSpatialRepresentation"));
    EXPECT_EQ(body(),
        QStringLiteral("<MD_VectorSpatialRepresentation>"
                       "<geometricObjects><MD_GeometricObjects><geometricObjectType>%1</geometricObjectType>"
                       "<geometricObjectCount><gco:Integer>120</gco:Integer></geometricObjectCount>"
                       "</MD_GeometricObjects></geometricObjects>"
                       "<geometricObjects><MD_GeometricObjects><geometricObjectType>%2</geometricObjectType>"
                       "<geometricObjectCount><gco:Integer>0</gco:Integer></geometricObjectCount>"
                       "</MD_GeometricObjects></geometricObjects>"
                       "<geometricObjects><MD_GeometricObjects/></geometricObjects>"
                       "</MD_VectorSpatialRepresentation>")
            .arg(code("MD_GeometricObjectTypeCode", "point"), code("MD_GeometricObjectTypeCode", "curve")));
}

TEST_F(MD_VectorSpatialRepresentationTest, SavedAndLoadedBack)
{
    auto vector = newVector();
    vector->geometricObjects->Add(entry(4, 120));
    vector->geometricObjects->Add(entry(6, std::nullopt));
    const qint64 id = vector->Gravar();
    // No topology level was set before saving, so the column must be NULL; on loading, that NULL
    // turns into an element with id -1, not a null pointer.
    EXPECT_TRUE(
        db().scalar(QStringLiteral("SELECT TOPOLEVCD_ID FROM MD_VECTORSPATIALREPRESENTATION WHERE ID = ?"), {id})
            .isNull());

    auto back = newVector();
    back->Load(id);
    EXPECT_EQ(back->topologyLevel->id, -1);
    ASSERT_EQ(back->geometricObjects->Count(), 2);
    // Item counts from 1, and the entries must come back in the order they were added: first the
    // 120 points, then the entry of type 6 without a count.
    EXPECT_EQ(back->geometricObjects->Item(1)->geometricObjectType, m_globals->geometricObjectTypeCode->getbyId(4));
    EXPECT_EQ(back->geometricObjects->Item(1)->geometricObjectCount, 120);
    EXPECT_EQ(back->geometricObjects->Item(2)->geometricObjectCount, std::nullopt);

    back->geometricObjects->Load(id);
    // Load does not clear the list first, so the two stored entries join the two already there.
    // Call RemoveAll before loading again into a used list.
    EXPECT_EQ(back->geometricObjects->Count(), 4) << "a second load appends";
    back->geometricObjects->RemoveAll();
    EXPECT_EQ(back->geometricObjects->Count(), 0);

    // The list in memory is empty at this point, yet the entry rows must disappear together with
    // the main row.
    back->Borrar();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_VECTORSPATIALREPRESENTATION")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_GEOMETRICOBJECTS")), 0);
}

} // namespace
