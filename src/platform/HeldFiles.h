#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

// The files this process holds open for its databases, in one place. Closing any descriptor of a
// file drops every lock the process holds on it, SQLite's too: while a connection is open, its
// database file and the files SQLite keeps beside it (the rollback journal, and in WAL mode the log
// and the shared-memory file where its locks live) are opened by SQLite alone, and the roster's
// descriptors of database files are never closed while the program runs.
namespace kelmo::platform {

// Counts the database file at path as open by one more connection of this process, with the
// files SQLite keeps beside it: companions are their names as SQLite makes them, whether they
// exist now or not. Answers the token that releaseDatabaseFile takes; 0 when the path names no file.
quint64 holdDatabaseFile(const QString &path, const QStringList &companions);
void releaseDatabaseFile(quint64 token);

// True when the path names, by whatever name or link, a database file that a connection of this
// process has open, or one of the files SQLite keeps beside it, present or still to come. False
// for an empty path.
bool isHeldDatabaseFile(const QString &path);

// Which of them the path names: a database file itself, which SQLite may open again beside its
// connection, or a file SQLite keeps beside one, which nothing else may open.
enum class HeldKind { None, Database, Companion };
HeldKind heldKindOf(const QString &path);

// A descriptor of a database file that the roster no longer needs, kept open for the next roster
// of the same file in this process. A child process that inherited one leaves it alone.
void parkDatabaseDescriptor(int fd);
// The parked descriptor of this process of the file with that device and inode, taken out of the
// park; -1 for none.
int takeParkedDatabaseDescriptor(dev_t device, ino_t inode);

} // namespace kelmo::platform
