// What the benchmarks share: a bare SQLite connection beside the program's, the statements the
// program runs caught on its connection and run again there, and a console reporter that keeps the
// medians so that a benchmark can print its ratios after the table.
#pragma once

#include "support/StatementTrace.h"
#include "platform/Database.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QtGlobal>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelmo::bench {

// True in a smoke run (KELMO_BENCH_SMOKE set, as scripts/bench-smoke sets it): each program takes its
// small case and repeats nothing, only to show that it still runs; its figures mean nothing.
inline bool smokeRun()
{
    static const bool smoke = qEnvironmentVariableIsSet("KELMO_BENCH_SMOKE");
    return smoke;
}

// The size of a case: full when measuring, small in a smoke run.
template<typename Size> Size sized(Size full, Size small)
{
    return smokeRun() ? small : full;
}

// How many times a benchmark is repeated: once in a smoke run.
inline int repeated(int times)
{
    return smokeRun() ? 1 : times;
}

// Runs statements that return no rows on a SQLite connection; throws when SQLite refuses.
inline void execute(sqlite3 *handle, const QString &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string reason = message ? message : "?";
        sqlite3_free(message);
        throw std::runtime_error(reason);
    }
}

// A connection of the SQLite library itself, without the program's layer. It is opened as the
// program's driver opens its own, without the connection's mutex (each connection is used by one
// thread), which would otherwise cost the baseline a lock at every call.
class RawDatabase {
public:
    explicit RawDatabase(const QString &path)
    {
        if (sqlite3_open_v2(
                QFile::encodeName(path).constData(), &m_handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK)
            throw std::runtime_error("cannot open the database");
        sqlite3_busy_timeout(m_handle, 5000);
        // The names compare and match as on the program's connections, so the same statements mean
        // the same.
        if (!platform::Database::registerFunctions(m_handle))
            throw std::runtime_error("cannot register the program's functions");
    }
    ~RawDatabase() { sqlite3_close_v2(m_handle); }
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    void exec(const QString &sql) { execute(m_handle, sql); }
    sqlite3 *handle() const { return m_handle; }

    sqlite3_stmt *prepare(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_handle, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_handle));
        return statement;
    }

private:
    sqlite3 *m_handle = nullptr;
};

inline void bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, value.toDouble());
        break;
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// A value ready to bind: texts already in UTF-8, the database's own encoding, bound with SQLite's
// own calls without a copy (the caller keeps the value while the statement runs).
struct EncodedValue {
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // of a text or a blob
};

inline EncodedValue encoded(const QVariant &value)
{
    EncodedValue bound;
    if (value.isNull())
        return bound;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        bound.type = SQLITE_INTEGER;
        bound.integer = value.toLongLong();
        break;
    case QMetaType::Double:
        bound.type = SQLITE_FLOAT;
        bound.real = value.toDouble();
        break;
    case QMetaType::QByteArray:
        bound.type = SQLITE_BLOB;
        bound.bytes = value.toByteArray();
        break;
    default:
        bound.type = SQLITE_TEXT;
        bound.bytes = value.toString().toUtf8();
    }
    return bound;
}

inline int bindEncoded(sqlite3_stmt *statement, int index, const EncodedValue &value)
{
    switch (value.type) {
    case SQLITE_INTEGER:
        return sqlite3_bind_int64(statement, index, value.integer);
    case SQLITE_FLOAT:
        return sqlite3_bind_double(statement, index, value.real);
    case SQLITE_TEXT:
        return sqlite3_bind_text(statement, index, value.bytes.constData(), int(value.bytes.size()), SQLITE_STATIC);
    case SQLITE_BLOB:
        return sqlite3_bind_blob(statement, index, value.bytes.constData(), int(value.bytes.size()), SQLITE_STATIC);
    default:
        return sqlite3_bind_null(statement, index);
    }
}

// The SQLite handle of the program's open connection to the file: the tests' own finder.
using test::programHandle;

// The statements the program runs on its connection to a file while the trace lives, with their
// values in place, as SQLite ran them: the tests' own trace.
using StatementTrace = test::StatementTrace;

// Steps a statement to its end reading every column of every row, as a caller of the rows would.
inline qint64 readAll(sqlite3_stmt *statement)
{
    qint64 read = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            read += sqlite3_column_type(statement, i) == SQLITE_INTEGER ? sqlite3_column_int64(statement, i)
                                                                        : sqlite3_column_bytes(statement, i);
    }
    sqlite3_reset(statement);
    if (step != SQLITE_DONE)
        throw std::runtime_error("a statement run again failed");
    return read;
}

// Statements caught from the program, prepared on a bare connection and run again in order.
class Replay {
public:
    Replay() = default;
    ~Replay() { clear(); }
    Replay(const Replay &) = delete;
    Replay &operator=(const Replay &) = delete;

    void prepare(RawDatabase &raw, const QStringList &statements)
    {
        clear();
        for (const QString &sql : statements)
            m_statements.push_back(raw.prepare(sql));
    }
    qint64 run()
    {
        qint64 read = 0;
        for (sqlite3_stmt *statement : m_statements)
            read += readAll(statement);
        return read;
    }
    int size() const { return int(m_statements.size()); }
    sqlite3_stmt *statement(int index) const { return m_statements.at(std::size_t(index)); }
    void clear()
    {
        for (sqlite3_stmt *statement : m_statements)
            sqlite3_finalize(statement);
        m_statements.clear();
    }

private:
    std::vector<sqlite3_stmt *> m_statements;
};

// Medians of five repetitions, on the clock and in milliseconds: the machine's other work moves
// single figures by a fifth.
inline benchmark::internal::Benchmark *medianOfFive(benchmark::internal::Benchmark *benchmark)
{
    return benchmark->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repeated(5))
        ->ReportAggregatesOnly(true);
}

// The time on the clock and the calling thread's processor time (as the benchmarks' own) that
// some work took, added up over the iterations of a benchmark.
class TimeSpent {
public:
    // The whole process's processor time instead, for work that other threads help with.
    explicit TimeSpent(clockid_t processorClock = CLOCK_THREAD_CPUTIME_ID)
        : m_processorClock(processorClock)
    {
    }

    template <typename Work>
    void add(Work &&work)
    {
        TimeSpent *const outer = current();
        current() = this;
        const auto clockBefore = std::chrono::steady_clock::now();
        const double processorBefore = processorSeconds();
        work();
        processor += processorSeconds() - processorBefore;
        clock += std::chrono::duration<double>(std::chrono::steady_clock::now() - clockBefore).count();
        current() = outer;
        ++runs;
    }

    // Runs part of the work being timed (the preparation of what a baseline takes as prepared
    // beforehand) and leaves its time out; runs it plainly when nothing is being timed.
    template<typename Work> static void leaveOut(Work &&work)
    {
        TimeSpent *const timed = current();
        if (!timed) {
            work();
            return;
        }
        const auto clockBefore = std::chrono::steady_clock::now();
        const double processorBefore = timed->processorSeconds();
        work();
        timed->processor -= timed->processorSeconds() - processorBefore;
        timed->clock -= std::chrono::duration<double>(std::chrono::steady_clock::now() - clockBefore).count();
    }

    double clock = 0;
    double processor = 0;
    int runs = 0;

private:
    double processorSeconds() const
    {
        timespec now {};
        clock_gettime(m_processorClock, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }
    static TimeSpent *&current()
    {
        thread_local TimeSpent *timed = nullptr;
        return timed;
    }

    clockid_t m_processorClock;
};

// One side of a comparison: its work, and what puts back the state the work found (nothing for
// work that only reads), so that every run of the side starts from the same state.
struct Side {
    std::function<void()> work;
    std::function<void()> undo;
};

// Work and its baselines measured by turns, each side in its own steady state. In every round each
// side runs once untimed and is undone, then runs timed and is undone again: a timed run always
// follows a run of its own side and its own undo, never the other side's lighter or heavier work,
// and every side's caches are as its own work leaves them. The sides go in one order in a round
// and in the reverse order in the next (counted across repetitions too), so that a drift of the
// machine meets them alike.
class ByTurns {
public:
    explicit ByTurns(std::vector<Side> sides, clockid_t processorClock = CLOCK_THREAD_CPUTIME_ID)
        : m_sides(std::move(sides))
        , m_processorClock(processorClock)
    {
    }

    // One round per iteration of the state; answers each side's timed runs of this repetition, in
    // the order the sides were given.
    std::vector<TimeSpent> run(benchmark::State &state)
    {
        std::vector<TimeSpent> spent(m_sides.size(), TimeSpent(m_processorClock));
        for (auto _ : state) {
            const bool reversed = m_rounds++ % 2 == 1;
            for (std::size_t n = 0; n < m_sides.size(); ++n) {
                const std::size_t i = reversed ? m_sides.size() - 1 - n : n;
                const Side &side = m_sides[i];
                side.work();
                if (side.undo)
                    side.undo();
                spent[i].add(side.work);
                if (side.undo)
                    side.undo();
            }
        }
        return spent;
    }

private:
    std::vector<Side> m_sides;
    clockid_t m_processorClock;
    long m_rounds = 0;
};

// Sets the counters of work measured by turns with its baseline: "clock ratio" and "processor
// ratio", and each side's processor time a run ("measured ms", "baseline ms"). scale multiplies
// the ratios, for sides that do different amounts of the same work (the cost of a unit compared).
inline void setRatioCounters(
    benchmark::State &state, const TimeSpent &measured, const TimeSpent &baseline, double scale = 1)
{
    if (baseline.clock > 0 && baseline.processor > 0) {
        state.counters["clock ratio"] = scale * measured.clock / baseline.clock;
        state.counters["processor ratio"] = scale * measured.processor / baseline.processor;
    }
    if (measured.runs > 0 && baseline.runs > 0) {
        state.counters["measured ms"] = measured.processor * 1000 / measured.runs;
        state.counters["baseline ms"] = baseline.processor * 1000 / baseline.runs;
    }
}

// A job and its baseline measured by turns (ByTurns), the ratio counters set for each repetition.
// The object lives as long as the benchmark, so that the order of the sides alternates across
// repetitions.
class Comparison {
public:
    Comparison(Side measured, Side baseline, clockid_t processorClock = CLOCK_THREAD_CPUTIME_ID)
        : m_turns({std::move(measured), std::move(baseline)}, processorClock)
    {
    }
    void operator()(benchmark::State &state)
    {
        const std::vector<TimeSpent> spent = m_turns.run(state);
        setRatioCounters(state, spent[0], spent[1]);
    }

private:
    ByTurns m_turns;
};

// Registers a comparison by turns under name, as medianOfFive does; the comparison must outlive the run.
inline benchmark::internal::Benchmark *registerComparison(const std::string &name, Comparison &comparison)
{
    return medianOfFive(
        benchmark::RegisterBenchmark(name.c_str(), [&comparison](benchmark::State &state) { comparison(state); }));
}

// Keeps the median times of every benchmark, so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &reports) override
    {
        for (const Run &run : reports) {
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
                for (const auto &[name, counter] : run.counters)
                    counters[run.run_name.function_name][name] = counter.value;
                const auto counter = [&run](const char *name) {
                    const auto found = run.counters.find(name);
                    return found == run.counters.end() ? -1.0 : found->second.value;
                };
                if (counter("clock ratio") >= 0 && counter("processor ratio") >= 0)
                    turns[run.run_name.function_name] = {counter("clock ratio"), counter("processor ratio"),
                        counter("measured ms"), counter("baseline ms")};
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }

    struct Times {
        double real;
        double cpu;
    };
    std::map<std::string, Times> medians;
    // The median of every counter of every benchmark, by benchmark and counter.
    std::map<std::string, std::map<std::string, double>> counters;
    // The medians of the counters of a benchmark that measures work by turns with its baseline.
    struct Turns {
        double clockRatio;
        double processorRatio;
        double measuredMs; // processor time a run, -1 when not counted
        double baselineMs;
    };
    std::map<std::string, Turns> turns;

    // The heading of the lines printTurns writes.
    static void printTurnsHeading(const std::string &title)
    {
        std::printf(
            "\n%s\n  %-72s %6s %9s %11s %11s\n", title.c_str(), "", "clock", "processor", "measured ms", "baseline ms");
    }

    // One line: what is compared, the median ratios of a benchmark measured by turns, and the
    // median processor time a run of each side.
    void printTurns(const std::string &what, const std::string &benchmark) const
    {
        const auto found = turns.find(benchmark);
        if (found == turns.end())
            return;
        const Turns &t = found->second;
        std::printf("  %-72s %6.2f %9.2f", what.c_str(), t.clockRatio, t.processorRatio);
        if (t.measuredMs >= 0 && t.baselineMs >= 0)
            std::printf(" %11.2f %11.2f", t.measuredMs, t.baselineMs);
        std::printf("\n");
    }

    // One line: what is compared, and the ratio of the medians on the clock and in processor time.
    void printRatio(const std::string &what, const std::string &measured, const std::string &baseline) const
    {
        const auto m = medians.find(measured);
        const auto b = medians.find(baseline);
        if (m != medians.end() && b != medians.end() && b->second.real > 0 && b->second.cpu > 0)
            std::printf(
                "  %-60s %6.2f %6.2f\n", what.c_str(), m->second.real / b->second.real, m->second.cpu / b->second.cpu);
    }
};

inline const int kMetasets = sized(100000, 1000);
inline const int kThesaurus = sized(2000, 100); // keyword entries
constexpr int kKeywordsPerMetaset = 4;
constexpr int kParties = 200;
constexpr int kSheetsPerSeries = 10; // every tenth metaset is a series

// Makes folder the program's home for a benchmark of the model: scripted answers to every box, the
// Catalan texts, its ini file and a folder mdb/ for the databases.
void prepareModelFolder(const QTemporaryDir &folder);

// 100 000 metasets, each with its identification, citation and keywords; every tenth a series with
// its sheets; the metadata contacts spread over the directory.
void fillSummaryDatabase(const QString &file);

// count metasets, each with its identification and citation only: what the metaset list reads.
// Titles of a few words and numbers, accented ones among them, in no order.
void fillMetasetList(const QString &file, int count);

// The process's resident memory in kB (4 kB pages), 0 when it cannot be read: what a benchmark
// watches to tell that repeated work does not keep growing.
long residentKb();
// The largest resident memory of the process in kB since the last resetPeakResident (Linux).
long peakResidentKb();
void resetPeakResident();

} // namespace kelmo::bench
