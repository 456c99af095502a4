#pragma once

#include "MD_ReferenceSystem.h"

#include <QList>
#include <memory>

namespace kelmo {

// An ordered, 1-based list of catalogue entries: the reference systems of one metaset, which it
// links to the metaset, or the whole catalogue.
class MD_ReferenceSystemCollection {
public:
    using ItemPtr = std::shared_ptr<MD_ReferenceSystem>;

    void Add(const ItemPtr &elem);
    void Remove(int Index);
    void RemoveAll() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    // Throws RuntimeError 9 for a position outside the list.
    ItemPtr Item(int Index) const;

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    // Links the metaset to every stored entry of the list; the catalogue itself is not written.
    void Gravar(qint64 ID_FK);
    // Appends the entries the metaset is linked to; a link to an entry that is no longer in the
    // catalogue is passed over.
    void Load(qint64 ID_FK);
    // Validates every entry; true when all are valid.
    bool Validar();
    // Deletes the metaset's links; the catalogue keeps its entries.
    void Borrar(qint64 fileIdent);
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

private:
    GlobalsPtr m_globals;
    QList<ItemPtr> m_items;
};

} // namespace kelmo
