#pragma once

#include <functional>

class QObject;
class QTextDocument;

namespace kelmo::platform {

// Who sees a change of a box's document, in this order: what follows the text (the text kept beside
// the box), what fills it (the rest of a long text), then what limits it (and may take the change
// back). One watcher per document calls them in turn for each change, so a part that only follows
// sees every change in the document's order: a change made in answer to another (a refused edit
// taken back, the rest of a long text put in) is told after the change it answers.
enum class ChangeTurn { Follow, Fill, Limit };

// Calls `changed` with each change of `document` (as its contentsChange tells it) in `turn`, for as
// long as `watcher` lives or until unwatchChanges. A watcher watches a document once: watching it
// again replaces the call.
void watchChanges(
    QTextDocument &document, QObject &watcher, ChangeTurn turn, std::function<void(int, int, int)> changed);
void unwatchChanges(QTextDocument &document, const QObject &watcher);

// A document tells no change made while it tells one: a part that changes the document while it is
// told a change (the limit taking a refused edit back) tells here the change it made, as the
// document would (`removed` characters at `position` replaced by `added`, in the document as it now
// is), and every part watching the document is told it at once, after the change it answers.
void tellChange(QTextDocument &document, int position, int removed, int added);

} // namespace kelmo::platform
