/*
 * Shows a help text in the editor's help pane, and tints the field, as the keyboard focus moves
 * between fields. The constructor installs one event filter on the controls of the first table and
 * on the keyword boxes and buttons; a focus event is looked up in m_watched, which leads to the
 * field's table row and so to its help key. A second path, over the second table, answers row
 * choices in code-list controls with the chosen code's definition. Both paths write the same pane,
 * so the latest one wins. The object also registers itself as the dialogs' help sink and focus
 * routine, and must withdraw both before it dies.
 */
#include "FocusHelp.h"

#include "CheckList.h"
#include "core/ErrorTrap.h"
#include "core/isoCodeList.h"
#include "core/isoCodeListElement.h"
#include "dialogs/DateField.h"
#include "editor/binding/EditorView.h"
#include "editor/frm_MD_Metadata.h"
#include "model/record/EditContext.h"
#include "model/record/iso19115.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kelmo::Inicialitzadors {

namespace {

using G = isoVariablesGlobals;
constexpr OnLeave kKeep = OnLeave::KeepText;

// A watched widget remembers its position in this table, not a copy of the row, so the filter
// reads key and leave rule from here on each event. The constructor looks up every control named
// here and throws when the window lacks one, so a renamed control must be renamed here too.
// Several controls may share a key: the three txt_extent boxes all use "verticalExtent".
constexpr FocusHelpRow kFocusHelp[] = {
    // Metadata entity.
    {"combo_HierarchyLevel", "HierarchyLevel"},
    {"cb_Met_Language", "metadata_language"},
    {"dpick_Met_DateStamp", "DateStamp"},
    {"txt_Met_MetadataStandardName", "MetadataStandardName"},
    {"txt_Met_MetadataStandardVersion", "MetadataStandardVersion"},
    {"cb_Met_CharacterSet", "metadata_characterSet"},
    {"txt_Met_Contact", "contact"},
    {"cb_Role", "Role"},
    {"txt_MD_RC_Uselimitation", "useLimitation"},
    {"lst_MD_AccessConstraints", "accessConstraints"},
    {"lst_MD_UseConstraints", "useConstraints"},
    {"txt_MD_RC_OtherConstraints", "otherConstraints"},
    {"cb_MD_RC_Classification", "classification"},
    {"txt_MD_RC_UserNote", "userNote"},
    {"txt_MD_Constraints(0)", "classificationSystem"},
    {"txt_MD_Constraints(1)", "handlingDescription"},
    {"cb_MD_RM_MaintenanceAndUpdateFrequency", "maintenanceAndUpdateFrequency"},
    {"txt_MD_MaintenanceNote", "maintenanceNote"},
    {"dpick_Met_Maintenance_dateOfNextUpdate", "dateOfNextUpdate"},
    {"txt_InfoExtesa_Online", "metadataExtensionOnline"},
    // Identification.
    {"txt_Id_Citation", "Citation"},
    {"txt_Id_Abstract", "Abstract"},
    {"txt_Id_purpose", "Purpose"},
    {"cb_Id_Status", "status"},
    {"txt_Id_SupplementalInfo", "SupplementalInfo"},
    {"txt_Id_EnvironmentDesc", "EnvironmentDesc"},
    {"txt_Id_credit", "credit"},
    {"lst_Id_Language", "dataset_language"},
    {"txt_Id_PointOfContact", "pointOfContact"},
    {"cb_Id_Role", "Role"},
    {"checkList_Id_SpatialRepresentation", "spatialRepresentationType"},
    {"checkedlist_Id_TopicCategoryCode", "TopicCategory"},
    {"cb_Id_CharacterSet", "dataset_CharacterSet"},
    {"txt_Id_RC_Uselimitation", "useLimitation"},
    {"lst_ID_AccessConstraints", "accessConstraints"},
    {"lst_ID_UseConstraints", "useConstraints"},
    {"txt_id_RC_OtherConstraints", "otherConstraints"},
    {"cb_Id_RC_Classification", "classification"},
    {"txt_Id_RC_UserNote", "userNote"},
    {"txt_Id_Constraints(0)", "classificationSystem"},
    {"txt_Id_Constraints(1)", "handlingDescription"},
    {"cb_Id_RM_MaintenanceAndUpdateFrequency", "maintenanceAndUpdateFrequency"},
    {"txt_id_MaintenanceNote", "maintenanceNote"},
    {"dpick_ID_Maintenance_dateOfNextUpdate", "dateOfNextUpdate"},
    {"txt_Id_File", "fileName"},
    {"txt_Id_FileType", "fileType"},
    {"txt_Id_Description", "fileDescription"},
    {"txt_Id_N", "northBoundLatitude"},
    {"txt_Id_S", "southBoundLatitude"},
    {"txt_Id_W", "westBoundLongitude"},
    {"txt_Id_E", "eastBoundLongitude"},
    {"txt_Id_EquivalentScale", "denominator"},
    {"txt_ID_ExtentDescription", "description"},
    {"txt_extent(0)", "verticalExtent"},
    {"txt_extent(1)", "verticalExtent"},
    {"txt_extent(2)", "verticalExtent"},
    {"dpick_extent(0)", "temporalExtent"},
    {"dpick_extent(1)", "temporalExtent"},
    {"txt_AggregateDataSetName", "aggregateDataSetName"},
    {"txt_AggregateDataSetIdentifier", "aggregateDataSetIdentifier"},
    {"cmb_AssociationType", "associationType"},
    {"cmb_InitiativeType", "initiativeType"},
    // Quality.
    {"txt_DQ_Lineage", "statement"},
    {"txt_DQ_SourceDescription", "description"},
    {"lst_DQ_ProcessSteps", "processStep"},
    {"checkedList_DQ_ReportTypes", "report"},
    {"txt_DQ_NameOfMeasure", "nameOfMeasure"},
    {"txt_DQ_MeasureDescription", "measureDescription"},
    {"txt_DQ_EvaluationMethodDescription", "evaluationMethodDescription"},
    {"txt_DQ_Especification", "specification"},
    {"txt_DQ_Explanation", "explanation"},
    {"checkBox_DQ_Pass", "pass"},
    {"txt_Qualitat_Resultat_Qualitatiu(0)", "valueType"},
    {"txt_Qualitat_Resultat_Qualitatiu(1)", "valueUnits"},
    {"txt_Qualitat_Resultat_Qualitatiu(2)", "errorStatistic"},
    {"txt_Qualitat_Resultat_Qualitatiu(3)", "values"},
    // Spatial representation.
    {"combo_SR_TopologyLevel", "topologyLevel"},
    {"checkedList_SR_GeometricObjects", "geometricObjects"},
    {"txt_SpatialRepGeomObjCount", "geometricObjectCount"},
    {"txt_SR_NumberOfDimensions", "numberOfDimensions"},
    {"combo_SR_CellGeometry", "cellGeometry"},
    {"check_SR_TransformationParameterAvailability", "transformationParameterAvailability"},
    {"lst_SR_DimensionProperties", "axisDimensionsProperties"},
    // Content.
    {"cb_Content_ContentType", "contentType"},
    {"txt_Content_AttributeDescription", "attributeDescription"},
    {"cb_Content_ImageDesc_ImageCond", "imageConditions"},
    {"txt_Content_ImageDesc(0)", "illuminationElevationAngle"},
    {"txt_Content_ImageDesc(1)", "illuminationAzimuthAngle"},
    {"txt_Content_ImageDesc(2)", "imageQualityCode"},
    {"txt_Content_ImageDesc(3)", "cloudCoverPercentage"},
    {"txt_Content_ImageDesc(4)", "processingLevelCode"},
    {"txt_Content_ImageDesc(5)", "compressionGenerationQuantity"},
    {"chk_Content_ImageDesc(0)", "triangulationIndicator"},
    {"chk_Content_ImageDesc(1)", "radiometricCalibrationDataAvailability"},
    {"chk_Content_ImageDesc(2)", "cameraCalibrationInformationAvilability"},
    {"chk_Content_ImageDesc(3)", "filmDistortionInformationAvailability"},
    {"chk_Content_ImageDesc(4)", "lensDistortionInformationAvailability"},
    // The feature tree and its detail boxes are worked together: their help stays while the user
    // goes from the tree to a box and back.
    {"treeFeatures", "featuresTree", kKeep},
    {"txt_content_feas(0)", "feaObjName", kKeep},
    {"txt_content_feas(1)", "feaObjDef", kKeep},
    {"txt_content_feas(10)", "feaAttName", kKeep},
    {"txt_content_feas(11)", "feaAttValueType", kKeep},
    {"txt_content_feas(13)", "feaAttDef", kKeep},
    // Distribution.
    {"txt_D_DistributorContact", "distributorContact"},
    {"combo_D_Role", "role"},
    {"txt_D_Name", "name"},
    {"txt_D_Version", "version"},
    {"txt_D_Specification", "DistributionSpecification"},
    {"txt_D_FileDecompresionTechnique", "DistributionFileDecompresionTechnique"},
    {"txt_D_UnitsOfDistribution", "unitsOfDistribution"},
    {"txt_D_TransferSize", "transferSize"},
    {"txt_D_OffLine", "offLine"},
    {"lst_D_OnLine", "onLine"},
    {"txt_D_Fees", "fees"},
    {"dpick_D_PlannedAvailableDateTime", "plannedAvailableDateTime"},
    {"txt_D_Turnaround", "turnaround"},
    {"txt_D_OrderingInstructions", "orderingInstructions"},
};

// The list is held as a pointer to a member, not as a list, so it is resolved against the globals
// of the editor's context at the moment a row is chosen. Each control here is in the focus table
// as well: entering cb_Role shows its field help, and choosing a row then replaces that with the
// definition of the role.
constexpr DefinitionHelpRow kDefinitionHelp[] = {
    {"cb_Role", &G::rolecode},
    {"lst_MD_AccessConstraints", &G::restrictionCode},
    {"lst_MD_UseConstraints", &G::restrictionCode},
    {"cb_MD_RC_Classification", &G::classificationCode},
    {"cb_MD_RM_MaintenanceAndUpdateFrequency", &G::maintenanceFrequencyCode},
    {"cb_Id_Status", &G::progressCode},
    {"cb_Id_Role", &G::rolecode},
    {"checkList_Id_SpatialRepresentation", &G::spatialRepresentationTypeCode},
    {"checkedlist_Id_TopicCategoryCode", &G::topicCategoryCode},
    {"cb_Id_CharacterSet", &G::characterSetCode},
    {"lst_ID_AccessConstraints", &G::restrictionCode},
    {"lst_ID_UseConstraints", &G::restrictionCode},
    {"cb_Id_RC_Classification", &G::classificationCode},
    {"cb_Id_RM_MaintenanceAndUpdateFrequency", &G::maintenanceFrequencyCode},
    {"combo_SR_TopologyLevel", &G::topologyLevelCode},
    {"combo_SR_CellGeometry", &G::cellGeometryCode},
    {"cb_Content_ContentType", &G::coverageContentTypeCode},
    {"cb_Content_ImageDesc_ImageCond", &G::imagingConditionCode},
    {"combo_D_Role", &G::rolecode},
};

// Bounds the index of the txt_key and bt_Keywords arrays, 0 to 4. The element id of a keyword type
// is this index plus one, so the ids asked for are 1 to 5.
constexpr int kKeywordTypes = 5;

// The widget whose background shows the focus: a date field's picker (its tick box is a check
// box), else the field itself; none for a check box.
QWidget *colouredPart(QWidget &control)
{
    // Tested before the check box, on the whole field: when the focus is in the tick box of a date
    // field, the caller still passes the date field, and the picker takes the colour.
    if (auto *date = qobject_cast<dialogs::DateField *>(&control))
        return date->picker();
    // A null answer makes paint do nothing, so a check box gets its help text without a change of
    // colour.
    if (qobject_cast<QCheckBox *>(&control))
        return nullptr;
    return &control;
}

// Kept on a painted widget until it is left: its own palette before the focus came, or an empty
// one when it followed its parent's.
constexpr const char *kPaletteBeforeFocus = "kelmoPaletteBeforeFocus";

// Colours the field's part on entering and restores it on leaving. The saved palette doubles as
// the mark that the part is painted: leaving a part that was never painted changes nothing, and
// entering one twice keeps the first saved palette.
void paint(QWidget &control, bool focused)
{
    QWidget *part = colouredPart(control);
    if (!part)
        return;
    const QVariant before = part->property(kPaletteBeforeFocus);
    if (!focused) {
        if (before.isValid()) {
            // An empty palette set here makes the widget follow its parent's again, so a later
            // change of the parent's or the application's palette still reaches it.
            part->setPalette(before.value<QPalette>());
            // An invalid variant removes the dynamic property, so the next entry saves the palette
            // afresh.
            part->setProperty(kPaletteBeforeFocus, QVariant());
        }
        return;
    }
    // Saved only when nothing is saved yet; otherwise a second entry without a leave would store
    // the tinted palette as the original and the tint would stay for good. The variant is valid
    // even when it holds an empty palette, so the test on leaving still finds it.
    if (!before.isValid())
        part->setProperty(kPaletteBeforeFocus,
            QVariant::fromValue(part->testAttribute(Qt::WA_SetPalette) ? part->palette() : QPalette()));
    QPalette palette = part->palette();
    // The tint comes from the widget's own tooltip role, which painting does not alter, so
    // painting an already tinted part gives the same result.
    const QColor info = palette.color(QPalette::ToolTipBase);
    palette.setColor(QPalette::Base, info);
    // A combo box that cannot be typed into is drawn as a button.
    if (qobject_cast<QComboBox *>(part))
        palette.setColor(QPalette::Button, info);
    part->setPalette(palette);
}

// Focus that goes to a popup (a combo's list) or to another window and comes back is no move
// from one field to another.
bool isFieldMove(const QEvent &event)
{
    // The type is checked first because the cast below holds only for focus events.
    if (event.type() != QEvent::FocusIn && event.type() != QEvent::FocusOut)
        return false;
    // Opening a combo's list sends a FocusOut with the popup reason; passing it over keeps the
    // help and the tint while the user picks a row. The matching FocusIn on closing is passed over
    // too, so the pair stays balanced.
    const Qt::FocusReason reason = static_cast<const QFocusEvent &>(event).reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

} // namespace

std::span<const FocusHelpRow> focusHelpRows()
{
    return kFocusHelp;
}

std::span<const DefinitionHelpRow> definitionHelpRows()
{
    return kDefinitionHelp;
}

// The text is fetched before the colour is set, so a failure in painting still returns the help
// found. On leaving, the empty key skips the lookup and the colour is restored even when the
// context has no language or the help texts are not loaded.
QString canviFocus(bool focused, QWidget &control, const QString &helpKey, EditContext &context)
{
    QString help;
    try {
        if (!helpKey.isEmpty()) {
            // Without a language or help texts the routine returns before painting, so an entered
            // field then gets neither text nor tint.
            const CodeElementPtr &language = context.globals()->idiomaDelMetaset;
            const std::shared_ptr<isoMicroHelpCollection> &texts = objecteArrel().microhelp;
            if (!language || !texts)
                return help;
            help = texts->getHelp(helpKey, *language);
        }
        paint(control, focused);
    } catch (...) {
    }
    return help;
}

FocusHelp::FocusHelp(frm_MD_Metadata &editor)
    : QObject(&editor)
    , m_editor(editor)
    , m_pane(&binding::need<QPlainTextEdit>(editor, QStringLiteral("txtMicroHelp")))
{
    // Throws at the first control the window lacks, before anything has been registered with the
    // dialogs.
    for (int row = 0; row < int(std::size(kFocusHelp)); ++row)
        watch(binding::need(editor, QString::fromLatin1(kFocusHelp[row].control)), row);
    for (int type = 0; type < kKeywordTypes; ++type) {
        for (const char *array : {"txt_key(%1)", "bt_Keywords(%1)"}) {
            QWidget &control = binding::need(editor, QString::fromLatin1(array).arg(type));
            control.installEventFilter(this);
            // Row -1 marks a keyword control. Only the widget itself is watched, not its children.
            m_watched.insert(&control, {&control, -1, type});
        }
    }
    for (const DefinitionHelpRow &row : kDefinitionHelp)
        connectDefinitionHelp(row);
    // Registered last, because the destructor, which withdraws both, does not run when the
    // constructor throws. The routine captures this object and asks the editor for its context on
    // each call. There is one sink for all dialogs, so a window opened later takes over from an
    // earlier one.
    dialogs::setHelpSink(this);
    dialogs::setFocusRoutine([this](bool focused, QWidget &field, const QString &key) {
        return canviFocus(focused, field, key, m_editor.context());
    });
}

FocusHelp::~FocusHelp()
{
    release();
}

void FocusHelp::release()
{
    // When another window has registered since, the sink and the routine are that window's and
    // must stay. The same test makes a second call, such as the destructor's after an explicit
    // release, do nothing.
    if (dialogs::helpSink() != this)
        return;
    dialogs::setHelpSink(nullptr);
    dialogs::setFocusRoutine({});
}

void FocusHelp::showHelp(const QString &text)
{
    // The pointer turns null when the pane is destroyed, so help that arrives while the window is
    // closing is dropped.
    if (m_pane)
        m_pane->setPlainText(text);
}

void FocusHelp::watch(QWidget &field, int row)
{
    // The focus can go to a part of a field (the picker of a date field, its tick box): the part
    // stands for its field.
    QList<QWidget *> parts {&field};
    // The search goes through all levels of children, but only those that exist now: a part
    // created later is not watched. Children that are windows of their own, such as a popup, are
    // left out.
    for (QWidget *part : field.findChildren<QWidget *>()) {
        if (!part->isWindow())
            parts.append(part);
    }
    for (QWidget *part : parts) {
        part->installEventFilter(this);
        // Every part maps to the whole field, so painting and help do not depend on which part has
        // the focus. A widget watched twice keeps the later entry.
        m_watched.insert(part, {&field, row, -1});
    }
}

bool FocusHelp::eventFilter(QObject *watched, QEvent *event)
{
    // Every event of every watched widget passes here, so the cheap test comes before the lookup.
    // All paths return the base answer, which is false: the event is observed and still reaches
    // its widget.
    if (!isFieldMove(*event))
        return QObject::eventFilter(watched, event);
    const auto found = m_watched.constFind(watched);
    if (found == m_watched.constEnd())
        return QObject::eventFilter(watched, event);
    const Watched control = *found;
    const bool entering = event->type() == QEvent::FocusIn;
    // Keyword controls show help on entering only; on leaving, the pane keeps its text, and they
    // are never tinted.
    if (control.row < 0) {
        if (entering)
            showKeywordType(control);
        return QObject::eventFilter(watched, event);
    }
    const FocusHelpRow &row = kFocusHelp[control.row];
    EditContext &context = m_editor.context();
    if (entering) {
        // For example, entering txt_Id_N, or a part of it, looks up "northBoundLatitude", tints
        // the box and writes the text into the pane.
        showHelp(canviFocus(true, *control.field, QString::fromLatin1(row.key), context));
    } else if (row.leave == OnLeave::EmptyPane) {
        // An empty key gives an empty text, which empties the pane. When the focus moves on to
        // another watched field, its FocusIn comes after this FocusOut and fills the pane again.
        showHelp(canviFocus(false, *control.field, QString(), context));
    } else {
        try {
            // Only the tint goes. Going from treeFeatures to a control without help therefore
            // leaves the tree's help on show.
            paint(*control.field, false);
        } catch (...) {
        }
    }
    return QObject::eventFilter(watched, event);
}

void FocusHelp::showKeywordType(const Watched &control)
{
    const char *where = qobject_cast<QPushButton *>(control.field) ? "frm_MD_Metadata.bt_Keywords_GotFocus()"
                                                                   : "frm_MD_Metadata.txt_key_GotFocus()";
    trapErrors(where, [&] {
        const GlobalsPtr &globals = m_editor.context().globals();
        // The index counts from 0 and the ids from 1: txt_key(0) and bt_Keywords(0) both ask for
        // id 1. When no element has the id, the pane keeps what it showed.
        const CodeElementPtr type = globals->keywordTypeCode->getbyId(control.keywordType + 1);
        if (type)
            showHelp(type->getDefinition(*globals->idiomaDelMetaset));
    });
}

void FocusHelp::connectDefinitionHelp(const DefinitionHelpRow &row)
{
    const QString name = QString::fromLatin1(row.control);
    const QByteArray where = QStringLiteral("frm_MD_Metadata.%1_Click()").arg(name).toLatin1();
    // The handler outlives this call, so it holds its own copies of the log name and of the member
    // pointer, and looks up globals and language anew each time.
    const auto show = [this, where, list = row.list](const QString &rowText) {
        trapErrors(where.constData(), [&] {
            const GlobalsPtr &globals = m_editor.context().globals();
            const CodeListPtr &codes = (*globals).*list;
            if (!codes)
                return;
            // The empty row of a combo means no code: there is nothing to define.
            if (rowText.isEmpty()) {
                // The pane is emptied here, whereas a name that the list does not know leaves the
                // pane as it was.
                showHelp(QString());
                return;
            }
            // The row text is matched in the metaset language, so the rows must have been filled
            // in that same language for the element to be found.
            const CodeElementPtr element = codes->getByName(rowText, *globals->idiomaDelMetaset);
            if (element)
                showHelp(element->getDefinition(*globals->idiomaDelMetaset));
        });
    };
    QWidget &control = binding::need(m_editor, name);
    if (auto *combo = qobject_cast<QComboBox *>(&control)) {
        // A row chosen by the user or selected by a filler; choosing the row already shown again
        // shows its definition again.
        const auto chosen = [combo, show](int index) {
            // Index -1 means no row is selected, as after the combo is cleared; the pane is then
            // left alone.
            if (index >= 0)
                show(combo->itemText(index));
        };
        // When the user picks a different row both signals arrive and the same definition is
        // written twice. A selection made by code sends only the first, and picking the current
        // row again only the second.
        connect(combo, &QComboBox::currentIndexChanged, this, chosen);
        connect(combo, &QComboBox::activated, this, chosen);
        return;
    }
    auto &list = binding::need<fields::CheckList>(m_editor, name);
    connect(&list, &fields::CheckList::rowHighlighted, this, [&list, show](int index) {
        // The bounds are checked because the signal may carry an index that stands for no row.
        if (index >= 0 && index < list.rowCount())
            show(list.rowText(index));
    });
}

} // namespace kelmo::Inicialitzadors
