#include "Roster.h"

#include <QByteArray>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmo::platform {

namespace {

// Open-file-description locks belong to the open file, not to the process: two connections of
// one process see each other, and closing another descriptor of the file releases nothing.
bool lockSlot(int fd, int slot)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(slot) * Roster::SlotSize;
    lock.l_len = Roster::SlotSize;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool slotIsHeldElsewhere(int fd, int slot)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(slot) * Roster::SlotSize;
    lock.l_len = Roster::SlotSize;
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0)
        return false;
    return lock.l_type != F_UNLCK;
}

QString readSlot(int fd, int slot)
{
    char buffer[Roster::SlotSize] = {};
    const ssize_t n = pread(fd, buffer, sizeof buffer, off_t(slot) * Roster::SlotSize);
    if (n <= 0)
        return {};
    return QString::fromUtf8(buffer, qstrnlen(buffer, size_t(n))).trimmed();
}

} // namespace

Roster::Roster(const QString &databasePath, const QString &computerName)
    : m_computerName(computerName)
{
    const QByteArray lockPath = QFile::encodeName(databasePath + QStringLiteral(".ldb"));
    m_fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
        return;
    }
    for (int slot = 0; slot < MaxSlots; ++slot) {
        if (!lockSlot(m_fd, slot))
            continue;
        QByteArray name = computerName.toUtf8().left(SlotSize - 1);
        name.append(QByteArray(SlotSize - name.size(), '\0'));
        if (pwrite(m_fd, name.constData(), SlotSize, off_t(slot) * SlotSize) == SlotSize)
            m_slot = slot;
        break;
    }
}

Roster::~Roster()
{
    if (m_fd < 0)
        return;
    if (m_slot >= 0) {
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
