/*
 * Turns stored database values and typed text into integers, reals and dates, and turns such
 * values back into text to bind or show. The stored readers come in three layers: by position on a
 * cursor row, by column name, and on a QVariant, where the rules for refusing a value live. The
 * positional readers answer the common kinds straight from the cursor and hand the rest to the
 * QVariant layer, so both give the same results and errors. The typed readers report a refusal by
 * returning false, where the stored ones throw.
 */
#include "Readers.h"

#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QLocale>
#include <QTime>
#include <cmath>
#include <limits>

namespace kelmo::readers {

namespace {

// `what` completes the sentence, so it carries its own article: "The column height holds '12abc',
// which is not an integer". Being noreturn, it lets the readers go straight on after a failed
// test.
[[noreturn]] void junk(const QVariant &value, QStringView column, const char *what)
{
    const QString where
        = column.isEmpty() ? QStringLiteral("A stored value") : QStringLiteral("The column %1").arg(column);
    // The three texts go in through one arg call, so a "%1" inside the stored value is shown as it
    // is and not filled in.
    throw platform::RuntimeError(TypeMismatch, QStringLiteral("Kelmo.readers"),
        QStringLiteral("%1 holds '%2', which is not %3").arg(where, value.toString(), QLatin1String(what)));
}

// Decides for the QVariant readers what counts as not given. Only texts are tested for blanks, so
// a numeric 0 is a given value.
bool notGiven(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return true;
    return value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty();
}

// A double within the range of qint64 that has no fraction.
bool wholeNumber(double number)
{
    // The lower bound, -2^63, is a qint64, but 2^63 is one past the largest, hence >= on one side
    // and < on the other. A cast from outside this range would be undefined behaviour.
    return std::isfinite(number) && std::trunc(number) == number && number >= -9.2233720368547758e18
        && number < 9.2233720368547758e18;
}

} // namespace

std::optional<qint64> storedInteger(const QVariant &value, QStringView column)
{
    if (notGiven(value))
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return value.toLongLong();
    case QMetaType::ULongLong:
        // A larger unsigned value would come out negative in a qint64, so it is refused before the
        // conversion.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            junk(value, column, "an integer");
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        if (!wholeNumber(value.toDouble()))
            junk(value, column, "an integer");
        return qint64(value.toDouble());
    default:
        break;
    }
    // Every other kind is judged by its text. The text "12" reads as 12 but "12.0" is refused,
    // though a stored real 12.0 passes the case above.
    bool ok = false;
    const qint64 number = value.toString().toLongLong(&ok);
    if (!ok)
        junk(value, column, "an integer");
    return number;
}

std::optional<qint64> storedInteger(const platform::Cursor &row, const QString &column)
{
    return storedInteger(row.value(column), column);
}

qint64 storedId(const QVariant &value, QStringView column)
{
    // NULL, an empty text and a stored 0 all give 0 here; a caller that must tell them apart needs
    // storedInteger.
    return storedInteger(value, column).value_or(0);
}

qint64 storedId(const platform::Cursor &row, const QString &column)
{
    return storedId(row.value(column), column);
}

std::optional<double> storedReal(const QVariant &value, QStringView column)
{
    if (notGiven(value))
        return std::nullopt;
    double number = 0;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        // An integer beyond 2^53 in size may be rounded to a neighbouring double.
        number = value.toDouble();
        break;
    default: {
        bool ok = false;
        number = value.toString().toDouble(&ok);
        if (!ok)
            junk(value, column, "a number");
    }
    }
    if (!std::isfinite(number))
        junk(value, column, "a finite number");
    return number;
}

std::optional<double> storedReal(const platform::Cursor &row, const QString &column)
{
    return storedReal(row.value(column), column);
}

QDate storedDate(const QVariant &value, QStringView column)
{
    if (notGiven(value))
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    // "yyyy-mm-dd" read by hand: a parse by format builds a parser for every value read.
    const auto digits = [&text](qsizetype from, qsizetype count) {
        // The caller must have checked the length, since text.at needs an index inside the text.
        // Any character but 0 to 9, a sign or a blank included, gives -1, which no run of digits
        // can give.
        int number = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
                return -1;
            number = number * 10 + (text.at(i).unicode() - u'0');
        }
        return number;
    };
    QDate date;
    // The length is tested first because the positions read below go up to 9.
    if (text.size() >= 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) {
        const int year = digits(0, 4);
        const int month = digits(5, 2);
        const int day = digits(8, 2);
        // QDate itself refuses days that do not exist, such as 2023-02-30, and date then stays
        // invalid.
        if (year >= 0 && month >= 0 && day >= 0)
            date = QDate(year, month, day);
    }
    bool valid = date.isValid() && text.size() >= 10;
    // Whatever follows the day must be a full time, or the value is junk. In "2024-05-01T10:30:00"
    // position 10 is the "T" and the time is read from position 11; "2024-05-01x" is refused.
    if (valid && text.size() > 10) {
        const QChar separator = text.at(10);
        valid = (separator == QLatin1Char('T') || separator == QLatin1Char(' '))
            && QTime::fromString(text.mid(11), Qt::ISODate).isValid();
    }
    if (!valid)
        junk(value, column, "a date (yyyy-mm-dd)");
    return date;
}

QDate storedDate(const platform::Cursor &row, const QString &column)
{
    return storedDate(row.value(column), column);
}

// Unlike the other readers it neither trims nor refuses: a text of blanks comes back with its
// blanks.
QString storedText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

QVariant boundDate(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
}

bool typedReal(const QString &text, std::optional<double> &value)
{
    QString normalised = text.trimmed();
    if (normalised.isEmpty()) {
        value.reset();
        return true;
    }
    const QString minus = QLocale().negativeSign();
    // Only a leading sign is brought to the "-" that the C locale reads.
    if (minus != QLatin1String("-") && normalised.startsWith(minus))
        normalised.replace(0, minus.size(), QLatin1String("-"));
    // "1,5" becomes "1.5", while "1.234,5" becomes "1.234.5", which the parse below refuses.
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // QString::toDouble reads the C locale's form only: "." as the decimal sign, no group separator.
    const double number = normalised.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

// Goes through typedReal, so "1e3" reads as 1000. The limits apply after rounding: with a maximum
// of 10, "10,4" gives 10 and "10,6" is refused as 11. An empty text is accepted whatever the
// limits.
bool typedInteger(const QString &text, qint64 minimum, qint64 maximum, std::optional<qint64> &value)
{
    std::optional<double> number;
    if (!typedReal(text, number))
        return false;
    if (!number) {
        value.reset();
        return true;
    }
    // The default rounding mode takes a half to the even neighbour.
    const double rounded = std::nearbyint(*number);
    // 2^63 itself is a double that no qint64 holds.
    if (rounded < double(minimum) || rounded > double(maximum) || rounded >= 9223372036854775808.0)
        return false;
    value = qint64(rounded);
    return true;
}

bool typedDate(const QString &text, QDate &value)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        value = QDate();
        return true;
    }
    // The ISO form is tried first, so it reads the same under every locale.
    QDate date = QDate::fromString(typed, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        const QLocale locale;
        QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
        // "dd/MM/yy" becomes "dd/MM/yyyy". The test keeps a format that already has "yyyy" from
        // having each "yy" doubled.
        if (!shortFormat.contains(QLatin1String("yyyy")))
            shortFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        date = locale.toDate(typed, shortFormat);
    }
    if (!date.isValid())
        return false;
    value = date;
    return true;
}

QString userText(std::optional<double> value)
{
    if (!value)
        return {};
    QLocale locale;
    // typedReal refuses group separators, so a text with them could not be typed back.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double magnitude = std::fabs(*value);
    // Fixed notation keeps 500000 from becoming 5E+05; only the extremes take an exponent.
    const bool fixed = magnitude == 0.0 || (magnitude >= 1e-5 && magnitude < 1e15);
    return locale.toString(*value, fixed ? 'f' : 'g', QLocale::FloatingPointShortest);
}

// Rounds by writing the number and parsing it again: 1234567 with 3 digits passes through
// "1.23e+06" and shows as 1230000. The explicit std::optional<double> picks the overload, as a
// bare double would fit the qint64 one too.
QString userText(std::optional<double> value, int significantDigits)
{
    if (!value)
        return {};
    return userText(std::optional<double>(QString::number(*value, 'g', significantDigits).toDouble()));
}

QString userText(std::optional<qint64> value)
{
    return value ? QString::number(*value) : QString();
}

namespace {

// A value read by position that is not of its column's kind is reported as the readers by name
// report it, naming the column: the name is looked up only then.
template<class Read> auto namedOnJunk(const platform::Cursor &row, int column, Read read)
{
    // The first read passes an empty name. `read` may run twice on the same row, so it must have
    // no side effects.
    try {
        return read(row.value(column), QStringView());
    } catch (const platform::RuntimeError &) {
        // Repeats the failed read for the sake of its error, which now names the column and leaves
        // through here.
        return read(row.value(column), row.columnName(column));
    }
}

// The date of a stored "yyyy-mm-dd" text without blanks or time, the common case; nothing for any
// other text, which the full reader reads or refuses.
std::optional<QDate> plainIsoDate(QStringView text)
{
    // The exact length sends texts with blanks or a time on to the full reader.
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const qsizetype starts[3] = {0, 5, 8};
    const qsizetype lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (qsizetype i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const char16_t unit = text[i].unicode();
            if (unit < u'0' || unit > u'9')
                return std::nullopt;
            parts[p] = parts[p] * 10 + (unit - u'0');
        }
    }
    const QDate date(parts[0], parts[1], parts[2]);
    // An impossible day also gives nothing, so that the full reader raises the error for it.
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

std::optional<qint64> storedInteger(const platform::Cursor &row, int column)
{
    switch (row.kind(column)) {
    case platform::Cursor::Kind::Null:
        return std::nullopt;
    case platform::Cursor::Kind::Integer:
        return row.integer(column);
    // Whole reals and texts of digits still read here, and an empty text gives no value; only junk
    // throws.
    default:
        return namedOnJunk(row, column, [](const QVariant &value, QStringView name) {
            return storedInteger(value, name);
        });
    }
}

qint64 storedId(const platform::Cursor &row, int column)
{
    return storedInteger(row, column).value_or(0);
}

std::optional<double> storedReal(const platform::Cursor &row, int column)
{
    switch (row.kind(column)) {
    case platform::Cursor::Kind::Null:
        return std::nullopt;
    case platform::Cursor::Kind::Integer:
        return double(row.integer(column));
    case platform::Cursor::Kind::Real: {
        const double number = row.real(column);
        if (std::isfinite(number))
            return number;
        // An infinity or NaN goes on to the QVariant reader, which refuses it with the column's
        // name.
        break;
    }
    default:
        break;
    }
    return namedOnJunk(
        row, column, [](const QVariant &value, QStringView name) { return storedReal(value, name); });
}

QDate storedDate(const platform::Cursor &row, int column)
{
    switch (row.kind(column)) {
    case platform::Cursor::Kind::Null:
        return {};
    case platform::Cursor::Kind::Text:
        if (const std::optional<QDate> date = plainIsoDate(row.text(column)))
            return *date;
        // A date with a time, an empty text or a damaged date is left to the QVariant reader
        // below.
        break;
    default:
        break;
    }
    return namedOnJunk(
        row, column, [](const QVariant &value, QStringView name) { return storedDate(value, name); });
}

} // namespace kelmo::readers
