/*
 * Drives the citation dialog through its widgets and checks what it shows, what it writes into its
 * own copy and when the caller's citation changes. The fixture stores three parties, builds
 * citations and opens the dialog; its helpers read and set widgets by object name. The cases act
 * on the dialog and compare dialog->activeCitation, the copy, with the citation passed in:
 * Validate, date changes and a chosen party reach the copy, and only OK hands the values back. The
 * date and directory dialogs are modal, so a ModalAnswer must exist before the click that opens
 * one.
 */
#include "dialogs/frm_CI_Citation.h"

#include "CitationFixture.h"
#include "core/MessageTexts.h"
#include "dialogs/frm_CI_Date.h"
#include "support/UserInput.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kelmo;
using namespace kelmo::test;

namespace {

const QDate kFrmCICitationTestDay(2020, 5, 1);
// The dialog lists a date on this day as "Data desconeguda" instead of printing the day.
const QDate kFrmCICitationTestUnknown(1900, 1, 1);

// Uses the dialogs' own year format and the current locale, so the expected rows match on whatever
// locale the tests run.
QString shortDate(const QDate &date)
{
    return QLocale().toString(date, dialogs::fourDigitYearFormat(QLocale()));
}

class CitationTest : public CitationDialogTest {
protected:
    void SetUp() override
    {
        CitationDialogTest::SetUp();
        // The order matters: the directory cases pick parties by row, with Anna at 0, Bernat at 1
        // and Carme at 2. Bernat has no organisation, so he is shown as "Bernat Soler", while Anna
        // is shown as "Anna Puig-[ICGC]".
        m_anna = addParty({QStringLiteral("Anna Puig"), QStringLiteral("ICGC")});
        m_bernat = addParty({QStringLiteral("Bernat Soler"), QString()});
        m_carme = addParty({QStringLiteral("Carme Vidal"), QStringLiteral("SMC")});
    }

    // A citation with every field given: a title, two dates (one unknown), a cited party with
    // the role "Custodi", a series and two presentation forms.
    CitationPtr fullCitation() const
    {
        CitationPtr c = makeCitation();
        c->title->setTXT(QStringLiteral("Ortofoto 1:5 000"));
        c->alternateTitle->setTXT(QStringLiteral("Orto5m"));
        c->collectiveTitle->setTXT(QStringLiteral("Cartografia bàsica"));
        c->otherCitationDetails->setTXT(QStringLiteral("Full 289-112"));
        c->var_date->Add(makeDate(kFrmCICitationTestDay, 1));
        c->var_date->Add(makeDate(kFrmCICitationTestUnknown, 2));
        c->edition = QStringLiteral("3a");
        c->editionDate = QDate(2019, 3, 4);
        c->identifier = QStringLiteral("ORTO-5");
        c->series->name = QStringLiteral("Ortofotos");
        c->series->issueIdentification = QStringLiteral("v2");
        c->ISBN = QStringLiteral("978-84-393-0000-0");
        c->ISSN = QStringLiteral("1234-5679");
        c->rolecode = m_globals->rolecode->getbyId(2);
        c->citedResponsibleParty->Add(m_anna);
        // Ids 1 and 5 appear in the dialog as "Document digital" and "Mapa digital"; both start
        // ticked.
        c->presentationForm->Add(m_globals->presentationFormCode->getbyId(1));
        c->presentationForm->Add(m_globals->presentationFormCode->getbyId(5));
        return c;
    }

    std::unique_ptr<frm_CI_Citation> open(
        const CitationPtr &c, bool allowEditing = true, const QString &level = QStringLiteral("Conjunt de dades"))
    {
        auto dialog = std::make_unique<frm_CI_Citation>();
        // The lambda copies level, because the dialog may ask for it after open() has returned,
        // when a default argument no longer exists.
        dialog->Form_Inicialitza(c, allowEditing, [level] { return level; });
        dialog->show();
        // Drops whatever was recorded while opening, so a test sees only the messages its own
        // actions cause.
        m_dialogs->clear();
        return dialog;
    }

    // Looks for a multi-line field first and falls back to a line edit, so one table of control
    // names serves both kinds of widget.
    QString text(QWidget *d, const char *name) const
    {
        if (auto *plain = d->findChild<QPlainTextEdit *>(QString::fromLatin1(name)))
            return plain->toPlainText();
        return child<QLineEdit>(d, QString::fromLatin1(name))->text();
    }
    // Sets the text from code rather than by key presses, so it also changes a disabled field. The
    // cases on the series level depend on that.
    void type(QWidget *d, const char *name, const QString &value) const
    {
        if (auto *plain = d->findChild<QPlainTextEdit *>(QString::fromLatin1(name)))
            plain->setPlainText(value);
        else
            child<QLineEdit>(d, QString::fromLatin1(name))->setText(value);
    }
    QStringList rows(QWidget *d, const char *name) const
    {
        QStringList texts;
        auto *list = child<QListWidget>(d, QString::fromLatin1(name));
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    // Returns the ticked rows in the order of the list, not of the citation. A citation holding
    // the forms 5 and 2 gives "Document imprès", "Mapa digital", although 5 comes first in it.
    QStringList ticked(QWidget *d) const
    {
        QStringList texts;
        auto *list = child<QListWidget>(d, QStringLiteral("lst_presentationForm"));
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->checkState() == Qt::Checked)
                texts << list->item(i)->text();
        }
        return texts;
    }
    void tick(QWidget *d, const QString &row, bool on) const
    {
        auto *list = child<QListWidget>(d, QStringLiteral("lst_presentationForm"));
        const auto found = list->findItems(row, Qt::MatchExactly);
        // A failed ASSERT leaves only this helper and the calling test goes on, so a misspelt row
        // shows up here as a failure instead of a crash on first().
        ASSERT_EQ(found.size(), 1);
        found.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    void selectDate(QWidget *d, int row) const
    {
        auto *list = child<QListWidget>(d, QStringLiteral("lst_CI_Dates"));
        list->setCurrentRow(row);
        // A row of -1 means no current row, and item(-1) is null, so there is nothing to select
        // then.
        if (row >= 0)
            list->item(row)->setSelected(true);
    }
    // Keeps the citation's order, so the first name is the party the dialog shows in its text
    // field.
    QStringList partyNames(const CI_Citation &c) const
    {
        QStringList names;
        for (const ResponsiblePartyPtr &p : c.citedResponsibleParty->items())
            names << p->individualName;
        return names;
    }

    ResponsiblePartyPtr m_anna, m_bernat, m_carme;
};

// Each text field of the dialog, the citation's value it shows and writes back.
struct TextField {
    const char *control;
    // Takes the citation as an argument, so the same entry can read the caller's object and the
    // dialog's copy and compare the two.
    std::function<QString(const CI_Citation &)> value;
};

const TextField kTextFields[] = {
    {"txtTitle", [](const CI_Citation &c) { return c.title->getTXT(); }},
    {"txt_AlternateTitle", [](const CI_Citation &c) { return c.alternateTitle->getTXT(); }},
    {"txt_CollectiveTitle", [](const CI_Citation &c) { return c.collectiveTitle->getTXT(); }},
    {"txtCitationDetails", [](const CI_Citation &c) { return c.otherCitationDetails->getTXT(); }},
    {"txtEdition", [](const CI_Citation &c) { return c.edition; }},
    {"txt_Identifier", [](const CI_Citation &c) { return c.identifier; }},
    {"txt_Series_Name", [](const CI_Citation &c) { return c.series->name; }},
    {"txt_Series_issueIdentification", [](const CI_Citation &c) { return c.series->issueIdentification; }},
    {"txtISBN", [](const CI_Citation &c) { return c.ISBN; }},
    {"txtISSN", [](const CI_Citation &c) { return c.ISSN; }},
};

TEST_F(CitationTest, ShowsEveryFieldWritesItBackAndShowsItAgain)
{
    // Counted before the citation is built, so the check at the end covers building, validating,
    // saving and reopening it.
    const qint64 citations = count("CI_CITATION");
    const CitationPtr c = fullCitation();
    auto dialog = open(c);
    for (const TextField &f : kTextFields)
        EXPECT_EQ(text(dialog.get(), f.control), f.value(*c)) << f.control;
    EXPECT_EQ(rows(dialog.get(), "lst_CI_Dates"),
        QStringList(
            {shortDate(kFrmCICitationTestDay) + QStringLiteral(" Creació"), QStringLiteral("Data desconeguda")}));
    EXPECT_EQ(dateOf(dialog.get(), "datePickerEditionDate"), QDate(2019, 3, 4));
    EXPECT_EQ(text(dialog.get(), "txt_ResponsibleParty"), QStringLiteral("Anna Puig-[ICGC]"));
    EXPECT_EQ(combo(dialog.get(), "cb_Role")->currentText(), QStringLiteral("Custodi"));
    EXPECT_EQ(ticked(dialog.get()), QStringList({"Document digital", "Mapa digital"}));

    // Each field gets its own control name as text, "nou txtTitle" for instance, so two fields
    // written back into each other's place would be noticed.
    for (const TextField &f : kTextFields)
        type(dialog.get(), f.control, QStringLiteral("nou ") + QString::fromLatin1(f.control));
    // An empty picker has to survive the whole round: it becomes an invalid QDate in the copy and
    // reads as nullopt again when the citation is reopened.
    setDateOf(dialog.get(), "datePickerEditionDate", std::nullopt);
    choose(dialog.get(), "cb_Role", QStringLiteral("Autor"));
    tick(dialog.get(), QStringLiteral("Document digital"), false);
    tick(dialog.get(), QStringLiteral("Document imprès"), true);
    click(dialog.get(), "bValidar");
    EXPECT_EQ(popups(), QStringList({"Citació correcte"}));
    // Validate writes the fields into the dialog's copy; the caller's citation waits for OK.
    const CI_Citation &copy = *dialog->activeCitation;
    for (const TextField &f : kTextFields) {
        EXPECT_EQ(f.value(copy), QStringLiteral("nou ") + QString::fromLatin1(f.control)) << f.control;
        EXPECT_NE(f.value(*c), f.value(copy)) << f.control;
    }
    EXPECT_FALSE(copy.editionDate.isValid());
    EXPECT_EQ(copy.rolecode->id, 11);
    ASSERT_EQ(copy.presentationForm->Count(), 2);
    // The form still ticked keeps its place; the one newly ticked follows it.
    EXPECT_EQ(copy.presentationForm->Item(1)->id, 5);
    EXPECT_EQ(copy.presentationForm->Item(2)->id, 2);
    click(dialog.get(), "bGravar");
    EXPECT_FALSE(dialog->isVisible());
    // OK lets go of the dialog's citation, so the reference copy taken above must not be read from
    // here on.
    EXPECT_EQ(dialog->activeCitation, nullptr);

    // The second dialog starts from the caller's citation, so the new values can only appear in it
    // if OK handed them back.
    auto again = open(c);
    for (const TextField &f : kTextFields)
        EXPECT_EQ(text(again.get(), f.control), QStringLiteral("nou ") + QString::fromLatin1(f.control));
    EXPECT_EQ(dateOf(again.get(), "datePickerEditionDate"), std::nullopt);
    EXPECT_EQ(combo(again.get(), "cb_Role")->currentText(), QStringLiteral("Autor"));
    EXPECT_EQ(ticked(again.get()), QStringList({"Document imprès", "Mapa digital"}));
    // Nothing went to the database.
    EXPECT_EQ(count("CI_CITATION"), citations);
}

TEST_F(CitationTest, AtTheSeriesLevelTheIdentifierAndSeriesAreShownAndKept)
{
    const QStringList seriesFields {"txt_Identifier", "txt_Series_Name", "txt_Series_issueIdentification"};
    // Both levels run the same steps: at "Sèrie" the three fields are disabled and keep their
    // values, at the dataset level the typed text replaces them.
    for (const bool series : {true, false}) {
        SCOPED_TRACE(series ? "series" : "dataset");
        const CitationPtr c = fullCitation();
        auto dialog = open(c, true, series ? QStringLiteral("Sèrie") : QStringLiteral("Conjunt de dades"));
        for (const QString &name : seriesFields) {
            EXPECT_EQ(child<QWidget>(dialog.get(), name)->isEnabled(), !series);
            // At the series level this puts text into a disabled field. Validate must then skip
            // the field itself; being out of the user's reach would not be enough to keep the old
            // value.
            type(dialog.get(), name.toLatin1().constData(), QStringLiteral("canviat"));
        }
        EXPECT_EQ(child<QWidget>(dialog.get(), QStringLiteral("Frame1"))->isEnabled(), !series);
        click(dialog.get(), "bValidar");
        // Validate writes into the copy the dialog edits.
        const CI_Citation &copy = *dialog->activeCitation;
        EXPECT_EQ(copy.identifier, series ? QStringLiteral("ORTO-5") : QStringLiteral("canviat"));
        EXPECT_EQ(copy.series->name, series ? QStringLiteral("Ortofotos") : QStringLiteral("canviat"));
        EXPECT_EQ(copy.series->issueIdentification, series ? QStringLiteral("v2") : QStringLiteral("canviat"));
    }
}

TEST_F(CitationTest, RulesComeFirstThenTheDialogsOwnWordAndOkStaysOpenOnAFailure)
{
    const struct {
        const char *name;
        std::function<void(CI_Citation &)> prepare;
        // The messages expected from Validate and, in the next member, from OK. Broken rules come
        // first and are the same for both; the closing sentence differs. For a valid citation
        // Validate confirms with "Citació correcte", while OK says nothing and closes.
        QStringList validate;
        QStringList ok;
        bool closes;
    } cases[] = {
        {"a title and no dates", [](CI_Citation &c) { c.title->setTXT(QStringLiteral("Títol")); },
            {"Falta data.", "Citació incorrecta. Revisa els camps"},
            {"Falta data.", "La Citació no es valida. Revisa els camps"}, false},
        {"a cited party without role",
            [this](CI_Citation &c) {
                // Title and date are filled in so that the missing role is the only rule broken;
                // otherwise more messages would come before the summary.
                c.title->setTXT(QStringLiteral("Títol"));
                c.var_date->Add(makeDate(kFrmCICitationTestDay, 1));
                c.citedResponsibleParty->Add(m_bernat);
            },
            {"Falta el rol del contacte.", "Citació incorrecta. Revisa els camps"},
            {"Falta el rol del contacte.", "La Citació no es valida. Revisa els camps"}, false},
        {"nothing", [](CI_Citation &) {}, {"Falta titol.", "Falta data.", "Citació incorrecta. Revisa els camps"},
            {"Falta titol.", "Falta data.", "La Citació no es valida. Revisa els camps"}, false},
        {"a valid citation",
            [this](CI_Citation &c) {
                c.title->setTXT(QStringLiteral("Títol"));
                c.var_date->Add(makeDate(QDate(2001, 2, 3), 3));
            },
            {"Citació correcte"}, {}, true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        const CitationPtr c = makeCitation();
        k.prepare(*c);
        auto dialog = open(c);
        // Only one case cites a party, Bernat; the others expect the language table's text for a
        // citation without one.
        EXPECT_EQ(text(dialog.get(), "txt_ResponsibleParty"),
            c->citedResponsibleParty->Count()
                ? QStringLiteral("Bernat Soler")
                : textosIdioma().Item(QStringLiteral("frm_CI_Citation.senseResponsable")));
        // No case sets a role, so the combo has to start blank rather than on its first entry.
        EXPECT_EQ(combo(dialog.get(), "cb_Role")->currentText(), QString());
        click(dialog.get(), "bValidar");
        EXPECT_EQ(popups(), k.validate);
        // Without this, the messages from Validate would still be in the list when those from OK
        // are compared.
        m_dialogs->clear();
        // Enter in a field presses OK.
        pressKey(child<QLineEdit>(dialog.get(), QStringLiteral("txtISBN")), Qt::Key_Return);
        EXPECT_EQ(popups(), k.ok);
        EXPECT_EQ(!dialog->isVisible(), k.closes);
        // A refused OK must keep the copy as well as the window, so the user can correct the
        // fields and try again.
        EXPECT_EQ(dialog->activeCitation == nullptr, k.closes);
    }
}

// The steps build on each other in one dialog. The copy starts with 1 May 2020 and an unknown
// date; adding 8 July 2022 makes three, removing row 0 leaves the unknown date and 2022, and the
// edit then works on row 1. Moving a step changes the rows the later ones expect.
TEST_F(CitationTest, DateRowsFollowAddRemoveAndEditInTheirTwoForms)
{
    const CitationPtr c = makeCitation();
    c->title->setTXT(QStringLiteral("Títol"));
    c->var_date->Add(makeDate(kFrmCICitationTestDay, 1));
    c->var_date->Add(makeDate(kFrmCICitationTestUnknown, 2));
    auto dialog = open(c);
    // Shares ownership of the dialog's copy, so the dates can be read directly after each step.
    const CitationPtr copy = dialog->activeCitation;
    const QString first = shortDate(kFrmCICitationTestDay) + QStringLiteral(" Creació");
    EXPECT_EQ(rows(dialog.get(), "lst_CI_Dates"), QStringList({first, "Data desconeguda"}));

    // "--" without a selected row does nothing; a double-click says so.
    click(dialog.get(), "bDropDate");
    // The handler is called directly, since a real double-click on a row would select that row
    // first and never reach the case without a selection.
    dialog->lst_CI_Dates_DblClick();
    EXPECT_EQ(popups(), QStringList({"Cap data seleccionada"}));
    EXPECT_EQ(copy->var_date->Count(), 2);

    // "+" writes the fields back first, then appends the new date in the first form.
    type(dialog.get(), "txtEdition", QStringLiteral("2a"));
    {
        // Must be set up before the click, which does not return until the date dialog closes.
        // answered() then proves that the dialog did open; without it, a button that does nothing
        // would be harder to tell from a wrong result.
        ModalAnswer answer([this](QWidget *w) {
            setDateOf(w, "datePicker", QDate(2022, 7, 8));
            choose(w, "cb_DateType", QStringLiteral("Revisió"));
            click(w, "bOK");
        });
        click(dialog.get(), "bAddDate");
        EXPECT_TRUE(answer.answered());
    }
    EXPECT_EQ(copy->edition, QStringLiteral("2a"));
    ASSERT_EQ(copy->var_date->Count(), 3);
    EXPECT_EQ(rows(dialog.get(), "lst_CI_Dates").last(), shortDate(QDate(2022, 7, 8)) + QStringLiteral(" Revisió"));

    // A date left in the date dialog adds no row.
    {
        ModalAnswer answer([this](QWidget *w) { click(w, "bCancel"); });
        click(dialog.get(), "bAddDate");
    }
    EXPECT_EQ(copy->var_date->Count(), 3);

    selectDate(dialog.get(), 0);
    click(dialog.get(), "bDropDate");
    EXPECT_EQ(copy->var_date->Count(), 2);
    // List rows count from 0 and Item() from 1: removing row 0 took out Item(1), and the unknown
    // date moved up into its place.
    EXPECT_EQ(copy->var_date->Item(1)->var_date, kFrmCICitationTestUnknown);

    // An edit changes the date in place and lists every row again in the second form.
    selectDate(dialog.get(), 1);
    {
        ModalAnswer answer([this](QWidget *w) {
            // The date dialog has to open on the chosen date, here the one added above, and not on
            // an empty one.
            EXPECT_EQ(dateOf(w, "datePicker"), QDate(2022, 7, 8));
            choose(w, "cb_DateType", QStringLiteral("Creació"));
            click(w, "bOK");
        });
        dialog->lst_CI_Dates_DblClick();
        EXPECT_TRUE(answer.answered());
    }
    EXPECT_EQ(copy->var_date->Item(2)->dateType->id, 1);
    // The first form is the day, a space and the type, and an unknown date shows no type. The
    // second puts a tab and the type in brackets after either, so the unknown date now shows
    // "[Publicació]".
    EXPECT_EQ(rows(dialog.get(), "lst_CI_Dates"),
        QStringList({"Data desconeguda\t[Publicació]", shortDate(QDate(2022, 7, 8)) + QStringLiteral("\t[Creació]")}));
    {
        // OK with nothing filled in still adds a date, listed as unknown. Its row comes in the
        // first form again, without a type, even though an edit has just listed the others in the
        // second.
        ModalAnswer answer([this](QWidget *w) { click(w, "bOK"); });
        click(dialog.get(), "bAddDate");
    }
    EXPECT_EQ(rows(dialog.get(), "lst_CI_Dates").last(), QStringLiteral("Data desconeguda"));
    EXPECT_EQ(c->var_date->Count(), 2) << "the caller's dates wait for OK";
}

// "--" removes the chosen date: it is off while no date is chosen (none yet, a click under the rows,
// a Ctrl+click on the chosen one), on for a date clicked, and off whenever the citation cannot be
// changed.
TEST_F(CitationTest, TheRemoveDateButtonIsOnOnlyWhileADateIsChosen)
{
    const CitationPtr c = makeCitation();
    c->var_date->Add(makeDate(kFrmCICitationTestDay, 1));
    c->var_date->Add(makeDate(kFrmCICitationTestUnknown, 2));
    for (const bool editing : {true, false}) {
        SCOPED_TRACE(editing ? "editing" : "read-only");
        auto dialog = open(c, editing);
        auto *dates = child<QListWidget>(dialog.get(), QStringLiteral("lst_CI_Dates"));
        auto *drop = child<QPushButton>(dialog.get(), QStringLiteral("bDropDate"));
        // The steps run in this order on one dialog, and each starts from the selection the one
        // before left. The key press needs the choice cleared by the click under the rows, and the
        // Ctrl+click takes away the choice the key made.
        const struct {
            const char *step;
            std::function<void()> act;
            bool on;
        } kSteps[] = {
            {"no date chosen yet", [] {}, false},
            {"a date clicked", [dates] { clickRow(*dates, 1); }, true},
            {"a click under the rows", [dates] { ASSERT_TRUE(clickUnderRows(*dates)); }, false},
            {"a date reached by a key", [dates] { pressKey(dates, Qt::Key_Up); }, true},
            {"a Ctrl+click on the chosen date",
                [dates] { clickRow(*dates, dates->currentRow(), Qt::ControlModifier); }, false},
        };
        for (const auto &step : kSteps) {
            SCOPED_TRACE(step.step);
            step.act();
            // The list accepts the same choices in a read-only dialog, but there the button has to
            // stay off after each step.
            EXPECT_EQ(drop->isEnabled(), step.on && editing);
        }
    }
    // No step above pressed the button, so the citation still holds both dates for this last
    // dialog.
    auto dialog = open(c);
    auto *dates = child<QListWidget>(dialog.get(), QStringLiteral("lst_CI_Dates"));
    clickRow(*dates, 0);
    // A real mouse click acts only on an enabled button, so this also checks that the choice
    // outlasts the move from the list to the button.
    QTest::mouseClick(child<QPushButton>(dialog.get(), QStringLiteral("bDropDate")), Qt::LeftButton);
    EXPECT_EQ(rows(dialog.get(), "lst_CI_Dates"), QStringList({"Data desconeguda"}));
    EXPECT_EQ(dialog->activeCitation->var_date->Count(), 1);
}

// A party chosen in the directory takes the first place and the other cited parties stay after it,
// not twice; the first chosen again changes nothing.
TEST_F(CitationTest, APartyChosenInTheDirectoryTakesOnlyTheFirstPlace)
{
    // The directory lists Anna, Bernat and Carme in that order; -1 leaves it without a choice.
    const struct {
        const char *name;
        // On a secondary connection the directory disables its button for new contacts, but
        // choosing a party still has to work.
        bool secondary;
        int row;
        QStringList parties;
        QString shown;
    } cases[] = {
        {"left without a choice", false, -1, {"Anna Puig", "Bernat Soler"}, "Anna Puig-[ICGC]"},
        {"the first chosen again", false, 0, {"Anna Puig", "Bernat Soler"}, "Anna Puig-[ICGC]"},
        {"another party chosen", false, 2, {"Carme Vidal", "Bernat Soler"}, "Carme Vidal-[SMC]"},
        {"the second chosen first", false, 1, {"Bernat Soler"}, "Bernat Soler"},
        {"chosen on a secondary connection", true, 2, {"Carme Vidal", "Bernat Soler"}, "Carme Vidal-[SMC]"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        m_globals->connexioSecundaria = k.secondary;
        const CitationPtr c = fullCitation();
        // The list is now Anna, Bernat. Choosing Carme replaces Anna and gives Carme, Bernat;
        // choosing Bernat puts him first and drops his old second place, which leaves Bernat
        // alone.
        c->citedResponsibleParty->Add(m_bernat);
        auto dialog = open(c);
        // Typed but not validated: opening the directory must write the fields into the copy
        // first, or this title would be missing from it afterwards.
        type(dialog.get(), "txtTitle", QStringLiteral("Escrit abans"));
        // Filled in while the directory is open and compared once it has closed. The starting
        // value alone would satisfy the cases on the main connection, so answered() is checked as
        // well.
        bool editable = true;
        {
            ModalAnswer answer([&](QWidget *w) {
                editable = child<QWidget>(w, QStringLiteral("bNouContacte"))->isEnabled();
                if (k.row < 0) {
                    click(w, "bSortir");
                    return;
                }
                child<QListWidget>(w, QStringLiteral("lst_NomContactes"))->setCurrentRow(k.row);
                click(w, "bSeleccionar");
            });
            click(dialog.get(), "b_RespPartyDetail");
            EXPECT_TRUE(answer.answered());
        }
        EXPECT_EQ(editable, !k.secondary);
        EXPECT_EQ(dialog->activeCitation->title->getTXT(), QStringLiteral("Escrit abans"));
        EXPECT_EQ(partyNames(*dialog->activeCitation), k.parties);
        EXPECT_EQ(text(dialog.get(), "txt_ResponsibleParty"), k.shown);
        // The role is stored on the citation, not on the party, so it stays when another party
        // takes the first place.
        EXPECT_EQ(combo(dialog.get(), "cb_Role")->currentText(), QStringLiteral("Custodi"));
    }
    m_globals->connexioSecundaria = false;
}

// A party chosen in the dialog and not yet handed back is the open editor's: the dialog's own
// directory does not delete it, while it deletes a party no one cites; once the dialog is gone the
// party is no one's.
TEST_F(CitationTest, APartyChosenAndNotHandedBackIsNotDeletedFromTheDirectory)
{
    const CitationPtr c = fullCitation();
    auto dialog = open(c);
    {
        ModalAnswer answer([&](QWidget *w) {
            child<QListWidget>(w, QStringLiteral("lst_NomContactes"))->setCurrentRow(2);
            click(w, "bSeleccionar");
        });
        click(dialog.get(), "b_RespPartyDetail");
        ASSERT_TRUE(answer.answered());
    }
    ASSERT_EQ(partyNames(*dialog->activeCitation), QStringList({QStringLiteral("Carme Vidal")}));
    // The choice is only in the copy so far; the caller's citation still names Anna. This is the
    // state in which the directory must refuse to delete Carme.
    ASSERT_EQ(partyNames(*c), QStringList({QStringLiteral("Anna Puig")}));
    // Asks the table itself and not a list in memory: 1 means the party's row is still there, 0
    // that it was deleted.
    const auto stored = [this](const ResponsiblePartyPtr &party) {
        return m_globals->conn
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY WHERE ID = ?"), {party->id})
            .toInt();
    };
    {
        ModalAnswer answer([&](QWidget *w) {
            auto *names = child<QListWidget>(w, QStringLiteral("lst_NomContactes"));
            m_dialogs->clear();
            // Both deletions have a Yes queued, so a different outcome cannot come from the
            // answer. Row 2 is Carme, held by the open dialog; row 1 is Bernat, whom no citation
            // here uses.
            m_dialogs->enqueue(platform::MessageAnswer::Yes);
            names->setCurrentRow(2);
            click(w, "bEliminarContacte");
            EXPECT_TRUE(shown().contains(messageText("llista.usatAlEditor").arg(m_carme->getDescription())))
                << shown().join(QLatin1Char('|')).toStdString();
            m_dialogs->clear();
            m_dialogs->enqueue(platform::MessageAnswer::Yes);
            names->setCurrentRow(1);
            click(w, "bEliminarContacte");
            click(w, "bSortir");
        });
        click(dialog.get(), "b_RespPartyDetail");
        ASSERT_TRUE(answer.answered());
    }
    EXPECT_EQ(stored(m_carme), 1);
    EXPECT_EQ(stored(m_bernat), 0);
    EXPECT_TRUE(CI_ResponsibleParty::heldByEditor(m_carme->id));
    // Neither OK nor a leave button is pressed: destroying the dialog has to release the party by
    // itself, or Carme would go on counting as held with no editor open.
    dialog.reset();
    EXPECT_FALSE(CI_ResponsibleParty::heldByEditor(m_carme->id));
}

TEST_F(CitationTest, WithoutEditingNothingTypedReachesTheCitation)
{
    const CitationPtr c = fullCitation();
    auto dialog = open(c, false);
    // The controls that would validate, save, change dates or choose a party are off.
    for (const char *name : {"bValidar", "bGravar", "b_RespPartyDetail", "bAddDate", "bDropDate"})
        EXPECT_FALSE(child<QWidget>(dialog.get(), QString::fromLatin1(name))->isEnabled()) << name;
    // The title stays enabled, so the Return pressed in it below really arrives; the typed text
    // must still not be handed back.
    for (const char *name : {"bLang_title", "bLang_CitationDetails", "txtTitle", "cb_Role"})
        EXPECT_TRUE(child<QWidget>(dialog.get(), QString::fromLatin1(name))->isEnabled()) << name;
    selectDate(dialog.get(), 0);
    // No ModalAnswer is waiting here, so this double-click must not open the date dialog, which
    // nothing would close.
    dialog->lst_CI_Dates_DblClick();
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
    type(dialog.get(), "txtTitle", QStringLiteral("canviat"));
    pressKey(child<QLineEdit>(dialog.get(), QStringLiteral("txtTitle")), Qt::Key_Return);
    EXPECT_EQ(c->title->getTXT(), QStringLiteral("Ortofoto 1:5 000"));
}

// Leaving hands nothing back: what Validate or "--" wrote went into the dialog's copy only.
TEST_F(CitationTest, LeavingLeavesTheCitationAsItWasGiven)
{
    for (const char *how : {"bSortir", "Esc in a field", "close box"}) {
        SCOPED_TRACE(how);
        const CitationPtr c = fullCitation();
        // Remembered from before the dialog opens, so the checks at the end compare with what the
        // caller handed in.
        const QString edition = c->edition;
        const int dates = c->var_date->Count();
        auto dialog = open(c);
        // Validate puts "validada" into the copy and "--" takes one of its two dates, while
        // "després" stays typed in the field. The caller's citation must still have "3a" and both
        // dates after leaving.
        type(dialog.get(), "txtEdition", QStringLiteral("validada"));
        click(dialog.get(), "bValidar");
        selectDate(dialog.get(), 0);
        click(dialog.get(), "bDropDate");
        type(dialog.get(), "txtEdition", QStringLiteral("després"));
        // Leaving with values typed asks first; the user gives them up.
        m_dialogs->enqueue(platform::MessageAnswer::No);
        if (QLatin1String(how) == QLatin1String("bSortir"))
            click(dialog.get(), "bSortir");
        else if (QLatin1String(how) == QLatin1String("close box"))
            dialog->close();
        else
            pressKey(child<QLineEdit>(dialog.get(), QStringLiteral("txtEdition")), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        // Each way out, the window's close box included, has to report Rejected, so a caller that
        // looks at the result does not take it for OK.
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(c->edition, edition);
        EXPECT_EQ(c->var_date->Count(), dates);
    }
}

} // namespace
