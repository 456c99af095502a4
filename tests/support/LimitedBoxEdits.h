#pragma once

#include "platform/widgets/PlainTextKept.h"
#include "platform/widgets/TypingLimit.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QWidget>
#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace kelmo::test {

// The one-line boxes of a window that limit what the user makes of their text.
inline QList<QLineEdit *> limitedBoxesOf(const QWidget &window)
{
    QList<QLineEdit *> boxes;
    for (QLineEdit *box : window.findChildren<QLineEdit *>()) {
        if (platform::typingLimit(*box) > 0)
            boxes << box;
    }
    return boxes;
}

// What every limited one-line box takes, given a value of 300 characters: a word typed over longer, a
// character cut and pasted back, Backspace then a character, each exactly as typed, and typing up to
// the length given, never past it; given a value of 200, typing up to the limit. Digits, which every
// box takes, those with a key filter for numbers included. Empty when all went as it should; else
// what went otherwise.
// A key pressed and released in a box, as the user types it.
inline void press(QWidget &box, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&box, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(&box, &up);
}

inline void typeDigits(QWidget &box, const QString &digits)
{
    for (const QChar digit : digits)
        press(box, Qt::Key_0 + digit.digitValue(), Qt::NoModifier, QString(digit));
}

inline QString editsOfALongValue(QLineEdit &box)
{
    QString value;
    for (int n = 0; value.size() < 300; ++n)
        value += QStringLiteral("%1 ").arg(n * 7919 % 100000000, 8, 10, QLatin1Char('0'));
    value.truncate(300);
    QStringList wrong;
    const auto expect = [&](const char *step, const QString &expected) {
        if (box.text() != expected)
            wrong << QStringLiteral("%1: %2 characters, %3 expected").arg(QLatin1String(step)).arg(box.text().size()).arg(expected.size());
    };
    box.setFocus();
    box.setText(value);
    QString expected = value;
    // A word of 8 typed over by 5, then another by 9.
    box.setSelection(0, 8);
    typeDigits(box, QStringLiteral("12345"));
    expected.replace(0, 8, QStringLiteral("12345"));
    box.setSelection(15, 8);
    typeDigits(box, QStringLiteral("123456789"));
    expected.replace(15, 8, QStringLiteral("123456789"));
    expect("words typed over", expected);
    box.setSelection(20, 1);
    press(box, Qt::Key_X, Qt::ControlModifier);
    press(box, Qt::Key_V, Qt::ControlModifier);
    expect("a character cut and pasted back", expected);
    box.setCursorPosition(30);
    press(box, Qt::Key_Backspace);
    typeDigits(box, QStringLiteral("5"));
    expected.replace(29, 1, QStringLiteral("5"));
    expect("Backspace and a character", expected);
    box.end(false);
    typeDigits(box, QStringLiteral("123456"));
    expected += QStringLiteral("12");
    expect("typed to the length given and past it", expected);
    box.setText(value.left(200));
    box.end(false);
    typeDigits(box, QString(45, u'7'));
    expect("a shorter value typed to the limit and past it", value.left(200) + QString(40, u'7'));
    return wrong.join(QStringLiteral("; "));
}

// editsOfALongValue on every limited box of the window that the user can edit, a failure for each
// that went otherwise; how many boxes.
inline int editEveryLimitedBox(const QWidget &window)
{
    int boxes = 0;
    for (QLineEdit *box : limitedBoxesOf(window)) {
        if (!box->isVisible() || !box->isEnabled() || box->isReadOnly())
            continue;
        ++boxes;
        EXPECT_EQ(editsOfALongValue(*box), QString())
            << window.objectName().toStdString() << "." << box->objectName().toStdString();
    }
    return boxes;
}

// The warnings Qt gives while the object lives, kept (but the offscreen platform's own); those given
// before and after go where they went.
class QtWarnings {
public:
    QtWarnings()
    {
        current() = this;
        m_before = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            // The offscreen platform says what it cannot do with a window (raise it, say).
            if (type != QtDebugMsg && type != QtInfoMsg && current()
                && !text.startsWith(QLatin1String("This plugin does not support")))
                current()->m_given << text;
        });
    }
    ~QtWarnings()
    {
        qInstallMessageHandler(m_before);
        current() = nullptr;
    }
    QtWarnings(const QtWarnings &) = delete;
    QtWarnings &operator=(const QtWarnings &) = delete;

    const QStringList &given() const { return m_given; }

private:
    static QtWarnings *&current()
    {
        static QtWarnings *watching = nullptr;
        return watching;
    }

    QtMessageHandler m_before = nullptr;
    QStringList m_given;
};

// A box that limits what the user types, of either kind, as its owner uses it: given a text as its
// owner gives one, and read back as its owner reads it (a text box through textOf).
class LimitedBox {
public:
    explicit LimitedBox(QWidget &box)
        : m_line(qobject_cast<QLineEdit *>(&box))
        , m_plain(qobject_cast<QPlainTextEdit *>(&box))
    {
    }

    // Every box of the window that limits what the user types, of either kind.
    static std::vector<LimitedBox> of(const QWidget &window)
    {
        std::vector<LimitedBox> boxes;
        for (QWidget *widget : window.findChildren<QWidget *>()) {
            const LimitedBox box(*widget);
            if (box.limit() > 0)
                boxes.push_back(box);
        }
        return boxes;
    }

    int limit() const
    {
        return m_line ? platform::typingLimit(*m_line) : m_plain ? platform::typingLimit(*m_plain) : 0;
    }
    QWidget &widget() const { return m_line ? static_cast<QWidget &>(*m_line) : *m_plain; }
    bool editable() const
    {
        return widget().isVisible() && widget().isEnabled() && !(m_line ? m_line->isReadOnly() : m_plain->isReadOnly());
    }

    void give(const QString &text) const
    {
        if (m_line)
            m_line->setText(text);
        else
            platform::showText(*m_plain, text);
    }
    // What the box shows.
    QString shown() const { return m_line ? m_line->displayText() : m_plain->toPlainText(); }
    // What the box hands back to its owner.
    QString handedBack() const { return m_line ? m_line->text() : platform::textOf(*m_plain); }

    void place(int at) const
    {
        if (m_line) {
            m_line->setCursorPosition(at);
        } else {
            QTextCursor cursor = m_plain->textCursor();
            cursor.setPosition(at);
            m_plain->setTextCursor(cursor);
        }
    }
    void select(int from, int count) const
    {
        if (m_line) {
            m_line->setSelection(from, count);
        } else {
            QTextCursor cursor = m_plain->textCursor();
            cursor.setPosition(from);
            cursor.setPosition(from + count, QTextCursor::KeepAnchor);
            m_plain->setTextCursor(cursor);
        }
    }
    int length() const { return int(shown().size()); }

    // Text dropped at the box's cursor, as a drag from another program ends there.
    void drop(const QString &text) const
    {
        QWidget &target = m_line ? static_cast<QWidget &>(*m_line) : *m_plain->viewport();
        const QPoint at = widget().inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &drop);
    }

    void commitInputMethod(const QString &text) const
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(&widget(), &event);
    }

private:
    QLineEdit *m_line;
    QPlainTextEdit *m_plain;
};

// A text of digits and spaces of `length` characters, which every limited box takes (those with a key
// filter for numbers included), beginning with `mark` so that texts of different boxes differ.
inline QString digitText(int length, int mark = 0)
{
    QString text = QStringLiteral("%1 ").arg(mark);
    for (int n = 1; text.size() < length; ++n)
        text += QStringLiteral("%1 ").arg(n * 7919 % 100000000, 8, 10, QLatin1Char('0'));
    text.truncate(length);
    return text;
}

// An edit of the table, made where a user makes it.
struct BoxEdit {
    const char *name;
    std::function<void(const LimitedBox &)> make;
};

// Every route by which a user edits a limited box, each with what it adds refused where the box is
// full: a key in the middle and at the end, a word retyped, a paste short and past the limit,
// Backspace, a drop, an input-method commit, and undo and redo after a refused paste.
inline const std::vector<BoxEdit> &boxEdits()
{
    static const std::vector<BoxEdit> edits = {
        {"a key in the middle",
            [](const LimitedBox &box) {
                box.place(box.length() / 2);
                press(box.widget(), Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
            }},
        {"a key at the end",
            [](const LimitedBox &box) {
                box.place(box.length());
                press(box.widget(), Qt::Key_8, Qt::NoModifier, QStringLiteral("8"));
            }},
        {"a word retyped",
            [](const LimitedBox &box) {
                box.select(0, std::min(8, box.length()));
                typeDigits(box.widget(), QStringLiteral("123456789"));
            }},
        {"a short paste",
            [](const LimitedBox &box) {
                QApplication::clipboard()->setText(QStringLiteral("42"));
                box.place(box.length() / 3);
                press(box.widget(), Qt::Key_V, Qt::ControlModifier);
            }},
        {"a paste past the limit",
            [](const LimitedBox &box) {
                QApplication::clipboard()->setText(QString(box.limit(), u'3'));
                box.place(box.length());
                press(box.widget(), Qt::Key_V, Qt::ControlModifier);
            }},
        {"Backspace",
            [](const LimitedBox &box) {
                box.place(box.length());
                press(box.widget(), Qt::Key_Backspace);
            }},
        {"a drop",
            [](const LimitedBox &box) {
                box.place(box.length() / 4);
                box.drop(QStringLiteral("55555"));
            }},
        {"an input-method commit",
            [](const LimitedBox &box) {
                box.place(box.length());
                box.commitInputMethod(QStringLiteral("66"));
            }},
        {"undo after a refused paste",
            [](const LimitedBox &box) {
                QApplication::clipboard()->setText(QString(box.limit() + 1, u'9'));
                box.place(box.length());
                press(box.widget(), Qt::Key_V, Qt::ControlModifier);
                press(box.widget(), Qt::Key_Z, Qt::ControlModifier);
            }},
        {"redo after it",
            [](const LimitedBox &box) {
                press(box.widget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            }},
    };
    return edits;
}

// The lengths of the texts each box is given before the table of edits: empty, short of the limit,
// at it and past it.
inline const std::vector<int> &givenLengths()
{
    static const std::vector<int> lengths = {0, 200, 240, 300};
    return lengths;
}

// The table of edits made to the box after each text given: after every edit what the box hands back
// is what it shows, and Qt warned of nothing. Empty when all went as it should; else what went
// otherwise.
inline QString handsBackWhatItShows(const LimitedBox &box)
{
    QStringList wrong;
    const QtWarnings warnings;
    box.widget().setFocus();
    for (const int length : givenLengths()) {
        box.give(digitText(length));
        for (const BoxEdit &edit : boxEdits()) {
            edit.make(box);
            if (box.handedBack() != box.shown())
                wrong << QStringLiteral("%1 given, %2: %3 characters handed back, %4 shown")
                             .arg(length)
                             .arg(QLatin1String(edit.name))
                             .arg(box.handedBack().size())
                             .arg(box.shown().size());
        }
    }
    if (!warnings.given().isEmpty())
        wrong << QStringLiteral("Qt warned: ") + warnings.given().first();
    return wrong.join(QStringLiteral("; "));
}

} // namespace kelmo::test
