#pragma once

#include "MD_PortrayalCatalogueReference.h"
#include "core/OwnedList.h"

#include <QList>

namespace kelmo {

// Portrayal catalogue references, in order, positions 1 to Count.
class MD_PortrayalCatalogueReferenceC : public OwnedList<MD_PortrayalCatalogueReference> {
public:
};

} // namespace kelmo
