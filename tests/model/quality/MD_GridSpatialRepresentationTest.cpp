/*
 * Checks how a grid representation and its axes read typed text, write XML, pass through the
 * database and report broken rules. The setter tests work on plain stack objects, while the tests
 * that write, store or validate get an initialised grid from newGrid and axes from dimension. Code
 * list elements such as the cell geometry are fetched by id from the fixture's shared m_globals. A
 * storing test saves one grid, loads the id into a second object and compares the two, so that
 * values left in memory cannot hide a column that was not written. Expected XML is matched against
 * body().
 */
#include "model/quality/MD_GridSpatialRepresentation.h"

#include "RefsysFixture.h"

#include <gtest/gtest.h>

using namespace kelmo;
using test::DefaultLocale;

namespace {

class MD_GridSpatialRepresentationTest : public test::RefsysTest {
protected:
    // Inicialitzar has to come before the grid is used: the tests that call Gravar, Load, Validar
    // or fillXMLElement all start from here.
    std::shared_ptr<MD_GridSpatialRepresentation> newGrid()
    {
        auto grid = std::make_shared<MD_GridSpatialRepresentation>();
        grid->Inicialitzar(m_globals);
        return grid;
    }

    // Size and resolution go through the setters, so they are given as typed text and may use a
    // decimal comma. Empty text is accepted by both: the size becomes 0 and the resolution stays
    // not given. A refused text fails the test through EXPECT_TRUE, but the axis is still
    // returned.
    std::shared_ptr<MD_Dimension> dimension(qint64 nameId, const char *size, const char *resolution, const char *unit)
    {
        auto dimension = std::make_shared<MD_Dimension>();
        // -1 means no name chosen; the axis then keeps the dimensionName its constructor gave it.
        if (nameId != -1)
            dimension->dimensionName = m_globals->dimensionNameTypeCode->getbyId(nameId);
        EXPECT_TRUE(dimension->setdimensionSize(QString::fromLatin1(size)));
        EXPECT_TRUE(dimension->setresolution(QString::fromLatin1(resolution)));
        dimension->resolutionUom = QString::fromLatin1(unit);
        return dimension;
    }
};

TEST_F(MD_GridSpatialRepresentationTest, NumberSettersUnderBothDecimalSigns)
{
    // value is what the field must hold after the call. Refused rows repeat the starting 9, which
    // means the setter left the field alone. Halves go to the even neighbour: 2.5 gives 2 and 3,5
    // gives 4, so plain rounding up would fail on the first and cutting off the decimals on the
    // second.
    const struct {
        const char *what;
        const char *input;
        bool accepted;
        qint16 value;
    } cases[] = {
        {"whole number", "2", true, 2},
        {"empty gives 0", "", true, 0},
        {"a half down to the even neighbour", "2.5", true, 2},
        {"a half up to the even neighbour", "3,5", true, 4},
        {"letters", "abc", false, 9},
        {"number and letters", "12abc", false, 9},
        {"out of range", "40000", false, 9},
    };
    // The whole table runs under both number formats with the same expected results, so a setter
    // that followed the regional decimal sign would fail in one of the passes.
    for (const QLocale &locale : {test::commaLocale(), test::pointLocale()}) {
        DefaultLocale regional(locale);
        for (const auto &c : cases) {
            MD_GridSpatialRepresentation grid;
            // Starting from 9 tells a written 0 from an untouched field: empty text must end as 0,
            // "abc" as 9.
            grid.numberOfDimensions = 9;
            EXPECT_EQ(grid.setnumberOfDimensions(QString::fromLatin1(c.input)), c.accepted) << c.what;
            EXPECT_EQ(grid.numberOfDimensions, c.value) << c.what;
            // A dimension size holds 32 bits: the rows and columns of large rasters.
            const bool beyond16Bits = QLatin1String(c.input) == QLatin1String("40000");
            MD_Dimension axis;
            axis.dimensionSize = 9;
            // The expected result is the table's own, except for 40000: it is above 32767, the
            // largest qint16, so the number of dimensions refuses it while the size takes it.
            EXPECT_EQ(axis.setdimensionSize(QString::fromLatin1(c.input)), beyond16Bits || c.accepted) << c.what;
            EXPECT_EQ(axis.dimensionSize, beyond16Bits ? 40000 : c.value) << c.what;
        }
        MD_Dimension axis;
        // 3000000000 is above 2147483647, the largest signed 32-bit number, so it must be refused
        // and not wrap to a negative size.
        EXPECT_FALSE(axis.setdimensionSize(QStringLiteral("3000000000")));
    }
}

TEST_F(MD_GridSpatialRepresentationTest, AvailabilityIsZeroOrOne)
{
    // "1,0" is accepted because the number it reads as is 1, not because of its spelling. Empty
    // text is refused here, although the number of dimensions takes it as 0. The starting 5 is
    // neither allowed value, so a field that was touched shows.
    const struct {
        const char *input;
        bool accepted;
        qint16 value;
    } cases[] = {{"1", true, 1}, {"0", true, 0}, {"1,0", true, 1}, {"2", false, 5}, {"", false, 5}, {"sí", false, 5}};
    for (const auto &c : cases) {
        MD_GridSpatialRepresentation grid;
        grid.transformationParameterAvailability = 5;
        // fromUtf8 is needed for "sí", whose accented letter takes two bytes in the source text.
        EXPECT_EQ(grid.settransformationParameterAvailability(QString::fromUtf8(c.input)), c.accepted) << c.input;
        EXPECT_EQ(grid.transformationParameterAvailability, c.value) << c.input;
    }
}

TEST_F(MD_GridSpatialRepresentationTest, WrittenOnlyWhenInUse)
{
    auto grid = newGrid();
    grid->transformationParameterAvailability = 1;
    // The availability flag does not count as content: a grid with nothing else set is not in use,
    // and fillXMLElement leaves the document empty.
    EXPECT_FALSE(grid->inUse());
    grid->fillXMLElement(m_root, QStringLiteral("MD_GridSpatialRepresentation"));
    EXPECT_EQ(body(), QString());

    grid->transformationParameterAvailability = 0;
    // A chosen cell geometry is enough to bring the grid into use. The fields still at 0 are then
    // written too, the dimensions as 0 and the flag as false.
    grid->cellGeometry = m_globals->cellGeometryCode->getbyId(2);
    grid->fillXMLElement(m_root, QStringLiteral("MD_GridSpatialRepresentation"));
    EXPECT_EQ(body(),
        QStringLiteral("<MD_GridSpatialRepresentation><numberOfDimensions><gco:Integer>0</gco:Integer>"
                       "</numberOfDimensions><cellGeometry><MD_CellGeometryCode codeList=\"http://www.isotc211.org/"
                       "2005/resources/codelistRegistry?MD_CellGeometryCode\" codeListValue=\"area\"/></cellGeometry>"
                       "<transformationParameterAvailability><gco:Boolean>false</gco:Boolean>"
                       "</transformationParameterAvailability></MD_GridSpatialRepresentation>"));
}

TEST_F(MD_GridSpatialRepresentationTest, AxesAreWrittenInOrderWithPointDecimals)
{
    // With a comma as the regional decimal sign, a resolution of "2,5" is read as 2.5 and must
    // still be written with a point in the XML.
    DefaultLocale regional(test::commaLocale());
    auto grid = newGrid();
    grid->numberOfDimensions = 2;
    grid->cellGeometry = m_globals->cellGeometryCode->getbyId(1);
    grid->axisDimensionProperties->Add(dimension(1, "4000", "2,5", "m"));
    grid->axisDimensionProperties->Add(dimension(2, "3000", "", ""));
    grid->fillXMLElement(m_root, QStringLiteral("MD_GridSpatialRepresentation"));
    const QString xml = body();
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<axisDimensionProperties><MD_Dimension><dimensionName><MD_DimensionNameTypeCode codeList=\"http://"
        "www.isotc211.org/2005/resources/codelistRegistry?MD_DimensionNameTypeCode\" codeListValue=\"row\"/>"
        "</dimensionName><dimensionSize><gco:Integer>4000</gco:Integer></dimensionSize><resolution>"
        "<gco:Measure uom=\"m\">2.5</gco:Measure></resolution></MD_Dimension></axisDimensionProperties>"
        "<axisDimensionProperties><MD_Dimension><dimensionName>")))
        << xml.toStdString();
    // The text matched above stops where the second axis opens. This check places that axis, the
    // column one, ahead of the cell geometry, since the element order is part of the format.
    EXPECT_LT(xml.indexOf(QStringLiteral("codeListValue=\"column\"")), xml.indexOf(QStringLiteral("<cellGeometry>")));
}

TEST_F(MD_GridSpatialRepresentationTest, SavedAndLoadedBack)
{
    auto grid = newGrid();
    grid->numberOfDimensions = 2;
    grid->transformationParameterAvailability = 1;
    grid->cellGeometry = m_globals->cellGeometryCode->getbyId(2);
    grid->axisDimensionProperties->Add(dimension(1, "4000", "0.5", "m"));
    grid->axisDimensionProperties->Add(dimension(-1, "", "", "m")); // a unit alone is not in use
    grid->axisDimensionProperties->Add(dimension(2, "3000", "", ""));
    const qint64 id = grid->Gravar();
    EXPECT_EQ(id, grid->id);
    // Three axes were added but two link rows are expected, because the axis that has just a unit
    // is left out.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM MDMD_GRIDSPATIALREPRESENTATION WHERE GRIDSPATRE_ID = ?"), {id}), 2);
    // Item counts from 1, so this is the unit-only axis. Saved on its own it returns -1, the sign
    // that no row was made.
    EXPECT_EQ(grid->axisDimensionProperties->Item(2)->Gravar(), -1);

    auto back = newGrid();
    back->Load(id);
    EXPECT_EQ(back->numberOfDimensions, 2);
    EXPECT_EQ(back->transformationParameterAvailability, 1);
    // Load has to take the element from the code list itself; a separate object with the same id
    // would not compare equal.
    EXPECT_EQ(back->cellGeometry, m_globals->cellGeometryCode->getbyId(2)) << "the list's own element";
    ASSERT_EQ(back->axisDimensionProperties->Count(), 2);
    const auto first = back->axisDimensionProperties->Item(1);
    EXPECT_EQ(first->dimensionName->name, QStringLiteral("row"));
    EXPECT_EQ(first->dimensionSize, 4000);
    EXPECT_EQ(first->resolution, 0.5);
    EXPECT_EQ(first->resolutionUom, QStringLiteral("m"));
    // The 3000 axis was added third and is now second, as the skipped axis leaves no gap. Its
    // empty resolution comes back as not given, not as 0.
    EXPECT_EQ(back->axisDimensionProperties->Item(2)->resolution, std::nullopt);

    // Load does not empty the list first: 2 axes held plus 2 read make 4. Reloading therefore
    // needs a fresh object or an emptied list.
    back->axisDimensionProperties->Load(id);
    EXPECT_EQ(back->axisDimensionProperties->Count(), 4) << "a second load appends";

    // The list now holds each stored axis twice, so Borrar must cope with an axis row that is
    // already gone. It has to clear the grid, its axes and the links between them.
    back->Borrar();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_GRIDSPATIALREPRESENTATION")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_DIMENSION")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MDMD_GRIDSPATIALREPRESENTATION")), 0);
}

TEST_F(MD_GridSpatialRepresentationTest, NothingChosenIsStoredAsNotGiven)
{
    auto grid = newGrid();
    // Gravar called directly on a grid stores a row even when nothing is set; here there is no
    // inUse test in between.
    const qint64 id = grid->Gravar();
    auto row = db().query(QStringLiteral("SELECT * FROM MD_GRIDSPATIALREPRESENTATION WHERE ID = ?"), {id});
    ASSERT_TRUE(row.next());
    // The two fields mark "not given" differently: -1 in the code list column, NULL in the number
    // column. Loading turns the NULL into 0 and the -1 into an element with id -1, so cellGeometry
    // can be followed without a null test.
    EXPECT_EQ(row.value(QStringLiteral("CELLGEOCD_ID")).toInt(), -1);
    EXPECT_TRUE(row.value(QStringLiteral("NUMBEROFDIMENSIONS")).isNull());
    auto back = newGrid();
    back->Load(id);
    EXPECT_EQ(back->numberOfDimensions, 0);
    EXPECT_EQ(back->transformationParameterAvailability, 0);
    EXPECT_EQ(back->cellGeometry->id, -1);
}

TEST_F(MD_GridSpatialRepresentationTest, RulesOfTheGridAndOfEveryAxis)
{
    auto grid = newGrid();
    grid->axisDimensionProperties->Add(dimension(-1, "", "", ""));
    grid->axisDimensionProperties->Add(dimension(1, "10", "2", ""));
    EXPECT_FALSE(grid->Validar());
    // Validar does not stop at the first broken rule: the grid and both axes are gone through in
    // one call, and the list comparison fixes the order of the messages as well.
    EXPECT_EQ(reported(),
        (QStringList {QStringLiteral("i4201 SPATIALREPRESENTATION_1"), QStringLiteral("i4202 SPATIALREPRESENTATION_2"),
            QStringLiteral("i4201 SPATIALREPRESENTATION_3"), QStringLiteral("i4200 SPATIALREPRESENTATION_4"),
            QStringLiteral("i4200 SPATIALREPRESENTATION_5")}));
    EXPECT_TRUE(shownTexts().isEmpty());

    // The earlier messages have to be removed first, or reported() would still hold the five from
    // the call above.
    m_globals->TreeNodes->RemoveAll();
    grid->numberOfDimensions = 1;
    grid->cellGeometry = m_globals->cellGeometryCode->getbyId(1);
    // Positions start at 1 and close up after a removal. Dropping the unnamed axis makes the named
    // one Item(1), so the next line gives the missing unit to the axis with resolution 2.
    grid->axisDimensionProperties->Remove(1);
    grid->axisDimensionProperties->Item(1)->resolutionUom = QStringLiteral("m");
    EXPECT_TRUE(grid->Validar());
    EXPECT_TRUE(reported().isEmpty());
}

} // namespace
