/*
 * Converts numbers between typed text, stored column values and displayed text. readSmallInteger
 * builds on readInteger and that on readReal, so blank text and the decimal sign are handled in
 * one place, and the outer readers add rounding, a range or a default. Each reader assigns its
 * result only after its checks have passed.
 */
#include "NumberInput.h"

#include "platform/RuntimeError.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace kelmo::numberInput {

bool readReal(const QString &text, std::optional<double> &value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        value.reset();
        return true;
    }
    QString normalised = trimmed;
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = normalised.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

bool readInteger(const QString &text, qint64 minimum, qint64 maximum, std::optional<qint64> &value)
{
    std::optional<double> number;
    if (!readReal(text, number))
        return false;
    if (!number) {
        value.reset();
        return true;
    }
    // The default rounding mode takes a half to the even neighbour.
    const double rounded = std::nearbyint(*number);
    // The range applies to the rounded number: with a maximum of 32767, 32767.4 is taken as 32767,
    // but 32767.5 rounds to 32768 and is refused.
    if (rounded < double(minimum) || rounded > double(maximum))
        return false;
    value = qint64(rounded);
    return true;
}

bool readSmallInteger(const QString &text, qint16 &value)
{
    std::optional<qint64> number;
    if (!readInteger(text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), number))
        return false;
    value = number ? qint16(*number) : qint16(0);
    return true;
}

std::optional<double> storedReal(const QVariant &value, const QString &column)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        throw platform::RuntimeError(13, QStringLiteral("Kelmo.numberInput"),
            QStringLiteral("The column %1 holds '%2', which is not a number").arg(column, value.toString()));
    return number;
}

QString userText(std::optional<double> value)
{
    if (!value)
        return {};
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double magnitude = std::fabs(*value);
    // Fixed notation keeps 500000 from becoming 5E+05; only the extremes take an exponent.
    const bool fixed = magnitude == 0.0 || (magnitude >= 1e-5 && magnitude < 1e15);
    return locale.toString(*value, fixed ? 'f' : 'g', QLocale::FloatingPointShortest);
}

QString userText(std::optional<qint64> value)
{
    return value ? QString::number(*value) : QString();
}

} // namespace kelmo::numberInput
