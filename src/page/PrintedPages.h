#pragma once

#include "PreparedPageFormat.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QUrl>
#include <optional>

class QIODevice;
class QTextDocument;

namespace kelmo {

// A page laid out for print by the preparing program, sheet by sheet, and replayed by the window on
// the printer: a print costs what the page's layout costs, where it can be stopped, within the
// preparation's bounds and a bound of sheets and bytes of its own.
// The window holds the sheets and the preview a copy of each as it shows them.
struct PrintBounds {
    int sheets = 1000;
    qint64 bytes = qint64(64) << 20;
    // What a printer and a page can be, which sheets handed back must keep to: a resolution of a few
    // tens to a few thousand dots an inch, and a printable part whose sides measure from a tenth of an
    // inch to the 200 inches of the largest page a PDF holds.
    int lowestResolution = 30;
    int highestResolution = 9600;
    double shortestSide = 0.1;
    double longestSide = 200;
};
constexpr PrintBounds kPrintBounds {};

struct PrintedPages {
    // The bound the preparation met, if any; then there is no sheet.
    PreparedPage::Bound bound = PreparedPage::Bound::None;
    // The printable part of a sheet, in the pictures' units.
    QSizeF sheet;
    // The pictures' resolution, in dots an inch: a picture draws its text at the size its font has on
    // the device it is played on, and everything else in the units it was painted in, so that the
    // sheets are played on a printer set to the resolution they were painted at.
    int resolution = 0;
    // Each sheet painted, in order, as a picture written to a data stream: the bytes a print holds
    // are those of its pictures.
    QList<QByteArray> sheets;
    // Whether the page made more sheets than a print holds, of which these are the first.
    bool cut = false;
    // Sheets handed back whose resolution or size no printer or page has are refused whole: none of
    // them is kept, and the print says which of the two it was.
    enum class Unfit { None, Resolution, Size };
    Unfit unfit = Unfit::None;
};

// Lays the page out on sheets whose printable part has the size given in points, as a text document
// prints (margins of 2 cm, each sheet numbered at its foot), its resources answered from the page
// alone against the base address, and paints each sheet, up to the bounds of a print. No sheet for
// a page with nothing to print.
PrintedPages layOutForPrint(const PreparedPage &page, QSizeF sheetPoints, const QUrl &base);
// The same for a document given, whose margins and page size are set for print.
PrintedPages layOutForPrint(QTextDocument &document, QSizeF sheetPoints);
bool writePrintedPages(QIODevice &out, const PrintedPages &pages);
// The sheets as handed back; nothing when the bytes are not such sheets whole, and none of them
// (with what was unfit) when their resolution or size is not what a printer and a page can be.
std::optional<PrintedPages> readPrintedPages(const QByteArray &bytes);

} // namespace kelmo
