#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <optional>

namespace kelmo::platform {
class Cursor;
}

// The one place where the program turns text into numbers and dates. Two kinds of source, two
// rules:
//
// - Stored values are what the database gives back. Numbers are stored as numbers and dates as
//   "yyyy-mm-dd" (date-times "yyyy-mm-ddThh:mm:ss"), never in a regional form. NULL, or an empty
//   text, is a value not given. Anything else that is not of the column's kind is junk, and junk is
//   an error: RuntimeError 13 naming the column and the value. Reading junk as "not given" would
//   let the next save overwrite what the file holds with NULL, so a damaged value stops the read
//   instead of being lost quietly.
// - Typed values are what a user types, read under the user's locale (the default QLocale). Blanks
//   around the text aside, the whole text is the value or the text is refused: "12abc" is refused,
//   never 12. The empty text is a value not given (never 0). A refused text leaves the value as it
//   was and the reader answers false.
//
// A value not given is written back as NULL (`boundValue`), so that 0 stays a value: a bounding
// box on the Greenwich meridian, a height of 0 m.
namespace kelmo::readers {

inline constexpr long TypeMismatch = 13;

// An integer column. Integers, reals that are whole, and texts of decimal digits (C locale) read.
std::optional<qint64> storedInteger(const QVariant &value, QStringView column = {});
std::optional<qint64> storedInteger(const platform::Cursor &row, const QString &column);
// The identifier of another row: as storedInteger, with a value not given read as 0 (no row;
// identifiers start at 1).
qint64 storedId(const QVariant &value, QStringView column = {});
qint64 storedId(const platform::Cursor &row, const QString &column);
// A real column: integers, finite reals, and texts of a number in the C locale (decimal point).
std::optional<double> storedReal(const QVariant &value, QStringView column = {});
std::optional<double> storedReal(const platform::Cursor &row, const QString &column);
// A date column, "yyyy-mm-dd"; a date-time "yyyy-mm-ddThh:mm:ss" (or with a blank for the "T")
// keeps its day. A value not given is the null QDate.
QDate storedDate(const QVariant &value, QStringView column = {});
QDate storedDate(const platform::Cursor &row, const QString &column);
// A text column; NULL is the empty text.
QString storedText(const QVariant &value);

// The same readers by a column's position (platform::Cursor::column, found once per statement),
// for readers of many rows: the value is read as what it is stored as, by the same rules.
std::optional<qint64> storedInteger(const platform::Cursor &row, int column);
qint64 storedId(const platform::Cursor &row, int column);
std::optional<double> storedReal(const platform::Cursor &row, int column);
QDate storedDate(const platform::Cursor &row, int column);

// What to bind for a value that may be not given: NULL when it is not given.
template<class T> QVariant boundValue(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}
// A date as it is stored: "yyyy-mm-dd", NULL for the null date.
QVariant boundDate(const QDate &date);

// A real number. Either "." or "," is the decimal sign, whatever the locale, because users type
// both; since both are decimal signs, group separators are not read ("1.234,5" is refused). A
// leading "-" or "+", and the locale's own minus sign, are read. Infinities and NaN are refused.
bool typedReal(const QString &text, std::optional<double> &value);
// A whole number: read as typedReal, a fraction rounded to the nearest whole number with a half
// going to the even neighbour, and refused outside [minimum, maximum].
bool typedInteger(const QString &text, qint64 minimum, qint64 maximum, std::optional<qint64> &value);
// A date: "yyyy-mm-dd", or the locale's short date form with the year written in full (a two-digit
// year would have to guess its century). A partial date ("2024-05") is refused. The empty text is
// the null date.
bool typedDate(const QString &text, QDate &value);

// The text a user reads and types back: the locale's decimal sign, no group separators, the
// shortest text that reads back as the same number; the empty text for a value not given.
QString userText(std::optional<double> value);
// The same, rounded first to a number of significant digits (15 for coordinates, which carry no
// more that a user would read).
QString userText(std::optional<double> value, int significantDigits);
QString userText(std::optional<qint64> value);

} // namespace kelmo::readers
