#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace kelmo {

// Qt breaks the lines of a run of text that holds no place to break (a word, a line of base64) by
// weighing, at each line, the whole rest of the run, so that its layout costs the square of the
// run's length: a page of one word of 256 KB held the window for ten seconds. Every page a window
// lays out therefore has its long runs broken first: a run longer than kLongestRun characters gets a
// zero-width space after every kRunPiece characters, which lets the layout break its lines there, as
// it would break the run anywhere, and keeps the layout's cost in proportion to the page's length.
constexpr qsizetype kLongestRun = 256;
constexpr qsizetype kRunPiece = 16;
constexpr QChar kRunBreak = QChar(0x200B);

enum class PageText { Plain, Html };

// The text with its long runs broken. In HTML only the text is touched: the markup, an entity, a
// comment and the rules of a style element stay as they are. A break never parts a
// character from the marks or the joiner that follow it, nor the halves of a surrogate pair.
QString breakLongRuns(const QString &text, PageText kind);

// The text as the page gave it, without the zero-width spaces its long runs were broken by, for
// what the user copies out of a page.
QString withoutRunBreaks(QString text);

} // namespace kelmo
