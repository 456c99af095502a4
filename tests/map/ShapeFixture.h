#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPointF>
#include <QString>
#include <shapefil.h>
#include <vector>

namespace kelmo::test {

// One record of a fixture layer: its rings (a point is one ring of one vertex) and its texts.
struct Feature {
    std::vector<std::vector<QPointF>> rings;
    QString name;
    QString description;
};

struct LayerFiles {
    int shapeType = SHPT_POLYGON;
    // Field names as the table writes them; empty leaves the field out.
    const char *nameField = "NAME";
    const char *descriptionField = "DESCRIPTIO";
    // Written into the ".cpg" file; without one, the table's texts are written as ISO-8859-1.
    const char *codePage = "UTF-8";
};

inline Feature place(double x, double y, const QString &name, const QString &description = {})
{
    return {{{QPointF(x, y)}}, name, description};
}

inline Feature area(
    double left, double right, double bottom, double top, const QString &name, const QString &description = {})
{
    return {{{QPointF(left, bottom), QPointF(left, top), QPointF(right, top), QPointF(right, bottom),
                QPointF(left, bottom)}},
        name, description};
}

// Writes "<folder>/<name>.shp" with its ".shx", ".dbf" and, with a code page, ".cpg".
inline void writeLayer(
    const QString &folder, const QString &name, const std::vector<Feature> &features, const LayerFiles &files = {})
{
    QDir().mkpath(folder);
    const QByteArray base = QFile::encodeName(folder + QLatin1Char('/') + name);
    SHPHandle shp = SHPCreate(base.constData(), files.shapeType);
    DBFHandle dbf = files.codePage ? DBFCreateEx(base.constData(), files.codePage) : DBFCreate(base.constData());
    const bool utf8 = files.codePage != nullptr;
    const int nameIndex = files.nameField ? DBFAddField(dbf, files.nameField, FTString, 80, 0) : -1;
    const int descriptionIndex
        = files.descriptionField ? DBFAddField(dbf, files.descriptionField, FTString, 80, 0) : -1;
    for (const Feature &f : features) {
        std::vector<double> xs, ys;
        std::vector<int> starts;
        for (const auto &ring : f.rings) {
            starts.push_back(int(xs.size()));
            for (const QPointF &p : ring) {
                xs.push_back(p.x());
                ys.push_back(p.y());
            }
        }
        SHPObject *object = SHPCreateObject(files.shapeType, -1, int(starts.size()), starts.data(), nullptr,
            int(xs.size()), xs.data(), ys.data(), nullptr, nullptr);
        const int row = SHPWriteObject(shp, -1, object);
        SHPDestroyObject(object);
        const auto text = [&](const QString &t) { return utf8 ? t.toUtf8() : t.toLatin1(); };
        if (nameIndex >= 0)
            DBFWriteStringAttribute(dbf, row, nameIndex, text(f.name).constData());
        if (descriptionIndex >= 0)
            DBFWriteStringAttribute(dbf, row, descriptionIndex, text(f.description).constData());
        if (nameIndex < 0 && descriptionIndex < 0)
            DBFWriteNULLAttribute(dbf, row, DBFAddField(dbf, "ID", FTInteger, 5, 0));
    }
    SHPClose(shp);
    DBFClose(dbf);
}

} // namespace kelmo::test
