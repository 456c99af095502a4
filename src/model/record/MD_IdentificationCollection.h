#pragma once

#include "MD_Identification.h"
#include "core/OwnedList.h"

#include <QList>
#include <memory>

namespace kelmo {

// The identifications of a metaset, positions 1 to Count; stored in MD_DATAIDENTIFICATION under
// the metaset's file identifier.
class MD_IdentificationCollection : public OwnedList<MD_Identification> {
public:
    // A metaset needs an identification: an empty list reports IDENTIFICATION_8 on the citation
    // field and fails. Otherwise every item is validated; true when all pass.
    bool Validar(const isoCodeListElement &hierarchyLevel) const;
    void Gravar(qint64 ID_FK);
    // Appends the metaset's identifications in the order of their row ID.
    void Load(qint64 fileIdentifier);
    void Borrar(qint64 fileIdent);
    // Appends to identElement one MD_DataIdentification per item, each with the next XML id, then
    // appends identElement to pare, also when the list is empty.
    void fillXMLElement(const platform::XmlElement &pare, const platform::XmlElement &identElement,
        const QString &fileidentifierPerAlternateTitle = {}, const QString &hierarchyLevelName = {}) const;
};

using IdentificationCollectionPtr = std::shared_ptr<MD_IdentificationCollection>;

} // namespace kelmo
