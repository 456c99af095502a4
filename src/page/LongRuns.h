#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace kelmo {

// Qt breaks the lines of a run of text that holds no place to break (a word, a line of base64) by
// weighing, at each line, the whole rest of the run, so that its layout costs the square of the
// run's length: a page of one word of 256 KB held the window for ten seconds. Every page a window
// lays out therefore has its long runs broken first, which lets the layout break its lines there, as
// it would break the run anywhere, and keeps the layout's cost in proportion to the page's length.
//
// A run is what stands between two places where a line may break (a space of any width but a
// non-breaking one, a line's or a paragraph's end, a zero-width space), lengths counted in UTF-16
// units of the text shown. A run longer than kLongestRun gets a zero-width space (kRunBreak) at the
// first end of a grapheme cluster, as Qt's boundary finder finds them, once kRunPiece units have
// passed since the run's beginning or its last break: a character keeps its marks, its variation
// selector, its joiner and what the joiner joins it to, and a syllable of conjoining jamo stays
// whole. A cluster that goes on for kLongestCluster units past a break without ending (pictographs
// joined by joiners without end, jamo of one kind) is broken there all the same, between two of its
// code points, never inside a surrogate pair.
constexpr qsizetype kLongestRun = 256;
constexpr qsizetype kRunPiece = 16;
constexpr qsizetype kLongestCluster = 64;
constexpr QChar kRunBreak = QChar(0x200B);

// No script stacks more marks on one character than this (a text in Unicode's stream-safe format
// holds at most 30 in a row), and Qt's layout of one character with many thousands of them costs
// seconds whatever the breaks: a combining mark after kMostMarks marks in a row is dropped from the
// text shown. What is copied out of a page is what it shows (PreparedPage.h): the marks dropped are
// not among it.
constexpr int kMostMarks = 30;

enum class PageText { Plain, Html };

// The text with its long runs broken and the marks past kMostMarks in a row dropped, and nothing
// else changed. In HTML only the text is touched, an entity read as the character it stands for
// (a numeric one as its code point, a named one as a letter); the markup, a quoted value, a comment
// and the rules of a style element stay as they are, and a run goes on across inline markup, a
// break standing after the markup before the character it precedes. The cost is in proportion to
// the text's length whatever it holds: the end of a comment or of a style element is searched for
// once, and a style element left open is not searched again for an end that a search found absent.
// With `read`, the characters the breaking read are added to it, each search's counted over what it
// read: at least the text's length, at most twice it.
QString breakLongRuns(const QString &text, PageText kind, qsizetype *read = nullptr);

// The text as the page gave it, without the zero-width spaces its long runs were broken by, for
// what the user copies out of a page; the marks past kMostMarks stay dropped.
QString withoutRunBreaks(QString text);

} // namespace kelmo
