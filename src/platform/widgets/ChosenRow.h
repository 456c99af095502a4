#pragma once

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace kelmo::platform {

// The row a list, tree or table has chosen, the one its edit area shows and its commands act on:
// the current row while it is selected. A row whose highlight a Ctrl+click took off stays current
// but is chosen no longer. An invalid index when none is.
inline QModelIndex chosenIndex(const QAbstractItemView &view)
{
    const QModelIndex current = view.currentIndex();
    const QItemSelectionModel *selection = view.selectionModel();
    return current.isValid() && selection && selection->isSelected(current) ? current : QModelIndex();
}

// The chosen row among its siblings, -1 for none.
inline int chosenRow(const QAbstractItemView &view)
{
    const QModelIndex chosen = chosenIndex(view);
    return chosen.isValid() ? chosen.row() : -1;
}

} // namespace kelmo::platform
