#include "exchange/PageReply.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>
#include <cstring>

namespace kelmo::exchange {

namespace {

// What the socket holds: a line of the answer's head, or of a chunk's size, longer than that is no
// answer of a server.
constexpr qint64 kSocketBytes = 64 * 1024;
// The whole head of an answer (its status and headers).
constexpr qsizetype kHeadBytes = 256 * 1024;
// As many redirects as Qt's network layer follows.
constexpr int kMostRedirects = 50;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The error Qt's network layer gives for an HTTP status that is no success.
QNetworkReply::NetworkError errorOfStatus(int status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

// The error Qt's network layer gives for a failure of its connection.
QNetworkReply::NetworkError errorOfSocket(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyConnectionRefusedError:
        return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError:
        return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyNotFoundError:
        return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return QNetworkReply::ProxyTimeoutError;
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

bool isSecure(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

} // namespace

PageReply::PageReply(const QUrl &url, qint64 readAhead, QObject *parent)
    : QNetworkReply(parent)
    , m_readAhead(std::max<qint64>(1, readAhead))
{
    setOperation(QNetworkAccessManager::GetOperation);
    setRequest(QNetworkRequest(url));
    setUrl(url);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // Started from the event loop, as Qt's reply tells of its start, so that whoever asked connects
    // to it first.
    QMetaObject::invokeMethod(
        this, [this, url] { start(url); }, Qt::QueuedConnection);
}

PageReply::~PageReply()
{
    dropSocket();
}

void PageReply::start(const QUrl &url)
{
    if (isFinished())
        return;
    dropSocket();
    // The headers of an answer that redirected are not this one's.
    for (const QByteArray &name : rawHeaderList())
        setRawHeader(name, QByteArray());
    setUrl(url);
    m_stage = Stage::Status;
    m_status = 0;
    m_headBytes = 0;
    m_left = -1;
    m_chunked = false;
    m_peerClosed = false;
    QAbstractSocket *socket = nullptr;
    if (isSecure(url))
        socket = new QSslSocket(this);
    else
        socket = new QTcpSocket(this);
    // Before the first byte: the socket takes from the connection no more than this, and only as it
    // is read here.
    socket->setReadBufferSize(kSocketBytes);
    m_socket = socket;
    connect(socket, &QAbstractSocket::readyRead, this, &PageReply::readSocket);
    connect(socket, &QAbstractSocket::errorOccurred, this, &PageReply::socketFailed);
    const quint16 port = quint16(url.port(isSecure(url) ? 443 : 80));
    if (auto *secure = qobject_cast<QSslSocket *>(socket)) {
        connect(secure, &QSslSocket::encrypted, this, &PageReply::sendRequest);
        secure->connectToHostEncrypted(url.host(), port);
    } else {
        connect(socket, &QAbstractSocket::connected, this, &PageReply::sendRequest);
        socket->connectToHost(url.host(), port);
    }
}

void PageReply::sendRequest()
{
    if (!m_socket)
        return;
    const QUrl address = url();
    QByteArray target = address.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (address.hasQuery())
        target += '?' + address.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = address.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int usualPort = isSecure(address) ? 443 : 80;
    if (address.port(usualPort) != usualPort)
        host += ':' + QByteArray::number(address.port());
    m_socket->write("GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nConnection: close\r\nAccept-Encoding: identity\r\nUser-Agent: Mozilla/5.0\r\n\r\n");
}

void PageReply::readSocket()
{
    const qsizetype before = m_body.size();
    while (!isFinished() && step()) { }
    if (isFinished())
        return;
    // The server closed the connection, and all it sent was taken: the end of a body that ends so, or
    // an answer cut short.
    if (m_peerClosed && m_socket && m_socket->bytesAvailable() == 0 && m_body.size() < m_readAhead) {
        if (m_stage == Stage::Body && m_left < 0) {
            m_stage = Stage::Done;
        } else if (m_stage != Stage::Done) {
            fail(RemoteHostClosedError, tr("Connection closed"));
            return;
        }
    }
    const QPointer<PageReply> alive(this);
    if (m_body.size() > before)
        Q_EMIT readyRead();
    // The reader may have let the reply go meanwhile.
    if (alive && !isFinished() && m_stage == Stage::Done)
        finish();
}

bool PageReply::step()
{
    QAbstractSocket *socket = m_socket;
    if (!socket)
        return false;
    switch (m_stage) {
    case Stage::Done:
        return false;
    case Stage::Body:
    case Stage::ChunkData: {
        qint64 count = std::min(socket->bytesAvailable(), m_readAhead - qint64(m_body.size()));
        if (m_left >= 0)
            count = std::min(count, m_left);
        if (count <= 0)
            return false;
        m_body += socket->read(count);
        if (m_left >= 0) {
            m_left -= count;
            if (m_left == 0)
                m_stage = m_chunked ? Stage::ChunkEnd : Stage::Done;
        }
        return true;
    }
    case Stage::Status:
    case Stage::Headers:
    case Stage::ChunkSize:
    case Stage::ChunkEnd:
    case Stage::Trailer:
        break;
    }
    if (!socket->canReadLine()) {
        // A line that fills what the socket holds will never end there.
        if (socket->bytesAvailable() >= kSocketBytes)
            fail(ProtocolFailure, tr("A line of the server's answer is too long"));
        return false;
    }
    const QByteArray line = socket->readLine().trimmed();
    m_headBytes += line.size();
    if (m_headBytes > kHeadBytes) {
        fail(ProtocolFailure, tr("The head of the server's answer is too long"));
        return false;
    }
    switch (m_stage) {
    case Stage::Status: {
        const QList<QByteArray> parts = line.split(' ');
        bool number = false;
        const int status = parts.value(1).toInt(&number);
        if (!line.startsWith("HTTP/1.") || !number || status < 100 || status > 999) {
            fail(ProtocolFailure, tr("The server's answer is not HTTP"));
            return false;
        }
        m_status = status;
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        setAttribute(QNetworkRequest::HttpReasonPhraseAttribute,
            QString::fromLatin1(line.mid(line.indexOf(' ', line.indexOf(' ') + 1) + 1)).trimmed());
        m_stage = Stage::Headers;
        return true;
    }
    case Stage::Headers: {
        if (line.isEmpty())
            return headersEnded();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return true;
        const QByteArray name = line.left(colon).trimmed();
        QByteArray value = line.mid(colon + 1).trimmed();
        if (const QByteArray earlier = rawHeader(name); !earlier.isEmpty())
            value = earlier + ", " + value;
        setRawHeader(name, value);
        return true;
    }
    case Stage::ChunkSize: {
        bool number = false;
        const qint64 size = line.split(';').constFirst().trimmed().toLongLong(&number, 16);
        if (!number || size < 0) {
            fail(ProtocolFailure, tr("A chunk of the server's answer has no size"));
            return false;
        }
        m_left = size;
        m_stage = size == 0 ? Stage::Trailer : Stage::ChunkData;
        return true;
    }
    case Stage::ChunkEnd:
        if (!line.isEmpty()) {
            fail(ProtocolFailure, tr("A chunk of the server's answer is longer than it said"));
            return false;
        }
        m_stage = Stage::ChunkSize;
        return true;
    case Stage::Trailer:
        if (line.isEmpty())
            m_stage = Stage::Done;
        return true;
    case Stage::Body:
    case Stage::ChunkData:
    case Stage::Done:
        break;
    }
    return false;
}

bool PageReply::headersEnded()
{
    // An answer before the answer.
    if (m_status < 200) {
        m_stage = Stage::Status;
        m_headBytes = 0;
        return true;
    }
    if (const QByteArray location = rawHeader("Location"); isRedirect(m_status) && !location.isEmpty()) {
        const QUrl target = url().resolved(QUrl::fromEncoded(location));
        const QString scheme = target.scheme().toLower();
        if (++m_redirects > kMostRedirects)
            fail(TooManyRedirectsError, tr("Too many redirects"));
        else if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            fail(ProtocolUnknownError, tr("Redirect to an unknown protocol"));
        else if (isSecure(url()) && !isSecure(target))
            fail(InsecureRedirectError, tr("Insecure redirect"));
        else {
            Q_EMIT redirected(target);
            start(target);
        }
        return false;
    }
    if (m_status >= 400)
        setError(errorOfStatus(m_status),
            tr("Error transferring %1 - server replied: %2")
                .arg(url().toDisplayString(), attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
    Q_EMIT metaDataChanged();
    bool sized = false;
    const qint64 length = rawHeader("Content-Length").toLongLong(&sized);
    if (m_status == 204 || m_status == 304) {
        m_stage = Stage::Done;
    } else if (rawHeader("Transfer-Encoding").toLower().contains("chunked")) {
        m_chunked = true;
        m_stage = Stage::ChunkSize;
    } else if (sized && length >= 0) {
        m_left = length;
        m_stage = length == 0 ? Stage::Done : Stage::Body;
    } else {
        m_left = -1;
        m_stage = Stage::Body;
    }
    return true;
}

void PageReply::socketFailed()
{
    if (!m_socket || isFinished())
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    if (error == QAbstractSocket::RemoteHostClosedError) {
        m_peerClosed = true;
        readSocket();
        return;
    }
    fail(errorOfSocket(error), m_socket->errorString());
}

qint64 PageReply::bytesAvailable() const
{
    return m_body.size() + QNetworkReply::bytesAvailable();
}

qint64 PageReply::readData(char *data, qint64 maxSize)
{
    const qint64 count = std::min<qint64>(maxSize, m_body.size());
    if (count <= 0)
        return isFinished() ? -1 : 0;
    const bool held = m_body.size() >= m_readAhead;
    std::memcpy(data, m_body.constData(), size_t(count));
    m_body.remove(0, count);
    // What the socket holds waited for this reading: it is taken once the reader is done.
    if (held && m_socket)
        QMetaObject::invokeMethod(this, &PageReply::readSocket, Qt::QueuedConnection);
    return count;
}

void PageReply::abort()
{
    if (isFinished())
        return;
    dropSocket();
    m_body.clear();
    QNetworkReply::close();
    fail(OperationCanceledError, tr("Operation canceled"));
}

void PageReply::fail(NetworkError error, const QString &text)
{
    if (isFinished())
        return;
    setError(error, text);
    m_stage = Stage::Done;
    dropSocket();
    setFinished(true);
    const QPointer<PageReply> alive(this);
    Q_EMIT errorOccurred(error);
    if (alive)
        Q_EMIT finished();
}

void PageReply::finish()
{
    m_stage = Stage::Done;
    dropSocket();
    setFinished(true);
    const QPointer<PageReply> alive(this);
    if (error() != NoError)
        Q_EMIT errorOccurred(error());
    if (alive)
        Q_EMIT readChannelFinished();
    if (alive)
        Q_EMIT finished();
}

void PageReply::dropSocket()
{
    if (QAbstractSocket *socket = m_socket) {
        m_socket.clear();
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace kelmo::exchange
