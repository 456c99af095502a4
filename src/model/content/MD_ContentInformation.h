#pragma once

#include "MD_CoverageDescription.h"
#include "MD_FeatureCatalogueDescription.h"

namespace kelmo {

// One content description of a metaset: holds a coverage or a feature catalogue description in
// subClasse, stores the link row that says which, and hands every operation to it. The editor
// keeps a candidate of each kind in the two holder fields.
class MD_ContentInformation {
public:
    MD_ContentInformation();

    qint64 id = 0;
    ContentDescriptionPtr subClasse;
    CoverageDescriptionPtr coverageDesc_temp;
    FeatureCatalogueDescriptionPtr featureCatalogueDesc_temp;

    void setsubClasseAsCoverageDescription();
    void setsubClasseAsFeatureCatalogueDescription();
    // Keeps the globals object and hands it to both holder fields.
    void Inicialitzar(const GlobalsPtr &var_globals);
    // Reads the link row and loads the description it names; nothing for an identifier without a
    // row. Throws RuntimeError 513 for a row that names neither kind.
    void Load(qint64 continfo_id);
    // Stores the description, when in use, and a link row under the metaset's file identifier.
    void Gravar(qint64 ID_FK);
    // Deletes the description; the collection deletes the link rows.
    void Borrar();
    bool Validar();
    // Appends tagName holding the description, empty when it is not in use.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName);

    static constexpr long ErrorNeitherKind = 513;

private:
    platform::Database &connection() const;

    GlobalsPtr m_globals;
};

using ContentInformationPtr = std::shared_ptr<MD_ContentInformation>;

} // namespace kelmo
