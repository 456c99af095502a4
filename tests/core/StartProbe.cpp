// The start-up probe: run as a process of its own by the test of programs started together on one
// database. With KELMO_START_PROBE naming a database file, this test program waits for a line on
// its input, starts on that database as the program does (its settings name the file) and prints
// one line: "primary" or "secondary", "|", the texts of the boxes it showed joined by " / ", or
// "failed|" and why. It keeps the database open until its input closes. It prints "waiting" the
// first time it would show the wait window (another program's lock or upgrade keeps it waiting).
// KELMO_START_PROBE_WAIT sets how long it waits for another program's lock, and for another program
// that decides, in milliseconds. Without KELMO_START_PROBE, nothing here runs.

#include "core/GlobalsFixture.h"
#include "core/RootGlobals.h"
#include "core/RvCustomizer.h"
#include "core/isoVariablesGlobals.h"
#include "platform/DatabaseFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Roster.h"
#include "platform/ScriptedDialogs.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

int runStartProbe(const QString &database)
{
    using namespace kelmo;
    platform::ScriptedDialogs &dialogs = platform::installScriptedDialogs();
    test::loadCatalanTexts();
    configuracio().setPathFitxerIni(
        platform::programPath(QStringLiteral("probe-%1.ini").arg(QCoreApplication::applicationPid())));
    configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), database);
    if (const QString wait = qEnvironmentVariable("KELMO_START_PROBE_WAIT"); !wait.isEmpty()) {
        platform::setBusyTimeout(wait.toInt());
        platform::Roster::setDecisionWait(wait.toInt());
    }
    platform::setBusyWaitObserver([told = false]() mutable {
        if (!told)
            std::puts("waiting");
        std::fflush(stdout);
        told = true;
    });
    std::string go;
    std::getline(std::cin, go);
    auto globals = std::make_shared<isoVariablesGlobals>();
    setObjecteArrelGlobals(globals);
    QString line;
    try {
        globals->Inicialitzar(100000);
        QStringList shown;
        for (const auto &box : dialogs.shown())
            shown << box.text.simplified();
        line = (globals->connexioSecundaria ? QStringLiteral("secondary|") : QStringLiteral("primary|"))
            + shown.join(QStringLiteral(" / "));
    } catch (const std::exception &e) {
        line = QStringLiteral("failed|") + QString::fromUtf8(e.what()).simplified();
    }
    std::puts(line.toUtf8().constData());
    std::fflush(stdout);
    while (std::getline(std::cin, go)) { }
    return 0;
}

// Runs before the first test, once the program's application object exists.
class StartProbeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QString database = qEnvironmentVariable("KELMO_START_PROBE");
        if (!database.isEmpty())
            std::_Exit(runStartProbe(database));
    }
};

[[maybe_unused]] ::testing::Environment *const probeEnvironment
    = ::testing::AddGlobalTestEnvironment(new StartProbeEnvironment);

} // namespace
