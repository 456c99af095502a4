#pragma once

class QListView;
class QString;
class QFont;

namespace kelmo::platform {

// Makes a list's rows as wide as the list and breaks a text longer than its row onto further
// lines of the row, between words or, for a single word longer than the row, within it: every
// row's text shows whole and the list never scrolls sideways.
void wrapRows(QListView *list);

// The height of a text laid out in lines of the given width as the rows above lay it out.
int wrappedHeight(const QString &text, const QFont &font, int width);

} // namespace kelmo::platform
