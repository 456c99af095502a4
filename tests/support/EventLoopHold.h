#pragma once

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <time.h>

namespace kelmo::test {

// The longest the thread's event loop was kept from a timer of 20 ms by the thread's own work: the
// thread's processor time between two turns of the timer, which a busy machine, setting the thread
// aside, does not lengthen as it lengthens the clock's.
class EventLoopHold {
public:
    EventLoopHold()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { turn(); });
        m_last = processorTime();
        m_timer.start();
    }

    std::chrono::milliseconds longest()
    {
        turn();
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_longest);
    }

private:
    static std::chrono::nanoseconds processorTime()
    {
        timespec now = {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    }

    void turn()
    {
        const std::chrono::nanoseconds now = processorTime();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    std::chrono::nanoseconds m_last {};
    std::chrono::nanoseconds m_longest {};
};

} // namespace kelmo::test
