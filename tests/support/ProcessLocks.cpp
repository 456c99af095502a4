/*
 * Lets a test act at chosen moments of this process's SQLite work and see the database file as a
 * second process sees it. The observers live in function-local statics, because SQLite calls back
 * through plain function pointers; each setter stores its observer, then puts the matching
 * callback on the connections open at that moment or takes it off. The shell functions start
 * sqlite3 and turn its exit code and error output into a text. The last function swaps the
 * descriptor that carries the roster's locks.
 */
#include "ProcessLocks.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmo::test {

namespace {

std::function<void()> &commitObserver()
{
    static std::function<void()> observer;
    return observer;
}

int observeCommit(void *)
{
    if (commitObserver())
        commitObserver()();
    // Zero lets the commit go on; any other value would make SQLite roll the transaction back.
    return 0;
}

std::function<void()> &progressObserver()
{
    static std::function<void()> observer;
    return observer;
}

int observeProgress(void *)
{
    if (progressObserver())
        progressObserver()();
    // Zero lets the statement go on; any other value would interrupt it.
    return 0;
}

std::function<void(const QString &)> &statementObserver()
{
    static std::function<void(const QString &)> observer;
    return observer;
}

int observeStatement(unsigned, void *, void *statement, void *)
{
    if (!statementObserver())
        return 0;
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    const QString text = QString::fromUtf8(sql);
    // SQLite allocated the expanded text, so SQLite's own function must free it, once the QString
    // holds its copy.
    sqlite3_free(sql);
    statementObserver()(text);
    return 0;
}

template<class Register> void forEachConnection(Register registerOn)
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        // The false keeps Qt from opening a closed connection merely because it is looked up here.
        const QVariant handle = QSqlDatabase::database(name, false).driver()->handle();
        // The cast below is valid only for a variant that holds a sqlite3 pointer, so connections
        // of other drivers are passed over.
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            if (sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData()))
                registerOn(db);
        }
    }
}

} // namespace

QString whatAnotherProcessFinds(const QString &path)
{
    QProcess shell;
    // BEGIN IMMEDIATE asks for the write lock at once, and the zero timeout makes a held lock an
    // immediate error.
    shell.start(QStringLiteral("sqlite3"),
        {QStringLiteral("-bail"), QStringLiteral("-cmd"), QStringLiteral(".timeout 0"), path,
            QStringLiteral("BEGIN IMMEDIATE;"), QStringLiteral("ROLLBACK;")});
    if (!shell.waitForStarted() || !shell.waitForFinished(30000))
        return QStringLiteral("the sqlite3 shell did not run");
    const QString err = QString::fromUtf8(shell.readAllStandardError()).trimmed();
    if (shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0 && err.isEmpty())
        return QStringLiteral("began");
    if (err.contains(QLatin1String("database is locked")))
        return QStringLiteral("locked");
    return err.isEmpty() ? QStringLiteral("exit code %1").arg(shell.exitCode()) : err;
}

void setCommitObserver(std::function<void()> observer)
{
    commitObserver() = std::move(observer);
    const bool on = bool(commitObserver());
    forEachConnection([on](sqlite3 *db) { sqlite3_commit_hook(db, on ? observeCommit : nullptr, nullptr); });
}

void setProgressObserver(std::function<void()> observer)
{
    progressObserver() = std::move(observer);
    const bool on = bool(progressObserver());
    // The period counts instructions of SQLite's virtual machine, approximately: a run of 1000
    // gives about five calls. A period of zero with a null callback switches the handler off.
    forEachConnection(
        [on](sqlite3 *db) { sqlite3_progress_handler(db, on ? 200 : 0, on ? observeProgress : nullptr, nullptr); });
}

void setStatementObserver(std::function<void(const QString &statement)> observer)
{
    statementObserver() = std::move(observer);
    const bool on = bool(statementObserver());
    forEachConnection([on](sqlite3 *db) {
        // A connection has one trace callback, so this replaces a StatementTrace or WalkedRows at
        // work on the same connection, and either of them replaces this.
        sqlite3_trace_v2(db, on ? SQLITE_TRACE_STMT : 0, on ? observeStatement : nullptr, nullptr);
    });
}

QString runInAnotherProcess(const QString &path, const QString &statements)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
        {QStringLiteral("-bail"), QStringLiteral("-cmd"), QStringLiteral(".timeout 0"), path});
    if (!shell.waitForStarted())
        return QStringLiteral("the sqlite3 shell did not run");
    shell.write(statements.toUtf8() + "\n");
    // The end of its input is what makes the shell quit; without it the wait below would last its
    // full 30 seconds.
    shell.closeWriteChannel();
    if (!shell.waitForFinished(30000))
        return QStringLiteral("the sqlite3 shell did not end");
    const QString err = QString::fromUtf8(shell.readAllStandardError()).trimmed();
    if (shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0 && err.isEmpty())
        return {};
    return err.isEmpty() ? QStringLiteral("exit code %1").arg(shell.exitCode()) : err;
}

bool closeRosterDescriptor(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat database = {};
    // Device and inode identify the file below, whatever path it was opened by.
    if (::stat(name.constData(), &database) != 0)
        return false;
    const QStringList descriptors
        = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : descriptors) {
        bool number = false;
        const int fd = entry.toInt(&number);
        struct stat opened = {};
        if (!number || ::fstat(fd, &opened) != 0 || opened.st_dev != database.st_dev
            || opened.st_ino != database.st_ino)
            continue;
        // The roster's descriptor is the one that holds open-file-description locks.
        QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(fd));
        if (!info.open(QIODevice::ReadOnly) || !info.readAll().contains("OFDLCK"))
            continue;
        // The roster's descriptor is still open here, so the fresh one gets another number. If the
        // open fails, the roster's descriptor and the locks stay as they were.
        const int fresh = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        if (fresh < 0)
            return false;
        // dup2 closes the roster's descriptor, then gives its number to the fresh one.
        ::dup2(fresh, fd);
        ::close(fresh);
        return true;
    }
    return false;
}

} // namespace kelmo::test
