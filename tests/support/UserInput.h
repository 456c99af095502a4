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

// Clicks the empty part of a list or tree under its last row, as a user does to choose no row: the
// view is scrolled to its end and the click lands halfway between the last row and the bottom of
// the viewport. False, with no click, when the rows fill the view to its bottom.
inline bool clickUnderRows(QAbstractItemView &view, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    view.scrollToBottom();
    QModelIndex last = view.model()->index(view.model()->rowCount() - 1, 0);
    // The last row of a tree is the last of its open branches.
    while (last.isValid() && view.model()->rowCount(last) > 0
        && view.visualRect(view.model()->index(0, 0, last)).isValid())
        last = view.model()->index(view.model()->rowCount(last) - 1, 0, last);
    const int top = last.isValid() ? view.visualRect(last).bottom() + 1 : 0;
    const int bottom = view.viewport()->height() - 1;
    const QPoint under(view.viewport()->width() / 2, (top + bottom) / 2);
    if (top >= bottom - 1 || view.indexAt(under).isValid())
        return false;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, under);
    return true;
}

// A key pressed and released on a widget, as the keyboard sends it.
inline void pressKey(QWidget &widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&widget, key, modifiers);
}

} // namespace kelmo::test
