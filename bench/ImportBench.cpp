// How fast metasets are imported from another database file, against bare SQLite doing the same
// work: reading the source rows of each metaset (the import's own statements on the source, caught
// with their values, reading every column of every row) and inserting the rows the import stored
// for it, with statements prepared beforehand, one transaction per metaset. Also against saving
// the same records directly through the program, each read from the source beforehand and saved as
// a new metaset, one transaction each, into a copy of the source, where everything it refers to
// exists. The ratios and the memory growth are printed at the end.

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
#include "platform/ScriptedDialogs.h"
#include "platform/UserSettings.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>

using namespace kelmo;

using kelmo::bench::residentKb;

namespace {

constexpr int kMetasets = 1000;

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
        test::buildDefaultDatabase(source);
        for (const QString &destination : {imported, captured, bare})
            QFile::copy(source, destination);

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

double g_importSeconds = 0;
double g_saveSeconds = 0;
double g_bareSeconds = 0;
double g_importCpu = 0; // processor seconds of the process
double g_bareCpu = 0;

double processorSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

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
            bench::StatementTrace trace(workspace.source);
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

// Bare SQLite: per metaset, the source rows read and the same rows inserted in one transaction.
void BM_BareReadAndInsert(benchmark::State &state)
{
    Workspace &workspace = Workspace::instance();
    if (g_work.isEmpty())
        captureTheImportsWork();
    bench::RawDatabase source(workspace.source);
    bench::RawDatabase destination(workspace.bare);
    std::vector<std::unique_ptr<bench::Replay>> reads;
    QMap<QString, sqlite3_stmt *> inserts;
    qint64 rows = 0;
    for (const ImportedWork &work : std::as_const(g_work)) {
        reads.push_back(std::make_unique<bench::Replay>());
        reads.back()->prepare(source, work.reads);
        for (const auto &[table, inserted] : work.rows) {
            rows += inserted.size();
            if (inserts.contains(table))
                continue;
            QStringList marks;
            for (qsizetype i = 0; i < inserted.first().size(); ++i)
                marks << QStringLiteral("?");
            inserts[table] = destination.prepare(
                QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(QLatin1Char(','))));
        }
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = processorSeconds();
        qint64 read = 0;
        for (qsizetype m = 0; m < g_work.size(); ++m) {
            read += reads[std::size_t(m)]->run();
            destination.exec(QStringLiteral("BEGIN IMMEDIATE"));
            for (const auto &[table, inserted] : g_work[m].rows) {
                sqlite3_stmt *insert = inserts[table];
                for (const QVariantList &values : inserted) {
                    for (qsizetype i = 0; i < values.size(); ++i)
                        bench::bind(insert, int(i + 1), values[i]);
                    if (sqlite3_step(insert) != SQLITE_DONE)
                        state.SkipWithError("an insert failed");
                    sqlite3_reset(insert);
                }
            }
            destination.exec(QStringLiteral("COMMIT"));
        }
        g_bareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        g_bareCpu = processorSeconds() - startCpu;
        benchmark::DoNotOptimize(read);
        state.counters["ms_per_metaset"] = g_bareSeconds * 1000.0 / kMetasets;
    }
    state.counters["rows"] = double(rows);
    for (sqlite3_stmt *insert : std::as_const(inserts))
        sqlite3_finalize(insert);
}

void BM_ImportMetasets(benchmark::State &state)
{
    Workspace &workspace = Workspace::instance();
    const int count = int(state.range(0));
    const GlobalsPtr globals = openGlobals(workspace.imported);
    Funcions_Importacio_MetadadesMDB::ConnectarBDD(workspace.source);
    for (auto _ : state) {
        const long before = residentKb();
        long half = 0;
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = processorSeconds();
        const DirectoryMatches directory;
        for (int i = 0; i < count; ++i) {
            if (!Funcions_Importacio_MetadadesMDB::ImportFromBDD(globals, workspace.metasets[i], {}).imported)
                state.SkipWithError("an import failed");
            if (i == count / 2)
                half = residentKb();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["ms_per_metaset"] = seconds * 1000.0 / count;
        state.counters["rss_growth_kB"] = double(residentKb() - before);
        state.counters["rss_growth_second_half_kB"] = double(residentKb() - half);
        if (count == kMetasets) {
            g_importSeconds = seconds;
            g_importCpu = processorSeconds() - startCpu;
        }
    }
    Funcions_Importacio_MetadadesMDB::TancarBDD();
    setObjecteArrelGlobals(nullptr);
}

void BM_SaveSameRecords(benchmark::State &state)
{
    Workspace &workspace = Workspace::instance();
    const GlobalsPtr globals = openGlobals(workspace.saved);
    auto source = std::make_shared<platform::Database>(workspace.source, platform::Database::OpenMode::ReadOnly);
    for (auto _ : state) {
        double seconds = 0;
        for (int i = 0; i < kMetasets; ++i) {
            const GlobalsPtr reader = globals->Clone(source);
            md_metadata record;
            record.Inicialitzar(reader);
            record.Load(workspace.metasets[i], 0, true);
            reader->conn = globals->conn;
            const auto start = std::chrono::steady_clock::now();
            platform::Transaction transaction(*globals->conn);
            record.Gravar(0, false, true);
            transaction.commit();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.counters["ms_per_metaset"] = seconds * 1000.0 / kMetasets;
        g_saveSeconds = seconds;
    }
    setObjecteArrelGlobals(nullptr);
}

BENCHMARK(BM_BareReadAndInsert)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSameRecords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportMetasets)->Arg(kMetasets)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_bareSeconds > 0 && g_bareCpu > 0)
        std::printf("import of %d metasets: %.3f s (%.3f s of processor time); bare SQLite reading the source rows "
                    "and inserting the same rows: %.3f s (%.3f s); ratio %.2f on the clock, %.2f in processor time\n",
            kMetasets, g_importSeconds, g_importCpu, g_bareSeconds, g_bareCpu, g_importSeconds / g_bareSeconds,
            g_importCpu / g_bareCpu);
    if (g_saveSeconds > 0)
        std::printf("import of %d metasets: %.3f s; saving the same records: %.3f s; ratio %.2f\n", kMetasets,
            g_importSeconds, g_saveSeconds, g_importSeconds / g_saveSeconds);
    benchmark::Shutdown();
    return 0;
}
