#pragma once

#include "core/OwnedList.h"
#include "core/Readers.h"
#include "core/isoVariablesGlobals.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"
#include "platform/XmlDocument.h"

#include <QDate>
#include <QVariant>
#include <memory>
#include <optional>

// What the classes of the identification detail share: their 1-based lists, the connection of
// their globals object, and the reading and writing of values that may be not given.
namespace kelmo::identification {

inline constexpr long SubscriptOutOfRange = 9;

// The connection of the globals object; a RuntimeError when the object was not initialised.
inline platform::Database &connectionOf(const GlobalsPtr &globals, const char *source)
{
    if (!globals || !globals->conn)
        throw platform::RuntimeError(platform::ErrorNumber::DatabaseFailure, QString::fromLatin1(source),
            QStringLiteral("No database connection: the object was not initialised"));
    return *globals->conn;
}

// The code id of an element that may be missing: -1 (not set) for none.
inline qint16 codeIdOf(const CodeElementPtr &element)
{
    return element ? element->id : qint16(-1);
}

// tagName with gco:nilReason "missing": the ISO 19139 form of a mandatory value not given.
void addMissing(const platform::XmlElement &parent, const QString &tagName);

// The shared owned list, with the connection of its globals object for the collections that
// read and store their items.
template<class T> class ConnectedList : public kelmo::OwnedList<T> {
protected:
    platform::Database &connection() const { return connectionOf(this->m_globals, "Kelmo.OwnedList"); }
};

} // namespace kelmo::identification
