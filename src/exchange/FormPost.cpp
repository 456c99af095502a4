/*
 * Turns form fields and files into a multipart/form-data POST, sends it once, and interprets the
 * answer. A boundary chosen by safeBoundary must go unchanged into both multipartBody and
 * formPostRequest; postOnce then sends the two together. The reply is afterwards read in bounded
 * pieces, and its failure is put into the user's words. Two values live as long as the process:
 * the transfer timeout, and the sites accepted for unencrypted sending, which are also written to
 * the per-user settings.
 */
#include "exchange/FormPost.h"

#include "core/MessageTexts.h"
#include "platform/RuntimeError.h"
#include "platform/UserSettings.h"

#include <QIODevice>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>

namespace kelmo::exchange {

using platform::RuntimeError;

namespace {

const QByteArray kCrLf("\r\n");
const QString kDistribucio = QStringLiteral("Distribucio");
const QString kAcceptedSites = QStringLiteral("adrecesHttpAcceptades");

// Handed out by reference, so that transferTimeout and setTransferTimeout work on the same
// variable.
int &timeoutMilliseconds()
{
    static int milliseconds = kDefaultTransferTimeout;
    return milliseconds;
}

// A request body that can be read once, from start to end, and never rewound: the network layer
// resends a request after a dropped connection only when it can read its body again.
class OneReadBody : public QIODevice {
public:
    explicit OneReadBody(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    // Sequential and without reset: together these deny the network layer the rewind it would need
    // for a second sending.
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    // The base class adds what QIODevice has read ahead into its own buffer, which m_position has
    // already passed. With 100 bytes, 60 of them taken ahead and 20 of those handed out, 40 + 40 =
    // 80 remain.
    qint64 bytesAvailable() const override { return m_bytes.size() - m_position + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, qint64(m_bytes.size()) - m_position);
        std::memcpy(data, m_bytes.constData() + m_position, size_t(count));
        m_position += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    // Kept here because QIODevice's own pos() stays 0 for a sequential device.
    qint64 m_position = 0;
};

// UnknownNetworkError and ProtocolFailure are not TLS errors in themselves; replyFailure asks only
// for an https address that gave no HTTP status, where they can be read that way.
bool isTlsFailure(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::SslHandshakeFailedError || error == QNetworkReply::UnknownNetworkError
        || error == QNetworkReply::ProtocolFailure;
}

QByteArray parameter(const QString &text)
{
    QByteArray bytes = ansiBytes(text);
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

bool occursIn(const QList<FormPart> &parts, const QByteArray &boundary)
{
    for (const FormPart &part : parts) {
        if (part.content.contains(boundary) || ansiBytes(part.name).contains(boundary)
            || ansiBytes(part.fileName).contains(boundary))
            return true;
    }
    return false;
}

// Sixteen random bytes as hexadecimal give "Kelmo-" and 32 digits, 38 characters, within the 70
// that multipart allows.
QByteArray randomBoundary()
{
    QByteArray random(16, '\0');
    QRandomGenerator::system()->generate(random.begin(), random.end());
    return QByteArrayLiteral("Kelmo-") + random.toHex();
}

} // namespace

QByteArray ansiBytes(const QString &text)
{
    QStringEncoder encoder("windows-1252");
    QByteArray bytes = encoder.encode(text);
    // Checked after encoding, since hasError tells of text already converted. An encoder that Qt
    // cannot supply is refused with the same error.
    if (!encoder.isValid() || encoder.hasError())
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("Kelmo.FormPost"),
            QStringLiteral("The text '%1' holds a character that cannot be sent").arg(text));
    return bytes;
}

QByteArray safeBoundary(const QList<FormPart> &parts, const QByteArray &preferred)
{
    QByteArray boundary = preferred;
    // The emptiness test is needed on its own: with no parts, occursIn finds nothing and would let
    // an empty boundary through.
    while (boundary.isEmpty() || occursIn(parts, boundary))
        boundary = randomBoundary();
    return boundary;
}

QByteArray multipartBody(const QList<FormPart> &parts, const QByteArray &boundary, const QByteArray &dispositionHeader)
{
    QByteArray body;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const FormPart &part = parts[i];
        // A line break before a delimiter belongs to the delimiter, not to the content before it,
        // so a part's bytes arrive with nothing added. The first delimiter needs none.
        if (i > 0)
            body += kCrLf;
        body += "--" + boundary + kCrLf;
        body += dispositionHeader + ": form-data; name=" + parameter(part.name);
        if (part.isFile)
            body += "; filename=" + parameter(part.fileName) + kCrLf + "Content-Type: application/upload";
        // The first CR LF ends the last header line, whichever branch wrote it; the second is the
        // empty line that opens the content.
        body += kCrLf + kCrLf;
        body += part.content;
    }
    body += kCrLf + "--" + boundary + "--" + kCrLf;
    return body;
}

QUrl webAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The scheme must be typed: "localhost:8080/x" parses with "localhost" as its scheme and no
    // host, and is refused.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("Kelmo.FormPost"),
            QStringLiteral("'%1' is not an http or https address").arg(text));
    return url;
}

QNetworkRequest formPostRequest(const QUrl &url, const QByteArray &boundary)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=" + boundary));
    request.setTransferTimeout(transferTimeout());
    // The package and its password field go to the address the user gave, or nowhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QNetworkReply *postOnce(QNetworkAccessManager &network, QNetworkRequest request, const QByteArray &body)
{
    // Qt needs the length in advance to send a sequential body unbuffered. Were it allowed to
    // buffer, it would hold a copy it could rewind and send again.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *device = new OneReadBody(body);
    QNetworkReply *reply = network.post(request, device);
    // The body is read while the transfer runs, so it must live as long as the reply, and is
    // deleted with it.
    device->setParent(reply);
    return reply;
}

int transferTimeout()
{
    return timeoutMilliseconds();
}

// Reaches only requests built afterwards, while replyFailure quotes the value in force when it is
// called.
void setTransferTimeout(int milliseconds)
{
    timeoutMilliseconds() = milliseconds;
}

QString replyFailure(QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.isValid() ? status.toInt() : 0;
    // Both are required: a 2xx status may arrive before the connection breaks in the middle of the
    // answer.
    if (code >= 200 && code < 300 && reply.error() == QNetworkReply::NoError)
        return {};
    if (code >= 300 && code < 400) {
        const QByteArray location = reply.rawHeader("Location");
        const QString target = location.isEmpty()
            ? QStringLiteral("?")
            : reply.url().resolved(QUrl::fromEncoded(location.trimmed())).toDisplayString();
        return messageText("pub.redireccio").arg(target);
    }
    const QNetworkReply::NetworkError error = reply.error();
    // The transfer timeout is the only thing that cancels a request of ours while its window waits.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        return messageText("pub.tempsEsgotat").arg(QLocale().toString(transferTimeout() / 1000.0));
    if (!status.isValid() && reply.url().scheme() == QLatin1String("https") && isTlsFailure(error))
        return messageText("pub.errorTLS");
    // ContentReSendError is how Qt reports that it wanted to send the body again and could not
    // rewind it.
    if (error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::ContentReSendError)
        return messageText("pub.connexioTallada");
    if (error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError)
        return messageText("pub.senseConnexio").arg(reply.url().host());
    // Comes after the specific errors, so that a status already received does not hide a timeout
    // or a cut connection. Trimming covers an answer without a reason phrase.
    if (code)
        return QStringLiteral("HTTP %1 %2")
            .arg(code)
            .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
            .trimmed();
    return messageText("pub.errorXarxa");
}

QString replyDetail(QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return QStringLiteral("%1: network error %2, HTTP status %3, %4")
        .arg(reply.url().toDisplayString())
        .arg(int(reply.error()))
        .arg(status.isValid() ? status.toString() : QStringLiteral("none"), reply.errorString());
}

QString siteOf(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded)
        .toLower();
}

namespace {

QStringList &sitesAcceptedThisRun()
{
    static QStringList sites;
    return sites;
}

// A space can separate the sites because siteOf encodes them fully, leaving none inside.
QStringList storedSites()
{
    return platform::UserSettings::get(kDistribucio, kAcceptedSites).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

bool plainHttpAccepted(const QUrl &url)
{
    if (url.scheme().toLower() != QLatin1String("http"))
        return true;
    const QString site = siteOf(url);
    return sitesAcceptedThisRun().contains(site) || storedSites().contains(site);
}

void acceptPlainHttp(const QUrl &url)
{
    // Keeps duplicates out of both lists. A site whose writing failed also stops here for the rest
    // of the run, so the writing is not tried again.
    if (plainHttpAccepted(url))
        return;
    // Kept for the run also when the per-user settings cannot be written.
    sitesAcceptedThisRun().append(siteOf(url));
    try {
        platform::UserSettings::set(
            kDistribucio, kAcceptedSites, (storedSites() << siteOf(url)).join(QLatin1Char(' ')));
    } catch (const RuntimeError &) {
    }
}

QString replyText(QNetworkReply &reply, const QByteArray &bytes)
{
    const QByteArray contentType = reply.header(QNetworkRequest::ContentTypeHeader).toByteArray().toLower();
    const qsizetype at = contentType.indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = contentType.mid(at + 8);
        charset = charset.left(charset.indexOf(';')).trimmed().replace('"', "");
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    // Looks for a leading byte-order mark or the charset of an HTML meta tag; with no encoding to
    // go by, the bytes are read as UTF-8.
    if (const auto encoding = QStringConverter::encodingForHtml(bytes))
        return QStringDecoder(*encoding).decode(bytes);
    return QString::fromUtf8(bytes);
}

// The reply is also the context of the queued call, so the call is dropped if the reply is deleted
// first. Zero would mean no limit to Qt.
void readAheadNoFurtherThan(QNetworkReply *reply, qint64 bytes)
{
    reply->setReadBufferSize(bytes);
    // Runs after the request's start, which the reply queued when it was made.
    QMetaObject::invokeMethod(
        reply, [reply, bytes] { reply->setReadBufferSize(bytes); }, Qt::QueuedConnection);
}

bool readToBound(QNetworkReply &reply, QByteArray &bytes, qint64 bound)
{
    if (!reply.isOpen())
        return false;
    const qint64 room = bound - bytes.size();
    // One byte more than fits is asked for, to tell a full answer from one that goes on. With a
    // bound of 10 and 8 bytes held, 2 more give 10 and false; 5 waiting give 3 read, 11 held, then
    // a cut to 10 and true.
    bytes += reply.read(std::max<qint64>(0, std::min(reply.bytesAvailable(), room + 1)));
    if (bytes.size() <= bound)
        return false;
    bytes.truncate(bound);
    return true;
}

} // namespace kelmo::exchange
