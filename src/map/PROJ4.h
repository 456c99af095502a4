#pragma once

#include <QString>
#include <array>
#include <optional>

namespace kelmo {

// A point of the map: index 0 is x (easting or longitude), index 1 is y (northing or latitude).
using CoordinatePair = std::array<double, 2>;

// Single points between geographic WGS84 coordinates in decimal degrees and a projected system
// described by PROJ parameters. No state: each call opens its two systems in a library context of
// its own and releases them, and the context, before it returns or raises.
//
// A definition the library refuses raises RuntimeError ErrorProjection with the call's source and
// "Projection Error [n]: text", where n is one of the numbers -44 to -1 of GetErrorText. A failed
// transform raises nothing and leaves the result as it was (the library gives no number for it and
// there is no system error to report); FromGeographicCoords also shows a pop-up and logs it.
namespace PROJ4 {

constexpr long ErrorProjection = 16479;

// The projected definition, e.g. "+proj=utm +north +zone=31 +units=m +ellps=intl". Empty texts
// and zone 0 leave their pieces out; the projection piece is always there, even when empty.
QString projectedDefinition(
    const QString &projection, const QString &ellipsoid, const QString &datum, qint16 zone, bool north);

// The text of error numbers -44 to -1 and 0; "System Error #n" for any other number.
QString GetErrorText(long number);

// Mercator metres on WGS84 for the map scale. A latitude below -90 becomes -89.999, also in the
// caller's variable.
void Geo2Mercator(double &longitude, double &latitude, CoordinatePair &result);

// x and y of the projected system, as the library takes them, to longitude and latitude.
void ToGeographicCoords(const QString &projection, const QString &ellipsoid, const QString &datum, qint16 zone,
    bool north, double x, double y, std::optional<CoordinatePair> &result);

// Longitude and latitude to x and y of the projected system, as the library gives them. The input
// is first brought inside ±180 and ±90 (to ±179.99999 and ±89.99999), in the caller's variables.
void FromGeographicCoords(const QString &projection, const QString &ellipsoid, const QString &datum, qint16 zone,
    bool north, double &longitude, double &latitude, std::optional<CoordinatePair> &result);

} // namespace PROJ4
} // namespace kelmo
