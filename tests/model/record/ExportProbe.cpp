// Probes run as processes of their own by the tests of exports that share their database or are
// killed midway. This test program becomes one when an environment variable names its database:
// - KELMO_SAVER_PROBE=DATABASE: stores a metaset, writes "ready", then saves it again, edited,
//   every KELMO_SAVER_PERIOD milliseconds (1000 unless given) until a line or the end of its input,
//   writing "saved" or "failed: reason" for each save, then "done".
// - KELMO_EXPORT_PROBE=DATABASE|FILEIDENTIFIER|XMLFOLDER|ZIPFOLDER|GROUP: exports that metaset
//   again and again, each time as an export run does, its files in one batch committed whenever
//   it holds GROUP files and at the end, writing "exported" after each, until it is killed.
// Without them, nothing here runs.

#include "ExportFixture.h"
#include "core/RvCustomizer.h"
#include "model/record/MetasetExport.h"
#include "model/record/iso19115.h"
#include "platform/FileBatch.h"
#include "platform/ProgramFolder.h"
#include "platform/ScriptedDialogs.h"

#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

using namespace kelmo;

iso19115 &openRoot(const QString &database)
{
    platform::installScriptedDialogs();
    test::loadCatalanTexts();
    configuracio().setPathFitxerIni(platform::programPath(QStringLiteral("probe.ini")));
    configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), database);
    iso19115 &root = objecteArrel();
    root.identificadorRegistre = QStringLiteral("2");
    root.Inicialitzar();
    // The test program opened the database first; the probe stands for the program that was
    // there before it, the primary, which may save while the test program exports.
    root.globals->connexioSecundaria = false;
    root.identificadorGUID = test::kGuid;
    root.globals->idiomaDelMetaset = root.globals->languageCode->getbyId(1);
    return root;
}

void say(const std::string &line)
{
    std::puts(line.c_str());
    std::fflush(stdout);
}

int runSaver(const QString &database)
{
    iso19115 &root = openRoot(database);
    auto record = std::make_shared<md_metadata>();
    record->Inicialitzar(root.globals);
    record->language = root.globals->languageCode->getbyId(1);
    auto identification = std::make_shared<MD_Identification>();
    record->identificationInfo->Add(identification);
    identification->citation->title->setTXT(QStringLiteral("Desat"));
    root.dataset = record;
    root.GravarMetaset(0);
    const int period
        = qEnvironmentVariableIsSet("KELMO_SAVER_PERIOD") ? qEnvironmentVariableIntValue("KELMO_SAVER_PERIOD") : 1000;
    std::atomic<bool> stop {false};
    std::thread input([&stop] {
        std::string line;
        std::getline(std::cin, line);
        stop = true;
    });
    say("ready");
    for (int n = 1; !stop; ++n) {
        identification->citation->title->setTXT(QStringLiteral("Desat %1").arg(n));
        try {
            root.GravarMetaset(record->fileIdentifier);
            say("saved");
        } catch (const std::exception &e) {
            say(std::string("failed: ") + e.what());
        }
        for (int waited = 0; waited < period && !stop; waited += 10)
            QThread::msleep(10);
    }
    input.join();
    say("done");
    return 0;
}

int runExporter(const QString &arguments)
{
    const QStringList parts = arguments.split(QLatin1Char('|'));
    if (parts.size() != 5)
        return 2;
    iso19115 &root = openRoot(parts[0]);
    QString xml = parts[2];
    QString zip = parts[3];
    for (;;) {
        platform::FileBatch files;
        MetasetExport exportacio(root, nullptr, &files);
        exportacio.setFitxersPerLot(parts[4].toLongLong());
        if (exportacio.ExportarXML(parts[1].toLongLong(), xml, QString(), zip) != ExportResult::Exported)
            return 1;
        files.commit();
        say("exported");
    }
}

class ExportProbeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        try {
            if (qEnvironmentVariableIsSet("KELMO_SAVER_PROBE"))
                std::_Exit(runSaver(qEnvironmentVariable("KELMO_SAVER_PROBE")));
            if (qEnvironmentVariableIsSet("KELMO_EXPORT_PROBE"))
                std::_Exit(runExporter(qEnvironmentVariable("KELMO_EXPORT_PROBE")));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            std::_Exit(1);
        }
    }
};

[[maybe_unused]] ::testing::Environment *const probe = ::testing::AddGlobalTestEnvironment(new ExportProbeEnvironment);

} // namespace
