#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct sqlite3;

namespace kelmo::test {

// The SQLite handle of the program's open connection to the file, known by the file SQLite opened,
// whatever name the connection was given; throws std::runtime_error when there is none. The tests
// and the benchmarks both find the connection here.
sqlite3 *programHandle(const QString &file);

// The statements the program runs on its open connection to the file while the trace lives, with
// their values in place, as SQLite ran them.
class StatementTrace {
public:
    explicit StatementTrace(const QString &file);
    ~StatementTrace();
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    QStringList statements;

private:
    void *m_handle;
};

// The rows SQLite walks for the statements the program runs on its open connection to the file while
// the count lives: each run's steps of a full scan and steps of SQLite's virtual machine, summed
// over every statement. Unlike the clock, no load of the machine moves it.
class WalkedRows {
public:
    explicit WalkedRows(const QString &file);
    ~WalkedRows();
    WalkedRows(const WalkedRows &) = delete;
    WalkedRows &operator=(const WalkedRows &) = delete;

    // What was walked since the count began, statements still open included.
    qint64 total();

    // Called by SQLite as each run of a statement ends.
    void ended(void *statement);

private:
    void *m_handle;
    qint64 m_total = 0;
};

} // namespace kelmo::test
