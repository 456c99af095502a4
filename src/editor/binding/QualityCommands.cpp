/*
 * Carries out the commands of the quality tab's lineage and the report's specification button.
 * connectLineageCommands ties each button to its handler through onClick and the step list to an
 * event filter. The lineage handlers change the current quality section directly, whereas the
 * specification goes into the report editor's working copy. The dialogs come from
 * qualityDialogs(), and a handler that finds its dialog unset leaves the data alone.
 */
#include "EditorView.h"
#include "QualityReportEditor.h"
#include "QualityTab.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "editor/frm_MD_Metadata.h"
#include "model/quality/dq_dataquality.h"
#include "platform/Dialogs.h"
#include "platform/widgets/ChosenRow.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kelmo::binding {

namespace {

const QString kSteps = QStringLiteral("lst_DQ_ProcessSteps");

void cmd_Quality_SourceCitation_Click(frm_MD_Metadata &editor)
{
    const auto &dialog = qualityDialogs().citation;
    if (!dialog)
        return;
    // The source is const here, so the dialog cannot put another citation in its place. It edits
    // the object that the source points to, and the same object is then shown.
    const LI_Source &source = *qualitySection(editor).lineage->source;
    dialog(editor, source.sourceCitation);
    showCitation(editor, QStringLiteral("txt_Quality_SourceCitation"), *source.sourceCitation);
}

void cmd_Quality_SourceCitation_Eliminar_Click(frm_MD_Metadata &editor)
{
    LI_Source &source = *qualitySection(editor).lineage->source;
    // A citation that is not in use leaves nothing to remove.
    if (!source.sourceCitation->inUse())
        return;
    // The old citation is replaced and not emptied. The new one is initialised with the globals
    // before the source gets it.
    auto cleared = std::make_shared<CI_Citation>();
    cleared->Inicialitzar(editor.context().globals());
    source.sourceCitation = cleared;
    need<QLineEdit>(editor, QStringLiteral("txt_Quality_SourceCitation")).clear();
}

// The specification of the report being edited: it reaches the section with the report's Save.
void b_DQ_Specification_Click(frm_MD_Metadata &editor)
{
    const auto &dialog = qualityDialogs().citation;
    if (!dialog)
        return;
    // This adds a first result to the working copy if it has none, and raises an error when no
    // report type is selected.
    const DQ_ConformanceResult &conformance = QualityReportEditor::of(editor).firstConformanceResult();
    dialog(editor, conformance.specification);
    showCitation(editor, QStringLiteral("txt_DQ_Especification"), *conformance.specification);
}

void lst_DQ_ProcessSteps_DblClick(frm_MD_Metadata &editor)
{
    const int row = binding::highlightedRow(need<QListWidget>(editor, kSteps));
    // A double click on the empty part of the list with no row highlighted comes here and gets a
    // message.
    if (row < 0) {
        platform::dialogs().popup(uiText("MB020"), 2, 1, false);
        return;
    }
    if (!qualityDialogs().processStep)
        return;
    dq_dataquality &section = qualitySection(editor);
    // Rows count from 0 and steps from 1, so row 2 is Item(3). Passing a step asks to edit it; the
    // Add command passes null for a new one.
    Funcions_DataQuality::DQAddProcessStep(editor, section, section.lineage->processStep->Item(row + 1));
    // The edit may have changed the text that stands for the step, so the rows are filled again.
    fillProcessSteps(editor, *section.lineage->processStep);
}

void b_DQ_AddProcessStep_Click(frm_MD_Metadata &editor)
{
    Funcions_DataQuality::DQAddProcessStep(editor, qualitySection(editor), nullptr);
}

void b_DQ_DropProcessStep_Click(frm_MD_Metadata &editor)
{
    auto &list = need<QListWidget>(editor, kSteps);
    const int row = binding::highlightedRow(list);
    if (row < 0)
        return;
    const auto answer = platform::dialogs().message(questionAbout(uiText("MB021"), list.item(row)->text()),
        platform::MessageIcon::Question, platform::MessageButtons::YesNo, platform::MessageAnswer::No);
    if (answer != platform::MessageAnswer::Yes)
        return;
    // Model and list must lose the same entry, or the later rows would point at the wrong steps.
    // Row 0 removes step 1.
    qualitySection(editor).lineage->processStep->Remove(row + 1);
    // takeItem gives up ownership of the row, so it has to be deleted here.
    delete list.takeItem(row);
}

// A double click anywhere on the step list, also where no row is, is the list's command.
class DoubleClickWatcher : public QObject {
public:
    DoubleClickWatcher(frm_MD_Metadata &editor, QObject *parent)
        : QObject(parent)
        , m_editor(editor)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            trapErrors(
                "frm_MD_Metadata.lst_DQ_ProcessSteps_DblClick()", [this] { lst_DQ_ProcessSteps_DblClick(m_editor); });
        // The event is passed on, so the list still handles the double click in its usual way.
        return QObject::eventFilter(watched, event);
    }

private:
    frm_MD_Metadata &m_editor;
};

template<class Handler> void onClick(frm_MD_Metadata &editor, const char *button, const char *where, Handler handler)
{
    // The handler is copied into the connection, which ends with the editor because the editor is
    // its context object.
    QObject::connect(&need<QPushButton>(editor, QString::fromLatin1(button)), &QPushButton::clicked, &editor,
        trapped(where, [&editor, handler] { handler(editor); }));
}

} // namespace

void connectLineageCommands(frm_MD_Metadata &editor)
{
    onClick(editor, "cmd_Quality_SourceCitation", "frm_MD_Metadata.cmd_Quality_SourceCitation_Click()",
        cmd_Quality_SourceCitation_Click);
    onClick(editor, "cmd_Quality_SourceCitation_Eliminar",
        "frm_MD_Metadata.cmd_Quality_SourceCitation_Eliminar_Click()", cmd_Quality_SourceCitation_Eliminar_Click);
    onClick(editor, "b_DQ_Specification", "frm_MD_Metadata.b_DQ_Specification_Click()", b_DQ_Specification_Click);
    onClick(editor, "b_DQ_AddProcessStep", "frm_MD_Metadata.b_DQ_AddProcessStep_Click()", b_DQ_AddProcessStep_Click);
    onClick(editor, "b_DQ_DropProcessStep", "frm_MD_Metadata.b_DQ_DropProcessStep_Click()", b_DQ_DropProcessStep_Click);
    auto &steps = need<QListWidget>(editor, kSteps);
    // In a Qt item view the mouse events arrive at the viewport, not at the list itself. The
    // filter is a child of the list and is deleted with it.
    steps.viewport()->installEventFilter(new DoubleClickWatcher(editor, &steps));
    new platform::ChosenRowCommands(steps, {&need<QPushButton>(editor, QStringLiteral("b_DQ_DropProcessStep"))});
}

} // namespace kelmo::binding
