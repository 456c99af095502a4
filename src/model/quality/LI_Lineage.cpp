/*
 * Keeps the lineage of a data-quality section: a statement, one source and a list of process
 * steps, saved, loaded, validated, deleted and exported together. The lineage row points to its
 * source, while the step rows point back to the lineage, and this decides the order of saving:
 * source, lineage row, then steps. Inicialitzar must come first, since it passes the globals to
 * all three parts.
 */
#include "LI_Lineage.h"

#include "QualityRows.h"
#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "platform/Database.h"

namespace kelmo {

namespace {

const QString kLILineageSource = QStringLiteral("LI_Lineage");
const QString kLILineageTable = QStringLiteral("LI_LINEAGE");
const QString kStatementTexts = QStringLiteral("STATEMENT");

} // namespace

void LI_Lineage::Inicialitzar(const GlobalsPtr &var_globals)
{
    globals = var_globals;
    source->Inicialitzar(globals);
    processStep->Inicialitzar(globals);
    statement->Inicialitzar(globals);
}

bool LI_Lineage::inUse() const
{
    return !statement->getTXT().isEmpty() || source->inUse() || processStep->inUse();
}

qint64 LI_Lineage::Gravar()
{
    if (!inUse())
        return -1;
    platform::Database &db = qualityRows::connection(globals, kLILineageSource);
    id = globals->SelectMax(QStringLiteral("ID"), kLILineageTable);
    // The source is stored first because its new identifier goes into the lineage row.
    const qint64 sourceId = source->Gravar();
    RvSqlBuilder builder;
    builder.SetTable(kLILineageTable);
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("LINEAGE_STATEMENT"), statement->getTXT());
    // An unused source answers -1. A lineage with nothing but a statement therefore gets a row
    // without SOURCE_ID.
    if (sourceId != -1)
        builder.AddColumn(QStringLiteral("SOURCE_ID"), sourceId);
    builder.execute(db);
    statement->GravarTXTIdiomes(kLILineageTable, id, kStatementTexts);
    // The steps come last: each step row carries the lineage identifier assigned above.
    processStep->Gravar(id);
    return id;
}

void LI_Lineage::Load(qint64 lineage_id)
{
    if (lineage_id == 0)
        return;
    platform::Cursor row = qualityRows::connection(globals, kLILineageSource)
                               .query(QStringLiteral("SELECT * FROM LI_LINEAGE WHERE ID = ?"), {lineage_id});
    // Stays 0 when no row is found, and LI_Source::Load returns at once for 0.
    qint64 sourceId = 0;
    if (row.next()) {
        id = lineage_id;
        statement->setTXT(readers::storedText(row.value(QStringLiteral("LINEAGE_STATEMENT"))));
        sourceId = readers::storedId(row.value(QStringLiteral("SOURCE_ID")));
    }
    statement->LoadTXTIdiomes(kLILineageTable, id, kStatementTexts);
    source->Load(sourceId);
    processStep->Load(id);
}

bool LI_Lineage::Validar(const CodeElementPtr &hierarchyLevel) const
{
    Q_UNUSED(hierarchyLevel);
    if (!inUse())
        return true;
    bool sourceValid = true;
    {
        // The inner block ends the place before the steps are validated, so it spans the source's
        // messages and not those of the steps.
        const ValidationPlace place(globals->Errors, messageText("val.fontLlinatge"));
        sourceValid = source->Validar(false, globals->CC->CT_QUALITY);
    }
    // Kept in its own variable so that the steps are validated even when the source has already
    // failed.
    const bool stepsValid = processStep->Validar(false, globals->CC->CT_QUALITY_PROCESS_STEPS);
    return sourceValid && stepsValid;
}

void LI_Lineage::Borrar()
{
    // Steps are found by the lineage identifier, so their rows are removed before the lineage row
    // they refer to.
    processStep->Borrar(id);
    qualityRows::connection(globals, kLILineageSource).execute(QStringLiteral("DELETE FROM LI_LINEAGE WHERE ID = ?"), {id});
    statement->Borrar(kLILineageTable, id, kStatementTexts);
    source->Borrar();
}

void LI_Lineage::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    xml::Element property = xml::newElement(pare, tagName);
    xml::Element lineage = xml::newElement(property, QStringLiteral("LI_Lineage"));
    xml::addCharacterString(lineage, QStringLiteral("statement"), statement->getTXTforXML());
    processStep->fillXMLElement(lineage, QStringLiteral("processStep"));
    source->fillXMLElement(lineage, QStringLiteral("source"));
    xml::appendElement(property, lineage);
    xml::appendElement(pare, property);
}

bool LI_Lineage::setstatement(const QString &text)
{
    return qualityRows::setMetasetText(*statement, text);
}

} // namespace kelmo
