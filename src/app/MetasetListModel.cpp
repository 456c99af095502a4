/*
 * Presents a shared collection of dataset summaries as a flat, read-only table that can be sorted
 * by any column. The summaries are never copied or reordered: m_rows maps each shown row to an
 * index in the collection, and loading, leaving out repeats and sorting change only that map. Cell
 * texts are not stored but made on demand by one function, which serves display, tooltips, sorting
 * and the list of types alike. The column and order last sorted by are remembered, so that a
 * repeated request costs nothing, and loading a new collection resets them.
 */
#include "MetasetListModel.h"

#include "model/record/isoDatasetSummaryCollection.h"
#include "platform/NameOrder.h"
#include "platform/widgets/PlainTip.h"

#include <QDate>
#include <QLocale>
#include <QSet>
#include <algorithm>

namespace kelmo {

MetasetListModel::MetasetListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

QString MetasetListModel::cellOf(const isoDatasetSummary &summary, int column, const QHash<int, QString> &levelTexts)
{
    switch (column) {
    case Title:
        return summary.title;
    case Type:
        return summary.levelText(levelTexts);
    case Date: {
        // Dates are stored "yyyy-mm-dd", date-times with the time after it; they are shown in the
        // interface language's short form, read when the cell is drawn, so that a language switch
        // shows them anew.
        const QString &stored = summary.data;
        // Only the first ten characters are parsed, so "2009-03-15T10:20:00" is shown as the day
        // 2009-03-15. A stored value that gives no full date, such as "2009", is shown as it
        // stands.
        const QDate date = QDate::fromString(stored.left(10), Qt::ISODate);
        return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : stored;
    }
    case FileIdentifier:
        return QString::number(summary.fileIdentifier);
    default:
        return {};
    }
}

// Identifier 42 gives "42K"; fileIdentifierOf() turns the key back into the number.
QString MetasetListModel::keyOf(qint64 fileIdentifier)
{
    return QString::number(fileIdentifier) + QLatin1Char('K');
}

qint64 MetasetListModel::fileIdentifierOf(const QString &key)
{
    // Reads up to the first character that is not a digit, so "42K" gives 42. A key without
    // leading digits, the empty one included, gives 0.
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

void MetasetListModel::setLevelTexts(const QHash<int, QString> &texts)
{
    m_levelTexts = texts;
    // With no rows the last index would be row -1, hence the check. Only the type column is made
    // from these texts.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, Type), index(rowCount() - 1, Type), {Qt::DisplayRole, Qt::ToolTipRole});
}

QList<qint64> MetasetListModel::setSummaries(std::shared_ptr<const isoDatasetSummaryCollection> summaries)
{
    beginResetModel();
    m_summaries = std::move(summaries);
    m_rows.clear();
    // No column counts as sorted, so the next sort() is not skipped as already done.
    m_sortedColumn = -1;
    QList<qint64> leftOut;
    if (m_summaries) {
        const QList<isoDatasetSummary> &items = m_summaries->items();
        m_rows.reserve(items.size());
        if (m_summaries->eachMetasetOnce()) {
            for (int i = 0; i < int(items.size()); ++i)
                m_rows.push_back(i);
        } else {
            // The first summary of an identifier keeps its row and later ones are returned to the
            // caller: identifiers 7, 9, 7 give rows 0 and 1, and 7 left out.
            QSet<qint64> listed;
            for (int i = 0; i < int(items.size()); ++i) {
                if (listed.contains(items[i].fileIdentifier)) {
                    leftOut.append(items[i].fileIdentifier);
                    continue;
                }
                listed.insert(items[i].fileIdentifier);
                m_rows.push_back(i);
            }
        }
        // A collection already in title order is recorded as such, which lets an ascending sort by
        // title return at once.
        if (m_summaries->byTitle()) {
            m_sortedColumn = Title;
            m_sortedOrder = Qt::AscendingOrder;
        }
    }
    endResetModel();
    return leftOut;
}

QSet<QString> MetasetListModel::typesShown() const
{
    // Collecting the distinct codes first means each text is made once per code, not once per row;
    // codes with the same text then merge into one entry.
    QSet<QString> codes;
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        codes.insert(summaryAt(int(row)).scopeCode);
    QSet<QString> types;
    isoDatasetSummary level;
    for (const QString &code : codes) {
        level.scopeCode = code;
        types.insert(cellOf(level, Type, m_levelTexts));
    }
    return types;
}

// The row must be below rowCount(); it is not checked here. A null collection leaves m_rows empty,
// so an existing row implies a collection.
const isoDatasetSummary &MetasetListModel::summaryAt(int row) const
{
    return m_summaries->items()[m_rows[std::size_t(row)]];
}

qint64 MetasetListModel::fileIdentifierAt(int row) const
{
    return summaryAt(row).fileIdentifier;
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
    // The last test covers a shared collection that has become shorter since the rows were built:
    // such a row reads as empty.
    if (!index.isValid() || index.row() >= rowCount() || m_rows[std::size_t(index.row())] >= m_summaries->Count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellOf(summaryAt(index.row()), index.column(), m_levelTexts);
    case Qt::ToolTipRole:
        return platform::plainTip(cellOf(summaryAt(index.row()), index.column(), m_levelTexts));
    case Qt::TextAlignmentRole:
        return index.column() == Title ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    // The key is the same for every column, so any cell of a row identifies its metaset.
    case KeyRole:
        return keyOf(summaryAt(index.row()).fileIdentifier);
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
    if (column < 0 || column >= ColumnCount || (column == m_sortedColumn && order == m_sortedOrder))
        return;
    // Views must hear of the change before m_rows moves, since they may create the persistent
    // indexes remapped below in answer to this signal.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    // Each text gets its collation key once, rather than at every comparison, and only for as
    // long as the sort lasts; texts the collator holds equal are ordered by their case-folded
    // text, then keep their order.
    const QCollator &collator = platform::nameCollator();
    struct Key {
        QCollatorSortKey collated;
        QString folded;
    };
    const std::size_t count = m_rows.size();
    // byText holds, for each new row, the old row that goes there, and newPosition is its inverse.
    // Titles C, A, B give byText 1, 2, 0 and newPosition 2, 0, 1.
    std::vector<int> byText(count);
    std::vector<int> newPosition(count);
    {
        std::vector<Key> keys;
        keys.reserve(count);
        for (std::size_t row = 0; row < count; ++row) {
            // Dates sort by their stored form, which orders them in time whatever the shown form.
            const QString text
                = column == Date ? summaryAt(int(row)).data : cellOf(summaryAt(int(row)), column, m_levelTexts);
            keys.push_back({collator.sortKey(text), text.toCaseFolded()});
        }
        const auto ascending = [&](int a, int b) {
            const int byCollator = keys[std::size_t(a)].collated.compare(keys[std::size_t(b)].collated);
            return byCollator != 0 ? byCollator < 0 : keys[std::size_t(a)].folded < keys[std::size_t(b)].folded;
        };
        for (std::size_t i = 0; i < count; ++i)
            byText[i] = int(i);
        // Descending order swaps the arguments instead of reversing the result, so that equal
        // texts keep their present order in both directions.
        if (order == Qt::AscendingOrder)
            std::stable_sort(byText.begin(), byText.end(), ascending);
        else
            std::stable_sort(byText.begin(), byText.end(), [&](int a, int b) { return ascending(b, a); });
    }

    std::vector<int> sorted(count);
    for (std::size_t i = 0; i < count; ++i) {
        sorted[i] = m_rows[std::size_t(byText[i])];
        newPosition[std::size_t(byText[i])] = int(i);
    }
    m_rows = std::move(sorted);
    m_sortedColumn = column;
    m_sortedOrder = order;

    // Selections and the current cell are held by persistent indexes, which must follow their
    // metaset: in the example above, one on old row 0 moves to row 2.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(newPosition[std::size_t(index.row())], index.column()));
    changePersistentIndexList(before, after);

    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace kelmo
