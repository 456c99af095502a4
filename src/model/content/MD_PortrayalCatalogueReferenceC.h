#pragma once

#include "MD_PortrayalCatalogueReference.h"

#include <QList>

namespace kelmo {

// Portrayal catalogue references, in order, positions 1 to Count.
class MD_PortrayalCatalogueReferenceC {
public:
    // Initialises the reference with the collection's globals object and appends it.
    void Add(const PortrayalCatalogueReferencePtr &elem);
    // Throw RuntimeError 9 for a position outside the list.
    void Remove(int Index);
    int Count() const { return int(m_items.size()); }
    PortrayalCatalogueReferencePtr Item(int Index) const;

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }

private:
    GlobalsPtr m_globals;
    QList<PortrayalCatalogueReferencePtr> m_items;
};

} // namespace kelmo
