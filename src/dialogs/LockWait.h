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
// command and no timer starts another statement inside SQLite's wait: the user's keys, clicks and
// close boxes are held and reach their windows, in their order, once the wait is over; timers fire
// once it is over, a moment late. The wait is over when the program's thread next runs its events
// (the command returned, or asks the user something), or when endLockWait() says so.
void setLockWaitMaker(LockWaitMaker maker);

// Whether a maker is set, and every wait for a lock shows its window.
bool lockWaitMade();

// Ends the wait under way, if any: its window closes, and the input held meanwhile is posted to its
// windows, to reach them before anything the user does next.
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
