// Export of many stored metasets of two languages, against what libxml2 takes to parse the
// documents written and write them again; the resident memory is sampled as the count grows.
// The workspace (database and folders) is on the RAM file system /dev/shm where there is one, so
// that the ratio weighs the work and not the disk; the export is also timed into folders on disk
// (under the system's temporary folder), where every batch waits for its flush.
#include "BenchSupport.h"
#include "core/LanguageTexts.h"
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
#include "platform/ScriptedDialogs.h"
#include "platform/UserSettings.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <libxml/parser.h>
#include <libxml/tree.h>

using namespace kelmo;

using kelmo::bench::residentKb;

namespace {

constexpr int kMetasets = 1000;

void text(const VersioIdiomaticaPtr &value, const QString &catalan)
{
    value->setTXT(catalan, QStringLiteral("ca"));
    value->setTXT(catalan + QStringLiteral(" (es)"), QStringLiteral("es"));
}

// A program folder with the default database and a root object on it, and kMetasets stored
// metasets of a usual size in Catalan and Spanish.
class Workspace {
public:
    static Workspace &instance()
    {
        static Workspace workspace;
        return workspace;
    }

    iso19115 root;
    QList<qint64> metasets;
    QString xmlFolder;
    QString zipFolder;
    QString againFolder; // where libxml2 writes the documents again
    QString diskXmlFolder;
    QString diskZipFolder;

private:
    Workspace()
        : m_folder(QFileInfo(QStringLiteral("/dev/shm")).isDir()
                ? QStringLiteral("/dev/shm/kelmo-bench-XXXXXX")
                : QDir::temp().filePath(QStringLiteral("kelmo-bench-XXXXXX")))
    {
        std::printf("workspace: %s; on disk: %s\n", qPrintable(m_folder.path()), qPrintable(m_disk.path()));
        diskXmlFolder = m_disk.path() + QStringLiteral("/xml");
        diskZipFolder = m_disk.path() + QStringLiteral("/zip");
        QDir().mkpath(diskXmlFolder);
        QDir().mkpath(diskZipFolder);
        qputenv("KELMO_HOME", m_folder.path().toUtf8());
        QDir(m_folder.path()).mkpath(QStringLiteral("settings"));
        QDir(m_folder.path()).mkpath(QStringLiteral("mdb"));
        platform::UserSettings::setFolder(m_folder.filePath(QStringLiteral("settings")));
        platform::installScriptedDialogs();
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
        for (const char *folder : {"xml", "zip", "again"})
            QDir(m_folder.path()).mkpath(QString::fromLatin1(folder));
        againFolder = m_folder.filePath(QStringLiteral("again"));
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
        globals->connCommitTrans();
    }

    qint64 store(int n)
    {
        const GlobalsPtr &globals = root.globals;
        md_metadata record;
        record.Inicialitzar(globals);
        record.language = globals->languageCode->getbyId(1);
        record.characterSet = globals->characterSetCode->getbyId(4);
        record.hierarchyLevel = globals->scopeCode->getbyId(md_metadata::DatasetLevel);
        record.dateStamp = QDate(2024, 2, 29);
        record.metadataStandardName = QStringLiteral("ISO 19115");
        record.metadataStandardVersion = QStringLiteral("2003");
        record.contact->id = m_party->id;
        record.contact->role = globals->rolecode->getbyId(7);

        auto identification = std::make_shared<MD_Identification>();
        record.identificationInfo->Add(identification);
        CI_Citation &citation = *identification->citation;
        text(citation.title, QStringLiteral("Ortofoto full %1").arg(n));
        auto date = std::make_shared<CI_Date>();
        date->var_date = QDate(2003, 5, 2);
        date->dateType = globals->dateTypeCode->getbyId(1);
        citation.var_date->Add(date);
        citation.edition = QStringLiteral("2a");
        text(identification->Abstract, QStringLiteral("Ortofotografia en color del territori, full %1").arg(n));
        text(identification->purpose, QStringLiteral("Base cartogràfica"));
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
        text(quality->lineage->statement, QStringLiteral("Vol fotogramètric de 2003"));
        record.referenceSystemInfo->Add(m_system);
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

double g_exportSeconds = 0;
double g_diskSeconds = 0;
double g_libxmlSeconds = 0;
QStringList g_documents;

void exportMetasets(benchmark::State &state, bool onDisk)
{
    Workspace &workspace = Workspace::instance();
    const int count = int(state.range(0));
    QString xml = onDisk ? workspace.diskXmlFolder : workspace.xmlFolder;
    QString zip = onDisk ? workspace.diskZipFolder : workspace.zipFolder;
    for (auto _ : state) {
        int documents = 0;
        const long before = residentKb();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            MetasetExport exportacio(workspace.root, nullptr);
            if (exportacio.ExportarXML(workspace.metasets[i], xml, QString(), zip) != ExportResult::Exported)
                state.SkipWithError("an export failed");
            documents += int(exportacio.documents().size());
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["ms_per_metaset"] = seconds * 1000.0 / count;
        state.counters["rss_growth_kB"] = double(residentKb() - before);
        state.counters["documents"] = documents;
        if (count == kMetasets && onDisk) {
            g_diskSeconds = seconds;
        } else if (count == kMetasets) {
            g_exportSeconds = seconds;
            const QDir folder(workspace.xmlFolder);
            for (const QString &name : folder.entryList({QStringLiteral("*.xml")}, QDir::Files))
                g_documents << folder.filePath(name);
        }
    }
}

void BM_ExportMetasets(benchmark::State &state)
{
    exportMetasets(state, false);
}

void BM_ExportMetasetsOnDisk(benchmark::State &state)
{
    exportMetasets(state, true);
}

void BM_LibxmlParseAndWrite(benchmark::State &state)
{
    if (g_documents.isEmpty())
        state.SkipWithError("run after the export of every metaset");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const QString &path : std::as_const(g_documents)) {
            const QByteArray file = QFile::encodeName(path);
            const QByteArray again = QFile::encodeName(Workspace::instance().againFolder + QLatin1Char('/'))
                + QFile::encodeName(QFileInfo(path).fileName());
            xmlDocPtr doc = xmlReadFile(file.constData(), nullptr, XML_PARSE_NONET);
            if (!doc || xmlSaveFormatFileEnc(again.constData(), doc, "ISO-8859-1", 1) < 0)
                state.SkipWithError("libxml2 could not read or write a document");
            xmlFreeDoc(doc);
        }
        g_libxmlSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["documents"] = double(g_documents.size());
}

BENCHMARK(BM_ExportMetasets)->Arg(250)->Arg(500)->Arg(kMetasets)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportMetasetsOnDisk)->Arg(kMetasets)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibxmlParseAndWrite)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_libxmlSeconds > 0)
        std::printf("export of %d metasets: %.3f s; libxml2 parse and write of its %lld documents: %.3f s; "
                    "ratio %.2f\n",
            kMetasets, g_exportSeconds, static_cast<long long>(g_documents.size()), g_libxmlSeconds,
            g_exportSeconds / g_libxmlSeconds);
    if (g_diskSeconds > 0)
        std::printf("export of %d metasets into folders on disk: %.3f s\n", kMetasets, g_diskSeconds);
    benchmark::Shutdown();
    return 0;
}
