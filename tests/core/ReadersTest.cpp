/*
 * Checks how numbers and dates are read from stored values and from text the user types, and how
 * numbers are written back as text for the user. A stored value is read both as a variant and by
 * position from a one-row table, and the two are held to the same expectation; junk throws a
 * RuntimeError. Typed text is refused by returning false, with the caller's variable left as it
 * was. Three of the tests make Catalan the default locale while they run, and each puts the former
 * default back at its end.
 */
#include "core/Readers.h"

#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace kelmo;

namespace {

// Sets the default locale for one scope. The default belongs to the whole process, so without the
// restoring destructor a Catalan test would change how the tests after it read and write numbers.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    // Default construction copies the current default locale. Members are initialised before the
    // constructor's body runs, so this holds the former default and not the one being set.
    QLocale m_previous;
};

// A null that has a type, as opposed to the invalid QVariant() of the second case below; both have
// to read as not given.
const QVariant kNull = QVariant(QMetaType::fromType<qlonglong>());

// A value stored as it is bound, in a column of no declared kind, and read back: the readers by
// position must read the row as the readers of the value read the value.
class StoredRow {
public:
    explicit StoredRow(const QVariant &value)
        : m_db(m_dir.filePath(QStringLiteral("v.db")), platform::Database::OpenMode::Create)
    {
        // With no declared type the column has no preferred kind to convert to, so the text 42
        // stays text and the real 3.0 stays real. A column declared INTEGER could change the value
        // before the reader sees it.
        m_db.execute(QStringLiteral("CREATE TABLE V (STORED)"));
        m_db.execute(QStringLiteral("INSERT INTO V (STORED) VALUES (?)"), {value});
        m_row.emplace(m_db.query(QStringLiteral("SELECT STORED FROM V")));
        // Moves onto the only row, so that row() hands out a cursor whose column 0 can be read at
        // once.
        m_row->next();
    }
    const platform::Cursor &row() const { return *m_row; }

private:
    // The order of the members matters: they are destroyed in reverse, so the cursor goes before
    // its database, and the database before the folder that holds its file.
    QTemporaryDir m_dir;
    platform::Database m_db;
    std::optional<platform::Cursor> m_row;
};

// One stored value with what each reader makes of it. The two junk flags are separate because a
// value can be a good real and still be junk as an integer: 2.5 gives 2.5 from storedReal but
// makes storedInteger throw, while 3.0 passes both.
struct StoredCase {
    const char *shows;
    QVariant stored;
    bool junk;
    std::optional<double> real; // what storedReal gives when not junk
    std::optional<qint64> integer; // what storedInteger gives, when the value is not junk for it
    bool integerJunk;
};

TEST(ReadersTest, StoredNumbersAreNumbersOrNotGivenAndJunkIsAnError)
{
    const StoredCase cases[] = {
        {"NULL is not given", kNull, false, std::nullopt, std::nullopt, false},
        {"an invalid value is not given", QVariant(), false, std::nullopt, std::nullopt, false},
        {"the empty text is not given", QString(""), false, std::nullopt, std::nullopt, false},
        {"0 is a value", qlonglong(0), false, 0.0, 0, false},
        {"a negative integer", qlonglong(-12), false, -12.0, -12, false},
        {"a real", 2.5, false, 2.5, std::nullopt, true},
        {"a whole real reads as an integer", 3.0, false, 3.0, 3, false},
        {"a negative real", -0.25, false, -0.25, std::nullopt, true},
        {"digits stored as text", QString("42"), false, 42.0, 42, false},
        {"a decimal point in a text", QString("2.5"), false, 2.5, std::nullopt, true},
        {"a regional decimal comma is junk", QString("2,5"), true, {}, {}, true},
        {"a group separator is junk", QString("1,234"), true, {}, {}, true},
        {"trailing letters are junk", QString("12abc"), true, {}, {}, true},
        {"letters are junk", QString("abc"), true, {}, {}, true},
    };
    for (const StoredCase &c : cases) {
        SCOPED_TRACE(c.shows);
        const StoredRow stored(c.stored);
        if (c.junk) {
            EXPECT_THROW(readers::storedReal(c.stored), platform::RuntimeError);
            EXPECT_THROW(readers::storedReal(stored.row(), 0), platform::RuntimeError);
        } else {
            EXPECT_EQ(readers::storedReal(c.stored), c.real);
            EXPECT_EQ(readers::storedReal(stored.row(), 0), c.real);
        }
        // Junk makes storedId throw as well. Giving 0 instead would make a damaged id look like
        // one that was not given.
        if (c.integerJunk) {
            EXPECT_THROW(readers::storedInteger(c.stored), platform::RuntimeError);
            EXPECT_THROW(readers::storedId(c.stored), platform::RuntimeError);
            EXPECT_THROW(readers::storedId(stored.row(), 0), platform::RuntimeError);
        } else {
            EXPECT_EQ(readers::storedInteger(c.stored), c.integer);
            // An id has no separate state for not given: a stored NULL and a stored 0 both come
            // out as 0, where storedInteger tells them apart as nullopt and 0.
            EXPECT_EQ(readers::storedId(c.stored), c.integer.value_or(0)) << "an id not given is 0";
            EXPECT_EQ(readers::storedInteger(stored.row(), 0), c.integer);
        }
    }
}

TEST(ReadersTest, JunkNamesTheColumnAndTheValue)
{
    try {
        readers::storedReal(QString("12abc"), u"DENSITY");
        // FAIL ends the test here. Without it, a reader that accepted the junk would never enter
        // the catch block and the test would pass with nothing checked.
        FAIL() << "junk was read";
    } catch (const platform::RuntimeError &error) {
        EXPECT_EQ(error.number(), readers::TypeMismatch);
        EXPECT_TRUE(error.description().contains(QLatin1String("DENSITY"))) << error.description().toStdString();
        EXPECT_TRUE(error.description().contains(QLatin1String("12abc")));
    }
    // Read by position, the column is named too.
    const StoredRow stored(QStringLiteral("12abc"));
    try {
        // No column name is passed, so the STORED expected in the description can only come from
        // the row itself.
        readers::storedDate(stored.row(), 0);
        FAIL() << "junk was read by position";
    } catch (const platform::RuntimeError &error) {
        EXPECT_TRUE(error.description().contains(QLatin1String("STORED"))) << error.description().toStdString();
    }
}

// A stored date is ISO text, with or without a time after it, and the time is dropped. The day
// must exist: 2024 is a leap year, so 29 February is read, while the same day of 2023 is junk and
// not moved to 1 March. A tail that is not a time, as in 2024-02-29x, is junk too.
TEST(ReadersTest, StoredDates)
{
    struct Case {
        const char *shows;
        QVariant stored;
        QDate expected;
        bool junk;
    } cases[] = {
        {"NULL is no date", QVariant(QMetaType::fromType<QString>()), QDate(), false},
        {"the empty text is no date", QString(""), QDate(), false},
        {"a date", QString("2024-02-29"), QDate(2024, 2, 29), false},
        {"a date-time keeps its day", QString("2024-02-29T13:45:00"), QDate(2024, 2, 29), false},
        {"a date-time with a blank", QString("2024-02-29 13:45:00"), QDate(2024, 2, 29), false},
        {"a date value", QDate(2001, 1, 2), QDate(2001, 1, 2), false},
        {"no such day", QString("2023-02-29"), QDate(), true},
        {"a partial date", QString("2024-05"), QDate(), true},
        {"a regional form", QString("29/02/2024"), QDate(), true},
        {"a date with a tail", QString("2024-02-29x"), QDate(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        const StoredRow stored(c.stored);
        if (c.junk) {
            EXPECT_THROW(readers::storedDate(c.stored), platform::RuntimeError);
            EXPECT_THROW(readers::storedDate(stored.row(), 0), platform::RuntimeError);
        } else {
            EXPECT_EQ(readers::storedDate(c.stored), c.expected);
            EXPECT_EQ(readers::storedDate(stored.row(), 0), c.expected);
        }
    }
    // Binding mirrors reading: a date is bound as the ISO text storedDate accepts, and an invalid
    // date as null, which storedDate reads as no date.
    EXPECT_EQ(readers::boundDate(QDate(2024, 3, 1)), QVariant(QStringLiteral("2024-03-01")));
    EXPECT_TRUE(readers::boundDate(QDate()).isNull());
}

TEST(ReadersTest, TypedNumbersAreTheWholeTextOrRefused)
{
    // In Catalan the comma is the decimal sign and the point separates groups. Still, 2.5 has to
    // read as 2.5, and 1.234,5 is refused instead of being taken as 1234.5.
    const LocaleScope catalan(QLocale(QLocale::Catalan, QLocale::Spain));
    struct Case {
        const char *shows;
        const char *typed;
        bool read;
        std::optional<double> expected;
    } cases[] = {
        {"empty is not given, never 0", "", true, std::nullopt},
        {"blanks are not given", "   ", true, std::nullopt},
        {"0 is a value", "0", true, 0.0},
        {"decimal comma", "2,5", true, 2.5},
        {"decimal point", "2.5", true, 2.5},
        {"negative", "-12,75", true, -12.75},
        {"a plus sign", "+3", true, 3.0},
        {"blanks around", "  0,9996 ", true, 0.9996},
        {"an exponent", "1e3", true, 1000.0},
        {"trailing letters", "12abc", false, 99.0},
        {"letters", "abc", false, 99.0},
        {"a group separator and a decimal sign", "1.234,5", false, 99.0},
        {"two decimal signs", "1,2,3", false, 99.0},
        {"a blank inside", "1 234", false, 99.0},
        {"infinity", "inf", false, 99.0},
        {"not a number", "nan", false, 99.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        // No case expects 99 from a text that is read, so it shows whether the reader wrote to the
        // variable. An empty text must replace it with nullopt and return true; a refused one must
        // leave it.
        std::optional<double> value = 99.0;
        EXPECT_EQ(readers::typedReal(QString::fromUtf8(c.typed), value), c.read);
        EXPECT_EQ(value, c.expected) << "a refused text leaves the value";
    }
}

// Halves go to the even neighbour, so 2,5 gives 2 and 3.5 gives 4, while 6,7 simply rounds to 7.
// The limits are inclusive: 100 is read, but 101 and -101 are refused and not clamped, and the 5
// set beforehand stays. No locale is set here, so both decimal signs must be read under whatever
// default the run has.
TEST(ReadersTest, TypedIntegersRoundHalvesToEvenAndKeepTheirRange)
{
    struct Case {
        const char *shows;
        const char *typed;
        bool read;
        std::optional<qint64> expected;
    } cases[] = {
        {"empty is not given", "", true, std::nullopt},
        {"0", "0", true, 0},
        {"negative", "-7", true, -7},
        {"a half down to even", "2,5", true, 2},
        {"a half up to even", "3.5", true, 4},
        {"a fraction rounds", "6,7", true, 7},
        {"the maximum", "100", true, 100},
        {"above the maximum", "101", false, 5},
        {"below the minimum", "-101", false, 5},
        {"junk", "12abc", false, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        std::optional<qint64> value = 5;
        EXPECT_EQ(readers::typedInteger(QString::fromUtf8(c.typed), -100, 100, value), c.read);
        EXPECT_EQ(value, c.expected);
    }
}

// The day comes first in the Catalan short form, so 05/03/2024 is 5 March. For the same reason
// 12/13/2024 has month 13 and is refused; it must not be retried with the month first as 13
// December.
TEST(ReadersTest, TypedDatesAreIsoOrTheLocaleShortFormWithTheFullYear)
{
    const LocaleScope catalan(QLocale(QLocale::Catalan, QLocale::Spain));
    struct Case {
        const char *shows;
        const char *typed;
        bool read;
        QDate expected;
    } cases[] = {
        {"empty is no date", "", true, QDate()},
        {"ISO", "2024-02-29", true, QDate(2024, 2, 29)},
        {"the locale's short form", "29/2/2024", true, QDate(2024, 2, 29)},
        {"the short form with two-digit day and month", "05/03/2024", true, QDate(2024, 3, 5)},
        {"no such day", "2023-02-29", false, QDate(1999, 9, 9)},
        {"no such month", "12/13/2024", false, QDate(1999, 9, 9)},
        {"a partial date", "2024-05", false, QDate(1999, 9, 9)},
        {"a year alone", "2024", false, QDate(1999, 9, 9)},
        {"a two-digit year would guess its century", "05/03/24", false, QDate(1999, 9, 9)},
        {"trailing letters", "2024-02-29abc", false, QDate(1999, 9, 9)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        QDate value(1999, 9, 9);
        EXPECT_EQ(readers::typedDate(QString::fromUtf8(c.typed), value), c.read);
        EXPECT_EQ(value, c.expected);
    }
}

// What userText writes must be accepted by typedReal and give exactly the same double. The numbers
// are chosen to catch lost digits: with six significant digits 6378137 would come back as 6378140,
// and 298.257223563 as 298.257.
TEST(ReadersTest, UserTextReadsBackAsTheSameNumber)
{
    const LocaleScope catalan(QLocale(QLocale::Catalan, QLocale::Spain));
    EXPECT_EQ(readers::userText(std::optional<double>(2.5)), QStringLiteral("2,5"));
    EXPECT_EQ(readers::userText(std::optional<double>(500000.0)), QStringLiteral("500000")) << "no group separator";
    EXPECT_EQ(readers::userText(std::optional<double>(0.0)), QStringLiteral("0"));
    EXPECT_EQ(readers::userText(std::optional<double>()), QString());
    EXPECT_EQ(readers::userText(std::optional<qint64>(-3)), QStringLiteral("-3"));
    for (const double number : {0.1, -123.456, 6378137.0, 298.257223563, 1e-9}) {
        std::optional<double> back;
        ASSERT_TRUE(readers::typedReal(readers::userText(std::optional<double>(number)), back));
        EXPECT_EQ(back, number);
    }
}

} // namespace
