#pragma once

#include "platform/Database.h"

#include <QSemaphore>
#include <QThread>
#include <thread>

namespace kelmo::test {

// Another program's connection to a database file, in a thread of its own, that begins a
// transaction (begin: "BEGIN EXCLUSIVE" for a program writing, "BEGIN" for one reading), reads the
// table, and holds what it took for the time given before it commits. The constructor returns
// once the lock is held; the destructor waits for the end.
class LockHolder {
public:
    LockHolder(const QString &path, const QString &begin, const QString &table, int milliseconds)
        : m_thread([=, this] {
            platform::Database other(path);
            other.execute(begin);
            other.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
            m_locked.release();
            QThread::msleep(milliseconds);
            other.execute(QStringLiteral("COMMIT"));
        })
    {
        m_locked.acquire();
    }
    ~LockHolder() { m_thread.join(); }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

private:
    QSemaphore m_locked;
    std::thread m_thread;
};

} // namespace kelmo::test
