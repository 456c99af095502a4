#include "FgdcFixture.h"
#include "exchange/Funcions_Importacio_MetadadesXML_shared.h"
#include "model/citation/isoKeyword.h"
#include "platform/Database.h"

namespace kelmo::test {
namespace {

namespace Shared = Funcions_Importacio_MetadadesXML_shared;

// The entry a keyword of type 5 (place) with the same text in the three languages resolves to.
qint64 resolvedKeyword(const GlobalsPtr &globals, qint64 thesaurus, const QString &text)
{
    isoKeyword keyword;
    keyword.Inicialitzar(globals);
    keyword.CITATION_ID = thesaurus;
    keyword.type_id = 5;
    keyword.keyword = keyword.keyword_sp = keyword.keyword_en = text;
    EXPECT_TRUE(Shared::ResoldreKeyword(globals, keyword)) << text.toStdString();
    return keyword.id;
}

// The lookups kept in memory for the import of one file answer what the database's query answers:
// texts equal without regard to case, accented and non-Latin letters included, the first of equal
// entries, only in the thesaurus sought.
TEST_F(FgdcTest, KeywordMatchesFindWhatTheQueryFinds)
{
    const qint64 places = Shared::CrearThesaurus(QStringLiteral("Places"));
    const qint64 other = Shared::CrearThesaurus(QStringLiteral("Other"));
    auto add = [&](const QString &text, const QString &spanish, const QString &english, qint64 thesaurus = 0) {
        return Shared::bddInsert(m_globals, thesaurus ? thesaurus : places, text, spanish, english, 2);
    };
    auto same = [&](const QString &text, qint64 thesaurus = 0) { return add(text, text, text, thesaurus); };
    const qint64 areas = same(QStringLiteral("Àrees protegides"));
    const qint64 rivers = same(QStringLiteral("RIVERS"));
    same(QStringLiteral("rivers"));
    const qint64 street = same(QStringLiteral("Straße"));
    const qint64 greek = same(QStringLiteral("ΣΊΣΥΦΟΣ"));
    const qint64 creek = same(QStringLiteral("O'Brien Creek"));
    const qint64 bridge = add(QStringLiteral("Pont"), QStringLiteral("Puente"), QStringLiteral("Bridge"));
    same(QStringLiteral("Lake"), other);
    const qint64 noSpanish = m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("KEYWORDLIST"));
    m_globals->conn->execute(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, "
                                            "KEYWORD_SP, KEYWORD_EN) VALUES (?, ?, 2, 'Vall', NULL, 'Valley')"),
        {noSpanish, places});

    const struct {
        const char *what;
        QString text, spanish, english;
        qint64 id;
    } cases[] = {
        {"accents in another case", QStringLiteral("ÀREES PROTEGIDES"), QStringLiteral("àrees protegides"),
            QStringLiteral("Àrees Protegides"), areas},
        {"the first of equal entries", QStringLiteral("Rivers"), QStringLiteral("rivers"), QStringLiteral("RiVeRs"),
            rivers},
        {"sharp s", QStringLiteral("STRAßE"), QStringLiteral("straße"), QStringLiteral("Straße"), street},
        {"sharp s is not ss", QStringLiteral("STRASSE"), QStringLiteral("strasse"), QStringLiteral("strasse"), -1},
        {"Greek", QStringLiteral("σίσυφοσ"), QStringLiteral("Σίσυφοσ"), QStringLiteral("ΣΊΣΥΦΟΣ"), greek},
        {"apostrophe", QStringLiteral("o'brien creek"), QStringLiteral("O'BRIEN CREEK"),
            QStringLiteral("O'Brien Creek"), creek},
        {"three texts", QStringLiteral("pont"), QStringLiteral("PUENTE"), QStringLiteral("bridge"), bridge},
        {"one text differs", QStringLiteral("Pont"), QStringLiteral("Pont"), QStringLiteral("Pont"), -1},
        {"a missing text is empty", QStringLiteral("vall"), QString(), QStringLiteral("valley"), noSpanish},
        {"another thesaurus's entry", QStringLiteral("Lake"), QStringLiteral("Lake"), QStringLiteral("Lake"), -1},
        {"a longer text", QStringLiteral("Rivers "), QStringLiteral("Rivers"), QStringLiteral("Rivers"), -1},
    };
    Shared::KeywordMatches matches(0);
    for (const auto &c : cases) {
        EXPECT_EQ(Shared::BuscarKeyword(m_globals, places, c.text, c.spanish, c.english), c.id) << c.what;
        EXPECT_EQ(matches.find(m_globals, places, c.text, c.spanish, c.english), c.id) << c.what;
    }
}

// Entries added while the lookups are kept are found again, in any case, and added once, whether
// their length was read before they were added or after.
TEST_F(FgdcTest, KeywordsAddedDuringAnImportAreFoundAgain)
{
    const qint64 thesaurus = Shared::CrearThesaurus(QStringLiteral("Rivers"));
    Shared::bddInsert(m_globals, thesaurus, QStringLiteral("Ebre"), QStringLiteral("Ebre"), QStringLiteral("Ebre"), 5);
    const auto resolved = [&](const QString &text) { return resolvedKeyword(m_globals, thesaurus, text); };
    {
        Shared::KeywordMatches matches(1);
        EXPECT_EQ(Shared::KeywordMatches::current(), &matches);
        // The first lookup of a length queries; the second reads the entries of that length.
        const qint64 segre = resolved(QStringLiteral("Segre"));
        EXPECT_EQ(resolved(QStringLiteral("SEGRE")), segre);
        const qint64 senia = resolved(QStringLiteral("Sénia"));
        EXPECT_EQ(resolved(QStringLiteral("SÉNIA")), senia);
        EXPECT_NE(senia, segre);
        const qint64 noguera = resolved(QStringLiteral("Noguera"));
        EXPECT_EQ(resolved(QStringLiteral("noguera")), noguera);
        EXPECT_EQ(resolved(QStringLiteral("NOGUERA")), noguera);
        const qint64 ebre = resolved(QStringLiteral("EBRE"));
        EXPECT_GT(ebre, 0);
        EXPECT_LT(ebre, segre);
    }
    EXPECT_EQ(Shared::KeywordMatches::current(), nullptr);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE CITATION_ID = ?"), {thesaurus}), 4);
}

// Kept for a whole run of files, the index gives no entry that a rolled-back file added nor one
// that another computer changed between two files.
TEST_F(FgdcTest, ARunsKeywordIndexGivesNoEntryThatIsGoneOrChanged)
{
    const qint64 thesaurus = Shared::CrearThesaurus(QStringLiteral("Rivers"));
    Shared::KeywordMatches matches(0);
    const auto resolved = [&](const QString &text) { return resolvedKeyword(m_globals, thesaurus, text); };
    auto stored = [&](qint64 id) {
        return m_globals->conn->scalar(QStringLiteral("SELECT KEYWORD FROM KEYWORDLIST WHERE ID = ?"), {id}).toString();
    };
    {
        platform::Transaction file(*m_globals->conn);
        EXPECT_GT(resolved(QStringLiteral("Segre")), 0);
    }
    const qint64 segre = resolved(QStringLiteral("Segre"));
    EXPECT_EQ(stored(segre), QStringLiteral("Segre"));
    EXPECT_EQ(resolved(QStringLiteral("SEGRE")), segre);
    {
        platform::Database other(m_globals->conn->path());
        other.execute(QStringLiteral("UPDATE KEYWORDLIST SET KEYWORD = 'Sió' WHERE ID = ?"), {segre});
    }
    const qint64 again = resolved(QStringLiteral("Segre"));
    EXPECT_NE(again, segre);
    EXPECT_EQ(stored(again), QStringLiteral("Segre"));
}

} // namespace
} // namespace kelmo::test
