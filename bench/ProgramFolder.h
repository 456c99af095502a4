#pragma once

#include "core/RvCustomizer.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SecretStore.h"
#include "platform/UserSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

namespace kelmo::bench {

// Makes folder the program's own for a benchmark of the windows: its settings, scripted answers to
// every box, secrets in memory, its ini file and a fresh default database, named in the ini file
// after the caller has filled it. Answers the database file.
inline QString prepareProgramFolder(const QTemporaryDir &folder, platform::ScriptedDialogs *&dialogs)
{
    qputenv("KELMO_HOME", folder.path().toUtf8());
    QDir(folder.path()).mkpath(QStringLiteral("mdb"));
    QDir(folder.path()).mkpath(QStringLiteral("settings"));
    platform::UserSettings::setFolder(folder.filePath(QStringLiteral("settings")));
    dialogs = &platform::installScriptedDialogs();
    platform::installMemorySecretStore();
    configuracio().setPathFitxerIni(folder.filePath(QStringLiteral("Kelmo.ini")));
    const QString file = folder.filePath(QStringLiteral("mdb/Kelmo.mdb"));
    test::buildDefaultDatabase(file);
    return file;
}

} // namespace kelmo::bench
