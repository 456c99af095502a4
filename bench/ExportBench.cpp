// Export of many stored metasets of two languages, and of a long series in three languages,
// against libxml2 and libzip doing the same work: parsing each written document and writing it
// again, and packing the documents of each metaset into its ZIP file at the same compression.
// The workspace (database and folders) is on the RAM file system /dev/shm where there is one, so
// that those ratios weigh the work and not the disk. The export of the metasets is also run into
// folders on disk (KELMO_BENCH_DISK, else the system's temporary folder) as the export dialog runs
// it, its files in one batch flushed in groups, against the same baseline writing there with one
// flush of the file system at the end. Each export and its baseline are measured by turns, each in
// its own steady state. Processor and clock time are both given: a flush is time spent waiting, not
// working. The peak resident memory of each series export is taken alone, before the comparisons.
#include "BenchSupport.h"
#include "core/LanguageTexts.h"
#include "core/RootGlobals.h"
#include "core/RvCustomizer.h"
#include "core/RvLog.h"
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
#include "platform/Database.h"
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
#include <cstdio>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

using namespace kelmo;

using kelmo::bench::residentKb;

namespace {

const int kMetasets = bench::sized(1000, 10);
const int kSheets = bench::sized(5000, 50); // the long series; a shorter one of kFewSheets shows the memory stays flat
const int kFewSheets = bench::sized(1000, 20);

void text(const VersioIdiomaticaPtr &value, const QString &catalan, bool english = false)
{
    value->setTXT(catalan, QStringLiteral("ca"));
    value->setTXT(catalan + QStringLiteral(" (es)"), QStringLiteral("es"));
    if (english)
        value->setTXT(catalan + QStringLiteral(" (en)"), QStringLiteral("en"));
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

std::map<std::string, long> g_peakKb;
QList<QStringList> g_packages; // the documents of each exported metaset, as written on /dev/shm
QStringList g_seriesDocuments; // the documents of the long series

void emptyFolders(const QStringList &folders)
{
    for (const QString &folder : folders) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
}

// The export dialog's run: every metaset into one batch, committed in groups and at the end.
// Answers the documents of each metaset.
QList<QStringList> exportRun(int count, const QString &xmlFolder, const QString &zipFolder)
{
    Workspace &workspace = Workspace::instance();
    QString xml = xmlFolder;
    QString zip = zipFolder;
    QList<QStringList> packages;
    platform::FileBatch files;
    for (int i = 0; i < count; ++i) {
        MetasetExport exportacio(workspace.root, nullptr, &files);
        if (exportacio.ExportarXML(workspace.metasets[i], xml, QString(), zip) != ExportResult::Exported)
            throw std::runtime_error(lastLogged());
        packages.append(exportacio.documents());
    }
    files.commit();
    return packages;
}

// libxml2 parses each written document and writes it again into the folder; libzip packs the
// documents of each metaset, read back from their files, into a ZIP file of the ZIP folder at
// the export's compression level.
void writeAgain(const QList<QStringList> &packages, const QString &folder, const QString &zipFolder)
{
    int package = 0;
    for (const QStringList &documents : packages) {
        const QByteArray zipPath = QFile::encodeName(zipFolder + QStringLiteral("/%1.zip").arg(++package));
        int error = 0;
        zip_t *archive = zip_open(zipPath.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive)
            throw std::runtime_error("libzip could not make a package");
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
                throw std::runtime_error("libxml2 or libzip could not read or write a document");
            }
        }
        if (zip_close(archive) != 0)
            throw std::runtime_error("libzip could not write a package");
    }
}

// Makes what is in a folder on disk durable: one flush of its file system.
void flush(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    const bool flushed = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!flushed)
        throw std::runtime_error("the flush failed");
}

// How an export into folders on disk finds them: emptied after each run, or holding the files of
// the run before (each side its own).
enum class DiskFolders { Empty, Overwritten };

// The comparisons, each the export and libxml2 with libzip doing the same work by turns, each side
// in its own steady state, in the process's processor time.
struct Comparisons {
    Comparisons()
    {
        Workspace &w = Workspace::instance();
        const auto emptied = [](QStringList folders) { return [folders] { emptyFolders(folders); }; };
        shm = std::make_unique<bench::Comparison>(
            bench::Side {[&w] { exportRun(kMetasets, w.xmlFolder, w.zipFolder); }, {}},
            bench::Side {[&w] { writeAgain(g_packages, w.againFolder, w.againZipFolder); }, {}},
            CLOCK_PROCESS_CPUTIME_ID);
        diskEmpty = std::make_unique<bench::Comparison>(
            bench::Side {[&w] { exportRun(kMetasets, w.diskXmlFolder, w.diskZipFolder); },
                emptied({w.diskXmlFolder, w.diskZipFolder})},
            bench::Side {[&w] {
                             writeAgain(g_packages, w.diskAgainFolder, w.diskAgainZipFolder);
                             flush(w.diskAgainFolder);
                         },
                emptied({w.diskAgainFolder, w.diskAgainZipFolder})},
            CLOCK_PROCESS_CPUTIME_ID);
        diskOver = std::make_unique<bench::Comparison>(
            bench::Side {[&w] { exportRun(kMetasets, w.diskXmlFolder, w.diskZipFolder); }, {}},
            bench::Side {[&w] {
                             writeAgain(g_packages, w.diskAgainFolder, w.diskAgainZipFolder);
                             flush(w.diskAgainFolder);
                         },
                {}},
            CLOCK_PROCESS_CPUTIME_ID);
        series = std::make_unique<bench::Comparison>(
            bench::Side {[&w] {
                             QString xml = w.xmlFolder;
                             QString zip = w.zipFolder;
                             MetasetExport exportacio(w.root, nullptr);
                             if (exportacio.ExportarXML(w.sheets, xml, QString(), zip) != ExportResult::Exported)
                                 throw std::runtime_error(lastLogged());
                         },
                {}},
            bench::Side {[&w] { writeAgain({g_seriesDocuments}, w.againFolder, w.againZipFolder); }, {}},
            CLOCK_PROCESS_CPUTIME_ID);
    }

    std::unique_ptr<bench::Comparison> shm;
    std::unique_ptr<bench::Comparison> diskEmpty;
    std::unique_ptr<bench::Comparison> diskOver;
    std::unique_ptr<bench::Comparison> series;
};

// The check an export makes of each file it writes (whether the path names a file of the open
// database), against the identity check alone: one stat of the path compared with one file. Each
// side takes every document of the export ten times.
std::unique_ptr<bench::Comparison> heldFileCheck()
{
    static QStringList paths;
    for (const QStringList &package : std::as_const(g_packages))
        paths += package;
    static const QByteArray database = QFile::encodeName(Workspace::instance().root.globals->conn->path());
    const auto check = [] {
        int held = 0;
        for (int round = 0; round < 10; ++round) {
            for (const QString &path : std::as_const(paths))
                held += platform::Database::isOpenDatabaseFile(path);
        }
        benchmark::DoNotOptimize(held);
    };
    const auto oneStat = [] {
        struct stat file = {};
        ::stat(database.constData(), &file);
        int held = 0;
        for (int round = 0; round < 10; ++round) {
            for (const QString &path : std::as_const(paths)) {
                struct stat info = {};
                held += ::stat(QFile::encodeName(path).constData(), &info) == 0 && info.st_dev == file.st_dev
                    && info.st_ino == file.st_ino;
            }
        }
        benchmark::DoNotOptimize(held);
    };
    return std::make_unique<bench::Comparison>(
        bench::Side {check, {}}, bench::Side {oneStat, {}}, CLOCK_PROCESS_CPUTIME_ID);
}

// A series exported alone once, from a freshly started measure of the peak memory; the documents of
// the long series kept for its baseline.
void exportSeriesAlone(int sheets)
{
    Workspace &workspace = Workspace::instance();
    QString xml = workspace.xmlFolder;
    QString zip = workspace.zipFolder;
    bench::resetPeakResident();
    const std::string name = "series_" + std::to_string(sheets);
    g_peakKb[name + "_start"] = bench::peakResidentKb();
    MetasetExport exportacio(workspace.root, nullptr);
    if (exportacio.ExportarXML(sheets == kSheets ? workspace.sheets : workspace.fewSheets, xml, QString(), zip)
        != ExportResult::Exported)
        throw std::runtime_error(lastLogged());
    g_peakKb[name] = bench::peakResidentKb();
    if (sheets == kSheets)
        g_seriesDocuments = exportacio.documents();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Workspace &workspace = Workspace::instance();
    // What each side's first run finds: the series' peak memory taken alone, the documents the
    // baselines read, and the growth of the resident memory over an export of 250 and 500.
    for (const int sheets : {kFewSheets, kSheets})
        exportSeriesAlone(sheets);
    for (const int count : {bench::sized(250, 4), bench::sized(500, 8)}) {
        const long before = residentKb();
        exportRun(count, workspace.xmlFolder, workspace.zipFolder);
        std::printf(
            "export of %d metasets: resident memory %ld kB more after it than before\n", count, residentKb() - before);
    }
    g_packages = exportRun(kMetasets, workspace.xmlFolder, workspace.zipFolder);
    int documents = 0;
    for (const QStringList &package : std::as_const(g_packages))
        documents += int(package.size());

    Comparisons comparisons;
    const auto add = [](const char *name, bench::Comparison &comparison) {
        bench::registerComparison(name, comparison)->Iterations(1)->MeasureProcessCPUTime();
    };
    add("export/1 000 metasets, /dev/shm, and the baseline by turns", *comparisons.shm);
    add("export/on disk, into empty folders, and the baseline by turns", *comparisons.diskEmpty);
    add("export/on disk, over the files before, and the baseline by turns", *comparisons.diskOver);
    add("export/series, and the baseline by turns", *comparisons.series);
    const std::unique_ptr<bench::Comparison> check = heldFileCheck();
    add("export/the check of each file, and one stat by turns", *check);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%d metasets exported: %d documents; the long series: %lld documents\n", kMetasets, documents,
        static_cast<long long>(g_seriesDocuments.size()));
    bench::RatioReporter::printTurnsHeading(
        "Ratios by turns, each side in its own steady state (medians of five; the "
        "export against libxml2 and libzip doing the same work; at most 3 wanted):");
    reporter.printTurns("export of 1 000 metasets (2 000 documents, 1 000 packages), /dev/shm",
        "export/1 000 metasets, /dev/shm, and the baseline by turns");
    reporter.printTurns("the same into empty folders on disk, the baseline with one flush at the end",
        "export/on disk, into empty folders, and the baseline by turns");
    reporter.printTurns("the same over the files of the export before",
        "export/on disk, over the files before, and the baseline by turns");
    reporter.printTurns("series of 5 000 sheets in 3 languages", "export/series, and the baseline by turns");
    reporter.printTurns("the check of each file written against the open database's files, against one stat",
        "export/the check of each file, and one stat by turns");
    const auto series = reporter.turns.find("export/series, and the baseline by turns");
    if (series != reporter.turns.end() && !g_seriesDocuments.isEmpty())
        std::printf("  series, per document: %.3f ms against %.3f ms of processor time\n",
            series->second.measuredMs / double(g_seriesDocuments.size()),
            series->second.baselineMs / double(g_seriesDocuments.size()));
    for (const int sheets : {kFewSheets, kSheets}) {
        const std::string name = "series_" + std::to_string(sheets);
        std::printf("series of %d sheets: peak resident memory %.1f MB (%.1f MB when it began)\n", sheets,
            double(g_peakKb[name]) / 1024.0, double(g_peakKb[name + "_start"]) / 1024.0);
    }
    benchmark::Shutdown();
    return 0;
}
