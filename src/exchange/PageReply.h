#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <utility>

class QAbstractSocket;

namespace kelmo::exchange {

// How long a page may take: no byte from the server for `idle` (the connection's setting up
// included), or no end within `whole` from the request (its redirects included), lets it go.
struct PageTimes {
    std::chrono::milliseconds idle;
    std::chrono::milliseconds whole;
};
// A server that sends nothing for half a minute is taken to be gone; a page takes no longer than
// the upload's answer may stall.
inline constexpr PageTimes kPageTimes {std::chrono::seconds(30), std::chrono::seconds(60)};
// The times of the pages asked for from now on; kPageTimes unless set otherwise (tests).
PageTimes pageTimes();
void setPageTimes(PageTimes times);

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
//
// The head of the exchange (every status line and header line, of interim answers, of redirects and
// of the chunks' trailer) costs in proportion to its bytes, within one bound over the whole exchange,
// and an answer holds at most as many header fields as Qt's own reader takes: the headers of an
// interim answer are dropped, and those of the answer are set on the reply once its head ended. A
// chunk's size line has a bound of its own. Past its times (`times`) the page fails with
// TimeoutError.
class PageReply : public QNetworkReply {
    Q_OBJECT

public:
    // Why the page did not arrive whole, when the reason is the reply's own rather than Qt's kind of
    // error (a connection refused, a certificate, a status that is no success).
    enum class Fault {
        None,
        HeadTooLong,
        TooManyFields,
        LineTooLong,
        NotHttp,
        CutShort,
        Silent,
        Overtime,
        TooManyRedirects,
        RedirectRefused,
    };

    PageReply(const QUrl &url, qint64 readAhead, QObject *parent = nullptr, PageTimes times = pageTimes());
    ~PageReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

    Fault fault() const { return m_fault; }
    // The fault in the interface language, naming its cause; empty for none.
    QString faultText() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    enum class Stage { Status, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };
    enum class Line { Taken, Waiting, TooLong };

    void start(const QUrl &url);
    void sendRequest();
    void socketReadable();
    void readSocket();
    // One step of what arrived, by what it reads; false when it waits for more, or for the reader.
    bool step();
    bool readHead();
    bool readBody();
    bool readChunks();
    // The next line of what arrived, no longer than `bound` bytes with its end.
    Line takeLine(qint64 bound, QByteArray &line);
    // The next line of the head, counted against the head's bound; false while it has not all arrived,
    // or when the reply failed.
    bool takeHeadLine(QByteArray &line);
    bool headersEnded();
    void idleEnded();
    void socketFailed();
    void fail(NetworkError error, Fault fault, const QString &text);
    void finish();
    void dropSocket();

    qint64 m_readAhead;
    PageTimes m_times;
    QPointer<QAbstractSocket> m_socket;
    Stage m_stage = Stage::Status;
    int m_status = 0;
    // The bytes of the head over the whole exchange.
    qint64 m_headBytes = 0;
    // The header fields of the answer being read, and those gathered (none of an interim answer),
    // each name once, its values joined, by its name in lower case.
    int m_fields = 0;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    QHash<QByteArray, qsizetype> m_named;
    // What is left of the body (-1: until the server closes) or of the chunk.
    qint64 m_left = -1;
    bool m_chunked = false;
    bool m_peerClosed = false;
    int m_redirects = 0;
    // What arrived of the body and the reader has not taken.
    QByteArray m_body;
    // What a line of the head or of a chunk's size is read into.
    QByteArray m_lineBuffer;
    // Whether the steps left at a turn's end are queued for the next.
    bool m_stepsQueued = false;
    QTimer m_idle;
    QTimer m_whole;
    Fault m_fault = Fault::None;
    // The bound of the line that passed it, or where the redirect refused pointed.
    qint64 m_lineBound = 0;
    QUrl m_refused;
};

} // namespace kelmo::exchange
