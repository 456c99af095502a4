#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// Numbers as users type and read them in the reference-system and spatial-representation fields.
// Values are kept as numbers; only the text a user sees follows the regional format.
namespace kelmo::numberInput {

// Reads the whole text, blanks around it aside, as one finite number written with either "." or
// "," as its decimal sign and without group separators. An empty or blank text is a number not
// given. Answers false, and leaves value as it was, for any other text.
bool readReal(const QString &text, std::optional<double> &value);

// The same number rounded to the nearest integer (a half to the even neighbour), which must lie
// within [minimum, maximum].
bool readInteger(const QString &text, qint64 minimum, qint64 maximum, std::optional<qint64> &value);

// A 16-bit integer read as readInteger does, where an empty or blank text reads as 0.
bool readSmallInteger(const QString &text, qint16 &value);

// A number as a column stores it: a null value is a number not given. Throws RuntimeError 13,
// naming the column, when the value is not a number.
std::optional<double> storedReal(const QVariant &value, const QString &column);

// The text a user reads: the regional decimal sign, no group separators (so that the text reads
// back as the same number); the empty text for a number not given.
QString userText(std::optional<double> value);
QString userText(std::optional<qint64> value);

} // namespace kelmo::numberInput
