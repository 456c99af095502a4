#pragma once

#include "MD_ContentInformation.h"
#include "core/OwnedList.h"

#include <QList>

namespace kelmo {

// The content descriptions of a metaset, in order, positions 1 to Count.
class MD_ContentInformationC : public OwnedList<MD_ContentInformation> {
public:
    // Appends the stored descriptions of a metaset.
    void Load(qint64 fileIdent);
    void Gravar(qint64 ID_FK);
    // Deletes the metaset's link rows, then every description held.
    void Borrar(qint64 fileIdentifier);
    // Validates every item, also after a failure; true when all pass (and for an empty list).
    bool Validar();
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName);
};

} // namespace kelmo
