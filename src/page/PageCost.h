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

// The calling thread's processor time: its own code's and the kernel's for it. A busy machine
// lengthens it too: other programs that keep most of the memory and write to it make the memory a
// layout meets for the first time many times as costly, and share the caches and the memory's
// bandwidth (slowdownNow).
std::chrono::nanoseconds threadProcessorTime();

// A bound of processor time that stands for what an ordinary page costs the window, as this build
// pays it: under the address sanitizer, whose checks make the same layout and paint cost three to
// four times as much, four times the bound, so that such a build shows whole what the plain one does
// and cuts the same pages.
std::chrono::nanoseconds asThisBuildPays(std::chrono::nanoseconds bound);

// The processor time the calling thread takes now to lay out a fixed ordinary page (100 KB of
// headings and paragraphs under a picture of a million pixels shown small four times) whole, in
// memory the process has not touched yet, and paint its first screen: the median of three layouts.
std::chrono::nanoseconds referenceLayoutTime();

// How many times as long as on a quiet core of this machine the reference's layout takes now
// (referenceLayoutTime), at least 1: what slows it down slows a page's layout, set at the same moment
// in the same process, alike. It costs the thread some 0.2 s on a quiet core, two to four times as
// much on a busy machine.
double slowdownNow();

// Whether work measured at `spent` of processor time costs more than `bound`, a bound of a quiet
// core of this build (asThisBuildPays): past the bound, and past it by more than the machine is
// slowed down now (slowdownNow, asked only then; within twice that, asked once more a moment
// later). So a busy machine slows a page without cutting it: the same page is within the bound or
// past it on a quiet machine and a busy one alike, within the reference's spread.
bool costsMoreThan(std::chrono::nanoseconds spent, std::chrono::nanoseconds bound);

// What the view pays for a page once it is laid out at the form's first width (the caller counts
// that part): laid out again at the narrower width when it is taller than the view, and its first
// screen painted. The document keeps the width it ends at.
std::chrono::nanoseconds restOfWindowCost(QTextDocument &document, const PageForm &form);

// The longest beginning of the text that the view lays out and paints as plain text within the
// budget, measured by laying out beginnings twice as long each time from a small one, so that the
// search costs about as much as the part it finds; a cut never parts a character from its marks.
QString fittingPart(const QString &text, const PageForm &form, std::chrono::nanoseconds budget);

} // namespace kelmo
