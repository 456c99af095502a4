// How fast a whole metaset is saved (new, and again after an edit), and the metaset list and its
// searches and a large thesaurus are read, each against bare SQLite (or Qt SQL) doing the same work,
// the two measured by turns, each side in its own steady state (ByTurns in BenchSupport.h).
// A new metaset's save is compared with the same rows inserted with statements prepared beforehand,
// in one transaction, into a copy of the database of their own (a connection would otherwise read
// its pages again after every write of the other), their values encoded beforehand and bound
// straight through the SQLite library; each side is undone by the same deletes on its own
// connection. The other figures are measured against the very statements the program ran, caught
// on its connection with their values, prepared beforehand and run again through the SQLite library
// alone (reading every column of every row). The ratios are printed at the end.

#include "BenchSupport.h"
#include "core/RootGlobals.h"
#include "core/RvCustomizer.h"
#include "model/citation/MD_Keyword_Citation.h"
#include "model/citation/isoKeywordCollection.h"
#include "model/record/LargeMetaset.h"
#include "model/record/MD_Identification.h"
#include "model/record/iso19115.h"
#include "model/record/isoDatasetSummaryCollection.h"
#include "platform/Database.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <sqlite3.h>
#include <stdexcept>

using namespace kelmo;
using namespace kelmo::bench;

namespace {

// A connection of the program's driver (Qt SQL over SQLite) with the program's comparison.
QSqlDatabase openQtConnection(const QString &file, const QString &name = QStringLiteral("bench-prepared"))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    if (!db.open())
        throw std::runtime_error("cannot open the database");
    const QVariant handle = db.driver()->handle();
    platform::Database::registerFunctions(*static_cast<sqlite3 *const *>(handle.constData()));
    return db;
}

// The rows one save of the large metaset inserts into one table.
struct InsertedRows {
    QString table;
    qint64 lastRowBefore = 0;
    QList<QVariantList> rows;
    std::vector<std::vector<EncodedValue>> encodedRows;
    sqlite3_stmt *insert = nullptr;
    std::shared_ptr<QSqlQuery> qtInsert;
};

struct SaveBench {
    iso19115 root;
    MetadataPtr record;
    QList<InsertedRows> inserted;
    QStringList statements; // what one save ran
    Replay replay;
    std::unique_ptr<RawDatabase> raw;
    QSqlDatabase qt;
    int rowCount = 0;

    platform::Database &db() { return *root.globals->conn; }

    // The program saves into file; the baselines work on baselineFile, a copy of it as it is before the
    // save (the thesaurus entries and directory parties of the metaset stored).
    void setUp(const QString &file, const QString &baselineFile)
    {
        m_file = file;
        configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), file);
        root.globals->Inicialitzar(100000);
        setObjecteArrelGlobals(root.globals);
        root.globals->idiomaDelMetaset = root.globals->languageCode->getbyId(1);
        record = test::LargeMetasetBuilder(root.globals).build();
        root.dataset = record;
        QFile::remove(baselineFile);
        if (!QFile::copy(file, baselineFile))
            throw std::runtime_error("cannot copy the database");
        captureRows();
        raw = std::make_unique<RawDatabase>(baselineFile);
        qt = openQtConnection(baselineFile);
        for (InsertedRows &table : inserted) {
            for (const QVariantList &values : std::as_const(table.rows)) {
                std::vector<EncodedValue> row;
                for (const QVariant &value : values)
                    row.push_back(encoded(value));
                table.encodedRows.push_back(std::move(row));
            }
            const int columns = int(table.rows.first().size());
            QStringList marks;
            for (int i = 0; i < columns; ++i)
                marks << QStringLiteral("?");
            const QString insert
                = QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table.table, marks.join(QLatin1Char(',')));
            table.insert = raw->prepare(insert);
            table.qtInsert = std::make_shared<QSqlQuery>(qt);
            if (!table.qtInsert->prepare(insert))
                throw std::runtime_error("cannot prepare an insert");
        }
        replay.prepare(*raw, statements);
    }

    // Saves once, keeps what the save inserted, and deletes it again.
    void captureRows()
    {
        QStringList tables;
        platform::Cursor names = db().query(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
        while (names.next())
            tables << names.value(0).toString();
        QMap<QString, qint64> before;
        for (const QString &table : tables)
            before[table]
                = db().scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM \"%1\"").arg(table)).toLongLong();
        {
            StatementTrace trace(m_file);
            root.GravarMetaset(0);
            statements = trace.statements;
        }
        for (const QString &table : tables) {
            InsertedRows rows;
            rows.table = table;
            rows.lastRowBefore = before[table];
            platform::Cursor row = db().query(
                QStringLiteral("SELECT * FROM \"%1\" WHERE rowid > ? ORDER BY rowid").arg(table), {before[table]});
            while (row.next()) {
                QVariantList values;
                for (int i = 0; i < row.columnCount(); ++i)
                    values << row.value(i);
                rows.rows << values;
            }
            rowCount += int(rows.rows.size());
            if (!rows.rows.isEmpty())
                inserted << rows;
        }
        deleteSaved();
    }

    void insertPrepared()
    {
        raw->exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (const InsertedRows &table : std::as_const(inserted)) {
            for (const std::vector<EncodedValue> &values : table.encodedRows) {
                for (std::size_t i = 0; i < values.size(); ++i) {
                    if (bindEncoded(table.insert, int(i) + 1, values[i]) != SQLITE_OK)
                        throw std::runtime_error("bind failed");
                }
                if (sqlite3_step(table.insert) != SQLITE_DONE)
                    throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(table.insert)));
                sqlite3_reset(table.insert);
            }
        }
        raw->exec(QStringLiteral("COMMIT"));
    }

    void insertPreparedQt()
    {
        QSqlQuery(qt).exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (const InsertedRows &table : std::as_const(inserted)) {
            for (const QVariantList &values : table.rows) {
                for (int i = 0; i < values.size(); ++i)
                    table.qtInsert->bindValue(i, values[i]);
                if (!table.qtInsert->exec())
                    throw std::runtime_error(table.qtInsert->lastError().text().toStdString());
            }
        }
        QSqlQuery(qt).exec(QStringLiteral("COMMIT"));
    }

    QString m_file;

    // Deletes the rows a save inserted, on the connection given: each side's own, so that each
    // side is undone by the same statements and its connection keeps its pages.
    void deleteInserted(sqlite3 *handle) const
    {
        execute(handle, QStringLiteral("BEGIN IMMEDIATE"));
        for (const InsertedRows &table : std::as_const(inserted))
            execute(handle,
                QStringLiteral("DELETE FROM \"%1\" WHERE rowid > %2").arg(table.table).arg(table.lastRowBefore));
        execute(handle, QStringLiteral("COMMIT"));
    }

    // Undoes the model's save, so that the next save is a new one again.
    void deleteSaved()
    {
        deleteInserted(programHandle(m_file));
        record->fileIdentifier = 0;
    }

    void deletePrepared() const { deleteInserted(raw->handle()); }
    void deletePreparedQt() const { deleteInserted(*static_cast<sqlite3 *const *>(qt.driver()->handle().constData())); }
};

SaveBench *saveBench = nullptr;

// The model's save, and what undoes it.
Side savedByTheModel()
{
    return {[] { saveBench->root.GravarMetaset(0); }, [] { saveBench->deleteSaved(); }};
}

// The tables of a database as it was before some statements ran, put back on any connection to a
// copy of it: every row of each table the statements write, deleted and inserted again in one
// transaction, the same work on every connection.
class TableSnapshot {
public:
    TableSnapshot(const QString &file, const QStringList &statements)
    {
        static const QRegularExpression written(
            QStringLiteral("^\\s*(?:INSERT\\s+INTO|DELETE\\s+FROM|UPDATE)\\s+[\"\\[]?(\\w+)"),
            QRegularExpression::CaseInsensitiveOption);
        QStringList tables;
        for (const QString &sql : statements) {
            const QRegularExpressionMatch match = written.match(sql);
            if (match.hasMatch() && !tables.contains(match.captured(1), Qt::CaseInsensitive))
                tables << match.captured(1);
        }
        RawDatabase raw(file);
        for (const QString &name : std::as_const(tables)) {
            Table table;
            table.name = name;
            sqlite3_stmt *read = raw.prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name));
            while (sqlite3_step(read) == SQLITE_ROW) {
                std::vector<EncodedValue> row;
                for (int i = 0; i < sqlite3_column_count(read); ++i) {
                    EncodedValue value;
                    value.type = sqlite3_column_type(read, i);
                    if (value.type == SQLITE_INTEGER)
                        value.integer = sqlite3_column_int64(read, i);
                    else if (value.type == SQLITE_FLOAT)
                        value.real = sqlite3_column_double(read, i);
                    else if (value.type != SQLITE_NULL)
                        value.bytes = QByteArray(
                            static_cast<const char *>(sqlite3_column_blob(read, i)), sqlite3_column_bytes(read, i));
                    row.push_back(std::move(value));
                }
                table.rows.push_back(std::move(row));
            }
            table.columns = sqlite3_column_count(read);
            sqlite3_finalize(read);
            m_tables.push_back(std::move(table));
        }
    }
    ~TableSnapshot()
    {
        for (auto &[handle, inserts] : m_inserts) {
            for (sqlite3_stmt *insert : inserts)
                sqlite3_finalize(insert);
        }
    }
    TableSnapshot(const TableSnapshot &) = delete;
    TableSnapshot &operator=(const TableSnapshot &) = delete;

    void restore(sqlite3 *handle)
    {
        std::vector<sqlite3_stmt *> &inserts = m_inserts[handle];
        execute(handle, QStringLiteral("BEGIN IMMEDIATE"));
        for (std::size_t t = 0; t < m_tables.size(); ++t) {
            const Table &table = m_tables[t];
            execute(handle, QStringLiteral("DELETE FROM \"%1\"").arg(table.name));
            if (inserts.size() <= t) {
                QStringList marks;
                for (int i = 0; i < table.columns; ++i)
                    marks << QStringLiteral("?");
                const QByteArray sql = QStringLiteral("INSERT INTO \"%1\" VALUES (%2)")
                                           .arg(table.name, marks.join(QLatin1Char(',')))
                                           .toUtf8();
                sqlite3_stmt *insert = nullptr;
                if (sqlite3_prepare_v2(handle, sql.constData(), -1, &insert, nullptr) != SQLITE_OK)
                    throw std::runtime_error(sqlite3_errmsg(handle));
                inserts.push_back(insert);
            }
            for (const std::vector<EncodedValue> &row : table.rows) {
                for (std::size_t i = 0; i < row.size(); ++i)
                    bindEncoded(inserts[t], int(i) + 1, row[i]);
                if (sqlite3_step(inserts[t]) != SQLITE_DONE)
                    throw std::runtime_error(sqlite3_errmsg(handle));
                sqlite3_reset(inserts[t]);
            }
        }
        execute(handle, QStringLiteral("COMMIT"));
    }

    // The statements this snapshot keeps on a connection, finalized before it closes.
    void forget(sqlite3 *handle)
    {
        for (sqlite3_stmt *insert : m_inserts[handle])
            sqlite3_finalize(insert);
        m_inserts.erase(handle);
    }

private:
    struct Table {
        QString name;
        int columns = 0;
        std::vector<std::vector<EncodedValue>> rows;
    };
    std::vector<Table> m_tables;
    std::map<sqlite3 *, std::vector<sqlite3_stmt *>> m_inserts;
};

// The large metaset stored, read back as the editor reads it, and saved again after an edit; its
// baseline runs the statements of one such save again on a copy of the database as it was before.
// Each side is undone by putting the tables the save writes back as they were, on its own
// connection.
struct ResaveBench {
    iso19115 root;
    MetadataPtr record;
    QStringList statements;
    QString file;
    QString work;
    std::unique_ptr<RawDatabase> raw;
    Replay replay;
    std::unique_ptr<TableSnapshot> before;
    int edits = 0;

    void setUp(const GlobalsPtr &main, const QString &resaveFile)
    {
        file = resaveFile;
        root.globals = main->Clone(std::make_shared<platform::Database>(file));
        root.dataset = test::LargeMetasetBuilder(root.globals).build();
        root.GravarMetaset(0);
        const qint64 fid = root.dataset->fileIdentifier;
        record = std::make_shared<md_metadata>();
        record->Inicialitzar(root.globals);
        record->Load(fid, 0, true);
        root.dataset = record;
        work = file + QStringLiteral(".work");
        QFile::remove(work);
        QFile::copy(file, work);
        {
            StatementTrace trace(file);
            edit();
            root.GravarMetaset(fid);
            statements = trace.statements;
        }
        before = std::make_unique<TableSnapshot>(work, statements);
        raw = std::make_unique<RawDatabase>(work);
        replay.prepare(*raw, statements);
        restoreTheModel();
    }

    ~ResaveBench()
    {
        if (before) {
            before->forget(programHandle(file));
            before->forget(raw->handle());
        }
    }

    void edit()
    {
        record->identificationInfo->Item(1)->citation->title->setTXT(QStringLiteral("Editat %1").arg(++edits));
    }

    void restoreTheModel() { before->restore(programHandle(file)); }
    void restoreTheBaseline() { before->restore(raw->handle()); }
};

ResaveBench *resaveBench = nullptr;

const int kManyMetasets = sized(100000, 200);

// The largest rowid of every table of the database of a connection.
QMap<QString, qint64> lastRows(platform::Database &db)
{
    QMap<QString, qint64> last;
    for (const QString &table : db.tables())
        last[table] = db.scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM \"%1\"").arg(table)).toLongLong();
    return last;
}

// A database of the large metaset alone, or with 100 000 metasets more (test::fillHeldIdentifiers), on
// which New, Duplicate and the save of the large metaset run: what each costs must not grow with
// the database. Each job is undone by deleting the rows it added.
struct SizedDatabase {
    iso19115 root;
    QString file;
    qint64 stored = 0; // the large metaset as stored, which Duplicate copies
    MetadataPtr large; // the large metaset again, saved as a new one
    QMap<QString, qint64> last;

    void setUp(const GlobalsPtr &main, const QString &path, int metasets)
    {
        file = path;
        if (metasets > 0) {
            platform::Database db(file);
            test::fillHeldIdentifiers(db, metasets);
        }
        root.globals = main->Clone(std::make_shared<platform::Database>(file));
        use();
        root.dataset = test::LargeMetasetBuilder(root.globals).build();
        root.GravarMetaset(0);
        stored = root.dataset->fileIdentifier;
        large = test::LargeMetasetBuilder(root.globals).build();
        last = lastRows(*root.globals->conn);
    }

    // The root object works on this database's globals.
    void use() { setObjecteArrelGlobals(root.globals); }

    // New: a metaset made as the New command makes it, its title and abstract given, stored.
    void newMetaset()
    {
        use();
        auto record = std::make_shared<md_metadata>();
        record->Inicialitzar(root.globals);
        record->language = root.globals->languageCode->getbyId(1);
        record->hierarchyLevel = root.globals->scopeCode->getbyId(md_metadata::DatasetLevel);
        auto identification = std::make_shared<MD_Identification>();
        record->identificationInfo->Add(identification);
        identification->citation->title->setTXT(QStringLiteral("Metaset nou"), QStringLiteral("ca"));
        identification->Abstract->setTXT(QStringLiteral("Resum del metaset nou"), QStringLiteral("ca"));
        root.dataset = record;
        root.GravarMetaset(0);
    }

    void duplicate()
    {
        use();
        root.CopiarMetaset(stored, false);
    }

    void saveLarge()
    {
        use();
        root.dataset = large;
        root.GravarMetaset(0);
    }

    void undo()
    {
        sqlite3 *handle = programHandle(file);
        execute(handle, QStringLiteral("BEGIN IMMEDIATE"));
        for (auto table = last.cbegin(); table != last.cend(); ++table)
            execute(handle, QStringLiteral("DELETE FROM \"%1\" WHERE rowid > %2").arg(table.key()).arg(*table));
        execute(handle, QStringLiteral("COMMIT"));
        large->fileIdentifier = 0;
    }
};

// A search that finds a few metasets, and one that finds most of them.
const QString kKeyword = QStringLiteral("palabra 1234");
const QString kKeywordBroad = QStringLiteral("palabra 1");
const QString kSheet = QStringLiteral("de la sèrie 54320");
const QString kSheetBroad = QStringLiteral("sèrie 5");
constexpr qint64 kParty = 7;

// One way of reading the metaset list, through the collection and as the plain query.
struct Search {
    const char *name;
    std::function<void(isoDatasetSummaryCollection &)> load;
};

struct SummaryBench {
    GlobalsPtr globals;
    std::unique_ptr<RawDatabase> raw;
    std::map<std::string, std::unique_ptr<Replay>> bare;
    std::map<std::string, int> statements;

    void setUp(const GlobalsPtr &main, const QString &file, const QList<Search> &searches);
};

SummaryBench *summaryBench = nullptr;

// The baseline of each way of reading the list: the statements the program ran for it.
void SummaryBench::setUp(const GlobalsPtr &main, const QString &file, const QList<Search> &searches)
{
    fillSummaryDatabase(file);
    globals = main->Clone(std::make_shared<platform::Database>(file));
    raw = std::make_unique<RawDatabase>(file);
    summaryBench = this;
    for (const Search &search : searches) {
        isoDatasetSummaryCollection list;
        list.Inicialitzar(globals);
        QStringList caught;
        {
            StatementTrace trace(file);
            search.load(list);
            caught = trace.statements;
        }
        auto replay = std::make_unique<Replay>();
        replay->prepare(*raw, caught);
        statements[search.name] = replay->size();
        bare[search.name] = std::move(replay);
    }
}

QList<Search> searches()
{
    return {
        {"all", [](isoDatasetSummaryCollection &list) { list.Load(*summaryBench->globals->conn); }},
        {"keyword", [](isoDatasetSummaryCollection &list) { list.LoadFiltreKeyword(kKeyword); }},
        {"keyword, most metasets", [](isoDatasetSummaryCollection &list) { list.LoadFiltreKeyword(kKeywordBroad); }},
        {"contact", [](isoDatasetSummaryCollection &list) { list.LoadFiltreResponsibleParty(kParty); }},
        {"sheet title", [](isoDatasetSummaryCollection &list) { list.LoadFiltreTitolFull(kSheet); }},
        {"sheet title, many series", [](isoDatasetSummaryCollection &list) { list.LoadFiltreTitolFull(kSheetBroad); }},
    };
}

// The list read by the program, into a list it keeps, as the main window keeps its own.
Side summariesThroughTheModel(const Search &search)
{
    auto list = std::make_shared<isoDatasetSummaryCollection>();
    list->Inicialitzar(summaryBench->globals);
    return {[list, &search] { search.load(*list); }, {}};
}

Side summariesBare(const Search &search)
{
    return {[&search] { benchmark::DoNotOptimize(summaryBench->bare.at(search.name)->run()); }, {}};
}

const int kLargeThesaurus = sized(40000, 500);
constexpr qint64 kLargeThesaurusCitation = 9;
constexpr qint16 kThesaurusType = 5;
const QString kThesaurusQuery = QStringLiteral("SELECT ID, KEYWORD, KEYWORD_SP, KEYWORD_EN, CITATION_ID, KEYTYPCD_ID "
                                               "FROM KEYWORDLIST WHERE CITATION_ID = ? AND KEYTYPCD_ID = ? "
                                               "ORDER BY KEYWORD COLLATE UNICODE_NOCASE, ID");

// A thesaurus of 40 000 entries beside the small one, in an order that is not the order of the ids.
void fillLargeThesaurus(const QString &file)
{
    RawDatabase raw(file);
    raw.exec(QStringLiteral("BEGIN"));
    sqlite3_stmt *entry = raw.prepare(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, "
                                                     "KEYWORD_SP, KEYWORD_EN) VALUES (?, ?, ?, ?, ?, ?)"));
    QRandomGenerator random(21);
    for (int k = 1; k <= kLargeThesaurus; ++k) {
        const quint32 word = random.generate();
        bind(entry, 1, qint64(500000 + k));
        bind(entry, 2, kLargeThesaurusCitation);
        bind(entry, 3, qint64(kThesaurusType));
        bind(entry, 4, QStringLiteral("terme %1").arg(word));
        bind(entry, 5, QStringLiteral("término %1").arg(word));
        bind(entry, 6, QStringLiteral("term %1").arg(word));
        sqlite3_step(entry);
        sqlite3_reset(entry);
    }
    sqlite3_finalize(entry);
    raw.exec(QStringLiteral("COMMIT"));
}

struct ThesaurusBench {
    iso19115 root;
    MD_Keyword_Citation citation;
    std::unique_ptr<RawDatabase> raw;
    sqlite3_stmt *bare = nullptr;
    QSqlDatabase qt;

    void setUp(const GlobalsPtr &globals, const QString &file)
    {
        fillLargeThesaurus(file);
        root.globals = globals;
        citation.id = kLargeThesaurusCitation;
        raw = std::make_unique<RawDatabase>(file);
        bare = raw->prepare(kThesaurusQuery);
        bind(bare, 1, kLargeThesaurusCitation);
        bind(bare, 2, qint64(kThesaurusType));
        qt = openQtConnection(file, QStringLiteral("bench-thesaurus"));
    }
};

ThesaurusBench *thesaurusBench = nullptr;

Side thesaurusThroughTheModel()
{
    return {[] {
                benchmark::DoNotOptimize(
                    thesaurusBench->root.getKeywords(thesaurusBench->citation, kThesaurusType, true)->Count());
            },
        {}};
}

// The same query through Qt SQL, forward only, every column of every row read as the model reads it.
Side thesaurusBareQt()
{
    return {[] {
                qint64 read = 0;
                QSqlQuery query(thesaurusBench->qt);
                query.setForwardOnly(true);
                query.prepare(kThesaurusQuery);
                query.addBindValue(kLargeThesaurusCitation);
                query.addBindValue(kThesaurusType);
                if (!query.exec())
                    throw std::runtime_error(query.lastError().text().toStdString());
                while (query.next()) {
                    read += query.value(0).toLongLong() + query.value(4).toLongLong() + query.value(5).toLongLong();
                    read += query.value(1).toString().size() + query.value(2).toString().size()
                        + query.value(3).toString().size();
                }
                benchmark::DoNotOptimize(read);
            },
        {}};
}

Side thesaurusBareSqlite()
{
    return {[] { benchmark::DoNotOptimize(readAll(thesaurusBench->bare)); }, {}};
}

// The filter given with --benchmark_filter, empty for none.
std::string benchmarkFilter(int argc, char **argv)
{
    std::string filter;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--benchmark_filter=", 0) == 0)
            filter = argument.substr(std::string("--benchmark_filter=").size());
    }
    return filter;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::string filter = benchmarkFilter(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir folder;
    prepareModelFolder(folder);
    const QString saveFile = folder.filePath(QStringLiteral("mdb/save.mdb"));
    const QString summaryFile = folder.filePath(QStringLiteral("mdb/summaries.mdb"));
    const QString resaveFile = folder.filePath(QStringLiteral("mdb/resave.mdb"));
    const QString saveBaselineFile = folder.filePath(QStringLiteral("mdb/save-baseline.mdb"));
    test::buildDefaultDatabase(saveFile);
    QFile::copy(saveFile, summaryFile);
    QFile::copy(saveFile, resaveFile);

    // The databases of the benchmarks that a --benchmark_filter leaves out are not built.
    const auto wanted = [&filter](const std::string &prefix) {
        return filter.empty() || filter == "all"
            || (filter.front() == '-' ? !std::regex_search(prefix, std::regex(filter.substr(1)))
                                      : std::regex_search(prefix, std::regex(filter)));
    };

    SaveBench save;
    save.setUp(saveFile, saveBaselineFile);
    saveBench = &save;
    const QList<Search> list = searches();
    SummaryBench summary;
    ResaveBench resave;
    ThesaurusBench thesaurus;

    // Each comparison by turns, each side in its own steady state; what is compared, its benchmark.
    struct Compared {
        std::string what;
        std::string name;
        std::unique_ptr<Comparison> comparison;
    };
    std::vector<Compared> comparisons;
    const auto compare = [&comparisons](
                             const std::string &what, const std::string &name, Side measured, Side baseline) {
        comparisons.push_back({what, name, std::make_unique<Comparison>(std::move(measured), std::move(baseline))});
        registerComparison(name, *comparisons.back().comparison);
    };
    compare("save of the large metaset / the same rows prepared (SQLite)", "save/prepared inserts, SQLite",
        savedByTheModel(), {[&save] { save.insertPrepared(); }, [&save] { save.deletePrepared(); }});
    compare("save of the large metaset / the same rows prepared (Qt SQL)", "save/prepared inserts, Qt SQL",
        savedByTheModel(), {[&save] { save.insertPreparedQt(); }, [&save] { save.deletePreparedQt(); }});
    compare("save of the large metaset / the same statements (SQLite)", "save/same statements, SQLite",
        savedByTheModel(),
        {[&save] { benchmark::DoNotOptimize(save.replay.run()); }, [&save] { save.deletePrepared(); }});
    if (wanted("resave/")) {
        resave.setUp(save.root.globals, resaveFile);
        resaveBench = &resave;
        compare("save again after an edit / the same statements (SQLite)", "resave/same statements, SQLite",
            {[&resave] {
                 resave.edit();
                 resave.root.GravarMetaset(resave.record->fileIdentifier);
             },
                [&resave] { resave.restoreTheModel(); }},
            {[&resave] { benchmark::DoNotOptimize(resave.replay.run()); }, [&resave] { resave.restoreTheBaseline(); }});
    }
    SizedDatabase none;
    SizedDatabase many;
    if (wanted("size/")) {
        const QString noneFile = folder.filePath(QStringLiteral("mdb/size-none.mdb"));
        const QString manyFile = folder.filePath(QStringLiteral("mdb/size-many.mdb"));
        test::buildDefaultDatabase(noneFile);
        QFile::copy(noneFile, manyFile);
        none.setUp(save.root.globals, noneFile, 0);
        many.setUp(save.root.globals, manyFile, kManyMetasets);
        setObjecteArrelGlobals(save.root.globals);
        const auto side = [](SizedDatabase &db, void (SizedDatabase::*job)()) {
            return Side {[&db, job] {
                             (db.*job)();
                             setObjecteArrelGlobals(saveBench->root.globals);
                         },
                [&db] { db.undo(); }};
        };
        compare("New, into 100 000 metasets / into none", "size/new", side(many, &SizedDatabase::newMetaset),
            side(none, &SizedDatabase::newMetaset));
        compare("Duplicate of the large metaset, into 100 000 metasets / into none", "size/duplicate",
            side(many, &SizedDatabase::duplicate), side(none, &SizedDatabase::duplicate));
        compare("save of the large metaset, into 100 000 metasets / into none", "size/save",
            side(many, &SizedDatabase::saveLarge), side(none, &SizedDatabase::saveLarge));
    }
    if (wanted("summaries/") || wanted("thesaurus/")) {
        summary.setUp(save.root.globals, summaryFile, list);
        for (const Search &search : list)
            compare(std::string("summaries, ") + search.name + " / the same statements (SQLite)",
                std::string("summaries/") + search.name, summariesThroughTheModel(search), summariesBare(search));
        thesaurus.setUp(summary.globals, summaryFile);
        thesaurusBench = &thesaurus;
        compare("thesaurus of 40 000 entries / bare query (Qt SQL)", "thesaurus/bare query, Qt SQL",
            thesaurusThroughTheModel(), thesaurusBareQt());
        compare("thesaurus of 40 000 entries / bare query (SQLite)", "thesaurus/bare query, SQLite",
            thesaurusThroughTheModel(), thesaurusBareSqlite());
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nsave of the large metaset: %d rows; its statements: %d, of them %d key look-ups; save again "
                "after an edit: %d statements\n",
        save.rowCount, save.replay.size(), int(save.statements.filter(QStringLiteral("SELECT MAX(")).size()),
        int(resave.statements.size()));
    // The time on the clock, and the processor time, which leaves out the wait for the disk at each
    // commit: the same on both sides, and the figure that other work on the machine moves most.
    RatioReporter::printTurnsHeading("Ratios by turns, each side in its own steady state (medians of five; at most 2 "
                                     "wanted, 1.5 for the save against the rows prepared):");
    for (const Compared &compared : comparisons)
        reporter.printTurns(compared.what, compared.name);
    benchmark::Shutdown();
    return 0;
}
