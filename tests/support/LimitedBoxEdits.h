#pragma once

#include "platform/widgets/TypingLimit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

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

} // namespace kelmo::test
