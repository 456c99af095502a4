#include "CheckList.h"

#include "platform/widgets/PlainTip.h"
#include "platform/widgets/WrappedRows.h"

#include <QScopedValueRollback>
#include <QSignalBlocker>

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
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_clearing && !m_highlighting)
            Q_EMIT rowHighlighted(row);
    });
}

void CheckList::clearRows()
{
    QScopedValueRollback clearing(m_clearing, true);
    const QSignalBlocker quiet(this);
    clear();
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
    Q_EMIT rowHighlighted(currentRow());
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
