#include "dialogs/KeyFilters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kelmo::dialogs;

namespace {

void type(QLineEdit &field, const QString &keys)
{
    for (const QChar c : keys) {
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
        EXPECT_EQ(Funcions_Metadata::filtreTeclaDecimal(code, false), code);
        EXPECT_EQ(Funcions_Metadata::filtreTeclaEnter(code, false), code);
        EXPECT_EQ(Funcions_Metadata::filtreTeclaLletra(code), code == u'\b' ? code : 0);
    }
}

} // namespace
