#pragma once

#include <QString>

namespace kelmo::platform {
class Database;
} // namespace kelmo::platform

namespace kelmo {

// Files made by earlier versions of the program declare the program's own name collation on
// their name columns, so that other SQLite tools can neither sort, compare nor check them. This
// rebuilds every such table without it, keeping its rows, indexes and column order: once, in one
// transaction, after a copy of the file has been kept beside it ("<file>.before-upgrade", numbered
// when that name is taken). Answers the copy's path, or the empty text when the file needed no
// upgrade. Throws RuntimeError when the upgrade fails; the file is then as it was.
QString upgradeOldSchema(platform::Database &db);

} // namespace kelmo
