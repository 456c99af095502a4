#include "platform/Roster.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using kelmo::platform::Roster;

namespace {

class RosterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QFile file(database());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Starts a second program on the database under the given name and answers what it says
    // it is: "primary", "secondary" or "no slot".
    QByteArray startProbe(QProcess &probe, const QString &name, const QStringList &options = {})
    {
        probe.start(QStringLiteral(ROSTER_PROBE), QStringList {database(), name} + options);
        if (!probe.waitForStarted())
            return "not started";
        if (options.contains(QStringLiteral("--wait")))
            return {};
        return answer(probe);
    }
    static QByteArray answer(QProcess &probe)
    {
        return probe.canReadLine() || probe.waitForReadyRead(10000) ? probe.readLine().trimmed() : "no answer";
    }
    static void stop(QProcess &probe)
    {
        probe.closeWriteChannel();
        ASSERT_TRUE(probe.waitForFinished());
    }

    QString database() const { return m_dir.filePath(QStringLiteral("Kelmo.mdb")); }
    QByteArray lockFile() const { return QFile::encodeName(database() + QStringLiteral(".ldb")); }

    QTemporaryDir m_dir;
};

TEST_F(RosterTest, SecondProgramSeesTheFirstOnesComputerAndIsSecondary)
{
    QProcess first;
    ASSERT_EQ(startProbe(first, QStringLiteral("alpha")), "primary");

    Roster second(database(), QStringLiteral("beta"));
    EXPECT_EQ(second.names(), (QStringList {QStringLiteral("alpha"), QStringLiteral("beta")}));
    EXPECT_FALSE(second.isPrimary());
    EXPECT_EQ(second.othersAtOpen(), QStringList {QStringLiteral("alpha")});

    stop(first);
    EXPECT_EQ(second.names(), QStringList {QStringLiteral("beta")});
    EXPECT_FALSE(second.isPrimary()) << "the decision is taken once, at opening";
}

TEST_F(RosterTest, KilledPrimaryLeavesNoLiveEntry)
{
    QProcess crashed;
    ASSERT_EQ(startProbe(crashed, QStringLiteral("alpha")), "primary");
    crashed.kill();
    ASSERT_TRUE(crashed.waitForFinished());

    Roster roster(database(), QStringLiteral("beta"));
    EXPECT_EQ(roster.names(), QStringList {QStringLiteral("beta")});
    EXPECT_TRUE(roster.isPrimary());
}

TEST_F(RosterTest, ConnectionsOfOneProgramSeeEachOtherAndReleaseTheirSlots)
{
    Roster first(database(), QStringLiteral("alpha"));
    {
        Roster second(database(), QStringLiteral("beta"));
        EXPECT_EQ(first.names(), (QStringList {QStringLiteral("alpha"), QStringLiteral("beta")}));
    }
    EXPECT_EQ(first.names(), QStringList {QStringLiteral("alpha")});
}

TEST_F(RosterTest, LockFileTakesTheDatabaseFilesWritePermissionsAndGroup)
{
    gid_t group = getegid();
    if (geteuid() == 0) {
        const struct group *users = getgrnam("users");
        ASSERT_NE(users, nullptr);
        group = users->gr_gid;
    }
    ASSERT_EQ(chown(QFile::encodeName(database()).constData(), uid_t(-1), group), 0);
    ASSERT_EQ(chmod(QFile::encodeName(database()).constData(), 0664), 0);

    const mode_t before = umask(077);
    {
        Roster made(database(), QStringLiteral("alpha"));
    }
    umask(before);
    struct stat lock = {};
    ASSERT_EQ(stat(lockFile().constData(), &lock), 0);
    EXPECT_EQ(lock.st_mode & 07777, 0664u);
    EXPECT_EQ(lock.st_gid, group);

    // A lock file of this user's that an earlier version left with its umask is mended.
    ASSERT_EQ(chmod(lockFile().constData(), 0600), 0);
    {
        Roster mended(database(), QStringLiteral("alpha"));
    }
    ASSERT_EQ(stat(lockFile().constData(), &lock), 0);
    EXPECT_EQ(lock.st_mode & 07777, 0664u);
}

// The lock file was made by another user whose umask left it writable by that user only: a program
// of this user cannot take a slot, so nobody sees it, and it must not count itself as primary.
TEST_F(RosterTest, ProgramThatCannotTakeASlotIsNeverPrimary)
{
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFile::Permissions(0x7755)));
    ASSERT_EQ(chmod(QFile::encodeName(database()).constData(), 0666), 0);
    QFile made(database() + QStringLiteral(".ldb"));
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    if (geteuid() == 0) {
        const passwd *maker = getpwnam("daemon");
        ASSERT_NE(maker, nullptr);
        ASSERT_EQ(chown(lockFile().constData(), maker->pw_uid, maker->pw_gid), 0);
        ASSERT_EQ(chmod(lockFile().constData(), 0644), 0);
    } else {
        ASSERT_EQ(chmod(lockFile().constData(), 0444), 0);
    }

    for (const bool writerFirst : {true, false}) {
        SCOPED_TRACE(writerFirst ? "the writing program first" : "the other user's program first");
        QProcess other;
        std::unique_ptr<Roster> writer;
        if (writerFirst)
            writer = std::make_unique<Roster>(database(), QStringLiteral("alpha"));
        const QByteArray otherSays = startProbe(other, QStringLiteral("beta"), {QStringLiteral("--other-user")});
        if (!writerFirst)
            writer = std::make_unique<Roster>(database(), QStringLiteral("alpha"));

        EXPECT_NE(otherSays, "primary");
        if (geteuid() == 0) {
            EXPECT_EQ(otherSays, "no slot");
        }
        EXPECT_TRUE(writer->isPrimary());
        stop(other);
    }
}

} // namespace
