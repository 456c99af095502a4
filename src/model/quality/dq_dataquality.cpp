/*
 * Saves, loads, checks, deletes and exports one data-quality section, delegating to its scope,
 * lineage and report elements. inUse gates saving, validation and export, so an unused section
 * gives no row, no error and no XML. The section row refers to the lineage by identifier, and the
 * report elements are saved, loaded and deleted by the section's identifier. Inicialitzar has to
 * run first, since it hands the globals object to the parts.
 */
#include "dq_dataquality.h"

#include "QualityRows.h"
#include "core/Readers.h"
#include "core/RootGlobals.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "platform/Database.h"

#include <algorithm>

namespace kelmo {

namespace {

const QString kSource = QStringLiteral("dq_dataquality");

bool holdsContent(const DQ_Element &element)
{
    return !element.nameOfMeasure->getTXT().isEmpty() || !element.measureDescription->getTXT().isEmpty()
        || !element.evaluationMethodDescription->getTXT().isEmpty() || element.result->inUse()
        || element.resultQuantitative->inUse();
}

} // namespace

void dq_dataquality::Inicialitzar(const GlobalsPtr &var_globals)
{
    globals = var_globals;
    scope->Inicialitzar(globals);
    lineage->Inicialitzar(globals);
    Report->Inicialitzar(globals);
}

bool dq_dataquality::inUse() const
{
    // The scope does not count: a section holding only a scope is not in use, and Gravar answers
    // -1 for it.
    if (lineage->inUse())
        return true;
    const auto &elements = Report->items();
    return std::any_of(
        elements.cbegin(), elements.cend(), [](const ElementPtr &element) { return holdsContent(*element); });
}

qint64 dq_dataquality::Gravar()
{
    if (!inUse())
        return -1;
    platform::Database &db = qualityRows::connection(globals, kSource);
    id = globals->SelectMax(QStringLiteral("ID"), QStringLiteral("DQ_DATAQUALITY"));
    // The lineage is saved before the row is built because LINEAGE_ID needs its identifier; an
    // answer of -1 leaves that column out. The report elements follow the row, as they are saved
    // under its identifier.
    const qint64 lineageId = lineage->Gravar();
    RvSqlBuilder builder;
    builder.SetTable(QStringLiteral("DQ_DATAQUALITY"));
    builder.AddColumn(QStringLiteral("ID"), id);
    if (lineageId != -1)
        builder.AddColumn(QStringLiteral("LINEAGE_ID"), lineageId);
    // Item counts from 1, and only the first level is stored.
    if (scope->level->Count() > 0 && scope->level->Item(1)->id != -1)
        builder.AddColumn(QStringLiteral("SCOPECD_ID"), scope->level->Item(1)->id);
    builder.execute(db);
    Report->Gravar(id);
    return id;
}

void dq_dataquality::Load(qint64 dataQual_id)
{
    if (dataQual_id == 0)
        return;
    platform::Cursor row = qualityRows::connection(globals, kSource)
                               .query(QStringLiteral("SELECT * FROM DQ_DATAQUALITY WHERE ID = ?"), {dataQual_id});
    if (!row.next())
        return;
    id = qualityRows::requiredId(row.value(QStringLiteral("ID")), kSource);
    lineage->Load(readers::storedId(row.value(QStringLiteral("LINEAGE_ID"))));
    Report->Load(dataQual_id);
    const QVariant scopeId = row.value(QStringLiteral("SCOPECD_ID"));
    if (!scopeId.isNull()) {
        // A code that the list does not know leaves the level as it was instead of failing the
        // load.
        if (CodeElementPtr level = globals->scopeCode->getbyId(readers::storedId(scopeId)))
            scope->level->Add(level);
    }
}

bool dq_dataquality::Validar(const CodeElementPtr &hierarchyLevel)
{
    if (!inUse())
        return true;
    if (scope->level->Count() == 0) {
        // The default can itself be absent from the code list, so the count is tested again below
        // and DATAQUALITY_1 is raised if the level is still empty.
        if (CodeElementPtr dataset = objecteArrelGlobals()->scopeCode->getbyId(DatasetScope))
            scope->level->Add(dataset);
    }
    bool valid = true;
    if (scope->level->Count() == 0) {
        globals->Errors->generarErrorValidacio(QStringLiteral("DATAQUALITY_1"), globals->CC->CT_QUALITY, false);
        valid = false;
    }
    // The checks do not stop at the first failure, so one run covers the scope, the lineage and
    // the report.
    if (!lineage->Validar(hierarchyLevel))
        valid = false;
    if (Report->Count() > 0 && !Report->Validar())
        valid = false;
    return valid;
}

void dq_dataquality::Borrar()
{
    // Reverses the order of Gravar: the report elements that depend on the section go first, then
    // the row that refers to the lineage, then the lineage.
    Report->Borrar(id);
    qualityRows::connection(globals, kSource).execute(QStringLiteral("DELETE FROM DQ_DATAQUALITY WHERE ID = ?"), {id});
    lineage->Borrar();
}

void dq_dataquality::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    xml::Element property = xml::newElement(pare, tagName);
    xml::Element section = xml::newElement(property, QStringLiteral("DQ_DataQuality"));
    // The gmd schema fixes this sequence inside DQ_DataQuality: scope, report, lineage.
    scope->fillXMLElement(section, QStringLiteral("scope"));
    Report->fillXMLElement(section, QStringLiteral("report"));
    lineage->fillXMLElement(section, QStringLiteral("lineage"));
    xml::appendElement(property, section);
    xml::appendElement(pare, property);
}

} // namespace kelmo
