#pragma once

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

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

// Keeps the commands that act on a view's chosen row on exactly while the view is on and has a row
// chosen. It looks again at every change of the selection, the current row or the rows, and
// whenever the view is enabled or disabled; a command that other code turns on with no row chosen
// goes off again. The commands' enabled state is this object's: code that would hold them off
// turns the view off. Lives as a child of the view.
class ChosenRowCommands : public QObject {
public:
    ChosenRowCommands(QAbstractItemView &view, const QList<QWidget *> &commands)
        : QObject(&view)
        , m_view(&view)
    {
        for (QWidget *command : commands) {
            m_commands.append(command);
            command->installEventFilter(this);
        }
        view.installEventFilter(this);
        const auto follow = [this] { update(); };
        connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, this, follow);
        connect(view.selectionModel(), &QItemSelectionModel::currentChanged, this, follow);
        QAbstractItemModel *model = view.model();
        connect(model, &QAbstractItemModel::modelReset, this, follow);
        connect(model, &QAbstractItemModel::rowsInserted, this, follow);
        connect(model, &QAbstractItemModel::rowsRemoved, this, follow);
        connect(model, &QAbstractItemModel::layoutChanged, this, follow);
        update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange && !m_updating
            && (watched == m_view || static_cast<QWidget *>(watched)->isEnabled()))
            update();
        return false;
    }

private:
    void update()
    {
        // A view being destroyed deletes its model, which tells of its rows once more: by then the
        // view is a view no longer, and its commands go with it.
        const auto *view = qobject_cast<const QAbstractItemView *>(m_view);
        if (!view)
            return;
        const bool on = view->isEnabled() && chosenIndex(*view).isValid();
        m_updating = true;
        for (const QPointer<QWidget> &command : m_commands) {
            if (command)
                command->setEnabled(on);
        }
        m_updating = false;
    }

    // Known as an object only, so that it is asked what it still is while it is being destroyed.
    QObject *const m_view;
    QList<QPointer<QWidget>> m_commands;
    bool m_updating = false;
};

} // namespace kelmo::platform
