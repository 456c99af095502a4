#pragma once

#include "DistributionSupport.h"
#include "MD_Format.h"

namespace kelmo {

// The formats of one distributor, tied to it through MD_DISTRIBUTOR_MD_FORMAT.
class MD_FormatCollection : public distribution::OwnedList<MD_Format> {
public:
    // Inserts every format in use and one link row for each; ID_FK is the distributor's identifier.
    void Gravar(qint64 ID_FK);
    // Appends the distributor's formats, in the order they were linked.
    void Load(qint64 ID_FK);
    // Deletes the distributor's link rows, then the rows of the formats held.
    void Borrar(qint64 ID_FK);
};

using FormatCollectionPtr = std::shared_ptr<MD_FormatCollection>;

} // namespace kelmo
