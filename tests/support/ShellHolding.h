#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kelmo::test {

// Another program of the sqlite3 shell that keeps its statements' effect going until it is told
// to end, or is killed.
class ShellHolding {
public:
    ShellHolding(const QString &path, const QString &statements)
    {
        m_shell.start(QStringLiteral("sqlite3"), {path});
        m_shell.waitForStarted();
        m_shell.write(statements.toUtf8() + "\nSELECT 'holding';\n");
        while (!m_shell.readAllStandardOutput().contains("holding") && m_shell.waitForReadyRead(10000)) { }
    }
    ~ShellHolding()
    {
        if (m_shell.state() != QProcess::NotRunning) {
            m_shell.write("ROLLBACK;\n.quit\n");
            m_shell.closeWriteChannel();
            if (!m_shell.waitForFinished(10000))
                m_shell.kill();
        }
        m_shell.waitForFinished(10000);
    }
    void kill()
    {
        m_shell.kill();
        m_shell.waitForFinished(10000);
    }

private:
    QProcess m_shell;
};

} // namespace kelmo::test
