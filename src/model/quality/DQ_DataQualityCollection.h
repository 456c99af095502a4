#pragma once

#include "dq_dataquality.h"

#include <QList>
#include <memory>

namespace kelmo {

// The data-quality sections of one metaset, positions 1 to Count, linked to the metaset through
// DQ_DATAQUALITY_MD_METADATA.
class DQ_DataQualityCollection {
public:
    GlobalsPtr globals;

    // Hands the list's globals object to the section (its content stays) and appends it.
    void Add(const DataQualityPtr &elem);
    // Throws RuntimeError 9 for a position outside the list.
    void Remove(int Index);
    int Count() const { return int(m_items.size()); }
    // Throws RuntimeError 9 for a position outside the list.
    DataQualityPtr Item(int Index) const;
    const QList<DataQualityPtr> &items() const { return m_items; }

    void Inicialitzar(const GlobalsPtr &var_globals) { globals = var_globals; }
    // Stores the sections in use and links each to the metaset's file identifier.
    void Gravar(qint64 ID_FK);
    void Load(qint64 ID_FK);
    // Every section reports its failures; true when all are valid.
    bool Validar(const CodeElementPtr &hierarchyLevel);
    void Borrar(qint64 fileIdent);
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

private:
    QList<DataQualityPtr> m_items;
};

using DataQualityCollectionPtr = std::shared_ptr<DQ_DataQualityCollection>;

} // namespace kelmo
