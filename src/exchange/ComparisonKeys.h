#pragma once

#include <QString>

// The keys by which both imports compare the texts they look up in the database and in their run's
// indexes: a missing text equal to an empty one, lengths counted as the database counts them,
// letters folded as the name collation folds them.
namespace kelmo::comparisonkeys {

// The empty text for a missing one, so that a bound value is never NULL.
QString orEmpty(const QString &text);
// The number of characters of a text, as the database's LENGTH counts them.
qint64 characterCount(const QString &text);
// Folded one character at a time, as the name collation compares texts without regard to case.
QString caseFolded(const QString &text);
// A file's text as a code value or a fixed name is read from it: without the blanks at either end
// and without a leading U+FEFF (a byte-order mark pasted in with the value, which no code or fixed
// name holds). A name of the file's own keeps the mark: it is another name.
QString codeText(const QString &text);

} // namespace kelmo::comparisonkeys
