#pragma once

#include "page/PageCost.h"
#include "page/PreparedPageFormat.h"
#include "page/PrintedPages.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSizeF>
#include <QString>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace kelmo {

// The window's side of a page made apart (PreparedPageFormat.h): the preparing program started,
// watched and stopped, and what it hands back told in the interface language.

// The line that says, in the interface language, which bound a page met and that its beginning is
// shown; empty for a page that met none.
// A page over its size is told with the size it passed: a server's page or answer that of the
// reading.
QString boundLine(PreparedPage::Bound bound, qint64 sizeBound = kPageBounds.replyBytes);
// What a print that left out some of the page, or all of it, tells in the interface language: the
// bound its layout met, sheets handed back that no printer or page can be, no sheet at all, or the
// sheets past a print's bounds; empty when it prints the page whole.
QString printedLine(const PrintedPages &sheets);

// The form the view gives the page it shows, at the width and height it has now: the widths it lays a
// page out at, its document's defaults and the screen it paints first.
PageForm pageFormOf(const QTextEdit &view);
// The longest beginning of the part of a page that the view lays out and paints within what the
// window may pay for a part (PageBounds::partCost), measured here, in the window, first.
QString measuredPart(const QString &part, const QTextEdit &view);

// A view of a page from outside: what the user copies out of it is the page's text as the view shows
// it, without the zero-width spaces its long runs were broken by to be laid out (LongRuns.h). The
// marks past the most one character may carry were never shown and are not copied: the view's
// positions map to no place in the page's source, an HTML page's least of all, and a copy holds
// what the selection shows, as a print does.
class PageView : public QTextBrowser {
    Q_OBJECT

public:
    using QTextBrowser::QTextBrowser;

protected:
    QMimeData *createMimeDataFromSelection() const override;
};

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

    // The document at the path, through its stylesheet or indented, laid out in the view's form.
    void prepareDocument(const QString &path, const PageForm &form);
    // HTML from a server, every picture it names shown empty, laid out in the view's form.
    void prepareHtml(const QString &html, const PageForm &form);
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
    // The deadline of the preparation running, stretched once on a machine slowed down.
    std::chrono::milliseconds m_deadlineNow {0};
    // How much other programs slow the machine down, measured apart once the deadline is met: below
    // zero until it is known.
    std::shared_ptr<std::atomic<double>> m_slowdown;
    QTimer m_memoryWatch;
    bool m_overHandedBack = false;
};

} // namespace kelmo
