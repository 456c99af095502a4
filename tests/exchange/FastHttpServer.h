#pragma once

#include "LoopbackListener.h"

#include <QByteArray>
#include <QUrl>
#include <atomic>
#include <poll.h>
#include <sys/socket.h>

namespace kelmo::test {

// An HTTP server on 127.0.0.1 that answers from a thread of its own, as fast as the connection
// takes it: what the window's thread does never paces it, as it paces LocalHttpServer. A POST, once
// its body arrived, gets a status and then an answer of `size` bytes (without end when negative) made
// of `piece` over and over, until the client closes the connection; a GET gets a small page, or the
// same answer when the server is told to stream pages too.
class FastHttpServer {
public:
    enum class Gets { SmallPage, Streamed };

    FastHttpServer(qint64 size, QByteArray piece, int status = 200, Gets gets = Gets::SmallPage)
        : m_size(size)
        , m_piece(std::move(piece))
        , m_status(status)
        , m_gets(gets)
        , m_listener([this](int connection) {
            if (answer(connection))
                ++m_ended;
        })
    {
    }

    QUrl url(const QString &path = QStringLiteral("/")) const { return m_listener.url(path); }
    // The bytes of answers streamed so far, the posts whose body arrived whole, the pages streamed,
    // and the answers streamed that ended, written whole or cut short by the client.
    qint64 written() const { return m_written; }
    int posts() const { return m_posts; }
    int streamedPages() const { return m_streamedPages; }
    int ended() const { return m_ended; }

private:
    // Reads the request, headers and body, and answers it; true for an answer streamed that ended before
    // the server stopped.
    bool answer(int connection)
    {
        QByteArray request;
        char buffer[65536];
        qsizetype end = -1;
        qint64 length = 0;
        while (!m_listener.stopping()) {
            pollfd readable = {connection, POLLIN, 0};
            if (::poll(&readable, 1, 50) <= 0)
                continue;
            const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
            if (count <= 0)
                return false;
            request.append(buffer, count);
            if (end < 0 && (end = request.indexOf("\r\n\r\n")) >= 0) {
                const QByteArray headers = request.left(end).toLower();
                const qsizetype at = headers.indexOf("content-length:");
                length = at < 0 ? 0 : headers.mid(at + 15, headers.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            }
            if (end >= 0 && request.size() >= end + 4 + length)
                break;
        }
        if (m_listener.stopping())
            return false;
        const bool post = request.startsWith("POST");
        if (!post && m_gets == Gets::SmallPage) {
            const QByteArray page = "<html><body><h1>Cataleg</h1></body></html>";
            m_listener.send(connection,
                "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                    + QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
            return false;
        }
        ++(post ? m_posts : m_streamedPages);
        if (!m_listener.send(connection,
                "HTTP/1.1 " + QByteArray::number(m_status) + (m_status < 300 ? " OK" : " Internal Server Error")
                    + "\r\nContent-Type: text/html; charset=utf-8\r\n"
                    + (m_size < 0 ? QByteArray() : "Content-Length: " + QByteArray::number(m_size) + "\r\n")
                    + "Connection: close\r\n\r\n"))
            return !m_listener.stopping();
        const QByteArray many = m_piece.repeated(qMax<qsizetype>(1, 65536 / qMax<qsizetype>(1, m_piece.size())));
        for (qint64 left = m_size; left != 0 && !m_listener.stopping();) {
            const qsizetype n = left < 0 ? many.size() : qsizetype(qMin<qint64>(left, many.size()));
            if (!m_listener.send(connection, many.left(n)))
                return !m_listener.stopping();
            m_written += n;
            if (left > 0)
                left -= n;
        }
        return !m_listener.stopping();
    }

    qint64 m_size;
    QByteArray m_piece;
    int m_status;
    Gets m_gets;
    std::atomic<qint64> m_written {0};
    std::atomic<int> m_posts {0};
    std::atomic<int> m_streamedPages {0};
    std::atomic<int> m_ended {0};
    LoopbackListener m_listener;
};

} // namespace kelmo::test
