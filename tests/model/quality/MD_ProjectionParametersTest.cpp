/*
 * Checks the text setters of the projection parameters and their access by position. The
 * parameterised tests run once under a comma locale and once under a point locale: reading must
 * give the same number in both, while shown text follows the locale. The plain tests at the end
 * tie position numbers to fields and column names, which getText, setText and columnName have to
 * share. No database is involved.
 */
#include "model/quality/MD_ProjectionParameters.h"

#include "RefsysFixture.h"
#include "platform/RuntimeError.h"

#include <gtest/gtest.h>
#include <optional>

using namespace kelmo;
using kelmo::test::DefaultLocale;

namespace {

// The setter rules hold whatever the regional number format; only the text shown follows it.
class ProjectionParameterSetters : public ::testing::TestWithParam<const char *> {
protected:
    // Built from the test parameter before the test body starts, so objects created in the body
    // already see the chosen number format.
    DefaultLocale m_locale {QLocale(QString::fromLatin1(GetParam()))};
};

TEST_P(ProjectionParameterSetters, NumbersTakeEitherDecimalSignAndTheWholeText)
{
    // Refused rows expect the starting 7.0 back, so a failed call must not change the field. Empty
    // and blank text are accepted and clear it. "1.000" must give 1 under Catalan too, where the
    // point groups thousands and a locale-aware reading would give 1000. Overflow, infinity and
    // NaN are refused, so a stored number is finite.
    const struct {
        const char *what;
        const char *input;
        bool accepted;
        std::optional<double> value;
    } cases[] = {
        {"decimal comma", "41,5", true, 41.5},
        {"decimal point", "41.5", true, 41.5},
        {"blanks around", "  0,9996 ", true, 0.9996},
        {"negative", "-3", true, -3.0},
        {"a point is never a group separator", "1.000", true, 1.0},
        {"exponent", "1e3", true, 1000.0},
        {"empty clears", "", true, std::nullopt},
        {"blank clears", "   ", true, std::nullopt},
        {"letters", "abc", false, 7.0},
        {"a unit after the number", "500000 m", false, 7.0},
        {"two decimal signs", "1,5,0", false, 7.0},
        {"too large for a double", "1e400", false, 7.0},
        {"infinity", "inf", false, 7.0},
        {"not a number", "nan", false, 7.0},
    };
    for (const auto &c : cases) {
        MD_ProjectionParameters parameters;
        parameters.standardParallel1 = 7.0;
        EXPECT_EQ(parameters.setstandardParallel1(QString::fromUtf8(c.input)), c.accepted) << c.what;
        // Both sides are optionals, so a cleared field is told apart from one that holds 0.
        EXPECT_EQ(parameters.standardParallel1, c.value) << c.what;
    }
}

TEST_P(ProjectionParameterSetters, ZoneIsAWholeSixteenBitNumber)
{
    // The range is that of 16 bits, -32768 to 32767, though the value is compared as qint64.
    // Halves go to the even neighbour: 30,5 gives 30 and 31.5 gives 32. Unlike the decimal
    // parameters, empty text is refused and the 5 stays.
    const struct {
        const char *what;
        const char *input;
        bool accepted;
        std::optional<qint64> value;
    } cases[] = {
        {"whole number", "31", true, 31},
        {"a half goes to the even neighbour, comma", "30,5", true, 30},
        {"a half goes to the even neighbour, point", "31.5", true, 32},
        {"lowest", "-32768", true, -32768},
        {"empty is refused", "", false, 5},
        {"letters", "x", false, 5},
        {"number and letters", "12abc", false, 5},
        {"out of range", "40000", false, 5},
    };
    for (const auto &c : cases) {
        MD_ProjectionParameters parameters;
        parameters.zone = 5;
        EXPECT_EQ(parameters.setzone(QString::fromUtf8(c.input)), c.accepted) << c.what;
        EXPECT_EQ(parameters.zone, c.value) << c.what;
    }
}

TEST_P(ProjectionParameterSetters, UnitsAreAnyText)
{
    MD_ProjectionParameters parameters;
    // The comma inside the text must survive, since units are not read as a number. An empty text
    // is accepted and clears them.
    EXPECT_TRUE(parameters.setfalseEastingNorthingUnits(QStringLiteral("metre 12,5")));
    EXPECT_EQ(parameters.falseEastingNorthingUnits, QStringLiteral("metre 12,5"));
    EXPECT_TRUE(parameters.setfalseEastingNorthingUnits(QString()));
    EXPECT_TRUE(parameters.falseEastingNorthingUnits.isEmpty());
}

TEST_P(ProjectionParameterSetters, ShownTextReadsBackAsTheSameNumber)
{
    const bool comma = QLocale().decimalPoint() == QLatin1String(",");
    // Stops the test if the locale in force is not the one asked for; the table below would
    // otherwise be compared with the wrong column.
    ASSERT_EQ(comma, QLatin1String(GetParam()) == QLatin1String("ca_ES"));
    const struct {
        double value;
        const char *commaText;
        const char *pointText;
    } cases[] = {
        {500000.0, "500000", "500000"},
        {0.9996, "0,9996", "0.9996"},
        {-1234567.25, "-1234567,25", "-1234567.25"},
        {1e-7, "1E-07", "1E-07"},
    };
    for (const auto &c : cases) {
        MD_ProjectionParameters parameters;
        parameters.falseEasting = c.value;
        // Position 5 is falseEasting. The text carries the regional decimal sign but no group
        // separators, so -1234567.25 shows as "-1234567,25" under Catalan.
        const QString shown = parameters.getText(5);
        EXPECT_EQ(shown, QString::fromLatin1(comma ? c.commaText : c.pointText));
        ASSERT_TRUE(parameters.setText(5, shown)) << shown.toStdString();
        // Compared exactly, without a tolerance: showing a value and reading it back unedited must
        // not change these numbers.
        EXPECT_EQ(parameters.falseEasting, c.value) << shown.toStdString();
    }
}

// Catalan writes 41,5 and groups with "."; English writes 41.5 and groups with ",".
INSTANTIATE_TEST_SUITE_P(Locales, ProjectionParameterSetters, ::testing::Values("ca_ES", "en_US"),
    [](const auto &info) { return std::string(info.param); });

TEST(MD_ProjectionParameters, InUseAsSoonAsAnyParameterIsGiven)
{
    EXPECT_FALSE(MD_ProjectionParameters().inUse());
    for (int position = 0; position < MD_ProjectionParameters::ParameterCount; ++position) {
        MD_ProjectionParameters parameters;
        // Zero counts as given, because being in use depends on whether a parameter has a value
        // and not on its size. "0" is accepted at every position, so one text serves the whole
        // loop.
        ASSERT_TRUE(parameters.setText(position, QStringLiteral("0")));
        EXPECT_TRUE(parameters.inUse()) << "position " << position;
    }
}

TEST(MD_ProjectionParameters, PositionsFollowTheFieldOrder)
{
    // Positions 17 and 18 are latitude and longitude of the same point and easily swapped, so
    // setting one must leave the other alone. The column names are checked against the same
    // positions, as a shift in one list would store values under the wrong column.
    MD_ProjectionParameters parameters;
    parameters.azimuthLineLatitude = 41.0;
    EXPECT_EQ(parameters.getText(17), QStringLiteral("41"));
    EXPECT_EQ(parameters.getText(18), QString());
    ASSERT_TRUE(parameters.setText(18, QStringLiteral("2")));
    EXPECT_EQ(parameters.azimuthLineLongitude, 2.0);
    EXPECT_EQ(parameters.azimuthLineLatitude, 41.0);
    ASSERT_TRUE(parameters.setText(0, QStringLiteral("31")));
    EXPECT_EQ(parameters.zone, 31);

    EXPECT_EQ(MD_ProjectionParameters::columnName(0), QStringLiteral("ZONE"));
    EXPECT_EQ(MD_ProjectionParameters::columnName(17), QStringLiteral("OLP_AZIMUTHLINELATITUDE"));
    EXPECT_EQ(MD_ProjectionParameters::columnName(18), QStringLiteral("OLP_AZIMUTHLINELONGITUDE"));
    // Valid positions run from 0 to 18; 19 is the first one past the end and must throw, not
    // return an empty text.
    EXPECT_THROW(parameters.getText(19), platform::RuntimeError);
}

} // namespace
