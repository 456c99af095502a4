/*
 * Checks how an upload request is put together and what a server receives from it. The first tests
 * call the helpers directly with fixed times, identifiers and keys, so the results can be written
 * out as literals. The tests on UploadServerTest go through a QNetworkAccessManager to a local
 * server and look at what arrived. Both groups share values: identifier 17, stamp 12714 and key
 * "secret" must give the same password in each.
 */
#include "exchange/Funcions_Upload.h"

#include "LocalHttpServer.h"
#include "platform/RuntimeError.h"
#include "support/TestSupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace kelmo {
namespace {

using test::LocalHttpServer;

const QByteArray kFixedBoundary("---------------------------9807748010375");

// Takes everything after the nine characters of "boundary=", so the boundary has to be the last
// parameter of the header.
QByteArray boundaryOf(const QByteArray &contentType)
{
    return contentType.mid(contentType.indexOf("boundary=") + 9);
}

// Spells out the whole multipart body. A blank line ends the headers of each part, and the CRLF
// before the next delimiter does not belong to the value. Callers compare byte for byte, so part
// order, header case and spacing all count.
QByteArray expectedBody(const QByteArray &boundary, const QByteArray &identifier, const QByteArray &stamp,
    const QByteArray &password, const QByteArray &fileName, const QByteArray &bytes)
{
    const QByteArray b = "--" + boundary + "\r\n";
    return b + "content-disposition: form-data; name=\"identifier\"\r\n\r\n" + identifier + "\r\n" + b
        + "content-disposition: form-data; name=\"timeStamp\"\r\n\r\n" + stamp + "\r\n" + b
        + "content-disposition: form-data; name=\"password\"\r\n\r\n" + password + "\r\n" + b
        + "content-disposition: form-data; name=\"fileContent\"; filename=\"" + fileName
        + "\"\r\nContent-Type: application/upload\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
}

// Nothing is padded and the minute is left out: 09:05:03 gives 12, 3 and 9, hence 1239.
TEST(Funcions_UploadTest, TimeStampIsTwelveThenSecondsThenHour)
{
    struct Case {
        QTime time;
        const char *stamp;
    };
    const Case cases[] = {
        {QTime(14, 35, 7), "12714"},
        {QTime(9, 5, 3), "1239"},
        {QTime(0, 0, 5), "1250"},
        {QTime(23, 59, 59), "125923"},
        {QTime(0, 0, 0), "1200"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Funcions_Upload::marcaHoraria(c.time), QLatin1String(c.stamp)) << c.time.toString().toStdString();
}

// Identifier and stamp must both read as whole numbers, otherwise the password is empty and no
// error is raised. The identifier counts by value, so " 017 " gives the password of 17. The eight
// bytes are written as an unsigned decimal: 13552376874112518768 would not fit a signed 64-bit
// integer.
TEST(Funcions_UploadTest, PasswordIsTheKeyedHashOfIdentifierAndTimeStamp)
{
    struct Case {
        const char *what;
        QString identifier;
        QString stamp;
        QString key;
        const char *password;
    };
    // Reference values computed independently of this code (HMAC-SHA-256, first 8 bytes big-endian).
    const Case cases[] = {
        {"a key", QStringLiteral("17"), QStringLiteral("12714"), QStringLiteral("secret"), "2009603229302472656"},
        {"another time", QStringLiteral("1"), QStringLiteral("1250"), QStringLiteral("secret"), "5522484145124215749"},
        {"another key", QStringLiteral("17"), QStringLiteral("12714"), QStringLiteral("other"), "13552376874112518768"},
        {"a key beyond ASCII", QStringLiteral("42"), QStringLiteral("125923"), QStringLiteral("clau-àé"),
            "13223318594415633708"},
        {"numbers read as numbers", QStringLiteral(" 017 "), QStringLiteral("12714"), QStringLiteral("secret"),
            "2009603229302472656"},
        {"an identifier that is no number", QStringLiteral("17a"), QStringLiteral("12714"), QStringLiteral("secret"),
            ""},
        {"an empty identifier", QString(), QStringLiteral("12714"), QStringLiteral("secret"), ""},
        {"a time stamp that is no number", QStringLiteral("17"), QStringLiteral("12.5"), QStringLiteral("secret"), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Funcions_Upload::CalcularPassword(c.identifier, c.stamp, c.key), QLatin1String(c.password)) << c.what;
}

// Unlike the stamp, passCache keeps the minute and the leading zeros. An existing query such as
// lang=ca must survive in front of it.
TEST(Funcions_UploadTest, PassCacheIsAQueryItemAfterAnyQuery)
{
    struct Case {
        const char *catalogue;
        const char *url;
    };
    const Case cases[] = {
        {"http://catalogue.example/upload", "http://catalogue.example/upload?passCache=14:35:07"},
        {"https://catalogue.example/upload?lang=ca", "https://catalogue.example/upload?lang=ca&passCache=14:35:07"},
    };
    for (const Case &c : cases) {
        const auto request = Funcions_Upload::construirPeticio(QLatin1String(c.catalogue), QStringLiteral("/x/a.zip"),
            "z", QStringLiteral("1"), QStringLiteral("1"), QString(), QTime(14, 35, 7));
        EXPECT_EQ(request.request.url().toString(), QLatin1String(c.url));
    }
    for (const char *refused : {"", "ftp://catalogue.example/", "catalogue.example/upload", "file:///etc/passwd"})
        EXPECT_THROW(Funcions_Upload::construirPeticio(QLatin1String(refused), QStringLiteral("/x/a.zip"), "z",
                         QStringLiteral("1"), QStringLiteral("1"), QString(), QTime(14, 35, 7)),
            platform::RuntimeError)
            << refused;
}

class UploadServerTest : public test::ProgramFolderTest {
protected:
    // Sends one file and returns the first POST recorded. The reply finishes asynchronously, so
    // events must run before its error or the recorded request means anything. It is deleted while
    // its manager still exists. With no POST recorded, value(0) gives a default-constructed
    // request, and the comparisons in the test fail.
    LocalHttpServer::Request publish(const QString &relative, const QString &identifier)
    {
        QNetworkAccessManager network;
        QNetworkReply *reply
            = Funcions_Upload::PublicarFitxer(network, m_server.url(QStringLiteral("/cat/up")).toString(),
                path(relative), identifier, QStringLiteral("12714"), QStringLiteral("secret"));
        EXPECT_TRUE(LocalHttpServer::waitFor([reply] { return reply->isFinished(); }));
        EXPECT_EQ(reply->error(), QNetworkReply::NoError);
        delete reply;
        return m_server.posts().value(0);
    }

    LocalHttpServer m_server;
};

TEST_F(UploadServerTest, TheServerReceivesTheRequestByteForByte)
{
    // The explicit length keeps the NUL and the byte after it; without it the array would stop
    // after six bytes.
    const QByteArray bytes("PK\x03\x04\r\n\0\xff", 8);
    writeFile(QStringLiteral("user/carpeta privada/àrea 42.zip"), bytes);
    const LocalHttpServer::Request request
        = publish(QStringLiteral("user/carpeta privada/àrea 42.zip"), QStringLiteral("17"));
    EXPECT_EQ(request.method, "POST");
    EXPECT_TRUE(request.target.startsWith("/cat/up?passCache=")) << request.target.constData();
    EXPECT_EQ(request.headers.value("content-type"), "multipart/form-data; boundary=" + kFixedBoundary);
    // The accented letter travels as the single byte E0, where UTF-8 would give C3 A0.
    EXPECT_EQ(request.body, expectedBody(kFixedBoundary, "17", "12714", "2009603229302472656", "\xe0rea 42.zip", bytes))
        << "the base name only, in the code page";
    EXPECT_FALSE(request.body.contains("secret")) << "the key itself never travels";
    EXPECT_FALSE(request.target.contains("secret"));
}

TEST_F(UploadServerTest, AFileHoldingCrLfAndTheBoundaryArrivesUnchangedUnderAnotherBoundary)
{
    // The content holds a complete closing delimiter. Under the fixed boundary a receiver would
    // end the part right after the "a", so a different boundary is needed.
    const QByteArray bytes = "a\r\n--" + kFixedBoundary + "--\r\nb\r\n";
    writeFile(QStringLiteral("user/42.zip"), bytes);
    const LocalHttpServer::Request request = publish(QStringLiteral("user/42.zip"), QStringLiteral("x17"));
    const QByteArray boundary = boundaryOf(request.headers.value("content-type"));
    EXPECT_NE(boundary, kFixedBoundary);
    EXPECT_FALSE(bytes.contains(boundary));
    EXPECT_EQ(request.body, expectedBody(boundary, "x17", "12714", "", "42.zip", bytes))
        << "a non-numeric identifier gives an empty password and all four parts";
}

TEST_F(UploadServerTest, AnEmptyOrUnreadableFileIsRefusedBeforeSending)
{
    writeFile(QStringLiteral("user/empty.zip"), "");
    QNetworkAccessManager network;
    for (const char *file : {"user/empty.zip", "user/missing.zip"})
        EXPECT_THROW(Funcions_Upload::PublicarFitxer(network, m_server.url().toString(), path(QLatin1String(file)),
                         QStringLiteral("17"), QStringLiteral("12714"), QStringLiteral("secret")),
            platform::RuntimeError)
            << file;
    // Gives a request queued despite the exception a chance to go out before the server's list is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_server.requests().isEmpty());
}

} // namespace
} // namespace kelmo
