// How fast metasets are imported from another database file, against bare SQLite doing the same
// work: reading the source rows of each metaset (the import's own statements on the source, caught
// with their values, reading every column of every row) and inserting the rows the import stored
// for it, with statements prepared beforehand and values encoded beforehand, bound with SQLite's
// own calls, one transaction per metaset. Also against saving the same records directly through the
// program, each read from the source beforehand and saved as a new metaset, one transaction each,
// into a copy of the source, where everything it refers to exists. The three are measured by turns,
// each in its own steady state (ByTurns in BenchSupport.h), each undone by deleting the rows it
// added on its own connection. Also ten metasets imported from a source of 100 000 metasets, which
// share their contacts, against the same ten from one of 1 000. The ratios and the memory growth are
// printed at the end.

#include "BenchSupport.h"
#include "core/LanguageTexts.h"
#include "core/RootGlobals.h"
#include "core/RvCustomizer.h"
#include "exchange/Funcions_Importacio_MetadadesMDB.h"
#include "exchange/RecordParties.h"
#include "model/citation/isoKeyword.h"
#include "model/identification/EX_GeographicBoundingBox.h"
#include "model/identification/MD_DataIdentification.h"
#include "model/quality/MD_ReferenceSystem.h"
#include "model/record/MD_Identification.h"
#include "model/record/md_metadata.h"
#include "platform/Database.h"
#include "platform/FoundFile.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SourceReader.h"
#include "platform/UserSettings.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

using namespace kelmo;

using kelmo::bench::residentKb;

namespace {

const int kMetasets = bench::sized(1000, 20);
const int kManyMetasets = bench::sized(100000, 200);
const int kFewImported = 10;

void text(const VersioIdiomaticaPtr &value, const QString &catalan)
{
    value->setTXT(catalan, QStringLiteral("ca"));
    value->setTXT(catalan + QStringLiteral(" (es)"), QStringLiteral("es"));
}

GlobalsPtr openGlobals(const QString &database)
{
    configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), database);
    auto globals = std::make_shared<isoVariablesGlobals>();
    setObjecteArrelGlobals(globals);
    globals->Inicialitzar(100000);
    globals->idiomaDelMetaset = globals->languageCode->getbyId(1)->Clone();
    globals->idiomaExportacio = globals->languageCode->getbyId(1);
    return globals;
}

// A source database of kMetasets metasets in Catalan and Spanish, each with a contact of its own
// and a shared one, a keyword and a reference system, and two fresh destinations.
class Workspace {
public:
    static Workspace &instance()
    {
        static Workspace workspace;
        return workspace;
    }

    QString source;
    QString imported; // the import's destination
    QString saved; // the direct saves' destination
    QString captured; // the destination of the import whose work the bare baseline repeats
    QString bare; // the bare baseline's destination
    QString many; // the import's destination holding 100 000 metasets already
    QString none; // the import's destination, empty, against which many is measured
    QString manySource; // the source with kManyMetasets metasets, its own and more sharing its contacts
    QString fromSource; // the destination of ten metasets from the source
    QString fromManySource; // the destination of the same ten from manySource
    QList<qint64> metasets;

private:
    Workspace()
        : m_folder(QFileInfo(QStringLiteral("/dev/shm")).isDir()
                ? QStringLiteral("/dev/shm/kelmo-bench-XXXXXX")
                : QDir::temp().filePath(QStringLiteral("kelmo-bench-XXXXXX")))
    {
        qputenv("KELMO_HOME", m_folder.path().toUtf8());
        QDir(m_folder.path()).mkpath(QStringLiteral("settings"));
        platform::UserSettings::setFolder(m_folder.filePath(QStringLiteral("settings")));
        platform::installScriptedDialogs();
        configuracio().setPathFitxerIni(m_folder.filePath(QStringLiteral("Kelmo.ini")));
        source = m_folder.filePath(QStringLiteral("source.mdb"));
        imported = m_folder.filePath(QStringLiteral("imported.mdb"));
        saved = m_folder.filePath(QStringLiteral("saved.mdb"));
        captured = m_folder.filePath(QStringLiteral("captured.mdb"));
        bare = m_folder.filePath(QStringLiteral("bare.mdb"));
        many = m_folder.filePath(QStringLiteral("many.mdb"));
        none = m_folder.filePath(QStringLiteral("none.mdb"));
        manySource = m_folder.filePath(QStringLiteral("many-source.mdb"));
        fromSource = m_folder.filePath(QStringLiteral("from-source.mdb"));
        fromManySource = m_folder.filePath(QStringLiteral("from-many-source.mdb"));
        test::buildDefaultDatabase(source);
        for (const QString &destination : {imported, captured, bare, many, none, fromSource, fromManySource})
            QFile::copy(source, destination);
        {
            platform::Database db(many);
            test::fillHeldIdentifiers(db, kManyMetasets);
        }

        const GlobalsPtr globals = openGlobals(source);
        auto shared = std::make_shared<CI_ResponsibleParty>();
        shared->Inicialitzar(globals);
        shared->organisationName = QStringLiteral("Servei de Cartografia");
        shared->Gravar();
        globals->connBeginTrans();
        for (int i = 0; i < kMetasets; ++i)
            metasets << store(globals, *shared, i);
        globals->connCommitTrans();
        globals->conn->close();
        setObjecteArrelGlobals(nullptr);
        // The direct saves go to a copy of the source, whose directory and catalogue hold what the
        // records refer to; they are stored there as new metasets.
        QFile::copy(source, saved);
        // The source's metasets stored after as many more again as make kManyMetasets, which name
        // the source's shared contact as the metasets of one organisation do.
        QFile::copy(source, manySource);
        platform::Database sharing(manySource);
        test::fillSharingMetasets(sharing, kManyMetasets - kMetasets);
    }

    static qint64 store(const GlobalsPtr &globals, const CI_ResponsibleParty &shared, int n)
    {
        md_metadata record;
        record.Inicialitzar(globals);
        record.language = globals->languageCode->getbyId(1);
        record.characterSet = globals->characterSetCode->getbyId(4);
        record.hierarchyLevel = globals->scopeCode->getbyId(md_metadata::DatasetLevel);
        record.dateStamp = QDate(2024, 2, 29);
        auto own = std::make_shared<CI_ResponsibleParty>();
        own->Inicialitzar(globals);
        own->individualName = QStringLiteral("Tècnic %1").arg(n);
        own->organisationName = shared.organisationName;
        own->Gravar();
        record.contact = own;
        record.contact->role = globals->rolecode->getbyId(7);

        auto identification = std::make_shared<MD_Identification>();
        record.identificationInfo->Add(identification);
        text(identification->citation->title, QStringLiteral("Ortofoto full %1").arg(n));
        text(identification->Abstract, QStringLiteral("Ortofotografia en color del territori, full %1").arg(n));
        identification->rolecode = globals->rolecode->getbyId(7);
        identification->pointOfContact->Add(shared.Clone());
        auto keyword = std::make_shared<isoKeyword>();
        keyword->Inicialitzar(globals);
        keyword->id = 1;
        keyword->CITATION_ID = 1;
        keyword->type_id = 5;
        identification->descriptiveKeywords->keyword_theme->Add(keyword);
        auto box = std::make_shared<EX_GeographicBoundingBox>();
        identification->dataid->geographicBox->Add(box);
        box->westBoundLongitude = 0.15;
        box->eastBoundLongitude = 3.33;
        box->southBoundLatitude = 40.5;
        box->northBoundLatitude = 42.9;
        identification->dataid->language->Add(globals->languageDataCode->getbyId(1));
        auto system = std::make_shared<MD_ReferenceSystem>();
        system->Inicialitzar(globals);
        system->Load(1);
        record.referenceSystemInfo->Add(system);
        record.Gravar(0, false, true);
        return record.fileIdentifier;
    }

    QTemporaryDir m_folder;
};

// What importing one metaset read from the source and stored in the destination.
struct ImportedWork {
    QStringList reads; // the statements run on the source, with their values
    QList<QPair<QString, QList<QVariantList>>> rows; // by table, the rows inserted, in order
};
QList<ImportedWork> g_work;

// Imports every metaset once into a destination of its own, catching what each import read from
// the source and the rows it inserted.
void captureTheImportsWork()
{
    Workspace &workspace = Workspace::instance();
    const GlobalsPtr globals = openGlobals(workspace.captured);
    platform::Database &db = *globals->conn;
    const QStringList tables = db.tables();
    QMap<QString, qint64> last;
    for (const QString &table : tables)
        last[table] = db.scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM \"%1\"").arg(table)).toLongLong();
    Funcions_Importacio_MetadadesMDB::ConnectarBDD(workspace.source);
    // One index of the directory entries for the run, as the import dialog keeps.
    const DirectoryMatches directory;
    for (const qint64 metaset : std::as_const(workspace.metasets)) {
        ImportedWork work;
        {
            // The import reads its private copy of the source.
            bench::StatementTrace trace(Funcions_Importacio_MetadadesMDB::connBDDOrigen()->path());
            if (!Funcions_Importacio_MetadadesMDB::ImportFromBDD(globals, metaset, {}).imported)
                throw std::runtime_error("an import failed");
            work.reads = trace.statements;
        }
        for (const QString &table : tables) {
            QList<QVariantList> inserted;
            platform::Cursor row = db.query(
                QStringLiteral("SELECT rowid, * FROM \"%1\" WHERE rowid > ? ORDER BY rowid").arg(table), {last[table]});
            while (row.next()) {
                last[table] = row.value(0).toLongLong();
                QVariantList values;
                for (int i = 1; i < row.columnCount(); ++i)
                    values << row.value(i);
                inserted << values;
            }
            if (!inserted.isEmpty())
                work.rows.append({table, inserted});
        }
        g_work << work;
    }
    Funcions_Importacio_MetadadesMDB::TancarBDD();
    globals->conn->close();
    setObjecteArrelGlobals(nullptr);
}

// The largest rowid of every table of a destination before anything went into it.
QMap<QString, qint64> lastRows(const QString &database)
{
    bench::RawDatabase raw(database);
    QMap<QString, qint64> last;
    sqlite3_stmt *tables = raw.prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(tables, 0)));
        sqlite3_stmt *largest = raw.prepare(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM \"%1\"").arg(table));
        sqlite3_step(largest);
        last[table] = sqlite3_column_int64(largest, 0);
        sqlite3_finalize(largest);
    }
    sqlite3_finalize(tables);
    return last;
}

// Deletes every row added since last was taken, on the connection given: each side undoes its run
// with the same statements on its own connection.
void deleteAdded(sqlite3 *handle, const QMap<QString, qint64> &last)
{
    bench::execute(handle, QStringLiteral("BEGIN IMMEDIATE"));
    for (auto table = last.cbegin(); table != last.cend(); ++table)
        bench::execute(
            handle, QStringLiteral("DELETE FROM \"%1\" WHERE rowid > %2").arg(table.key()).arg(table.value()));
    bench::execute(handle, QStringLiteral("COMMIT"));
}

// Bare SQLite: per metaset, the source rows read and the same rows inserted in one transaction.
class BareReadAndInsert {
public:
    BareReadAndInsert()
        : m_source(Workspace::instance().source)
        , m_destination(Workspace::instance().bare)
        , m_last(lastRows(Workspace::instance().bare))
    {
        for (const ImportedWork &work : std::as_const(g_work)) {
            m_reads.push_back(std::make_unique<bench::Replay>());
            m_reads.back()->prepare(m_source, work.reads);
            Metaset metaset;
            for (const auto &[table, inserted] : work.rows) {
                rows += inserted.size();
                if (!m_inserts.contains(table)) {
                    QStringList marks;
                    for (qsizetype i = 0; i < inserted.first().size(); ++i)
                        marks << QStringLiteral("?");
                    m_inserts[table] = m_destination.prepare(
                        QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(QLatin1Char(','))));
                }
                Rows encoded {m_inserts[table], {}};
                for (const QVariantList &values : inserted) {
                    std::vector<bench::EncodedValue> row;
                    for (const QVariant &value : values)
                        row.push_back(bench::encoded(value));
                    encoded.rows.push_back(std::move(row));
                }
                metaset.push_back(std::move(encoded));
            }
            m_rows.push_back(std::move(metaset));
        }
    }
    ~BareReadAndInsert()
    {
        for (sqlite3_stmt *insert : std::as_const(m_inserts))
            sqlite3_finalize(insert);
    }

    void run()
    {
        qint64 read = 0;
        for (std::size_t m = 0; m < m_rows.size(); ++m) {
            read += m_reads[m]->run();
            m_destination.exec(QStringLiteral("BEGIN IMMEDIATE"));
            for (const Rows &table : m_rows[m]) {
                for (const std::vector<bench::EncodedValue> &values : table.rows) {
                    for (std::size_t i = 0; i < values.size(); ++i)
                        bench::bindEncoded(table.insert, int(i + 1), values[i]);
                    if (sqlite3_step(table.insert) != SQLITE_DONE)
                        throw std::runtime_error("an insert failed");
                    sqlite3_reset(table.insert);
                }
            }
            m_destination.exec(QStringLiteral("COMMIT"));
        }
        benchmark::DoNotOptimize(read);
    }
    void undo() { deleteAdded(m_destination.handle(), m_last); }

    qint64 rows = 0;

private:
    struct Rows {
        sqlite3_stmt *insert;
        std::vector<std::vector<bench::EncodedValue>> rows;
    };
    using Metaset = std::vector<Rows>;
    bench::RawDatabase m_source;
    bench::RawDatabase m_destination;
    QMap<QString, qint64> m_last;
    std::vector<std::unique_ptr<bench::Replay>> m_reads;
    QMap<QString, sqlite3_stmt *> m_inserts;
    std::vector<Metaset> m_rows;
};

// The source the import has open: it has one at a time, chosen again (and copied by the reader) by
// the first, untimed run of an import from another source.
QString g_openSource;

void openSource(const QString &source)
{
    if (g_openSource == source)
        return;
    Funcions_Importacio_MetadadesMDB::ConnectarBDD(source);
    g_openSource = source;
}

// The import of the source's metasets (every one, or the first few), as the import dialog runs it,
// with the growth of the resident memory of its last run.
class Import {
public:
    explicit Import(const QString &destination = Workspace::instance().imported,
        const QString &source = Workspace::instance().source, qsizetype metasets = -1)
        : m_destination(destination)
        , m_source(source)
        , m_metasets(Workspace::instance().metasets.mid(0, metasets))
        , m_last(lastRows(destination))
        , m_globals(openGlobals(destination))
    {
        openSource(m_source);
    }
    ~Import()
    {
        Funcions_Importacio_MetadadesMDB::TancarBDD();
        g_openSource.clear();
        setObjecteArrelGlobals(nullptr);
    }

    void run()
    {
        openSource(m_source);
        const QList<qint64> &metasets = m_metasets;
        const long before = residentKb();
        long half = 0;
        const DirectoryMatches directory;
        for (int i = 0; i < metasets.size(); ++i) {
            if (!Funcions_Importacio_MetadadesMDB::ImportFromBDD(m_globals, metasets[i], {}).imported)
                throw std::runtime_error("an import failed");
            if (i == metasets.size() / 2)
                half = residentKb();
        }
        growthKb = residentKb() - before;
        secondHalfGrowthKb = residentKb() - half;
    }
    void undo() { deleteAdded(bench::programHandle(m_destination), m_last); }
    const GlobalsPtr &globals() const { return m_globals; }

    long growthKb = 0;
    long secondHalfGrowthKb = 0;

private:
    QString m_destination;
    QString m_source;
    QList<qint64> m_metasets;
    QMap<QString, qint64> m_last;
    GlobalsPtr m_globals;
};

// The same records read from the source beforehand and saved directly through the program, each
// as a new metaset in a transaction of its own.
class SaveSameRecords {
public:
    SaveSameRecords(const GlobalsPtr &globals)
        : m_last(lastRows(Workspace::instance().saved))
        , m_globals(globals)
    {
        auto source = std::make_shared<platform::Database>(
            Workspace::instance().source, platform::Database::OpenMode::SecondDatabase);
        for (const qint64 metaset : std::as_const(Workspace::instance().metasets)) {
            const GlobalsPtr reader = m_globals->Clone(source);
            auto record = std::make_shared<md_metadata>();
            record->Inicialitzar(reader);
            record->Load(metaset, 0, true);
            reader->conn = m_globals->conn;
            m_records.push_back({reader, record});
        }
    }

    void run()
    {
        for (const auto &[reader, record] : m_records) {
            platform::Transaction transaction(*m_globals->conn);
            record->Gravar(0, false, true);
            transaction.commit();
        }
    }
    void undo()
    {
        deleteAdded(bench::programHandle(Workspace::instance().saved), m_last);
        for (const auto &[reader, record] : m_records)
            record->fileIdentifier = 0;
    }

private:
    QMap<QString, qint64> m_last;
    GlobalsPtr m_globals;
    std::vector<std::pair<GlobalsPtr, std::shared_ptr<md_metadata>>> m_records;
};

// The import, the bare baseline and the direct saves, set up once for every repetition.
struct Comparison {
    Comparison()
        : saveGlobals(openGlobals(Workspace::instance().saved))
        , save(saveGlobals)
        , turns(
              {{[this] { import.run(); }, [this] { import.undo(); }}, {[this] { bare.run(); }, [this] { bare.undo(); }},
                  {[this] {
                       // The root object's globals are those of the program doing the work.
                       setObjecteArrelGlobals(saveGlobals);
                       save.run();
                       setObjecteArrelGlobals(import.globals());
                   },
                      [this] { save.undo(); }}},
              CLOCK_PROCESS_CPUTIME_ID)
    {
    }

    GlobalsPtr saveGlobals;
    SaveSameRecords save;
    BareReadAndInsert bare;
    Import import; // last, so that its globals are the root object's
    bench::ByTurns turns;
};

Comparison *g_comparison = nullptr;

// The import into a destination of 100 000 metasets against the same import into an empty one, by
// turns: what an imported metaset costs must not grow with the database.
struct SizeComparison {
    SizeComparison()
        : turns({{[this] { run(many); }, [this] { many.undo(); }}, {[this] { run(none); }, [this] { none.undo(); }}},
            CLOCK_PROCESS_CPUTIME_ID)
    {
    }

    void run(Import &import)
    {
        setObjecteArrelGlobals(import.globals());
        import.run();
    }

    Import many {Workspace::instance().many};
    Import none {Workspace::instance().none};
    bench::ByTurns turns;
};

SizeComparison *g_sizes = nullptr;

// Ten metasets imported from a source of 100 000 metasets against the same ten from a source of
// 1 000, by turns, each into an empty destination: what an imported metaset costs must not grow with
// its source. The first run of each side after the other's opens its source again (a copy, untimed).
struct SourceSizeComparison {
    SourceSizeComparison()
        : turns({{[this] { run(many); }, [this] { many.undo(); }}, {[this] { run(few); }, [this] { few.undo(); }}},
            CLOCK_PROCESS_CPUTIME_ID)
    {
    }

    void run(Import &import)
    {
        setObjecteArrelGlobals(import.globals());
        import.run();
    }

    Import many {Workspace::instance().fromManySource, Workspace::instance().manySource, kFewImported};
    Import few {Workspace::instance().fromSource, Workspace::instance().source, kFewImported};
    bench::ByTurns turns;
};

SourceSizeComparison *g_sourceSizes = nullptr;

void BM_ImportBySourceSizeByTurns(benchmark::State &state)
{
    const std::vector<bench::TimeSpent> spent = g_sourceSizes->turns.run(state);
    bench::setRatioCounters(state, spent[0], spent[1]);
}

BENCHMARK(BM_ImportBySourceSizeByTurns)
    ->Iterations(1)
    ->Repetitions(bench::repeated(5))
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_ImportBySizeByTurns(benchmark::State &state)
{
    const std::vector<bench::TimeSpent> spent = g_sizes->turns.run(state);
    bench::setRatioCounters(state, spent[0], spent[1]);
}

BENCHMARK(BM_ImportBySizeByTurns)
    ->Iterations(1)
    ->Repetitions(bench::repeated(5))
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The three by turns, in the process's processor time (SQLite's and Qt's threads included).
void BM_ImportByTurns(benchmark::State &state)
{
    Comparison &comparison = *g_comparison;
    const std::vector<bench::TimeSpent> spent = comparison.turns.run(state);
    bench::setRatioCounters(state, spent[0], spent[1]);
    if (spent[2].processor > 0) {
        state.counters["against saving, processor ratio"] = spent[0].processor / spent[2].processor;
        state.counters["against saving, clock ratio"] = spent[0].clock / spent[2].clock;
        state.counters["saving ms"] = spent[2].processor * 1000 / spent[2].runs;
    }
    state.counters["rows"] = double(comparison.bare.rows);
    state.counters["rss_growth_kB"] = double(comparison.import.growthKb);
    state.counters["rss_growth_second_half_kB"] = double(comparison.import.secondHalfGrowthKb);
}

BENCHMARK(BM_ImportByTurns)
    ->Iterations(1)
    ->Repetitions(bench::repeated(5))
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// What a source costs before it is read: its copy by the program's reader (a process of its own,
// started, copying the file whole through SQLite's backup and ended) against bare SQLite's backup of
// the same file in this process, by turns, on the clock (the reader's processor time is its own
// process's). The source is the destination that holds 100 000 metasets.
void bareBackup(const QString &source, const QString &target)
{
    sqlite3 *from = nullptr;
    sqlite3 *to = nullptr;
    sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(to, "PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr);
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE)
        throw std::runtime_error("the bare backup failed");
    sqlite3_backup_finish(backup);
    sqlite3_close_v2(to);
    sqlite3_close_v2(from);
}

struct CopyComparison {
    CopyComparison()
        : target(
            QDir::temp().filePath(QStringLiteral("kelmo-bench-copy-%1.db").arg(QCoreApplication::applicationPid())))
        , turns({{[this] {
                      const platform::FoundFile found(Workspace::instance().many);
                      copied = QFileInfo(platform::copySource(found, Workspace::instance().many)->path()).size();
                  },
                     {}},
                    {[this] { bareBackup(Workspace::instance().many, target); }, [this] { QFile::remove(target); }}},
              CLOCK_PROCESS_CPUTIME_ID)
    {
    }
    ~CopyComparison() { QFile::remove(target); }

    QString target;
    qint64 copied = 0;
    bench::ByTurns turns;
};

CopyComparison *g_copies = nullptr;

void BM_CopyOfASourceByTurns(benchmark::State &state)
{
    const std::vector<bench::TimeSpent> spent = g_copies->turns.run(state);
    bench::setRatioCounters(state, spent[0], spent[1]);
    if (spent[0].runs > 0 && spent[1].runs > 0) {
        state.counters["copy clock ms"] = spent[0].clock * 1000 / spent[0].runs;
        state.counters["bare clock ms"] = spent[1].clock * 1000 / spent[1].runs;
    }
    state.counters["MB"] = double(g_copies->copied) / (1 << 20);
}

BENCHMARK(BM_CopyOfASourceByTurns)
    ->Iterations(1)
    ->Repetitions(bench::repeated(5))
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    captureTheImportsWork();
    std::optional<SizeComparison> sizes;
    sizes.emplace();
    g_sizes = &*sizes;
    SourceSizeComparison sourceSizes;
    g_sourceSizes = &sourceSizes;
    Comparison comparison;
    g_comparison = &comparison;
    CopyComparison copies;
    g_copies = &copies;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto found = reporter.turns.find("BM_ImportByTurns");
    if (found != reporter.turns.end()) {
        const bench::RatioReporter::Turns &t = found->second;
        std::printf("\nimport of %d metasets: %.3f s of processor time; bare SQLite reading the source rows and "
                    "inserting the same rows: %.3f s\n",
            kMetasets, t.measuredMs / 1000, t.baselineMs / 1000);
        bench::RatioReporter::printTurnsHeading(
            "Ratios by turns, each side in its own steady state (medians of five; at most 3 wanted):");
        reporter.printTurns(
            "import of 1 000 metasets / bare SQLite reading and inserting the same rows", "BM_ImportByTurns");
        const std::map<std::string, double> &counters = reporter.counters.at("BM_ImportByTurns");
        std::printf("  %-72s %6.2f %9.2f %11.2f %11.2f\n",
            "import of 1 000 metasets / saving the same records directly", counters.at("against saving, clock ratio"),
            counters.at("against saving, processor ratio"), t.measuredMs, counters.at("saving ms"));
        std::printf(
            "\nresident memory of the import's last run: %.0f kB more after 1 000 metasets than before, %.0f kB "
            "more than after 500 (medians)\n",
            counters.at("rss_growth_kB"), counters.at("rss_growth_second_half_kB"));
    }
    if (reporter.turns.count("BM_ImportBySizeByTurns")) {
        bench::RatioReporter::printTurnsHeading(
            "Ratios by turns, each side in its own steady state (medians of five; at most 1.3 wanted):");
        reporter.printTurns("import of 1 000 metasets into 100 000 metasets / into none", "BM_ImportBySizeByTurns");
    }
    if (reporter.turns.count("BM_ImportBySourceSizeByTurns")) {
        bench::RatioReporter::printTurnsHeading(
            "Ratios by turns, each side in its own steady state (medians of five; at most 1.3 wanted):");
        reporter.printTurns(
            "import of ten metasets from a source of 100 000 metasets / of 1 000", "BM_ImportBySourceSizeByTurns");
    }
    if (reporter.counters.count("BM_CopyOfASourceByTurns")) {
        const std::map<std::string, double> &counters = reporter.counters.at("BM_CopyOfASourceByTurns");
        std::printf("\ncopy of a source of %d metasets (%.0f MB) by the reader: %.0f ms on the clock; bare SQLite's "
                    "backup of it in this process: %.0f ms (medians)\n",
            kManyMetasets, counters.at("MB"), counters.at("copy clock ms"), counters.at("bare clock ms"));
    }
    benchmark::Shutdown();
    return 0;
}
