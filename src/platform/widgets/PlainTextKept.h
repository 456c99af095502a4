#pragma once

#include <QPlainTextEdit>
#include <QTextDocument>

namespace kelmo::platform {

// The text of the box as its owner takes it back: `held`, the text the box was given, whenever the
// box shows it unchanged. A text box gives its lines back ended by a line feed alone and a no-break
// space as a space, so that a text read from a file would otherwise change by being shown.
inline QString plainTextKeeping(const QPlainTextEdit &box, const QString &held)
{
    const QString shown = box.toPlainText();
    if (shown == held)
        return held;
    QTextDocument asShown;
    asShown.setPlainText(held);
    return asShown.toPlainText() == shown ? held : shown;
}

} // namespace kelmo::platform
