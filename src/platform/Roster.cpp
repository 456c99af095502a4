#include "Roster.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmo::platform {

namespace {

// The byte past the last slot: whoever takes or leaves a slot holds it meanwhile, so that the
// roster read while taking a slot is complete and no two programs decide at once.
constexpr off_t DecisionByte = off_t(Roster::MaxSlots) * Roster::SlotSize;
// Another program holds the decision lock for the time of a few system calls; a program stopped
// while holding it must not hang this one for ever.
constexpr int DecisionWaitMs = 5000;

struct flock range(short type, off_t start, off_t length)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

// Open-file-description locks belong to the open file, not to the process: two connections of
// one process see each other, and closing another descriptor of the file releases nothing.
bool lockSlot(int fd, int slot)
{
    struct flock lock = range(F_WRLCK, off_t(slot) * Roster::SlotSize, Roster::SlotSize);
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

void unlockSlot(int fd, int slot)
{
    struct flock lock = range(F_UNLCK, off_t(slot) * Roster::SlotSize, Roster::SlotSize);
    fcntl(fd, F_OFD_SETLK, &lock);
}

bool slotIsHeldElsewhere(int fd, int slot)
{
    struct flock lock = range(F_WRLCK, off_t(slot) * Roster::SlotSize, Roster::SlotSize);
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0)
        return false;
    return lock.l_type != F_UNLCK;
}

bool takeDecisionLock(int fd)
{
    const QDeadlineTimer deadline(DecisionWaitMs);
    for (;;) {
        struct flock lock = range(F_WRLCK, DecisionByte, 1);
        if (fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return true;
        if ((errno != EAGAIN && errno != EACCES && errno != EINTR) || deadline.hasExpired())
            return false;
        QThread::usleep(200);
    }
}

void releaseDecisionLock(int fd)
{
    struct flock lock = range(F_UNLCK, DecisionByte, 1);
    fcntl(fd, F_OFD_SETLK, &lock);
}

QString readSlot(int fd, int slot)
{
    char buffer[Roster::SlotSize] = {};
    const ssize_t n = pread(fd, buffer, sizeof buffer, off_t(slot) * Roster::SlotSize);
    if (n <= 0)
        return {};
    return QString::fromUtf8(buffer, qstrnlen(buffer, size_t(n))).trimmed();
}

// The names in the live slots other than own (in slot order); a slot counts while another open
// file holds its lock, whichever process or computer that is.
QStringList otherSlotNames(int fd, int own)
{
    QStringList names;
    struct stat info = {};
    if (fstat(fd, &info) != 0)
        return names;
    const int slots = qMin(int(info.st_size / Roster::SlotSize), int(Roster::MaxSlots));
    for (int slot = 0; slot < slots; ++slot)
        if (slot != own && slotIsHeldElsewhere(fd, slot))
            names.append(readSlot(fd, slot));
    return names;
}

// The lock file's mode: the database file's read and write permissions, whatever this user's
// umask, since whoever may write the database must be able to take a slot.
mode_t lockFileMode(const struct stat &database)
{
    return (database.st_mode & 0666) | 0600;
}

// Makes the lock file with the database file's mode and group (with this user's umask where the
// database file cannot be read). Answers -1 with errno set when the file exists already or cannot
// be made.
int createLockFile(const QByteArray &lockPath, const struct stat *database)
{
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, database ? 0600 : 0666);
    if (fd < 0 || !database)
        return fd;
    // The group first: a change of owner may clear mode bits. Where this user may not give the
    // file that group (not one of its groups), the file keeps the one it was made with.
    [[maybe_unused]] const int grouped = fchown(fd, uid_t(-1), database->st_gid);
    [[maybe_unused]] const int moded = fchmod(fd, lockFileMode(*database));
    return fd;
}

int openLockFile(const QByteArray &lockPath, const QByteArray &databasePath, bool &writable)
{
    struct stat database = {};
    const struct stat *known = ::stat(databasePath.constData(), &database) == 0 ? &database : nullptr;
    writable = true;
    int fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = createLockFile(lockPath, known);
        if (fd < 0 && errno == EEXIST)
            fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
    } else if (fd >= 0 && known) {
        // A lock file left by an earlier version with its maker's umask gets the database's
        // permissions from its owner.
        struct stat lock = {};
        const mode_t wanted = lockFileMode(database);
        if (fstat(fd, &lock) == 0 && lock.st_uid == geteuid() && (lock.st_mode & wanted) != wanted) {
            [[maybe_unused]] const int moded = fchmod(fd, (lock.st_mode & 07777) | wanted);
        }
    }
    if (fd >= 0)
        return fd;
    writable = false;
    return ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
}

} // namespace

Roster::Roster(const QString &databasePath, const QString &computerName)
    : m_computerName(computerName)
{
    bool writable = false;
    m_fd = openLockFile(
        QFile::encodeName(databasePath + QStringLiteral(".ldb")), QFile::encodeName(databasePath), writable);
    if (m_fd < 0 || !writable || !takeDecisionLock(m_fd))
        return;
    for (int slot = 0; slot < MaxSlots; ++slot) {
        if (!lockSlot(m_fd, slot))
            continue;
        QByteArray name = computerName.toUtf8().left(SlotSize - 1);
        name.append(QByteArray(SlotSize - name.size(), '\0'));
        if (pwrite(m_fd, name.constData(), SlotSize, off_t(slot) * SlotSize) == SlotSize)
            m_slot = slot;
        else
            unlockSlot(m_fd, slot);
        break;
    }
    if (m_slot >= 0)
        m_othersAtOpen = otherSlotNames(m_fd, m_slot);
    releaseDecisionLock(m_fd);
}

Roster::~Roster()
{
    if (m_fd < 0)
        return;
    if (m_slot >= 0) {
        // Blanked under the decision lock, so that a program deciding meanwhile never reads a live
        // slot without its name. Closing the file releases every lock of this connection.
        takeDecisionLock(m_fd);
        const QByteArray blank(SlotSize, '\0');
        [[maybe_unused]] const ssize_t n = pwrite(m_fd, blank.constData(), SlotSize, off_t(m_slot) * SlotSize);
    }
    ::close(m_fd);
}

QStringList Roster::names() const
{
    QStringList names;
    if (m_fd < 0)
        return names;
    struct stat info = {};
    if (fstat(m_fd, &info) != 0)
        return names;
    const int slots = qMin(int(info.st_size / SlotSize), int(MaxSlots));
    for (int slot = 0; slot < slots; ++slot) {
        if (slot == m_slot)
            names.append(m_computerName);
        else if (slotIsHeldElsewhere(m_fd, slot))
            names.append(readSlot(m_fd, slot));
    }
    return names;
}

} // namespace kelmo::platform
