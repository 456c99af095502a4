#include "Commands.h"
#include "EditorView.h"
#include "QualityReportEditor.h"
#include "Sheets.h"
#include "core/ErrorTrap.h"
#include "dialogs/frm_MultiIdioma.h"
#include "editor/frm_MD_Metadata.h"
#include "model/content/MD_ContentInformationC.h"
#include "model/quality/DQ_DataQualityCollection.h"
#include "model/record/MD_IdentificationCollection.h"
#include "model/record/md_metadata.h"
#include "platform/RuntimeError.h"

#include <QAbstractButton>
#include <functional>

namespace kelmo {

using binding::need;

namespace {

// The first item of an owner's collection, appended when the collection has none; the
// collection hands it the globals object, and it stays in the record.
template<class Collection> auto firstMade(Collection &collection)
{
    using Item = typename std::remove_reference_t<decltype(*collection.Item(1))>;
    if (collection.Count() == 0)
        collection.Add(std::make_shared<Item>());
    return collection.Item(1);
}

md_metadata &record(frm_MD_Metadata &editor)
{
    return *editor.context().dataset;
}

// The identification the tab shows; its loader makes it, so a record without one is a fault.
MD_Identification &identification(frm_MD_Metadata &editor)
{
    return *record(editor).identificationInfo->Item(1);
}

MD_Constraints &constraint(frm_MD_Metadata &editor)
{
    return *firstMade(*identification(editor).resourceConstraints);
}

dq_dataquality &qualitySection(frm_MD_Metadata &editor)
{
    return *firstMade(*record(editor).dataQualityInfo);
}

DQ_Element &reportCopy(frm_MD_Metadata &editor)
{
    const ElementPtr &copy = binding::QualityReportEditor::of(editor).workingCopy();
    if (!copy)
        throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("frm_MD_Metadata"),
            QStringLiteral("No quality report is being edited"));
    return *copy;
}

MD_StandardOrderProcess &orderProcess(frm_MD_Metadata &editor)
{
    return *record(editor).distributionInfo->distributor->Item(1)->distributionOrderProcess->Item(1);
}

VersioIdiomaticaPtr coverageAttributes(frm_MD_Metadata &editor)
{
    const CoverageDescriptionPtr &coverage = record(editor).contentInfo->Item(1)->coverageDesc_temp;
    if (!coverage)
        throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("frm_MD_Metadata"),
            QStringLiteral("The content tab holds no coverage description"));
    return coverage->attributeDescription;
}

// One button beside a multilingual box: the value it edits, reached from the record or a working
// copy of the editor and made where the owner may be missing. A null value does nothing.
struct LanguageField {
    const char *button;
    const char *box;
    const char *where;
    std::function<VersioIdiomaticaPtr(frm_MD_Metadata &)> value;
};

const LanguageField kFields[] = {
    {"bLang_Id_Abstract", "txt_Id_Abstract", "frm_MD_Metadata.bLang_Id_Abstract_Click()",
        [](frm_MD_Metadata &e) { return identification(e).Abstract; }},
    {"bLang_Id_Purpose", "txt_Id_purpose", "frm_MD_Metadata.bLang_Id_Purpose_Click()",
        [](frm_MD_Metadata &e) { return identification(e).purpose; }},
    {"bLang_id_RC_Uselimitation", "txt_Id_RC_Uselimitation", "frm_MD_Metadata.bLang_id_RC_UseLimitation_Click()",
        [](frm_MD_Metadata &e) { return constraint(e).useLimitation; }},
    // The legal and the security text are the candidates of their kinds: the tab's update keeps
    // the one of the kind chosen.
    {"bLang_id_RC_OtherConstraints", "txt_id_RC_OtherConstraints",
        "frm_MD_Metadata.bLang_Id_RC_OtherConstraints_Click()",
        [](frm_MD_Metadata &e) { return constraint(e).legalC_temp->otherConstraints; }},
    {"bLang_Id_RC_UserNote", "txt_Id_RC_UserNote", "frm_MD_Metadata.bLang_Id_RC_UserNote_Click()",
        [](frm_MD_Metadata &e) { return constraint(e).securityC_temp->userNote; }},
    {"bLang_id_MaintenanceNote", "txt_id_MaintenanceNote", "frm_MD_Metadata.bLang_id_MaintenanceNote_Click()",
        [](frm_MD_Metadata &e) { return firstMade(*identification(e).resourceMaintenance)->maintenanceNote; }},
    {"bLang_Id_Description", "txt_Id_Description", "frm_MD_Metadata.bLang_id_Description_Click()",
        [](frm_MD_Metadata &e) { return firstMade(*identification(e).graphicOverview)->fileDescription; }},
    {"bLang_ID_ExtentDescription", "txt_ID_ExtentDescription", "frm_MD_Metadata.bLang_ID_ExtentDescription_Click()",
        [](frm_MD_Metadata &e) { return firstMade(*identification(e).dataid->extent)->description; }},
    {"bLang_DQ_Lineage", "txt_DQ_Lineage", "frm_MD_Metadata.bLang_DQ_Lineage_Click()",
        [](frm_MD_Metadata &e) { return qualitySection(e).lineage->statement; }},
    {"bLang_DQ_SourceDescription", "txt_DQ_SourceDescription", "frm_MD_Metadata.bLang_DQ_SourceDescription_Click()",
        [](frm_MD_Metadata &e) { return qualitySection(e).lineage->source->description; }},
    // The report's texts are those of the report editor's working copy, which reach the section
    // with the report's valid save.
    {"bLang_DQ_NameOfMeasure", "txt_DQ_NameOfMeasure", "frm_MD_Metadata.bLang_DQ_NameOfMeasure_Click()",
        [](frm_MD_Metadata &e) { return reportCopy(e).nameOfMeasure; }},
    {"bLang_DQ_MeasureDescription", "txt_DQ_MeasureDescription", "frm_MD_Metadata.bLang_DQ_MeasureDescription_Click()",
        [](frm_MD_Metadata &e) { return reportCopy(e).measureDescription; }},
    {"bLang_DQ_DQ_EvaluationMethodDescription", "txt_DQ_EvaluationMethodDescription",
        "frm_MD_Metadata.bLang_DQ_DQ_EvaluationMethodDescription_Click()",
        [](frm_MD_Metadata &e) { return reportCopy(e).evaluationMethodDescription; }},
    {"bLang_DQ_Explanation", "txt_DQ_Explanation", "frm_MD_Metadata.bLang_DQ_Explanation_Click()",
        [](frm_MD_Metadata &e) {
            reportCopy(e);
            return binding::QualityReportEditor::of(e).firstConformanceResult().explanation;
        }},
    {"bLang_Content_AttributeDescription", "txt_Content_AttributeDescription",
        "frm_MD_Metadata.bLang_Content_AttributeDescription_Click()", coverageAttributes},
    {"bLang_D_OrderingInstructions", "txt_D_OrderingInstructions",
        "frm_MD_Metadata.bLang_D_OrderingInstructions_Click()",
        [](frm_MD_Metadata &e) { return orderProcess(e).orderingInstructions; }},
    {"bLang_D_Turnaround", "txt_D_Turnaround", "frm_MD_Metadata.bLang_D_Turnaround_Click()",
        [](frm_MD_Metadata &e) { return orderProcess(e).turnaround; }},
    // No sheet being created or edited: nothing to give versions to.
    {"bLang_Full_DescripcioFont", "txt_Full_DescripcioFont", "frm_MD_Metadata.bLang_Full_DescripcioFont_Click()",
        [](frm_MD_Metadata &e) {
            const FullPtr &sheet = SheetEditor::of(e).workingSheet();
            return sheet ? sheet->descripcio : nullptr;
        }},
};

// The owner is made before the language is looked at, so one made stays even when the versions
// cannot be edited yet. The editor opens on the box as the user left it.
void openVersions(frm_MD_Metadata &editor, const LanguageField &field)
{
    const VersioIdiomaticaPtr value = field.value(editor);
    if (!value)
        return;
    const CodeElementPtr &language = record(editor).language;
    if (!language || language->id == -1) {
        Inicialitzadors::avisaSenseIdiomaDeMetadada();
        return;
    }
    Inicialitzadors::obrirMultiIdioma(&need(editor, QString::fromLatin1(field.box)), value, true);
}

} // namespace

void Commands::connectLanguageButtons(frm_MD_Metadata &editor)
{
    for (const LanguageField &field : kFields) {
        QObject::connect(&need<QAbstractButton>(editor, QString::fromLatin1(field.button)), &QAbstractButton::clicked,
            &editor, trapped(field.where, [&editor, &field] { openVersions(editor, field); }));
    }
}

} // namespace kelmo
