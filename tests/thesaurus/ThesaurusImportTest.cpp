#include "ThesaurusFixture.h"
#include "core/MessageTexts.h"
#include "platform/DatabaseFile.h"
#include "platform/RuntimeError.h"
#include "support/FileCutter.h"
#include "support/ProcessLocks.h"
#include "support/ShellHolding.h"
#include "support/StatementTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kelmo::test {
namespace {

using platform::Database;

class ThesaurusImportTest : public ThesaurusTest {
protected:
    // A SQLite file made by the script, opened as the source.
    QString openSource(const QString &script, const QString &name = QStringLiteral("source.sqlite"))
    {
        const QString file = path(name);
        {
            Database source(file, Database::OpenMode::Create);
            source.executeScript(script);
        }
        EXPECT_EQ(thesaurus::ConnectarBDDThesaurus(file), QString());
        return file;
    }

    QStringList listedTables()
    {
        QTreeWidget list;
        EXPECT_TRUE(thesaurus::CarregarTaules(list));
        QStringList rows = treeRows(list);
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            rows[i] += list.topLevelItem(i)->data(2, Qt::UserRole).toBool() ? QStringLiteral("|valid")
                                                                            : QStringLiteral("|invalid");
        return rows;
    }

    // Imports in a transaction of the caller's, committed on success and rolled back on failure.
    bool import(const QString &table, qint64 destination)
    {
        db().begin();
        const bool done = thesaurus::ExecutarImportacio(table, destination);
        if (done)
            db().commit();
        else
            db().rollback();
        return done;
    }

    QString heading() const
    {
        return QStringLiteral(">>> ")
            + textosIdioma().Item(QStringLiteral("frm_Manteniment_Thesaurus.duplicatNoImportat")) + QLatin1Char('\n');
    }
};

const char *const kTables = R"(
CREATE TABLE Lower (ca TEXT, es TEXT, en TEXT, type INTEGER, note TEXT);
INSERT INTO Lower VALUES ('riu', 'río', 'river', 2, 'x'), ('l''aigua', 'el agua', 'water', 5, NULL),
    ('mar', 'mar', 'sea', 2, NULL), ('fons', 'fondo', 'bottom', 0, NULL), ('sense', 'sin', 'none', NULL, NULL);
CREATE TABLE NoType (CA TEXT, ES TEXT, EN TEXT);
INSERT INTO NoType VALUES ('a', '', 'c');
CREATE TABLE Six (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER);
INSERT INTO Six VALUES ('a', 'b', 'c', 1), ('d', 'e', 'f', 6);
CREATE TABLE TextType (CA TEXT, ES TEXT, EN TEXT, TYPE TEXT);
INSERT INTO TextType VALUES ('a', 'b', 'c', '10');
CREATE TABLE Zero (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER);
INSERT INTO Zero VALUES ('a', 'b', 'c', 0), ('d', 'e', 'f', 0);
CREATE TABLE EmptyEs (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER);
INSERT INTO EmptyEs VALUES ('a', '', 'c', 1);
CREATE TABLE NullEs (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER);
INSERT INTO NullEs VALUES ('a', 'b', 'c', 1), ('d', NULL, 'f', 1);
CREATE TABLE "odd ""name""]" (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER);
INSERT INTO "odd ""name""]" VALUES ('ull', 'ojo', 'eye', 3);
CREATE TABLE "a.b" (CA TEXT, ES TEXT, EN TEXT, TYPE TEXT);
INSERT INTO "a.b" VALUES ('u', 'v', 'w', '4.0');
CREATE TABLE Twice (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER);
INSERT INTO Twice VALUES ('Font', 'Fuente', 'Spring', 5), ('font', 'FUENTE', 'spring', 1), ('pou', 'pozo', 'well', 1);
CREATE TABLE "[Zero]" (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER);
INSERT INTO "[Zero]" VALUES ('a', 'b', 'c', 6);
)";

TEST_F(ThesaurusImportTest, TablesListShowsRowsAndValidityOfEveryTable)
{
    openSource(QString::fromUtf8(kTables));
    EXPECT_EQ(listedTables(),
        (QStringList {"Lower|5|Si|valid", "NoType|1|No|invalid", "Six|2|No|invalid", "TextType|1|No|invalid",
            "Zero|2|Si|valid", "EmptyEs|1|No|invalid", "NullEs|2|Si|valid", "odd \"name\"]|1|Si|valid",
            "a.b|1|Si|valid", "Twice|3|Si|valid", "[Zero]|1|No|invalid"}));
    EXPECT_TRUE(m_dialogs->messages().isEmpty());
}

TEST_F(ThesaurusImportTest, ImportAddsTheRowsOfTypesOneToFiveInTypeOrderWithConsecutiveIds)
{
    const QString file = openSource(QString::fromUtf8(kTables));
    const QByteArray sourceBefore = readFile(QStringLiteral("source.sqlite"));
    const qint64 first = count(QStringLiteral("SELECT MAX(ID) + 1 FROM KEYWORDLIST"));
    const struct {
        const char *table;
        QStringList stored; // the rows the thesaurus holds afterwards
    } cases[] = {
        {"Lower", {"2:riu/río/river", "2:mar/mar/sea", "5:l'aigua/el agua/water"}},
        {"Zero", {}},
        {"odd \"name\"]", {"3:ull/ojo/eye"}},
        {"a.b", {"4:u/v/w"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        const qint64 id = thesaurus::CrearCitacioThesaurus(QString::fromUtf8(c.table), QString(), QString());
        EXPECT_TRUE(import(QString::fromUtf8(c.table), id));
        EXPECT_EQ(keywords(id), c.stored);
        EXPECT_EQ(thesaurus::textDuplicats(), QString());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT MIN(ID) FROM KEYWORDLIST WHERE ID >= ?"), {first}), first);
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(ID) FROM KEYWORDLIST")), first + 4);
    EXPECT_EQ(readFile(QStringLiteral("source.sqlite")), sourceBefore);
    EXPECT_THROW(thesaurus::connOrigen()->execute(QStringLiteral("CREATE TABLE x (a)")), platform::RuntimeError);
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(ThesaurusImportTest, DuplicatesWithinOneTableAndAcrossTwoImportsAreListedNotStored)
{
    openSource(QString::fromUtf8(kTables));
    const qint64 id = thesaurus::CrearCitacioThesaurus(QStringLiteral("Fonts"), QString(), QString());

    // The same three texts under another type and another letter case are one keyword.
    EXPECT_TRUE(import(QStringLiteral("Twice"), id));
    EXPECT_EQ(keywords(id), (QStringList {"1:font/FUENTE/spring", "1:pou/pozo/well"}));
    EXPECT_EQ(thesaurus::textDuplicats(), heading() + QStringLiteral("   Font\n"));

    EXPECT_TRUE(import(QStringLiteral("Twice"), id));
    EXPECT_EQ(keywords(id), (QStringList {"1:font/FUENTE/spring", "1:pou/pozo/well"}));
    EXPECT_EQ(thesaurus::textDuplicats(), heading() + QStringLiteral("   font\n   pou\n   Font\n"));
}

// The duplicates are the keywords the name collation holds equal, in each of the three texts, to
// one the thesaurus held or one imported before: letter case is ignored, as the collation ignores
// it, and nothing else is (an accent, a letter written as two characters, a space, a long s). A text
// the database holds as NULL or as bytes equals no text.
TEST_F(ThesaurusImportTest, DuplicatesAreTheKeywordsTheNameCollationHoldsEqual)
{
    const qint64 id = thesaurus::CrearCitacioThesaurus(QStringLiteral("Col·lació"), QString(), QString());
    const QVariantList held[] = {
        {QStringLiteral("Riu"), QStringLiteral("Río"), QStringLiteral("River")},
        {QStringLiteral("aigua"), QVariant(), QStringLiteral("water")},
        {QStringLiteral("plaça").toUtf8(), QStringLiteral("plaza"), QStringLiteral("square")},
        {QStringLiteral("Straße"), QStringLiteral("calle"), QStringLiteral("street")},
    };
    for (const QVariantList &texts : held)
        db().execute(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, "
                                    "KEYWORD_EN) VALUES ((SELECT MAX(ID) + 1 FROM KEYWORDLIST), ?, 3, ?, ?, ?)"),
            QVariantList {id} + texts);
    const struct {
        const char *ca, *es, *en;
        bool duplicate;
    } rows[] = {
        {"RIU", "RÍO", "river", true}, // letter case, accented capitals included
        {"riu", "rio", "river", false}, // an accent is no letter case
        {"Riu ", "Río", "River", false}, // nor is a space
        {"aigua", "", "water", false}, // an empty text is no NULL
        {"plaça", "plaza", "square", false}, // the same bytes stored as bytes
        {"STRASSE", "CALLE", "STREET", false}, // "ß" is one letter, not "ss"
        {"STRAẞE", "Calle", "Street", true}, // its capital
        {"cafè", "café", "coffee", false},
        {"CAFE\u0300", "cafe\u0301", "coffee", false}, // the same accents written as two characters
        {"sol", "sol", "sun", false},
        {"ſol", "sol", "sun", false}, // a long s, which the collation tells from "s" as a letter of its own
        {"ΟΔΟΣ", "ΟΔΟΣ", "ΟΔΟΣ", false}, // capitals
        {"οδος", "οδος", "οδος", true}, // the same within the table, with a final sigma
        {"\U00010400", "x", "y", false}, // a capital beyond the basic plane
        {"\U00010428", "X", "Y", true}, // its small letter
    };
    const QString file = path(QStringLiteral("source.sqlite"));
    {
        Database source(file, Database::OpenMode::Create);
        source.execute(QStringLiteral("CREATE TABLE Kw (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER)"));
        for (const auto &row : rows)
            source.execute(QStringLiteral("INSERT INTO Kw VALUES (?, ?, ?, 1)"),
                {QString::fromUtf8(row.ca), QString::fromUtf8(row.es), QString::fromUtf8(row.en)});
    }
    ASSERT_EQ(thesaurus::ConnectarBDDThesaurus(file), QString());
    QStringList stored = keywords(id);
    QString duplicates;
    for (const auto &row : rows) {
        if (row.duplicate)
            duplicates += QStringLiteral("   ") + QString::fromUtf8(row.ca) + QLatin1Char('\n');
        else
            stored << QStringLiteral("1:%1/%2/%3")
                          .arg(QString::fromUtf8(row.ca), QString::fromUtf8(row.es), QString::fromUtf8(row.en));
    }

    ASSERT_TRUE(import(QStringLiteral("Kw"), id));
    EXPECT_EQ(keywords(id), stored);
    EXPECT_EQ(thesaurus::textDuplicats(), heading() + duplicates);
    // The collation itself agrees: it holds no two keywords of the thesaurus equal, and an equal of
    // every duplicate.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST a JOIN KEYWORDLIST b ON a.ID < b.ID "
                                   "AND a.KEYWORD = b.KEYWORD COLLATE UNICODE_NOCASE "
                                   "AND a.KEYWORD_SP = b.KEYWORD_SP COLLATE UNICODE_NOCASE "
                                   "AND a.KEYWORD_EN = b.KEYWORD_EN COLLATE UNICODE_NOCASE "
                                   "WHERE a.CITATION_ID = ? AND b.CITATION_ID = ?"),
                  {id, id}),
        0);
    for (const auto &row : rows) {
        if (row.duplicate) {
            EXPECT_TRUE(thesaurus::ExisteixKeyword(
                id, QString::fromUtf8(row.ca), QString::fromUtf8(row.es), QString::fromUtf8(row.en)))
                << row.ca;
        }
    }
}

TEST_F(ThesaurusImportTest, FailedImportIsRolledBackByItsCallerAndLogged)
{
    openSource(QString::fromUtf8(kTables));
    const qint64 id = thesaurus::CrearCitacioThesaurus(QStringLiteral("Nuls"), QString(), QString());
    const QString before = snapshot();
    const qsizetype logged = logLines().size();
    for (const char *table : {"NullEs", "Missing", "sqlite_master"}) {
        SCOPED_TRACE(table);
        EXPECT_FALSE(import(QString::fromUtf8(table), id));
        EXPECT_EQ(snapshot(), before);
    }
    ASSERT_EQ(logLines().size(), logged + 3);
    EXPECT_TRUE(logLines()[logged].contains(QLatin1String("Funcions_Manteniment_Thesaurus.ExecutarImportacio()")));
    EXPECT_EQ(thesaurus::ContarNumeroFiles(QStringLiteral("Missing")), 0);

    thesaurus::setConnOrigen(nullptr);
    EXPECT_FALSE(import(QStringLiteral("Lower"), id));
    EXPECT_EQ(snapshot(), before);
}

// Another program commits keywords of all five types in one transaction each time the import is
// about to read a type: what is imported of each commit is all of it or none of it.
TEST_F(ThesaurusImportTest, KeywordsCommittedWhileTheImportReadsAreImportedWholeCommitsOnly)
{
    const QString file = openSource(QStringLiteral("CREATE TABLE Kw (ca TEXT, es TEXT, en TEXT, type INTEGER);"
                                                   "INSERT INTO Kw VALUES ('riu', 'río', 'river', 1), "
                                                   "('mar', 'mar', 'sea', 3), ('fons', 'fondo', 'bottom', 5);"));
    const qint64 id = thesaurus::CrearCitacioThesaurus(QStringLiteral("Mentrestant"), QString(), QString());
    QList<int> committed;
    int tried = 0;
    setStatementObserver([&](const QString &statement) {
        if (!statement.contains(QLatin1String("FROM \"Kw\" WHERE")))
            return;
        const int batch = ++tried;
        QStringList rows;
        for (int type = 1; type <= 5; ++type)
            rows << QStringLiteral("('c%1-%2', 'c%1-%2', 'c%1-%2', %2)").arg(batch).arg(type);
        const QString insert = QStringLiteral("INSERT INTO Kw VALUES %1;").arg(rows.join(QStringLiteral(", ")));
        if (runInAnotherProcess(file, QStringLiteral("BEGIN IMMEDIATE; %1 COMMIT;").arg(insert)).isEmpty())
            committed << batch;
    });
    const bool done = import(QStringLiteral("Kw"), id);
    setStatementObserver({});
    ASSERT_TRUE(done);
    EXPECT_EQ(tried, 5) << "one commit tried before each type is read";
    const QStringList imported = keywords(id);
    for (const char *old : {"1:riu/río/river", "3:mar/mar/sea", "5:fons/fondo/bottom"})
        EXPECT_TRUE(imported.contains(QString::fromUtf8(old))) << old;
    for (const int batch : committed) {
        const QString mark = QStringLiteral("c%1-").arg(batch);
        const auto of
            = std::count_if(imported.cbegin(), imported.cend(), [&](const QString &row) { return row.contains(mark); });
        EXPECT_TRUE(of == 0 || of == 5) << "commit " << batch << ": " << of << " of its 5 keywords imported";
    }
}

// A source table of keywords of every type, as a script.
QString keywordTable(const QString &table, int rows)
{
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << QStringLiteral("('k%1', 'k%1', 'k%1', %2)").arg(i).arg(1 + i % 5);
    return QStringLiteral("CREATE TABLE %1 (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER); INSERT INTO %1 VALUES %2;")
        .arg(table, values.join(QStringLiteral(", ")));
}

// The owner of a source in WAL mode cuts its shared memory to nothing over and over while his own
// program keeps the source open, its keywords in its log: the program goes on, and the import either
// takes every keyword or is refused with the cause (the reader, which maps that memory, ended).
TEST_F(ThesaurusImportTest, ASharedMemoryCutByItsOwnerDuringTheImportStopsNothing)
{
    const QString file = path(QStringLiteral("logged.sqlite"));
    Database(file, Database::OpenMode::Create).execute(QStringLiteral("CREATE TABLE Other (X INTEGER)"));
    ShellHolding writer(file,
        QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; ")
            + keywordTable(QStringLiteral("Kw"), 2000));
    ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral("-shm")));
    FileCutter owner(QFile::encodeName(file + QStringLiteral("-shm")));
    for (int round = 0; round < 3; ++round) {
        const QString said = thesaurus::ConnectarBDDThesaurus(file);
        if (!said.isEmpty()) {
            EXPECT_TRUE(said == messageText("imp.lectorAcabat").arg(file)
                || said == messageText("imp.memoriaCompartidaMalmesa").arg(file, file + QStringLiteral("-shm")))
                << said.toStdString();
            continue;
        }
        const qint64 id
            = thesaurus::CrearCitacioThesaurus(QStringLiteral("Retallat %1").arg(round), QString(), QString());
        EXPECT_TRUE(import(QStringLiteral("Kw"), id));
        thesaurus::setConnOrigen(nullptr);
        EXPECT_EQ(keywords(id).size(), 2000);
    }
    EXPECT_GT(owner.stop(), 0) << "the owner cut the file during the imports";
}

// Another program keeps the source open in WAL mode and its last commits are only in its log: the
// import reads them all.
TEST_F(ThesaurusImportTest, KeywordsOnlyInTheLogOfASourceAnotherProgramWritesAreImportedWhole)
{
    const QString file = path(QStringLiteral("live.sqlite"));
    Database(file, Database::OpenMode::Create).execute(QStringLiteral("CREATE TABLE Other (X INTEGER)"));
    ShellHolding writer(file,
        QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; ")
            + keywordTable(QStringLiteral("Kw"), 500));
    ASSERT_GT(QFileInfo(file + QStringLiteral("-wal")).size(), 0);
    ASSERT_EQ(thesaurus::ConnectarBDDThesaurus(file), QString());
    const qint64 id = thesaurus::CrearCitacioThesaurus(QStringLiteral("Viu"), QString(), QString());
    EXPECT_TRUE(import(QStringLiteral("Kw"), id));
    thesaurus::setConnOrigen(nullptr);
    EXPECT_EQ(keywords(id).size(), 500);
}

// An import costs in proportion to what it imports: each keyword's duplicate check finds its texts
// without walking the keywords the thesaurus holds already. SQLite's own count of the rows and
// steps walked on the database, which no load of the machine moves: twice the keywords, at most
// twice the walk.
TEST_F(ThesaurusImportTest, AnImportWalksRowsInProportionToTheKeywordsItImports)
{
    openSource(keywordTable(QStringLiteral("Few"), 600) + keywordTable(QStringLiteral("Many"), 1200));
    const auto walked = [&](const QString &table) {
        const qint64 id = thesaurus::CrearCitacioThesaurus(table, QString(), QString());
        WalkedRows rows(db().path());
        EXPECT_TRUE(import(table, id));
        const qint64 total = rows.total();
        EXPECT_EQ(thesaurus::textDuplicats(), QString());
        return total;
    };
    const qint64 few = walked(QStringLiteral("Few"));
    const qint64 many = walked(QStringLiteral("Many"));
    EXPECT_GT(few, 600);
    EXPECT_LE(many, 2 * few) << "600 keywords walked " << few << " rows and steps, 1 200 walked " << many;
}

TEST_F(ThesaurusImportTest, SourceThatCannotBeOpenedGivesItsReasonCreatesNothingAndListsNoTable)
{
    QDir(m_folder.path()).mkpath(QStringLiteral("folder.sqlite"));
    writeFile(QStringLiteral("text.sqlite"), "These are not the bytes of a database file, whatever its name says.");
    openSource(QString::fromUtf8(kTables));
    for (const char *name : {"missing.sqlite", "folder.sqlite", "text.sqlite", ""}) {
        SCOPED_TRACE(name);
        const QString file = *name ? path(QString::fromUtf8(name)) : QString();
        const QStringList before = QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_FALSE(thesaurus::ConnectarBDDThesaurus(file).isEmpty());
        EXPECT_EQ(thesaurus::connOrigen(), nullptr);
        EXPECT_TRUE(listedTables().isEmpty());
        QStringList after = QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        after.removeAll(QStringLiteral("events.log"));
        QStringList expected = before;
        expected.removeAll(QStringLiteral("events.log"));
        EXPECT_EQ(after, expected);
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing.sqlite"))));
}

TEST_F(ThesaurusImportTest, ThesaurusCopyFillsEmptyTextsWithTheCatalanOneAndRecognisesEarlierCopies)
{
    // Another metadata database of the program as the source.
    const QString other = path(QStringLiteral("other.mdb"));
    buildDefaultDatabase(other);
    {
        Database source(other);
        source.executeScript(QStringLiteral(
            "INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES "
            "(900, 3, 4, 'estiu', '', NULL), (901, 3, 1, 'geografia', 'geografía', 'geography'),"
            "(902, 3, 4, 'hivern', 'invierno', 'winter'), (903, 4, 1, 'no', 'no', 'no'),"
            "(904, 9, 1, NULL, 'x', 'y');"));
    }
    ASSERT_EQ(thesaurus::ConnectarBDDThesaurus(other), QString());
    const qint64 id = thesaurus::CrearCitacioThesaurus(QStringLiteral("Altres"), QString(), QString());

    db().begin();
    EXPECT_TRUE(thesaurus::ExecutarImportacioTotsKW(3, id));
    db().commit();
    const QStringList copied {"1:geografia/geografía/geography", "4:estiu/estiu/estiu", "4:hivern/invierno/winter"};
    EXPECT_EQ(keywords(id), copied);
    EXPECT_EQ(thesaurus::textDuplicats(), QString());

    db().begin();
    EXPECT_TRUE(thesaurus::ExecutarImportacioTotsKW(3, id));
    db().commit();
    EXPECT_EQ(keywords(id), copied);
    EXPECT_EQ(thesaurus::textDuplicats(), heading() + QStringLiteral("   geografia\n   estiu\n   hivern\n"));

    const QString before = snapshot();
    db().begin();
    EXPECT_FALSE(thesaurus::ExecutarImportacioTotsKW(9, id));
    db().rollback();
    EXPECT_EQ(snapshot(), before);
}

// A copy's duplicates are found with the empty texts filled: against the thesaurus's keywords and
// against the keywords copied before, letter case ignored; a keyword held with an empty text is
// no copy of one filled.
TEST_F(ThesaurusImportTest, ThesaurusCopyFindsDuplicatesOfTheFilledTexts)
{
    const QString other = path(QStringLiteral("other.mdb"));
    buildDefaultDatabase(other);
    {
        Database source(other);
        source.executeScript(QStringLiteral(
            "INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES "
            "(900, 3, 4, 'Estiu', '', NULL), (901, 3, 1, 'mar', NULL, ''), (902, 3, 2, 'MAR', 'Mar', 'mar'),"
            "(903, 3, 1, 'neu', '', 'snow'), (904, 3, 1, 'pluja', '', 'rain');"));
    }
    ASSERT_EQ(thesaurus::ConnectarBDDThesaurus(other), QString());
    const qint64 id = thesaurus::CrearCitacioThesaurus(QStringLiteral("Temps"), QString(), QString());
    for (const char *held : {"'ESTIU', 'estiu', 'Estiu'", "'neu', 'NEU', 'Snow'", "'pluja', '', 'rain'"})
        db().execute(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, "
                                    "KEYWORD_EN) VALUES ((SELECT MAX(ID) + 1 FROM KEYWORDLIST), ?, 3, %1)")
                         .arg(QString::fromUtf8(held)),
            {id});

    db().begin();
    EXPECT_TRUE(thesaurus::ExecutarImportacioTotsKW(3, id));
    db().commit();
    EXPECT_EQ(keywords(id),
        (QStringList {
            "3:ESTIU/estiu/Estiu", "3:neu/NEU/Snow", "3:pluja//rain", "1:mar/mar/mar", "1:pluja/pluja/rain"}));
    EXPECT_EQ(thesaurus::textDuplicats(), heading() + QStringLiteral("   neu\n   MAR\n   Estiu\n"));
}

// A database that can only be read is no failure of the copy's own: its refusal reaches the
// import's guard, which tells it in words.
TEST_F(ThesaurusImportTest, ThesaurusCopyOnAReadOnlyDatabasePassesTheRefusalOn)
{
    const QString other = path(QStringLiteral("other.mdb"));
    buildDefaultDatabase(other);
    {
        Database source(other);
        source.execute(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, "
                                      "KEYWORD_EN) VALUES (901, 3, 1, 'geografia', 'geografía', 'geography')"));
    }
    ASSERT_EQ(thesaurus::ConnectarBDDThesaurus(other), QString());
    const qint64 id = thesaurus::CrearCitacioThesaurus(QStringLiteral("Altres"), QString(), QString());
    const std::shared_ptr<Database> writable = m_globals->conn;
    m_globals->conn = std::make_shared<Database>(writable->path(), Database::OpenMode::ReadOnly);
    try {
        thesaurus::ExecutarImportacioTotsKW(3, id);
        ADD_FAILURE() << "a read-only database answered as a failed copy";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.number(), platform::ErrorNumber::DatabaseReadOnly) << e.description().toStdString();
    }
    m_globals->conn = writable;
    EXPECT_EQ(keywords(id), QStringList());
}

TEST_F(ThesaurusImportTest, ImportsWorkOnASecondaryConnection)
{
    m_globals->connexioSecundaria = true;
    openSource(QString::fromUtf8(kTables));
    db().begin();
    const qint64 id = thesaurus::CrearCitacioThesaurus(QStringLiteral("Secundari"), QString(), QString());
    EXPECT_TRUE(thesaurus::ExecutarImportacio(QStringLiteral("Lower"), id));
    db().commit();
    EXPECT_EQ(keywords(id).size(), 3);
}

} // namespace
} // namespace kelmo::test
