#pragma once

#include "LoopbackListener.h"

#include <QByteArray>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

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
        , m_listener([this](int connection) {
            if (readRequest(connection)) {
                ++m_requests;
                answer(connection);
            }
        })
    {
    }

    QUrl url(const QString &path = QStringLiteral("/")) const { return m_listener.url(path); }
    // The bytes written to every connection so far, and the requests whose head arrived.
    qint64 written() const { return m_written; }
    int requests() const { return m_requests; }

private:
    bool readRequest(int connection)
    {
        QByteArray request;
        char buffer[4096];
        while (!m_listener.stopping() && !request.contains("\r\n\r\n")) {
            pollfd readable = {connection, POLLIN, 0};
            if (::poll(&readable, 1, 50) <= 0)
                continue;
            const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
            if (count <= 0)
                return false;
            request.append(buffer, count);
        }
        return !m_listener.stopping();
    }

    void answer(int connection)
    {
        for (qint64 at = 0; !m_listener.stopping(); ++at) {
            const QByteArray piece = m_script.piece(at);
            if (piece.isEmpty())
                break;
            if (!m_listener.send(connection, piece))
                return;
            m_written += piece.size();
            for (auto left = m_script.pause; left.count() > 0 && !m_listener.stopping(); left -= std::chrono::milliseconds(10))
                std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
        }
        if (m_script.end == End::Reset) {
            const linger now = {1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        } else if (m_script.end == End::Silence) {
            char buffer[4096];
            while (!m_listener.stopping()) {
                pollfd readable = {connection, POLLIN, 0};
                if (::poll(&readable, 1, 50) > 0 && ::recv(connection, buffer, sizeof buffer, 0) <= 0)
                    break;
            }
        }
    }

    Script m_script;
    std::atomic<qint64> m_written {0};
    std::atomic<int> m_requests {0};
    LoopbackListener m_listener;
};

} // namespace kelmo::test
