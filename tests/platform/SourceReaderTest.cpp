#include "platform/SourceReader.h"

#include "platform/Database.h"
#include "platform/DatabaseFile.h"
#include "platform/FoundFile.h"
#include "platform/RuntimeError.h"
#include "platform/SqliteFoundFile.h"
#include "support/CoUser.h"
#include "support/FileWatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

using namespace kelmo::platform;

namespace {

class SourceReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The copies are made in a temporary folder of the test's own, where no other program's are.
        m_temporary = qgetenv("TMPDIR");
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("tmp"))));
        qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("tmp"))));
    }
    void TearDown() override
    {
        setBusyTimeout(kDefaultBusyTimeout);
        setSourceReaderPath(QString());
        qunsetenv("KELMO_LIE");
        if (m_temporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_temporary);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A source of `rows` rows, in WAL mode when asked, closed so that its file holds all it committed.
    QString makeSource(const QString &name, int rows, bool logged)
    {
        const QString file = path(name);
        Database db(file, Database::OpenMode::Create);
        if (logged) {
            EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
        }
        db.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT)"));
        db.execute(QStringLiteral("BEGIN"));
        for (int i = 0; i < rows; ++i)
            db.execute(QStringLiteral("INSERT INTO T (NAME) VALUES (?)"), {QStringLiteral("row %1").arg(i)});
        db.execute(QStringLiteral("COMMIT"));
        return file;
    }

    QStringList beside(const QString &source) const
    {
        QStringList standing;
        for (const char *ending : {"-journal", "-wal", "-shm"}) {
            if (QFileInfo::exists(source + QLatin1String(ending)))
                standing << QLatin1String(ending);
        }
        return standing;
    }

    // The copy folders standing in the temporary folder.
    QStringList copyFolders() const
    {
        return QDir(QDir::tempPath()).entryList({QStringLiteral("kelmo-source-*")}, QDir::Dirs);
    }

    QTemporaryDir m_dir;
    QByteArray m_temporary;
};

FileIdentity identityOf(const QString &file)
{
    struct stat info = {};
    ::lstat(QFile::encodeName(file).constData(), &info);
    return {info.st_dev, info.st_ino};
}

// A source copied whole: the copy holds every committed row in a private file, and reading it
// left nothing beside the source, in WAL mode (its file holds all it committed) or not.
TEST_F(SourceReaderTest, ASourceIsCopiedWholeIntoAPrivateFileAndNothingIsLeftBesideIt)
{
    for (const bool logged : {false, true}) {
        SCOPED_TRACE(logged ? "WAL mode" : "rollback mode");
        const QString source
            = makeSource(logged ? QStringLiteral("logged.db") : QStringLiteral("plain.db"), 3000, logged);
        ASSERT_TRUE(beside(source).isEmpty());
        kelmo::test::FileWatch watch(m_dir.path(),
            {source + QStringLiteral("-journal"), source + QStringLiteral("-wal"), source + QStringLiteral("-shm")});
        const FoundFile found(source);
        std::shared_ptr<Database> copy = openSourceCopy(found, source);
        EXPECT_TRUE(beside(source).isEmpty());
        EXPECT_FALSE(watch.events().join(QLatin1Char(' ')).contains(QLatin1String("made"))) << "a file made beside it";
        EXPECT_EQ(copy->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3000);
        EXPECT_EQ(QFileInfo(copy->path()).permissions()
                & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
            QFile::Permissions());
        EXPECT_FALSE(copy->inWriteAheadLog());
        EXPECT_EQ(
            QDir(QFileInfo(copy->path()).path()).entryList(QDir::Files), QStringList {QStringLiteral("source.db")});
        const QString made = copy->path();
        EXPECT_TRUE(sourceTables(found, source).contains(QStringLiteral("T")));
        copy.reset();
        EXPECT_FALSE(QFileInfo::exists(made)) << "the copy goes with its connection";
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(made).path()));
    }
}

// What a reader made beside a source is removed once it ended only while it is still the empty
// file made, of one name, and no other program holds the source: another program's commits in it,
// another file put at its name, or a second name given it, keep it as it stands.
TEST_F(SourceReaderTest, OnlyAnEmptyFileMadeBesideASourceIsRemoved)
{
    struct Case {
        const char *name;
        std::function<void(const QString &made)> meanwhile;
        bool removed;
    };
    const Case cases[] = {
        {"left as made", [](const QString &) {}, true},
        {"written by another program",
            [](const QString &made) {
                QFile file(made);
                ASSERT_TRUE(file.open(QIODevice::Append));
                file.write("another program's commits");
            },
            false},
        {"another file put at its name",
            [](const QString &made) {
                QFile file(made + QStringLiteral(".new"));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_EQ(
                    ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(made).constData()), 0);
            },
            false},
        {"given a second name",
            [](const QString &made) {
                ASSERT_EQ(::link(QFile::encodeName(made).constData(),
                              QFile::encodeName(made + QStringLiteral(".kept")).constData()),
                    0);
            },
            false},
    };
    int tag = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = makeSource(QStringLiteral("source%1.db").arg(++tag), 1, true);
        const QString made = source + QStringLiteral("-shm");
        {
            QFile file(made);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const FileIdentity identity = identityOf(made);
        c.meanwhile(made);
        QFile read(made);
        const QByteArray bytes = read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
        const FoundFile found(source);
        SqliteFoundFile::removeMadeBeside(found,
            {{QFileInfo(QFileInfo(source).path()).canonicalFilePath().toLocal8Bit() + "/"
                    + QFileInfo(made).fileName().toLocal8Bit(),
                identity}});
        EXPECT_EQ(QFileInfo::exists(made), !c.removed);
        if (!c.removed) {
            QFile after(made);
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_EQ(after.readAll(), bytes);
        }
    }
}

// A process of this user that holds SQLite's exclusive lock on a database in rollback mode until it
// is ended, so that whoever reads it waits.
class ExclusiveHolder {
public:
    explicit ExclusiveHolder(const QString &file)
    {
        m_shell.start(QStringLiteral("sqlite3"), {file});
        m_shell.waitForStarted();
        m_shell.write("BEGIN EXCLUSIVE; SELECT 'holding';\n");
        while (!m_shell.readAllStandardOutput().contains("holding") && m_shell.waitForReadyRead(10000)) { }
    }
    ~ExclusiveHolder()
    {
        m_shell.kill();
        m_shell.waitForFinished(10000);
    }

private:
    QProcess m_shell;
};

// The pids of the readers a process started.
QList<pid_t> readersOf(pid_t parent)
{
    QList<pid_t> readers;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (line.contains("(kelmo-source)") && fields.value(1).toInt() == parent)
            readers << pid;
    }
    return readers;
}

// A reader waiting on a source whose lock another program holds ends with the program that started
// it, whatever way the program ends: it holds nothing of the source past it.
TEST_F(SourceReaderTest, TheReaderEndsWithTheProgramThatStartedIt)
{
    const QString source = makeSource(QStringLiteral("held.db"), 1, false);
    ExclusiveHolder holder(source);
    // The program: reads the source, which waits for the holder far longer than the test does.
    QProcess probe;
    probe.start(QStringLiteral(SOURCE_PROBE), {source});
    ASSERT_TRUE(probe.waitForStarted());
    const pid_t program = pid_t(probe.processId());
    ASSERT_GT(program, 0);
    QList<pid_t> readers;
    for (int i = 0; i < 200 && readers.isEmpty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        readers = readersOf(program);
    }
    ASSERT_EQ(readers.size(), 1) << "the program started its reader";
    probe.kill();
    probe.waitForFinished();
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gone = ::kill(readers.first(), 0) != 0 && errno == ESRCH;
        // A reader ended but not yet taken by its new parent is gone too.
        QFile status(QStringLiteral("/proc/%1/stat").arg(readers.first()));
        gone = gone || (status.open(QIODevice::ReadOnly) && status.readAll().contains(") Z "));
    }
    EXPECT_TRUE(gone) << "the reader outlived the program that started it";
    if (!gone)
        ::kill(readers.first(), SIGKILL);
}

// A source of several thousand pages whose first and last rows every commit of its owner marks
// alike: a copy holds one committed state when the two agree.
constexpr int kMarkedRows = 24000;

// Gives the folder of a source and the source to its owner, the folder's parent one he may pass.
void giveToOwner(const QString &file)
{
    const QString folder = QFileInfo(file).path();
    EXPECT_EQ(::chmod(QFile::encodeName(QFileInfo(folder).path()).constData(), 0711), 0);
    EXPECT_TRUE(kelmo::test::CoUser::give(folder));
    EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_TRUE(kelmo::test::CoUser::give(file));
    EXPECT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
}

QString makeMarkedSource(const QString &file, bool logged, bool smallPages = false)
{
    Database db(file, Database::OpenMode::Create);
    if (smallPages)
        db.execute(QStringLiteral("PRAGMA page_size = 512"));
    if (logged) {
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    }
    db.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, GEN INTEGER, PAD BLOB)"));
    db.execute(QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < ?) "
                              "INSERT INTO T SELECT i, 0, randomblob(900) FROM c"),
        {kMarkedRows});
    return file;
}

// Whether a copy holds one committed state of a marked source, and the commits it holds.
void expectOneCommittedState(Database &copy)
{
    EXPECT_EQ(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString().toStdString(), "ok");
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), kMarkedRows);
    EXPECT_EQ(
        copy.scalar(QStringLiteral("SELECT COUNT(DISTINCT GEN) FROM T WHERE ID IN (1, ?)"), {kMarkedRows}).toInt(), 1)
        << "the copy holds rows of two commits";
}

// The owner of a source, another user where the tests run as root, in a program of his own (the
// sqlite3 shell) that commits when told, each commit marking the source's first and last rows.
class Owner {
public:
    explicit Owner(const QString &file)
    {
        m_shell.setChildProcessModifier([] { kelmo::test::CoUser::become(); });
        m_shell.start(QStringLiteral("sqlite3"), {file});
        m_shell.waitForStarted();
        m_shell.write(".timeout 60000\n");
    }
    ~Owner()
    {
        m_shell.write(".quit\n");
        m_shell.closeWriteChannel();
        if (!m_shell.waitForFinished(60000))
            m_shell.kill();
        m_shell.waitForFinished();
    }
    void commit(const char *after = "")
    {
        m_shell.write(QByteArrayLiteral("UPDATE T SET GEN = GEN + 1 WHERE ID IN (1, ") + QByteArray::number(kMarkedRows)
            + ");" + after + "\n");
        ++m_commits;
    }
    // Once every commit told is made.
    void waitCommitted()
    {
        m_shell.write("SELECT 'committed';\n");
        QByteArray said;
        while (!said.contains("committed") && m_shell.waitForReadyRead(60000))
            said += m_shell.readAllStandardOutput();
    }
    int commits() const { return m_commits; }

private:
    QProcess m_shell;
    int m_commits = 0;
};

// A copy holds one read of the source from its first page to its last: it ends, and holds the
// committed state it began with, while the owner commits once before it and one commit after the
// other during it (in WAL mode, or in rollback mode where his commits wait for the copy), or while an
// empty log and its shared memory stand beside it.
TEST_F(SourceReaderTest, ACopyReadsOneCommittedStateWhateverTheOwnerCommitsMeanwhile)
{
    struct Case {
        const char *name;
        bool logged;
        bool owner;
    };
    const Case cases[] = {
        {"the owner commits to a source in WAL mode", true, true},
        {"the owner commits to a source in rollback mode", false, true},
        {"an empty log stands beside a source in WAL mode", true, false},
    };
    int tag = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("his%1").arg(++tag))));
        const QString source = makeMarkedSource(path(QStringLiteral("his%1/marked.db").arg(tag)), c.logged, true);
        giveToOwner(source);
        std::optional<Owner> owner;
        if (c.owner) {
            owner.emplace(source);
            owner->commit();
            owner->waitCommitted();
        } else {
            // As a program of his left them: an empty log, and its shared memory that no one holds.
            for (const char *ending : {"-wal", "-shm"}) {
                QFile left(source + QLatin1String(ending));
                ASSERT_TRUE(left.open(QIODevice::WriteOnly));
                EXPECT_TRUE(kelmo::test::CoUser::give(left.fileName()));
            }
        }
        // Once the copy was begun, the owner commits one after the other, 400 times.
        QTimer commits;
        QObject::connect(&commits, &QTimer::timeout, [&] {
            for (const QString &folder : copyFolders()) {
                if (owner
                    && QFileInfo(QDir(QDir::tempPath()).filePath(folder + QStringLiteral("/source.db"))).size() > 0) {
                    commits.stop();
                    for (int i = 0; i < 400; ++i)
                        owner->commit();
                }
            }
        });
        commits.start(1);
        const FoundFile found(source);
        std::shared_ptr<Database> copy;
        try {
            copy = openSourceCopy(found, source);
        } catch (const RuntimeError &e) {
            ADD_FAILURE() << "the copy ended without the source: " << e.description().toStdString();
        }
        commits.stop();
        ASSERT_TRUE(copy);
        expectOneCommittedState(*copy);
        if (owner) {
            // The commit made before the copy is in it, and none made while it was made.
            EXPECT_EQ(copy->scalar(QStringLiteral("SELECT GEN FROM T WHERE ID = 1")).toInt(), 1)
                << "the copy holds the source as it was when it began";
            EXPECT_GT(owner->commits(), 1) << "the owner committed while the copy was made";
        } else {
            EXPECT_EQ(beside(source), (QStringList {QStringLiteral("-wal"), QStringLiteral("-shm")}));
        }
    }
}

// A source in WAL mode whose file holds all it committed is copied as that file alone, without
// SQLite's locks: should its owner write the file meanwhile (his commits moved into it at once), the
// copy is made again as any reader reads it, and never holds rows of two commits.
TEST_F(SourceReaderTest, ACopyOfASourceWrittenWhileItWasReadAsItsFileIsMadeAgain)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("his"))));
    const QString source = makeMarkedSource(path(QStringLiteral("his/file.db")), true, true);
    giveToOwner(source);
    ASSERT_TRUE(beside(source).isEmpty());
    Owner owner(source);
    // The owner begins once the copy was begun, the source read as its file.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (const QString &folder : copyFolders()) {
            if (QFileInfo(QDir(QDir::tempPath()).filePath(folder + QStringLiteral("/source.db"))).size() > 0) {
                watch.stop();
                for (int i = 0; i < 400; ++i)
                    owner.commit(" PRAGMA wal_checkpoint(TRUNCATE);");
            }
        }
    });
    watch.start(1);
    const FoundFile found(source);
    std::shared_ptr<Database> copy = openSourceCopy(found, source);
    watch.stop();
    ASSERT_GT(owner.commits(), 0) << "the owner wrote while the copy was made";
    expectOneCommittedState(*copy);
}

// The reader is trusted with its own source's companions alone: of the files it says it made, only
// the source's own log, shared memory or journal in the folder the program found it in is removed;
// a file of another name, or of the source's name in another folder, stays as it stands.
TEST_F(SourceReaderTest, TheReaderIsTrustedWithItsOwnSourcesCompanionsAlone)
{
    setSourceReaderPath(QStringLiteral(LYING_READER));
    const QString source = makeSource(QStringLiteral("source.db"), 1, true);
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("elsewhere"))));
    const QString own = source + QStringLiteral("-wal");
    const QStringList others = {path(QStringLiteral("other.db-wal")), path(QStringLiteral("source.db-walx")),
        path(QStringLiteral("elsewhere/source.db-shm")), path(QStringLiteral("elsewhere/source.db-journal"))};
    QByteArrayList told;
    for (const QString &file : QStringList {own} + others) {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        told << QFileInfo(file).canonicalFilePath().toLocal8Bit();
    }
    qputenv("KELMO_LIE", "made");
    qputenv("KELMO_LIE_FILES", told.join('\n'));
    const FoundFile found(source);
    EXPECT_EQ(sourceTables(found, source), QStringList {QStringLiteral("T")});
    EXPECT_FALSE(QFileInfo::exists(own)) << "the source's own log, made empty, is removed";
    for (const QString &file : others)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString() << " was removed";
    qunsetenv("KELMO_LIE_FILES");
}

// A reader that answers without end, tells a progress that does not move, says nothing, or spends
// its processor time is stopped, its copy removed, and the copy refused with that cause.
TEST_F(SourceReaderTest, AReaderPastItsBoundsIsStoppedWithItsCause)
{
    setBusyTimeout(0);
    setSourceReaderPath(QStringLiteral(LYING_READER));
    const QString source = makeSource(QStringLiteral("source.db"), 1, false);
    const FoundFile found(source);
    struct Case {
        const char *lie;
        long number;
    };
    const Case cases[] = {
        {"flood", ErrorNumber::SourceReaderAnswers},
        {"stalled", ErrorNumber::SourceReaderStopped},
        {"silent", ErrorNumber::SourceReaderStopped},
        {"processor", ErrorNumber::SourceReaderProcessorTime},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lie);
        qputenv("KELMO_LIE", c.lie);
        try {
            copySource(found, source);
            ADD_FAILURE() << "the copy was taken";
        } catch (const RuntimeError &e) {
            EXPECT_EQ(e.number(), c.number) << e.description().toStdString();
        }
        EXPECT_TRUE(copyFolders().isEmpty()) << "the copy was left";
    }
}

// A copy whose program was killed while it was made is removed at the next copy; one another living
// program holds stays.
TEST_F(SourceReaderTest, ACopyWhoseProgramEndedIsRemovedAtTheNextCopy)
{
    const QString held = makeSource(QStringLiteral("held.db"), 1, false);
    ExclusiveHolder holder(held);
    const QString living = QDir(QDir::tempPath()).filePath(QStringLiteral("kelmo-source-living"));
    ASSERT_TRUE(QDir().mkpath(living));
    const int lock = ::open(QFile::encodeName(living).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    // The program: copies the source, which waits for the holder far longer than the test does.
    QProcess probe;
    probe.start(QStringLiteral(SOURCE_PROBE), {held, QStringLiteral("copy")});
    ASSERT_TRUE(probe.waitForStarted());
    // Killed once its reader runs, whose start no longer holds anything of the program's.
    QString left;
    for (int i = 0; i < 400 && (left.isEmpty() || readersOf(pid_t(probe.processId())).isEmpty()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        for (const QString &folder : copyFolders()) {
            if (QFileInfo::exists(QDir(QDir::tempPath()).filePath(folder + QStringLiteral("/source.db"))))
                left = QDir(QDir::tempPath()).filePath(folder);
        }
    }
    ASSERT_FALSE(left.isEmpty()) << "the program began its copy";
    ASSERT_FALSE(readersOf(pid_t(probe.processId())).isEmpty()) << "the program started its reader";
    probe.kill();
    probe.waitForFinished();
    ASSERT_TRUE(QFileInfo::exists(left));
    const QString source = makeSource(QStringLiteral("source.db"), 10, false);
    const FoundFile found(source);
    const std::shared_ptr<SourceCopy> copy = copySource(found, source);
    EXPECT_FALSE(QFileInfo::exists(left)) << "the copy of the program killed was left";
    EXPECT_TRUE(QFileInfo::exists(living)) << "the copy of a living program was removed";
    EXPECT_TRUE(QFileInfo::exists(copy->path()));
    ::close(lock);
}

// The sweep of copies left behind removes only a folder this program made, unlocked: one holding its
// mark beside nothing but the copy and SQLite's files of it, or nothing at all. A folder of the
// user's named like one, one holding a copy without the mark, a link named like one to a folder that
// looks made here, and another user's folder that looks made here stay whole.
TEST_F(SourceReaderTest, TheSweepRemovesOnlyACopyFolderTheProgramMade)
{
    const QDir temporary(QDir::tempPath());
    const auto write = [](const QString &file) {
        QFile made(file);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly)) << file.toStdString();
        made.write("held");
    };
    const auto makeFolder = [&](const QString &folder, const QStringList &files) {
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const QString &file : files) {
            EXPECT_TRUE(QDir().mkpath(QFileInfo(QDir(folder).filePath(file)).path()));
            write(QDir(folder).filePath(file));
        }
    };
    const auto bytesOf = [](const QString &file) {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    const QStringList leftByAProgram
        = {QStringLiteral(".kelmo-source"), QStringLiteral("source.db"), QStringLiteral("source.db-journal")};
    struct Case {
        const char *name;
        QString folder;
        std::function<void(const QString &)> make;
        bool removed;
    };
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    const std::vector<Case> cases = {
        {"a copy left by a program", temporary.filePath(QStringLiteral("kelmo-source-a1b2c3")),
            [&](const QString &folder) { makeFolder(folder, leftByAProgram); }, true},
        {"an empty folder a program made", temporary.filePath(QStringLiteral("kelmo-source-d4e5f6")),
            [&](const QString &folder) { makeFolder(folder, {}); }, true},
        {"the user's folder named like a copy", temporary.filePath(QStringLiteral("kelmo-source-backup")),
            [&](const QString &folder) {
                makeFolder(folder, {QStringLiteral("notes.txt"), QStringLiteral("sub/data.csv")});
            },
            false},
        {"a copy without the mark", temporary.filePath(QStringLiteral("kelmo-source-nomark")),
            [&](const QString &folder) { makeFolder(folder, {QStringLiteral("source.db")}); }, false},
        {"the mark beside a file of the user's", temporary.filePath(QStringLiteral("kelmo-source-others")),
            [&](const QString &folder) {
                makeFolder(folder, leftByAProgram + QStringList {QStringLiteral("notes.txt")});
            },
            false},
        {"a link named like a copy", temporary.filePath(QStringLiteral("kelmo-source-linked")),
            [&](const QString &folder) {
                makeFolder(elsewhere, leftByAProgram);
                ASSERT_EQ(
                    ::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(folder).constData()), 0);
            },
            false},
    };
    for (const Case &c : cases)
        c.make(c.folder);
    // Another user's folder that looks made here, where the tests can give one away.
    const QString his = temporary.filePath(QStringLiteral("kelmo-source-hisown"));
    if (kelmo::test::CoUser::other()) {
        makeFolder(his, leftByAProgram);
        EXPECT_TRUE(kelmo::test::CoUser::give(his));
    }
    removeLeftoverSourceCopies();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!QFileInfo::exists(c.folder) && !QFileInfo(c.folder).isSymLink(), c.removed);
        if (!c.removed) {
            const QString looked = QFileInfo(c.folder).isSymLink() ? elsewhere : c.folder;
            for (const QString &file : QDir(looked).entryList(QDir::Files | QDir::Hidden))
                EXPECT_EQ(bytesOf(QDir(looked).filePath(file)), "held") << file.toStdString();
        }
    }
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden).size(), leftByAProgram.size())
        << "the folder the link leads to was swept";
    EXPECT_TRUE(QFileInfo::exists(temporary.filePath(QStringLiteral("kelmo-source-backup/sub/data.csv"))));
    if (kelmo::test::CoUser::other()) {
        EXPECT_EQ(QDir(his).entryList(QDir::Files | QDir::Hidden).size(), leftByAProgram.size())
            << "another user's folder was swept";
    }
}

// A source larger than the temporary folder's free room (here a sparse file) is refused before
// anything is copied, for want of room.
TEST_F(SourceReaderTest, ASourceLargerThanTheTemporaryFolderHoldsIsRefusedBeforeItIsCopied)
{
    const QString source = makeSource(QStringLiteral("sparse.db"), 10, false);
    struct statvfs room = {};
    ASSERT_EQ(::statvfs(QFile::encodeName(QDir::tempPath()).constData(), &room), 0);
    const qint64 size = qint64(room.f_bavail) * qint64(room.f_frsize) + (qint64(1) << 30);
    ASSERT_EQ(::truncate(QFile::encodeName(source).constData(), off_t(size)), 0);
    const FoundFile found(source);
    try {
        copySource(found, source);
        ADD_FAILURE() << "the source was copied";
    } catch (const SourceCopyNoRoom &e) {
        EXPECT_EQ(e.needed(), size);
        EXPECT_LT(e.free(), size);
        EXPECT_EQ(e.folder(), QDir::tempPath());
    }
    EXPECT_TRUE(copyFolders().isEmpty());
}

} // namespace
