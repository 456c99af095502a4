/*
 * Tests how numbers and dates are shown in the editor's boxes and read back from them. A read that
 * fails leaves the caller's value alone and notes the refused text under the box's object name; a
 * later read that succeeds takes the note away. The first tests use a TypedRefusals of their own.
 * The last one installs a tab binding that reads into the editor's refusals, and follows a refusal
 * into the error list that Validar fills.
 */
#include "editor/fields/Numbers.h"

#include "EditorFixture.h"
#include "core/isoTractamentErrorsValidacio.h"
#include "dialogs/DateField.h"
#include "editor/TabBinding.h"

#include <QLineEdit>
#include <QTreeWidget>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// Changes the default locale until the end of the scope. It needs a named variable, as a temporary
// would restore the old locale at once.
class LocaleScope {
public:
    explicit LocaleScope(const char *name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleScope() { QLocale::setDefault(m_before); }

private:
    // A default-constructed QLocale copies the current default, and members are initialised before
    // the constructor's body runs, so this holds the locale from before the change.
    QLocale m_before;
};

TEST(NumbersTest, NumbersShowInTheLocaleAndEitherDecimalSignReadsBack)
{
    const struct {
        const char *locale;
        const char *decimal; // what 1234567.25 shows as
    } kLocales[] = {{"ca_ES", "1234567,25"}, {"es_ES", "1234567,25"}, {"en_US", "1234567.25"}};
    const struct {
        const char *typed;
        std::optional<double> read; // nothing: the text is refused and the value kept
        // An empty text is taken and empties the value. A refused one leaves the 7.0 set before
        // each read, which is why those rows list 7.0: trailing letters, both signs in one number,
        // and a size beyond what a double holds.
        bool taken;
    } kTyped[] = {
        {"1,5", 1.5, true},
        {"1.5", 1.5, true},
        {" -0,25 ", -0.25, true},
        {"0", 0.0, true},
        {"", std::nullopt, true},
        {"12abc", 7.0, false},
        {"1.234,5", 7.0, false},
        {"1e400", 7.0, false},
        {"abc", 7.0, false},
    };
    for (const auto &l : kLocales) {
        SCOPED_TRACE(l.locale);
        LocaleScope locale(l.locale);
        QLineEdit box;
        box.setObjectName(QStringLiteral("txt_number"));
        fields::showNumber(box, std::optional<double>(1234567.25));
        EXPECT_EQ(box.text(), QString::fromLatin1(l.decimal));
        fields::showNumber(box, std::optional<double>(0.0));
        EXPECT_EQ(box.text(), QStringLiteral("0"));
        fields::showNumber(box, std::optional<double>());
        EXPECT_EQ(box.text(), QString());
        // This is 2^53 + 1, the first whole number a double cannot hold, so a detour through
        // double would change the last digit.
        fields::showNumber(box, std::optional<qint64>(9007199254740993));
        EXPECT_EQ(box.text(), QStringLiteral("9007199254740993"));

        // Large numbers show without group separators and read back equal.
        fields::TypedRefusals refusals;
        // The values are compared exactly, so the text shown has to carry enough digits to give
        // the same double again.
        for (double large : {123456789012.125, -98765432.5, 1e20}) {
            fields::showNumber(box, std::optional<double>(large));
            std::optional<double> back;
            EXPECT_TRUE(fields::readReal(refusals, box, QStringLiteral("i1000"), back)) << box.text().toStdString();
            EXPECT_EQ(back, large);
        }
        std::optional<qint64> wholeBack;
        fields::showNumber(box, std::optional<qint64>(9007199254740993));
        EXPECT_TRUE(fields::readInteger(refusals, box, QStringLiteral("i1000"), 0, 1LL << 62, wholeBack));

        for (const auto &t : kTyped) {
            SCOPED_TRACE(t.typed);
            box.setText(QString::fromLatin1(t.typed));
            std::optional<double> value = 7.0;
            EXPECT_EQ(fields::readReal(refusals, box, QStringLiteral("i2000"), value), t.taken);
            EXPECT_EQ(value, t.read);
            EXPECT_EQ(refusals.isEmpty(), t.taken);
        }
    }
}

// Both bounds belong to the range 0 to 32767: 32767 is taken, while 32768 and -1 are refused and
// leave the 5 set before each read.
TEST(NumbersTest, WholeNumbersAreRefusedOutsideTheirRange)
{
    fields::TypedRefusals refusals;
    QLineEdit box;
    box.setObjectName(QStringLiteral("txt_count"));
    const struct {
        const char *typed;
        std::optional<qint64> read;
        bool taken;
    } kCases[] = {
        {"2,5", 2, true}, // half to even
        {"3.5", 4, true},
        {"32767", 32767, true},
        {"32768", 5, false},
        {"-1", 5, false},
        {"99999999999999999999", 5, false},
        {"", std::nullopt, true},
    };
    for (const auto &c : kCases) {
        box.setText(QString::fromLatin1(c.typed));
        std::optional<qint64> value = 5;
        EXPECT_EQ(fields::readInteger(refusals, box, QStringLiteral("i3000"), 0, 32767, value), c.taken) << c.typed;
        EXPECT_EQ(value, c.read) << c.typed;
    }
    // A setter's refusal is remembered the same way, and forgotten once the box reads.
    box.setText(QStringLiteral("x"));
    // readNumber leaves the decision to the function it is given; false from it counts as a
    // refusal.
    EXPECT_FALSE(fields::readNumber(refusals, box, QStringLiteral("i3000"), [](const QString &) { return false; }));
    // The loop's last row was taken and left no refusal for this box, so the one entry is the "x"
    // just read.
    ASSERT_EQ(refusals.refusals().size(), 1);
    EXPECT_EQ(refusals.refusals().value(QStringLiteral("txt_count")).text, QStringLiteral("x"));
    EXPECT_TRUE(fields::readNumber(refusals, box, QStringLiteral("i3000"), [](const QString &) { return true; }));
    EXPECT_TRUE(refusals.isEmpty());
}

TEST(NumbersTest, DatesPassAsDates)
{
    dialogs::DateField field(nullptr, QStringLiteral("dpick_test"));
    for (const QDate &date : {QDate(2005, 3, 1), QDate(1899, 12, 31), QDate(2099, 1, 1)}) {
        fields::showDate(field, date);
        EXPECT_EQ(fields::dateOf(field), date);
    }
    // An invalid QDate stands for no date: the field becomes empty, and reading it gives an
    // invalid date again.
    fields::showDate(field, QDate());
    EXPECT_FALSE(field.date().has_value());
    EXPECT_FALSE(fields::dateOf(field).isValid());
}

// Writes tab 0 back by reading one number box of the editor.
class ReadingBinding : public TabBinding {
public:
    QString typed;
    // Outlives the single updates, so a test can see whether a read replaced it or kept it.
    std::optional<double> value = 42.0;

    void update(int tab, frm_MD_Metadata &editor, bool) override
    {
        if (tab != 0)
            return;
        auto *box = editor.control<QLineEdit>(QStringLiteral("txt_Met_MetadataStandardVersion"));
        // Writes the text into the box at each update, so a test only sets `typed` and then
        // validates.
        box->setText(typed);
        fields::readReal(editor, *box, QStringLiteral("i1005"), value);
    }
};

class RefusalTest : public EditorTest {
protected:
    void TearDown() override
    {
        EditorTest::TearDown();
        // The binding was installed through a free function and not on the editor, so it is taken
        // out here, once the base fixture has finished with its own cleanup.
        setTabBinding(nullptr);
    }
};

TEST_F(RefusalTest, ARefusedNumberFailsValidationUnderItsFieldUntilItIsMended)
{
    auto binding = std::make_unique<ReadingBinding>();
    // The pointer is taken before the move, as the test still has to set `typed` and read `value`
    // once the binding has been handed over.
    ReadingBinding *reading = binding.get();
    // Must come before show(), because opening the editor already validates and so reads through
    // the binding.
    setTabBinding(std::move(binding));
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    auto *errors = editor->control<QTreeWidget>(QStringLiteral("ListView_Errors"));
    // Joins the cells of all rows and columns, so the search does not depend on where the message
    // stands.
    const auto listed = [&] {
        QStringList texts;
        for (int row = 0; row < errors->topLevelItemCount(); ++row) {
            for (int column = 0; column < errors->columnCount(); ++column)
                texts << errors->topLevelItem(row)->text(column);
        }
        return texts.join(QLatin1Char('|'));
    };
    // The expected message carries the refused text itself, so it cannot be mistaken for an error
    // about another field.
    const QString told = textosIdioma().Item(QStringLiteral("NUMBERS_1")).arg(QStringLiteral("12abc"));

    reading->typed = QStringLiteral("12abc");
    reading->value = 42.0; // the opening's validation has read the empty box
    EXPECT_FALSE(editor->Validar());
    EXPECT_EQ(reading->value, 42.0);
    EXPECT_TRUE(listed().contains(told)) << listed().toStdString();

    reading->typed = QStringLiteral("12,5");
    // "12,5" now reads as 12.5, which removes the refusal, and the list filled by this run no
    // longer has the message.
    editor->Validar();
    EXPECT_EQ(reading->value, 12.5);
    EXPECT_TRUE(editor->typedRefusals.isEmpty());
    EXPECT_FALSE(listed().contains(told));
}

} // namespace
