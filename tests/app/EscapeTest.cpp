#include "LanguageFixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QMap>
#include <QPushButton>

namespace kelmo::test {
namespace {

using EscapeTest = LanguageWindowsTest;

// Each window and the Cancel or Close that Esc must work like; an empty name is a window with only
// OK (or no button at all), which Esc closes as its close box does.
const QMap<QString, QString> kLeaveButtons {
    {QStringLiteral("about"), QString()},
    {QStringLiteral("quotations"), QString()},
    {QStringLiteral("metaset filter"), QStringLiteral("bSortir")},
    {QStringLiteral("citation"), QStringLiteral("bSortir")},
    {QStringLiteral("date"), QStringLiteral("bCancel")},
    {QStringLiteral("online resource"), QStringLiteral("bSortir")},
    {QStringLiteral("contact directory"), QStringLiteral("bSortir")},
    {QStringLiteral("thesaurus keyword"), QStringLiteral("bSortir")},
    {QStringLiteral("image preview"), QStringLiteral("cmd_quit")},
    {QStringLiteral("process step"), QStringLiteral("bSortir")},
    {QStringLiteral("dimension"), QStringLiteral("bSortir")},
    {QStringLiteral("keyword picker"), QStringLiteral("bFinalitzar")},
    {QStringLiteral("medium"), QStringLiteral("bSortir")},
    {QStringLiteral("new metaset"), QString()},
    {QStringLiteral("export"), QStringLiteral("bSortir")},
    {QStringLiteral("import"), QStringLiteral("cmd_sortir_mdb")},
    {QStringLiteral("publication"), QString()},
    {QStringLiteral("xml viewer"), QStringLiteral("bSortir")},
    {QStringLiteral("coordinate converter"), QStringLiteral("bQuit")},
    {QStringLiteral("data languages"), QStringLiteral("cmd_Sortir")},
    {QStringLiteral("thesaurus maintenance"), QStringLiteral("cmd_Sortir")},
    {QStringLiteral("language versions"), QStringLiteral("bSortir")},
};

TEST_F(EscapeTest, EscClosesEveryWindowAsItsCancelOrCloseDoes)
{
    // Windows that the user does not close: the start-up's, the wait window, the pop-up; the help
    // is a window of its own beside the program.
    const QStringList without {QStringLiteral("wait"), QStringLiteral("help"), QStringLiteral("splash"),
        QStringLiteral("message pop-up")};

    switchTo(QStringLiteral("CA"));
    QStringList walked;
    for (const auto &[name, make] : windows()) {
        if (without.contains(name))
            continue;
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(kLeaveButtons.contains(name)) << "a window the table does not name";
        walked << name;

        std::unique_ptr<QWidget> byButton = make();
        byButton->show();
        QCoreApplication::processEvents();
        const QString leave = kLeaveButtons.value(name);
        if (leave.isEmpty()) {
            byButton->close();
        } else {
            auto *button = byButton->findChild<QAbstractButton *>(leave);
            ASSERT_TRUE(button);
            button->click();
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(byButton->isVisible()) << "the button itself leaves the window open";

        std::unique_ptr<QWidget> byEsc = make();
        byEsc->show();
        QCoreApplication::processEvents();
        QWidget *target = byEsc->focusWidget() ? byEsc->focusWidget() : byEsc.get();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &esc);
        QCoreApplication::processEvents();
        EXPECT_FALSE(byEsc->isVisible());
        auto *escDialog = qobject_cast<QDialog *>(byEsc.get());
        auto *buttonDialog = qobject_cast<QDialog *>(byButton.get());
        if (escDialog && buttonDialog)
            EXPECT_EQ(escDialog->result(), buttonDialog->result());
        byEsc->close();
    }
    EXPECT_EQ(walked.size(), kLeaveButtons.size());
}

// The controls that Tab reaches from the window's start, in the order it reaches them.
// The controls that Tab stops at, in the order it reaches them, ending with the one given.
QList<QWidget *> tabChainEndingAt(QWidget *window, QWidget *last)
{
    QList<QWidget *> chain;
    QWidget *next = last->nextInFocusChain();
    for (int steps = 0; next && steps < 5000; ++steps, next = next->nextInFocusChain()) {
        // Qt passes over a control that hands its focus to another.
        if (next->window() == window && next->isVisibleTo(window) && (next->focusPolicy() & Qt::TabFocus)
            && !next->focusProxy())
            chain.append(next);
        if (next == last)
            break;
    }
    return chain;
}

// Every window's Tab order, followed round to its Cancel or Close, reaches its fields before its
// commands and goes from the last command back to a field; the contact directory goes down its
// names and texts, then the address column, then its buttons.
TEST_F(EscapeTest, TabReachesEveryFieldBeforeTheCommands)
{
    switchTo(QStringLiteral("CA"));
    for (const auto &[name, make] : windows()) {
        const QString leave = kLeaveButtons.value(name);
        if (leave.isEmpty())
            continue;
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<QWidget> window = make();
        window->show();
        QCoreApplication::processEvents();
        auto *leaveButton = window->findChild<QPushButton *>(leave);
        ASSERT_TRUE(leaveButton);
        const QList<QWidget *> chain = tabChainEndingAt(window.get(), leaveButton);
        QStringList names;
        for (QWidget *w : chain)
            names << w->objectName();
        const QString order = names.join(QLatin1Char(' '));
        // A push button with no field below it is one of the window's commands; no field follows one.
        const auto place = [&](QWidget *w) { return QRect(w->mapTo(window.get(), QPoint()), w->size()); };
        const auto isCommand = [&](QWidget *button) {
            if (!qobject_cast<QPushButton *>(button))
                return false;
            for (QWidget *field : chain) {
                if (qobject_cast<QPushButton *>(field))
                    continue;
                const bool over
                    = place(field).left() < place(button).right() && place(button).left() < place(field).right();
                if (over && place(field).bottom() > place(button).top())
                    return false;
            }
            return true;
        };
        bool commandsBegun = false;
        for (QWidget *w : chain) {
            if (commandsBegun && !isCommand(w))
                ADD_FAILURE() << w->objectName().toStdString() << " comes after the commands: " << order.toStdString();
            commandsBegun = commandsBegun || isCommand(w);
        }
        if (!std::all_of(chain.begin(), chain.end(), isCommand))
            EXPECT_FALSE(isCommand(chain.first())) << "Tab from the last command goes back to a field";

        if (name == QStringLiteral("contact directory")) {
            const QStringList expected {QStringLiteral("txt_detall_ContactInstructions"), QStringLiteral("txt_detall_7"),
                QStringLiteral("cb_function"), QStringLiteral("txt_detall_3"), QStringLiteral("txt_detall_4"),
                QStringLiteral("txt_detall_5"), QStringLiteral("txt_detall_6")};
            const qsizetype from = names.indexOf(expected.first());
            ASSERT_GE(from, 0) << order.toStdString();
            EXPECT_EQ(names.mid(from, expected.size()), expected) << order.toStdString();
            EXPECT_EQ(names.last(), QStringLiteral("bSortir"));
        }
        window->close();
    }
}

} // namespace
} // namespace kelmo::test
