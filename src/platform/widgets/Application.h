#pragma once

#include <QApplication>
#include <functional>

namespace kelmo::platform {

// The program's application: a QApplication that knows how deep in the delivery of events its
// thread is, so that what waits for a command to end (the input held during a wait for another
// program's lock) can tell the command's own return from an event loop the command runs inside it
// (its processEvents(), a box's exec()).
class Application : public QApplication {
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // How many deliveries of events are under way on this thread, one inside another: 0 outside
    // any, 1 in one that an event loop (or a test) started, one more in each delivered by an event
    // loop run inside a delivery. Always 0 where the application is not this class.
    static int deliveryDepth();
    // Calls `returned` once the delivery under way now at `depth` (deliveryDepth()) has returned, on
    // this thread; false, and never calls it, where no such delivery is under way.
    static bool afterDelivery(int depth, std::function<void()> returned);
};

} // namespace kelmo::platform
