#include "FileBatch.h"

#include "Database.h"
#include "FoundFile.h"
#include "RuntimeError.h"
#include "System.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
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

// A file the batch would put in the place of a database this program has open: the database would
// lose its name to a file of another kind.
void refuseOpenDatabase(const QString &path)
{
    if (Database::isOpenDatabaseFile(path))
        throw HeldFileRefused(FileBatch::ErrorFileAccess, kFileBatchSource,
            path + QStringLiteral(": the database the program has open, or one of its working files, is not replaced"),
            path);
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
QString batchTemporaryOf(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().filePath(
        QStringLiteral(".%1.%2.%3.part").arg(info.fileName(), computerTag()).arg(QCoreApplication::applicationPid()));
}

bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// The name of a temporary file without what a library that writes a reserved file itself adds:
// libzip writes an archive to "<name>.XXXXXX" beside it (six letters or digits), then renames it.
QString withoutLibraryTemporarySuffix(const QString &name)
{
    static const QRegularExpression suffix(QStringLiteral("\\.part\\.[A-Za-z0-9]{6}$"));
    return suffix.match(name).hasMatch() ? name.chopped(7) : name;
}

// The process that wrote a temporary file of this computer, or 0 when the name is not one. Files of
// earlier versions, named without the computer, count as this computer's once they are an hour
// old, so that a program still writing on another computer is left alone.
qint64 writerOnThisComputer(const QFileInfo &file)
{
    QString name = withoutLibraryTemporarySuffix(file.fileName());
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

std::function<void(FileBatch::Step, const QString &)> &stepObserver()
{
    static std::function<void(FileBatch::Step, const QString &)> observer;
    return observer;
}

void observeStep(FileBatch::Step step, const QString &path)
{
    if (stepObserver())
        stepObserver()(step, path);
}

} // namespace

void FileBatch::setStepObserver(std::function<void(Step step, const QString &path)> observer)
{
    stepObserver() = std::move(observer);
}

FileBatch::~FileBatch()
{
    discard();
}

int FileBatch::removeLeftovers(const QString &folder)
{
    int removed = 0;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral(".*.part"), QStringLiteral(".*.part.*")},
        QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        const qint64 pid = writerOnThisComputer(file);
        if (pid > 0 && pid != QCoreApplication::applicationPid() && !processRuns(pid) && QFile::remove(file.filePath()))
            ++removed;
    }
    return removed;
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
    refuseOpenDatabase(path);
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
    refuseOpenDatabase(path);
    watchFolder(QFileInfo(path).absolutePath());
    const QString temporary = batchTemporaryOf(path);
    // The batch's own file, made where nothing stands through its folder's descriptor, never
    // through a link that another program put at its name.
    ::unlink(QFile::encodeName(temporary).constData());
    FileRefusal refusal = FileRefusal::None;
    const int fd = createNewFile(temporary, 0666, refusal);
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
            observeStep(Step::FlushFiles, folder.key());
            flushed.insert(status.st_dev);
        }
        while (!m_pending.isEmpty()) {
            const QString &target = m_pending.first();
            if (::rename(QFile::encodeName(m_temporaries.value(target)).constData(),
                    QFile::encodeName(target).constData())
                != 0)
                failFileBatch(target, errno);
            observeStep(Step::Rename, target);
            m_temporaries.remove(target);
            m_pending.removeFirst();
        }
        // The new names themselves reach the disk with their folders.
        for (auto folder = m_folders.cbegin(); folder != m_folders.cend(); ++folder) {
            if (::fsync(folder.value()) != 0 && errno != EINVAL)
                failFileBatch(folder.key(), errno);
            observeStep(Step::FlushFolder, folder.key());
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
