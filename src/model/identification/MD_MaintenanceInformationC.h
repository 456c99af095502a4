#pragma once

#include "IdentificationSupport.h"
#include "MD_MaintenanceInformation.h"

namespace kelmo {

// The maintenance records of one identification, tied to it through MD_DAMD_MAINTENANCEINFORMATION.
class MD_MaintenanceInformationC : public identification::ConnectedList<MD_MaintenanceInformation> {
public:
    // Saves the records in use, each followed by its link row.
    void Gravar(qint64 ID_FK);
    // Appends the stored records of the identification, in the order they were linked.
    void Load(qint64 ID_FK);
    // Deletes the stored records of the identification with their language versions and link rows.
    void Borrar(qint64 dataIdent_id);
    bool Validar(bool isMetadataMaintenance) const;
    // One tagName element per record in use.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    static constexpr const char *LinkTable = "MD_DAMD_MAINTENANCEINFORMATION";
};

} // namespace kelmo
