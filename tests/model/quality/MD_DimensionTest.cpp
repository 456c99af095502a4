#include "model/quality/MD_Dimension.h"

#include "RefsysFixture.h"

#include <gtest/gtest.h>

using namespace kelmo;

namespace {

class MD_DimensionTest : public test::RefsysTest {
protected:
    MD_Dimension newDimension()
    {
        MD_Dimension dimension;
        dimension.Inicialitzar(m_globals);
        return dimension;
    }
};

TEST_F(MD_DimensionTest, AUnitAloneIsNotInUse)
{
    MD_Dimension dimension = newDimension();
    dimension.resolutionUom = QStringLiteral("m");
    EXPECT_FALSE(dimension.inUse());
    EXPECT_EQ(dimension.Gravar(), -1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_DIMENSION")), 0);
    dimension.fillXMLElement(m_root, QStringLiteral("MD_Dimension"));
    EXPECT_EQ(body(), QString());
}

TEST_F(MD_DimensionTest, RulesAsPopUps)
{
    MD_Dimension dimension = newDimension();
    ASSERT_TRUE(dimension.setresolution(QStringLiteral("2,5")));
    EXPECT_FALSE(dimension.Validar(true));
    EXPECT_EQ(poppedUp(),
        (QStringList {QStringLiteral("SPATIALREPRESENTATION_3"), QStringLiteral("SPATIALREPRESENTATION_4"),
            QStringLiteral("SPATIALREPRESENTATION_5")}));
    EXPECT_TRUE(reported().isEmpty());
}

TEST_F(MD_DimensionTest, ResolutionIsWrittenWithAPointAndItsUnitEvenWhenEmpty)
{
    test::DefaultLocale regional(test::commaLocale());
    MD_Dimension dimension = newDimension();
    dimension.dimensionSize = 200;
    EXPECT_TRUE(dimension.setresolution(QStringLiteral("0,25")));
    EXPECT_FALSE(dimension.setresolution(QStringLiteral("0,25 m")));
    dimension.fillXMLElement(m_root, QStringLiteral("MD_Dimension"));
    EXPECT_EQ(body(),
        QStringLiteral("<MD_Dimension><dimensionSize><gco:Integer>200</gco:Integer></dimensionSize><resolution>"
                       "<gco:Measure uom=\"\">0.25</gco:Measure></resolution></MD_Dimension>"));
}

} // namespace
