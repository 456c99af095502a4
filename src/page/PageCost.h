#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <QTextOption>
#include <chrono>

class QDataStream;
class QTextDocument;

namespace kelmo {

// What a page costs the window that shows it is in its shape, not its size: tables nested a few
// levels, letters joined by a joiner or a letter under thousands of marks lay out and paint for
// seconds in a page of a few hundred bytes, and in the window's own thread nothing stops them. That
// cost is therefore measured before the window pays it, in the form the window's view gives the
// page: the document's defaults as the view set them, the width it lays the page out at, the
// narrower one it lays it out again at once its vertical scroll bar appears, and the first screen
// it paints.
struct PageForm {
    QFont font;
    qreal margin = 4;
    QString styleSheet;
    QTextOption option;
    bool designMetrics = false;
    qreal indentWidth = 40;
    // The width the page is laid out at first, and the narrower one the view lays it out again at
    // once the page is taller than the view; 0 for a view that keeps its scroll bar and wraps at the
    // first width whatever its scroll bar does.
    int width = 0;
    int narrower = 0;
    // The view's viewport: the first screen painted, and the height past which its scroll bar
    // appears.
    QSize screen;
};
QDataStream &operator<<(QDataStream &out, const PageForm &form);
QDataStream &operator>>(QDataStream &in, PageForm &form);

// Gives the document the view's defaults and its first width, before its page is set.
void applyPageForm(QTextDocument &document, const PageForm &form);

// The calling thread's processor time: the work's own, whatever else the machine does.
std::chrono::nanoseconds threadProcessorTime();

// A bound of processor time that stands for what an ordinary page costs the window, as this build
// pays it: under the address sanitizer, whose checks make the same layout and paint cost three to
// four times as much, four times the bound, so that such a build shows whole what the plain one does
// and cuts the same pages.
std::chrono::nanoseconds asThisBuildPays(std::chrono::nanoseconds bound);

// What the view pays for a page once it is laid out at the form's first width (the caller counts
// that part): laid out again at the narrower width when it is taller than the view, and its first
// screen painted. The document keeps the width it ends at.
std::chrono::nanoseconds restOfWindowCost(QTextDocument &document, const PageForm &form);

// The longest beginning of the text that the view lays out and paints as plain text within the
// budget, measured by laying out beginnings twice as long each time from a small one, so that the
// search costs about as much as the part it finds; a cut never parts a character from its marks.
QString fittingPart(const QString &text, const PageForm &form, std::chrono::nanoseconds budget);

} // namespace kelmo
