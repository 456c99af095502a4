#include "MD_Keyword_CitationC.h"

#include "platform/RuntimeError.h"

namespace kelmo {

void MD_Keyword_CitationC::Add(const KeywordCitationPtr &elem)
{
    elem->Inicialitzar(m_globals);
    m_items.append(elem);
}

void MD_Keyword_CitationC::Remove(int Index)
{
    Item(Index);
    m_items.removeAt(Index - 1);
}

KeywordCitationPtr MD_Keyword_CitationC::Item(int Index) const
{
    if (Index < 1 || Index > m_items.size())
        throw platform::RuntimeError(
            9, QStringLiteral("Kelmo.MD_Keyword_CitationC"), QStringLiteral("No thesaurus at position %1").arg(Index));
    return m_items[Index - 1];
}

KeywordCitationPtr MD_Keyword_CitationC::getbyId(qint64 Index) const
{
    for (const KeywordCitationPtr &thesaurus : m_items) {
        if (thesaurus->id == Index)
            return thesaurus;
    }
    return nullptr;
}

} // namespace kelmo
