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
};

namespace {

constexpr char kVfsName[] = "kelmo-found";
constexpr char kPrefix[] = "/proc/self/fd/";
constexpr std::size_t kPrefixLength = sizeof(kPrefix) - 1;
// The files SQLite keeps beside a database, by the ending it gives their names; only the shared
// memory is written by a connection that reads.
struct Companion {
    const char *ending;
    bool writtenByReaders;
};
constexpr Companion kCompanions[] = {{"-journal", false}, {"-wal", false}, {"-shm", true}};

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

// A file beside the database, by its name in the folder found: looked up there once without
// following a link, checked on what was found, and opened through that; or made where nothing
// stands, never through a link. A connection that reads opens its journal and log for reading only.
int openBeside(const Registered &entry, const QByteArray &name, const Companion &companion, int flags, int mode)
{
    const bool asksWriting = (flags & O_ACCMODE) != O_RDONLY;
    const int access = companion.writtenByReaders ? (flags & O_ACCMODE) : O_RDONLY;
    const int kept = (flags & ~(O_ACCMODE | O_CREAT | O_EXCL | O_TRUNC | O_NOFOLLOW)) | access;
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
        // A reader's journal and log are never written: SQLite, refused the writing it asked for,
        // opens them again for reading and knows them as read-only.
        if (asksWriting && !companion.writtenByReaders) {
            ::close(found);
            return refuse(EACCES);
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
        fd = ::openat(
            entry.folder, name.constData(), kept | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode_t(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EEXIST)
        return fd;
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
            for (const Companion &companion : kCompanions) {
                if (rest == entry->base + companion.ending)
                    return openBeside(*entry, rest, companion, flags, mode);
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

} // namespace

void SqliteFoundFile::install()
{
    installed();
}

SqliteFoundFile::SqliteFoundFile(const QByteArray &systemName)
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
    m_state = std::make_shared<State>();
    const std::lock_guard guard(registryMutex());
    registry().push_back({std::move(file), m_folder->descriptor(), base, path.left(slash), m_state});
}

SqliteFoundFile::~SqliteFoundFile()
{
    if (!m_folder)
        return;
    const std::lock_guard guard(registryMutex());
    std::erase_if(registry(), [this](const Registered &entry) { return entry.folder == m_folder->descriptor(); });
}

QString SqliteFoundFile::uri() const
{
    return QStringLiteral("file:%1?vfs=%2&mode=ro")
        .arg(QString::fromLatin1(m_name.toPercentEncoding("/")), QLatin1String(kVfsName));
}

std::optional<SqliteFoundFile::Refusal> SqliteFoundFile::refusal() const
{
    if (!m_state)
        return std::nullopt;
    const std::lock_guard guard(registryMutex());
    return m_state->refusal;
}

void setBetweenLookAndOpenHook(SqliteFoundFileHook hook)
{
    betweenLookAndOpen().store(hook);
}

} // namespace kelmo::platform
