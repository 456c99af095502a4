/*
 * Maps identifiers to widgets of the editor window through one fixed table that pairs each
 * identifier with an objectName. registraControls looks up the widgets by these names and stores
 * them in a hash, which Item then reads, so Item is of use only after a successful
 * registraControls. controlName and identifiers work from the table alone and need no window.
 * Callers share a single registry through controlsPerId.
 */
#include "ControlRegistry.h"

#include "core/ConstantsControls.h"
#include "platform/RuntimeError.h"

#include <QWidget>

namespace kelmo {

namespace {

using CC = ConstantsControls;

// One row of the table. The mapping goes one way: several identifiers may name the same control,
// as the rows with "tabMD" or "SSTab1" do, so a control doesn't lead back to one identifier.
struct Entry {
    // A pointer to a member and not the text itself: the text is read from constants() when
    // needed. The table thus holds no QString and doesn't depend on the order in which global
    // objects are constructed.
    const QString CC::*id;
    // Compared as a whole with the objectName, with upper and lower case distinct. An index such
    // as the one in "optBut_SR_SRType(1)" is part of the name, so the widget must carry it in
    // exactly this form.
    const char *control;
};

// clang-format off
const Entry kEntries[] = {
    {&CC::CT_MET, "tabMD"},
    {&CC::CT_MET_HIERARCHY, "combo_HierarchyLevel"},
    {&CC::CT_MET_LANGUAGE, "cb_Met_Language"},
    {&CC::CT_MET_DATE, "dpick_Met_DateStamp"},
    {&CC::CT_MET_METSTDNAME, "txt_Met_MetadataStandardName"},
    {&CC::CT_MET_METSTDVERSION, "txt_Met_MetadataStandardVersion"},
    {&CC::CT_MET_ENCODING, "cb_Met_CharacterSet"},
    {&CC::CT_MET_CONTACT, "txt_Met_Contact"},
    {&CC::CT_MET_ROLE, "cb_Role"},
    {&CC::CT_MET_RESTRICTIONS, "tabMD_Metadata"},
    {&CC::CT_MET_RESTRICTIONS_USELIMITATION, "txt_MD_RC_Uselimitation"},
    {&CC::CT_MET_RESTRICTIONS_LEGAL_CONSTRAINTS, "optButMDConstraintType(0)"},
    {&CC::CT_MET_RESTRICTIONS_LEGAL_CONSTRAINTS_ACCESS, "lst_MD_AccessConstraints"},
    {&CC::CT_MET_RESTRICTIONS_LEGAL_CONSTRAINTS_USE, "lst_MD_UseConstraints"},
    {&CC::CT_MET_RESTRICTIONS_LEGAL_CONSTRAINTS_OTHER, "txt_MD_RC_OtherConstraints"},
    {&CC::CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS, "optButMDConstraintType(1)"},
    {&CC::CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION, "cb_MD_RC_Classification"},
    {&CC::CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_USERNOTE, "txt_MD_RC_UserNote"},
    {&CC::CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION_SYSTEM, "txt_MD_Constraints(0)"},
    {&CC::CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_HANDLING_DESC, "txt_MD_Constraints(1)"},
    {&CC::CT_MET_MAINTENANCE, "tabMD_Metadata"},
    {&CC::CT_MET_MAINTENANCE_FREQUENCY, "cb_MD_RM_MaintenanceAndUpdateFrequency"},
    {&CC::CT_MET_MAINTENANCE_NOTES, "txt_MD_MaintenanceNote"},
    {&CC::CT_MET_METADATA_EXTENSION_INFORMATION, "tabMD_Metadata"},
    {&CC::CT_MET_METADATA_EXTENSION_INFORMATION_EXTENT, "txt_InfoExtesa_Online"},
    {&CC::CT_IDENT, "tabMD"},
    {&CC::CT_IDENT_CITATION, "txt_Id_Citation"},
    {&CC::CT_IDENT_STATUS, "cb_Id_Status"},
    {&CC::CT_IDENT_SUPPLEMENTAL_INFORMATION, "txt_Id_SupplementalInfo"},
    {&CC::CT_IDENT_ENVIRONMENT_DESCRIPTION, "txt_Id_EnvironmentDesc"},
    {&CC::CT_IDENT_CREDIT, "txt_Id_credit"},
    {&CC::CT_IDENT_ABSTRACT, "txt_Id_Abstract"},
    {&CC::CT_IDENT_PURPOSE, "txt_Id_purpose"},
    {&CC::CT_IDENT_LANGUAGES, "lst_Id_Language"},
    {&CC::CT_IDENT_POINTOFCONTACT, "txt_Id_PointOfContact"},
    {&CC::CT_IDENT_ROLE, "cb_Id_Role"},
    {&CC::CT_IDENT_SPATIALREPRESENTATION, "checkList_Id_SpatialRepresentation"},
    {&CC::CT_IDENT_CATEGORYCODE, "checkedlist_Id_TopicCategoryCode"},
    {&CC::CT_IDENT_ENCODING, "cb_Id_CharacterSet"},
    {&CC::CT_IDENT_RESTRICTIONS, "SSTab1"},
    {&CC::CT_IDENT_RESTRICTIONS_USELIMITATION, "txt_Id_RC_Uselimitation"},
    {&CC::CT_IDENT_RESTRICTIONS_LEGAL_CONSTRAINTS, "optButConstraintType(0)"},
    {&CC::CT_IDENT_RESTRICTIONS_LEGAL_CONSTRAINTS_ACCESS, "lst_ID_AccessConstraints"},
    {&CC::CT_IDENT_RESTRICTIONS_LEGAL_CONSTRAINTS_USE, "lst_ID_UseConstraints"},
    {&CC::CT_IDENT_RESTRICTIONS_LEGAL_CONSTRAINTS_OTHER, "txt_id_RC_OtherConstraints"},
    {&CC::CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS, "optButConstraintType(1)"},
    {&CC::CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION, "cb_Id_RC_Classification"},
    {&CC::CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_USERNOTE, "txt_Id_RC_UserNote"},
    {&CC::CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION_SYSTEM, "txt_Id_Constraints(0)"},
    {&CC::CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_HANDLING_DESC, "txt_Id_Constraints(1)"},
    {&CC::CT_IDENT_MAINTENANCE, "SSTab1"},
    {&CC::CT_IDENT_MAINTENANCE_NOTES, "txt_id_MaintenanceNote"},
    {&CC::CT_IDENT_MAINTENANCE_FREQUENCY, "cb_Id_RM_MaintenanceAndUpdateFrequency"},
    {&CC::CT_IDENT_KEYWORDS, "SSTab1"},
    {&CC::CT_IDENT_GRAPHIC, "SSTab1"},
    {&CC::CT_IDENT_GRAPHIC_FILE, "txt_Id_File"},
    {&CC::CT_IDENT_GRAPHIC_DESCRIPTION, "txt_Id_Description"},
    {&CC::CT_IDENT_GRAPHIC_TYPE, "txt_Id_FileType"},
    {&CC::CT_IDENT_EXTENSION, "SSTab1"},
    {&CC::CT_IDENT_EXTENSION_SCALE_DESCRIPTION, "txt_ID_ExtentDescription"},
    {&CC::CT_IDENT_EXTENSION_SCALE_DEN, "txt_Id_EquivalentScale"},
    {&CC::CT_IDENT_EXTENSION_BBOX, "txt_Id_N"},
    {&CC::CT_IDENT_EXTENSION_TEMPORAL_EXTENT, "dpick_extent(0)"},
    {&CC::CT_IDENT_EXTENSION_VERTICAL_EXTENT, "txt_extent(0)"},
    {&CC::CT_IDENT_AGGREGATEINFORMATION, "SSTab1"},
    {&CC::CT_IDENT_AGG_DATASET_NAME, "txt_AggregateDataSetName"},
    {&CC::CT_IDENT_AGG_DATASET_IDENTIFIER, "txt_AggregateDataSetIdentifier"},
    {&CC::CT_IDENT_AGG_ASSOCIATION_TYPE, "cmb_AssociationType"},
    {&CC::CT_IDENT_AGG_INITIATIVE_TYPE, "cmb_InitiativeType"},
    {&CC::CT_QUALITY, "tabMD"},
    {&CC::CT_QUALITY_DECLARATION, "txt_DQ_Lineage"},
    {&CC::CT_QUALITY_FONT_DESCRIPTION, "txt_DQ_SourceDescription"},
    {&CC::CT_QUALITY_FONT_CITATION, "txt_Quality_SourceCitation"},
    {&CC::CT_QUALITY_PROCESS_STEPS, "lst_DQ_ProcessSteps"},
    {&CC::CT_QUALITY_REPORT, "checkedList_DQ_ReportTypes"},
    {&CC::CT_SPATIAL_REPRESENTATION, "tabMD"},
    {&CC::CT_SPATIAL_REPRESENTATION_VECTORIAL, "optBut_SR_SRType(1)"},
    {&CC::CT_SPATIAL_REPRESENTATION_VECTORIAL_TOPOLOGYLEVEL, "combo_SR_TopologyLevel"},
    {&CC::CT_SPATIAL_REPRESENTATION_VECTORIAL_GEOMETRIC_OBJECTS, "checkedList_SR_GeometricObjects"},
    {&CC::CT_SPATIAL_REPRESENTATION_VECTORIAL_GEOMETRIC_OBJECTS_COUNT, "txt_SpatialRepGeomObjCount"},
    {&CC::CT_SPATIAL_REPRESENTATION_GRID, "optBut_SR_SRType(0)"},
    {&CC::CT_SPATIAL_REPRESENTATION_GRID_NUMBER_OF_DIMENSIONS, "txt_SR_NumberOfDimensions"},
    {&CC::CT_SPATIAL_REPRESENTATION_GRID_CELL_GEOMETRY, "combo_SR_CellGeometry"},
    {&CC::CT_SPATIAL_REPRESENTATION_GRID_TRANSFORM_PARAMETERS_AVAILABILITY, "check_SR_TransformationParameterAvailability"},
    {&CC::CT_SPATIAL_REPRESENTATION_GRID_AXIS_PROPERTIES, "lst_SR_DimensionProperties"},
    {&CC::CT_REFERENCE_SYSTEM, "tabMD"},
    {&CC::CT_CONTENT, "tabMD"},
    {&CC::CT_CONTENT_FEATURE_CATALOG, "optBut_Dist_ContentType(1)"},
    {&CC::CT_CONTENT_COVERAGE, "optBut_Dist_ContentType(0)"},
    {&CC::CT_CONTENT_COVERAGE_CONTENT_TYPE, "cb_Content_ContentType"},
    {&CC::CT_CONTENT_ATTRIBUTE_DESCRIPTION, "txt_Content_AttributeDescription"},
    {&CC::CT_CONTENT_IMAGE_DESCRIPTION, "txt_Content_ImageDesc(0)"},
    {&CC::CT_DISTRIBUTION, "tabMD"},
    {&CC::CT_DISTRIBUTION_DISTRIBUTOR, "txt_D_DistributorContact"},
    {&CC::CT_DISTRIBUTION_POSITION, "combo_D_Role"},
    {&CC::CT_DISTRIBUTION_VERSION, "txt_D_Version"},
    {&CC::CT_DISTRIBUTION_NAME, "txt_D_Name"},
    {&CC::CT_DISTRIBUTION_SPECIFIACTION, "txt_D_Specification"},
    {&CC::CT_DISTRIBUTION_FILEDECOMPRESIONTECHNIQUE, "txt_D_FileDecompresionTechnique"},
    {&CC::CT_DISTRIBUTION_UNITS_OF_DISTRIBUTION, "txt_D_UnitsOfDistribution"},
    {&CC::CT_DISTRIBUTION_TRANSFER_SIZE, "txt_D_TransferSize"},
    {&CC::CT_DISTRIBUTION_OFFLINE, "txt_D_OffLine"},
    {&CC::CT_DISTRIBUTION_ONLINE, "lst_D_OnLine"},
    {&CC::CT_DISTRIBUTION_QUOTES, "txt_D_Fees"},
    {&CC::CT_DISTRIBUTION_TURNAROUND, "txt_D_Turnaround"},
    {&CC::CT_DISTRIBUTION_AVAILABILITY_DATE, "dpick_D_PlannedAvailableDateTime"},
    {&CC::CT_DISTRIBUTION_ORDERING_INSTRUCTIONS, "txt_D_OrderingInstructions"},
    {&CC::CT_FULLS, "tabMD"},
};
// clang-format on

const CC &constants()
{
    // Created on the first call and kept until the program ends. The member pointers of the table
    // need an object to be applied to, and this one serves all of them.
    static const CC cc;
    return cc;
}

} // namespace

// Resolves the whole table against the window before anything is stored. A renamed widget
// therefore shows up when the registry is filled, as an error with the missing name, and not later
// at the first lookup. The window's widgets must already exist and have their object names.
void ControlRegistry::registraControls(QWidget *window)
{
    // Collected apart from m_controls, so that an error halfway through can't leave a mixture of
    // old and new widgets in the registry.
    QHash<QString, QWidget *> found;
    found.reserve(std::size(kEntries));
    for (const Entry &entry : kEntries) {
        const QString name = QString::fromLatin1(entry.control);
        // The search covers children at any depth, so a control inside a tab page or frame is
        // found as well. A null window counts as having no controls and fails on the first row,
        // with "tabMD" in the message.
        auto *control = window ? window->findChild<QWidget *>(name) : nullptr;
        if (!control)
            throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument,
                QStringLiteral("Inicialitzadors.registraControls"),
                QStringLiteral("The editor has no control %1").arg(name));
        // The key is the identifier's text, not its position in the table. Two identifiers with
        // equal texts would share one entry, and the later row would win.
        found.insert(constants().*entry.id, control);
    }
    // Reached only when each row has found its widget. The registry doesn't own the widgets and
    // isn't told when they are destroyed, so it has to be cleared or filled again before it is
    // used after the window is gone.
    m_controls = std::move(found);
}

// The result belongs to the window and must not be deleted by the caller. An unknown identifier
// and a registry that is still empty lead to the same error.
QWidget *ControlRegistry::Item(const QString &id) const
{
    // A missing key gives a null pointer. That is enough to recognise it, because registraControls
    // never stores a null one.
    QWidget *control = m_controls.value(id);
    if (!control)
        throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("controlsPerId"),
            QStringLiteral("No control for \"%1\"").arg(id));
    return control;
}

// Searches the table row by row and returns the first match. The identifier of
// CT_MET_RESTRICTIONS, for example, gives "tabMD_Metadata", whether or not a window is registered.
// Unlike Item, it answers an unknown identifier with an empty string and no exception.
QString ControlRegistry::controlName(const QString &id)
{
    for (const Entry &entry : kEntries) {
        if (constants().*entry.id == id)
            return QString::fromLatin1(entry.control);
    }
    return {};
}

// Taken from the table and not from the keys of m_controls, since a QHash has no defined order and
// is empty before a window is registered.
QStringList ControlRegistry::identifiers()
{
    QStringList ids;
    for (const Entry &entry : kEntries)
        ids << constants().*entry.id;
    return ids;
}

// A single object for the whole program, created on first use. Registering another window replaces
// the entries for all callers, so a widget obtained earlier still belongs to the former window.
// Nothing here locks the registry, and as it hands out widgets it belongs to the GUI thread.
ControlRegistry &controlsPerId()
{
    static ControlRegistry registry;
    return registry;
}

} // namespace kelmo
