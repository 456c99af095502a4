/*
 * Keeps one processing step with its description, date and processor, in a row that belongs to a
 * lineage. The processor is a shared contact entry: the row holds its identifier and role, and
 * loading fetches the party again by that identifier. Gravar assigns the step's identifier, which
 * the other-language descriptions then use as their key. An unused step is neither stored nor
 * exported.
 */
#include "LI_ProcessStep.h"

#include "QualityRows.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "model/citation/ModelSupport.h"
#include "platform/Database.h"

namespace kelmo {

namespace {

const QString kLIProcessStepSource = QStringLiteral("LI_ProcessStep");
const QString kLIProcessStepTable = QStringLiteral("LI_PROCESSSTEP");
const QString kDescription = QStringLiteral("DESCRIPTION");

} // namespace

void LI_ProcessStep::Inicialitzar(const GlobalsPtr &var_globals)
{
    globals = var_globals;
    processor->Inicialitzar(globals);
    description->Inicialitzar(globals);
}

bool LI_ProcessStep::inUse() const
{
    // A role alone does not count as use; the processor counts through its identifier, where 0
    // means none.
    return !description->getTXT().isEmpty() || dateTime.isValid() || processor->id != 0;
}

void LI_ProcessStep::Gravar(qint64 lineage_id)
{
    if (!inUse())
        return;
    platform::Database &db = qualityRows::connection(globals, kLIProcessStepSource);
    id = globals->SelectMax(QStringLiteral("ID"), kLIProcessStepTable);
    RvSqlBuilder builder;
    builder.SetTable(kLIProcessStepTable);
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(kDescription, description->getTXT());
    // Without a processor RESPARTY_ID is left out, so Load finds it null and skips both party and
    // role.
    if (processor->id != 0) {
        // Called before the insert, so the party's entry is checked before a step row refers to
        // it.
        model::requireSharedEntry(db, QStringLiteral("CI_RESPONSIBLEPARTY"), processor->id,
            QStringLiteral("The processor '%1' of a process step").arg(processor->getDescription()), kLIProcessStepSource);
        builder.AddColumn(QStringLiteral("RESPARTY_ID"), processor->id);
    }
    builder.AddColumn(QStringLiteral("LINEAGE_ID"), lineage_id);
    builder.AddColumn(QStringLiteral("DATETIME2"), dateTime);
    // A role identifier of -1 means that no role is chosen, and the column is left out.
    if (processor->role && processor->role->id != -1)
        builder.AddColumn(QStringLiteral("ROLECODE_ID"), processor->role->id);
    builder.execute(db);
    description->GravarTXTIdiomes(kLIProcessStepTable, id, kDescription);
}

void LI_ProcessStep::Load(qint64 processstep_id)
{
    if (processstep_id == 0)
        return;
    platform::Cursor row = qualityRows::connection(globals, kLIProcessStepSource)
                               .query(QStringLiteral("SELECT * FROM LI_PROCESSSTEP WHERE ID = ?"), {processstep_id});
    // An unknown identifier leaves the step as it was, with its id unchanged.
    if (!row.next())
        return;
    id = processstep_id;
    description->setTXT(readers::storedText(row.value(kDescription)));
    dateTime = readers::storedDate(row.value(QStringLiteral("DATETIME2")));
    qint64 roleId = 0;
    const QVariant party = row.value(QStringLiteral("RESPARTY_ID"));
    // A role is the role of a processor: without one it means nothing.
    if (!party.isNull()) {
        processor->Load(readers::storedId(party));
        roleId = readers::storedId(row.value(QStringLiteral("ROLECODE_ID")));
    }
    description->LoadTXTIdiomes(kLIProcessStepTable, id, kDescription);
    if (roleId != 0) {
        // Set after processor->Load, so the role stored with the step replaces whatever role the
        // loaded party has. A code that is not in the list leaves the processor's role alone.
        if (CodeElementPtr role = globals->rolecode->getbyId(roleId))
            processor->role = role;
    }
}

bool LI_ProcessStep::Validar(bool isMsgBox, const QString &const_del_camp) const
{
    bool valid = true;
    // There is no test for use here: a blank step in the list fails for its missing description,
    // although Gravar would skip it.
    if (description->getTXT().isEmpty()) {
        globals->Errors->generarErrorValidacio(QStringLiteral("DATAQUALITY_4"), const_del_camp, isMsgBox);
        valid = false;
    }
    // A role is demanded once a processor is chosen. A step with a description and no processor is
    // valid; with processor 7 and role -1 it fails.
    if (processor->id != 0 && (!processor->role || processor->role->id == -1)) {
        globals->Errors->generarErrorValidacio(QStringLiteral("DATAQUALITY_9"), const_del_camp, isMsgBox);
        valid = false;
    }
    return valid;
}

void LI_ProcessStep::Borrar()
{
    description->Borrar(kLIProcessStepTable, id, kDescription);
}

void LI_ProcessStep::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    xml::Element property = xml::newElement(pare, tagName);
    xml::Element step = xml::newElement(property, QStringLiteral("LI_ProcessStep"));
    xml::addCharacterString(step, QStringLiteral("description"), description->getTXTforXML());
    xml::addDateTime(step, QStringLiteral("dateTime"), dateTime);
    // The processor is optional in the output, so a step without one gets no processor element.
    if (processor->id > 0)
        processor->fillXMLElement(step, QStringLiteral("processor"));
    xml::appendElement(property, step);
    xml::appendElement(pare, property);
}

bool LI_ProcessStep::setdescription(const QString &text)
{
    return qualityRows::setMetasetText(*description, text);
}

bool LI_ProcessStep::setdateTime(const QString &text)
{
    // The reader writes straight into dateTime and its answer tells whether the text was accepted.
    return readers::typedDate(text, dateTime);
}

} // namespace kelmo
