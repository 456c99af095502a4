/*
 * Keeps one conformance result in step between memory, its database row and the exported XML. The
 * citation is a record of its own that the row points to through CITATION_ID, while translations
 * of the explanation are looked up by table, row id and column. Gravar or Load therefore has to
 * set id before Borrar can find anything. The globals supply the connection, the identifiers and
 * the error list, so they must be set before any of these calls.
 */
#include "DQ_ConformanceResult.h"

#include "QualityRows.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "platform/Database.h"

#include <limits>

namespace kelmo {

namespace {

const QString kSource = QStringLiteral("DQ_ConformanceResult");
const QString kTable = QStringLiteral("DQ_CONFORMANCERESULT");
const QString kExplanation = QStringLiteral("EXPLANATION");

} // namespace

void DQ_ConformanceResult::Inicialitzar(const GlobalsPtr &var_globals)
{
    globals = var_globals;
    specification->Inicialitzar(globals);
    explanation->Inicialitzar(globals);
}

qint64 DQ_ConformanceResult::Gravar()
{
    platform::Database &db = qualityRows::connection(globals, kSource);
    id = globals->SelectMax(QStringLiteral("ID"), kTable);
    specification->Inicialitzar(globals);
    const qint64 citationId = specification->Gravar();

    RvSqlBuilder builder;
    builder.SetTable(kTable);
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(kExplanation, explanation->getTXT());
    builder.AddColumn(QStringLiteral("PASS"), pass);
    // Without a stored citation the column is left out, and Load then finds a null there and does
    // not touch the specification.
    if (citationId > 0)
        builder.AddColumn(QStringLiteral("CITATION_ID"), citationId);
    builder.execute(db);
    explanation->GravarTXTIdiomes(kTable, id, kExplanation);
    return id;
}

void DQ_ConformanceResult::Load(qint64 conresult_id)
{
    platform::Database &db = qualityRows::connection(globals, kSource);
    platform::Cursor row = db.query(QStringLiteral("SELECT * FROM DQ_CONFORMANCERESULT WHERE ID = ?"), {conresult_id});
    if (row.next()) {
        id = conresult_id;
        explanation->setTXT(readers::storedText(row.value(kExplanation)));
        pass = qint16(readers::storedId(row.value(QStringLiteral("PASS"))));
        const QVariant citation = row.value(QStringLiteral("CITATION_ID"));
        if (!citation.isNull())
            specification->Load(readers::storedId(citation));
    }
    explanation->LoadTXTIdiomes(kTable, id, kExplanation);
}

void DQ_ConformanceResult::Borrar()
{
    qualityRows::connection(globals, kSource)
        .execute(QStringLiteral("DELETE FROM DQ_CONFORMANCERESULT WHERE ID = ?"), {id});
    // The row that names the citation is already gone here, so it is not left pointing to a
    // deleted one.
    specification->Borrar();
    explanation->Borrar(kTable, id, kExplanation);
}

bool DQ_ConformanceResult::Validar(bool isMsgBox, const QString &const_del_camp) const
{
    const bool noTitle = specification->title->getTXT().isEmpty();
    const bool noExplanation = explanation->getTXT().isEmpty();
    // A result with neither title nor explanation counts as blank and is valid, whatever pass
    // holds. With only an explanation and pass 3, both DATAQUALITY_8 and DATAQUALITY_7 are
    // reported.
    if (noTitle && noExplanation)
        return true;
    bool valid = true;
    if (noTitle) {
        globals->Errors->generarErrorValidacio(QStringLiteral("DATAQUALITY_8"), const_del_camp, isMsgBox);
        valid = false;
    }
    if (noExplanation) {
        globals->Errors->generarErrorValidacio(QStringLiteral("DATAQUALITY_6"), const_del_camp, isMsgBox);
        valid = false;
    }
    if (pass != 0 && pass != 1) {
        globals->Errors->generarErrorValidacio(QStringLiteral("DATAQUALITY_7"), const_del_camp, isMsgBox);
        valid = false;
    }
    return valid;
}

bool DQ_ConformanceResult::writesXML() const
{
    // DQ_Element::resultWriters asks this same question before it counts a result, so the number
    // of reports agrees with what fillXMLElement writes.
    return specification->inUse() && !explanation->getTXTforXML().isEmpty();
}

void DQ_ConformanceResult::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!writesXML())
        return;
    const QString text = explanation->getTXTforXML();
    xml::Element result = xml::newElement(pare, tagName);
    specification->fillXMLElement(result, QStringLiteral("specification"), QString());
    xml::addCharacterString(result, QStringLiteral("explanation"), text);
    xml::addBoolean(result, QStringLiteral("pass"), pass);
    xml::appendElement(pare, result);
}

ConformanceResultPtr DQ_ConformanceResult::Clone() const
{
    auto copy = std::make_shared<DQ_ConformanceResult>();
    // The id is not copied: the clone keeps 0 and has no row until its own Gravar.
    copy->globals = globals;
    copy->pass = pass;
    copy->explanation = explanation->Clone();
    copy->specification = specification->Clone();
    return copy;
}

bool DQ_ConformanceResult::setexplanation(const QString &text)
{
    return qualityRows::setMetasetText(*explanation, text);
}

bool DQ_ConformanceResult::setpass(const QString &text)
{
    std::optional<qint64> value;
    // The bounds are those of qint16, so the cast below loses nothing: 32767 is taken, while 40000
    // is refused and pass stays as it was. A number such as 5 is accepted here and reported by
    // Validar.
    if (!readers::typedInteger(text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), value))
        return false;
    pass = qint16(value.value_or(0));
    return true;
}

} // namespace kelmo
