#pragma once

#include "HeldFiles.h"
#include "RuntimeError.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// What this layer replaces: the `open` of SQLite's unix files, for every connection of the process.
// A name SQLite was given through SqliteFoundFile (a database of others, read only) is answered here;
// every other name, the program's own database and its files among them, SQLite's own unix layer
// opens as it always does.
//
// What it guarantees, for a database of others read through it:
// - The database itself is opened through the descriptor that found it, never by a name again, and
//   only for reading: whatever has since been put at its name (another file, a FIFO) is not opened.
//   A file that holds no byte is refused before SQLite reads it, since SQLite would take it for a
//   new database and remove a log beside it.
// - Each file SQLite keeps beside it (its journal, log and shared memory, "-journal", "-wal" and
//   "-shm" after its name) is looked up once, in the folder the database was found in, without
//   following a link (openat with O_PATH | O_NOFOLLOW), checked on that descriptor and opened
//   through it: a link, a FIFO, a device, a socket, a folder, the database itself, or a file of a
//   database this program has open (whose close beside SQLite would drop this process's locks) is
//   refused, and what was refused, and why, is kept for the message (refusal()).
//   A file of more than one name there is refused too: it may be anyone's file under a second name.
// - A file beside it that does not stand is made only where nothing stands, never through a link
//   (O_CREAT | O_EXCL | O_NOFOLLOW, as SQLite makes its own), empty. When the last connection of the
//   process to the database closes, what the layer made is removed while it is still the file made,
//   still empty and of one name, and no other program has the database open (a lock of another
//   process on the database or on its shared memory, as SQLite tests); otherwise it is left.
// - The connection writes nothing beside the database: its journal, log and shared memory are
//   opened for reading only. With its shared memory read-only, SQLite keeps the log's index in the
//   connection's own memory while no writer has the database open, and maps the writer's read-only
//   otherwise.
// - Asked to read the database as its file alone, where it is in WAL mode and no log stands beside
//   it (so that its file holds all it committed), SQLite looks for no file beside it, makes none and
//   takes no lock: whoever reads so checks that nothing changed the file meanwhile.
namespace kelmo::platform {

class FoundFile;

class SqliteFoundFile {
public:
    // What the layer refused of the files SQLite asked it for.
    enum class Cause {
        Link, // a symbolic link at the name of a file beside the database
        NotPlain, // a FIFO, a device or a socket there
        Folder, // a folder there
        DatabaseFile, // the database itself, or a file of a database this program has open
        SeveralNames, // a file with more than one name (a hard link) there
        Empty, // the database itself holds no byte
        // A log beside a database in rollback mode, which no writer of that database keeps: SQLite
        // would take its bytes for a log and wait for them to become one.
        StrayLog,
        // A file SQLite needs beside the database (the shared memory of a log) that does not stand
        // and cannot be made there (a folder the reader may not write).
        CannotMake,
    };
    struct Refusal {
        Cause cause;
        // The path of the file refused, by the folder the database was found in and its name there.
        QByteArray path;
    };

    // Makes SQLite's own files answer such names; done once, before the first connection of the
    // process, as SQLite asks of a change to how its files are opened.
    static void install();

    // How the database is read: with its files beside it and SQLite's locks, as any reader does; or,
    // where its file holds all it committed, as that file alone (asItsFile()).
    enum class Reading { Shared, AsItsFile };

    // The file that `systemName` (FoundFile::systemName) leads to, which must still stand under its
    // name in its folder. Check valid() before use.
    explicit SqliteFoundFile(const QByteArray &systemName, Reading reading = Reading::Shared);
    ~SqliteFoundFile();
    SqliteFoundFile(const SqliteFoundFile &) = delete;
    SqliteFoundFile &operator=(const SqliteFoundFile &) = delete;

    // False when the file is no longer at a name in a folder (removed, or another file put at its
    // name since it was found): error() says why as an errno.
    bool valid() const { return m_error == 0; }
    int error() const { return m_error; }
    // The address to give SQLite (with its URI option on), read-only.
    QString uri() const;
    // The name SQLite knows the file by, and the names of the files it keeps beside it.
    const QByteArray &name() const { return m_name; }
    // The first file the layer refused SQLite for this database, if any.
    std::optional<Refusal> refusal() const;
    // True when the database is read as its file alone: asked so, in WAL mode, and no log beside it.
    bool asItsFile() const { return m_asItsFile; }

    // A file the layer made beside a database: its path, by the folder the database was found in,
    // and what the system made.
    struct MadeFile {
        QByteArray path;
        FileIdentity identity;
    };
    // Called, in the process that reads, with each file the layer makes beside a database, as soon as
    // it is made: a process that may be ended before it closes the database tells the program that
    // started it, which removes what it made (removeMadeBeside). Null for none.
    using MadeObserver = void (*)(const MadeFile &made);
    static void setMadeObserver(MadeObserver observer);
    // Removes what another process made beside `database` (the file found where it read it), once that
    // process ended however it ended: only a name that is the database's own with "-journal", "-wal"
    // or "-shm" in the folder where this process finds the database, each file only while it is
    // still the file made, empty and of one name, and no other program has the database open.
    // Anything else is left as it stands.
    static void removeMadeBeside(const FoundFile &database, const std::vector<MadeFile> &made);

    // What the layer keeps of this database while SQLite opens its files.
    struct State;

private:
    // The folder the file was found in, kept open while SQLite may look for files in it.
    std::unique_ptr<FoundFile> m_folder;
    std::shared_ptr<State> m_state;
    int m_error = 0;
    bool m_asItsFile = false;
    QByteArray m_name;
};

// A database of others that the layer refused, or one of the files beside it: says which and why.
class SecondDatabaseRefused : public RuntimeError {
public:
    SecondDatabaseRefused(long number, QString source, QString description, SqliteFoundFile::Refusal refusal)
        : RuntimeError(number, std::move(source), std::move(description))
        , m_refusal(std::move(refusal))
    {
    }
    const SqliteFoundFile::Refusal &refusal() const { return m_refusal; }

private:
    SqliteFoundFile::Refusal m_refusal;
};

// For tests: a function called with the name, in the folder found, of the file SQLite asked for,
// after the layer looked it up and before it opens or makes it, where another user could put
// another file at that name. Null for none.
using SqliteFoundFileHook = void (*)(const QByteArray &name);
void setBetweenLookAndOpenHook(SqliteFoundFileHook hook);

} // namespace kelmo::platform
