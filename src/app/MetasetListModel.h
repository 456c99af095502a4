#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kelmo {

class isoDatasetSummary;
class isoDatasetSummaryCollection;

// The rows of the metaset list: title, type, creation date and file identifier of each metaset.
// The model shows the summaries of the list it is given without copying them: it keeps only the
// order of their positions, and makes a cell's text when the view draws it, so that a list of a
// million metasets is held once and the view pays only for the rows on screen.
class MetasetListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Title, Type, Date, FileIdentifier, ColumnCount };
    // The item key of a row: its file identifier in decimal followed by "K".
    static constexpr int KeyRole = Qt::UserRole;

    explicit MetasetListModel(QObject *parent = nullptr);

    // The text of a column for a summary: the type is the text of its hierarchy-level code in
    // levelTexts, empty when the level is not given (or is no code there); a stored date
    // "yyyy-mm-dd" shows as "yyyy/mm/dd".
    static QString cellOf(const isoDatasetSummary &summary, int column, const QHash<int, QString> &levelTexts);
    // "100001K" for 100001.
    static QString keyOf(qint64 fileIdentifier);
    // The leading decimal number of a key; 0 when it has none.
    static qint64 fileIdentifierOf(const QString &key);

    void setHeaders(const QStringList &headers);
    // The type shown for each hierarchy-level code.
    void setLevelTexts(const QHash<int, QString> &texts);
    // The types the rows show, each once.
    QSet<QString> typesShown() const;
    // Shows the summaries in their order, one row per metaset: a further summary of a file
    // identifier already shown is left out, and its file identifier answered. Rows that come
    // ordered by title are known to be so, and are not sorted again by title.
    QList<qint64> setSummaries(std::shared_ptr<const isoDatasetSummaryCollection> summaries);
    qint64 fileIdentifierAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Orders the rows by the text of the column in the interface language's order (accents with
    // their letter, letter case ignored); rows of equal text keep their order. Selections follow
    // their rows. Rows already in that order are left as they are.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    const isoDatasetSummary &summaryAt(int row) const;

    QStringList m_headers;
    QHash<int, QString> m_levelTexts;
    std::shared_ptr<const isoDatasetSummaryCollection> m_summaries;
    // The position in the summaries of each row, in the order shown.
    std::vector<int> m_rows;
    // The column and order the rows are in, when known; -1 for none.
    int m_sortedColumn = -1;
    Qt::SortOrder m_sortedOrder = Qt::AscendingOrder;
};

} // namespace kelmo
