#pragma once

#include "LI_ProcessStep.h"
#include "core/OwnedList.h"

#include <QList>
#include <memory>

namespace kelmo {

// The process steps of one lineage, positions 1 to Count; each row carries its lineage's ID.
class LI_ProcessStepCollection : public OwnedList<LI_ProcessStep> {
public:
    void Gravar(qint64 lineage_id);
    // Appends the stored steps of the lineage after the steps already held.
    void Load(qint64 lineage_id);
    // Every step reports its failures; true when all are valid.
    bool Validar(bool isMsgBox, const QString &const_del_camp) const;
    void Borrar(qint64 lineage_id);
    bool inUse() const;
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
};

using ProcessStepCollectionPtr = std::shared_ptr<LI_ProcessStepCollection>;

} // namespace kelmo
