/*
 * Checks a conformance result, which joins a specification, an explanation and a pass value, and
 * the list that holds such results for one quality element. Validation looks at the three parts
 * together, saving stores every result, even an empty one, and writing leaves out those that lack
 * a specification or an explanation. The tests build their results through result() and list(),
 * then look at the reported rules, the tables and the XML children.
 */
#include "QualityFixture.h"
#include "model/quality/DQ_ResultCollection.h"

using namespace kelmo;

namespace {

class ConformanceResultTest : public test::QualityTest {
protected:
    // An empty title leaves the specification unfilled, which is how the tests get a result
    // without one. The explanation goes in under the default language and explanationEs under
    // "es", so a test can give one without the other.
    ResultPtr result(
        const QString &title, const QString &explanation, qint16 pass = 1, const QString &explanationEs = {}) const
    {
        auto r = std::make_shared<DQ_Result>();
        r->Inicialitzar(m_globals);
        if (!title.isEmpty())
            fillCitation(*r->confResult->specification, title);
        r->confResult->explanation->setTXT(explanation);
        r->confResult->explanation->setTXT(explanationEs, QStringLiteral("es"));
        r->confResult->pass = pass;
        return r;
    }

    ResultCollectionPtr list() const
    {
        auto l = std::make_shared<DQ_ResultCollection>();
        l->Inicialitzar(m_globals);
        return l;
    }
};

TEST_F(ConformanceResultTest, SpecificationExplanationAndPassAreCheckedTogether)
{
    const QString spec = QStringLiteral("Norma cartogràfica");
    const QString why = QStringLiteral("Compleix");
    // Pass is 1 for passed, 0 for not passed and 2 for not stated. A missing specification gives
    // rule 8, a missing explanation rule 6 and a pass of 2 rule 7; when two apply, 6 comes before
    // 7. The pass value alone doesn't put a result in use, nor does an explanation that exists
    // only in Spanish, and a result that is not in use reports no rule.
    const struct {
        const char *what;
        ResultPtr result;
        bool inUse;
        QStringList rules;
    } cases[] = {
        {"nothing given", result({}, {}, 0), false, {}},
        {"complete, passed", result(spec, why, 1), true, {}},
        {"complete, not passed", result(spec, why, 0), true, {}},
        {"explanation without specification", result({}, why), true, {QStringLiteral("i3100: DATAQUALITY_8")}},
        {"specification without explanation", result(spec, {}), true, {QStringLiteral("i3100: DATAQUALITY_6")}},
        {"pass not stated", result(spec, why, 2), true, {QStringLiteral("i3100: DATAQUALITY_7")}},
        {"only a specification, pass not stated", result(spec, {}, 2), true,
            {QStringLiteral("i3100: DATAQUALITY_6"), QStringLiteral("i3100: DATAQUALITY_7")}},
        {"explanation only in another language", result({}, {}, 2, why), false, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.result->inUse(), c.inUse) << c.what;
        EXPECT_EQ(c.result->Validar(false, m_globals->CC->CT_QUALITY_REPORT), c.rules.isEmpty()) << c.what;
        // The exact list is compared on each round, so a message left over from an earlier row
        // would fail the next one.
        EXPECT_EQ(reported(), c.rules) << c.what;
    }

    // The list runs every result, so two failing results both report.
    ResultCollectionPtr results = list();
    results->Add(result({}, why));
    results->Add(result(spec, {}));
    EXPECT_TRUE(results->inUse());
    // With true as first argument the messages arrive as pop-ups, and the rule names come without
    // the "i3100: " prefix.
    EXPECT_FALSE(results->Validar(true, {}));
    EXPECT_EQ(poppedUp(), (QStringList {QStringLiteral("DATAQUALITY_8"), QStringLiteral("DATAQUALITY_6")}));
    // An empty list is valid and not in use.
    EXPECT_TRUE(list()->Validar(false, m_globals->CC->CT_QUALITY_REPORT));
    EXPECT_FALSE(list()->inUse());
}

TEST_F(ConformanceResultTest, PassIsReadFromTheWholeText)
{
    // An empty text is accepted and gives 0. 40000 doesn't fit in a qint16, so it is refused like
    // 12abc, and the starting value 5 stays.
    const struct {
        const char *text;
        bool accepted;
        qint16 pass;
    } cases[] = {
        {"", true, 0},
        {"1", true, 1},
        {" 2 ", true, 2},
        {"12abc", false, 5},
        {"1,5", true, 2}, // a fraction rounds, a half to the even neighbour
        {"40000", false, 5},
    };
    for (const auto &c : cases) {
        DQ_ConformanceResult r;
        r.Inicialitzar(m_globals);
        r.pass = 5;
        EXPECT_EQ(r.setpass(QString::fromLatin1(c.text)), c.accepted) << c.text;
        EXPECT_EQ(r.pass, c.pass) << c.text;
    }
}

TEST_F(ConformanceResultTest, EveryResultIsStoredAndLinkedAndReadsBack)
{
    // Counted first because the table may already hold citations; only the difference is checked.
    const qint64 citationsBefore = count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION"));
    ResultCollectionPtr results = list();
    // An empty result is stored and linked like the others. It keeps its place in the list, so the
    // full result is still at position 2 after loading.
    results->Add(result({}, {}, 0));
    results->Add(result(QStringLiteral("L'especificació"), QStringLiteral("Explicació"), 1, QStringLiteral("Razón")));
    results->Gravar(9);

    const qint64 emptyId = results->Item(1)->confResult->id;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DQ_CONFORMANCERESULT WHERE ID = ? AND EXPLANATION IS NULL "
                                   "AND PASS = 0 AND CITATION_ID IS NULL"),
                  {emptyId}),
        1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DQ_CONFORMANCERESULTDQ_ELEMENT WHERE DQELEMENT_ID = 9")), 2);
    // Only the second result has a specification, so one citation is added and the empty result's
    // CITATION_ID stays NULL.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION")), citationsBefore + 1);

    ResultCollectionPtr loaded = list();
    loaded->Load(9);
    ASSERT_EQ(loaded->Count(), 2);
    EXPECT_FALSE(loaded->Item(1)->inUse());
    const ConformanceResultPtr full = loaded->Item(2)->confResult;
    EXPECT_EQ(full->id, results->Item(2)->confResult->id);
    EXPECT_EQ(full->specification->title->getTXT(), QStringLiteral("L'especificació"));
    EXPECT_EQ(full->explanation->getTXT(), QStringLiteral("Explicació"));
    EXPECT_EQ(full->explanation->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Razón"));
    EXPECT_EQ(full->pass, 1);

    loaded->Borrar(9);
    // TEXTIDIOMES is in the list because the Spanish explanation was stored there; it has to go
    // together with its result.
    for (const char *table : {"DQ_CONFORMANCERESULT", "DQ_CONFORMANCERESULTDQ_ELEMENT", "TEXTIDIOMES"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION")), citationsBefore);
}

TEST_F(ConformanceResultTest, OnlyResultsWithSpecificationAndExplanationAreWrittenUnderOneParent)
{
    // Of the four results, the first lacks an explanation and the second a specification, so only
    // A and B are written.
    ResultCollectionPtr results = list();
    results->Add(result(QStringLiteral("Sense explicació"), {}));
    results->Add(result({}, QStringLiteral("Sense especificació")));
    results->Add(result(QStringLiteral("A"), QStringLiteral("Primer"), 1));
    // An explanation only in another language is still exported.
    results->Add(result(QStringLiteral("B"), {}, 2, QStringLiteral("Segundo")));
    results->fillXMLElement(m_root, QStringLiteral("DQ_ConformanceResult"));

    // Both results must be direct children of the one parent, in list order.
    const QList<platform::XmlElement> written = m_root.children();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0].firstChild(QStringLiteral("explanation")).text(), QStringLiteral("Primer"));
    EXPECT_EQ(written[0].firstChild(QStringLiteral("pass")).text(), QStringLiteral("true"));
    EXPECT_EQ(written[1].firstChild(QStringLiteral("explanation")).text(), QStringLiteral("Segundo"));
    // B has pass 2, not stated, and the XML shows it as false, just like a result that did not
    // pass.
    EXPECT_EQ(written[1].firstChild(QStringLiteral("pass")).text(), QStringLiteral("false"));
    EXPECT_EQ(written[0]
                  .firstChild(QStringLiteral("specification"))
                  .firstChild(QStringLiteral("CI_Citation"))
                  .firstChild(QStringLiteral("title"))
                  .text(),
        QStringLiteral("A"));
    EXPECT_EQ(schemaErrors(written[0]), QStringList());
}

TEST_F(ConformanceResultTest, ACopySharesNothingWithTheOriginal)
{
    ResultCollectionPtr results = list();
    results->Add(result(QStringLiteral("Original"), QStringLiteral("Explicació"), 1));
    ResultCollectionPtr copy = results->Clone();
    ASSERT_EQ(copy->Count(), 1);
    const ConformanceResultPtr copied = copy->Item(1)->confResult;
    // The copy has id 0, as an object has before it is stored.
    EXPECT_EQ(copied->id, 0);
    EXPECT_EQ(copied->pass, 1);
    EXPECT_EQ(copied->explanation->getTXT(), QStringLiteral("Explicació"));

    // The changes go through the nested objects. A clone that copied only the pointers would pass
    // the checks above but would alter the original here.
    copied->explanation->setTXT(QStringLiteral("Canviada"));
    copied->specification->title->setTXT(QStringLiteral("Canviat"));
    copied->pass = 0;
    const ConformanceResultPtr original = results->Item(1)->confResult;
    EXPECT_EQ(original->explanation->getTXT(), QStringLiteral("Explicació"));
    EXPECT_EQ(original->specification->title->getTXT(), QStringLiteral("Original"));
    EXPECT_EQ(original->pass, 1);
}

} // namespace
