#include "WriteGuard.h"

#include "LockWait.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RootGlobals.h"
#include "core/isoVariablesGlobals.h"
#include "platform/Database.h"
#include "platform/DatabaseFile.h"

#include <QApplication>
#include <QThread>

namespace kelmo {

namespace {

WaitWindowMaker &waitWindowMaker()
{
    static WaitWindowMaker maker;
    return maker;
}

// The guard whose command runs now, the innermost one when commands nest.
WriteGuard *&activeGuard()
{
    static WriteGuard *guard = nullptr;
    return guard;
}

} // namespace

void setWaitWindowMaker(WaitWindowMaker maker)
{
    waitWindowMaker() = std::move(maker);
}

WriteGuard::WriteGuard(QWidget *owner, const char *busyKey)
    : m_owner(owner)
    , m_busyKey(busyKey)
{
}

WriteGuard::~WriteGuard()
{
    closeWait();
}

bool WriteGuard::run(const char *where, const std::function<void()> &command)
{
    m_refused = false;
    // A wait for another connection's lock shows over this guard's window (LockWait.h).
    const LockWaitOwner waitOwner(m_owner.data());
    const bool ownWait = !lockWaitMade();
    m_outer = activeGuard();
    activeGuard() = this;
    // Where no such wait is made, a wait shows this guard's window; the observer runs inside
    // SQLite's wait, so it only shows and paints the window.
    if (ownWait)
        platform::setBusyWaitObserver([] {
            WriteGuard *guard = activeGuard();
            if (guard && QThread::currentThread() == qApp->thread())
                guard->showWait();
        });
    const auto restore = [this, ownWait] {
        activeGuard() = m_outer;
        if (!m_outer && ownWait)
            platform::setBusyWaitObserver({});
        endLockWait();
        closeWait();
    };
    try {
        command();
        restore();
        return true;
    } catch (const std::exception &e) {
        // The wait window is gone before the user reads why.
        restore();
        m_refused = tellDatabaseRefusal(QString::fromLatin1(where), e, m_busyKey);
        if (!m_refused)
            logTrappedError(QString::fromLatin1(where), m_errorBox);
    } catch (...) {
        restore();
        logTrappedError(QString::fromLatin1(where), m_errorBox);
    }
    return false;
}

void WriteGuard::showWait()
{
    if (!m_cursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursor = true;
    }
    if (m_wait || !waitWindowMaker())
        return;
    m_wait = waitWindowMaker()(m_owner.data());
    if (!m_wait)
        return;
    // The keyboard stays with the window the user types in: a key the window system addressed to
    // the wait window would wait for the command with the rest, and find the window gone.
    m_wait->setAttribute(Qt::WA_ShowWithoutActivating);
    m_wait->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    m_wait->show();
    // Painted now, without taking the user's clicks or keys while the command runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WriteGuard::closeWait()
{
    m_wait.reset();
    if (m_cursor) {
        QApplication::restoreOverrideCursor();
        m_cursor = false;
    }
}

bool refusedAsReadOnly(QWidget *owner, const char *where)
{
    // The run's globals as the root object set them: asking the root object itself would make it.
    const std::shared_ptr<isoVariablesGlobals> globals = objecteArrelGlobals();
    return globals && globals->conn && refusedAsReadOnly(owner, where, globals->conn->path());
}

bool refusedAsReadOnly(QWidget *owner, const char *where, const QString &databasePath)
{
    if (motiuNomesLectura(databasePath).isEmpty())
        return false;
    WriteGuard guard(owner);
    guard.run(where, [&] { refuseOnReadOnlyDatabase(databasePath, QString::fromLatin1(where)); });
    return true;
}

void enableWriting(QWidget *command, bool enabled, bool readOnly)
{
    const QString why = uiText("bdd.nomesLecturaOrdre");
    command->setEnabled(enabled && !readOnly);
    if (readOnly)
        command->setToolTip(why);
    else if (command->toolTip() == why)
        command->setToolTip(QString());
}

bool guardedWrite(QWidget *owner, const char *where, const std::function<void()> &command, const char *busyKey)
{
    WriteGuard guard(owner, busyKey);
    return guard.run(where, command);
}

} // namespace kelmo
