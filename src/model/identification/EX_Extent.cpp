/*
 * Holds the extent of a dataset: a description with language versions, a period and a vertical
 * range. Load and Gravar move it between the object and the EX_EXTENT table, with the language
 * versions filed under the table name, the row identifier and the column name. inUse gates both
 * storing and writing, and the XML comes out as children of the element the caller hands in.
 * Inicialitzar has to come first, as the database, the messages and the description depend on the
 * globals.
 */
#include "EX_Extent.h"

#include "EX_GeographicBoundingBoxC.h"
#include "IdentificationSupport.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/UnknownDate.h"
#include "core/xml.h"

namespace kelmo {

using namespace identification;

namespace {

const char *const kSource = "Kelmo.EX_Extent";
// Serves both as the column name and as the key of the language versions, so Load, Gravar and
// Borrar have to use the same text.
const QString kDescription = QStringLiteral("DESCRIPTION");

void addTimeInstant(const platform::XmlElement &period, const QString &tag, const QString &gmlId, const QDate &date)
{
    platform::XmlElement end = xml::addEmptyElement(period, tag);
    platform::XmlElement instant = xml::addEmptyElement(end, QStringLiteral("gml:TimeInstant"));
    xml::addAttribute(instant, QStringLiteral("gml:id"), gmlId);
    platform::XmlElement position = xml::addEmptyElement(instant, QStringLiteral("gml:timePosition"));
    // An instant is written even without a usable date. A valid date such as 1 March 2020 gives
    // the text "2020-03-01"; an invalid one, or the one that stands for unknown, gives an empty
    // position marked indeterminate.
    if (date.isValid() && !isUnknownDate(date))
        position.addText(date.toString(QStringLiteral("yyyy-MM-dd")));
    else
        xml::addAttribute(position, QStringLiteral("indeterminatePosition"), QStringLiteral("unknown"));
}

void addRealOrMissing(const platform::XmlElement &parent, const QString &tag, const std::optional<double> &value)
{
    // This tests whether a value is present, not whether it is non-zero: a bound of 0 is written
    // as a number.
    if (value)
        xml::addReal(parent, tag, value);
    else
        addMissing(parent, tag);
}

} // namespace

EX_Extent::EX_Extent()
    : description(std::make_shared<isoVersioIdiomatica>())
{
}

void EX_Extent::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    description->Inicialitzar(var_globals);
}

bool EX_Extent::Validar() const
{
    // Without either bound there is no vertical range to check, even if units or an EPSG code are
    // filled in.
    if (!verticalExtent_minimum && !verticalExtent_maximum)
        return true;
    const QString &field = m_globals->CC->CT_IDENT_EXTENSION_VERTICAL_EXTENT;
    bool result = true;
    // One bound calls for the other and for the code. A minimum of 10 without a maximum raises
    // IDENTIFICATION_12 and not IDENTIFICATION_11, which needs both bounds.
    if (!verticalExtent_minimum || !verticalExtent_maximum || verticalExtent_epsgCode.trimmed().isEmpty()) {
        m_globals->Errors->generarErrorValidacio(QStringLiteral("IDENTIFICATION_12"), field, false);
        result = false;
    }
    // Equal bounds pass, so a range may be a single height. A minimum of 10 with a maximum of 5
    // fails here, in addition to a missing code above.
    if (verticalExtent_minimum && verticalExtent_maximum && *verticalExtent_minimum > *verticalExtent_maximum) {
        m_globals->Errors->generarErrorValidacio(QStringLiteral("IDENTIFICATION_11"), field, false);
        result = false;
    }
    return result;
}

void EX_Extent::Load(qint64 ident)
{
    platform::Cursor row
        = connectionOf(m_globals, kSource).query(QStringLiteral("SELECT * FROM EX_EXTENT WHERE ID = ?"), {ident});
    if (row.next()) {
        id = ident;
        // Goes through valueIfPresent, so the fields are asked for by name without requiring the
        // column in the result.
        const auto field = [&row](const char *column) { return row.valueIfPresent(QString::fromLatin1(column)); };
        description->setTXT(field("DESCRIPTION").toString());
        temporalExtent_begin = readers::storedDate(field("TE_BEGIN"));
        temporalExtent_end = readers::storedDate(field("TE_END"));
        // The column name has to match the spelling used in Gravar, since both address the same
        // column.
        verticalExtent_minimum = readers::storedReal(field("VE_MINUMUMVALUE"));
        verticalExtent_maximum = readers::storedReal(field("VE_MAXIMUMVALUE"));
        verticalExtent_units = field("VE_UNITOFMEASURE").toString();
        verticalExtent_epsgCode = field("VE_EPSG").toString();
    }
    description->LoadTXTIdiomes(QString::fromLatin1(Table), id, kDescription);
}

// Inserts a new row on each call that finds the extent in use, and never updates the old one; the
// object takes over the new identifier.
void EX_Extent::Gravar(qint64 ID_FK)
{
    // Language versions are stored only under the identifier of a stored extent.
    if (!inUse())
        return;
    platform::Database &db = connectionOf(m_globals, kSource);
    id = m_globals->SelectMax(QStringLiteral("ID"), QString::fromLatin1(Table));
    RvSqlBuilder builder;
    builder.SetTable(QString::fromLatin1(Table));
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("DATAIDENT_ID"), ID_FK);
    builder.AddColumn(kDescription, description->getTXT());
    builder.AddColumn(QStringLiteral("TE_BEGIN"), temporalExtent_begin);
    builder.AddColumn(QStringLiteral("TE_END"), temporalExtent_end);
    builder.AddColumn(QStringLiteral("VE_MINUMUMVALUE"), readers::boundValue(verticalExtent_minimum));
    builder.AddColumn(QStringLiteral("VE_MAXIMUMVALUE"), readers::boundValue(verticalExtent_maximum));
    builder.AddColumn(QStringLiteral("VE_UNITOFMEASURE"), verticalExtent_units);
    builder.AddColumn(QStringLiteral("VE_EPSG"), verticalExtent_epsgCode);
    builder.execute(db);
    // Has to follow the assignment of the new id, which ties the language versions to the inserted
    // row.
    description->GravarTXTIdiomes(QString::fromLatin1(Table), id, kDescription);
}

// Units and EPSG code do not count on their own, as they only qualify a bound. A bound of 0 does
// count, because the test is for presence.
bool EX_Extent::inUse() const
{
    return !description->getTXT().isEmpty() || verticalExtent_minimum || verticalExtent_maximum
        || temporalExtent_begin.isValid() || temporalExtent_end.isValid();
}

void EX_Extent::fillXMLElement(
    const platform::XmlElement &elem, const QString &tagName, const EX_GeographicBoundingBoxC &geoElem) const
{
    Q_UNUSED(tagName)
    if (!inUse())
        return;
    // Description, geographic, temporal and vertical elements follow the sequence of the EX_Extent
    // schema. The bounding boxes come from the caller and are written only when the extent itself
    // is in use.
    xml::addCharacterString(elem, QStringLiteral("description"), description->getTXTforXML());
    geoElem.fillXMLElement(elem, QStringLiteral("geographicElement"));
    // One valid date is enough for a period: with a begin and no end, addTemporalElement still
    // writes both instants and marks the end as unknown.
    if (temporalExtent_begin.isValid() || temporalExtent_end.isValid())
        addTemporalElement(elem);
    if (verticalExtent_minimum || verticalExtent_maximum)
        addVerticalElement(elem);
}

void EX_Extent::addTemporalElement(const platform::XmlElement &elem) const
{
    platform::XmlElement temporal = xml::addEmptyElement(elem, QStringLiteral("temporalElement"));
    platform::XmlElement extent = xml::addEmptyElement(temporal, QStringLiteral("EX_TemporalExtent"));
    platform::XmlElement inner = xml::addEmptyElement(extent, QStringLiteral("extent"));
    platform::XmlElement period = xml::addEmptyElement(inner, QStringLiteral("gml:TimePeriod"));
    // The period and its two instants need different gml:id values, since an XML ID may occur only
    // once in a document.
    xml::addAttribute(period, QStringLiteral("gml:id"), QStringLiteral("id001"));
    // A date not set is an unknown position, not a date.
    addTimeInstant(period, QStringLiteral("gml:begin"), QStringLiteral("id002"), temporalExtent_begin);
    addTimeInstant(period, QStringLiteral("gml:end"), QStringLiteral("id003"), temporalExtent_end);
}

void EX_Extent::addVerticalElement(const platform::XmlElement &elem) const
{
    platform::XmlElement vertical = xml::addEmptyElement(elem, QStringLiteral("verticalElement"));
    platform::XmlElement extent = xml::addEmptyElement(vertical, QStringLiteral("EX_VerticalExtent"));
    // When only one bound is set, the other element is still present and marked as missing.
    addRealOrMissing(extent, QStringLiteral("minimumValue"), verticalExtent_minimum);
    addRealOrMissing(extent, QStringLiteral("maximumValue"), verticalExtent_maximum);
    platform::XmlElement crsProperty = xml::addEmptyElement(extent, QStringLiteral("verticalCRS"));
    platform::XmlElement crs = xml::addEmptyElement(crsProperty, QStringLiteral("gml:VerticalCRS"));
    xml::addAttribute(crs, QStringLiteral("gml:id"), QStringLiteral("_"));
    // The code is appended to the prefix as typed, so "5773" gives "EPSG:5773". The element is
    // built with its text, then given its codeSpace, then attached.
    platform::XmlElement identifier
        = xml::newElement(crs, QStringLiteral("gml:identifier"), QStringLiteral("EPSG:") + verticalExtent_epsgCode);
    xml::addAttribute(identifier, QStringLiteral("codeSpace"), QStringLiteral("_"));
    xml::appendElement(crs, identifier);
    xml::addTextElement(crs, QStringLiteral("gml:scope"), QStringLiteral("not known"));
    xml::addEmptyElement(crs, QStringLiteral("gml:verticalCS"));
    xml::addEmptyElement(crs, QStringLiteral("gml:verticalDatum"));
}

// Removes the language versions filed under the current id; the EX_EXTENT row is not touched by
// this method.
void EX_Extent::Borrar()
{
    description->Borrar(QString::fromLatin1(Table), id, kDescription);
}

bool EX_Extent::setdescription(const QString &str)
{
    Q_UNUSED(str)
    return false;
}

// Reads one bound by itself and does not compare it with the other, so the two can be typed in
// either order; Validar checks the pair.
bool EX_Extent::setverticalExtent_minimum(const QString &str)
{
    return readers::typedReal(str, verticalExtent_minimum);
}

bool EX_Extent::setverticalExtent_maximum(const QString &str)
{
    return readers::typedReal(str, verticalExtent_maximum);
}

} // namespace kelmo
