// The save probe: run as a process of its own by the test of a save killed midway. With
// KELMO_SAVE_PROBE naming a database file, this test program opens that database,
// builds a large metaset (storing the contacts and thesaurus entries it uses), writes "built",
// waits for a line on its input and saves the metaset, then writes "saved" and ends. Without it,
// nothing here runs.

#include "LargeMetaset.h"
#include "core/RvCustomizer.h"
#include "model/record/iso19115.h"
#include "platform/ProgramFolder.h"
#include "platform/ScriptedDialogs.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

int runSaveProbe(const QString &database)
{
    using namespace kelmo;
    try {
        platform::installScriptedDialogs();
        configuracio().setPathFitxerIni(platform::programPath(QStringLiteral("probe.ini")));
        configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), database);
        iso19115 &root = objecteArrel();
        root.identificadorRegistre = QStringLiteral("1");
        root.Inicialitzar();
        root.globals->idiomaDelMetaset = root.globals->languageCode->getbyId(1);
        root.dataset = test::LargeMetasetBuilder(root.globals).build();
        std::puts("built");
        std::fflush(stdout);
        std::string go;
        std::getline(std::cin, go);
        root.GravarMetaset(0);
        std::puts("saved");
        std::fflush(stdout);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// Runs before the first test, once the program's application object exists.
class SaveProbeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QString database = qEnvironmentVariable("KELMO_SAVE_PROBE");
        if (!database.isEmpty())
            std::_Exit(runSaveProbe(database));
    }
};

[[maybe_unused]] ::testing::Environment *const probe = ::testing::AddGlobalTestEnvironment(new SaveProbeEnvironment);

} // namespace
