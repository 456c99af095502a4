#include "SqliteFoundFile.h"

#include "FoundFile.h"
#include "HeldFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelmo::platform {

namespace {

constexpr char kVfsName[] = "kelmo-found";
constexpr char kPrefix[] = "/proc/self/fd/";
constexpr std::size_t kPrefixLength = sizeof(kPrefix) - 1;
// The files SQLite keeps beside a database, by the ending it gives their names.
constexpr const char *kCompanionEndings[] = {"-journal", "-wal", "-shm"};

struct Registered {
    std::shared_ptr<const FoundFile> file;
    int folder;
    QByteArray base;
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

// A file beside the database, by its name in the folder found, found by the system as every named
// file is (never a FIFO, a device, a folder or a file this process holds for one of its databases)
// and opened through what was found; or made new where nothing stands, never through a link.
int openBeside(const Registered &entry, const QByteArray &name, int flags, int mode)
{
    // A link at the name is never followed: whatever it leads to is no file of this database.
    struct stat standing = {};
    if (::fstatat(entry.folder, name.constData(), &standing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(standing.st_mode))
        return refuse(ELOOP);
    const QByteArray beside = procName(entry.folder) + '/' + name;
    const FoundFile found(beside);
    if (found.allowed())
        return found.identity() == entry.file->identity()
            ? refuse(EACCES)
            : found.openDescriptor(flags & ~(O_CREAT | O_EXCL | O_NOFOLLOW));
    if (found.refusal() != FileRefusal::Missing)
        return refuse(EACCES);
    if (!(flags & O_CREAT))
        return refuse(ENOENT);
    FileRefusal refusal = FileRefusal::None;
    return createNewFile(beside, mode_t(mode), refusal, flags & ~(O_CREAT | O_EXCL));
}

// The unix files' opening, for every connection of the process: a name of a registered file is
// opened through the descriptors that found it, any other as SQLite asked.
int openForSqlite(const char *name, int flags, int mode)
{
    QByteArray rest;
    if (name) {
        if (const std::optional<Registered> entry = registeredFor(name, rest)) {
            // The database itself: the file found, through its own descriptor.
            if (rest == entry->base)
                return entry->file->openDescriptor(flags & ~(O_CREAT | O_EXCL | O_TRUNC | O_NOFOLLOW));
            for (const char *ending : kCompanionEndings) {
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
    const std::lock_guard guard(registryMutex());
    registry().push_back({std::move(file), m_folder->descriptor(), base});
}

SqliteFoundFile::~SqliteFoundFile()
{
    if (!m_folder)
        return;
    const std::lock_guard guard(registryMutex());
    std::erase_if(registry(), [this](const Registered &entry) { return entry.folder == m_folder->descriptor(); });
}

QString SqliteFoundFile::uri(bool readOnly) const
{
    return QStringLiteral("file:%1?vfs=%2&mode=%3")
        .arg(QString::fromLatin1(m_name.toPercentEncoding("/")), QLatin1String(kVfsName),
            readOnly ? QLatin1String("ro") : QLatin1String("rw"));
}

} // namespace kelmo::platform
