#include "texts/CatalanCatalogue.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>

using namespace kelmo::texts;

TEST(CatalanCatalogueTest, HoldsEveryKeyOnceWithTheSectionCounts)
{
    ASSERT_EQ(kCatalogueSize, 791);
    QSet<QString> keys;
    QHash<QString, int> perSection;
    for (int i = 0; i < kCatalogueSize; ++i) {
        const CatalogueEntry &row = kCatalogue[i];
        EXPECT_FALSE(keys.contains(QString::fromLatin1(row.key).toUpper())) << row.key;
        keys.insert(QString::fromLatin1(row.key).toUpper());
        ++perSection[QString::fromLatin1(sectionName(row.section))];
        EXPECT_FALSE(QString::fromUtf8(row.catalan).contains(QLatin1Char('_'))) << row.key;
    }
    const QHash<QString, int> expected {{"LANG", 1}, {"FORM", 16}, {"TAB", 15}, {"MENU", 18}, {"RADIO", 6},
        {"FRAME", 46}, {"LABEL", 222}, {"BUTTON", 64}, {"MSGBOX", 131}, {"CHECKBOX", 3}, {"VALIDACIO", 59},
        {"TEXTES", 210}};
    EXPECT_EQ(perSection, expected);
    EXPECT_EQ(kCatalogueSize - kContinuationStart, 176);
}

TEST(CatalanCatalogueTest, LanguageRowIsReadAsLangIdAndStoredAsLangid)
{
    EXPECT_STREQ(kCatalogue[0].key, "LANGID");
    EXPECT_STREQ(kCatalogue[0].fileKey, "LangID");
    EXPECT_STREQ(kCatalogue[0].catalan, "CA");
    EXPECT_EQ(kCatalogue[0].section, Section::Lang);
}
