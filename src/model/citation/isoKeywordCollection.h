#pragma once

#include "isoKeyword.h"
#include "platform/XmlDocument.h"

#include <QHash>
#include <QList>
#include <memory>

namespace kelmo {

// A list of thesaurus entries keyed by the id each entry had when it was added, written as decimal
// text, in the order they were added. The entries are shared: the keyword picker adds the very objects of the thesaurus
// list it shows.
class isoKeywordCollection {
public:
    // Hands the list's globals object to the entry and appends it; an entry whose id is already
    // held is not added.
    void Add(const KeywordPtr &elem);
    // By 1-based position; throws RuntimeError 9 for a position outside the list.
    void Remove(int Index);
    // By key ("12" for the entry with id 12); throws RuntimeError 5 for a key not held.
    void Remove(const QString &Index);
    int Count() const { return int(m_items.size()); }
    KeywordPtr Item(int Index) const;
    KeywordPtr Item(const QString &Index) const;
    const QList<KeywordPtr> &items() const { return m_items; }

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    void RemoveAll();
    // One KEYWORDS row of the data identification per entry, in list order.
    void Gravar(qint64 dataIdent_id);
    // The first entry whose text in its globals object's metaset language is exactly name; null for
    // the empty name or when none is.
    KeywordPtr getByName(const QString &name) const;
    // The entry with that id, or null.
    KeywordPtr getbyId(qint64 id) const;
    // One tagName/MD_Keywords block with every entry in the export language, and the keyword type
    // when all entries share it; nothing for an empty list.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

private:
    int positionOf(const QString &key) const;
    void reindexFrom(int position);

    GlobalsPtr m_globals;
    QList<KeywordPtr> m_items;
    // The id each entry was added with, and the position of each entry by that id, so that adding
    // the n entries of a thesaurus takes linear time, not quadratic.
    QList<qint64> m_keys;
    QHash<qint64, int> m_positions;
};

using KeywordCollectionPtr = std::shared_ptr<isoKeywordCollection>;

} // namespace kelmo
