#include "platform/widgets/TypingLimit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace kelmo::platform;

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

TEST(TypingLimitTest, ALongerTextGivenIsShownAndGivenBackWholeAndCanBeShortenedNeverLengthened)
{
    const QString given = letters(300) + QStringLiteral("fi");
    Box b(given);
    EXPECT_EQ(b.box.text(), given);
    EXPECT_EQ(typingLimit(b.box), kLimit);

    b.box.setFocus();
    b.box.end(false);
    QTest::keyClicks(&b.box, QStringLiteral("xyz"));
    EXPECT_EQ(b.box.text(), given) << "typing past the limit is refused";

    QTest::keyClick(&b.box, Qt::Key_Backspace);
    QTest::keyClick(&b.box, Qt::Key_Backspace);
    EXPECT_EQ(b.box.text(), letters(300));
    QTest::keyClicks(&b.box, QStringLiteral("x"));
    EXPECT_EQ(b.box.text(), letters(300)) << "a shortened text does not grow back past the limit";

    // A stretch selected and typed over by one character shortens it: taken.
    b.box.setSelection(0, 10);
    QTest::keyClicks(&b.box, QStringLiteral("B"));
    EXPECT_EQ(b.box.text(), QStringLiteral("B") + letters(290));

    // The user's own edits stepped back to the text given, and forth again.
    b.box.undo();
    b.box.undo();
    EXPECT_EQ(b.box.text(), given);
    b.box.redo();
    EXPECT_EQ(b.box.text(), letters(300));
    b.box.end(false);
    QTest::keyClicks(&b.box, QStringLiteral("x"));
    EXPECT_EQ(b.box.text(), letters(300)) << "no typing past the limit after an undo either";

    // Shortened to the limit, the box takes typing up to it again.
    b.box.setText(letters(kLimit - 2));
    b.box.end(false);
    QTest::keyClicks(&b.box, QStringLiteral("xyz"));
    EXPECT_EQ(b.box.text(), letters(kLimit - 2) + QStringLiteral("xy"));
    EXPECT_TRUE(b.box.hasAcceptableInput());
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

} // namespace
