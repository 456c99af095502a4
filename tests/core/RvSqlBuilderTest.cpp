/*
 * Checks RvSqlBuilder, which gathers a table name and columns and makes one INSERT statement of
 * them. SetTable and AddColumn come first; then GetSqlInsert gives the text with a question mark
 * for each value, values() gives the values in the same order, and execute runs both on a
 * database. Values that are not given are left out together with their column. Table and column
 * names go into the text itself, so they are checked, and a bad one throws from GetSqlInsert and
 * execute alike.
 */
#include "core/RvSqlBuilder.h"

#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kelmo::RvSqlBuilder;
using kelmo::platform::RuntimeError;

TEST(RvSqlBuilderTest, LeavesOutOnlyValuesThatAreNotGiven)
{
    const struct {
        const char *what;
        QVariant value;
        bool written;
    } cases[] = {
        {"null value", QVariant(), false},
        {"empty text", QString(), false},
        {"invalid date", QDate(), false},
        {"invalid date-time", QDateTime(), false},
        {"zero is a value", 0, true},
        {"zero real is a value", 0.0, true},
        {"the text 0", QStringLiteral("0"), true},
        {"a blank", QStringLiteral(" "), true},
        {"negative number", -5, true},
    };
    // ID is present in each case because a statement without columns throws. A value that is left
    // out therefore gives one value and a column list of ID alone; a written one gives two values
    // and "ID,V ". Zero and a single blank count as given, an empty text does not.
    for (const auto &c : cases) {
        RvSqlBuilder builder;
        builder.SetTable(QStringLiteral("T"));
        builder.AddColumn(QStringLiteral("ID"), 7);
        builder.AddColumn(QStringLiteral("V"), c.value);
        EXPECT_EQ(builder.values().size(), c.written ? 2 : 1) << c.what;
        EXPECT_EQ(builder.GetSqlInsert().contains(QLatin1String("ID,V ")), c.written) << c.what;
    }
}

TEST(RvSqlBuilderTest, StatementTextAndTypedValues)
{
    RvSqlBuilder builder;
    builder.SetTable(QStringLiteral("FIRST"));
    builder.AddColumn(QStringLiteral("ID"), 7);
    builder.AddColumn(QStringLiteral("CODE"), QVariant());
    builder.AddColumn(QStringLiteral("NAME"), QStringLiteral("O'Brien"));
    // A second SetTable changes only the name. The columns added under FIRST are kept and go into
    // T, which is why ID and NAME appear in the expected text. CODE has no value, so it takes
    // neither a name nor a question mark.
    builder.SetTable(QStringLiteral("T"));
    builder.AddColumn(QStringLiteral("DATA"), QDate(2005, 1, 31));
    builder.AddColumn(QStringLiteral("WHEN_"), QDateTime(QDate(2005, 1, 31), QTime(13, 5, 9)));
    builder.AddColumn(QStringLiteral("SIZE"), 1234.5);
    const QString expected = QStringLiteral("INSERT INTO T ( ID,NAME,DATA,WHEN_,SIZE ) VALUES ( ?,?,?,?,? );");
    EXPECT_EQ(builder.GetSqlInsert(), expected);
    EXPECT_EQ(builder.GetSqlInsert(), expected) << "reading the statement changes nothing";
    // Dates are already ISO text here, with a T before the time. The apostrophe in the name is not
    // doubled, since the value is bound and never becomes part of the statement.
    EXPECT_EQ(builder.values(),
        (QVariantList {7, QStringLiteral("O'Brien"), QStringLiteral("2005-01-31"),
            QStringLiteral("2005-01-31T13:05:09"), 1234.5}));
}

// Dates are written as Qt writes an ISO date, its padded years and the years it cannot write so
// included.
TEST(RvSqlBuilderTest, DatesAreWrittenAsIsoDates)
{
    for (const QDate &date : {QDate(1, 1, 1), QDate(999, 2, 3), QDate(2026, 12, 14), QDate(9999, 12, 31),
             QDate(10000, 1, 1), QDate(-44, 3, 15)}) {
        RvSqlBuilder builder;
        builder.SetTable(QStringLiteral("T"));
        builder.AddColumn(QStringLiteral("DATA"), date);
        // A valid date counts as a value even when its year lies outside 0 to 9999, so the column
        // must not be dropped. Year 1 is padded and gives 0001-01-01.
        ASSERT_EQ(builder.values().size(), 1);
        EXPECT_EQ(builder.values().first(), QVariant(date.toString(Qt::ISODate))) << date.toJulianDay();
    }
}

TEST(RvSqlBuilderTest, RefusesAnEmptyStatementAndNamesThatAreNotNames)
{
    RvSqlBuilder builder;
    builder.SetTable(QStringLiteral("T"));
    // The only column has an empty text and is left out, so nothing remains to insert. After reset
    // the table name is gone as well, and the builder refuses again.
    builder.AddColumn(QStringLiteral("A"), QString());
    EXPECT_THROW(builder.GetSqlInsert(), RuntimeError);
    builder.reset();
    EXPECT_THROW(builder.GetSqlInsert(), RuntimeError);

    QTemporaryDir dir;
    kelmo::platform::Database db(dir.filePath(QStringLiteral("t.db")), kelmo::platform::Database::OpenMode::Create);
    db.execute(QStringLiteral("CREATE TABLE T (A INTEGER, \"LANGUAGE\" TEXT)"));
    // The refused names would change the statement if they were copied into it: they end it early,
    // close the column list or add a column. Names wrapped in square brackets or double quotes are
    // accepted as quoted names.
    const struct {
        const char *table;
        const char *column;
        bool accepted;
    } cases[] = {
        {"T; DROP TABLE T", "A", false},
        {"T", "A) VALUES (1); --", false},
        {"T", "A, A", false},
        {"[T]", "A", true},
        {"T", "\"LANGUAGE\"", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " / " + c.column);
        // The builder is shared by all the cases, so without reset the columns of earlier ones
        // would still be in the next statement.
        builder.reset();
        builder.SetTable(QString::fromUtf8(c.table));
        builder.AddColumn(QString::fromUtf8(c.column), 1);
        if (c.accepted) {
            EXPECT_NO_THROW(builder.GetSqlInsert());
            EXPECT_NO_THROW(builder.execute(db));
        } else {
            // Neither the text nor the statement run on the connection takes the name.
            EXPECT_THROW(builder.GetSqlInsert(), RuntimeError);
            EXPECT_THROW(builder.execute(db), RuntimeError);
        }
    }
    // The two accepted cases inserted one row each. The count also proves that the refused ones
    // added nothing and that table T still exists.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 2);
}

TEST(RvSqlBuilderTest, StoresTypedValuesThatReadBackAsWritten)
{
    QTemporaryDir dir;
    kelmo::platform::Database db(dir.filePath(QStringLiteral("t.db")), kelmo::platform::Database::OpenMode::Create);
    db.execute(QStringLiteral("CREATE TABLE T (ID INTEGER, SIZE REAL, DATA TEXT, NAME TEXT, NOTE TEXT)"));
    RvSqlBuilder builder;
    builder.SetTable(QStringLiteral("T"));
    builder.AddColumn(QStringLiteral("ID"), 0);
    builder.AddColumn(QStringLiteral("SIZE"), 1234.5);
    builder.AddColumn(QStringLiteral("DATA"), QDate(2005, 1, 31));
    builder.AddColumn(QStringLiteral("NAME"), QStringLiteral("l'any"));
    builder.AddColumn(QStringLiteral("NOTE"), QString());
    builder.execute(db);
    auto row = db.query(QStringLiteral("SELECT ID, typeof(SIZE), SIZE, DATA, NAME, NOTE FROM T"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toInt(), 0);
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("real"));
    EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 1234.5);
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("2005-01-31"));
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("l'any"));
    // The empty text was never part of the INSERT, so the database filled the column with NULL.
    // The ID of 0 above was written as a value.
    EXPECT_TRUE(row.value(5).isNull());
}

// A value given as what it is and the same value given as a variant are stored alike: the same
// type and the same value, or no value at all.
TEST(RvSqlBuilderTest, ValuesGivenTypedAreStoredAsTheirVariants)
{
    QTemporaryDir dir;
    kelmo::platform::Database db(dir.filePath(QStringLiteral("t.db")), kelmo::platform::Database::OpenMode::Create);
    // V has no declared type, so typeof(V) shows the type each value was bound with and not one
    // the column converted it to.
    db.execute(QStringLiteral("CREATE TABLE T (ID INTEGER, V)"));
    qint64 id = 0;
    // Inserts one row under a fresh id, with V added by the caller's function, and reads back type
    // and value as one text, such as integer:-5. A V that was left out reads as null with nothing
    // after the colon.
    const auto stored = [&](auto add) {
        RvSqlBuilder builder;
        builder.SetTable(QStringLiteral("T"));
        builder.AddColumn(QStringLiteral("ID"), ++id);
        add(builder);
        builder.execute(db);
        auto row = db.query(QStringLiteral("SELECT typeof(V), V FROM T WHERE ID = ?"), {id});
        // An ASSERT cannot be used here, because it returns without a value and this function has
        // to return a text.
        EXPECT_TRUE(row.next());
        return row.value(0).toString() + QLatin1Char(':') + row.value(1).toString();
    };
    const auto compare = [&](const char *what, auto value) {
        // The first call passes the value in its own type and the second wraps it in a QVariant,
        // so the two can take different overloads of AddColumn and must still store the same.
        const QString typed = stored([&](RvSqlBuilder &builder) { builder.AddColumn(QStringLiteral("V"), value); });
        const QString variant = stored(
            [&](RvSqlBuilder &builder) { builder.AddColumn(QStringLiteral("V"), QVariant::fromValue(value)); });
        EXPECT_EQ(typed, variant) << what;
    };
    compare("zero", 0);
    compare("negative number", -5);
    // This is 1099511627776, which needs more than 32 bits; cut to an int it would be 0.
    compare("large number", qint64(1) << 40);
    compare("truth value", true);
    compare("real", 0.25);
    compare("text", QStringLiteral("l'àrea €"));
    compare("empty text", QString(QLatin1String("")));
    compare("null text", QString());
}
