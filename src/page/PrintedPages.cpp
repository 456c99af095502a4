#include "PrintedPages.h"

#include "page/PageResources.h"

#include <QAbstractTextDocumentLayout>
#include <QDataStream>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPainter>
#include <QPicture>
#include <QTextFrame>

// A page laid out on the sheets of a print, each sheet a recorded picture, and the sheets as they
// are handed back: built into the preparing program, which lays out a large page's print, and into
// the viewer, which lays out a quick one and replays the sheets on the printer.

namespace kelmo {

namespace {

constexpr quint32 kPrintMagic = 0x4b505032; // "KPP2"

// The sheet's number at its foot, right-aligned to the text, as a text document prints it.
void numberSheet(QPainter &painter, const QTextDocument &document, const QRectF &sheet, QSizeF margins, int number)
{
    painter.setClipping(false);
    painter.setFont(document.defaultFont());
    const QFontMetricsF metrics(document.defaultFont(), painter.device());
    const QString text = QString::number(number);
    painter.drawText(
        QPointF(sheet.right() - margins.width() - metrics.horizontalAdvance(text),
            sheet.bottom() - margins.height() + metrics.ascent() + 5 * painter.device()->logicalDpiY() / 72.0),
        text);
}

// What of the sheets' header no printer or page can be: their resolution, or else the size of their
// printable part, which is in dots at that resolution.
PrintedPages::Unfit unfitSheets(QSizeF sheet, qint32 resolution)
{
    if (resolution < kPrintBounds.lowestResolution || resolution > kPrintBounds.highestResolution)
        return PrintedPages::Unfit::Resolution;
    for (const qreal side : {sheet.width(), sheet.height()}) {
        const qreal inches = side / resolution;
        // Written so that a side that is not a number fails it too.
        if (!(inches >= kPrintBounds.shortestSide && inches <= kPrintBounds.longestSide))
            return PrintedPages::Unfit::Size;
    }
    return PrintedPages::Unfit::None;
}

} // namespace

PrintedPages layOutForPrint(const PreparedPage &page, QSizeF sheetPoints, const QUrl &base)
{
    platform::AnsweringDocument document(nullptr);
    document.setBaseUrl(base);
    document.answerFrom(page.answers, page.picturesLeftOut, page.styleSheetsLeftOut, page.boundsMet);
    if (page.html)
        document.setHtml(page.text);
    else
        document.setPlainText(page.text);
    return layOutForPrint(document, sheetPoints);
}

PrintedPages layOutForPrint(QTextDocument &document, QSizeF sheetPoints)
{
    PrintedPages printed;
    // Laid out in the units of the pictures it is painted on, which the window scales to the printer.
    const QPicture units;
    printed.resolution = units.logicalDpiY();
    printed.sheet
        = QSizeF(sheetPoints.width() * units.logicalDpiX() / 72.0, sheetPoints.height() * units.logicalDpiY() / 72.0);
    const QSizeF margins(2 / 2.54 * units.logicalDpiX(), 2 / 2.54 * units.logicalDpiY());
    if (document.isEmpty() || printed.sheet.isEmpty())
        return printed;
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setLeftMargin(margins.width());
    frame.setRightMargin(margins.width());
    frame.setTopMargin(margins.height());
    frame.setBottomMargin(margins.height());
    document.rootFrame()->setFrameFormat(frame);
    document.setPageSize(printed.sheet);
    const int count = document.pageCount(); // laid out whole
    qint64 bytes = 0;
    for (int index = 0; index < count; ++index) {
        if (index == kPrintBounds.sheets) {
            printed.cut = true;
            break;
        }
        QPicture sheet;
        {
            QPainter painter(&sheet);
            const QRectF view(QPointF(0, index * printed.sheet.height()), printed.sheet);
            painter.translate(0, -view.top());
            painter.setClipRect(view);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = view;
            // Black on the paper, whatever the desktop's colours.
            context.palette.setColor(QPalette::Text, Qt::black);
            document.documentLayout()->draw(&painter, context);
            numberSheet(painter, document, view, margins, index + 1);
        }
        QByteArray written;
        QDataStream out(&written, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << sheet;
        bytes += written.size();
        if (bytes > kPrintBounds.bytes) {
            printed.cut = true;
            break;
        }
        printed.sheets.append(written);
    }
    return printed;
}

bool writePrintedPages(QIODevice &device, const PrintedPages &pages)
{
    QDataStream out(&device);
    out.setVersion(QDataStream::Qt_6_0);
    out << kPrintMagic << pages.sheet << qint32(pages.resolution) << pages.cut << qint32(pages.sheets.size());
    for (const QByteArray &sheet : pages.sheets)
        out << sheet;
    return out.status() == QDataStream::Ok;
}

std::optional<PrintedPages> readPrintedPages(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 resolution = 0;
    qint32 count = 0;
    PrintedPages pages;
    in >> magic >> pages.sheet >> resolution >> pages.cut >> count;
    if (in.status() != QDataStream::Ok || magic != kPrintMagic || count < 0 || count > kPrintBounds.sheets)
        return std::nullopt;
    pages.resolution = resolution;
    pages.unfit = unfitSheets(pages.sheet, resolution);
    if (pages.unfit != PrintedPages::Unfit::None)
        return pages;
    for (qint32 i = 0; i < count; ++i) {
        QByteArray sheet;
        in >> sheet;
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        pages.sheets.append(sheet);
    }
    return pages;
}

} // namespace kelmo
