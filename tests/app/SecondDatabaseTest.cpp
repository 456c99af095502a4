#include "SourceWaitUser.h"
#include "app/frmWait.h"
#include "core/GlobalsFixture.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "exchange/Funcions_Importacio_MetadadesMDB.h"
#include "exchange/frm_Importacio_Metadades.h"
#include "platform/DatabaseFile.h"
#include "platform/FoundFile.h"
#include "platform/RuntimeError.h"
#include "platform/SqliteFoundFile.h"
#include "support/CoUser.h"
#include "support/FileCutter.h"
#include "support/InterfaceLanguage.h"
#include "support/ProcessLocks.h"
#include "support/ShellHolding.h"
#include "thesaurus/Funcions_Manteniment_Thesaurus.h"
#include "thesaurus/frm_Manteniment_Thesaurus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kelmo {
namespace {

using test::ShellHolding;
namespace thesaurus = Funcions_Manteniment_Thesaurus;
namespace import = Funcions_Importacio_MetadadesMDB;

// The commands that read a database other than the one the program works on.
struct SecondDatabaseCommand {
    const char *name;
    // What the user is told, empty when the command took the file; `sees` tells whether the source
    // it took holds the table FOUND_HERE, which only the file found has.
    std::function<QString(const QString &path, bool &sees)> run;
};

bool holdsMark(platform::Database &db)
{
    return db.tableExists(QStringLiteral("FOUND_HERE"));
}

class SecondDatabaseTest : public test::GlobalsTest {
protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        m_globals->Inicialitzar(100000);
        ASSERT_TRUE(m_globals->conn);
    }

    void TearDown() override
    {
        platform::setBusyTimeout(platform::kDefaultBusyTimeout);
        ::unlink(QFile::encodeName(path(QStringLiteral("shared"))).constData());
        thesaurus::setConnOrigen(nullptr);
        import::TancarBDD();
        GlobalsTest::TearDown();
    }

    std::vector<SecondDatabaseCommand> commands()
    {
        return {
            {"the thesaurus import",
                [](const QString &p, bool &sees) {
                    const QString said = thesaurus::ConnectarBDDThesaurus(p);
                    sees = thesaurus::connOrigen() && holdsMark(*thesaurus::connOrigen());
                    thesaurus::setConnOrigen(nullptr);
                    return said;
                }},
            {"the database import",
                [](const QString &p, bool &sees) {
                    QString said;
                    try {
                        import::ConnectarBDD(p);
                    } catch (const platform::RuntimeError &e) {
                        said = e.description();
                    }
                    sees = import::connBDDOrigen() && holdsMark(*import::connBDDOrigen());
                    import::TancarBDD();
                    return said;
                }},
            // It keeps no connection: the file found lacks the table it checks, so taking it is a
            // refusal told as an earlier database.
            {"the database command",
                [this](const QString &p, bool &sees) {
                    m_dialogs->clear();
                    const bool taken = m_globals->ComprovacioBDD_versio3(p);
                    sees = false;
                    const QStringList shown = shownTexts();
                    return taken ? QString() : shown.isEmpty() ? QStringLiteral("(refused unsaid)") : shown.join('\n');
                }},
        };
    }

    // Whether a command read the file found: the imports took it, the database command told it an
    // earlier database (it lacks the table the command checks).
    static bool readTheSource(const QString &said, bool sees)
    {
        return said.isEmpty() ? sees : said == uiText("globals.errorVersioIncorrecteBDD");
    }

    // A copy of the default database with the mark, in a folder of its own, as another user shares one.
    QString makeSource(const QString &name)
    {
        const QString folder = path(QStringLiteral("shared"));
        QDir().mkpath(folder);
        const QString file = folder + QLatin1Char('/') + name;
        EXPECT_TRUE(QFile::copy(defaultDatabase(), file));
        platform::Database db(file);
        db.execute(QStringLiteral("CREATE TABLE FOUND_HERE (ID INTEGER)"));
        db.execute(QStringLiteral("DROP TABLE VERTICAL_EXTENTS"));
        return file;
    }
};

// What another user does between the program's finding of the file and SQLite's opening of it.
struct Swap {
    const char *name;
    std::function<void(const QByteArray &given)> make;
    bool mayRefuse;
};

std::function<void(const QByteArray &)> &swapNow()
{
    static std::function<void(const QByteArray &)> swap;
    return swap;
}

void swapOnce(const QByteArray &given)
{
    if (std::function<void(const QByteArray &)> swap = std::exchange(swapNow(), {}))
        swap(given);
}

// What another user does at a name in the source's folder, between the layer's look at that name
// and its opening: once, for the name given.
struct LayerSwap {
    QByteArray name;
    std::function<void()> make;
    bool done = false;
};

LayerSwap &layerSwap()
{
    static LayerSwap swap;
    return swap;
}

void layerSwapOnce(const QByteArray &name)
{
    LayerSwap &swap = layerSwap();
    if (!swap.done && name == swap.name && swap.make) {
        swap.done = true;
        swap.make();
    }
}

// Watches a command that could wait on a FIFO: should it still run after a while, a writer opens and
// closes the FIFO, which opens only while a reader waits on it, so that the wait ends and the test
// says so.
class FifoWatchdog {
public:
    explicit FifoWatchdog(QByteArray fifo)
        : m_fifo(std::move(fifo))
        , m_thread([this] {
            for (int i = 0; i < 200 && !m_finished; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            while (!m_finished) {
                const int writer = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0) {
                    m_waited = true;
                    ::close(writer);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        })
    {
    }
    ~FifoWatchdog() { finish(); }
    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;
    // True when the command had to be let go.
    bool finish()
    {
        m_finished = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_waited;
    }

private:
    QByteArray m_fifo;
    std::atomic<bool> m_finished = false;
    std::atomic<bool> m_waited = false;
    std::thread m_thread;
};

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A plain file of the user's that the program does not hold, of the size of a shared memory and more.
QByteArray victimBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 40000; ++i)
        bytes.append(char('a' + i % 23));
    return bytes;
}

// A file left empty at a name, as a writer leaves its log beside a database it closed uncleanly.
void standEmpty(const QString &file)
{
    QFile made(file);
    made.open(QIODevice::WriteOnly);
}

// The reader's own reading of a source, in this process: the layer it reads through, and the words
// the commands tell its refusals in. Empty when the source was read.
QString readThroughTheLayer(const QString &source, bool &sees)
{
    sees = false;
    try {
        const platform::FoundFile found(source);
        platform::Database db(found, source, platform::Database::OpenMode::SecondDatabase);
        sees = holdsMark(db);
        return {};
    } catch (const platform::RuntimeError &e) {
        return sourceDatabaseRefusal(e, source);
    }
}

// Where the system says a file beside the source stands: its folder as the system gives it.
QString besideName(const QString &source, const char *ending)
{
    return QFileInfo(QFileInfo(source).absolutePath()).canonicalFilePath() + QLatin1Char('/')
        + QFileInfo(source).fileName() + QLatin1String(ending);
}

// Each command that reads a second database reads the very file it found, or refuses it, whatever
// another user puts on its path before SQLite opens it: the open database's shared memory, where its
// write lock stands, is never opened, the open database itself is never taken for the source, and a
// FIFO at the name the system gives a removed file is never waited on.
TEST_F(SecondDatabaseTest, EachCommandReadsTheFileFoundWhateverIsPutOnItsPath)
{
    platform::Database &db = *m_globals->conn;
    ASSERT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    db.execute(QStringLiteral("BEGIN IMMEDIATE"));
    db.execute(QStringLiteral("INSERT INTO VERTICAL_EXTENTS (CODE, DESCRIPTION) VALUES (?, ?)"),
        {QStringLiteral("9997"), QStringLiteral("under way")});
    const QByteArray open = QFile::encodeName(defaultDatabase());
    const QByteArray shm = open + "-shm";
    ASSERT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(shm)));
    ASSERT_EQ(test::whatAnotherProcessFinds(defaultDatabase()), QStringLiteral("locked"));
    const QByteArray shared = QFile::encodeName(path(QStringLiteral("shared")));

    const Swap swaps[] = {
        {"the source's folder swapped for a link to the open database's folder",
            [&](const QByteArray &) {
                ::rename(shared.constData(), (shared + ".old").constData());
                ::symlink(QFile::encodeName(path(QStringLiteral("mdb"))).constData(), shared.constData());
            },
            true},
        {"the source removed and a link to the open database's shared memory put at its (deleted) name",
            [&](const QByteArray &given) {
                ::unlink(given.constData());
                ::symlink(shm.constData(), (given + " (deleted)").constData());
            },
            true},
        {"the source removed and a hard link of the open database put at its (deleted) name",
            [&](const QByteArray &given) {
                ::unlink(given.constData());
                ::link(open.constData(), (given + " (deleted)").constData());
            },
            true},
        {"the source removed and a FIFO put at its (deleted) name",
            [&](const QByteArray &given) {
                ::unlink(given.constData());
                ::mkfifo((given + " (deleted)").constData(), 0600);
            },
            true},
    };
    int tag = 0;
    for (const Swap &swap : swaps) {
        for (const SecondDatabaseCommand &command : commands()) {
            SCOPED_TRACE(std::string(command.name) + ", " + swap.name);
            // The link a swap left is removed, never the folder it leads to.
            ::unlink(shared.constData());
            QDir(path(QStringLiteral("shared"))).removeRecursively();
            QDir(path(QStringLiteral("shared.old"))).removeRecursively();
            const QString given = makeSource(QStringLiteral("source%1.mdb").arg(++tag));
            FifoWatchdog watchdog(QFile::encodeName(given) + " (deleted)");
            swapNow() = swap.make;
            platform::setBetweenFindAndOpenHook(swapOnce);
            bool sees = false;
            const QString said = command.run(given, sees);
            platform::setBetweenFindAndOpenHook(nullptr);
            swapNow() = {};
            EXPECT_FALSE(watchdog.finish()) << "a FIFO was waited on";
            EXPECT_TRUE(said.isEmpty() ? sees : swap.mayRefuse) << said.toStdString();
            if (!said.isEmpty()) {
                EXPECT_FALSE(said.contains(QLatin1String("SQLite"), Qt::CaseInsensitive)) << said.toStdString();
            }
            EXPECT_EQ(test::whatAnotherProcessFinds(defaultDatabase()), QStringLiteral("locked"));
        }
    }
    db.execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// A source in WAL mode is read with its log and shared memory beside it, in the folder it was found
// in; a link put at the name of its shared memory, to the open database's own, is never followed.
TEST_F(SecondDatabaseTest, ASourceInWriteAheadLogModeIsReadWithItsFilesBesideIt)
{
    platform::Database &db = *m_globals->conn;
    ASSERT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    db.execute(QStringLiteral("BEGIN IMMEDIATE"));
    db.execute(QStringLiteral("INSERT INTO VERTICAL_EXTENTS (CODE, DESCRIPTION) VALUES (?, ?)"),
        {QStringLiteral("9996"), QStringLiteral("under way")});
    const QString source = makeSource(QStringLiteral("logged.mdb"));
    {
        platform::Database writer(source);
        ASSERT_EQ(writer.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    }
    for (const SecondDatabaseCommand &command : commands()) {
        SCOPED_TRACE(command.name);
        bool sees = false;
        const QString said = command.run(source, sees);
        EXPECT_TRUE(said.isEmpty() ? sees : QString::fromUtf8(command.name) == QLatin1String("the database command"))
            << said.toStdString();
    }
    const QString shm = source + QStringLiteral("-shm");
    QFile::remove(shm);
    // A log left beside it, empty, by its writer: the source is read with its shared memory, whose
    // name leads to the open database's own.
    standEmpty(source + QStringLiteral("-wal"));
    ASSERT_TRUE(QFile::link(defaultDatabase() + QStringLiteral("-shm"), shm));
    for (const SecondDatabaseCommand &command : commands()) {
        SCOPED_TRACE(command.name);
        bool sees = false;
        EXPECT_FALSE(command.run(source, sees).isEmpty());
        EXPECT_EQ(test::whatAnotherProcessFinds(defaultDatabase()), QStringLiteral("locked"));
    }
    db.execute(QStringLiteral("ROLLBACK"));
}

// Each import and the database command name why a database cannot be read, in the interface
// language and without a word of SQLite's: a journal left by a writer killed in the middle of a
// change, a source another program holds locked past the wait, a file that is no database, and a
// database of another program.
TEST_F(SecondDatabaseTest, RefusalsNameTheirCauseInEachLanguage)
{
    platform::setBusyTimeout(400);
    const QString hot = makeSource(QStringLiteral("hot.mdb"));
    {
        ShellHolding writer(hot,
            QStringLiteral("PRAGMA journal_mode = DELETE; PRAGMA cache_size = 1; BEGIN; DELETE FROM KEYWORDLIST; "
                           "DELETE FROM CI_CITATION;"));
        writer.kill();
    }
    ASSERT_TRUE(QFileInfo(hot + QStringLiteral("-journal")).size() > 0) << "a writer killed mid-change";
    const QString locked = makeSource(QStringLiteral("locked.mdb"));
    const QString text = path(QStringLiteral("shared/notes.mdb"));
    writeFile(QStringLiteral("shared/notes.mdb"), "Notes of a meeting, not a database whatever its name says.\n");
    const QString other = path(QStringLiteral("shared/other.sqlite"));
    {
        platform::Database db(other, platform::Database::OpenMode::Create);
        db.execute(QStringLiteral("CREATE TABLE NOTES (ID INTEGER PRIMARY KEY, BODY TEXT)"));
    }
    const struct {
        const char *name;
        QString file;
        std::function<QString()> expected;
    } cases[] = {
        {"a hot journal", hot,
            [&] { return messageText("imp.diariPendent").arg(hot, hot + QStringLiteral("-journal")); }},
        {"locked by another program", locked,
            [&] { return messageText("imp.bloquejada").arg(locked, QStringLiteral("1")); }},
        {"not a database", text, [&] { return messageText("imp.noEsArxiuDeBaseDeDades").arg(text); }},
        {"another program's", other, [&] { return messageText("imp.noEsBaseDeDades").arg(other); }},
    };
    QStringList seen;
    for (const char *language : {"CA", "ES", "EN"}) {
        test::useInterfaceLanguage(QString::fromLatin1(language));
        for (const auto &c : cases) {
            std::unique_ptr<ShellHolding> holder;
            if (c.file == locked)
                holder = std::make_unique<ShellHolding>(locked, QStringLiteral("BEGIN EXCLUSIVE;"));
            for (const SecondDatabaseCommand &command : commands()) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                                 .arg(QLatin1String(language), QLatin1String(command.name), QLatin1String(c.name))
                                 .toStdString());
                bool sees = false;
                const QString said = command.run(c.file, sees);
                EXPECT_EQ(said, c.expected());
                seen << said;
            }
        }
    }
    seen.removeDuplicates();
    EXPECT_EQ(seen.size(), 4 * 3) << "each cause has its own text in each language";
    EXPECT_TRUE(QFileInfo::exists(hot + QStringLiteral("-journal"))) << "nothing undone by a reader";
}

// A link at the name of a file SQLite keeps beside a source (its journal, log or shared memory),
// whether it stood there or was put there between the layer's look at the folder and its opening,
// is never followed: the file it leads to keeps every byte, and each command refuses and names it.
// A journal is looked for only where one stands: the swap puts the link in place of one the look
// found, which is read, and the link is refused at the next read.
TEST_F(SecondDatabaseTest, ALinkBesideTheSourceIsNeverFollowed)
{
    writeFile(QStringLiteral("victim.bin"), victimBytes());
    const QString victim = path(QStringLiteral("victim.bin"));
    int tag = 0;
    for (const char *ending : {"-journal", "-wal", "-shm"}) {
        const bool journal = QByteArray(ending) == "-journal";
        for (const bool swapped : {false, true}) {
            for (const SecondDatabaseCommand &command : commands()) {
                SCOPED_TRACE(std::string(command.name) + ", " + ending + (swapped ? ", swapped in" : ", standing"));
                const QString source = makeSource(QStringLiteral("linked%1.mdb").arg(++tag));
                if (!journal) {
                    platform::Database writer(source);
                    ASSERT_EQ(
                        writer.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
                }
                ASSERT_FALSE(QFileInfo::exists(source + QStringLiteral("-wal")));
                // A log left beside it, empty: the source is read with its shared memory.
                if (QByteArray(ending) == "-shm")
                    standEmpty(source + QStringLiteral("-wal"));
                const QString beside = source + QLatin1String(ending);
                const QByteArray name = QFile::encodeName(QFileInfo(beside).fileName());
                layerSwap() = {};
                if (!swapped) {
                    ASSERT_TRUE(QFile::link(victim, beside));
                } else {
                    // A journal that is no hot one (its first byte is 0) stands when SQLite looks.
                    if (journal) {
                        ASSERT_TRUE(QFile(beside).open(QIODevice::WriteOnly) && QFile::resize(beside, 512));
                    }
                    layerSwap() = {name, [&] {
                                       if (journal)
                                           QFile::rename(beside, beside + QStringLiteral(".found"));
                                       QFile::link(victim, beside);
                                   }};
                }
                // The reader's look and opening happen in its own process: a swap between them is
                // made where the reader's layer runs in this one.
                platform::setBetweenLookAndOpenHook(layerSwapOnce);
                bool sees = false;
                const QString said = swapped ? readThroughTheLayer(source, sees) : command.run(source, sees);
                platform::setBetweenLookAndOpenHook(nullptr);
                EXPECT_EQ(bytesOf(victim), victimBytes()) << "the file the link leads to is untouched";
                EXPECT_TRUE(QFileInfo(beside).isSymLink());
                EXPECT_EQ(layerSwap().done, swapped);
                EXPECT_EQ(said, messageText("imp.costatEnllac").arg(source, besideName(source, ending)));
                layerSwap() = {};
            }
        }
    }
}

// The source is opened through the descriptor that found it, never by its name: a FIFO put at the
// name between the layer's look and its opening is never opened, and the file found is read.
TEST_F(SecondDatabaseTest, AFifoPutAtTheSourcesNameIsNeverOpened)
{
    int tag = 0;
    for (const SecondDatabaseCommand &command : commands()) {
        SCOPED_TRACE(command.name);
        const QString source = makeSource(QStringLiteral("piped%1.mdb").arg(++tag));
        const QByteArray given = QFile::encodeName(source);
        layerSwap() = {QFile::encodeName(QFileInfo(source).fileName()), [&] {
                           ::rename(given.constData(), (given + ".found").constData());
                           ::mkfifo(given.constData(), 0600);
                       }};
        FifoWatchdog watchdog(given);
        // Swapped where the reader's layer runs in this process (see ALinkBesideTheSourceIsNeverFollowed);
        // each command then reads the FIFO's name as it stands.
        platform::setBetweenLookAndOpenHook(layerSwapOnce);
        bool sees = false;
        const QString read = readThroughTheLayer(source, sees);
        EXPECT_TRUE(read.isEmpty() && sees) << read.toStdString();
        const QString said = command.run(source, sees);
        platform::setBetweenLookAndOpenHook(nullptr);
        EXPECT_FALSE(watchdog.finish()) << "the FIFO was opened";
        EXPECT_TRUE(layerSwap().done);
        // The FIFO now at the name is refused, unopened, and said so.
        EXPECT_FALSE(said.isEmpty());
        EXPECT_FALSE(said.contains(QLatin1String("SQLite"), Qt::CaseInsensitive)) << said.toStdString();
        layerSwap() = {};
    }
}

// The program's own database, which this user may only read, is SQLite's alone: put in WAL mode by
// another program while the program runs, every read answers as the sqlite3 shell reads it.
TEST_F(SecondDatabaseTest, TheOwnReadOnlyDatabaseIsReadAfterAnotherProgramPutsItInWriteAheadLogMode)
{
    // Opened as at a start, with no other connection of the program to the file.
    const QString own = path(QStringLiteral("mdb/own.mdb"));
    ASSERT_TRUE(QFile::copy(defaultDatabase(), own));
    const QByteArray file = QFile::encodeName(own);
    ASSERT_EQ(::chmod(file.constData(), 0444), 0);
    m_globals->EstablirConnexioBdD(own);
    ASSERT_TRUE(m_globals->conn);
    ASSERT_FALSE(motiuNomesLectura(own).isEmpty()) << "opened as a file this user may only read";
    const QString question = QStringLiteral("SELECT COUNT(*) FROM VERTICAL_EXTENTS");
    const qint64 before = m_globals->conn->scalar(question).toLongLong();

    // Another program, allowed to write it, puts it in WAL mode and keeps a change in the log.
    ASSERT_EQ(::chmod(file.constData(), 0644), 0);
    ShellHolding other(own,
        QStringLiteral("PRAGMA journal_mode = WAL; INSERT INTO VERTICAL_EXTENTS (CODE, DESCRIPTION) VALUES "
                       "('9995', 'logged');"));
    ASSERT_EQ(::chmod(file.constData(), 0444), 0);
    ASSERT_TRUE(QFileInfo::exists(own + QStringLiteral("-wal")));
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), own, question});
    ASSERT_TRUE(shell.waitForFinished(10000));
    const qint64 shellSays = shell.readAllStandardOutput().trimmed().toLongLong();
    ASSERT_EQ(shellSays, before + 1);
    for (int read = 0; read < 5; ++read) {
        SCOPED_TRACE(read);
        platform::Database &db = *m_globals->conn;
        EXPECT_EQ(db.scalar(question).toLongLong(), shellSays);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT DESCRIPTION FROM VERTICAL_EXTENTS WHERE CODE = ?"),
                        {QStringLiteral("9995")})
                      .toString(),
            QStringLiteral("logged"));
    }
    ::chmod(file.constData(), 0644);
}

// Each command names the true cause of a refusal, in the interface language: a link, a FIFO, a
// folder or the source itself at the name of the source's journal (never told as a journal left by
// a stopped writer), an
// empty file (refused before SQLite opens it, so that nothing beside it is touched), and a name that
// leads to no file.
TEST_F(SecondDatabaseTest, RefusalsNameTheirTrueCauseInEachLanguage)
{
    writeFile(QStringLiteral("victim.bin"), victimBytes());
    const QString linked = makeSource(QStringLiteral("linked.mdb"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("victim.bin")), linked + QStringLiteral("-journal")));
    const QString piped = makeSource(QStringLiteral("piped.mdb"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(piped + QStringLiteral("-journal")).constData(), 0600), 0);
    const QString folder = makeSource(QStringLiteral("folder.mdb"));
    ASSERT_TRUE(QDir().mkdir(folder + QStringLiteral("-journal")));
    const QString itself = makeSource(QStringLiteral("itself.mdb"));
    ASSERT_EQ(::link(QFile::encodeName(itself).constData(),
                  QFile::encodeName(itself + QStringLiteral("-journal")).constData()),
        0);
    const QString named = makeSource(QStringLiteral("named.mdb"));
    ASSERT_EQ(::link(QFile::encodeName(path(QStringLiteral("victim.bin"))).constData(),
                  QFile::encodeName(named + QStringLiteral("-journal")).constData()),
        0);
    writeFile(QStringLiteral("shared/empty.mdb"), QByteArray());
    const QString empty = path(QStringLiteral("shared/empty.mdb"));
    writeFile(QStringLiteral("shared/empty.mdb-wal"), victimBytes());
    const QString fifo = path(QStringLiteral("shared/fifo.mdb"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString loop = path(QStringLiteral("shared/loop.mdb"));
    ASSERT_TRUE(QFile::link(loop, loop));
    const struct {
        const char *name;
        QString file;
        std::function<QString()> expected;
    } cases[] = {
        {"a link at the journal's name", linked,
            [&] { return messageText("imp.costatEnllac").arg(linked, besideName(linked, "-journal")); }},
        {"a FIFO at the journal's name", piped,
            [&] { return messageText("imp.costatNoComu").arg(piped, besideName(piped, "-journal")); }},
        {"a folder at the journal's name", folder,
            [&] { return messageText("imp.costatCarpeta").arg(folder, besideName(folder, "-journal")); }},
        {"the source itself at the journal's name", itself,
            [&] { return messageText("imp.costatRetingut").arg(itself, besideName(itself, "-journal")); }},
        {"a file of two names at the journal's name", named,
            [&] { return messageText("imp.costatDiversosNoms").arg(named, besideName(named, "-journal")); }},
        {"an empty file", empty, [&] { return messageText("imp.arxiuBuit").arg(empty); }},
        {"a FIFO given", fifo, [&] { return messageText("fitxer.noEsArxiuComu").arg(fifo); }},
        {"a loop of links given", loop, [&] { return messageText("fitxer.massaEnllacos").arg(loop); }},
    };
    QStringList seen;
    for (const char *language : {"CA", "ES", "EN"}) {
        test::useInterfaceLanguage(QString::fromLatin1(language));
        for (const auto &c : cases) {
            for (const SecondDatabaseCommand &command : commands()) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                                 .arg(QLatin1String(language), QLatin1String(command.name), QLatin1String(c.name))
                                 .toStdString());
                FifoWatchdog watchdog(QFile::encodeName(c.file == fifo ? fifo : piped + QStringLiteral("-journal")));
                bool sees = false;
                const QString said = command.run(c.file, sees);
                EXPECT_FALSE(watchdog.finish()) << "a FIFO was opened";
                EXPECT_EQ(said, c.expected());
                seen << said;
            }
        }
    }
    seen.removeDuplicates();
    EXPECT_EQ(seen.size(), int(std::size(cases)) * 3) << "each cause has its own text in each language";
    EXPECT_EQ(bytesOf(empty + QStringLiteral("-wal")), victimBytes()) << "nothing beside the empty file touched";
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}

// A source is read with no more access than a reader needs: the file itself, its log and its shared
// memory for reading only, so that its owner can neither crash nor steer the reader through them.
TEST_F(SecondDatabaseTest, TheFilesOfASourceAreOpenedForReadingOnly)
{
    const QString source = makeSource(QStringLiteral("logged.mdb"));
    {
        platform::Database writer(source);
        ASSERT_EQ(writer.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    }
    // A log left beside it, empty: the source is read with its log and shared memory.
    standEmpty(source + QStringLiteral("-wal"));
    // What each descriptor of the process leads to, and the access it was opened with.
    const QString real = QFileInfo(source).canonicalFilePath();
    const auto accessNow = [&] {
        QMap<QString, int> access;
        for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
            const QString target = fd.symLinkTarget();
            if (!target.startsWith(real))
                continue;
            QFile info(QStringLiteral("/proc/self/fdinfo/") + fd.fileName());
            if (!info.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : info.readAll().split('\n')) {
                if (line.startsWith("flags:"))
                    access[target.mid(real.size())] |= 1 << (line.mid(6).trimmed().toInt(nullptr, 8) & O_ACCMODE);
            }
        }
        return access;
    };
    // The import holds nothing of the source once its copy is made.
    import::ConnectarBDD(source);
    ASSERT_TRUE(import::connBDDOrigen());
    ASSERT_TRUE(holdsMark(*import::connBDDOrigen()));
    EXPECT_EQ(accessNow(), (QMap<QString, int>()));
    import::TancarBDD();
    // The reader's layer, run in this process, opens each for reading only.
    QMap<QString, int> access;
    {
        const platform::FoundFile found(source);
        platform::Database reader(found, source, platform::Database::OpenMode::SecondDatabase);
        ASSERT_TRUE(holdsMark(reader));
        access = accessNow();
    }
    EXPECT_EQ(access.value(QString()), 1 << O_RDONLY);
    EXPECT_EQ(access.value(QStringLiteral("-wal")), 1 << O_RDONLY);
    EXPECT_EQ(access.value(QStringLiteral("-shm")), 1 << O_RDONLY);
}

// A file of another name at the name of a file SQLite keeps beside a source (its journal, log or
// shared memory) is refused before it is opened and named for what it is: the file keeps every
// byte and its owner, also where the program runs as root and the source is another user's (SQLite
// would give the files beside a database to the database's owner).
TEST_F(SecondDatabaseTest, AFileOfSeveralNamesBesideTheSourceIsRefusedAndKeepsItsBytesAndOwner)
{
    writeFile(QStringLiteral("victim.bin"), victimBytes());
    const QByteArray victim = QFile::encodeName(path(QStringLiteral("victim.bin")));
    struct stat before = {};
    ASSERT_EQ(::stat(victim.constData(), &before), 0);
    int tag = 0;
    for (const char *ending : {"-journal", "-wal", "-shm"}) {
        for (const SecondDatabaseCommand &command : commands()) {
            SCOPED_TRACE(std::string(command.name) + ", " + ending);
            const QString source = makeSource(QStringLiteral("named%1.mdb").arg(++tag));
            if (QByteArray(ending) != "-journal") {
                platform::Database writer(source);
                ASSERT_EQ(writer.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
            }
            if (::geteuid() == 0) {
                ASSERT_EQ(
                    ::chown(QFile::encodeName(source).constData(), before.st_uid + 4242, before.st_gid + 4242), 0);
            }
            const QByteArray beside = QFile::encodeName(source + QLatin1String(ending));
            // A log left beside it, empty: the source is read with its shared memory.
            if (QByteArray(ending) == "-shm")
                standEmpty(source + QStringLiteral("-wal"));
            ASSERT_EQ(::link(victim.constData(), beside.constData()), 0);
            bool sees = false;
            const QString said = command.run(source, sees);
            EXPECT_EQ(said, messageText("imp.costatDiversosNoms").arg(source, besideName(source, ending)));
            EXPECT_EQ(bytesOf(QFile::decodeName(victim)), victimBytes());
            struct stat after = {};
            ASSERT_EQ(::stat(victim.constData(), &after), 0);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(after.st_mode, before.st_mode);
            ::unlink(beside.constData());
        }
    }
}

// Another process that holds SQLite's shared lock on a database, as a program reading it does, until
// it is told to let go.
class SharedLockHolder {
public:
    explicit SharedLockHolder(const QString &file)
    {
        const QByteArray name = QFile::encodeName(file);
        int held[2];
        int release[2];
        if (::pipe2(held, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(held[0]);
            ::close(release[1]);
            const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            struct flock lock = {};
            lock.l_type = F_RDLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = 0x40000002;
            lock.l_len = 510;
            const char done = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
            [[maybe_unused]] const ssize_t told = ::write(held[1], &done, 1);
            char byte;
            [[maybe_unused]] const ssize_t waited = ::read(release[0], &byte, 1);
            ::_exit(0);
        }
        ::close(held[1]);
        ::close(release[0]);
        char done = 'n';
        m_holding = ::read(held[0], &done, 1) == 1 && done == 'y';
        ::close(held[0]);
        m_release = release[1];
    }
    ~SharedLockHolder()
    {
        if (m_release >= 0)
            ::close(m_release);
        if (m_child > 0)
            ::waitpid(m_child, nullptr, 0);
    }
    SharedLockHolder(const SharedLockHolder &) = delete;
    SharedLockHolder &operator=(const SharedLockHolder &) = delete;
    bool holding() const { return m_holding; }

private:
    pid_t m_child = -1;
    int m_release = -1;
    bool m_holding = false;
};

// The log and shared memory a source in WAL mode lacks, which SQLite needs to read it, are made by
// the layer and removed once the program closes the source; while another program holds the source
// they are left, for it may be using them.
TEST_F(SecondDatabaseTest, TheFilesMadeBesideASourceAreRemovedOnceReadUnlessAnotherProgramHoldsIt)
{
    const QString source = makeSource(QStringLiteral("logged.mdb"));
    {
        platform::Database writer(source);
        ASSERT_EQ(writer.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    }
    const QString wal = source + QStringLiteral("-wal");
    const QString shm = source + QStringLiteral("-shm");
    const auto beside = [&] {
        return QStringList {QFileInfo::exists(wal) ? wal : QString(), QFileInfo::exists(shm) ? shm : QString()};
    };
    const QStringList none = {QString(), QString()};
    const QStringList both = {wal, shm};
    ASSERT_EQ(beside(), none);
    for (const SecondDatabaseCommand &command : commands()) {
        SCOPED_TRACE(command.name);
        bool sees = false;
        const QString said = command.run(source, sees);
        EXPECT_TRUE(readTheSource(said, sees)) << said.toStdString();
        EXPECT_EQ(beside(), none);
    }

    // A log left beside it, empty: the reader makes the shared memory it needs, and removes it once
    // it read the source; while another program holds the source, it is left.
    standEmpty(wal);
    const QStringList log = {wal, QString()};
    for (const SecondDatabaseCommand &command : commands()) {
        SCOPED_TRACE(command.name);
        bool sees = false;
        const QString said = command.run(source, sees);
        EXPECT_TRUE(readTheSource(said, sees)) << said.toStdString();
        EXPECT_EQ(beside(), log);
    }
    {
        SharedLockHolder other(source);
        ASSERT_TRUE(other.holding());
        import::ConnectarBDD(source);
        EXPECT_EQ(beside(), both);
        import::TancarBDD();
    }
    EXPECT_EQ(QFileInfo(wal).size(), 0);
    EXPECT_EQ(QFileInfo(shm).size(), 0);
}

// Another program keeps a source open in WAL mode, its last commits only in its log: each command
// reads them.
TEST_F(SecondDatabaseTest, CommitsOnlyInTheLogOfASourceAnotherProgramWritesAreRead)
{
    const QString source = makeSource(QStringLiteral("live.mdb"));
    platform::Database(source).execute(QStringLiteral("DROP TABLE FOUND_HERE"));
    ShellHolding writer(source,
        QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                       "CREATE TABLE FOUND_HERE (ID INTEGER); INSERT INTO FOUND_HERE VALUES (1);"));
    ASSERT_GT(QFileInfo(source + QStringLiteral("-wal")).size(), 0);
    for (const SecondDatabaseCommand &command : commands()) {
        SCOPED_TRACE(command.name);
        bool sees = false;
        const QString said = command.run(source, sees);
        EXPECT_TRUE(readTheSource(said, sees)) << said.toStdString();
    }
    EXPECT_GT(QFileInfo(source + QStringLiteral("-wal")).size(), 0) << "the log left to its writer";
}

// A log beside a database in rollback mode, which no writer of it keeps (noise where a log would
// be, an empty shared memory beside it), is told as such by each command, and neither file changes;
// SQLite would take the noise for a log and wait on it.
TEST_F(SecondDatabaseTest, AStrayLogBesideASourceIsToldWithItsCause)
{
    int tag = 0;
    for (const SecondDatabaseCommand &command : commands()) {
        SCOPED_TRACE(command.name);
        const QString source = makeSource(QStringLiteral("noisy%1.mdb").arg(++tag));
        QByteArray noise(100, '\0');
        for (char &byte : noise)
            byte = char(QRandomGenerator::global()->bounded(256));
        {
            QFile log(source + QStringLiteral("-wal"));
            ASSERT_TRUE(log.open(QIODevice::WriteOnly));
            log.write(noise);
        }
        standEmpty(source + QStringLiteral("-shm"));
        bool sees = false;
        const QString said = command.run(source, sees);
        EXPECT_EQ(said, messageText("imp.registreAlie").arg(source, besideName(source, "-wal")));
        EXPECT_EQ(bytesOf(source + QStringLiteral("-wal")), noise);
        EXPECT_EQ(QFileInfo(source + QStringLiteral("-shm")).size(), 0);
    }
}

// While a command waits for a source another program keeps locked, the window answers the keys
// typed: the reading runs in the reader's process, and the window's events meanwhile.
TEST_F(SecondDatabaseTest, TheWindowAnswersKeysWhileASourceIsRead)
{
    platform::setBusyTimeout(1500);
    const QString source = makeSource(QStringLiteral("locked.mdb"));
    ShellHolding locker(source, QStringLiteral("BEGIN EXCLUSIVE; SELECT COUNT(*) FROM FOUND_HERE;"));
    QLineEdit window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const SecondDatabaseCommand &command : commands()) {
        SCOPED_TRACE(command.name);
        window.clear();
        bool answered = false;
        bool reading = true;
        QTimer typing;
        typing.setSingleShot(true);
        QObject::connect(&typing, &QTimer::timeout, [&] {
            QTest::keyClick(&window, Qt::Key_A);
            answered = reading && window.text() == QLatin1String("a");
        });
        typing.start(200);
        bool sees = false;
        const QString said = command.run(source, sees);
        reading = false;
        typing.stop();
        EXPECT_TRUE(answered) << "the key was answered while the source was read";
        EXPECT_EQ(said, messageText("imp.bloquejada").arg(source, QStringLiteral("2")));
    }
}

// Every wait for a source has a Cancel: clicked as the user clicks it, the reader is stopped at once
// (the reading ends within a second of the click) and its copy removed, nothing is told or taken,
// and the source each import had chosen before stays chosen.
TEST_F(SecondDatabaseTest, ACancelledReadingStopsAtOnceAndLeavesAllAsItWas)
{
    const QByteArray temporary = qgetenv("TMPDIR");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("tmp"))));
    qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("tmp"))));
    frmWait::showForSourceReadings(true);
    struct Restore {
        QByteArray temporary;
        ~Restore()
        {
            frmWait::showForSourceReadings(false);
            if (temporary.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", temporary);
        }
    } restore {temporary};
    const QString before = makeSource(QStringLiteral("before.mdb"));
    const QString locked = makeSource(QStringLiteral("locked.mdb"));
    ASSERT_TRUE(thesaurus::ConnectarBDDThesaurus(before).isEmpty());
    const platform::Database *thesaurusBefore = thesaurus::connOrigen().get();
    import::ConnectarBDD(before);
    const platform::Database *importBefore = import::connBDDOrigen().get();
    // Far longer than the test waits: only the Cancel ends the reading.
    platform::setBusyTimeout(120000);
    const auto cancelled = [](const std::function<void()> &command) {
        try {
            command();
        } catch (const platform::RuntimeError &e) {
            return e.number() == platform::ErrorNumber::SourceReaderCancelled;
        }
        return false;
    };
    struct Case {
        const char *name;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"the thesaurus import",
            [&] {
                return cancelled([&] { thesaurus::ConnectarBDDThesaurus(locked); })
                    && thesaurus::connOrigen().get() == thesaurusBefore;
            }},
        {"the database import",
            [&] {
                return cancelled([&] { import::ConnectarBDD(locked); })
                    && import::connBDDOrigen().get() == importBefore;
            }},
        {"the database command",
            [&] {
                m_dialogs->clear();
                return !m_globals->ComprovacioBDD_versio3(locked) && shownTexts().isEmpty();
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShellHolding locker(locked, QStringLiteral("BEGIN EXCLUSIVE; SELECT COUNT(*) FROM FOUND_HERE;"));
        // The copies of the sources chosen before.
        const auto copies
            = [] { return QDir(QDir::tempPath()).entryList({QStringLiteral("kelmo-source-*")}, QDir::Dirs); };
        const QStringList held = copies();
        int clicks = 0;
        test::SourceWaitUser user(
            [&](frmWait &wait) {
                ++clicks;
                QTest::mouseClick(wait.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
            },
            [&] { locker.kill(); });
        EXPECT_TRUE(c.run()) << "the command was not cancelled as it was, or left something changed";
        user.readingEnded();
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(user.outlasted()) << "the reading went on past a second after the click";
        EXPECT_TRUE(test::runningReaders().isEmpty()) << "the reader still runs";
        EXPECT_EQ(copies(), held) << "the copy was left";
    }
}

// The wait window of an import belongs to the import window that asked for the reading, whichever
// window was active as it showed (here none: the user had turned to another program), so that the
// import window, modal, does not keep its Cancel from the user: a click on it, delivered through the
// window system, ends the reading within a second. Its Esc and its close box are its Cancel too; it
// says that another database is being read. The import window closed by its own close box during the
// reading stops it as promptly, and is closed once its command returned.
TEST_F(SecondDatabaseTest, TheWaitOfAnImportIsItsWindowsOwnAndItsCancelEscAndCloseBoxStopTheReading)
{
    frmWait::showForSourceReadings(true);
    struct Restore {
        ~Restore() { frmWait::showForSourceReadings(false); }
    } restore;
    const QString locked = makeSource(QStringLiteral("locked.mdb"));
    platform::setBusyTimeout(120000);
    struct Window {
        const char *name;
        std::function<std::unique_ptr<QDialog>()> make;
    };
    const Window windows[] = {
        {"the thesaurus window", [] { return std::make_unique<frm_Manteniment_Thesaurus>(); }},
        {"the database import window",
            [this] { return std::make_unique<frm_Importacio_Metadades>(nullptr, m_globals); }},
    };
    struct Way {
        const char *name;
        std::function<void(frmWait &, QDialog &window)> act;
        bool closesTheWindow;
    };
    // A close box clicked is a close event the window system sends to the window.
    const auto closeBox = [](QWidget &window) {
        QCloseEvent close;
        QCoreApplication::sendEvent(window.windowHandle(), &close);
    };
    const Way ways[] = {
        {"its Cancel",
            [](frmWait &wait, QDialog &) {
                test::clickThroughWindowSystem(*wait.findChild<QPushButton *>(QStringLiteral("cmdCancel")));
            },
            false},
        {"Esc", [](frmWait &wait, QDialog &) { QTest::keyClick(&wait, Qt::Key_Escape); }, false},
        {"its close box", [&](frmWait &wait, QDialog &) { closeBox(wait); }, false},
        {"the asking window's close box", [&](frmWait &, QDialog &window) { closeBox(window); }, true},
    };
    for (const Window &w : windows) {
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(w.name) + ", " + way.name);
            std::unique_ptr<QDialog> window = w.make();
            window->setWindowModality(Qt::ApplicationModal);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            QApplication::setActiveWindow(nullptr);
            ShellHolding locker(locked, QStringLiteral("BEGIN EXCLUSIVE; SELECT COUNT(*) FROM FOUND_HERE;"));
            QString said;
            test::SourceWaitUser user(
                [&](frmWait &wait) {
                    said = wait.findChild<QLabel *>(QStringLiteral("lblWaitMsg"))->text();
                    way.act(wait, *window);
                },
                [&] { locker.kill(); });
            m_dialogs->clear();
            m_dialogs->enqueue(std::optional<QString>(locked));
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cmd_Escollir_BDD")), Qt::LeftButton);
            user.readingEnded();
            EXPECT_TRUE(user.acted()) << "no wait window showed";
            EXPECT_EQ(user.owner(), window.get()) << "the wait belonged to another window";
            EXPECT_FALSE(user.outlasted()) << "the reading went on past a second";
            EXPECT_EQ(said, messageText("espera.llegintBDD"));
            EXPECT_TRUE(m_dialogs->messages().isEmpty()) << "a cancelled reading told something";
            EXPECT_TRUE(test::runningReaders().isEmpty()) << "the reader still runs";
            EXPECT_EQ(test::shownSourceWait(), nullptr) << "the wait window stayed";
            QCoreApplication::processEvents();
            EXPECT_NE(window->isVisible(), way.closesTheWindow) << "the asking window stayed, or went";
        }
    }
}

// The wait stays above the window that asked for the reading, as a dialog of that window: its
// transient child for the window system, and raised and made active again whenever the user turns to
// that window or to the main window beneath it (each activated and clicked as a window system does),
// its Cancel in sight until it is clicked.
TEST_F(SecondDatabaseTest, TheWaitStaysAboveItsWindowWhateverTheUserClicks)
{
    frmWait::showForSourceReadings(true);
    struct Restore {
        ~Restore() { frmWait::showForSourceReadings(false); }
    } restore;
    const QString locked = makeSource(QStringLiteral("locked.mdb"));
    platform::setBusyTimeout(120000);
    QWidget main;
    main.resize(900, 700);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    struct Window {
        const char *name;
        std::function<std::unique_ptr<QDialog>()> make;
    };
    const Window windows[] = {
        {"the thesaurus window", [&] { return std::make_unique<frm_Manteniment_Thesaurus>(&main); }},
        {"the database import window", [&] { return std::make_unique<frm_Importacio_Metadades>(&main, m_globals); }},
    };
    for (const Window &w : windows) {
        SCOPED_TRACE(w.name);
        std::unique_ptr<QDialog> window = w.make();
        // As its command shows it: modal, over the main window.
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ShellHolding locker(locked, QStringLiteral("BEGIN EXCLUSIVE; SELECT COUNT(*) FROM FOUND_HERE;"));
        QStringList lost;
        test::SourceWaitUser user(
            [&](frmWait &shown) {
                const QPointer<frmWait> wait(&shown);
                const std::pair<const char *, QWidget *> turns[] = {{"a click on its window", window.get()},
                    {"a click on the main window", &main}, {"a click on its window again", window.get()}};
                for (const auto &[turn, clicked] : turns) {
                    clicked->activateWindow();
                    QTest::mouseClick(clicked->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
                    // A few turns of the event loop: the activation and the raise are posted.
                    QDeadlineTimer settled(5000);
                    while (wait && QApplication::activeWindow() != wait && !settled.hasExpired())
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    if (!wait || !wait->isVisible() || QApplication::activeWindow() != wait
                        || wait->windowHandle()->transientParent() != window->windowHandle())
                        lost << QString::fromLatin1(turn);
                }
                if (wait)
                    test::clickThroughWindowSystem(*wait->findChild<QPushButton *>(QStringLiteral("cmdCancel")));
            },
            [&] { locker.kill(); }, 30000);
        m_dialogs->clear();
        m_dialogs->enqueue(std::optional<QString>(locked));
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cmd_Escollir_BDD")), Qt::LeftButton);
        user.readingEnded();
        EXPECT_TRUE(user.acted()) << "no wait window showed";
        EXPECT_EQ(lost, QStringList()) << "the wait was not the active window above its own after these";
        EXPECT_FALSE(user.outlasted()) << "the Cancel did not end the reading";
        EXPECT_TRUE(test::runningReaders().isEmpty()) << "the reader still runs";
    }
}

// A thesaurus source another program keeps locked past the wait is refused in words, and the source
// chosen before stays chosen, its tables listed as they were and the one selected still selected, as
// a Cancel leaves them; a file that is no database takes the source's place, as before.
TEST_F(SecondDatabaseTest, AThesaurusSourceLockedPastTheWaitLeavesTheTablesListedBefore)
{
    const QString before = makeSource(QStringLiteral("before.mdb"));
    const QString locked = makeSource(QStringLiteral("locked.mdb"));
    writeFile(QStringLiteral("shared/notes.mdb"), "Notes of a meeting, not a database whatever its name says.\n");
    const QString text = path(QStringLiteral("shared/notes.mdb"));
    frm_Manteniment_Thesaurus window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *tables = window.findChild<QTreeWidget *>(QStringLiteral("listView_Taules"));
    ASSERT_TRUE(tables);
    const auto choose = [&](const QString &file) {
        m_dialogs->clear();
        m_dialogs->enqueue(std::optional<QString>(file));
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmd_Escollir_BDD")), Qt::LeftButton);
    };
    const auto told = [&] {
        QStringList texts;
        for (const auto &message : m_dialogs->messages())
            texts << message.text;
        return texts;
    };
    const auto listed = [&] {
        QStringList names;
        for (int row = 0; row < tables->topLevelItemCount(); ++row)
            names << tables->topLevelItem(row)->text(0) + (tables->topLevelItem(row)->isSelected() ? "*" : "");
        return names;
    };
    choose(before);
    ASSERT_GT(tables->topLevelItemCount(), 1);
    tables->topLevelItem(1)->setSelected(true);
    const QStringList shown = listed();
    const platform::Database *chosen = thesaurus::connOrigen().get();

    platform::setBusyTimeout(400);
    {
        ShellHolding locker(locked, QStringLiteral("BEGIN EXCLUSIVE; SELECT COUNT(*) FROM FOUND_HERE;"));
        choose(locked);
    }
    EXPECT_EQ(told(), QStringList({messageText("imp.bloquejada").arg(locked, QStringLiteral("1"))}));
    EXPECT_EQ(listed(), shown);
    EXPECT_EQ(thesaurus::connOrigen().get(), chosen);

    choose(text);
    EXPECT_EQ(told(), QStringList({messageText("imp.noEsArxiuDeBaseDeDades").arg(text)}));
    EXPECT_EQ(listed(), QStringList());
    EXPECT_EQ(thesaurus::connOrigen(), nullptr);
}

// The kinds of folder another user shares a database in.
struct SharedFolder {
    const char *name;
    // Owner, group and mode of the folder.
    bool hisOwn;
    mode_t mode;
};
const SharedFolder kSharedFolders[] = {
    {"his own folder", true, 0755},
    {"a folder of his group", false, 02775},
    {"a sticky folder", false, 01777},
};

class CoUserSourceTest : public SecondDatabaseTest {
protected:
    // A copy of the default database with the mark, in WAL mode and the co-user's, in a folder of the
    // kind given; `rows` keywords more in a table of their own, so that reading it takes a while.
    QString makeHisSource(const SharedFolder &kind, const QString &name, int rows = 0)
    {
        // The test's own folder is one the co-user may pass through, as a home is.
        EXPECT_EQ(::chmod(QFile::encodeName(path(QString())).constData(), 0711), 0);
        const QString folder = path(QStringLiteral("shared-%1").arg(++m_folders));
        QDir().mkpath(folder);
        const QByteArray folderName = QFile::encodeName(folder);
        if (kind.hisOwn) {
            EXPECT_TRUE(test::CoUser::give(folder));
        } else if (test::CoUser::other()) {
            EXPECT_EQ(::chown(folderName.constData(), 0, test::CoUser::kGroup), 0);
        }
        EXPECT_EQ(::chmod(folderName.constData(), kind.mode), 0);
        const QString file = folder + QLatin1Char('/') + name;
        EXPECT_TRUE(QFile::copy(defaultDatabase(), file));
        {
            platform::Database db(file);
            db.execute(QStringLiteral("CREATE TABLE FOUND_HERE (ID INTEGER)"));
            db.execute(QStringLiteral("DROP TABLE VERTICAL_EXTENTS"));
            db.execute(QStringLiteral("CREATE TABLE Kw (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER)"));
            if (rows > 0)
                db.execute(QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < ?) "
                                          "INSERT INTO Kw SELECT 'paraula ' || i, 'palabra ' || i, 'keyword ' || i, "
                                          "1 + i % 5 FROM c"),
                    {rows});
            EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
        }
        EXPECT_TRUE(test::CoUser::give(file));
        EXPECT_EQ(::chmod(QFile::encodeName(file).constData(), kind.hisOwn ? 0644 : 0664), 0);
        return file;
    }

    // Each command as the user runs it, reading all it shows: the tables of a thesaurus source and
    // their rows, the metasets of a source, the check of a database to be chosen.
    std::vector<SecondDatabaseCommand> readingCommands()
    {
        std::vector<SecondDatabaseCommand> reading = commands();
        reading[0].run = [](const QString &p, bool &sees) {
            const QString said = thesaurus::ConnectarBDDThesaurus(p);
            QTreeWidget list;
            sees = thesaurus::connOrigen() && holdsMark(*thesaurus::connOrigen()) && thesaurus::CarregarTaules(list);
            thesaurus::setConnOrigen(nullptr);
            return said;
        };
        reading[1].run = [this](const QString &p, bool &sees) {
            QString said;
            try {
                import::ConnectarBDD(p);
                import::CarregarLlistaDatasets(m_globals);
            } catch (const platform::RuntimeError &e) {
                said = e.description();
            }
            sees = import::connBDDOrigen() && holdsMark(*import::connBDDOrigen());
            import::TancarBDD();
            return said;
        };
        return reading;
    }

    int m_folders = 0;
};

// The owner of a source cuts its shared memory to nothing over and over while his own program holds
// the source open in WAL mode (its last commits in its log): no command ends the program, each
// reads the source or says why it could not.
TEST_F(CoUserSourceTest, TheOwnerCuttingTheSharedMemoryUnderALiveHolderEndsNoProgram)
{
    const QString source = makeHisSource(kSharedFolders[0], QStringLiteral("held.mdb"));
    test::CoUserShell holder(source);
    const QString held = holder.run(QStringLiteral(
        "PRAGMA wal_autocheckpoint = 0; WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < "
        "200000) INSERT INTO Kw SELECT 'paraula ' || i, 'palabra ' || i, 'keyword ' || i, 1 + i % 5 FROM c;"));
    ASSERT_FALSE(held.contains(QLatin1String("Error"))) << held.toStdString();
    ASSERT_GT(QFileInfo(source + QStringLiteral("-wal")).size(), 0);
    test::FileCutter cutter(QFile::encodeName(source + QStringLiteral("-shm")));
    int answered = 0;
    for (int round = 0; round < 4; ++round) {
        for (const SecondDatabaseCommand &command : readingCommands()) {
            SCOPED_TRACE(std::string(command.name) + ", round " + std::to_string(round));
            bool sees = false;
            const QString said = command.run(source, sees);
            EXPECT_TRUE(readTheSource(said, sees) || said == messageText("imp.lectorAcabat").arg(source)
                || said == messageText("imp.memoriaCompartidaMalmesa").arg(source, source + QStringLiteral("-shm")))
                << said.toStdString() << readFile(QStringLiteral("events.log")).right(400).toStdString();
            ++answered;
        }
    }
    EXPECT_GT(cutter.stop(), 0) << "the owner cut the file during the commands";
    EXPECT_EQ(answered, 12);
    // His own program, started again once he stopped cutting, writes it.
    test::CoUserShell owner(source);
    EXPECT_EQ(owner.run(QStringLiteral("INSERT INTO FOUND_HERE VALUES (1);")), QString());
}

// After every command, however its reading ended (whole, having made the shared memory its source
// lacked, or killed while it read), the owner's own program writes his database, in his own folder,
// in his group's and in a sticky one: nothing the reader made is left beside it.
TEST_F(CoUserSourceTest, TheOwnerWritesHisDatabaseAfterEveryRouteInEveryKindOfFolder)
{
    enum class Route { Whole, MakesSharedMemory, Killed };
    const std::pair<Route, const char *> routes[] = {{Route::Whole, "read whole"},
        {Route::MakesSharedMemory, "its shared memory made"}, {Route::Killed, "its reader killed"}};
    int killed = 0;
    for (const SharedFolder &folder : kSharedFolders) {
        for (const auto &[route, routeName] : routes) {
            for (const SecondDatabaseCommand &command : readingCommands()) {
                SCOPED_TRACE(std::string(command.name) + ", " + folder.name + ", " + routeName);
                const QString source
                    = makeHisSource(folder, QStringLiteral("his.mdb"), route == Route::Killed ? 400000 : 0);
                const QString shm = source + QStringLiteral("-shm");
                // A log left empty by its writer: the reader needs the shared memory beside it.
                if (route != Route::Whole) {
                    QFile log(source + QStringLiteral("-wal"));
                    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
                    log.close();
                    ASSERT_TRUE(test::CoUser::give(log.fileName()));
                }
                QTimer killer;
                if (route == Route::Killed) {
                    killer.setInterval(0);
                    QObject::connect(&killer, &QTimer::timeout, [&] {
                        if (!QFileInfo::exists(shm))
                            return;
                        for (const pid_t reader : test::runningReaders())
                            killed += ::kill(reader, SIGKILL) == 0 ? 1 : 0;
                        killer.stop();
                    });
                    killer.start();
                }
                bool sees = false;
                const QString said = command.run(source, sees);
                killer.stop();
                if (route != Route::Killed) {
                    EXPECT_TRUE(readTheSource(said, sees)) << said.toStdString();
                }
                QStringList left = QDir(QFileInfo(source).path()).entryList(QDir::Files);
                left.removeAll(QStringLiteral("his.mdb"));
                left.removeAll(QStringLiteral("his.mdb-wal"));
                EXPECT_EQ(left, QStringList()) << "left beside the source";
                test::CoUserShell owner(source);
                EXPECT_EQ(owner.run(QStringLiteral("INSERT INTO FOUND_HERE VALUES (1);")), QString());
            }
        }
    }
    EXPECT_GT(killed, 0) << "a reader was killed while it read";
}

} // namespace
} // namespace kelmo
