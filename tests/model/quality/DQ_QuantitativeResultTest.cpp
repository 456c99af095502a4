/*
 * Takes DQ_QuantitativeResult through validation, storage, reading back and XML output, using the
 * globals, database and XML root that the fixture holds. A helper builds an initialised result
 * from four strings, and the tests then drive it with Validar, Gravar, Load, fillXMLElement and
 * Borrar. Gravar and Load are both given the number of the quality element, not the id of the
 * result row, and a link table joins the two. Messages and written XML collect in the fixture, so
 * a check has to follow directly on the call it is about.
 */
#include "model/quality/DQ_QuantitativeResult.h"

#include "QualityFixture.h"

using namespace kelmo;

namespace {

class QuantitativeResultTest : public test::QualityTest {
protected:
    // An argument given as {} becomes a null QString, which is how the tests say that a field was
    // not filled in.
    QuantitativeResultPtr result(
        const QString &type, const QString &unit, const QString &statistic, const QString &values) const
    {
        auto r = std::make_shared<DQ_QuantitativeResult>();
        r->Inicialitzar(m_globals);
        r->valueType = type;
        r->valueUnit = unit;
        r->errorStatistic = statistic;
        r->values = values;
        return r;
    }
};

TEST_F(QuantitativeResultTest, UnitAndValuesAreNeededOnceAnythingIsGiven)
{
    // QUANTITATIVERESULT_1 answers a missing unit and QUANTITATIVERESULT_2 missing values, so the
    // error statistic alone brings both, in that order. With nothing given no rule applies and the
    // result is valid.
    const struct {
        const char *what;
        QuantitativeResultPtr result;
        QStringList rules;
    } cases[] = {
        {"nothing given", result({}, {}, {}, {}), {}},
        {"unit and values", result({}, QStringLiteral("m"), {}, QStringLiteral("0,5")), {}},
        {"only values", result({}, {}, {}, QStringLiteral("0,5")), {QStringLiteral("i3100: QUANTITATIVERESULT_1")}},
        {"only a unit", result({}, QStringLiteral("m"), {}, {}), {QStringLiteral("i3100: QUANTITATIVERESULT_2")}},
        {"only an error statistic", result({}, {}, QStringLiteral("RMSE"), {}),
            {QStringLiteral("i3100: QUANTITATIVERESULT_1"), QStringLiteral("i3100: QUANTITATIVERESULT_2")}},
    };
    for (const auto &c : cases) {
        // The expected return value is derived from the rule list: valid exactly when the case
        // lists no rules.
        EXPECT_EQ(c.result->Validar(false, m_globals->CC->CT_QUALITY_REPORT), c.rules.isEmpty()) << c.what;
        EXPECT_EQ(reported(), c.rules) << c.what;
    }
    // From the report dialog the same rules come as pop-ups.
    EXPECT_FALSE(result({}, {}, {}, QStringLiteral("1"))->Validar(true, {}));
    // A pop-up carries the bare rule name, without the "i3100: " that stands before it in the
    // report.
    EXPECT_EQ(poppedUp(), QStringList {QStringLiteral("QUANTITATIVERESULT_1")});
    EXPECT_TRUE(reported().isEmpty());
}

TEST_F(QuantitativeResultTest, EvenAnEmptyResultIsStoredAndLinkedAndReadsBackEmpty)
{
    QuantitativeResultPtr empty = result({}, {}, {}, {});
    // The 7 is the element's id and ends up in DQELEMENT_ID; the returned id is that of the new
    // result row, which the link holds as QUANTRESULT_ID.
    const qint64 id = empty->Gravar(7);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DQ_QUANTITATIVERESULT WHERE ID = ? AND VALUETYPE IS NULL AND "
                                   "VALUEUNIT IS NULL AND ERRORSTATISTIC IS NULL AND VALUE1 IS NULL"),
                  {id}),
        1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DQ_QUANTITATIVERESULTDQ_ELEMENT WHERE DQELEMENT_ID = 7 AND "
                                   "QUANTRESULT_ID = ?"),
                  {id}),
        1);

    QuantitativeResultPtr loaded = result({}, {}, {}, {});
    loaded->Load(7);
    EXPECT_EQ(loaded->id, id);
    EXPECT_FALSE(loaded->inUse());
    EXPECT_TRUE(loaded->Validar(false, m_globals->CC->CT_QUALITY_REPORT));
    // A result that is not in use adds no element at all, not even an empty wrapper.
    loaded->fillXMLElement(m_root, QStringLiteral("DQ_QuantitativeResult"));
    EXPECT_EQ(body(), QString());

    // Borrar gets no id and works from what Load put in the object, so it must come after Load.
    // Both the row and its link have to go.
    loaded->Borrar();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DQ_QUANTITATIVERESULT")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DQ_QUANTITATIVERESULTDQ_ELEMENT")), 0);
}

TEST_F(QuantitativeResultTest, ValuesAreStoredAndWrittenAsEntered)
{
    // The values mix a decimal comma, a semicolon and a decimal point, so parsing them as numbers
    // anywhere on the way would change the text. The apostrophe in the statistic would end a
    // quoted SQL string early if the text were pasted into the statement.
    QuantitativeResultPtr stored = result(
        QStringLiteral("Real"), QStringLiteral("m"), QStringLiteral("L'error quadràtic"), QStringLiteral("0,25; 1.5"));
    stored->Gravar(3);
    // A second link of the same element is never the one read.
    result({}, QStringLiteral("km"), {}, QStringLiteral("9"))->Gravar(3);

    QuantitativeResultPtr loaded = result({}, {}, {}, {});
    loaded->Load(3);
    EXPECT_EQ(loaded->id, stored->id);
    EXPECT_EQ(loaded->valueType, QStringLiteral("Real"));
    EXPECT_EQ(loaded->valueUnit, QStringLiteral("m"));
    EXPECT_EQ(loaded->errorStatistic, QStringLiteral("L'error quadràtic"));
    EXPECT_EQ(loaded->values, QStringLiteral("0,25; 1.5"));

    // Restarts the numbering of gml:id, so that the unit definition gets ID0001 whatever was
    // written before.
    m_globals->resetXMLId();
    loaded->fillXMLElement(m_root, QStringLiteral("DQ_QuantitativeResult"));
    EXPECT_EQ(body(),
        QStringLiteral("<DQ_QuantitativeResult><valueType><gco:RecordType>Real</gco:RecordType></valueType>"
                       "<valueUnit><gml:UnitDefinition gml:id=\"ID0001\"><gml:identifier codeSpace=\"\">m"
                       "</gml:identifier></gml:UnitDefinition></valueUnit><errorStatistic><gco:CharacterString>"
                       "L'error quadràtic</gco:CharacterString></errorStatistic><value><gco:Record>0,25; 1.5"
                       "</gco:Record></value></DQ_QuantitativeResult>"));
    EXPECT_EQ(schemaErrors(m_root.firstChild(QStringLiteral("DQ_QuantitativeResult"))), QStringList());
}

TEST_F(QuantitativeResultTest, AMissingUnitIsStillWrittenAsAnEmptyIdentifier)
{
    m_globals->resetXMLId();
    // Validation would ask for the unit here, but writing doesn't depend on it: valueUnit comes
    // out with an empty identifier, while the unset type and statistic leave no element.
    result({}, {}, {}, QStringLiteral("3"))->fillXMLElement(m_root, QStringLiteral("DQ_QuantitativeResult"));
    EXPECT_EQ(body(),
        QStringLiteral("<DQ_QuantitativeResult><valueUnit><gml:UnitDefinition gml:id=\"ID0001\"><gml:identifier "
                       "codeSpace=\"\"/></gml:UnitDefinition></valueUnit><value><gco:Record>3</gco:Record></value>"
                       "</DQ_QuantitativeResult>"));
}

TEST_F(QuantitativeResultTest, ADatabaseWithoutQuantitativeResultsLoadsNone)
{
    // Without the link table there is no way from element 3 to a result. Load has to take that as
    // nothing found and leave the object with id 0 instead of throwing.
    m_globals->conn->execute(QStringLiteral("DROP TABLE DQ_QUANTITATIVERESULTDQ_ELEMENT"));
    QuantitativeResultPtr loaded = result({}, {}, {}, {});
    EXPECT_NO_THROW(loaded->Load(3));
    EXPECT_EQ(loaded->id, 0);
    EXPECT_FALSE(loaded->inUse());
}

} // namespace
