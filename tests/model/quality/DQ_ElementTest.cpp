/*
 * Checks quality elements, each of which has a kind, descriptive texts, a date, a list of
 * conformance results and one quantitative result. The kind comes from a code list and decides the
 * name of the XML element; an unknown kind is kept and reported, but its report is written empty.
 * The tests build elements through element(), addConformance() and complete(), then validate, save
 * or write them through a list. Where exact ids are checked, resetXMLId() has to come before the
 * write, because the ids are numbered from a shared counter.
 */
#include "QualityFixture.h"
#include "model/quality/DQ_ElementCollection.h"

using namespace kelmo;

namespace {

class ElementTest : public test::QualityTest {
protected:
    // A kind found in the code list is shared by pointer. One that is not found, such as 99 or -1,
    // only sets the number on the element's own tipusReport, which gives the tests an element of
    // unknown kind.
    ElementPtr element(qint64 kind = 7) const
    {
        auto e = std::make_shared<DQ_Element>();
        e->Inicialitzar(m_globals);
        if (CodeElementPtr known = reportKind(kind))
            e->tipusReport = known;
        else
            e->tipusReport->id = qint16(kind);
        return e;
    }

    // Adds a conformance result to the element; an empty title and explanation leave it empty.
    void addConformance(DQ_Element &e, const QString &title, const QString &explanation) const
    {
        auto r = std::make_shared<DQ_Result>();
        r->Inicialitzar(m_globals);
        if (!title.isEmpty())
            fillCitation(*r->confResult->specification, title);
        r->confResult->explanation->setTXT(explanation);
        // Pass alone doesn't make a result count: with both texts empty, the tests below still
        // treat this one as empty.
        r->confResult->pass = 1;
        e.result->Add(r);
    }

    // Breaks no rule when the kind is known. Other tests rely on its contents: one conformance
    // result, one quantitative result and a Spanish version of the evaluation method, which gives
    // the save and delete test a translation row to follow.
    ElementPtr complete(qint64 kind = 7) const
    {
        ElementPtr e = element(kind);
        e->nameOfMeasure->setTXT(QStringLiteral("Error mitjà quadràtic"));
        e->measureDescription->setTXT(QStringLiteral("Diferència amb punts de control"));
        e->evaluationMethodDescription->setTXT(QStringLiteral("Mostreig"));
        e->evaluationMethodDescription->setTXT(QStringLiteral("Muestreo"), QStringLiteral("es"));
        e->dateTime = QDate(2005, 3, 25);
        addConformance(*e, QStringLiteral("Especificació"), QStringLiteral("Dins de tolerància"));
        e->resultQuantitative->valueUnit = QStringLiteral("m");
        e->resultQuantitative->values = QStringLiteral("0.5");
        return e;
    }

    ElementCollectionPtr list() const
    {
        auto l = std::make_shared<DQ_ElementCollection>();
        l->Inicialitzar(m_globals);
        return l;
    }
};

TEST_F(ElementTest, AReportNeedsAKnownKindAndAResult)
{
    const auto withTexts = [this](qint64 kind) {
        ElementPtr e = element(kind);
        e->nameOfMeasure->setTXT(QStringLiteral("Mesura"));
        return e;
    };
    // The list holds an entry, which is enough to put the element in use, but the entry is empty
    // and so doesn't count as the result that a report needs.
    const auto withEmptyConformance = [this] {
        ElementPtr e = element();
        addConformance(*e, {}, {});
        return e;
    };
    const auto withQuantitative = [this](const QString &unit) {
        ElementPtr e = element();
        e->resultQuantitative->valueUnit = unit;
        e->resultQuantitative->values = QStringLiteral("1");
        return e;
    };
    const auto withExplanationOnly = [this] {
        ElementPtr e = element();
        addConformance(*e, {}, QStringLiteral("Explicació"));
        return e;
    };
    // Everything but the kind is in order here, so rule 3 must be the only one reported.
    const auto withUnknownKind = [this] { return complete(99); };
    // Rule 3 asks for a known kind and rule 5 for at least one result. Neither applies while the
    // element is not in use, so an element with kind -1 and nothing else is valid. A faulty result
    // still counts as a result: an explanation without a specification brings rule 8, and values
    // without a unit bring QUANTITATIVERESULT_1, but in both cases not rule 5.
    const struct {
        const char *what;
        ElementPtr element;
        bool inUse;
        QStringList rules;
    } cases[] = {
        {"nothing given", element(), false, {}},
        {"nothing given and no kind", element(-1), false, {}},
        {"complete", complete(), true, {}},
        {"only a quantitative result", withQuantitative(QStringLiteral("m")), true, {}},
        {"texts without a result", withTexts(7), true, {QStringLiteral("i3100: DATAQUALITY_5")}},
        {"one empty conformance result", withEmptyConformance(), true, {QStringLiteral("i3100: DATAQUALITY_5")}},
        {"the results' own rules", withExplanationOnly(), true, {QStringLiteral("i3100: DATAQUALITY_8")}},
        {"quantitative values without unit", withQuantitative({}), true,
            {QStringLiteral("i3100: QUANTITATIVERESULT_1")}},
        {"a kind missing from the list", withUnknownKind(), true, {QStringLiteral("i3100: DATAQUALITY_3")}},
        {"no kind and no result", withTexts(-1), true,
            {QStringLiteral("i3100: DATAQUALITY_3"), QStringLiteral("i3100: DATAQUALITY_5")}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.element->inUse(), c.inUse) << c.what;
        EXPECT_EQ(c.element->Validar(false, m_globals->CC->CT_QUALITY_REPORT), c.rules.isEmpty()) << c.what;
        EXPECT_EQ(reported(), c.rules) << c.what;
    }

    // The list validates every element under the reports field; the dialog gets pop-ups.
    ElementCollectionPtr reports = list();
    reports->Add(withTexts(1));
    reports->Add(withQuantitative({}));
    // Called without arguments, the list reports with the same "i3100: " prefix as the single
    // elements did above. Both messages must be there, so a first failure doesn't stop the run.
    EXPECT_FALSE(reports->Validar());
    EXPECT_EQ(reported(),
        (QStringList {QStringLiteral("i3100: DATAQUALITY_5"), QStringLiteral("i3100: QUANTITATIVERESULT_1")}));
    // Given true, a single element sends its message as a pop-up, without the prefix.
    EXPECT_FALSE(withTexts(1)->Validar(true, {}));
    EXPECT_EQ(poppedUp(), QStringList {QStringLiteral("DATAQUALITY_5")});
    EXPECT_TRUE(list()->Validar());
}

TEST_F(ElementTest, ElementsInUseAreStoredWithTheirResultsAndReadBack)
{
    // Three elements go in and two are stored. The first has only a kind and is not in use; the
    // second is complete; the third is in use because of its single empty conformance result.
    ElementCollectionPtr reports = list();
    reports->Add(element(1));
    reports->Add(complete(7));
    ElementPtr onlyEmptyResult = element(2);
    addConformance(*onlyEmptyResult, {}, {});
    reports->Add(onlyEmptyResult);
    reports->Gravar(5);

    // Saving an element that is not in use directly returns -1 and adds no row, as the count that
    // follows shows.
    EXPECT_EQ(reports->Item(1)->Gravar(), -1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DQ_ELEMENT")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DQ_DATAQUALITY_DQ_ELEMENT WHERE DATAQUAL_ID = 5")), 2);
    const qint64 id = reports->Item(2)->id;
    EXPECT_EQ(value(QStringLiteral("SELECT DATETIME2 FROM DQ_ELEMENT WHERE ID = ?"), {id}).toString(),
        QStringLiteral("2005-03-25"));
    EXPECT_EQ(value(QStringLiteral("SELECT SUBCLASS_ID FROM DQ_ELEMENT WHERE ID = ?"), {id}).toLongLong(), 7);
    // An element whose only result is empty still stores an empty conformance and quantitative row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DQ_CONFORMANCERESULTDQ_ELEMENT WHERE DQELEMENT_ID = ?"),
                  {reports->Item(3)->id}),
        1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DQ_QUANTITATIVERESULTDQ_ELEMENT WHERE DQELEMENT_ID = ?"),
                  {reports->Item(3)->id}),
        1);

    ElementCollectionPtr loaded = list();
    loaded->Load(5);
    ASSERT_EQ(loaded->Count(), 2);
    // The skipped element leaves no gap, so the complete one moves from position 2 in the saved
    // list to position 1 in the loaded one.
    const ElementPtr e = loaded->Item(1);
    EXPECT_EQ(e->id, id);
    // A pointer comparison: the loaded element must refer to the entry of the code list and not to
    // a copy of it.
    EXPECT_EQ(e->tipusReport, reportKind(7));
    EXPECT_EQ(e->nameOfMeasure->getTXT(), QStringLiteral("Error mitjà quadràtic"));
    EXPECT_EQ(e->measureDescription->getTXT(), QStringLiteral("Diferència amb punts de control"));
    EXPECT_EQ(
        e->evaluationMethodDescription->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Muestreo"));
    EXPECT_EQ(e->dateTime, QDate(2005, 3, 25));
    ASSERT_EQ(e->result->Count(), 1);
    EXPECT_EQ(e->result->Item(1)->confResult->explanation->getTXT(), QStringLiteral("Dins de tolerància"));
    EXPECT_EQ(e->resultQuantitative->values, QStringLiteral("0.5"));
    EXPECT_EQ(loaded->Item(2)->tipusReport, reportKind(2));

    loaded->Borrar(5);
    // One delete has to clear the element, its results of both types, all link tables and the
    // translations. A table that still held a row would be named in the failure message.
    for (const char *table :
        {"DQ_ELEMENT", "DQ_DATAQUALITY_DQ_ELEMENT", "DQ_CONFORMANCERESULT", "DQ_CONFORMANCERESULTDQ_ELEMENT",
            "DQ_QUANTITATIVERESULT", "DQ_QUANTITATIVERESULTDQ_ELEMENT", "TEXTIDIOMES"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
}

TEST_F(ElementTest, EveryElementGetsAReportNamedByItsKind)
{
    ElementCollectionPtr reports = list();
    // This element has nothing but its kind, yet it still gets a report, an empty one, when the
    // list is written.
    reports->Add(element(1));
    ElementPtr quantitativeOnly = element(15);
    quantitativeOnly->resultQuantitative->valueUnit = QStringLiteral("%");
    quantitativeOnly->resultQuantitative->values = QStringLiteral("98");
    reports->Add(quantitativeOnly);
    // Restarts the numbering, so that the expected text can name exact ids: the report takes
    // ID0001 and the unit definition inside it ID0002.
    m_globals->resetXMLId();
    reports->fillXMLElement(m_root, QStringLiteral("report"));

    // Kind 15 gives the element name DQ_QuantitativeAttributeAccuracy. Texts and a date that were
    // not given leave no empty elements behind.
    EXPECT_EQ(body(),
        QStringLiteral("<report/><report><DQ_QuantitativeAttributeAccuracy id=\"ID0001\"><result>"
                       "<DQ_QuantitativeResult><valueUnit><gml:UnitDefinition gml:id=\"ID0002\"><gml:identifier "
                       "codeSpace=\"\">%</gml:identifier></gml:UnitDefinition></valueUnit><value><gco:Record>98"
                       "</gco:Record></value></DQ_QuantitativeResult></result></DQ_QuantitativeAttributeAccuracy>"
                       "</report>"));
}

TEST_F(ElementTest, AReportOfAnUnknownKindIsWrittenEmptyAndTheOthersStillAre)
{
    ElementCollectionPtr reports = list();
    reports->Add(complete(99));
    reports->Add(complete(-1));
    reports->Add(complete(7));
    m_globals->resetXMLId();
    // An unknown kind has no element name to write under. The list must neither throw nor stop
    // there: it writes an empty report and goes on to the next element.
    ASSERT_NO_THROW(reports->fillXMLElement(m_root, QStringLiteral("report")));

    const QList<platform::XmlElement> written = m_root.children();
    ASSERT_EQ(written.size(), 3);
    EXPECT_TRUE(written[0].children().isEmpty());
    EXPECT_TRUE(written[1].children().isEmpty());
    const platform::XmlElement report = written[2].firstChild();
    EXPECT_EQ(report.name(), QStringLiteral("DQ_AbsoluteExternalPositionalAccuracy"));
    // The first id is still free at this point, so the two empty reports before it used none.
    EXPECT_EQ(report.attribute(QStringLiteral("id")), QStringLiteral("ID0001"));
    QStringList children;
    for (const platform::XmlElement &child : report.children())
        children << child.name();
    // The order is part of the check. The two result children are the conformance result and the
    // quantitative one, each in its own result element.
    EXPECT_EQ(children,
        (QStringList {QStringLiteral("nameOfMeasure"), QStringLiteral("measureDescription"),
            QStringLiteral("evaluationMethodDescription"), QStringLiteral("dateTime"), QStringLiteral("result"),
            QStringLiteral("result")}));
    // The element holds only a date; the XML adds midnight and the offset -00:00.
    EXPECT_EQ(report.firstChild(QStringLiteral("dateTime")).text(), QStringLiteral("2005-03-25T00:00:00-00:00"));
    EXPECT_EQ(schemaErrors(report), QStringList());
}

TEST_F(ElementTest, ResultsBeyondTwoGoIntoFurtherReportsOfTheSameKind)
{
    ElementCollectionPtr reports = list();
    // complete() brings one conformance and one quantitative result, and the lines below add an
    // empty one and two full ones. Four results are left to write, two to a report: the first and
    // "Segona" go into one, "Tercera" and the quantitative result into the next.
    ElementPtr e = complete(7);
    addConformance(*e, QString(), QString()); // writes nothing, so takes no place
    addConformance(*e, QStringLiteral("Segona"), QStringLiteral("Segona explicació"));
    addConformance(*e, QStringLiteral("Tercera"), QStringLiteral("Tercera explicació"));
    reports->Add(e);
    m_globals->resetXMLId();
    reports->fillXMLElement(m_root, QStringLiteral("report"));

    const QList<platform::XmlElement> written = m_root.children();
    ASSERT_EQ(written.size(), 2);
    QStringList results;
    QStringList ids;
    for (const platform::XmlElement &report : written) {
        const platform::XmlElement element = report.firstChild();
        EXPECT_EQ(element.name(), QStringLiteral("DQ_AbsoluteExternalPositionalAccuracy"));
        // The descriptive texts are repeated in the further report, so that each can be read on
        // its own.
        EXPECT_EQ(element.firstChild(QStringLiteral("nameOfMeasure")).text(), QStringLiteral("Error mitjà quadràtic"));
        ids << element.attribute(QStringLiteral("id"));
        QStringList slots;
        for (const platform::XmlElement &child : element.children()) {
            if (child.name() != QLatin1String("result"))
                continue;
            // Each result element holds exactly one result; the limit of two applies to the result
            // elements in a report.
            ASSERT_EQ(child.children().size(), 1);
            const platform::XmlElement result = child.firstChild();
            // Turns each result into a short label, the explanation or "quantitative", so that the
            // split over the reports can be compared as plain text.
            slots << (result.name() == QLatin1String("DQ_QuantitativeResult")
                    ? QStringLiteral("quantitative")
                    : result.firstChild(QStringLiteral("explanation")).text());
        }
        results << slots.join(QLatin1Char('+'));
        EXPECT_EQ(schemaErrors(element), QStringList());
    }
    EXPECT_EQ(results,
        (QStringList {QStringLiteral("Dins de tolerància+Segona explicació"),
            QStringLiteral("Tercera explicació+quantitative")}));
    // Both reports come from one element, but an XML id must be unique in the document, so each
    // needs its own.
    EXPECT_NE(ids[0], ids[1]);
}

TEST_F(ElementTest, AStoredKindMissingFromTheListIsKeptAndReported)
{
    ElementCollectionPtr reports = list();
    reports->Add(complete(7));
    reports->Gravar(5);
    // Changes the kind directly in the table, so that Load meets a number that the code list
    // doesn't have.
    m_globals->conn->execute(QStringLiteral("UPDATE DQ_ELEMENT SET SUBCLASS_ID = 99"));

    ElementCollectionPtr loaded = list();
    loaded->Load(5);
    ASSERT_EQ(loaded->Count(), 1);
    // The number is kept as stored. Replacing it with an unset kind would lose it at the next
    // save.
    EXPECT_EQ(loaded->Item(1)->tipusReport->id, 99);
    EXPECT_FALSE(loaded->Validar());
    EXPECT_EQ(reported(), QStringList {QStringLiteral("i3100: DATAQUALITY_3")});

    // The delete empties the tables but leaves the objects in memory, which can then be saved
    // under another id. It has to come first, so that the query below finds a single row.
    loaded->Borrar(5);
    loaded->Gravar(6);
    EXPECT_EQ(value(QStringLiteral("SELECT SUBCLASS_ID FROM DQ_ELEMENT")).toLongLong(), 99);
}

TEST_F(ElementTest, TheReportOfAKindIsTheFirstOfThatKind)
{
    ElementCollectionPtr reports = list();
    reports->Add(element(3));
    reports->Add(element(4));
    reports->Add(element(3));
    // The results are compared by pointer. Positions 1 and 3 have the same kind and the first one
    // wins; a kind that no element has gives a null pointer.
    EXPECT_EQ(reports->getReportElement(*reportKind(3)), reports->Item(1));
    EXPECT_EQ(reports->getReportElement(*reportKind(4)), reports->Item(2));
    EXPECT_EQ(reports->getReportElement(*reportKind(5)), nullptr);
    reports->Remove(1);
    // After the removal the second element of kind 3 has moved from position 3 to position 2 and
    // is now the first match.
    EXPECT_EQ(reports->getReportElement(*reportKind(3)), reports->Item(2));
}

TEST_F(ElementTest, ACopySharesOnlyItsKindWithTheOriginal)
{
    ElementPtr original = complete(7);
    // A nonzero id shows that Clone doesn't carry it over: the copy must have 0, or it would pass
    // for the stored original.
    original->id = 12;
    ElementPtr copy = original->Clone();
    EXPECT_EQ(copy->id, 0);
    // The kind is an entry of the code list, so both objects may point to the same one. The parts
    // changed below must be separate.
    EXPECT_EQ(copy->tipusReport, original->tipusReport);
    EXPECT_EQ(copy->dateTime, original->dateTime);
    EXPECT_EQ(copy->resultQuantitative->values, QStringLiteral("0.5"));

    copy->nameOfMeasure->setTXT(QStringLiteral("Canviat"));
    copy->result->Item(1)->confResult->explanation->setTXT(QStringLiteral("Canviada"));
    // Adding to the copy's list shows that the list itself was duplicated, and the explanation
    // changed just above shows the same for the results in it.
    copy->result->Add(std::make_shared<DQ_Result>());
    copy->resultQuantitative->values = QStringLiteral("9");
    EXPECT_EQ(original->nameOfMeasure->getTXT(), QStringLiteral("Error mitjà quadràtic"));
    EXPECT_EQ(original->result->Count(), 1);
    EXPECT_EQ(original->result->Item(1)->confResult->explanation->getTXT(), QStringLiteral("Dins de tolerància"));
    EXPECT_EQ(original->resultQuantitative->values, QStringLiteral("0.5"));
}

TEST_F(ElementTest, TheEvaluationDateIsADate)
{
    // All calls work on one element, so the order matters. The first sets 25 March, the two
    // refused texts must leave that date in place, and the empty text at the end is accepted and
    // clears it.
    ElementPtr e = element();
    EXPECT_TRUE(e->setdateTime(QStringLiteral("2005-03-25")));
    EXPECT_EQ(e->dateTime, QDate(2005, 3, 25));
    EXPECT_FALSE(e->setdateTime(QStringLiteral("2005-03-25abc")));
    EXPECT_FALSE(e->setdateTime(QStringLiteral("2005-02-30")));
    EXPECT_EQ(e->dateTime, QDate(2005, 3, 25));
    EXPECT_TRUE(e->setdateTime(QString()));
    EXPECT_FALSE(e->dateTime.isValid());
}

} // namespace
