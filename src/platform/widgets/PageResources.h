#pragma once

#include "platform/FoundFile.h"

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
// that printing lays out asks this document. A resource is found, by its address resolved against
// the base address, through the finder given, and read for what it holds, once for each page shown
// (Qt asks again at every layout and paint): a picture through an image reader that reads its
// header first and keeps to Qt's allocation limit, a style sheet whole up to kLargestStyleSheet, each
// never past the size its file was found with. A page shown anew starts with clear().
class AnsweringDocument : public QTextDocument {
public:
    // Finds the file an address names, through the program's checks; a refused FoundFile for an
    // address that names no file the program reads.
    using Finder = std::function<FoundFile(const QUrl &)>;

    // Without a finder nothing is read: every picture is the empty one.
    explicit AnsweringDocument(Finder finder, QObject *parent = nullptr);

    void clear() override;

    static constexpr qint64 kLargestStyleSheet = qint64(8) << 20;

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QVariant answerFor(int type, const QUrl &address) const;

    Finder m_finder;
    QHash<std::pair<int, QUrl>, QVariant> m_answers;
};

} // namespace kelmo::platform
