#include "SpatialRepresentationRows.h"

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
    const auto keptAside = [&](const MD_GeometricObjects &entry) {
        const int row = rowOf(*entry.geometricObjectType, types);
        return row < 0 || checkedRows.contains(row);
    };
    QList<std::shared_ptr<MD_GeometricObjects>> written;
    QList<int> placed;
    const auto place = [&](int row) {
        if (row < 0 || row >= types.Count() || placed.contains(row) || !checkedRows.contains(row))
            return;
        placed.append(row);
        auto entry = std::make_shared<MD_GeometricObjects>();
        entry->geometricObjectType = types.Item(row + 1);
        entry->geometricObjectCount = count(row);
        written.append(entry);
    };
    // What the collection held keeps its order, so that a list only looked at leaves it as it was.
    for (const auto &held : target.items()) {
        if (m_aside.contains(held)) {
            if (keptAside(*held))
                written.append(held);
        } else {
            place(rowOf(*held->geometricObjectType, types));
        }
    }
    for (const int row : checkedRows)
        place(row);
    for (const auto &entry : m_aside) {
        if (!written.contains(entry) && keptAside(*entry))
            written.append(entry);
    }
    target.RemoveAll();
    for (const auto &entry : std::as_const(written))
        target.Add(entry);
}

int GeometricObjectRows::rowOf(const isoCodeListElement &type, const isoCodeList &types)
{
    if (type.id == -1)
        return -1;
    for (int position = 1; position <= types.Count(); ++position) {
        if (types.Item(position)->id == type.id)
            return position - 1;
    }
    return -1;
}

} // namespace kelmo
