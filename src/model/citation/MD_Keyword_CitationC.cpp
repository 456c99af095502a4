/*
 * Looks up a thesaurus by its stored id, not its list position, with a linear search.
 */
#include "MD_Keyword_CitationC.h"

#include "platform/RuntimeError.h"

namespace kelmo {

KeywordCitationPtr MD_Keyword_CitationC::getbyId(qint64 Index) const
{
    for (const KeywordCitationPtr &thesaurus : m_items) {
        if (thesaurus->id == Index)
            return thesaurus;
    }
    return nullptr;
}

} // namespace kelmo
