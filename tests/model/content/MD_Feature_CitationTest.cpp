/*
 * Checks how a feature citation is read from the database, described, validated and written as
 * XML. SetUp first runs the base fixture, whose connection it needs, and then seeds citation rows;
 * loaded() turns one id into a fresh object. The tests compare the written element, the
 * description and the pop-up texts with literal values. A last test loads the whole list through
 * its collection.
 */
#include "ContentFixture.h"
#include "model/content/MD_Feature_CitationC.h"

using namespace kelmo;

namespace {

class FeatureCitationTest : public test::ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        // Row 101 carries its Spanish title in ISBN and its English title in ISSN, which is why
        // the tests expect 'Lista' for es and 'List' for en. Id 103 is listed without a
        // CI_CITATION row; the list test depends on that gap.
        m_globals->conn->executeScript(QStringLiteral(
            "INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN) VALUES (101, 'Llista', 'Lista', 'List');"
            "INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN) VALUES (102, NULL, 'Solo castellano', NULL);"
            "INSERT INTO FEA_CITATION VALUES (101);"
            "INSERT INTO FEA_CITATION VALUES (102);"
            "INSERT INTO FEA_CITATION VALUES (103);"));
    }

    MD_Feature_Citation loaded(qint64 id)
    {
        MD_Feature_Citation citation;
        citation.Inicialitzar(m_globals);
        citation.Load(id);
        return citation;
    }
};

TEST_F(FeatureCitationTest, WritesACitationTitledInTheExportLanguageWithAPlaceholderDateOrNothing)
{
    // The seeded rows hold no date, yet a written citation still carries the date element with an
    // empty value and type code.
    const QString date = QStringLiteral("date(CI_Date(date dateType(CI_DateTypeCode)))");
    const struct {
        qint64 id;
        const char *exportLanguage;
        QString expected;
    } cases[] = {
        {101, "en",
            QStringLiteral("featureCatalogueCitation(CI_Citation(title(gco:CharacterString[List]) %1))").arg(date)},
        {101, "it",
            QStringLiteral("featureCatalogueCitation(CI_Citation(title(gco:CharacterString[Llista]) %1))").arg(date)},
        {102, "es", QString()}, // only a Spanish title: not in use
        {0, "ca", QString()},
    };
    // Italian has no title of its own, so 101 falls back to the Catalan 'Llista'. Id 0 matches no
    // row and writes nothing.
    for (const auto &c : cases) {
        setLanguages("ca", c.exportLanguage);
        const MD_Feature_Citation citation = loaded(c.id);
        EXPECT_EQ(
            writtenBy([&](auto &root) { citation.fillXMLElement(root, QStringLiteral("featureCatalogueCitation")); }),
            c.expected)
            << c.id;
    }

    setLanguages("ca", "ca");
    MD_Feature_Citation edited = loaded(101);
    // ISSN is set before the series but written after it: the output order does not follow the
    // order of the edits.
    edited.setedition(QStringLiteral("2a"));
    edited.setISSN(QStringLiteral("1234-5678"));
    edited.series->name = QStringLiteral("Sèrie");
    EXPECT_EQ(writtenBy([&](auto &root) { edited.fillXMLElement(root, QStringLiteral("featureCatalogueCitation")); }),
        QStringLiteral("featureCatalogueCitation(CI_Citation(title(gco:CharacterString[Llista]) %1 "
                       "edition(gco:CharacterString[2a]) series(CI_Series(name(gco:CharacterString[Sèrie]))) "
                       "ISSN(gco:CharacterString[1234-5678])))")
            .arg(date));
}

TEST_F(FeatureCitationTest, TheDescriptionFollowsTheMetasetLanguage)
{
    const struct {
        const char *language;
        const char *title;
    } cases[] = {{"ca", "Llista"}, {"es", "Lista"}, {"en", "List"}, {"it", "Llista"}};
    for (const auto &c : cases) {
        // The export language stays ca, so a changed result can come from the metaset language
        // alone.
        setLanguages(c.language, "ca");
        EXPECT_EQ(loaded(101).getDescription(), QString::fromUtf8(c.title)) << c.language;
    }
}

TEST_F(FeatureCitationTest, ValidationPopsUpTheMissingTitleAndDate)
{
    MD_Feature_Citation citation = loaded(102);
    EXPECT_FALSE(citation.Validar());
    QStringList texts;
    for (const auto &shown : m_dialogs->shown())
        texts << shown.text;
    // One call reports both faults, title first; the Spanish title of row 102 does not count.
    EXPECT_EQ(texts, QStringList({QStringLiteral("Falta titol."), QStringLiteral("Falta data.")}));
    EXPECT_EQ(m_globals->TreeNodes->Count(), 0) << "pop-ups, not tree entries";
}

TEST_F(FeatureCitationTest, TheListOfCitationsLoadsOneItemPerRow)
{
    MD_Feature_CitationC citations;
    citations.Inicialitzar(m_globals);
    citations.Load();
    ASSERT_EQ(citations.Count(), 3);
    EXPECT_EQ(citations.Item(1)->titleANG, QStringLiteral("List"));
    EXPECT_EQ(citations.Item(3)->id, 0) << "a listed citation without a row stays empty";
}

} // namespace
