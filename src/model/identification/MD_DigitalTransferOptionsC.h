#pragma once

#include "DistributionSupport.h"
#include "MD_DigitalTransferOptions.h"

namespace kelmo {

// The digital transfer options of one distributor, tied to it through
// MD_DIGITALTRANSFMD_DISTRIBUTOR.
class MD_DigitalTransferOptionsC : public distribution::OwnedList<MD_DigitalTransferOptions> {
public:
    // Inserts every option in use and one link row for each; ID_FK is the distributor's identifier.
    void Gravar(qint64 ID_FK);
    // Appends the distributor's options, in the order they were linked.
    void Load(qint64 ID_FK);
    // Deletes the distributor's link rows, then the options held.
    void Borrar(qint64 ID_FK);
};

using DigitalTransferOptionsCPtr = std::shared_ptr<MD_DigitalTransferOptionsC>;

} // namespace kelmo
