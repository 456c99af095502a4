#pragma once

#include <QString>
#include <QStringList>

namespace kelmo::test {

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
