#pragma once

#include "RuntimeError.h"

#include <QString>
#include <functional>

// What a database file allows this program, beside the connection itself (Database.h).
namespace kelmo::platform {

namespace ErrorNumber {
constexpr long DatabaseBusy = 3218; // another connection kept its lock past the wait
constexpr long DatabaseReadOnly = 3027; // a write to a database file that cannot be written
constexpr long OpenDatabaseFile = 3029; // a database file this program has open, named as another kind of file
constexpr long NotADatabase = 3343; // a file that is no SQLite database
// A journal left beside the file by a writer killed mid-transaction, which a connection that only
// reads cannot play back: the file cannot be read until a program that may write it opens it.
constexpr long DatabaseNeedsRecovery = 3049;
// A database of others, or a file at the name of one SQLite keeps beside it, that is not read: what
// stands there and why (SecondDatabaseRefused, SqliteFoundFile.h).
constexpr long FoundFileRefused = 3050;
// A write that found no room left on the disk (or past the size the file may have).
constexpr long DatabaseFull = 3051;
// The reader of a database of others (SourceReader.h): it could not start, another reading was under
// way, it said nothing for its bound and was stopped, its memory ran out, or it ended without an
// answer (a signal: the file or one beside it cut under its map, its processor time spent).
constexpr long SourceReaderMissing = 3052;
constexpr long SourceReaderBusy = 3053;
constexpr long SourceReaderStopped = 3054;
constexpr long SourceReaderOutOfMemory = 3055;
constexpr long SourceReaderEnded = 3056;
// The shared memory beside a database in WAL mode was cut short or damaged while another program
// has the database open: only a connection that may write it rebuilds it.
constexpr long SharedMemoryNeedsRecovery = 3057;
// The reader of a database of others spent its processor time, answered past its bound, or was
// cancelled by the user; its copy wants more room than the temporary folder has free.
constexpr long SourceReaderProcessorTime = 3058;
constexpr long SourceReaderAnswers = 3059;
constexpr long SourceReaderCancelled = 3060;
constexpr long SourceCopyNoRoom = 3061;
} // namespace ErrorNumber

// A lock kept past the wait (ErrorNumber::DatabaseBusy) by programs of this computer that only read
// the database, none of them writing it: a database in rollback mode holds a commit until its
// readers end, and a copy of it being made is one long read.
class DatabaseBeingRead : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
};

// A lock kept past the wait by another program of this computer that writes the database, or holds
// it whole (a long write, a VACUUM, a transaction left open): seen in the system's table of locks,
// which shows the locks of this computer's programs alone.
class DatabaseHeldLocally : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
};

// A wait for another connection's lock that the user ended (cancelBusyWait) before its bound: the
// statement was refused as it is past the wait, and nothing was done.
class DatabaseWaitCancelled : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
};

// Whether this program may write a database file. SQLite writes a journal beside the file, so a
// folder that cannot be written makes the database read-only too. A file or folder whose mode
// grants nobody write permission counts as read-only also for the superuser, who could override
// it: whoever took the permission away meant it to be read only.
enum class WriteAccess { Writable, FileReadOnly, FolderReadOnly };
WriteAccess writeAccess(const QString &path);

// How long a statement waits for the lock of another connection (another program, another
// computer) before it fails with ErrorNumber::DatabaseBusy. A write cannot end while another
// connection reads, and a read cannot start while another connection ends its write: long enough
// for another program's work, short enough that a user is told in time. A connection takes the
// value when it opens and at the start of each transaction.
inline constexpr int kDefaultBusyTimeout = 15000;
void setBusyTimeout(int milliseconds);
int busyTimeout();

// Called on the waiting thread each time a statement starts waiting for another connection's
// lock, before the first pause of that wait: the windows show their wait window from here. It
// must not use the database. None by default; an empty function removes it.
void setBusyWaitObserver(std::function<void()> observer);
// Called on the waiting thread when the statement whose wait the observer was told of returns,
// done or refused: the windows close their wait window from here. A wait of another kind
// (tellBusyWait) has no such end. None by default; an empty function removes it.
void setBusyWaitEndObserver(std::function<void()> observer);
// Calls that observer for a wait of another kind: another program that upgrades the database
// keeps this one from opening it until it is done.
void tellBusyWait();
// Called on the waiting thread in place of each pause of such a wait, with the pause's length: the
// windows let the wait window answer from here, and must start no statement on the connection that
// waits (such a statement is refused as busy). None by default: the thread sleeps.
void setBusyWaitTurn(std::function<void(int milliseconds)> turn);
// Ends the waits under way at once, from any thread: each statement that waits is refused with
// DatabaseWaitCancelled at the end of its pause. A wait that begins afterwards waits as usual.
void cancelBusyWait();

// How many connections of this process hold a write transaction open now: no window may wait for
// the user while one does, since every other computer's write would wait for it.
int openWriteTransactions();

} // namespace kelmo::platform
