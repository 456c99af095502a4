#pragma once

#include "MapGeometry.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kelmo::map {

// What a record's shape is, for drawing and for the place search.
enum class ShapeKind { Point, Line, Polygon, Other };

// One shapefile layer, read whole when it is opened: every shape's vertices and extent and the
// texts of its fields NAME and DESCRIPTIO (field names matched without regard to case), so that
// drawing and searching never go back to the files. Texts are decoded as the layer's ".cpg" file
// says, else as ISO-8859-1.
class ShapeLayer {
public:
    enum class Field { Name, Description };

    struct Record {
        ShapeKind kind = ShapeKind::Other;
        MapRect extent;
        // The record's parts: part p runs from vertex parts[firstPart + p] to the next part's
        // start, or to vertexEnd for the last one.
        int firstPart = 0;
        int partCount = 0;
        int vertexEnd = 0;
    };

    // The layer of file "<folder>/<name>.shp" with its ".dbf"; nothing when either is missing or
    // cannot be read.
    static std::unique_ptr<ShapeLayer> open(const QString &folder, const QString &name);

    const QString &name() const { return m_name; }
    int count() const { return int(m_records.size()); }
    const Record &record(int index) const { return m_records[size_t(index)]; }
    // The extent of every record; a layer without records has the null rectangle.
    const MapRect &fullExtent() const { return m_extent; }

    bool hasField(Field field) const { return !texts(field).isEmpty(); }
    // The text of a field of a record; empty when the layer lacks the field.
    QString text(int index, Field field) const;

    // The vertices of the part p of a record, as a start and a size into vertices().
    int partStart(const Record &r, int p) const { return m_partStarts[size_t(r.firstPart + p)]; }
    int partEnd(const Record &r, int p) const
    {
        return p + 1 < r.partCount ? m_partStarts[size_t(r.firstPart + p + 1)] : r.vertexEnd;
    }
    const std::vector<QPointF> &vertices() const { return m_vertices; }

private:
    const QStringList &texts(Field field) const { return field == Field::Name ? m_names : m_descriptions; }
    bool readShapes(const QString &base);
    bool readTable(const QString &base);

    QString m_name;
    std::vector<Record> m_records;
    std::vector<int> m_partStarts;
    std::vector<QPointF> m_vertices;
    MapRect m_extent;
    QStringList m_names;
    QStringList m_descriptions;
};

} // namespace kelmo::map
