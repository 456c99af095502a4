#pragma once

#include <QString>
#include <QTextDocument>

namespace kelmo::platform {

// A text from a record or a file given as a tip: Qt shows a tip as rich text when the text looks
// like some (a tag near its start), and rich text loads the pictures it names from disk. Such a
// text is given escaped, as rich text that shows its characters as they are, lines kept; any other
// text is given unchanged.
inline QString plainTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace kelmo::platform
