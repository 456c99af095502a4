#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace kelmo {

// Makes the window of a wait for another connection's lock over the window that runs the command:
// a wait window whose Cancel, Esc and close box end the wait (platform::cancelBusyWait()). The main
// window sets it when it opens and removes it when it closes; tests set their own.
using LockWaitMaker = std::function<std::unique_ptr<QWidget>(QWidget *owner)>;

// While a maker is set, every statement of the program's thread that has to wait for another
// connection's lock (another program, another computer) shows that window, once per wait, and lets
// it answer between the pauses of the wait: its paint, its Cancel, its close box, and Esc pressed in
// any window of the program. Nothing else reaches the program's windows meanwhile, so that no
// command and no timer starts another statement inside SQLite's wait; timers fire once it is over,
// a moment late. The wait is over, and its window goes, when the statement returns, done or refused
// (a wait of another kind, when the program's thread next runs its events, or when endLockWait()
// says so). The user's keys, clicks and close boxes are held, with what he does after them until
// they are handed back, and reach their windows in their order once the command that waited has
// returned (the delivery of the click, key or call that started it): never in an event loop the
// command runs itself, so never before what it shows of the wait (a refusal, a record stored).
// Input for a window gone meanwhile is dropped. A close that the program asked of a window during
// the wait is refused then and asked again once the input is handed back.
void setLockWaitMaker(LockWaitMaker maker);

// Whether a maker is set, and every wait for a lock shows its window.
bool lockWaitMade();

// Ends the wait under way, if any: its window closes; the input held meanwhile waits for the
// command's return.
void endLockWait();


// The window a wait shows over while the object lives, for a command that knows its window; by
// default the active modal window, else the active window.
class LockWaitOwner {
public:
    explicit LockWaitOwner(QWidget *owner);
    ~LockWaitOwner();
    LockWaitOwner(const LockWaitOwner &) = delete;
    LockWaitOwner &operator=(const LockWaitOwner &) = delete;
    QWidget *owner() const { return m_owner; }

private:
    LockWaitOwner *m_outer;
    QPointer<QWidget> m_owner;
};

} // namespace kelmo
