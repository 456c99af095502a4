/*
 * Gives the content classes their database connection, and turns a missing globals object or
 * connection into a RuntimeError naming the calling class.
 */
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

} // namespace kelmo::content
