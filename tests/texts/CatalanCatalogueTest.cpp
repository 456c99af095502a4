/*
 * Checks the built-in table of Catalan texts by walking its rows from 0 to kCatalogueSize - 1.
 * Keys must differ, each section must hold a fixed number of rows, and certain words must be spelt
 * as listed. The tests read constant data and share no state, so their order does not matter.
 */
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
        // Keys are compared in capitals, so two that differ just in case count as duplicates.
        EXPECT_FALSE(keys.contains(QString::fromLatin1(row.key).toUpper())) << row.key;
        keys.insert(QString::fromLatin1(row.key).toUpper());
        ++perSection[QString::fromLatin1(sectionName(row.section))];
        // An underscore in a language file reads as a blank, so a text holding one could not come
        // back from such a file unchanged.
        EXPECT_FALSE(QString::fromUtf8(row.catalan).contains(QLatin1Char('_'))) << row.key;
    }
    const QHash<QString, int> expected {{"LANG", 1}, {"FORM", 16}, {"TAB", 15}, {"MENU", 18}, {"RADIO", 6},
        {"FRAME", 46}, {"LABEL", 222}, {"BUTTON", 64}, {"MSGBOX", 131}, {"CHECKBOX", 3}, {"VALIDACIO", 59},
        {"TEXTES", 210}};
    EXPECT_EQ(perSection, expected);
    // Puts the start of the continuation at row 615, as 791 - 176 = 615.
    EXPECT_EQ(kCatalogueSize - kContinuationStart, 176);
}

TEST(CatalanCatalogueTest, LanguageRowIsReadAsLangIdAndStoredAsLangid)
{
    EXPECT_STREQ(kCatalogue[0].key, "LANGID");
    EXPECT_STREQ(kCatalogue[0].fileKey, "LangID");
    EXPECT_STREQ(kCatalogue[0].catalan, "CA");
    EXPECT_EQ(kCatalogue[0].section, Section::Lang);
}

// Words once misspelt are spelt right, and nowhere in the catalogue misspelt again.
TEST(CatalanCatalogueTest, TheMendedWordsAreSpeltRight)
{
    for (const char *wrong : {"coversió", "Tots el fulls", "Exportació de serie", "Correctament", "Medadades",
             "Instruccions per la comanda", "conctacte"}) {
        for (int i = 0; i < kCatalogueSize; ++i)
            EXPECT_FALSE(QString::fromUtf8(kCatalogue[i].catalan).contains(QString::fromUtf8(wrong)))
                << kCatalogue[i].key << ": " << wrong;
    }
    const QHash<QString, QString> right {{"frm_Conversor_Coordendades.frame2", "Paràmetres de la conversió"},
        {"Label33", "Instruccions per a la comanda"}, {"METADATA_3", "Falta el rol del contacte."},
        {"frm_ExportacioXML.FrameExportacioSeries", "Exportació de sèrie:"},
        {"frm_ExportacioXML.Option1", "Tots els fulls"}, {"frm_ExportacioXML.correctament", "correctament"}};
    int found = 0;
    for (int i = 0; i < kCatalogueSize; ++i) {
        const auto it = right.constFind(QString::fromLatin1(kCatalogue[i].key));
        if (it == right.constEnd())
            continue;
        ++found;
        EXPECT_EQ(QString::fromUtf8(kCatalogue[i].catalan), *it) << kCatalogue[i].key;
    }
    // The loop passes over rows that are not listed, so a listed key gone from the catalogue shows
    // up in this count.
    EXPECT_EQ(found, right.size());
}
