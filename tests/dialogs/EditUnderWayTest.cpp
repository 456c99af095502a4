/*
 * Drives the record's dialogs with simulated mouse and keys and checks what happens to an unsaved
 * change when the user leaves. Both tests are tables run against three ways out: a fresh dialog is
 * opened on shared objects, changed, given a queued answer and then left. The number of questions,
 * the dialog's visibility and result, and the values in the objects tell whether the answer was
 * obeyed. Since the objects live through the whole test, each pass has to leave them as it found
 * them, by discarding or by putting the old value back.
 */
#include "CitationFixture.h"
#include "dialogs/frm_CI_Citation.h"
#include "dialogs/frm_CI_OnlineResource.h"
#include "dialogs/frm_Edicio_Keyword.h"
#include "dialogs/frm_LI_ProcessStep.h"
#include "dialogs/frm_MD_Dimension.h"
#include "dialogs/frm_MD_Medium.h"
#include "support/UserInput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

namespace kelmo::test {
namespace {

using platform::MessageAnswer;

// A dialog over one object, opened on a given object, with the box a user types into and the
// object's value that the box shows.
struct OneObjectDialog {
    const char *name;
    // Called anew for each pass, so no dialog state carries over from one way out to the next.
    std::function<std::unique_ptr<dialogs::DialogBase>()> open;
    const char *box;
    // Reads the object itself and not the dialog, so it tells a saved change from one that is only
    // on screen.
    std::function<QString()> stored;
};

// A dialog over one object made and given what it edits, as its caller opens it.
template<class Dialog, class... Given> std::unique_ptr<dialogs::DialogBase> opened(Given... given)
{
    // Works only for dialogs that can be made without constructor arguments. The arguments are
    // taken by value, so shared pointers are copied and the objects behind them stay shared with
    // the test.
    auto dialog = std::make_unique<Dialog>();
    dialog->Form_Inicialitza(given...);
    return dialog;
}

class EditUnderWayTest : public CitationDialogTest {
protected:
    // One object of each kind a dialog over one object edits, each in its collection.
    struct Given {
        std::shared_ptr<CI_OnlineResourceCollection> resources;
        std::shared_ptr<CI_OnlineResource> resource;
        std::shared_ptr<MD_DimensionCollection> dimensions;
        std::shared_ptr<MD_Dimension> dimension;
        ProcessStepCollectionPtr steps;
        ProcessStepPtr step;
        CitationPtr citation;
    };
    Given objects() const
    {
        // The initialisers follow the order of the fields in Given, collection before element for
        // each kind; a field moved there has to be moved here too.
        Given g {std::make_shared<CI_OnlineResourceCollection>(), std::make_shared<CI_OnlineResource>(),
            std::make_shared<MD_DimensionCollection>(), std::make_shared<MD_Dimension>(),
            std::make_shared<LI_ProcessStepCollection>(), std::make_shared<LI_ProcessStep>(), makeCitation()};
        g.resources->Inicialitzar(m_globals);
        g.resource->Inicialitzar(m_globals);
        g.resource->LINKAGE = QStringLiteral("https://www.icgc.cat");
        g.resource->name = QStringLiteral("Portal");
        g.resources->Add(g.resource);
        g.dimensions->Inicialitzar(m_globals);
        g.dimensions->Add(g.dimension);
        g.dimension->dimensionName = m_globals->dimensionNameTypeCode->getbyId(2);
        g.dimension->dimensionSize = 400;
        g.dimension->resolutionUom = QStringLiteral("m");
        g.steps->Inicialitzar(m_globals);
        g.step->Inicialitzar(m_globals);
        g.steps->Add(g.step);
        // The texts set here and below are the starting values the tests compare with: "Escaneig"
        // for the step and "Ortofoto" for the title are checked again at the end of the second
        // test.
        g.step->description->setTXT(QStringLiteral("Escaneig"));
        g.citation->title->setTXT(QStringLiteral("Ortofoto"));
        g.citation->var_date->Add(makeDate(QDate(2020, 1, 2), 1));
        return g;
    }

    // The texts of the boxes with Yes, No and Cancel shown since the last clear. Other messages
    // are passed over, so a count of these is a count of save questions.
    QStringList questions() const
    {
        QStringList asked;
        for (const auto &shown : m_dialogs->messages()) {
            if (shown.buttons == platform::MessageButtons::YesNoCancel)
                asked << shown.text;
        }
        return asked;
    }
    static QString shownIn(QWidget &box)
    {
        if (auto *plain = qobject_cast<QPlainTextEdit *>(&box))
            return plain->toPlainText();
        // What is not a plain text edit is taken to be a line edit without a check, so a box named
        // in a table must be one of the two.
        return static_cast<QLineEdit &>(box).text();
    }
};

// Every dialog that edits one object of the record and stores it by its own OK asks, when leaving
// by Sortir, Esc or the close box after a typed change, whether to save, discard or go on, in the
// user's language, and does what was answered; with nothing typed it leaves at once.
TEST_F(EditUnderWayTest, ATypedChangeIsSavedDiscardedOrKeptByEveryWayOutOfADialog)
{
    const Given given = objects();
    // The bindings are const, but only as pointers: the dialogs can still change the objects they
    // point to.
    const auto &[resources, resource, dimensions, dimension, steps, step, citation] = given;
    step->dateTime = QDate(2019, 5, 6);

    // The lambdas capture by reference and are called while the table is in scope; stored
    // therefore gives the value at the moment of the call, before or after a save.
    const OneObjectDialog windows[] = {
        {"online resource", [&] { return opened<frm_CI_OnlineResource>(resources, resource); }, "txt_Name",
            [&] { return resource->name; }},
        {"dimension", [&] { return opened<frm_MD_Dimension>(dimensions, dimension); }, "txt_ResolutionUom",
            [&] { return dimension->resolutionUom; }},
        {"process step", [&] { return opened<frm_LI_ProcessStep>(steps, step); }, "txt_Description",
            [&] { return step->description->getTXT(); }},
        {"citation", [&] { return opened<frm_CI_Citation>(citation, true); }, "txtTitle",
            [&] { return citation->title->getTXT(); }},
    };
    const char *const ways[] = {"Sortir", "Esc", "the close box"};
    const struct {
        const char *name;
        MessageAnswer answer;
    } answers[] = {{"Save", MessageAnswer::Yes}, {"Discard", MessageAnswer::No}, {"Cancel", MessageAnswer::Cancel}};

    for (const OneObjectDialog &window : windows) {
        // A reference to the array element, because leave compares addresses to know which way is
        // meant. With a copy no address would match and each pass would end in the close box
        // branch.
        for (const char *const &way : ways) {
            const auto leave = [&](dialogs::DialogBase &dialog, QWidget &box) {
                if (&way == &ways[0]) {
                    auto *sortir = dialog.findChild<QPushButton *>(QStringLiteral("bSortir"));
                    QTest::mouseClick(sortir, Qt::LeftButton);
                } else if (&way == &ways[1]) {
                    // The key goes to the box that holds the typed text, as it would for a user
                    // who presses Esc while still typing.
                    kelmo::test::pressKey(box, Qt::Key_Escape);
                } else {
                    dialog.close();
                }
            };
            {
                SCOPED_TRACE(std::string(window.name) + ", " + way + ", nothing typed");
                const auto dialog = window.open();
                dialog->show();
                // Cleared after the dialog is shown, so that a message raised while opening is not
                // counted as a question about leaving.
                m_dialogs->clear();
                leave(*dialog, *dialog->findChild<QWidget *>(QString::fromLatin1(window.box)));
                EXPECT_TRUE(questions().isEmpty());
                EXPECT_FALSE(dialog->isVisible());
            }
            for (const auto &answer : answers) {
                SCOPED_TRACE(std::string(window.name) + ", " + way + ", " + answer.name);
                // Read before the dialog opens. For the online resource it is "Portal", which
                // makes the expected text "Portal bis".
                const QString before = window.stored();
                const auto dialog = window.open();
                dialog->show();
                QWidget &box = *dialog->findChild<QWidget *>(QString::fromLatin1(window.box));
                box.setFocus();
                // End puts the cursor behind the existing text, so the keys append to it and do
                // not land in front of it or replace a selection.
                QTest::keyClick(&box, Qt::Key_End);
                QTest::keyClicks(&box, QStringLiteral(" bis"));
                const QString typed = before + QStringLiteral(" bis");
                // The later checks take the typed text for granted, so a box that did not accept
                // the keys ends the test here.
                ASSERT_EQ(shownIn(box), typed);
                m_dialogs->clear();
                // Queued before leaving, because the question is put and answered while leave is
                // still running.
                m_dialogs->enqueue(answer.answer);
                leave(*dialog, box);

                // ASSERT, since the next check reads the first question and needs the list not to
                // be empty. It also rules out a question asked twice for one way out.
                ASSERT_EQ(questions().size(), 1);
                // Part of the Catalan sentence for "have not been saved", which shows that the
                // question comes in the user's language.
                EXPECT_TRUE(questions().first().contains(QStringLiteral("no s'han desat")))
                    << questions().first().toStdString();
                // Only Yes may reach the object: with "Portal" given, Save leaves "Portal bis",
                // while Discard and Cancel leave "Portal".
                EXPECT_EQ(window.stored(), answer.answer == MessageAnswer::Yes ? typed : before);
                EXPECT_EQ(dialog->isVisible(), answer.answer == MessageAnswer::Cancel);
                if (answer.answer == MessageAnswer::Cancel) {
                    // Going on must not lose the typing: the box still shows the new text although
                    // the object has the old one.
                    EXPECT_EQ(shownIn(box), typed);
                } else {
                    // The result tells the dialog's caller how it ended, so leaving with Save has
                    // to count the same as an OK.
                    EXPECT_EQ(
                        dialog->result(), answer.answer == MessageAnswer::Yes ? QDialog::Accepted : QDialog::Rejected);
                }
                // Put back as given for the next way.
                if (answer.answer == MessageAnswer::Yes) {
                    // The old value goes back through a second dialog and its own bGravar button.
                    // Without this the next way would start from "Portal bis" and the text would
                    // grow by one " bis" with each Save.
                    const auto again = window.open();
                    again->show();
                    auto &back = *again->findChild<QWidget *>(QString::fromLatin1(window.box));
                    if (auto *plain = qobject_cast<QPlainTextEdit *>(&back))
                        plain->setPlainText(before);
                    else
                        static_cast<QLineEdit &>(back).setText(before);
                    again->findChild<QPushButton *>(QStringLiteral("bGravar"))->click();
                    ASSERT_EQ(window.stored(), before);
                }
            }
        }
    }
}

// A change a dialog over one object holds beyond its typed boxes, made by mouse and keys: a combo's
// choice, a tick, a language version added through the globe, and a party the directory chose (one
// with the same name as the party it replaces, so that no box tells it). Sortir, Esc and the close
// box ask after each, Cancel keeps the dialog and Discard leaves it; a tick made and taken back,
// and a dialog left untouched, ask nothing.
TEST_F(EditUnderWayTest, EveryChangeADialogHoldsIsAskedAboutOnEveryWayOut)
{
    // Two parties alike in name and organisation; only the second has a telephone number, so their
    // ids are what tells them apart below.
    const ResponsiblePartyPtr anna = addParty({QStringLiteral("Anna Puig"), QStringLiteral("ICGC")});
    const ResponsiblePartyPtr namesake
        = addParty({QStringLiteral("Anna Puig"), QStringLiteral("ICGC"), {QStringLiteral("933 000 000")}});
    // The premise of the party cases: if the descriptions differed, a dialog could notice the
    // change by comparing its visible text alone.
    ASSERT_EQ(anna->getDescription(), namesake->getDescription());

    const Given given = objects();
    const auto &[resources, resource, dimensions, dimension, steps, step, citation] = given;
    citation->citedResponsibleParty->Add(anna);
    step->processor = anna->Clone();
    // Kept outside the functions that open the dialogs, because the keyword dialog is given the
    // holder's address and is still in use after its opener has returned.
    VersioIdiomaticaPtr keyword;
    TravellerObject keywordHolder;
    TravellerObject mediumHolder;

    using Open = std::function<std::unique_ptr<dialogs::DialogBase>()>;
    const Open openCitation = [&] { return opened<frm_CI_Citation>(citation, true); };
    const Open openStep = [&] { return opened<frm_LI_ProcessStep>(steps, step); };
    // Makes a new keyword for each dialog, with "aigua" in Catalan as its one text, so a version
    // added in one pass cannot be there in the next.
    const Open openKeyword = [&] {
        keyword = std::make_shared<isoVersioIdiomatica>();
        keyword->Inicialitzar(m_globals);
        keyword->setTXT(QStringLiteral("aigua"), QStringLiteral("ca"));
        keywordHolder.setObject(keyword);
        auto d = std::make_unique<frm_Edicio_Keyword>();
        d->Form_Inicialitza(&keywordHolder, true);
        return std::unique_ptr<dialogs::DialogBase>(std::move(d));
    };
    // Does not go through opened, because this dialog takes a parent and the globals in its
    // constructor. The medium is new each time, like the keyword.
    const Open openMedium = [&] {
        auto medium = std::make_shared<MD_Medium>();
        medium->Inicialitzar(m_globals);
        mediumHolder.setObject(medium);
        auto d = std::make_unique<frm_MD_Medium>(nullptr, m_globals);
        d->Form_Inicialitza(mediumHolder);
        return std::unique_ptr<dialogs::DialogBase>(std::move(d));
    };
    const Open openResource = [&] { return opened<frm_CI_OnlineResource>(resources, resource); };
    const Open openDimension = [&] { return opened<frm_MD_Dimension>(dimensions, dimension); };

    using Change = std::function<void(dialogs::DialogBase &)>;
    // Down moves to the next entry, and Up is used when the current one is the last: with three
    // entries, index 1 goes to 2 and index 2 goes back to 1. The closing check makes sure that the
    // choice really moved, as a combo with a single entry would give nothing to ask about.
    const auto comboDown = [](const char *name) -> Change {
        // The name is captured by value, because this function is returned and runs after the
        // parameter is gone. The other changes with a parameter do the same.
        return [name](dialogs::DialogBase &d) {
            auto *combo = d.findChild<QComboBox *>(QString::fromLatin1(name));
            ASSERT_TRUE(combo) << name;
            const int before = combo->currentIndex();
            combo->setFocus();
            QTest::keyClick(combo, before + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(combo->currentIndex(), before);
        };
    };
    // The first row ticked or unticked with the space bar, times over.
    const auto tick = [](const char *name, int times) -> Change {
        return [name, times](dialogs::DialogBase &d) {
            auto *list = d.findChild<QListWidget *>(QString::fromLatin1(name));
            ASSERT_TRUE(list && list->count() > 0) << name;
            const Qt::CheckState before = list->item(0)->checkState();
            clickRow(*list, 0);
            for (int i = 0; i < times; ++i)
                QTest::keyClick(list, Qt::Key_Space);
            // An odd number of presses must leave the row's state changed and an even number must
            // restore it. For one press both sides are false, for two both are true.
            ASSERT_EQ(list->item(0)->checkState() == before, times % 2 == 0);
        };
    };
    // A version in the first other language added through the globe and confirmed with OK.
    const auto addVersion = [](const char *globe) -> Change {
        return [globe](dialogs::DialogBase &d) {
            auto *button = d.findChild<QAbstractButton *>(QString::fromLatin1(globe));
            ASSERT_TRUE(button) << globe;
            bool answered = false;
            // Set up before the click on the globe, since the window it answers opens during that
            // click. The flag stays false if the expected boxes are not there or the window is
            // still open after OK, and the check after the click then fails.
            ModalAnswer modal([&](QWidget *window) {
                auto *language = window->findChild<QComboBox *>(QStringLiteral("cb_Idioma_1"));
                auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("txt_Idioma_1"));
                if (!language || !text)
                    return;
                language->setFocus();
                QTest::keyClick(language, Qt::Key_Down);
                text->setFocus();
                QTest::keyClicks(text, QStringLiteral("Versio"));
                QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("bGravar")), Qt::LeftButton);
                answered = !window->isVisible();
            });
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(answered);
        };
    };
    // The namesake chosen in the directory with a click on its row and Seleccionar.
    const auto chooseNamesake = [&](const char *detail) -> Change {
        return [&, detail](dialogs::DialogBase &d) {
            bool chosen = false;
            // Same pattern as for a language version: the answer is ready before the button is
            // pressed. Fewer than two names means that the namesake is not listed, and the flag
            // stays false.
            ModalAnswer modal([&](QWidget *window) {
                auto *names = window->findChild<QListWidget *>(QStringLiteral("lst_NomContactes"));
                if (!names || names->count() < 2)
                    return;
                // Rows count from 0, so this is the second of the two equal names.
                clickRow(*names, 1);
                QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("bSeleccionar")), Qt::LeftButton);
                chosen = !window->isVisible();
            });
            QTest::mouseClick(d.findChild<QPushButton *>(QString::fromLatin1(detail)), Qt::LeftButton);
            ASSERT_TRUE(chosen);
        };
    };
    // Lets an untouched dialog run through the same loop as the changed ones.
    const Change nothing = [](dialogs::DialogBase &) {};
    // A date opened with a double-click on its row and left with its Cancel.
    const Change dateLeft = [](dialogs::DialogBase &d) {
        auto *dates = d.findChild<QListWidget *>(QStringLiteral("lst_CI_Dates"));
        ASSERT_TRUE(dates && dates->count() > 0);
        clickRow(*dates, 0);
        bool left = false;
        ModalAnswer modal([&](QWidget *window) {
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("bCancel")), Qt::LeftButton);
            left = !window->isVisible();
        });
        // Mouse events of an item view go to its viewport, and visualItemRect gives the row in the
        // viewport's coordinates.
        QTest::mouseDClick(dates->viewport(), Qt::LeftButton, {}, dates->visualItemRect(dates->item(0)).center());
        ASSERT_TRUE(left);
    };

    // The column asks is the expectation: true means one question for each attempt to leave, false
    // means that the dialog closes at once. The pairs with one tick and two ticks show that the
    // state counts and not the fact that something was touched.
    const struct {
        const char *name;
        Open open;
        Change change;
        bool asks;
    } changes[] = {
        {"citation, role", openCitation, comboDown("cb_Role"), true},
        {"citation, presentation form ticked", openCitation, tick("lst_presentationForm", 1), true},
        {"citation, presentation form ticked and unticked", openCitation, tick("lst_presentationForm", 2), false},
        {"citation, title version", openCitation, addVersion("bLang_title"), true},
        {"citation, party chosen", openCitation, chooseNamesake("b_RespPartyDetail"), true},
        {"citation, a date opened and left", openCitation, dateLeft, false},
        {"process step, role", openStep, comboDown("cb_Role"), true},
        {"process step, description version", openStep, addVersion("bLang_Description"), true},
        {"process step, processor chosen", openStep, chooseNamesake("bProcessorDetail"), true},
        {"keyword, version", openKeyword, addVersion("bLang_Keyword"), true},
        {"keyword, nothing", openKeyword, nothing, false},
        {"medium, name", openMedium, comboDown("cb_Name"), true},
        {"medium, format ticked", openMedium, tick("checkedList_MediumFormat", 1), true},
        {"medium, format ticked and unticked", openMedium, tick("checkedList_MediumFormat", 2), false},
        {"medium, nothing", openMedium, nothing, false},
        {"online resource, function", openResource, comboDown("cb_function"), true},
        {"dimension, name", openDimension, comboDown("combo_DimensionName"), true},
    };
    const char *const ways[] = {"Sortir", "Esc", "the close box"};
    for (const auto &change : changes) {
        for (const char *const &way : ways) {
            SCOPED_TRACE(std::string(change.name) + ", " + way);
            const auto dialog = change.open();
            dialog->show();
            change.change(*dialog);
            const auto leave = [&] {
                if (&way == &ways[0])
                    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("bSortir")), Qt::LeftButton);
                else if (&way == &ways[1])
                    kelmo::test::pressKey(*dialog, Qt::Key_Escape);
                else
                    dialog->close();
            };
            m_dialogs->clear();
            // A pass that asks nothing leaves its Cancel unused in the queue. Left there, it would
            // be taken by the next pass's first question, that pass's own Cancel by the second,
            // and the dialog would stay open where No was meant to close it.
            m_dialogs->dropAnswers();
            // Queued also where no question is expected, so that an unexpected one gets an answer
            // and shows up in the count.
            m_dialogs->enqueue(MessageAnswer::Cancel);
            leave();
            EXPECT_EQ(questions().size(), change.asks ? 1 : 0);
            EXPECT_EQ(dialog->isVisible(), change.asks);
            // Without a question the dialog has already closed, so there is nothing left to
            // discard.
            if (!change.asks)
                continue;
            // The second attempt uses the same dialog: Cancel must have kept the change, so the
            // question has to come again. Clearing first makes the count start from zero.
            m_dialogs->clear();
            m_dialogs->enqueue(MessageAnswer::No);
            leave();
            EXPECT_EQ(questions().size(), 1);
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
        }
    }
    // What was given up left the objects given as they were.
    EXPECT_EQ(citation->citedResponsibleParty->Item(1)->id, anna->id);
    // A single entry, written as language code and text, means that the "Versio" added in the
    // discarded passes did not reach the title.
    EXPECT_EQ(dialogs::versionsHeld(*citation->title), QStringList {QStringLiteral("ca=Ortofoto")});
    // Compared by id, because the namesake's name and organisation would look the same.
    EXPECT_EQ(step->processor->id, anna->id);
    EXPECT_EQ(dialogs::versionsHeld(*step->description), QStringList {QStringLiteral("ca=Escaneig")});
}

} // namespace
} // namespace kelmo::test
