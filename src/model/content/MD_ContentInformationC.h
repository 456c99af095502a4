#pragma once

#include "MD_ContentInformation.h"

#include <QList>

namespace kelmo {

// The content descriptions of a metaset, in order, positions 1 to Count.
class MD_ContentInformationC {
public:
    // Initialises the item with the collection's globals object and appends it.
    void Add(const ContentInformationPtr &elem);
    // Throw RuntimeError 9 for a position outside the list.
    void Remove(int Index);
    int Count() const { return int(m_items.size()); }
    ContentInformationPtr Item(int Index) const;
    const QList<ContentInformationPtr> &items() const { return m_items; }

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    // Appends the stored descriptions of a metaset.
    void Load(qint64 fileIdent);
    void Gravar(qint64 ID_FK);
    // Deletes the metaset's link rows, then every description held.
    void Borrar(qint64 fileIdentifier);
    // Validates every item, also after a failure; true when all pass (and for an empty list).
    bool Validar();
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName);

private:
    GlobalsPtr m_globals;
    QList<ContentInformationPtr> m_items;
};

} // namespace kelmo
