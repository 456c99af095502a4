#pragma once

#include <QList>
#include <QPointer>

class QObject;

namespace kelmo::platform {

class DeletionHold;

// A command of a window under way for the life of the object. A command may run an event loop of
// its own (a wait, a box, processEvents()) in which the user closes the window, and a closed window
// deletes itself: the deletion of the window, and of every window and widget that holds it, asked
// meanwhile (a close with WA_DeleteOnClose, deleteLater()) is carried out once the last of their
// commands has returned, so that nothing is deleted under the click or key that started it. The
// window is closed, hidden and told so at once; only its deletion waits.
class CommandUnderWay {
public:
    explicit CommandUnderWay(QObject *window);
    ~CommandUnderWay();
    CommandUnderWay(const CommandUnderWay &) = delete;
    CommandUnderWay &operator=(const CommandUnderWay &) = delete;

private:
    QList<QPointer<DeletionHold>> m_holds;
};

// `handler` of `window` run as a command of the window's own, for a connection to a menu item or a
// button.
template<typename Window> auto asCommand(Window *window, void (Window::*handler)())
{
    return [window, handler] {
        const CommandUnderWay command(window);
        (window->*handler)();
    };
}

} // namespace kelmo::platform
