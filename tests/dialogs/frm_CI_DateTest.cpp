/*
 * Runs the date dialog through a table of cases, each giving the date handed in, what the user
 * picks, how the dialog is left and the outcome expected. One test body builds a collection with a
 * first date in it, adds the held date if there is one, and opens the dialog on both. It compares
 * what is shown, acts as the user, then compares the popups, the count and the date as stored. The
 * order matters: messages from opening are checked and cleared before the user acts.
 */
#include "dialogs/frm_CI_Date.h"

#include "CitationFixture.h"

#include <QPushButton>

using namespace kelmo;
using namespace kelmo::test;

namespace {

const QDate kDay(2020, 5, 1);
const QDate kOtherDay(2021, 1, 2);
// An unticked picker is stored as this date, and a held date with this value opens unticked, so it
// never appears in shownDate.
const QDate kUnknown(1900, 1, 1);

enum class Leave { Ok, Sortir, Esc, CloseBox };

struct DateCase {
    const char *name;
    // The held date (its date, its type id; -2 for adding).
    QDate held;
    // Two values are special besides Adding: -1 is a type not set, and 99 makes the test build a
    // type the list of the dialog lacks.
    int heldType;
    // What the dialog shows when it opens.
    std::optional<QDate> shownDate;
    QString shownType;
    bool warns;
    // What the user does: the picker and the type chosen (empty: leave the type alone), then how
    // the dialog is left.
    std::optional<QDate> typedDate;
    QString typedType;
    Leave leave;
    // The outcome.
    bool closes;
    // Also picks the date examined at the end: with 1 the last of the collection, with 0 the held
    // one.
    int added;
    QDate storedDate;
    int storedType;
    QStringList rules {};
};

// Differs from -1, which the table needs for a held date whose type is unset.
constexpr int Adding = -2;

class DateDialogTest : public CitationDialogTest, public ::testing::WithParamInterface<DateCase> { };

TEST_P(DateDialogTest, WritesOnlyAPassingDateAndShowsTheHeldOneAgain)
{
    const DateCase &c = GetParam();
    auto dates = std::make_shared<CI_DateCollection>();
    dates->Inicialitzar(m_globals);
    dates->Add(makeDate(kDay, 1));
    DatePtr held;
    if (c.heldType != Adding) {
        held = makeDate(c.held, c.heldType);
        if (c.heldType == 99) {
            // A new element replaces the one set by makeDate, so posarValors writes to an object
            // nothing else refers to yet.
            held->dateType = std::make_shared<isoCodeListElement>();
            held->dateType->posarValors(99, QStringLiteral("gone"), {}, QStringLiteral("Desapareguda"), {}, {}, {});
        }
        dates->Add(held);
    }
    // Taken with the held date already in: 1 when adding, 2 when changing, so a change in place
    // expects added to be 0.
    const int before = dates->Count();

    frm_CI_Date dialog;
    dialog.Form_Inicialitza(dates, held);
    dialog.show();
    EXPECT_EQ(dateOf(&dialog, "datePicker"), c.shownDate);
    EXPECT_EQ(combo(&dialog, "cb_DateType")->currentText(), c.shownType);
    EXPECT_EQ(m_dialogs->messages().size(), c.warns ? 1 : 0);
    m_dialogs->clear();

    // Runs in each case: without a typed date it unticks the picker.
    setDateOf(&dialog, "datePicker", c.typedDate);
    if (!c.typedType.isEmpty())
        choose(&dialog, "cb_DateType", c.typedType);
    // Return and Esc go to the type list, not to the dialog, so they have to work from inside a
    // field.
    QWidget *focused = child<QComboBox>(&dialog, QStringLiteral("cb_DateType"));
    switch (c.leave) {
    case Leave::Ok:
        pressKey(focused, Qt::Key_Return);
        break;
    case Leave::Sortir:
        click(&dialog, "bCancel");
        break;
    case Leave::Esc:
        pressKey(focused, Qt::Key_Escape);
        break;
    case Leave::CloseBox:
        dialog.close();
        break;
    }

    EXPECT_EQ(!dialog.isVisible(), c.closes);
    EXPECT_EQ(popups(), c.rules);
    EXPECT_EQ(dates->Count(), before + c.added);
    // Items count from 1, so Item(Count()) is the last one.
    const DatePtr stored = c.added ? dates->Item(dates->Count()) : held;
    if (stored) {
        EXPECT_EQ(stored->var_date, c.storedDate);
        EXPECT_EQ(stored->dateType->id, c.storedType);
    }
    // A refused OK shows the held values again.
    if (!c.closes) {
        EXPECT_EQ(dateOf(&dialog, "datePicker"), c.shownDate);
        EXPECT_EQ(combo(&dialog, "cb_DateType")->currentText(), c.shownType);
    }
    // The date that was there first is never touched.
    EXPECT_EQ(dates->Item(1)->var_date, kDay);
}

// Read once, so that the typed and the expected date agree even if the run passes midnight.
const QDate kToday = QDate::currentDate();

INSTANTIATE_TEST_SUITE_P(Cases, DateDialogTest,
    ::testing::Values(DateCase {"AddingUntickedStoresTheUnknownDateWithTheFirstType", {}, Adding, std::nullopt,
                          "Creació", false, std::nullopt, {}, Leave::Ok, true, 1, kUnknown, 1, {}},
        DateCase {"AddingTodayWithAType", {}, Adding, std::nullopt, "Creació", false, kToday, "Revisió", Leave::Ok,
            true, 1, kToday, 3, {}},
        DateCase {"ChangingInPlace", kDay, 1, kDay, "Creació", false, kOtherDay, "Publicació", Leave::Ok, true, 0,
            kOtherDay, 2},
        DateCase {"TheUnknownDateOpensUnticked", kUnknown, 2, std::nullopt, "Publicació", false, std::nullopt, {},
            Leave::Ok, true, 0, kUnknown, 2},
        DateCase {"NoDateOpensUntickedAndSavesTheUnknownDate", {}, 2, std::nullopt, "Publicació", false, std::nullopt,
            {}, Leave::Ok, true, 0, kUnknown, 2},
        DateCase {"AnUnsetTypeIsRefusedAndKeepsTheHeldDate", kDay, -1, kDay, "", false, kOtherDay, {}, Leave::Ok, false,
            0, kDay, -1, {"Falta tipus de data."}},
        DateCase {"ATypeMissingFromTheListWarnsAndIsRefused", kDay, 99, kDay, "", true, kDay, {}, Leave::Ok, false, 0,
            kDay, 99, {"Falta tipus de data."}},
        DateCase {"SortirChangesNothing", kDay, 1, kDay, "Creació", false, kOtherDay, "Revisió", Leave::Sortir, true, 0,
            kDay, 1},
        DateCase {"EscInAFieldChangesNothing", kDay, 1, kDay, "Creació", false, kOtherDay, "Revisió", Leave::Esc, true,
            0, kDay, 1},
        DateCase {"TheCloseBoxChangesNothing", kDay, 1, kDay, "Creació", false, kOtherDay, "Revisió", Leave::CloseBox,
            true, 0, kDay, 1},
        DateCase {"EscWhileAddingAddsNothing", {}, Adding, std::nullopt, "Creació", false, kToday, "Revisió",
            Leave::Esc, true, 0, {}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
