/*
 * Holds the rules, storage and XML form of one bounding box, whose bounds may each be empty. One
 * table, kBounds, ties each bound's column, XML tag and member together, and loading, saving and
 * export loop over it. A box without bounds counts as absent: it passes validation and is neither
 * stored nor exported. Validation is separate from saving and export, which do not call it, so a
 * caller that wants only complete boxes must run Validar first. Inicialitzar must come before
 * loading, saving or a validation that reports.
 */
#include "EX_GeographicBoundingBox.h"

#include "IdentificationSupport.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"

namespace kelmo {

using namespace identification;

namespace {

// Named as the source of the RuntimeError that connectionOf throws when the box has no connection.
const char *const kEXGeographicBoundingBoxSource = "Kelmo.EX_GeographicBoundingBox";

// The pointer to member lets one loop reach a different bound on each pass, so a column and its
// tag cannot be paired with different members in Load, Gravar and fillXMLElement.
struct Bound {
    const char *column;
    const char *tag;
    std::optional<double> EX_GeographicBoundingBox::*field;
};

// In the order of the row and of the XML.
const Bound kBounds[] = {
    {"WESTBOUNDLONGITUDE", "westBoundLongitude", &EX_GeographicBoundingBox::westBoundLongitude},
    {"EASTBOUNDLONGITUDE", "eastBoundLongitude", &EX_GeographicBoundingBox::eastBoundLongitude},
    {"SOUTHBOUNDLATITUDE", "southBoundLatitude", &EX_GeographicBoundingBox::southBoundLatitude},
    {"NORTHBOUNDLATITUDE", "northBoundLatitude", &EX_GeographicBoundingBox::northBoundLatitude},
};

} // namespace

bool EX_GeographicBoundingBox::allBoundsGiven() const
{
    // Each test asks whether the optional holds a value, not whether the value differs from zero,
    // so a bound of 0 counts as given.
    return westBoundLongitude && eastBoundLongitude && southBoundLatitude && northBoundLatitude;
}

bool EX_GeographicBoundingBox::boundsInRange() const
{
    // An empty bound passes, so this check says nothing about completeness; Validar pairs it with
    // allBoundsGiven. The limits are inclusive: 180 and -180 pass as longitudes, 180.5 does not.
    const auto within = [](const std::optional<double> &value, double limit) {
        return !value || (*value >= -limit && *value <= limit);
    };
    return within(westBoundLongitude, 180) && within(eastBoundLongitude, 180) && within(southBoundLatitude, 90)
        && within(northBoundLatitude, 90);
}

bool EX_GeographicBoundingBox::inUse() const
{
    return westBoundLongitude || eastBoundLongitude || southBoundLatitude || northBoundLatitude;
}

// One box can be reported more than once, since a missing bound does not end the check. With west
// 10, east 5 and no south bound, the first report is for the missing bound and the second for the
// order, because the meridian exception needs all four bounds.
bool EX_GeographicBoundingBox::Validar() const
{
    if (!inUse())
        return true;
    const auto report = [this] {
        globals->Errors->generarErrorValidacio(QStringLiteral("EXTENT_1"), globals->CC->CT_IDENT_EXTENSION_BBOX, false);
    };
    bool result = true;
    if (!allBoundsGiven()) {
        report();
        result = false;
    }
    if (extentTypeCode != 0 && extentTypeCode != 1) {
        // Reported, so that the user learns why the box is refused.
        report();
        return false;
    }
    // A west bound east of the east bound is a box across the 180° meridian, valid with every bound
    // in range.
    const bool eastOfWest = !westBoundLongitude || !eastBoundLongitude || *eastBoundLongitude >= *westBoundLongitude
        || (allBoundsGiven() && boundsInRange());
    // Latitudes have no counterpart to the meridian exception: south 42 with north 40 fails even
    // when all bounds are in range. West 170 with east -170, in contrast, passes above once the
    // four bounds are given and in range.
    const bool northOfSouth = !southBoundLatitude || !northBoundLatitude || *northBoundLatitude >= *southBoundLatitude;
    if (!eastOfWest || !northOfSouth) {
        report();
        result = false;
    }
    return result;
}

void EX_GeographicBoundingBox::Load(qint64 ident)
{
    platform::Cursor row = connectionOf(globals, kEXGeographicBoundingBoxSource)
                               .query(QStringLiteral("SELECT * FROM EX_GEOGRAPHICBOUNDINGBOX WHERE ID = ?"), {ident});
    if (!row.next())
        return;
    id = ident;
    // A bound stored as empty replaces any value the object held, so a reused box keeps nothing
    // from an earlier row.
    for (const Bound &bound : kBounds)
        this->*bound.field = readers::storedReal(row.value(QString::fromLatin1(bound.column)));
    extentTypeCode = qint16(readers::storedInteger(row.value(QStringLiteral("EXTENTTYPECODE"))).value_or(0));
}

void EX_GeographicBoundingBox::Gravar(qint64 ID_FK)
{
    if (!inUse())
        return;
    platform::Database &db = connectionOf(globals, kEXGeographicBoundingBoxSource);
    // The identifier is replaced on every save, so saving the same box twice gives two rows unless
    // the stored ones are deleted in between.
    id = globals->SelectMax(QStringLiteral("ID"), QString::fromLatin1(Table));
    RvSqlBuilder builder;
    builder.SetTable(QString::fromLatin1(Table));
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("DATAIDENT_ID"), ID_FK);
    for (const Bound &bound : kBounds)
        builder.AddColumn(QString::fromLatin1(bound.column), readers::boundValue(this->*bound.field));
    builder.AddColumn(QStringLiteral("EXTENTTYPECODE"), extentTypeCode);
    builder.execute(db);
}

void EX_GeographicBoundingBox::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement outer = xml::newElement(pare, tagName);
    platform::XmlElement box = xml::addEmptyElement(outer, QStringLiteral("EX_GeographicBoundingBox"));
    for (const Bound &bound : kBounds) {
        const std::optional<double> &value = this->*bound.field;
        // A box with only some bounds still gets four child elements; a bound not given becomes a
        // nil element instead of being left out.
        if (value)
            xml::addTypedValue(box, QString::fromLatin1(bound.tag), QStringLiteral("gco:Decimal"), boundText(*value));
        else
            addMissing(box, QString::fromLatin1(bound.tag));
    }
    xml::appendElement(pare, outer);
}

std::shared_ptr<EX_GeographicBoundingBox> EX_GeographicBoundingBox::Clone() const
{
    auto copy = std::make_shared<EX_GeographicBoundingBox>(*this);
    // The copy constructor also takes over the identifier, which belongs to the row of the
    // original.
    copy->id = 0;
    return copy;
}

// Since -0.0 compares equal to 0, the test catches both and passes on a plain 0.0; any other
// value, such as -2.5, goes through unchanged.
QString EX_GeographicBoundingBox::boundText(double value)
{
    // A bound of -0 is the meridian or the equator, as 0 is.
    return xml::numberText(value == 0 ? 0.0 : value);
}

// Only the text is judged here. How the bounds relate to each other is left to Validar, so they
// can be typed in any order.
bool EX_GeographicBoundingBox::setwestBoundLongitude(const QString &str)
{
    return readers::typedReal(str, westBoundLongitude);
}

bool EX_GeographicBoundingBox::seteastBoundLongitude(const QString &str)
{
    return readers::typedReal(str, eastBoundLongitude);
}

bool EX_GeographicBoundingBox::setsouthBoundLatitude(const QString &str)
{
    return readers::typedReal(str, southBoundLatitude);
}

bool EX_GeographicBoundingBox::setnorthBoundLatitude(const QString &str)
{
    return readers::typedReal(str, northBoundLatitude);
}

// A refused code leaves the old one in place. Load assigns the member directly, which is why
// Validar tests the code again.
bool EX_GeographicBoundingBox::setextentTypeCode(qint16 bol)
{
    if (bol != 0 && bol != 1)
        return false;
    extentTypeCode = bol;
    return true;
}

} // namespace kelmo
