/*
 * Converts stored values and typed text into optional numbers, where no value stays distinct from
 * 0. NULL, unreadable and non-finite input never comes out as a number.
 */
#include "DistributionSupport.h"

#include <cmath>

namespace kelmo::distribution {

std::optional<qint64> storedId(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const qlonglong id = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

std::optional<double> storedReal(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// Empty text clears the value and succeeds, while unreadable text fails and leaves the value as it
// was. "3,5" gives 3.5, but "1.234,5" becomes "1.234.5" and is refused.
bool readReal(const QString &text, std::optional<double> &value)
{
    QString normalised = text.trimmed();
    if (normalised.isEmpty()) {
        value.reset();
        return true;
    }
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // QString::toDouble reads the C locale's form only: "." as decimal sign, no group separators.
    const double number = normalised.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

} // namespace kelmo::distribution
