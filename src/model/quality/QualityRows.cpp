#include "QualityRows.h"

#include "core/TypedText.h"
#include "core/isoVersioIdiomatica.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QLocale>

namespace kelmo::qualityRows {

using platform::RuntimeError;

namespace {

constexpr long TypeMismatch = 13;

} // namespace

platform::Database &connection(const GlobalsPtr &globals, const QString &source)
{
    if (!globals || !globals->conn)
        throw RuntimeError(platform::ErrorNumber::DatabaseFailure, source,
            QStringLiteral("No database connection: the object was not initialised"));
    return *globals->conn;
}

qint64 idOrZero(const QVariant &value)
{
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return value.isNull() || !ok ? 0 : id;
}

qint64 requiredId(const QVariant &value, const QString &source)
{
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    if (value.isNull() || !ok)
        throw RuntimeError(TypeMismatch, source, QStringLiteral("A stored identifier is not a number"));
    return id;
}

QString text(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

QDate date(const QVariant &value)
{
    return value.isNull() ? QDate() : QDate::fromString(value.toString(), Qt::ISODate);
}

bool readDate(const QString &text, QDate &value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        value = QDate();
        return true;
    }
    QDate parsed = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    if (!parsed.isValid()) {
        QString regional = QLocale::system().dateFormat(QLocale::ShortFormat);
        // A regional format with a two-digit year still reads the four digits people type.
        if (!regional.contains(QLatin1String("yyyy")))
            regional.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        parsed = QDate::fromString(trimmed, regional);
    }
    if (!parsed.isValid())
        return false;
    value = parsed;
    return true;
}

bool readWholeNumber(const QString &text, qint64 minimum, qint64 maximum, qint64 &value)
{
    bool ok = false;
    const qint64 parsed = text.trimmed().toLongLong(&ok);
    if (!ok || parsed < minimum || parsed > maximum)
        return false;
    value = parsed;
    return true;
}

bool setMetasetText(isoVersioIdiomatica &field, const QString &text)
{
    const std::optional<QString> typed = typedText(text);
    if (!typed)
        return false;
    try {
        field.setTXT(*typed);
        return true;
    } catch (const RuntimeError &) {
        return false;
    }
}

} // namespace kelmo::qualityRows
