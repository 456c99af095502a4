/*
 * Queues form fields and file paths, turns them into parts and posts them, holding the caller in a
 * local event loop until the answer ends or passes its bound. Files are read when parts() runs,
 * not when they are queued, so Send and body see the contents of that moment. The queue is not
 * emptied by sending. GetFile needs no object and also serves Funcions_Upload.
 */
#include "exchange/MultiPartFormPost.h"

#include "core/MessageTexts.h"
#include "exchange/PreparedPage.h"
#include "platform/FoundFile.h"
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
    // The file is found once and read through what was found: the database the program has open
    // and its working files are never sent, nor a folder, a pipe or a device, nor a name holding a
    // NUL; another file put at the name meanwhile is not the one read.
    const platform::FoundFile found(fileName);
    if (const QString refusal = foundFileRefusal(found, fileName); !refusal.isEmpty())
        throw failure(refusal);
    platform::FileRefusal why = platform::FileRefusal::None;
    const std::optional<QByteArray> bytes = found.readAll(kLargestFile, &why);
    if (!bytes)
        throw failure(fileRefusalText(why, fileName));
    // An empty file counts as a successful read above, so it needs a refusal of its own.
    if (bytes->isEmpty())
        throw failure(messageText("fitxer.buit").arg(fileName));
    return *bytes;
}

QList<exchange::FormPart> MultiPartFormPost::parts() const
{
    QList<exchange::FormPart> result;
    // For a file, first is the local path and second the field name; for a field, first is the
    // name and second the value.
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
    // Unlike Send, this takes the boundary as given, without comparing it with the parts, and
    // accepts an empty queue.
    return exchange::multipartBody(parts(), boundary, QByteArrayLiteral("Content-Disposition"));
}

QString MultiPartFormPost::Send(const QString &url)
{
    if (Boundary.isEmpty())
        Boundary = QString::fromLatin1(kDefaultBoundary);
    if (m_pending.isEmpty())
        throw failure(QStringLiteral("Nothing is queued to send"));
    // The address is checked before parts() reads the files, so a refused one costs no reading.
    const QUrl address = exchange::webAddress(url);
    const QList<exchange::FormPart> formParts = parts();
    const QByteArray boundary = exchange::safeBoundary(formParts, exchange::ansiBytes(Boundary));
    const QByteArray content = exchange::multipartBody(formParts, boundary, QByteArrayLiteral("Content-Disposition"));

    QNetworkAccessManager network;
    QNetworkReply *reply = exchange::postOnce(network, exchange::formPostRequest(address, boundary), content);
    exchange::readAheadNoFurtherThan(reply, kPageBounds.replyBytes);
    QByteArray answer;
    bool tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        tooLarge = exchange::readToBound(*reply, answer, kPageBounds.replyBytes);
        if (tooLarge)
            loop.quit();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that finished before the connections were made will not signal it again, and the
    // loop would then never end.
    if (!reply->isFinished())
        loop.exec();
    // Takes what arrived after the last readyRead; an answer already past the bound is read no
    // further.
    if (!tooLarge)
        tooLarge = exchange::readToBound(*reply, answer, kPageBounds.replyBytes);
    // The verdict is what the server said before its answer passed the bound.
    const QString failed = exchange::replyFailure(*reply);
    // Both connections have the loop as their receiver, so this one call cuts them, and signals
    // from abort() no longer reach the lambda and the locals it refers to.
    reply->disconnect(&loop);
    if (tooLarge)
        reply->abort();
    const QString text = exchange::replyText(*reply, answer);
    reply->deleteLater();
    // Thrown only after the reply is scheduled for deletion, so that success and failure both
    // release it. Both texts go into one arg() call: an escape such as %2F in the address is then
    // not taken for the placeholder %2.
    if (!failed.isEmpty())
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, kSource,
            QStringLiteral("The post to '%1' failed: %2").arg(address.toDisplayString(), failed));
    return text;
}

} // namespace kelmo
