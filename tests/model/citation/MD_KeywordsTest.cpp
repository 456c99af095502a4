/*
 * Exercises the keyword set of a data identification: its lists by type, the XML blocks made from
 * them, and the link rows in KEYWORDS that point at thesaurus entries in KEYWORDLIST. Writing
 * works from the lists in memory, whether or not they were saved, while loading fills the lists
 * from the link rows. The export groups entries by type and thesaurus and picks a text by export
 * language.
 */
#include "model/citation/MD_Keywords.h"

#include "CitationFixture.h"

using namespace kelmo;

namespace {

class KeywordsTest : public test::CitationTest {
protected:
    // Reads an entry of the seeded thesauri. Its type is not used to pick a list: the test itself
    // chooses the one to add it to.
    KeywordPtr shipped(qint64 id) const
    {
        auto k = std::make_shared<isoKeyword>();
        k->Inicialitzar(m_globals);
        k->Load(id);
        return k;
    }
    MD_Keywords keywords() const
    {
        MD_Keywords set;
        set.Inicialitzar(m_globals);
        return set;
    }
    // The keyword texts and the type of each block written, one "type: k1, k2" line per block.
    QStringList blocks() const
    {
        QStringList found;
        for (const platform::XmlElement &property : m_root.children()) {
            QStringList texts;
            QString type;
            // A child that is not a keyword is taken for the type, and the last such child wins.
            // This suits blocks made of keywords followed by one type element.
            for (const platform::XmlElement &e : property.firstChild(QStringLiteral("MD_Keywords")).children()) {
                if (e.name() == QLatin1String("keyword"))
                    texts << e.firstChild().text();
                else
                    type = e.firstChild().attribute(QStringLiteral("codeListValue"));
            }
            found << type + QStringLiteral(": ") + texts.join(QStringLiteral(", "));
        }
        return found;
    }
};

TEST_F(KeywordsTest, OneBlockPerTypeAndThesaurusInTheirOrder)
{
    MD_Keywords set = keywords();
    // Entries 13 and 14 belong to another thesaurus than 1, 4 and 2, and are mixed in on purpose.
    // Although 13 is added first, its block comes last, while inside a block the order of adding
    // is kept: 1, 4, 2 gives aigua, bosc, aire. The place block precedes both theme blocks even
    // though its entry is added after them.
    for (qint64 id : {13, 1, 4, 14, 2})
        set.keyword_theme->Add(shipped(id));
    set.keyword_place->Add(shipped(33));

    // Not saved yet: what the lists hold is written.
    set.fillXMLElement(m_root, QStringLiteral("descriptiveKeywords"));
    EXPECT_EQ(blocks(),
        (QStringList {QStringLiteral("place: Barcelona"), QStringLiteral("theme: aigua, bosc, aire"),
            QStringLiteral("theme: Agricultura, Biota")}));
    // Comparing the raw text also fixes what blocks() leaves out: the keyword comes before the
    // type, and the code list address is built from the registry constant.
    EXPECT_TRUE(body().startsWith(
        QStringLiteral("<descriptiveKeywords><MD_Keywords><keyword><gco:CharacterString>Barcelona"
                       "</gco:CharacterString></keyword><type><MD_KeywordTypeCode codeList=\"%1?MD_KeywordTypeCode\" "
                       "codeListValue=\"place\"/></type></MD_Keywords></descriptiveKeywords>")
            .arg(QString::fromLatin1(isoCodeListElement::CodeListRegistry))));
    for (const platform::XmlElement &property : m_root.children())
        EXPECT_EQ(test::GmdSchema::instance().errors(property.firstChild()), QStringList());

    // blocks() reads everything under the root, so the second export needs a fresh one or the
    // Catalan blocks would be counted again.
    m_root = m_doc.createRoot(QStringLiteral("MD_Metadata"),
        {{QString(), QStringLiteral("http://www.isotc211.org/2005/gmd")},
            {QStringLiteral("gco"), QStringLiteral("http://www.isotc211.org/2005/gco")}});
    setExportLanguage("en");
    addDataIdentification(1);
    set.Gravar(1);
    // Five theme entries and one place entry make six link rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDS WHERE DATAIDENT_ID = 1")), 6);
    set.fillXMLElement(m_root, QStringLiteral("descriptiveKeywords"));
    EXPECT_EQ(blocks(),
        (QStringList {QStringLiteral("place: Barcelona"), QStringLiteral("theme: water, forest, air"),
            QStringLiteral("theme: farming, biota")}));
}

TEST_F(KeywordsTest, EachKeywordInTheExportLanguageOrTheNextText)
{
    // The text in the export language comes first, then the Catalan one, then another that is
    // filled. With en, an empty Catalan and no English text, río is written; with es and no
    // Spanish text, riu is written although river exists. A language without a text of its own,
    // such as fr, starts at Catalan. Null and empty count alike, since toString() turns a null
    // QVariant into an empty string.
    const struct {
        const char *language;
        QVariant ca, sp, en;
        const char *written; // nullptr: no block
    } cases[] = {
        {"ca", QStringLiteral("riu"), QStringLiteral("río"), QStringLiteral("river"), "riu"},
        {"es", QStringLiteral("riu"), QStringLiteral("río"), QStringLiteral("river"), "río"},
        {"en", QStringLiteral("riu"), QStringLiteral("río"), QStringLiteral("river"), "river"},
        {"fr", QStringLiteral("riu"), QStringLiteral("río"), QStringLiteral("river"), "riu"},
        {"en", QStringLiteral("riu"), QStringLiteral("río"), QVariant(), "riu"},
        {"en", QStringLiteral(""), QStringLiteral("río"), QVariant(), "río"},
        {"es", QVariant(), QVariant(), QStringLiteral("river"), "river"},
        {"es", QStringLiteral("riu"), QVariant(), QStringLiteral("river"), "riu"},
        {"ca", QVariant(), QVariant(), QStringLiteral("river"), "river"},
        {"ca", QVariant(), QStringLiteral(""), QVariant(), nullptr},
    };
    MD_Keywords set = keywords();
    const KeywordPtr entry = shipped(1);
    // The list shares this object, so the texts assigned in the loop reach the next export without
    // adding the entry again.
    set.keyword_theme->Add(entry);
    for (const auto &c : cases) {
        entry->keyword = c.ca.toString();
        entry->keyword_sp = c.sp.toString();
        entry->keyword_en = c.en.toString();
        setExportLanguage(c.language);
        // A new document per case makes the first child of the root the block of this case, and
        // its absence a sure sign that nothing was written.
        platform::XmlDocument doc;
        const platform::XmlElement root = doc.createRoot(QStringLiteral("MD_DataIdentification"),
            {{QString(), QStringLiteral("http://www.isotc211.org/2005/gmd")},
                {QStringLiteral("gco"), QStringLiteral("http://www.isotc211.org/2005/gco")}});
        set.fillXMLElement(root, QStringLiteral("descriptiveKeywords"));
        if (!c.written) {
            EXPECT_TRUE(root.firstChild().isNull()) << "all three texts empty: a block needs a keyword";
            continue;
        }
        const platform::XmlElement block = root.firstChild().firstChild(QStringLiteral("MD_Keywords"));
        ASSERT_FALSE(block.isNull()) << c.language;
        const platform::XmlElement keyword = block.firstChild(QStringLiteral("keyword"));
        EXPECT_EQ(keyword.firstChild().text(), QString::fromUtf8(c.written)) << c.language;
        EXPECT_FALSE(block.firstChild(QStringLiteral("type")).isNull()) << "the block keeps its type";
    }
}

TEST_F(KeywordsTest, NothingHeldWritesNothingAndReadsNothing)
{
    addDataIdentification(1);
    m_globals->conn->execute(QStringLiteral("INSERT INTO KEYWORDS (ID, DATAIDENT_ID, KEYWORDLIS_ID) VALUES (1, 1, 1)"));
    // Without this table a query that joins the thesaurus entries would fail, so the export has to
    // finish without one. The link row above shows that a stored keyword is not written for a set
    // that was never loaded.
    m_globals->conn->execute(QStringLiteral("DROP TABLE KEYWORDLIST"));
    keywords().fillXMLElement(m_root, QStringLiteral("descriptiveKeywords"));
    EXPECT_TRUE(body().isEmpty());
}

TEST_F(KeywordsTest, LoadSortsTheStoredEntriesByType)
{
    addDataIdentification(1);
    addDataIdentification(2);
    // Rows 1 to 6 belong to identification 1 and row 7 to identification 2. Rows 1 and 3 name the
    // same entry, row 4 names one that does not exist, and row 5 leads to entry 60, whose type 9
    // has no list. That leaves entries 4 and 1 as themes and 33 as place.
    m_globals->conn->executeScript(QStringLiteral(
        "INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD) VALUES (60, 3, 9, 'tipus desconegut');"
        "INSERT INTO KEYWORDS (ID, DATAIDENT_ID, KEYWORDLIS_ID) VALUES (1, 1, 4);"
        "INSERT INTO KEYWORDS (ID, DATAIDENT_ID, KEYWORDLIS_ID) VALUES (2, 1, 33);"
        "INSERT INTO KEYWORDS (ID, DATAIDENT_ID, KEYWORDLIS_ID) VALUES (3, 1, 4);"
        "INSERT INTO KEYWORDS (ID, DATAIDENT_ID, KEYWORDLIS_ID) VALUES (4, 1, 999);"
        "INSERT INTO KEYWORDS (ID, DATAIDENT_ID, KEYWORDLIS_ID) VALUES (5, 1, 60);"
        "INSERT INTO KEYWORDS (ID, DATAIDENT_ID, KEYWORDLIS_ID) VALUES (6, 1, 1);"
        "INSERT INTO KEYWORDS (ID, DATAIDENT_ID, KEYWORDLIS_ID) VALUES (7, 2, 2);"));
    MD_Keywords set = keywords();
    set.Load(1);
    // The set takes the highest link identifier of its own identification, 6, and not the 7 of the
    // other one.
    EXPECT_EQ(set.id, 6);
    ASSERT_EQ(set.keyword_theme->Count(), 2) << "one entry per identifier; a missing or unknown entry is dropped";
    EXPECT_EQ(set.keyword_theme->Item(1)->id, 4);
    EXPECT_EQ(set.keyword_theme->Item(2)->id, 1);
    EXPECT_EQ(set.keyword_place->Count(), 1);
    EXPECT_EQ(set.keyword_discipline->Count() + set.keyword_stratum->Count() + set.keyword_temporal->Count(), 0);

    // The themes come out in the order of their link rows, 4 before 1, not by entry identifier.
    set.fillXMLElement(m_root, QStringLiteral("descriptiveKeywords"));
    EXPECT_EQ(blocks(), (QStringList {QStringLiteral("place: Barcelona"), QStringLiteral("theme: bosc, aigua")}))
        << "what the record holds is written, as the editor shows it";

    set.Borrar(1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDS")), 1) << "only the rows of that identification";
    EXPECT_EQ(set.keyword_theme->Count(), 2) << "the lists stay";
    // The 36 shipped entries and entry 60 remain: deleting the keywords of a record removes links,
    // not thesaurus entries.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST")), 37);
}

} // namespace
