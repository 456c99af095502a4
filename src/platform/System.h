#pragma once

#include <QString>

namespace kelmo::platform {

// The name of this computer, as other computers see it in the roster of a database.
QString computerName();
// Makes computerName() answer the name given, or the host's name again when it is empty: tests run
// the programs of several computers on one machine.
void setComputerName(const QString &name);

// A new GUID in registry form: braces, upper-case hexadecimal digits, 38 characters.
QString newGuid();

} // namespace kelmo::platform
