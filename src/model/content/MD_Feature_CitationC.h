#pragma once

#include "MD_Feature_Citation.h"

#include <QList>

namespace kelmo {

// The citations of the feature lists, in order, positions 1 to Count.
class MD_Feature_CitationC {
public:
    // Initialises the citation with the collection's globals object and appends it.
    void Add(const FeatureCitationPtr &elem);
    // Throw RuntimeError 9 for a position outside the list.
    void Remove(int Index);
    void RemoveAll() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    FeatureCitationPtr Item(int Index) const;

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    // Appends every citation listed in FEA_CITATION.
    void Load();

private:
    GlobalsPtr m_globals;
    QList<FeatureCitationPtr> m_items;
};

} // namespace kelmo
