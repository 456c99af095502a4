/*
 * Checks which pending files removeLeftovers deletes from a folder, judging by the computer name
 * and process number inside their names. The test creates files under the number of a process that
 * has exited and under its own, then compares the returned count and the names that remain.
 */
#include "platform/FileBatch.h"

#include "platform/System.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelmo::platform;

namespace {

// The process number of a program that has ended.
qint64 endedProcess()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    EXPECT_TRUE(process.waitForStarted());
    // QProcess gives 0 once it has seen the process end, so the number is taken before
    // waitForFinished.
    const qint64 pid = process.processId();
    EXPECT_TRUE(process.waitForFinished());
    return pid;
}

TEST(FileBatchLeftoversTest, LeftoversOfEndedProcessesOfThisComputerAreRemovedAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setComputerName(QStringLiteral("pc-a"));
    const qint64 ended = endedProcess();
    const auto touch = [&](const QString &name) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("part");
    };
    const QString ownEnded = QStringLiteral(".1_ca.xml.pc-a.%1.part").arg(ended);
    const QString ownRunning = QStringLiteral(".2_ca.xml.pc-a.%1.part").arg(QCoreApplication::applicationPid());
    const QString otherComputer = QStringLiteral(".3_ca.xml.pc-b.%1.part").arg(ended);
    // No computer name stands in this one, and it stays although its process has ended.
    const QString earlierRecent = QStringLiteral(".4_ca.xml.%1.part").arg(ended);
    const QString document = QStringLiteral("1_ca.xml");
    // libzip writes a reserved package to a name of its own beside it.
    const QString packageEnded = QStringLiteral(".5.zip.pc-a.%1.part.aB3xY9").arg(ended);
    const QString packageRunning = QStringLiteral(".6.zip.pc-a.%1.part.Qw12Er").arg(QCoreApplication::applicationPid());
    // After ".part" come three letters here, not the six characters of the two packages above.
    const QString notOurs = QStringLiteral(".7.zip.pc-a.%1.part.bak").arg(ended);
    for (const QString &name :
        {ownEnded, ownRunning, otherComputer, earlierRecent, document, packageEnded, packageRunning, notOurs})
        touch(name);

    // The two are ownEnded and packageEnded.
    EXPECT_EQ(FileBatch::removeLeftovers(dir.path()), 2);
    // Hidden is needed because the pending names start with a dot; the dot also sorts before "1",
    // so the document comes last.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(left, QStringList({ownRunning, otherComputer, earlierRecent, packageRunning, notOurs, document}));

    setComputerName(QString());
}

} // namespace
