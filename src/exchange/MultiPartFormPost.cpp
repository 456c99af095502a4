#include "exchange/MultiPartFormPost.h"

#include "core/MessageTexts.h"
#include "platform/RuntimeError.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace kelmo {

using platform::RuntimeError;

namespace {

const QString kSource = QStringLiteral("Kelmo.MultiPartFormPost");

RuntimeError failure(const QString &description)
{
    return RuntimeError(platform::ErrorNumber::InvalidArgument, kSource, description);
}

} // namespace

void MultiPartFormPost::AddFile(const QString &localPath, const QString &fieldName)
{
    if (fieldName.isEmpty())
        throw failure(QStringLiteral("A file part needs a field name"));
    m_pending.append({true, localPath, fieldName});
}

void MultiPartFormPost::AddField(const QString &fieldName, const QString &fieldValue)
{
    m_pending.append({false, fieldName, fieldValue});
}

QByteArray MultiPartFormPost::GetFile(const QString &fileName)
{
    // The database the program has open and its working files are never sent, nor a name holding
    // a NUL, which would be looked at whole and opened as the part before it.
    if (const QString refusal = openDatabaseFileRefusal(fileName); !refusal.isEmpty())
        throw failure(refusal);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("The file '%1' cannot be read: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw failure(QStringLiteral("The file '%1' cannot be read: %2").arg(fileName, file.errorString()));
    if (bytes.isEmpty())
        throw failure(QStringLiteral("The file '%1' is empty").arg(fileName));
    return bytes;
}

QList<exchange::FormPart> MultiPartFormPost::parts() const
{
    QList<exchange::FormPart> result;
    for (const Queued &queued : m_pending) {
        if (queued.isFile)
            result.append(
                exchange::FormPart::file(queued.second, QFileInfo(queued.first).fileName(), GetFile(queued.first)));
        else
            result.append(exchange::FormPart::field(queued.first, exchange::ansiBytes(queued.second)));
    }
    return result;
}

QByteArray MultiPartFormPost::body(const QByteArray &boundary) const
{
    return exchange::multipartBody(parts(), boundary, QByteArrayLiteral("Content-Disposition"));
}

QString MultiPartFormPost::Send(const QString &url)
{
    if (Boundary.isEmpty())
        Boundary = QString::fromLatin1(kDefaultBoundary);
    if (m_pending.isEmpty())
        throw failure(QStringLiteral("Nothing is queued to send"));
    const QUrl address = exchange::webAddress(url);
    const QList<exchange::FormPart> formParts = parts();
    const QByteArray boundary = exchange::safeBoundary(formParts, exchange::ansiBytes(Boundary));
    const QByteArray content = exchange::multipartBody(formParts, boundary, QByteArrayLiteral("Content-Disposition"));

    QNetworkAccessManager network;
    QNetworkReply *reply = exchange::postOnce(network, exchange::formPostRequest(address, boundary), content);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray answer = reply->readAll();
    const QString failed = exchange::replyFailure(*reply);
    const QString text = exchange::replyText(*reply, answer);
    reply->deleteLater();
    if (!failed.isEmpty())
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, kSource,
            QStringLiteral("The post to '%1' failed: %2").arg(address.toDisplayString(), failed));
    return text;
}

} // namespace kelmo
