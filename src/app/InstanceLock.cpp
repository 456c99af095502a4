/*
 * Keeps the program from running twice from the same folder, through a lock file named after that
 * folder. anotherInstanceRunning takes the lock as it asks, and a static pointer then holds it
 * until releaseInstanceLock or the end of the run.
 */
#include "InstanceLock.h"

#include "core/RvLog.h"
#include "platform/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <memory>

namespace kelmo::app {

namespace {

std::unique_ptr<QLockFile> &heldLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

} // namespace

QString instanceLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QFileInfo program(platform::programFolder());
    const QString canonical = program.canonicalFilePath();
    // The canonical path resolves symbolic links, so two routes to one folder give one lock; it is
    // empty for a folder that does not exist, hence the absolute path.
    const QByteArray programFolder = (canonical.isEmpty() ? program.absoluteFilePath() : canonical).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(programFolder, QCryptographicHash::Sha1).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("kelmo-%1.lock").arg(QString::fromLatin1(hash)));
}

bool anotherInstanceRunning()
{
    const QString path = instanceLockPath();
    // A repeated call keeps the lock already held; if the path has changed, the old lock is
    // released before the new one is tried.
    if (heldLock() && heldLock()->fileName() == path)
        return false;
    releaseInstanceLock();
    auto lock = std::make_unique<QLockFile>(path);
    // Held for the whole run, so it never turns stale by age; a lock whose process has ended is
    // stale whatever its age.
    lock->setStaleLockTime(0);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (lock->tryLock(0)) {
        heldLock() = std::move(lock);
        return false;
    }
    // Only this error means that another process holds the lock; any other, such as a folder
    // without write permission, is logged and does not stop the program.
    if (lock->error() == QLockFile::LockFailedError)
        return true;
    logErrors().append(QStringLiteral("frmSplash.Form_Load()"), QStringLiteral("Kelmo"),
        QString::number(int(lock->error())),
        QStringLiteral("Cannot take the lock '%1' that keeps Kelmo from running twice").arg(path), false);
    return false;
}

void releaseInstanceLock()
{
    heldLock().reset();
}

} // namespace kelmo::app
