#include "LockWait.h"

#include "platform/DatabaseFile.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/QtDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QWindow>
#include <memory>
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
    // Whether the window's field takes a key before a shortcut does: asked as the key comes, so that
    // the shortcut it makes is held in its place among the keys.
    case QEvent::ShortcutOverride:
        return Kept::Passed;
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
// windows, and the command it waited in. The wait of a statement is over when the statement returns
// (done or refused); a wait of another kind (another program's upgrade), when the program's thread
// next runs its events. What the user did meanwhile is held until the command that waited has
// returned, so that it reaches the windows as if done just after the command: never in an event
// loop the command runs itself (its processEvents(), a box's exec()), and never before what the
// command shows once the wait is over.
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
        m_paused = false;
        // The window goes with the window it shows over, should that be deleted before the wait is
        // over (a window closed by the command that waited): the wait is over then.
        connect(m_window.get(), &QObject::destroyed, this, [this](QObject *gone) {
            if (m_window.get() != gone)
                return;
            (void)m_window.release();
            over();
        });
        // The command that waits: the delivery of the click, key or call under way now. A second
        // wait of the same command holds for the same return.
        if (!m_holding) {
            m_modalBefore = QApplication::activeModalWidget();
            const int depth = platform::Application::deliveryDepth();
            m_command = platform::Application::afterDelivery(depth, [this, watch = ++m_watch] {
                if (watch == m_watch)
                    end();
            });
            m_holding = true;
            qApp->installEventFilter(this);
        }
        // The keyboard stays with the window the user types in: what the user types meanwhile is
        // held for it, Esc excepted.
        m_window->setAttribute(Qt::WA_ShowWithoutActivating);
        m_window->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        // A box asked meanwhile never takes the wait for its owner (it would go with it).
        m_window->setProperty(platform::kOwnsNoBox, true);
        m_window->show();
        m_window->raise();
        // A wait that lets nothing run between its pauses (another program's upgrade) is over when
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
        m_paused = true;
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
    }

    // The wait is over: its window goes. What the user did meanwhile waits for the command's return,
    // where the command is known and has not returned yet.
    void over()
    {
        closeWindow();
        if (!m_command || m_held.empty())
            release();
    }

    // Ends the wait and hands its input back now: the command that waited has returned, or the
    // program's windows close.
    void end()
    {
        closeWindow();
        release();
    }

    // The input held during the wait goes to its windows, in its order, through the event loop.
    void release()
    {
        ++m_watch;
        m_command = false;
        m_holding = false;
        qApp->removeEventFilter(this);
        std::vector<Held> held;
        held.swap(m_held);
        for (Held &one : held) {
            // Each in its turn of the event loop, where what came before it may have closed its window.
            QMetaObject::invokeMethod(
                qApp,
                [one = std::make_shared<Held>(std::move(one))] {
                    // Input for a window gone since is dropped, never sent to another.
                    if (!one->receiver)
                        return;
                    if (!one->closeWidget)
                        QCoreApplication::sendEvent(one->receiver, one->event.get());
                    else if (auto *window = qobject_cast<QWidget *>(one->receiver.data()))
                        window->close();
                },
                Qt::QueuedConnection);
        }
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != endType())
            return QObject::event(event);
        m_endPosted = false;
        // Run by the wait's own turn, the wait goes on; a statement's wait ends with the statement.
        if (!m_inTurn && !m_paused && m_window)
            over();
        return true;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_holding || ofTheWait(watched) || ofABoxAskedMeanwhile(watched))
            return false;
        const Kept kept = keptBack(*event);
        if (!(m_window && m_inTurn)) {
            // Between the wait and the command's return, the user's own input (and the shortcuts his
            // keys make) follows what was held, in its order; what the command does itself (a close()
            // of its own) and the rest pass.
            const bool input = kept == Kept::Held || kept == Kept::Escape || event->type() == QEvent::KeyRelease;
            if (m_held.empty() || !input || !(event->spontaneous() || event->type() == QEvent::Shortcut))
                return false;
            hold(watched, *event);
            return true;
        }
        switch (kept) {
        case Kept::Passed:
            return false;
        case Kept::Dropped:
            return true;
        case Kept::Escape:
            platform::cancelBusyWait();
            return true;
        case Kept::Held:
            hold(watched, *event);
            return true;
        }
        return false;
    }

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
        // A close the program asked of a window itself, carried out as it asked once the wait is over.
        bool closeWidget = false;
    };



    // Held where the window system delivered it, so that it takes the same way again. A close is
    // refused for now: a window closed by what the wait let run asks its own question later.
    void hold(QObject *watched, QEvent &event)
    {
        const bool closing = event.type() == QEvent::Close;
        if (closing)
            event.ignore();
        const bool closeWidget = closing && !event.spontaneous() && watched->isWidgetType();
        m_held.push_back({watched, std::unique_ptr<QEvent>(closeWidget ? nullptr : event.clone()), closeWidget});
    }

    void closeWindow()
    {
        if (!m_window)
            return;
        // A box asked meanwhile and owned by the wait all the same outlives it: nothing a box's own
        // loop runs is deleted under it.
        QWidget *owner = m_window->parentWidget();
        const QList<QWidget *> children = m_window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            if (child->isWindow())
                child->setParent(owner, child->windowFlags());
        }
        std::unique_ptr<QWidget> window = std::move(m_window);
        window.reset();
    }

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
        // A menu closing as its command runs is not where the user works: the window it belongs to is.
        if (QWidget *active = QApplication::activeWindow()) {
            while (active->windowType() == Qt::Popup && active->parentWidget())
                active = active->parentWidget()->window();
            return active;
        }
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

    bool ofTheWait(const QObject *object) const { return m_window && ofWindow(object, m_window.get()); }

    // A box asked meanwhile answers the user: one that something the wait let run asked during the
    // wait, or one that the command asks once its wait is over (a refusal told).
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
    // Whether the wait paused (a statement's, over when the statement returns).
    bool m_paused = false;
    // Whether input is held, from the wait's beginning until it is handed back.
    bool m_holding = false;
    // Whether the return of the command that waited is awaited, and which wait awaits it.
    bool m_command = false;
    quint64 m_watch = 0;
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
    wait.end();
    wait.maker = std::move(maker);
    if (wait.maker) {
        platform::setBusyWaitObserver([] { LockWait::instance().begin(); });
        platform::setBusyWaitTurn([](int milliseconds) { LockWait::instance().pause(milliseconds); });
        platform::setBusyWaitEndObserver([] {
            if (QThread::currentThread() == qApp->thread())
                LockWait::instance().over();
        });
    } else {
        platform::setBusyWaitObserver({});
        platform::setBusyWaitTurn({});
        platform::setBusyWaitEndObserver({});
    }
}

bool lockWaitMade()
{
    return bool(LockWait::instance().maker);
}

void endLockWait()
{
    LockWait::instance().over();
}

} // namespace kelmo
