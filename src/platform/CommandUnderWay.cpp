#include "CommandUnderWay.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

namespace kelmo::platform {

// The deletion of an object asked again once its commands returned, as a deferred deletion of an
// object of its own that deletes the held one as it goes. The held object's own deleteLater() is no
// way to ask again: Qt marks an object once its deletion was asked, even when the event was eaten,
// and then drops a second request, Qt 6.4 as it compresses a deferred deletion posted to an object
// that still has events waiting, later Qt as deleteLater() returns at once. A fresh object's
// deletion is carried out by every Qt 6, with the rule of deferred deletions: once control is back
// in the event loop that ran the command, never in one a later command starts.
class DeferredDeletion : public QObject {
public:
    explicit DeferredDeletion(QObject *held)
        : m_held(held)
    {
        deleteLater();
    }
    ~DeferredDeletion() override;

private:
    QPointer<QObject> m_held;
};

// Keeps back the deferred deletion of the object it belongs to while commands of that object, or of
// one it holds, are under way, and asks for the deletion again once the last of them returned: Qt
// carries it out when control is back in the event loop that ran the command, after the command's
// click or key.
class DeletionHold : public QObject {
public:
    explicit DeletionHold(QObject *held)
        : QObject(held)
    {
        held->installEventFilter(this);
    }

    static DeletionHold *of(QObject *held)
    {
        DeletionHold *hold = existing(held);
        return hold ? hold : new DeletionHold(held);
    }

    void take() { ++m_commands; }

    // The hold goes with the last command, so that nothing is left watching the object.
    void release()
    {
        if (--m_commands > 0)
            return;
        QObject *held = parent();
        const bool deletionAsked = m_deletionAsked;
        delete this;
        if (deletionAsked)
            new DeferredDeletion(held);
    }

    // A deletion carried out while a command of the object has begun again waits for that one.
    static bool holdsBack(QObject *held)
    {
        DeletionHold *hold = existing(held);
        if (hold)
            hold->m_deletionAsked = true;
        return hold != nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::DeferredDelete && m_commands > 0) {
            m_deletionAsked = true;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static DeletionHold *existing(QObject *held)
    {
        for (QObject *child : held->children()) {
            if (auto *hold = dynamic_cast<DeletionHold *>(child))
                return hold;
        }
        return nullptr;
    }

    int m_commands = 0;
    bool m_deletionAsked = false;
};

DeferredDeletion::~DeferredDeletion()
{
    if (m_held && !DeletionHold::holdsBack(m_held))
        delete m_held.data();
}

CommandUnderWay::CommandUnderWay(QObject *window)
{
    for (QObject *held = window; held; held = held->parent()) {
        DeletionHold *hold = DeletionHold::of(held);
        hold->take();
        m_holds.append(hold);
    }
}

CommandUnderWay::~CommandUnderWay()
{
    // The window first, then what holds it: the order their deletions are asked again in.
    for (const QPointer<DeletionHold> &hold : m_holds) {
        if (hold)
            hold->release();
    }
}

} // namespace kelmo::platform
