#pragma once

#include "core/isoCodeList.h"
#include "core/isoVersioIdiomatica.h"
#include "model/citation/CI_Citation.h"
#include "model/citation/CI_ResponsiblePartyCollection.h"
#include "model/citation/MD_Keywords.h"
#include "model/identification/MD_BrowseGraphicCollection.h"
#include "model/identification/MD_ConstraintsCollection.h"
#include "model/identification/MD_DataIdentification.h"
#include "model/identification/MD_MaintenanceInformationC.h"
#include "platform/XmlDocument.h"

#include <QString>
#include <memory>

namespace kelmo {

// The identification of the resource a metaset documents: citation, abstract, purpose, credit,
// status, points of contact with their one role, graphic overviews, keywords, constraints,
// maintenance and the data-identification detail. One MD_DATAIDENTIFICATION row, inserted under
// a new ID at every save; the row ID of the last Load is dataid.id.
class MD_Identification {
public:
    CitationPtr citation = std::make_shared<CI_Citation>();
    VersioIdiomaticaPtr Abstract = std::make_shared<isoVersioIdiomatica>();
    VersioIdiomaticaPtr purpose = std::make_shared<isoVersioIdiomatica>();
    VersioIdiomaticaPtr credit = std::make_shared<isoVersioIdiomatica>();
    CodeListPtr status = std::make_shared<isoCodeList>(); // progress codes
    ResponsiblePartyCollectionPtr pointOfContact = std::make_shared<CI_ResponsiblePartyCollection>();
    CodeElementPtr rolecode = std::make_shared<isoCodeListElement>(); // of every point of contact; id -1: not set
    std::shared_ptr<MD_BrowseGraphicCollection> graphicOverview = std::make_shared<MD_BrowseGraphicCollection>();
    std::shared_ptr<MD_MaintenanceInformationC> resourceMaintenance = std::make_shared<MD_MaintenanceInformationC>();
    KeywordsPtr descriptiveKeywords = std::make_shared<MD_Keywords>();
    std::shared_ptr<MD_ConstraintsCollection> resourceConstraints = std::make_shared<MD_ConstraintsCollection>();
    DataIdentificationPtr dataid = std::make_shared<MD_DataIdentification>();

    // Keeps the globals object and hands it to every child; the values stay.
    void Inicialitzar(const GlobalsPtr &var_globals);
    const GlobalsPtr &globals() const { return m_globals; }
    // IDENTIFICATION_4 (no abstract), IDENTIFICATION_8 (no citation title), IDENTIFICATION_5 once
    // per point of contact while the role is unset; then the detail and the lists. All evaluated.
    bool Validar(const isoCodeListElement &hierarchyLevel) const;
    // Inserts the identification under a new row ID, with everything below it, for the metaset
    // ID_FK. dataid.id keeps the ID of the last Load.
    void Gravar(qint64 ID_FK);
    // Reads the identification of row dataIdent_id; meant for a fresh object.
    void Load(qint64 dataIdent_id);
    // Deletes what is stored under dataid.id, then every MD_DATAIDENTIFICATION row of the
    // metaset, then the citations.
    void Borrar(qint64 fileIdentifier);
    // Fills the given MD_DataIdentification element; the two texts have no effect.
    void fillXMLElement(const platform::XmlElement &element, const QString &fileidentifierPerAlternateTitle = {},
        const QString &hierarchyLevelName = {}) const;

    static constexpr const char *Table = "MD_DATAIDENTIFICATION";
    static constexpr const char *StatusTable = "MD_DATAIDENTIFIMD_PROGRESSCODE";

private:
    void readRow(const platform::Cursor &row);
    void loadRole(qint64 dataIdent_id);

    GlobalsPtr m_globals;
};

using IdentificationPtr = std::shared_ptr<MD_Identification>;

} // namespace kelmo
