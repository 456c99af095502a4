#pragma once

#include <QByteArray>
#include <QUrl>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kelmo::test {

// An HTTP server on 127.0.0.1 that answers every connection, from a thread of its own, as the test
// scripts it: once the request's head arrived, the pieces it is given one after the other as the
// connection takes them, with a pause after each, then the connection closed, reset, or held open
// without a word until the client closes it.
class ScriptedHttpServer {
public:
    enum class End { Close, Reset, Silence };
    struct Script {
        // The piece at that index of the answer; the empty one ends it.
        std::function<QByteArray(qint64)> piece;
        std::chrono::milliseconds pause {0};
        End end = End::Close;
    };

    explicit ScriptedHttpServer(Script script)
        : m_script(std::move(script))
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
    ~ScriptedHttpServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    ScriptedHttpServer(const ScriptedHttpServer &) = delete;
    ScriptedHttpServer &operator=(const ScriptedHttpServer &) = delete;

    QUrl url(const QString &path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }
    // The bytes written to every connection so far, and the requests whose head arrived.
    qint64 written() const { return m_written; }
    int requests() const { return m_requests; }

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
            if (readRequest(connection)) {
                ++m_requests;
                answer(connection);
            }
            ::close(connection);
        }
    }

    bool readRequest(int connection)
    {
        QByteArray request;
        char buffer[4096];
        while (!m_stop && !request.contains("\r\n\r\n")) {
            pollfd readable = {connection, POLLIN, 0};
            if (::poll(&readable, 1, 50) <= 0)
                continue;
            const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
            if (count <= 0)
                return false;
            request.append(buffer, count);
        }
        return !m_stop;
    }

    void answer(int connection)
    {
        for (qint64 at = 0; !m_stop; ++at) {
            const QByteArray piece = m_script.piece(at);
            if (piece.isEmpty())
                break;
            if (!send(connection, piece))
                return;
            m_written += piece.size();
            for (auto left = m_script.pause; left.count() > 0 && !m_stop; left -= std::chrono::milliseconds(10))
                std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
        }
        if (m_script.end == End::Reset) {
            const linger now = {1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        } else if (m_script.end == End::Silence) {
            char buffer[4096];
            while (!m_stop) {
                pollfd readable = {connection, POLLIN, 0};
                if (::poll(&readable, 1, 50) > 0 && ::recv(connection, buffer, sizeof buffer, 0) <= 0)
                    break;
            }
        }
    }

    // Writes all of the bytes, unless the client closed the connection or the server stops.
    bool send(int connection, const QByteArray &bytes)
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

    Script m_script;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop {false};
    std::atomic<qint64> m_written {0};
    std::atomic<int> m_requests {0};
    std::thread m_thread;
};

} // namespace kelmo::test
