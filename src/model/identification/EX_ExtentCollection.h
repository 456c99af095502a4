#pragma once

#include "EX_Extent.h"
#include "IdentificationSupport.h"

namespace kelmo {

class EX_GeographicBoundingBoxC;

// The extents of one data identification: rows of EX_EXTENT that carry its identifier. Its XML
// writer also places the data identification's bounding boxes.
class EX_ExtentCollection : public identification::ConnectedList<EX_Extent> {
public:
    bool Validar() const;
    void Gravar(qint64 ID_FK);
    // Appends the stored extents of the data identification.
    void Load(qint64 dataIdent_id);
    // Deletes the stored extents of the data identification with their language versions.
    void Borrar(qint64 dataIdent_id);
    // tagName / EX_Extent holding the first extent and the boxes of geoElem, each box in use once;
    // nothing when there is neither an extent nor a box.
    void fillXMLElement(
        const platform::XmlElement &pare, const QString &tagName, const EX_GeographicBoundingBoxC &geoElem) const;
};

} // namespace kelmo
