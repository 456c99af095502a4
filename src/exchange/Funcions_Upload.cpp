/*
 * Computes the password of an upload, then builds and posts the multipart request that carries it.
 * PublicarFitxer runs the steps in order: file bytes, password, request, post. It gives the same
 * time stamp text to the password and to the form field, so that the two agree. Nothing is kept
 * between calls.
 */
#include "exchange/Funcions_Upload.h"

#include "exchange/FormPost.h"
#include "exchange/MultiPartFormPost.h"

#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QtEndian>
#include <optional>

namespace kelmo::Funcions_Upload {

namespace {

// An empty text, a fraction or a number beyond 64 bits gives nullopt, which keeps a failed parse
// apart from a real 0.
std::optional<qlonglong> wholeNumber(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

QString marcaHoraria(const QTime &time)
{
    return QStringLiteral("12") + QString::number(time.second()) + QString::number(time.hour());
}

QString CalcularPassword(const QString &identifier, const QString &timeStamp, const QString &publishKey)
{
    const auto installation = wholeNumber(identifier);
    const auto stamp = wholeNumber(timeStamp);
    if (!installation || !stamp)
        return {};
    // The message is rebuilt from the parsed numbers, so outer blanks and leading zeros do not
    // count: " 007" and "7" give the same password.
    const QByteArray message = QByteArray::number(*installation) + ':' + QByteArray::number(*stamp);
    const QByteArray digest
        = QMessageAuthenticationCode::hash(message, publishKey.toUtf8(), QCryptographicHash::Sha256);
    // A SHA-256 digest has 32 bytes, so the first 8 are there to read; the unsigned type keeps a
    // high first bit from giving a minus sign.
    return QString::number(qFromBigEndian<quint64>(digest.constData()));
}

QByteArray LlegirFitxerBinari(const QString &path)
{
    return MultiPartFormPost::GetFile(path);
}

Request construirPeticio(const QString &catalogue, const QString &filePath, const QByteArray &fileBytes,
    const QString &identifier, const QString &timeStamp, const QString &password, const QTime &now)
{
    QUrl url = exchange::webAddress(catalogue);
    // setQuery replaces the whole query, so the new one starts from the address's own items: ?a=1
    // keeps a=1 and gains passCache.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("passCache"), now.toString(QStringLiteral("HH:mm:ss")));
    url.setQuery(query);

    const QList<exchange::FormPart> parts {
        exchange::FormPart::field(QStringLiteral("identifier"), exchange::ansiBytes(identifier)),
        exchange::FormPart::field(QStringLiteral("timeStamp"), exchange::ansiBytes(timeStamp)),
        exchange::FormPart::field(QStringLiteral("password"), exchange::ansiBytes(password)),
        exchange::FormPart::file(QStringLiteral("fileContent"), QFileInfo(filePath).fileName(), fileBytes),
    };
    // The request's header and the body must name the same boundary, so it is chosen once, when
    // all the parts are known.
    const QByteArray boundary = exchange::safeBoundary(parts, QByteArray(kBoundary));
    return {exchange::formPostRequest(url, boundary),
        exchange::multipartBody(parts, boundary, QByteArrayLiteral("content-disposition"))};
}

QNetworkReply *PublicarFitxer(QNetworkAccessManager &network, const QString &catalogue, const QString &filePath,
    const QString &identifier, const QString &timeStamp, const QString &publishKey)
{
    const QByteArray bytes = LlegirFitxerBinari(filePath);
    const Request request = construirPeticio(catalogue, filePath, bytes, identifier, timeStamp,
        CalcularPassword(identifier, timeStamp, publishKey), QTime::currentTime());
    return exchange::postOnce(network, request.request, request.body);
}

} // namespace kelmo::Funcions_Upload
