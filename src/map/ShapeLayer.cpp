/*
 * Reads a shapefile and its table into flat arrays, after which the files are closed and the layer
 * answers from memory. open runs readShapes first and readTable second, because the table is cut
 * or padded to the number of shapes read. All vertices lie in one array and all part starts in
 * another, and each record holds only indices into them. If either step fails, the half-filled
 * layer is dropped and the caller gets a null pointer.
 */
#include "ShapeLayer.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <shapefil.h>

namespace kelmo::map {

namespace {

// This and the two holders below close or free their handle on every way out, early returns
// included. A handle that failed to open is null and is left alone.
struct ShapeFile {
    SHPHandle handle;
    ~ShapeFile()
    {
        if (handle)
            SHPClose(handle);
    }
};

struct TableFile {
    DBFHandle handle;
    ~TableFile()
    {
        if (handle)
            DBFClose(handle);
    }
};

struct ShapeObject {
    SHPObject *object;
    ~ShapeObject()
    {
        if (object)
            SHPDestroyObject(object);
    }
};

ShapeKind kindOf(int shapeType)
{
    switch (shapeType) {
    case SHPT_POINT:
    case SHPT_POINTZ:
    case SHPT_POINTM:
    case SHPT_MULTIPOINT:
    case SHPT_MULTIPOINTZ:
    case SHPT_MULTIPOINTM:
        return ShapeKind::Point;
    case SHPT_ARC:
    case SHPT_ARCZ:
    case SHPT_ARCM:
        return ShapeKind::Line;
    case SHPT_POLYGON:
    case SHPT_POLYGONZ:
    case SHPT_POLYGONM:
        return ShapeKind::Polygon;
    default:
        return ShapeKind::Other;
    }
}

// The decoder of a table's texts: the code page its ".cpg" names (UTF-8 also by its Windows
// number), else ISO-8859-1, the usual encoding of shapefile tables written without one.
QStringDecoder decoderFor(const char *codePage)
{
    // Trimming removes the line end a ".cpg" file may carry, which would spoil the comparisons
    // below. A name starting with "LDID/" comes from the table's header, not from a ".cpg" file,
    // and is read as ISO-8859-1.
    const QByteArray name = QByteArray(codePage ? codePage : "").trimmed();
    if (name.isEmpty() || name.startsWith("LDID/"))
        return QStringDecoder(QStringDecoder::Latin1);
    if (name == "65001" || name.compare("UTF8", Qt::CaseInsensitive) == 0)
        return QStringDecoder(QStringDecoder::Utf8);
    QStringDecoder named(name.constData());
    // A code page Qt has no converter for falls back to ISO-8859-1, so the layer still opens.
    return named.isValid() ? std::move(named) : QStringDecoder(QStringDecoder::Latin1);
}

int fieldIndex(DBFHandle table, const char *wanted)
{
    const int fields = DBFGetFieldCount(table);
    for (int i = 0; i < fields; ++i) {
        // The extra byte leaves room for the terminating zero of the longest name.
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(table, i, name, nullptr, nullptr);
        if (qstricmp(name, wanted) == 0)
            return i;
    }
    return -1;
}

} // namespace

std::unique_ptr<ShapeLayer> ShapeLayer::open(const QString &folder, const QString &name)
{
    const QString base = folder + QLatin1Char('/') + name;
    if (!QFileInfo::exists(base + QStringLiteral(".shp")))
        return nullptr;
    auto layer = std::unique_ptr<ShapeLayer>(new ShapeLayer);
    layer->m_name = name;
    if (!layer->readShapes(base) || !layer->readTable(base))
        return nullptr;
    return layer;
}

bool ShapeLayer::readShapes(const QString &base)
{
    // The path goes in without an extension; the library adds those of the shape file and its
    // index.
    const ShapeFile file {SHPOpen(QFile::encodeName(base).constData(), "rb")};
    if (!file.handle)
        return false;
    int count = 0;
    SHPGetInfo(file.handle, &count, nullptr, nullptr, nullptr);
    m_records.reserve(size_t(count));
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const ShapeObject shape {SHPReadObject(file.handle, i)};
        // One unreadable record refuses the whole layer: skipping it would shift the later records
        // against their table rows.
        if (!shape.object)
            return false;
        const SHPObject &s = *shape.object;
        Record r;
        // A shape without vertices becomes Other, whatever its type, and so stays out of the
        // layer's extent. Its record is still added, to keep record i beside table row i.
        r.kind = s.nVertices > 0 ? kindOf(s.nSHPType) : ShapeKind::Other;
        r.extent = {s.dfXMin, s.dfXMax, s.dfYMin, s.dfYMax};
        r.firstPart = int(m_partStarts.size());
        const int base = int(m_vertices.size());
        if (r.kind == ShapeKind::Point || s.nParts == 0) {
            m_partStarts.push_back(base); // each point of a multipoint is drawn on its own
        } else {
            // Part starts in the file count from the shape's own first vertex, so they are moved
            // by the vertices already stored. With 100 stored, a shape of 9 vertices and parts at
            // 0 and 5 gets starts 100 and 105 and vertexEnd 109.
            for (int p = 0; p < s.nParts; ++p)
                m_partStarts.push_back(base + s.panPartStart[p]);
        }
        r.partCount = int(m_partStarts.size()) - r.firstPart;
        for (int v = 0; v < s.nVertices; ++v)
            m_vertices.emplace_back(s.padfX[v], s.padfY[v]);
        r.vertexEnd = int(m_vertices.size());
        if (r.kind != ShapeKind::Other) {
            // The first drawable record sets the extent; uniting it with the initial rectangle
            // could pull in a place no shape covers.
            m_extent = any ? m_extent.united(r.extent) : r.extent;
            any = true;
        }
        m_records.push_back(r);
    }
    return true;
}

bool ShapeLayer::readTable(const QString &base)
{
    const TableFile file {DBFOpen(QFile::encodeName(base).constData(), "rb")};
    if (!file.handle)
        return false;
    QStringDecoder decode = decoderFor(DBFGetCodePage(file.handle));
    // Rows beyond the last shape are ignored.
    const int rows = std::min(DBFGetRecordCount(file.handle), count());
    const auto readField = [&](const char *field, QStringList &into) {
        const int index = fieldIndex(file.handle, field);
        // The list stays empty when the field is missing, which is how hasField tells.
        if (index < 0)
            return;
        into.reserve(count());
        for (int row = 0; row < rows; ++row) {
            const char *value = DBFReadStringAttribute(file.handle, row, index);
            // The library reuses its buffer for the next value, so the bytes are copied before
            // decoding.
            into << QString(decode(QByteArray(value ? value : ""))).trimmed();
        }
        // A table shorter than the shapes is filled up with empty texts, so every record has an
        // entry.
        while (into.size() < count())
            into << QString();
    };
    readField("NAME", m_names);
    readField("DESCRIPTIO", m_descriptions);
    return true;
}

QString ShapeLayer::text(int index, Field field) const
{
    const QStringList &values = texts(field);
    return index >= 0 && index < values.size() ? values[index] : QString();
}

} // namespace kelmo::map
