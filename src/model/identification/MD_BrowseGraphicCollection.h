#pragma once

#include "IdentificationSupport.h"
#include "MD_BrowseGraphic.h"

namespace kelmo {

// The graphic overviews of one identification: rows of MD_BROWSEGRAPHIC that carry the identifier
// of its data-identification row.
class MD_BrowseGraphicCollection : public identification::ConnectedList<MD_BrowseGraphic> {
public:
    void Gravar(qint64 ID_FK);
    // Appends the stored graphics of the data identification.
    void Load(qint64 dataIdent_id);
    // Deletes the stored graphics of the data identification with their language versions.
    void Borrar(qint64 dataIdent_id);
    // One tagName element per graphic in use.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    bool Validar() const;
};

} // namespace kelmo
