#pragma once

namespace kelmo {

class frm_MD_Metadata;

// Connects the commands (buttons, option buttons, lists) of the editor's tabs to their handlers.
// Each runs once, from the editor's opening, after the controls have been made and registered.
namespace Commands {

void connectMetadata(frm_MD_Metadata &editor); // tab 0
void connectIdentification(frm_MD_Metadata &editor); // tab 1
void connectQuality(frm_MD_Metadata &editor); // tab 2
void connectSpatialRepresentation(frm_MD_Metadata &editor); // tab 3
void connectReferenceSystem(frm_MD_Metadata &editor); // tab 4
void connectContent(frm_MD_Metadata &editor); // tab 5
void connectDistribution(frm_MD_Metadata &editor); // tab 6
void connectSheets(frm_MD_Metadata &editor); // tab 7
// The buttons beside the multilingual boxes of tabs 1, 2, 5, 6 and 7, each opening the editor of
// its box's language versions.
void connectLanguageButtons(frm_MD_Metadata &editor);

// All of the above, tab by tab, then the language buttons.
void connectAll(frm_MD_Metadata &editor);

} // namespace Commands

} // namespace kelmo
