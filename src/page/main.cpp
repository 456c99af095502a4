// kelmo-page: prepares one page for a window of the program, which started it with a bound on its
// memory and kills it past its deadline (PreparedPageFormat.h).
//
//   kelmo-page document PATH         the document through its stylesheet, or indented
//   kelmo-page html                  the HTML given
//   kelmo-page print WIDTH HEIGHT BASE  the page given laid out for print (PrintJob.h)
//
// The standard input gives, as a QDataStream, the files the program holds for its databases (which
// are refused here as there), the HTML, empty for a document, and the form of the window's view
// (PageCost.h).
//
// The page is laid out and painted as the window's view will; when that finishes within what a page
// may cost, the page and every resource it was answered are written to the standard output and
// the program ends with 0. Past that it ends with kPreparingTooCostly, out of memory with
// kPreparingOutOfMemory, writing nothing.

#include "PrintJob.h"
#include "page/LongRuns.h"
#include "page/PageCost.h"
#include "page/PageResources.h"
#include "page/PreparedPageFormat.h"
#include "page/XmlViewerPage.h"
#include "platform/HeldFiles.h"
#include "platform/StandardInput.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <libxml/xmlmemory.h>
#include <new>
#include <unistd.h>

using namespace kelmo;

namespace {

// The libraries' allocations, watched: one they could not have ends the preparation as out of
// memory, since the libraries would otherwise go on with a page made of what they still had.
bool g_outOfMemory = false;
xmlMallocFunc g_malloc = nullptr;
xmlReallocFunc g_realloc = nullptr;

void *watchedMalloc(size_t size)
{
    void *block = g_malloc(size);
    if (!block)
        g_outOfMemory = true;
    return block;
}

void *watchedRealloc(void *block, size_t size)
{
    void *moved = g_realloc(block, size);
    if (!moved && size > 0)
        g_outOfMemory = true;
    return moved;
}

char *watchedStrdup(const char *text)
{
    const size_t size = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(watchedMalloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

void watchLibraryMemory()
{
    xmlFreeFunc freeBlock = nullptr;
    xmlMallocFunc mallocAtomic = nullptr;
    xmlStrdupFunc strdup = nullptr;
    xmlGcMemGet(&freeBlock, &g_malloc, &mallocAtomic, &g_realloc, &strdup);
    xmlGcMemSetup(freeBlock, watchedMalloc, watchedMalloc, watchedRealloc, watchedStrdup);
}

[[noreturn]] void outOfMemory()
{
    std::_Exit(kPreparingOutOfMemory);
}

[[noreturn]] void ended()
{
    try {
        if (const std::exception_ptr thrown = std::current_exception())
            std::rethrow_exception(thrown);
    } catch (const std::bad_alloc &) {
        outOfMemory();
    } catch (...) {
    }
    std::_Exit(kPreparingNoPage);
}

// Asks the document for every picture it shows: Qt asks for one whose size the page gives only when
// it is painted, and for a background only then too.
void askForEveryPicture(QTextDocument &document)
{
    for (const QTextFormat &format : document.allFormats()) {
        if (format.isImageFormat())
            document.resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
        if (format.hasProperty(QTextFormat::BackgroundImageUrl))
            document.resource(
                QTextDocument::ImageResource, QUrl(format.stringProperty(QTextFormat::BackgroundImageUrl)));
    }
}

// Whether the document's layout reached its end: Qt lays a page out in steps, in the order of its
// text, and the last block is the last laid out.
bool laidOutWhole(const QTextDocument &document)
{
    const QTextLayout *last = document.lastBlock().layout();
    return last && last->lineCount() > 0;
}

// Lays the page out in a view as the window's (the same widget, in the form the window's view has)
// and measures what that holds the window at a time: the view's event loop turned as the window's,
// setting the page (which lays out what the view shows) in one turn, the rest laid out by the
// view's own steps in later ones, again a scroll bar narrower when the page is taller than the view,
// each turn painting what it changed of the screen as the window's do, and once every picture was
// asked for, the first screen painted again. The measure is the costliest turn, what the page reads
// not counted, since the window is answered from what is handed back; with it, what all the turns
// cost. Past what a page may hold the window (PageBounds::measuredCost, as a busy machine stretches
// it: costsMoreThan), the program ends.
struct WindowCost {
    std::chrono::microseconds costliestTurn {0};
    std::chrono::microseconds allTurns {0};
};
WindowCost layOutAsTheWindow(
    platform::AnsweringDocument &document, const PageForm &form, bool html, const QString &text)
{
    QTextBrowser view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.setFrameShape(QFrame::NoFrame);
    view.setFont(form.font);
    view.setDocument(&document);
    applyPageForm(document, form);
    QSize size = form.screen;
    if (form.narrower > 0) {
        size.setWidth(form.width);
    } else {
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.setLineWrapMode(QTextEdit::FixedPixelWidth);
        view.setLineWrapColumnOrWidth(form.width);
        size.setWidth(form.width + view.verticalScrollBar()->sizeHint().width());
    }
    view.resize(size);
    view.show();
    QCoreApplication::processEvents();
    std::chrono::nanoseconds costliest {0};
    std::chrono::nanoseconds all {0};
    const auto bound = asThisBuildPays(kPageBounds.measuredCost);
    const auto turn = [&](auto &&work) {
        const auto read = document.readingTime();
        const auto start = threadProcessorTime();
        work();
        const auto spent = threadProcessorTime() - start - (document.readingTime() - read);
        costliest = std::max(costliest, spent);
        all += spent;
        if (costsMoreThan(spent, bound))
            std::_Exit(kPreparingTooCostly);
    };
    turn([&] {
        if (html)
            view.setHtml(text);
        else
            view.setPlainText(text);
    });
    // Turned until the page was laid out to its end and stayed so once what it posted was handled:
    // the scroll bar that appears lays it out again, narrower. The view's steps wake the loop, and
    // the tick does when nothing else would.
    QTimer tick;
    tick.start(10);
    for (int settled = 0; settled < 2;) {
        const bool whole = laidOutWhole(document);
        turn([whole] {
            QCoreApplication::processEvents(whole ? QEventLoop::AllEvents : QEventLoop::WaitForMoreEvents);
        });
        settled = whole && laidOutWhole(document) ? settled + 1 : 0;
    }
    tick.stop();
    // The view painted what it showed in those turns; painted again as the window paints it on any
    // expose, every picture now asked for.
    askForEveryPicture(document);
    turn([&] {
        QImage screen(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        view.viewport()->render(&screen);
    });
    return WindowCost {std::chrono::duration_cast<std::chrono::microseconds>(costliest),
        std::chrono::duration_cast<std::chrono::microseconds>(all)};
}

PreparedPage documentPage(const QString &path, const PageForm &form)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    PreparedPage prepared;
    XmlViewerPage page;
    try {
        page = XmlViewerPage::prepare(absolute);
    } catch (const std::bad_alloc &) {
        outOfMemory();
    } catch (const XmlViewerPage::Refused &) {
        // Refused as it was found since the window checked it: the window tells it in its words.
        std::_Exit(kPreparingNoPage);
    } catch (const std::exception &e) {
        // A file that is not well-formed shows the parser's reason, as a browser would.
        page.text = QString::fromUtf8(e.what());
    }
    if (g_outOfMemory)
        outOfMemory();
    // Laid out here, and in the window, with its long runs broken.
    page.text = breakLongRuns(page.text, page.html ? PageText::Html : PageText::Plain);
    platform::AnsweringDocument document(pageFileOf);
    document.setBaseUrl(QUrl::fromLocalFile(absolute));
    const WindowCost cost = layOutAsTheWindow(document, form, page.html, page.text);
    prepared.windowCost = cost.costliestTurn;
    prepared.layoutCost = cost.allTurns;
    prepared.html = page.html;
    prepared.text = page.text;
    prepared.stoppedStylesheet = page.stoppedStylesheet;
    prepared.stoppedBound = page.stoppedBound;
    prepared.answers = document.answers();
    prepared.picturesLeftOut = document.picturesLeftOut();
    prepared.styleSheetsLeftOut = document.styleSheetsLeftOut();
    prepared.boundsMet = document.boundsMet();
    return prepared;
}

struct Given {
    QString html;
    PageForm form;
};

// What the program gives, read no further than the HTML's bound allows; the held files taken.
Given readGiven()
{
    const qint64 bound = 4 * kPageBounds.replyBytes + (qint64(1) << 20);
    const QByteArray bytes = platform::readStandardInput(bound);
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    QByteArray held;
    Given given;
    in >> held >> given.html >> given.form;
    if (in.status() != QDataStream::Ok || given.form.width <= 0)
        std::_Exit(kPreparingNoPage);
    platform::holdDescribedFiles(held);
    return given;
}

PreparedPage htmlPage(const QString &html, const PageForm &form)
{
    PreparedPage prepared;
    prepared.html = true;
    prepared.text = breakLongRuns(html, PageText::Html);
    platform::AnsweringDocument document(nullptr);
    const WindowCost cost = layOutAsTheWindow(document, form, true, prepared.text);
    prepared.windowCost = cost.costliestTurn;
    prepared.layoutCost = cost.allTurns;
    return prepared;
}

} // namespace

int main(int argc, char **argv)
{
    std::set_new_handler(outOfMemory);
    std::set_terminate(ended);
    watchLibraryMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString what = arguments.value(1);
    if (what == QLatin1String("print"))
        std::_Exit(printJob(arguments));
    if (!(what == QLatin1String("html") || (what == QLatin1String("document") && arguments.size() == 3)))
        return kPreparingNoPage;
    const Given given = readGiven();
    const PreparedPage page = what == QLatin1String("html") ? htmlPage(given.html, given.form)
                                                            : documentPage(arguments.value(2), given.form);
    if (g_outOfMemory)
        outOfMemory();
    QFile output;
    // Written as it is made, so that the program sees at once that the page passed.
    const bool written = output.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered)
        && writePreparedPage(output, page) && output.flush();
    // Ended at once, with nothing torn down: what the process holds goes with it, and a leak check
    // that a sanitized build runs at exit would only turn a page handed back into an error.
    std::_Exit(written ? 0 : kPreparingNoPage);
}
