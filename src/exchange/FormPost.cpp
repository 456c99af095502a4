#include "exchange/FormPost.h"

#include "platform/RuntimeError.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>

namespace kelmo::exchange {

using platform::RuntimeError;

namespace {

const QByteArray kCrLf("\r\n");
constexpr int kTransferTimeoutMilliseconds = 60000;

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
    if (!encoder.isValid() || encoder.hasError())
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("Kelmo.FormPost"),
            QStringLiteral("The text '%1' holds a character that cannot be sent").arg(text));
    return bytes;
}

QByteArray safeBoundary(const QList<FormPart> &parts, const QByteArray &preferred)
{
    QByteArray boundary = preferred;
    while (boundary.isEmpty() || occursIn(parts, boundary))
        boundary = randomBoundary();
    return boundary;
}

QByteArray multipartBody(const QList<FormPart> &parts, const QByteArray &boundary, const QByteArray &dispositionHeader)
{
    QByteArray body;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const FormPart &part = parts[i];
        if (i > 0)
            body += kCrLf;
        body += "--" + boundary + kCrLf;
        body += dispositionHeader + ": form-data; name=" + parameter(part.name);
        if (part.isFile)
            body += "; filename=" + parameter(part.fileName) + kCrLf + "Content-Type: application/upload";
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
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("Kelmo.FormPost"),
            QStringLiteral("'%1' is not an http or https address").arg(text));
    return url;
}

QNetworkRequest formPostRequest(const QUrl &url, const QByteArray &boundary)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=" + boundary));
    request.setTransferTimeout(kTransferTimeoutMilliseconds);
    return request;
}

QString replyFailure(QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        const int code = status.toInt();
        if (code >= 200 && code < 300 && reply.error() == QNetworkReply::NoError)
            return {};
        const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return QStringLiteral("HTTP %1 %2").arg(code).arg(reason).trimmed();
    }
    if (reply.error() == QNetworkReply::NoError)
        return QStringLiteral("no answer from the server");
    return reply.errorString();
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
    if (const auto encoding = QStringConverter::encodingForHtml(bytes))
        return QStringDecoder(*encoding).decode(bytes);
    return QString::fromUtf8(bytes);
}

} // namespace kelmo::exchange
