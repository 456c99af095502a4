/*
 * Gives tests a folder and settings of their own, databases built and filled in bulk, and measures
 * of what SQLite does for the program. The fixture resets process-wide state around each test. The
 * fill functions read the present highest or lowest keys first, then insert generated rows beside
 * the stored ones. StatementTrace and WalkedRows find the program's connection through
 * programHandle and register themselves as its trace callback, so the two cannot work on one
 * connection at the same time, and the connection must stay open until they are destroyed.
 */
#include "TestSupport.h"

#include "PlainSqlite.h"
#include "SchemaHeldKeys.h"
#include "StatementTrace.h"
#include "core/LanguageTexts.h"
#include "core/RvCustomizer.h"
#include "core/RvLog.h"
#include "platform/Database.h"
#include "platform/HeldFiles.h"
#include "platform/SecretStore.h"
#include "platform/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <algorithm>
#include <dlfcn.h>
#include <sqlite3.h>
#include <stdexcept>

namespace kelmo::test {

void ProgramFolderTest::SetUp()
{
    // A fatal failure here leaves SetUp at once, before the environment or the settings folder
    // point to an unusable place.
    ASSERT_TRUE(m_folder.isValid());
    qputenv("KELMO_HOME", m_folder.path().toUtf8());
    QDir(m_folder.path()).mkpath(QStringLiteral("settings"));
    platform::UserSettings::setFolder(path(QStringLiteral("settings")));
    m_dialogs = &platform::installScriptedDialogs();
    // No test reaches the desktop's secret store.
    m_secrets = &platform::installMemorySecretStore();
    // These accessors hand out state that outlives a test, so what an earlier test loaded or
    // switched on must be put back before the next begins.
    textosIdioma().clear();
    mostrarErrors() = false;
    // The settings store keeps what it read in memory; a test reads only its own folder's file.
    configuracio() = RvCustomizer();
}

void ProgramFolderTest::TearDown()
{
    qunsetenv("KELMO_HOME");
    textosIdioma().clear();
    configuracio() = RvCustomizer();
}

QString ProgramFolderTest::path(const QString &relative) const
{
    return m_folder.filePath(relative);
}

// Missing parent folders are made first. A failed open ends this function but not the calling
// test, which goes on unless it checks for fatal failures.
void ProgramFolderTest::writeFile(const QString &relative, const QByteArray &content) const
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened gives empty bytes, just as an empty file does.
QByteArray ProgramFolderTest::readFile(const QString &relative) const
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The program's own connection is used just to list tables and columns and write the script; its
// block ends before the shell opens the file.
QString plainSqliteProblems(const QString &path)
{
    QString script = QStringLiteral(".bail on\nPRAGMA integrity_check;\n");
    {
        platform::Database db(path);
        QStringList tables;
        platform::Cursor names = db.query(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
        while (names.next())
            tables << names.value(0).toString();
        for (const QString &table : tables) {
            platform::Cursor columns = db.query(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
            while (columns.next()) {
                // The declared type need only contain TEXT in any case, so text and TEXT(50) both
                // count. Table T with column N adds a count over N sorted by N.
                if (columns.value(1).toString().contains(QLatin1String("TEXT"), Qt::CaseInsensitive))
                    script += QStringLiteral("SELECT COUNT(*) FROM (SELECT \"%2\" FROM \"%1\" ORDER BY \"%2\");\n")
                                  .arg(table, columns.value(0).toString());
            }
        }
    }
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {path});
    if (!shell.waitForStarted())
        return QStringLiteral("the sqlite3 shell does not start");
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(60000);
    const QString out = QString::fromUtf8(shell.readAllStandardOutput());
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    // A sound file makes integrity_check print ok as the first line, with the counts of the sorted
    // columns after it. Error output is preferred as the answer; otherwise the first 500
    // characters of the output are returned.
    if (shell.exitCode() != 0 || !err.isEmpty() || !out.startsWith(QLatin1String("ok\n")))
        return err.isEmpty() ? out.left(500) : err;
    return {};
}

// Each row becomes one text: prefix A with the values 1 and x gives A|1|x. A bar inside a value is
// not escaped, so different rows can give the same text.
QStringList rowsOf(platform::Database &db, const QString &sql, const QString &prefix)
{
    QStringList rows;
    platform::Cursor cursor = db.query(sql);
    while (cursor.next()) {
        QStringList values;
        if (!prefix.isEmpty())
            values << prefix;
        for (int i = 0; i < cursor.columnCount(); ++i)
            values << cursor.value(i).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

bool underAddressSanitizer()
{
    // The sanitizer's runtime exports this symbol, so finding it in the running process needs no
    // compile-time flag.
    return dlsym(RTLD_DEFAULT, "__asan_init") != nullptr;
}

void buildDefaultDatabase(const QString &path)
{
    // In the order of db/CMakeLists.txt: the core schema, each area's schema, the seed rows.
    QStringList scripts {QStringLiteral(KELMO_SOURCE_DIR "/db/schema.sql")};
    for (const char *folder : {KELMO_SOURCE_DIR "/db/schema", KELMO_SOURCE_DIR "/db/seed"}) {
        const QDir dir(QString::fromUtf8(folder));
        // The sort by name fixes the order within a folder: a script that builds on another needs
        // the later name.
        for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
            scripts << dir.filePath(name);
    }
    platform::Database::createFromScripts(path, scripts);
}

QStringList dropKeyIndexes(const QString &file)
{
    platform::Database db(file);
    // The underscore is escaped because LIKE takes a bare one for any character, and GRID would
    // then match. The names are read to the end before the first drop, since SQLite refuses to
    // drop an index while a query is still reading.
    const QStringList names = rowsOf(db,
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND (name LIKE '%\\_ID' ESCAPE '\\' "
                       "OR name = 'TEXTIDIOMES_OWNER_KEY') ORDER BY name"));
    for (const QString &name : names)
        db.execute(QStringLiteral("DROP INDEX %1").arg(name));
    // Adds the citations 1001 to 3000, so those IDs must be free. VACUUM then rewrites the file;
    // it cannot run inside a transaction, so none is opened here.
    db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                              "INSERT INTO CI_CITATION (ID, TITLE) SELECT 1000 + i, 'c' FROM n"));
    db.execute(QStringLiteral("VACUUM"));
    return names;
}

// Puts count rows into each table named by the held keys, with values made from the column's name
// and type. With count 1000 and no stored metaset below 100000, the metaset identifiers run from
// 99000 to 99999. The count must be at least 1.
void fillHeldIdentifiers(platform::Database &db, int count)
{
    QSet<QString> tables;
    QSet<QString> keyed;
    for (const HeldKey &held : kSchemaHeldKeys) {
        // LANGUAGE is not added as a keyed table; LANGUAGE_ID columns get the value 1 below.
        if (qstrcmp(held.keyedTable, "LANGUAGE") != 0) {
            tables << QString::fromLatin1(held.keyedTable);
            keyed << QString::fromLatin1(held.keyedTable);
        }
        tables << QString::fromLatin1(held.table);
    }
    QSet<QString> codes;
    for (const UnkeyedColumn &column : kSchemaUnkeyedColumns)
        codes << QString::fromLatin1(column.table) + QLatin1Char('.') + QString::fromLatin1(column.column);
    // Below this installation's range (and any stored), so that the metasets made later go above them.
    const qint64 firstMetaset
        = std::min<qint64>(100000,
              db.scalar(QStringLiteral("SELECT COALESCE(MIN(FILEIDENTIFIER), 100000) FROM MD_METADATA")).toLongLong())
        - count;
    // Rises by 100 for each stored metaset: 50 of them give 1005000. It is read before any insert,
    // so all tables of one call share the same start.
    const qint64 firstIdentifier
        = 1000000 + db.scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toLongLong() * 100;
    platform::Transaction transaction(db);
    for (const QString &table : std::as_const(tables)) {
        QStringList columns;
        QStringList values;
        platform::Cursor info
            = db.query(QStringLiteral("SELECT name, upper(type), pk FROM pragma_table_info(?)"), {table});
        // The order of the tests matters: a primary key or a code column may also be INTEGER, and
        // must be caught before the general rule. The column is already in the list when its range
        // is worked out, so with count 1000 and a start of 1000000 the third column gets 1003000
        // to 1003999.
        while (info.next()) {
            const QString column = info.value(0).toString();
            const QString type = info.value(1).toString();
            columns << platform::Database::quotedName(column);
            // ORIGEN marks a citation as a thesaurus: these are metasets' citations.
            if ((info.value(2).toInt() == 1 && table != QLatin1String("MD_METADATA"))
                || column == QLatin1String("ORIGEN"))
                values << QStringLiteral("NULL");
            else if (column.endsWith(QLatin1String("FILEIDENTIFIER")))
                values << QStringLiteral("%1 + i").arg(firstMetaset);
            else if (codes.contains(table + QLatin1Char('.') + column) || column == QLatin1String("LANGUAGE_ID"))
                values << QStringLiteral("1");
            else if (type == QLatin1String("INTEGER"))
                // Each column its own range, so that no link row points to its own row.
                values << QStringLiteral("%1 + i").arg(firstIdentifier + qint64(columns.size()) * count);
            else if (type == QLatin1String("REAL"))
                values << QStringLiteral("0.5");
            else
                values << QStringLiteral("'%1 ' || i").arg(column);
        }
        // The recursion starts at 0 and stops at count - 1, which makes exactly count rows.
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                  "INSERT INTO %1 (%2) SELECT %3 FROM n")
                       .arg(platform::Database::quotedName(table), columns.join(QStringLiteral(", ")),
                           values.join(QStringLiteral(", "))),
            {count - 1});
        // Keyed tables also get one text for every ten rows: count 1000 gives 100 texts, with
        // owner keys going up by ten from firstIdentifier.
        if (keyed.contains(table))
            db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                      "INSERT INTO TEXTIDIOMES (TAULA, COLUMNA, TAULA_PK, \"LANGUAGE\", TXT) "
                                      "SELECT ?, 'FILLED', ? + i * 10, 'en', 'Text ' || i FROM n"),
                {count / 10 - 1, table, firstIdentifier});
    }
    transaction.commit();
}

void fillSharingMetasets(platform::Database &db, int count)
{
    // These maxima mark the border between stored and filled rows, so they must be read before the
    // fill.
    const qint64 storedLinks = db.scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM ROLEREL")).toLongLong();
    const qint64 storedSheets = db.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM MD_FULL")).toLongLong();
    // This commits a transaction of its own, so the filled rows stay even if a later step here
    // fails.
    fillHeldIdentifiers(db, count);
    platform::Transaction transaction(db);
    // Filled links take over the stored links' parties in turn: with 3 stored links numbered 0 to
    // 2, the filled link of rowid 10 takes number 1. With none stored there is nothing to share,
    // and the remainder would have a zero divisor. This must come before the stored rowids move,
    // as it tells the two kinds apart by rowid.
    if (storedLinks > 0)
        db.execute(QStringLiteral("WITH stored AS MATERIALIZED (SELECT ROW_NUMBER() OVER (ORDER BY rowid) - 1 AS n, "
                                  "RESPARTY_ID FROM ROLEREL WHERE rowid <= ?) "
                                  "UPDATE ROLEREL SET RESPARTY_ID = (SELECT RESPARTY_ID FROM stored "
                                  "WHERE n = ROLEREL.rowid % (SELECT COUNT(*) FROM stored)) WHERE rowid > ?"),
            {storedLinks, storedLinks});
    // The links stored before come after those filled, as the links of the metasets stored last do.
    db.execute(QStringLiteral("UPDATE ROLEREL SET rowid = rowid + (SELECT MAX(rowid) FROM ROLEREL) WHERE rowid <= ?"),
        {storedLinks});
    db.execute(QStringLiteral("INSERT INTO TEXTIDIOMES (TAULA, COLUMNA, TAULA_PK, \"LANGUAGE\", TXT) "
                              "SELECT 'MD_FULL', 'DESCRIPCIO', ID, 'en', 'Sheet ' || ID FROM MD_FULL WHERE ID > ?"),
        {storedSheets});
    transaction.commit();
}

// The handle is borrowed: the connection still owns it, and callers must not close it. The first
// open connection that matches is returned.
sqlite3 *programHandle(const QString &file)
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!name.startsWith(QLatin1String("kelmo-db-")) || !db.isOpen())
            continue;
        // Known by the file SQLite opened, whatever name the connection was given.
        sqlite3 *const handle = *static_cast<sqlite3 *const *>(db.driver()->handle().constData());
        if (platform::isSameFile(QString::fromUtf8(sqlite3_db_filename(handle, "main")), file))
            return handle;
    }
    throw std::runtime_error("the program has no connection to the file");
}

namespace {

int caught(unsigned, void *context, void *statement, void *text)
{
    // SQLite also calls this when a trigger starts, with a comment in place of the statement's
    // text; skipping it keeps the outer statement from being listed again.
    if (text && qstrncmp(static_cast<const char *>(text), "--", 2) == 0)
        return 0;
    if (char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement))) {
        static_cast<StatementTrace *>(context)->statements << QString::fromUtf8(sql);
        sqlite3_free(sql);
    }
    return 0;
}

} // namespace

StatementTrace::StatementTrace(const QString &file)
    : m_handle(programHandle(file))
{
    // SQLite keeps the address of this object, which is why it must not be copied or moved.
    sqlite3_trace_v2(static_cast<sqlite3 *>(m_handle), SQLITE_TRACE_STMT, &caught, this);
}

StatementTrace::~StatementTrace()
{
    sqlite3_trace_v2(static_cast<sqlite3 *>(m_handle), 0, nullptr, nullptr);
}

namespace {

// Adds two counters of different kinds, so the result is a measure of work to compare between
// runs, not a number of rows.
qint64 walkedBy(sqlite3_stmt *statement)
{
    // Read and reset, so that each run counts once.
    return qint64(sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1))
        + sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_VM_STEP, 1);
}

int runEnded(unsigned type, void *context, void *statement, void *)
{
    if (type == SQLITE_TRACE_PROFILE)
        static_cast<WalkedRows *>(context)->ended(statement);
    return 0;
}

} // namespace

WalkedRows::WalkedRows(const QString &file)
    : m_handle(programHandle(file))
{
    auto *handle = static_cast<sqlite3 *>(m_handle);
    // Statements prepared earlier may carry steps from before the count; reading them here sets
    // them to zero, and the result is dropped on purpose.
    for (sqlite3_stmt *statement = sqlite3_next_stmt(handle, nullptr); statement;
         statement = sqlite3_next_stmt(handle, statement))
        walkedBy(statement);
    sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, &runEnded, this);
}

WalkedRows::~WalkedRows()
{
    sqlite3_trace_v2(static_cast<sqlite3 *>(m_handle), 0, nullptr, nullptr);
}

void WalkedRows::ended(void *statement)
{
    m_total += walkedBy(static_cast<sqlite3_stmt *>(statement));
}

qint64 WalkedRows::total()
{
    auto *handle = static_cast<sqlite3 *>(m_handle);
    // Statements still open have not reached ended with their latest steps, so they are read here.
    // Each read resets the counters: if a run of 1000 steps is read at 300, its end adds the other
    // 700.
    for (sqlite3_stmt *statement = sqlite3_next_stmt(handle, nullptr); statement;
         statement = sqlite3_next_stmt(handle, statement))
        m_total += walkedBy(statement);
    return m_total;
}

} // namespace kelmo::test
