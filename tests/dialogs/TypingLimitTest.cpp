#include "platform/widgets/TypingLimit.h"

#include "core/MessageTexts.h"
#include "dialogs/DialogBase.h"
#include "platform/widgets/PlainTextKept.h"
#include "support/LimitedBoxEdits.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTest>
#include <QTextCursor>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace kelmo::platform;
using kelmo::test::LimitedBox;

namespace {

constexpr int kLimit = 240;

QString letters(int count, QChar letter = u'a')
{
    return QString(count, letter);
}

// A box limited as every one-line box of the program, given `text` as its owner gives a value.
struct Box {
    explicit Box(const QString &text)
    {
        limitTyping(box, kLimit);
        box.setText(text);
    }
    QLineEdit box;
};

TEST(TypingLimitTest, ALongerTextGivenIsShownWholeAndEditedUpToItsLengthNeverPast)
{
    const QString given = letters(300) + QStringLiteral("fi");
    Box b(given);
    EXPECT_EQ(b.box.text(), given);
    EXPECT_EQ(typingLimit(b.box), kLimit);

    b.box.setFocus();
    b.box.end(false);
    QTest::keyClicks(&b.box, QStringLiteral("xyz"));
    EXPECT_EQ(b.box.text(), given) << "typing past the length given is refused";

    QTest::keyClick(&b.box, Qt::Key_Backspace);
    QTest::keyClick(&b.box, Qt::Key_Backspace);
    EXPECT_EQ(b.box.text(), letters(300));
    QTest::keyClicks(&b.box, QStringLiteral("xyz"));
    EXPECT_EQ(b.box.text(), letters(300) + QStringLiteral("xy")) << "a shortened text grows back to its length";

    // A stretch selected and typed over by one character shortens it: taken.
    b.box.setSelection(0, 10);
    QTest::keyClicks(&b.box, QStringLiteral("B"));
    EXPECT_EQ(b.box.text(), QStringLiteral("B") + letters(290) + QStringLiteral("xy"));

    // The user's own edits stepped back to the text given, and forth again.
    for (int i = 0; i < 5; ++i)
        b.box.undo();
    EXPECT_EQ(b.box.text(), given);
    b.box.redo();
    EXPECT_EQ(b.box.text(), letters(300));
    b.box.end(false);
    QTest::keyClicks(&b.box, QStringLiteral("xyz"));
    EXPECT_EQ(b.box.text(), letters(300) + QStringLiteral("xy")) << "no typing past the length after an undo either";

    // Given a short text, the box takes typing up to the limit again.
    b.box.setText(letters(kLimit - 2));
    b.box.end(false);
    QTest::keyClicks(&b.box, QStringLiteral("xyz"));
    EXPECT_EQ(b.box.text(), letters(kLimit - 2) + QStringLiteral("xy"));
    EXPECT_TRUE(b.box.hasAcceptableInput());
}

// A text given with the box's signals blocked is the measure as any other: the box had been empty.
TEST(TypingLimitTest, ATextGivenWithSignalsBlockedIsEditedAsAnyOther)
{
    Box b {QString()};
    {
        const QSignalBlocker quiet(&b.box);
        b.box.setText(letters(300));
    }
    b.box.setFocus();
    b.box.end(false);
    QTest::keyClick(&b.box, Qt::Key_Backspace);
    EXPECT_EQ(b.box.text(), letters(299));
    QTest::keyClicks(&b.box, QStringLiteral("bc"));
    EXPECT_EQ(b.box.text(), letters(299) + QStringLiteral("b"));
}

// A refused edit says why at the box, in the interface language, naming the most it takes.
TEST(TypingLimitTest, APastePastTheLimitIntoAnEmptyBoxIsRefusedWithATip)
{
    QLineEdit box;
    kelmo::dialogs::limitLineField(box);
    box.show();
    QApplication::clipboard()->setText(letters(300, u'p'));
    box.paste();
    EXPECT_EQ(box.text(), QString());
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), kelmo::dialogs::limitTip(kLimit));
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("240")));
    EXPECT_EQ(kelmo::messageText("quadre.limit", QStringLiteral("EN")).arg(240),
        QStringLiteral("This box takes at most 240 characters: what was being added was not taken."));
    QToolTip::hideText();

    // A box of the language-versions window's kind, a text box, the same.
    QPlainTextEdit text;
    limitTyping(text, kLimit, &kelmo::dialogs::limitTip);
    text.show();
    text.paste();
    EXPECT_EQ(text.toPlainText(), QString());
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), kelmo::dialogs::limitTip(kLimit));
    QToolTip::hideText();
}

// A text box limited as a one-line box: the same rule by every route, undo and redo included.
TEST(TypingLimitTest, ATextBoxTakesEditsUpToTheLengthItWasGivenByEveryRoute)
{
    QPlainTextEdit box;
    limitTyping(box, kLimit);
    box.setPlainText(letters(298) + QStringLiteral("zz"));
    box.show();
    box.setFocus();
    box.moveCursor(QTextCursor::End);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClicks(&box, QStringLiteral("bc"));
    QTest::keyClicks(&box, QStringLiteral("d"));
    EXPECT_EQ(box.toPlainText(), letters(298) + QStringLiteral("bc")) << "typing up to the length given, not past";
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.toPlainText(), letters(298) + QStringLiteral("bc"));

    struct Way {
        const char *name;
        std::function<void(QPlainTextEdit &)> add;
    };
    const std::vector<Way> ways = {
        {"slot", [](QPlainTextEdit &b) { b.insertPlainText(QStringLiteral("xy")); }},
        {"append", [](QPlainTextEdit &b) { b.appendPlainText(QStringLiteral("xy")); }},
        {"paste",
            [](QPlainTextEdit &b) {
                QApplication::clipboard()->setText(QStringLiteral("xy"));
                b.paste();
            }},
        {"input method",
            [](QPlainTextEdit &b) {
                QInputMethodEvent event;
                event.setCommitString(QStringLiteral("xy"));
                QApplication::sendEvent(&b, &event);
            }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        way.add(box);
        EXPECT_EQ(box.toPlainText(), letters(298) + QStringLiteral("bc"));
    }
    // Shortened, then lengthened back to the length given by another route.
    box.moveCursor(QTextCursor::End);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_Backspace);
    box.insertPlainText(QStringLiteral("xy"));
    EXPECT_EQ(box.toPlainText(), letters(298) + QStringLiteral("xy"));
    for (int i = 0; i < 20; ++i) {
        box.undo();
        EXPECT_LE(box.toPlainText().size(), 300) << "undoing never brings back what was refused";
    }
}

// Every way a user adds text to a full box, besides typing: each is refused whole.
TEST(TypingLimitTest, PastingDroppingAndInputMethodTextPastTheLimitAreRefused)
{
    struct Way {
        const char *name;
        std::function<void(QLineEdit &)> add;
    };
    const std::vector<Way> ways = {
        {"paste",
            [](QLineEdit &box) {
                QApplication::clipboard()->setText(QStringLiteral("enganxat"));
                box.paste();
            }},
        {"Ctrl+V",
            [](QLineEdit &box) {
                QApplication::clipboard()->setText(QStringLiteral("enganxat"));
                QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
            }},
        {"insert", [](QLineEdit &box) { box.insert(QStringLiteral("inserit")); }},
        {"input method",
            [](QLineEdit &box) {
                QInputMethodEvent event;
                event.setCommitString(QStringLiteral("dictat"));
                QApplication::sendEvent(&box, &event);
            }},
        {"drop",
            [](QLineEdit &box) {
                QMimeData data;
                data.setText(QStringLiteral("deixat anar"));
                const QPoint at = box.rect().center();
                QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(&box, &enter);
                QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(&box, &drop);
            }},
    };
    for (const Way &way : ways) {
        for (const QString &given : {letters(kLimit), letters(300)}) {
            SCOPED_TRACE(std::string(way.name) + ", " + std::to_string(given.size()) + " given");
            Box b(given);
            b.box.show();
            b.box.end(false);
            way.add(b.box);
            EXPECT_EQ(b.box.text(), given);
        }
        SCOPED_TRACE(std::string(way.name) + ", with room");
        Box b(QStringLiteral("curt"));
        b.box.show();
        b.box.end(false);
        way.add(b.box);
        EXPECT_GT(b.box.text().size(), 4) << "the way adds text to a box with room";
    }
}

// Qt's own maximum length cuts what a box is given: no window sets one but through limitTyping.
TEST(TypingLimitTest, NoBoxOfTheProgramSetsQtsMaximumLength)
{
    const QString own = QStringLiteral("platform/widgets/TypingLimit.cpp");
    QStringList setting;
    QDirIterator files(QStringLiteral(KELMO_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
        QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        if (file.readAll().contains("setMaxLength(") && !file.fileName().endsWith(own))
            setting << file.fileName();
    }
    EXPECT_EQ(setting, QStringList());
}

// A limited box, of either kind, that a test makes refuse an edit, and its twin that is never made
// it: each given a text, shown with the focus, then readied by `ready`.
struct RefusedAndTwin {
    RefusedAndTwin(bool plain, const QString &given, const std::function<void(LimitedBox &)> &ready)
    {
        for (int i = 0; i < 2; ++i) {
            QWidget &widget = plain ? static_cast<QWidget &>(text[i]) : line[i];
            plain ? limitTyping(text[i], kLimit) : limitTyping(line[i], kLimit);
            boxes.emplace_back(widget);
            boxes[i].give(given);
            widget.show();
            widget.setFocus();
            ready(boxes[i]);
        }
    }
    QPlainTextEdit text[2];
    QLineEdit line[2];
    std::vector<LimitedBox> boxes;
};

// Undo steps over a refused edit: after a refusal, the first Ctrl+Z goes where it goes in a box to
// which the refused edit was never made (back to the text before the last edit taken), and redo
// brings back what was taken, never what was refused; in a text box as in a one-line box, by keys
// joined into one step with the refused one or made apart, Qt warning of nothing.
TEST(TypingLimitTest, UndoAfterARefusedEditGoesBackToTheTextBeforeTheLastEditTaken)
{
    // Each case: the text given, the edits taken, and the edit refused after them.
    struct Case {
        const char *name;
        int given;
        std::function<void(const LimitedBox &)> taken;
        std::function<void(const LimitedBox &)> refused;
    };
    const auto typeAtTheEnd = [](const QString &keys) {
        return [keys](const LimitedBox &box) {
            box.place(box.length());
            QTest::keyClicks(&box.widget(), keys);
        };
    };
    const auto pasteAtTheEnd = [](int count) {
        return [count](const LimitedBox &box) {
            QApplication::clipboard()->setText(QString(count, u'p'));
            box.place(box.length());
            QTest::keyClick(&box.widget(), Qt::Key_V, Qt::ControlModifier);
        };
    };
    const std::vector<Case> cases = {
        {"a paste refused after keys taken", 200, typeAtTheEnd(QStringLiteral("bcd")), pasteAtTheEnd(100)},
        {"a key refused after keys taken, all typed in a row", 237, typeAtTheEnd(QStringLiteral("bcd")),
            typeAtTheEnd(QStringLiteral("e"))},
        {"a key refused after a paste taken", 230, pasteAtTheEnd(10), typeAtTheEnd(QStringLiteral("e"))},
        {"a key refused in the middle of a longer text given", 300,
            [](const LimitedBox &box) {
                box.place(box.length());
                QTest::keyClick(&box.widget(), Qt::Key_Backspace);
                QTest::keyClicks(&box.widget(), QStringLiteral("z"));
            },
            [](const LimitedBox &box) {
                box.place(100);
                QTest::keyClicks(&box.widget(), QStringLiteral("m"));
            }},
    };
    const kelmo::test::QtWarnings warnings;
    for (const Case &c : cases) {
        for (const bool plain : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (plain ? ", text box" : ", one-line box"));
            RefusedAndTwin twins(plain, letters(c.given), c.taken);
            std::vector<LimitedBox> &boxes = twins.boxes;
            const QString taken = boxes[0].shown();
            c.refused(boxes[0]);
            ASSERT_EQ(boxes[0].shown(), taken) << "refused";
            EXPECT_EQ(boxes[0].handedBack(), taken);
            QTest::keyClick(&boxes[0].widget(), Qt::Key_Z, Qt::ControlModifier);
            QTest::keyClick(&boxes[1].widget(), Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(boxes[0].shown(), boxes[1].shown()) << "the first undo";
            EXPECT_NE(boxes[0].shown(), taken) << "the first undo";
            EXPECT_EQ(boxes[0].handedBack(), boxes[0].shown());
            QTest::keyClick(&boxes[0].widget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(boxes[0].shown(), taken) << "redo";
            EXPECT_EQ(boxes[0].handedBack(), taken);
            QTest::keyClick(&boxes[0].widget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(boxes[0].shown(), taken) << "nothing refused to redo";
        }
    }
    QToolTip::hideText();
    EXPECT_EQ(warnings.given(), QStringList());
}

// The same whatever characters the text holds, those a text box hands out in a form of its own (a
// no-break space as a space, a line separator as a line feed) among them: the text given and the
// paste taken after it hold the character, the box is then full, and a key or a paste is refused.
TEST(TypingLimitTest, UndoAfterARefusalStepsBackWhateverCharactersTheTextHolds)
{
    const struct {
        const char *name;
        QChar held;
    } kHeld[] = {
        {"a no-break space", QChar(0x00a0)},
        {"a line separator", QChar(0x2028)},
        {"a tab", QChar(u'\t')},
        {"a combining mark", QChar(0x0301)},
    };
    const struct {
        const char *name;
        std::function<void(QWidget &)> make;
    } kRefused[] = {
        {"a key at the end", [](QWidget &box) { QTest::keyClicks(&box, QStringLiteral("e")); }},
        {"a key before the character",
            [](QWidget &box) {
                LimitedBox(box).place(50);
                QTest::keyClicks(&box, QStringLiteral("e"));
            }},
        {"a paste",
            [](QWidget &box) {
                QApplication::clipboard()->setText(QStringLiteral("qq"));
                QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
            }},
    };
    const kelmo::test::QtWarnings warnings;
    for (const auto &held : kHeld) {
        const QString given = letters(100) + held.held + letters(100);
        const QString pasted = letters(19, u'b') + held.held + letters(19, u'c');
        for (const auto &refused : kRefused) {
            for (const bool plain : {true, false}) {
                SCOPED_TRACE(std::string(held.name) + ", " + refused.name + (plain ? ", text box" : ", one-line box"));
                RefusedAndTwin twins(plain, given, [&pasted](LimitedBox &box) {
                    QApplication::clipboard()->setText(pasted);
                    box.place(box.length());
                    QTest::keyClick(&box.widget(), Qt::Key_V, Qt::ControlModifier);
                });
                std::vector<LimitedBox> &boxes = twins.boxes;
                const QString taken = boxes[0].shown();
                ASSERT_EQ(taken.size(), kLimit);
                refused.make(boxes[0].widget());
                ASSERT_EQ(boxes[0].shown(), taken) << "refused";
                QTest::keyClick(&boxes[0].widget(), Qt::Key_Z, Qt::ControlModifier);
                QTest::keyClick(&boxes[1].widget(), Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(boxes[0].shown(), boxes[1].shown()) << "the first undo";
                EXPECT_NE(boxes[0].shown(), taken) << "the first undo";
                EXPECT_EQ(boxes[0].handedBack(), boxes[1].handedBack()) << "the first undo";
            }
        }
    }
    QToolTip::hideText();
    EXPECT_EQ(warnings.given(), QStringList());
}

// Thousands of edits drawn at random, by every route, a good part of them refused, in a text box and
// in a one-line box, each now and then given another text: after each, what the box hands back is
// what it shows, never longer than the box takes.
TEST(TypingLimitTest, RandomEditsLeaveWhatABoxHandsBackAsItShows)
{
    const kelmo::test::QtWarnings warnings;
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "text box" : "one-line box");
        QPlainTextEdit text;
        QLineEdit line;
        QWidget &widget = plain ? static_cast<QWidget &>(text) : line;
        plain ? limitTyping(text, kLimit) : limitTyping(line, kLimit);
        const LimitedBox box(widget);
        widget.show();
        widget.setFocus();
        std::mt19937 draw(108);
        const auto below = [&draw](int count) { return int(draw() % unsigned(std::max(count, 1))); };
        const auto some = [&](int most) { return QString(1 + below(most), QChar(u'a' + below(26))); };
        int given = 0;
        const std::vector<std::function<void()>> edits = {
            [&] {
                box.place(below(box.length() + 1));
                QTest::keyClick(&widget, Qt::Key(Qt::Key_A + below(26)));
            },
            [&] {
                box.place(below(box.length() + 1));
                QTest::keyClick(&widget, Qt::Key_Backspace);
            },
            [&] {
                box.place(below(box.length() + 1));
                QTest::keyClick(&widget, Qt::Key_Delete);
            },
            [&] {
                const int from = below(box.length() + 1);
                box.select(from, below(box.length() - from + 1));
                QTest::keyClicks(&widget, some(12));
            },
            [&] {
                QApplication::clipboard()->setText(some(draw() % 4 == 0 ? 120 : 6));
                box.place(below(box.length() + 1));
                QTest::keyClick(&widget, Qt::Key_V, Qt::ControlModifier);
            },
            [&] {
                box.place(below(box.length() + 1));
                box.commitInputMethod(some(4));
            },
            [&] {
                box.place(below(box.length() + 1));
                box.drop(some(draw() % 3 == 0 ? 80 : 5));
            },
            [&] {
                const QString added = some(30);
                plain ? text.insertPlainText(added) : line.insert(added);
            },
            [&] { QTest::keyClick(&widget, Qt::Key_Z, Qt::ControlModifier); },
            [&] { QTest::keyClick(&widget, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); },
        };
        for (int n = 0; n < 3000; ++n) {
            if (n % 500 == 0) {
                given = std::vector<int> {0, 200, 240, 300}[size_t(n / 500) % 4];
                box.give(kelmo::test::digitText(given, n));
            }
            const int which = below(int(edits.size()));
            edits[size_t(which)]();
            const QString shown = box.shown();
            ASSERT_EQ(box.handedBack(), shown) << "edit " << n << ", kind " << which;
            ASSERT_LE(shown.size(), std::max(kLimit, given)) << "edit " << n << ", kind " << which;
        }
    }
    QToolTip::hideText();
    EXPECT_EQ(warnings.given(), QStringList());
}

} // namespace
