#pragma once

#include "platform/FoundFile.h"

#include <QByteArray>
#include <QHash>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace kelmo::platform {

// What one page reads of the files it names, together. The bytes bound the memory the files take
// as read; the style sheets have a bound of their own within them, since Qt's parse of a style
// sheet costs some eighty times its size; the pixels bound what the pictures take decoded (four
// bytes each).
struct PageBudget {
    qint64 bytes = qint64(64) << 20;
    qint64 styleSheetBytes = qint64(1) << 20;
    qint64 pixels = 64'000'000;
};
constexpr PageBudget kPageBudget {};

// What a rich-text page is given for a resource it names, from the bytes the program read of it
// (nothing: refused, missing or unreadable). Never nothing: where a document answers nothing for a
// picture, or bytes that are no picture, Qt's picture handler opens the file itself by the name the
// page gives. A picture is the picture the bytes hold, or else a small empty one; a style sheet is
// the text of the bytes, or else none; any other kind of resource is empty.
QVariant resourceAnswer(int type, const std::optional<QByteArray> &bytes);

// The document of a page whose every resource (a picture, a style sheet) the program answers
// itself, so that Qt loads nothing by a name of its own, printing included: the copy of the page
// that printing lays out asks this document. A resource is found, by its address resolved against
// the base address, through the finder given, and read for what it holds, each file once for each
// page shown however many addresses name it (Qt asks again at every layout and paint): a picture
// through an image reader that reads its header first and keeps to Qt's allocation limit, a style
// sheet whole, each never past the size its file was found with. A page shown anew starts with
// clear().
//
// A page has one budget for all it reads (PageBudget): a file that would pass it is not read at all
// and answered as a refused one, and the page says which it left out.
class AnsweringDocument : public QTextDocument {
public:
    // What the page was answered, by the kind of resource and its address resolved.
    using Answers = QHash<std::pair<int, QUrl>, QVariant>;

    // Finds the file an address names, through the program's checks; a refused FoundFile for an
    // address that names no file the program reads.
    using Finder = std::function<FoundFile(const QUrl &)>;

    // Without a finder nothing is read: every picture is the empty one.
    explicit AnsweringDocument(Finder finder, QObject *parent = nullptr);

    void clear() override;

    // What the page named and did not get for passing its budget, since the last clear().
    int picturesLeftOut() const { return m_picturesLeftOut; }
    int styleSheetsLeftOut() const { return m_styleSheetsLeftOut; }
    // The bounds of the budget that left them out.
    struct BoundsMet {
        bool bytes = false;
        bool styleSheetBytes = false;
        bool pixels = false;
    };
    BoundsMet boundsMet() const { return m_boundsMet; }
    // Called once a resource is first left out of the page; the page may then be told of it.
    void setLeftOutHandler(std::function<void()> handler) { m_leftOutHandler = std::move(handler); }

    // Every answer given since the last clear(), so that a page prepared elsewhere can be shown with
    // what was read for it.
    const Answers &answers() const { return m_answers; }
    // Until the next clear(), answers the page from these alone (every other resource is refused,
    // nothing is read), and counts as left out what the page's preparation left out.
    void answerFrom(Answers answers, int picturesLeftOut, int styleSheetsLeftOut, BoundsMet boundsMet);
    // The processor time this thread spent reading and decoding what the page was answered, which a
    // window answered from what was handed back does not spend.
    std::chrono::nanoseconds readingTime() const { return m_readingTime; }

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QVariant answerFor(int type, const QUrl &address);
    QVariant styleSheetOf(const FoundFile &found);
    QVariant pictureOf(const FoundFile &found);
    void leaveOut(int &count);

    Finder m_finder;
    Answers m_answers;
    bool m_answersGiven = false;
    std::chrono::nanoseconds m_readingTime {0};
    // The answers by the file read, so that two addresses of one file read it once.
    QHash<std::pair<int, std::pair<quint64, quint64>>, QVariant> m_answersByFile;
    qint64 m_bytesRead = 0;
    qint64 m_styleSheetBytesRead = 0;
    qint64 m_pixelsDecoded = 0;
    int m_picturesLeftOut = 0;
    int m_styleSheetsLeftOut = 0;
    BoundsMet m_boundsMet;
    std::function<void()> m_leftOutHandler;
};

} // namespace kelmo::platform
