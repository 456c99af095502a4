#include "Roster.h"

#include "DatabaseFile.h"
#include "HeldFiles.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kelmo::platform {

namespace {

// The locks on the database file itself: far past any data, so that no file system that enforces
// byte-range locks keeps a reader from a page, and far from the bytes SQLite locks.
constexpr off_t DecisionByte = off_t(1) << 62;
constexpr off_t PresenceByte = DecisionByte + 1;
// Held by a program that works under its decision lock for longer than a decision takes (an
// upgrade): the others wait for it as long as it works.
constexpr off_t WorkByte = DecisionByte + 2;

// Another program holds the decision lock for the time of a few system calls, or works while it
// says so; a program stopped while holding it must not hang this one for ever.
std::atomic<int> &decisionWait()
{
    static std::atomic<int> milliseconds {5000};
    return milliseconds;
}

struct flock range(short type, off_t start, off_t length)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

// A lock held by another open file answers one of these; anything else is the file system refusing.
bool heldElsewhere(int error)
{
    return error == EAGAIN || error == EACCES;
}

// Open-file-description locks belong to the open file, not to the process: two connections of
// one process see each other, and closing another descriptor of the file releases nothing.
bool setLock(int fd, short type, off_t start, off_t length)
{
    struct flock lock = range(type, start, length);
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

enum class Held { No, Yes, Unknown };

Held heldByAnother(int fd, off_t start, off_t length)
{
    struct flock lock = range(F_WRLCK, start, length);
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0)
        return Held::Unknown;
    return lock.l_type == F_UNLCK ? Held::No : Held::Yes;
}

enum class Decision { Taken, Busy, Refused };

Decision takeDecisionLock(int database)
{
    QDeadlineTimer deadline(decisionWait().load());
    bool told = false;
    for (;;) {
        if (setLock(database, F_WRLCK, DecisionByte, 1))
            return Decision::Taken;
        if (errno != EINTR && !heldElsewhere(errno))
            return Decision::Refused;
        if (heldByAnother(database, WorkByte, 1) == Held::Yes) {
            // The wait is as long as the other program's work; the user sees why.
            deadline = QDeadlineTimer(decisionWait().load());
            if (!told)
                tellBusyWait();
            told = true;
        }
        if (deadline.hasExpired())
            return Decision::Busy;
        QThread::msleep(2);
    }
}

void releaseDecisionLock(int database)
{
    setLock(database, F_UNLCK, DecisionByte, 1);
}

// The database file opened for reading and writing, or -1.
int openDatabase(const QByteArray &path)
{
    // The system would open the part of a name before a NUL.
    if (holdsNul(path)) {
        errno = EINVAL;
        return -1;
    }
    struct stat named = {};
    if (::stat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode))
        return -1;
    // A roster that ended left its descriptor, unlocked, to the next roster of the same file.
    if (const int kept = takeParkedDatabaseDescriptor(named.st_dev, named.st_ino); kept >= 0)
        return kept;
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat opened = {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        parkDatabaseDescriptor(fd);
        return -1;
    }
    return fd;
}

Roster::Obstacle obstacleOf(const struct stat &info)
{
    if (S_ISLNK(info.st_mode))
        return Roster::Obstacle::Link;
    if (S_ISFIFO(info.st_mode))
        return Roster::Obstacle::Fifo;
    if (S_ISDIR(info.st_mode))
        return Roster::Obstacle::Folder;
    if (!S_ISREG(info.st_mode))
        return Roster::Obstacle::Special;
    // A lock file of ours has one name; a second one may be a link to anybody's file.
    if (info.st_nlink > 1)
        return Roster::Obstacle::HardLinked;
    return Roster::Obstacle::None;
}

QString userName(uid_t uid)
{
    const passwd *user = getpwuid(uid);
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);
}

QString readSlot(int fd, int slot)
{
    char buffer[Roster::SlotSize] = {};
    const ssize_t n = pread(fd, buffer, sizeof buffer, off_t(slot) * Roster::SlotSize);
    if (n <= 0)
        return {};
    return QString::fromUtf8(buffer, qstrnlen(buffer, size_t(n))).trimmed();
}

int slotCount(int fd)
{
    struct stat info = {};
    if (fstat(fd, &info) != 0)
        return 0;
    return qMin(int(info.st_size / Roster::SlotSize), int(Roster::MaxSlots));
}

// The names in the live slots other than own (in slot order); a slot counts while another open
// file holds its lock, whichever process or computer that is.
QStringList otherSlotNames(int fd, int own)
{
    QStringList names;
    const int slots = slotCount(fd);
    for (int slot = 0; slot < slots; ++slot)
        if (slot != own && heldByAnother(fd, off_t(slot) * Roster::SlotSize, Roster::SlotSize) == Held::Yes)
            names.append(readSlot(fd, slot));
    return names;
}

bool writeSlot(int fd, int slot, const QByteArray &name)
{
    QByteArray bytes = name.left(Roster::SlotSize - 1);
    bytes.append(QByteArray(Roster::SlotSize - bytes.size(), '\0'));
    return pwrite(fd, bytes.constData(), Roster::SlotSize, off_t(slot) * Roster::SlotSize) == Roster::SlotSize;
}

// A lock file just made gets the database's group and read and write permissions, whatever this
// user's umask, since whoever may write the database must be able to take a slot. Where this user
// may not give it that group (not one of its groups), it keeps the one it was made with.
void shapeNewLockFile(int lockFile, int database)
{
    struct stat info = {};
    if (fstat(database, &info) != 0)
        return;
    // The group first: a change of group may clear mode bits.
    [[maybe_unused]] const int grouped = fchown(lockFile, uid_t(-1), info.st_gid);
    [[maybe_unused]] const int moded = fchmod(lockFile, (info.st_mode & 0666) | 0600);
}

} // namespace

void Roster::setDecisionWait(int milliseconds)
{
    decisionWait() = qMax(0, milliseconds);
}

Roster::Roster(const QString &databasePath, const QString &computerName, bool writer,
    const std::function<void(Roster &)> &whileDeciding)
    : m_computerName(computerName)
{
    // Beside the database's real path, as the system's bytes: a folder whose name is not UTF-8
    // holds its lock file as any other.
    const QByteArray real = realPathOf(QFile::encodeName(databasePath));
    m_lockName = (real.isEmpty() ? QFile::encodeName(QFileInfo(databasePath).absoluteFilePath()) : real) + ".ldb";
    m_lockPath = QFile::decodeName(m_lockName);
    try {
        if (writer)
            open(databasePath, computerName, whileDeciding);
        else if (whileDeciding)
            whileDeciding(*this);
    } catch (...) {
        end();
        throw;
    }
}

void Roster::open(
    const QString &databasePath, const QString &computerName, const std::function<void(Roster &)> &whileDeciding)
{
    const auto decided = [&](Standing standing) {
        m_standing = standing;
        if (whileDeciding)
            whileDeciding(*this);
    };
    // The system may refuse a file that this user may write (no descriptor left, the file changed
    // meanwhile...): its reason is kept for the user.
    errno = 0;
    m_database = openDatabase(QFile::encodeName(databasePath));
    if (m_database < 0) {
        m_openError = errno;
        decided(Standing::DatabaseRefused);
        return;
    }
    switch (takeDecisionLock(m_database)) {
    case Decision::Busy:
        decided(Standing::DecisionBusy);
        return;
    case Decision::Refused:
        decided(Standing::LocksRefused);
        return;
    case Decision::Taken:
        break;
    }
    m_deciding = true;
    const std::optional<Standing> unusable = openLockFile();
    // Closing another descriptor of the lock file would drop this program's slot.
    if (!unusable)
        m_held = holdDatabaseFile(QFile::encodeName(databasePath), {m_lockName});
    decided(unusable ? *unusable : takeSlot(computerName));
    releaseDecisionLock(m_database);
    m_deciding = false;
}

void Roster::holdOthersWhile(const std::function<void()> &work)
{
    const bool holding = m_deciding && setLock(m_database, F_WRLCK, WorkByte, 1);
    struct Release {
        int database;
        bool holding;
        ~Release()
        {
            if (holding)
                setLock(database, F_UNLCK, WorkByte, 1);
        }
    } release {m_database, holding};
    work();
}

// Opens the lock file, or makes it, without following a link and without opening anything but a
// plain file: a FIFO would block the start, a device might act on being opened. Answers why it
// cannot be used, or nothing when it is open.
std::optional<Roster::Standing> Roster::openLockFile()
{
    const qsizetype slash = m_lockName.lastIndexOf('/');
    const QByteArray name = m_lockName.mid(slash + 1);
    const QByteArray folderName = slash <= 0 ? QByteArrayLiteral("/") : m_lockName.left(slash);
    const int folder = ::open(folderName.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return Standing::Unwritable;
    Standing standing = Standing::Unwritable;
    // Twice at most: a lock file that another program makes or removes meanwhile is looked at again.
    for (int attempt = 0; attempt < 2 && m_fd < 0; ++attempt) {
        struct stat found = {};
        if (fstatat(folder, name.constData(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                break;
            m_fd = openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_fd >= 0)
                shapeNewLockFile(m_fd, m_database);
            else if (errno != EEXIST)
                break;
            continue;
        }
        if ((m_obstacle = obstacleOf(found)) != Obstacle::None) {
            standing = Standing::NotAFile;
            break;
        }
        m_fd = openat(folder, name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_fd >= 0 || errno == ENOENT)
            continue;
        if (errno == ELOOP) {
            m_obstacle = Obstacle::Link;
            standing = Standing::NotAFile;
        } else if ((errno == EACCES || errno == EPERM) && found.st_uid != geteuid()) {
            m_owner = userName(found.st_uid);
            standing = Standing::OtherUsersLockFile;
        }
        break;
    }
    ::close(folder);
    if (m_fd < 0)
        return standing;

    // What was opened may have replaced what was looked at.
    struct stat opened = {};
    m_obstacle = fstat(m_fd, &opened) == 0 ? obstacleOf(opened) : Obstacle::Special;
    if (m_obstacle != Obstacle::None) {
        ::close(m_fd);
        m_fd = -1;
        return Standing::NotAFile;
    }
    return std::nullopt;
}

// Takes the first free slot, writes this computer's name into it and looks for the others: in this
// lock file, and on the database file for programs that reached it by another name.
Roster::Standing Roster::takeSlot(const QString &computerName)
{
    int slot = 0;
    for (; slot < MaxSlots; ++slot) {
        if (setLock(m_fd, F_WRLCK, off_t(slot) * SlotSize, SlotSize))
            break;
        if (!heldElsewhere(errno))
            return Standing::LocksRefused;
    }
    if (slot == MaxSlots)
        return Standing::Full;
    if (!writeSlot(m_fd, slot, computerName.toUtf8())) {
        setLock(m_fd, F_UNLCK, off_t(slot) * SlotSize, SlotSize);
        return Standing::Unwritable;
    }
    const Held elsewhere = heldByAnother(m_database, PresenceByte, 1);
    if (elsewhere == Held::Unknown || !setLock(m_database, F_RDLCK, PresenceByte, 1)) {
        writeSlot(m_fd, slot, {});
        setLock(m_fd, F_UNLCK, off_t(slot) * SlotSize, SlotSize);
        return Standing::LocksRefused;
    }
    m_slot = slot;
    m_othersAtOpen = otherSlotNames(m_fd, m_slot);
    return m_othersAtOpen.isEmpty() && elsewhere == Held::No ? Standing::Primary : Standing::Secondary;
}

Roster::~Roster()
{
    end();
}

void Roster::end()
{
    if (m_slot >= 0) {
        // Blanked under the decision lock, so that a program deciding meanwhile never reads a live
        // slot without its name.
        const bool decided = m_deciding || takeDecisionLock(m_database) == Decision::Taken;
        writeSlot(m_fd, m_slot, {});
        if (decided)
            releaseDecisionLock(m_database);
    }
    releaseDatabaseFile(std::exchange(m_held, 0));
    // Closing the lock file releases its slot.
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_database >= 0) {
        setLock(m_database, F_UNLCK, DecisionByte, 3);
        parkDatabaseDescriptor(m_database);
    }
    m_fd = m_database = m_slot = -1;
    m_deciding = false;
}

QStringList Roster::names() const
{
    QStringList names;
    if (m_fd < 0)
        return names;
    const int slots = slotCount(m_fd);
    for (int slot = 0; slot < slots; ++slot) {
        if (slot == m_slot)
            names.append(m_computerName);
        else if (heldByAnother(m_fd, off_t(slot) * SlotSize, SlotSize) == Held::Yes)
            names.append(readSlot(m_fd, slot));
    }
    return names;
}

} // namespace kelmo::platform
