#pragma once

#include "platform/Database.h"

#include <QSemaphore>
#include <QThread>
#include <chrono>
#include <functional>
#include <thread>

namespace kelmo::test {

// Another program's connection to a database file, in a thread of its own, that begins a
// transaction (begin: "BEGIN EXCLUSIVE" for a program writing, "BEGIN" for one reading), reads the
// table, and holds what it took for the time given before it commits. The constructor returns
// once the lock is held; the destructor waits for the end.
class LockHolder {
public:
    LockHolder(const QString &path, const QString &begin, const QString &table, int milliseconds)
        : LockHolder(path, begin, table, [milliseconds] { QThread::msleep(milliseconds); })
    {
    }
    // Holds what it took until `released` answers true, asked every few milliseconds from the
    // holder's thread, or for `longest` at most.
    LockHolder(const QString &path, const QString &begin, const QString &table, std::function<bool()> released,
        std::chrono::milliseconds longest)
        : LockHolder(path, begin, table, [released = std::move(released), longest] {
            const auto end = std::chrono::steady_clock::now() + longest;
            while (!released() && std::chrono::steady_clock::now() < end)
                QThread::msleep(5);
        })
    {
    }
    ~LockHolder() { m_thread.join(); }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

private:
    LockHolder(const QString &path, const QString &begin, const QString &table, std::function<void()> hold)
        : m_thread([=, this, hold = std::move(hold)] {
            platform::Database other(path);
            other.execute(begin);
            other.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
            m_locked.release();
            hold();
            other.execute(QStringLiteral("COMMIT"));
        })
    {
        m_locked.acquire();
    }

    QSemaphore m_locked;
    std::thread m_thread;
};

} // namespace kelmo::test
