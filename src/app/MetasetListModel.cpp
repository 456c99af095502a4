#include "MetasetListModel.h"

#include "model/record/isoDatasetSummary.h"
#include "platform/NameOrder.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace kelmo {

MetasetListModel::MetasetListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

MetasetListModel::Row MetasetListModel::rowOf(
    const isoDatasetSummary &summary, const QString &datasetText, const QString &seriesText)
{
    Row row;
    row.fileIdentifier = summary.fileIdentifier;
    row.cells[Title] = summary.title;
    bool numeric = false;
    const int scope = summary.scopeCode.trimmed().toInt(&numeric);
    row.cells[Type] = numeric && scope == 5 ? datasetText : seriesText;
    // Dates are stored "yyyy-mm-dd", date-times with the time after it.
    const QString &stored = summary.data;
    const bool isoDate = stored.size() >= 10 && stored.at(4) == QLatin1Char('-') && stored.at(7) == QLatin1Char('-');
    row.cells[Date] = isoDate ? stored.left(10).replace(QLatin1Char('-'), QLatin1Char('/')) : stored;
    row.cells[FileIdentifier] = QString::number(summary.fileIdentifier);
    return row;
}

QString MetasetListModel::keyOf(qint64 fileIdentifier)
{
    return QString::number(fileIdentifier) + QLatin1Char('K');
}

qint64 MetasetListModel::fileIdentifierOf(const QString &key)
{
    qsizetype digits = 0;
    while (digits < key.size() && key.at(digits).isDigit())
        ++digits;
    return key.left(digits).toLongLong();
}

void MetasetListModel::setHeaders(const QStringList &headers)
{
    m_headers = headers;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void MetasetListModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int MetasetListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MetasetListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MetasetListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return row.cells[index.column()];
    case Qt::TextAlignmentRole:
        return index.column() == Title ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    case KeyRole:
        return keyOf(row.fileIdentifier);
    default:
        return {};
    }
}

QVariant MetasetListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_headers[section];
    if (role == Qt::TextAlignmentRole)
        return section == Title ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    return {};
}

void MetasetListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    // Each text gets its collation key once, rather than at every comparison; texts the collator
    // holds equal are ordered by their case-folded text, then keep their order.
    const QCollator &collator = platform::nameCollator();
    struct Key {
        QCollatorSortKey collated;
        QString folded;
    };
    std::vector<Key> keys;
    keys.reserve(m_rows.size());
    for (const Row &row : m_rows)
        keys.push_back({collator.sortKey(row.cells[column]), row.cells[column].toCaseFolded()});
    const auto ascending = [&](int a, int b) {
        const int byCollator = keys[a].collated.compare(keys[b].collated);
        return byCollator != 0 ? byCollator < 0 : keys[a].folded < keys[b].folded;
    };
    const auto precedes = [&](int a, int b) { return order == Qt::AscendingOrder ? ascending(a, b) : ascending(b, a); };
    std::vector<int> byText(m_rows.size());
    std::iota(byText.begin(), byText.end(), 0);
    std::stable_sort(byText.begin(), byText.end(), precedes);

    QList<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newPosition(m_rows.size());
    for (int i = 0; i < int(byText.size()); ++i) {
        sorted.append(std::move(m_rows[byText[i]]));
        newPosition[byText[i]] = i;
    }
    m_rows = std::move(sorted);

    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(newPosition[index.row()], index.column()));
    changePersistentIndexList(before, after);

    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace kelmo
