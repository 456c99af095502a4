// Export of many stored metasets of two languages, and of a long series in three languages,
// against libxml2 and libzip doing the same work: parsing each written document and writing it
// again, and packing the documents of each metaset into its ZIP file at the same compression.
// The workspace (database and folders) is on the RAM file system /dev/shm where there is one, so
// that those ratios weigh the work and not the disk. The export of the metasets is also run into
// folders on disk (KELMO_BENCH_DISK, else the system's temporary folder) as the export dialog runs
// it, its files in one batch flushed in groups, against the same baseline writing there with one
// flush of the file system at the end. Processor and clock time are both given: a flush is time
// spent waiting, not working. The peak resident memory of each series export is taken alone.
#include "BenchSupport.h"
#include "core/LanguageTexts.h"
#include "core/RvLog.h"
#include "core/RootGlobals.h"
#include "core/RvCustomizer.h"
#include "core/isoVariablesGlobals.h"
#include "model/citation/CI_ResponsibleParty.h"
#include "model/citation/isoKeyword.h"
#include "model/identification/EX_GeographicBoundingBox.h"
#include "model/identification/MD_Distributor.h"
#include "model/identification/MD_Format.h"
#include "model/quality/MD_ReferenceSystem.h"
#include "model/quality/dq_dataquality.h"
#include "model/record/MetasetExport.h"
#include "model/record/iso19115.h"
#include "model/record/md_metadata.h"
#include "platform/FileBatch.h"
#include "platform/ScriptedDialogs.h"
#include "platform/UserSettings.h"
#include "support/TestSupport.h"
#include "texts/CatalanCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <map>
#include <unistd.h>
#include <zip.h>

using namespace kelmo;

using kelmo::bench::residentKb;

namespace {

constexpr int kMetasets = 1000;
constexpr int kSheets = 5000; // the long series; a shorter one of kFewSheets shows the memory stays flat
constexpr int kFewSheets = 1000;

void text(const VersioIdiomaticaPtr &value, const QString &catalan, bool english = false)
{
    value->setTXT(catalan, QStringLiteral("ca"));
    value->setTXT(catalan + QStringLiteral(" (es)"), QStringLiteral("es"));
    if (english)
        value->setTXT(catalan + QStringLiteral(" (en)"), QStringLiteral("en"));
}

double processSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double clockSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Why the last export failed: the last record of the error log.
std::string lastLogged()
{
    QFile file(logErrors().path());
    if (!file.open(QIODevice::ReadOnly))
        return "an export failed";
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    return "an export failed: " + lines.last().toStdString();
}

// Processor and clock seconds of a piece of work.
struct Times {
    double cpu = 0;
    double wall = 0;
};

class Timer {
public:
    Times elapsed() const { return {processSeconds() - m_cpu, clockSeconds() - m_wall}; }

private:
    double m_cpu = processSeconds();
    double m_wall = clockSeconds();
};

// A program folder with the default database and a root object on it, kMetasets stored metasets
// of a usual size in Catalan and Spanish, and two series of that size in Catalan, Spanish and
// English with kFewSheets and kSheets sheets.
class Workspace {
public:
    static Workspace &instance()
    {
        static Workspace workspace;
        return workspace;
    }

    iso19115 root;
    QList<qint64> metasets;
    qint64 fewSheets = 0;
    qint64 sheets = 0;
    QString xmlFolder;
    QString zipFolder;
    QString againFolder; // where the baseline writes the documents again
    QString againZipFolder; // and its packages
    QString diskXmlFolder;
    QString diskZipFolder;
    QString diskAgainFolder;
    QString diskAgainZipFolder;

    QString path(const QString &name) const { return m_folder.filePath(name); }

private:
    Workspace()
        : m_folder(QFileInfo(QStringLiteral("/dev/shm")).isDir()
                ? QStringLiteral("/dev/shm/kelmo-bench-XXXXXX")
                : QDir::temp().filePath(QStringLiteral("kelmo-bench-XXXXXX")))
        , m_disk(QDir(qEnvironmentVariableIsSet("KELMO_BENCH_DISK") ? qEnvironmentVariable("KELMO_BENCH_DISK")
                                                                     : QDir::tempPath())
                  .filePath(QStringLiteral("kelmo-bench-XXXXXX")))
    {
        std::printf("workspace: %s; on disk: %s\n", qPrintable(m_folder.path()), qPrintable(m_disk.path()));
        diskXmlFolder = m_disk.filePath(QStringLiteral("xml"));
        diskZipFolder = m_disk.filePath(QStringLiteral("zip"));
        diskAgainFolder = m_disk.filePath(QStringLiteral("again"));
        diskAgainZipFolder = m_disk.filePath(QStringLiteral("againzip"));
        for (const QString &folder : {diskXmlFolder, diskZipFolder, diskAgainFolder, diskAgainZipFolder})
            QDir().mkpath(folder);
        qputenv("KELMO_HOME", m_folder.path().toUtf8());
        QDir(m_folder.path()).mkpath(QStringLiteral("settings"));
        QDir(m_folder.path()).mkpath(QStringLiteral("mdb"));
        platform::UserSettings::setFolder(m_folder.filePath(QStringLiteral("settings")));
        platform::installScriptedDialogs();
        for (int i = 0; i < texts::kCatalogueSize; ++i)
            textosIdioma().Add(
                QString::fromLatin1(texts::kCatalogue[i].key), QString::fromUtf8(texts::kCatalogue[i].catalan));
        const QString database = m_folder.filePath(QStringLiteral("mdb/Kelmo.mdb"));
        test::buildDefaultDatabase(database);
        configuracio().setPathFitxerIni(m_folder.filePath(QStringLiteral("Kelmo.ini")));
        configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), database);

        root.globals = std::make_shared<isoVariablesGlobals>();
        setObjecteArrelGlobals(root.globals);
        root.globals->Inicialitzar(100000);
        root.identificadorGUID = QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000ABCD}");
        objecteArrel().identificadorGUID = root.identificadorGUID;
        setObjecteArrelGlobals(root.globals);
        for (const char *folder : {"xml", "zip", "again", "againzip"})
            QDir(m_folder.path()).mkpath(QString::fromLatin1(folder));
        againFolder = m_folder.filePath(QStringLiteral("again"));
        againZipFolder = m_folder.filePath(QStringLiteral("againzip"));
        xmlFolder = m_folder.filePath(QStringLiteral("xml"));
        zipFolder = m_folder.filePath(QStringLiteral("zip"));

        const GlobalsPtr &globals = root.globals;
        globals->idiomaDelMetaset = globals->languageCode->getbyId(1)->Clone();
        globals->idiomaExportacio = globals->languageCode->getbyId(1);
        m_party = std::make_shared<CI_ResponsibleParty>();
        m_party->Inicialitzar(globals);
        m_party->individualName = QStringLiteral("Anna Puig");
        m_party->organisationName = QStringLiteral("Servei de Cartografia");
        m_party->Gravar();
        m_system = std::make_shared<MD_ReferenceSystem>();
        m_system->Inicialitzar(globals);
        m_system->referenceSystemIdentifier = QStringLiteral("ETRS89 UTM 31N");
        m_system->epsgCode = QStringLiteral("25831");
        m_system->Gravar();
        globals->connBeginTrans();
        for (int i = 0; i < kMetasets; ++i)
            metasets << store(i);
        fewSheets = store(kMetasets, kFewSheets);
        sheets = store(kMetasets + 1, kSheets);
        globals->connCommitTrans();
    }

    // A metaset of a usual size; with sheets, a series of them in three languages.
    qint64 store(int n, int sheetCount = 0)
    {
        const GlobalsPtr &globals = root.globals;
        const bool series = sheetCount > 0;
        md_metadata record;
        record.Inicialitzar(globals);
        record.language = globals->languageCode->getbyId(1);
        record.characterSet = globals->characterSetCode->getbyId(4);
        record.hierarchyLevel
            = globals->scopeCode->getbyId(series ? md_metadata::SeriesLevel : md_metadata::DatasetLevel);
        record.dateStamp = QDate(2024, 2, 29);
        record.metadataStandardName = QStringLiteral("ISO 19115");
        record.metadataStandardVersion = QStringLiteral("2003");
        record.contact->id = m_party->id;
        record.contact->role = globals->rolecode->getbyId(7);

        auto identification = std::make_shared<MD_Identification>();
        record.identificationInfo->Add(identification);
        CI_Citation &citation = *identification->citation;
        text(citation.title, QStringLiteral("Ortofoto full %1").arg(n), series);
        auto date = std::make_shared<CI_Date>();
        date->var_date = QDate(2003, 5, 2);
        date->dateType = globals->dateTypeCode->getbyId(1);
        citation.var_date->Add(date);
        citation.edition = QStringLiteral("2a");
        text(identification->Abstract, QStringLiteral("Ortofotografia en color del territori, full %1").arg(n), series);
        text(identification->purpose, QStringLiteral("Base cartogràfica"), series);
        identification->rolecode = globals->rolecode->getbyId(7);
        identification->pointOfContact->Add(m_party->Clone());
        identification->descriptiveKeywords->keyword_theme->Add(keyword(1, 1));
        auto box = std::make_shared<EX_GeographicBoundingBox>();
        identification->dataid->geographicBox->Add(box);
        box->westBoundLongitude = 0.15;
        box->eastBoundLongitude = 3.33;
        box->southBoundLatitude = 40.5;
        box->northBoundLatitude = 42.9;
        identification->dataid->topicCategory->Add(globals->topicCategoryCode->getbyId(6));

        auto distributor = std::make_shared<MD_Distributor>();
        record.distributionInfo->distributor->Add(distributor);
        distributor->distributorContact = m_party->Clone();
        distributor->distributorContact->role = globals->rolecode->getbyId(5);
        auto format = std::make_shared<MD_Format>();
        distributor->distributorFormat->Add(format);
        format->name = QStringLiteral("GeoTIFF");
        format->version = QStringLiteral("1.0");

        auto quality = std::make_shared<dq_dataquality>();
        record.dataQualityInfo->Add(quality);
        quality->scope->level->Add(globals->scopeCode->getbyId(md_metadata::DatasetLevel));
        text(quality->lineage->statement, QStringLiteral("Vol fotogramètric de 2003"), series);
        record.referenceSystemInfo->Add(m_system);
        for (int k = 1; k <= sheetCount; ++k) {
            auto sheet = std::make_shared<MD_Full>();
            record.FULLS->Add(sheet);
            sheet->titol = QStringLiteral("Full %1").arg(k);
            sheet->identificadorFull = QStringLiteral("%1-%2").arg(n).arg(k);
            sheet->edicio = QStringLiteral("%1a").arg(1 + k % 3);
            sheet->dataEdicio = QDate(2003, 1 + k % 12, 1 + k % 28);
            sheet->escalaDeVol = QStringLiteral("1:30000");
            sheet->dataDeVol = QDate(2002, 1 + k % 12, 1 + k % 28);
            sheet->caixa->westBoundLongitude = 0.15 + k * 1e-4;
            sheet->caixa->eastBoundLongitude = 0.4 + k * 1e-4;
            sheet->caixa->southBoundLatitude = 40.5;
            sheet->caixa->northBoundLatitude = 40.7;
            text(sheet->descripcio, QStringLiteral("Vol del full %1").arg(k), true);
        }
        record.Gravar(0, false, true);
        return record.fileIdentifier;
    }

    KeywordPtr keyword(qint64 id, qint64 thesaurus) const
    {
        auto k = std::make_shared<isoKeyword>();
        k->Inicialitzar(root.globals);
        k->id = id;
        k->CITATION_ID = thesaurus;
        k->type_id = 5;
        return k;
    }

    QTemporaryDir m_folder;
    QTemporaryDir m_disk;
    ResponsiblePartyPtr m_party;
    std::shared_ptr<MD_ReferenceSystem> m_system;
};

// What a benchmark measured, for the ratios after the table: each repetition's times.
std::map<std::string, std::vector<Times>> g_times;
std::map<std::string, long> g_peakKb;
QList<QStringList> g_packages; // the documents of each exported metaset, as written on /dev/shm
QStringList g_seriesDocuments; // the documents of the long series
constexpr int kRepetitions = 5;

// How an export into folders on disk finds them: empty, or holding the files of the export before.
enum DiskFolders { Empty = 0, Overwritten = 1 };

void emptyFolders(const QStringList &folders)
{
    for (const QString &folder : folders) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
}

void record(benchmark::State &state, const std::string &name, const Times &times)
{
    g_times[name].push_back(times);
    state.counters["cpu_s"] = times.cpu;
    state.counters["wall_s"] = times.wall;
}

// The export dialog's run: every metaset into one batch, committed in groups and at the end.
void exportRun(benchmark::State &state, int count, const QString &xmlFolder, const QString &zipFolder,
    QList<QStringList> *packages, const std::string &name, bool emptyFirst = false)
{
    Workspace &workspace = Workspace::instance();
    QString xml = xmlFolder;
    QString zip = zipFolder;
    for (auto _ : state) {
        if (emptyFirst)
            emptyFolders({xmlFolder, zipFolder});
        int documents = 0;
        const long before = residentKb();
        const Timer timer;
        platform::FileBatch files;
        for (int i = 0; i < count; ++i) {
            MetasetExport exportacio(workspace.root, nullptr, &files);
            if (exportacio.ExportarXML(workspace.metasets[i], xml, QString(), zip) != ExportResult::Exported)
                state.SkipWithError(lastLogged().c_str());
            documents += int(exportacio.documents().size());
            if (packages)
                packages->append(exportacio.documents());
        }
        files.commit();
        const Times times = timer.elapsed();
        state.counters["rss_growth_kB"] = double(residentKb() - before);
        state.counters["documents"] = documents;
        if (count == kMetasets)
            record(state, name, times);
    }
}

void BM_ExportMetasets(benchmark::State &state)
{
    Workspace &workspace = Workspace::instance();
    QList<QStringList> packages;
    const int count = int(state.range(0));
    exportRun(state, count, workspace.xmlFolder, workspace.zipFolder, count == kMetasets ? &packages : nullptr, "export");
    if (!packages.isEmpty())
        g_packages = packages;
}

void BM_ExportMetasetsOnDisk(benchmark::State &state)
{
    Workspace &workspace = Workspace::instance();
    const bool empty = state.range(0) == Empty;
    exportRun(state, kMetasets, workspace.diskXmlFolder, workspace.diskZipFolder, nullptr,
        empty ? "export_disk_empty" : "export_disk_over", empty);
}

// libxml2 parses each written document and writes it again into the folder; libzip packs the
// documents of each metaset, read back from their files, into a ZIP file of the ZIP folder at
// the export's compression level.
bool writeAgain(const QList<QStringList> &packages, const QString &folder, const QString &zipFolder)
{
    int package = 0;
    for (const QStringList &documents : packages) {
        const QByteArray zipPath = QFile::encodeName(zipFolder + QStringLiteral("/%1.zip").arg(++package));
        int error = 0;
        zip_t *archive = zip_open(zipPath.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive)
            return false;
        for (const QString &path : documents) {
            const QString name = QFileInfo(path).fileName();
            const QByteArray again = QFile::encodeName(folder + QLatin1Char('/') + name);
            xmlDocPtr doc = xmlReadFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_NONET);
            const bool written = doc && xmlSaveFormatFileEnc(again.constData(), doc, "ISO-8859-1", 1) >= 0;
            xmlFreeDoc(doc);
            zip_source_t *source = written ? zip_source_file(archive, again.constData(), 0, -1) : nullptr;
            const zip_int64_t index = source ? zip_file_add(archive, name.toUtf8().constData(), source, 0) : -1;
            if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0) {
                zip_discard(archive);
                return false;
            }
        }
        if (zip_close(archive) != 0)
            return false;
    }
    return true;
}

void BM_LibxmlLibzipWrite(benchmark::State &state)
{
    Workspace &workspace = Workspace::instance();
    if (g_packages.isEmpty())
        state.SkipWithError("run after the export of every metaset");
    for (auto _ : state) {
        const Timer timer;
        if (!writeAgain(g_packages, workspace.againFolder, workspace.againZipFolder))
            state.SkipWithError("libxml2 or libzip could not read or write a document");
        record(state, "baseline", timer.elapsed());
    }
    state.counters["documents"] = double(g_packages.size() * 2);
}

// The same on disk, made durable with one flush of the file system at the end.
void BM_LibxmlLibzipWriteOnDisk(benchmark::State &state)
{
    Workspace &workspace = Workspace::instance();
    if (g_packages.isEmpty())
        state.SkipWithError("run after the export of every metaset");
    const bool empty = state.range(0) == Empty;
    for (auto _ : state) {
        if (empty)
            emptyFolders({workspace.diskAgainFolder, workspace.diskAgainZipFolder});
        const Timer timer;
        if (!writeAgain(g_packages, workspace.diskAgainFolder, workspace.diskAgainZipFolder))
            state.SkipWithError("libxml2 or libzip could not read or write a document");
        const int fd = ::open(QFile::encodeName(workspace.diskAgainFolder).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || ::syncfs(fd) != 0)
            state.SkipWithError("the flush failed");
        ::close(fd);
        record(state, empty ? "baseline_disk_empty" : "baseline_disk_over", timer.elapsed());
    }
}

// A series exported alone, from a freshly started measure of the peak memory.
void BM_ExportSeries(benchmark::State &state)
{
    Workspace &workspace = Workspace::instance();
    const int sheets = int(state.range(0));
    const qint64 fid = sheets == kSheets ? workspace.sheets : workspace.fewSheets;
    QString xml = workspace.xmlFolder;
    QString zip = workspace.zipFolder;
    for (auto _ : state) {
        bench::resetPeakResident();
        const long before = bench::peakResidentKb();
        const Timer timer;
        MetasetExport exportacio(workspace.root, nullptr);
        if (exportacio.ExportarXML(fid, xml, QString(), zip) != ExportResult::Exported)
            state.SkipWithError(lastLogged().c_str());
        const Times times = timer.elapsed();
        const std::string name = "series_" + std::to_string(sheets);
        record(state, name, times);
        state.counters["documents"] = double(exportacio.documents().size());
        state.counters["peak_rss_MB"] = double(bench::peakResidentKb()) / 1024.0;
        state.counters["ms_per_document"] = times.cpu * 1000.0 / double(exportacio.documents().size());
        if (!g_peakKb.count(name)) { // the first repetition: what the export added to what was there
            g_peakKb[name] = bench::peakResidentKb();
            g_peakKb[name + "_start"] = before;
        }
        if (sheets == kSheets)
            g_seriesDocuments = exportacio.documents();
    }
}

void BM_LibxmlLibzipWriteSeries(benchmark::State &state)
{
    Workspace &workspace = Workspace::instance();
    if (g_seriesDocuments.isEmpty())
        state.SkipWithError("run after the export of the long series");
    for (auto _ : state) {
        const Timer timer;
        if (!writeAgain({g_seriesDocuments}, workspace.againFolder, workspace.againZipFolder))
            state.SkipWithError("libxml2 or libzip could not read or write a document");
        record(state, "baseline_series", timer.elapsed());
    }
    state.counters["documents"] = double(g_seriesDocuments.size());
}

BENCHMARK(BM_ExportMetasets)->Arg(250)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportMetasets)->Arg(kMetasets)->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibxmlLibzipWrite)->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
// Into empty folders (emptied before each repetition, outside the time), then over the files of the
// export before, each side over its own files.
BENCHMARK(BM_ExportMetasetsOnDisk)->Arg(Empty)->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibxmlLibzipWriteOnDisk)->Arg(Empty)->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportMetasetsOnDisk)
    ->Arg(Overwritten)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibxmlLibzipWriteOnDisk)
    ->Arg(Overwritten)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSeries)->Arg(kFewSheets)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSeries)->Arg(kSheets)->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibxmlLibzipWriteSeries)->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);

Times median(const std::string &name)
{
    std::vector<Times> times = g_times[name];
    if (times.empty())
        return {};
    std::vector<double> cpu;
    std::vector<double> wall;
    for (const Times &t : times) {
        cpu.push_back(t.cpu);
        wall.push_back(t.wall);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return {cpu[cpu.size() / 2], wall[wall.size() / 2]};
}

// The medians of both and their ratio, in seconds, or in milliseconds per item when a count is given.
void printRatio(const char *what, const std::string &measured, const std::string &baseline, double items = 0)
{
    const Times m = median(measured);
    const Times b = median(baseline);
    if (b.cpu <= 0 || b.wall <= 0)
        return;
    const double scale = items > 0 ? 1000.0 / items : 1.0;
    const char *unit = items > 0 ? "ms" : "s";
    std::printf("%s:\n  processor %.3f %s against %.3f %s: %.2f; clock %.3f %s against %.3f %s: %.2f\n", what,
        m.cpu * scale, unit, b.cpu * scale, unit, m.cpu / b.cpu, m.wall * scale, unit, b.wall * scale, unit,
        m.wall / b.wall);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nMedians of %d repetitions; each ratio is the export against libxml2 and libzip doing the same work.\n",
        kRepetitions);
    printRatio("export of 1000 metasets (2 000 documents, 1 000 packages), /dev/shm", "export", "baseline");
    printRatio("the same into empty folders on disk, the baseline with one flush at the end", "export_disk_empty",
        "baseline_disk_empty");
    printRatio("the same over the files of the export before", "export_disk_over", "baseline_disk_over");
    printRatio("series of 5000 sheets in 3 languages, per document (ms)", "series_" + std::to_string(kSheets),
        "baseline_series", double(g_seriesDocuments.size()));
    for (const int sheets : {kFewSheets, kSheets}) {
        const std::string name = "series_" + std::to_string(sheets);
        if (g_peakKb.count(name))
            std::printf("series of %d sheets: peak resident memory %.1f MB (%.1f MB when it began)\n", sheets,
                double(g_peakKb[name]) / 1024.0, double(g_peakKb[name + "_start"]) / 1024.0);
    }
    benchmark::Shutdown();
    return 0;
}
