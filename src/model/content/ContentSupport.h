#pragma once

#include "core/isoVariablesGlobals.h"
#include "platform/Database.h"

#include <QString>
#include <QVariant>
#include <optional>

// Small helpers shared by the classes of the content model.
namespace kelmo::content {

// The connection of an object's globals object; throws when the object was not initialised.
platform::Database &connectionOf(const GlobalsPtr &globals, const char *source);

// A stored number; nothing for NULL or for a value that is not a number.
std::optional<double> optionalReal(const QVariant &value);
std::optional<qint64> optionalInteger(const QVariant &value);

// The value to bind for an optional number: NULL when it is not given.
template<class T> QVariant boundValue(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace kelmo::content
