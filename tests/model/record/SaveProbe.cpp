// The save probe: run as a process of its own by the test of a save killed midway. With
// KELMO_SAVE_PROBE naming a database file, this test program opens that database,
// builds a large metaset (storing the contacts and thesaurus entries it uses), writes "built",
// waits for a line on its input and saves the metaset. The save stops for good at its first sheet
// row, the last part it writes: the probe writes "midway" there and waits to be killed, so the
// test kills a save that is surely under way. Without KELMO_SAVE_PROBE, nothing here runs.

#include "LargeMetaset.h"
#include "core/GlobalsFixture.h"
#include "core/RvCustomizer.h"
#include "model/record/iso19115.h"
#include "platform/ProgramFolder.h"
#include "platform/ScriptedDialogs.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

[[noreturn]] void stopMidway(sqlite3_context *, int, sqlite3_value **)
{
    std::puts("midway");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// Makes the function stop_midway() known on every connection of this process: the program's
// connection is the only one open while the probe saves.
void registerStopMidway()
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QVariant handle = QSqlDatabase::database(name, false).driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
            sqlite3_create_function(db, "stop_midway", 0, SQLITE_UTF8, nullptr, stopMidway, nullptr, nullptr);
        }
    }
}

int runSaveProbe(const QString &database)
{
    using namespace kelmo;
    try {
        platform::installScriptedDialogs();
        test::loadCatalanTexts();
        configuracio().setPathFitxerIni(platform::programPath(QStringLiteral("probe.ini")));
        configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), database);
        iso19115 &root = objecteArrel();
        root.identificadorRegistre = QStringLiteral("1");
        root.Inicialitzar();
        // The test program opened the database first; the probe stands for the primary program.
        root.globals->connexioSecundaria = false;
        root.globals->idiomaDelMetaset = root.globals->languageCode->getbyId(1);
        root.dataset = test::LargeMetasetBuilder(root.globals).build();
        registerStopMidway();
        root.globals->conn->execute(
            QStringLiteral("CREATE TEMP TRIGGER stop_midway AFTER INSERT ON MD_FULL BEGIN SELECT stop_midway(); END"));
        std::puts("built");
        std::fflush(stdout);
        std::string go;
        std::getline(std::cin, go);
        root.GravarMetaset(0);
        // Not reached while the trigger stands.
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

[[maybe_unused]] ::testing::Environment *const probeEnvironment = ::testing::AddGlobalTestEnvironment(new SaveProbeEnvironment);

} // namespace
