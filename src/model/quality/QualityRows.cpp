/*
 * Gives the data-quality classes one way to reach the connection, read a mandatory identifier and
 * set a typed text. The first two throw with the caller's source name, while setMetasetText
 * reports failure as false.
 */
#include "QualityRows.h"

#include "core/Readers.h"
#include "core/TypedText.h"
#include "core/isoVersioIdiomatica.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

namespace kelmo::qualityRows {

using platform::RuntimeError;

platform::Database &connection(const GlobalsPtr &globals, const QString &source)
{
    if (!globals || !globals->conn)
        throw RuntimeError(platform::ErrorNumber::DatabaseFailure, source,
            QStringLiteral("No database connection: the object was not initialised"));
    return *globals->conn;
}

qint64 requiredId(const QVariant &value, const QString &source)
{
    const std::optional<qint64> id = readers::storedInteger(value);
    if (!id)
        throw RuntimeError(readers::TypeMismatch, source, QStringLiteral("A stored identifier is missing"));
    return *id;
}

bool setMetasetText(isoVersioIdiomatica &field, const QString &text)
{
    // Without a typed text the field is not touched at all.
    const std::optional<QString> typed = typedText(text);
    if (!typed)
        return false;
    // Only RuntimeError becomes false; other exceptions still reach the caller.
    try {
        field.setTXT(*typed);
        return true;
    } catch (const RuntimeError &) {
        return false;
    }
}

} // namespace kelmo::qualityRows
