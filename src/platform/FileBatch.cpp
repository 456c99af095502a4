#include "FileBatch.h"

#include "RuntimeError.h"
#include "System.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kelmo::platform {

namespace {

const QString kSource = QStringLiteral("Kelmo.FileBatch");

[[noreturn]] void fail(const QString &path, int error)
{
    throw RuntimeError(FileBatch::ErrorFileAccess, kSource,
        path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

// The computer's name as it can stand in a file name.
QString computerTag()
{
    QString tag = computerName();
    for (QChar &c : tag) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return tag.isEmpty() ? QStringLiteral("_") : tag;
}

// A hidden name in the same folder (a rename never crosses file systems), of this process alone:
// ".<name>.<computer>.<process>.part", so that leftovers of a process that ended are known.
QString temporaryOf(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().filePath(
        QStringLiteral(".%1.%2.%3.part").arg(info.fileName(), computerTag()).arg(QCoreApplication::applicationPid()));
}

bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// The process that wrote a temporary file of this computer, or 0 when the name is not one. Files of
// earlier versions, named without the computer, count as this computer's once they are an hour
// old, so that a program still writing on another computer is left alone.
qint64 writerOnThisComputer(const QFileInfo &file)
{
    QString name = file.fileName();
    if (!name.startsWith(QLatin1Char('.')) || !name.endsWith(QLatin1String(".part")))
        return 0;
    name.chop(5);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    bool ok = false;
    const qint64 pid = name.mid(dot + 1).toLongLong(&ok);
    if (dot <= 0 || !ok)
        return 0;
    if (name.left(dot).endsWith(QLatin1Char('.') + computerTag()))
        return pid;
    const bool old = file.lastModified().secsTo(QDateTime::currentDateTime()) > 3600;
    return old ? pid : 0;
}

void writeAll(int fd, const QByteArray &content, const QString &path)
{
    const char *data = content.constData();
    qint64 left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            fail(path, error);
        }
        data += written;
        left -= written;
    }
}

void syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        fail(path, errno);
    const int result = (flags & O_DIRECTORY) ? ::fsync(fd) : ::fdatasync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0 && error != EINVAL)
        fail(path, error);
}

} // namespace

FileBatch::~FileBatch()
{
    discard();
}

int FileBatch::removeLeftovers(const QString &folder)
{
    int removed = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        const qint64 pid = writerOnThisComputer(file);
        if (pid > 0 && pid != QCoreApplication::applicationPid() && !processRuns(pid) && QFile::remove(file.filePath()))
            ++removed;
    }
    return removed;
}

QStringList FileBatch::paths() const
{
    QStringList paths;
    for (const Pending &file : m_pending)
        paths << file.target;
    return paths;
}

void FileBatch::write(const QString &path, const QByteArray &content)
{
    const QString temporary = temporaryOf(path);
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(path, errno);
    writeAll(fd, content, path);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(temporary).constData());
        fail(path, error);
    }
    for (const Pending &file : std::as_const(m_pending)) {
        if (file.temporary == temporary)
            return;
    }
    m_pending.append({path, temporary});
}

void FileBatch::commit()
{
    if (m_pending.isEmpty())
        return;
    try {
        // Every file's data first, all before the first rename. A flush of the whole file system
        // (syncfs) would be one call, but it waits for whatever else the machine has written.
        QSet<QString> folders;
        for (const Pending &file : std::as_const(m_pending)) {
            folders.insert(QFileInfo(file.target).absolutePath());
            syncPath(file.temporary, O_RDONLY);
        }
        while (!m_pending.isEmpty()) {
            const Pending &file = m_pending.first();
            if (::rename(QFile::encodeName(file.temporary).constData(), QFile::encodeName(file.target).constData())
                != 0)
                fail(file.target, errno);
            m_pending.removeFirst();
        }
        // The new names themselves reach the disk with their folders.
        for (const QString &folder : std::as_const(folders))
            syncPath(folder, O_RDONLY | O_DIRECTORY);
    } catch (...) {
        discard();
        throw;
    }
}

void FileBatch::discard()
{
    for (const Pending &file : std::as_const(m_pending))
        ::unlink(QFile::encodeName(file.temporary).constData());
    m_pending.clear();
}

} // namespace kelmo::platform
