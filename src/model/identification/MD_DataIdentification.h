#pragma once

#include "EX_ExtentCollection.h"
#include "EX_GeographicBoundingBoxC.h"
#include "MD_ResolutionCollection.h"
#include "core/isoCodeList.h"
#include "core/isoVersioIdiomatica.h"
#include "model/citation/CI_Citation.h"

#include <QString>
#include <memory>

namespace kelmo {

// The data-identification part of a metaset's identification: representation types, resolutions,
// data languages, character set, topic categories, bounding boxes, extents, two texts and the
// aggregate information. It has no row of its own: the identification writes and reads its
// single values in the MD_DATAIDENTIFICATION row, whose identifier keys everything stored here.
class MD_DataIdentification {
public:
    MD_DataIdentification();

    qint64 id = 0; // the MD_DATAIDENTIFICATION row loaded; 0 until Load
    CodeListPtr spatialRepresentationType;
    std::shared_ptr<MD_ResolutionCollection> spatialResolution;
    CodeListPtr language; // elements of the data languages; `definition` holds the code
    CodeElementPtr characterSet;
    CodeListPtr topicCategory;
    std::shared_ptr<EX_GeographicBoundingBoxC> geographicBox;
    VersioIdiomaticaPtr environmentDescription;
    VersioIdiomaticaPtr supplementalInformation;
    std::shared_ptr<EX_ExtentCollection> extent;
    CitationPtr aggregateDataSetName;
    QString aggregateDataSetIdentifier;
    CodeElementPtr associationType;
    CodeElementPtr initiativeType;

    void Inicialitzar(const GlobalsPtr &var_globals);
    // A data language (IDENTIFICATION_1); for a dataset a topic category (IDENTIFICATION_2) and a
    // bounding box (IDENTIFICATION_6); the rules of the lists; and a note, which does not fail
    // the validation, for an association or initiative type without the dataset it refers to
    // (IDENTIFICATION_10).
    bool Validar(const isoCodeListElement &hierarchyLevel) const;
    // Writes the link rows and lists under the identifier of the row just inserted.
    void Gravar(qint64 ID_FK);
    // Sets `id` and appends the stored link rows and lists; meant for a fresh object.
    void Load(qint64 dataIdent_id);
    // Deletes what is stored under every data-identification row of the metaset, then the rows.
    void Borrar(qint64 fileIdentifier);
    // Appends this part's elements to the identification's MD_DataIdentification element.
    void fillXMLElement(const platform::XmlElement &element) const;
    // aggregationInfo / MD_AggregateInformation when an identifier or an association type is given.
    void fillXMLAggregateInfo(const platform::XmlElement &element) const;

private:
    bool aggregateInformationGiven() const;
    void borrarFills(qint64 dataIdent_id) const;

    GlobalsPtr m_globals;
};

using DataIdentificationPtr = std::shared_ptr<MD_DataIdentification>;

} // namespace kelmo
