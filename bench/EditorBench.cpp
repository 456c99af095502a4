// Opening the metaset editor on a large series metaset, as the list's Show opens it (the metaset
// read, the window made, filled, shown and painted), with 100 000 metasets in the program's list
// of summaries, against reading the same metaset alone into a record.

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

// From the click to the editor painted: what Show does after it has closed the list.
void openTheEditor(benchmark::State &state)
{
    int offered = 0;
    for (auto _ : state) {
        auto context = std::make_unique<EditContext>(objecteArrel().globals);
        context->Load(largeMetaset);
        frm_MD_Metadata *editor
            = frm_MD_Metadata::ObrirMetasetEditor(area, std::move(context), QStringLiteral("Metaset gran"));
        if (!editor) {
            state.SkipWithError("the editor did not open");
            break;
        }
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(editor->grab());
        state.PauseTiming();
        // An error on the way shows a box and leaves the editor half filled: no figure then.
        if (!scriptedDialogs->shown().isEmpty()) {
            state.SkipWithError(scriptedDialogs->shown().first().text.toStdString().c_str());
            delete editor;
            break;
        }
        offered = editor->control<QComboBox>(QStringLiteral("imgComboSelector"))->count();
        delete editor;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["summaries"] = double(objecteArrel().globals->sum->Count());
    state.counters["offered"] = offered;
}

void loadTheMetaset(benchmark::State &state)
{
    const EditContext context(objecteArrel().globals);
    for (auto _ : state) {
        auto record = std::make_shared<md_metadata>();
        record->Inicialitzar(context.globals());
        record->Load(largeMetaset, 0, false);
        benchmark::DoNotOptimize(record);
    }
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

    medianOfFive(benchmark::RegisterBenchmark("editor/open, painted", openTheEditor));
    medianOfFive(benchmark::RegisterBenchmark("editor/md_metadata.Load alone", loadTheMetaset));

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatio of the medians (at most 5 wanted):%*s clock  processor\n", 23, "");
    reporter.printRatio(
        "editor opened and painted / the metaset's Load", "editor/open, painted", "editor/md_metadata.Load alone");
    benchmark::Shutdown();
    return 0;
}
