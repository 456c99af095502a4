#pragma once

#include <QString>

namespace kelmo::test {

// What the standard sqlite3 shell, without anything of the program, reports on the database file
// when it checks its integrity and sorts every text column of every table: the empty text when
// both succeed, else the shell's complaint.
QString plainSqliteProblems(const QString &path);

} // namespace kelmo::test
