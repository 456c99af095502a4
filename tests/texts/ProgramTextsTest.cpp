/*
 * Checks the program's own table of texts, which exists beside the catalogue, and how it reaches
 * the user. The first two tests read the table and the code-to-language mapping directly. The last
 * one goes through the loaders and reads the result back from the shared textosIdioma(), so what
 * it sees depends on the load made just before.
 */
#include "texts/ProgramTexts.h"

#include "core/LanguageTexts.h"
#include "core/RvCustomizer.h"
#include "support/InterfaceLanguage.h"
#include "support/TestSupport.h"
#include "texts/CatalanCatalogue.h"
#include "texts/Inicialitzadors.h"

#include <QRegularExpression>
#include <QSet>

using namespace kelmo;
using namespace kelmo::texts;

namespace {

// Sorted because a translation may put its placeholders in another order: "%2 of %1" and "%1: %2"
// both give {"%1", "%2"}. Repeats are kept, so a placeholder used twice in one language must be
// used twice in the others.
QStringList placeholders(const QString &text)
{
    QStringList found;
    for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("%\\d")).globalMatch(text))
        found << m.captured();
    found.sort();
    return found;
}

// A key of the catalogue would be added twice; a text lost in one language would show another
// language's wording or nothing; the three texts of a row are joined and marked alike.
TEST(ProgramTextsTest, EachTextHasItsOwnKeyAndAWordingInEveryLanguage)
{
    // Keys are compared in upper case, so two that differ only in case count as the same key.
    QSet<QString> keys;
    for (int i = 0; i < kCatalogueSize; ++i)
        keys.insert(QString::fromLatin1(kCatalogue[i].key).toUpper());
    for (const ProgramText &row : programTexts()) {
        SCOPED_TRACE(row.key);
        const QString key = QString::fromLatin1(row.key).toUpper();
        // Tested before the insertion below, so the one set catches a clash with the catalogue as
        // well as with an earlier row.
        EXPECT_FALSE(keys.contains(key));
        keys.insert(key);
        const QString catalan = QString::fromUtf8(row.catalan);
        for (const char *other : {row.spanish, row.english}) {
            const QString text = QString::fromUtf8(other);
            EXPECT_FALSE(text.trimmed().isEmpty());
            EXPECT_EQ(text.startsWith(QLatin1Char(' ')), catalan.startsWith(QLatin1Char(' '))) << other;
            EXPECT_EQ(text.endsWith(QLatin1Char(' ')), catalan.endsWith(QLatin1Char(' '))) << other;
            EXPECT_EQ(text.count(QLatin1Char('&')), catalan.count(QLatin1Char('&'))) << other;
            EXPECT_EQ(placeholders(text), placeholders(catalan)) << other;
        }
    }
}

TEST(ProgramTextsTest, LanguageOfALanguageFilesCode)
{
    const struct {
        const char *langid;
        // Italian gets Spanish, case makes no difference, and an empty or unknown code falls to
        // Catalan.
        ProgramLanguage language;
    } cases[] = {{"CA", ProgramLanguage::Catalan}, {"ES", ProgramLanguage::Spanish}, {"IT", ProgramLanguage::Spanish},
        {"EN", ProgramLanguage::English}, {"en", ProgramLanguage::English}, {"", ProgramLanguage::Catalan},
        {"FR", ProgramLanguage::Catalan}};
    for (const auto &c : cases)
        EXPECT_EQ(programLanguage(QString::fromLatin1(c.langid)), c.language) << c.langid;
}

class ProgramTextsLoadTest : public test::ProgramFolderTest { };

// Each load brings the program's own texts in the language it loaded; a file that cannot be used
// gives the Catalan ones with the Catalan catalogue.
TEST_F(ProgramTextsLoadTest, LoadersAddTheTextsInTheLanguageLoaded)
{
    const ProgramText &row = programTexts().front();
    const QString key = QString::fromLatin1(row.key);
    const struct {
        const char *language;
        const char *expected;
    } cases[] = {{"EN", row.english}, {"ES", row.spanish}, {"CA", row.catalan}, {"EN", row.english}};
    // English comes first and last: the last pass shows that a load replaces the texts another
    // language left.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        test::useInterfaceLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(textosIdioma().Item(key), QString::fromUtf8(c.expected));
    }

    // The file names English but holds nothing else, so the CA expected below can only come from
    // the fallback.
    writeFile(QStringLiteral("resource/broken.ini"), "[LANG]\nLangID=EN\n");
    RvCustomizer broken;
    broken.setPathFitxerIni(path(QStringLiteral("resource/broken.ini")));
    Inicialitzadors::LoadLang(&broken);
    EXPECT_EQ(textosIdioma().Item(QStringLiteral("LANGID")), QStringLiteral("CA"));
    EXPECT_EQ(textosIdioma().Item(key), QString::fromUtf8(row.catalan));
}

} // namespace
