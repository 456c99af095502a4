#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace kelmo {

// Makes the program's wait window over an owner window (which may be null). The main window sets
// it when it opens and removes it when it closes; tests set their own.
using WaitWindowMaker = std::function<std::unique_ptr<QWidget>(QWidget *owner)>;
void setWaitWindowMaker(WaitWindowMaker maker);

// The one way a command writes to the database, so that every write answers a busy or read-only
// database alike. While the command runs, a statement that has to wait for another program's or
// computer's lock shows the wait of LockWait.h over the guard's window. When the command fails
// because the database stayed busy past the wait or can only be read, the wait window closes and
// the user is told in the interface language (by who kept the lock, in the words of busyKey, or the
// read-only refusal with its reason; nothing when the user ended the wait); the log keeps what the
// database said. Any other error is logged and reported as the error trap reports it.
// The command keeps its writes in a Transaction, so that a refusal leaves nothing half-written,
// and asks the user nothing while a write transaction is open.
class WriteGuard {
public:
    explicit WriteGuard(QWidget *owner, const char *busyKey = "bdd.ocupada");
    ~WriteGuard();
    WriteGuard(const WriteGuard &) = delete;
    WriteGuard &operator=(const WriteGuard &) = delete;

    // Runs the command; true when it ended without an error.
    bool run(const char *where, const std::function<void()> &command);
    // Shows the wait window now, for work known to be long; it closes when run ends.
    void showWait();
    void closeWait();
    // Whether the last run failed because the database was busy or could only be read (and the
    // user has been told so).
    bool refused() const { return m_refused; }
    // Whether another error shows the log's box (by default when errors are shown): off for a
    // window that tells such a failure in its own words.
    void setErrorBox(bool shown) { m_errorBox = shown; }

private:
    QPointer<QWidget> m_owner;
    const char *m_busyKey;
    std::unique_ptr<QWidget> m_wait;
    bool m_cursor = false;
    bool m_refused = false;
    std::optional<bool> m_errorBox;
    WriteGuard *m_outer = nullptr;
};

// Tells the read-only refusal, in the words a guard's run would use, when the program's database
// can only be read: a command that writes calls it before it asks the user anything, so that no
// question is answered only to be refused. True when the command must stop.
bool refusedAsReadOnly(QWidget *owner, const char *where);
// The same for the database file at databasePath.
bool refusedAsReadOnly(QWidget *owner, const char *where, const QString &databasePath);

// Enables a command that writes as asked, unless this program can only read its database: then the
// command stays disabled and its tip says why, in the interface language.
void enableWriting(QWidget *command, bool enabled, bool readOnly);

// Runs one command through a guard of its own; true when it ended without an error.
bool guardedWrite(
    QWidget *owner, const char *where, const std::function<void()> &command, const char *busyKey = "bdd.ocupada");

} // namespace kelmo
