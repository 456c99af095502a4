#pragma once

#include <QtGlobal>

class QLineEdit;

namespace kelmo {

class frm_MD_Metadata;
class MD_ReferenceSystem;

// The reference-system tab: the shared catalogue of reference systems as a check list (a checked
// row is a reference system of the metaset, the highlighted row is the entry the detail shows)
// and the editor of the catalogue itself. Each row carries its entry's ID, so that rows stand for
// entries whatever another program inserts into or deletes from the catalogue meanwhile.
namespace Funcions_ReferenceSystem {

// Shows the entry in the detail, the frame's caption naming it; with none, every box is emptied
// and the frame has its plain caption.
void refrescaRSDetall(const MD_ReferenceSystem *system, frm_MD_Metadata &editor);
// Writes every box of the detail into the entry through its setters. Answers the first box whose
// text a setter refused (the entry keeps that field's value), or null when all were taken. An
// empty zone box leaves the zone not given.
QLineEdit *updateRS(MD_ReferenceSystem &system, frm_MD_Metadata &editor);

// The catalogue editor's commands. Each traps and logs what fails and ends; the catalogue is read
// afresh, the entry of a row fetched by the row's ID. Writes go straight to the catalogue, each
// entry in a transaction of its own; on a secondary connection none of the four buttons does
// anything (and the model refuses the writes).

// The highlighted row's stored entry into the detail; with no row highlighted an empty detail while
// nothing is edited. Edit and Delete are on only with a row highlighted.
void lst_RS_ReferenceSystems_Click(frm_MD_Metadata &editor);
// The same, for the tab's loader.
void RS_forceClick(frm_MD_Metadata &editor);
void b_RS_NouRS_Click(frm_MD_Metadata &editor);
// Edit in the view look, Cancel in the edit looks (the button's caption tells which).
void b_RS_EditarRS_Click(frm_MD_Metadata &editor);
void b_RS_GravarRS_Click(frm_MD_Metadata &editor);
void b_RS_EliminarRS_Click(frm_MD_Metadata &editor);
// The edit look (enabled) or the view look: while an entry is edited or created the detail and
// Save are enabled, and the list, New, Delete, the other tabs but the sheets and the editor's
// save, validate and exit buttons are not.
void estatControlsFrameDetallRS(frm_MD_Metadata &editor, bool enabled);

// The catalogue editor's mode, held by the editor window: viewing, editing the highlighted row's
// entry, or creating a new entry. Save inserts only while creating.
enum class Mode { Viewing, Editing, Creating };
Mode mode(frm_MD_Metadata &editor);

// The entry ID a row carries; throws when an ID does not fit a row (no row may stand for another
// entry).
quint32 rowValueOf(qint64 id);

} // namespace Funcions_ReferenceSystem

} // namespace kelmo
