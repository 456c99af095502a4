#pragma once

#include <QString>

namespace kelmo::platform {

// The name of this computer, as other computers see it in the roster of a database.
QString computerName();

// A new GUID in registry form: braces, upper-case hexadecimal digits, 38 characters.
QString newGuid();

} // namespace kelmo::platform
