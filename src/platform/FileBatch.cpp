#include "FileBatch.h"

#include "RuntimeError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmo::platform {

namespace {

const QString kFileBatchSource = QStringLiteral("Kelmo.FileBatch");

[[noreturn]] void failFileBatch(const QString &path, int error)
{
    throw RuntimeError(FileBatch::ErrorFileAccess, kFileBatchSource,
        path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

// A hidden name in the same folder (a rename never crosses file systems), of this process alone.
QString batchTemporaryOf(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().filePath(
        QStringLiteral(".%1.%2.part").arg(info.fileName()).arg(QCoreApplication::applicationPid()));
}

void batchWriteAll(int fd, const QByteArray &content, const QString &path)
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
            failFileBatch(path, error);
        }
        data += written;
        left -= written;
    }
}

} // namespace

FileBatch::~FileBatch()
{
    discard();
}

QStringList FileBatch::paths() const
{
    return m_pending;
}

void FileBatch::watchFolder(const QString &folder)
{
    if (m_folders.contains(folder))
        return;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        failFileBatch(folder, errno);
    m_folders.insert(folder, fd);
}

void FileBatch::closeFolders()
{
    for (const int fd : std::as_const(m_folders))
        ::close(fd);
    m_folders.clear();
}

QString FileBatch::reserve(const QString &path)
{
    watchFolder(QFileInfo(path).absolutePath());
    const QString temporary = batchTemporaryOf(path);
    if (!m_temporaries.contains(path))
        m_pending.append(path);
    m_temporaries.insert(path, temporary);
    ::unlink(QFile::encodeName(temporary).constData());
    return temporary;
}

void FileBatch::write(const QString &path, const QByteArray &content)
{
    watchFolder(QFileInfo(path).absolutePath());
    const QString temporary = batchTemporaryOf(path);
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        failFileBatch(path, errno);
    batchWriteAll(fd, content, path);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(temporary).constData());
        failFileBatch(path, error);
    }
    if (!m_temporaries.contains(path))
        m_pending.append(path);
    m_temporaries.insert(path, temporary);
}

void FileBatch::drop(const QString &path)
{
    const auto found = m_temporaries.constFind(path);
    if (found == m_temporaries.cend())
        return;
    ::unlink(QFile::encodeName(*found).constData());
    m_temporaries.erase(found);
    m_pending.removeOne(path);
}

QString FileBatch::location(const QString &path) const
{
    return m_temporaries.value(path, path);
}

void FileBatch::commit()
{
    const int generation = m_generation++;
    if (m_pending.isEmpty()) {
        closeFolders();
        return;
    }
    try {
        // Every file's data first, all before the first rename: one flush of each file system
        // written, where a flush of each file would wait for the disk once per file. Its
        // descriptor was opened before the batch wrote there, so every write error since is told.
        QSet<dev_t> flushed;
        for (auto folder = m_folders.cbegin(); folder != m_folders.cend(); ++folder) {
            struct stat status {};
            if (::fstat(folder.value(), &status) != 0)
                failFileBatch(folder.key(), errno);
            if (flushed.contains(status.st_dev))
                continue;
            if (::syncfs(folder.value()) != 0)
                failFileBatch(folder.key(), errno);
            flushed.insert(status.st_dev);
        }
        while (!m_pending.isEmpty()) {
            const QString &target = m_pending.first();
            if (::rename(QFile::encodeName(m_temporaries.value(target)).constData(),
                    QFile::encodeName(target).constData())
                != 0)
                failFileBatch(target, errno);
            m_temporaries.remove(target);
            m_pending.removeFirst();
        }
        // The new names themselves reach the disk with their folders.
        for (auto folder = m_folders.cbegin(); folder != m_folders.cend(); ++folder) {
            if (::fsync(folder.value()) != 0 && errno != EINVAL)
                failFileBatch(folder.key(), errno);
        }
        closeFolders();
    } catch (...) {
        m_failed.insert(generation);
        discard();
        throw;
    }
}

void FileBatch::discard()
{
    for (const QString &temporary : std::as_const(m_temporaries))
        ::unlink(QFile::encodeName(temporary).constData());
    m_temporaries.clear();
    m_pending.clear();
    closeFolders();
}

} // namespace kelmo::platform
