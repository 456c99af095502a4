#pragma once

#include "page/PageResources.h"
#include "platform/FoundFile.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

class QIODevice;

namespace kelmo {

// A page from outside (a document shown through its stylesheet, a catalogue's page, a server's
// answer) costs what its shape makes it cost, not what its size does: a stylesheet's XPath or Qt's
// layout of nested tables can run for minutes without allocating, where no check inside them is
// ever reached. Such a page is therefore made in a process of its own, the program kelmo-page beside
// the program, started for each page with an address-space limit and a deadline of its own processor
// time and killed past either: it reads the document (and the stylesheet and the files they name, by the viewer's own
// rules), transforms or indents it, and lays it out as the window's view will (PageCost.h), measuring
// what that costs. It hands back the page, with every picture and style sheet it read for it, only
// when that layout finished in time and cost no more than the window may pay for a page; the window
// then lays out just that page, answered from what was handed back and reading no file itself. A page
// that did not pass is shown in part, as plain text whose own cost the window measures first.
struct PageBounds {
    // The processor time of everything the preparation does, from its start to the page laid out:
    // reading, transforming or indenting, and the layout. The work's own time, so that a machine
    // busy with other work slows a page without bringing it nearer its bound; stretched once, when it
    // is met, by as much as other programs slow the machine down then (slowdownNow), at most twice.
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
    // most so many characters, its long runs broken, which lays out in a small part of a second.
    qint64 partBytes = qint64(64) << 10;
    qsizetype partCharacters = 64 * 1024;
    // What a page may hold the window at a time, as its preparation measures it, to be handed back
    // whole: the thread's processor time of the costliest turn of a view's event loop in the window's
    // form (PageForm) as it sets the page, lays it out in its own steps, again a scroll bar narrower,
    // and paints it, what it reads not counted; on a quiet core, and on a machine that other
    // programs slow down by as much more as they slow a fixed ordinary page's layout then
    // (costsMoreThan). Qt lays a page out a part at a time, but a table,
    // however long or deep, and a paragraph, however long, each in one step, and paints each picture
    // from all its pixels however small it shows it. An ordinary page at the size bound, 2 MB of HTML
    // in headings and paragraphs, measures 0.5-0.7 s so (its setting, in memory the new process meets
    // for the first time), and a page at the viewer's bound of pictures, four of 16 million pixels,
    // 0.76-1.01 s (each paint); the bound leaves room for a machine whose other work shares its cores.
    // This bound and the part's are of the plain build's processor time (asThisBuildPays).
    std::chrono::milliseconds measuredCost {1500};
    // What the window may pay for a page at a time: the processor time its thread spends on it
    // between two turns of its event loop, as it sets the page, lays it out and paints it. Its turns
    // are the ones measured, but at another time: the same page laid out in one step costs one run up
    // to half as much again as another (tables nested 16 deep: 0.58-0.88 s), and the window paid as
    // much more than the measure (tables nested 17 deep, measured 1.1-1.2 s: 1.1-1.7 s).
    std::chrono::milliseconds windowCost {measuredCost * 3 / 2};
    // What the window may pay for the part of a page that did not pass, which it measures itself
    // before it shows it: the search costs about twice the part found, and a part that more than
    // doubles costs its measure four times as much as the part, so that this share keeps the search,
    // the view's layout and its paint within what a page may hold the window.
    std::chrono::milliseconds partCost {measuredCost / 8};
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
        // Laid out and painted as the window would, the page held it longer at a time than a page may
        // (measuredCost).
        Cost,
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
    // What the page was measured to hold the window at a time (PageBounds::measuredCost), and what
    // laying it out whole and painting its first screen cost in all, in the view's steps.
    std::chrono::microseconds windowCost {0};
    std::chrono::microseconds layoutCost {0};

    bool passed() const { return bound == Bound::None; }
};

// How the preparing program ends: 0 with the page handed back, or one of these without it.
constexpr int kPreparingOutOfMemory = 3;
constexpr int kPreparingNoPage = 4;
constexpr int kPreparingTooCostly = 5;

// The page as the preparing program hands it back, and as the window reads it: nothing when the
// bytes are not such a page whole.
bool writePreparedPage(QIODevice &out, const PreparedPage &page);
std::optional<PreparedPage> readPreparedPage(const QByteArray &bytes);

// A picture or style sheet a document's page names: a plain local file, by the bytes of its
// address, found once and then read through what was found, unless it is a file of the open
// database; nothing for any other address.
platform::FoundFile pageFileOf(const QUrl &address);

// The first part of a page as plain text: XML indented, as far as its first part reaches, and what
// the part cuts (a text, a tag) as it came; anything else as it is. Within the bound of characters,
// its long runs broken (LongRuns.h).
QString partOfPage(const QByteArray &firstBytes);
} // namespace kelmo
