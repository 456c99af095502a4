#pragma once

#include "CI_CitationCollection.h"

namespace kelmo {

// A reference to the portrayal catalogues used: their citations. Neither stored nor written.
class MD_PortrayalCatalogueReference {
public:
    qint64 id = 0;
    CitationCollectionPtr portrayalCatalogueCitation; // none until a caller assigns one

    // Keeps the globals object; the citations are left as they are.
    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    const GlobalsPtr &globals() const { return m_globals; }

private:
    GlobalsPtr m_globals;
};

using PortrayalCatalogueReferencePtr = std::shared_ptr<MD_PortrayalCatalogueReference>;

} // namespace kelmo
