/*
 * Checks a lineage as a tree of statement, source with citation, and process steps: which parts
 * count as in use, which rules they break, and what reaches the database and the XML. Helpers
 * build lineages from empty to complete, and the tests pass them to Validar, Gravar, Load,
 * fillXMLElement and Borrar on the top object, which has to carry the call down to its parts.
 * Unused parts should leave neither rows nor elements. Some tests insert rows by hand or alter the
 * tables to show how Load copes with gaps.
 */
#include "model/quality/LI_Lineage.h"

#include "QualityFixture.h"

using namespace kelmo;

namespace {

class LineageTest : public test::QualityTest {
protected:
    // Without an argument the statement text is a null string, which leaves the lineage unused
    // until a test fills some part of it.
    LineagePtr lineage(const QString &statement = {}) const
    {
        auto l = std::make_shared<LI_Lineage>();
        l->Inicialitzar(m_globals);
        l->statement->setTXT(statement);
        return l;
    }

    // Only the description is initialised with the globals here, not the step as a whole. A
    // default QDate is invalid and stands for a step without a date.
    void addStep(LI_Lineage &l, const QString &description, const QDate &date = {}) const
    {
        auto s = std::make_shared<LI_ProcessStep>();
        s->description->Inicialitzar(m_globals);
        s->description->setTXT(description);
        s->dateTime = date;
        l.processStep->Add(s);
    }

    // A lineage with everything set: statement, source with citation and scale, two steps.
    LineagePtr complete() const
    {
        // setTXT with one argument sets the main text; with a language code it adds a translation
        // beside it. The second step stays undated so that a list with both kinds is covered.
        LineagePtr l = lineage(QStringLiteral("Mapa derivat de l'ortofoto"));
        l->statement->setTXT(QStringLiteral("Mapa derivado"), QStringLiteral("es"));
        l->source->description->setTXT(QStringLiteral("Ortofoto 1:5 000"));
        l->source->description->setTXT(QStringLiteral("Ortofoto"), QStringLiteral("es"));
        l->source->scaleDenominator = 5000;
        fillCitation(*l->source->sourceCitation, QStringLiteral("Ortofoto de Catalunya"));
        addStep(*l, QStringLiteral("Vol"), QDate(2005, 3, 25));
        addStep(*l, QStringLiteral("Restitució"));
        return l;
    }
};

TEST_F(LineageTest, RulesOfTheSourceAndTheStepsGoToTheirOwnFields)
{
    // These small builders return a new lineage on each call, so a case can't inherit changes made
    // for another.
    const auto withScaleOnly = [this] {
        LineagePtr l = lineage();
        l->source->scaleDenominator = 25000;
        return l;
    };
    // The source gets a description so that DATAQUALITY_10 stays away and the two citation rules
    // are the only ones left to report.
    const auto withUntitledCitation = [this] {
        LineagePtr l = lineage();
        l->source->description->setTXT(QStringLiteral("Font"));
        l->source->sourceCitation->edition = QStringLiteral("1a");
        return l;
    };
    const auto withDatedStep = [this] {
        LineagePtr l = lineage();
        addStep(*l, {}, QDate(2005, 3, 25));
        return l;
    };
    const auto otherLanguageOnly = [this] {
        LineagePtr l = lineage();
        l->statement->setTXT(QStringLiteral("Sólo en castellano"), QStringLiteral("es"));
        return l;
    };
    // Captures by reference because it calls withScaleOnly as well as using the fixture. Adding
    // the undescribed step to that lineage shows that a failing source doesn't stop the steps from
    // being checked.
    const auto everythingWrong = [&] {
        LineagePtr l = withScaleOnly();
        addStep(*l, {}, QDate(2005, 3, 25));
        return l;
    };
    // The number before a rule tells which part it belongs to: i3002 for the source, i3003 for the
    // steps and i3004 for the source's citation. Being in use is judged apart from validity: a
    // statement in Spanish alone leaves the lineage unused, yet no rule is broken.
    const struct {
        const char *what;
        LineagePtr lineage;
        bool inUse;
        QStringList rules;
    } cases[] = {
        {"nothing given", lineage(), false, {}},
        {"a statement only in another language", otherLanguageOnly(), false, {}},
        {"only a statement", lineage(QStringLiteral("Declaració")), true, {}},
        {"everything set", complete(), true, {}},
        {"a source with only a scale", withScaleOnly(), true, {QStringLiteral("i3002: DATAQUALITY_10")}},
        {"a source citation without a title", withUntitledCitation(), true,
            {QStringLiteral("i3004: CITATION_1"), QStringLiteral("i3004: CITATION_2")}},
        {"a step without a description", withDatedStep(), true, {QStringLiteral("i3003: DATAQUALITY_4")}},
        {"source and step both failing", everythingWrong(), true,
            {QStringLiteral("i3002: DATAQUALITY_10"), QStringLiteral("i3003: DATAQUALITY_4")}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.lineage->inUse(), c.inUse) << c.what;
        // Both levels must give the same outcome. The second round also shows that messages of the
        // first are gone once read, since the expected list would otherwise be too short.
        for (qint64 level : {5, 6}) {
            EXPECT_EQ(c.lineage->Validar(scope(level)), c.rules.isEmpty()) << c.what;
            EXPECT_EQ(reported(), c.rules) << c.what;
        }
    }
}

TEST_F(LineageTest, AnEmptyLineageStoresAndWritesNothing)
{
    LineagePtr l = lineage();
    // An unused lineage gets -1 in place of a row id.
    EXPECT_EQ(l->Gravar(), -1);
    l->fillXMLElement(m_root, QStringLiteral("lineage"));
    EXPECT_EQ(body(), QString());
    // The table name is put into the text because SQL parameters can stand for values but not for
    // names.
    for (const char *table : {"LI_LINEAGE", "LI_SOURCE", "LI_PROCESSSTEP"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
}

TEST_F(LineageTest, ALineageOfStepsAloneHasNoStatementAndNoSource)
{
    LineagePtr l = lineage();
    addStep(*l, QStringLiteral("Vol"));
    const qint64 id = l->Gravar();
    // One step is enough to store the lineage. The two absent parts must be NULL, not an empty
    // text or a link to an empty source row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LI_LINEAGE WHERE ID = ? AND LINEAGE_STATEMENT IS NULL AND "
                                   "SOURCE_ID IS NULL"),
                  {id}),
        1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LI_SOURCE")), 0);
    l->fillXMLElement(m_root, QStringLiteral("lineage"));
    EXPECT_EQ(body(),
        QStringLiteral("<lineage><LI_Lineage><processStep><LI_ProcessStep><description><gco:CharacterString>Vol"
                       "</gco:CharacterString></description></LI_ProcessStep></processStep></LI_Lineage></lineage>"));
}

TEST_F(LineageTest, ASourceWithOnlyAScaleIsStoredAndWrittenAsARepresentativeFraction)
{
    // Counted beforehand so that the later check is about the difference and holds even if the
    // table already has citations.
    const qint64 citationsBefore = count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION"));
    LineagePtr l = lineage();
    l->source->scaleDenominator = 25000;
    // An edition without a title isn't enough for the citation to be stored: the source row is
    // written with a NULL link and no citation row is added.
    l->source->sourceCitation->edition = QStringLiteral("1a");
    l->Gravar();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LI_SOURCE WHERE SCALEDENOMINATOR = 25000 AND DESCRIPTION IS "
                                   "NULL AND SOURCE_CITATION_ID IS NULL")),
        1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION")), citationsBefore);

    // Without its citation the source is its scale alone.
    l->source->sourceCitation->edition.clear();
    l->fillXMLElement(m_root, QStringLiteral("lineage"));
    EXPECT_EQ(body(),
        QStringLiteral("<lineage><LI_Lineage><source><LI_Source><scaleDenominator><MD_RepresentativeFraction>"
                       "<denominator><gco:Integer>25000</gco:Integer></denominator></MD_RepresentativeFraction>"
                       "</scaleDenominator></LI_Source></source></LI_Lineage></lineage>"));
    // The first firstChild is the lineage wrapper, the second the LI_Lineage inside it; the schema
    // check is made on the inner element.
    EXPECT_EQ(schemaErrors(m_root.firstChild().firstChild()), QStringList());
}

TEST_F(LineageTest, AStoredLineageReadsBackWhole)
{
    LineagePtr stored = complete();
    const qint64 id = stored->Gravar();
    // Translations live in TEXTIDIOMES, apart from the main text. The rows name the field
    // STATEMENT although the column in LI_LINEAGE is LINEAGE_STATEMENT, and filtering by table
    // leaves out the translated source description.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE TAULA = 'LI_LINEAGE' AND COLUMNA = "
                                   "'STATEMENT' AND TAULA_PK = ?"),
                  {id}),
        1);

    LineagePtr loaded = lineage();
    loaded->Load(id);
    EXPECT_EQ(loaded->id, id);
    EXPECT_EQ(loaded->statement->getTXT(), QStringLiteral("Mapa derivat de l'ortofoto"));
    // Translations are looked up by language code, the same "es" that was given to setTXT.
    EXPECT_EQ(loaded->statement->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Mapa derivado"));
    EXPECT_EQ(loaded->source->id, stored->source->id);
    EXPECT_EQ(loaded->source->description->getTXT(), QStringLiteral("Ortofoto 1:5 000"));
    EXPECT_EQ(loaded->source->scaleDenominator, 5000);
    EXPECT_EQ(loaded->source->sourceCitation->title->getTXT(), QStringLiteral("Ortofoto de Catalunya"));
    // Stops the test on a wrong count, before a step is fetched that may not exist. Items are
    // numbered from 1, so the undated second step is Item(2).
    ASSERT_EQ(loaded->processStep->Count(), 2);
    EXPECT_EQ(loaded->processStep->Item(2)->description->getTXT(), QStringLiteral("Restitució"));

    // Taken after Gravar, so it includes the citation of the source. Deleting the lineage must
    // take exactly that one along, hence the minus one below.
    const qint64 citationsBefore = count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION"));
    loaded->Borrar();
    for (const char *table : {"LI_LINEAGE", "LI_SOURCE", "LI_PROCESSSTEP", "TEXTIDIOMES"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION")), citationsBefore - 1);
}

TEST_F(LineageTest, MissingRowsAndColumnsReadAsEmpty)
{
    // SOURCE_ID is left out and therefore NULL. Load must still leave a usable, empty source
    // object behind, because the check below goes through it.
    m_globals->conn->execute(QStringLiteral("INSERT INTO LI_LINEAGE (ID, LINEAGE_STATEMENT) VALUES (1, 'Sense font')"));
    LineagePtr noSource = lineage();
    noSource->Load(1);
    EXPECT_EQ(noSource->statement->getTXT(), QStringLiteral("Sense font"));
    EXPECT_FALSE(noSource->source->inUse());

    // A database made before sources had citations.
    m_globals->conn->execute(QStringLiteral("DROP INDEX LI_SOURCE_SOURCE_CITATION_ID"));
    // The index on the column was dropped first, since some databases refuse to remove a column
    // that an index still uses.
    m_globals->conn->execute(QStringLiteral("ALTER TABLE LI_SOURCE DROP COLUMN SOURCE_CITATION_ID"));
    m_globals->conn->execute(QStringLiteral("INSERT INTO LI_SOURCE (ID, DESCRIPTION) VALUES (2, 'Font antiga')"));
    m_globals->conn->execute(QStringLiteral("INSERT INTO LI_LINEAGE (ID, SOURCE_ID) VALUES (3, 2)"));
    LineagePtr old = lineage();
    // The source has id 2 and the lineage id 3, so Load can only find the description by following
    // SOURCE_ID, not by reusing the lineage's own id.
    ASSERT_NO_THROW(old->Load(3));
    EXPECT_EQ(old->source->description->getTXT(), QStringLiteral("Font antiga"));
    EXPECT_FALSE(old->source->sourceCitation->inUse());
}

TEST_F(LineageTest, TheScaleDenominatorIsRoundedToAWholeNumber)
{
    // Comma and point both count as decimal signs, and halves go to the even neighbour: 2,5
    // becomes 2 and 3.5 becomes 4. Empty text is accepted and clears the value. 3000000000 is
    // refused because a qint32 ends at 2147483647.
    const struct {
        const char *text;
        bool accepted;
        std::optional<qint32> denominator;
    } cases[] = {
        {"25000", true, 25000},
        {" 5000 ", true, 5000},
        {"", true, std::nullopt},
        {"12abc", false, 7},
        {"2,5", true, 2},
        {"3.5", true, 4},
        {"3000000000", false, 7},
    };
    for (const auto &c : cases) {
        LI_Source source;
        source.Inicialitzar(m_globals);
        // A starting value that no accepted case produces: finding 7 afterwards means the refused
        // text left the old denominator alone.
        source.scaleDenominator = 7;
        EXPECT_EQ(source.setscaleDenominator(QString::fromLatin1(c.text)), c.accepted) << c.text;
        EXPECT_EQ(source.scaleDenominator, c.denominator) << c.text;
    }
}

} // namespace
