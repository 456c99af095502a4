#pragma once

namespace kelmo {

class frm_MD_Metadata;
class md_metadata;

// Fills the editor's tabs from the record it holds, texts in the metaset language. Each loader
// reaches its controls through the editor view and raises what fails to the caller.
namespace Loader {

// Runs the loader of tab 0 to 7; any other index does nothing.
void LoadTab(int tab, frm_MD_Metadata &editor);

void refreshMetadata(frm_MD_Metadata &editor); // tab 0, and the file identifier above the tabs
void LoadIdentification(frm_MD_Metadata &editor); // tab 1
void LoadQuality(frm_MD_Metadata &editor); // tab 2
void LoadSpatialRepresentation(frm_MD_Metadata &editor); // tab 3
void LoadReferenceSystem(frm_MD_Metadata &editor); // tab 4
void LoadContent(frm_MD_Metadata &editor); // tab 5
void LoadDistribution(frm_MD_Metadata &editor); // tab 6
void LoadFulls(frm_MD_Metadata &editor); // tab 7

} // namespace Loader

// Write a tab back into the record; the texts go into the metaset language.
namespace Funcions_Metadata {
// With takeLanguage the record's language is also taken from the language combo.
void MetUpdate(frm_MD_Metadata &editor, bool takeLanguage);
} // namespace Funcions_Metadata
namespace Funcions_Identification {
void IdUpdate(frm_MD_Metadata &editor);
}
namespace Funcions_DataQuality {
// Writes the lineage texts and the report list back; the scope is not the tab's to write.
void DQUpdate(frm_MD_Metadata &editor);
// The first quality section's scope becomes the record's hierarchy level: done when the level
// changes, never because a tab is shown, so that looking at a record changes nothing in it.
void scopeFollowsLevel(md_metadata &record);
} // namespace Funcions_DataQuality
namespace Funcions_SpatialRepresentation {
void SRUpdate(frm_MD_Metadata &editor);
}
namespace Funcions_ReferenceSystem {
void RSUpdate(frm_MD_Metadata &editor);
}
namespace Funcions_Content {
void ContentUpdate(frm_MD_Metadata &editor);
}
namespace Funcions_Distribution {
void DistUpdate(frm_MD_Metadata &editor);
}

// Writes tab 0 to 6 back by its update; the sheets tab writes itself back through its own editor.
void updateTab(int tab, frm_MD_Metadata &editor, bool takeLanguage);

} // namespace kelmo
