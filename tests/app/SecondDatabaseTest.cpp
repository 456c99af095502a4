#include "core/GlobalsFixture.h"
#include "core/MessageTexts.h"
#include "exchange/Funcions_Importacio_MetadadesMDB.h"
#include "platform/DatabaseFile.h"
#include "platform/FoundFile.h"
#include "platform/RuntimeError.h"
#include "support/InterfaceLanguage.h"
#include "support/ProcessLocks.h"
#include "thesaurus/Funcions_Manteniment_Thesaurus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kelmo {
namespace {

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
            const QByteArray fifo = QFile::encodeName(given) + " (deleted)";
            // Should a command wait on the FIFO, a writer ends the wait and the test says so.
            std::atomic<bool> finished = false;
            std::atomic<bool> waited = false;
            std::thread watchdog([&] {
                for (int i = 0; i < 200 && !finished; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (!finished) {
                    waited = true;
                    const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (writer >= 0)
                        ::close(writer);
                }
            });
            swapNow() = swap.make;
            platform::setBetweenFindAndOpenHook(swapOnce);
            bool sees = false;
            const QString said = command.run(given, sees);
            platform::setBetweenFindAndOpenHook(nullptr);
            swapNow() = {};
            finished = true;
            watchdog.join();
            EXPECT_FALSE(waited) << "a FIFO was waited on";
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
    ASSERT_TRUE(QFile::link(defaultDatabase() + QStringLiteral("-shm"), shm));
    for (const SecondDatabaseCommand &command : commands()) {
        SCOPED_TRACE(command.name);
        bool sees = false;
        EXPECT_FALSE(command.run(source, sees).isEmpty());
        EXPECT_EQ(test::whatAnotherProcessFinds(defaultDatabase()), QStringLiteral("locked"));
    }
    db.execute(QStringLiteral("ROLLBACK"));
}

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

} // namespace
} // namespace kelmo
