#pragma once

#include "MD_Keyword_Citation.h"

#include <QList>
#include <memory>

namespace kelmo {

// The thesauri offered for one keyword type, in the order they were added, positions 1 to Count.
class MD_Keyword_CitationC {
public:
    // Hands the list's globals object to the thesaurus and appends it.
    void Add(const KeywordCitationPtr &elem);
    // Throws RuntimeError 9 for a position outside the list.
    void Remove(int Index);
    void RemoveAll() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    // Throws RuntimeError 9 for a position outside the list.
    KeywordCitationPtr Item(int Index) const;
    const QList<KeywordCitationPtr> &items() const { return m_items; }
    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    // The first thesaurus with that id, or null.
    KeywordCitationPtr getbyId(qint64 Index) const;

private:
    GlobalsPtr m_globals;
    QList<KeywordCitationPtr> m_items;
};

using KeywordCitationListPtr = std::shared_ptr<MD_Keyword_CitationC>;

} // namespace kelmo
