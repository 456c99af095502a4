#pragma once

#include <QString>
#include <functional>

namespace kelmo::test {

// What another process finds when it tries to begin writing the database file at this moment,
// without waiting: "locked" while a connection of this process holds its write lock, "began" when
// nothing stops it (it ends its transaction at once), else what went wrong. The other process is
// the standard sqlite3 shell.
QString whatAnotherProcessFinds(const QString &path);

// Calls the observer each time a connection of this process, among those open now, is about to
// commit a write transaction: the work of the transaction is done and its write lock still held.
// An empty function removes it. The observer must not use the database.
void setCommitObserver(std::function<void()> observer);

// Calls the observer every few hundred steps of the statements that connections of this process,
// among those open now, run: a way into the middle of a long statement. An empty function removes
// it. The observer must not use the database.
void setProgressObserver(std::function<void()> observer);

// Calls the observer with the text of each statement, its values filled in, that connections of
// this process, among those open now, are about to run, before it takes any lock: a way in between
// two statements. An empty function removes it. The observer must not use the database.
void setStatementObserver(std::function<void(const QString &statement)> observer);

// Runs the statements in the standard sqlite3 shell on the database file, as another program, with
// no wait for a lock: the empty text when all ran, else the shell's complaint.
QString runInAnotherProcess(const QString &path, const QString &statements);

// Closes the descriptor that the roster keeps of the database file (the one holding the roster's
// own locks on the file), as a program that broke the rule of never closing it would: every lock
// this process's connections hold on the file is then gone. Another open file of the database
// takes its number, so that the roster can still end. False when no such descriptor is open.
bool closeRosterDescriptor(const QString &path);

} // namespace kelmo::test
