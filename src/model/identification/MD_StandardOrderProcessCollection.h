#pragma once

#include "DistributionSupport.h"
#include "MD_StandardOrderProcess.h"

namespace kelmo {

// The order processes of one distributor; each row carries the distributor's identifier.
class MD_StandardOrderProcessCollection : public distribution::OwnedList<MD_StandardOrderProcess> {
public:
    // ID_FK is the distributor's identifier.
    void Gravar(qint64 ID_FK);
    void Load(qint64 ID_FK);
    // Deletes the distributor's rows, then the language versions of the order processes held.
    void Borrar(qint64 ID_FK);
};

using StandardOrderProcessCollectionPtr = std::shared_ptr<MD_StandardOrderProcessCollection>;

} // namespace kelmo
