#include "platform/Roster.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kelmo::platform::Roster;

namespace {

class RosterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Starts a second program that holds a slot of the database under the given name.
    void startProbe(QProcess &probe, const QString &name)
    {
        probe.start(QStringLiteral(ROSTER_PROBE), {database(), name});
        ASSERT_TRUE(probe.waitForStarted());
        ASSERT_TRUE(probe.waitForReadyRead(10000));
        ASSERT_EQ(probe.readLine().trimmed(), "ready");
    }

    QString database() const { return m_dir.filePath(QStringLiteral("Kelmo.mdb")); }

    QTemporaryDir m_dir;
};

TEST_F(RosterTest, SecondProgramSeesTheFirstOnesComputer)
{
    QProcess first;
    startProbe(first, QStringLiteral("alpha"));

    Roster second(database(), QStringLiteral("beta"));
    EXPECT_EQ(second.names(), (QStringList {QStringLiteral("alpha"), QStringLiteral("beta")}));

    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished());
    EXPECT_EQ(second.names(), QStringList {QStringLiteral("beta")});
}

TEST_F(RosterTest, KilledProgramLeavesNoLiveEntry)
{
    QProcess crashed;
    startProbe(crashed, QStringLiteral("alpha"));
    crashed.kill();
    ASSERT_TRUE(crashed.waitForFinished());

    Roster roster(database(), QStringLiteral("beta"));
    EXPECT_EQ(roster.names(), QStringList {QStringLiteral("beta")});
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

} // namespace
