#pragma once

#include "core/isoCodeListElement.h"
#include "core/isoVariablesGlobals.h"
#include "core/isoVersioIdiomatica.h"
#include "platform/XmlDocument.h"

#include <QDate>
#include <QString>
#include <memory>

namespace kelmo {

// How often a resource or its metadata is updated, when the next update is due, a frequency in
// the user's own words and a multilingual note.
class MD_MaintenanceInformation {
public:
    MD_MaintenanceInformation();

    qint64 id = 0;
    CodeElementPtr maintenanceAndUpdateFrequency; // id -1 when none is chosen
    QDate dateOfNextUpdate; // invalid when there is none
    QString userDefinedMaintenanceFrequency;
    VersioIdiomaticaPtr maintenanceNote;

    void Inicialitzar(const GlobalsPtr &var_globals);
    // Inserts the record and its note's language versions; answers the new identifier, or -1
    // (nothing written) when the record is not in use.
    qint64 Gravar();
    // Reads the row and the note's language versions. A stored frequency that names no code
    // (NULL included) loads as none chosen.
    void Load(qint64 maintInfo_id);
    // A record in use needs a frequency (MAINTENANCEINFORMATION_1); true reports on the metadata
    // tab's field, false on the identification tab's.
    bool Validar(bool isMetadataMaintenance) const;
    void Borrar();
    // tagName / MD_MaintenanceInformation; nothing when not in use.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    // A date as "yyyy-mm-dd" or in the short format of the user's locale; the empty text clears
    // it. Any other text answers false and keeps the date.
    bool setdateOfNextUpdate(const QString &str);
    bool setuserDefinedMaintenanceFrequency(const QString &str);
    // True for an ISO 8601 duration as XML Schema reads it ("P1Y", "PT12H"; not "P2W"), which the
    // document holds as the frequency; any other text of the user's own goes into a note.
    static bool isDuration(const QString &text);
    // A multilingual text takes its texts through setTXT: this answers false.
    bool setmaintenanceNote(const QString &str);
    // True when a frequency is chosen, a date is set, or the free-text frequency or the
    // metaset-language note is not empty.
    bool inUse() const;

    static constexpr const char *Table = "MD_MAINTENANCEINFORMATION";

private:
    GlobalsPtr m_globals;
};

using MaintenanceInformationPtr = std::shared_ptr<MD_MaintenanceInformation>;

} // namespace kelmo
