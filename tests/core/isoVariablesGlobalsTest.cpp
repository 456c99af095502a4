#include "GlobalsFixture.h"
#include "core/RvLog.h"
#include "platform/RuntimeError.h"

#include <QProcess>

using namespace kelmo;
using platform::RuntimeError;

namespace {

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

TEST_F(GlobalsStartTest, FallbackToTheDefaultDatabase)
{
    const struct {
        const char *what;
        std::function<QString(GlobalsStartTest &)> configure;
        int boxes;
    } cases[] = {
        {"a missing file",
            [](GlobalsStartTest &t) {
                const QString missing = t.path(QStringLiteral("missing.mdb"));
                configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), missing);
                return missing;
            },
            1},
        {"a folder",
            [](GlobalsStartTest &t) {
                configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), t.path(QStringLiteral("mdb")));
                return t.path(QStringLiteral("mdb"));
            },
            1},
        {"a file that is not a database",
            [](GlobalsStartTest &t) {
                t.writeFile(QStringLiteral("notes.mdb"), QByteArray("plain text, not a database\n").repeated(40));
                configuracio().setClau(
                    QStringLiteral("MDB"), QStringLiteral("PATH"), t.path(QStringLiteral("notes.mdb")));
                return t.path(QStringLiteral("notes.mdb"));
            },
            1},
        {"a database of an earlier schema",
            [](GlobalsStartTest &t) {
                return t.configureVariant(QStringLiteral("old.mdb"), QStringLiteral("DROP TABLE VERTICAL_EXTENTS;"));
            },
            2},
    };
    for (const auto &c : cases) {
        SetUp();
        const QString configured = c.configure(*this);
        m_globals->Inicialitzar(100000);
        const QStringList shown = shownTexts();
        ASSERT_EQ(shown.size(), c.boxes) << c.what << ": " << shown.join(QLatin1String(" | ")).toStdString();
        if (c.boxes == 2) {
            EXPECT_EQ(shown[0], text("globals.errorVersioIncorrecteBDD")) << c.what;
        }
        EXPECT_EQ(shown.back(),
            text("globals.errorConnectant") + QLatin1Char(' ') + configured + QLatin1Char('\n')
                + text("globals.errorConnectant2"))
            << c.what;
        EXPECT_EQ(m_globals->conn->path(), defaultDatabase()) << c.what;
        EXPECT_EQ(configuredPath(), defaultDatabase()) << c.what;
        EXPECT_EQ(m_globals->scopeCode->Count(), 16) << c.what;
        TearDown();
    }
}

TEST_F(GlobalsStartTest, OldLanguageTableFallsBackAndTheListsLoadAgain)
{
    configureVariant(QStringLiteral("old.mdb"), QStringLiteral("ALTER TABLE \"LANGUAGE\" DROP COLUMN ONLYFORDATA;"));
    m_globals->Inicialitzar(100000);
    const QStringList shown = shownTexts();
    ASSERT_EQ(shown.size(), 3) << shown.join(QLatin1String(" | ")).toStdString();
    EXPECT_TRUE(shown[0].startsWith(QLatin1String("Error: Current selected Kelmo database is from an old version. "
                                                  "Use a current database version: ")));
    EXPECT_TRUE(shown[1].startsWith(text("MB096"))) << "the log's own box";
    EXPECT_TRUE(shown[2].startsWith(text("globals.errorConnectant")));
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
        EXPECT_EQ(e.number(), isoVariablesGlobals::ErrorCodeLists);
    }
    EXPECT_TRUE(shownTexts().contains(text("globals.editaKelmoINI")));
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

TEST_F(GlobalsStartTest, AnotherComputerOnTheDatabaseMakesTheConnectionSecondary)
{
    QProcess other;
    other.start(QStringLiteral(ROSTER_PROBE), {defaultDatabase(), QStringLiteral("other-computer")});
    ASSERT_TRUE(other.waitForReadyRead(10000));
    ASSERT_EQ(other.readLine().trimmed(), "ready");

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
    EXPECT_FALSE(isoVariablesGlobals::GetTableFieldValue(rows, QStringLiteral("ID")).isValid()) << "no current row";
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(isoVariablesGlobals::GetTableFieldValue(rows, QStringLiteral("ID")).toInt(), 7);
    EXPECT_FALSE(isoVariablesGlobals::GetTableFieldValue(rows, QStringLiteral("NAME")).isValid());
    EXPECT_FALSE(isoVariablesGlobals::GetTableFieldValue(rows, QStringLiteral("MISSING")).isValid());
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
