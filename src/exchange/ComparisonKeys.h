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

} // namespace kelmo::comparisonkeys
