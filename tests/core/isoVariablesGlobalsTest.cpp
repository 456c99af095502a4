#include "GlobalsFixture.h"
#include "core/DatabaseUpgrade.h"
#include "core/MessageTexts.h"
#include "core/RvLog.h"
#include "platform/Roster.h"
#include "platform/RuntimeError.h"
#include "platform/System.h"
#include "platform/UserSettings.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelmo;
using platform::RuntimeError;

// A file system that refuses the locks that lock a range of a file for one open file, as some
// network shares do, while SQLite's own locks still work: set, every such lock of this process
// fails as the system would fail it.
namespace {
bool g_refuseOpenFileLocks = false;

int fcntlOfThisProcess(int fd, int command, va_list arguments)
{
    void *argument = va_arg(arguments, void *);
    if (g_refuseOpenFileLocks && (command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_OFD_GETLK)) {
        errno = ENOLCK;
        return -1;
    }
    return int(syscall(SYS_fcntl, fd, command, argument));
}
} // namespace

extern "C" int fcntl(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    const int result = fcntlOfThisProcess(fd, command, arguments);
    va_end(arguments);
    return result;
}

extern "C" int fcntl64(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    const int result = fcntlOfThisProcess(fd, command, arguments);
    va_end(arguments);
    return result;
}

namespace {

// The start probe's next line of its own past the test program's banner: "waiting" or its answer,
// which holds a "|"; "no answer" when none comes within the time.
QString probeLine(QProcess &probe, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (probe.canReadLine() || probe.waitForReadyRead(int(qMax<qint64>(0, deadline.remainingTime())))) {
        while (probe.canReadLine()) {
            const QString line = QString::fromUtf8(probe.readLine()).trimmed();
            if (line == QLatin1String("waiting") || line.contains(QLatin1Char('|')))
                return line;
        }
        if (deadline.hasExpired())
            break;
    }
    return QStringLiteral("no answer");
}

class GlobalsStartTest : public test::GlobalsTest {
public:
    QString configuredPath() { return configuracio().getClau(QStringLiteral("MDB"), QStringLiteral("PATH")); }
    QString text(const char *key) { return textosIdioma().Item(QString::fromLatin1(key)); }
};

TEST_F(GlobalsStartTest, CurrentDatabaseOpensWithoutABoxAndLoadsEveryList)
{
    m_globals->Inicialitzar(100000);
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
    EXPECT_EQ(m_globals->conn->path(), defaultDatabase());
    EXPECT_FALSE(m_globals->connexioSecundaria);
    EXPECT_EQ(m_globals->scopeCode->getbyId(5)->name, QStringLiteral("dataset"));
    EXPECT_EQ(m_globals->languageCode->Count(), 3);
    EXPECT_GT(m_globals->languageDataCode->Count(), 3);
    EXPECT_EQ(m_globals->tipusReportCode->Count(), 15);
}

// Each way a configured path can fail: the run opens the default database, the box names the file,
// the reason and the default opened, and asks whether the setting should change. No keeps Kelmo.ini
// byte for byte; Yes changes MDB/PATH and nothing else.
TEST_F(GlobalsStartTest, UnusableDatabaseOpensTheDefaultAndAsksBeforeChangingTheSetting)
{
    const struct {
        const char *what;
        std::function<QString(GlobalsStartTest &)> configure;
        const char *reasonKey;
    } cases[] = {
        {"a missing file", [](GlobalsStartTest &t) { return t.path(QStringLiteral("missing.mdb")); },
            "globals.motiuNoExisteix"},
        {"a folder", [](GlobalsStartTest &t) { return t.path(QStringLiteral("mdb")); }, "globals.motiuCarpeta"},
        {"a text file",
            [](GlobalsStartTest &t) {
                t.writeFile(QStringLiteral("notes.mdb"), QByteArray("plain text, not a database\n").repeated(40));
                return t.path(QStringLiteral("notes.mdb"));
            },
            "globals.motiuNoBdD"},
        {"a database of another schema",
            [](GlobalsStartTest &t) {
                QFile::remove(t.path(QStringLiteral("other.db")));
                platform::Database(t.path(QStringLiteral("other.db")), platform::Database::OpenMode::Create)
                    .executeScript(QStringLiteral("CREATE TABLE NOTES (ID INTEGER PRIMARY KEY, BODY TEXT);"));
                return t.path(QStringLiteral("other.db"));
            },
            "globals.motiuAltraVersio"},
    };
    for (const auto &c : cases) {
        for (const bool yes : {false, true}) {
            SetUp();
            const QString configured = c.configure(*this);
            configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), configured);
            configuracio().setClau(QStringLiteral("DEBUG"), QStringLiteral("SHOWERRORS"), QStringLiteral("0"));
            const QByteArray before = readFile(QStringLiteral("Kelmo.ini"));
            m_dialogs->enqueue(yes ? platform::MessageAnswer::Yes : platform::MessageAnswer::No);

            m_globals->Inicialitzar(100000);

            const auto messages = m_dialogs->messages();
            ASSERT_EQ(messages.size(), 1) << c.what << ": " << shownTexts().join(QLatin1String(" | ")).toStdString();
            EXPECT_EQ(messages[0].buttons, platform::MessageButtons::YesNo);
            EXPECT_EQ(messages[0].text,
                text("globals.errorObrint") + QLatin1Char(' ') + configured + QLatin1Char('\n') + text("globals.motiu")
                    + QLatin1Char(' ') + text(c.reasonKey) + QStringLiteral("\n\n")
                    + text("globals.obertaPredeterminada") + QLatin1Char(' ') + defaultDatabase()
                    + QStringLiteral("\n\n") + text("globals.ferPredeterminada"))
                << c.what;
            EXPECT_EQ(m_globals->conn->path(), defaultDatabase()) << c.what;
            EXPECT_EQ(m_globals->scopeCode->Count(), 16) << c.what;
            EXPECT_TRUE(readFile(QStringLiteral("events.log")).contains(configured.toUtf8())) << c.what;
            const QByteArray after = readFile(QStringLiteral("Kelmo.ini"));
            if (!yes) {
                EXPECT_EQ(after, before) << c.what;
            } else {
                QByteArray expected = before;
                expected.replace(configured.toUtf8(), defaultDatabase().toUtf8());
                EXPECT_EQ(after, expected) << c.what;
            }
            TearDown();
        }
    }
}

TEST_F(GlobalsStartTest, OldLanguageTableFallsBackAndTheListsLoadAgain)
{
    configureVariant(QStringLiteral("old.mdb"), QStringLiteral("ALTER TABLE \"LANGUAGE\" DROP COLUMN ONLYFORDATA;"));
    m_globals->Inicialitzar(100000);
    const QStringList shown = shownTexts();
    ASSERT_EQ(shown.size(), 3) << shown.join(QLatin1String(" | ")).toStdString();
    EXPECT_TRUE(shown[0].startsWith(messageText("bdd.versioAntiga").arg(QString())));
    EXPECT_TRUE(shown[1].startsWith(text("MB096"))) << "the log's own box";
    EXPECT_TRUE(shown[2].startsWith(text("globals.errorObrint")));
    EXPECT_TRUE(readFile(QStringLiteral("events.log")).contains("iso.globals.CarregarCodelists()"));
    EXPECT_EQ(m_globals->conn->path(), defaultDatabase());
    EXPECT_EQ(m_globals->scopeCode->Count(), 16) << "emptied before the second load";
    EXPECT_EQ(m_globals->languageCode->Count(), 3);
}

TEST_F(GlobalsStartTest, DefaultDatabaseOfAnEarlierSchemaEndsTheStart)
{
    platform::Database(defaultDatabase())
        .executeScript(QStringLiteral("DROP TABLE VERTICAL_EXTENTS; DROP TABLE MD_ScopeCode;"));
    try {
        m_globals->Inicialitzar(100000);
        FAIL() << "the start went on";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), isoVariablesGlobals::ErrorCannotOpen);
    }
    const QStringList shown = shownTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(defaultDatabase()));
    EXPECT_TRUE(shown[0].contains(text("globals.motiuAltraVersio")));
    EXPECT_TRUE(shown[0].endsWith(text("globals.editaKelmoINI")));
    EXPECT_FALSE(m_globals->conn);
}

TEST_F(GlobalsStartTest, MissingDefaultDatabaseEndsTheStartWithErrorOpening)
{
    configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), path(QStringLiteral("missing.mdb")));
    QFile::remove(defaultDatabase());
    try {
        m_globals->Inicialitzar(100000);
        FAIL() << "the start went on";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), isoVariablesGlobals::ErrorCannotOpen);
        EXPECT_TRUE(e.description().contains(defaultDatabase()));
    }
}

TEST_F(GlobalsStartTest, DuplicateCatalanNameInACodeTableEndsTheStart)
{
    platform::Database(defaultDatabase())
        .executeScript(QStringLiteral("UPDATE MD_ScopeCode SET NAME_CA = 'SÈRIE' WHERE ID = 1;"
                                      "UPDATE MD_ScopeCode SET NAME_CA = 'sèrie' WHERE ID = 6;"));
    try {
        m_globals->Inicialitzar(100000);
        FAIL() << "the start went on";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), isoVariablesGlobals::ErrorCodeLists);
    }
}

// Two programs started together on a database of an earlier version, several times over: exactly
// one upgrades it, keeping one copy; the other is secondary, having waited for the upgrade however
// long it took, also far past its wait for another program's lock, and found nothing left to do.
// Neither fails, opens another database nor says the file could not be upgraded, and the file
// passes its integrity check with every row.
TEST_F(GlobalsStartTest, TwoProgramsStartedTogetherOnAnOlderDatabaseUpgradeItOnce)
{
    const QString counts = QStringLiteral("SELECT COUNT(*), SUM(ID), SUM(LENGTH(NAME)) FROM OLD_NAMES");
    const struct {
        const char *shows;
        const char *wait; // milliseconds, or the program's own waits
        int rounds;
    } cases[] = {
        {"the program's own waits", nullptr, 10},
        {"waits far shorter than the upgrade", "200", 4},
    };
    int round = 0;
    for (const auto &c : cases) {
        for (int n = 0; n < c.rounds; ++n) {
            SCOPED_TRACE(c.shows);
            SCOPED_TRACE(++round);
            const QString file = path(QStringLiteral("older%1.mdb").arg(round));
            ASSERT_TRUE(QFile::copy(defaultDatabase(), file));
            QStringList before;
            {
                platform::Database db(file);
                db.executeScript(
                    QStringLiteral("CREATE TABLE OLD_NAMES (ID INTEGER PRIMARY KEY, NAME TEXT COLLATE UNICODE_NOCASE);"
                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                                   "INSERT INTO OLD_NAMES SELECT i, 'Nom ' || i FROM n;"
                                   "CREATE INDEX OLD_NAMES_NAME ON OLD_NAMES (NAME);"));
                before = test::rowsOf(db, counts);
            }

            QProcess programs[2];
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("KELMO_START_PROBE"), file);
            if (c.wait)
                environment.insert(QStringLiteral("KELMO_START_PROBE_WAIT"), QString::fromLatin1(c.wait));
            for (QProcess &program : programs) {
                program.setProcessEnvironment(environment);
                program.start(QCoreApplication::applicationFilePath(), {});
                ASSERT_TRUE(program.waitForStarted());
            }
            for (QProcess &program : programs)
                program.write("\n");
            QStringList answers;
            // The test program's own banner comes first.
            for (QProcess &program : programs) {
                QString answer = QStringLiteral("no answer");
                while (answer == QLatin1String("no answer")
                    && (program.canReadLine() || program.waitForReadyRead(60000))) {
                    const QString line = QString::fromUtf8(program.readLine()).trimmed();
                    if (line.contains(QLatin1Char('|')))
                        answer = line;
                }
                answers << answer;
            }
            for (QProcess &program : programs) {
                program.closeWriteChannel();
                EXPECT_TRUE(program.waitForFinished(30000));
            }
            answers.sort();
            ASSERT_EQ(answers.size(), 2);
            EXPECT_EQ(answers[0], QStringLiteral("primary|")) << answers.join(QStringLiteral(" || ")).toStdString();
            EXPECT_EQ(answers[1], QStringLiteral("secondary|") + text("globals.BddOberta").simplified())
                << answers[1].toStdString();

            EXPECT_EQ(
                QDir(m_folder.path()).entryList({QFileInfo(file).fileName() + QStringLiteral(".before-upgrade*")}),
                QStringList {QFileInfo(file).fileName() + QStringLiteral(".before-upgrade")});
            platform::Database db(file);
            EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            EXPECT_EQ(test::rowsOf(db, counts), before);
            EXPECT_FALSE(db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'OLD_NAMES'"))
                             .toString()
                             .contains(QLatin1String("COLLATE")));
        }
    }
}

// A program started while another upgrades the database waits for the upgrade however long it
// lasts, far past its wait for a program that decides, and shows the wait window meanwhile; once
// the upgrade ends it gets in, secondary, and finds nothing left to upgrade. Another tool's write
// lock on the file holds the upgrade in its middle for as long as the test needs.
TEST_F(GlobalsStartTest, AProgramStartedDuringAnUpgradeWaitsUntilTheUpgradeEnds)
{
    const QString file = path(QStringLiteral("older.mdb"));
    ASSERT_TRUE(QFile::copy(defaultDatabase(), file));
    platform::Database tool(file);
    tool.executeScript(
        QStringLiteral("CREATE TABLE OLD_NAMES (ID INTEGER PRIMARY KEY, NAME TEXT COLLATE UNICODE_NOCASE);"
                       "INSERT INTO OLD_NAMES VALUES (1, 'Nom 1');"));
    tool.begin();

    const auto start = [&file](QProcess &program, const char *wait) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KELMO_START_PROBE"), file);
        environment.insert(QStringLiteral("KELMO_START_PROBE_WAIT"), QString::fromLatin1(wait));
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationFilePath(), {});
        program.write("\n");
    };
    QProcess upgrading;
    QProcess later;
    // The first waits for the tool as long as the test lasts; the second, half a second for a
    // program that decides.
    start(upgrading, "600000");
    ASSERT_EQ(probeLine(upgrading, 60000), QStringLiteral("waiting")) << "held in its upgrade by the tool";
    start(later, "500");
    EXPECT_EQ(probeLine(later, 60000), QStringLiteral("waiting"));
    EXPECT_EQ(probeLine(later, 3000), QStringLiteral("no answer")) << "six times its own wait later it still waits";

    tool.rollback();
    EXPECT_EQ(probeLine(upgrading, 60000), QStringLiteral("primary|"));
    EXPECT_EQ(probeLine(later, 60000), QStringLiteral("secondary|") + text("globals.BddOberta").simplified());
    for (QProcess *program : {&upgrading, &later}) {
        program->closeWriteChannel();
        EXPECT_TRUE(program->waitForFinished(30000));
    }
    EXPECT_EQ(QDir(m_folder.path()).entryList({QStringLiteral("older.mdb.before-upgrade*")}),
        QStringList {QStringLiteral("older.mdb.before-upgrade")});
    EXPECT_FALSE(tool.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'OLD_NAMES'"))
                     .toString()
                     .contains(QLatin1String("COLLATE")));
}

// A file of an earlier version that lacks the indexes the directory, the lookups and the new
// identifiers go through gets them at its start, as the built schema has them, with nothing to tell;
// for those of the identifiers a copy of the file is kept beside it.
TEST_F(GlobalsStartTest, AnOlderFileGetsTheIndexesOfTheLookupsAtItsStart)
{
    QStringList indexes {QStringLiteral("CI_RESPONSIBLEPARTY_TRIMMED_NAME_LENGTHS")};
    for (const LookupIndex &index : lookupIndexes())
        indexes << index.name;
    {
        platform::Database db(defaultDatabase());
        indexes << test::rowsOf(db,
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND (name LIKE '%\\_ID' ESCAPE '\\' "
                           "OR name = 'TEXTIDIOMES_OWNER_KEY')"));
    }
    // Their statements, blanks aside.
    const auto statements = [&indexes](platform::Database &db) {
        QStringList found;
        for (const QString &index : indexes)
            found << db.scalar(
                           QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), {index})
                         .toString()
                         .simplified()
                         .remove(QLatin1Char(' '));
        return found;
    };
    QStringList built;
    {
        platform::Database db(defaultDatabase());
        built = statements(db);
    }
    ASSERT_FALSE(built.contains(QString()));
    const QString file = configureVariant(QStringLiteral("older.mdb"),
        QStringLiteral("DROP INDEX %1;").arg(indexes.join(QStringLiteral("; DROP INDEX "))));

    m_globals->Inicialitzar(100000);
    EXPECT_EQ(shownTexts(), QStringList());
    ASSERT_EQ(m_globals->conn->path(), file);
    EXPECT_EQ(statements(*m_globals->conn), built);
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral(".before-upgrade")));
}

// A database another tool left in WAL mode: the first program to open it puts it back to a rollback
// journal, with nothing to tell. While another connection keeps it in WAL mode, the program is
// secondary and says why, naming the file.
TEST_F(GlobalsStartTest, ADatabaseInWalModeIsPutBackOrTheProgramIsSecondaryAndSaysWhy)
{
    const auto toWal = [this] {
        platform::Database db(defaultDatabase());
        db.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
    };
    toWal();
    m_globals->Inicialitzar(100000);
    EXPECT_FALSE(m_globals->connexioSecundaria);
    EXPECT_EQ(shownTexts(), QStringList());
    EXPECT_FALSE(m_globals->conn->inWriteAheadLog());
    EXPECT_FALSE(QFileInfo::exists(defaultDatabase() + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(defaultDatabase() + QStringLiteral("-shm")));

    SetUp();
    toWal();
    QProcess other;
    other.start(QStringLiteral("sqlite3"), {defaultDatabase()});
    ASSERT_TRUE(other.waitForStarted());
    other.write("SELECT 'open', COUNT(*) > 0 FROM VERTICAL_EXTENTS;\n");
    ASSERT_TRUE(other.waitForReadyRead(10000));
    ASSERT_EQ(other.readLine().trimmed(), "open|1");
    m_globals->Inicialitzar(100000);
    EXPECT_TRUE(m_globals->connexioSecundaria);
    EXPECT_EQ(shownTexts(), QStringList {messageText("bdd.modeWal").arg(defaultDatabase())});
    other.closeWriteChannel();
    EXPECT_TRUE(other.waitForFinished(10000));
}

// Where the file system refuses locks, the program cannot tell whether another one has the file
// open and never tries to put a file in WAL mode back: the message says so, and that a restart
// there will not change it, rather than blaming another program.
TEST_F(GlobalsStartTest, AFileInWalModeWhereLocksAreRefusedSaysThatARestartWillNotMendIt)
{
    {
        platform::Database db(defaultDatabase());
        db.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    g_refuseOpenFileLocks = true;
    m_globals->Inicialitzar(100000);
    g_refuseOpenFileLocks = false;
    EXPECT_TRUE(m_globals->connexioSecundaria);
    EXPECT_EQ(shownTexts(), QStringList {messageText("bdd.modeWalSenseBloqueigs").arg(defaultDatabase())});
    for (const char *langid : {"CA", "ES", "EN"}) {
        const QString text = messageText("bdd.modeWalSenseBloqueigs", QLatin1String(langid));
        EXPECT_NE(text, messageText("bdd.modeWal", QLatin1String(langid)));
        EXPECT_FALSE(text.contains(QLatin1String("SQLITE")) || text.contains(QLatin1String("PRAGMA")));
    }
}

// A user who may only read a file that another tool left in WAL mode, in a folder that user may
// not write: SQLite cannot make the shared memory it reads such a file through. The default
// database opens, and the reason given is the WAL mode and what the user can do, not SQLite's
// "attempt to write a readonly database". The start runs as another user where the test runs as
// the superuser, whom no permission stops.
TEST_F(GlobalsStartTest, AReadOnlyFileInWalModeInAFolderThatCannotBeWrittenNamesWalModeAsTheReason)
{
    ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("share")));
    const QString file = path(QStringLiteral("share/wal.mdb"));
    ASSERT_TRUE(QFile::copy(defaultDatabase(), file));
    {
        platform::Database db(file);
        db.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    ASSERT_FALSE(QFileInfo::exists(file + QStringLiteral("-shm")));
    configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), file);
    const auto modes = {std::pair {m_folder.path(), 0755}, std::pair {path(QStringLiteral("share")), 0555},
        std::pair {file, 0444}, std::pair {path(QStringLiteral("Kelmo.ini")), 0644}};
    for (const auto &[name, mode] : modes)
        ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), mode_t(mode)), 0);
    int answer[2];
    ASSERT_EQ(pipe(answer), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(answer[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        try {
            m_globals->Inicialitzar(100000);
        } catch (...) {
        }
        const QByteArray shown = shownTexts().join(QLatin1Char('|')).toUtf8()
            + (m_globals->conn ? "|conn:" + QFile::encodeName(m_globals->conn->path()) : QByteArray());
        [[maybe_unused]] const ssize_t n = write(answer[1], shown.constData(), size_t(shown.size()));
        _exit(0);
    }
    ::close(answer[1]);
    QByteArray shown;
    char buffer[4096];
    for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;)
        shown.append(buffer, n);
    ::close(answer[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QString texts = QString::fromUtf8(shown);
    EXPECT_TRUE(texts.contains(messageText("bdd.modeWalNomesLectura"))) << texts.toStdString();
    EXPECT_FALSE(texts.contains(QLatin1String("readonly"))) << texts.toStdString();
    EXPECT_TRUE(texts.endsWith(QLatin1String("conn:") + defaultDatabase())) << "the default database opens";
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("share"))).constData(), 0755), 0);
}

TEST_F(GlobalsStartTest, AnotherComputerOnTheDatabaseMakesTheConnectionSecondary)
{
    QProcess other;
    other.start(QStringLiteral(ROSTER_PROBE), {defaultDatabase(), QStringLiteral("other-computer")});
    ASSERT_TRUE(other.waitForReadyRead(10000));
    ASSERT_EQ(other.readLine().trimmed(), "primary");

    m_globals->Inicialitzar(100000);
    EXPECT_TRUE(m_globals->connexioSecundaria);
    EXPECT_EQ(shownTexts(), QStringList {text("globals.BddOberta")});

    other.kill();
    ASSERT_TRUE(other.waitForFinished());
    SetUp();
    m_globals->Inicialitzar(100000);
    EXPECT_FALSE(m_globals->connexioSecundaria) << "a killed program is forgotten";
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
}

TEST_F(GlobalsStartTest, ProgramThatCannotEnterTheRosterIsSecondaryAndToldWhy)
{
    // A lock file that cannot be used, whoever runs the test: a folder of its name.
    const QString lockFile = defaultDatabase() + QStringLiteral(".ldb");
    ASSERT_TRUE(QDir().mkpath(lockFile));
    m_globals->Inicialitzar(100000);
    EXPECT_TRUE(m_globals->connexioSecundaria);
    ASSERT_EQ(m_dialogs->shown().size(), 1);
    EXPECT_EQ(m_dialogs->shown()[0].text, messageText("bdd.llistaNoArxiu").arg(lockFile, messageText("bdd.esCarpeta")));
    EXPECT_EQ(m_dialogs->shown()[0].icon, platform::MessageIcon::Warning);
}

// The rarer reasons why a program cannot enter itself in the list of users name the file concerned
// and the true cause: another program that keeps the database file itself locked while it decides,
// and a list whose every place other programs hold.
TEST_F(GlobalsStartTest, RareRosterCausesNameTheFileConcernedAndTheTrueCause)
{
    const QString lockFile = defaultDatabase() + QStringLiteral(".ldb");
    // Another open file of the same file holds its locks apart from this program's, as another
    // program would.
    const auto holdLock = [](const QString &file, off_t start, off_t length) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = length;
        EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
        return fd;
    };
    const struct {
        const char *what;
        std::function<int()> hold;
        QString expected;
    } cases[] = {
        {"another program deciding", [&] { return holdLock(defaultDatabase(), off_t(1) << 62, 1); },
            messageText("bdd.llistaOcupada").arg(defaultDatabase())},
        {"every place held",
            [&] { return holdLock(lockFile, 0, off_t(platform::Roster::MaxSlots) * platform::Roster::SlotSize); },
            messageText("bdd.llistaPlena").arg(lockFile, QStringLiteral("255"))},
    };
    platform::Roster::setDecisionWait(100);
    for (const auto &c : cases) {
        SetUp();
        const int other = c.hold();
        m_globals->Inicialitzar(100000);
        EXPECT_TRUE(m_globals->connexioSecundaria) << c.what;
        EXPECT_EQ(shownTexts(), QStringList {c.expected}) << c.what;
        ::close(other);
        TearDown();
    }
    platform::Roster::setDecisionWait(5000);
}

// A database file that this user may write but that the system will not open, here because the
// program has no descriptor left once the roster took the last one for the file: the connection,
// opened under the roster's decision, cannot open it, and the start ends with an error that names
// the file. The system's reason for a roster refused alone is kept by the roster's own test.
TEST_F(GlobalsStartTest, DatabaseTheSystemWillNotOpenEndsTheStartNamingTheFile)
{
    // The sanitizers' runtime opens descriptors of its own to check an object's type; left none, it
    // reports the program's objects as invalid.
    if (test::underAddressSanitizer())
        GTEST_SKIP() << "needs the descriptors that the sanitizers' runtime takes";
    struct rlimit limit = {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    struct rlimit one = limit;
    one.rlim_cur = rlim_t(lowestFree) + 1;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &one), 0);
    QString failure;
    try {
        m_globals->Inicialitzar(100000);
    } catch (const RuntimeError &e) {
        failure = e.description();
    }
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);

    EXPECT_TRUE(failure.contains(defaultDatabase())) << failure.toStdString();
    EXPECT_FALSE(m_globals->conn);
    EXPECT_FALSE(QFileInfo::exists(defaultDatabase() + QStringLiteral(".ldb")));
}

TEST_F(GlobalsStartTest, DatabaseThatCannotBeWrittenMakesNoLockFile)
{
    ASSERT_TRUE(QFile::setPermissions(defaultDatabase(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    m_globals->Inicialitzar(100000);
    EXPECT_TRUE(m_globals->connexioSecundaria);
    EXPECT_FALSE(QFileInfo::exists(defaultDatabase() + QStringLiteral(".ldb")));
}

// Two programs started at the same moment: each waits at a barrier, then runs the whole start-up.
TEST_F(GlobalsStartTest, ProgramsStartedAtTheSameMomentAgreeOnOnePrimary)
{
    for (int round = 0; round < 20; ++round) {
        int barrier[2], results[2], hold[2];
        ASSERT_EQ(pipe(barrier), 0);
        ASSERT_EQ(pipe(results), 0);
        ASSERT_EQ(pipe(hold), 0);
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = fork();
            ASSERT_GE(children[i], 0);
            if (children[i] != 0)
                continue;
            ::close(barrier[1]);
            ::close(hold[1]);
            char byte = 0;
            [[maybe_unused]] ssize_t n = read(barrier[0], &byte, 1);
            char answer = 'e';
            try {
                platform::setComputerName(i == 0 ? QStringLiteral("alpha") : QStringLiteral("beta"));
                auto globals = std::make_shared<isoVariablesGlobals>();
                globals->Inicialitzar(100000);
                answer = globals->connexioSecundaria ? 's' : 'p';
                n = write(results[1], &answer, 1);
                ::close(results[1]); // a child that fails cannot leave the test waiting
                n = read(hold[0], &byte, 1); // keeps the connection open until both have decided
            } catch (...) {
                n = write(results[1], &answer, 1);
            }
            _exit(0);
        }
        ::close(barrier[0]);
        ::close(barrier[1]); // both go
        ::close(results[1]);
        ::close(hold[0]);
        QByteArray answers(2, '\0');
        for (char &answer : answers)
            ASSERT_EQ(read(results[0], &answer, 1), 1);
        ::close(hold[1]);
        ::close(results[0]);
        for (const pid_t child : children)
            ASSERT_EQ(waitpid(child, nullptr, 0), child);
        std::sort(answers.begin(), answers.end());
        ASSERT_EQ(answers, QByteArray("ps")) << "round " << round;
    }
}

// Another Kelmo on this computer, in a child process: its own program folder (Kelmo.ini naming the
// shared database) and its own user's settings. It runs the whole start-up, tells 'p' (primary),
// 's' (secondary) or 'e' (failed), and keeps the database open until it is ended or killed.
class OtherProgram {
public:
    // go: a pipe whose closing lets the program start (so that several start at the same moment).
    OtherProgram(const QString &folder, const QString &database, const int *go = nullptr)
    {
        int results[2], hold[2];
        if (pipe(results) != 0 || pipe(hold) != 0)
            return;
        m_pid = fork();
        if (m_pid != 0) {
            ::close(results[1]);
            ::close(hold[0]);
            m_results = results[0];
            m_hold = hold[1];
            return;
        }
        ::close(results[0]);
        ::close(hold[1]);
        char byte = 0;
        if (go) {
            ::close(go[1]);
            [[maybe_unused]] ssize_t n = read(go[0], &byte, 1);
        }
        char answer = 'e';
        try {
            qputenv("KELMO_HOME", folder.toUtf8());
            qputenv("XDG_CONFIG_HOME", (folder + QStringLiteral("/settings")).toUtf8());
            QDir().mkpath(folder + QStringLiteral("/settings"));
            platform::UserSettings::setFolder(folder + QStringLiteral("/settings"));
            configuracio() = RvCustomizer();
            configuracio().setPathFitxerIni(folder + QStringLiteral("/Kelmo.ini"));
            configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), database);
            auto globals = std::make_shared<isoVariablesGlobals>();
            globals->Inicialitzar(100000);
            answer = globals->connexioSecundaria ? 's' : 'p';
            [[maybe_unused]] ssize_t n = write(results[1], &answer, 1);
            ::close(results[1]);
            n = read(hold[0], &byte, 1); // until ended or killed
        } catch (...) {
            [[maybe_unused]] ssize_t n = write(results[1], &answer, 1);
        }
        _exit(0);
    }
    ~OtherProgram() { end(); }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    char answer()
    {
        char answer = '?';
        if (m_results >= 0 && read(m_results, &answer, 1) != 1)
            answer = '?';
        return answer;
    }
    void kill()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGKILL);
        end();
    }
    void end()
    {
        if (m_hold >= 0)
            ::close(m_hold);
        if (m_results >= 0)
            ::close(m_results);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
        m_hold = m_results = -1;
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_results = -1;
    int m_hold = -1;
};

// Two users of one workstation, or two installations on it, share a database: the first to open it
// is its primary, and the other is secondary as a program of another computer would be.
TEST_F(GlobalsStartTest, TwoProgramsOfOneComputerOnOneDatabaseHaveOnePrimary)
{
    platform::setComputerName(QStringLiteral("workstation"));
    const QString folders[] = {path(QStringLiteral("anna")), path(QStringLiteral("bernat"))};
    for (const int first : {0, 1}) {
        SCOPED_TRACE(first);
        OtherProgram one(folders[first], defaultDatabase());
        EXPECT_EQ(one.answer(), 'p');
        OtherProgram other(folders[1 - first], defaultDatabase());
        EXPECT_EQ(other.answer(), 's');
    }
    for (int round = 0; round < 10; ++round) {
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        OtherProgram one(folders[0], defaultDatabase(), go);
        OtherProgram other(folders[1], defaultDatabase(), go);
        ::close(go[0]);
        ::close(go[1]); // both start
        QByteArray answers;
        answers.append(one.answer()).append(other.answer());
        std::sort(answers.begin(), answers.end());
        ASSERT_EQ(answers, QByteArray("ps")) << "round " << round;
    }

    // A program of this process is told apart from the others as well.
    {
        OtherProgram one(folders[0], defaultDatabase());
        ASSERT_EQ(one.answer(), 'p');
        m_globals->Inicialitzar(100000);
        EXPECT_TRUE(m_globals->connexioSecundaria);
    }
    SetUp();

    OtherProgram killed(folders[0], defaultDatabase());
    ASSERT_EQ(killed.answer(), 'p');
    killed.kill();
    OtherProgram next(folders[1], defaultDatabase());
    EXPECT_EQ(next.answer(), 'p') << "a killed primary leaves no lock behind";
}

class GlobalsOpenTest : public test::GlobalsTest {
protected:
    void SetUp() override
    {
        test::GlobalsTest::SetUp();
        m_globals->Inicialitzar(300000);
        m_globals->conn->executeScript(
            QStringLiteral("CREATE TABLE T (ID INTEGER, FILEIDENTIFIER INTEGER, NAME TEXT);"));
    }
    void insert(qint64 id)
    {
        m_globals->conn->execute(QStringLiteral("INSERT INTO T (ID, FILEIDENTIFIER) VALUES (?, ?)"), {id, id});
    }
};

TEST_F(GlobalsOpenTest, SelectMax)
{
    EXPECT_EQ(m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("T")), 1);
    EXPECT_EQ(m_globals->SelectMax(QStringLiteral("FILEIDENTIFIER"), QStringLiteral("T"), true), 300000) << "no rows";
    insert(41);
    insert(200005);
    EXPECT_EQ(m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("T")), 200006);
    EXPECT_EQ(m_globals->SelectMax(QStringLiteral("FILEIDENTIFIER"), QStringLiteral("T"), true), 300000)
        << "rows only below the range";
    insert(400000);
    insert(300041);
    EXPECT_EQ(m_globals->SelectMax(QStringLiteral("FILEIDENTIFIER"), QStringLiteral("T"), true), 300042)
        << "the next installation's range is ignored";
    insert(399999);
    try {
        m_globals->SelectMax(QStringLiteral("FILEIDENTIFIER"), QStringLiteral("T"), true);
        FAIL() << "a full range gave an identifier";
    } catch (const RuntimeError &e) {
        EXPECT_TRUE(e.description().contains(QLatin1String("used up")));
    }
    EXPECT_THROW(m_globals->SelectMax(QStringLiteral("ID); DROP TABLE T; --"), QStringLiteral("T")), RuntimeError);
}

TEST_F(GlobalsOpenTest, XmlIds)
{
    auto fresh = std::make_shared<isoVariablesGlobals>();
    EXPECT_EQ(fresh->getXMLId(), QStringLiteral("ID0000"));
    fresh->resetXMLId();
    EXPECT_EQ(fresh->getXMLId(), QStringLiteral("ID0001"));
    EXPECT_EQ(fresh->getXMLId(), QStringLiteral("ID0002"));
    for (int i = 3; i < 9999; ++i)
        fresh->getXMLId();
    EXPECT_EQ(fresh->getXMLId(), QStringLiteral("ID9999"));
    EXPECT_EQ(fresh->getXMLId(), QStringLiteral("ID10000")) << "ids never repeat within a document";
}

TEST_F(GlobalsOpenTest, NullReading)
{
    EXPECT_FALSE(isoVariablesGlobals::TreureNull(QVariant(QMetaType(QMetaType::QString))).isValid());
    EXPECT_EQ(isoVariablesGlobals::TreureNull(QString()), QVariant(QString()));
    EXPECT_EQ(isoVariablesGlobals::TreureNull(0), QVariant(0));
    insert(7);
    platform::Cursor rows = m_globals->conn->query(QStringLiteral("SELECT * FROM T"));
    EXPECT_THROW(isoVariablesGlobals::GetTableFieldValue(rows, QStringLiteral("ID")), platform::RuntimeError)
        << "no current row";
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(isoVariablesGlobals::GetTableFieldValue(rows, QStringLiteral("ID")).toInt(), 7);
    EXPECT_FALSE(isoVariablesGlobals::GetTableFieldValue(rows, QStringLiteral("NAME")).isValid());
    try {
        isoVariablesGlobals::GetTableFieldValue(rows, QStringLiteral("MISSING"));
        ADD_FAILURE() << "a column that does not exist read as empty";
    } catch (const platform::RuntimeError &e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("MISSING"))) << e.description().toStdString();
    }
}

TEST_F(GlobalsOpenTest, CloneSharesTheDatabaseAndKeepsItsOwnContext)
{
    auto context = m_globals->Clone();
    EXPECT_EQ(context->conn, m_globals->conn);
    context->scopeCode->RemoveAll();
    EXPECT_EQ(m_globals->scopeCode->Count(), 0) << "one set of code lists";
    // A database opened or a secondary connection seen through one is seen through every clone.
    auto reopened = std::make_shared<platform::Database>(defaultDatabase());
    m_globals->conn = reopened;
    m_globals->connexioSecundaria = true;
    EXPECT_EQ(context->conn, reopened);
    EXPECT_TRUE(context->connexioSecundaria);

    // The languages, the languages in use, the validation errors and the XML ids are its own.
    const CodeElementPtr english = m_globals->languageCode->getbyId(3);
    context->idiomaDelMetaset = english;
    context->idiomaExportacio = english;
    context->idiomesUtilitzats->Add(english);
    context->Errors->generarErrorValidacio(QStringLiteral("CITATION_1"), QStringLiteral("i2001"));
    context->resetXMLId();
    m_globals->resetXMLId();
    m_globals->getXMLId();
    EXPECT_NE(m_globals->idiomaDelMetaset, english);
    EXPECT_NE(m_globals->idiomaExportacio, english);
    EXPECT_EQ(m_globals->idiomesUtilitzats->Count(), 0);
    EXPECT_EQ(m_globals->TreeNodes->Count(), 0);
    EXPECT_EQ(context->Errors->getTreeNodes()->Count(), 1);
    EXPECT_EQ(context->getXMLId(), QStringLiteral("ID0001"));

    auto other = std::make_shared<platform::Database>(defaultDatabase());
    auto reader = m_globals->Clone(other);
    EXPECT_EQ(reader->conn, other);
    EXPECT_EQ(m_globals->conn, reopened);
    EXPECT_EQ(reader->minimID(), 300000);
}

TEST_F(GlobalsOpenTest, NestedTransactions)
{
    m_globals->connBeginTrans();
    insert(1);
    m_globals->connBeginTrans();
    insert(2);
    m_globals->connRollbackTrans();
    m_globals->connCommitTrans();
    EXPECT_EQ(m_globals->conn->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
}

} // namespace
