#pragma once

#include "ContentDescription.h"
#include "Feature_TypeCollection.h"
#include "model/citation/CI_Citation.h"

#include <QList>
#include <QVariant>

namespace kelmo {

// A feature catalogue description: the feature types of the dataset with their attributes,
// whether the catalogue comes with the dataset, and the feature-list entries it selected.
// Written as "MD_FeatureCatalogueDescription".
class MD_FeatureCatalogueDescription : public ContentDescription {
public:
    MD_FeatureCatalogueDescription();

    qint64 id = 0;
    qint16 includedWithDataset = 0;
    FeatureTypeCollectionPtr featureTypes;

    static constexpr const char *Type = "FEA";

    QString getType() const override { return QString::fromLatin1(Type); }
    // Keeps the globals object and hands it to the feature types; the types already held stay.
    void Inicialitzar(const GlobalsPtr &var_globals) override;
    // Reads the description, its feature types and its selection of feature-list entries; nothing
    // changes when there is no such row.
    void Load(qint64 fetcatdesc_id) override;
    // Inserts the description under a new identifier with its feature types and the selection it
    // was loaded with, so the selection follows the description to its new identifier.
    qint64 Gravar() override;
    bool inUse() const override;
    // Always true: the names of types and attributes are checked where they are edited.
    bool Validar() override { return true; }
    // Deletes the feature types, the selection and the row.
    void Borrar() override;
    // Nothing when the description has no feature type. The selected feature-list entries and
    // the feature types are written by name, then the catalogue's citation: that of the feature
    // list, else the metaset's own (metasetCitation).
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) override;

    // The feature-list entries of the selection, in order (null for an entry of none), and the
    // replacement of one of them: an import re-points them to the entries of its own database.
    QList<QVariant> selectedFeatureListIds() const;
    void setSelectedFeatureListId(int position, const QVariant &featureListId);

    // The citation of the metaset that holds the description, which the document writer hands in:
    // the description's feature types are the metaset's own catalogue.
    std::shared_ptr<const CI_Citation> metasetCitation;

private:
    // One selected feature-list entry as stored: the entry and the attribute text (NULL for none).
    struct SelectedFeature {
        QVariant featureListId;
        QVariant attribs;
    };

    // Writes the selected entries and answers the citation of their (last) list, 0 for none.
    qint64 fillXMLFeatureNames(const platform::XmlElement &pare);
    void fillXMLCatalogueCitation(const platform::XmlElement &pare, qint64 listCitationId) const;
    platform::Database &connection() const;

    GlobalsPtr m_globals;
    QList<SelectedFeature> m_selection;
};

using FeatureCatalogueDescriptionPtr = std::shared_ptr<MD_FeatureCatalogueDescription>;

} // namespace kelmo
