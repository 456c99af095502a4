#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

class QAbstractSocket;

namespace kelmo::exchange {

// A page asked for with GET and read in the thread that asked for it, from a socket of its own whose
// buffer holds 64 KB: nothing reads from the server but this reply, and it reads no further ahead of
// its reader than `readAhead` bytes, from the first byte on, however long the thread is kept from its
// events; abort() closes the connection at once. Qt's network layer reads in a thread of its own, to
// which a limit on what it reads ahead travels only once the request has started there, so that a
// thread set aside meanwhile let it read on without bound.
//
// It answers as Qt's reply does: the status and reason as attributes, the headers, the errors of the
// connection and of the status, the body as it came (without a content coding, which it does not
// ask for), and the redirects followed as Qt follows them by default (at most 50, never from https to
// http), the reply's url then being the last one. It starts once the event loop runs.
class PageReply : public QNetworkReply {
    Q_OBJECT

public:
    PageReply(const QUrl &url, qint64 readAhead, QObject *parent = nullptr);
    ~PageReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    enum class Stage { Status, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };

    void start(const QUrl &url);
    void sendRequest();
    void readSocket();
    // One step of what arrived; false when it waits for more, or for the reader.
    bool step();
    bool headersEnded();
    void socketFailed();
    void fail(NetworkError error, const QString &text);
    void finish();
    void dropSocket();

    qint64 m_readAhead;
    QPointer<QAbstractSocket> m_socket;
    Stage m_stage = Stage::Status;
    int m_status = 0;
    qsizetype m_headBytes = 0;
    // What is left of the body (-1: until the server closes) or of the chunk.
    qint64 m_left = -1;
    bool m_chunked = false;
    bool m_peerClosed = false;
    int m_redirects = 0;
    // What arrived of the body and the reader has not taken.
    QByteArray m_body;
};

} // namespace kelmo::exchange
