#pragma once

#include "core/OwnedList.h"
#include "dq_dataquality.h"

#include <QList>
#include <memory>

namespace kelmo {

// The data-quality sections of one metaset, positions 1 to Count, linked to the metaset through
// DQ_DATAQUALITY_MD_METADATA.
class DQ_DataQualityCollection : public OwnedList<dq_dataquality> {
public:
    // Stores the sections in use and links each to the metaset's file identifier.
    void Gravar(qint64 ID_FK);
    void Load(qint64 ID_FK);
    // Every section reports its failures; true when all are valid.
    bool Validar(const CodeElementPtr &hierarchyLevel);
    void Borrar(qint64 fileIdent);
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
};

using DataQualityCollectionPtr = std::shared_ptr<DQ_DataQualityCollection>;

} // namespace kelmo
