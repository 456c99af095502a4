#include "exchange/ComparisonKeys.h"

#include <QString>
#include <gtest/gtest.h>

namespace kelmo::test {
namespace {

using comparisonkeys::caseFolded;
using comparisonkeys::characterCount;

// A text pasted from a file saved with a byte-order mark begins with U+FEFF. The mark is a character
// of the name wherever it stands: folding keeps it, so a name with it is never the name without it.
TEST(ComparisonKeysTest, FoldingKeepsEveryCharacterAByteOrderMarkIncluded)
{
    const QString mark(QChar(0xFEFF));
    const struct {
        const char *shows;
        QString text;
        QString folded;
    } cases[] = {
        {"a leading mark", mark + QStringLiteral("Institut Cartogràfic"),
            mark + QStringLiteral("institut cartogràfic")},
        {"a mark alone", mark, mark},
        {"two leading marks", mark + mark + QStringLiteral("A"), mark + mark + QStringLiteral("a")},
        {"a mark inside and at the end", QStringLiteral("Servei") + mark + QStringLiteral("D'AIGÜES") + mark,
            QStringLiteral("servei") + mark + QStringLiteral("d'aigües") + mark},
        {"a letter beyond the first plane", QStringLiteral("\U00010400 Ω"), QStringLiteral("\U00010428 ω")},
        {"the empty text", QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(caseFolded(c.text), c.folded);
        EXPECT_EQ(characterCount(caseFolded(c.text)), characterCount(c.text));
    }
    EXPECT_NE(caseFolded(mark + QStringLiteral("Servei")), caseFolded(QStringLiteral("Servei")));
    EXPECT_EQ(caseFolded(mark + QStringLiteral("SERVEI")), caseFolded(mark + QStringLiteral("servei")));
}

} // namespace
} // namespace kelmo::test
