#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QTime>

class QNetworkAccessManager;
class QNetworkReply;

// The one request of the publication: a POST that carries one exported ZIP package to the
// catalogue server with the installation number, a time stamp and a password field with which the
// server checks the sending installation.
namespace kelmo::Funcions_Upload {

// Used unless the file's bytes hold it; then the request gets a random boundary.
inline constexpr char kBoundary[] = "---------------------------9807748010375";

// The time stamp the catalogue servers expect: "12" (the month of a bare time of day), then the
// seconds and the hour without leading zeros; the minutes never enter it. 14:35:07 gives "12714".
QString marcaHoraria(const QTime &time);

// The password field, agreed with the catalogue servers:
//   HMAC-SHA-256, keyed with the UTF-8 bytes of the publication key, over the ASCII text
//   "<identifier>:<timeStamp>" (both as plain decimal numbers); the first 8 bytes of the digest
//   read as an unsigned big-endian number, written in decimal.
// Empty when the identifier or the time stamp is not a whole number.
QString CalcularPassword(const QString &identifier, const QString &timeStamp, const QString &publishKey);

// The whole file; throws RuntimeError when it cannot be read or holds no byte.
QByteArray LlegirFitxerBinari(const QString &path);

struct Request {
    QNetworkRequest request;
    QByteArray body;
};

// The request: the catalogue address with the query item passCache=<time of day> added (a new
// address for each request, past any cache), a multipart body of the fields identifier, timeStamp
// and password, then the file as fileContent under its base name. Throws RuntimeError for an
// address that is not http or https, or a text the code page cannot carry.
Request construirPeticio(const QString &catalogue, const QString &filePath, const QByteArray &fileBytes,
    const QString &identifier, const QString &timeStamp, const QString &password, const QTime &now);

// Reads the file, computes the password and posts the request; the caller owns the reply and reads
// the server's answer from it. Throws RuntimeError before anything is sent when the address or the
// file is refused.
QNetworkReply *PublicarFitxer(QNetworkAccessManager &network, const QString &catalogue, const QString &filePath,
    const QString &identifier, const QString &timeStamp, const QString &publishKey);

} // namespace kelmo::Funcions_Upload
