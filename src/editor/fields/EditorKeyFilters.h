#pragma once

namespace kelmo {
class frm_MD_Metadata;
}

namespace kelmo::fields {

// Declares the key filters of the editor's number boxes, once, at the opening: coordinates take
// decimal numbers with a sign, counts and zones whole numbers, the other measures decimal numbers
// without a sign; boxes of units and codes take any key. The feature-catalogue detail boxes also
// take no typing while the feature editor is not editing (its Save button, b_features(1), is
// disabled). A box the window does not have raises binding::MissingControl.
void declareEditorKeyFilters(frm_MD_Metadata &editor);

} // namespace kelmo::fields
