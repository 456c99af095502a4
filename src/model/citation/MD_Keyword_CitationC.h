#pragma once

#include "MD_Keyword_Citation.h"
#include "core/OwnedList.h"

#include <QList>
#include <memory>

namespace kelmo {

// The thesauri offered for one keyword type, in the order they were added, positions 1 to Count.
class MD_Keyword_CitationC : public OwnedList<MD_Keyword_Citation> {
public:
    // The first thesaurus with that id, or null.
    KeywordCitationPtr getbyId(qint64 Index) const;
};

using KeywordCitationListPtr = std::shared_ptr<MD_Keyword_CitationC>;

} // namespace kelmo
