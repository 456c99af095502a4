#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// What the publication request and the multipart poster share: the multipart/form-data body, the
// request that carries it, and how its answer is read.
namespace kelmo::exchange {

// One part of a form: a field (name and value) or a file (name, the file name the server sees and
// the file's bytes).
struct FormPart {
    bool isFile = false;
    QString name;
    QString fileName;
    QByteArray content;

    static FormPart field(const QString &name, const QByteArray &value) { return {false, name, {}, value}; }
    static FormPart file(const QString &name, const QString &fileName, const QByteArray &bytes)
    {
        return {true, name, fileName, bytes};
    }
};

// The text in the code page the catalogue servers read (Windows-1252), one byte per character.
// Throws RuntimeError 5 naming the text when a character has no byte there.
QByteArray ansiBytes(const QString &text);

// preferred, unless the boundary text occurs in a part (its bytes, name or file name): then a
// random boundary that occurs in none.
QByteArray safeBoundary(const QList<FormPart> &parts, const QByteArray &preferred);

// The body: each part "--B" CR LF, its header lines, an empty line and its bytes, parts separated
// by CR LF, then CR LF "--B--" CR LF. dispositionHeader is the header's name as the server
// expects it ("content-disposition" or "Content-Disposition"). A quote, CR or LF in a name or
// file name is written as %22, %0D, %0A, so it cannot end the parameter or the line.
QByteArray multipartBody(const QList<FormPart> &parts, const QByteArray &boundary, const QByteArray &dispositionHeader);

// An http or https address typed by a user; throws RuntimeError 5 for anything else.
QUrl webAddress(const QString &text);

// A POST of a multipart/form-data body with that boundary. https certificates are verified (Qt's
// default, never turned off); a transfer that stalls fails after transferTimeout(). A redirect is
// never followed: the body goes to the address given or nowhere, and the answer is the redirect.
QNetworkRequest formPostRequest(const QUrl &url, const QByteArray &boundary);

// Posts the body once: should the connection drop, the network layer cannot send the request
// again by itself (it would otherwise, unseen), and the reply fails instead. The caller owns the
// reply.
QNetworkReply *postOnce(QNetworkAccessManager &network, QNetworkRequest request, const QByteArray &body);

// How long a transfer may stall before it fails; a minute unless set otherwise (tests).
inline constexpr int kDefaultTransferTimeout = 60000;
int transferTimeout();
void setTransferTimeout(int milliseconds);

// Why the exchange failed, in the interface language: a redirect (naming where it pointed), a
// server that did not answer in time, a secure connection that could not be made, a connection
// closed before the answer, a server that could not be reached, an HTTP status ("HTTP 500
// Internal Server Error"). The empty text when the server answered with a 2xx status. The
// network layer's own words are for the log: replyDetail.
QString replyFailure(QNetworkReply &reply);
QString replyDetail(QNetworkReply &reply);

// Whether the user agreed to send packages unencrypted to the site (scheme, host and port) of an
// http address; the agreement is remembered per user. An https address needs none.
bool plainHttpAccepted(const QUrl &url);
void acceptPlainHttp(const QUrl &url);
// The site of an address, as it is shown and remembered: "http://host:port".
QString siteOf(const QUrl &url);

// The answer's bytes as text, in the charset its header or its HTML names, else UTF-8.
QString replyText(QNetworkReply &reply, const QByteArray &bytes);

// Has the network layer read from the server no further ahead of the reader than `bytes`, now and
// once the request has started: a request that carries a body starts only once the event loop runs,
// and a limit set on its reply before that would not reach the thread that reads the connection,
// which would then take in all that a fast server sends while the window is busy. For a post only:
// its answer is read only once its body is sent, which passes through the event loop after this limit
// (a GET has nothing to wait for, so that its limit may come late: a page is read by a PageReply).
void readAheadNoFurtherThan(QNetworkReply *reply, qint64 bytes);

// Takes what arrived of a reply into bytes, no further than bound; true when the reply passes it
// (the bytes then hold the bound's worth), and the reply is then to be abandoned at once.
bool readToBound(QNetworkReply &reply, QByteArray &bytes, qint64 bound);

} // namespace kelmo::exchange
