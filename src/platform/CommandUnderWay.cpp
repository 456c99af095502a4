#include "CommandUnderWay.h"

#include <QEvent>
#include <QObject>

namespace kelmo::platform {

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
        for (QObject *child : held->children()) {
            if (auto *hold = dynamic_cast<DeletionHold *>(child))
                return hold;
        }
        return new DeletionHold(held);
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
            held->deleteLater();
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
    int m_commands = 0;
    bool m_deletionAsked = false;
};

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
