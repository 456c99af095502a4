#include "HeldFiles.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelmo::platform {

namespace {

using Identity = FileIdentity;

// The device and inode of the file a path names, links followed; nothing when it names none.
std::optional<Identity> identityOf(const QString &path)
{
    struct stat info = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Identity {info.st_dev, info.st_ino};
}

// The folder part of a path as the system reads it: "." for a bare name, "/" for a name at the root.
QString folderText(const QString &path, qsizetype slash)
{
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// Where a name leads, for a file that may not exist yet: its folder, by identity, and its name there.
struct Place {
    Identity folder;
    QString name;
    bool operator==(const Place &) const = default;
};

std::optional<Place> placeOf(const QString &path)
{
    const ResolvedPath resolved(path);
    if (!resolved.leadsSomewhere() || !resolved.folder())
        return std::nullopt;
    return Place {*resolved.folder(), resolved.name().toString()};
}

struct HeldDatabase {
    quint64 token;
    Identity file;
    std::vector<Place> companions;
    QStringList companionPaths;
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
    : m_path(path)
{
    // As many links as the system follows itself. A link's target is read from the link's own
    // folder as the path names it, so that the system walks that folder exactly as it would.
    for (int link = 0; link <= 40 && !m_path.isEmpty(); ++link) {
        m_slash = m_path.lastIndexOf(QLatin1Char('/'));
        const QByteArray encoded = QFile::encodeName(m_path);
        struct stat info = {};
        if (::lstat(encoded.constData(), &info) != 0) {
            // Nothing stands at the name: its folder decides whether anything can be made there.
            m_leads = errno == ENOENT;
            return;
        }
        if (!S_ISLNK(info.st_mode)) {
            m_leads = true;
            m_file = Identity {info.st_dev, info.st_ino};
            m_names = info.st_nlink;
            return;
        }
        QByteArray target(qsizetype(info.st_size > 0 ? info.st_size : PATH_MAX), Qt::Uninitialized);
        const ssize_t length = ::readlink(encoded.constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length > target.size())
            return;
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        m_path = next.startsWith(QLatin1Char('/')) ? next : folderText(m_path, m_slash) + QLatin1Char('/') + next;
    }
}

QStringView ResolvedPath::name() const
{
    return QStringView(m_path).mid(m_slash + 1);
}

const std::optional<FileIdentity> &ResolvedPath::folder() const
{
    if (!m_folder)
        m_folder = m_leads ? identityOf(folderText(m_path, m_slash)) : std::nullopt;
    return *m_folder;
}

bool isSameFile(const QString &first, const QString &second)
{
    const ResolvedPath one(first);
    return one.file() && one.file() == ResolvedPath(second).file();
}

quint64 holdDatabaseFile(const QString &path, const QStringList &companions)
{
    const std::optional<Identity> file = identityOf(path);
    if (!file)
        return 0;
    HeldDatabase held {0, *file, {}, companions};
    for (const QString &companion : companions) {
        if (const std::optional<Place> place = placeOf(companion))
            held.companions.push_back(*place);
    }
    static quint64 lastToken = 0;
    const std::lock_guard guard(heldMutex());
    held.token = ++lastToken;
    heldDatabases().push_back(std::move(held));
    return lastToken;
}

void releaseDatabaseFile(quint64 token)
{
    const std::lock_guard guard(heldMutex());
    std::erase_if(heldDatabases(), [token](const HeldDatabase &held) { return held.token == token; });
}

HeldKind heldKindOf(const QString &path)
{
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
            for (const QString &companion : held.companionPaths) {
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
        for (const QString &companion : held.companionPaths) {
            if (identityOf(companion) == file)
                return HeldKind::Companion;
        }
    }
    return HeldKind::None;
}

bool isHeldDatabaseFile(const QString &path)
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
