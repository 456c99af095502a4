#include "LockWait.h"

#include "platform/DatabaseFile.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QWindow>
#include <vector>

namespace kelmo {

namespace {

LockWaitOwner *&innermostOwner()
{
    static LockWaitOwner *owner = nullptr;
    return owner;
}

// What the user does to a window the wait keeps back: held until the wait is over, or dropped (a move
// of the mouse, which the next one repeats), or the wait's own Esc.
enum class Kept { Passed, Held, Dropped, Escape };

Kept keptBack(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
        return static_cast<const QKeyEvent &>(event).key() == Qt::Key_Escape ? Kept::Escape : Kept::Held;
    case QEvent::KeyRelease:
        return static_cast<const QKeyEvent &>(event).key() == Qt::Key_Escape ? Kept::Dropped : Kept::Held;
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Close:
        return Kept::Held;
    case QEvent::MouseMove:
    case QEvent::TabletMove:
    case QEvent::HoverMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return Kept::Dropped;
    // A timer fires again at its next interval: it is kept back, not lost.
    case QEvent::Timer:
        return Kept::Dropped;
    default:
        return Kept::Passed;
    }
}

// The wait under way on the program's thread: its window, the events it keeps from the other
// windows, and the event posted to itself that tells when the program's thread runs its events
// again outside the wait.
class LockWait : public QObject {
public:
    LockWaitMaker maker;

    // Kept for the program's life: a wait may end as the last window closes.
    static LockWait &instance()
    {
        static auto *wait = new LockWait;
        return *wait;
    }

    void begin()
    {
        if (!maker || !qApp || QThread::currentThread() != qApp->thread() || m_window)
            return;
        // A window opened modally within the owner's command, as a list's command opens the filter,
        // runs the command now: the wait shows over it, not under it where its Cancel is out of reach.
        QWidget *owner = innermostOwner() ? innermostOwner()->owner() : nullptr;
        const QWidget *modal = QApplication::activeModalWidget();
        if (!owner || (modal && owner->window() != modal))
            owner = commandWindow();
        const Turn turn(*this);
        m_window = maker(owner);
        if (!m_window)
            return;
        // The window goes with the window it shows over, should that be deleted before the wait is
        // over (a window closed by the command that waited): the wait is over then.
        connect(m_window.get(), &QObject::destroyed, this, [this](QObject *gone) {
            if (m_window.get() != gone)
                return;
            (void)m_window.release();
            releaseHeld(false);
        });
        m_modalBefore = QApplication::activeModalWidget();
        qApp->installEventFilter(this);
        // The keyboard stays with the window the user types in: what the user types meanwhile is
        // held for it, Esc excepted.
        m_window->setAttribute(Qt::WA_ShowWithoutActivating);
        m_window->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        m_window->show();
        m_window->raise();
        // A wait that lets nothing run between its pauses (another program's upgrade) ends too when
        // the program's thread next runs its events.
        postEnd();
    }

    // One pause of the wait, through which the wait window answers.
    void pause(int milliseconds)
    {
        if (!m_window || QThread::currentThread() != qApp->thread()) {
            QThread::msleep(ulong(milliseconds));
            return;
        }
        const QDeadlineTimer until(milliseconds);
        for (;;) {
            {
                const Turn turn(*this);
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::ExcludeSocketNotifiers);
            }
            if (!m_window || until.hasExpired())
                break;
            QThread::msleep(ulong(qMin<qint64>(5, until.remainingTime())));
        }
        postEnd();
    }

    void end(bool deliverNow)
    {
        if (!m_window)
            return;
        qApp->removeEventFilter(this);
        m_window.reset();
        releaseHeld(deliverNow);
    }

    // The input held during the wait goes to its windows.
    void releaseHeld(bool deliverNow)
    {
        qApp->removeEventFilter(this);
        std::vector<Held> held;
        held.swap(m_held);
        for (Held &one : held) {
            if (!one.receiver)
                continue;
            if (deliverNow)
                QCoreApplication::sendEvent(one.receiver, one.event.get());
            else
                QCoreApplication::postEvent(one.receiver, one.event.release());
        }
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != endType())
            return QObject::event(event);
        m_endPosted = false;
        // Run by the wait's own turn, the wait goes on; by any other, the statement that waited has
        // returned and the program's thread runs its events where it may.
        if (!m_inTurn)
            end(true);
        return true;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_window || !m_inTurn || ofTheWait(watched) || ofABoxAskedMeanwhile(watched))
            return false;
        switch (keptBack(*event)) {
        case Kept::Passed:
            return false;
        case Kept::Dropped:
            return true;
        case Kept::Escape:
            platform::cancelBusyWait();
            return true;
        case Kept::Held:
            // Held where the window system delivered it, so that it takes the same way again.
            m_held.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
            return true;
        }
        return false;
    }

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    // The wait's own events run: those of any other window are kept back.
    class Turn {
    public:
        explicit Turn(LockWait &wait)
            : m_wait(wait)
            , m_outer(std::exchange(wait.m_inTurn, true))
        {
        }
        ~Turn() { m_wait.m_inTurn = m_outer; }
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;

    private:
        LockWait &m_wait;
        bool m_outer;
    };

    // The window the user works in: the modal window or the active one, else the one the keyboard is
    // in, else the program's main window (a window of its own that the window system may not have
    // activated).
    static QWidget *commandWindow()
    {
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal;
        if (QWidget *active = QApplication::activeWindow())
            return active;
        if (QWidget *focus = QApplication::focusWidget())
            return focus->window();
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowType() == Qt::Window)
                return window;
        }
        return nullptr;
    }

    static QEvent::Type endType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    void postEnd()
    {
        if (m_window && !m_endPosted) {
            m_endPosted = true;
            QCoreApplication::postEvent(this, new QEvent(endType()));
        }
    }

    static bool ofWindow(const QObject *object, const QWidget *window)
    {
        if (object == window->windowHandle())
            return true;
        for (; object; object = object->parent()) {
            if (object == window)
                return true;
        }
        return false;
    }

    bool ofTheWait(const QObject *object) const { return ofWindow(object, m_window.get()); }

    // A box that something the wait let run asked (a refusal told) answers the user as the wait
    // does: it would wait for the user in vain otherwise.
    bool ofABoxAskedMeanwhile(const QObject *object) const
    {
        const QWidget *modal = QApplication::activeModalWidget();
        return modal && modal != m_modalBefore && ofWindow(object, modal);
    }

    std::unique_ptr<QWidget> m_window;
    std::vector<Held> m_held;
    // Only compared, never used: it may be gone.
    const QWidget *m_modalBefore = nullptr;
    bool m_inTurn = false;
    bool m_endPosted = false;
};

} // namespace

LockWaitOwner::LockWaitOwner(QWidget *owner)
    : m_outer(std::exchange(innermostOwner(), this))
    , m_owner(owner)
{
}

LockWaitOwner::~LockWaitOwner()
{
    innermostOwner() = m_outer;
}

void setLockWaitMaker(LockWaitMaker maker)
{
    LockWait &wait = LockWait::instance();
    wait.end(false);
    wait.maker = std::move(maker);
    if (wait.maker) {
        platform::setBusyWaitObserver([] { LockWait::instance().begin(); });
        platform::setBusyWaitTurn([](int milliseconds) { LockWait::instance().pause(milliseconds); });
    } else {
        platform::setBusyWaitObserver({});
        platform::setBusyWaitTurn({});
    }
}

bool lockWaitMade()
{
    return bool(LockWait::instance().maker);
}

void endLockWait()
{
    LockWait::instance().end(false);
}

} // namespace kelmo
