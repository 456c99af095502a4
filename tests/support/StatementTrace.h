#pragma once

#include <QString>
#include <QStringList>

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

} // namespace kelmo::test
