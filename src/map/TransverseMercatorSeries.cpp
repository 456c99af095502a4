/*
 * Supplies the ellipsoid and zone figures that UTM conversions build on. Each function is a plain
 * calculation without state; only eccentricity can raise an error.
 */
#include "TransverseMercatorSeries.h"

#include "platform/RuntimeError.h"

#include <cmath>

namespace kelmo::utmseries {

double eccentricity(double inverseFlattening, const QString &source)
{
    const double r = inverseFlattening;
    if (r == 0)
        throw platform::RuntimeError(platform::ErrorNumber::DivisionByZero, source,
            QStringLiteral("Division by zero: the inverse flattening of the ellipsoid is 0"));
    const double squared = (2 * r - 1) / (r * r);
    // Written as a negation so that NaN is refused too. An r of 297 gives 593 / 88209, about
    // 0.00672; an r of 0.4 gives -1.25 and is refused.
    if (!(squared >= 0))
        throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument, source,
            QStringLiteral("Invalid procedure call or argument: the inverse flattening %1 gives no eccentricity")
                .arg(r));
    return std::sqrt(squared);
}

double centralMeridianDegrees(double zone)
{
    // Zones are 6 degrees wide from -180, and 3 reaches the middle: zone 31 gives 3.
    return (zone - 1) * 6 - 180 + 3;
}

double falseNorthing(bool north)
{
    return north ? 0 : SouthernFalseNorthing;
}

double meridianDistance(double a, double e, double p)
{
    const double e2 = e * e;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    // The result is in the unit of a, and negative for a southern p.
    return a
        * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * p - (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * p)
            + (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * p) - (35 * e6 / 3072) * std::sin(6 * p));
}

} // namespace kelmo::utmseries
