#include "IdentificationSupport.h"

#include "core/xml.h"

namespace kelmo::identification {

namespace {

[[noreturn]] void mismatch(const QVariant &value, const char *what)
{
    throw platform::RuntimeError(TypeMismatch, QStringLiteral("Kelmo.identification"),
        QStringLiteral("The stored value '%1' is not %2").arg(value.toString(), QLatin1String(what)));
}

} // namespace

std::optional<double> storedReal(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        mismatch(value, "a number");
    return number;
}

std::optional<qint64> storedInteger(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        mismatch(value, "an integer");
    return number;
}

qint64 storedId(const QVariant &value)
{
    return storedInteger(value).value_or(0);
}

QDate storedDate(const QVariant &value)
{
    const QString text = value.toString();
    if (value.isNull() || text.isEmpty())
        return {};
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        mismatch(value, "a date");
    return date;
}

void addMissing(const platform::XmlElement &parent, const QString &tagName)
{
    platform::XmlElement element = xml::newElement(parent, tagName);
    xml::addAttribute(element, QStringLiteral("gco:nilReason"), QStringLiteral("missing"));
    xml::appendElement(parent, element);
}

} // namespace kelmo::identification
