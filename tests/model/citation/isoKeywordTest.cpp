/*
 * Exercises a single thesaurus entry: the seeded data it relies on, reading its row, choosing a
 * text by language, and adding, changing and removing it in KEYWORDLIST. An entry starts in memory
 * without a row, gets its identifier from Alta or Load, and is then addressed by it. Links in
 * KEYWORDS protect an entry from removal. The upkeep calls must leave no transaction open, whether
 * they succeed, refuse or fail.
 */
#include "model/citation/isoKeyword.h"

#include "CitationFixture.h"
#include "platform/RuntimeError.h"

using namespace kelmo;

namespace {

class KeywordTest : public test::CitationTest {
protected:
    // Builds an entry that has texts but no row: its identifier is 0 until Load or Alta gives it
    // one.
    KeywordPtr entry(const char *ca, const char *sp = "", const char *en = "") const
    {
        auto k = std::make_shared<isoKeyword>();
        k->Inicialitzar(m_globals);
        k->keyword = QString::fromUtf8(ca);
        k->keyword_sp = QString::fromUtf8(sp);
        k->keyword_en = QString::fromUtf8(en);
        return k;
    }
    QVariant column(const char *name, qint64 id) const
    {
        // A column name cannot be bound as a parameter, so it is put into the statement text; the
        // identifier is bound.
        return value(QStringLiteral("SELECT %1 FROM KEYWORDLIST WHERE ID = ?").arg(QLatin1String(name)), {id});
    }
};

TEST_F(KeywordTest, TheShippedThesauriAreComplete)
{
    // Concatenation in SQL yields NULL as soon as one part is NULL, so this also shows that the
    // title exists in all three languages.
    EXPECT_EQ(value(QStringLiteral("SELECT TITLE || '|' || ISBN || '|' || ISSN FROM CI_CITATION WHERE ID = 3")),
        QStringLiteral("Altres|Otros|Others"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST")), 36);
    EXPECT_EQ(
        count(QStringLiteral(
            "SELECT COUNT(*) FROM KEYWORDLIST WHERE KEYWORD IS NULL OR KEYWORD_SP IS NULL OR KEYWORD_EN IS NULL "
            "OR KEYTYPCD_ID NOT IN (SELECT ID FROM MD_KeywordTypeCode) "
            "OR CITATION_ID NOT IN (SELECT ID FROM CI_CITATION WHERE TITLE <> '' AND ISBN <> '' AND ISSN <> '')")),
        0);
    // The join requires the English, Catalan and Spanish names to agree at once. A single
    // differing spelling drops its row and makes the two counts differ.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST K JOIN MD_TopicCategoryCode T "
                                   "ON K.KEYWORD_EN = T.NAME AND K.KEYWORD = T.NAME_CA AND K.KEYWORD_SP = T.NAME_SP "
                                   "WHERE K.CITATION_ID = 2")),
        count(QStringLiteral("SELECT COUNT(*) FROM MD_TopicCategoryCode")))
        << "the topic-category thesaurus holds every category under the code list's names";
}

TEST_F(KeywordTest, LoadsItsRowAndAnswersInALanguage)
{
    // The NULL thesaurus reads back as 0 and the NULL Spanish text as an empty string.
    m_globals->conn->execute(QStringLiteral(
        "INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (40, NULL, 2, "
        "'Vall d''Aran', NULL, 'Aran Valley')"));
    const KeywordPtr k = entry("abans");
    k->Load(99);
    EXPECT_EQ(k->keyword, QStringLiteral("abans")) << "no row changes nothing";
    k->Load(40);
    EXPECT_EQ(k->id, 40);
    EXPECT_EQ(k->CITATION_ID, 0);
    EXPECT_EQ(k->type_id, 2);
    EXPECT_TRUE(k->keyword_sp.isEmpty());

    isoCodeListElement language;
    // Here an empty Spanish text is answered as it is, with no step to another language. A code
    // other than es or en, the empty one included, reads the Catalan text.
    for (const auto &[code, expected] : {std::pair {"ca", "Vall d'Aran"}, {"es", ""}, {"en", "Aran Valley"},
             {"it", "Vall d'Aran"}, {"", "Vall d'Aran"}}) {
        language.definition = QString::fromLatin1(code);
        EXPECT_EQ(k->getKeyword(language), QString::fromUtf8(expected)) << code;
    }
}

TEST_F(KeywordTest, AddChangeAndRemoveThesaurusEntries)
{
    const KeywordPtr k = entry("l'Horta");
    // Alta overrules this value: the entry is stored under the user thesaurus, row 3, and its own
    // field changes with it.
    k->CITATION_ID = 1;
    ASSERT_TRUE(k->Alta(*m_globals->keywordTypeCode->getbyId(2)));
    // The 36 shipped entries take identifiers up to 36, so the next row is 37.
    EXPECT_EQ(k->id, 37) << "the entry takes the identifier of its new row";
    EXPECT_EQ(k->CITATION_ID, isoKeyword::UserThesaurus);
    EXPECT_EQ(column("CITATION_ID", 37).toLongLong(), 3) << "new entries go to the user thesaurus";
    EXPECT_EQ(column("KEYTYPCD_ID", 37).toInt(), 2);
    EXPECT_EQ(column("KEYWORD", 37).toString(), QStringLiteral("l'Horta"));
    // Texts left empty in memory are stored as NULL, not as empty strings.
    EXPECT_TRUE(column("KEYWORD_SP", 37).isNull());
    EXPECT_TRUE(column("KEYWORD_EN", 37).isNull());

    k->keyword = QStringLiteral("l'Horta d'en Pau");
    k->keyword_sp = QStringLiteral("la Huerta");
    ASSERT_TRUE(k->Modificar());
    EXPECT_EQ(column("KEYWORD", 37).toString(), QStringLiteral("l'Horta d'en Pau"));
    EXPECT_EQ(column("KEYWORD_SP", 37).toString(), QStringLiteral("la Huerta"));

    addDataIdentification(1);
    // Links the entry to identification 1 in KEYWORDS. Baixa refuses while that link exists and
    // succeeds once it is deleted.
    k->Gravar(1);
    EXPECT_FALSE(k->Baixa()) << "an entry in use stays";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE ID = 37")), 1);
    m_globals->conn->execute(QStringLiteral("DELETE FROM KEYWORDS"));
    EXPECT_TRUE(k->Baixa());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE ID = 37")), 0);
    EXPECT_FALSE(k->Modificar()) << "an entry without a row is not changed";
    EXPECT_EQ(m_globals->conn->transactionDepth(), 0);
}

TEST_F(KeywordTest, FailedUpkeepIsRolledBack)
{
    // The trigger makes the database itself reject the insert, so Alta fails after its checks in
    // memory. It answers false, and the entry must not keep an identifier for a row that was never
    // made.
    m_globals->conn->executeScript(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON KEYWORDLIST BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const KeywordPtr k = entry("nou");
    EXPECT_FALSE(k->Alta(*m_globals->keywordTypeCode->getbyId(5)));
    EXPECT_EQ(k->id, 0);
    EXPECT_EQ(m_globals->conn->transactionDepth(), 0);

    // Points the entry at a shipped row, so that the last check can tell whether a failed removal
    // left that row in place.
    k->id = 1;
    m_globals->conn->execute(QStringLiteral("DROP TABLE KEYWORDS"));
    // Unlike Alta, Baixa reports a database failure by throwing. The description has a fixed
    // beginning followed by the database's message, which names the dropped table.
    try {
        k->Baixa();
        FAIL() << "a failed removal is reported";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.number(), 513);
        EXPECT_EQ(e.source(), QStringLiteral("BaixaKeywrods"));
        EXPECT_TRUE(e.description().startsWith(QLatin1String(" Error donant de baixa un KEYWORD: ")));
        EXPECT_TRUE(e.description().contains(QLatin1String("KEYWORDS"))) << e.description().toStdString();
    }
    EXPECT_EQ(m_globals->conn->transactionDepth(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE ID = 1")), 1);
}

} // namespace
