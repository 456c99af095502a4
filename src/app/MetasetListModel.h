#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace kelmo {

class isoDatasetSummary;

// The rows of the metaset list: title, type, creation date and file identifier of each metaset,
// held as the texts the list shows. A model, so that the view draws only the rows on screen and a
// list of any length opens without a cost per row beyond its texts.
class MetasetListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Title, Type, Date, FileIdentifier, ColumnCount };
    // The item key of a row: its file identifier in decimal followed by "K".
    static constexpr int KeyRole = Qt::UserRole;

    struct Row {
        qint64 fileIdentifier = 0;
        std::array<QString, ColumnCount> cells;
    };

    explicit MetasetListModel(QObject *parent = nullptr);

    // The row of a summary: the type is datasetText for the scope code 5 and seriesText for any
    // other, an empty one included; a stored date "yyyy-mm-dd" shows as "yyyy/mm/dd".
    static Row rowOf(const isoDatasetSummary &summary, const QString &datasetText, const QString &seriesText);
    // "100001K" for 100001.
    static QString keyOf(qint64 fileIdentifier);
    // The leading decimal number of a key; 0 when it has none.
    static qint64 fileIdentifierOf(const QString &key);

    void setHeaders(const QStringList &headers);
    // Replaces every row, in the given order.
    void setRows(QList<Row> rows);
    const Row &row(int index) const { return m_rows[index]; }
    qint64 fileIdentifierAt(int index) const { return m_rows[index].fileIdentifier; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Orders the rows by the text of the column in the interface language's order (accents with
    // their letter, letter case ignored); rows of equal text keep their order. Selections follow
    // their rows.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QStringList m_headers;
    QList<Row> m_rows;
};

} // namespace kelmo
