#pragma once

#include <QEvent>
#include <QPointF>
#include <QString>

class QWindow;

// Qt's way in for what the platform sends: the keyboard, the mouse and a window's close box, whose
// request a window manager also sends for Alt+F4. Delivered synchronously, an event reaches its
// window as the window system delivers it, a close refused to a window that a modal window blocks;
// queued, it waits in the window system's queue until the event loop next takes the user's input, as
// one made while the program is busy does. Declared as Qt's platform headers declare it, which this
// build does not install.
class QWindowSystemInterface {
public:
    struct SynchronousDelivery { };
    struct AsynchronousDelivery { };
    template<typename Delivery>
    static bool handleKeyEvent(QWindow *window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
        const QString &text = QString(), bool autorepeat = false, ushort count = 1);
    template<typename Delivery>
    static bool handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global, Qt::MouseButtons state,
        Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
        Qt::MouseEventSource source = Qt::MouseEventNotSynthesized);
    template<typename Delivery> static bool handleCloseEvent(QWindow *window);
};
