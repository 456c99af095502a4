#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace kelmo::platform {

// What a box says when it refuses an edit: the text of a tip naming `most`, the most characters it
// takes (the caller's words, in the interface language of the moment).
using LimitTip = QString (*)(int most);

// A box takes at most `limit` characters from the user, never a limit on what it is given: it takes
// any edit that leaves its text no longer than the greater of `limit` and the length of the text it
// was last given, whatever the edit's route (typing, pasting, dropping, input-method text, the box's
// own slots, undo and redo) and whether or not its signals were blocked when it was given the text.
// So a given value longer than the limit is shown and given back whole, and may be retyped,
// shortened and lengthened back to its length, never past it. An edit that would leave the text
// longer is refused whole, and a tip at the box says why with `tip`'s text.
// Qt's own maximum length cuts every text the box is given, so no box sets one: every limited
// one-line box is limited through here.
void limitTyping(QLineEdit &box, int limit, LimitTip tip = nullptr);
// The same for a text box: a text is given by setPlainText, clear or showText (PlainTextKept.h).
void limitTyping(QPlainTextEdit &box, int limit, LimitTip tip = nullptr);

// The limit set by limitTyping; 0 for a box without one.
int typingLimit(const QLineEdit &box);
int typingLimit(const QPlainTextEdit &box);

} // namespace kelmo::platform
