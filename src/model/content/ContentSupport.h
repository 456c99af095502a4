#pragma once

#include "core/isoVariablesGlobals.h"
#include "platform/Database.h"

#include <QString>

// Small helpers shared by the classes of the content model.
namespace kelmo::content {

// The connection of an object's globals object; throws when the object was not initialised.
platform::Database &connectionOf(const GlobalsPtr &globals, const char *source);

} // namespace kelmo::content
