#pragma once

#include "IdentificationSupport.h"
#include "MD_Resolution.h"

namespace kelmo {

// The resolutions of one data identification, tied to it through MD_DATAIDENTIFICAMD_RESOLUTION.
class MD_ResolutionCollection : public identification::ConnectedList<MD_Resolution> {
public:
    bool Validar() const;
    // Saves the resolutions that are given, each followed by its link row.
    void Gravar(qint64 ID_FK);
    // Appends the stored resolutions of the data identification, in the order they were linked.
    void Load(qint64 dataIdent_id);
    // Deletes the stored resolutions of the data identification and their link rows.
    void Borrar(qint64 dataIdent_id);
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    static constexpr const char *LinkTable = "MD_DATAIDENTIFICAMD_RESOLUTION";
};

} // namespace kelmo
