/*
 * Checks that queued fields and files become one multipart/form-data body, and that posting it
 * gives back the server's text or throws. The first three tests call body() with a short boundary
 * and compare the whole result byte for byte, with no network. The later ones go through Send() to
 * a server on this machine; where they look at the recorded request, they compare it with body()
 * under the boundary it was sent with. Those comparisons therefore mean something only while the
 * byte-for-byte tests hold.
 */
#include "exchange/MultiPartFormPost.h"

#include "FastHttpServer.h"
#include "LocalHttpServer.h"
#include "core/MessageTexts.h"
#include "exchange/PreparedPage.h"
#include "platform/RuntimeError.h"
#include "support/PeakMemory.h"
#include "support/TestSupport.h"

namespace kelmo {
namespace {

using test::LocalHttpServer;

class MultiPartFormPostTest : public test::ProgramFolderTest {
protected:
    // Lives in the test's own thread, so it can accept and answer only while Send() lets that
    // thread's events run. Each test gets a new one, with no requests recorded and a 200 page as
    // its answer.
    LocalHttpServer m_server;
};

TEST_F(MultiPartFormPostTest, OneFieldGivesTheBodyOfTheExample)
{
    MultiPartFormPost post;
    post.AddField(QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_EQ(
        post.body("XYZ"), QByteArray("--XYZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--XYZ--\r\n"));
}

TEST_F(MultiPartFormPostTest, PartsGoInQueueOrderWithAnyTextAndTheFileUnderItsBaseName)
{
    // The length is given because the bytes hold a NUL: read as a C string, they would end after 6
    // of the 10.
    writeFile(QStringLiteral("user/folder/map.zip"), QByteArray("PK\x03\x04\r\n\0zip", 10));
    MultiPartFormPost post;
    post.AddField(QStringLiteral("note"), QStringLiteral("a^^b||c"));
    post.AddFile(path(QStringLiteral("user/folder/map.zip")), QStringLiteral("file||content"));
    post.AddField(QStringLiteral("empty"), QString());
    post.AddField(QStringLiteral("accented"), QStringLiteral("Lleida €"));
    // The euro sign is expected as the single byte 0x80, its place in Windows-1252, not as three
    // bytes of UTF-8. The empty field still has its part: the blank line after its header is
    // followed directly by the line break that opens the next delimiter.
    const QByteArray expected = QByteArray("--B\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\na^^b||c\r\n"
                                           "--B\r\nContent-Disposition: form-data; name=\"file||content\"; "
                                           "filename=\"map.zip\"\r\nContent-Type: application/upload\r\n\r\n")
        + QByteArray("PK\x03\x04\r\n\0zip", 10)
        + "\r\n--B\r\nContent-Disposition: form-data; name=\"empty\"\r\n\r\n"
          "\r\n--B\r\nContent-Disposition: form-data; name=\"accented\"\r\n\r\nLleida \x80"
          "\r\n--B--\r\n";
    EXPECT_EQ(post.body("B"), expected);
}

TEST_F(MultiPartFormPostTest, QuotesAndLineBreaksCannotLeaveANameOrFileName)
{
    // Left raw, the quote would close the filename value and the line break would start a header
    // line of its own, "X: y.zip". Only the quote, CR and LF are expected as percent codes; the
    // colon and the space stay.
    writeFile(QStringLiteral("user/a\"b\r\nX: y.zip"), "z");
    MultiPartFormPost post;
    post.AddFile(path(QStringLiteral("user/a\"b\r\nX: y.zip")), QStringLiteral("f\"\r\n"));
    EXPECT_EQ(post.body("B"),
        QByteArray("--B\r\nContent-Disposition: form-data; name=\"f%22%0D%0A\"; filename=\"a%22b%0D%0AX: y.zip\"\r\n"
                   "Content-Type: application/upload\r\n\r\nz\r\n--B--\r\n"));
}

TEST_F(MultiPartFormPostTest, SendPostsTheBodyUnderTheDefaultBoundaryAndAnswersTheServersText)
{
    m_server.answer(200, "Rebut: 1 fitxer", "text/plain; charset=utf-8");
    writeFile(QStringLiteral("user/42.zip"), "zip bytes");
    MultiPartFormPost post;
    post.AddField(QStringLiteral("identifier"), QStringLiteral("17"));
    post.AddFile(path(QStringLiteral("user/42.zip")), QStringLiteral("fileContent"));
    EXPECT_EQ(post.Send(m_server.url(QStringLiteral("/upload?x=1")).toString()), QStringLiteral("Rebut: 1 fitxer"));
    EXPECT_EQ(post.Boundary, QStringLiteral("Kelmo-MultipartFormPost"));

    ASSERT_EQ(m_server.requests().size(), 1);
    const LocalHttpServer::Request &request = m_server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/upload?x=1");
    EXPECT_EQ(request.headers.value("content-type"), "multipart/form-data; boundary=Kelmo-MultipartFormPost");
    // Calling body() after Send() also shows that sending leaves the queue in place.
    EXPECT_EQ(request.body, post.body("Kelmo-MultipartFormPost"));
}

// An answer of 256 MB from a server that writes it as fast as the connection takes is read to a
// page's bound and abandoned there: its beginning is answered, or the refusal its status gives.
// Before, it was read whole, a few times its size held at once.
TEST_F(MultiPartFormPostTest, AnAnswerPastItsBoundIsAbandonedThere)
{
    writeFile(QStringLiteral("user/42.zip"), "zip bytes");
    // 1008 bytes, all ASCII, so that characters of the answer can be counted as bytes below.
    const QByteArray piece = "<p>" + QByteArray(1000, 'x') + "</p>\n";
    const qint64 size = qint64(256) << 20;
    const qint64 peakBoundMb = test::underAddressSanitizer() ? 256 : 64;
    for (const int status : {200, 500}) {
        SCOPED_TRACE(status);
        test::FastHttpServer fast(size, piece, status);
        MultiPartFormPost post;
        post.AddFile(path(QStringLiteral("user/42.zip")), QStringLiteral("fileContent"));
        const test::PeakMemory memory;
        ASSERT_TRUE(memory.reset());
        QString answer;
        QString refusal;
        // Status 200 must fill answer and 500 must fill refusal; the one not reached stays empty,
        // and the checks at the end would fail on it.
        try {
            answer = post.Send(fast.url().toString());
        } catch (const platform::RuntimeError &e) {
            refusal = e.description();
        }
        EXPECT_LT(memory.risenMb(), peakBoundMb) << "MB more at the peak";
        EXPECT_TRUE(LocalHttpServer::waitFor([&] { return fast.ended() == 1; })) << "the answer is abandoned";
        // The server may have written more than the client read, since the connection buffers
        // some. Half the size, 128 MB, leaves room for that and still shows that the rest was
        // never sent.
        EXPECT_LT(fast.written(), size / 2);
        if (status == 200) {
            EXPECT_EQ(answer.size(), kPageBounds.replyBytes);
            EXPECT_TRUE(answer.startsWith(QString::fromLatin1(piece)));
        } else {
            EXPECT_TRUE(refusal.contains(QLatin1String("HTTP 500"))) << refusal.toStdString();
        }
    }
}

TEST_F(MultiPartFormPostTest, AFileHoldingTheBoundaryIsSentUnchangedUnderAnotherOne)
{
    // Holds the default boundary as a complete closing delimiter, which would end the part in the
    // middle of the file.
    const QByteArray bytes("line\r\n--Kelmo-MultipartFormPost--\r\nmore");
    writeFile(QStringLiteral("user/tricky.zip"), bytes);
    MultiPartFormPost post;
    post.AddFile(path(QStringLiteral("user/tricky.zip")), QStringLiteral("fileContent"));
    post.Send(m_server.url().toString());

    ASSERT_EQ(m_server.requests().size(), 1);
    const LocalHttpServer::Request &request = m_server.requests().front();
    const QByteArray contentType = request.headers.value("content-type");
    // 9 is the length of "boundary=".
    const QByteArray boundary = contentType.mid(contentType.indexOf("boundary=") + 9);
    EXPECT_NE(boundary, "Kelmo-MultipartFormPost");
    EXPECT_FALSE(bytes.contains(boundary));
    EXPECT_EQ(request.body, post.body(boundary));
    // The file's bytes must stand untouched between the blank line that ends the part's headers
    // and the closing delimiter.
    EXPECT_TRUE(request.body.contains("\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n"));
}

TEST_F(MultiPartFormPostTest, FailuresReachTheCaller)
{
    writeFile(QStringLiteral("user/empty.zip"), "");
    writeFile(QStringLiteral("user/ok.zip"), "z");
    struct Case {
        const char *what;
        std::function<void(MultiPartFormPost &)> queue;
        std::function<void(LocalHttpServer &)> server; // none: refused before sending
        QString said;
    };
    // An empty function tests false: the loop then leaves the server as it is and expects no post
    // to reach it.
    const std::function<void(LocalHttpServer &)> nothing;
    const auto okFile = [this](MultiPartFormPost &p) { p.AddFile(path(QStringLiteral("user/ok.zip")), "f"); };
    const Case cases[] = {
        {"an empty queue", [](MultiPartFormPost &) {}, nothing, QStringLiteral("Nothing is queued")},
        {"a zero-byte file", [this](MultiPartFormPost &p) { p.AddFile(path(QStringLiteral("user/empty.zip")), "f"); },
            nothing, messageText("fitxer.buit").arg(path(QStringLiteral("user/empty.zip")))},
        {"a missing file", [this](MultiPartFormPost &p) { p.AddFile(path(QStringLiteral("user/none.zip")), "f"); },
            nothing, messageText("fitxer.noExisteix").arg(path(QStringLiteral("user/none.zip")))},
        {"a character the code page lacks", [](MultiPartFormPost &p) { p.AddField("a", QStringLiteral("Ā")); }, nothing,
            QStringLiteral("cannot be sent")},
        {"a server error", okFile, [](LocalHttpServer &s) { s.answer(500, "boom"); }, QStringLiteral("HTTP 500")},
        {"a dropped connection", okFile, [](LocalHttpServer &s) { s.drop(); }, QStringLiteral("failed")},
    };
    // The cases share one server, and a mode set by one stays for the next. Those refused before
    // sending come first, while it still answers 200, so a request sent by mistake would succeed
    // and be reported as "no error".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Recorded requests pile up over the cases, so only growth from this count tells whether
        // this one sent anything.
        const qsizetype before = m_server.posts().size();
        MultiPartFormPost post;
        // Outside the try: a missing or zero-byte file has to be accepted when queued and refused
        // by Send().
        c.queue(post);
        if (c.server)
            c.server(m_server);
        try {
            post.Send(m_server.url().toString());
            ADD_FAILURE() << "no error";
        } catch (const platform::RuntimeError &e) {
            EXPECT_TRUE(e.description().contains(c.said)) << e.description().toStdString();
        }
        // A dropped connection counts as sent, because the server records the whole request before
        // it aborts the socket.
        EXPECT_EQ(m_server.posts().size() > before, c.server != nullptr) << "whether anything was sent";
    }
    // An empty field name is refused already at queuing, even though the file itself is a good
    // one.
    EXPECT_THROW(MultiPartFormPost().AddFile(path(QStringLiteral("user/ok.zip")), QString()), platform::RuntimeError);
}

} // namespace
} // namespace kelmo
