#pragma once

#include "LI_ProcessStep.h"

#include <QList>
#include <memory>

namespace kelmo {

// The process steps of one lineage, positions 1 to Count; each row carries its lineage's ID.
class LI_ProcessStepCollection {
public:
    GlobalsPtr globals;

    // Hands the list's globals object to the step (its content stays) and appends it.
    void Add(const ProcessStepPtr &elem);
    // Throws RuntimeError 9 for a position outside the list.
    void Remove(int Index);
    int Count() const { return int(m_items.size()); }
    // Throws RuntimeError 9 for a position outside the list.
    ProcessStepPtr Item(int Index) const;
    const QList<ProcessStepPtr> &items() const { return m_items; }

    void Inicialitzar(const GlobalsPtr &var_globals) { globals = var_globals; }
    void Gravar(qint64 lineage_id);
    // Appends the stored steps of the lineage after the steps already held.
    void Load(qint64 lineage_id);
    // Every step reports its failures; true when all are valid.
    bool Validar(bool isMsgBox, const QString &const_del_camp) const;
    void Borrar(qint64 lineage_id);
    bool inUse() const;
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

private:
    QList<ProcessStepPtr> m_items;
};

using ProcessStepCollectionPtr = std::shared_ptr<LI_ProcessStepCollection>;

} // namespace kelmo
