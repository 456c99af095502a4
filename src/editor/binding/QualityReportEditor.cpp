/*
 * Runs the report detail of the quality tab, from highlighting a report type through Edit to Save
 * or Cancel. Highlighting a type takes a working copy of its stored report, or starts a new report
 * of that type. Edit changes only which controls are enabled; Save writes the boxes into the copy,
 * validates it and then hands its contents to the section, while Cancel takes a new copy.
 * m_workingCopy is null while no type is highlighted, and m_editing tells which of the two looks
 * is on.
 */
#include "QualityReportEditor.h"

#include "EditorView.h"
#include "QualityTab.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/TypedText.h"
#include "core/isoCodeList.h"
#include "editor/fields/CheckList.h"
#include "editor/frm_MD_Metadata.h"
#include "model/quality/dq_dataquality.h"
#include "platform/Dialogs.h"
#include "platform/widgets/PlainTextKept.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace kelmo::binding {

namespace {

const QString kReportTypes = QStringLiteral("checkedList_DQ_ReportTypes");
// The common first part of four box names; the boxes themselves carry an index, from (0) to (3).
const QString kQuantitative = QStringLiteral("txt_Qualitat_Resultat_Qualitatiu");
// The arrays `shown` and `fields` further down must keep this length and one common order: 0 value
// type, 1 unit, 2 error statistic, 3 values.
constexpr int kQuantitativeBoxes = 4;

// The controls of the detail that the edit look enables, beside the specification button.
const char *const kDetailControls[] = {"txt_DQ_NameOfMeasure", "txt_DQ_MeasureDescription",
    "txt_DQ_EvaluationMethodDescription", "checkBox_DQ_Pass", "txt_DQ_Explanation", "b_DQ_GravarReport", "frameResVal",
    "frame_DQ_QuantitativeResult", "lbl_Qualitat(3)", "lbl_Qualitat(4)", "lbl_Qualitat(5)", "lbl_Qualitat(6)",
    "lbl_Qualitat(7)", "lbl_Qualitat(8)", "lbl_Qualitat(9)", "lbl_Qualitat(10)", "lbl_Qualitat(11)",
    "txt_Qualitat_Resultat_Qualitatiu(0)", "txt_Qualitat_Resultat_Qualitatiu(1)", "txt_Qualitat_Resultat_Qualitatiu(2)",
    "txt_Qualitat_Resultat_Qualitatiu(3)", "bLang_DQ_DQ_EvaluationMethodDescription", "bLang_DQ_MeasureDescription",
    "bLang_DQ_NameOfMeasure", "bLang_DQ_Explanation"};

// The lineage's fields and commands, which the edit look disables so that no lineage command runs
// while a report is edited. Dropping a step follows the step list: it is off with the list.
const char *const kLineageControls[] = {"frame_DQ_Lineage", "lbl_Qualitat(1)", "lst_DQ_ProcessSteps",
    "lbl_Qualitat(12)", "txt_Quality_SourceCitation", "cmd_Quality_SourceCitation_Eliminar"};

// The tabs that the edit look disables: all but the quality tab itself and the series sheets.
constexpr int kLockedTabs[] = {0, 1, 3, 4, 5, 6};

void setEnabled(const frm_MD_Metadata &editor, const char *name, bool enabled)
{
    // No control type is asked for, because the tables above mix boxes, labels, frames and
    // buttons.
    need(editor, QString::fromLatin1(name)).setEnabled(enabled);
}

} // namespace

// The editor's controls must exist before this runs, as they are looked up at once. The editor is
// the QObject parent, which ties the lifetime to the window and lets of() find this object.
QualityReportEditor::QualityReportEditor(frm_MD_Metadata &editor)
    : QObject(&editor)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("qualityReportEditor"));
    auto &types = need<fields::CheckList>(editor, kReportTypes);
    connect(&types, &fields::CheckList::rowHighlighted, this,
        trapped("frm_MD_Metadata.checkedList_DQ_ReportTypes_Click()", [this] { checkedList_DQ_ReportTypes_Click(); }));
    // This signal brings a row and a check state that the handler needs, so the trap is set inside
    // the lambda; the other handlers take no arguments.
    connect(&types, &fields::CheckList::checkChanged, this, [this](int row, bool checked) {
        trapErrors("frm_MD_Metadata.checkedList_DQ_ReportTypes_ItemCheck()",
            [&] { checkedList_DQ_ReportTypes_ItemCheck(row, checked); });
    });
    connect(&need<QPushButton>(editor, QStringLiteral("b_DQ_EditReport")), &QPushButton::clicked, this,
        trapped("frm_MD_Metadata.b_DQ_EditReport_Click()", [this] { b_DQ_EditReport_Click(); }));
    connect(&need<QPushButton>(editor, QStringLiteral("b_DQ_GravarReport")), &QPushButton::clicked, this,
        trapped("frm_MD_Metadata.b_DQ_GravarReport_Click()", [this] { b_DQ_GravarReport_Click(); }));
}

QualityReportEditor &QualityReportEditor::of(const frm_MD_Metadata &editor)
{
    // The search goes by type among the direct children, with an empty name that matches any. The
    // report editor must have been constructed on this window before.
    auto *found = editor.findChild<QualityReportEditor *>(QString(), Qt::FindDirectChildrenOnly);
    if (!found)
        throw platform::RuntimeError(MissingControl, QStringLiteral("QualityReportEditor"),
            QStringLiteral("The editor window has no quality-report editor"));
    return *found;
}

DQ_ConformanceResult &QualityReportEditor::firstConformanceResult()
{
    if (!m_workingCopy)
        throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("QualityReportEditor"),
            QStringLiteral("No report type is selected"));
    // Results are numbered from 1. A report without any gets one here, in the working copy, so
    // that Item(1) below exists and callers can write into it.
    if (m_workingCopy->result->Count() == 0) {
        auto result = std::make_shared<DQ_Result>();
        result->Inicialitzar(m_workingCopy->globals);
        m_workingCopy->result->Add(result);
    }
    return *m_workingCopy->result->Item(1)->confResult;
}

void QualityReportEditor::checkedList_DQ_ReportTypes_Click()
{
    const dq_dataquality &section = qualitySection(m_editor);
    // Dropped before anything else, so that with no type highlighted there is no copy left, and
    // Save and firstConformanceResult refuse to work.
    m_workingCopy.reset();
    const auto &types = need<fields::CheckList>(m_editor, kReportTypes);
    const int row = types.highlighted();
    auto &frame = need<QGroupBox>(m_editor, QStringLiteral("frame_DQ_ReportDetall"));
    // With no type highlighted the detail shows no report and Edit has none to open.
    need<QPushButton>(m_editor, QStringLiteral("b_DQ_EditReport")).setEnabled(row >= 0 || m_editing);
    if (row < 0) {
        frame.setTitle(uiText("frame_DQ_ReportDetall"));
        refrescaReportDetall(nullptr);
        return;
    }
    // Has to come before the detail is refreshed, because the type to look up is read from the
    // copy.
    takeWorkingCopy(section, row);
    frame.setTitle(uiText("frame_DQ_ReportDetall_A") + types.rowText(row) + QLatin1Char('.'));
    // The detail shows the stored report and not the copy. For a type without a stored report this
    // passes null, which empties the boxes.
    refrescaReportDetall(section.Report->getReportElement(*m_workingCopy->tipusReport));
    const GlobalsPtr &globals = m_editor.context().globals();
    // The row's text is matched as a name in the metaset language. If no type has that name, the
    // help box keeps its text.
    if (const CodeElementPtr type = globals->tipusReportCode->getByName(types.rowText(row), *globals->idiomaDelMetaset))
        need<QPlainTextEdit>(m_editor, QStringLiteral("txtMicroHelp"))
            .setPlainText(type->getDefinition(*globals->idiomaDelMetaset));
}

void QualityReportEditor::checkedList_DQ_ReportTypes_ItemCheck(int row, bool checked)
{
    // Ticking a type needs no question; only taking the tick away puts a report at stake.
    if (checked)
        return;
    // The report itself goes when the tab is written back; until then a No can keep it.
    auto &types = need<fields::CheckList>(m_editor, kReportTypes);
    const auto answer = platform::dialogs().message(
        questionAbout(uiText("MB022") + QStringLiteral("\r\n") + uiText("MB023"), types.rowText(row)),
        platform::MessageIcon::Question, platform::MessageButtons::YesNo, platform::MessageAnswer::No);
    // Any answer but Yes sets the tick again. If that is reported as a change, the handler returns
    // at its first test and does not ask twice.
    if (answer != platform::MessageAnswer::Yes)
        types.setRowSelected(row, true);
}

void QualityReportEditor::b_DQ_EditReport_Click()
{
    const int row = need<fields::CheckList>(m_editor, kReportTypes).highlighted();
    if (row < 0)
        return;
    // The copy taken when the row was highlighted is the one that gets edited, so starting an edit
    // changes only the look.
    if (!m_editing) {
        estatControlsFrameDetall(true);
        return;
    }
    // Cancel: what was typed is dropped, and the detail shows again what the section holds.
    estatControlsFrameDetall(false);
    const dq_dataquality &section = qualitySection(m_editor);
    // Emptying the boxes would not be enough: the specification dialog works on the copy itself,
    // so a cancelled edit needs a new copy.
    takeWorkingCopy(section, row);
    refrescaReportDetall(section.Report->getReportElement(*m_workingCopy->tipusReport));
}

void QualityReportEditor::b_DQ_GravarReport_Click()
{
    auto &types = need<fields::CheckList>(m_editor, kReportTypes);
    const int row = types.highlighted();
    // Both are needed: the copy holds what is saved, and the row tells which report of the section
    // receives it.
    if (!m_workingCopy || row < 0)
        throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("QualityReportEditor"),
            QStringLiteral("No report type is selected"));
    // Must precede the validation, which examines the copy and not the boxes.
    writeDetailIntoWorkingCopy();
    // The rules speak for themselves as pop-ups: a report is no field of the navigation tree.
    if (!m_workingCopy->Validar(true, QString())) {
        // The edit look stays on and the section has received nothing, so the user can correct the
        // boxes and save again.
        platform::dialogs().popup(uiText("MB025"), 2, 1, false);
        return;
    }
    dq_dataquality &section = qualitySection(m_editor);
    putWorkingCopyBack(section, row);
    estatControlsFrameDetall(false);
    // The tick must be set, because a report whose type is unticked goes when the tab is written
    // back.
    types.setRowSelected(row, true);
    // putWorkingCopyBack leaves no copy behind, and the row is still highlighted. Without a new
    // one the next Edit would have nothing to save into.
    takeWorkingCopy(section, row);
    platform::dialogs().popup(uiText("MB024"), 2, 2, false);
}

void QualityReportEditor::DQ_forceClick()
{
    // Repeats the highlight handler without a click by the user, for whichever row is highlighted.
    // With no rows in the list the detail stays as it is.
    if (need<fields::CheckList>(m_editor, kReportTypes).rowCount() > 0)
        checkedList_DQ_ReportTypes_Click();
}

void QualityReportEditor::estatControlsFrameDetall(bool enabled)
{
    // Detail and lineage are set opposite to each other, so that just one of them can be worked on
    // at a time.
    setDetailEnabled(enabled);
    setLineageEnabled(!enabled);
    auto &tabs = need<QTabWidget>(m_editor, QStringLiteral("tabMD"));
    for (int tab : kLockedTabs)
        tabs.setTabEnabled(tab, !enabled);
    // The button passed is the one that reads Cancel during an edit; null tells the window that
    // the edit is over.
    m_editor.setPanelEdit(enabled ? &need<QPushButton>(m_editor, QStringLiteral("b_DQ_EditReport")) : nullptr);
    // The Edit button's handler reads this flag to tell a start from a cancel.
    m_editing = enabled;
}

void QualityReportEditor::showViewLook()
{
    // Sets the same control states as the end of an edit, but leaves the tabs and the window's
    // panel edit alone, which estatControlsFrameDetall(false) also resets.
    setDetailEnabled(false);
    setLineageEnabled(true);
    m_editing = false;
}

void QualityReportEditor::refrescaReportDetall(const ElementPtr &report)
{
    auto &nameOfMeasure = need<QLineEdit>(m_editor, QStringLiteral("txt_DQ_NameOfMeasure"));
    auto &measureDescription = need<QPlainTextEdit>(m_editor, QStringLiteral("txt_DQ_MeasureDescription"));
    auto &evaluationMethod = need<QPlainTextEdit>(m_editor, QStringLiteral("txt_DQ_EvaluationMethodDescription"));
    auto &specification = need<QLineEdit>(m_editor, QStringLiteral("txt_DQ_Especification"));
    auto &explanation = need<QPlainTextEdit>(m_editor, QStringLiteral("txt_DQ_Explanation"));
    auto &pass = need<QCheckBox>(m_editor, QStringLiteral("checkBox_DQ_Pass"));
    const QList<QLineEdit *> quantitative = needArray<QLineEdit>(m_editor, kQuantitative, kQuantitativeBoxes);
    // All boxes are emptied first. A null report, or one without a result, then leaves nothing of
    // the report shown before.
    nameOfMeasure.clear();
    measureDescription.clear();
    evaluationMethod.clear();
    specification.clear();
    pass.setChecked(false);
    explanation.clear();
    for (QLineEdit *box : quantitative)
        box->clear();
    if (!report)
        return;
    nameOfMeasure.setText(report->nameOfMeasure->getTXT());
    platform::givePlainText(measureDescription, report->measureDescription->getTXT());
    platform::givePlainText(evaluationMethod, report->evaluationMethodDescription->getTXT());
    // Without this test Item(1) would be asked of an empty collection.
    if (report->result->Count() > 0) {
        const DQ_ConformanceResult &conformance = *report->result->Item(1)->confResult;
        showCitation(m_editor, QStringLiteral("txt_DQ_Especification"), *conformance.specification);
        platform::givePlainText(explanation, conformance.explanation->getTXT());
        // The pass value is a number: 1 shows a tick, while 0 or -1 shows none. Saving writes back
        // just 1 or 0.
        pass.setChecked(conformance.pass > 0);
    }
    // Shown also without a conformance result, so that editing and saving such a report keeps them.
    const DQ_QuantitativeResult &values = *report->resultQuantitative;
    const QString shown[] = {values.valueType, values.valueUnit, values.errorStatistic, values.values};
    for (int box = 0; box < kQuantitativeBoxes; ++box)
        quantitative[box]->setText(shown[box]);
}

void QualityReportEditor::takeWorkingCopy(const dq_dataquality &section, int row)
{
    const GlobalsPtr &globals = m_editor.context().globals();
    // Rows count from 0 and the code list from 1, so row 0 is Item(1). This holds only as long as
    // the rows stand in the order of the code list.
    const CodeElementPtr type = globals->tipusReportCode->Item(row + 1);
    if (const ElementPtr stored = section.Report->getReportElement(*type)) {
        // A clone is taken so that the edit has its own report and the stored one waits for Save.
        m_workingCopy = stored->Clone();
        return;
    }
    m_workingCopy = std::make_shared<DQ_Element>();
    m_workingCopy->Inicialitzar(globals);
    // The type goes with the copy from the start, as the model's rules ask every report to have one.
    m_workingCopy->tipusReport = type;
}

void QualityReportEditor::writeDetailIntoWorkingCopy()
{
    DQ_Element &copy = *m_workingCopy;
    copy.setnameOfMeasure(need<QLineEdit>(m_editor, QStringLiteral("txt_DQ_NameOfMeasure")).text());
    copy.setmeasureDescription(
        platform::plainTextKeeping(need<QPlainTextEdit>(m_editor, QStringLiteral("txt_DQ_MeasureDescription")),
            copy.measureDescription->getTXT()));
    copy.setevaluationMethodDescription(
        platform::plainTextKeeping(need<QPlainTextEdit>(m_editor, QStringLiteral("txt_DQ_EvaluationMethodDescription")),
            copy.evaluationMethodDescription->getTXT()));
    const QList<QLineEdit *> boxes = needArray<QLineEdit>(m_editor, kQuantitative, kQuantitativeBoxes);
    DQ_QuantitativeResult &values = *copy.resultQuantitative;
    // Pointers let the loop write by index, in the order in which the boxes were filled: box 2
    // goes into errorStatistic.
    QString *fields[] = {&values.valueType, &values.valueUnit, &values.errorStatistic, &values.values};
    for (int box = 0; box < kQuantitativeBoxes; ++box) {
        // When typedText gives no value, the copy keeps the one it had for that box.
        if (const std::optional<QString> typed = typedText(boxes[box]->text()))
            *fields[box] = *typed;
    }
    // Adds a conformance result if the copy has none, so that a report has at least one when it is
    // saved.
    DQ_ConformanceResult &conformance = firstConformanceResult();
    conformance.explanation->Inicialitzar(copy.globals);
    conformance.setexplanation(platform::plainTextKeeping(
        need<QPlainTextEdit>(m_editor, QStringLiteral("txt_DQ_Explanation")), conformance.explanation->getTXT()));
    conformance.pass = need<QCheckBox>(m_editor, QStringLiteral("checkBox_DQ_Pass")).isChecked() ? 1 : 0;
}

void QualityReportEditor::putWorkingCopyBack(dq_dataquality &section, int row)
{
    const CodeElementPtr type = m_editor.context().globals()->tipusReportCode->Item(row + 1);
    ElementPtr report = section.Report->getReportElement(*type);
    // Noted now, because `report` is set just below and could no longer tell a new report from a
    // stored one.
    const bool added = !report;
    if (added) {
        report = std::make_shared<DQ_Element>();
        report->tipusReport = type;
    }
    // The section takes the working copy's objects; the editor goes on with a fresh copy of them.
    report->evaluationMethodDescription = m_workingCopy->evaluationMethodDescription;
    report->measureDescription = m_workingCopy->measureDescription;
    report->nameOfMeasure = m_workingCopy->nameOfMeasure;
    report->result = m_workingCopy->result;
    // The four values are copied one by one into the object that the report already has, unlike
    // the members above, which are replaced by the copy's own.
    const DQ_QuantitativeResult &typed = *m_workingCopy->resultQuantitative;
    DQ_QuantitativeResult &stored = *report->resultQuantitative;
    stored.valueType = typed.valueType;
    stored.valueUnit = typed.valueUnit;
    stored.errorStatistic = typed.errorStatistic;
    stored.values = typed.values;
    // A new report joins the section only after it has been filled; a stored one is already there
    // and must not be added a second time.
    if (added)
        section.Report->Add(report);
    // Once let go, the copy cannot carry later typing straight into the objects that the section
    // now holds.
    m_workingCopy.reset();
}

void QualityReportEditor::setDetailEnabled(bool enabled)
{
    for (const char *name : kDetailControls)
        setEnabled(m_editor, name, enabled);
    // Kept out of the table, since it also depends on the citation dialog being set; without one
    // the button stays disabled during an edit.
    setEnabled(m_editor, "b_DQ_Specification", enabled && bool(qualityDialogs().citation));
    // The type list is locked during an edit, because highlighting another type would replace the
    // working copy and lose what was typed.
    need(m_editor, kReportTypes).setEnabled(!enabled);
    // One button serves as both Edit and Cancel, and its text tells which. That is why the
    // highlight handler keeps it enabled while an edit is on.
    need<QPushButton>(m_editor, QStringLiteral("b_DQ_EditReport"))
        .setText(uiText(enabled ? "frm_ExportacioXML.bCancel" : "frm_Manteniment_Thesaurus.cmd_Editar"));
}

void QualityReportEditor::setLineageEnabled(bool enabled)
{
    for (const char *name : kLineageControls)
        setEnabled(m_editor, name, enabled);
    // These two commands open dialogs, so each is enabled only if its dialog is set, whatever the
    // look.
    setEnabled(m_editor, "cmd_Quality_SourceCitation", enabled && bool(qualityDialogs().citation));
    setEnabled(m_editor, "b_DQ_AddProcessStep", enabled && bool(qualityDialogs().processStep));
}

void DQ_forceClick(const frm_MD_Metadata &editor)
{
    // Raises an error if the window has no report editor yet.
    QualityReportEditor::of(editor).DQ_forceClick();
}

} // namespace kelmo::binding
