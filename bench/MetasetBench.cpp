// How fast a whole metaset is saved (new, and again after an edit), and the metaset list and its
// searches are read, and a large thesaurus is read, each against bare SQLite doing the same work. A new
// metaset's save is measured first against the same rows inserted with statements prepared beforehand, in one
// transaction, each apart and the two by turns in every iteration; the rows go into a copy of the database of
// their own (a connection would otherwise read its pages again after every write of the other), their values
// encoded beforehand and bound straight through the SQLite library. The other figures are measured against the
// very statements the program ran, caught on its connection with their values, prepared beforehand and run
// again through the SQLite library alone (reading every column of every row).
// The ratios are printed at the end.

#include "BenchSupport.h"
#include "core/RootGlobals.h"
#include "core/RvCustomizer.h"
#include "model/citation/MD_Keyword_Citation.h"
#include "model/citation/isoKeywordCollection.h"
#include "model/record/LargeMetaset.h"
#include "model/record/iso19115.h"
#include "model/record/isoDatasetSummaryCollection.h"
#include "platform/Database.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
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

// A value ready to bind: texts already in UTF-8, the database's own encoding.
struct EncodedValue {
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // of a text or a blob
};

EncodedValue encoded(const QVariant &value)
{
    EncodedValue bound;
    if (value.isNull())
        return bound;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        bound.type = SQLITE_INTEGER;
        bound.integer = value.toLongLong();
        break;
    case QMetaType::Double:
        bound.type = SQLITE_FLOAT;
        bound.real = value.toDouble();
        break;
    case QMetaType::QByteArray:
        bound.type = SQLITE_BLOB;
        bound.bytes = value.toByteArray();
        break;
    default:
        bound.type = SQLITE_TEXT;
        bound.bytes = value.toString().toUtf8();
    }
    return bound;
}

int bindEncoded(sqlite3_stmt *statement, int index, const EncodedValue &value)
{
    switch (value.type) {
    case SQLITE_INTEGER:
        return sqlite3_bind_int64(statement, index, value.integer);
    case SQLITE_FLOAT:
        return sqlite3_bind_double(statement, index, value.real);
    case SQLITE_TEXT:
        return sqlite3_bind_text(statement, index, value.bytes.constData(), int(value.bytes.size()), SQLITE_STATIC);
    case SQLITE_BLOB:
        return sqlite3_bind_blob(statement, index, value.bytes.constData(), int(value.bytes.size()), SQLITE_STATIC);
    default:
        return sqlite3_bind_null(statement, index);
    }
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

    // Deletes the metaset the model saved, so that the next save is a new one again.
    void deleteSaved()
    {
        root.BorrarMetaset(record->fileIdentifier);
        record->fileIdentifier = 0;
    }

    void deletePrepared()
    {
        raw->exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (const InsertedRows &table : std::as_const(inserted))
            raw->exec(QStringLiteral("DELETE FROM \"%1\" WHERE rowid > %2").arg(table.table).arg(table.lastRowBefore));
        raw->exec(QStringLiteral("COMMIT"));
    }
};

SaveBench *saveBench = nullptr;

void saveThroughTheModel(benchmark::State &state)
{
    for (auto _ : state) {
        saveBench->root.GravarMetaset(0);
        state.PauseTiming();
        saveBench->deleteSaved();
        state.ResumeTiming();
    }
    state.counters["rows"] = saveBench->rowCount;
}

// The save and its baseline by turns in every iteration, each undone outside the time taken.
void saveAndInsertByTurns(benchmark::State &state)
{
    TimeSpent model;
    TimeSpent prepared;
    for (auto _ : state) {
        model.add([] { saveBench->root.GravarMetaset(0); });
        saveBench->deleteSaved();
        prepared.add([] { saveBench->insertPrepared(); });
        saveBench->deletePrepared();
    }
    setRatioCounters(state, model, prepared);
}

void runTheSameStatements(benchmark::State &state)
{
    for (auto _ : state) {
        saveBench->replay.run();
        state.PauseTiming();
        saveBench->deletePrepared();
        state.ResumeTiming();
    }
    state.counters["statements"] = saveBench->replay.size();
    state.counters["key look-ups"] = double(saveBench->statements.filter(QStringLiteral("SELECT MAX(")).size());
}

// The large metaset stored, read back as the editor reads it, and saved again after an edit; its
// baseline runs the statements of one such save again on a copy of the database as it was before.
struct ResaveBench {
    iso19115 root;
    MetadataPtr record;
    QStringList statements;
    QString before; // the database before the save that was caught
    QString work;
    std::unique_ptr<RawDatabase> raw;
    Replay replay;
    int edits = 0;

    void setUp(const GlobalsPtr &main, const QString &file)
    {
        root.globals = main->Clone(std::make_shared<platform::Database>(file));
        root.dataset = test::LargeMetasetBuilder(root.globals).build();
        root.GravarMetaset(0);
        const qint64 fid = root.dataset->fileIdentifier;
        record = std::make_shared<md_metadata>();
        record->Inicialitzar(root.globals);
        record->Load(fid, 0, true);
        root.dataset = record;
        before = file + QStringLiteral(".before");
        work = file + QStringLiteral(".work");
        QFile::copy(file, before);
        StatementTrace trace(file);
        edit();
        root.GravarMetaset(fid);
        statements = trace.statements;
    }

    void edit()
    {
        record->identificationInfo->Item(1)->citation->title->setTXT(QStringLiteral("Editat %1").arg(++edits));
    }

    // The database as it was before the save caught, with the statements prepared on it.
    void restore()
    {
        replay.clear();
        raw.reset();
        QFile::remove(work);
        QFile::copy(before, work);
        raw = std::make_unique<RawDatabase>(work);
        replay.prepare(*raw, statements);
    }
};

ResaveBench *resaveBench = nullptr;

void resaveThroughTheModel(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        resaveBench->edit();
        state.ResumeTiming();
        resaveBench->root.GravarMetaset(resaveBench->record->fileIdentifier);
    }
}

void resaveTheSameStatements(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        resaveBench->restore();
        state.ResumeTiming();
        resaveBench->replay.run();
    }
    state.counters["statements"] = int(resaveBench->statements.size());
}

void insertTheSameRowsPreparedQt(benchmark::State &state)
{
    for (auto _ : state) {
        saveBench->insertPreparedQt();
        state.PauseTiming();
        saveBench->deletePrepared();
        state.ResumeTiming();
    }
    state.counters["rows"] = saveBench->rowCount;
}

void insertTheSameRowsPrepared(benchmark::State &state)
{
    for (auto _ : state) {
        saveBench->insertPrepared();
        state.PauseTiming();
        saveBench->deletePrepared();
        state.ResumeTiming();
    }
    state.counters["rows"] = saveBench->rowCount;
}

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

void summaries(benchmark::State &state, const Search &search)
{
    isoDatasetSummaryCollection list;
    list.Inicialitzar(summaryBench->globals);
    for (auto _ : state)
        search.load(list);
    state.counters["metasets"] = list.Count();
}

void bareQuery(benchmark::State &state, const Search &search)
{
    qint64 read = 0;
    for (auto _ : state)
        read += summaryBench->bare.at(search.name)->run();
    benchmark::DoNotOptimize(read);
    state.counters["statements"] = summaryBench->statements.at(search.name);
}

constexpr int kLargeThesaurus = 40000;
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

void thesaurusThroughTheModel(benchmark::State &state)
{
    qint64 entries = 0;
    for (auto _ : state)
        entries = thesaurusBench->root.getKeywords(thesaurusBench->citation, kThesaurusType, true)->Count();
    state.counters["entries"] = double(entries);
}

// The same query through Qt SQL, forward only, every column of every row read as the model reads it.
void thesaurusBareQt(benchmark::State &state)
{
    qint64 read = 0;
    for (auto _ : state) {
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
    }
    benchmark::DoNotOptimize(read);
}

void thesaurusBareSqlite(benchmark::State &state)
{
    qint64 read = 0;
    for (auto _ : state)
        read += readAll(thesaurusBench->bare);
    benchmark::DoNotOptimize(read);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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

    SaveBench save;
    save.setUp(saveFile, saveBaselineFile);
    saveBench = &save;
    const QList<Search> list = searches();
    SummaryBench summary;
    summary.setUp(save.root.globals, summaryFile, list);
    ResaveBench resave;
    resave.setUp(save.root.globals, resaveFile);
    resaveBench = &resave;
    ThesaurusBench thesaurus;
    thesaurus.setUp(summary.globals, summaryFile);
    thesaurusBench = &thesaurus;

    medianOfFive(benchmark::RegisterBenchmark("save/model", saveThroughTheModel));
    medianOfFive(benchmark::RegisterBenchmark("save/same statements, SQLite", runTheSameStatements));
    medianOfFive(benchmark::RegisterBenchmark("save/prepared inserts, Qt SQL", insertTheSameRowsPreparedQt));
    medianOfFive(benchmark::RegisterBenchmark("save/prepared inserts, SQLite", insertTheSameRowsPrepared));
    medianOfFive(benchmark::RegisterBenchmark("save/model and prepared inserts by turns", saveAndInsertByTurns));
    medianOfFive(benchmark::RegisterBenchmark("resave/model", resaveThroughTheModel));
    medianOfFive(benchmark::RegisterBenchmark("resave/same statements, SQLite", resaveTheSameStatements));
    for (const Search &search : list) {
        medianOfFive(benchmark::RegisterBenchmark((std::string("summaries/") + search.name).c_str(),
            [&search](benchmark::State &state) { summaries(state, search); }));
        medianOfFive(benchmark::RegisterBenchmark((std::string("bare/") + search.name).c_str(),
            [&search](benchmark::State &state) { bareQuery(state, search); }));
    }

    medianOfFive(benchmark::RegisterBenchmark("thesaurus/getKeywords", thesaurusThroughTheModel));
    medianOfFive(benchmark::RegisterBenchmark("thesaurus/bare query, Qt SQL", thesaurusBareQt));
    medianOfFive(benchmark::RegisterBenchmark("thesaurus/bare query, SQLite", thesaurusBareSqlite));

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The time on the clock, and the processor time, which leaves out the wait for the disk at each
    // commit: the same on both sides, and the figure that other work on the machine moves most.
    std::printf("\nRatios of the medians (at most 2 wanted):%*s clock  processor\n", 22, "");
    const auto ratio = [&reporter](const std::string &what, const std::string &measured, const std::string &baseline) {
        reporter.printRatio(what, measured, baseline);
    };
    ratio("save of the large metaset / the same rows prepared (SQLite)", "save/model", "save/prepared inserts, SQLite");
    reporter.printTurns(
        "save of the large metaset / the same rows prepared (SQLite), by turns", "save/model and prepared inserts by turns");
    ratio("save of the large metaset / the same rows prepared (Qt SQL)", "save/model", "save/prepared inserts, Qt SQL");
    ratio("save of the large metaset / the same statements (SQLite)", "save/model", "save/same statements, SQLite");
    ratio("save again after an edit / the same statements (SQLite)", "resave/model", "resave/same statements, SQLite");
    for (const Search &search : list)
        ratio(std::string("summaries, ") + search.name + " / the same statements (SQLite)",
            std::string("summaries/") + search.name, std::string("bare/") + search.name);
    ratio("thesaurus of 40 000 entries / bare query (Qt SQL)", "thesaurus/getKeywords", "thesaurus/bare query, Qt SQL");
    ratio("thesaurus of 40 000 entries / bare query (SQLite)", "thesaurus/getKeywords", "thesaurus/bare query, SQLite");
    benchmark::Shutdown();
    return 0;
}
