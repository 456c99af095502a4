/*
 * Supplies the root namespaces and schema location of an exported document, and holds the comment
 * text shared by the whole program.
 */
#include "ExportSettings.h"

#include "core/RvCustomizer.h"

namespace kelmo {

namespace iso19139 {

QList<QPair<QString, QString>> rootNamespaces()
{
    return {{QString(), QString::fromLatin1(Gmd)}, {QStringLiteral("xsi"), QString::fromLatin1(Xsi)},
        {QStringLiteral("gco"), QString::fromLatin1(Gco)}, {QStringLiteral("gml"), QString::fromLatin1(Gml)},
        {QStringLiteral("gmd"), QString::fromLatin1(Gmd)}, {QStringLiteral("xlink"), QString::fromLatin1(Xlink)},
        {QStringLiteral("gts"), QString::fromLatin1(Gts)}};
}

QString schemaLocation()
{
    // xsi:schemaLocation is a blank-separated list of pairs, each namespace followed by its schema
    // file, so the order matters.
    const QString server = QString::fromLatin1(RvCustomizer::HolderAddress);
    return QStringList {QString::fromLatin1(Gco), server + QStringLiteral("/schema/gco/gco.xsd"),
        QString::fromLatin1(Gmd), server + QStringLiteral("/schema/gmd/gmd.xsd")}
        .join(QLatin1Char(' '));
}

} // namespace iso19139

QString &comentariXML()
{
    // One string for the process, created on the first call and empty until assigned through the
    // returned reference.
    static QString comment;
    return comment;
}

} // namespace kelmo
