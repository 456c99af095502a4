#include "exchange/PageReply.h"

#include "FastHttpServer.h"
#include "LocalHttpServer.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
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
    PageReply::Fault fault = PageReply::Fault::None;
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
    read.fault = reply->fault();
    return read;
}

// Fields of a header, each its own name.
QByteArray headerFields(int count, const QByteArray &value = "v")
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += "X-" + QByteArray::number(i) + ": " + value + "\r\n";
    return lines;
}

// The body in chunks of `size` bytes, each with the extension given.
QByteArray inChunks(const QByteArray &body, qsizetype size, const QByteArray &extension = {})
{
    QByteArray chunks = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (qsizetype at = 0; at < body.size(); at += size) {
        const QByteArray chunk = body.mid(at, size);
        chunks += QByteArray::number(chunk.size(), 16) + extension + "\r\n" + chunk + "\r\n";
    }
    return chunks + "0\r\n\r\n";
}

// An answer is read as its head frames it, whatever way: its length, its chunks (with their
// extensions and trailer, however many and small), the end of the connection, an interim answer
// before it; a status that is no success keeps its body and gives Qt's error for it; an answer cut
// short, one that is no HTTP, a line that would fill the socket's buffer, a chunk without a size, a
// chunk's line past its own bound, a head past its bound over all its answers, or more header
// fields than Qt takes is an error, with its cause.
TEST(PageReplyTest, AnAnswerIsReadAsItsHeadFramesItAndAFaultyOneFails)
{
    using E = QNetworkReply::NetworkError;
    using F = PageReply::Fault;
    const QByteArray oneByteChunks = QByteArray("<p>a b</p>\n").repeated(30000);
    const QByteArray word = QByteArray(256 * 1024, 'w');
    const struct Case {
        const char *shows;
        QByteArray answer;
        QByteArray body;
        E error;
        int status;
        F fault = F::None;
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
        {"300 000 chunks of one byte", inChunks(oneByteChunks, 1), oneByteChunks, E::NoError, 200},
        {"2 000 chunks with extensions of 150 bytes",
            inChunks(oneByteChunks.left(20000), 10, ";" + QByteArray(149, 'e')), oneByteChunks.left(20000), E::NoError,
            200},
        {"a page of one word of 256 KB", "HTTP/1.1 200 OK\r\nContent-Length: 262144\r\n\r\n" + word, word, E::NoError,
            200},
        {"100 header fields", "HTTP/1.1 200 OK\r\n" + headerFields(99) + "Content-Length: 2\r\n\r\nok", "ok",
            E::NoError, 200},
        {"a body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort", "short", E::RemoteHostClosedError,
            200, F::CutShort},
        {"nothing", "", "", E::RemoteHostClosedError, 0, F::CutShort},
        {"no HTTP", "garbage\r\n\r\n", "", E::ProtocolFailure, 0, F::NotHttp},
        {"a line without end", "HTTP/1.1 200 OK\r\nX: " + QByteArray(70000, 'a'), "", E::ProtocolFailure, 200,
            F::LineTooLong},
        {"a chunk without a size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", "",
            E::ProtocolFailure, 200, F::NotHttp},
        {"a chunk longer than it said", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhelloX\r\n0\r\n\r\n",
            "hello", E::ProtocolFailure, 200, F::NotHttp},
        {"a chunk's line past its bound", inChunks("hello", 5, ";" + QByteArray(5000, 'e')), "", E::ProtocolFailure,
            200, F::LineTooLong},
        {"headers without end",
            "HTTP/1.1 200 OK\r\n" + QByteArray("X: " + QByteArray(1000, 'a') + "\r\n").repeated(300), "",
            E::ProtocolFailure, 200, F::TooManyFields},
        {"interim answers whose heads pass the bound together",
            QByteArray("HTTP/1.1 103 Early Hints\r\nLink: " + QByteArray(60000, 'a') + "\r\n\r\n").repeated(5)
                + "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
            "", E::ProtocolFailure, 0, F::HeadTooLong},
        {"a head past its bound in few fields",
            "HTTP/1.1 200 OK\r\n" + headerFields(5, QByteArray(60000, 'a')) + "Content-Length: 2\r\n\r\nok", "",
            E::ProtocolFailure, 200, F::HeadTooLong},
        {"a trailer past the head's bound",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n"
                + QByteArray("T: a\r\n").repeated(50000) + "\r\n",
            "hello", E::ProtocolFailure, 200, F::HeadTooLong},
        {"101 header fields", "HTTP/1.1 200 OK\r\n" + headerFields(100) + "Content-Length: 2\r\n\r\nok", "",
            E::ProtocolFailure, 200, F::TooManyFields},
    };
    RawServer server;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        server.setAnswer(c.answer);
        const Read read = readPage(server.url(QStringLiteral("/cataleg?q=1")));
        EXPECT_EQ(read.body, c.body);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.fault, c.fault);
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

// The reply holds the headers of the answer, each name once with its values joined as Qt joins them,
// whatever their case: none of an interim answer or of a redirect before it.
TEST(PageReplyTest, TheReplyHoldsTheAnswersOwnHeadersJoinedByName)
{
    RawServer target("HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\nHTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n"
                     "X-Other: o\r\nset-cookie: b=2\r\nContent-Length: 2\r\n\r\nok");
    RawServer moved("HTTP/1.1 302 Found\r\nX-Moved: 1\r\nLocation: " + target.url(QStringLiteral("/")).toEncoded()
        + "\r\nContent-Length: 0\r\n\r\n");
    PageReply reply(moved.url(QStringLiteral("/")), 1 << 20);
    ASSERT_TRUE(LocalHttpServer::waitFor([&] { return reply.isFinished(); }));
    EXPECT_EQ(reply.readAll(), "ok");
    EXPECT_EQ(reply.rawHeader("Set-Cookie"), "a=1, b=2");
    EXPECT_EQ(reply.rawHeader("x-other"), "o");
    EXPECT_FALSE(reply.hasRawHeader("X-Interim"));
    EXPECT_FALSE(reply.hasRawHeader("X-Moved"));
    EXPECT_EQ(reply.rawHeaderList().size(), 3);
}

// A certificate for 127.0.0.1, of its own authority, made for the test, and its key: valid from
// 2000-01-01 to 2100-01-01, so that the test passes whatever the machine's clock says this century.
const char kCertificate[] = "-----BEGIN CERTIFICATE-----\n"
                            "MIIBfjCCASOgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w\n"
                            "LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM\n"
                            "CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABMowMXRsSsnVr6QW\n"
                            "EbIABUk1Fb39VL1SKQVYTBfSQsWCPhL4qBlJ6ZAFWPskXp5F7tf06h8zwaRrxXDd\n"
                            "8wloPuGjZDBiMB0GA1UdDgQWBBTpvcNt76Dpfy7BoBrTM9TiAVrYmDAfBgNVHSME\n"
                            "GDAWgBTpvcNt76Dpfy7BoBrTM9TiAVrYmDAPBgNVHRMBAf8EBTADAQH/MA8GA1Ud\n"
                            "EQQIMAaHBH8AAAEwCgYIKoZIzj0EAwIDSQAwRgIhAIClULZc0M9VbRX0/o5B3NWr\n"
                            "Be/6sI/a0+OwkcukxHvpAiEAnMo5eIOuL0K7DIOkvNrPu6AFgmAOFHHj6oNajmz3\n"
                            "T0s=\n"
                            "-----END CERTIFICATE-----\n";
const char kKey[] = "-----BEGIN PRIVATE KEY-----\n"
                    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgbqaz7BNTyhHu7FN4\n"
                    "qGg3t2VUw2NnQ1gtu+JVaERNgROhRANCAATKMDF0bErJ1a+kFhGyAAVJNRW9/VS9\n"
                    "UikFWEwX0kLFgj4S+KgZSemQBVj7JF6eRe7X9OofM8Gka8Vw3fMJaD7h\n"
                    "-----END PRIVATE KEY-----\n";

// An https server on 127.0.0.1 with the test's certificate, which the replies are told to trust while
// it lives: it answers /page with a page and anything else with a redirect to an http address.
class SecureServer {
public:
    SecureServer()
        : m_trusted(QSslConfiguration::defaultConfiguration())
    {
        const QSslCertificate certificate {QByteArray(kCertificate)};
        QSslConfiguration trusting = m_trusted;
        trusting.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        QSslConfiguration own = QSslConfiguration::defaultConfiguration();
        own.setLocalCertificate(certificate);
        own.setPrivateKey(QSslKey(QByteArray(kKey), QSsl::Ec));
        m_server.setSslConfiguration(own);
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    const QByteArray request = socket->readAll();
                    socket->write(request.startsWith("GET /page ")
                            ? QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecure")
                            : QByteArray("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:9/plain\r\n"
                                         "Content-Length: 0\r\n\r\n"));
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    ~SecureServer() { QSslConfiguration::setDefaultConfiguration(m_trusted); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

private:
    QSslConfiguration m_trusted;
    QSslServer m_server;
};

// A page over https is read from a server the reply trusts, and a redirect from there to http is
// refused, with its cause.
TEST(PageReplyTest, ARedirectFromHttpsToHttpIsRefused)
{
    SecureServer server;
    const Read page = readPage(server.url(QStringLiteral("/page")));
    EXPECT_EQ(page.error, QNetworkReply::NoError);
    EXPECT_EQ(page.body, "secure");
    const Read moved = readPage(server.url(QStringLiteral("/moved")));
    EXPECT_EQ(moved.error, QNetworkReply::InsecureRedirectError);
    EXPECT_EQ(moved.fault, PageReply::Fault::RedirectRefused);
    EXPECT_EQ(moved.url, server.url(QStringLiteral("/moved")));
}

// From a server that writes without end as fast as it can, the reply holds no more than it may read
// ahead of its reader while the reader takes nothing, and does not take that wait for a silent
// server's; it reads on as it is read, and its abort closes the connection at once.
TEST(PageReplyTest, AnEndlessAnswerIsReadNoFurtherAheadThanItsReaderAndAbortEndsIt)
{
    FastHttpServer fast(-1, QByteArray(1000, 'x'), 200, FastHttpServer::Gets::Streamed);
    constexpr qint64 readAhead = 256 * 1024;
    using namespace std::chrono_literals;
    PageReply reply(fast.url(QStringLiteral("/")), readAhead, nullptr, {100ms, 60s});
    ASSERT_TRUE(LocalHttpServer::waitFor([&] { return reply.bytesAvailable() >= readAhead; }));
    QTest::qWait(300);
    EXPECT_EQ(reply.bytesAvailable(), readAhead);
    EXPECT_FALSE(reply.isFinished()) << reply.errorString().toStdString();
    const qint64 written = fast.written();
    // What the connection holds on either side, not the answer.
    EXPECT_LT(written, qint64(32) << 20);
    // Read as it comes, the answer goes on past what the connection held (on cores shared with other
    // sanitized programs, 64 MB can take the sanitized build more than five seconds).
    QObject::connect(&reply, &QNetworkReply::readyRead, [&] { reply.readAll(); });
    reply.readAll();
    EXPECT_TRUE(LocalHttpServer::waitFor([&] { return fast.written() > written + (qint64(64) << 20); }, 30000));
    reply.abort();
    EXPECT_TRUE(reply.isFinished());
    EXPECT_EQ(reply.error(), QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(LocalHttpServer::waitFor([&] { return fast.ended() == 1; }, 2000)) << "the connection is closed";
}

} // namespace
} // namespace kelmo::test
