#pragma once

#include "EX_GeographicBoundingBox.h"
#include "IdentificationSupport.h"

namespace kelmo {

// The geographic bounding boxes of one data identification: rows of EX_GEOGRAPHICBOUNDINGBOX that
// carry its identifier.
class EX_GeographicBoundingBoxC : public identification::ConnectedList<EX_GeographicBoundingBox> {
public:
    // Every box is validated, also after one has failed.
    bool Validar() const;
    void Gravar(qint64 ID_FK);
    // Appends the stored boxes of the data identification.
    void Load(qint64 dataIdent_id);
    void Borrar(qint64 dataIdent_id);
    // One tagName element per box in use.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
};

} // namespace kelmo
