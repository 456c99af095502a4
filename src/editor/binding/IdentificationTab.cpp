/*
 * Moves the first identification of the open record between the model and the controls of the
 * editor's tab. Loader::LoadIdentification runs the load steps and
 * Funcions_Identification::IdUpdate runs the update steps; both start from firstIdentification, so
 * they work on the same object. The vertical system combo must be filled before the extent is
 * loaded, because the stored code is looked up among its rows. Where the model keeps a collection
 * of parts, the tab shows and writes item 1, and the update adds that item if it is absent. The
 * constraint texts held in legalC_temp and securityC_temp are shared by the two directions: the
 * load sets them and the update builds the stored constraint from them.
 */
#include "Commands.h"
#include "EditorView.h"
#include "Identification.h"
#include "Loader.h"
#include "core/ConstantsControls.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/RvLog.h"
#include "dialogs/DateField.h"
#include "editor/fields/CheckList.h"
#include "editor/fields/Fillers.h"
#include "editor/fields/Numbers.h"
#include "editor/frm_MD_Metadata.h"
#include "model/quality/MD_VerticalReferenceSystemC.h"
#include "model/record/MD_IdentificationCollection.h"
#include "model/record/iso19115.h"
#include "model/record/md_metadata.h"
#include "platform/widgets/PlainTextKept.h"
#include "platform/widgets/ShownFromStart.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace kelmo {

using binding::need;

namespace {

// The fillers of the editor, reached through the few shapes this tab uses them in.
const isoCodeListElement &metasetLanguage(frm_MD_Metadata &editor)
{
    // The metadata language must be set in the globals before a combo or check list is filled or
    // read. Filling and reading a combo both use it, so a row written in one language is matched
    // in that same language.
    return *editor.context().globals()->idiomaDelMetaset;
}

void fillCombo(frm_MD_Metadata &editor, const QString &name, const CodeListPtr &list, const CodeElementPtr &selected)
{
    // The selected element may be null: loadMainFields passes null for a record with no status,
    // and loadMaintenance for one with no maintenance part.
    Inicialitzadors::InicialitzaCombo(need<QComboBox>(editor, name), *list, selected, true, metasetLanguage(editor));
}

void fillCheckList(frm_MD_Metadata &editor, const QString &name, const CodeListPtr &list, const CodeListPtr &chosen)
{
    // The chosen list is lent as a raw pointer and may be null when the record has no codes to
    // tick, as in loadConstraints.
    Inicialitzadors::InicialitzaCheckedList(
        need<fields::CheckList>(editor, name), *list, chosen.get(), false, metasetLanguage(editor));
}

void readCheckList(frm_MD_Metadata &editor, const QString &name, const CodeListPtr &list, CodeListPtr &target)
{
    // The target is the owner's own pointer, passed by reference and not copied, so the result
    // lands directly in the record's field.
    Inicialitzadors::AssignaSeleccioDeCheckList(need<fields::CheckList>(editor, name), *list, target);
}

// The element of the list that the combo's row names; the unset element for the empty row.
CodeElementPtr picked(frm_MD_Metadata &editor, const QString &name, const CodeListPtr &list)
{
    const CodeElementPtr element
        = Inicialitzadors::elementOfCombo(need<QComboBox>(editor, name), *list, metasetLanguage(editor));
    // Never returns null, so the update steps can store the result unchecked. An empty row gives a
    // new element on each call, and loadMainFields recognises an unset role by its id of -1.
    return element ? element : std::make_shared<isoCodeListElement>();
}

const ConstantsControls &fieldIds()
{
    // Built at the first call and kept until the program ends, which is why updateExtent can hold
    // references to its members.
    static const ConstantsControls ids;
    return ids;
}

// A typed number goes to the model's setter; a text it refuses keeps the model's value and fails
// the validation under the field.
void readNumber(frm_MD_Metadata &editor, const QString &name, const QString &fieldId,
    const std::function<bool(const QString &)> &setter)
{
    // The setters passed in capture the caller's locals by reference, so they may be called during
    // this call but must not be kept after it.
    fields::readNumber(editor, need<QLineEdit>(editor, name), fieldId, setter);
}

QString text(frm_MD_Metadata &editor, const QString &name)
{
    return need<QLineEdit>(editor, name).text();
}

void setText(frm_MD_Metadata &editor, const QString &name, const QString &value)
{
    need<QLineEdit>(editor, name).setText(value);
}

// The box's text into the text, which stays as it is while the box shows it unchanged.
void takeMemo(frm_MD_Metadata &editor, const QString &name, isoVersioIdiomatica &text)
{
    binding::takeMemo(need<QPlainTextEdit>(editor, name), text);
}

void setMemo(frm_MD_Metadata &editor, const QString &name, const VersioIdiomaticaPtr &value)
{
    platform::showText(need<QPlainTextEdit>(editor, name), value->getTXT());
}

dialogs::DateField &datePicker(frm_MD_Metadata &editor, const QString &name)
{
    return need<dialogs::DateField>(editor, name);
}

// A number of the model in its box; a value not given leaves the box as it is.
template<class T> void showNumber(frm_MD_Metadata &editor, const QString &name, const std::optional<T> &value)
{
    if (value)
        fields::showNumber(need<QLineEdit>(editor, name), value);
}

// Coordinates carry no more digits than a user would read.
void showCoordinate(frm_MD_Metadata &editor, const QString &name, const std::optional<double> &value)
{
    if (value)
        fields::showNumber(need<QLineEdit>(editor, name), value, 15);
}

QString unknownTypeLine(const QString &literal, const QString &name)
{
    // The literal brings the opening mark and this adds the closing one: a literal ending in ">"
    // with the name "foo" gives a line ending in ">foo<".
    return literal + name + QStringLiteral("<");
}

// Steps of the loader, in the order it runs them.

void loadMainFields(frm_MD_Metadata &editor, const MD_Identification &identification)
{
    const GlobalsPtr &globals = editor.context().globals();
    // The citation title and the contact line below are display only as far as this tab's update
    // goes: IdUpdate has no step that reads either box back.
    platform::showFromStart(
        need<QLineEdit>(editor, QStringLiteral("txt_Id_Citation")), identification.citation->title->getTXT());
    setMemo(editor, QStringLiteral("txt_Id_Abstract"), identification.Abstract);
    setMemo(editor, QStringLiteral("txt_Id_purpose"), identification.purpose);
    setMemo(editor, QStringLiteral("txt_Id_credit"), identification.credit);
    setMemo(editor, QStringLiteral("txt_Id_EnvironmentDesc"), identification.dataid->environmentDescription);
    setMemo(editor, QStringLiteral("txt_Id_SupplementalInfo"), identification.dataid->supplementalInformation);

    // Model collections count from 1, so Item(1) is the first status and must not be asked for
    // when the count is 0. Later statuses are not shown; updateStatusAndRole carries them over.
    fillCombo(editor, QStringLiteral("cb_Id_Status"), globals->progressCode,
        identification.status->Count() > 0 ? identification.status->Item(1) : nullptr);
    platform::showFromStart(need<QLineEdit>(editor, QStringLiteral("txt_Id_PointOfContact")),
        identification.pointOfContact->Count() > 0
            ? identification.pointOfContact->Item(1)->getDescription()
            : textosIdioma().Item(QStringLiteral("frm_MD_Metadata.senseContacte")));
    // A role not yet chosen is offered as the point of contact's usual one.
    CodeElementPtr role = identification.rolecode;
    // A null role and one with id -1 both count as not chosen. The default replaces the local
    // pointer alone, so loading leaves the record's role as it was; the default enters the record
    // when updateStatusAndRole reads the combo.
    if (!role || role->id == -1)
        role = globals->rolecode->getbyId(7);
    fillCombo(editor, QStringLiteral("cb_Id_Role"), globals->rolecode, role);

    fillCheckList(editor, QStringLiteral("checkList_Id_SpatialRepresentation"), globals->spatialRepresentationTypeCode,
        identification.dataid->spatialRepresentationType);
    fillCheckList(editor, QStringLiteral("checkedlist_Id_TopicCategoryCode"), globals->topicCategoryCode,
        identification.dataid->topicCategory);
}

void loadScale(frm_MD_Metadata &editor, const MD_DataIdentification &detail)
{
    // Without a resolution, or with one that has no denominator, the box is not touched.
    if (detail.spatialResolution->Count() > 0)
        showNumber(editor, QStringLiteral("txt_Id_EquivalentScale"), detail.spatialResolution->Item(1)->denominator);
}

void loadLanguages(frm_MD_Metadata &editor, const MD_DataIdentification &detail)
{
    const GlobalsPtr &globals = editor.context().globals();
    fillCheckList(editor, QStringLiteral("lst_Id_Language"), globals->languageDataCode, detail.language);
    fillCombo(editor, QStringLiteral("cb_Id_CharacterSet"), globals->characterSetCode, detail.characterSet);
}

void loadExtent(frm_MD_Metadata &editor, const MD_DataIdentification &detail)
{
    // The bounding box and the extent are separate collections, so the coordinates are shown
    // before the early return below. A record with a box but no extent still gets its four bounds.
    if (detail.geographicBox->Count() > 0) {
        const BoundingBoxPtr box = detail.geographicBox->Item(1);
        showCoordinate(editor, QStringLiteral("txt_Id_N"), box->northBoundLatitude);
        showCoordinate(editor, QStringLiteral("txt_Id_S"), box->southBoundLatitude);
        showCoordinate(editor, QStringLiteral("txt_Id_W"), box->westBoundLongitude);
        showCoordinate(editor, QStringLiteral("txt_Id_E"), box->eastBoundLongitude);
    }
    // With no extent, the vertical system combo keeps the state LoadVerticalExtentCombo gave it,
    // with no row chosen.
    if (detail.extent->Count() == 0)
        return;
    const ExtentPtr extent = detail.extent->Item(1);
    setMemo(editor, QStringLiteral("txt_ID_ExtentDescription"), extent->description);
    fields::showDate(datePicker(editor, QStringLiteral("dpick_extent(0)")), extent->temporalExtent_begin);
    fields::showDate(datePicker(editor, QStringLiteral("dpick_extent(1)")), extent->temporalExtent_end);
    showNumber(editor, QStringLiteral("txt_extent(0)"), extent->verticalExtent_minimum);
    showNumber(editor, QStringLiteral("txt_extent(1)"), extent->verticalExtent_maximum);
    setText(editor, QStringLiteral("txt_extent(2)"), extent->verticalExtent_units);
    // An empty code must not reach verticalSystemRow: its search skips the blank row, so with no
    // listed system of empty code it would append a row reading just "EPSG:".
    if (!extent->verticalExtent_epsgCode.isEmpty()) {
        auto &systems = need<QComboBox>(editor, QStringLiteral("cb_extent_VSR"));
        systems.setCurrentIndex(Funcions_Identification::verticalSystemRow(systems, extent->verticalExtent_epsgCode));
    }
}

void loadAggregateInformation(frm_MD_Metadata &editor, const MD_DataIdentification &detail)
{
    const GlobalsPtr &globals = editor.context().globals();
    fillCombo(editor, QStringLiteral("cmb_AssociationType"), globals->associationTypeCode, detail.associationType);
    fillCombo(editor, QStringLiteral("cmb_InitiativeType"), globals->initiativeTypeCode, detail.initiativeType);
    setText(editor, QStringLiteral("txt_AggregateDataSetIdentifier"), detail.aggregateDataSetIdentifier);
    // The data set's name is shown from its citation title; updateAggregateInformation reads back
    // the identifier and the two codes, not this name.
    setText(editor, QStringLiteral("txt_AggregateDataSetName"), detail.aggregateDataSetName->title->getTXT());
}

void loadMaintenance(frm_MD_Metadata &editor, const MD_Identification &identification)
{
    const CodeListPtr &frequencies = editor.context().globals()->maintenanceFrequencyCode;
    const QString frequency = QStringLiteral("cb_Id_RM_MaintenanceAndUpdateFrequency");
    // The frequency combo is filled even when there is no maintenance part, so the user has values
    // to choose from. updateMaintenance then creates the part that stores the choice.
    if (identification.resourceMaintenance->Count() == 0) {
        fillCombo(editor, frequency, frequencies, nullptr);
        return;
    }
    const MaintenanceInformationPtr maintenance = identification.resourceMaintenance->Item(1);
    fillCombo(editor, frequency, frequencies, maintenance->maintenanceAndUpdateFrequency);
    setMemo(editor, QStringLiteral("txt_id_MaintenanceNote"), maintenance->maintenanceNote);
    if (maintenance->dateOfNextUpdate.isValid())
        fields::showDate(
            datePicker(editor, QStringLiteral("dpick_ID_Maintenance_dateOfNextUpdate")), maintenance->dateOfNextUpdate);
}

void loadConstraints(frm_MD_Metadata &editor, const MD_Identification &identification)
{
    const GlobalsPtr &globals = editor.context().globals();
    const QString access = QStringLiteral("lst_ID_AccessConstraints");
    const QString use = QStringLiteral("lst_ID_UseConstraints");
    const QString classification = QStringLiteral("cb_Id_RC_Classification");
    // Fills both legal lists with the restriction codes and ticks none. It serves the cases where
    // the record holds no legal constraint, so that the lists have rows if the user switches to
    // that kind.
    const auto noLegalCodes = [&] {
        fillCheckList(editor, access, globals->restrictionCode, nullptr);
        fillCheckList(editor, use, globals->restrictionCode, nullptr);
    };

    // The kind is null both when there is no constraint and when the first one has no subclass
    // yet. Either way the tab opens on the legal controls with nothing ticked.
    const ConstraintSubClassPtr kind = identification.resourceConstraints->Count() > 0
        ? identification.resourceConstraints->Item(1)->subClasse()
        : nullptr;
    if (!kind) {
        Funcions_Identification::activaTipusRestriccio(0, editor);
        fillCombo(editor, classification, globals->classificationCode, nullptr);
        noLegalCodes();
        return;
    }
    const ConstraintsPtr constraint = identification.resourceConstraints->Item(1);
    setMemo(editor, QStringLiteral("txt_Id_RC_Uselimitation"), constraint->useLimitation);
    if (const auto legal = std::dynamic_pointer_cast<MD_LegalConstraints>(kind)) {
        // The classification belongs to the security kind, so here the combo gets its rows without
        // a selection, ready for a switch of kind.
        fillCombo(editor, classification, globals->classificationCode, nullptr);
        Funcions_Identification::activaTipusRestriccio(0, editor);
        fillCheckList(editor, access, globals->restrictionCode, legal->accessConstraints);
        fillCheckList(editor, use, globals->restrictionCode, legal->useConstraints);
        // The multilingual button edits the text held aside, which is the stored kind's own.
        constraint->legalC_temp->otherConstraints = legal->otherConstraints;
        setMemo(editor, QStringLiteral("txt_id_RC_OtherConstraints"), legal->otherConstraints);
    } else if (const auto security = std::dynamic_pointer_cast<MD_SecurityConstraints>(kind)) {
        noLegalCodes();
        Funcions_Identification::activaTipusRestriccio(1, editor);
        fillCombo(editor, classification, globals->classificationCode, security->classification);
        // updateConstraints builds the security kind from securityC_temp and not from the kind
        // stored before. Without this assignment, saving would replace the stored note, with its
        // versions in other languages, by whatever text was held there.
        constraint->securityC_temp->userNote = security->userNote;
        setMemo(editor, QStringLiteral("txt_Id_RC_UserNote"), security->userNote);
        constraint->securityC_temp->classificationSystem = security->classificationSystem;
        constraint->securityC_temp->handlingDescription = security->handlingDescription;
        setText(editor, QStringLiteral("txt_Id_Constraints(0)"), security->classificationSystem);
        setText(editor, QStringLiteral("txt_Id_Constraints(1)"), security->handlingDescription);
    }
}

void loadGraphicOverview(frm_MD_Metadata &editor, const MD_Identification &identification)
{
    if (identification.graphicOverview->Count() == 0)
        return;
    const BrowseGraphicPtr graphic = identification.graphicOverview->Item(1);
    GraphicOverview::showNamed(editor, graphic->FileName);
    setText(editor, QStringLiteral("txt_Id_FileType"), graphic->fileType);
    setMemo(editor, QStringLiteral("txt_Id_Description"), graphic->fileDescription);
}

// Steps of the update, in the order it runs them. Each appends the first part it writes into
// when the identification has none.

template<class Collection> auto firstOf(Collection &collection)
{
    using Item = typename std::remove_reference_t<decltype(*collection.Item(1))>;
    // The item type is deduced from what Item(1) points to; decltype does not evaluate the call,
    // so an empty collection is not accessed by it. The blank item is added before any control is
    // read, so an update of an empty record leaves one resolution, box, extent, maintenance part,
    // constraint and graphic behind even if their boxes are empty.
    if (collection.Count() == 0)
        collection.Add(std::make_shared<Item>());
    return collection.Item(1);
}

void updateTexts(frm_MD_Metadata &editor, MD_Identification &identification)
{
    // These texts are changed in place through their pointers, which must not be null. The
    // pointers themselves stay, so whoever else holds one sees the new text.
    takeMemo(editor, QStringLiteral("txt_Id_Abstract"), *identification.Abstract);
    takeMemo(editor, QStringLiteral("txt_Id_purpose"), *identification.purpose);
    takeMemo(editor, QStringLiteral("txt_Id_credit"), *identification.credit);
    takeMemo(editor, QStringLiteral("txt_Id_SupplementalInfo"), *identification.dataid->supplementalInformation);
    takeMemo(editor, QStringLiteral("txt_Id_EnvironmentDesc"), *identification.dataid->environmentDescription);
}

void updateStatusAndRole(frm_MD_Metadata &editor, MD_Identification &identification)
{
    const GlobalsPtr &globals = editor.context().globals();
    const CodeElementPtr status = picked(editor, QStringLiteral("cb_Id_Status"), globals->progressCode);
    // The tab shows the first status only: the others stay as they are, so that a tab only looked
    // at loses nothing at the save.
    const QList<CodeElementPtr> others = identification.status->items().mid(1);
    // The later statuses were copied out above because this empties the collection. With A, B, C
    // stored and D picked, the result is D, B, C; with none stored it is D alone. An empty row
    // puts the unset element first, so the others keep their positions.
    identification.status->RemoveAll();
    identification.status->Add(status);
    for (const CodeElementPtr &other : others)
        identification.status->Add(other);
    identification.rolecode = picked(editor, QStringLiteral("cb_Id_Role"), globals->rolecode);
}

void updateScale(frm_MD_Metadata &editor, MD_DataIdentification &detail)
{
    // The resolution is created even when the box is empty, because the setter needs an object to
    // write the denominator to.
    const ResolutionPtr resolution = firstOf(*detail.spatialResolution);
    readNumber(editor, QStringLiteral("txt_Id_EquivalentScale"), fieldIds().CT_IDENT_EXTENSION_SCALE_DEN,
        [&](const QString &typed) { return resolution->setdenominator(typed); });
}

void updateLanguagesAndTopics(frm_MD_Metadata &editor, MD_DataIdentification &detail)
{
    const GlobalsPtr &globals = editor.context().globals();
    readCheckList(editor, QStringLiteral("lst_Id_Language"), globals->languageDataCode, detail.language);
    detail.characterSet = picked(editor, QStringLiteral("cb_Id_CharacterSet"), globals->characterSetCode);
    readCheckList(
        editor, QStringLiteral("checkedlist_Id_TopicCategoryCode"), globals->topicCategoryCode, detail.topicCategory);
}

void updateExtent(frm_MD_Metadata &editor, MD_DataIdentification &detail)
{
    const BoundingBoxPtr box = firstOf(*detail.geographicBox);
    // The four bounds go through separate setters but share one field id, so a refused text in any
    // of them is reported under the same field. A refused bound does not stop the other three from
    // being read.
    const QString &bbox = fieldIds().CT_IDENT_EXTENSION_BBOX;
    readNumber(
        editor, QStringLiteral("txt_Id_N"), bbox, [&](const QString &t) { return box->setnorthBoundLatitude(t); });
    readNumber(
        editor, QStringLiteral("txt_Id_S"), bbox, [&](const QString &t) { return box->setsouthBoundLatitude(t); });
    readNumber(
        editor, QStringLiteral("txt_Id_W"), bbox, [&](const QString &t) { return box->setwestBoundLongitude(t); });
    readNumber(
        editor, QStringLiteral("txt_Id_E"), bbox, [&](const QString &t) { return box->seteastBoundLongitude(t); });

    const ExtentPtr extent = firstOf(*detail.extent);
    takeMemo(editor, QStringLiteral("txt_ID_ExtentDescription"), *extent->description);
    extent->temporalExtent_begin = fields::dateOf(datePicker(editor, QStringLiteral("dpick_extent(0)")));
    extent->temporalExtent_end = fields::dateOf(datePicker(editor, QStringLiteral("dpick_extent(1)")));
    const QString &vertical = fieldIds().CT_IDENT_EXTENSION_VERTICAL_EXTENT;
    readNumber(editor, QStringLiteral("txt_extent(0)"), vertical,
        [&](const QString &t) { return extent->setverticalExtent_minimum(t); });
    readNumber(editor, QStringLiteral("txt_extent(1)"), vertical,
        [&](const QString &t) { return extent->setverticalExtent_maximum(t); });
    extent->verticalExtent_units = text(editor, QStringLiteral("txt_extent(2)"));
    // The row chosen holds its code; no row chosen, or the blank row, is no system.
    const auto &systems = need<QComboBox>(editor, QStringLiteral("cb_extent_VSR"));
    // The row's data is stored, not its label: a row shown as "EPSG:1234" by verticalSystemRow
    // gives back "1234", so a code missing from the list survives a load and a save.
    extent->verticalExtent_epsgCode = systems.currentIndex() < 0 ? QString() : systems.currentData().toString();
}

void updateAggregateInformation(frm_MD_Metadata &editor, MD_DataIdentification &detail)
{
    const GlobalsPtr &globals = editor.context().globals();
    detail.associationType = picked(editor, QStringLiteral("cmb_AssociationType"), globals->associationTypeCode);
    detail.initiativeType = picked(editor, QStringLiteral("cmb_InitiativeType"), globals->initiativeTypeCode);
    detail.aggregateDataSetIdentifier = text(editor, QStringLiteral("txt_AggregateDataSetIdentifier"));
}

void updateMaintenance(frm_MD_Metadata &editor, MD_Identification &identification)
{
    const MaintenanceInformationPtr maintenance = firstOf(*identification.resourceMaintenance);
    maintenance->maintenanceAndUpdateFrequency = picked(editor,
        QStringLiteral("cb_Id_RM_MaintenanceAndUpdateFrequency"), editor.context().globals()->maintenanceFrequencyCode);
    takeMemo(editor, QStringLiteral("txt_id_MaintenanceNote"), *maintenance->maintenanceNote);
    maintenance->dateOfNextUpdate
        = fields::dateOf(datePicker(editor, QStringLiteral("dpick_ID_Maintenance_dateOfNextUpdate")));
}

void updateConstraints(frm_MD_Metadata &editor, MD_Identification &identification)
{
    const GlobalsPtr &globals = editor.context().globals();
    const ConstraintsPtr constraint = firstOf(*identification.resourceConstraints);
    takeMemo(editor, QStringLiteral("txt_Id_RC_Uselimitation"), *constraint->useLimitation);
    // The kind shown is the kind stored, built afresh from that kind's controls alone.
    if (need<QRadioButton>(editor, QStringLiteral("optButConstraintType(0)")).isChecked()) {
        // The old kind must be taken before the next call puts a new one in its place; this
        // pointer keeps it alive meanwhile. It is null when the stored kind was security or when
        // there was none, and then the new kind starts with its own lists.
        const auto held = std::dynamic_pointer_cast<MD_LegalConstraints>(constraint->subClasse());
        constraint->setsubClasseAsLegalConstraints();
        const auto legal = std::static_pointer_cast<MD_LegalConstraints>(constraint->subClasse());
        // The codes held go on in the order held; the lists add and drop only what the user ticked.
        if (held) {
            legal->accessConstraints = held->accessConstraints;
            legal->useConstraints = held->useConstraints;
        }
        // The list has to hold the old codes before it is read, since the ticks are applied to
        // what is already there.
        readCheckList(
            editor, QStringLiteral("lst_ID_AccessConstraints"), globals->restrictionCode, legal->accessConstraints);
        readCheckList(editor, QStringLiteral("lst_ID_UseConstraints"), globals->restrictionCode, legal->useConstraints);
        // The text comes from legalC_temp because the load put the stored text there and the
        // language button edits it there. Afterwards the stored kind and the held one point to the
        // same text.
        const VersioIdiomaticaPtr &other = constraint->legalC_temp->otherConstraints;
        takeMemo(editor, QStringLiteral("txt_id_RC_OtherConstraints"), *other);
        legal->otherConstraints = other;
    } else {
        // Nothing is carried over from the previous subclass here: the classification comes from
        // the combo, and the rest from securityC_temp once the boxes have been read into it.
        constraint->setsubClasseAsSecurityConstraints();
        const auto security = std::static_pointer_cast<MD_SecurityConstraints>(constraint->subClasse());
        security->classification
            = picked(editor, QStringLiteral("cb_Id_RC_Classification"), globals->classificationCode);
        const std::shared_ptr<MD_SecurityConstraints> &held = constraint->securityC_temp;
        takeMemo(editor, QStringLiteral("txt_Id_RC_UserNote"), *held->userNote);
        security->userNote = held->userNote;
        // The boxes go into the held copy first and from there into the stored kind, so the two
        // agree after the update.
        held->classificationSystem = text(editor, QStringLiteral("txt_Id_Constraints(0)"));
        held->handlingDescription = text(editor, QStringLiteral("txt_Id_Constraints(1)"));
        security->classificationSystem = held->classificationSystem;
        security->handlingDescription = held->handlingDescription;
    }
}

void updateGraphicOverview(frm_MD_Metadata &editor, MD_Identification &identification)
{
    const BrowseGraphicPtr graphic = firstOf(*identification.graphicOverview);
    graphic->FileName = text(editor, QStringLiteral("txt_Id_File"));
    graphic->fileType = text(editor, QStringLiteral("txt_Id_FileType"));
    takeMemo(editor, QStringLiteral("txt_Id_Description"), *graphic->fileDescription);
}

} // namespace

MD_Identification &Funcions_Identification::firstIdentification(frm_MD_Metadata &editor)
{
    MD_IdentificationCollection &identifications = *editor.context().dataset->identificationInfo;
    // Asking for the identification can change the record: one without any gets a blank one, even
    // if the tab is merely loaded. The returned reference is valid while the collection keeps that
    // item.
    if (identifications.Count() == 0)
        identifications.Add(std::make_shared<MD_Identification>());
    return *identifications.Item(1);
}

void Loader::LoadVerticalExtentCombo(frm_MD_Metadata &editor)
{
    trapErrors("Loader.LoadVerticalExtentCombo()", [&] {
        auto &combo = need<QComboBox>(editor, QStringLiteral("cb_extent_VSR"));
        // Clearing first keeps a second load from doubling the rows, and also drops rows that
        // verticalSystemRow added for an earlier record.
        combo.clear();
        combo.addItem(QStringLiteral("  "), QString());
        const std::shared_ptr<MD_VerticalReferenceSystemC> systems = objecteArrel().getVerticalReferenceSystems();
        for (const auto &system : systems->items())
            combo.addItem(system->getDescription(), system->epsgCode);
        // Qt selects the first row added to an empty combo, so the selection is taken away again.
        // updateExtent reads this state and the blank row alike, as no system.
        combo.setCurrentIndex(-1);
    });
}

int Funcions_Identification::verticalSystemRow(QComboBox &combo, const QString &epsgCode)
{
    // Row 0 is the blank row and is skipped. With two listed systems in rows 1 and 2, an unlisted
    // code is appended as row 3 and 3 is returned; a second call with that code finds row 3 and
    // adds nothing.
    for (int row = 1; row < combo.count(); ++row) {
        if (combo.itemData(row).toString() == epsgCode)
            return row;
    }
    combo.addItem(QStringLiteral("EPSG:") + epsgCode, epsgCode);
    return combo.count() - 1;
}

void Funcions_Identification::activaTipusRestriccio(int index, frm_MD_Metadata &editor)
{
    // Index 0 means legal and any other value means security. The choice matters beyond what is
    // visible: updateConstraints reads the first radio button to decide which kind it stores.
    const bool legal = index == 0;
    need<QRadioButton>(editor, QStringLiteral("optButConstraintType(0)")).setChecked(legal);
    need<QRadioButton>(editor, QStringLiteral("optButConstraintType(1)")).setChecked(!legal);
    need<QGroupBox>(editor, QStringLiteral("frameLegalConstraints")).setVisible(legal);
    need<QGroupBox>(editor, QStringLiteral("frameSecurityConstraints")).setVisible(!legal);
}

void Funcions_Identification::followDataLanguages(frm_MD_Metadata &editor)
{
    trapErrors("frm_MD_Metadata.followDataLanguages()", [&] {
        auto &list = need<fields::CheckList>(editor, QStringLiteral("lst_Id_Language"));
        // A list without rows has no ticks to carry over; filling it is left to loadLanguages.
        if (list.rowCount() == 0)
            return;
        const CodeListPtr &languages = editor.context().globals()->languageDataCode;
        isoCodeList ticked;
        for (const qint64 key : Inicialitzadors::tickedKeys(list)) {
            // The ticks are taken from the control and not from the record, so choices not yet
            // saved survive the refill. They are gathered before it, as the refill sets the ticks
            // anew; a key that the code list no longer knows is dropped.
            if (const CodeElementPtr language = languages->getbyId(key))
                ticked.Add(language);
        }
        Inicialitzadors::InicialitzaCheckedList(list, *languages, &ticked, false, metasetLanguage(editor));
    });
}

void Funcions_Identification::refreshKeywordCounts(frm_MD_Metadata &editor, const QString &unknownTypeLiteral)
{
    const MD_Keywords &keywords = *firstIdentification(editor).descriptiveKeywords;
    // The position in this table is the number in the box's name: "discipline" is txt_key(0) and
    // "theme" is txt_key(4), so reordering the rows would put counts in the wrong boxes. The rows
    // refer to the record's own collections and are used within this call only.
    const struct {
        const char *name;
        const KeywordCollectionPtr &collection;
    } kBoxes[] = {{"discipline", keywords.keyword_discipline}, {"place", keywords.keyword_place},
        {"stratum", keywords.keyword_stratum}, {"temporal", keywords.keyword_temporal},
        {"theme", keywords.keyword_theme}};
    const QString label = textosIdioma().Item(QStringLiteral("textKeywords"));
    for (const CodeElementPtr &type : editor.context().globals()->keywordTypeCode->items()) {
        bool known = false;
        for (int box = 0; box < int(std::size(kBoxes)); ++box) {
            if (type->name != QLatin1String(kBoxes[box].name))
                continue;
            // With three place keywords and the label "keywords", txt_key(1) shows "3 keywords".
            setText(editor, QStringLiteral("txt_key(%1)").arg(box),
                QStringLiteral("%1 %2").arg(kBoxes[box].collection->Count()).arg(label));
            known = true;
            break;
        }
        // A type in the code list that has no box is logged and the loop goes on, so the remaining
        // counts are still shown.
        if (!known)
            logErrors().append(unknownTypeLine(unknownTypeLiteral, type->name), QString(), QStringLiteral("0"),
                QString(), mostrarErrors());
    }
}

void Loader::LoadIdentification(frm_MD_Metadata &editor)
{
    trapErrors("Loader.LoadIdentification()", [&] {
        // Must come before loadExtent, which selects a row of this combo; run later, it would
        // clear that selection. An exception in one step leaves the lambda, so the steps after it
        // do not run.
        LoadVerticalExtentCombo(editor);
        const MD_Identification &identification = Funcions_Identification::firstIdentification(editor);
        const MD_DataIdentification &detail = *identification.dataid;
        loadMainFields(editor, identification);
        loadScale(editor, detail);
        loadLanguages(editor, detail);
        loadExtent(editor, detail);
        loadAggregateInformation(editor, detail);
        loadMaintenance(editor, identification);
        loadConstraints(editor, identification);
        loadGraphicOverview(editor, identification);
        Funcions_Identification::refreshKeywordCounts(editor, QStringLiteral("Loader: Tipus Keyword Desconegut: >"));
    });
}

void Funcions_Identification::IdUpdate(frm_MD_Metadata &editor)
{
    trapErrors("Funcions_Identification.IdUpdate()", [&] {
        // The steps write straight into the record, so if one throws, the values of the earlier
        // steps are already stored and the later parts keep their old ones. Keywords are not read
        // here, since the tab shows only their counts.
        MD_Identification &identification = firstIdentification(editor);
        MD_DataIdentification &detail = *identification.dataid;
        updateTexts(editor, identification);
        updateStatusAndRole(editor, identification);
        readCheckList(editor, QStringLiteral("checkList_Id_SpatialRepresentation"),
            editor.context().globals()->spatialRepresentationTypeCode, detail.spatialRepresentationType);
        updateScale(editor, detail);
        updateLanguagesAndTopics(editor, detail);
        updateExtent(editor, detail);
        updateAggregateInformation(editor, detail);
        updateMaintenance(editor, identification);
        updateConstraints(editor, identification);
        updateGraphicOverview(editor, identification);
    });
}

} // namespace kelmo
