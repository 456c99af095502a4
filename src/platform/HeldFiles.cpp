#include "HeldFiles.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelmo::platform {

namespace {

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity &) const = default;
};

// The device and inode of the file a path names, links followed; nothing when it names none.
std::optional<Identity> identityOf(const QString &path)
{
    struct stat info = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Identity {info.st_dev, info.st_ino};
}

// Where a name leads, for a file that may not exist yet: its folder, by identity, and its name
// there, once every link at the end of the path has been followed (a link may lead to a name that
// is still free).
struct Place {
    Identity folder;
    QString name;
    bool operator==(const Place &) const = default;
};

std::optional<Place> placeOf(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    QString at = QFileInfo(path).absoluteFilePath();
    // As many links as the system follows itself.
    for (int link = 0; link < 40; ++link) {
        const QFileInfo file(at);
        if (!file.isSymLink())
            break;
        at = file.symLinkTarget();
    }
    const QFileInfo file(at);
    const std::optional<Identity> folder = identityOf(file.absolutePath());
    if (!folder)
        return std::nullopt;
    return Place {*folder, file.fileName()};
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
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info = {};
    const bool exists = ::lstat(encoded.constData(), &info) == 0;
    if (exists && S_ISLNK(info.st_mode)) {
        // As many links as the system follows itself; then where the last one leads, present or not.
        QString at = QFileInfo(path).absoluteFilePath();
        for (int link = 0; link < 40 && QFileInfo(at).isSymLink(); ++link)
            at = QFileInfo(at).symLinkTarget();
        return QFileInfo(at).isSymLink() ? HeldKind::None : heldKindOf(at);
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QStringView name = QStringView(path).mid(slash + 1);
    std::optional<std::optional<Identity>> folder;
    const auto folderIdentity = [&] {
        if (!folder)
            folder = identityOf(slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash));
        return *folder;
    };
    const Identity identity {info.st_dev, info.st_ino};
    const std::lock_guard guard(heldMutex());
    for (const HeldDatabase &held : heldDatabases()) {
        if (exists && identity == held.file)
            return HeldKind::Database;
        // A file beside the database by its name, present or not.
        for (const Place &companion : held.companions) {
            if (companion.name == name && folderIdentity() == companion.folder)
                return HeldKind::Companion;
        }
        // One that exists, by another name of the file.
        if (exists && info.st_nlink > 1 && info.st_dev == held.file.device) {
            for (const QString &companion : held.companionPaths) {
                if (identityOf(companion) == identity)
                    return HeldKind::Companion;
            }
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
