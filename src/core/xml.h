#pragma once

#include "platform/XmlDocument.h"

#include <QDate>
#include <QString>
#include <optional>

// The small helpers with which every model class appends itself to an ISO 19139 document: a
// property element named after the ISO attribute, holding one typed value element. The value
// helpers write nothing at all, not even the property element, for an empty value.
namespace kelmo::xml {

using Element = platform::XmlElement;

// The ISO 19139 units-of-measure dictionary that gco:UomLength values point to.
inline constexpr const char *UnitsDictionary
    = "http://schemas.opengis.net/iso/19139/20070417/resources/uom/gmxUom.xml#xpointer(//*[@gml:id='m'])";

// An element tagName in the parent's document, not attached; its text only when not empty.
Element newElement(const Element &parent, const QString &tagName, const QString &text = {});
void addTextElement(const Element &parent, const QString &tagName, const QString &value);
Element addEmptyElement(const Element &parent, const QString &tagName);
void addAttribute(Element element, const QString &name, const QString &value);
void appendElement(Element parent, const Element &child);

void addCharacterString(const Element &parent, const QString &tagName, const QString &text);
void addRecord(const Element &parent, const QString &tagName, const QString &text);
void addRecordType(const Element &parent, const QString &tagName, const QString &text);
// The link written as uriReference gives it, so that the schemas' xs:anyURI takes it.
void addURL(const Element &parent, const QString &tagName, const QString &text);
// "yyyy-mm-dd"; nothing for an invalid date. The unknown date (unknownDate()) is written as the
// element alone with gco:nilReason "unknown", so that no reader takes it for a fact.
void addDate(const Element &parent, const QString &tagName, const QDate &date);
// "yyyy-mm-ddT00:00:00-00:00"; nothing for an invalid date; the unknown date as addDate writes it.
void addDateTime(const Element &parent, const QString &tagName, const QDate &date);
// The number written from its value with "." as decimal sign; nothing when not given.
void addReal(const Element &parent, const QString &tagName, std::optional<double> value);
// Always written: "true" for 1, "false" for any other value.
void addBoolean(const Element &parent, const QString &tagName, int value);
void addTypedValue(const Element &parent, const QString &tagName, const QString &innerTag, const QString &text);
void addUomLength(const Element &parent, const QString &tagName, const QString &text);
void addRSIdentifier(const Element &parent, const QString &tagName, const QString &code);
void addLocalName(const Element &parent, const QString &tagName, const QString &text);

// The address of a link as people write it, the one rule of both the imports and the export:
// without the blanks at either end and without the old wrapper "<URL:...>" that some records put
// around it, whole or in part ("<...>", "URL:...", a bracket lost at either end). Empty when the
// link gives no address ("<URL:>", "<>"): such a link is no link.
QString linkAddress(const QString &link);
// The address (linkAddress) as a URI reference that the schemas' xs:anyURI takes: every character
// that cannot stand in one is percent-encoded from its UTF-8 bytes (blanks, quotes, angle
// brackets, braces, backslashes, controls, letters beyond ASCII), as are a "%" that begins no
// escape, a "#" after the first, brackets outside the host and a colon in a first segment that
// names no scheme. In the authority, an "@" of the user part, a bracket of no whole host address
// and the colons of a port that is not a run of digits ("localhost:port") are encoded too, and the
// colon of an empty port is left out. The characters that can stand in one, escapes included, are
// kept. A link that a reader would still refuse (a port beyond what it can hold) is written with
// everything but unreserved characters and slashes percent-encoded.
QString uriReference(const QString &link);
// A unit of measure as the schemas' unit identifier (gml:UomIdentifier) takes it: as written,
// without blanks at either end, when it is a symbol ("m", "%") or a URI; otherwise with the blanks,
// colons, tabs, line ends and "%" percent-encoded ("m a.s.l." as "m%20a.s.l."), so that the unit
// reads back whole. Empty for a unit of blanks, which no identifier can stand for.
QString unitIdentifier(const QString &unit);

// The text of an XML number: shortest round-trip form, "." as decimal sign, no group separators.
QString numberText(double value);

} // namespace kelmo::xml
