#pragma once

#include "app/Settings.h"
#include "app/frmSplash.h"
#include "core/RootGlobals.h"
#include "core/RvCustomizer.h"
#include "core/Variables.h"
#include "model/record/iso19115.h"
#include "model/record/isoDatasetSummaryCollection.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SecretStore.h"
#include "platform/UserSettings.h"
#include "support/TestSupport.h"
#include "texts/Inicialitzadors.h"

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

// Starts the program over that database as its start-up does, in Catalan with the three metadata
// languages on: the settings file completed, the texts, the navigation tree and the help chosen,
// and the root's globals made, under an installation whose identifiers lie above every row that
// the benchmarks fill in.
inline iso19115 &startTheProgram(const QString &file)
{
    configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), file);
    Variables &v = variables();
    v.idiomaCAEnabled = v.idiomaESEnabled = v.idiomaENEnabled = true;
    app::completeSettingsFile();
    Inicialitzadors::LoadLangCAT();
    frmSplash::loadNavigationTree(QStringLiteral("CA"));
    v.helpFile = frmSplash::helpFileFor(QStringLiteral("CA"));
    iso19115 &root = objecteArrel();
    root.globals = std::make_shared<isoVariablesGlobals>();
    setObjecteArrelGlobals(root.globals);
    root.identificadorRegistre = QStringLiteral("5");
    root.Inicialitzar();
    return root;
}

// The list as Show leaves it: every metaset's summary, which the editor's selector offers.
inline void loadTheSummaries(iso19115 &root)
{
    auto summaries = std::make_shared<isoDatasetSummaryCollection>();
    summaries->Inicialitzar(root.globals);
    summaries->Load(*root.globals->conn);
    root.globals->sum = summaries;
}

} // namespace kelmo::bench
