#include "SqliteFoundFile.h"

#include "FoundFile.h"
#include "HeldFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kelmo::platform {

struct SqliteFoundFile::State {
    // The first refusal, under the registry's lock.
    std::optional<Refusal> refusal;
    // The files the layer made beside the database, by their names in its folder and what the
    // system made; under the registry's lock.
    struct Made {
        QByteArray name;
        FileIdentity identity;
    };
    std::vector<Made> made;
};

namespace {

constexpr char kVfsName[] = "kelmo-found";
constexpr char kPrefix[] = "/proc/self/fd/";
constexpr std::size_t kPrefixLength = sizeof(kPrefix) - 1;
// The files SQLite keeps beside a database, by the ending it gives their names; a connection that
// reads writes none of them.
constexpr const char *kCompanions[] = {"-journal", "-wal", "-shm"};
// SQLite's locks: on the database, its pending, reserved and shared bytes; on the shared memory,
// the bytes of the log's readers and writer and the one every connection holds while it has the
// memory open.
constexpr off_t kDatabaseLocks = 0x40000000;
constexpr off_t kDatabaseLockBytes = 512;
constexpr off_t kSharedMemoryLocks = 120;
constexpr off_t kSharedMemoryLockBytes = 9;

struct Registered {
    std::shared_ptr<const FoundFile> file;
    int folder;
    QByteArray base;
    QByteArray folderPath;
    std::shared_ptr<SqliteFoundFile::State> state;
};

std::mutex &registryMutex()
{
    static auto *mutex = new std::mutex;
    return *mutex;
}

std::vector<Registered> &registry()
{
    static auto *entries = new std::vector<Registered>;
    return *entries;
}

std::atomic<SqliteFoundFileHook> &betweenLookAndOpen()
{
    static std::atomic<SqliteFoundFileHook> hook = nullptr;
    return hook;
}

std::atomic<SqliteFoundFile::MadeObserver> &madeObserver()
{
    static std::atomic<SqliteFoundFile::MadeObserver> observer = nullptr;
    return observer;
}

void beforeOpening(const QByteArray &name)
{
    if (const SqliteFoundFileHook hook = betweenLookAndOpen().load())
        hook(name);
}

using OpenCall = int (*)(const char *, int, int);
OpenCall g_systemOpen = nullptr;
sqlite3_vfs *g_unix = nullptr;

QByteArray procName(int fd)
{
    return QByteArray(kPrefix) + QByteArray::number(fd);
}

FileIdentity identityOf(const struct stat &info)
{
    return {info.st_dev, info.st_ino};
}

// The registered file a name SQLite was given leads to, and the rest of the name after its folder.
std::optional<Registered> registeredFor(const char *name, QByteArray &rest)
{
    if (std::strncmp(name, kPrefix, kPrefixLength) != 0)
        return std::nullopt;
    const char *at = name + kPrefixLength;
    int folder = 0;
    const char *digits = at;
    while (*at >= '0' && *at <= '9' && at - digits < 9)
        folder = folder * 10 + (*at++ - '0');
    if (at == digits || *at != '/')
        return std::nullopt;
    rest = QByteArray(at + 1);
    const std::lock_guard guard(registryMutex());
    for (const Registered &entry : registry()) {
        if (entry.folder == folder)
            return entry;
    }
    return std::nullopt;
}

int refuse(int error)
{
    errno = error;
    return -1;
}

// Keeps the first refusal of a database's files for its message, and answers SQLite as the system
// would for such a file.
int refuse(const Registered &entry, SqliteFoundFile::Cause cause, const QByteArray &name, int error)
{
    {
        const std::lock_guard guard(registryMutex());
        if (!entry.state->refusal)
            entry.state->refusal = SqliteFoundFile::Refusal {cause, entry.folderPath + '/' + name};
    }
    return refuse(error);
}

// Why a file found beside a database is not opened for it, if it is not.
std::optional<SqliteFoundFile::Cause> causeAgainst(const Registered &entry, const struct stat &info)
{
    using Cause = SqliteFoundFile::Cause;
    if (S_ISLNK(info.st_mode))
        return Cause::Link;
    if (S_ISDIR(info.st_mode))
        return Cause::Folder;
    if (!S_ISREG(info.st_mode))
        return Cause::NotPlain;
    if (identityOf(info) == entry.file->identity() || heldKindOf(identityOf(info)) != HeldKind::None)
        return Cause::DatabaseFile;
    // Another name of the same file may be anyone's file, and what SQLite does to its files (it
    // gives them to the database's owner when it runs as root) would be done to that one.
    if (info.st_nlink > 1)
        return Cause::SeveralNames;
    return std::nullopt;
}

int systemOpen(const QByteArray &name, int flags)
{
    int fd;
    do {
        fd = ::open(name.constData(), flags | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The journal mode SQLite keeps in the database's header, by the versions it writes at bytes 18 and
// 19: 1 for a rollback journal, 2 for WAL mode, which it sets before it makes a log; 0 when unread.
int headerMode(const FoundFile &database)
{
    const int fd = database.openDescriptor(O_RDONLY);
    if (fd < 0)
        return 0;
    unsigned char versions[2] = {};
    const bool read = ::pread(fd, versions, sizeof versions, 18) == ssize_t(sizeof versions);
    ::close(fd);
    return read && versions[0] == versions[1] ? versions[0] : 0;
}

bool inRollbackMode(const FoundFile &database)
{
    return headerMode(database) == 1;
}

// A file beside the database, by its name in the folder found: looked up there once without
// following a link, checked on what was found, and opened through that for reading only. Where
// nothing stands and SQLite asks for the file to be made (the log and shared memory of a database in
// WAL mode, which a reader needs), it is made empty, never through a link, and kept in mind for its
// removal; SQLite, refused the writing it asked for, opens it again for reading and knows it, the
// shared memory too, as read-only: it then keeps its own copy of the log's index in its memory
// rather than mapping a file the database's owner could cut short.
int openBeside(const Registered &entry, const QByteArray &name, int flags, int mode)
{
    const bool asksWriting = (flags & O_ACCMODE) != O_RDONLY;
    const int kept = (flags & ~(O_ACCMODE | O_CREAT | O_EXCL | O_TRUNC | O_NOFOLLOW)) | O_RDONLY;
    int found;
    do {
        found = ::openat(entry.folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    } while (found < 0 && errno == EINTR);
    if (found >= 0) {
        struct stat info = {};
        if (::fstat(found, &info) != 0) {
            const int error = errno;
            ::close(found);
            return refuse(error);
        }
        if (const std::optional<SqliteFoundFile::Cause> cause = causeAgainst(entry, info)) {
            ::close(found);
            return refuse(entry, *cause, name, *cause == SqliteFoundFile::Cause::Link ? ELOOP : EACCES);
        }
        if (asksWriting) {
            ::close(found);
            return refuse(EACCES);
        }
        if (name == entry.base + "-wal" && info.st_size > 0 && inRollbackMode(*entry.file)) {
            ::close(found);
            return refuse(entry, SqliteFoundFile::Cause::StrayLog, name, EACCES);
        }
        beforeOpening(name);
        const int fd = systemOpen(procName(found), kept);
        const int error = errno;
        ::close(found);
        errno = error;
        return fd;
    }
    if (errno != ENOENT)
        return refuse(errno);
    if (!(flags & O_CREAT))
        return refuse(ENOENT);
    struct stat folder = {};
    if (::fstat(entry.folder, &folder) == 0 && heldKindOf(identityOf(folder), name) != HeldKind::None)
        return refuse(entry, SqliteFoundFile::Cause::DatabaseFile, name, EACCES);
    beforeOpening(name);
    int fd;
    do {
        fd = ::openat(entry.folder, name.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
            mode_t(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        struct stat made = {};
        const bool known = ::fstat(fd, &made) == 0;
        ::close(fd);
        if (known) {
            {
                const std::lock_guard guard(registryMutex());
                entry.state->made.push_back({name, identityOf(made)});
            }
            if (const SqliteFoundFile::MadeObserver observer = madeObserver().load())
                observer({entry.folderPath + '/' + name, identityOf(made)});
        }
        return refuse(EACCES);
    }
    if (errno != EEXIST)
        return refuse(entry, SqliteFoundFile::Cause::CannotMake, name, errno);
    // Something was put at the name since it was looked up: it is named for what it is, and not
    // opened.
    struct stat standing = {};
    if (::fstatat(entry.folder, name.constData(), &standing, AT_SYMLINK_NOFOLLOW) == 0)
        if (const std::optional<SqliteFoundFile::Cause> cause = causeAgainst(entry, standing))
            return refuse(entry, *cause, name, *cause == SqliteFoundFile::Cause::Link ? ELOOP : EACCES);
    return refuse(EEXIST);
}

// The database itself: the file found, through its own descriptor and for reading only, whatever
// stands at its name now; a file that holds no byte is no database of others.
int openSource(const Registered &entry, int flags)
{
    beforeOpening(entry.base);
    const int fd
        = entry.file->openDescriptor((flags & ~(O_ACCMODE | O_CREAT | O_EXCL | O_TRUNC | O_NOFOLLOW)) | O_RDONLY);
    if (fd < 0)
        return fd;
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return refuse(error);
    }
    if (info.st_size == 0) {
        ::close(fd);
        return refuse(entry, SqliteFoundFile::Cause::Empty, entry.base, EACCES);
    }
    return fd;
}

// The unix files' opening, for every connection of the process: a name of a registered file is
// opened through the descriptors that found it, any other as SQLite asked.
int openForSqlite(const char *name, int flags, int mode)
{
    QByteArray rest;
    if (name) {
        if (const std::optional<Registered> entry = registeredFor(name, rest)) {
            if (rest == entry->base)
                return openSource(*entry, flags);
            for (const char *ending : kCompanions) {
                if (rest == entry->base + ending)
                    return openBeside(*entry, rest, flags, mode);
            }
            // Nothing else is made beside a database read through this way.
            return refuse(EACCES);
        }
    }
    return g_systemOpen(name, flags, mode);
}
// The name of a registered file is the name SQLite keeps: it is never resolved again as a path.
int fullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    QByteArray rest;
    if (name && registeredFor(name, rest)) {
        const std::size_t length = std::strlen(name);
        if (length + 1 > std::size_t(size))
            return SQLITE_CANTOPEN;
        std::memcpy(out, name, length + 1);
        return SQLITE_OK;
    }
    return g_unix->xFullPathname(g_unix, name, size, out);
}

bool install()
{
    if (sqlite3_initialize() != SQLITE_OK)
        return false;
    g_unix = sqlite3_vfs_find("unix");
    if (!g_unix || g_unix->iVersion < 3 || !g_unix->xGetSystemCall || !g_unix->xSetSystemCall)
        return false;
    g_systemOpen = reinterpret_cast<OpenCall>(g_unix->xGetSystemCall(g_unix, "open"));
    if (!g_systemOpen
        || g_unix->xSetSystemCall(g_unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openForSqlite)) != SQLITE_OK)
        return false;
    // The unix files in every other way, their locks shared with every other connection of the
    // process to the same file.
    static sqlite3_vfs found = *g_unix;
    found.zName = kVfsName;
    found.pNext = nullptr;
    found.xFullPathname = &fullPathname;
    return sqlite3_vfs_register(&found, 0) == SQLITE_OK;
}

bool installed()
{
    static const bool done = install();
    return done;
}

// The path the system gives for the file behind a descriptor.
QByteArray pathOf(int fd)
{
    QByteArray path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(procName(fd).constData(), path.data(), std::size_t(path.size()));
        if (length < 0)
            return {};
        if (length < path.size()) {
            path.truncate(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Whether a lock of another process lies on these bytes of the file (SQLite's own test of whether
// another connection has a database open).
bool lockedByAnother(int fd, off_t start, off_t length)
{
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    // A lock that cannot be asked about is taken for one.
    return ::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
}

// Whether another program has the database open: it holds a lock on the database, or on the
// shared memory beside it. This process's own locks are none of these: its connections to the file
// are counted apart.
bool heldByAnother(const FoundFile &database, int folder, const QByteArray &sharedMemory)
{
    const int fd = database.openDescriptor(O_RDONLY);
    if (fd < 0)
        return true;
    const bool held = lockedByAnother(fd, kDatabaseLocks, kDatabaseLockBytes);
    ::close(fd);
    if (held)
        return true;
    int found;
    do {
        found = ::openat(folder, sharedMemory.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    } while (found < 0 && errno == EINTR);
    if (found < 0)
        return errno != ENOENT;
    struct stat info = {};
    bool plain = ::fstat(found, &info) == 0 && S_ISREG(info.st_mode);
    const int memory = plain ? systemOpen(procName(found), O_RDONLY) : -1;
    ::close(found);
    if (memory < 0)
        return plain;
    const bool memoryHeld = lockedByAnother(memory, kSharedMemoryLocks, kSharedMemoryLockBytes);
    ::close(memory);
    return memoryHeld;
}

// Removes what the layer made beside a database once nothing of this process reads it: each file
// only while it is still the file made, empty and of one name, and no other program has the database
// open (it may have begun to use them). Anything else is left as it stands.
void removeMade(const FoundFile &database, int folder, const QByteArray &base,
    const std::vector<SqliteFoundFile::State::Made> &made)
{
    if (made.empty() || heldByAnother(database, folder, base + "-shm"))
        return;
    for (const SqliteFoundFile::State::Made &file : made) {
        struct stat now = {};
        if (::fstatat(folder, file.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(now.st_mode)
            && identityOf(now) == file.identity && now.st_size == 0 && now.st_nlink == 1)
            ::unlinkat(folder, file.name.constData(), 0);
    }
}

// Whether the database's file holds all it committed: it is in WAL mode and no log stands beside
// it, which its last writer removed once all of it was in the file.
bool holdsAllInItsFile(const FoundFile &database, int folder, const QByteArray &base)
{
    struct stat log = {};
    return headerMode(database) == 2
        && ::fstatat(folder, (base + "-wal").constData(), &log, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

} // namespace

void SqliteFoundFile::install()
{
    installed();
}

SqliteFoundFile::SqliteFoundFile(const QByteArray &systemName, Reading reading)
{
    if (!installed()) {
        m_error = ENOSYS;
        return;
    }
    // Found again through the name the system gives the descriptor that found it: the very file.
    auto file = std::make_shared<const FoundFile>(systemName);
    if (!file->allowed()) {
        m_error = file->error() ? file->error() : EACCES;
        return;
    }
    // A file removed from every folder has no folder to hold its journal.
    if (file->status().st_nlink == 0) {
        m_error = ENOENT;
        return;
    }
    // The folder is found by the path the system gives, and counts only while that name in it is
    // still the file: a folder swapped since, or a name the system gives a removed file, is refused.
    const QByteArray path = pathOf(file->descriptor());
    const qsizetype slash = path.lastIndexOf('/');
    if (!path.startsWith('/') || slash < 0 || slash + 1 == path.size()) {
        m_error = ESTALE;
        return;
    }
    const QByteArray base = path.mid(slash + 1);
    m_folder = std::make_unique<FoundFile>(
        slash == 0 ? QByteArrayLiteral("/") : path.left(slash), FoundFile::Wanted::Anything);
    struct stat named = {};
    if (m_folder->descriptor() < 0 || !S_ISDIR(m_folder->status().st_mode)
        || ::fstatat(m_folder->descriptor(), base.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || identityOf(named) != file->identity()) {
        m_error = ESTALE;
        return;
    }
    m_name = procName(m_folder->descriptor()) + '/' + base;
    m_asItsFile = reading == Reading::AsItsFile && holdsAllInItsFile(*file, m_folder->descriptor(), base);
    m_state = std::make_shared<State>();
    const std::lock_guard guard(registryMutex());
    registry().push_back({std::move(file), m_folder->descriptor(), base, path.left(slash), m_state});
}

SqliteFoundFile::~SqliteFoundFile()
{
    if (!m_folder)
        return;
    std::optional<Registered> closed;
    std::vector<State::Made> made;
    {
        const std::lock_guard guard(registryMutex());
        std::vector<Registered> &entries = registry();
        const auto at = std::find_if(entries.begin(), entries.end(),
            [this](const Registered &entry) { return entry.folder == m_folder->descriptor(); });
        if (at == entries.end())
            return;
        closed = *at;
        entries.erase(at);
        made = std::move(m_state->made);
        // Another connection of this process to the same database may still use them: the last to
        // close removes them.
        const auto other = std::find_if(entries.begin(), entries.end(),
            [&](const Registered &entry) { return entry.file->identity() == closed->file->identity(); });
        if (other != entries.end()) {
            other->state->made.insert(other->state->made.end(), made.begin(), made.end());
            made.clear();
        }
    }
    removeMade(*closed->file, closed->folder, closed->base, made);
}

QString SqliteFoundFile::uri() const
{
    return QStringLiteral("file:%1?vfs=%2&mode=ro%3")
        .arg(QString::fromLatin1(m_name.toPercentEncoding("/")), QLatin1String(kVfsName),
            m_asItsFile ? QStringLiteral("&immutable=1") : QString());
}

std::optional<SqliteFoundFile::Refusal> SqliteFoundFile::refusal() const
{
    if (!m_state)
        return std::nullopt;
    const std::lock_guard guard(registryMutex());
    return m_state->refusal;
}

void SqliteFoundFile::setMadeObserver(MadeObserver observer)
{
    madeObserver().store(observer);
}

void SqliteFoundFile::removeMadeBeside(const FoundFile &database, const std::vector<MadeFile> &made)
{
    // The reader is trusted with the database's own companions alone: a name it gives is taken only
    // when it is the database's own name with one of their endings, in the folder where this
    // program finds the database, and is looked up there by that folder's descriptor.
    const QByteArray path = pathOf(database.descriptor());
    const qsizetype slash = path.lastIndexOf('/');
    if (made.empty() || !path.startsWith('/') || slash < 0 || slash + 1 == path.size())
        return;
    const QByteArray base = path.mid(slash + 1);
    const QByteArray folderPath = slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
    const FoundFile folder(folderPath, FoundFile::Wanted::Anything);
    struct stat named = {};
    if (folder.descriptor() < 0 || !S_ISDIR(folder.status().st_mode)
        || ::fstatat(folder.descriptor(), base.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || identityOf(named) != database.identity())
        return;
    const QByteArray prefix = path.left(slash + 1);
    std::vector<State::Made> own;
    for (const MadeFile &file : made) {
        for (const char *ending : kCompanions) {
            if (file.path == prefix + base + ending)
                own.push_back({base + ending, file.identity});
        }
    }
    removeMade(database, folder.descriptor(), base, own);
}

void setBetweenLookAndOpenHook(SqliteFoundFileHook hook)
{
    betweenLookAndOpen().store(hook);
}

} // namespace kelmo::platform
