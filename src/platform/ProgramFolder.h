#pragma once

#include <QString>

namespace kelmo::platform {

// The folder that holds the executable, its resource/ folder, mdb/ and the settings file.
// The environment variable KELMO_HOME names another one (tests and packaging use it).
QString programFolder();

// The program folder joined with a relative path such as "resource/espanyol.ini".
QString programPath(const QString &relative);

} // namespace kelmo::platform
