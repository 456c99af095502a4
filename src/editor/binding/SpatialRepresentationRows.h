#pragma once

#include "model/quality/MD_GeometricObjectsCollection.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <optional>

namespace kelmo {

class frm_MD_Metadata;
class isoCodeList;

// What the geometric-object type list of an editor holds beside its check marks: per row, the
// number of objects of the row's type (nothing: not given) and a refused text typed for it; and
// the stored entries that no row shows (a type the code list lacks, a type listed again), which
// the update keeps. Row r stands for element r + 1 of the type list; types are matched by id.
class GeometricObjectRows : public QObject {
public:
    // The editor's own, made on first use; it goes with the editor.
    static GeometricObjectRows &of(frm_MD_Metadata &editor);

    // rowCount rows, no number given, no entry kept aside.
    void reset(int rowCount);
    // Takes the numbers of the stored entries: the first entry of each type the list shows goes
    // to that type's row, every other entry is kept aside. Answers the rows that got an entry.
    QList<int> take(const MD_GeometricObjectsCollection &stored, const isoCodeList &types);

    int rowCount() const { return int(m_counts.size()); }
    std::optional<qint64> count(int row) const { return row >= 0 && row < rowCount() ? m_counts[row] : std::nullopt; }
    void setCount(int row, std::optional<qint64> count);
    // The text typed for the row that was not a number of objects, empty when the last one read.
    QString refused(int row) const { return m_refused.value(row); }
    void setRefused(int row, const QString &text);

    // Makes the collection one entry per checked row, with the row's type and number, and the
    // entries kept aside: those of a type no row shows always, those of a type listed again only
    // while the type's row is checked. What the collection held keeps its order; rows newly checked
    // follow in row order, then entries kept aside that it no longer held.
    void writeInto(
        MD_GeometricObjectsCollection &target, const QList<int> &checkedRows, const isoCodeList &types) const;

private:
    // The row of the list element whose id is the type's, -1 for none (or an unset type).
    static int rowOf(const isoCodeListElement &type, const isoCodeList &types);

    QList<std::optional<qint64>> m_counts;
    QHash<int, QString> m_refused;
    QList<std::shared_ptr<MD_GeometricObjects>> m_aside;
};

} // namespace kelmo
