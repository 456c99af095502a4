#include "HeldFiles.h"

#include <QDataStream>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kelmo::platform {

namespace {

using Identity = FileIdentity;

// The device and inode of the file a path names, links followed; nothing when it names none.
std::optional<Identity> identityOf(const QByteArray &path)
{
    struct stat info = {};
    if (path.isEmpty() || holdsNul(path) || ::stat(path.constData(), &info) != 0)
        return std::nullopt;
    return Identity {info.st_dev, info.st_ino};
}

// A path split where the system splits it: the folder part ("." for a bare name, "/" for a name at
// the root) and the last name.
struct Split {
    QByteArray folder;
    QByteArray name;
};

Split splitPath(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), path};
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

// A descriptor that closes itself; AT_FDCWD stands for the working folder and is never closed.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    int m_fd = AT_FDCWD;
};

// Where a name leads, for a file that may not exist yet: its folder, by identity, and its name there.
struct Place {
    Identity folder;
    QByteArray name;
    bool operator==(const Place &) const = default;
};

std::optional<Place> placeOf(const QByteArray &path)
{
    const ResolvedPath resolved(path);
    if (!resolved.leadsSomewhere() || !resolved.folder())
        return std::nullopt;
    return Place {*resolved.folder(), resolved.name()};
}

struct HeldDatabase {
    quint64 token;
    Identity file;
    std::vector<Place> companions;
    QList<QByteArray> companionPaths;
};

struct ParkedDescriptor {
    pid_t process;
    dev_t device;
    ino_t inode;
    int fd;
};

// Never destroyed: a connection or a roster held by a static object ends after every function's
// static.
std::mutex &heldMutex()
{
    static auto *mutex = new std::mutex;
    return *mutex;
}

std::vector<HeldDatabase> &heldDatabases()
{
    static auto *databases = new std::vector<HeldDatabase>;
    return *databases;
}

std::vector<ParkedDescriptor> &parked()
{
    static auto *descriptors = new std::vector<ParkedDescriptor>;
    return *descriptors;
}

} // namespace

ResolvedPath::ResolvedPath(const QString &path)
{
    if (!holdsNul(path))
        resolve(QFile::encodeName(path));
    else
        m_failure = EINVAL;
}

ResolvedPath::ResolvedPath(const QByteArray &path)
{
    resolve(path);
}

void ResolvedPath::resolve(const QByteArray &path)
{
    if (path.isEmpty() || holdsNul(path)) {
        m_failure = path.isEmpty() ? ENOENT : EINVAL;
        return;
    }
    // Each step looks at one name from a descriptor of the folder it is read in: the path as given
    // from the working folder, then each link's target from the link's own folder, whose descriptor
    // the system opened itself. As many links as the system follows itself.
    Descriptor base;
    QByteArray current = path;
    for (int links = 0;; ++links) {
        Split split = splitPath(current);
        struct stat info = {};
        if (::fstatat(base.fd(), current.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // Nothing stands at the name: its folder decides whether anything can be made there.
            m_failure = errno;
            m_leads = errno == ENOENT;
            if (m_leads)
                m_failure = 0;
        } else if (!S_ISLNK(info.st_mode)) {
            m_leads = true;
            m_file = Identity {info.st_dev, info.st_ino};
            m_names = info.st_nlink;
        } else if (links == 40) {
            m_failure = ELOOP;
            return;
        } else {
            // A link: its target is read from, and followed from, its own folder.
            Descriptor folder(::openat(base.fd(), split.folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (folder.fd() < 0) {
                m_failure = errno;
                return;
            }
            // The size the system reports is no bound: the links of /proc/self/fd and /dev/fd report
            // 64 whatever their target's length. The target is read whole, in a buffer grown until
            // it holds more than the target.
            QByteArray target(qsizetype(std::max<off_t>(info.st_size + 1, 256)), Qt::Uninitialized);
            ssize_t length;
            while ((length = ::readlinkat(folder.fd(), split.name.constData(), target.data(), size_t(target.size())))
                >= target.size())
                target.resize(target.size() * 2);
            if (length <= 0) {
                m_failure = length < 0 ? errno : ENOENT;
                return;
            }
            target.truncate(length);
            current = target;
            if (target.startsWith('/'))
                base = Descriptor();
            else
                base = std::move(folder);
            continue;
        }
        m_name = split.name;
        // The folder of the path as given is looked up when asked for; one reached through a link
        // is known only from the descriptor of the link's folder, here.
        if (!m_leads)
            m_folder = std::optional<FileIdentity>();
        else if (base.fd() == AT_FDCWD)
            m_folderPath = split.folder;
        else {
            struct stat folder = {};
            m_folder = ::fstatat(base.fd(), split.folder.constData(), &folder, 0) == 0 && S_ISDIR(folder.st_mode)
                ? std::optional<FileIdentity>(Identity {folder.st_dev, folder.st_ino})
                : std::nullopt;
        }
        return;
    }
}

const std::optional<FileIdentity> &ResolvedPath::folder() const
{
    if (!m_folder)
        m_folder = m_leads ? identityOf(m_folderPath) : std::nullopt;
    return *m_folder;
}

bool holdsNul(const QString &path)
{
    return path.contains(QChar(0));
}

bool holdsNul(const QByteArray &path)
{
    return path.contains('\0');
}

QByteArray realPathOf(const QByteArray &path)
{
    if (path.isEmpty() || holdsNul(path))
        return {};
    const auto real = [](const QByteArray &name) {
        char *resolved = ::realpath(name.constData(), nullptr);
        const QByteArray bytes(resolved);
        std::free(resolved);
        return bytes;
    };
    if (const QByteArray file = real(path); !file.isEmpty())
        return file;
    const Split split = splitPath(path);
    const QByteArray folder = real(split.folder);
    if (folder.isEmpty() || split.name.isEmpty())
        return {};
    return folder.endsWith('/') ? folder + split.name : folder + '/' + split.name;
}

bool isSameFile(const QString &first, const QString &second)
{
    const ResolvedPath one(first);
    return one.file() && one.file() == ResolvedPath(second).file();
}

quint64 holdDatabaseFile(const QByteArray &path, const QList<QByteArray> &companions)
{
    const std::optional<Identity> file = identityOf(path);
    if (!file)
        return 0;
    HeldDatabase held {0, *file, {}, companions};
    for (const QByteArray &companion : companions) {
        if (const std::optional<Place> place = placeOf(companion))
            held.companions.push_back(*place);
    }
    static quint64 lastToken = 0;
    const std::lock_guard guard(heldMutex());
    held.token = ++lastToken;
    heldDatabases().push_back(std::move(held));
    return lastToken;
}

quint64 holdDatabaseFile(const QString &path, const QStringList &companions)
{
    QList<QByteArray> names;
    for (const QString &companion : companions)
        names << QFile::encodeName(companion);
    return holdsNul(path) ? 0 : holdDatabaseFile(QFile::encodeName(path), names);
}

QByteArray describeHeldFiles()
{
    QByteArray description;
    QDataStream out(&description, QIODevice::WriteOnly);
    const std::lock_guard guard(heldMutex());
    out << quint32(heldDatabases().size());
    for (const HeldDatabase &held : heldDatabases()) {
        out << quint64(held.file.device) << quint64(held.file.inode) << quint32(held.companions.size());
        for (const Place &companion : held.companions)
            out << quint64(companion.folder.device) << quint64(companion.folder.inode) << companion.name;
        out << held.companionPaths;
    }
    return description;
}

void holdDescribedFiles(const QByteArray &description)
{
    QDataStream in(description);
    quint32 count = 0;
    in >> count;
    const std::lock_guard guard(heldMutex());
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        quint64 device = 0;
        quint64 inode = 0;
        quint32 companions = 0;
        in >> device >> inode >> companions;
        HeldDatabase held {0, Identity {dev_t(device), ino_t(inode)}, {}, {}};
        for (quint32 c = 0; c < companions && in.status() == QDataStream::Ok; ++c) {
            Place place;
            in >> device >> inode >> place.name;
            place.folder = Identity {dev_t(device), ino_t(inode)};
            held.companions.push_back(place);
        }
        in >> held.companionPaths;
        if (in.status() == QDataStream::Ok)
            heldDatabases().push_back(std::move(held));
    }
}

void releaseDatabaseFile(quint64 token)
{
    const std::lock_guard guard(heldMutex());
    std::erase_if(heldDatabases(), [token](const HeldDatabase &held) { return held.token == token; });
}

HeldKind heldKindOf(const QString &path)
{
    return holdsNul(path) ? HeldKind::HoldsNul : heldKindOf(QFile::encodeName(path));
}

HeldKind heldKindOf(const QByteArray &path)
{
    if (holdsNul(path))
        return HeldKind::HoldsNul;
    if (path.isEmpty())
        return HeldKind::None;
    {
        const std::lock_guard guard(heldMutex());
        if (heldDatabases().empty())
            return HeldKind::None;
    }
    // One call to the system for a path that names a plain file or nothing, as most do: its
    // identity, and its name compared with the names SQLite gives the files beside a database. The
    // folder is looked at only for such a name, and the files beside a database only for a file of
    // several names on the database's device.
    const ResolvedPath resolved(path);
    if (!resolved.leadsSomewhere())
        return HeldKind::None;
    const std::optional<Identity> &file = resolved.file();
    const std::lock_guard guard(heldMutex());
    for (const HeldDatabase &held : heldDatabases()) {
        if (file == held.file)
            return HeldKind::Database;
        // A file beside the database by its name, present or not.
        for (const Place &companion : held.companions) {
            if (companion.name == resolved.name() && resolved.folder() == companion.folder)
                return HeldKind::Companion;
        }
        // One that exists, by another name of the file.
        if (file && resolved.names() > 1 && file->device == held.file.device) {
            for (const QByteArray &companion : held.companionPaths) {
                if (identityOf(companion) == file)
                    return HeldKind::Companion;
            }
        }
    }
    return HeldKind::None;
}

HeldKind heldKindOf(const FileIdentity &file)
{
    const std::lock_guard guard(heldMutex());
    for (const HeldDatabase &held : heldDatabases()) {
        if (file == held.file)
            return HeldKind::Database;
        for (const QByteArray &companion : held.companionPaths) {
            if (identityOf(companion) == file)
                return HeldKind::Companion;
        }
    }
    return HeldKind::None;
}

HeldKind heldKindOf(const FileIdentity &folder, const QByteArray &name)
{
    const std::lock_guard guard(heldMutex());
    for (const HeldDatabase &held : heldDatabases()) {
        for (const Place &companion : held.companions) {
            if (companion.name == name && companion.folder == folder)
                return HeldKind::Companion;
        }
    }
    return HeldKind::None;
}

bool isHeldDatabaseFile(const QString &path)
{
    return heldKindOf(path) != HeldKind::None;
}

bool isHeldDatabaseFile(const QByteArray &path)
{
    return heldKindOf(path) != HeldKind::None;
}

void parkDatabaseDescriptor(int fd)
{
    struct stat info = {};
    if (fstat(fd, &info) != 0)
        info = {};
    const std::lock_guard guard(heldMutex());
    parked().push_back({getpid(), info.st_dev, info.st_ino, fd});
}

int takeParkedDatabaseDescriptor(dev_t device, ino_t inode)
{
    const std::lock_guard guard(heldMutex());
    auto &descriptors = parked();
    const auto found = std::find_if(descriptors.begin(), descriptors.end(), [&](const ParkedDescriptor &kept) {
        return kept.process == getpid() && kept.device == device && kept.inode == inode;
    });
    if (found == descriptors.end())
        return -1;
    const int fd = found->fd;
    descriptors.erase(found);
    return fd;
}

} // namespace kelmo::platform
