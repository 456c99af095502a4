/*
 * Gives access to nineteen projection parameters both by name and by position, so that the editor
 * and the catalogue can walk through them in a loop. Two tables indexed by position drive this:
 * one of pointers to the numeric members, one of column names. The zone, a whole number, and the
 * units, a text, are handled apart before the numeric table is used. Nothing here touches the
 * database; values go in and out as QVariant, with null for a parameter not given.
 */
#include "MD_ProjectionParameters.h"

#include "core/Readers.h"
#include "core/TypedText.h"
#include "platform/RuntimeError.h"

#include <array>

namespace kelmo {

using platform::RuntimeError;

namespace {

// These two positions hold nullptr in kRealFields, so every method that indexes that table must
// branch on them first.
constexpr int ZonePosition = 0;
constexpr int UnitsPosition = 7;
// The limits of a signed 16-bit number, although the field itself is a qint64.
constexpr qint64 ZoneMinimum = -32768;
constexpr qint64 ZoneMaximum = 32767;
constexpr long SubscriptOutOfRange = 9;

const QString kSource = QStringLiteral("MD_ProjectionParameters");

using RealField = std::optional<double> MD_ProjectionParameters::*;

// The numeric parameters by position; the zone and the units are not real numbers.
constexpr std::array<RealField, MD_ProjectionParameters::ParameterCount> kRealFields
    = {nullptr, &MD_ProjectionParameters::standardParallel1, &MD_ProjectionParameters::standardParallel2,
        &MD_ProjectionParameters::longitudeOfCentralMeridian, &MD_ProjectionParameters::latitudeOfProjectionOrigin,
        &MD_ProjectionParameters::falseEasting, &MD_ProjectionParameters::falseNorthing, nullptr,
        &MD_ProjectionParameters::scaleFactorAtEquator, &MD_ProjectionParameters::heightOfProspectivePointAboveSurface,
        &MD_ProjectionParameters::longitudeOfProjectionCenter, &MD_ProjectionParameters::latitudeOfProjectionCenter,
        &MD_ProjectionParameters::scaleFactorAtCenterLine, &MD_ProjectionParameters::straightVerticalLongitudeFromPole,
        &MD_ProjectionParameters::scaleFactorAtProjectionOrigin, &MD_ProjectionParameters::azimuthAngle,
        &MD_ProjectionParameters::azimuthMeasurePointLongitude, &MD_ProjectionParameters::azimuthLineLatitude,
        &MD_ProjectionParameters::azimuthLineLongitude};

// Entry n must name the column of entry n in kRealFields; inserting or swapping in one table alone
// would store values under the wrong column. The names are used as they stand in SQL, so their
// shortened or unusual spellings must match the catalogue. The OLA_ and OLP_ prefixes also matter,
// since MD_ReferenceSystem treats such columns as optional.
constexpr std::array<const char *, MD_ProjectionParameters::ParameterCount> kColumns
    = {"ZONE", "STANDARDPARALLEL1", "STANDARDPARALLEL2", "LONGITUDEOFCENTRALMERIDIAN", "LATITUDEOFPROJECTIONORIGIN",
        "FALSEEASTING", "FALSENORTHING", "FALSEEASTINGNORTHINGUNITS", "SCALEFACTORATEQUATOR",
        "HEIGHTOFPROSPECTIVEPOINTABOVES", "LONGITUDEOFPROJECTIONCENTER", "LATITUDEOFPROJECTIONCENTER",
        "SCALEFACTORATCENTERLINE", "STRAIGHTVERTICALLONGITUDEFROMP", "SCALEFACTORATPROJECTIONORIGIN",
        "OLA_AZIMUTHANGLE", "OLA_AZIMUTHMEASUREPOINTLONGITURE", "OLP_AZIMUTHLINELATITUDE", "OLP_AZIMUTHLINELONGITUDE"};

void checkPosition(int position)
{
    // The tables are indexed with operator[], which checks nothing, so each access by position
    // calls this first. Position 18 passes and 19 throws.
    if (position < 0 || position >= MD_ProjectionParameters::ParameterCount)
        throw RuntimeError(
            SubscriptOutOfRange, kSource, QStringLiteral("No projection parameter at position %1").arg(position));
}

} // namespace

bool MD_ProjectionParameters::inUse() const
{
    for (int position = 0; position < ParameterCount; ++position) {
        // Going through storedValue gives one meaning of "given" for all three kinds: a number 0
        // counts, an empty units text does not.
        if (!storedValue(position).isNull())
            return true;
    }
    return false;
}

bool MD_ProjectionParameters::setzone(const QString &str)
{
    std::optional<qint64> value;
    // An empty text parses without a value, so the second test is what refuses it. Parsing into a
    // local keeps the old zone on refusal, and means that a zone once set cannot be cleared
    // through this setter.
    if (!readers::typedInteger(str, ZoneMinimum, ZoneMaximum, value) || !value)
        return false;
    zone = value;
    return true;
}

bool MD_ProjectionParameters::setstandardParallel1(const QString &str)
{
    // The field itself is the output argument, so an empty text resets it. The other numeric
    // setters work the same way.
    return readers::typedReal(str, standardParallel1);
}

bool MD_ProjectionParameters::setstandardParallel2(const QString &str)
{
    return readers::typedReal(str, standardParallel2);
}

bool MD_ProjectionParameters::setlongitudeOfCentralMeridian(const QString &str)
{
    return readers::typedReal(str, longitudeOfCentralMeridian);
}

bool MD_ProjectionParameters::setlatitudeOfProjectionOrigin(const QString &str)
{
    return readers::typedReal(str, latitudeOfProjectionOrigin);
}

bool MD_ProjectionParameters::setfalseEasting(const QString &str)
{
    return readers::typedReal(str, falseEasting);
}

bool MD_ProjectionParameters::setfalseNorthing(const QString &str)
{
    return readers::typedReal(str, falseNorthing);
}

bool MD_ProjectionParameters::setfalseEastingNorthingUnits(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    // An empty optional means that the text was refused, which differs from an accepted empty
    // text; the old units then stay.
    if (!text)
        return false;
    falseEastingNorthingUnits = *text;
    return true;
}

bool MD_ProjectionParameters::setscaleFactorAtEquator(const QString &str)
{
    return readers::typedReal(str, scaleFactorAtEquator);
}

bool MD_ProjectionParameters::setheightOfProspectivePointAboveSurface(const QString &str)
{
    return readers::typedReal(str, heightOfProspectivePointAboveSurface);
}

bool MD_ProjectionParameters::setlongitudeOfProjectionCenter(const QString &str)
{
    return readers::typedReal(str, longitudeOfProjectionCenter);
}

bool MD_ProjectionParameters::setlatitudeOfProjectionCenter(const QString &str)
{
    return readers::typedReal(str, latitudeOfProjectionCenter);
}

bool MD_ProjectionParameters::setscaleFactorAtCenterLine(const QString &str)
{
    return readers::typedReal(str, scaleFactorAtCenterLine);
}

bool MD_ProjectionParameters::setstraightVerticalLongitudeFromPole(const QString &str)
{
    return readers::typedReal(str, straightVerticalLongitudeFromPole);
}

bool MD_ProjectionParameters::setscaleFactorAtProjectionOrigin(const QString &str)
{
    return readers::typedReal(str, scaleFactorAtProjectionOrigin);
}

bool MD_ProjectionParameters::setazimuthAngle(const QString &str)
{
    return readers::typedReal(str, azimuthAngle);
}

bool MD_ProjectionParameters::setazimuthMeasurePointLongitude(const QString &str)
{
    return readers::typedReal(str, azimuthMeasurePointLongitude);
}

bool MD_ProjectionParameters::setazimuthLineLatitude(const QString &str)
{
    return readers::typedReal(str, azimuthLineLatitude);
}

bool MD_ProjectionParameters::setazimuthLineLongitude(const QString &str)
{
    // This is the last numeric position, 18; setText reaches the same field through kRealFields.
    return readers::typedReal(str, azimuthLineLongitude);
}

QString MD_ProjectionParameters::getText(int position) const
{
    checkPosition(position);
    if (position == ZonePosition)
        return readers::userText(zone);
    if (position == UnitsPosition)
        return falseEastingNorthingUnits;
    // Positions 0 and 7 have already returned, so the member pointer is not null. Position 5, for
    // example, reads falseEasting.
    return readers::userText(this->*kRealFields[position]);
}

bool MD_ProjectionParameters::setText(int position, const QString &str)
{
    checkPosition(position);
    // The zone goes through its named setter, so the range and the refusal of an empty text hold
    // for access by position too.
    if (position == ZonePosition)
        return setzone(str);
    if (position == UnitsPosition)
        return setfalseEastingNorthingUnits(str);
    // The same reader as in the named setters, so both ways of setting a number accept the same
    // texts.
    return readers::typedReal(str, this->*kRealFields[position]);
}

QString MD_ProjectionParameters::columnName(int position)
{
    checkPosition(position);
    return QString::fromLatin1(kColumns[position]);
}

QVariant MD_ProjectionParameters::storedValue(int position) const
{
    checkPosition(position);
    if (position == ZonePosition)
        return zone ? QVariant(*zone) : QVariant();
    // An empty text is stored as null, so that clearing the units also clears the column.
    if (position == UnitsPosition)
        return falseEastingNorthingUnits.isEmpty() ? QVariant() : QVariant(falseEastingNorthingUnits);
    const std::optional<double> &value = this->*kRealFields[position];
    return value ? QVariant(*value) : QVariant();
}

void MD_ProjectionParameters::setStoredValue(int position, const QVariant &value)
{
    checkPosition(position);
    if (position == UnitsPosition) {
        falseEastingNorthingUnits = value.isNull() ? QString() : value.toString();
        return;
    }
    if (position != ZonePosition) {
        // The column name goes along with the value, so that the reader knows which column it is
        // converting.
        this->*kRealFields[position] = readers::storedReal(value, columnName(position));
        return;
    }
    // Only the zone is left here; a null value makes it not given, which setzone cannot do.
    zone = readers::storedInteger(value, columnName(position));
}

} // namespace kelmo
