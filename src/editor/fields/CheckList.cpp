#include "CheckList.h"

#include "platform/widgets/ChosenRow.h"
#include "platform/widgets/PlainTip.h"
#include "platform/widgets/WrappedRows.h"

#include <QItemSelection>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <utility>

namespace kelmo::fields {

namespace {

// The mark a row had when the list last looked, so that a change of its text is not taken for a
// change of its mark.
constexpr int KnownMarkRole = Qt::UserRole + 1;
constexpr int ValueRole = Qt::UserRole;
constexpr int KeyRole = Qt::UserRole + 2;

} // namespace

CheckList::CheckList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The lists are narrow: a name longer than the list goes on over further lines of its row,
    // never cut short (its whole text also shows over the row).
    platform::wrapRows(this);
    connect(this, &QListWidget::itemChanged, this, &CheckList::onItemChanged);
    connect(this, &QListWidget::currentRowChanged, this, &CheckList::onCurrentChanged);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this](const QItemSelection &selected) { onSelectionChanged(selected); });
}

int CheckList::highlighted() const
{
    return platform::chosenRow(*this);
}

template<typename Handling> bool CheckList::settling(Handling handling)
{
    bool handled = false;
    {
        QScopedValueRollback depth(m_settling, m_settling + 1);
        handled = handling();
    }
    if (m_settling == 0 && std::exchange(m_changed, false))
        announceChange();
    return handled;
}

// Keys reach the list itself.
bool CheckList::event(QEvent *event)
{
    return settling([&] { return QListWidget::event(event); });
}

// The mouse reaches the viewport: a press makes its row current, then selects it.
bool CheckList::viewportEvent(QEvent *event)
{
    return settling([&] { return QListWidget::viewportEvent(event); });
}

void CheckList::onCurrentChanged()
{
    if (m_clearing || m_highlighting)
        return;
    if (m_settling > 0)
        m_changed = true;
    else
        announceChange();
}

// A selection that changes alone (a Ctrl+click, a selection cleared by code) is told when it
// changes the highlighted row. One that selects a row other than the current one is the first
// half of a move by code, whose change of current row follows and is told.
void CheckList::onSelectionChanged(const QItemSelection &selected)
{
    if (m_clearing || m_highlighting)
        return;
    if (m_settling > 0) {
        m_changed = true;
        return;
    }
    const QModelIndex current = currentIndex();
    for (const QModelIndex &index : selected.indexes()) {
        if (index != current)
            return;
    }
    announceChange();
}

// Tells a highlighted row other than the one last told: another row, none after a row (a row
// taken away under the highlight moves the current row to its neighbour unselected), or a row
// after none.
void CheckList::announceChange()
{
    const QModelIndex now = highlightedIndex();
    if (now.isValid() != m_announcedRow || now != m_announced)
        announce();
}

QModelIndex CheckList::highlightedIndex() const
{
    const int row = highlighted();
    return row < 0 ? QModelIndex() : model()->index(row, 0);
}

void CheckList::announce()
{
    m_announced = highlightedIndex();
    m_announcedRow = m_announced.isValid();
    m_toldRow = highlighted();
    Q_EMIT rowHighlighted(m_toldRow);
}

void CheckList::clearRows()
{
    QScopedValueRollback clearing(m_clearing, true);
    const QSignalBlocker quiet(this);
    clear();
    // An empty list has no row to tell; the one who fills it again highlights a row or not.
    m_announcedRow = false;
    m_toldRow = -1;
}

int CheckList::addRow(const QString &text, quint32 value)
{
    auto *item = new QListWidgetItem(text);
    item->setToolTip(platform::plainTip(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setData(ValueRole, value);
    item->setData(KnownMarkRole, false);
    {
        const QSignalBlocker quiet(this);
        item->setCheckState(Qt::Unchecked);
        addItem(item);
    }
    return count() - 1;
}

QString CheckList::rowText(int row) const
{
    const QListWidgetItem *item = this->item(row);
    return item ? item->text() : QString();
}

quint32 CheckList::rowValue(int row) const
{
    const QListWidgetItem *item = this->item(row);
    return item ? item->data(ValueRole).toUInt() : 0;
}

void CheckList::setRowValue(int row, quint32 value)
{
    if (QListWidgetItem *item = this->item(row))
        item->setData(ValueRole, value);
}

qint64 CheckList::rowKey(int row) const
{
    const QListWidgetItem *item = this->item(row);
    return item ? item->data(KeyRole).toLongLong() : 0;
}

void CheckList::setRowKey(int row, qint64 key)
{
    if (QListWidgetItem *item = this->item(row))
        item->setData(KeyRole, key);
}

bool CheckList::isRowSelected(int row) const
{
    const QListWidgetItem *item = this->item(row);
    return item && item->checkState() == Qt::Checked;
}

void CheckList::setRowSelected(int row, bool selected)
{
    QListWidgetItem *item = this->item(row);
    if (!item || isRowSelected(row) == selected)
        return;
    {
        const QSignalBlocker quiet(this);
        item->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
        item->setData(KnownMarkRole, selected);
    }
    viewport()->update();
    emitCheckChanged(row, selected);
}

QList<int> CheckList::selectedRows() const
{
    QList<int> rows;
    for (int row = 0; row < count(); ++row) {
        if (isRowSelected(row))
            rows.append(row);
    }
    return rows;
}

void CheckList::setHighlighted(int row)
{
    {
        QScopedValueRollback highlighting(m_highlighting, true);
        setCurrentRow(row);
    }
    announce();
}

void CheckList::onItemChanged(QListWidgetItem *item)
{
    const bool selected = item->checkState() == Qt::Checked;
    if (item->data(KnownMarkRole).toBool() == selected)
        return;
    {
        const QSignalBlocker quiet(this);
        item->setData(KnownMarkRole, selected);
    }
    emitCheckChanged(row(item), selected);
}

void CheckList::emitCheckChanged(int row, bool selected)
{
    if (m_inCheckChange)
        return;
    QScopedValueRollback answering(m_inCheckChange, true);
    Q_EMIT checkChanged(row, selected);
}

} // namespace kelmo::fields
