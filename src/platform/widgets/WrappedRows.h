#pragma once

class QListView;
class QTreeView;
class QString;
class QFont;

namespace kelmo::platform {

// Makes a list's rows as wide as the list and breaks a text longer than its row onto further
// lines of the row, between words (the words of a name joined by underscores or capitals count as
// words) or, for a single word longer than the row, within it: every row's text shows whole and
// the list never scrolls sideways.
void wrapRows(QListView *list);

// The same for a tree's rows, each within its column less its indentation: the tree's columns
// share its width and it never scrolls sideways.
void wrapTreeRows(QTreeView *tree);

// The height of a text laid out in lines of the given width as the rows above lay it out.
int wrappedHeight(const QString &text, const QFont &font, int width);

} // namespace kelmo::platform
