#pragma once

#include "IdentificationSupport.h"
#include "MD_Constraints.h"

namespace kelmo {

// The resource constraints of one identification, tied to it through MD_CONSTRMD_DATAIDENTIFICATION.
class MD_ConstraintsCollection : public identification::ConnectedList<MD_Constraints> {
public:
    // Saves the constraints in use, each followed by its link row.
    void Gravar(qint64 ID_FK);
    // Appends the stored constraints of the identification, in the order they were linked.
    void Load(qint64 ID_FK);
    // Deletes the stored constraints of the identification, their sub-classes and link rows.
    void Borrar(qint64 dataIdent_id);
    bool Validar(bool isMetadataConstraints) const;
    // One tagName element per constraint in use.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    static constexpr const char *LinkTable = "MD_CONSTRMD_DATAIDENTIFICATION";
};

} // namespace kelmo
