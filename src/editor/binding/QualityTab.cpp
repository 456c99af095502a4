/*
 * Fills the editor's quality tab from the record's first quality section and writes it back.
 * Loading makes a section when the record has none, shows the lineage texts, source citation and
 * process steps, then checks the report types the section holds and highlights one of them.
 * Writing back stores the two lineage texts and removes the reports whose type is unchecked, so
 * the check marks set at load decide what survives a save. Citations and process steps are edited
 * through dialogs kept in a replaceable table shared by all editor windows.
 */
#include "QualityTab.h"

#include "Commands.h"
#include "EditorView.h"
#include "Loader.h"
#include "QualityReportEditor.h"
#include "core/RvLog.h"
#include "core/isoCodeList.h"
#include "dialogs/frm_CI_Citation.h"
#include "dialogs/frm_LI_ProcessStep.h"
#include "editor/fields/CheckList.h"
#include "editor/fields/Fillers.h"
#include "editor/frm_MD_Metadata.h"
#include "model/citation/CI_Citation.h"
#include "model/quality/DQ_DataQualityCollection.h"
#include "model/record/md_metadata.h"
#include "platform/widgets/PlainTextKept.h"
#include "platform/widgets/ShownFromStart.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSet>
#include <QSignalBlocker>

namespace kelmo {

namespace {

const QString kReportTypes = QStringLiteral("checkedList_DQ_ReportTypes");

// The rows of the report-type list stand for the report-type list's values in order.
const isoCodeList &reportTypes(frm_MD_Metadata &editor)
{
    return *editor.context().globals()->tipusReportCode;
}

// Checks the rows of the types the section keeps a report of. Types are matched by identifier, so
// two reports of one type (an import can bring them) still check their row; the duplicate is
// logged once and the editor shows and edits the first of them.
void checkHeldTypes(fields::CheckList &types, const dq_dataquality &section)
{
    QSet<qint64> held;
    bool duplicate = false;
    for (const ElementPtr &report : section.Report->items()) {
        // A report without a type, or whose type has id -1, matches no row. Skipping it also keeps
        // two such reports from counting as duplicates.
        if (!report->tipusReport || report->tipusReport->id == -1)
            continue;
        // The lookup must come before the insert, or every type would find itself. With ids 3, 5,
        // 3 the third report finds 3 already held, and the flag then stays true.
        duplicate = duplicate || held.contains(report->tipusReport->id);
        held.insert(report->tipusReport->id);
    }
    if (duplicate)
        logErrors().append(QStringLiteral("Loader.LoadQuality()"), QStringLiteral("Loader"), QStringLiteral("0"),
            QStringLiteral("The quality section holds two reports of one type; the editor shows the first"), false);
    for (int row = 0; row < types.rowCount(); ++row) {
        // Rows are only checked here, not unchecked, so the list has to arrive freshly filled.
        if (held.contains(types.rowKey(row)))
            types.setRowSelected(row, true);
    }
}

void fillReportTypes(frm_MD_Metadata &editor, const dq_dataquality &section)
{
    auto &types = binding::need<fields::CheckList>(editor, kReportTypes);
    Inicialitzadors::InicialitzaCheckedList(
        types, reportTypes(editor), nullptr, false, *editor.context().globals()->idiomaDelMetaset);
    // The rows must exist by now, because the held types are matched against their keys.
    checkHeldTypes(types, section);
    const QList<int> checked = types.selectedRows();
    if (!checked.isEmpty()) {
        types.setHighlighted(checked.first());
        return;
    }
    {
        // The signals are held back while the row is set, so the selection runs once, through the
        // explicit call below. The block ends before that call, so that signals raised during it
        // are delivered.
        const QSignalBlocker quiet(types);
        types.setCurrentRow(types.rowCount() > 0 ? 0 : -1);
    }
    binding::DQ_forceClick(editor);
}

// Drops each report whose type's row is unchecked; a report of a type the list does not show stays.
void dropUncheckedReports(frm_MD_Metadata &editor, dq_dataquality &section)
{
    const auto &types = binding::need<fields::CheckList>(editor, kReportTypes);
    QSet<qint64> unchecked;
    for (int row = 0; row < types.rowCount(); ++row) {
        if (!types.isRowSelected(row))
            unchecked.insert(types.rowKey(row));
    }
    // Positions start at 1 and the walk goes downwards because a removal moves later reports up.
    // With A, B, C and both B and C to drop, an upward walk would remove B at 2, find C moved to
    // 2, and miss it.
    for (int position = section.Report->Count(); position >= 1; --position) {
        const ElementPtr report = section.Report->Item(position);
        // A report without a type is kept, as no row could speak for it.
        if (report->tipusReport && unchecked.contains(report->tipusReport->id))
            section.Report->Remove(position);
    }
}

// The citation dialog on a citation of the tab, editing allowed; its series rule reads the
// editor's hierarchy level.
void openCitation(frm_MD_Metadata &editor, const std::shared_ptr<CI_Citation> &citation)
{
    // The lambda keeps the pointer to the box rather than its text, so the dialog gets the level
    // chosen at the moment it asks.
    const QComboBox *level = &binding::need<QComboBox>(editor, QStringLiteral("combo_HierarchyLevel"));
    frm_CI_Citation dialog(&editor);
    dialog.Form_Inicialitza(citation, true, [level] { return level->currentText(); });
    dialog.exec();
}

void openProcessStep(
    frm_MD_Metadata &editor, const std::shared_ptr<LI_ProcessStepCollection> &steps, const ProcessStepPtr &step)
{
    // The dialog is modal, so this returns only once it is closed and the caller can compare the
    // step count straight away.
    frm_LI_ProcessStep dialog(&editor);
    dialog.Form_Inicialitza(steps, step);
    dialog.exec();
}

} // namespace

dq_dataquality &binding::qualitySection(const frm_MD_Metadata &editor)
{
    // The editor is const for the callers' sake only: the section returned is the record's own,
    // and changes to it change the record.
    const MetadataPtr &record = const_cast<frm_MD_Metadata &>(editor).context().dataset;
    if (!record || record->dataQualityInfo->Count() == 0)
        throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("Funcions_DataQuality"),
            QStringLiteral("The record has no quality section"));
    return *record->dataQualityInfo->Item(1);
}

QString binding::processStepRow(const LI_ProcessStep &step)
{
    // The placeholder keeps a step without a description visible as a row.
    const QString description = step.description->getTXT();
    return description.isEmpty() ? QStringLiteral("[No description]") : description;
}

void binding::showCitation(const frm_MD_Metadata &editor, const QString &box, const CI_Citation &citation)
{
    // The box holds a copy of the text, so it has to be shown again after the citation is edited.
    platform::showFromStart(need<QLineEdit>(editor, box), citation.getDescription());
}

void binding::fillProcessSteps(const frm_MD_Metadata &editor, const LI_ProcessStepCollection &steps)
{
    auto &list = need<QListWidget>(editor, QStringLiteral("lst_DQ_ProcessSteps"));
    // Without this, filling the list again would repeat the steps already shown.
    list.clear();
    for (const ProcessStepPtr &step : steps.items())
        list.addItem(processStepRow(*step));
}

binding::QualityDialogs &binding::qualityDialogs()
{
    // Made on the first call and shared by the whole program: a dialog replaced here stays
    // replaced for every editor until it is set back.
    static QualityDialogs dialogs {openCitation, openProcessStep};
    return dialogs;
}

void Loader::LoadQuality(frm_MD_Metadata &editor)
{
    md_metadata &record = *editor.context().dataset;
    if (record.dataQualityInfo->Count() == 0) {
        // A new section is stored only once it holds something; its scope starts at the level.
        record.dataQualityInfo->Add(std::make_shared<dq_dataquality>());
        // Has to follow the Add above, since it returns without effect when there is no section.
        Funcions_DataQuality::scopeFollowsLevel(record);
    }
    const dq_dataquality &section = *record.dataQualityInfo->Item(1);
    const LI_Lineage &lineage = *section.lineage;
    platform::givePlainText(
        binding::need<QPlainTextEdit>(editor, QStringLiteral("txt_DQ_Lineage")), lineage.statement->getTXT());
    platform::givePlainText(binding::need<QPlainTextEdit>(editor, QStringLiteral("txt_DQ_SourceDescription")),
        lineage.source->description->getTXT());
    binding::showCitation(editor, QStringLiteral("txt_Quality_SourceCitation"), *lineage.source->sourceCitation);
    binding::fillProcessSteps(editor, *lineage.processStep);
    fillReportTypes(editor, section);
}

void Funcions_DataQuality::DQUpdate(frm_MD_Metadata &editor)
{
    md_metadata &record = *editor.context().dataset;
    if (record.dataQualityInfo->Count() == 0) {
        // Only a tab that was never filled lacks its section: there is nothing of it to write.
        logErrors().append(QStringLiteral("Funcions_DataQuality.DQUpdate()"), QStringLiteral("Funcions_DataQuality"),
            QStringLiteral("0"), QStringLiteral("The record has no quality section; nothing written"), false);
        return;
    }
    dq_dataquality &section = *record.dataQualityInfo->Item(1);
    // Only the two texts are read back from their boxes. The source citation and the steps are
    // edited in place by their dialogs, so the section already holds them.
    section.lineage->setstatement(platform::plainTextKeeping(
        binding::need<QPlainTextEdit>(editor, QStringLiteral("txt_DQ_Lineage")), section.lineage->statement->getTXT()));
    section.lineage->source->setdescription(
        platform::plainTextKeeping(binding::need<QPlainTextEdit>(editor, QStringLiteral("txt_DQ_SourceDescription")),
            section.lineage->source->description->getTXT()));
    // Relies on the list having been filled by LoadQuality: an unchecked row removes all reports
    // of its type, duplicates included.
    dropUncheckedReports(editor, section);
}

void Funcions_DataQuality::scopeFollowsLevel(md_metadata &record)
{
    if (record.dataQualityInfo->Count() == 0)
        return;
    DQ_Scope &scope = *record.dataQualityInfo->Item(1)->scope;
    // Emptied first so that the scope ends with one level at most: going from level A to B leaves
    // only B.
    scope.level->RemoveAll();
    // A record without a hierarchy level leaves the scope to the section's own default.
    if (record.hierarchyLevel && record.hierarchyLevel->id != -1)
        scope.level->Add(record.hierarchyLevel);
}

void Funcions_DataQuality::DQAddProcessStep(
    frm_MD_Metadata &editor, dq_dataquality &section, const ProcessStepPtr &toShow)
{
    const auto &dialog = binding::qualityDialogs().processStep;
    // An empty std::function would throw std::bad_function_call when called; this gives an error
    // that names the cause.
    if (!dialog)
        throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("Funcions_DataQuality"),
            QStringLiteral("The process-step dialog is not available"));
    // The shared pointer keeps the collection alive while the dialog is open.
    const ProcessStepCollectionPtr steps = section.lineage->processStep;
    const int before = steps->Count();
    dialog(editor, steps, toShow);
    // The count tells an added step from an edit or a cancel. Going from 3 to 4 adds a row for
    // item 4; staying at 3 leaves the list alone.
    if (steps->Count() > before)
        binding::need<QListWidget>(editor, QStringLiteral("lst_DQ_ProcessSteps"))
            .addItem(binding::processStepRow(*steps->Item(steps->Count())));
}

// Each call makes another report editor, so a window is to be connected once.
void Commands::connectQuality(frm_MD_Metadata &editor)
{
    // The citations are edited through their dialog only.
    for (const char *box : {"txt_Quality_SourceCitation", "txt_DQ_Especification"})
        binding::need<QLineEdit>(editor, QString::fromLatin1(box)).setReadOnly(true);
    (new binding::QualityReportEditor(editor))->showViewLook();
    binding::connectLineageCommands(editor);
}

} // namespace kelmo
