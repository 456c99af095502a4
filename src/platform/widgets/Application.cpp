#include "Application.h"

#include <utility>
#include <vector>

namespace kelmo::platform {

namespace {

struct Watch {
    int depth;
    std::function<void()> returned;
};

// Per thread: a thread's deliveries nest only within each other.
thread_local int t_depth = 0;
thread_local std::vector<Watch> t_watches;

// The delivery at `depth` has returned: what waited for it (or for one inside it, which has
// returned too) is told, in the order it asked.
void returnedFrom(int depth)
{
    if (t_watches.empty())
        return;
    std::vector<Watch> due;
    std::erase_if(t_watches, [&](Watch &watch) {
        if (watch.depth < depth)
            return false;
        due.push_back(std::move(watch));
        return true;
    });
    for (Watch &watch : due)
        watch.returned();
}

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    const int depth = ++t_depth;
    struct Leave {
        int depth;
        ~Leave()
        {
            --t_depth;
            returnedFrom(depth);
        }
    } leave {depth};
    return QApplication::notify(receiver, event);
}

int Application::deliveryDepth()
{
    return t_depth;
}

bool Application::afterDelivery(int depth, std::function<void()> returned)
{
    if (depth < 1 || depth > t_depth || !dynamic_cast<Application *>(QCoreApplication::instance()))
        return false;
    t_watches.push_back({depth, std::move(returned)});
    return true;
}

} // namespace kelmo::platform
