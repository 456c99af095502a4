#pragma once

#include "app/frmWait.h"
#include "support/WindowSystemEvents.h"

#include <QApplication>
#include <QPushButton>
#include <QWindow>
#include <functional>

namespace kelmo::test {

// The wait for another program's lock as the user meets it: the first wait window with a Cancel
// that shows is noted with the window it belongs to, and handed to `act` as it shows, if any.
class LockWaitWatch : public QObject {
public:
    explicit LockWaitWatch(std::function<void(frmWait &)> act = {})
        : m_act(std::move(act))
    {
        qApp->installEventFilter(this);
    }
    ~LockWaitWatch() override { qApp->removeEventFilter(this); }

    bool shown() const { return m_shown; }
    const QWidget *owner() const { return m_owner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *wait = qobject_cast<frmWait *>(watched);
        if (event->type() == QEvent::Show && wait && !m_shown
            && wait->findChild<QPushButton *>(QStringLiteral("cmdCancel"))) {
            m_shown = true;
            m_owner = wait->parentWidget();
            if (m_act)
                m_act(*wait);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(frmWait &)> m_act;
    bool m_shown = false;
    const QWidget *m_owner = nullptr;
};

// A click queued as the window system queues one the user makes while the program is busy: it
// reaches the widget only if the program lets the wait's events run.
inline void queueClick(QWidget &widget)
{
    QWindow *window = widget.window()->windowHandle();
    const QPointF local = widget.mapTo(widget.window(), QPointF(widget.rect().center()));
    const QPointF global = widget.mapToGlobal(QPointF(widget.rect().center()));
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

} // namespace kelmo::test
