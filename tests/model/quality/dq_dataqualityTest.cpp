/*
 * Checks the data quality sections of a record through validation, storage and XML output. Small
 * helpers build sections that hold just one kind of content, and everythingSet builds one that
 * fills scope, lineage and reports for the round trip. Validation comes before saving where a
 * section has no scope, because Validar changes the section: it adds the dataset scope to one that
 * is in use. Sections that are not in use are passed over by both Gravar and fillXMLElement, so
 * positions in a loaded list can differ from those in the list that was saved.
 */
#include "QualityFixture.h"
#include "model/quality/DQ_DataQualityCollection.h"

using namespace kelmo;

namespace {

class DataQualityTest : public test::QualityTest {
protected:
    DataQualityPtr section() const
    {
        // A section that holds nothing yet and so is not in use, which makes it the base for the
        // other helpers and the case that must be skipped.
        auto s = std::make_shared<dq_dataquality>();
        s->Inicialitzar(m_globals);
        return s;
    }

    // A statement alone is enough to put a section in use. No scope is set, so it is left to
    // Validar or to the caller.
    DataQualityPtr withStatement(const QString &statement) const
    {
        DataQualityPtr s = section();
        s->lineage->statement->setTXT(statement);
        return s;
    }

    // Builds a report with its kind and nothing else. The tests add it to a section first and fill
    // its texts and results afterwards; keep that order in new cases.
    ElementPtr report(qint64 kind) const
    {
        auto e = std::make_shared<DQ_Element>();
        e->tipusReport = reportKind(kind);
        return e;
    }

    DataQualityCollectionPtr list() const
    {
        auto l = std::make_shared<DQ_DataQualityCollection>();
        l->Inicialitzar(m_globals);
        return l;
    }

    // A section with every field of every part set, in two languages where a text has languages.
    DataQualityPtr everythingSet() const
    {
        // Two languages matter here: the Catalan and the Spanish document are both compared after
        // loading, so a translation lost in storage shows up.
        DataQualityPtr s = withStatement(QStringLiteral("Mapa derivat de l'ortofoto"));
        s->scope->level->Add(scope(6));
        s->lineage->statement->setTXT(QStringLiteral("Mapa derivado"), QStringLiteral("es"));
        LI_Source &source = *s->lineage->source;
        // The angle brackets and the ampersand have a meaning in XML, so this text also tests that
        // they are escaped when written.
        source.description->setTXT(QStringLiteral("Ortofoto <1:5 000> & vol"));
        source.description->setTXT(QStringLiteral("Ortofoto"), QStringLiteral("es"));
        source.scaleDenominator = 5000;
        fillCitation(*source.sourceCitation, QStringLiteral("Ortofoto de Catalunya"));
        // Two steps with different dates, parties and roles, so that a swapped order or a mixed-up
        // party changes the written document.
        const struct {
            const char *what;
            QDate date;
            const char *party;
            qint64 role;
        } steps[] = {{"Vol fotogramètric", QDate(2005, 3, 25), "Anna Puig", 7},
            {"Restitució", QDate(2005, 9, 1), "Pere Vila", 4}};
        for (const auto &given : steps) {
            auto step = std::make_shared<LI_ProcessStep>();
            step->Inicialitzar(m_globals);
            step->description->setTXT(QString::fromUtf8(given.what));
            step->description->setTXT(QStringLiteral("Paso"), QStringLiteral("es"));
            step->dateTime = given.date;
            step->processor = storedParty(QString::fromUtf8(given.party));
            // storedParty has already saved the party when the role is set, so the role is not
            // part of what was stored then. The round trip shows whether saving the section keeps
            // it.
            step->processor->role = role(given.role);
            s->lineage->processStep->Add(step);
        }
        // Kind 7 gets a passing result and kind 15 a failing one, so both values of pass go
        // through storage. The kind number also goes into the texts, which tells the two reports
        // apart in the output.
        for (qint64 kind : {7, 15}) {
            ElementPtr e = report(kind);
            s->Report->Add(e);
            e->nameOfMeasure->setTXT(QStringLiteral("Error mitjà quadràtic %1").arg(kind));
            e->nameOfMeasure->setTXT(QStringLiteral("Error cuadrático"), QStringLiteral("es"));
            e->measureDescription->setTXT(QStringLiteral("Diferència amb punts de control"));
            e->evaluationMethodDescription->setTXT(QStringLiteral("Mostreig"));
            e->dateTime = QDate(2006, 1, 31);
            auto r = std::make_shared<DQ_Result>();
            // The result joins the report before its specification and explanation are filled in,
            // in the same order as the report itself joined the section.
            e->result->Add(r);
            fillCitation(*r->confResult->specification, QStringLiteral("Especificació %1").arg(kind));
            r->confResult->explanation->setTXT(QStringLiteral("Explicació %1").arg(kind));
            r->confResult->explanation->setTXT(QStringLiteral("Explicación"), QStringLiteral("es"));
            r->confResult->pass = kind == 7 ? 1 : 0;
            DQ_QuantitativeResult &q = *e->resultQuantitative;
            q.valueType = QStringLiteral("Real");
            q.valueUnit = QStringLiteral("m");
            q.errorStatistic = QStringLiteral("RMSE");
            q.values = QStringLiteral("0,5");
        }
        return s;
    }

    // The sections written as a record writes them, from a fresh id counter.
    QString written(const DQ_DataQualityCollection &sections) const
    {
        platform::XmlDocument doc;
        platform::XmlElement root = doc.createRoot(QStringLiteral("MD_Metadata"),
            {{QString(), QStringLiteral("http://www.isotc211.org/2005/gmd")},
                {QStringLiteral("gco"), QStringLiteral("http://www.isotc211.org/2005/gco")},
                {QStringLiteral("gml"), QStringLiteral("http://www.opengis.net/gml/3.2")},
                {QStringLiteral("xlink"), QStringLiteral("http://www.w3.org/1999/xlink")},
                {QStringLiteral("gts"), QStringLiteral("http://www.isotc211.org/2005/gts")},
                {QStringLiteral("xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")}});
        // The counter lives in the shared globals and would otherwise run on from the previous
        // call. Two calls on equal sections could then differ in their ids alone, and the tests
        // compare the full text.
        m_globals->resetXMLId();
        sections.fillXMLElement(root, QStringLiteral("dataQualityInfo"));
        return QString::fromUtf8(doc.toBytes("UTF-8"));
    }
};

TEST_F(DataQualityTest, ASectionInUseGetsTheDatasetScopeWhenItHasNone)
{
    const auto withScope = [this](qint64 id) {
        DataQualityPtr s = withStatement(QStringLiteral("Declaració"));
        s->scope->level->Add(scope(id));
        return s;
    };
    // With a unit the report is valid; with an empty unit the value "1" has none, which breaks
    // QUANTITATIVERESULT_1.
    const auto withReport = [this](const QString &unit) {
        DataQualityPtr s = section();
        ElementPtr e = report(7);
        s->Report->Add(e);
        e->resultQuantitative->valueUnit = unit;
        e->resultQuantitative->values = QStringLiteral("1");
        return s;
    };
    // A result that cites a specification and says nothing more puts the section in use but breaks
    // DATAQUALITY_6.
    const auto withSpecification = [this] {
        DataQualityPtr s = section();
        ElementPtr e = report(7);
        s->Report->Add(e);
        auto r = std::make_shared<DQ_Result>();
        e->result->Add(r);
        fillCitation(*r->confResult->specification, QStringLiteral("Especificació"));
        return s;
    };
    // The report has a kind and a result object, but neither counts as content, so the section
    // stays out of use and gets no scope.
    const auto withEmptyReport = [this] {
        DataQualityPtr s = section();
        s->Report->Add(report(7));
        s->Report->Item(1)->result->Add(std::make_shared<DQ_Result>());
        return s;
    };
    // The scope column is what the section must hold after validation: 5 where Validar supplied
    // it, 6 where the section brought its own and must keep it.
    const struct {
        const char *what;
        DataQualityPtr section;
        bool inUse;
        qint64 scope; // 0: none
        QStringList rules;
    } cases[] = {
        {"nothing given", section(), false, 0, {}},
        {"a report holding only an empty result", withEmptyReport(), false, 0, {}},
        {"a lineage with only a statement", withStatement(QStringLiteral("Declaració")), true, 5, {}},
        {"a scope of its own", withScope(6), true, 6, {}},
        {"a report holding only quantitative values", withReport(QStringLiteral("m")), true, 5, {}},
        {"a failing report", withReport({}), true, 5, {QStringLiteral("i3100: QUANTITATIVERESULT_1")}},
        {"a report holding only a specification", withSpecification(), true, 5,
            {QStringLiteral("i3100: DATAQUALITY_6")}},
    };
    for (const auto &c : cases) {
        // inUse is read before Validar, since Validar may add a scope to the section.
        EXPECT_EQ(c.section->inUse(), c.inUse) << c.what;
        EXPECT_EQ(c.section->Validar(scope(5)), c.rules.isEmpty()) << c.what;
        EXPECT_EQ(reported(), c.rules) << c.what;
        if (c.scope == 0) {
            EXPECT_EQ(c.section->scope->level->Count(), 0) << c.what;
        } else {
            // The assertion guards the Item call after it, which needs an entry at position 1.
            ASSERT_EQ(c.section->scope->level->Count(), 1) << c.what;
            EXPECT_EQ(c.section->scope->level->Item(1), scope(c.scope)) << c.what;
        }
    }
}

TEST_F(DataQualityTest, WithoutADatasetScopeTheMissingScopeIsReported)
{
    const isoCodeList &levels = *m_globals->scopeCode;
    // Takes the dataset scope out of the loaded code list, so that Validar has nothing to supply.
    // The loop leaves right after Remove because levels refers to the very list that has just been
    // changed.
    for (int i = 1; i <= levels.Count(); ++i) {
        if (levels.Item(i)->id == dq_dataquality::DatasetScope) {
            m_globals->scopeCode->Remove(i);
            break;
        }
    }
    DataQualityCollectionPtr sections = list();
    sections->Add(withStatement(QStringLiteral("Una")));
    sections->Add(withStatement(QStringLiteral("Dues")));
    // Scope 6 is passed in and is still in the list, yet it does not stand in for the missing one:
    // both sections are reported, hence the same rule twice.
    EXPECT_FALSE(sections->Validar(scope(6)));
    EXPECT_EQ(
        reported(), (QStringList {QStringLiteral("i3000: DATAQUALITY_1"), QStringLiteral("i3000: DATAQUALITY_1")}));
    // With no sections at all there is nothing that needs a scope, so the same shortened code list
    // gives no failure.
    EXPECT_TRUE(list()->Validar(scope(6)));
}

TEST_F(DataQualityTest, OnlySectionsInUseAreStoredAndLinkedInOrder)
{
    // Three sections: the first not in use, the second with a statement, the third with a report.
    // Two rows are expected.
    DataQualityCollectionPtr sections = list();
    sections->Add(section());
    sections->Add(withStatement(QStringLiteral("Primera")));
    DataQualityPtr reportOnly = section();
    ElementPtr e = report(7);
    reportOnly->Report->Add(e);
    e->resultQuantitative->valueUnit = QStringLiteral("m");
    e->resultQuantitative->values = QStringLiteral("1");
    sections->Add(reportOnly);
    // Neither section was given a scope; this call adds the dataset scope, which the query for
    // SCOPECD_ID = 5 then finds in both rows.
    EXPECT_TRUE(sections->Validar(scope(5)));
    sections->Gravar(100001);

    // Saving a section that is not in use returns -1 and adds no row, as the count of 2 below
    // confirms.
    EXPECT_EQ(sections->Item(1)->Gravar(), -1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DQ_DATAQUALITY")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DQ_DATAQUALITY WHERE SCOPECD_ID = 5")), 2);
    // The third section has no lineage content, so no lineage row is linked; after loading, its
    // lineage object exists with id 0.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DQ_DATAQUALITY WHERE ID = ? AND LINEAGE_ID IS NULL"),
                  {reportOnly->id}),
        1);

    DataQualityCollectionPtr loaded = list();
    loaded->Load(100001);
    ASSERT_EQ(loaded->Count(), 2);
    // The unused section was skipped, so the first loaded one is the second of the original list.
    EXPECT_EQ(loaded->Item(1)->id, sections->Item(2)->id);
    EXPECT_EQ(loaded->Item(1)->lineage->statement->getTXT(), QStringLiteral("Primera"));
    EXPECT_EQ(loaded->Item(1)->scope->level->Item(1), scope(5));
    EXPECT_EQ(loaded->Item(2)->lineage->id, 0);
    EXPECT_EQ(loaded->Item(2)->Report->Item(1)->resultQuantitative->valueUnit, QStringLiteral("m"));

    // Deleting by record number must also clear the link table and the rows of lineage, reports
    // and quantitative results, not just the sections.
    loaded->Borrar(100001);
    for (const char *table :
        {"DQ_DATAQUALITY", "DQ_DATAQUALITY_MD_METADATA", "DQ_ELEMENT", "LI_LINEAGE", "DQ_QUANTITATIVERESULT"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
}

TEST_F(DataQualityTest, AStoredScopeMissingFromTheListLoadsAsNoScope)
{
    // The row is written directly because 99 is no code of the scope list, and a section can only
    // be given scopes found there. Loading must leave the level list empty, without a null entry
    // in it.
    m_globals->conn->execute(QStringLiteral("INSERT INTO DQ_DATAQUALITY (ID, SCOPECD_ID) VALUES (1, 99)"));
    DataQualityPtr s = section();
    s->Load(1);
    EXPECT_EQ(s->id, 1);
    EXPECT_EQ(s->scope->level->Count(), 0);
    EXPECT_FALSE(s->lineage->inUse());
}

TEST_F(DataQualityTest, ASectionOfAStatementWritesScopeAndLineageOnly)
{
    DataQualityCollectionPtr sections = list();
    sections->Add(section());
    sections->Add(withStatement(QStringLiteral("Declaració")));
    // Validar is not called in this test, so the dataset scope is added by hand; 5 is the id that
    // is written as "dataset".
    sections->Item(2)->scope->level->Add(scope(5));
    sections->fillXMLElement(m_root, QStringLiteral("dataQualityInfo"));
    EXPECT_EQ(body(),
        QStringLiteral("<dataQualityInfo><DQ_DataQuality><scope><DQ_Scope><level><MD_ScopeCode codeList=\"http://"
                       "www.isotc211.org/2005/resources/codelistRegistry?MD_ScopeCode\" codeListValue=\"dataset\"/>"
                       "</level></DQ_Scope></scope><lineage><LI_Lineage><statement><gco:CharacterString>Declaració"
                       "</gco:CharacterString></statement></LI_Lineage></lineage></DQ_DataQuality>"
                       "</dataQualityInfo>"));
}

TEST_F(DataQualityTest, ASectionWithEveryFieldSetReadsBackToTheSameDocument)
{
    DataQualityCollectionPtr sections = list();
    sections->Add(everythingSet());
    // A failure here ends the test, since the comparisons below are meant for a valid section. Its
    // scope is already set, so Validar has none to add.
    ASSERT_TRUE(sections->Validar(scope(6)));
    ASSERT_TRUE(reported().isEmpty());
    const QString before = written(*sections);
    sections->Gravar(100001);

    DataQualityCollectionPtr loaded = list();
    loaded->Load(100001);
    EXPECT_EQ(written(*loaded), before);

    // The other languages come back too: the Spanish document is the same from both.
    m_globals->idiomaExportacio = language("es");
    // The export language is read from the shared globals at writing time, so the one switch above
    // affects both lists, and neither needs loading again.
    const QString spanish = written(*sections);
    EXPECT_EQ(written(*loaded), spanish);
    EXPECT_TRUE(spanish.contains(QStringLiteral("Explicación")));

    sections->fillXMLElement(m_root, QStringLiteral("dataQualityInfo"));
    // The first child of the root is dataQualityInfo and its first child is DQ_DataQuality, the
    // element that is checked. The export language is still Spanish, so the translated form is the
    // one validated.
    EXPECT_EQ(schemaErrors(m_root.firstChild().firstChild()), QStringList());
}

} // namespace
