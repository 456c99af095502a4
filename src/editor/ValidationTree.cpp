/*
 * Builds the editor's navigation tree from its XML, gives each node a picture for empty, filled or
 * failed, and fills the error list under the same keys. buildTree turns elements into tree items,
 * whose data roles hold the key, the own picture and the flags that later steps read.
 * actualitzaArbre resets the nodes, marks the filled fields through a table of tests on the record
 * and marks the validation entries last, so an error wins over a filled field. Ids link the table,
 * the nodes and the entries; an id without a node marks nothing.
 */
#include "ValidationTree.h"

#include "core/ConstantsControls.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/RvLog.h"
#include "core/isoCodeList.h"
#include "core/isoTractamentErrorsValidacio.h"
#include "core/isoVersioIdiomatica.h"
#include "model/citation/CI_Citation.h"
#include "model/citation/CI_OnlineResource.h"
#include "model/citation/CI_OnlineResourceCollection.h"
#include "model/citation/CI_ResponsibleParty.h"
#include "model/citation/CI_ResponsiblePartyCollection.h"
#include "model/content/MD_ContentInformation.h"
#include "model/content/MD_ContentInformationC.h"
#include "model/content/MD_CoverageDescription.h"
#include "model/identification/EX_Extent.h"
#include "model/identification/EX_ExtentCollection.h"
#include "model/identification/EX_GeographicBoundingBox.h"
#include "model/identification/EX_GeographicBoundingBoxC.h"
#include "model/identification/MD_BrowseGraphic.h"
#include "model/identification/MD_BrowseGraphicCollection.h"
#include "model/identification/MD_Constraints.h"
#include "model/identification/MD_ConstraintsCollection.h"
#include "model/identification/MD_DataIdentification.h"
#include "model/identification/MD_DigitalTransferOptions.h"
#include "model/identification/MD_DigitalTransferOptionsC.h"
#include "model/identification/MD_Distribution.h"
#include "model/identification/MD_Distributor.h"
#include "model/identification/MD_DistributorCollection.h"
#include "model/identification/MD_Format.h"
#include "model/identification/MD_FormatCollection.h"
#include "model/identification/MD_LegalConstraints.h"
#include "model/identification/MD_MaintenanceInformation.h"
#include "model/identification/MD_MaintenanceInformationC.h"
#include "model/identification/MD_Medium.h"
#include "model/identification/MD_Resolution.h"
#include "model/identification/MD_ResolutionCollection.h"
#include "model/identification/MD_SecurityConstraints.h"
#include "model/identification/MD_StandardOrderProcess.h"
#include "model/identification/MD_StandardOrderProcessCollection.h"
#include "model/quality/DQ_DataQualityCollection.h"
#include "model/quality/DQ_ElementCollection.h"
#include "model/quality/LI_Lineage.h"
#include "model/quality/LI_ProcessStepCollection.h"
#include "model/quality/LI_Source.h"
#include "model/quality/MD_DimensionCollection.h"
#include "model/quality/MD_GeometricObjectsCollection.h"
#include "model/quality/MD_GridSpatialRepresentation.h"
#include "model/quality/MD_SpatialRepresentation.h"
#include "model/quality/MD_SpatialRepresentationC.h"
#include "model/quality/MD_VectorSpatialRepresentation.h"
#include "model/quality/dq_dataquality.h"
#include "model/record/MD_Identification.h"
#include "model/record/MD_IdentificationCollection.h"
#include "model/record/md_metadata.h"
#include "platform/RuntimeError.h"
#include "platform/XmlDocument.h"
#include "platform/widgets/PlainTip.h"

#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTreeWidget>
#include <functional>

namespace kelmo::Inicialitzadors {

namespace {

using CC = ConstantsControls;
using Test = std::function<bool(const md_metadata &)>;

// Item 1 of a 1-based list, or null when the list is empty.
template<class List> auto first(const List &list) -> decltype(list.Item(1))
{
    // The list counts from 1, so item 1 may be asked for only when the count is above 0. Tests
    // built on this look at the first element alone: a value found only in a second one leaves the
    // field unmarked.
    return list.Count() > 0 ? list.Item(1) : nullptr;
}

template<class List> auto first(const std::shared_ptr<List> &list) -> decltype(list->Item(1))
{
    // A list that was never created answers like an empty one. For a shared_ptr the other overload
    // drops out, because its return type asks for a member Item that a shared_ptr lacks.
    return list ? first(*list) : nullptr;
}

bool text(const QString &value)
{
    return !value.isEmpty();
}

// A text the metaset language has no version of counts as empty.
bool languageText(const VersioIdiomaticaPtr &value)
{
    try {
        return value && !value->getTXT().isEmpty();
    } catch (const std::exception &) {
        return false;
    }
}

// For codes where both 0 and -1 count as nothing chosen: id 3 is given, while 0, -1 and a missing
// element are not.
bool codeAboveZero(const CodeElementPtr &element)
{
    return element && element->id > 0;
}

// An element never chosen (-1) counts as given here, as the language and character set of a new
// record are.
bool codeNotZero(const CodeElementPtr &element)
{
    return element && element->id != 0;
}

template<class List> bool counted(const std::shared_ptr<List> &list)
{
    // The number of elements decides; their content is not looked at.
    return list && list->Count() > 0;
}

std::shared_ptr<MD_Identification> identification(const md_metadata &r)
{
    // The fields of the tree stand for the record's first identification. Null means there is
    // none, and the callers check for it before they go on.
    return first(r.identificationInfo);
}

std::shared_ptr<MD_DataIdentification> dataIdentification(const md_metadata &r)
{
    const auto id = identification(r);
    // dataid can be null as well, so a record may have an identification and still fill none of
    // the fields read through here.
    return id ? id->dataid : nullptr;
}

template<class Kind> std::shared_ptr<Kind> constraintsOf(const ConstraintsPtr &constraints)
{
    // The cast gives null when the constraints are of another subclass. A legal object thus leaves
    // the security fields empty, and a security object the legal ones.
    return constraints ? std::dynamic_pointer_cast<Kind>(constraints->subClasse()) : nullptr;
}

ConstraintsPtr resourceConstraints(const md_metadata &r)
{
    const auto id = identification(r);
    return id ? first(id->resourceConstraints) : nullptr;
}

template<class Kind> std::shared_ptr<Kind> spatialRepresentation(const md_metadata &r)
{
    const auto representation = first(r.spatialRepresentationInfo);
    // The subclass asked for decides here too: vector fields stay empty for a grid record, and
    // grid fields for a vector one.
    return representation ? std::dynamic_pointer_cast<Kind>(representation->subClasse) : nullptr;
}

std::shared_ptr<MD_CoverageDescription> coverage(const md_metadata &r)
{
    const auto content = first(r.contentInfo);
    // Content that is not a coverage gives null and leaves the coverage fields empty.
    return content ? std::dynamic_pointer_cast<MD_CoverageDescription>(content->subClasse) : nullptr;
}

std::shared_ptr<MD_Distributor> distributor(const md_metadata &r)
{
    // Format, transfer options and order process are all reached through this first distributor,
    // so a record without one leaves all fields of the Distribution section unmarked.
    return r.distributionInfo ? first(r.distributionInfo->distributor) : nullptr;
}

std::shared_ptr<MD_Format> format(const md_metadata &r)
{
    const auto d = distributor(r);
    return d ? first(d->distributorFormat) : nullptr;
}

std::shared_ptr<MD_DigitalTransferOptions> transfer(const md_metadata &r)
{
    const auto d = distributor(r);
    return d ? first(d->distributorTransferOptions) : nullptr;
}

std::shared_ptr<MD_StandardOrderProcess> orderProcess(const md_metadata &r)
{
    const auto d = distributor(r);
    return d ? first(d->distributionOrderProcess) : nullptr;
}

std::shared_ptr<dq_dataquality> quality(const md_metadata &r)
{
    return first(r.dataQualityInfo);
}

bool imageDescriptionGiven(const MD_CoverageDescription &c)
{
    // One given part is enough to fill the field. The indicators count only when they are not 0,
    // and the texts when they are not empty, so a coverage with nothing but zero indicators has no
    // image description.
    return c.illuminationElevationAngle || c.illuminationAzimuthAngle
        || (c.imagingCondition && c.imagingCondition->id != -1) || !c.imageQualityCode.isEmpty()
        || c.cloudCoverPercentage || !c.processingLevelCode.isEmpty() || c.compressionGenerationQuantity
        || c.triangulationIndicator != 0 || c.radiometricCalibrationDataAvailability != 0
        || c.cameraCalibrationInformationAvilability != 0 || c.filmDistortionInformationAvailability != 0
        || c.lensDistortionInformationAvailability != 0;
}

// Ties a field's id to the question whether the record fills it. The id is also the key of the
// field's node, so a row must name the same member of ConstantsControls as the navigation tree
// does.
struct Row {
    const QString CC::*id;
    Test filled;
};

// One row per field that can hold a value; a part of the record that is missing leaves its
// fields empty. Numbers and dates are tested as given or not: a given 0 is a value.
const QList<Row> &rows()
{
    using L = MD_LegalConstraints;
    using S = MD_SecurityConstraints;
    using V = MD_VectorSpatialRepresentation;
    using G = MD_GridSpatialRepresentation;
    // Built at the first call and kept. The tests capture nothing and get the record as an
    // argument, so one table serves any record. Each test has to check a pointer before it follows
    // it. The order of the rows sets the order of the ids in filledFields and has no effect on the
    // marks.
    static const QList<Row> kRows = {
        {&CC::CT_MET_HIERARCHY, [](const md_metadata &r) { return codeAboveZero(r.hierarchyLevel); }},
        {&CC::CT_MET_LANGUAGE, [](const md_metadata &r) { return codeNotZero(r.language); }},
        {&CC::CT_MET_CONTACT, [](const md_metadata &r) { return r.contact && r.contact->id != 0; }},
        {&CC::CT_MET_ROLE, [](const md_metadata &r) { return r.contact && codeAboveZero(r.contact->role); }},
        {&CC::CT_MET_DATE, [](const md_metadata &r) { return r.dateStamp.isValid(); }},
        {&CC::CT_MET_METSTDNAME, [](const md_metadata &r) { return text(r.metadataStandardName); }},
        {&CC::CT_MET_METSTDVERSION, [](const md_metadata &r) { return text(r.metadataStandardVersion); }},
        {&CC::CT_MET_ENCODING, [](const md_metadata &r) { return codeNotZero(r.characterSet); }},
        {&CC::CT_MET_RESTRICTIONS_USELIMITATION,
            [](const md_metadata &r) {
                // The use limitation belongs to the constraints object itself, so it counts
                // whatever the subclass is.
                return r.metadataConstraints && languageText(r.metadataConstraints->useLimitation);
            }},
        {&CC::CT_MET_RESTRICTIONS_LEGAL_CONSTRAINTS_ACCESS,
            [](const md_metadata &r) {
                auto l = constraintsOf<L>(r.metadataConstraints);
                // l is null both for missing constraints and for constraints of another kind, so
                // one check covers the two cases.
                return l && counted(l->accessConstraints);
            }},
        {&CC::CT_MET_RESTRICTIONS_LEGAL_CONSTRAINTS_USE,
            [](const md_metadata &r) {
                auto l = constraintsOf<L>(r.metadataConstraints);
                return l && counted(l->useConstraints);
            }},
        {&CC::CT_MET_RESTRICTIONS_LEGAL_CONSTRAINTS_OTHER,
            [](const md_metadata &r) {
                auto l = constraintsOf<L>(r.metadataConstraints);
                // A text with language versions is tested in the metaset language, while a plain
                // text such as classificationSystem only has to be non-empty.
                return l && languageText(l->otherConstraints);
            }},
        {&CC::CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION,
            [](const md_metadata &r) {
                auto s = constraintsOf<S>(r.metadataConstraints);
                return s && codeAboveZero(s->classification);
            }},
        {&CC::CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_USERNOTE,
            [](const md_metadata &r) {
                auto s = constraintsOf<S>(r.metadataConstraints);
                return s && languageText(s->userNote);
            }},
        {&CC::CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION_SYSTEM,
            [](const md_metadata &r) {
                auto s = constraintsOf<S>(r.metadataConstraints);
                return s && text(s->classificationSystem);
            }},
        {&CC::CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_HANDLING_DESC,
            [](const md_metadata &r) {
                auto s = constraintsOf<S>(r.metadataConstraints);
                return s && text(s->handlingDescription);
            }},
        {&CC::CT_MET_MAINTENANCE_FREQUENCY,
            [](const md_metadata &r) {
                return r.metadataMaintenance && codeAboveZero(r.metadataMaintenance->maintenanceAndUpdateFrequency);
            }},
        {&CC::CT_MET_MAINTENANCE_NOTES,
            [](const md_metadata &r) {
                return r.metadataMaintenance && languageText(r.metadataMaintenance->maintenanceNote);
            }},
        {&CC::CT_MET_METADATA_EXTENSION_INFORMATION_EXTENT,
            [](const md_metadata &r) {
                // The link decides: an online resource with an empty LINKAGE leaves the field
                // empty, whatever else it holds.
                return r.metadataExtensionInformation_OnLineResource
                    && text(r.metadataExtensionInformation_OnLineResource->LINKAGE);
            }},
        {&CC::CT_IDENT_ABSTRACT,
            [](const md_metadata &r) {
                auto i = identification(r);
                return i && languageText(i->Abstract);
            }},
        {&CC::CT_IDENT_CITATION,
            [](const md_metadata &r) {
                auto i = identification(r);
                // A citation counts by its title; one without a title in the metaset language
                // leaves the field empty.
                return i && i->citation && languageText(i->citation->title);
            }},
        {&CC::CT_IDENT_STATUS,
            [](const md_metadata &r) {
                auto i = identification(r);
                // Only the first status is asked; codeAboveZero accepts the null that an empty
                // list gives.
                return i && codeAboveZero(first(i->status));
            }},
        {&CC::CT_IDENT_SUPPLEMENTAL_INFORMATION,
            [](const md_metadata &r) {
                auto d = dataIdentification(r);
                return d && languageText(d->supplementalInformation);
            }},
        {&CC::CT_IDENT_ENVIRONMENT_DESCRIPTION,
            [](const md_metadata &r) {
                auto d = dataIdentification(r);
                return d && languageText(d->environmentDescription);
            }},
        {&CC::CT_IDENT_CREDIT,
            [](const md_metadata &r) {
                auto i = identification(r);
                return i && languageText(i->credit);
            }},
        {&CC::CT_IDENT_PURPOSE,
            [](const md_metadata &r) {
                auto i = identification(r);
                return i && languageText(i->purpose);
            }},
        {&CC::CT_IDENT_LANGUAGES,
            [](const md_metadata &r) {
                auto d = dataIdentification(r);
                return d && counted(d->language);
            }},
        {&CC::CT_IDENT_POINTOFCONTACT,
            [](const md_metadata &r) {
                auto i = identification(r);
                auto p = i ? first(i->pointOfContact) : nullptr;
                // The contact counts by a positive id, so 0 and a negative id both leave the field
                // empty.
                return p && p->id > 0;
            }},
        {&CC::CT_IDENT_ROLE,
            [](const md_metadata &r) {
                auto i = identification(r);
                return i && codeAboveZero(i->rolecode);
            }},
        {&CC::CT_IDENT_ENCODING,
            [](const md_metadata &r) {
                auto d = dataIdentification(r);
                // For the character set of the data a code never chosen (-1) counts as empty,
                // unlike for the character set of the record itself.
                return d && codeAboveZero(d->characterSet);
            }},
        {&CC::CT_IDENT_CATEGORYCODE,
            [](const md_metadata &r) {
                auto d = dataIdentification(r);
                return d && counted(d->topicCategory);
            }},
        {&CC::CT_IDENT_SPATIALREPRESENTATION,
            [](const md_metadata &r) {
                auto d = dataIdentification(r);
                return d && counted(d->spatialRepresentationType);
            }},
        {&CC::CT_IDENT_RESTRICTIONS_USELIMITATION,
            [](const md_metadata &r) {
                // The resource restrictions repeat the tests of the metadata restrictions, applied
                // to the first constraints of the first identification.
                auto c = resourceConstraints(r);
                return c && languageText(c->useLimitation);
            }},
        {&CC::CT_IDENT_RESTRICTIONS_LEGAL_CONSTRAINTS_ACCESS,
            [](const md_metadata &r) {
                auto l = constraintsOf<L>(resourceConstraints(r));
                return l && counted(l->accessConstraints);
            }},
        {&CC::CT_IDENT_RESTRICTIONS_LEGAL_CONSTRAINTS_USE,
            [](const md_metadata &r) {
                auto l = constraintsOf<L>(resourceConstraints(r));
                return l && counted(l->useConstraints);
            }},
        {&CC::CT_IDENT_RESTRICTIONS_LEGAL_CONSTRAINTS_OTHER,
            [](const md_metadata &r) {
                auto l = constraintsOf<L>(resourceConstraints(r));
                return l && languageText(l->otherConstraints);
            }},
        {&CC::CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION,
            [](const md_metadata &r) {
                auto s = constraintsOf<S>(resourceConstraints(r));
                return s && codeAboveZero(s->classification);
            }},
        {&CC::CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_USERNOTE,
            [](const md_metadata &r) {
                auto s = constraintsOf<S>(resourceConstraints(r));
                return s && languageText(s->userNote);
            }},
        {&CC::CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION_SYSTEM,
            [](const md_metadata &r) {
                auto s = constraintsOf<S>(resourceConstraints(r));
                return s && text(s->classificationSystem);
            }},
        {&CC::CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_HANDLING_DESC,
            [](const md_metadata &r) {
                auto s = constraintsOf<S>(resourceConstraints(r));
                return s && text(s->handlingDescription);
            }},
        {&CC::CT_IDENT_MAINTENANCE_FREQUENCY,
            [](const md_metadata &r) {
                auto i = identification(r);
                // Null passes down the chain: no identification, no list and an empty list all end
                // in a null m and an empty field.
                auto m = i ? first(i->resourceMaintenance) : nullptr;
                return m && codeAboveZero(m->maintenanceAndUpdateFrequency);
            }},
        {&CC::CT_IDENT_MAINTENANCE_NOTES,
            [](const md_metadata &r) {
                auto i = identification(r);
                auto m = i ? first(i->resourceMaintenance) : nullptr;
                return m && languageText(m->maintenanceNote);
            }},
        {&CC::CT_IDENT_GRAPHIC_FILE,
            [](const md_metadata &r) {
                auto i = identification(r);
                auto g = i ? first(i->graphicOverview) : nullptr;
                return g && text(g->FileName);
            }},
        {&CC::CT_IDENT_GRAPHIC_TYPE,
            [](const md_metadata &r) {
                auto i = identification(r);
                auto g = i ? first(i->graphicOverview) : nullptr;
                return g && text(g->fileType);
            }},
        {&CC::CT_IDENT_GRAPHIC_DESCRIPTION,
            [](const md_metadata &r) {
                auto i = identification(r);
                auto g = i ? first(i->graphicOverview) : nullptr;
                return g && languageText(g->fileDescription);
            }},
        {&CC::CT_IDENT_EXTENSION_SCALE_DESCRIPTION,
            [](const md_metadata &r) {
                auto d = dataIdentification(r);
                auto e = d ? first(d->extent) : nullptr;
                return e && languageText(e->description);
            }},
        {&CC::CT_IDENT_EXTENSION_TEMPORAL_EXTENT,
            [](const md_metadata &r) {
                auto d = dataIdentification(r);
                auto e = d ? first(d->extent) : nullptr;
                // The start date alone decides; the end of the period is not asked.
                return e && e->temporalExtent_begin.isValid();
            }},
        {&CC::CT_IDENT_EXTENSION_VERTICAL_EXTENT,
            [](const md_metadata &r) {
                auto d = dataIdentification(r);
                auto e = d ? first(d->extent) : nullptr;
                // has_value asks whether a minimum was entered, so a minimum of 0 fills the field.
                return e && e->verticalExtent_minimum.has_value();
            }},
        {&CC::CT_IDENT_EXTENSION_BBOX,
            [](const md_metadata &r) {
                auto d = dataIdentification(r);
                auto b = d ? first(d->geographicBox) : nullptr;
                // The north latitude stands for the whole box. A latitude of 0, the equator, is a
                // given value.
                return b && b->northBoundLatitude.has_value();
            }},
        {&CC::CT_IDENT_EXTENSION_SCALE_DEN,
            [](const md_metadata &r) {
                auto d = dataIdentification(r);
                auto s = d ? first(d->spatialResolution) : nullptr;
                return s && s->denominator.has_value();
            }},
        {&CC::CT_IDENT_AGG_DATASET_NAME,
            [](const md_metadata &r) {
                auto d = dataIdentification(r);
                return d && d->aggregateDataSetName && d->aggregateDataSetName->id != 0;
            }},
        {&CC::CT_IDENT_AGG_DATASET_IDENTIFIER,
            [](const md_metadata &r) {
                auto d = dataIdentification(r);
                return d && text(d->aggregateDataSetIdentifier);
            }},
        {&CC::CT_IDENT_AGG_ASSOCIATION_TYPE,
            [](const md_metadata &r) {
                auto d = dataIdentification(r);
                return d && codeAboveZero(d->associationType);
            }},
        {&CC::CT_IDENT_AGG_INITIATIVE_TYPE,
            [](const md_metadata &r) {
                auto d = dataIdentification(r);
                return d && codeAboveZero(d->initiativeType);
            }},
        {&CC::CT_QUALITY_DECLARATION,
            [](const md_metadata &r) {
                auto q = quality(r);
                return q && q->lineage && languageText(q->lineage->statement);
            }},
        {&CC::CT_QUALITY_FONT_DESCRIPTION,
            [](const md_metadata &r) {
                auto q = quality(r);
                return q && q->lineage && q->lineage->source && languageText(q->lineage->source->description);
            }},
        {&CC::CT_QUALITY_FONT_CITATION,
            [](const md_metadata &r) {
                auto q = quality(r);
                // The source citation answers through its own inUse(), not through its title as
                // the citation of the identification does.
                return q && q->lineage && q->lineage->source && q->lineage->source->sourceCitation
                    && q->lineage->source->sourceCitation->inUse();
            }},
        {&CC::CT_QUALITY_PROCESS_STEPS,
            [](const md_metadata &r) {
                auto q = quality(r);
                return q && q->lineage && counted(q->lineage->processStep);
            }},
        {&CC::CT_QUALITY_REPORT,
            [](const md_metadata &r) {
                auto q = quality(r);
                return q && counted(q->Report);
            }},
        {&CC::CT_SPATIAL_REPRESENTATION_VECTORIAL_TOPOLOGYLEVEL,
            [](const md_metadata &r) {
                auto v = spatialRepresentation<V>(r);
                return v && codeAboveZero(v->topologyLevel);
            }},
        {&CC::CT_SPATIAL_REPRESENTATION_VECTORIAL_GEOMETRIC_OBJECTS,
            [](const md_metadata &r) {
                auto v = spatialRepresentation<V>(r);
                return v && counted(v->geometricObjects);
            }},
        {&CC::CT_SPATIAL_REPRESENTATION_GRID_AXIS_PROPERTIES,
            [](const md_metadata &r) {
                auto g = spatialRepresentation<G>(r);
                return g && counted(g->axisDimensionProperties);
            }},
        {&CC::CT_SPATIAL_REPRESENTATION_GRID_CELL_GEOMETRY,
            [](const md_metadata &r) {
                auto g = spatialRepresentation<G>(r);
                return g && codeAboveZero(g->cellGeometry);
            }},
        {&CC::CT_SPATIAL_REPRESENTATION_GRID_NUMBER_OF_DIMENSIONS,
            [](const md_metadata &r) {
                auto g = spatialRepresentation<G>(r);
                // Here 0 counts as no number, unlike the optional values, for which a given 0
                // fills the field.
                return g && g->numberOfDimensions != 0;
            }},
        {&CC::CT_SPATIAL_REPRESENTATION_GRID_TRANSFORM_PARAMETERS_AVAILABILITY,
            [](const md_metadata &r) {
                auto g = spatialRepresentation<G>(r);
                // Only the value 1 fills the field; 0 and other numbers leave it empty.
                return g && g->transformationParameterAvailability == 1;
            }},
        {&CC::CT_CONTENT_ATTRIBUTE_DESCRIPTION,
            [](const md_metadata &r) {
                auto c = coverage(r);
                return c && languageText(c->attributeDescription);
            }},
        {&CC::CT_CONTENT_COVERAGE_CONTENT_TYPE,
            [](const md_metadata &r) {
                auto c = coverage(r);
                return c && codeAboveZero(c->contentType);
            }},
        {&CC::CT_CONTENT_IMAGE_DESCRIPTION,
            [](const md_metadata &r) {
                auto c = coverage(r);
                return c && imageDescriptionGiven(*c);
            }},
        {&CC::CT_DISTRIBUTION_DISTRIBUTOR,
            [](const md_metadata &r) {
                auto d = distributor(r);
                return d && d->distributorContact && d->distributorContact->id != 0;
            }},
        {&CC::CT_DISTRIBUTION_POSITION,
            [](const md_metadata &r) {
                auto d = distributor(r);
                // The role hangs on the contact, so without a contact it is empty; the contact's
                // id plays no part here.
                return d && d->distributorContact && codeAboveZero(d->distributorContact->role);
            }},
        {&CC::CT_DISTRIBUTION_NAME,
            [](const md_metadata &r) {
                auto f = format(r);
                return f && text(f->name);
            }},
        {&CC::CT_DISTRIBUTION_VERSION,
            [](const md_metadata &r) {
                auto f = format(r);
                return f && text(f->version);
            }},
        {&CC::CT_DISTRIBUTION_SPECIFIACTION,
            [](const md_metadata &r) {
                auto f = format(r);
                return f && text(f->specification);
            }},
        {&CC::CT_DISTRIBUTION_FILEDECOMPRESIONTECHNIQUE,
            [](const md_metadata &r) {
                auto f = format(r);
                return f && text(f->fileDecompressionTechnique);
            }},
        {&CC::CT_DISTRIBUTION_UNITS_OF_DISTRIBUTION,
            [](const md_metadata &r) {
                auto t = transfer(r);
                return t && text(t->unitsOfDistribution);
            }},
        {&CC::CT_DISTRIBUTION_TRANSFER_SIZE,
            [](const md_metadata &r) {
                auto t = transfer(r);
                return t && t->transferSize.has_value();
            }},
        {&CC::CT_DISTRIBUTION_OFFLINE,
            [](const md_metadata &r) {
                auto t = transfer(r);
                // A medium counts with either a chosen name or at least one format; an offLine
                // object with neither leaves the field empty.
                return t && t->offLine && (codeAboveZero(t->offLine->name) || counted(t->offLine->mediumFormat));
            }},
        {&CC::CT_DISTRIBUTION_ONLINE,
            [](const md_metadata &r) {
                auto t = transfer(r);
                return t && counted(t->onLine);
            }},
        {&CC::CT_DISTRIBUTION_QUOTES,
            [](const md_metadata &r) {
                auto o = orderProcess(r);
                return o && text(o->fees);
            }},
        {&CC::CT_DISTRIBUTION_AVAILABILITY_DATE,
            [](const md_metadata &r) {
                auto o = orderProcess(r);
                return o && o->plannedAvailableDateTime.isValid();
            }},
        {&CC::CT_DISTRIBUTION_TURNAROUND,
            [](const md_metadata &r) {
                auto o = orderProcess(r);
                return o && languageText(o->turnaround);
            }},
        {&CC::CT_DISTRIBUTION_ORDERING_INSTRUCTIONS,
            [](const md_metadata &r) {
                auto o = orderProcess(r);
                return o && languageText(o->orderingInstructions);
            }},
    };
    return kRows;
}

const ConstantsControls &constants()
{
    // Created at the first use and then kept. The rows hold only pointers to members, so
    // filledFields needs this object to turn them into id texts.
    static const ConstantsControls cc;
    return cc;
}

// Draws the picture of a known key in code on a 16 by 16 pixmap. The keys are those that the img
// attribute of the XML and actualitzaArbre use, so a new key needs a branch here. An unknown key
// gives a null pixmap, from which treeImage makes an empty icon. QPixmap needs the running GUI
// application.
QPixmap drawImage(const QString &key)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it is cleared before the first shape is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Runs from 2.5 to 13.5 in both directions, with its centre at 8. At half coordinates a pen
    // one pixel wide covers whole pixels, which keeps lines sharp.
    const QRectF box(2.5, 2.5, 11, 11);
    if (key == QLatin1String("img_mon")) {
        painter.setPen(QPen(QColor(0x1f, 0x5f, 0x9f), 1.2));
        painter.setBrush(QColor(0xcf, 0xe3, 0xf7));
        painter.drawEllipse(box);
        // The line at 8 halves the circle, and the ellipse after it, 5 wide around the same
        // centre, completes a globe.
        painter.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
        painter.drawEllipse(QRectF(5.5, 2.5, 5, 11));
    } else if (key == QLatin1String("img_tab")) {
        painter.setPen(QPen(QColor(0x7a, 0x5a, 0x10), 1));
        painter.setBrush(QColor(0xf2, 0xcf, 0x6b));
        QPainterPath folder;
        // A folder seen from the front: the left part of the top edge lies at 4.5, the rest rises
        // to 3, and closing the path draws the left side.
        folder.moveTo(1.5, 4.5);
        folder.lineTo(6.5, 4.5);
        folder.lineTo(7.5, 3);
        folder.lineTo(14.5, 3);
        folder.lineTo(14.5, 13.5);
        folder.lineTo(1.5, 13.5);
        folder.closeSubpath();
        painter.drawPath(folder);
    } else if (key == QLatin1String("img_rb")) {
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.2));
        painter.setBrush(Qt::white);
        painter.drawEllipse(box);
        painter.setBrush(QColor(0x40, 0x40, 0x40));
        painter.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    } else if (key == QLatin1String("img_ok")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x90, 0x90, 0x90));
        painter.drawEllipse(QRectF(5, 5, 6, 6));
    } else if (key == QLatin1String("img_buit")) {
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.4));
        painter.setBrush(Qt::white);
        painter.drawEllipse(box);
    } else if (key == QLatin1String("img_ple")) {
        painter.setPen(QPen(QColor(0x1e, 0x7a, 0x2e), 1));
        painter.setBrush(QColor(0x3c, 0xb3, 0x4f));
        painter.drawEllipse(box);
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(5, 8.2), QPointF(7.2, 10.5), QPointF(11, 5.5)}));
    } else if (key == QLatin1String("img_buit_oblig")) {
        painter.setPen(QPen(QColor(0x9c, 0x1c, 0x1c), 1));
        painter.setBrush(QColor(0xd9, 0x35, 0x35));
        painter.drawEllipse(box);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(8, 5), QPointF(8, 8.8));
        // The point below the line completes an exclamation mark; the pen's round cap makes it a
        // dot 2 wide.
        painter.drawPoint(QPointF(8, 11.2));
    } else {
        return {};
    }
    return pixmap;
}

void forEachNode(QTreeWidgetItem *node, const std::function<void(QTreeWidgetItem *)> &visit)
{
    // The node comes before its children, so nodes are met in document order, and nodeByKey's
    // first match is the first in that order. The node is used again after the visit, so visit
    // must not delete it.
    visit(node);
    for (int i = 0; i < node->childCount(); ++i)
        forEachNode(node->child(i), visit);
}

void forEachNode(QTreeWidget *tree, const std::function<void(QTreeWidgetItem *)> &visit)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        forEachNode(tree->topLevelItem(i), visit);
}

// While many of the tree's pictures and texts change, its column follows its contents only once,
// at the end: following them at every change would measure every row again each time.
class TreeColumnMeasuredOnce {
public:
    // Notes whether the single column follows its contents. The count is tested first because the
    // resize mode may be asked only of a column that exists; with any other number of columns the
    // object changes nothing.
    explicit TreeColumnMeasuredOnce(QTreeWidget *tree)
        : m_header(tree->header())
        , m_follows(m_header->count() == 1 && m_header->sectionResizeMode(0) == QHeaderView::ResizeToContents)
    {
        // In Interactive mode the column keeps its width while the items change.
        if (m_follows)
            m_header->setSectionResizeMode(0, QHeaderView::Interactive);
    }
    ~TreeColumnMeasuredOnce()
    {
        // Setting the mode back lets the header fit the column to the contents again. It runs when
        // the object leaves its scope, also through an exception, so the object must be declared
        // before the first change and live until the last.
        if (m_follows)
            m_header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    }
    // A copy would set the mode back at its own end, perhaps before the work is done.
    TreeColumnMeasuredOnce(const TreeColumnMeasuredOnce &) = delete;
    TreeColumnMeasuredOnce &operator=(const TreeColumnMeasuredOnce &) = delete;

private:
    // Stays before m_follows: members are initialised in the order of their declaration, and
    // m_follows is worked out from m_header.
    QHeaderView *m_header;
    bool m_follows;
};

} // namespace

QIcon treeImage(const QString &key)
{
    // Kept for the run, so each key is drawn once and the nodes share the result. An unknown key
    // is stored too, as an empty icon, and is not tried again.
    static QHash<QString, QIcon> cache;
    auto found = cache.find(key);
    if (found == cache.end()) {
        const QPixmap pixmap = drawImage(key);
        found = cache.insert(key, pixmap.isNull() ? QIcon() : QIcon(pixmap));
    }
    return *found;
}

void setImage(QTreeWidgetItem *node, const QString &key)
{
    // Leaves a node alone when its picture is already right, since a changed item makes the view
    // react. The icon is asked as well, so an item whose key is stored but whose icon is null is
    // set again.
    if (node->data(0, ImageRole).toString() == key && !node->icon(0).isNull())
        return;
    node->setData(0, ImageRole, key);
    node->setIcon(0, treeImage(key));
}

void AddNode(QTreeWidget *tree, const platform::XmlElement &element, QTreeWidgetItem *parent)
{
    QTreeWidgetItem *node = nullptr;
    // The making of one item runs inside the trap, whose answer tells whether it succeeded. The
    // checks that throw come before the item is created, so a refused element leaves no half-made
    // node in the tree.
    const bool added = trapErrors("Inicialitzadors.AddNode(Form, IXMLDOMNode, Node)", [&] {
        const QString id = element.attribute(QStringLiteral("id"));
        // Elements without an id, such as the root, skip this check. The other ids must be unique,
        // because marks and errors find their node by key and would reach only the first of two.
        if (!id.isEmpty() && nodeByKey(tree, id))
            throw platform::RuntimeError(platform::ErrorNumber::DuplicateKey, QStringLiteral("treeValidacio"),
                QStringLiteral("The key %1 is already in the tree").arg(id));
        // A missing or empty attribute and false give false, and true gives true, in upper or
        // lower case. Another text, such as 1 or yes, raises error 13 and the element is refused.
        const auto boolean = [&](const char *name) {
            const QString value = element.attribute(QLatin1String(name));
            if (value.isEmpty() || value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return false;
            if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
            throw platform::RuntimeError(13, QStringLiteral("treeValidacio"),
                QStringLiteral("%1 is not a Boolean: %2").arg(QLatin1String(name), value));
        };
        const bool isRadio = boolean("isRadio");
        const bool isField = boolean("isField");
        // The presence of tabId makes the node a tab, so page 0 must be written out. A tabId of 0
        // and a missing one both store index 0; only IsTabRole tells them apart.
        bool isTab = element.hasAttribute(QStringLiteral("tabId"));
        int tabIndex = 0;
        if (isTab) {
            bool numeric = false;
            tabIndex = element.attribute(QStringLiteral("tabId")).toInt(&numeric);
            // An index that toInt cannot read, such as an empty text or a number beyond int, is
            // only logged: the node is still made, as one that stands for no tab.
            if (!numeric) {
                isTab = false;
                tabIndex = 0;
                logErrors().append(QStringLiteral("Funcions_Metadata.AddNode()- index de tab al XML no numéric"),
                    QStringLiteral("msgbox"), QStringLiteral("0"), QStringLiteral("no desc"), false);
            } else if (tabIndex < 0 || tabIndex > 255) {
                // A readable number outside 0 to 255 has a harder effect than an unreadable one:
                // -1 or 256 refuses the element and with it the branch below.
                throw platform::RuntimeError(platform::ErrorNumber::Overflow, QStringLiteral("treeValidacio"),
                    QStringLiteral("Tab index out of range: %1").arg(tabIndex));
            }
        }
        // The constructor hangs the item into its parent or into the tree, which owns it from then
        // on.
        node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        QString caption = element.name();
        // Turns the XML name back into readable text: Nom_de_l-estàndard_de_metadades becomes Nom
        // de l'estàndard de metadades. Each hyphen becomes an apostrophe, so a name cannot show a
        // real hyphen.
        caption.replace(QLatin1Char('-'), QLatin1Char('\'')).replace(QLatin1Char('_'), QLatin1Char(' '));
        node->setText(0, caption);
        // The roles carry what later steps need without the XML: the key serves nodeByKey, and
        // IsFieldRole and OwnImageRole serve the reset in actualitzaArbre.
        node->setData(0, KeyRole, id);
        node->setData(0, IsTabRole, isTab);
        node->setData(0, TabIndexRole, tabIndex);
        node->setData(0, IsRadioRole, isRadio);
        node->setData(0, IsFieldRole, isField);
        node->setData(0, TextErrorRole, QString());
        const QString image = element.attribute(QStringLiteral("img"));
        // Kept apart from the picture shown, because setImage overwrites ImageRole with each mark
        // and the reset needs the original.
        node->setData(0, OwnImageRole, image);
        setImage(node, image);
        node->setExpanded(true);
    });
    // After a refusal node is still null, and passing it on would hang the children at the top
    // level. The branch is therefore left out, while the element's siblings go on, as each call
    // traps its own error.
    if (!added)
        return;
    for (const platform::XmlElement &child : element.children())
        AddNode(tree, child, node);
    node->setExpanded(true);
}

void buildTree(QTreeWidget *tree, const platform::XmlElement &root)
{
    const TreeColumnMeasuredOnce measured(tree);
    // The old items are deleted here, so node pointers kept from an earlier build are invalid
    // afterwards.
    tree->clear();
    // A null root leaves the tree empty.
    if (!root.isNull())
        AddNode(tree, root, nullptr);
}

QTreeWidgetItem *nodeByKey(QTreeWidget *tree, const QString &key)
{
    // Items without an id hold an empty key, so a search for an empty key would otherwise hit the
    // root.
    if (key.isEmpty())
        return nullptr;
    QTreeWidgetItem *found = nullptr;
    forEachNode(tree, [&](QTreeWidgetItem *node) {
        // The walk has no early end: after a match it goes on through the rest and keeps the first
        // node. A call costs one pass over the tree, which AddNode pays for each element with an
        // id.
        if (!found && node->data(0, KeyRole).toString() == key)
            found = node;
    });
    return found;
}

QStringList filledFields(const md_metadata &record)
{
    QStringList filled;
    for (const Row &row : rows()) {
        // One field that cannot be read never keeps the others from being marked.
        bool given = false;
        try {
            given = row.filled(record);
        } catch (const std::exception &) {
            given = false;
        }
        // The row's pointer becomes the id text here, the text that nodeByKey compares with the
        // node's key.
        if (given)
            filled << constants().*row.id;
    }
    return filled;
}

void marcaCampsPlens(QTreeWidget *tree, const md_metadata &record)
{
    // Only adds marks: a field that has become empty loses its mark in the reset of
    // actualitzaArbre, so a call without that reset would keep it. An id without a node is passed
    // over.
    for (const QString &id : filledFields(record)) {
        if (QTreeWidgetItem *node = nodeByKey(tree, id))
            setImage(node, QStringLiteral("img_ple"));
    }
}

void actualitzaArbre(QTreeWidget *tree, const md_metadata &record, const isoTreeNodeCollection *entries)
{
    // Declared outside the trap, so the column is fitted after the trapped work, even when that
    // ends early.
    const TreeColumnMeasuredOnce measured(tree);
    trapErrors("Inicialitzadors.actualitzaArbre()", [&] {
        // Every node goes back to its own picture, so that a mended error leaves no mark.
        forEachNode(tree, [](QTreeWidgetItem *node) {
            // Written only where an old text stands, so that the other items are not touched.
            if (!node->data(0, TextErrorRole).toString().isEmpty())
                node->setData(0, TextErrorRole, QString());
            // A field starts each update as empty, with img_buit, while the other nodes get back
            // their picture from the XML. A field's own img_ok thus shows only before the first
            // update.
            setImage(node,
                node->data(0, IsFieldRole).toBool() ? QStringLiteral("img_buit")
                                                    : node->data(0, OwnImageRole).toString());
        });
        // Stands after the reset, which would wipe the marks, and before the entries. A filled
        // field that breaks a rule therefore goes from img_buit to img_ple and ends as
        // img_buit_oblig.
        marcaCampsPlens(tree, record);
        // Without entries the tree shows filled and empty fields only. The return leaves the
        // lambda, not the whole function.
        if (!entries)
            return;
        // The collection counts from 1, so the last index is Count() itself.
        for (int i = 1; i <= entries->Count(); ++i) {
            const isoTreeNode &entry = entries->Item(i);
            // A rule told against no field of the tree marks no node: the error list names it.
            QTreeWidgetItem *node = nodeByKey(tree, entry.campIndex);
            if (!node)
                continue;
            setImage(node, QStringLiteral("img_buit_oblig"));
            node->setData(0, TextErrorRole, entry.textError);
        }
    });
}

void setErrorColumnWidths(QTreeWidget *list)
{
    // A list that does not have its two columns yet is left alone.
    if (list->columnCount() != 2)
        return;
    // 255 / 15 keeps 17 pixels free. A list 417 wide leaves 400, shared as 100 and 300. Fractions
    // are cut off, so a room of 403 gives 100 and 302, which together still fit.
    const double room = list->width() - 255.0 / 15;
    list->setColumnWidth(0, int(room * 0.25));
    list->setColumnWidth(1, int(room * 0.75));
}

void afegeixErrorLlista(QTreeWidget *list, const QString &key, const QString &text, const QString &errorText)
{
    // A field shows its first entry; entries of no field are each shown.
    for (int i = 0; i < list->topLevelItemCount() && !key.isEmpty(); ++i) {
        // With an empty key the loop does not run at all, so such rows are not compared. For a
        // keyed field a later error is dropped, which means that the order of the entries decides
        // which one is shown.
        if (list->topLevelItem(i)->data(0, KeyRole).toString() == key)
            return;
    }
    auto *row = new QTreeWidgetItem(list, {text, errorText});
    // The key stays with the row: the check above compares it for each later entry, and it links
    // the row to its node in the tree.
    row->setData(0, KeyRole, key);
    row->setToolTip(1, platform::plainTip(errorText));
}

void actualitzaLlistaErrors(QTreeWidget *tree, QTreeWidget *list, const isoTreeNodeCollection *entries)
{
    trapErrors("Inicialitzadors.actualitzaLlistaErrors()", [&] {
        list->clear();
        // The two columns must exist before the widths are set, as setErrorColumnWidths returns at
        // once for any other number.
        list->setColumnCount(2);
        list->setHeaderLabels({textosIdioma().Item(QStringLiteral("listview.titol")),
            textosIdioma().Item(QStringLiteral("listview.tipus"))});
        list->setHeaderHidden(true);
        list->setRootIsDecorated(false);
        list->setAllColumnsShowFocus(true);
        // Without sorting the rows stay in the order of the entries.
        list->setSortingEnabled(false);
        setErrorColumnWidths(list);
        // The list is already cleared and set up here, so a null collection leaves it empty and
        // ready.
        if (!entries)
            return;
        for (int i = 1; i <= entries->Count(); ++i) {
            const isoTreeNode &entry = entries->Item(i);
            // Where the record holds several elements of a kind (contacts, distributors, online
            // resources), the row says which one the rule failed in.
            const QString text
                = entry.place.isEmpty() ? entry.textError : entry.place + QStringLiteral(": ") + entry.textError;
            // An entry without a node is still listed, with an empty first column, while
            // actualitzaArbre passes over it; this is where such a rule becomes visible.
            const QTreeWidgetItem *node = nodeByKey(tree, entry.campIndex);
            afegeixErrorLlista(list, entry.campIndex, node ? node->text(0) : QString(), text);
        }
    });
}

} // namespace kelmo::Inicialitzadors
