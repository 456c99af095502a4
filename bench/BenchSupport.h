// Helpers shared by the benchmarks: a bare SQLite connection, the metaset list's large database,
// and a reporter that keeps the medians for the ratios printed after the table.
#pragma once

#include "platform/Database.h"

#include <QFile>
#include <QString>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <map>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace kelmo::bench {

// A connection of the SQLite library itself, without the program's layer.
class RawDatabase {
public:
    explicit RawDatabase(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, SQLITE_OPEN_READWRITE, nullptr)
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

    void exec(const QString &sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string reason = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(reason);
        }
    }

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

void bind(sqlite3_stmt *statement, int index, const QVariant &value);

constexpr int kMetasets = 100000;
constexpr int kThesaurus = 2000; // keyword entries
constexpr int kKeywordsPerMetaset = 4;
constexpr int kParties = 200;
constexpr int kSheetsPerSeries = 10; // every tenth metaset is a series

// 100 000 metasets, each with its identification, citation and keywords; every tenth a series with
// its sheets; the metadata contacts spread over the directory.
void fillSummaryDatabase(const QString &file);

// Keeps the median times of every benchmark, so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &reports) override
    {
        for (const Run &run : reports) {
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(reports);
    }

    struct Times {
        double real;
        double cpu;
    };
    std::map<std::string, Times> medians;
};

} // namespace kelmo::bench
