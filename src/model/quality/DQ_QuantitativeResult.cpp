/*
 * Holds a quantitative result as plain texts, and stores, checks and exports them. The result has
 * a row of its own, and a link row ties it to the report element whose identifier is passed to
 * Gravar and Load; Borrar works instead from the id those two set. Any one filled text makes the
 * result count as given, which decides whether validation and export do anything, but not whether
 * Gravar stores a row.
 */
#include "DQ_QuantitativeResult.h"

#include "QualityRows.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

namespace kelmo {

namespace {

const QString kDQQuantitativeResultSource = QStringLiteral("DQ_QuantitativeResult");

} // namespace

void DQ_QuantitativeResult::Inicialitzar(const GlobalsPtr &var_globals)
{
    globals = var_globals;
}

bool DQ_QuantitativeResult::inUse() const
{
    // One text is enough: with only an error statistic the result is in use, and Validar then
    // reports both the missing unit and the missing value.
    return !valueType.isEmpty() || !valueUnit.isEmpty() || !errorStatistic.isEmpty() || !values.isEmpty();
}

// A row and a link are written even when all four texts are empty, since DQ_Element calls this for
// every element it stores. Such a row loads back as a result that is not in use.
qint64 DQ_QuantitativeResult::Gravar(qint64 ID_FK)
{
    platform::Database &db = qualityRows::connection(globals, kDQQuantitativeResultSource);
    id = globals->SelectMax(QStringLiteral("ID"), QStringLiteral("DQ_QUANTITATIVERESULT"));
    RvSqlBuilder builder;
    builder.SetTable(QStringLiteral("DQ_QUANTITATIVERESULT"));
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("VALUETYPE"), valueType);
    builder.AddColumn(QStringLiteral("VALUEUNIT"), valueUnit);
    builder.AddColumn(QStringLiteral("ERRORSTATISTIC"), errorStatistic);
    builder.AddColumn(QStringLiteral("VALUE1"), values);
    builder.execute(db);

    // The link comes second because it carries the id just given to the result. Clearing the
    // builder keeps the columns of the first insert out of this one.
    builder.reset();
    builder.SetTable(QStringLiteral("DQ_QUANTITATIVERESULTDQ_ELEMENT"));
    builder.AddColumn(QStringLiteral("DQELEMENT_ID"), ID_FK);
    builder.AddColumn(QStringLiteral("QUANTRESULT_ID"), id);
    builder.execute(db);
    return id;
}

void DQ_QuantitativeResult::Load(qint64 ID_FK)
{
    // The connection is obtained outside the try, so a failure there goes straight to the caller.
    platform::Database &db = qualityRows::connection(globals, kDQQuantitativeResultSource);
    try {
        platform::Cursor link = db.query(QStringLiteral("SELECT QUANTRESULT_ID FROM DQ_QUANTITATIVERESULTDQ_ELEMENT "
                                                        "WHERE DQELEMENT_ID = ? ORDER BY rowid"),
            {ID_FK});
        // Without a link the fields keep what they held, which for a new object is a blank result.
        // Only the first link is followed when there are several.
        if (!link.next())
            return;
        id = readers::storedId(link.value(0));
        platform::Cursor row = db.query(QStringLiteral("SELECT * FROM DQ_QUANTITATIVERESULT WHERE ID = ?"), {id});
        if (!row.next())
            return;
        valueType = readers::storedText(row.value(QStringLiteral("VALUETYPE")));
        valueUnit = readers::storedText(row.value(QStringLiteral("VALUEUNIT")));
        errorStatistic = readers::storedText(row.value(QStringLiteral("ERRORSTATISTIC")));
        values = readers::storedText(row.value(QStringLiteral("VALUE1")));
    } catch (const platform::RuntimeError &e) {
        // A database made before quantitative results existed simply has none.
        if (e.number() != platform::ErrorNumber::NoSuchTable)
            throw;
    }
}

void DQ_QuantitativeResult::Borrar()
{
    platform::Database &db = qualityRows::connection(globals, kDQQuantitativeResultSource);
    // The link is deleted first, so it does not outlive the result it names. Both statements go by
    // id, so Gravar or Load must have run.
    db.execute(QStringLiteral("DELETE FROM DQ_QUANTITATIVERESULTDQ_ELEMENT WHERE QUANTRESULT_ID = ?"), {id});
    db.execute(QStringLiteral("DELETE FROM DQ_QUANTITATIVERESULT WHERE ID = ?"), {id});
}

bool DQ_QuantitativeResult::Validar(bool isMsgBox, const QString &const_del_camp) const
{
    if (!inUse())
        return true;
    bool valid = true;
    // Only the unit and the value are required; a missing value type or error statistic is not
    // reported.
    if (valueUnit.isEmpty()) {
        globals->Errors->generarErrorValidacio(QStringLiteral("QUANTITATIVERESULT_1"), const_del_camp, isMsgBox);
        valid = false;
    }
    if (values.isEmpty()) {
        globals->Errors->generarErrorValidacio(QStringLiteral("QUANTITATIVERESULT_2"), const_del_camp, isMsgBox);
        valid = false;
    }
    return valid;
}

void DQ_QuantitativeResult::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    xml::Element result = xml::newElement(pare, tagName);
    xml::addRecordType(result, QStringLiteral("valueType"), valueType);

    // The unit is mandatory in the document, so it is written even when it is missing.
    xml::Element unit = xml::newElement(result, QStringLiteral("valueUnit"));
    xml::Element definition = xml::newElement(unit, QStringLiteral("gml:UnitDefinition"));
    xml::addAttribute(definition, QStringLiteral("gml:id"), globals->getXMLId());
    xml::Element identifier = xml::newElement(definition, QStringLiteral("gml:identifier"), valueUnit);
    // GML makes codeSpace mandatory on gml:identifier.
    xml::addAttribute(identifier, QStringLiteral("codeSpace"), QString());
    // The pieces are joined from the inside out: a unit "m" becomes the text of gml:identifier,
    // within gml:UnitDefinition, within valueUnit.
    xml::appendElement(definition, identifier);
    xml::appendElement(unit, definition);
    xml::appendElement(result, unit);

    xml::addCharacterString(result, QStringLiteral("errorStatistic"), errorStatistic);
    xml::addRecord(result, QStringLiteral("value"), values);
    xml::appendElement(pare, result);
}

QuantitativeResultPtr DQ_QuantitativeResult::Clone() const
{
    auto copy = std::make_shared<DQ_QuantitativeResult>();
    // The id is not carried over, so deleting the copy cannot be aimed at the original's row.
    copy->globals = globals;
    copy->valueType = valueType;
    copy->valueUnit = valueUnit;
    copy->errorStatistic = errorStatistic;
    copy->values = values;
    return copy;
}

} // namespace kelmo
