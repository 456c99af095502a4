/*
 * Checks which characters a line edit accepts once a key filter is declared on it. The table test
 * sends key presses one by one and compares the text left in the field. The other tests call the
 * filter functions directly and send input method text and keys that type nothing, which take
 * other routes than ordinary characters.
 */
#include "dialogs/KeyFilters.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kelmo::dialogs;

namespace {

void type(QLineEdit &field, const QString &keys)
{
    for (const QChar c : keys) {
        // Qt's key codes for Latin letters are those of the capitals, so "a" is sent as Key_A,
        // while the event's text keeps the small letter that the field inserts.
        const int key = c == u'\b' ? int(Qt::Key_Backspace) : int(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&field, &press);
    }
}

struct FilterCase {
    const char *name;
    KeyFilter filter;
    Minus minus;
    const char *typed;
    // The field's whole text afterwards, in UTF-8 like typed.
    const char *kept;
};

class KeyFiltersTest : public ::testing::TestWithParam<FilterCase> { };

TEST_P(KeyFiltersTest, FieldKeepsOnlyWhatItsFilterPasses)
{
    const FilterCase &c = GetParam();
    QLineEdit field;
    declareKeyFilter(&field, c.filter, c.minus);
    type(field, QString::fromUtf8(c.typed));
    EXPECT_EQ(field.text().toStdString(), c.kept);
}

// In the first case comma and point both pass, while x, the blank and e are dropped: "-41,5.x e"
// becomes "-41,5.". The names serve as test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Fields, KeyFiltersTest,
    ::testing::Values(FilterCase {"DecimalWithMinus", KeyFilter::Decimal, Minus::Allowed, "-41,5.x e", "-41,5."},
        FilterCase {"DecimalWithoutMinus", KeyFilter::Decimal, Minus::Refused, "-3,5", "3,5"},
        FilterCase {"IntegerDropsDecimalSigns", KeyFilter::Integer, Minus::Refused, "1,2.-3a", "123"},
        FilterCase {"IntegerWithMinus", KeyFilter::Integer, Minus::Allowed, "-12", "-12"},
        FilterCase {"BackspacePasses", KeyFilter::Integer, Minus::Refused, "12\b", "1"},
        FilterCase {"LetterDropsDigitsBlanksAndAccents", KeyFilter::Letter, Minus::Refused, "aB1 çZ", "aBZ"}),
    [](const ::testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

TEST(KeyFilterFunctions, ControlCodesPassTheNumberFiltersButOnlyBackspaceTheLetterFilter)
{
    for (const char16_t code : {u'\b', u'\t', u'\r'}) {
        // A filter function returns the code to let it pass and 0 to drop it.
        EXPECT_EQ(Funcions_Metadata::filtreTeclaDecimal(code, false), code);
        EXPECT_EQ(Funcions_Metadata::filtreTeclaEnter(code, false), code);
        EXPECT_EQ(Funcions_Metadata::filtreTeclaLletra(code), code == u'\b' ? code : 0);
    }
}

// Counts the key presses that reach it; installed before a key filter, it sees only what passes.
class KeySeen : public QObject {
public:
    QList<int> keys;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        // False lets the event travel on to the field, so watching changes nothing.
        return false;
    }
};

TEST(KeyFilterInput, InputMethodTextIsFilteredAndKeysThatTypeNothingAlwaysPass)
{
    QLineEdit number;
    declareKeyFilter(&number, KeyFilter::Decimal, Minus::Refused);
    QInputMethodEvent composed;
    // The text arrives in one event and is filtered by character: ä, the refused minus and ½ go,
    // which leaves "1,5".
    composed.setCommitString(QStringLiteral("1,ä5-½"));
    QApplication::sendEvent(&number, &composed);
    EXPECT_EQ(number.text(), QStringLiteral("1,5"));

    // Tab, Enter and Delete type nothing: even the letter filter lets them through, so focus moves
    // on and the box stays editable.
    QLineEdit code;
    KeySeen seen;
    // Qt calls the event filter installed last first, so this one has to be installed before the
    // key filter is declared.
    code.installEventFilter(&seen);
    declareKeyFilter(&code, KeyFilter::Letter);
    // Key_1 is the counterexample: it types a digit, so it must be missing from the keys seen. Tab
    // and Return pass although filtreTeclaLletra gives 0 for their codes.
    const std::pair<Qt::Key, QChar> kKeys[]
        = {{Qt::Key_Tab, u'\t'}, {Qt::Key_Return, u'\r'}, {Qt::Key_Delete, QChar(127)}, {Qt::Key_1, u'1'}};
    for (const auto &[key, text] : kKeys) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(text));
        QApplication::sendEvent(&code, &press);
    }
    EXPECT_EQ(seen.keys, (QList<int> {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Delete}));
}

} // namespace
