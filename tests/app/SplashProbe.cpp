// The program's start as a process of its own, for the tests of what one start leaves to the next.
// With KELMO_SPLASH_PROBE naming the per-user settings folder, this test program starts as the
// program does (splash, settings file, interface texts, database) on the program folder KELMO_HOME,
// prints one line and ends: "start|", the texts of the boxes the start showed joined by " / ", "|",
// the names of the files made meanwhile in the folder KELMO_SPLASH_PROBE_WATCH joined by " ", "|",
// and the value [BDD] INDEXOS_SENSE_ESPAI of Kelmo.ini has after the start, or "<absent>". Without
// KELMO_SPLASH_PROBE nothing here runs.

#include "app/frmSplash.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SecretStore.h"
#include "platform/UserSettings.h"

#include <QStringList>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The names of the files made in the folder since the watch began.
QStringList namesMadeInWatch(int watch)
{
    QStringList names;
    alignas(inotify_event) std::array<char, 16384> buffer {};
    for (;;) {
        const ssize_t count = ::read(watch, buffer.data(), buffer.size());
        if (count <= 0)
            return names;
        for (ssize_t at = 0; at < count;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer.data() + at);
            if (event->len > 0)
                names << QString::fromLocal8Bit(event->name);
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
}

int runSplashProbe(const QString &settingsFolder)
{
    using namespace kelmo;
    platform::UserSettings::setFolder(settingsFolder);
    platform::ScriptedDialogs &dialogs = platform::installScriptedDialogs();
    platform::installMemorySecretStore();
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (const QByteArray folder = qgetenv("KELMO_SPLASH_PROBE_WATCH"); watch >= 0 && !folder.isEmpty())
        ::inotify_add_watch(watch, folder.constData(), IN_CREATE | IN_MOVED_TO);
    {
        frmSplash splash;
        if (splash.Form_Load())
            splash.timerStart_Timer();
    }
    QStringList shown;
    for (const auto &box : dialogs.shown())
        shown << box.text.simplified();
    const QString remembered
        = platform::IniFile(platform::programPath(QStringLiteral("Kelmo.ini")))
              .read(QStringLiteral("BDD"), QStringLiteral("INDEXOS_SENSE_ESPAI"), QStringLiteral("<absent>"));
    const QString line
        = QStringLiteral("start|%1|%2|%3")
              .arg(shown.join(QStringLiteral(" / ")),
                  watch >= 0 ? namesMadeInWatch(watch).join(QLatin1Char(' ')) : QStringLiteral("?"), remembered);
    std::puts(line.toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

// Runs before the first test, once the program's application object exists.
class SplashProbeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QString settings = qEnvironmentVariable("KELMO_SPLASH_PROBE");
        if (!settings.isEmpty())
            std::_Exit(runSplashProbe(settings));
    }
};

[[maybe_unused]] ::testing::Environment *const splashProbeEnvironment
    = ::testing::AddGlobalTestEnvironment(new SplashProbeEnvironment);

} // namespace
