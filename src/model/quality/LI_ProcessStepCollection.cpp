/*
 * Passes saving, loading, validation, deletion and export on to the steps of one lineage, in list
 * order. The steps are tied to the lineage by the LINEAGE_ID in their own rows, so no link table
 * is involved and the lineage must have its identifier before Gravar is called.
 */
#include "LI_ProcessStepCollection.h"

#include "QualityRows.h"
#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <algorithm>

namespace kelmo {

namespace {

const QString kLIProcessStepCollectionSource = QStringLiteral("LI_ProcessStepCollection");

} // namespace

void LI_ProcessStepCollection::Gravar(qint64 lineage_id)
{
    for (const ProcessStepPtr &item : std::as_const(m_items))
        item->Gravar(lineage_id);
}

void LI_ProcessStepCollection::Load(qint64 lineage_id)
{
    // Just the identifiers are read here; each step then loads its own row. New steps get rising
    // identifiers, so ordering by ID restores the saved order.
    platform::Cursor rows
        = qualityRows::connection(m_globals, kLIProcessStepCollectionSource)
              .query(QStringLiteral("SELECT ID FROM LI_PROCESSSTEP WHERE LINEAGE_ID = ? ORDER BY ID"), {lineage_id});
    while (rows.next()) {
        auto item = std::make_shared<LI_ProcessStep>();
        item->Inicialitzar(m_globals);
        item->Load(readers::storedId(rows.value(0)));
        Add(item);
    }
}

bool LI_ProcessStepCollection::Validar(bool isMsgBox, const QString &const_del_camp) const
{
    bool valid = true;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // Positions shown to the user start at 1, so index 0 is reported as step 1. The place
        // lasts for one pass of the loop.
        const ValidationPlace place(m_globals->Errors, messageText("val.pasProces").arg(i + 1));
        // The step is validated first, so an earlier failure does not keep later steps from
        // reporting.
        valid = m_items[i]->Validar(isMsgBox, const_del_camp) && valid;
    }
    return valid;
}

void LI_ProcessStepCollection::Borrar(qint64 lineage_id)
{
    // One statement removes all step rows of the lineage; the loop below then removes the
    // description texts, which LI_ProcessStep::Borrar handles without touching the row.
    qualityRows::connection(m_globals, kLIProcessStepCollectionSource)
        .execute(QStringLiteral("DELETE FROM LI_PROCESSSTEP WHERE LINEAGE_ID = ?"), {lineage_id});
    for (const ProcessStepPtr &item : std::as_const(m_items))
        item->Borrar();
}

bool LI_ProcessStepCollection::inUse() const
{
    return std::any_of(m_items.cbegin(), m_items.cend(), [](const ProcessStepPtr &item) { return item->inUse(); });
}

void LI_ProcessStepCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (const ProcessStepPtr &item : m_items)
        item->fillXMLElement(pare, tagName);
}

} // namespace kelmo
