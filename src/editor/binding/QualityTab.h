#pragma once

#include "model/quality/LI_ProcessStep.h"

#include <QString>
#include <functional>
#include <memory>

namespace kelmo {

class CI_Citation;
class LI_ProcessStepCollection;
class dq_dataquality;
class frm_MD_Metadata;

namespace Funcions_DataQuality {

// Opens the process-step dialog on the lineage's steps of the section: on the step given, or on a
// new step that the dialog adds to the steps when it is valid. A step added shows as a new last
// row of the step list; after an edit the caller rebuilds the list.
void DQAddProcessStep(frm_MD_Metadata &editor, dq_dataquality &section, const ProcessStepPtr &toShow);

} // namespace Funcions_DataQuality

namespace binding {

// The record's first quality section, which the tab's loader makes when the record has none;
// raises a clear error when it is missing.
dq_dataquality &qualitySection(const frm_MD_Metadata &editor);

// The row of a process step: its description in the metaset language, or "[No description]".
QString processStepRow(const LI_ProcessStep &step);

// Shows a citation's description in one of the tab's read-only citation boxes, from its start.
void showCitation(const frm_MD_Metadata &editor, const QString &box, const CI_Citation &citation);

// Empties the step list and shows one row per step of the lineage, in order.
void fillProcessSteps(const frm_MD_Metadata &editor, const LI_ProcessStepCollection &steps);

// The modal dialogs the quality tab opens, each editing in place what it is handed. A dialog not
// set is not available: the commands that need it stay disabled. Tests put scripted ones here.
struct QualityDialogs {
    // Edits a citation, editing allowed.
    std::function<void(frm_MD_Metadata &editor, const std::shared_ptr<CI_Citation> &citation)> citation;
    // Edits the step given of the steps, or, given none, a new step that it adds when valid.
    std::function<void(
        frm_MD_Metadata &editor, const std::shared_ptr<LI_ProcessStepCollection> &steps, const ProcessStepPtr &step)>
        processStep;
};
QualityDialogs &qualityDialogs();

// Connects the lineage commands of the quality tab (source citation, process steps).
void connectLineageCommands(frm_MD_Metadata &editor);

} // namespace binding

} // namespace kelmo
