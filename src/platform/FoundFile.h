#pragma once

#include "HeldFiles.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

// A file named by a user, a record or a page is found once, by the system, and then opened through
// what the system found, never by its name again: between a look at a name and an opening by it,
// another program may put another file there, and a file of the open database opened and closed
// beside SQLite drops the locks SQLite holds on it.
namespace kelmo::platform {

// Why a named file is not opened. Each is told in the interface language by the program's messages.
enum class FileRefusal {
    None,
    Missing, // nothing stands at the name, or a folder on its way is missing
    HeldDatabase, // the database this program has open
    HeldCompanion, // a file SQLite keeps beside that database
    HoldsNul, // a name holding a NUL, which the system would cut short
    Folder, // a folder where a file's bytes are wanted
    NotPlain, // a FIFO, a device or a socket where a file's bytes are wanted
    NameTooLong, // the name, or a part of it, is longer than the system takes
    TooManyLinks, // a loop of links, or more links than the system follows
    NotAFolderOnTheWay, // a part of the path before its last name is no folder
    NoAccess, // the system does not let this user reach or read it
    TooLarge, // larger than what the program reads of such a file
    NoSizeGiven, // the system gives its size as 0, yet it reads more (most of /proc)
    Other, // anything else the system answered: error() says what
};

// What the system found at a name: a descriptor opened with O_PATH (which opens nothing of the file,
// reads nothing, blocks on nothing and whose close drops no lock), the file's status by fstat of that
// descriptor, and whether the program may read it. The name's links, magic ones such as
// /proc/self/fd/N and /dev/fd/N among them, are followed by the system itself.
class FoundFile {
public:
    enum class Wanted {
        PlainFile, // a file's bytes: a folder, a FIFO, a device or a socket is refused
        Anything, // whatever stands there, but never a file of the open database
    };

    explicit FoundFile(const QString &path, Wanted wanted = Wanted::PlainFile);
    explicit FoundFile(const QByteArray &path, Wanted wanted = Wanted::PlainFile);
    FoundFile(FoundFile &&other) noexcept;
    FoundFile &operator=(FoundFile &&other) noexcept;
    FoundFile(const FoundFile &) = delete;
    FoundFile &operator=(const FoundFile &) = delete;
    ~FoundFile();

    // True when the file was found and may be opened.
    bool allowed() const { return m_refusal == FileRefusal::None; }
    FileRefusal refusal() const { return m_refusal; }
    // The system's errno for a refusal it gave (Missing, NameTooLong, ...); 0 otherwise.
    int error() const { return m_error; }
    // Whether the file is the open database or a file beside it (None when nothing was found).
    HeldKind held() const { return m_held; }
    // The file's status, valid when something was found.
    const struct stat &status() const { return m_status; }
    FileIdentity identity() const { return {m_status.st_dev, m_status.st_ino}; }
    // True when the name leads to a file of the open database, holds a NUL, or leads nowhere yet but
    // is the name of a working file the database will keep there: nothing may open or make it.
    bool namesHeldFile() const;
    // The O_PATH descriptor, -1 when nothing was found; owned by this object.
    int descriptor() const { return m_fd; }

    // A new descriptor of the file found, opened through its O_PATH descriptor with `flags`
    // (O_CLOEXEC and O_NOCTTY added), which the caller closes. -1 with errno set when the file was
    // refused (EACCES) or the system does not open it.
    int openDescriptor(int flags = O_RDONLY) const;
    // The file found open through its descriptor, as a QFile that closes it with itself; nothing when
    // it was refused or does not open.
    std::unique_ptr<QFile> open(QIODevice::OpenMode mode = QIODevice::ReadOnly) const;
    // The file found, open for reading through its descriptor, that reads no further than the size
    // the system gave when it was found. Nothing, with `why` set where given, when the file was
    // refused or does not open (its refusal, or Other), when that size passes `bound` (TooLarge), or
    // when the size given is 0 and the file reads more (NoSizeGiven): such a file may never end.
    std::unique_ptr<QIODevice> openToSize(qint64 bound, FileRefusal *why = nullptr) const;
    // Every byte of the file, so read; nothing, with `why` set, as openToSize, or when it does not read.
    std::optional<QByteArray> readAll(qint64 bound, FileRefusal *why = nullptr) const;
    // A name the system follows to the file found, whatever happens to the name it was given:
    // "/proc/self/fd/N" of the O_PATH descriptor, for a library that takes only a name and resolves
    // it itself to the file's own path (SQLite). Valid while this object lives.
    QByteArray systemName() const;

private:
    void find(const QByteArray &path, Wanted wanted);

    int m_fd = -1;
    struct stat m_status = {};
    FileRefusal m_refusal = FileRefusal::Missing;
    int m_error = ENOENT;
    HeldKind m_held = HeldKind::None;
    QByteArray m_name;
};

// The refusal a system's errno stands for, for a name that was not found.
FileRefusal refusalOfError(int error);

// Makes a new file at a path where nothing stands yet, never following a link at its end and never
// at the name of a file SQLite keeps (or will keep) beside the open database: the folder is found by
// the system (O_PATH), the name is made in that folder's descriptor with O_CREAT | O_EXCL |
// O_NOFOLLOW. The descriptor is open for writing (O_CLOEXEC added) and the caller closes it; -1 with
// `refusal` set otherwise (Missing for a folder that does not stand, Other with errno EEXIST when
// something stands at the name).
int createNewFile(const QByteArray &path, mode_t permissions, FileRefusal &refusal, int flags = O_WRONLY);
int createNewFile(const QString &path, mode_t permissions, FileRefusal &refusal, int flags = O_WRONLY);

// For tests: a function called with the name given, after its file is found and before it is opened
// through its descriptor (openDescriptor, open, readAll) or handed to a library (systemName), where
// another program could put another file at the name. Null for none.
using FoundFileHook = void (*)(const QByteArray &name);
void setBetweenFindAndOpenHook(FoundFileHook hook);

} // namespace kelmo::platform
