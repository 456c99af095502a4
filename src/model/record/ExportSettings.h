#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace kelmo {

// The namespaces of an exported document, all declared on its root so that every prefix a writer
// uses resolves: the gmd namespace as default and again as "gmd", and xsi, gco, gml, xlink and gts.
namespace iso19139 {
inline constexpr const char *Gmd = "http://www.isotc211.org/2005/gmd";
inline constexpr const char *Gco = "http://www.isotc211.org/2005/gco";
inline constexpr const char *Gml = "http://www.opengis.net/gml/3.2";
inline constexpr const char *Xsi = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char *Xlink = "http://www.w3.org/1999/xlink";
inline constexpr const char *Gts = "http://www.isotc211.org/2005/gts";

// (prefix, namespace) in the order of the root's declarations; the empty prefix is the default.
QList<QPair<QString, QString>> rootNamespaces();
// The xsi:schemaLocation of the root: the gco and gmd schemas on the organisation's server.
QString schemaLocation();
} // namespace iso19139

// The installation's comment, written into the first comment of every exported document; the
// application sets it at start-up from the user's setting Comentari_XML.
QString &comentariXML();

} // namespace kelmo
