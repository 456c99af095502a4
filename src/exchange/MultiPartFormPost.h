#pragma once

#include "exchange/FormPost.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kelmo {

// Builds a multipart/form-data POST from fields and files queued in order, sends it and waits for
// the server's answer. Names and values may hold any text the code page can carry; a file part
// carries the file's base name, not the local folders. Every failure throws RuntimeError: an empty
// queue, a file that cannot be read or is empty, a character the code page lacks, an address that
// is not http or https, a network failure or an answer outside 2xx (with the status and reason).
//
//   MultiPartFormPost post;
//   post.AddField("identifier", "17");
//   post.AddFile("/tmp/42.zip", "fileContent");
//   const QString answer = post.Send("https://catalogue.example/upload");
class MultiPartFormPost {
public:
    static constexpr const char *kDefaultBoundary = "Kelmo-MultipartFormPost";

    // The boundary; empty means the default, which Send writes here. A boundary found in a part's
    // bytes is replaced by a random one for that request only.
    QString Boundary;

    // fieldName must not be empty.
    void AddFile(const QString &localPath, const QString &fieldName);
    void AddField(const QString &fieldName, const QString &fieldValue);

    // Sends the queued parts, first to last, and answers the server's answer as text, read no
    // further than a page's bound (kPageBounds.replyBytes): an answer past it is abandoned there and
    // its beginning answered. Each call sends the whole queue again.
    QString Send(const QString &url);

    // The whole file, as large as the system said when it was found; throws RuntimeError when it
    // cannot be read, holds no byte, is larger than kLargestFile or gives no size. The request
    // holds it whole, and its body a copy.
    static QByteArray GetFile(const QString &fileName);
    static constexpr qint64 kLargestFile = qint64(256) << 20;

    // The body Send posts with that boundary (the request's boundary may differ; see Boundary).
    QByteArray body(const QByteArray &boundary) const;

private:
    struct Queued {
        bool isFile;
        QString first;
        QString second;
    };

    QList<exchange::FormPart> parts() const;

    QList<Queued> m_pending;
};

} // namespace kelmo
