#pragma once

#include <QByteArray>
#include <QHash>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

namespace kelmo::platform {

// What a rich-text page is given for a resource it names, from the bytes the program read of it
// (nothing: refused, missing or unreadable). Never nothing: where a document answers nothing for a
// picture, or bytes that are no picture, Qt's picture handler opens the file itself by the name the
// page gives. A picture is the picture the bytes hold, or else a small empty one; a style sheet is
// the text of the bytes, or else none; any other kind of resource is empty.
QVariant resourceAnswer(int type, const std::optional<QByteArray> &bytes);

// The document of a page whose every resource (a picture, a style sheet) the program answers
// itself, so that Qt loads nothing by a name of its own, printing included: the copy of the page
// that printing lays out asks this document. A resource is read, by its address resolved against
// the base address, through the reader given, once for each page shown: Qt asks again at every
// layout and paint. A page shown anew starts with clear().
class AnsweringDocument : public QTextDocument {
public:
    // Reads the file an address names, through the program's checks; nothing when it refuses.
    using Reader = std::function<std::optional<QByteArray>(const QUrl &)>;

    // Without a reader nothing is read: every picture is the empty one.
    explicit AnsweringDocument(Reader reader, QObject *parent = nullptr);

    void clear() override;

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    Reader m_reader;
    QHash<QUrl, std::optional<QByteArray>> m_read;
    QHash<std::pair<int, QUrl>, QVariant> m_answers;
};

} // namespace kelmo::platform
