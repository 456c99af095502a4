#pragma once

#include <QString>

namespace kelmo::modGUID {

// A new GUID in registry form ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case).
QString CreateGUID();

} // namespace kelmo::modGUID
