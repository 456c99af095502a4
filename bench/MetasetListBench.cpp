// Opening the metaset list on 100 000 and on 1 000 000 metasets, as the main window opens it again
// (the summaries read, the rows set, the window shown and painted, the list of the opening before
// still held by the program as a user's reopening finds it), against the simple way of reading the
// same rows in the same order: the program's statement run through the SQLite library alone, every
// column of every row read and every text made a string, then the rows sorted by one collation key
// per title; the two by turns, each in its own steady state, so that both meet the same moments of
// the machine's other work. With the largest memory the process holds while the list opens again. The
// sizes are the program's arguments after the benchmark's own (default: 100000 1000000). And Export
// with every row chosen, from the click to its window open and from the window closed to the end,
// against the same command asking the database row by row.

#include "BenchSupport.h"
#include "ProgramFolder.h"
#include "app/MetasetListModel.h"
#include "app/frm_Seleccio_Datasets.h"
#include "core/RootGlobals.h"
#include "exchange/frm_ExportacioXML.h"
#include "model/record/iso19115.h"
#include "model/record/isoDatasetSummaryCollection.h"
#include "platform/NameOrder.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <numeric>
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
    long peakKb = 0; // the largest of the repetitions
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

// From the command to the list painted: what the main window's list command does when the list was
// closed, the program still holding the summaries it read before.
frm_Seleccio_Datasets *openList(ListSize &size)
{
    objecteArrel().globals = size.globals;
    auto *list = new frm_Seleccio_Datasets();
    area->addSubWindow(list);
    list->resize(1000, 700);
    list->Form_Load();
    list->show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(list->grab());
    return list;
}

// Notes what the opened list shows and, when asked, the memory it holds, and closes it. Answers the
// rows listed, or -1 after a box the program showed, which ends the benchmark.
int closeList(benchmark::State &state, ListSize &size, frm_Seleccio_Datasets *list, bool noteMemory)
{
    const int rows = list->findChild<QTreeView *>(QStringLiteral("listViewDatasets"))->model()->rowCount();
    if (noteMemory) {
        size.residentAfterKb = residentKb();
        size.peakKb = std::max(size.peakKb, peakResidentKb());
    }
    const bool refused = !scriptedDialogs->shown().isEmpty();
    if (refused)
        state.SkipWithError(scriptedDialogs->shown().first().text.toStdString().c_str());
    delete list;
    QCoreApplication::processEvents();
    return refused ? -1 : rows;
}

void openTheList(benchmark::State &state, ListSize &size)
{
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakResident();
        state.ResumeTiming();
        frm_Seleccio_Datasets *list = openList(size);
        state.PauseTiming();
        rows = closeList(state, size, list, true);
        state.ResumeTiming();
        if (rows < 0)
            break;
    }
    state.counters["rows"] = rows;
    state.counters["rss_MB"] = double(size.residentAfterKb) / 1024.0;
    state.counters["peak_MB"] = double(size.peakKb) / 1024.0;
}

// The simple way: the rows read unsorted, each text made a string, then sorted by one collation
// key per title in the interface language's order. Answers the rows read.
int readAndSortOnce(ListSize &size)
{
    const QCollator &collator = platform::nameCollator();
    struct Row {
        qint64 fileIdentifier;
        qint64 scope;
        QString title;
        QString date;
    };
    std::vector<Row> rows;
    rows.reserve(std::size_t(size.metasets));
    // The list's own statement, the last the program ran (the first counts the rows).
    sqlite3_stmt *statement = size.bare.statement(size.bare.size() - 1);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto text = [statement](int column) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                sqlite3_column_bytes(statement, column));
        };
        rows.push_back({sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1), text(2), text(3)});
    }
    sqlite3_reset(statement);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(rows.size());
    for (const Row &row : rows)
        keys.push_back(collator.sortKey(row.title));
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [&keys](int a, int b) { return keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0; });
    benchmark::DoNotOptimize(order.data());
    return int(rows.size());
}

// The list opened and the simple way by turns, each in its own steady state, in the process's
// processor time as the list's own benchmark takes it. The list is closed after each opening.
struct ListComparison {
    explicit ListComparison(ListSize &size)
        : turns({{[this, &size] { opened = openList(size); },
                     [this, &size] {
                         // The memory is noted by the list's own benchmark: here the simple way's rows are about.
                         if (closeList(*state, size, opened, false) < 0)
                             throw std::runtime_error("the program showed a box");
                         opened = nullptr;
                     }},
                    {[&size] { readAndSortOnce(size); }, {}}},
            CLOCK_PROCESS_CPUTIME_ID)
    {
    }

    void operator()(benchmark::State &benchmarkState)
    {
        state = &benchmarkState;
        const std::vector<TimeSpent> spent = turns.run(benchmarkState);
        setRatioCounters(benchmarkState, spent[0], spent[1]);
    }

    benchmark::State *state = nullptr;
    frm_Seleccio_Datasets *opened = nullptr;
    ByTurns turns;
};

// Export with every row of the list chosen: the work from the click to the export window open, and
// from the window closed to the command's end, the window closed as soon as it opens. Against the
// same command doing the work it did row by row: each chosen row asked about in the database before
// the window and again after it, the rows read through a list of their indexes.
class ExportTimes {
public:
    // Runs the work, which opens the export window once, and times both sides of the window.
    template<typename Work> void add(Work &&work)
    {
        QTimer watch;
        watch.setInterval(0);
        QElapsedTimer clock;
        double opened = -1;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *window = qobject_cast<frm_ExportacioXML *>(QApplication::activeModalWidget());
            if (!window || !window->isVisible())
                return;
            watch.stop();
            opened = double(clock.nsecsElapsed()) * 1e-9;
            window->reject();
        });
        watch.start();
        clock.start();
        work();
        const double ended = double(clock.nsecsElapsed()) * 1e-9;
        if (opened < 0)
            throw std::runtime_error("the export window did not open");
        before += opened;
        after += ended - opened;
        ++runs;
    }

    double before = 0;
    double after = 0;
    int runs = 0;
};

QList<qint64> selectedRowByRow(const QTreeView &view)
{
    QModelIndexList selected = view.selectionModel()->selectedRows();
    std::sort(
        selected.begin(), selected.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QList<qint64> identifiers;
    identifiers.reserve(selected.size());
    for (const QModelIndex &index : std::as_const(selected))
        identifiers.append(MetasetListModel::fileIdentifierOf(index.data(MetasetListModel::KeyRole).toString()));
    return identifiers;
}

// What Export did row by row: the rows counted, each asked about, read again for the window, and
// each asked about again once it closed.
void exportRowByRow(frm_Seleccio_Datasets &list)
{
    const auto *view = list.findChild<QTreeView *>(QStringLiteral("listViewDatasets"));
    if (view->selectionModel()->selectedRows().isEmpty())
        return;
    iso19115 &root = objecteArrel();
    for (const qint64 fileIdentifier : selectedRowByRow(*view)) {
        if (!root.ExisteixMetaset(fileIdentifier))
            throw std::runtime_error("a metaset is gone");
    }
    const QList<qint64> chosen = selectedRowByRow(*view);
    frm_ExportacioXML exportacio(&list);
    exportacio.Form_Inicialitza(chosen);
    exportacio.exec();
    if (std::any_of(chosen.cbegin(), chosen.cend(),
            [&root](qint64 fileIdentifier) { return !root.ExisteixMetaset(fileIdentifier); }))
        throw std::runtime_error("a metaset is gone");
}

// The export command and the row-by-row work by turns on a list with every row chosen, the order of
// the two reversed in every other round.
void exportEveryRow(benchmark::State &state, ListSize &size)
{
    frm_Seleccio_Datasets *list = openList(size);
    list->findChild<QTreeView *>(QStringLiteral("listViewDatasets"))->selectAll();
    ExportTimes measured;
    ExportTimes baseline;
    long round = 0;
    for (auto _ : state) {
        const auto command = [&] { measured.add([list] { list->bExportarXML_Click(); }); };
        const auto rowByRow = [&] { baseline.add([list] { exportRowByRow(*list); }); };
        if (round++ % 2 == 0) {
            command();
            rowByRow();
        } else {
            rowByRow();
            command();
        }
        if (!scriptedDialogs->shown().isEmpty()) {
            state.SkipWithError(scriptedDialogs->shown().first().text.toStdString().c_str());
            break;
        }
    }
    delete list;
    QCoreApplication::processEvents();
    if (measured.runs > 0 && baseline.runs > 0) {
        state.counters["before s"] = measured.before / measured.runs;
        state.counters["after s"] = measured.after / measured.runs;
        state.counters["baseline before s"] = baseline.before / baseline.runs;
        state.counters["baseline after s"] = baseline.after / baseline.runs;
    }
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
        counts = {sized(100000, 1000), sized(1000000, 2000)};

    QTemporaryDir folder;
    const QString file = bench::prepareProgramFolder(folder, scriptedDialogs);
    const GlobalsPtr main = bench::startTheProgram(file).globals;

    QMdiArea mdi;
    mdi.resize(1280, 960);
    mdi.show();
    area = &mdi;

    // Five repetitions of the whole job; one opening each at a million.
    const auto add = [](benchmark::internal::Benchmark *benchmark, int metasets) {
        benchmark->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(repeated(5));
        if (metasets > 200000)
            benchmark->Iterations(1);
        benchmark->ReportAggregatesOnly(true);
    };
    std::vector<std::unique_ptr<ListComparison>> comparisons;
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
        comparisons.push_back(std::make_unique<ListComparison>(size));
        ListComparison &comparison = *comparisons.back();
        add(benchmark::RegisterBenchmark(("turns/" + name + ", list and simple way by turns").c_str(),
                [&comparison](benchmark::State &state) { comparison(state); }),
            count);
        benchmark::RegisterBenchmark(("export/" + name + " chosen, and the row-by-row way by turns").c_str(),
            [&size](benchmark::State &state) { exportEveryRow(state, size); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(count > 200000 || smokeRun() ? 1 : 3)
            ->Repetitions(repeated(3))
            ->ReportAggregatesOnly(true);
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    RatioReporter::printTurnsHeading(
        "Ratios by turns, each side in its own steady state (medians of five; at most 1.5 wanted):");
    for (const auto &[count, size] : sizes) {
        const std::string name = std::to_string(count);
        reporter.printTurns("list of " + name + " painted / read and sorted simply",
            "turns/" + name + ", list and simple way by turns");
        std::printf("  list of %d: %.0f MB resident once painted, at most %.0f MB while it opened again\n", count,
            double(size.residentAfterKb) / 1024.0, double(size.peakKb) / 1024.0);
    }
    std::printf("\nExport with every row chosen, seconds on the clock (medians of three): before the export window "
                "opens (under 0.3 wanted at a million) and after it closes, against the row-by-row way:\n");
    for (const auto &[count, size] : sizes) {
        const auto found
            = reporter.counters.find("export/" + std::to_string(count) + " chosen, and the row-by-row way by turns");
        if (found == reporter.counters.end())
            continue;
        std::map<std::string, double> counters = found->second;
        std::printf("  %8d chosen: before %.3f (row by row %.3f), after %.3f (row by row %.3f)\n", count,
            counters["before s"], counters["baseline before s"], counters["after s"], counters["baseline after s"]);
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
