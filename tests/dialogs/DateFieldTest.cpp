/*
 * Checks how a date field writes and reads back its date under the default locale, and how its
 * tick box decides between a date and none. The locale test sets the default before it makes its
 * field, and the fixture puts the C locale back afterwards. The plain tests set no locale and look
 * at the field's state, not its text.
 */
#include "dialogs/DateField.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <gtest/gtest.h>

using namespace kelmo::dialogs;

namespace {

class DateFieldTest : public ::testing::TestWithParam<const char *> {
protected:
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// Months by name, so that a day is never read as a month; in the language of the locale, as the
// locale's own data writes them.
TEST_P(DateFieldTest, ShowsTheMonthsNameInTheLanguageOfItsLocaleAndReadsItBack)
{
    const QLocale locale(QString::fromLatin1(GetParam()));
    QLocale::setDefault(locale);
    DateField field(nullptr, QStringLiteral("dt_Data"));
    // Read with day and month swapped, 7 March would come back as 3 July, while 31 December has no
    // swapped reading at all.
    for (const QDate date : {QDate(2024, 3, 7), QDate(1999, 12, 31)}) {
        field.setDate(date);
        const QString shown = field.picker()->text();
        EXPECT_EQ(shown, locale.toString(date, QString::fromLatin1(kDateFieldFormat)));
        // The expected text above comes from kDateFieldFormat, so it cannot catch a numeric month
        // put into that constant; this check can.
        EXPECT_TRUE(shown.contains(locale.toString(date, QStringLiteral("MMM")))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QLatin1Char('/'))) << shown.toStdString();
        EXPECT_EQ(locale.toDate(shown, QString::fromLatin1(kDateFieldFormat)), date);
        EXPECT_EQ(field.date(), date);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, DateFieldTest, ::testing::Values("ca_ES", "es_ES", "en_GB"),
    [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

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
