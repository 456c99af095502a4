#pragma once

#include <QByteArray>
#include <QUrl>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kelmo::test {

// Listens on 127.0.0.1, on a port of the system's choice, and hands each connection it accepts to
// `answer` in a thread of its own, closing it once answered. A server that holds one declares it last
// among its members, so that it starts once the rest is made and stops before the rest goes.
class LoopbackListener {
public:
    explicit LoopbackListener(std::function<void(int connection)> answer)
        : m_answer(std::move(answer))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_listener, 4) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackListener()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }
    bool stopping() const { return m_stop; }

    // Writes all of the bytes, unless the client closed the connection or the server stops.
    bool send(int connection, const QByteArray &bytes) const
    {
        for (qsizetype at = 0; at < bytes.size();) {
            pollfd writable = {connection, POLLOUT, 0};
            if (m_stop)
                return false;
            if (::poll(&writable, 1, 50) <= 0)
                continue;
            const ssize_t count = ::send(connection, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (count <= 0)
                return false;
            at += count;
        }
        return true;
    }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd waiting = {m_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            m_answer(connection);
            ::close(connection);
        }
    }

    std::function<void(int)> m_answer;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

} // namespace kelmo::test
