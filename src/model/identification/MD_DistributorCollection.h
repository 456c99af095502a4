#pragma once

#include "DistributionSupport.h"
#include "MD_Distributor.h"

namespace kelmo {

// The distributors of one distribution, tied to it through MD_DISTRIBUTION_MD_DISTRIBUTOR.
class MD_DistributorCollection : public distribution::OwnedList<MD_Distributor> {
public:
    // Inserts every distributor in use, then its link row; ID_FK is the distribution's identifier.
    void Gravar(qint64 ID_FK);
    // Appends the distribution's distributors, in the order they were linked.
    void Load(qint64 ID_FK);
    // Deletes the distribution's link rows, then the distributors held.
    void Borrar(qint64 ID_FK);
    // Every distributor is validated, each failed rule told with the distributor's position.
    bool Validar();
};

using DistributorCollectionPtr = std::shared_ptr<MD_DistributorCollection>;

} // namespace kelmo
