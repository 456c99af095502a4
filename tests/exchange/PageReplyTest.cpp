#include "exchange/PageReply.h"

#include "FastHttpServer.h"
#include "LocalHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace kelmo::test {
namespace {

using exchange::PageReply;

// A server that answers each connection with the bytes it is given and then closes it, keeping the
// head of each request it read.
class RawServer {
public:
    explicit RawServer(QByteArray answer = {})
        : m_answer(std::move(answer))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    m_heads << m_request.left(m_request.indexOf("\r\n\r\n"));
                    m_request.clear();
                    socket->write(m_answer);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    void setAnswer(QByteArray answer) { m_answer = std::move(answer); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    const QList<QByteArray> &heads() const { return m_heads; }

private:
    QTcpServer m_server;
    QByteArray m_answer;
    QByteArray m_request;
    QList<QByteArray> m_heads;
};

struct Read {
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QUrl url;
};

// The page at the address, read as the window reads it, each time something arrived.
Read readPage(const QUrl &url, qint64 readAhead = 1 << 20)
{
    Read read;
    auto reply = std::make_unique<PageReply>(url, readAhead);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { read.body += reply->readAll(); });
    EXPECT_TRUE(LocalHttpServer::waitFor([&] { return reply->isFinished(); }, 10000));
    read.body += reply->readAll();
    read.error = reply->error();
    read.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    read.url = reply->url();
    return read;
}

// An answer is read as its head frames it, whatever way: its length, its chunks (with their
// extensions and trailer), the end of the connection, an interim answer before it; a status that is
// no success keeps its body and gives Qt's error for it; an answer cut short, one that is no HTTP, a
// line that would fill the socket's buffer, or a chunk without a size is an error.
TEST(PageReplyTest, AnAnswerIsReadAsItsHeadFramesItAndAFaultyOneFails)
{
    using E = QNetworkReply::NetworkError;
    const struct Case {
        const char *shows;
        QByteArray answer;
        QByteArray body;
        E error;
        int status;
    } cases[] = {
        {"a length, and bytes past it", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", "hello", E::NoError,
            200},
        {"chunks",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n6\r\n world\r\n0\r\nT: a\r\n\r\n",
            "hello world", E::NoError, 200},
        {"the end of the connection", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nall of it", "all of it",
            E::NoError, 200},
        {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "ok",
            E::NoError, 200},
        {"a page not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", "gone", E::ContentNotFoundError,
            404},
        {"a server error", "HTTP/1.1 500 Internal Server Error\r\n\r\n", "", E::InternalServerError, 500},
        {"a body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort", "short", E::RemoteHostClosedError,
            200},
        {"nothing", "", "", E::RemoteHostClosedError, 0},
        {"no HTTP", "garbage\r\n\r\n", "", E::ProtocolFailure, 0},
        {"a line without end", "HTTP/1.1 200 OK\r\nX: " + QByteArray(70000, 'a'), "", E::ProtocolFailure, 200},
        {"a chunk without a size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", "",
            E::ProtocolFailure, 200},
        {"a chunk longer than it said", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhelloX\r\n0\r\n\r\n",
            "hello", E::ProtocolFailure, 200},
        {"headers without end",
            "HTTP/1.1 200 OK\r\n" + QByteArray("X: " + QByteArray(1000, 'a') + "\r\n").repeated(300), "",
            E::ProtocolFailure, 200},
    };
    RawServer server;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        server.setAnswer(c.answer);
        const Read read = readPage(server.url(QStringLiteral("/cataleg?q=1")));
        EXPECT_EQ(read.body, c.body);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(read.status, c.status);
    }
    ASSERT_FALSE(server.heads().isEmpty());
    EXPECT_TRUE(server.heads().first().startsWith("GET /cataleg?q=1 HTTP/1.1\r\n")) << server.heads().first().data();
    EXPECT_TRUE(
        server.heads().first().contains("\r\nHost: 127.0.0.1:" + QByteArray::number(server.url({}).port()) + "\r\n"));
}

// A redirect is followed as Qt follows it: to the page it names, the reply's address then being that
// page's; one to another protocol than HTTP, or one that never ends, stops with Qt's error for it.
TEST(PageReplyTest, ARedirectIsFollowedAsQtFollowsIt)
{
    RawServer target("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\ntarget");
    RawServer moved("HTTP/1.1 302 Found\r\nLocation: " + target.url(QStringLiteral("/nou")).toEncoded()
        + "\r\nContent-Length: 0\r\n\r\n");
    const Read read = readPage(moved.url(QStringLiteral("/vell")));
    EXPECT_EQ(read.body, "target");
    EXPECT_EQ(read.error, QNetworkReply::NoError);
    EXPECT_EQ(read.url, target.url(QStringLiteral("/nou")));

    RawServer elsewhere("HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/fitxer\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(readPage(elsewhere.url(QStringLiteral("/"))).error, QNetworkReply::ProtocolUnknownError);

    RawServer loop("HTTP/1.1 301 Moved\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(readPage(loop.url(QStringLiteral("/"))).error, QNetworkReply::TooManyRedirectsError);
    EXPECT_EQ(loop.heads().size(), 51);
}

// From a server that writes without end as fast as it can, the reply holds no more than it may read
// ahead of its reader while the reader takes nothing, reads on as it is read, and its abort closes
// the connection at once.
TEST(PageReplyTest, AnEndlessAnswerIsReadNoFurtherAheadThanItsReaderAndAbortEndsIt)
{
    FastHttpServer fast(-1, QByteArray(1000, 'x'), 200, FastHttpServer::Gets::Streamed);
    constexpr qint64 readAhead = 256 * 1024;
    PageReply reply(fast.url(QStringLiteral("/")), readAhead);
    ASSERT_TRUE(LocalHttpServer::waitFor([&] { return reply.bytesAvailable() >= readAhead; }));
    QTest::qWait(300);
    EXPECT_EQ(reply.bytesAvailable(), readAhead);
    const qint64 written = fast.written();
    // What the connection holds on either side, not the answer.
    EXPECT_LT(written, qint64(32) << 20);
    // Read as it comes, the answer goes on past what the connection held.
    QObject::connect(&reply, &QNetworkReply::readyRead, [&] { reply.readAll(); });
    reply.readAll();
    EXPECT_TRUE(LocalHttpServer::waitFor([&] { return fast.written() > written + (qint64(64) << 20); }));
    reply.abort();
    EXPECT_TRUE(reply.isFinished());
    EXPECT_EQ(reply.error(), QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(LocalHttpServer::waitFor([&] { return fast.ended() == 1; }, 2000)) << "the connection is closed";
}

} // namespace
} // namespace kelmo::test
