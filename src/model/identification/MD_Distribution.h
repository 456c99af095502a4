#pragma once

#include "MD_DistributorCollection.h"

#include <memory>

namespace kelmo {

// The distribution information of a metaset: its distributors. Its row holds nothing but its
// identifier.
class MD_Distribution {
public:
    qint64 id = 0;
    DistributorCollectionPtr distributor;

    void Inicialitzar(const GlobalsPtr &var_globals);
    // Inserts the distribution and everything below it under new identifiers and answers its
    // identifier; -1, writing nothing, when no distributor is in use.
    qint64 Gravar();
    // Takes the identifier and appends the distributors linked to it.
    void Load(qint64 distrib_id);
    // Deletes the distributors, their link rows and the distribution's row.
    void Borrar();
    bool Validar();
    // tagName / MD_Distribution with one "distributor" per distributor in use; nothing when none is.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    static constexpr const char *Table = "MD_DISTRIBUTION";

private:
    bool inUse() const { return distributor->inUse(); }

    GlobalsPtr m_globals;
};

using DistributionPtr = std::shared_ptr<MD_Distribution>;

} // namespace kelmo
