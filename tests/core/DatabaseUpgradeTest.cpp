#include "core/DatabaseUpgrade.h"

#include "platform/Database.h"
#include "platform/RuntimeError.h"
#include "support/PlainSqlite.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

using namespace kelmo;
using platform::Database;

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
    QString makeOldFile(const QString &extra = {})
    {
        const QString file = path(QStringLiteral("old.mdb"));
        Database(file, Database::OpenMode::Create).executeScript(QString::fromUtf8(kOldSchema) + extra);
        return file;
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
    const QByteArray original = readFile(QStringLiteral("old.mdb"));
    QStringList before;
    {
        Database db(file);
        before = test::rowsOf(db, QStringLiteral("SELECT * FROM CI_CITATION ORDER BY ID"));
        const QString copy = upgradeOldSchema(db);
        EXPECT_EQ(copy, file + QStringLiteral(".before-upgrade"));
        EXPECT_EQ(readFile(QStringLiteral("old.mdb.before-upgrade")), original) << "the copy is the file as it was";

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

// A table the upgrade cannot rebuild, met after others were rebuilt: everything is undone.
TEST_F(DatabaseUpgradeTest, AFailedUpgradeLeavesTheFileAsItWas)
{
    const QString file = makeOldFile(QStringLiteral("CREATE TABLE \"odd name\" (NAME TEXT COLLATE UNICODE_NOCASE);"
                                                    "INSERT INTO \"odd name\" VALUES ('a');"));
    const QByteArray original = readFile(QStringLiteral("old.mdb"));
    {
        Database db(file);
        EXPECT_THROW(upgradeOldSchema(db), platform::RuntimeError);
        EXPECT_EQ(db.transactionDepth(), 0);
    }
    EXPECT_EQ(readFile(QStringLiteral("old.mdb")), original);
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

} // namespace
