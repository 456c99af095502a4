#include "platform/widgets/PlainTextKept.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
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

// Where the first step of a long text ends, as the box shows it.
qsizetype stepOf(const QString &text)
{
    QPlainTextEdit box;
    showText(box, text);
    return box.document()->characterCount() - 1;
}

void fillToTheEnd(const QPlainTextEdit &box)
{
    for (int pass = 0; isFilling(box) && pass < 10000; ++pass)
        QCoreApplication::processEvents();
    ASSERT_FALSE(isFilling(box));
}

TEST(PlainTextKeptTest, ALongTextGoesInByStepsAndComesBackWhole)
{
    const QString text = longText();
    QPlainTextEdit box;
    showText(box, text);
    QSignalSpy changed(&box, &QPlainTextEdit::textChanged);

    ASSERT_TRUE(isFilling(box));
    EXPECT_LT(box.document()->characterCount(), text.size() / 2);
    EXPECT_EQ(textOf(box), text);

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

// Every way a user puts text into a box other than typing, while the box fills: the rest of the text
// goes in first, and what was put in lands once in the whole text, as it does in a filled box.
TEST(PlainTextKeptTest, ADropInputMethodTextOrMiddleButtonPasteWhileFillingMeetsTheWholeText)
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
        ASSERT_TRUE(isFilling(box));
        way.put(box);
        EXPECT_FALSE(isFilling(box));
        fillToTheEnd(box);
        const QString now = textOf(box);
        EXPECT_EQ(box.toPlainText(), now);
        const qsizetype put = now.indexOf(way.puts);
        ASSERT_GE(put, 0) << "what was put in is in the box";
        EXPECT_EQ(QString(now).remove(put, way.puts.size()), shownAtOnce(text));
    }
}

// Whatever reaches the box while it fills, and by whatever route, meets the whole text: the rest
// goes in first, and the change lands where it was made.
TEST(PlainTextKeptTest, AChangeWhileFillingIsMadeToTheWholeText)
{
    const QString text = longText();
    const QString shown = shownAtOnce(text);
    const auto accessible = [](QPlainTextEdit &box) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&box);
        EXPECT_TRUE(face && face->editableTextInterface());
        return face->editableTextInterface();
    };
    // Each way: how the change reaches the box, and the whole text as the box then shows it.
    struct Way {
        const char *name;
        std::function<void(QPlainTextEdit &)> change;
        QString expected;
    };
    const std::vector<Way> ways = {
        {"inserted through the accessibility interface",
            [&](QPlainTextEdit &box) { accessible(box)->insertText(40, QStringLiteral("dictat ")); },
            QString(shown).insert(40, QStringLiteral("dictat "))},
        {"inserted through the accessibility interface where the part in ends",
            [&](QPlainTextEdit &box) {
                accessible(box)->insertText(box.document()->characterCount() - 1, QStringLiteral(" dictat"));
            },
            shown + QStringLiteral(" dictat")},
        {"deleted through the accessibility interface up to where the part in ends",
            [&](QPlainTextEdit &box) { accessible(box)->deleteText(10, box.document()->characterCount() - 1); },
            shown.left(10) + shown.mid(stepOf(text))},
        {"deleted through the accessibility interface",
            [&](QPlainTextEdit &box) { accessible(box)->deleteText(10, 30); }, QString(shown).remove(10, 20)},
        {"replaced through the accessibility interface",
            [&](QPlainTextEdit &box) { accessible(box)->replaceText(0, 5, QStringLiteral("Fila")); },
            QStringLiteral("Fila") + shown.mid(5)},
        {"pasted by the box's slot",
            [](QPlainTextEdit &box) {
                QGuiApplication::clipboard()->setText(QStringLiteral("enganxat "));
                box.paste();
            },
            QStringLiteral("enganxat ") + shown},
        {"appended by the box's slot", [](QPlainTextEdit &box) { box.appendPlainText(QStringLiteral("afegit")); },
            shown + QStringLiteral("\nafegit")},
        {"inserted by the box's slot", [](QPlainTextEdit &box) { box.insertPlainText(QStringLiteral("inserit ")); },
            QStringLiteral("inserit ") + shown},
        {"typed", [](QPlainTextEdit &box) { QTest::keyClicks(&box, QStringLiteral("escrit ")); },
            QStringLiteral("escrit ") + shown},
        {"typed after moving to the end",
            [](QPlainTextEdit &box) {
                box.moveCursor(QTextCursor::End);
                QTest::keyClicks(&box, QStringLiteral(" escrit"));
            },
            shown + QStringLiteral(" escrit")},
        {"pasted by the keys",
            [](QPlainTextEdit &box) {
                QGuiApplication::clipboard()->setText(QStringLiteral("enganxat "));
                QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
            },
            QStringLiteral("enganxat ") + shown},
        {"the part in typed over whole by a cursor, by as many characters",
            [](QPlainTextEdit &box) {
                QTextCursor all(box.document());
                all.select(QTextCursor::Document);
                all.insertText(QString(box.document()->characterCount() - 1, u'n'));
            },
            QString(stepOf(text), u'n') + shown.mid(stepOf(text))},
        {"all selected and typed over by the keys",
            [](QPlainTextEdit &box) {
                QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(&box, QStringLiteral("Nou"));
            },
            QStringLiteral("Nou")},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        QPlainTextEdit box;
        showText(box, text);
        ASSERT_TRUE(isFilling(box));
        way.change(box);
        EXPECT_FALSE(isFilling(box));
        EXPECT_EQ(textOf(box), way.expected);
        fillToTheEnd(box);
        EXPECT_EQ(box.toPlainText(), way.expected);
        EXPECT_TRUE(box.document()->isUndoRedoEnabled());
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
        {"the document's setPlainText", [&](QPlainTextEdit &box) { box.document()->setPlainText(other); },
            shownAtOnce(other)},
        {"clear", [](QPlainTextEdit &box) { box.clear(); }, QString()},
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

// An edited box gives back what it shows, whatever the edits and their route, and the text it was
// given once it shows that again: every mark a document turns into a line end or a space included.
TEST(PlainTextKeptTest, AnEditedBoxGivesBackWhatItShows)
{
    const QString held = QStringLiteral("a\r\nbé\rc\u2028d\u2029e\ufdd0f\ufdd1g\u00a0h\n\r\nfinal");
    QPlainTextEdit box;
    showText(box, held);
    const auto at = [&box](int position) {
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(position);
        box.setTextCursor(cursor);
    };
    const auto accessible = [&box] { return QAccessible::queryAccessibleInterface(&box)->editableTextInterface(); };
    // Each edit in turn, on what the ones before left.
    const std::vector<std::pair<const char *, std::function<void()>>> edits = {
        {"typed",
            [&] {
                at(3);
                QTest::keyClicks(&box, QStringLiteral("xy"));
            }},
        {"rubbed out", [&] { QTest::keyClick(&box, Qt::Key_Backspace); }},
        {"lines inserted", [&] { box.insertPlainText(QStringLiteral("dues\r\nlínies\u2029més\u00a0")); }},
        {"a selection deleted",
            [&] {
                at(2);
                QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier);
                QTest::keyClick(&box, Qt::Key_Down, Qt::ShiftModifier);
                QTest::keyClick(&box, Qt::Key_Delete);
            }},
        {"undone", [&] { box.undo(); }},
        {"redone", [&] { box.redo(); }},
        {"replaced through the accessibility interface", [&] { accessible()->replaceText(1, 4, QStringLiteral("R")); }},
        {"appended", [&] { box.appendPlainText(QStringLiteral("afegit")); }},
        {"the last character rubbed out",
            [&] {
                box.moveCursor(QTextCursor::End);
                QTest::keyClick(&box, Qt::Key_Backspace);
            }},
        {"all typed over",
            [&] {
                QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(&box, QStringLiteral("nou"));
            }},
        {"all undone",
            [&] {
                while (box.document()->isUndoAvailable())
                    box.undo();
            }},
        {"given back as shown", [&] { box.setPlainText(shownAtOnce(held)); }},
        {"typed at the end",
            [&] {
                box.moveCursor(QTextCursor::End);
                QTest::keyClicks(&box, QStringLiteral("!"));
            }},
        {"emptied", [&] { box.clear(); }},
        {"the whole typed again", [&] { box.insertPlainText(held); }},
    };
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        edit();
        const QString shown = box.toPlainText();
        EXPECT_EQ(textOf(box), shown == shownAtOnce(held) ? held : shown);
    }
}

// Edits made one after another, read back only now and then (as a save or the close question reads
// the box): each read gives what the box shows, a line ended in the empty last line included.
TEST(PlainTextKeptTest, EditsBetweenReadsAreAllInWhatIsReadBack)
{
    const QString held = QStringLiteral("Primera\r\nsegona\u00a0línia\r\n");
    QPlainTextEdit box;
    showText(box, held);
    box.setFocus();
    const auto at = [&box](int position) {
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(position);
        box.setTextCursor(cursor);
    };
    // Each group of edits, then a read.
    const std::vector<std::pair<const char *, std::function<void()>>> groups = {
        {"lines ended at the end",
            [&] {
                box.moveCursor(QTextCursor::End);
                QTest::keyClick(&box, Qt::Key_Return);
                QTest::keyClick(&box, Qt::Key_Return);
                QTest::keyClicks(&box, QStringLiteral("fi"));
                QTest::keyClick(&box, Qt::Key_Return);
            }},
        {"typed, rubbed out and typed in two places",
            [&] {
                at(3);
                QTest::keyClicks(&box, QStringLiteral("abc"));
                QTest::keyClick(&box, Qt::Key_Backspace);
                QTest::keyClicks(&box, QStringLiteral("d"));
                at(12);
                QTest::keyClick(&box, Qt::Key_Delete);
                QTest::keyClicks(&box, QStringLiteral("xy"));
                QTest::keyClick(&box, Qt::Key_Backspace);
                QTest::keyClick(&box, Qt::Key_Backspace);
                QTest::keyClick(&box, Qt::Key_Backspace);
            }},
        {"typed after the read", [&] { QTest::keyClicks(&box, QStringLiteral("zz")); }},
        {"undone twice",
            [&] {
                box.undo();
                box.undo();
            }},
        {"a format of the whole document",
            [&] {
                QTextCursor all(box.document());
                all.select(QTextCursor::Document);
                QTextBlockFormat indented;
                indented.setIndent(1);
                all.mergeBlockFormat(indented);
                at(0);
                QTest::keyClicks(&box, QStringLiteral("A"));
            }},
    };
    for (const auto &[name, edit] : groups) {
        SCOPED_TRACE(name);
        edit();
        EXPECT_EQ(textOf(box), box.toPlainText());
    }
}

// The owner's text written back after the first edit of a long text, as the editor writes its boxes
// back before its close question or a save: the edits go into the text the owner holds, which is
// neither copied nor shared with another owner meanwhile, and it is what the box shows; a box that
// shows its text as given leaves it as it is.
TEST(PlainTextKeptTest, TheFirstWriteBackOfAnEditedLongTextGoesIntoTheOwnersText)
{
    struct Case {
        const char *name;
        bool linesEndedByCrLf;
        std::function<void(QPlainTextEdit &)> edit;
        bool showsAsGiven;
    };
    const auto at = [](QPlainTextEdit &box, int position) {
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(position);
        box.setTextCursor(cursor);
    };
    const std::vector<Case> cases = {
        {"typed at the end", true,
            [](QPlainTextEdit &box) {
                box.moveCursor(QTextCursor::End);
                QTest::keyClicks(&box, QStringLiteral("."));
            },
            false},
        {"a Return at the end", true,
            [](QPlainTextEdit &box) {
                box.moveCursor(QTextCursor::End);
                QTest::keyClick(&box, Qt::Key_Return);
            },
            false},
        {"typed in the middle", true,
            [&at](QPlainTextEdit &box) {
                at(box, 500000);
                QTest::keyClicks(&box, QStringLiteral("xy"));
            },
            false},
        {"a word typed over, the length kept", false,
            [&at](QPlainTextEdit &box) {
                at(box, 500000);
                QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier);
                QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier);
                QTest::keyClicks(&box, QStringLiteral("zz"));
            },
            false},
        {"a character typed over by itself", true,
            [&at](QPlainTextEdit &box) {
                at(box, 500000);
                QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier);
                QTest::keyClicks(&box, box.textCursor().selectedText());
            },
            true},
        {"typed and rubbed out", true,
            [](QPlainTextEdit &box) {
                box.moveCursor(QTextCursor::End);
                QTest::keyClicks(&box, QStringLiteral("ab"));
                QTest::keyClick(&box, Qt::Key_Backspace);
                QTest::keyClick(&box, Qt::Key_Backspace);
            },
            true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString owned = c.linesEndedByCrLf ? longText() : shownAtOnce(longText());
        QPlainTextEdit box;
        showText(box, owned);
        fillToTheEnd(box);
        box.setFocus();
        c.edit(box);
        const QString shown = box.toPlainText();
        const QChar *const buffer = owned.constData();
        keepText(box, owned);
        EXPECT_EQ(owned.constData(), buffer) << "the owner's text was copied";
        EXPECT_EQ(owned, c.showsAsGiven ? longText() : shown);
        // Typed again and written back again, into the same text.
        box.moveCursor(QTextCursor::End);
        QTest::keyClicks(&box, QStringLiteral("!"));
        keepText(box, owned);
        EXPECT_EQ(owned, box.toPlainText());
    }
}

// Every character a box shows otherwise, and its neighbours in the code table that it shows as they
// are, at every place among the characters tested together: the text written back after an edit is
// what the box shows.
TEST(PlainTextKeptTest, AWriteBackFindsEveryCharacterShownOtherwiseWhereverItFalls)
{
    const QStringList shownOtherwise = {QStringLiteral("\r"), QStringLiteral("\r\n"), QStringLiteral("\u00a0"),
        QStringLiteral("\u2028"), QStringLiteral("\u2029"), QStringLiteral("\ufdd0"), QStringLiteral("\ufdd1")};
    const QStringList shownAsTheyAre = {QStringLiteral("\u000c"), QStringLiteral("\u000e"), QStringLiteral("\u009f"),
        QStringLiteral("\u00a1"), QStringLiteral("\u2027"), QStringLiteral("\u202a"), QStringLiteral("\ufdcf"),
        QStringLiteral("\ufdd2"), QStringLiteral("\u0d0d"), QStringLiteral("\ua0a0")};
    for (const QString &character : shownOtherwise + shownAsTheyAre) {
        for (int at = 0; at < 18; ++at) {
            SCOPED_TRACE(QStringLiteral("U+%1 after %2")
                             .arg(character.at(0).unicode(), 4, 16, QLatin1Char('0'))
                             .arg(at)
                             .toStdString());
            QString owned = QString(at, u'a') + character + QStringLiteral("bcdefghijklmnopqrstuvwxyz") + character;
            QPlainTextEdit box;
            showText(box, owned);
            box.moveCursor(QTextCursor::End);
            QTest::keyClicks(&box, QStringLiteral("!"));
            keepText(box, owned);
            EXPECT_EQ(owned, box.toPlainText());
        }
    }
}

// A format of the whole document while a long text fills leaves it filling: the text comes back
// whole.
TEST(PlainTextKeptTest, AFormatOfTheWholeDocumentWhileFillingKeepsItFilling)
{
    const QString text = longText();
    QPlainTextEdit box;
    showText(box, text);
    ASSERT_TRUE(isFilling(box));
    for (const bool block : {true, false}) {
        QTextCursor all(box.document());
        all.select(QTextCursor::Document);
        if (block) {
            QTextBlockFormat indented;
            indented.setIndent(1);
            all.mergeBlockFormat(indented);
        } else {
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            all.mergeCharFormat(bold);
        }
        EXPECT_TRUE(isFilling(box)) << block;
    }
    fillToTheEnd(box);
    EXPECT_EQ(box.toPlainText(), shownAtOnce(text));
    EXPECT_EQ(textOf(box), text);
}

} // namespace
