#pragma once

class QPoint;

namespace kelmo {

class frm_MD_Metadata;

// Tab 5: the first content description of the record, a coverage description or a feature
// catalogue description. The tab edits a candidate of each kind; the update keeps the one of the
// chosen kind.
namespace Funcions_Content {

// Zero shows the coverage side, any other value the feature-catalogue side. Only what is shown
// changes.
void activaTipusContingut(int flag, frm_MD_Metadata &editor);

// The tab's commands, connected by Commands::connectContent.
void optBut_Dist_ContentType_Click(frm_MD_Metadata &editor, int index);
// OK (0), Cancel (1), Edit (2), add a type (3), add an attribute (4), delete (5).
void b_features_Click(frm_MD_Metadata &editor, int index);
// A press in the feature tree at pos (the tree's viewport), with the left or the right button.
void treeFeatures_MouseDown(frm_MD_Metadata &editor, int button, const QPoint &pos);

} // namespace Funcions_Content

// Narrows the tree's Edit, add and delete buttons to the kind of the clicked node: a type allows
// all four, an attribute all but adding an attribute, no node only adding a type.
void featuresButtons_refreshState(frm_MD_Metadata &editor);

} // namespace kelmo
