#pragma once

#include <QString>

namespace kelmo {

// True when the folder exists or, with allowCreate, when the user agrees to create it (one level:
// its parent must exist) and it could be made. A failure to create it is logged and told.
bool okFolder(const QString &path, bool allowCreate);

} // namespace kelmo
