#pragma once

#include <QString>

class QComboBox;

namespace kelmo {

class frm_MD_Metadata;
class MD_Identification;

// What the identification tab adds to the loaders and updates of Loader.h: the list of vertical
// reference systems, the constraint-kind toggle, the point-of-contact command and the keyword counts.
namespace Loader {

// Refills cb_extent_VSR: a blank row first (no system), then one row per vertical reference
// system of the catalogue in its order. Each row keeps the EPSG code it stands for, so that the
// update stores the code of the row chosen, whatever rows share a text. Traps its own failures.
void LoadVerticalExtentCombo(frm_MD_Metadata &editor);

} // namespace Loader

namespace Funcions_Identification {

// The first identification of the editor's record; a new one is appended when it has none.
MD_Identification &firstIdentification(frm_MD_Metadata &editor);

// Shows the frame of one kind of the identification's constraint and sets the option pair to
// match: 0 legal, any other value security. The record follows at the next update.
void activaTipusRestriccio(int index, frm_MD_Metadata &editor);

// Lets the user choose the point of contact in the contact directory; a choice becomes the only
// point of contact, and closing the directory without one changes nothing. On a secondary
// connection the directory offers choosing only.
void IdOpenContactClick(frm_MD_Metadata &editor);

// Writes the five keyword boxes txt_key(0..4) from the keyword counts of the first
// identification, matching each keyword type to its box by the type's English name. A type of
// another name writes no box and is logged under the literal given, followed by ">name<".
void refreshKeywordCounts(frm_MD_Metadata &editor, const QString &unknownTypeLiteral);

// Fills the data-language list again from the languages as stored, keeping ticked the rows ticked
// still there: a language deleted elsewhere is no longer offered and a renamed one shows its new
// name. Nothing the record holds changes. A list not yet filled is left to the tab's loading.
void followDataLanguages(frm_MD_Metadata &editor);

// The row of cb_extent_VSR that stands for the code: the first with it, else a row of its own
// appended for it, so that a stored code missing from the catalogue is shown and kept.
int verticalSystemRow(QComboBox &combo, const QString &epsgCode);

} // namespace Funcions_Identification

// The graphic-overview page of the identification tab.
namespace GraphicOverview {

// The type of an image file: the file name's suffix after its last dot, upper-cased; empty when
// the name has no dot.
QString fileTypeOf(const QString &path);

// The commands of the page: choose a file (index 0) and clear it (index 1); other indexes do
// nothing.
void bt_vistaGrafic_Click(frm_MD_Metadata &editor, int index);

// Loads the preview of the named file when the page shown is the graphic-overview page and no
// preview is loaded yet.
void SSTab1_Click(frm_MD_Metadata &editor);

// The file box given a name other than the one it showed (a save that stored a copy, or kept the
// overview stored): the preview shows the file it names now, at once on the graphic-overview page,
// else when that page is shown.
void showNamed(frm_MD_Metadata &editor, const QString &path);

} // namespace GraphicOverview

} // namespace kelmo
