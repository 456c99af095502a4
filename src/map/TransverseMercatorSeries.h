#pragma once

#include <QString>

// What the two UTM series groups share: the fixed values of the zone system, the ellipsoid's
// eccentricity and the meridian distance. The literal constants are those the converter window's
// figures were made with; they are kept rather than derived from pi.
namespace kelmo::utmseries {

constexpr double ScaleFactor = 0.9996;
constexpr double FalseEasting = 500000;
constexpr double SouthernFalseNorthing = 10000000;
constexpr double DegreesToRadians = 0.017453292519943278;
constexpr double RadiansToDegrees = 57.29577951308238;

// The first eccentricity from the inverse flattening r, e = sqrt((2r - 1) / r^2). An r of 0
// divides by zero and an r below 1/2 has no square root: both raise a RuntimeError to the caller
// (with source) instead of carrying NaN into every result.
double eccentricity(double inverseFlattening, const QString &source);

double centralMeridianDegrees(double zone);
double falseNorthing(bool north);

// The meridian distance from the equator to latitude p (radians) on the ellipsoid (a, e).
double meridianDistance(double a, double e, double p);

} // namespace kelmo::utmseries
