#include "platform/SourceReader.h"

#include "platform/Database.h"
#include "platform/DatabaseFile.h"
#include "platform/FoundFile.h"
#include "platform/RuntimeError.h"
#include "platform/SqliteFoundFile.h"
#include "support/FileWatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kelmo::platform;

namespace {

class SourceReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { setBusyTimeout(kDefaultBusyTimeout); }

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

    QTemporaryDir m_dir;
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

} // namespace
