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

// Files made by earlier versions index the contact directory by the lengths of its names as
// stored, which the lookups, comparing names trimmed, cannot use: each lookup then reads the whole
// directory. This replaces that index with the one on the trimmed lengths, in one transaction.
// Answers whether the file needed it. Throws RuntimeError when it fails; the file is then as it was.
bool upgradeDirectoryIndex(platform::Database &db);

// The statement that makes the directory's index of trimmed name lengths, as the schema has it.
QString directoryIndexStatement();

} // namespace kelmo
