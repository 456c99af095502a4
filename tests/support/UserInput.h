#pragma once

#include <QAbstractItemView>
#include <QTest>

namespace kelmo::test {

// Clicks a row of a list, tree or table as the user does: the row is scrolled into view, then the
// left button is pressed and released at the middle of its rectangle on the viewport.
inline void clickRow(
    QAbstractItemView &view, const QModelIndex &index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    view.scrollTo(index);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, view.visualRect(index).center());
}

inline void clickRow(QAbstractItemView &view, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    clickRow(view, view.model()->index(row, 0), modifiers);
}

// A key pressed and released on a widget, as the keyboard sends it.
inline void pressKey(QWidget &widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&widget, key, modifiers);
}

} // namespace kelmo::test
