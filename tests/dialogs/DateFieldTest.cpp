#include "dialogs/DateField.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <gtest/gtest.h>
#include <ostream>
#include <utility>

using namespace kelmo::dialogs;

namespace {

struct MonthNameCase {
    const char *locale;
    const char *march; // 7 March 2024 as the field shows it
    const char *december; // 31 December 1999
};

void PrintTo(const MonthNameCase &value, std::ostream *out)
{
    *out << value.locale;
}

class DateFieldTest : public ::testing::TestWithParam<MonthNameCase> {
protected:
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// Months by name, so that a day is never read as a month; in the language of the locale.
TEST_P(DateFieldTest, ShowsTheMonthsNameInTheLanguageOfItsLocaleAndReadsItBack)
{
    const MonthNameCase &c = GetParam();
    const QLocale locale(QString::fromLatin1(c.locale));
    QLocale::setDefault(locale);
    DateField field(nullptr, QStringLiteral("dt_Data"));
    for (const auto &[date, shown] : {std::pair {QDate(2024, 3, 7), c.march}, {QDate(1999, 12, 31), c.december}}) {
        field.setDate(date);
        EXPECT_EQ(field.picker()->text(), QString::fromUtf8(shown));
        EXPECT_EQ(locale.toDate(field.picker()->text(), QString::fromLatin1(kDateFieldFormat)), date);
        EXPECT_EQ(field.date(), date);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, DateFieldTest,
    ::testing::Values(MonthNameCase {"ca_ES", "7 de març 2024", "31 de des. 1999"},
        MonthNameCase {"es_ES", "7 mar 2024", "31 dic 1999"}, MonthNameCase {"en_GB", "7 Mar 2024", "31 Dec 1999"}),
    [](const ::testing::TestParamInfo<MonthNameCase> &info) { return std::string(info.param.locale); });

TEST(DateFieldKinds, UntickedIsNoDateAndTickingOffersToday)
{
    DateField field(nullptr, QStringLiteral("dt_Data"));
    EXPECT_EQ(field.date(), std::nullopt);
    EXPECT_FALSE(field.picker()->isEnabled());
    field.tickBox()->setChecked(true);
    EXPECT_EQ(field.date(), QDate::currentDate());

    field.setDate(QDate(2020, 5, 1));
    field.setDate(std::nullopt);
    EXPECT_EQ(field.date(), std::nullopt);
    EXPECT_FALSE(field.tickBox()->isChecked());
}

TEST(DateFieldKinds, RequiredFieldAlwaysHoldsADate)
{
    DateField field(nullptr, QStringLiteral("dt_Data"), DateField::Kind::Required);
    EXPECT_EQ(field.tickBox(), nullptr);
    EXPECT_EQ(field.date(), QDate::currentDate());
}

} // namespace
