/*
 * Records rows as paths of text steps, since model indexes do not outlive a refill that rebuilds
 * the rows. The constructor walks the window's views and line edits and keeps their state;
 * restore() walks the refilled models and matches the paths against them. Both directions get
 * their steps from stepOf, so a change to its format applies to recording and finding alike. The
 * object has to be made before the refill and restore() called after it.
 */
#include "ShownState.h"

#include "CheckList.h"
#include "platform/widgets/ChosenRow.h"

#include <QAbstractItemView>
#include <QHash>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeView>
#include <functional>

namespace kelmo::fields {

namespace {

// The one step of a row's identity at its own level: a check list's row by its key or value, any
// other by its text after how many earlier siblings have that text. `seen` counts the texts of the
// siblings walked so far, in row order.
QString stepOf(const QAbstractItemView &view, const QModelIndex &index, QHash<QString, int> &seen)
{
    if (const auto *checks = qobject_cast<const CheckList *>(&view); checks && !index.parent().isValid()) {
        // A key or value of 0 counts as absent, so such a row falls through to the next kind of
        // step. The letters k, v and t keep a key 5, a value 5 and a text "5" apart.
        if (const qint64 key = checks->rowKey(index.row()); key != 0)
            return QStringLiteral("k") + QString::number(key);
        if (const quint32 value = checks->rowValue(index.row()); value != 0)
            return QStringLiteral("v") + QString::number(value);
    }
    const QString text = index.data().toString();
    // The second sibling reading "Road" becomes "t1:Road"; the first is "t0:Road".
    return QStringLiteral("t%1:").arg(seen[text]++) + text;
}

QStringList identityOf(const QAbstractItemView &view, const QModelIndex &index)
{
    QStringList steps;
    for (QModelIndex at = index; at.isValid(); at = at.parent()) {
        QHash<QString, int> seen;
        QString step;
        // Starts at row 0 because `seen` must count the earlier siblings; the step left after the
        // last pass is the row's own.
        for (int row = 0; row <= at.row(); ++row)
            step = stepOf(view, at.siblingAtRow(row), seen);
        steps.prepend(step);
    }
    return steps;
}

// Descends one level per step and returns an invalid index as soon as a level has no match, or
// when the identity is empty.
QModelIndex find(const QAbstractItemView &view, const QStringList &identity)
{
    const QAbstractItemModel *model = view.model();
    QModelIndex parent;
    for (const QString &step : identity) {
        QHash<QString, int> seen;
        QModelIndex found;
        for (int row = 0; row < model->rowCount(parent) && !found.isValid(); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (stepOf(view, index, seen) == step)
                found = index;
        }
        if (!found.isValid())
            return {};
        parent = found;
    }
    return parent;
}

// Calls visit for every row that has rows under it, with its identity.
void walkBranches(const QAbstractItemView &view, const QModelIndex &parent, const QStringList &above,
    const std::function<void(const QModelIndex &, const QStringList &)> &visit)
{
    const QAbstractItemModel *model = view.model();
    QHash<QString, int> seen;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const QStringList identity = above + QStringList {stepOf(view, index, seen)};
        // Tested only after stepOf has run: a leaf "A" before a branch "A" must still be counted,
        // or the branch would get "t0:A" here and "t1:A" in identityOf.
        if (model->rowCount(index) == 0)
            continue;
        visit(index, identity);
        walkBranches(view, index, identity, visit);
    }
}

} // namespace

ShownState::ShownState(QWidget &window, const QSet<QString> &skipped)
    : m_window(&window)
    , m_focus(window.focusWidget())
{
    for (QAbstractItemView *view : window.findChildren<QAbstractItemView *>()) {
        // The pop-up lists of combo boxes have no name of the window's.
        const QString name = view->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || skipped.contains(name) || !view->model())
            continue;
        View kept;
        kept.view = view;
        if (const QModelIndex chosen = platform::chosenIndex(*view); chosen.isValid())
            kept.chosen = identityOf(*view, chosen);
        if (const auto *tree = qobject_cast<const QTreeView *>(view)) {
            walkBranches(*view, {}, {}, [&](const QModelIndex &index, const QStringList &identity) {
                if (tree->isExpanded(index))
                    kept.expanded.append(identity);
            });
        }
        kept.horizontal = view->horizontalScrollBar()->value();
        kept.vertical = view->verticalScrollBar()->value();
        m_views.append(kept);
    }
    for (QLineEdit *box : window.findChildren<QLineEdit *>()) {
        Box kept {box, box->text(), box->cursorPosition()};
        if (box->hasSelectedText()) {
            kept.selectionStart = box->selectionStart();
            kept.selectionLength = box->selectionLength();
        }
        m_boxes.append(kept);
    }
}

// The order matters: branches, then the chosen row, then scrolling, then focus, then the text
// boxes.
void ShownState::restore()
{
    for (const View &kept : std::as_const(m_views)) {
        QAbstractItemView *view = kept.view;
        if (!view || !view->model())
            continue;
        if (auto *tree = qobject_cast<QTreeView *>(view)) {
            const QSet<QStringList> expanded(kept.expanded.cbegin(), kept.expanded.cend());
            walkBranches(*view, {}, {}, [&](const QModelIndex &index, const QStringList &identity) {
                // Also closes branches that were not recorded as open, including ones the refill
                // added.
                tree->setExpanded(index, expanded.contains(identity));
            });
        }
        const QModelIndex target = kept.chosen ? find(*view, *kept.chosen) : QModelIndex();
        if (auto *checks = qobject_cast<CheckList *>(view)) {
            const int row = target.isValid() ? target.row() : -1;
            // Left alone when the right row is already highlighted.
            if (checks->highlighted() != row)
                checks->setHighlighted(row);
        } else if (platform::chosenIndex(*view) != target) {
            if (target.isValid()) {
                view->setCurrentIndex(target);
            } else {
                // Clearing the selection leaves the current index in place, so that is reset
                // separately.
                view->selectionModel()->clearSelection();
                view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            }
        }
        // Laid out now, so that its scroll bars span its rows again before they are put back.
        view->doItemsLayout();
        // Comes after the choice, because making a row current can scroll the view to it.
        view->horizontalScrollBar()->setValue(kept.horizontal);
        view->verticalScrollBar()->setValue(kept.vertical);
    }
    // A disabled field cannot take focus, so cbGravar_Click enables its commands again before
    // calling restore().
    if (m_window && m_focus && m_window->isAncestorOf(m_focus) && m_focus->isVisible() && m_focus->isEnabled()
        && m_window->focusWidget() != m_focus)
        m_focus->setFocus(Qt::OtherFocusReason);
    // Done after the focus move, since a line edit that loses focus drops its selection.
    for (const Box &kept : std::as_const(m_boxes)) {
        QLineEdit *box = kept.box;
        if (!box || box->text() != kept.text)
            continue;
        // A start of -1 means nothing was selected. A negative length selects backwards: start 2,
        // length 4 and cursor 2 give setSelection(6, -4), which leaves the cursor at 2.
        if (kept.selectionStart < 0)
            box->setCursorPosition(kept.cursor);
        else if (kept.cursor == kept.selectionStart)
            box->setSelection(kept.selectionStart + kept.selectionLength, -kept.selectionLength);
        else
            box->setSelection(kept.selectionStart, kept.selectionLength);
    }
}

} // namespace kelmo::fields
