#pragma once

#include "MD_Feature_Citation.h"
#include "core/OwnedList.h"

#include <QList>

namespace kelmo {

// The citations of the feature lists, in order, positions 1 to Count.
class MD_Feature_CitationC : public OwnedList<MD_Feature_Citation> {
public:
    // Appends every citation listed in FEA_CITATION.
    void Load();
};

} // namespace kelmo
