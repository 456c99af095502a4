#include "exchange/PageReply.h"

#include "core/MessageTexts.h"

#include <QLocale>
#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>
#include <cstring>
#include <sys/ioctl.h>

namespace kelmo::exchange {

namespace {

// What the socket holds: a line of the answer's head longer than that is no answer of a server.
constexpr qint64 kSocketBytes = 64 * 1024;
// The steps of reading (a line, a piece of a body) taken at one turn of the event loop.
constexpr int kStepsATurn = 1024;
// The head of the whole exchange: the status line and header lines of every answer, the interim
// answers and redirects among them, and the lines of the chunks' trailer, as Qt's own reader bounds
// the headers of an answer.
constexpr qint64 kHeadBytes = 256 * 1024;
// As many header fields in an answer as Qt's own reader takes.
constexpr int kMostHeaderFields = 100;
// A chunk's size line, its extensions included: a bound of its own, for each chunk, so that a
// lawful page of many small chunks is read whole.
constexpr qint64 kChunkLineBytes = 4 * 1024;
// As many redirects as Qt's network layer follows.
constexpr int kMostRedirects = 50;

PageTimes &timesOfPages()
{
    static PageTimes times = kPageTimes;
    return times;
}

QString secondsText(std::chrono::milliseconds time)
{
    return QLocale().toString(double(time.count()) / 1000.0);
}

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

PageTimes pageTimes()
{
    return timesOfPages();
}

void setPageTimes(PageTimes times)
{
    timesOfPages() = times;
}

PageReply::PageReply(const QUrl &url, qint64 readAhead, QObject *parent, PageTimes times)
    : QNetworkReply(parent)
    , m_readAhead(std::max<qint64>(1, readAhead))
    , m_times(times)
{
    setOperation(QNetworkAccessManager::GetOperation);
    setRequest(QNetworkRequest(url));
    setUrl(url);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_times.idle);
    connect(&m_idle, &QTimer::timeout, this, &PageReply::idleEnded);
    m_whole.setSingleShot(true);
    m_whole.setInterval(m_times.whole);
    connect(&m_whole, &QTimer::timeout, this,
        [this] { fail(TimeoutError, Fault::Overtime, tr("The page did not end in time")); });
    m_whole.start();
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
    m_fields = 0;
    m_headers.clear();
    m_named.clear();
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
    connect(socket, &QAbstractSocket::readyRead, this, &PageReply::socketReadable);
    connect(socket, &QAbstractSocket::errorOccurred, this, &PageReply::socketFailed);
    // The connection's setting up counts as a wait for the server.
    m_idle.start();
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

void PageReply::socketReadable()
{
    m_idle.start();
    readSocket();
}

void PageReply::readSocket()
{
    const qsizetype before = m_body.size();
    // So many steps at a turn of the event loop at most: a server that sends many small pieces (lines
    // of a head, chunks of a byte) as fast as they are read never holds the window, what is left
    // being taken at the next turn.
    for (int steps = 0; !isFinished() && step();) {
        if (++steps == kStepsATurn) {
            if (!m_stepsQueued) {
                m_stepsQueued = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        m_stepsQueued = false;
                        readSocket();
                    },
                    Qt::QueuedConnection);
            }
            break;
        }
    }
    if (isFinished())
        return;
    // The server closed the connection, and all it sent was taken: the end of a body that ends so, or
    // an answer cut short.
    if (m_peerClosed && m_socket && m_socket->bytesAvailable() == 0 && m_body.size() < m_readAhead) {
        if (m_stage == Stage::Body && m_left < 0) {
            m_stage = Stage::Done;
        } else if (m_stage != Stage::Done) {
            fail(RemoteHostClosedError, Fault::CutShort, tr("Connection closed"));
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
    if (!m_socket)
        return false;
    switch (m_stage) {
    case Stage::Status:
    case Stage::Headers:
        return readHead();
    case Stage::Body:
    case Stage::ChunkData:
        return readBody();
    case Stage::ChunkSize:
    case Stage::ChunkEnd:
    case Stage::Trailer:
        return readChunks();
    case Stage::Done:
        break;
    }
    return false;
}

PageReply::Line PageReply::takeLine(qint64 bound, QByteArray &line)
{
    QAbstractSocket &socket = *m_socket;
    if (!socket.canReadLine())
        // A line that fills what the socket holds will never end there.
        return socket.bytesAvailable() >= std::min(bound, kSocketBytes) ? Line::TooLong : Line::Waiting;
    // Read through one buffer kept for the reply's lines, so that a line costs its own bytes: the
    // socket's readLine() returning a byte array allocates the bound, or a piece of its buffer, for
    // every line.
    const qint64 most = std::min(bound, kSocketBytes);
    if (m_lineBuffer.size() < most + 1)
        m_lineBuffer.resize(most + 1);
    const qint64 count = socket.readLine(m_lineBuffer.data(), most + 1);
    line = QByteArray(m_lineBuffer.constData(), qsizetype(std::max<qint64>(count, 0)));
    return line.endsWith('\n') ? Line::Taken : Line::TooLong;
}

bool PageReply::takeHeadLine(QByteArray &line)
{
    const qint64 room = kHeadBytes - m_headBytes;
    switch (takeLine(std::min(room, kSocketBytes), line)) {
    case Line::Waiting:
        return false;
    case Line::TooLong:
        if (room <= kSocketBytes) {
            fail(ProtocolFailure, Fault::HeadTooLong, tr("The head of the server's answer is too long"));
        } else {
            m_lineBound = kSocketBytes;
            fail(ProtocolFailure, Fault::LineTooLong, tr("A line of the server's answer is too long"));
        }
        return false;
    case Line::Taken:
        break;
    }
    m_headBytes += line.size();
    line = line.trimmed();
    return true;
}

bool PageReply::readHead()
{
    QByteArray line;
    if (!takeHeadLine(line))
        return false;
    if (m_stage == Stage::Status) {
        const QList<QByteArray> parts = line.split(' ');
        bool number = false;
        const int status = parts.value(1).toInt(&number);
        if (!line.startsWith("HTTP/1.") || !number || status < 100 || status > 999) {
            fail(ProtocolFailure, Fault::NotHttp, tr("The server's answer is not HTTP"));
            return false;
        }
        m_status = status;
        m_fields = 0;
        // An interim answer is dropped whole.
        if (status >= 200) {
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
            setAttribute(QNetworkRequest::HttpReasonPhraseAttribute,
                QString::fromLatin1(line.mid(line.indexOf(' ', line.indexOf(' ') + 1) + 1)).trimmed());
        }
        m_stage = Stage::Headers;
        return true;
    }
    if (line.isEmpty())
        return headersEnded();
    if (++m_fields > kMostHeaderFields) {
        fail(ProtocolFailure, Fault::TooManyFields, tr("The server's answer has too many header fields"));
        return false;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || m_status < 200)
        return true;
    const QByteArray name = line.left(colon).trimmed();
    const QByteArray value = line.mid(colon + 1).trimmed();
    const QByteArray key = name.toLower();
    if (const auto named = m_named.constFind(key); named != m_named.cend()) {
        m_headers[*named].second += ", " + value;
    } else {
        m_named.insert(key, m_headers.size());
        m_headers.append({name, value});
    }
    return true;
}

bool PageReply::readBody()
{
    qint64 count = std::min(m_socket->bytesAvailable(), m_readAhead - qint64(m_body.size()));
    if (m_left >= 0)
        count = std::min(count, m_left);
    if (count <= 0)
        return false;
    m_body += m_socket->read(count);
    if (m_left >= 0) {
        m_left -= count;
        if (m_left == 0)
            m_stage = m_chunked ? Stage::ChunkEnd : Stage::Done;
    }
    return true;
}

bool PageReply::readChunks()
{
    QByteArray line;
    // The trailer is a head of its own, without end but for the head's bound.
    if (m_stage == Stage::Trailer) {
        if (!takeHeadLine(line))
            return false;
        if (line.isEmpty())
            m_stage = Stage::Done;
        return true;
    }
    switch (takeLine(kChunkLineBytes, line)) {
    case Line::Waiting:
        return false;
    case Line::TooLong:
        m_lineBound = kChunkLineBytes;
        fail(ProtocolFailure, Fault::LineTooLong, tr("A chunk's line of the server's answer is too long"));
        return false;
    case Line::Taken:
        break;
    }
    line = line.trimmed();
    if (m_stage == Stage::ChunkEnd) {
        if (!line.isEmpty()) {
            fail(ProtocolFailure, Fault::NotHttp, tr("A chunk of the server's answer is longer than it said"));
            return false;
        }
        m_stage = Stage::ChunkSize;
        return true;
    }
    bool number = false;
    const qsizetype extension = line.indexOf(';');
    const qint64 size = (extension < 0 ? line : line.left(extension)).trimmed().toLongLong(&number, 16);
    if (!number || size < 0) {
        fail(ProtocolFailure, Fault::NotHttp, tr("A chunk of the server's answer has no size"));
        return false;
    }
    m_left = size;
    m_stage = size == 0 ? Stage::Trailer : Stage::ChunkData;
    return true;
}

bool PageReply::headersEnded()
{
    // An answer before the answer: its head counts, and nothing else of it is kept.
    if (m_status < 200) {
        m_stage = Stage::Status;
        return true;
    }
    for (auto &[name, value] : m_headers)
        setRawHeader(name, value);
    m_headers.clear();
    m_named.clear();
    if (const QByteArray location = rawHeader("Location"); isRedirect(m_status) && !location.isEmpty()) {
        const QUrl target = url().resolved(QUrl::fromEncoded(location));
        const QString scheme = target.scheme().toLower();
        if (++m_redirects > kMostRedirects) {
            fail(TooManyRedirectsError, Fault::TooManyRedirects, tr("Too many redirects"));
        } else if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            m_refused = target;
            fail(ProtocolUnknownError, Fault::RedirectRefused, tr("Redirect to an unknown protocol"));
        } else if (isSecure(url()) && !isSecure(target)) {
            m_refused = target;
            fail(InsecureRedirectError, Fault::RedirectRefused, tr("Insecure redirect"));
        } else {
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

void PageReply::idleEnded()
{
    // What the server sent and this reply has not taken, while its reader holds what it may or its
    // thread was kept from its events, waits on this side: the server is not the one that waits.
    int arrived = 0;
    if (m_socket && ::ioctl(int(m_socket->socketDescriptor()), FIONREAD, &arrived) == 0 && arrived > 0) {
        m_idle.start();
        return;
    }
    fail(TimeoutError, Fault::Silent, tr("The server sent nothing in time"));
}

QString PageReply::faultText() const
{
    switch (m_fault) {
    case Fault::None:
        return {};
    case Fault::HeadTooLong:
        return messageText("pagina.capMassaLlarg").arg(kHeadBytes / 1024);
    case Fault::TooManyFields:
        return messageText("pagina.massaCamps").arg(kMostHeaderFields);
    case Fault::LineTooLong:
        return messageText("pagina.liniaMassaLlarga").arg(m_lineBound / 1024);
    case Fault::NotHttp:
        return messageText("pagina.noHttp");
    case Fault::CutShort:
        return messageText("pagina.tallada");
    case Fault::Silent:
        return messageText("pagina.senseResposta").arg(secondsText(m_times.idle));
    case Fault::Overtime:
        return messageText("pagina.massaLenta").arg(secondsText(m_times.whole));
    case Fault::TooManyRedirects:
        return messageText("pagina.massaRedireccions").arg(kMostRedirects);
    case Fault::RedirectRefused:
        return messageText("pagina.redireccioRefusada").arg(m_refused.toDisplayString());
    }
    return {};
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
    fail(errorOfSocket(error), Fault::None, m_socket->errorString());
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
    fail(OperationCanceledError, Fault::None, tr("Operation canceled"));
}

void PageReply::fail(NetworkError error, Fault fault, const QString &text)
{
    if (isFinished())
        return;
    m_fault = fault;
    setError(error, text);
    m_stage = Stage::Done;
    m_whole.stop();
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
    m_whole.stop();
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
    m_idle.stop();
    if (QAbstractSocket *socket = m_socket) {
        m_socket.clear();
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace kelmo::exchange
