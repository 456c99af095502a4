/*
 * Checks when a grid dimension counts as in use, which rules it breaks and how its resolution and
 * unit are written as XML. A helper hands out initialised dimensions, and the tests fill the
 * fields directly or through setresolution, which parses typed text. The last test runs units
 * through validation, writing and the schema check in turn, starting each time from a new
 * document.
 */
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
    // Nothing is stored for an unused dimension, and -1 comes back in place of a row id.
    EXPECT_EQ(dimension.Gravar(), -1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_DIMENSION")), 0);
    dimension.fillXMLElement(m_root, QStringLiteral("MD_Dimension"));
    EXPECT_EQ(body(), QString());
}

TEST_F(MD_DimensionTest, RulesAsPopUps)
{
    MD_Dimension dimension = newDimension();
    // Only the resolution is set, so name, size and unit are all missing and three rules come up
    // together. ASSERT is used because the rest means little if the text isn't parsed.
    ASSERT_TRUE(dimension.setresolution(QStringLiteral("2,5")));
    EXPECT_FALSE(dimension.Validar(true));
    EXPECT_EQ(poppedUp(),
        (QStringList {QStringLiteral("SPATIALREPRESENTATION_3"), QStringLiteral("SPATIALREPRESENTATION_4"),
            QStringLiteral("SPATIALREPRESENTATION_5")}));
    EXPECT_TRUE(reported().isEmpty());
}

TEST_F(MD_DimensionTest, ResolutionIsWrittenWithAPoint)
{
    // The comma locale applies as long as this object lives, so it is made before anything is
    // parsed or written.
    test::DefaultLocale regional(test::commaLocale());
    MD_Dimension dimension = newDimension();
    dimension.dimensionSize = 200;
    dimension.resolutionUom = QStringLiteral("m");
    EXPECT_TRUE(dimension.setresolution(QStringLiteral("0,25")));
    // Text after the number is refused, and the 0.25 written below shows that the earlier value
    // was kept.
    EXPECT_FALSE(dimension.setresolution(QStringLiteral("0,25 m")));
    dimension.fillXMLElement(m_root, QStringLiteral("MD_Dimension"));
    EXPECT_EQ(body(),
        QStringLiteral("<MD_Dimension><dimensionSize><gco:Integer>200</gco:Integer></dimensionSize><resolution>"
                       "<gco:Measure uom=\"m\">0.25</gco:Measure></resolution></MD_Dimension>"));
}

// The unit is written as the schemas' unit identifier takes it; a resolution without a unit cannot
// be a measure, so it is written as missing and validation asks for the unit.
TEST_F(MD_DimensionTest, EveryUnitLeavesTheDimensionValid)
{
    // A space becomes %20. A colon is kept after a prefix that starts with a letter, which reads
    // as a URI scheme, but turns into %3A after a digit, as in 1:1000. A blank unit counts as
    // none.
    const struct {
        const char *unit;
        const char *uom; // null: the resolution is missing
    } cases[] = {
        {"m", "m"},
        {"m a.s.l.", "m%20a.s.l."},
        {"1:1000", "1%3A1000"},
        {"graus:minuts", "graus:minuts"},
        {"urn:ogc:def:uom:EPSG::9001", "urn:ogc:def:uom:EPSG::9001"},
        {"", nullptr},
        {" ", nullptr},
    };
    for (const auto &c : cases) {
        // A new document for each case makes the root's first child the dimension just written,
        // not one from an earlier unit.
        newDocument();
        m_globals->Errors->getTreeNodes();
        MD_Dimension dimension = newDimension();
        dimension.dimensionName = m_globals->dimensionNameTypeCode->getbyId(1);
        dimension.dimensionSize = 200;
        dimension.resolution = 2.5;
        dimension.resolutionUom = QString::fromUtf8(c.unit);
        // The null uom serves twice: it marks a resolution written as missing and a validation
        // that fails with exactly one message.
        EXPECT_EQ(dimension.Validar(), c.uom != nullptr) << c.unit;
        EXPECT_EQ(reported().size(), c.uom ? 0 : 1) << c.unit;
        dimension.fillXMLElement(m_root, QStringLiteral("MD_Dimension"));
        const platform::XmlElement resolution
            = m_root.firstChild(QStringLiteral("MD_Dimension")).firstChild(QStringLiteral("resolution"));
        if (c.uom)
            EXPECT_EQ(resolution.firstChild(QStringLiteral("gco:Measure")).attribute(QStringLiteral("uom")),
                QString::fromUtf8(c.uom))
                << c.unit;
        else
            EXPECT_EQ(resolution.attribute(QStringLiteral("gco:nilReason")), QStringLiteral("missing")) << c.unit;
        // Checked for the failing cases too: the nilReason keeps the XML schema-valid even where
        // Validar returns false.
        EXPECT_EQ(test::GmdSchema::instance().errors(m_root.firstChild()), QStringList()) << c.unit;
    }
}

} // namespace
