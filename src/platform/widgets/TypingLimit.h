#pragma once

class QLineEdit;

namespace kelmo::platform {

// A one-line box takes at most `limit` characters from the user, never a limit on what it is given:
// a text longer than the limit (a stored value, an imported one) is shown and given back whole, and
// the user may shorten it but not lengthen it past the limit. Typing, pasting, dropping and
// input-method text that would do so are refused; undoing and redoing the user's own edits are not.
// Qt's own maximum length cuts every text the box is given, so no box sets one: every limited
// one-line box is limited through here.
void limitTyping(QLineEdit &box, int limit);

// The limit set by limitTyping; 0 for a box without one.
int typingLimit(const QLineEdit &box);

} // namespace kelmo::platform
