/*
 * Exercises thesaurus records, their list and their export against the test database. Records are
 * read by identifier through a single helper, so language choice, list lookups and written XML
 * rest on the same loaded state. The titles follow the metaset language at the moment of asking,
 * which lets a test switch it on records already loaded.
 */
#include "CitationFixture.h"
#include "model/citation/MD_Keyword_CitationC.h"
#include "platform/RuntimeError.h"

using namespace kelmo;

namespace {

class KeywordCitationTest : public test::CitationTest {
protected:
    KeywordCitationPtr thesaurus(qint64 id) const
    {
        auto t = std::make_shared<MD_Keyword_Citation>();
        t->Inicialitzar(m_globals);
        t->Load(id);
        return t;
    }
};

TEST_F(KeywordCitationTest, TitleInTheMetasetLanguage)
{
    // TITLE holds the Catalan title, ISBN the Spanish and ISSN the English one, so this row lacks
    // an English title.
    m_globals->conn->execute(
        QStringLiteral("INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN) VALUES (20, 'Rius', 'Ríos', NULL)"));
    const KeywordCitationPtr own = thesaurus(3);
    const KeywordCitationPtr partial = thesaurus(20);
    // There is no fallback for a missing English title: it reads as empty. Italian has no column
    // here and reads the Catalan title.
    const struct {
        const char *language;
        const char *own;
        const char *partial;
    } cases[] = {{"ca", "Altres", "Rius"}, {"es", "Otros", "Ríos"}, {"en", "Others", ""}, {"it", "Altres", "Rius"}};
    for (const auto &c : cases) {
        setMetasetLanguage(c.language);
        EXPECT_EQ(own->getDescription(), QString::fromUtf8(c.own)) << c.language;
        EXPECT_EQ(partial->getDescription(), QString::fromUtf8(c.partial)) << c.language;
        EXPECT_EQ(own->getCitationTitle(), own->getDescription());
    }
    EXPECT_EQ(own->titleCAT, QString::fromLatin1(MD_Keyword_Citation::UserThesaurusTitle));

    own->Load(0);
    own->Load(99);
    EXPECT_EQ(own->id, 3) << "nothing changes";
    EXPECT_EQ(own->titleANG, QStringLiteral("Others"));
}

TEST_F(KeywordCitationTest, ListFindsTheFirstWithAnIdentifier)
{
    MD_Keyword_CitationC list;
    list.Inicialitzar(m_globals);
    const KeywordCitationPtr first = thesaurus(1);
    list.Add(first);
    list.Add(thesaurus(2));
    // A second object with identifier 1 is accepted too; the lookup below compares pointers and
    // must answer the earlier one. With three entries and positions from 1, position 4 is out of
    // range.
    list.Add(thesaurus(1));
    EXPECT_EQ(list.getbyId(1), first);
    EXPECT_EQ(list.getbyId(2)->titleCAT, QStringLiteral("Categories temàtiques ISO 19115"));
    EXPECT_EQ(list.getbyId(7), nullptr);
    EXPECT_THROW(list.Item(4), platform::RuntimeError);
    list.Remove(1);
    EXPECT_EQ(list.Item(1)->id, 2);
    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(KeywordCitationTest, WritingLeavesTheThesaurusAsItWas)
{
    const KeywordCitationPtr t = thesaurus(1);
    t->fillXMLElement(m_root, QStringLiteral("thesaurusName"));
    const QString once = body();
    t->fillXMLElement(m_root, QStringLiteral("thesaurusName"));
    // The export writes a date element for a thesaurus without dates, but must not leave an entry
    // for it in the record's own list.
    EXPECT_EQ(t->var_date->Count(), 0);
    EXPECT_EQ(body(), once + once) << "a second export writes the same";
    EXPECT_TRUE(once.contains(QStringLiteral("<gco:CharacterString>Tesaurus temàtic del medi ambient<")))
        << once.toStdString();
    EXPECT_TRUE(once.contains(QLatin1String("<date gco:nilReason=\"unknown\"/>"))) << once.toStdString();
    EXPECT_EQ(schemaErrorsOfWritten(QStringLiteral("thesaurusName")), QStringList());

    MD_Keyword_Citation empty;
    empty.Inicialitzar(m_globals);
    EXPECT_FALSE(empty.inUse());
}

} // namespace
