#include "ContentSupport.h"

#include "platform/RuntimeError.h"

namespace kelmo::content {

platform::Database &connectionOf(const GlobalsPtr &globals, const char *source)
{
    if (!globals || !globals->conn)
        throw platform::RuntimeError(platform::ErrorNumber::DatabaseFailure, QString::fromLatin1(source),
            QStringLiteral("No database connection: the object was not initialised"));
    return *globals->conn;
}

std::optional<double> optionalReal(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

std::optional<qint64> optionalInteger(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace kelmo::content
