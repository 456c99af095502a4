/*
 * Runs the process step dialog against a step collection and a directory of parties held in a test
 * database. The parameterised test opens the dialog with or without a step, types values, leaves
 * by one of four ways and compares popups, the collection's count and the stored step with the
 * case. The remaining tests follow the offered role and the processor picked in the directory
 * dialog. Throughout, the step may change by OK alone, so the tests read it again after the dialog
 * has closed.
 */
#include "dialogs/frm_LI_ProcessStep.h"

#include "CitationFixture.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <functional>

using namespace kelmo;
using namespace kelmo::test;

namespace {

QString text(const char *key)
{
    return textosIdioma().Item(QString::fromLatin1(key));
}

enum class Leave { Ok, Sortir, Esc, CloseBox };
// None leaves the step with the processor it was created with; FromDirectory replaces that with a
// party added to the directory, which is what makes a role compulsory.
enum class Processor { None, FromDirectory };

// The three editable values in one comparable form, used for what is typed as well as for what is
// expected in the step.
struct Values {
    QString description;
    std::optional<QDate> date;
    QString role; // Catalan name; empty: no role
};

// One run of the dialog. closes tells whether the chosen way out succeeds at the first attempt,
// and added is how much the collection grows, 0 or 1. popupKeys holds text keys in the order in
// which their popups must appear.
struct StepCase {
    const char *name;
    bool adding;
    Processor processor; // of the step given
    Values typed;
    Leave leave;
    bool closes;
    int added;
    Values stored; // the step added, else the one given, afterwards
    QStringList popupKeys;
};

// The role must be a Catalan name from the role code list; otherwise roleNamed would return an
// element that is not in the list and the combo could not show it.
const Values kGiven {"Escaneig", QDate(2019, 5, 6), "Autor"};

class ProcessStepTest : public CitationDialogTest, public ::testing::WithParamInterface<StepCase> {
protected:
    void SetUp() override
    {
        CitationDialogTest::SetUp();
        m_steps = std::make_shared<LI_ProcessStepCollection>();
        m_steps->Inicialitzar(m_globals);
    }

    // Adds a step holding kGiven to the collection and returns it, so a test that calls this once
    // starts with a count of 1.
    ProcessStepPtr givenStep(Processor processor)
    {
        auto step = std::make_shared<LI_ProcessStep>();
        m_steps->Add(step);
        step->description->setTXT(kGiven.description);
        step->dateTime = *kGiven.date;
        if (processor == Processor::FromDirectory)
            step->processor = addParty({QStringLiteral("Anna Puig"), QStringLiteral("ICGC")});
        // Set after the processor has been chosen, because the role belongs to the processor: set
        // earlier, it would stay on the object that addParty's result replaces.
        step->processor->role = roleNamed(kGiven.role);
        return step;
    }

    // Returns the list's own element, so results for the same name can be compared as pointers. An
    // unknown name gives a new element instead of null.
    CodeElementPtr roleNamed(const QString &name) const
    {
        for (const CodeElementPtr &role : m_globals->rolecode->items()) {
            if (role->name_ca == name)
                return role;
        }
        return std::make_shared<isoCodeListElement>();
    }

    Values valuesOf(const LI_ProcessStep &step) const
    {
        const CodeElementPtr &role = step.processor->role;
        // Brings the different forms of "nothing" together: an invalid date becomes nullopt, and
        // both a null role and one with id -1 become an empty name.
        return {step.description->getTXT(),
            step.dateTime.isValid() ? std::optional<QDate>(step.dateTime) : std::nullopt,
            role && role->id != -1 ? role->name_ca : QString()};
    }

    // Field by field, so a failure names the value that differs.
    static void expectValues(const Values &actual, const Values &expected)
    {
        EXPECT_EQ(actual.description, expected.description);
        EXPECT_EQ(actual.date, expected.date);
        EXPECT_EQ(actual.role, expected.role);
    }

    QString processorBox(QWidget *dialog) const
    {
        return child<QLineEdit>(dialog, QStringLiteral("txtProcessor"))->text();
    }

    std::shared_ptr<LI_ProcessStepCollection> m_steps;
};

TEST_P(ProcessStepTest, WritesTheTypedValuesOnlyWhenTheStepPasses)
{
    const StepCase &c = GetParam();
    // A null step is what tells Form_Inicialitza to add rather than to change.
    const ProcessStepPtr given = c.adding ? nullptr : givenStep(c.processor);
    const int before = m_steps->Count();
    // Drops whatever was recorded during set-up, so the popups compared below come from this
    // dialog.
    m_dialogs->clear();

    frm_LI_ProcessStep dialog;
    dialog.Form_Inicialitza(m_steps, given);
    dialog.show();
    auto *description = child<QPlainTextEdit>(&dialog, QStringLiteral("txt_Description"));
    if (c.adding) {
        // A new step offers the processor's role and no date.
        EXPECT_EQ(processorBox(&dialog), textosIdioma().Item(QStringLiteral("frm_LI_ProcessStep.senseProcessador")));
        EXPECT_EQ(dateOf(&dialog, "dpick_Date"), std::nullopt);
        // The role with id 9 is the one preselected for a step that has none.
        EXPECT_EQ(combo(&dialog, "cb_Role")->currentText(), m_globals->rolecode->getbyId(9)->name_ca);
    } else {
        expectValues(
            {description->toPlainText(), dateOf(&dialog, "dpick_Date"), combo(&dialog, "cb_Role")->currentText()},
            kGiven);
    }

    description->setPlainText(c.typed.description);
    setDateOf(&dialog, "dpick_Date", c.typed.date);
    choose(&dialog, "cb_Role", c.typed.role);
    // Leaving with values typed asks first; the user gives them up.
    m_dialogs->enqueue(platform::MessageAnswer::No);
    // Return goes to the combo and Esc to the description box rather than to the dialog, so the
    // keys must work from inside a field, including a multi-line one.
    switch (c.leave) {
    case Leave::Ok:
        pressKey(combo(&dialog, "cb_Role"), Qt::Key_Return);
        break;
    case Leave::Sortir:
        click(&dialog, "bSortir");
        break;
    case Leave::Esc:
        pressKey(description, Qt::Key_Escape);
        break;
    case Leave::CloseBox:
        dialog.close();
        break;
    }
    EXPECT_EQ(!dialog.isVisible(), c.closes);
    // Each broken rule with the validation icon, then the refusal with the information icon.
    QStringList expectedPopups;
    QList<int> expectedIcons;
    // Keys that begin with "MB" are the closing refusal, icon 1, and the others are broken rules,
    // icon 4. For kNoDescription, DATAQUALITY_4 then MB107, the expected icons are 4 and 1.
    for (const QString &key : c.popupKeys) {
        expectedPopups << text(key.toLatin1().constData());
        expectedIcons << (key.startsWith(QLatin1String("MB")) ? 1 : 4);
    }
    EXPECT_EQ(popups(), expectedPopups);
    EXPECT_EQ(popupIcons(), expectedIcons);
    // A refused dialog is still open, so it is left by bSortir with its question answered No. The
    // stored step is then checked after both the refusal and the abandoned edit.
    if (!c.closes) {
        m_dialogs->enqueue(platform::MessageAnswer::No);
        click(&dialog, "bSortir");
    }
    EXPECT_FALSE(dialog.isVisible());
    // Stops the test on a wrong count, because the lookup below relies on it to find the added
    // step.
    ASSERT_EQ(m_steps->Count(), before + c.added);
    // Items count from 1, so the last one added is at Count(): with 0 before and 1 added, that is
    // Item(1).
    const ProcessStepPtr stored = c.added ? m_steps->Item(m_steps->Count()) : given;
    // Null when adding was refused or abandoned; there is no step to compare then, and the count
    // has already shown that none was added.
    if (stored)
        expectValues(valuesOf(*stored), c.stored);
}

// Differs from kGiven in all three values, so a write of just one of them shows up in the cases
// that expect no change.
const Values kTyped {"Georeferenciació", QDate(2021, 3, 4), "Creador"};
const Values kNoRole {"Georeferenciació", QDate(2021, 3, 4), ""};
// In popup order: the broken rule first, then the refusal.
const QStringList kNoDescription {"DATAQUALITY_4", "MB107"};
const QStringList kProcessorWithoutRole {"DATAQUALITY_9", "MB107"};

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits. Refused cases on a given step expect kGiven, which proves that no value is written
// before the rules pass. WithoutProcessorNoRoleIsNeeded and ADirectoryProcessorNeedsARole type the
// same kNoRole; the first is accepted because no party was chosen as processor.
INSTANTIATE_TEST_SUITE_P(Cases, ProcessStepTest,
    ::testing::Values(StepCase {"AddingAFullStep", true, Processor::None, kTyped, Leave::Ok, true, 1, kTyped, {}},
        StepCase {"AddingWithoutDescriptionIsRefusedAndAddsNothing", true, Processor::None, {"", {}, "Creador"},
            Leave::Ok, false, 0, {}, kNoDescription},
        StepCase {"WithoutProcessorNoRoleIsNeeded", true, Processor::None, kNoRole, Leave::Ok, true, 1, kNoRole, {}},
        StepCase {"AnUntickedDateIsNoDate", false, Processor::None, {"Escaneig", {}, "Autor"}, Leave::Ok, true, 0,
            {"Escaneig", {}, "Autor"}, {}},
        StepCase {"ChangingInPlace", false, Processor::FromDirectory, kTyped, Leave::Ok, true, 0, kTyped, {}},
        StepCase {"ADirectoryProcessorNeedsARole", false, Processor::FromDirectory, kNoRole, Leave::Ok, false, 0,
            kGiven, kProcessorWithoutRole},
        StepCase {"ARefusedEmptyDescriptionLeavesTheStepAsItWas", false, Processor::FromDirectory,
            {"", QDate(2021, 3, 4), "Creador"}, Leave::Ok, false, 0, kGiven, kNoDescription},
        StepCase {"SortirChangesNothing", false, Processor::FromDirectory, kTyped, Leave::Sortir, true, 0, kGiven, {}},
        StepCase {"EscChangesNothing", false, Processor::FromDirectory, kTyped, Leave::Esc, true, 0, kGiven, {}},
        StepCase {"TheCloseBoxChangesNothing", false, Processor::None, kTyped, Leave::CloseBox, true, 0, kGiven, {}},
        StepCase {"EscWhileAddingAddsNothing", true, Processor::None, kTyped, Leave::Esc, true, 0, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// A step with neither processor nor role, as imports give one, is offered the processor's role: OK
// with the offer untouched leaves it without a role, another role chosen is the step's.
TEST_F(ProcessStepTest, TheOfferedRoleReachesAStepWithoutOneOnlyWhenChosen)
{
    const CodeElementPtr offered = m_globals->rolecode->getbyId(9);
    // The first pass picks the entry that is already shown, which must count as leaving the offer
    // alone; the second picks a different one.
    for (const QString &chosen : {offered->name_ca, QStringLiteral("Creador")}) {
        SCOPED_TRACE(chosen.toStdString());
        const ProcessStepPtr step = givenStep(Processor::None);
        // Null, not an element with id -1, so the dialog has to cope with a processor that has no
        // role object.
        step->processor->role = nullptr;
        frm_LI_ProcessStep dialog;
        dialog.Form_Inicialitza(m_steps, step);
        dialog.show();
        EXPECT_EQ(combo(&dialog, "cb_Role")->currentText(), offered->name_ca);
        choose(&dialog, "cb_Role", chosen);
        click(&dialog, "bGravar");
        EXPECT_FALSE(dialog.isVisible());
        const CodeElementPtr &role = step->processor->role;
        // A null role reads as an empty name. With the offered role chosen the expected name is
        // empty; with "Creador" chosen it is "Creador".
        EXPECT_EQ(role ? role->name_ca : QString(), chosen == offered->name_ca ? QString() : chosen);
    }
}

// Uses two dialogs on the same step: the first changes the processor and is abandoned, the second
// makes the same choice and is accepted.
TEST_F(ProcessStepTest, TheProcessorChosenOrRemovedReachesTheStepByOkAlone)
{
    const ResponsiblePartyPtr carme = addParty({QStringLiteral("Carme Vidal"), QStringLiteral("SMC")});
    const ProcessStepPtr step = givenStep(Processor::FromDirectory);
    const ResponsiblePartyPtr anna = step->processor;
    // The answer is set up before the click because the directory is worked while the click is
    // still running. answered() then confirms that the directory did open.
    const auto chooseCarme = [&](frm_LI_ProcessStep &dialog) {
        ModalAnswer answer([&](QWidget *directory) {
            auto *contacts = child<QListWidget>(directory, QStringLiteral("lst_NomContactes"));
            // The list shows a party as name-[organisation]. The [0] needs a match, so Carme must
            // have been added to the directory before the dialog is opened.
            contacts->setCurrentItem(contacts->findItems(QStringLiteral("Carme Vidal-[SMC]"), Qt::MatchExactly)[0]);
            click(directory, "bSeleccionar");
        });
        click(&dialog, "bProcessorDetail");
        EXPECT_TRUE(answer.answered());
    };
    {
        frm_LI_ProcessStep dialog;
        dialog.Form_Inicialitza(m_steps, step);
        dialog.show();
        EXPECT_EQ(processorBox(&dialog), QStringLiteral("Anna Puig-[ICGC]"));
        chooseCarme(dialog);
        EXPECT_EQ(processorBox(&dialog), QStringLiteral("Carme Vidal-[SMC]"));
        // The role is the list's until the next save.
        EXPECT_EQ(combo(&dialog, "cb_Role")->currentText(), kGiven.role);

        // Removing asks first; No keeps the processor, Yes takes it away and empties the role.
        m_dialogs->clear();
        // One answer is queued for each press of the remove button, No first and Yes for the
        // second press.
        m_dialogs->enqueue(platform::MessageAnswer::No);
        click(&dialog, "cmdEliminarProcessador");
        EXPECT_EQ(shown(), QStringList({text("MB050")}));
        EXPECT_EQ(processorBox(&dialog), QStringLiteral("Carme Vidal-[SMC]"));
        m_dialogs->enqueue(platform::MessageAnswer::Yes);
        click(&dialog, "cmdEliminarProcessador");
        EXPECT_EQ(processorBox(&dialog), textosIdioma().Item(QStringLiteral("CI_ResponsibleParty.senseNom")));
        EXPECT_EQ(combo(&dialog, "cb_Role")->currentText(), QString());

        // Left, the dialog leaves the step as it was given; the directory keeps its parties.
        click(&dialog, "bSortir");
        // Still the very object given, although the dialog had shown another processor and then
        // none.
        EXPECT_EQ(step->processor, anna);
        // Emptying the role in the dialog must not reach Anna's own role. The pointers can be
        // compared because roleNamed returns the list's element.
        EXPECT_EQ(anna->role, roleNamed(kGiven.role));
        // Removing the processor from the step is not deleting the party: Anna and Carme both keep
        // their rows.
        EXPECT_EQ(count("CI_RESPONSIBLEPARTY"), 2);
        EXPECT_EQ(m_steps->Count(), 1);
    }

    // OK hands the processor chosen back.
    frm_LI_ProcessStep dialog;
    dialog.Form_Inicialitza(m_steps, step);
    dialog.show();
    chooseCarme(dialog);
    click(&dialog, "bGravar");
    // Compared by id, so it does not matter whether the step holds this very object or another one
    // for the same party.
    EXPECT_EQ(step->processor->id, carme->id);
    EXPECT_EQ(m_steps->Count(), 1);
}

// The processor chosen and not yet handed back is not deleted from the directory opened again.
TEST_F(ProcessStepTest, AProcessorChosenAndNotHandedBackIsNotDeletedFromTheDirectory)
{
    const ResponsiblePartyPtr carme = addParty({QStringLiteral("Carme Vidal"), QStringLiteral("SMC")});
    const ProcessStepPtr step = givenStep(Processor::FromDirectory);
    frm_LI_ProcessStep dialog;
    dialog.Form_Inicialitza(m_steps, step);
    dialog.show();
    // Opens the directory from the dialog, puts the cursor on Carme and runs the given action
    // there. The action must close the directory, or the click would not come back.
    const auto inDirectory = [&](const std::function<void(QWidget *, QListWidget *)> &act) {
        ModalAnswer answer([&](QWidget *directory) {
            auto *contacts = child<QListWidget>(directory, QStringLiteral("lst_NomContactes"));
            contacts->setCurrentItem(contacts->findItems(QStringLiteral("Carme Vidal-[SMC]"), Qt::MatchExactly)[0]);
            act(directory, contacts);
        });
        click(&dialog, "bProcessorDetail");
        EXPECT_TRUE(answer.answered());
    };
    // The first visit makes Carme the dialog's processor. The step itself still has Anna, so
    // nothing stored yet points to Carme.
    inDirectory([&](QWidget *directory, QListWidget *) { click(directory, "bSeleccionar"); });
    ASSERT_EQ(processorBox(&dialog), QStringLiteral("Carme Vidal-[SMC]"));
    m_dialogs->clear();
    inDirectory([&](QWidget *directory, QListWidget *) {
        // A Yes is ready in case a question comes, so the party's survival cannot be due to a
        // deletion that was declined.
        m_dialogs->enqueue(platform::MessageAnswer::Yes);
        click(directory, "bEliminarContacte");
        click(directory, "bSortir");
    });
    // The refusal names the party. On failure the texts that were shown are printed, joined by a
    // bar.
    EXPECT_TRUE(shown().contains(messageText("llista.usatAlEditor").arg(carme->getDescription())))
        << shown().join(QLatin1Char('|')).toStdString();
    // Asks the database itself, since a list on the screen could still show a party whose row has
    // gone.
    EXPECT_EQ(
        m_globals->conn->scalar(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY WHERE ID = ?"), {carme->id})
            .toInt(),
        1);
}

// Covers the directory closed with bSortir while a party is there to be chosen: the new step must
// not pick up Carme by default.
TEST_F(ProcessStepTest, LeavingTheDirectoryWithoutAChoiceKeepsTheProcessor)
{
    addParty({QStringLiteral("Carme Vidal"), QStringLiteral("SMC")});
    frm_LI_ProcessStep dialog;
    dialog.Form_Inicialitza(m_steps);
    dialog.show();
    {
        ModalAnswer answer([&](QWidget *directory) { click(directory, "bSortir"); });
        click(&dialog, "bProcessorDetail");
        EXPECT_TRUE(answer.answered());
    }
    EXPECT_EQ(processorBox(&dialog), textosIdioma().Item(QStringLiteral("CI_ResponsibleParty.senseNom")));
    child<QPlainTextEdit>(&dialog, QStringLiteral("txt_Description"))->setPlainText(QStringLiteral("Escaneig"));
    click(&dialog, "bGravar");
    ASSERT_EQ(m_steps->Count(), 1);
    // Id 0 is that of a processor not taken from the directory, so the step was added without a
    // party.
    EXPECT_EQ(m_steps->Item(1)->processor->id, 0);
}

} // namespace
