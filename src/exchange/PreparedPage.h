#pragma once

#include "platform/FoundFile.h"
#include "platform/widgets/PageResources.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class QIODevice;

namespace kelmo {

// A page from outside (a document shown through its stylesheet, a catalogue's page, a server's
// answer) costs what its shape makes it cost, not what its size does: a stylesheet's XPath or Qt's
// layout of nested tables can run for minutes without allocating, where no check inside them is
// ever reached. Such a page is therefore made in a process of its own, the program kelmo-page beside
// the program, started for each page with an address-space limit and a deadline of its own processor
// time and killed past either: it reads the document (and the stylesheet and the files they name, by the viewer's own
// rules), transforms or indents it, and lays it out once at the width the window shows it. It hands
// back the page, with every picture and style sheet it read for it, only when that layout finished in
// time; the window then lays out just that page, answered from what was handed back and reading no
// file itself. A page that did not pass is shown in part, as plain text within a bound of its own.
struct PageBounds {
    // The processor time of everything the preparation does, from its start to the page laid out:
    // reading, transforming or indenting, and the layout. The work's own time, so that a machine
    // busy with other work slows a page without ever bringing it nearer its bound.
    std::chrono::milliseconds deadline {5000};
    // The clock's bound, well above the processor's, for a preparation that waits instead of
    // working, or that a machine starves of processor time.
    std::chrono::milliseconds clockBackstop {30000};
    // Handing back a page that passed, within its bound of bytes, by the clock.
    std::chrono::milliseconds handingBack {10000};
    // The preparing process's address space (its memory, mapped libraries included).
    qint64 memoryBytes = qint64(1) << 30;
    // What is read of a server's page or answer; past it the reading stops.
    qint64 replyBytes = qint64(2) << 20;
    // What the preparation may hand back: the page's text and the pictures it shows decoded (the
    // page's 64 million pixels at four bytes each), with room for its style sheets.
    qint64 handedBackBytes = (qint64(256) + 32) << 20;
    // The part of a page that did not pass: read from its beginning, and shown as plain text of at
    // most so many characters, which lays out in a small part of a second.
    qint64 partBytes = qint64(64) << 10;
    qsizetype partCharacters = 64 * 1024;
};
constexpr PageBounds kPageBounds {};

struct PreparedPage {
    // Which bound a page met, if any; a page that met one is shown in part.
    enum class Bound {
        None,
        // The preparation's processor time.
        Deadline,
        // The clock's backstop.
        Clock,
        // The page passed but was not handed back in time.
        HandingBack,
        Memory,
        // A server's page or answer read to its bound, or more handed back than a page may be.
        Size,
        // The preparing program is missing or could not be run.
        Missing,
        // The preparing program ended without a page.
        Failed,
    };
    Bound bound = Bound::None;
    bool html = false;
    QString text;
    // The stylesheet whose transformation was stopped at the viewer's budget, when one was.
    QString stoppedStylesheet;
    quint8 stoppedBound = 0;
    platform::AnsweringDocument::Answers answers;
    int picturesLeftOut = 0;
    int styleSheetsLeftOut = 0;
    platform::AnsweringDocument::BoundsMet boundsMet;

    bool passed() const { return bound == Bound::None; }
};

// How the preparing program ends: 0 with the page handed back, or one of these without it.
constexpr int kPreparingOutOfMemory = 3;
constexpr int kPreparingNoPage = 4;

// The page as the preparing program hands it back, and as the window reads it: nothing when the
// bytes are not such a page whole.
bool writePreparedPage(QIODevice &out, const PreparedPage &page);
std::optional<PreparedPage> readPreparedPage(const QByteArray &bytes);

// A page laid out for print by the preparing program, sheet by sheet, and replayed by the window on
// the printer: a print costs what the page's layout costs, where it can be stopped, within the
// preparation's bounds and a bound of sheets and bytes of its own.
// The window holds the sheets and the preview a copy of each as it shows them.
struct PrintBounds {
    int sheets = 1000;
    qint64 bytes = qint64(64) << 20;
};
constexpr PrintBounds kPrintBounds {};

struct PrintedPages {
    // The bound the preparation met, if any; then there is no sheet.
    PreparedPage::Bound bound = PreparedPage::Bound::None;
    // The printable part of a sheet, in the pictures' units.
    QSizeF sheet;
    // Each sheet painted, in order, as a picture written to a data stream: the bytes a print holds
    // are those of its pictures.
    QList<QByteArray> sheets;
    // Whether the page made more sheets than a print holds, of which these are the first.
    bool cut = false;
};

// Lays the page out on sheets whose printable part has the size given in points, as a text document
// prints (margins of 2 cm, each sheet numbered at its foot), its resources answered from the page
// alone against the base address, and paints each sheet, up to the bounds of a print. No sheet for
// a page with nothing to print.
PrintedPages layOutForPrint(const PreparedPage &page, QSizeF sheetPoints, const QUrl &base);
// The same for a document given, whose margins and page size are set for print.
PrintedPages layOutForPrint(QTextDocument &document, QSizeF sheetPoints);
bool writePrintedPages(QIODevice &out, const PrintedPages &pages);
std::optional<PrintedPages> readPrintedPages(const QByteArray &bytes);

// A picture or style sheet a document's page names: a plain local file, by the bytes of its
// address, found once and then read through what was found, unless it is a file of the open
// database; nothing for any other address.
platform::FoundFile pageFileOf(const QUrl &address);

// The first part of a page as plain text: XML indented, as far as its first part reaches, within the
// bound of characters; anything else as it is.
QString partOfPage(const QByteArray &firstBytes);
// The line that says, in the interface language, which bound a page met and that its beginning is
// shown; empty for a page that met none.
// A page over its size is told with the size it passed: a server's page or answer that of the
// reading.
QString boundLine(PreparedPage::Bound bound, qint64 sizeBound = kPageBounds.replyBytes);

// Prepares one page at a time through the preparing program; a new page, stop() or the end of this
// object stops the one being prepared at once (its process killed). The window's events run
// meanwhile.
//
// A request is the program's arguments and what it reads first; its answer, read to the bound of
// what may be handed back, is taken by the request's own reader once the program ended.
class PagePreparer : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(PreparedPage)>;
    using Printed = std::function<void(PrintedPages)>;

    explicit PagePreparer(Done done, QObject *parent = nullptr, const PageBounds &bounds = kPageBounds);
    ~PagePreparer() override;

    // Another preparing program than the one beside the running program.
    void setProgram(const QString &path) { m_program = path; }

    // The document at the path, through its stylesheet or indented, laid out at the width.
    void prepareDocument(const QString &path, int width);
    // HTML from a server, every picture it names shown empty, laid out at the width.
    void prepareHtml(const QString &html, int width);
    // The page given laid out for print (layOutForPrint), told to `printed` in place of the page.
    void preparePrint(const PreparedPage &page, QSizeF sheetPoints, const QUrl &base, Printed printed);
    void stop();
    bool preparing() const;

    // Where the preparing program is: beside the running program.
    static QString programPath();

private:
    void start(const QStringList &arguments, const QByteArray &input);
    void finish(PreparedPage::Bound bound);
    // The page the program handed back, or the bound it met.
    void finishPage(PreparedPage::Bound bound);
    void finishPrint(PreparedPage::Bound bound);
    void readOutput();
    void watchWork();
    void watchMemory();

    Done m_done;
    PageBounds m_bounds;
    QString m_program;
    // Set while a print is prepared.
    Printed m_printed;
    QPointer<QProcess> m_process;
    QByteArray m_output;
    // The clock's backstop, then the deadline of handing the page back once it passed.
    QTimer m_deadline;
    bool m_handingBack = false;
    // When the preparation's processor time is next read.
    QTimer m_workWatch;
    QTimer m_memoryWatch;
    bool m_overHandedBack = false;
};

} // namespace kelmo
