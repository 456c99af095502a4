#include "LanguageFixture.h"
#include "support/TabStops.h"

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
        if (escDialog && buttonDialog) {
            EXPECT_EQ(escDialog->result(), buttonDialog->result());
        }
        byEsc->close();
    }
    EXPECT_EQ(walked.size(), kLeaveButtons.size());
}

// The buttons of each window that act on the whole window (its commands), in the order Tab reaches
// them after every field of the window: left to right along the window's lowest row, or down the
// column of buttons at its right.
const QMap<QString, QStringList> kCommands {
    {QStringLiteral("metaset filter"), {QStringLiteral("bSortir")}},
    {QStringLiteral("citation"), {QStringLiteral("bValidar"), QStringLiteral("bGravar"), QStringLiteral("bSortir")}},
    {QStringLiteral("date"), {QStringLiteral("bOK"), QStringLiteral("bCancel")}},
    {QStringLiteral("online resource"), {QStringLiteral("bGravar"), QStringLiteral("bSortir")}},
    {QStringLiteral("contact directory"),
        {QStringLiteral("bNouContacte"), QStringLiteral("bEliminarContacte"), QStringLiteral("bStartEditing"),
            QStringLiteral("bValidar"), QStringLiteral("bGravar"), QStringLiteral("bSeleccionar"),
            QStringLiteral("bSortir")}},
    {QStringLiteral("thesaurus keyword"), {QStringLiteral("bGravar"), QStringLiteral("bSortir")}},
    {QStringLiteral("process step"), {QStringLiteral("bGravar"), QStringLiteral("bSortir")}},
    {QStringLiteral("dimension"), {QStringLiteral("bGravar"), QStringLiteral("bSortir")}},
    {QStringLiteral("keyword picker"), {QStringLiteral("bFinalitzar")}},
    {QStringLiteral("medium"), {QStringLiteral("bGravar"), QStringLiteral("bSortir")}},
    {QStringLiteral("export"), {QStringLiteral("bExport"), QStringLiteral("bSortir")}},
    {QStringLiteral("xml viewer"), {QStringLiteral("bPrint"), QStringLiteral("bSortir")}},
    {QStringLiteral("data languages"), {QStringLiteral("cmd_Sortir")}},
    {QStringLiteral("thesaurus maintenance"), {QStringLiteral("cmd_Sortir")}},
    {QStringLiteral("language versions"), {QStringLiteral("bGravar"), QStringLiteral("bSortir")}},
};

// A window where Tab goes by the rows of a grid: each row's field, then the button beside it.
const QMap<QString, QStringList> kRows {
    {QStringLiteral("process step"),
        {QStringLiteral("txtProcessor"), QStringLiteral("bProcessorDetail"), QStringLiteral("cb_Role"),
            QStringLiteral("cmdEliminarProcessador"), QStringLiteral("dpick_Date_tick")}},
};

// Every window's Tab order reaches all its fields, then its commands, and goes from the last command
// back to a field; the contact directory goes down its names and texts, then the address column.
TEST_F(EscapeTest, TabReachesEveryFieldBeforeTheCommands)
{
    switchTo(QStringLiteral("CA"));
    for (const auto &[name, make] : windows()) {
        if (!kCommands.contains(name))
            continue;
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<QWidget> window = make();
        window->show();
        QCoreApplication::processEvents();
        const QStringList commands = kCommands.value(name);
        QStringList stops = tabStops(*window);
        const std::string order = stops.join(QLatin1Char(' ')).toStdString();
        // Round the cycle so that it ends with the last command: the fields, then the commands.
        const qsizetype last = stops.indexOf(commands.last());
        ASSERT_GE(last, 0) << order;
        stops = stops.mid(last + 1) + stops.first(last + 1);
        ASSERT_GT(stops.size(), commands.size()) << order;
        EXPECT_EQ(stops.mid(stops.size() - commands.size()), commands) << order;
        for (const QString &field : stops.first(stops.size() - commands.size()))
            EXPECT_FALSE(commands.contains(field)) << field.toStdString() << ": " << order;

        if (kRows.contains(name)) {
            const QStringList expected = kRows.value(name);
            const qsizetype from = stops.indexOf(expected.first());
            ASSERT_GE(from, 0) << order;
            EXPECT_EQ(stops.mid(from, expected.size()), expected) << order;
        }
        if (name == QStringLiteral("contact directory")) {
            // Down the column of names and texts, then the address column.
            const QStringList expected {QStringLiteral("txt_detall_ContactInstructions"), QStringLiteral("txt_detall_7"),
                QStringLiteral("cb_function"), QStringLiteral("txt_detall_3"), QStringLiteral("txt_detall_4"),
                QStringLiteral("txt_detall_5"), QStringLiteral("txt_detall_6")};
            const qsizetype from = stops.indexOf(expected.first());
            ASSERT_GE(from, 0) << order;
            EXPECT_EQ(stops.mid(from, expected.size()), expected) << order;
        }
        window->close();
    }
}

} // namespace
} // namespace kelmo::test
