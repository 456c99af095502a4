#pragma once

#include "MD_GeometricObjects.h"

#include <QList>
#include <memory>

namespace kelmo {

// The geometric-object entries of one vector representation, 1-based.
class MD_GeometricObjectsCollection {
public:
    using ItemPtr = std::shared_ptr<MD_GeometricObjects>;

    void Add(const ItemPtr &elem);
    void Remove(int Index);
    void RemoveAll() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    // Throws RuntimeError 9 for a position outside the list.
    ItemPtr Item(int Index) const;
    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }

    void Gravar(qint64 vectspatre_id);
    // Appends the entries of the vector representation to those held.
    void Load(qint64 vectspatre_id);
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

private:
    GlobalsPtr m_globals;
    QList<ItemPtr> m_items;
};

} // namespace kelmo
