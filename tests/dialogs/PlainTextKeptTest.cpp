#include "platform/widgets/PlainTextKept.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace kelmo::platform;

namespace {

// About a megabyte of lines ended as texts pasted from other programs end them: several steps.
QString longText()
{
    QString text;
    for (int n = 1; text.size() < 1000 * 1000; ++n)
        text += QStringLiteral("Línia %1 del resum:\u00a0ortofotografia en color de 25 cm de píxel.\r\n").arg(n);
    return text + QStringLiteral("Darrera línia sense salt");
}

// How a box shows a text it took at once.
QString shownAtOnce(const QString &text)
{
    QTextDocument document;
    document.setPlainText(text);
    return document.toPlainText();
}

void fillToTheEnd(const QPlainTextEdit &box)
{
    for (int pass = 0; isFilling(box) && pass < 10000; ++pass)
        QCoreApplication::processEvents();
    ASSERT_FALSE(isFilling(box));
}

TEST(PlainTextKeptTest, ALongTextGoesInByStepsTakesNoTypingMeanwhileAndComesBackWhole)
{
    const QString text = longText();
    QPlainTextEdit box;
    showText(box, text);
    QSignalSpy changed(&box, &QPlainTextEdit::textChanged);

    ASSERT_TRUE(isFilling(box));
    EXPECT_LT(box.document()->characterCount(), text.size() / 2);
    EXPECT_EQ(textOf(box), text);
    QTest::keyClicks(&box, QStringLiteral("typed"));
    EXPECT_FALSE(box.toPlainText().contains(QStringLiteral("typed")));

    fillToTheEnd(box);
    EXPECT_EQ(box.toPlainText(), shownAtOnce(text));
    EXPECT_EQ(box.document()->blockCount(), text.count(u'\n') + 1);
    EXPECT_EQ(textOf(box), text);
    EXPECT_EQ(changed.count(), 0) << "the steps are no edits of the box";
    EXPECT_TRUE(box.document()->isUndoRedoEnabled());
    EXPECT_FALSE(box.document()->isUndoAvailable());

    // Filled, the box is the user's again.
    box.moveCursor(QTextCursor::End);
    QTest::keyClicks(&box, QStringLiteral(" typed"));
    EXPECT_EQ(textOf(box), shownAtOnce(text) + QStringLiteral(" typed"));
    EXPECT_EQ(changed.count(), 6);
    EXPECT_TRUE(box.document()->isUndoAvailable());
}

// Where the system keeps a selection (X11), Qt's text box pastes it at a middle-button release while
// its text can be edited; the offscreen platform keeps none, so this box does there what Qt's does.
class SelectionPastingBox : public QPlainTextEdit {
protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::MiddleButton && (textInteractionFlags() & Qt::TextEditable)) {
            QMimeData selection;
            selection.setText(QStringLiteral("middle"));
            insertFromMimeData(&selection);
            return;
        }
        QPlainTextEdit::mouseReleaseEvent(event);
    }
};

// Every way a user puts text into a box other than typing, while the box fills: none reaches it, and
// the text comes back whole. Filled, the box takes each of them.
TEST(PlainTextKeptTest, WhileFillingTheBoxTakesNoDropInputMethodTextOrMiddleButtonPaste)
{
    const QString text = longText();
    const QPoint at(5, 5);
    struct Way {
        const char *name;
        QString puts;
        std::function<void(QPlainTextEdit &)> put;
    };
    const std::vector<Way> ways = {
        {"a drop", QStringLiteral("dropped"),
            [&](QPlainTextEdit &box) {
                QMimeData dragged;
                dragged.setText(QStringLiteral("dropped"));
                QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(box.viewport(), &enter);
                QDragMoveEvent move(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(box.viewport(), &move);
                QDropEvent drop(QPointF(at), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(box.viewport(), &drop);
            }},
        {"an input method's text", QStringLiteral("composed"),
            [](QPlainTextEdit &box) {
                QInputMethodEvent composed;
                composed.setCommitString(QStringLiteral("composed"));
                QCoreApplication::sendEvent(&box, &composed);
            }},
        {"the middle button", QStringLiteral("middle"),
            [&](QPlainTextEdit &box) { QTest::mouseClick(box.viewport(), Qt::MiddleButton, Qt::NoModifier, at); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        SelectionPastingBox box;
        box.resize(400, 300);
        showText(box, text);
        QSignalSpy changed(&box, &QPlainTextEdit::textChanged);
        ASSERT_TRUE(isFilling(box));
        way.put(box);
        EXPECT_EQ(textOf(box), text);
        fillToTheEnd(box);
        EXPECT_EQ(box.toPlainText(), shownAtOnce(text));
        EXPECT_EQ(textOf(box), text);
        EXPECT_EQ(changed.count(), 0);

        way.put(box);
        EXPECT_TRUE(box.toPlainText().contains(way.puts)) << "a filled box is the user's again";
    }
}

TEST(PlainTextKeptTest, AnotherTextGivenWhileFillingEndsTheFillingWhereItStands)
{
    const QString text = longText();
    const QString other = QStringLiteral("Un altre resum.\r\nDues línies.");
    // Each way: how the box gets the other text, and the text it then gives back.
    struct Way {
        const char *name;
        std::function<void(QPlainTextEdit &)> give;
        QString given;
    };
    const std::vector<Way> ways = {
        {"setPlainText", [&](QPlainTextEdit &box) { box.setPlainText(other); }, shownAtOnce(other)},
        {"showText", [&](QPlainTextEdit &box) { showText(box, other); }, other},
        {"showText of another long text", [&](QPlainTextEdit &box) { showText(box, other + text); }, other + text},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        QPlainTextEdit box;
        showText(box, text);
        ASSERT_TRUE(isFilling(box));
        way.give(box);
        fillToTheEnd(box);
        EXPECT_EQ(box.toPlainText(), shownAtOnce(way.given));
        EXPECT_EQ(textOf(box), way.given);
    }
}

// A reader holding another text than the one given reads the box: the whole of it, not the part in.
TEST(PlainTextKeptTest, ReadAgainstAnotherTextWhileFillingTheBoxIsFilledFirst)
{
    const QString text = longText();
    QPlainTextEdit box;
    showText(box, text);
    ASSERT_TRUE(isFilling(box));
    EXPECT_EQ(plainTextKeeping(box, QStringLiteral("held elsewhere")), shownAtOnce(text));
    EXPECT_FALSE(isFilling(box));
    EXPECT_EQ(box.toPlainText(), shownAtOnce(text));
}

} // namespace
