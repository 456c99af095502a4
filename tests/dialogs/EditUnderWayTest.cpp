#include "CitationFixture.h"
#include "dialogs/frm_CI_Citation.h"
#include "dialogs/frm_CI_OnlineResource.h"
#include "dialogs/frm_LI_ProcessStep.h"
#include "dialogs/frm_MD_Dimension.h"
#include "support/UserInput.h"

#include <QLineEdit>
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
    std::function<std::unique_ptr<dialogs::DialogBase>()> open;
    const char *box;
    std::function<QString()> stored;
};

class EditUnderWayTest : public CitationDialogTest {
protected:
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
        return static_cast<QLineEdit &>(box).text();
    }
};

// Every dialog that edits one object of the record and stores it by its own OK asks, when leaving
// by Sortir, Esc or the close box after a typed change, whether to save, discard or go on, in the
// user's language, and does what was answered; with nothing typed it leaves at once.
TEST_F(EditUnderWayTest, ATypedChangeIsSavedDiscardedOrKeptByEveryWayOutOfADialog)
{
    auto resources = std::make_shared<CI_OnlineResourceCollection>();
    resources->Inicialitzar(m_globals);
    auto resource = std::make_shared<CI_OnlineResource>();
    resource->Inicialitzar(m_globals);
    resource->LINKAGE = QStringLiteral("https://www.icgc.cat");
    resource->name = QStringLiteral("Portal");
    resources->Add(resource);

    auto dimensions = std::make_shared<MD_DimensionCollection>();
    dimensions->Inicialitzar(m_globals);
    auto dimension = std::make_shared<MD_Dimension>();
    dimensions->Add(dimension);
    dimension->dimensionName = m_globals->dimensionNameTypeCode->getbyId(2);
    dimension->dimensionSize = 400;
    dimension->resolutionUom = QStringLiteral("m");

    auto steps = std::make_shared<LI_ProcessStepCollection>();
    steps->Inicialitzar(m_globals);
    auto step = std::make_shared<LI_ProcessStep>();
    steps->Add(step);
    step->description->setTXT(QStringLiteral("Escaneig"));
    step->dateTime = QDate(2019, 5, 6);

    const CitationPtr citation = makeCitation();
    citation->title->setTXT(QStringLiteral("Ortofoto"));
    citation->var_date->Add(makeDate(QDate(2020, 1, 2), 1));

    const OneObjectDialog windows[] = {
        {"online resource",
            [&] {
                auto d = std::make_unique<frm_CI_OnlineResource>();
                d->Form_Inicialitza(resources, resource);
                return std::unique_ptr<dialogs::DialogBase>(std::move(d));
            },
            "txt_Name", [&] { return resource->name; }},
        {"dimension",
            [&] {
                auto d = std::make_unique<frm_MD_Dimension>();
                d->Form_Inicialitza(dimensions, dimension);
                return std::unique_ptr<dialogs::DialogBase>(std::move(d));
            },
            "txt_ResolutionUom", [&] { return dimension->resolutionUom; }},
        {"process step",
            [&] {
                auto d = std::make_unique<frm_LI_ProcessStep>();
                d->Form_Inicialitza(steps, step);
                return std::unique_ptr<dialogs::DialogBase>(std::move(d));
            },
            "txt_Description", [&] { return step->description->getTXT(); }},
        {"citation",
            [&] {
                auto d = std::make_unique<frm_CI_Citation>();
                d->Form_Inicialitza(citation, true);
                return std::unique_ptr<dialogs::DialogBase>(std::move(d));
            },
            "txtTitle", [&] { return citation->title->getTXT(); }},
    };
    const char *const ways[] = {"Sortir", "Esc", "the close box"};
    const struct {
        const char *name;
        MessageAnswer answer;
    } answers[] = {{"Save", MessageAnswer::Yes}, {"Discard", MessageAnswer::No}, {"Cancel", MessageAnswer::Cancel}};

    for (const OneObjectDialog &window : windows) {
        for (const char *const &way : ways) {
            const auto leave = [&](dialogs::DialogBase &dialog, QWidget &box) {
                if (&way == &ways[0]) {
                    auto *sortir = dialog.findChild<QPushButton *>(QStringLiteral("bSortir"));
                    QTest::mouseClick(sortir, Qt::LeftButton);
                } else if (&way == &ways[1]) {
                    kelmo::test::pressKey(box, Qt::Key_Escape);
                } else {
                    dialog.close();
                }
            };
            {
                SCOPED_TRACE(std::string(window.name) + ", " + way + ", nothing typed");
                const auto dialog = window.open();
                dialog->show();
                m_dialogs->clear();
                leave(*dialog, *dialog->findChild<QWidget *>(QString::fromLatin1(window.box)));
                EXPECT_TRUE(questions().isEmpty());
                EXPECT_FALSE(dialog->isVisible());
            }
            for (const auto &answer : answers) {
                SCOPED_TRACE(std::string(window.name) + ", " + way + ", " + answer.name);
                const QString before = window.stored();
                const auto dialog = window.open();
                dialog->show();
                QWidget &box = *dialog->findChild<QWidget *>(QString::fromLatin1(window.box));
                box.setFocus();
                QTest::keyClick(&box, Qt::Key_End);
                QTest::keyClicks(&box, QStringLiteral(" bis"));
                const QString typed = before + QStringLiteral(" bis");
                ASSERT_EQ(shownIn(box), typed);
                m_dialogs->clear();
                m_dialogs->enqueue(answer.answer);
                leave(*dialog, box);

                ASSERT_EQ(questions().size(), 1);
                EXPECT_TRUE(questions().first().contains(QStringLiteral("no s'han desat")))
                    << questions().first().toStdString();
                EXPECT_EQ(window.stored(), answer.answer == MessageAnswer::Yes ? typed : before);
                EXPECT_EQ(dialog->isVisible(), answer.answer == MessageAnswer::Cancel);
                if (answer.answer == MessageAnswer::Cancel) {
                    EXPECT_EQ(shownIn(box), typed);
                } else {
                    EXPECT_EQ(dialog->result(),
                        answer.answer == MessageAnswer::Yes ? QDialog::Accepted : QDialog::Rejected);
                }
                // Put back as given for the next way.
                if (answer.answer == MessageAnswer::Yes) {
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

} // namespace
} // namespace kelmo::test
