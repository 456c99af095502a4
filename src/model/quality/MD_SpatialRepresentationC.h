#pragma once

#include "MD_SpatialRepresentation.h"
#include "core/OwnedList.h"

#include <QList>
#include <memory>

namespace kelmo {

// The spatial representations of one metaset, 1-based.
class MD_SpatialRepresentationC : public OwnedList<MD_SpatialRepresentation> {
public:
    // Appends the metaset's representations. A row that names neither kind is logged and passed
    // over, so that the metaset can still be opened, saved again or deleted.
    void Load(qint64 fileIdent);
    void Gravar(qint64 ID_FK);
    // Deletes the metaset's holder rows, then the rows of the representations held (those loaded).
    void Borrar(qint64 fileIdentifier);
    bool Validar();
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
};

} // namespace kelmo
