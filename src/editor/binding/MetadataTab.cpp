/*
 * Moves the record's general metadata between md_metadata and the controls of tab 0.
 * refreshMetadata fills the boxes and MetUpdate reads them back, both in the metaset language and
 * through small helpers that find a control by its name. The constraints are the involved part:
 * their sub-object is either legal or security, the option pair and two frames show which, and the
 * candidates legalC_temp and securityC_temp carry the texts from a load to the next update. A load
 * must come before an update, because MetUpdate takes what the boxes show as the new state of the
 * record.
 */
#include "MetadataTab.h"

#include "Commands.h"
#include "EditorView.h"
#include "Loader.h"
#include "core/ErrorTrap.h"
#include "dialogs/CodeCombo.h"
#include "dialogs/DateField.h"
#include "editor/fields/CheckList.h"
#include "editor/fields/EditorKeyFilters.h"
#include "editor/fields/Fillers.h"
#include "editor/fields/Numbers.h"
#include "editor/frm_MD_Metadata.h"
#include "platform/widgets/PlainTextKept.h"
#include "platform/widgets/ShownFromStart.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>

namespace kelmo {

using binding::need;

namespace {

// Control names are written as plain literals in this file; need() looks them up by QString.
QString name(const char *text)
{
    return QString::fromLatin1(text);
}

// The element a combo filled from `list` shows; an unset element for the empty row, no row, or a
// text that the list does not hold.
CodeElementPtr chosenElement(
    frm_MD_Metadata &editor, const char *combo, const isoCodeList &list, const isoCodeListElement &language)
{
    // Callers put the result straight into the record, where code such as role->id reads it
    // without a null test. So a null from the lookup is replaced below by an unset element.
    if (CodeElementPtr element = Inicialitzadors::elementOfCombo(need<QComboBox>(editor, name(combo)), list, language))
        return element;
    // Made anew on each call, so that two unset fields do not share one object.
    return std::make_shared<isoCodeListElement>();
}

// Callers pass a null `selected` when the record has no value to show. The empty first row lets
// the user go back to no value, which chosenElement then reads as an unset element.
void fillCombo(frm_MD_Metadata &editor, const char *combo, const isoCodeList &list, const CodeElementPtr &selected,
    bool emptyFirstRow, const isoCodeListElement &language)
{
    Inicialitzadors::InicialitzaCombo(need<QComboBox>(editor, name(combo)), list, selected, emptyFirstRow, language);
}

// A null `selected` is passed when the record holds no legal constraints, so that there is no
// collection to take ticks from.
void fillCheckList(frm_MD_Metadata &editor, const char *list, const isoCodeList &codes, const isoCodeList *selected,
    const isoCodeListElement &language)
{
    Inicialitzadors::InicialitzaCheckedList(
        need<fields::CheckList>(editor, name(list)), codes, selected, false, language);
}

QString text(frm_MD_Metadata &editor, const char *box)
{
    return need<QLineEdit>(editor, name(box)).text();
}

// The box's text into the text, which stays as it is while the box shows it unchanged.
void takeMemo(frm_MD_Metadata &editor, const char *memo, isoVersioIdiomatica &text)
{
    binding::takeMemo(need<QPlainTextEdit>(editor, name(memo)), text);
}

void setText(frm_MD_Metadata &editor, const char *box, const QString &value)
{
    need<QLineEdit>(editor, name(box)).setText(value);
}

void setMemoText(frm_MD_Metadata &editor, const char *memo, const QString &value)
{
    platform::showText(need<QPlainTextEdit>(editor, name(memo)), value);
}

const isoCodeListElement &metadataTabMetasetLanguage(frm_MD_Metadata &editor)
{
    // The context must already have its globals here: loading and updating the tab both begin by
    // asking for this language.
    return dialogs::namingLanguage(*editor.context().globals());
}

// The maintenance is shown when it holds a note in the metaset language or a frequency; otherwise
// its boxes keep what the editor's opening gave them.
bool maintenanceShown(const MD_MaintenanceInformation &maintenance)
{
    // An id of -1 marks an unset code. An empty note with frequency id 3 is therefore shown, while
    // an empty note with id -1 is not.
    return !maintenance.maintenanceNote->getTXT().isEmpty() || maintenance.maintenanceAndUpdateFrequency->id != -1;
}

void loadConstraints(frm_MD_Metadata &editor, MD_Constraints &constraints, const isoVariablesGlobals &globals,
    const isoCodeListElement &language)
{
    // The dynamic type of the sub-object tells its kind. A null pointer fails both casts and ends
    // in the last branch, which shows empty legal constraints.
    const ConstraintSubClassPtr &kept = constraints.subClasse();
    if (auto legal = std::dynamic_pointer_cast<MD_LegalConstraints>(kept)) {
        // The controls of the hidden frame are filled too, with nothing chosen. A switch of the
        // option then finds a usable combo and no choice left over from what was shown before.
        fillCombo(editor, "cb_MD_RC_Classification", *globals.classificationCode, nullptr, true, language);
        Funcions_Identification::activaTipusRestriccioMD(0, editor);
        fillCheckList(
            editor, "lst_MD_AccessConstraints", *globals.restrictionCode, legal->accessConstraints.get(), language);
        fillCheckList(editor, "lst_MD_UseConstraints", *globals.restrictionCode, legal->useConstraints.get(), language);
        // The candidate holds the sub-object's own text, so that its other languages outlive the
        // new sub-object each update makes, and a switch to security and back.
        constraints.legalC_temp->otherConstraints = legal->otherConstraints;
        setMemoText(editor, "txt_MD_RC_OtherConstraints", legal->otherConstraints->getTXT());
    } else if (auto security = std::dynamic_pointer_cast<MD_SecurityConstraints>(kept)) {
        fillCheckList(editor, "lst_MD_AccessConstraints", *globals.restrictionCode, nullptr, language);
        fillCheckList(editor, "lst_MD_UseConstraints", *globals.restrictionCode, nullptr, language);
        Funcions_Identification::activaTipusRestriccioMD(1, editor);
        fillCombo(
            editor, "cb_MD_RC_Classification", *globals.classificationCode, security->classification, true, language);
        MD_SecurityConstraints &candidate = *constraints.securityC_temp;
        // The note is handed over as a pointer, so candidate and sub-object refer to one text
        // object with all its languages. The two strings below are copied by value.
        candidate.userNote = security->userNote;
        setMemoText(editor, "txt_MD_RC_UserNote", security->userNote->getTXT());
        candidate.classificationSystem = security->classificationSystem;
        setText(editor, "txt_MD_Constraints(0)", candidate.classificationSystem);
        candidate.handlingDescription = security->handlingDescription;
        setText(editor, "txt_MD_Constraints(1)", candidate.handlingDescription);
    } else {
        // One option has to be set even without a sub-object, because updateConstraints takes an
        // unchecked legal option to mean security.
        Funcions_Identification::activaTipusRestriccioMD(0, editor);
        fillCombo(editor, "cb_MD_RC_Classification", *globals.classificationCode, nullptr, true, language);
        fillCheckList(editor, "lst_MD_AccessConstraints", *globals.restrictionCode, nullptr, language);
        fillCheckList(editor, "lst_MD_UseConstraints", *globals.restrictionCode, nullptr, language);
    }
}

// A new sub-object of the kind the options show, made from the boxes and the candidates' texts.
void updateConstraints(frm_MD_Metadata &editor, MD_Constraints &constraints, const isoVariablesGlobals &globals,
    const isoCodeListElement &language)
{
    // This option alone decides the kind; the second button is not asked.
    if (need<QRadioButton>(editor, name("optButMDConstraintType(0)")).isChecked()) {
        // Taken before the next call puts a new sub-object in place, since the old codes could not
        // be reached through subClasse() afterwards. It is null when the record held security
        // constraints or none.
        const auto held = std::dynamic_pointer_cast<MD_LegalConstraints>(constraints.subClasse());
        constraints.setsubClasseAsLegalConstraints();
        auto legal = std::dynamic_pointer_cast<MD_LegalConstraints>(constraints.subClasse());
        // The codes held go on in the order held; the lists add and drop only what the user ticked.
        if (held) {
            legal->accessConstraints = held->accessConstraints;
            legal->useConstraints = held->useConstraints;
        }
        // Where `held` is null, as after a switch from security, the ticks are applied to the
        // collections that the new sub-object came with.
        Inicialitzadors::AssignaSeleccioDeCheckList(need<fields::CheckList>(editor, name("lst_MD_AccessConstraints")),
            *globals.restrictionCode, legal->accessConstraints);
        Inicialitzadors::AssignaSeleccioDeCheckList(need<fields::CheckList>(editor, name("lst_MD_UseConstraints")),
            *globals.restrictionCode, legal->useConstraints);
        // The typed text goes into the candidate's object and that object into the new sub-object,
        // whose own text would lack the other languages.
        takeMemo(editor, "txt_MD_RC_OtherConstraints", *constraints.legalC_temp->otherConstraints);
        legal->otherConstraints = constraints.legalC_temp->otherConstraints;
        return;
    }
    // From here on the kind is security. The classification is read anew from its combo, and the
    // texts come from the candidate and its boxes, so nothing needs to be fetched from the earlier
    // sub-object.
    constraints.setsubClasseAsSecurityConstraints();
    auto security = std::dynamic_pointer_cast<MD_SecurityConstraints>(constraints.subClasse());
    MD_SecurityConstraints &candidate = *constraints.securityC_temp;
    security->classification = chosenElement(editor, "cb_MD_RC_Classification", *globals.classificationCode, language);
    takeMemo(editor, "txt_MD_RC_UserNote", *candidate.userNote);
    security->userNote = candidate.userNote;
    // The candidate gets the typed value as well, so that it still has it after an update with the
    // legal option has replaced the security sub-object.
    candidate.classificationSystem = text(editor, "txt_MD_Constraints(0)");
    security->classificationSystem = candidate.classificationSystem;
    candidate.handlingDescription = text(editor, "txt_MD_Constraints(1)");
    security->handlingDescription = candidate.handlingDescription;
}

} // namespace

void Funcions_Identification::activaTipusRestriccioMD(int index, frm_MD_Metadata &editor)
{
    const bool legal = index == 0;
    // setChecked makes a radio button emit toggled but not clicked, and connectMetadata listens to
    // clicked, so setting the pair here does not call this method again.
    need<QRadioButton>(editor, name("optButMDConstraintType(0)")).setChecked(legal);
    need<QRadioButton>(editor, name("optButMDConstraintType(1)")).setChecked(!legal);
    // The frame of the other kind is hidden before the wanted one is shown, so this method does
    // not put both on the tab at once. Index 0 hides the security frame, index 1 the legal one.
    need<QGroupBox>(editor, name(legal ? "frameMDSecurityConstraints" : "frameMDLegalConstraints")).setVisible(false);
    need<QGroupBox>(editor, name(legal ? "frameMDLegalConstraints" : "frameMDSecurityConstraints")).setVisible(true);
}

void Loader::refreshMetadata(frm_MD_Metadata &editor)
{
    // An error raised midway leaves the earlier controls filled and the later ones as they were;
    // the fill is not undone.
    trapErrors("Loader.refreshMetadata", [&] {
        md_metadata &record = *editor.context().dataset;
        const isoVariablesGlobals &globals = *editor.context().globals();
        const isoCodeListElement &language = metadataTabMetasetLanguage(editor);

        // MetUpdate does not read this box back, nor the linkage box further down.
        setText(editor, "txt_Met_fileIdentifier", QString::number(record.fileIdentifier));
        {
            // The language combo's handler switches the metaset language: a fill is no switch.
            auto &languages = need<QComboBox>(editor, name("cb_Met_Language"));
            // The inner block ends the silence right after the fill, so that a later choice by the
            // user is heard again.
            const QSignalBlocker quiet(languages);
            Inicialitzadors::InicialitzaCombo(languages, *globals.languageCode, record.language, false, language);
        }
        // A level whose name is empty or only blanks counts as not set, and null is passed in its
        // place.
        fillCombo(editor, "combo_HierarchyLevel", *globals.scopeCode,
            record.hierarchyLevel->name.trimmed().isEmpty() ? nullptr : record.hierarchyLevel, true, language);
        // The contact's description is for display: MetUpdate takes back only the role chosen
        // below it.
        platform::showFromStart(need<QLineEdit>(editor, name("txt_Met_Contact")), record.contact->getDescription());
        // A contact without a role is offered the role of point of contact.
        const CodeElementPtr &role = record.contact->role;
        // The offer is made in the combo alone. A role with id -1 shows element 6, and the record
        // gets that role when MetUpdate next stores the row shown; a role with any other id is
        // shown as it is.
        fillCombo(
            editor, "cb_Role", *globals.rolecode, role->id == -1 ? globals.rolecode->getbyId(6) : role, true, language);
        // An unset date is not handed to the field, which then keeps the date it had.
        if (record.dateStamp.isValid())
            fields::showDate(need<dialogs::DateField>(editor, name("dpick_Met_DateStamp")), record.dateStamp);
        setText(editor, "txt_Met_MetadataStandardName", record.metadataStandardName);
        setText(editor, "txt_Met_MetadataStandardVersion", record.metadataStandardVersion);
        fillCombo(editor, "cb_Met_CharacterSet", *globals.characterSetCode, record.characterSet, true, language);
        setText(editor, "txt_InfoExtesa_Online", record.metadataExtensionInformation_OnLineResource->LINKAGE);

        MD_MaintenanceInformation &maintenance = *record.metadataMaintenance;
        if (maintenanceShown(maintenance)) {
            fillCombo(editor, "cb_MD_RM_MaintenanceAndUpdateFrequency", *globals.maintenanceFrequencyCode,
                maintenance.maintenanceAndUpdateFrequency, true, language);
            setMemoText(editor, "txt_MD_MaintenanceNote", maintenance.maintenanceNote->getTXT());
            if (maintenance.dateOfNextUpdate.isValid())
                fields::showDate(need<dialogs::DateField>(editor, name("dpick_Met_Maintenance_dateOfNextUpdate")),
                    maintenance.dateOfNextUpdate);
        } else {
            // The combo is filled in this case too, for without its rows the user could not choose
            // a first frequency.
            fillCombo(editor, "cb_MD_RM_MaintenanceAndUpdateFrequency", *globals.maintenanceFrequencyCode, nullptr,
                true, language);
        }

        MD_Constraints &constraints = *record.metadataConstraints;
        // The use limitation belongs to the constraints themselves and is shown for either kind;
        // loadConstraints then deals with the part that depends on the kind.
        setMemoText(editor, "txt_MD_RC_Uselimitation", constraints.useLimitation->getTXT());
        loadConstraints(editor, constraints, globals, language);
    });
}

void Funcions_Metadata::MetUpdate(frm_MD_Metadata &editor, bool takeLanguage)
{
    trapErrors("Funcions_Metadata.MetUpdate()", [&] {
        md_metadata &record = *editor.context().dataset;
        const isoVariablesGlobals &globals = *editor.context().globals();
        const isoCodeListElement &language = metadataTabMetasetLanguage(editor);

        // A null level counts as unset, like id -1. Going from null to the empty row is thus no
        // change, while going from id 5 to 3, or from 5 to the empty row, is one.
        const auto levelId = [](const CodeElementPtr &level) { return level ? level->id : -1; };
        const CodeElementPtr level = chosenElement(editor, "combo_HierarchyLevel", *globals.scopeCode, language);
        // Compared by id and not by pointer, because chosenElement makes a new object whenever
        // nothing is chosen. The test must also come before the assignment below, after which both
        // sides would be equal.
        const bool levelChanged = levelId(level) != levelId(record.hierarchyLevel);
        record.hierarchyLevel = level;
        // Runs after the record has its new level, since the scope is taken from the record and
        // not passed in.
        if (levelChanged)
            Funcions_DataQuality::scopeFollowsLevel(record);
        // Without takeLanguage the record keeps its language, even if the combo shows another one.
        if (takeLanguage)
            record.language = chosenElement(editor, "cb_Met_Language", *globals.languageCode, language);
        record.setdateStamp(fields::dateOf(need<dialogs::DateField>(editor, name("dpick_Met_DateStamp"))));
        // The role is set on the contact the record already has, and the rest of that contact
        // stays untouched.
        record.contact->role = chosenElement(editor, "cb_Role", *globals.rolecode, language);
        record.setmetadataStandardName(text(editor, "txt_Met_MetadataStandardName"));
        record.setmetadataStandardVersion(text(editor, "txt_Met_MetadataStandardVersion"));
        record.characterSet = chosenElement(editor, "cb_Met_CharacterSet", *globals.characterSetCode, language);

        MD_MaintenanceInformation &maintenance = *record.metadataMaintenance;
        maintenance.maintenanceAndUpdateFrequency = chosenElement(
            editor, "cb_MD_RM_MaintenanceAndUpdateFrequency", *globals.maintenanceFrequencyCode, language);
        takeMemo(editor, "txt_MD_MaintenanceNote", *maintenance.maintenanceNote);
        maintenance.dateOfNextUpdate
            = fields::dateOf(need<dialogs::DateField>(editor, name("dpick_Met_Maintenance_dateOfNextUpdate")));

        MD_Constraints &constraints = *record.metadataConstraints;
        takeMemo(editor, "txt_MD_RC_Uselimitation", *constraints.useLimitation);
        // This puts a new sub-object into the constraints, so a pointer taken from subClasse()
        // before the call no longer leads to what the record holds.
        updateConstraints(editor, constraints, globals, language);
    });
}

void Commands::connectMetadata(frm_MD_Metadata &editor)
{
    for (int index : {0, 1}) {
        auto &option = need<QRadioButton>(editor, QStringLiteral("optButMDConstraintType(%1)").arg(index));
        // The index is captured by value because the loop variable is gone when the click comes.
        // With the editor as context object the connection ends when the editor is destroyed.
        QObject::connect(&option, &QRadioButton::clicked, &editor,
            trapped("frm_MD_Metadata.optButMDConstraintType_Click()",
                [&editor, index] { Funcions_Identification::activaTipusRestriccioMD(index, editor); }));
    }
    // The number boxes of every tab take only the keys of their numbers, from the opening on.
    fields::declareEditorKeyFilters(editor);
}

} // namespace kelmo
