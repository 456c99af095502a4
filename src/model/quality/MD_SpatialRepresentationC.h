#pragma once

#include "MD_SpatialRepresentation.h"

#include <QList>
#include <memory>

namespace kelmo {

// The spatial representations of one metaset, 1-based.
class MD_SpatialRepresentationC {
public:
    using ItemPtr = std::shared_ptr<MD_SpatialRepresentation>;

    void Add(const ItemPtr &elem);
    void Remove(int Index);
    int Count() const { return int(m_items.size()); }
    // Throws RuntimeError 9 for a position outside the list.
    ItemPtr Item(int Index) const;
    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }

    // Appends the metaset's representations. A row that names neither kind is logged and passed
    // over, so that the metaset can still be opened, saved again or deleted.
    void Load(qint64 fileIdent);
    void Gravar(qint64 ID_FK);
    // Deletes the metaset's holder rows, then the rows of the representations held (those loaded).
    void Borrar(qint64 fileIdentifier);
    bool Validar();
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

private:
    GlobalsPtr m_globals;
    QList<ItemPtr> m_items;
};

} // namespace kelmo
