#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>
#include <functional>

namespace kelmo::test {

// A small HTTP server on 127.0.0.1 (and no other address) for one test: it records each request
// byte for byte and answers as the test says, drops the connection, or holds the answer back.
class LocalHttpServer {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query, as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    enum class Mode { Answer, Drop, Hold, Garbage, Stream };

    LocalHttpServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { accept(); });
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl url(const QString &path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    // How the following requests are answered.
    void answer(int status, const QByteArray &body, const QByteArray &contentType = "text/html; charset=utf-8")
    {
        m_mode = Mode::Answer;
        m_location.clear();
        m_status = status;
        m_body = body;
        m_contentType = contentType;
    }
    // Answers with a redirect to location.
    void redirect(int status, const QUrl &location)
    {
        answer(status, "<p>moved</p>");
        m_location = location.toEncoded();
    }
    // Answers with a page of `size` bytes (without end when negative) made of `piece` over and over,
    // written as the client takes it, never more than a few pieces ahead.
    void stream(qint64 size, const QByteArray &piece)
    {
        m_mode = Mode::Stream;
        m_streamSize = size;
        m_body = piece;
    }
    // The bytes of streamed pages written so far.
    qint64 streamed() const { return m_streamed; }
    void drop() { m_mode = Mode::Drop; }
    void hold() { m_mode = Mode::Hold; }
    // Answers whatever arrives with plain text at once, before any request is whole: what a client
    // that speaks TLS to it reads is not TLS.
    void garbage() { m_mode = Mode::Garbage; }
    // Answers the held requests as answer() says.
    void release()
    {
        m_mode = Mode::Answer;
        for (const QPointer<QTcpSocket> &socket : std::exchange(m_held, {}))
            if (socket)
                respond(*socket);
    }

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> posts() const
    {
        QList<Request> result;
        for (const Request &r : m_requests)
            if (r.method == "POST")
                result.append(r);
        return result;
    }

    // Runs events until the condition holds or five seconds passed; answers the condition.
    static bool waitFor(const std::function<bool()> &condition, int milliseconds = 5000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(*socket); });
        }
    }

    void read(QTcpSocket &socket)
    {
        QByteArray &buffer = m_buffers[&socket];
        buffer += socket.readAll();
        if (m_mode == Mode::Garbage) {
            socket.write("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
            socket.disconnectFromHost();
            return;
        }
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        m_buffers.remove(&socket);
        m_requests.append(request);
        if (m_mode == Mode::Drop)
            socket.abort();
        else if (m_mode == Mode::Hold)
            m_held.append(&socket);
        else if (m_mode == Mode::Stream)
            startStream(socket);
        else
            respond(socket);
    }

    void respond(QTcpSocket &socket)
    {
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(m_status)
            + (m_status < 300 ? " OK" : " Internal Server Error") + "\r\nContent-Type: " + m_contentType
            + "\r\nContent-Length: " + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n"
            + (m_location.isEmpty() ? QByteArray() : "Location: " + m_location + "\r\n") + "\r\n" + m_body;
        socket.write(reply);
        socket.disconnectFromHost();
    }

    void startStream(QTcpSocket &socket)
    {
        socket.write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
            + (m_streamSize < 0 ? QByteArray() : "Content-Length: " + QByteArray::number(m_streamSize) + "\r\n")
            + "Connection: close\r\n\r\n");
        auto *left = new qint64(m_streamSize);
        QTcpSocket *s = &socket;
        const auto more = [this, s, left] {
            while (
                s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 4 * m_body.size() && *left != 0) {
                const qsizetype n = *left < 0 ? m_body.size() : qsizetype(std::min<qint64>(*left, m_body.size()));
                s->write(m_body.constData(), n);
                m_streamed += n;
                if (*left > 0)
                    *left -= n;
            }
            if (*left == 0 && s->bytesToWrite() == 0)
                s->disconnectFromHost();
        };
        QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
        QObject::connect(s, &QObject::destroyed, [left] { delete left; });
        more();
    }

    QTcpServer m_server;
    Mode m_mode = Mode::Answer;
    qint64 m_streamSize = 0;
    qint64 m_streamed = 0;
    int m_status = 200;
    QByteArray m_body = "<html><body><p>OK</p></body></html>";
    QByteArray m_contentType = "text/html; charset=utf-8";
    QByteArray m_location;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_held;
    QList<Request> m_requests;
};

} // namespace kelmo::test
