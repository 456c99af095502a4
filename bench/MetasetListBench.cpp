// Opening the metaset list on 100 000 and on 1 000 000 metasets, as the main window opens it (the
// summaries read, the rows set, the window shown and painted), against the bare query reading the
// same rows in the same order: the program's own statement, caught on its connection and run again
// through the SQLite library alone, reading every column of every row. With the memory the process
// holds once the list is painted. The sizes are the program's arguments after the benchmark's own
// (default: 100000 1000000).

#include "BenchSupport.h"
#include "ProgramFolder.h"
#include "app/frm_Seleccio_Datasets.h"
#include "core/RootGlobals.h"
#include "model/record/iso19115.h"
#include "model/record/isoDatasetSummaryCollection.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/resource.h>

using namespace kelmo;
using namespace kelmo::bench;

namespace {

QMdiArea *area = nullptr;
platform::ScriptedDialogs *scriptedDialogs = nullptr;

struct ListSize {
    int metasets = 0;
    QString file;
    GlobalsPtr globals;
    std::unique_ptr<RawDatabase> raw;
    Replay bare;
    long residentAfterKb = 0;
    long growthKb = 0;
};

std::map<int, ListSize> sizes;

// The program's connection to the database of that size, and its statement for the whole list.
void prepare(ListSize &size, const GlobalsPtr &main)
{
    size.globals = main->Clone(std::make_shared<platform::Database>(size.file));
    isoDatasetSummaryCollection list;
    list.Inicialitzar(size.globals);
    QStringList caught;
    {
        StatementTrace trace(size.file);
        list.Load(*size.globals->conn);
        caught = trace.statements;
    }
    size.raw = std::make_unique<RawDatabase>(size.file);
    size.bare.prepare(*size.raw, caught);
}

// From the command to the list painted: what the main window's list command does.
void openTheList(benchmark::State &state, ListSize &size)
{
    objecteArrel().globals = size.globals;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        size.globals->sum.reset();
        const long before = residentKb();
        state.ResumeTiming();
        auto *list = new frm_Seleccio_Datasets();
        area->addSubWindow(list);
        list->resize(1000, 700);
        list->Form_Load();
        list->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(list->grab());
        state.PauseTiming();
        rows = list->findChild<QTreeView *>(QStringLiteral("listViewDatasets"))->model()->rowCount();
        size.residentAfterKb = residentKb();
        size.growthKb = size.residentAfterKb - before;
        if (!scriptedDialogs->shown().isEmpty()) {
            state.SkipWithError(scriptedDialogs->shown().first().text.toStdString().c_str());
            delete list;
            break;
        }
        delete list;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["rss_MB"] = double(size.residentAfterKb) / 1024.0;
    state.counters["growth_MB"] = double(size.growthKb) / 1024.0;
}

void bareQuery(benchmark::State &state, ListSize &size)
{
    qint64 read = 0;
    for (auto _ : state)
        read += size.bare.run();
    benchmark::DoNotOptimize(read);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty())
        counts = {100000, 1000000};

    QTemporaryDir folder;
    const QString file = bench::prepareProgramFolder(folder, scriptedDialogs);
    const GlobalsPtr main = bench::startTheProgram(file).globals;

    QMdiArea mdi;
    mdi.resize(1280, 960);
    mdi.show();
    area = &mdi;

    const auto add = [](benchmark::internal::Benchmark *benchmark, int metasets) {
        benchmark->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
        if (metasets > 200000)
            benchmark->Iterations(1)->Repetitions(3);
        else
            benchmark->Repetitions(5);
        benchmark->ReportAggregatesOnly(true);
    };
    for (const int count : counts) {
        ListSize &size = sizes[count];
        size.metasets = count;
        size.file = folder.filePath(QStringLiteral("mdb/list%1.mdb").arg(count));
        QFile::copy(file, size.file);
        fillMetasetList(size.file, count);
        prepare(size, main);
        const std::string name = std::to_string(count);
        add(benchmark::RegisterBenchmark(
                ("list/" + name + ", painted").c_str(), [&size](benchmark::State &state) { openTheList(state, size); }),
            count);
        add(benchmark::RegisterBenchmark(("bare/" + name + ", same rows in the same order").c_str(),
                [&size](benchmark::State &state) { bareQuery(state, size); }),
            count);
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios of the medians (at most 1.5 wanted):%*s clock  processor\n", 20, "");
    for (const auto &[count, size] : sizes) {
        const std::string name = std::to_string(count);
        reporter.printRatio("list of " + name + " painted / the bare query", "list/" + name + ", painted",
            "bare/" + name + ", same rows in the same order");
        std::printf("  list of %d: %.0f MB resident once painted (%.0f MB more than before it opened)\n", count,
            double(size.residentAfterKb) / 1024.0, double(size.growthKb) / 1024.0);
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  largest resident size of the run: %.0f MB\n", double(usage.ru_maxrss) / 1024.0);
    std::fflush(stdout);
    objecteArrel().globals = main;
    sizes.clear();
    benchmark::Shutdown();
    return 0;
}
