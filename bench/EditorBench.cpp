// Opening the metaset editor on a large series metaset, as the list's Show opens it (the metaset
// read, the window made, filled, shown and painted), with 100 000 metasets in the program's list
// of summaries, against reading the same metaset alone into a record; the two by turns, each in its
// own steady state.

#include "BenchSupport.h"
#include "ProgramFolder.h"
#include "core/RootGlobals.h"
#include "editor/frm_MD_Metadata.h"
#include "model/record/EditContext.h"
#include "model/record/LargeMetaset.h"
#include "model/record/iso19115.h"
#include "platform/Database.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace kelmo;
using namespace kelmo::bench;

namespace {

QMdiArea *area = nullptr;
platform::ScriptedDialogs *scriptedDialogs = nullptr;
qint64 largeMetaset = 0;

frm_MD_Metadata *opened = nullptr;

// From the click to the editor painted: what Show does after it has closed the list. Undone by
// closing the editor.
Side openTheEditor()
{
    return {[] {
                auto context = std::make_unique<EditContext>(objecteArrel().globals);
                context->Load(largeMetaset);
                opened = frm_MD_Metadata::ObrirMetasetEditor(area, std::move(context), QStringLiteral("Metaset gran"));
                if (!opened)
                    throw std::runtime_error("the editor did not open");
                QCoreApplication::processEvents();
                benchmark::DoNotOptimize(opened->grab());
            },
        [] {
            // An error on the way shows a box and leaves the editor half filled: no figure then.
            if (!scriptedDialogs->shown().isEmpty())
                throw std::runtime_error(scriptedDialogs->shown().first().text.toStdString());
            delete opened;
            opened = nullptr;
            QCoreApplication::processEvents();
        }};
}

Side loadTheMetaset()
{
    auto context = std::make_shared<EditContext>(objecteArrel().globals);
    return {[context] {
                auto record = std::make_shared<md_metadata>();
                record->Inicialitzar(context->globals());
                record->Load(largeMetaset, 0, false);
                benchmark::DoNotOptimize(record);
            },
        {}};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir folder;
    const QString file = bench::prepareProgramFolder(folder, scriptedDialogs);
    fillSummaryDatabase(file);
    iso19115 &root = bench::startTheProgram(file);

    root.globals->idiomaDelMetaset = root.globals->languageCode->getbyId(1);
    root.dataset = test::LargeMetasetBuilder(root.globals).build();
    root.GravarMetaset(0);
    largeMetaset = root.dataset->fileIdentifier;
    root.dataset.reset();
    bench::loadTheSummaries(root);

    QMdiArea mdi;
    mdi.resize(1280, 960);
    mdi.show();
    area = &mdi;

    {
        Comparison comparison(openTheEditor(), loadTheMetaset());
        registerComparison("editor/open, painted, and md_metadata.Load alone by turns", comparison);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        RatioReporter::printTurnsHeading(
            "Ratio by turns, each side in its own steady state (median of five; at most 5 wanted):");
        reporter.printTurns("editor opened and painted / the metaset's Load",
            "editor/open, painted, and md_metadata.Load alone by turns");
    }
    benchmark::Shutdown();
    return 0;
}
