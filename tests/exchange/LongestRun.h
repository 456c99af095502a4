#pragma once

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace kelmo::test {

// The most characters of the text between two places where Qt's layout may break a line, as Qt's
// own line breaking finds them, the blanks before a break left out: what the layout of the text costs grows with its
// square.
inline qsizetype longestUnbrokenRun(const QString &text)
{
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    qsizetype longest = 0;
    qsizetype from = 0;
    for (qsizetype at = lines.toNextBoundary(); at >= 0; at = lines.toNextBoundary()) {
        // The blanks a line ends with take no room on it.
        qsizetype end = at;
        while (end > from && (text[end - 1].isSpace() || text[end - 1] == QChar(0x200B)))
            --end;
        longest = std::max(longest, end - from);
        from = at;
    }
    return longest;
}

} // namespace kelmo::test
