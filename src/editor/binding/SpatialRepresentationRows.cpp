/*
 * Holds the counts of the geometric object types, one place per row, and writes them back as a
 * collection. take comes first: it sizes the rows and sets aside the stored entries that get no
 * row. setCount and setRefused then follow the typing, and writeInto joins the ticked rows with
 * the entries set aside. The object is a child of its editor, found by name.
 */
#include "SpatialRepresentationRows.h"

#include "core/TickedOrder.h"
#include "core/isoCodeList.h"
#include "editor/frm_MD_Metadata.h"

namespace kelmo {

namespace {

const QString kName = QStringLiteral("frm_MD_Metadata.geometricObjectRows");

} // namespace

GeometricObjectRows &GeometricObjectRows::of(frm_MD_Metadata &editor)
{
    if (auto *rows = editor.findChild<GeometricObjectRows *>(kName, Qt::FindDirectChildrenOnly))
        return *rows;
    auto *rows = new GeometricObjectRows;
    // The name is what the next call finds the object by; the parent deletes it with the editor.
    rows->setObjectName(kName);
    rows->setParent(&editor);
    return *rows;
}

void GeometricObjectRows::reset(int rowCount)
{
    m_counts = QList<std::optional<qint64>>(rowCount);
    m_refused.clear();
    m_aside.clear();
}

QList<int> GeometricObjectRows::take(const MD_GeometricObjectsCollection &stored, const isoCodeList &types)
{
    reset(types.Count());
    QList<int> shown;
    for (const auto &entry : stored.items()) {
        // For stored entries at row 2, row 2 again and an unknown type, row 2 takes the first
        // entry's count, the other two go aside and the answer is [2].
        const int row = rowOf(*entry->geometricObjectType, types);
        if (row < 0 || row >= rowCount() || shown.contains(row)) {
            m_aside.append(entry);
            continue;
        }
        shown.append(row);
        m_counts[row] = entry->geometricObjectCount;
    }
    return shown;
}

void GeometricObjectRows::setCount(int row, std::optional<qint64> count)
{
    if (row < 0 || row >= rowCount())
        return;
    m_counts[row] = count;
    m_refused.remove(row);
}

void GeometricObjectRows::setRefused(int row, const QString &text)
{
    if (row >= 0 && row < rowCount())
        m_refused.insert(row, text);
}

void GeometricObjectRows::writeInto(
    MD_GeometricObjectsCollection &target, const QList<int> &checkedRows, const isoCodeList &types) const
{
    // An entry set aside stays if its type has no row or its row is ticked, so unticking a type
    // drops its duplicates too.
    const auto keptAside = [&](const MD_GeometricObjects &entry) {
        const int row = rowOf(*entry.geometricObjectType, types);
        return row < 0 || checkedRows.contains(row);
    };
    // A row stands for itself; an entry kept aside for -1 less its place among them.
    const auto asideKey = [](qsizetype aside) { return -1 - int(aside); };
    QList<int> held;
    // The order held is read before RemoveAll empties the target. Entries set aside are recognised
    // by pointer, so a duplicate is not taken for its row.
    for (const auto &entry : target.items()) {
        if (const qsizetype aside = m_aside.indexOf(entry); aside >= 0)
            held.append(asideKey(aside));
        else if (const int row = rowOf(*entry->geometricObjectType, types); row >= 0)
            held.append(row);
    }
    QList<int> ticked;
    for (const int row : checkedRows) {
        if (row >= 0 && row < types.Count())
            ticked.append(row);
    }
    for (qsizetype aside = 0; aside < m_aside.size(); ++aside) {
        if (keptAside(*m_aside[aside]))
            ticked.append(asideKey(aside));
    }
    target.RemoveAll();
    for (const int key : heldThenNewlyTicked(held, ticked)) {
        if (key < 0) {
            // Undoes asideKey: place 0 has key -1 and place 1 key -2, so key -2 reads place 1.
            target.Add(m_aside[-1 - key]);
            continue;
        }
        auto entry = std::make_shared<MD_GeometricObjects>();
        entry->geometricObjectType = types.Item(key + 1);
        entry->geometricObjectCount = count(key);
        target.Add(entry);
    }
}

int GeometricObjectRows::rowOf(const isoCodeListElement &type, const isoCodeList &types)
{
    // An id of -1 matches nothing, even if the list has an element with it.
    if (type.id == -1)
        return -1;
    for (int position = 1; position <= types.Count(); ++position) {
        if (types.Item(position)->id == type.id)
            return position - 1;
    }
    return -1;
}

} // namespace kelmo
