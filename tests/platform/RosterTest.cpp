#include "platform/Roster.h"

#include "platform/Database.h"
#include "platform/DatabaseFile.h"
#include "support/ProcessLocks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <sys/resource.h>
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
    void TearDown() override { Roster::setDecisionWait(5000); }

    // Starts a second program on the database (or on the path given) under the given name and
    // answers where it stands: "primary", "secondary", "reader", "not a file: fifo"...
    QByteArray startProbe(QProcess &probe, const QString &name, const QStringList &options = {}, QString path = {})
    {
        probe.start(QStringLiteral(ROSTER_PROBE), QStringList {path.isEmpty() ? database() : path, name} + options);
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
    QString lockFileName() const { return database() + QStringLiteral(".ldb"); }
    QByteArray lockFile() const { return QFile::encodeName(lockFileName()); }
    // Opens the roster as the program does: as a writer where this user may write the database.
    std::unique_ptr<Roster> open(const QString &name, const QString &path = {}) const
    {
        const QString file = path.isEmpty() ? database() : path;
        using kelmo::platform::WriteAccess;
        return std::make_unique<Roster>(file, name, kelmo::platform::writeAccess(file) == WriteAccess::Writable);
    }

    QTemporaryDir m_dir;
};

TEST_F(RosterTest, SecondProgramSeesTheFirstOnesComputerAndIsSecondary)
{
    QProcess first;
    ASSERT_EQ(startProbe(first, QStringLiteral("alpha")), "primary");

    const auto second = open(QStringLiteral("beta"));
    EXPECT_EQ(second->names(), (QStringList {QStringLiteral("alpha"), QStringLiteral("beta")}));
    EXPECT_EQ(second->standing(), Roster::Standing::Secondary);
    EXPECT_EQ(second->othersAtOpen(), QStringList {QStringLiteral("alpha")});

    stop(first);
    EXPECT_EQ(second->names(), QStringList {QStringLiteral("beta")});
    EXPECT_FALSE(second->isPrimary()) << "the decision is taken once, at opening";
}

TEST_F(RosterTest, KilledPrimaryLeavesNoLiveEntry)
{
    QProcess crashed;
    ASSERT_EQ(startProbe(crashed, QStringLiteral("alpha")), "primary");
    crashed.kill();
    ASSERT_TRUE(crashed.waitForFinished());

    const auto roster = open(QStringLiteral("beta"));
    EXPECT_EQ(roster->names(), QStringList {QStringLiteral("beta")});
    EXPECT_TRUE(roster->isPrimary());
}

TEST_F(RosterTest, ConnectionsOfOneProgramSeeEachOtherAndReleaseTheirSlots)
{
    auto first = open(QStringLiteral("alpha"));
    EXPECT_TRUE(first->isPrimary());
    {
        const auto second = open(QStringLiteral("beta"));
        EXPECT_FALSE(second->isPrimary());
        EXPECT_EQ(first->names(), (QStringList {QStringLiteral("alpha"), QStringLiteral("beta")}));
    }
    EXPECT_EQ(first->names(), QStringList {QStringLiteral("alpha")});
    first.reset();
    EXPECT_TRUE(open(QStringLiteral("gamma"))->isPrimary()) << "a roster that ended keeps no lock";
}

// Closing any descriptor of the database file drops every lock this process holds on it, SQLite's
// too: rosters that open and end while a connection writes leave its write lock in place, where a
// descriptor closed beside them lets another process begin writing.
TEST_F(RosterTest, RostersThatOpenAndEndKeepTheWriteLockOfAConnection)
{
    kelmo::platform::Database db(database(), kelmo::platform::Database::OpenMode::Existing);
    db.execute(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    auto first = open(QStringLiteral("alpha"));
    db.begin();
    db.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    open(QStringLiteral("beta")).reset();
    first.reset();
    EXPECT_EQ(kelmo::test::whatAnotherProcessFinds(database()), QStringLiteral("locked"));
    ::close(::open(QFile::encodeName(database()).constData(), O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(kelmo::test::whatAnotherProcessFinds(database()), QStringLiteral("began")) << "the probe sees lost locks";
    db.rollback();
}

TEST_F(RosterTest, LockFileMadeHereTakesTheDatabaseFilesWritePermissionsAndGroupAndNoOtherIsChanged)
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
    open(QStringLiteral("alpha"));
    umask(before);
    struct stat lock = {};
    ASSERT_EQ(stat(lockFile().constData(), &lock), 0);
    EXPECT_EQ(lock.st_mode & 07777, 0664u);
    EXPECT_EQ(lock.st_gid, group);

    // One that was there before keeps its own, whoever made it.
    ASSERT_EQ(chmod(lockFile().constData(), 0600), 0);
    ASSERT_EQ(chown(lockFile().constData(), uid_t(-1), getegid()), 0);
    EXPECT_TRUE(open(QStringLiteral("alpha"))->isPrimary());
    ASSERT_EQ(stat(lockFile().constData(), &lock), 0);
    EXPECT_EQ(lock.st_mode & 07777, 0600u);
    EXPECT_EQ(lock.st_gid, getegid());
}

// Anyone who may make files in the database's folder can put something at the lock file's name.
// The program then writes nothing anywhere, changes no permission and does not wait, and stands
// as secondary with the cause.
TEST_F(RosterTest, WhatIsPlantedAtTheLockFilesNameIsLeftAsItWas)
{
    const QString victim = m_dir.filePath(QStringLiteral("victim"));
    const QByteArray victimPath = QFile::encodeName(victim);
    const QString absent = m_dir.filePath(QStringLiteral("absent"));
    const struct {
        const char *name;
        std::function<int()> plant;
        QByteArray expected;
    } cases[] = {
        {"a symbolic link to a file", [&] { return symlink(victimPath.constData(), lockFile().constData()); },
            "not a file: link"},
        {"a symbolic link to nothing",
            [&] { return symlink(QFile::encodeName(absent).constData(), lockFile().constData()); }, "not a file: link"},
        {"a second name of a file", [&] { return link(victimPath.constData(), lockFile().constData()); },
            "not a file: hard link"},
        {"a FIFO", [&] { return mkfifo(lockFile().constData(), 0666); }, "not a file: fifo"},
        {"a folder", [&] { return mkdir(lockFile().constData(), 0777); }, "not a file: folder"},
    };
    for (const auto &planted : cases) {
        SCOPED_TRACE(planted.name);
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("export PATH=/usr/bin\n"), 21);
        file.close();
        ASSERT_EQ(chmod(victimPath.constData(), 0640), 0);
        ASSERT_EQ(planted.plant(), 0);

        QProcess probe;
        QElapsedTimer started;
        started.start();
        EXPECT_EQ(startProbe(probe, QStringLiteral("alpha")), planted.expected);
        EXPECT_LT(started.elapsed(), 5000) << "the start must not wait on what it found";
        probe.kill();
        probe.waitForFinished();

        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "export PATH=/usr/bin\n");
        file.close();
        struct stat info = {};
        ASSERT_EQ(stat(victimPath.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_FALSE(QFileInfo::exists(absent));

        const auto inProcess = open(QStringLiteral("beta"));
        EXPECT_EQ(inProcess->standing(), Roster::Standing::NotAFile);
        EXPECT_FALSE(inProcess->holdsSlot());
        ASSERT_TRUE(QDir().rmdir(lockFileName()) || QFile::remove(lockFileName()));
        ASSERT_TRUE(QFile::remove(victim));
    }
}

// A program that may only read the database takes no slot and makes no lock file, whatever it
// finds there: the user who may write it, starting later, is its primary.
TEST_F(RosterTest, ReaderStartedFirstLeavesTheWriterPrimary)
{
    const QByteArray databasePath = QFile::encodeName(database());
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFile::Permissions(0x7755)));
    const struct {
        const char *name;
        bool lockFileThere;
        mode_t readersMode; // the database's mode while the reader opens it
        bool otherUser;
    } cases[] = {
        {"a database without write permission", false, 0444, false},
        {"and a lock file that everybody may write", true, 0444, false},
        {"another user's program, who may only read", false, 0644, true},
        {"another user's program, and a lock file that everybody may write", true, 0644, true},
    };
    for (const auto &reading : cases) {
        SCOPED_TRACE(reading.name);
        if (reading.otherUser && geteuid() != 0) {
            // Only the superuser can start a program of another user.
            continue;
        }
        QFile::remove(lockFileName());
        if (reading.lockFileThere) {
            open(QStringLiteral("maker"));
            ASSERT_EQ(chmod(lockFile().constData(), 0666), 0);
        }
        ASSERT_EQ(chmod(databasePath.constData(), reading.readersMode), 0);
        QProcess reader;
        const QStringList options = reading.otherUser ? QStringList {QStringLiteral("--other-user")} : QStringList {};
        EXPECT_EQ(startProbe(reader, QStringLiteral("reader"), options), "reader");
        EXPECT_EQ(QFileInfo::exists(lockFileName()), reading.lockFileThere);

        ASSERT_EQ(chmod(databasePath.constData(), 0644), 0);
        const auto writer = open(QStringLiteral("writer"));
        EXPECT_TRUE(writer->isPrimary());
        EXPECT_EQ(writer->names(), QStringList {QStringLiteral("writer")});
        stop(reader);
    }
}

// The lock file was made by another user whose umask left it writable by that user only: a program
// of this user cannot take a slot, so nobody would see it, and it must not count itself as primary.
TEST_F(RosterTest, ProgramThatCannotTakeASlotIsNeverPrimary)
{
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFile::Permissions(0x7755)));
    ASSERT_EQ(chmod(QFile::encodeName(database()).constData(), 0666), 0);
    QFile made(lockFileName());
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    const bool root = geteuid() == 0;
    if (root) {
        const passwd *maker = getpwnam("daemon");
        ASSERT_NE(maker, nullptr);
        ASSERT_EQ(chown(lockFile().constData(), maker->pw_uid, maker->pw_gid), 0);
        ASSERT_EQ(chmod(lockFile().constData(), 0644), 0);
    } else {
        ASSERT_EQ(chmod(lockFile().constData(), 0444), 0);
    }

    // The superuser's probe runs as nobody, who cannot write the folder and so is a reader; this
    // user's probe may write the database but not the lock file.
    const QByteArray otherSays = root ? "reader" : "unwritable";
    for (const bool writerFirst : {true, false}) {
        SCOPED_TRACE(writerFirst ? "the writing program first" : "the other user's program first");
        QProcess other;
        std::unique_ptr<Roster> writer;
        if (writerFirst)
            writer = open(QStringLiteral("alpha"));
        EXPECT_EQ(startProbe(other, QStringLiteral("beta"), {QStringLiteral("--other-user")}), otherSays);
        if (!writerFirst)
            writer = open(QStringLiteral("alpha"));
        EXPECT_EQ(writer->isPrimary(), root);
        stop(other);
    }
}

TEST_F(RosterTest, LockFileOfAnotherUserThatThisOneMayNotWriteIsNamedWithItsOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser can start a program of another user";
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFile::Permissions(0x7777)));
    ASSERT_EQ(chmod(QFile::encodeName(database()).constData(), 0666), 0);
    open(QStringLiteral("maker"));
    ASSERT_EQ(chmod(lockFile().constData(), 0644), 0);

    QProcess other;
    EXPECT_EQ(startProbe(other, QStringLiteral("beta"), {QStringLiteral("--other-user")}), "lock file of another user");
    stop(other);
}

// Programs that reach one database file by different names (the path, a symbolic link, a second
// name in another folder) under one computer name, started together: exactly one is primary.
TEST_F(RosterTest, OneFileHasOnePrimaryWhateverNameReachesIt)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString linked = elsewhere.filePath(QStringLiteral("Linked.mdb"));
    const QString second = elsewhere.filePath(QStringLiteral("Second.mdb"));
    ASSERT_TRUE(QFile::link(database(), linked));
    ASSERT_EQ(link(QFile::encodeName(database()).constData(), QFile::encodeName(second).constData()), 0);

    const struct {
        const char *name;
        QString path;
    } names[] = {{"by its path", database()}, {"by a symbolic link", linked}, {"by a second name", second}};
    for (const auto &first : names) {
        for (const auto &then : names) {
            SCOPED_TRACE(std::string(first.name) + ", then " + then.name);
            QProcess probe;
            ASSERT_EQ(startProbe(probe, QStringLiteral("workstation"), {}, first.path), "primary");
            EXPECT_EQ(open(QStringLiteral("workstation"), then.path)->standing(), Roster::Standing::Secondary);
            stop(probe);
        }
    }

    for (int round = 0; round < 8; ++round) {
        QProcess probes[6];
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(
                startProbe(probes[i], QStringLiteral("workstation"), {QStringLiteral("--wait")}, names[i % 3].path),
                QByteArray());
        for (QProcess &probe : probes)
            probe.write("\n");
        QByteArrayList answers;
        for (QProcess &probe : probes)
            answers.append(answer(probe));
        EXPECT_EQ(answers.count("primary"), 1) << "round " << round << ": " << answers.join(", ").toStdString();
        EXPECT_EQ(answers.count("secondary"), 5);
        for (QProcess &probe : probes)
            stop(probe);
    }
}

// Another program that holds the decision lock (stopped while deciding) is waited for a while, then
// named as the cause. The lock is the database file's byte 2^62, which every version of the
// program must agree on.
TEST_F(RosterTest, ProgramDecidingForTooLongIsNamedAsTheCause)
{
    const int other = ::open(QFile::encodeName(database()).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(1) << 62;
    lock.l_len = 1;
    ASSERT_EQ(fcntl(other, F_OFD_SETLK, &lock), 0);

    Roster::setDecisionWait(200);
    QElapsedTimer waited;
    waited.start();
    const auto roster = open(QStringLiteral("alpha"));
    EXPECT_GE(waited.elapsed(), 200);
    EXPECT_EQ(roster->standing(), Roster::Standing::DecisionBusy);
    EXPECT_FALSE(roster->holdsSlot());
    ::close(other);
    EXPECT_TRUE(open(QStringLiteral("alpha"))->isPrimary());
}

// Every slot held by other programs (one open file here holds the locks of them all): the program
// takes none, says so, and takes the first one freed at its next start.
TEST_F(RosterTest, ListWhoseEverySlotIsHeldIsToldAsFull)
{
    const int others = ::open(lockFile().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(others, 0);
    struct flock slots = {};
    slots.l_type = F_WRLCK;
    slots.l_whence = SEEK_SET;
    slots.l_len = off_t(Roster::MaxSlots) * Roster::SlotSize;
    ASSERT_EQ(fcntl(others, F_OFD_SETLK, &slots), 0);

    const auto full = open(QStringLiteral("alpha"));
    EXPECT_EQ(full->standing(), Roster::Standing::Full);
    EXPECT_FALSE(full->holdsSlot());

    slots.l_start = off_t(7) * Roster::SlotSize;
    slots.l_len = Roster::SlotSize;
    slots.l_type = F_UNLCK;
    ASSERT_EQ(fcntl(others, F_OFD_SETLK, &slots), 0);
    const auto next = open(QStringLiteral("beta"));
    EXPECT_EQ(next->standing(), Roster::Standing::Secondary);
    EXPECT_TRUE(next->holdsSlot());
    ::close(others);
}

// A database file that this user may write but that the system will not open for writing (here the
// process has no descriptor left) is not told as a read-only file: the system's reason is kept.
TEST_F(RosterTest, DatabaseTheSystemWillNotOpenForWritingKeepsTheSystemsReason)
{
    struct rlimit limit = {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    struct rlimit none = limit;
    none.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    const auto refused = open(QStringLiteral("alpha"));
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);

    EXPECT_EQ(refused->standing(), Roster::Standing::DatabaseRefused);
    EXPECT_EQ(refused->openError(), EMFILE);
    EXPECT_FALSE(refused->holdsSlot());
    EXPECT_FALSE(QFileInfo::exists(lockFileName()));
    EXPECT_TRUE(open(QStringLiteral("alpha"))->isPrimary());
}

} // namespace
