#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

namespace kelmo::test {

// Another user of the machine, the owner of a database the program reads: where the tests run as
// root, a user and group of their own that no one else has; elsewhere this user himself.
struct CoUser {
    static constexpr uid_t kUser = 4343;
    static constexpr gid_t kGroup = 4343;
    static bool other() { return ::geteuid() == 0; }
    static uid_t user() { return other() ? kUser : ::geteuid(); }
    static gid_t group() { return other() ? kGroup : ::getegid(); }
    // Gives a file or folder to him.
    static bool give(const QString &path)
    {
        return !other() || ::chown(QFile::encodeName(path).constData(), kUser, kGroup) == 0;
    }
    // Makes a process about to start his: only what may be called between fork and exec.
    static void become()
    {
        if (!other())
            return;
        ::setgroups(0, nullptr);
        ::setresgid(kGroup, kGroup, kGroup);
        ::setresuid(kUser, kUser, kUser);
    }
};

// The co-user's own program on his database: the sqlite3 shell run as him, which runs his statements
// and keeps what they hold (an open connection, a transaction) until it is ended.
class CoUserShell {
public:
    explicit CoUserShell(const QString &database)
    {
        m_shell.setChildProcessModifier([] { CoUser::become(); });
        m_shell.setProcessChannelMode(QProcess::MergedChannels);
        m_shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), database});
        m_shell.waitForStarted();
    }
    ~CoUserShell()
    {
        if (m_shell.state() != QProcess::NotRunning) {
            m_shell.closeWriteChannel();
            if (!m_shell.waitForFinished(10000))
                m_shell.kill();
        }
    }
    CoUserShell(const CoUserShell &) = delete;
    CoUserShell &operator=(const CoUserShell &) = delete;

    // Runs the statements; answers what the shell said, empty when they all ran.
    QString run(const QString &statements)
    {
        const QByteArray mark = "done-" + QByteArray::number(++m_runs);
        m_shell.write(statements.toUtf8() + "\nSELECT '" + mark + "';\n");
        QByteArray said;
        while (!said.contains(mark) && m_shell.state() == QProcess::Running && m_shell.waitForReadyRead(10000))
            said += m_shell.readAll();
        said += m_shell.readAll();
        if (!said.contains(mark))
            return QString::fromUtf8(said.isEmpty() ? QByteArray("the shell ended") : said);
        said.replace(mark + "\n", "");
        return QString::fromUtf8(said).trimmed();
    }

private:
    QProcess m_shell;
    int m_runs = 0;
};

} // namespace kelmo::test
