#include "core/DatabaseUpgrade.h"

#include "core/MessageTexts.h"
#include "core/RvCustomizer.h"
#include "platform/Database.h"
#include "platform/Roster.h"
#include "platform/RuntimeError.h"
#include "support/PlainSqlite.h"
#include "support/ProcessLocks.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace kelmo;
using platform::Database;

// A file system that can neither rename a file without replacing another nor link one, as some
// network shares and removable disks: set, every such call of this process fails as there.
namespace {
bool g_noRenameWithoutReplacingNorLinks = false;
int g_refusedCalls = 0;
// Set, the process may write no file past 512 KiB from the moment a link is refused on.
bool g_limitFilesOnceALinkIsRefused = false;
// Set, another program makes a file at this name when a link is refused.
QByteArray g_madeByAnotherOnceALinkIsRefused;

bool refused(int error)
{
    if (!g_noRenameWithoutReplacingNorLinks)
        return false;
    ++g_refusedCalls;
    errno = error;
    return true;
}

bool linkRefused()
{
    if (!refused(EPERM))
        return false;
    if (g_limitFilesOnceALinkIsRefused) {
        const struct rlimit limit = {512 * 1024, 512 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (!g_madeByAnotherOnceALinkIsRefused.isEmpty()) {
        const int fd = ::open(g_madeByAnotherOnceALinkIsRefused.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t wrote = ::write(fd, "theirs", 6);
            ::close(fd);
        }
    }
    errno = EPERM;
    return true;
}
} // namespace

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags) noexcept
{
    if ((flags & RENAME_NOREPLACE) && refused(EINVAL))
        return -1;
    return int(syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

extern "C" int link(const char *from, const char *to) noexcept
{
    if (linkRefused())
        return -1;
    return int(syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

extern "C" int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags) noexcept
{
    if (linkRefused())
        return -1;
    return int(syscall(SYS_linkat, fromFolder, from, toFolder, to, flags));
}

namespace {

// The name columns as earlier versions declared them: with the program's own collation.
const char *const kOldSchema = R"(
CREATE TABLE CI_CITATION (ID INTEGER PRIMARY KEY, TITLE TEXT COLLATE UNICODE_NOCASE, EDITION TEXT,
    ISBN TEXT COLLATE UNICODE_NOCASE);
CREATE INDEX CI_CITATION_TITLE ON CI_CITATION (TITLE);
CREATE TABLE VERTICAL_EXTENTS (ID INTEGER PRIMARY KEY, CODE TEXT, DESCRIPTION TEXT);
CREATE TABLE KEYWORDLIST (ID INTEGER PRIMARY KEY, KEYWORD TEXT COLLATE UNICODE_NOCASE,
    KEYWORD_SP TEXT COLLATE UNICODE_NOCASE, CITATION_ID INTEGER);
INSERT INTO CI_CITATION VALUES (1, 'zona', '1', NULL), (2, 'Àmbits', NULL, 'x'), (3, 'ús del sòl', '2', NULL);
INSERT INTO KEYWORDLIST VALUES (1, 'Òrbites', 'Órbitas', 1);
INSERT INTO VERTICAL_EXTENTS VALUES (1, '5703', 'NAP');
)";

class DatabaseUpgradeTest : public test::ProgramFolderTest {
protected:
    void TearDown() override
    {
        test::setCommitObserver({});
        test::setProgressObserver({});
        test::setStatementObserver({});
        setFreeRoomProbe({});
        test::ProgramFolderTest::TearDown();
    }

    QString makeOldFile(const QString &extra = {}, const QString &name = QStringLiteral("old.mdb"))
    {
        const QString file = path(name);
        Database(file, Database::OpenMode::Create).executeScript(QString::fromUtf8(kOldSchema) + extra);
        return file;
    }

    // What the file holds, schema and rows, as text.
    static QStringList contentOf(const QString &file)
    {
        Database db(file, Database::OpenMode::ReadOnly);
        return test::rowsOf(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"))
            + test::rowsOf(db, QStringLiteral("SELECT * FROM CI_CITATION ORDER BY ID"))
            + test::rowsOf(db, QStringLiteral("SELECT * FROM KEYWORDLIST ORDER BY ID"))
            + test::rowsOf(db, QStringLiteral("SELECT * FROM VERTICAL_EXTENTS ORDER BY ID"));
    }
};

TEST_F(DatabaseUpgradeTest, TheBuiltDefaultDatabaseIsPlainSqlite)
{
    const QString file = path(QStringLiteral("Kelmo.mdb"));
    test::buildDefaultDatabase(file);
    EXPECT_EQ(test::plainSqliteProblems(file), QString());
    Database db(file);
    EXPECT_EQ(upgradeOldSchema(db), QString()) << "nothing to upgrade";
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".before-upgrade")));
}

TEST_F(DatabaseUpgradeTest, AnOldFileIsUpgradedOnceAfterACopyIsKept)
{
    const QString file = makeOldFile();
    EXPECT_NE(test::plainSqliteProblems(file), QString()) << "the shell cannot sort the old name columns";
    const QStringList original = contentOf(file);
    QStringList before;
    {
        Database db(file);
        before = test::rowsOf(db, QStringLiteral("SELECT * FROM CI_CITATION ORDER BY ID"));
        const QString copy = upgradeOldSchema(db);
        EXPECT_EQ(copy, file + QStringLiteral(".before-upgrade"));
        EXPECT_EQ(contentOf(copy), original) << "the copy is the file as it was";
        EXPECT_EQ(test::plainSqliteProblems(copy).isEmpty(), false) << "the copy keeps the old name columns";

        EXPECT_EQ(test::rowsOf(db, QStringLiteral("SELECT * FROM CI_CITATION ORDER BY ID")), before);
        EXPECT_EQ(test::rowsOf(db, QStringLiteral("SELECT name FROM pragma_table_info('CI_CITATION')")),
            QStringList({"ID", "TITLE", "EDITION", "ISBN"}));
        EXPECT_EQ(test::rowsOf(db,
                      QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                     "AND tbl_name = 'CI_CITATION'")),
            QStringList {QStringLiteral("CI_CITATION_TITLE")});
        EXPECT_EQ(test::rowsOf(db, QStringLiteral("SELECT KEYWORD_SP FROM KEYWORDLIST")), QStringList {"Órbitas"});
        // The program still compares and sorts the names through its queries.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT ID FROM CI_CITATION WHERE TITLE = ? COLLATE UNICODE_NOCASE"),
                        {QStringLiteral("ÀMBITS")})
                      .toInt(),
            2);

        EXPECT_EQ(upgradeOldSchema(db), QString()) << "a second opening finds nothing to upgrade";
    }
    EXPECT_EQ(test::plainSqliteProblems(file), QString());
    EXPECT_EQ(QDir(m_folder.path()).entryList({QStringLiteral("old.mdb.before*")}).size(), 1);
}

// Another program may not write from the moment the upgrade takes its write lock to its commit,
// whatever the upgrade does with the file meanwhile, its copy among it. The probe is another
// process trying to begin writing, once the copy is made and the tables are being rebuilt, and
// again when the upgrade is about to commit. With the roster's kept descriptor closed instead, the
// same probe gets through: it sees locks that are lost.
TEST_F(DatabaseUpgradeTest, NoOtherProgramWritesWhileTheUpgradeRuns)
{
    const struct {
        const char *shows;
        bool closeRosterDescriptor;
        const char *found;
    } cases[] = {
        {"the roster's descriptor kept, as the program keeps it", false, "locked"},
        {"the roster's descriptor closed instead", true, "began"},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shows);
        const QString file = makeOldFile({}, QStringLiteral("old%1.mdb").arg(++round));
        const QStringList original = contentOf(file);
        // Opened as the program opens it: the connection, then the roster.
        Database db(file);
        const platform::Roster roster(file, QStringLiteral("workstation"), true);
        ASSERT_TRUE(roster.isPrimary());
        QStringList found;
        const auto probe = [&] {
            if (c.closeRosterDescriptor && found.isEmpty() && !test::closeRosterDescriptor(file))
                found << QStringLiteral("no roster descriptor");
            found << test::whatAnotherProcessFinds(file);
        };
        test::setProgressObserver([&] {
            if (found.isEmpty() && QFileInfo::exists(file + QStringLiteral(".before-upgrade")))
                probe();
        });
        test::setCommitObserver(probe);
        const QString copy = upgradeOldSchema(db);
        test::setProgressObserver({});
        test::setCommitObserver({});
        ASSERT_EQ(found.size(), 2);
        EXPECT_EQ(found.first(), QString::fromLatin1(c.found)) << "while the tables are rebuilt";
        if (!c.closeRosterDescriptor) {
            EXPECT_EQ(found.last(), QString::fromLatin1(c.found)) << "at the commit";
        }
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        EXPECT_EQ(contentOf(copy), original);
        EXPECT_EQ(test::whatAnotherProcessFinds(file), QStringLiteral("began")) << "the lock ends with the commit";
    }
}

// A failed upgrade says what is true of the file. A table the upgrade cannot rebuild is met after
// others were rebuilt; another program writes meanwhile where a descriptor closed beside SQLite let
// it, as an earlier version did when it copied the file.
TEST_F(DatabaseUpgradeTest, AFailedUpgradeSaysWhatBecameOfTheFile)
{
    const QString odd = QStringLiteral("CREATE TABLE \"odd name\" (NAME TEXT COLLATE UNICODE_NOCASE);"
                                       "INSERT INTO \"odd name\" VALUES ('a');");
    const struct {
        const char *shows;
        bool anotherProgramWrites;
    } cases[] = {
        {"nothing else happened: the file is as it was", false},
        {"another program wrote meanwhile: where the copy is", true},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shows);
        const QString file = makeOldFile(odd, QStringLiteral("failing%1.mdb").arg(++round));
        const QStringList original = contentOf(file);
        const QString copy = file + QStringLiteral(".before-upgrade");
        {
            Database db(file);
            const platform::Roster roster(file, QStringLiteral("workstation"), true);
            bool wrote = false;
            test::setProgressObserver([&] {
                if (!c.anotherProgramWrites || wrote || !QFileInfo::exists(copy))
                    return;
                wrote = true;
                test::closeRosterDescriptor(file);
                QProcess::execute(QStringLiteral("sqlite3"),
                    {file, QStringLiteral("INSERT INTO VERTICAL_EXTENTS VALUES (2, '5705', 'other');")});
            });
            try {
                upgradeOldSchema(db);
                ADD_FAILURE() << "the upgrade succeeded";
            } catch (const platform::RuntimeError &e) {
                EXPECT_EQ(e.number(), ErrorNotUpgraded);
                EXPECT_EQ(e.description(),
                    c.anotherProgramWrites ? messageText("bdd.noActualitzadaCopia").arg(file, copy)
                                           : messageText("bdd.noActualitzadaIgual").arg(file));
            }
            test::setProgressObserver({});
            EXPECT_EQ(db.transactionDepth(), 0);
            EXPECT_EQ(wrote, c.anotherProgramWrites);
        }
        EXPECT_EQ(contentOf(copy), original) << "the copy is the file as it was before";
        if (!c.anotherProgramWrites) {
            EXPECT_EQ(contentOf(file), original);
        }
    }
}

// The copy kept before an upgrade is as private as the database, and goes under the first name
// where nothing stands: what another user planted at its name is left as it was.
TEST_F(DatabaseUpgradeTest, TheCopyHasTheDatabasesModeAndGoesWhereNothingStands)
{
    const mode_t umaskBefore = ::umask(0022);
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0660)}) {
        SCOPED_TRACE(mode);
        const QString file = makeOldFile({}, QStringLiteral("mode%1.mdb").arg(mode, 0, 8));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
        Database db(file);
        const QString copy = upgradeOldSchema(db);
        ASSERT_EQ(copy, file + QStringLiteral(".before-upgrade"));
        struct stat made = {};
        ASSERT_EQ(::lstat(QFile::encodeName(copy).constData(), &made), 0);
        EXPECT_EQ(made.st_mode & 07777, mode);
    }
    ::umask(umaskBefore);

    const QString theirs = path(QStringLiteral("theirs/notes.txt"));
    writeFile(QStringLiteral("theirs/notes.txt"), "notes");
    const struct {
        const char *shows;
        std::function<bool(const QString &)> plant;
    } obstacles[] = {
        {"a dangling link", [&](const QString &at) { return QFile::link(path(QStringLiteral("theirs/copy.db")), at); }},
        {"a link to another file", [&](const QString &at) { return QFile::link(theirs, at); }},
        {"a folder", [](const QString &at) { return QDir().mkpath(at); }},
    };
    int round = 0;
    for (const auto &obstacle : obstacles) {
        SCOPED_TRACE(obstacle.shows);
        const QString file = makeOldFile({}, QStringLiteral("planted%1.mdb").arg(++round));
        const QStringList original = contentOf(file);
        const QString planted = file + QStringLiteral(".before-upgrade");
        ASSERT_TRUE(obstacle.plant(planted));
        const QFileInfo before(planted);
        {
            Database db(file);
            EXPECT_EQ(upgradeOldSchema(db), file + QStringLiteral(".before-upgrade-2"));
        }
        EXPECT_EQ(contentOf(file + QStringLiteral(".before-upgrade-2")), original);
        const QFileInfo after(planted);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.symLinkTarget(), before.symLinkTarget());
    }
    EXPECT_EQ(readFile(QStringLiteral("theirs/notes.txt")), QByteArray("notes"));
    EXPECT_EQ(QDir(path(QStringLiteral("theirs"))).entryList(QDir::Files), QStringList {QStringLiteral("notes.txt")});
}

// Where the file system refuses both ways of giving the finished copy its name where nothing
// stands, the whole copy is renamed once nothing is found at its name, with the database's
// permissions, and the upgrade goes on.
TEST_F(DatabaseUpgradeTest, WithoutRenameNorLinksTheCopyGetsItsNameAndTheUpgradeGoesOn)
{
    const QString file = makeOldFile();
    const QStringList original = contentOf(file);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    const mode_t umaskBefore = ::umask(0022);
    QString copy;
    {
        Database db(file);
        g_noRenameWithoutReplacingNorLinks = true;
        g_refusedCalls = 0;
        EXPECT_NO_THROW(copy = upgradeOldSchema(db));
        g_noRenameWithoutReplacingNorLinks = false;
    }
    ::umask(umaskBefore);
    EXPECT_GE(g_refusedCalls, 2) << "the rename and the link were both tried";
    ASSERT_EQ(copy, file + QStringLiteral(".before-upgrade"));
    EXPECT_EQ(contentOf(copy), original);
    struct stat made = {};
    ASSERT_EQ(::lstat(QFile::encodeName(copy).constData(), &made), 0);
    EXPECT_TRUE(S_ISREG(made.st_mode));
    EXPECT_EQ(made.st_mode & 07777, mode_t(0640));
    EXPECT_EQ(made.st_nlink, 1u);
    EXPECT_EQ(test::plainSqliteProblems(file), QString()) << "the file was upgraded";
    EXPECT_EQ(QDir(m_folder.path()).entryList({QStringLiteral("old.mdb.*")}),
        QStringList {QStringLiteral("old.mdb.before-upgrade")});

    // A file another program makes at the copy's name while the copy is written is not replaced:
    // the copy goes to the next name.
    const QString second = makeOldFile({}, QStringLiteral("second.mdb"));
    const QString taken = second + QStringLiteral(".before-upgrade");
    {
        Database db(second);
        g_noRenameWithoutReplacingNorLinks = true;
        g_madeByAnotherOnceALinkIsRefused = QFile::encodeName(taken);
        EXPECT_EQ(upgradeOldSchema(db), second + QStringLiteral(".before-upgrade-2"));
        g_madeByAnotherOnceALinkIsRefused.clear();
        g_noRenameWithoutReplacingNorLinks = false;
    }
    QFile theirs(taken);
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(theirs.readAll(), QByteArray("theirs"));
}

// Where the file system refuses both ways of naming a file where nothing stands, the copy still
// gets its name only when whole: a copy killed while it is written, or after the rename and the
// link were refused, or failing there, leaves nothing at the copy's name, or the whole copy; the next
// start makes the copy and removes what was left under the copy's own name.
TEST_F(DatabaseUpgradeTest, WithoutRenameNorLinksACopyCutShortNeverStandsAtItsName)
{
    const struct {
        const char *shows;
        bool limitFromTheStart;
        bool killed;
    } cuts[] = {
        {"killed while the copy is written", true, true},
        {"killed once the rename and the link are refused", false, true},
        {"failing once the rename and the link are refused", false, false},
    };
    int round = 0;
    for (const auto &cut : cuts) {
        SCOPED_TRACE(cut.shows);
        const QString file
            = makeOldFile(QStringLiteral("CREATE TABLE PAD (X); INSERT INTO PAD VALUES (randomblob(2000000));"),
                QStringLiteral("cut%1.mdb").arg(++round));
        const QStringList original = contentOf(file);
        const QString copy = file + QStringLiteral(".before-upgrade");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, cut.killed ? SIG_DFL : SIG_IGN);
            g_noRenameWithoutReplacingNorLinks = true;
            g_limitFilesOnceALinkIsRefused = !cut.limitFromTheStart;
            if (cut.limitFromTheStart) {
                const struct rlimit limit = {512 * 1024, 512 * 1024};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            try {
                Database db(file);
                db.copyCommittedTo(copy);
            } catch (...) {
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const QFileInfo standing(copy);
        if (standing.exists() || standing.isSymLink()) {
            EXPECT_EQ(standing.size(), QFileInfo(file).size()) << "only a whole copy stands at its name";
            EXPECT_EQ(contentOf(copy), original);
        } else {
            g_noRenameWithoutReplacingNorLinks = true;
            {
                Database db(file);
                EXPECT_EQ(upgradeOldSchema(db), copy);
            }
            g_noRenameWithoutReplacingNorLinks = false;
            EXPECT_EQ(contentOf(copy), original);
            EXPECT_EQ(test::plainSqliteProblems(file), QString());
        }
        EXPECT_FALSE(QFileInfo::exists(Database::incompleteCopyName(copy)))
            << "nothing left under the copy's own name once it stands";
    }
}

// What stands under the name a copy is written under, and is not what a cut copy of this user
// leaves, is never removed: a file of another user, a second name of an earlier copy, a second name
// of another file. The copy goes to the next name.
TEST_F(DatabaseUpgradeTest, AnIncompleteCopyOfAnotherUserOrOfSeveralNamesIsNeverRemoved)
{
    const QString theirs = path(QStringLiteral("theirs.mdb"));
    writeFile(QStringLiteral("theirs.mdb"), "theirs");
    const struct {
        const char *shows;
        std::function<bool(const QString &file, const QString &incomplete)> plant;
    } planted[] = {
        {"another user's file",
            [](const QString &, const QString &incomplete) {
                QFile made(incomplete);
                return ::geteuid() == 0 && made.open(QIODevice::WriteOnly) && made.write("other user's") > 0
                    && ::chown(QFile::encodeName(incomplete).constData(), 65534, 65534) == 0;
            }},
        {"a second name of an earlier copy",
            [](const QString &file, const QString &incomplete) {
                const QString copy = file + QStringLiteral(".before-upgrade");
                return QFile::copy(file, copy)
                    && ::link(QFile::encodeName(copy).constData(), QFile::encodeName(incomplete).constData()) == 0;
            }},
        {"a second name of another file",
            [&](const QString &, const QString &incomplete) {
                return ::link(QFile::encodeName(theirs).constData(), QFile::encodeName(incomplete).constData()) == 0;
            }},
    };
    int round = 0;
    for (const auto &plant : planted) {
        SCOPED_TRACE(plant.shows);
        const QString file = makeOldFile({}, QStringLiteral("named%1.mdb").arg(++round));
        const QString incomplete = Database::incompleteCopyName(file + QStringLiteral(".before-upgrade"));
        if (!plant.plant(file, incomplete)) {
            EXPECT_NE(::geteuid(), 0u) << "only another user's file needs the superuser to plant";
            continue;
        }
        struct stat before = {};
        ASSERT_EQ(::lstat(QFile::encodeName(incomplete).constData(), &before), 0);
        QFile planted(incomplete);
        ASSERT_TRUE(planted.open(QIODevice::ReadOnly));
        const QByteArray content = planted.readAll();
        planted.close();
        {
            Database db(file);
            EXPECT_EQ(upgradeOldSchema(db), file + QStringLiteral(".before-upgrade-2"));
        }
        struct stat after = {};
        if (::lstat(QFile::encodeName(incomplete).constData(), &after) != 0) {
            ADD_FAILURE() << "removed";
            continue;
        }
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_TRUE(planted.open(QIODevice::ReadOnly));
        EXPECT_EQ(planted.readAll(), content);
    }
    EXPECT_EQ(readFile(QStringLiteral("theirs.mdb")), QByteArray("theirs"));
}

// The copy kept before an upgrade has the database's group, not this user's own, so that the users
// who share the database through a group keep reading its copy as the file.
TEST_F(DatabaseUpgradeTest, TheCopyHasTheDatabasesGroup)
{
    // A group other than this user's own that this user may give a file: any group for the
    // superuser, else one of the user's further groups.
    const gid_t own = ::getegid();
    std::optional<gid_t> other;
    if (::geteuid() == 0) {
        ::setgrent();
        for (const group *g = ::getgrent(); g && !other; g = ::getgrent()) {
            if (g->gr_gid != own)
                other = g->gr_gid;
        }
        ::endgrent();
    } else {
        std::vector<gid_t> groups(std::max(0, ::getgroups(0, nullptr)));
        groups.resize(std::max(0, ::getgroups(int(groups.size()), groups.data())));
        for (const gid_t g : groups) {
            if (g != own && !other)
                other = g;
        }
    }
    if (!other)
        GTEST_SKIP() << "this user belongs to no second group";

    const QString file = makeOldFile();
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), uid_t(-1), *other), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    Database db(file);
    const QString copy = upgradeOldSchema(db);
    ASSERT_FALSE(copy.isEmpty());
    struct stat made = {};
    ASSERT_EQ(::lstat(QFile::encodeName(copy).constData(), &made), 0);
    EXPECT_EQ(made.st_gid, *other);
    EXPECT_EQ(made.st_mode & 07777, mode_t(0640));
}

// The copy is written under a name of its own and given its name only when whole: an upgrade
// killed while copying (here by the file size limit, part of the way through) leaves nothing at the
// copy's name, and the next start upgrades and removes what the cut copy left. A link of another
// at that name is left alone, and the copy goes to the next name.
TEST_F(DatabaseUpgradeTest, ACopyCutShortNeverStandsAtItsNameAndTheNextStartRemovesIt)
{
    const QString file
        = makeOldFile(QStringLiteral("CREATE TABLE PAD (X); INSERT INTO PAD VALUES (randomblob(2000000));"));
    const QStringList original = contentOf(file);
    const QString copy = file + QStringLiteral(".before-upgrade");
    const QString cut = Database::incompleteCopyName(copy);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        const struct rlimit limit = {512 * 1024, 512 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            Database db(file);
            upgradeOldSchema(db);
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "killed while copying";
    EXPECT_FALSE(QFileInfo(copy).exists() || QFileInfo(copy).isSymLink()) << "nothing at the copy's name";
    EXPECT_GT(QFileInfo(cut).size(), 0);
    EXPECT_LT(QFileInfo(cut).size(), QFileInfo(file).size());
    {
        Database db(file);
        EXPECT_EQ(upgradeOldSchema(db), copy);
    }
    EXPECT_FALSE(QFileInfo::exists(cut));
    EXPECT_EQ(contentOf(copy), original);
    EXPECT_EQ(test::plainSqliteProblems(file), QString());

    const QString other = makeOldFile({}, QStringLiteral("other.mdb"));
    const QString theirs = path(QStringLiteral("theirs.txt"));
    writeFile(QStringLiteral("theirs.txt"), "theirs");
    const QString planted = Database::incompleteCopyName(other + QStringLiteral(".before-upgrade"));
    ASSERT_TRUE(QFile::link(theirs, planted));
    {
        Database db(other);
        EXPECT_EQ(upgradeOldSchema(db), other + QStringLiteral(".before-upgrade-2"));
    }
    EXPECT_EQ(QFileInfo(planted).symLinkTarget(), theirs);
    EXPECT_EQ(readFile(QStringLiteral("theirs.txt")), QByteArray("theirs"));
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral(".before-upgrade")));
}

TEST_F(DatabaseUpgradeTest, AnOldDirectoryIndexIsReplacedByTheOneOfTheBuiltSchema)
{
    const auto normalised = [](QString sql) { return sql.simplified().remove(QLatin1Char(' ')); };
    const QString built = path(QStringLiteral("Kelmo.mdb"));
    test::buildDefaultDatabase(built);
    QString builtIndex;
    {
        Database db(built);
        builtIndex = db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"),
                           {QStringLiteral("CI_RESPONSIBLEPARTY_TRIMMED_NAME_LENGTHS")})
                         .toString();
        EXPECT_FALSE(upgradeDirectoryIndex(db)) << "a file of this version has the index";
    }
    ASSERT_FALSE(builtIndex.isEmpty());
    EXPECT_EQ(normalised(directoryIndexStatement()), normalised(builtIndex));

    const QString old = makeOldFile(QStringLiteral(
        "CREATE TABLE CI_RESPONSIBLEPARTY (ID INTEGER PRIMARY KEY, INDIVIDUALNAME TEXT, ORGANISATIONNAME TEXT);"
        "CREATE INDEX CI_RESPONSIBLEPARTY_NAME_LENGTHS ON CI_RESPONSIBLEPARTY"
        " (LENGTH(COALESCE(INDIVIDUALNAME, '')), LENGTH(COALESCE(ORGANISATIONNAME, '')));"
        "INSERT INTO CI_RESPONSIBLEPARTY VALUES (1, ' Anna ', NULL);"));
    Database db(old);
    EXPECT_TRUE(upgradeDirectoryIndex(db));
    EXPECT_FALSE(upgradeDirectoryIndex(db)) << "once only";
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = ?"),
                    {QStringLiteral("CI_RESPONSIBLEPARTY_NAME_LENGTHS")})
                  .toInt(),
        0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT INDIVIDUALNAME FROM CI_RESPONSIBLEPARTY WHERE ID = 1")).toString(),
        QStringLiteral(" Anna "));
    EXPECT_EQ(db.transactionDepth(), 0);
}

TEST_F(DatabaseUpgradeTest, TheLookupIndexesAreMadeOnceWhereAFileLacksThem)
{
    const auto normalised = [](QString sql) { return sql.simplified().remove(QLatin1Char(' ')); };
    const QString built = path(QStringLiteral("Kelmo.mdb"));
    test::buildDefaultDatabase(built);
    {
        Database db(built);
        for (const LookupIndex &index : lookupIndexes())
            EXPECT_EQ(
                normalised(
                    db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {index.name}).toString()),
                normalised(index.statement))
                << index.name.toStdString();
        EXPECT_EQ(upgradeLookupIndexes(db), QStringList()) << "a file of this version has them";
    }

    const QString old = path(QStringLiteral("plain.mdb"));
    Database(old, Database::OpenMode::Create)
        .executeScript(
            QStringLiteral("CREATE TABLE CI_CITATION (ID INTEGER PRIMARY KEY, TITLE TEXT, ORIGEN TEXT);"
                           "CREATE TABLE KEYWORDLIST (ID INTEGER PRIMARY KEY, CITATION_ID INTEGER, KEYWORD TEXT);"
                           "INSERT INTO CI_CITATION VALUES (1, 'Tesaurus', 'KEYFEA'), (2, 'A record', NULL);"
                           "INSERT INTO KEYWORDLIST VALUES (1, 1, 'aigua');"));
    Database db(old);
    EXPECT_EQ(upgradeLookupIndexes(db),
        (QStringList {
            QStringLiteral("CI_CITATION_THESAURUS_TITLE_LENGTH"), QStringLiteral("KEYWORDLIST_KEYWORD_LENGTH")}));
    EXPECT_EQ(upgradeLookupIndexes(db), QStringList()) << "once only";
    EXPECT_EQ(test::rowsOf(db,
                  QStringLiteral("SELECT ID FROM CI_CITATION WHERE COALESCE(ORIGEN, '') <> '' "
                                 "AND LENGTH(COALESCE(TITLE, '')) = 8")),
        QStringList {QStringLiteral("1")});
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(db.transactionDepth(), 0);

    // A file whose citations lack the column that tells a thesaurus gets the other index alone.
    Database older(makeOldFile());
    EXPECT_EQ(upgradeLookupIndexes(older), QStringList {QStringLiteral("KEYWORDLIST_KEYWORD_LENGTH")});
}

// A file of an earlier version gets the indexes on the columns that hold identifiers once, after a
// copy of it is kept, and the built schema has every one of them, under the names the upgrade gives.
TEST_F(DatabaseUpgradeTest, TheIndexesOfTheIdentifiersAreMadeOnceAfterACopyIsKept)
{
    const QString built = path(QStringLiteral("Kelmo.mdb"));
    test::buildDefaultDatabase(built);
    QStringList names;
    QStringList statements;
    {
        Database db(built);
        EXPECT_EQ(missingKeyIndexes(db), QStringList());
        EXPECT_EQ(upgradeKeyIndexes(db), QString()) << "a file of this version has them";
        EXPECT_FALSE(QFile::exists(built + QStringLiteral(".before-upgrade")));
        // Those the upgrade would make, as the built file has them.
        platform::Cursor rows = db.query(
            QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND (name LIKE '%\\_ID' ESCAPE "
                           "'\\' OR name = 'TEXTIDIOMES_OWNER_KEY') ORDER BY name"));
        while (rows.next()) {
            names << rows.value(0).toString();
            statements << rows.value(1).toString();
        }
    }
    ASSERT_GT(names.size(), 30);

    const QString old = path(QStringLiteral("older.mdb"));
    ASSERT_TRUE(QFile::copy(built, old));
    {
        Database db(old);
        for (const QString &name : std::as_const(names))
            db.execute(QStringLiteral("DROP INDEX %1").arg(name));
        db.execute(QStringLiteral("INSERT INTO CI_SERIES (ID) VALUES (7)"));
        db.execute(QStringLiteral("INSERT INTO CI_CITATION (ID, TITLE, SERIES_ID) VALUES (70, 'Sèrie', 7)"));
    }
    const QStringList before = contentOf(old);
    Database db(old);
    QStringList missing = missingKeyIndexes(db);
    missing.sort();
    QStringList expected = statements;
    expected.sort();
    EXPECT_EQ(missing, expected) << "the upgrade makes each as the schema makes it";

    const QString copy = upgradeKeyIndexes(db);
    EXPECT_EQ(copy, old + QStringLiteral(".before-upgrade"));
    EXPECT_EQ(contentOf(copy), before) << "the copy is the file as it was";
    EXPECT_EQ(missingKeyIndexes(db), QStringList());
    EXPECT_EQ(upgradeKeyIndexes(db), QString()) << "once only";
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MAX(SERIES_ID) FROM CI_CITATION")).toLongLong(), 7);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(db.transactionDepth(), 0);
}

// The copies of the file kept beside it, whole or not, by their names.
QStringList copiesOf(const QString &file)
{
    return QDir(QFileInfo(file).absolutePath())
        .entryList({QFileInfo(file).fileName() + QStringLiteral(".before-upgrade*")}, QDir::AllEntries | QDir::System);
}

// An index that cannot be made leaves the file as it was, and no copy beside it.
TEST_F(DatabaseUpgradeTest, TheIndexesOfTheIdentifiersAreMadeAllOrNone)
{
    const QString file = path(QStringLiteral("Kelmo.mdb"));
    test::buildDefaultDatabase(file);
    {
        Database db(file);
        db.executeScript(QStringLiteral("DROP INDEX CI_CITATION_SERIES_ID; DROP INDEX MD_METADATA_DISTRIB_ID;"));
        db.execute(QStringLiteral("VACUUM"));
    }
    const QStringList before = contentOf(file);
    Database db(file);
    ASSERT_EQ(missingKeyIndexes(db).size(), 2);
    // Room for one page more: the second index finds the file full.
    db.execute(QStringLiteral("PRAGMA max_page_count = %1")
                   .arg(db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong() + 1));
    setFreeRoomProbe([](const QString &) { return qint64(1) << 40; });
    try {
        upgradeKeyIndexes(db);
        ADD_FAILURE() << "made the indexes in a file with no room for them";
    } catch (const platform::RuntimeError &e) {
        EXPECT_TRUE(e.description().contains(QLatin1String("is as it was"))) << e.description().toStdString();
    }
    setFreeRoomProbe({});
    EXPECT_EQ(db.transactionDepth(), 0);
    db.close();
    EXPECT_EQ(contentOf(file), before);
    EXPECT_EQ(copiesOf(file), QStringList());
}

// A column counts as indexed when any index begins with it, whatever its name; an index the file
// lacks goes under a name that no object of the file has, another tool's index, table or view.
TEST_F(DatabaseUpgradeTest, TheIndexesOfTheIdentifiersGoUnderNamesNoObjectOfTheFileHas)
{
    const QString file = path(QStringLiteral("Kelmo.mdb"));
    test::buildDefaultDatabase(file);
    {
        Database db(file);
        db.executeScript(QStringLiteral(
            "DROP INDEX CI_CITATION_SERIES_ID; CREATE INDEX THEIR_SERIES ON CI_CITATION (SERIES_ID, TITLE);"
            "DROP INDEX MD_METADATA_DISTRIB_ID; CREATE INDEX MD_METADATA_DISTRIB_ID ON MD_METADATA (SCOPECD_ID);"
            "DROP INDEX MD_METADATA_LANGUAGE_ID; CREATE VIEW MD_METADATA_LANGUAGE_ID AS SELECT 1 AS ONE;"
            "DROP INDEX LI_LINEAGE_SOURCE_ID; CREATE TABLE LI_LINEAGE_SOURCE_ID (A); CREATE TABLE "
            "li_lineage_source_id_2 (B);"
            "DROP INDEX TEXTIDIOMES_OWNER_KEY; CREATE TRIGGER TEXTIDIOMES_OWNER_KEY AFTER DELETE ON "
            "LI_LINEAGE_SOURCE_ID BEGIN SELECT 1; END;"));
    }
    Database db(file);
    QStringList missing = missingKeyIndexes(db);
    missing.sort();
    EXPECT_EQ(missing,
        (QStringList {QStringLiteral("CREATE INDEX LI_LINEAGE_SOURCE_ID_3 ON LI_LINEAGE (SOURCE_ID)"),
            QStringLiteral("CREATE INDEX MD_METADATA_DISTRIB_ID_2 ON MD_METADATA (DISTRIB_ID)"),
            QStringLiteral("CREATE INDEX MD_METADATA_LANGUAGE_ID_2 ON MD_METADATA (LANGUAGE_ID)"),
            QStringLiteral("CREATE INDEX TEXTIDIOMES_OWNER_KEY_2 ON TEXTIDIOMES (TAULA, TAULA_PK)")}));
    EXPECT_EQ(upgradeKeyIndexes(db), file + QStringLiteral(".before-upgrade"));
    EXPECT_EQ(missingKeyIndexes(db), QStringList());
    EXPECT_EQ(test::rowsOf(db,
                  QStringLiteral("SELECT type || ' ' || name FROM sqlite_master WHERE name IN ('THEIR_SERIES', "
                                 "'MD_METADATA_DISTRIB_ID', 'MD_METADATA_LANGUAGE_ID', 'LI_LINEAGE_SOURCE_ID', "
                                 "'li_lineage_source_id_2', 'TEXTIDIOMES_OWNER_KEY', 'CI_CITATION_SERIES_ID') "
                                 "ORDER BY name")),
        (QStringList {QStringLiteral("table LI_LINEAGE_SOURCE_ID"), QStringLiteral("index MD_METADATA_DISTRIB_ID"),
            QStringLiteral("view MD_METADATA_LANGUAGE_ID"), QStringLiteral("trigger TEXTIDIOMES_OWNER_KEY"),
            QStringLiteral("index THEIR_SERIES"), QStringLiteral("table li_lineage_source_id_2")}))
        << "the other tool's objects are as they were";
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// A start killed while it makes the indexes, after it kept its copy, and two starts after it: one
// copy beside the file, of the one upgrade that was made.
TEST_F(DatabaseUpgradeTest, AStartKilledWhileMakingTheIndexesLeavesOneCopyAfterTwoStarts)
{
    const QString file = path(QStringLiteral("Kelmo.mdb"));
    test::buildDefaultDatabase(file);
    test::dropKeyIndexes(file);
    const QStringList before = contentOf(file);
    const QByteArray copy = QFile::encodeName(file + QStringLiteral(".before-upgrade"));
    const QByteArray pending
        = QFile::encodeName(Database::incompleteCopyName(file + QStringLiteral(".before-upgrade")));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            Database db(file);
            // Killed within the statements that follow the copy, once it is whole under either name.
            test::setProgressObserver([&] {
                if (::access(copy.constData(), F_OK) == 0 || ::access(pending.constData(), F_OK) == 0)
                    ::_exit(7);
            });
            upgradeKeyIndexes(db);
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "killed while making the indexes";
    for (int start = 0; start < 2; ++start) {
        Database db(file);
        upgradeKeyIndexes(db);
        EXPECT_EQ(missingKeyIndexes(db), QStringList());
    }
    EXPECT_EQ(copiesOf(file), QStringList {QFileInfo(file).fileName() + QStringLiteral(".before-upgrade")});
    EXPECT_EQ(contentOf(QFile::decodeName(copy)), before);
}

// Indexes that find no room on the disk are told once, with the room they need; the next start of
// the same file with no more room free neither tries again nor tells it again; once there is room,
// they are made.
TEST_F(DatabaseUpgradeTest, IndexesThatFindNoRoomAreToldOnceWithTheRoomTheyNeed)
{
    const QString file = path(QStringLiteral("Kelmo.mdb"));
    test::buildDefaultDatabase(file);
    test::dropKeyIndexes(file);
    const QStringList before = contentOf(file);
    qint64 free = 1 << 20;
    setFreeRoomProbe([&](const QString &) { return free; });
    int creates = 0;
    // A start on a disk that has room for the copy and not for the indexes.
    const auto start = [&]() -> std::optional<qint64> {
        Database db(file);
        test::setStatementObserver([&](const QString &statement) {
            if (statement.startsWith(QLatin1String("CREATE INDEX")))
                ++creates;
        });
        db.execute(QStringLiteral("PRAGMA max_page_count = %1")
                       .arg(db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong() + 2));
        try {
            upgradeKeyIndexes(db);
        } catch (const UpgradeNeedsRoom &e) {
            EXPECT_EQ(e.free(), free);
            return e.needed();
        }
        return std::nullopt;
    };
    const std::optional<qint64> told = start();
    ASSERT_TRUE(told.has_value());
    EXPECT_GT(*told, QFileInfo(file).size()) << "room for the copy and the indexes";
    EXPECT_GT(creates, 0);
    EXPECT_EQ(copiesOf(file), QStringList());

    creates = 0;
    EXPECT_EQ(start(), std::nullopt) << "told once";
    EXPECT_EQ(creates, 0) << "not tried again with no more room";
    EXPECT_EQ(contentOf(file), before);

    // Another database, which has its indexes, leaves what was told of this one.
    const QString other = path(QStringLiteral("Other.mdb"));
    test::buildDefaultDatabase(other);
    {
        Database db(other);
        EXPECT_EQ(upgradeKeyIndexes(db), QString());
    }
    EXPECT_EQ(start(), std::nullopt) << "still told once";
    EXPECT_EQ(creates, 0);

    const QString remembered = configuracio().getClau(QStringLiteral("BDD"), QStringLiteral("INDEXOS_SENSE_ESPAI"));
    free = *told;
    {
        Database db(file);
        EXPECT_EQ(upgradeKeyIndexes(db), file + QStringLiteral(".before-upgrade"));
        EXPECT_EQ(missingKeyIndexes(db), QStringList());
    }
    EXPECT_EQ(configuracio().getClau(QStringLiteral("BDD"), QStringLiteral("INDEXOS_SENSE_ESPAI")), QString())
        << "forgotten once the indexes are made";
    // What was told of the file before another program made its indexes is forgotten too.
    configuracio().setClau(QStringLiteral("BDD"), QStringLiteral("INDEXOS_SENSE_ESPAI"), remembered);
    {
        Database db(file);
        EXPECT_EQ(upgradeKeyIndexes(db), QString());
    }
    EXPECT_EQ(configuracio().getClau(QStringLiteral("BDD"), QStringLiteral("INDEXOS_SENSE_ESPAI")), QString());
    test::setStatementObserver({});
    setFreeRoomProbe({});
}

} // namespace
