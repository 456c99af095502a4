#pragma once

#include "model/content/Feature_Attribute.h"
#include "model/content/Feature_Type.h"
#include "model/content/Feature_TypeCollection.h"

#include <QPoint>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QTreeWidgetItem;

namespace kelmo {

class frm_MD_Metadata;

// The feature tree of the content tab: the feature types of the metaset's feature catalogue with
// their attributes (nested to any depth), the detail panel of the chosen type or attribute, and
// the edit modes in which a type or attribute is typed into while the rest of the editor waits.
//
// Every node has a key, "t nodeKey_<n>" for a type and "a nodeKey_<n>" for an attribute, which its
// model object carries too (setNodeKey); n comes from one counter for the whole run, so a key is
// never given twice. The editor keeps its own map from key to node; the chosen node (the one
// highlighted by mouse or keyboard) is held by its key, so that a node removed since is never used.
namespace Funcions_Features {

enum NodeKind : int { NoNode = 0, TypeNode = 11, AttributeNode = 12 };
enum EditMode : int { Browse = 0, EditingType = 1, EditingAttribute = 2 };

// What a node stands for: a type or an attribute, or nothing (both null).
struct FeatureObject {
    FeatureTypePtr type;
    FeatureAttributePtr attribute;
    bool isNull() const { return !type && !attribute; }
};

// The feature types the tree edits: those of the feature-catalogue candidate of the record's
// first content description (made when the record has none).
Feature_TypeCollection &featureTypes(frm_MD_Metadata &editor);

// "nodeKey_" and the next number of the run's counter.
QString NewFeatureNodeKey();
// TypeNode or AttributeNode by the key's first letter; NoNode for no node or another key.
int GetFeatureNodeType(const QTreeWidgetItem *node);
QString nodeKey(const QTreeWidgetItem *node);
// The editor's node of that key; null when the tree has none (any more).
QTreeWidgetItem *nodeByKey(frm_MD_Metadata &editor, const QString &key);

// Empties the tree, then adds one top-level node per type, its attributes below it and their
// nested attributes below those, each with a new key given to node and object alike; every node
// with attributes shows them. The clicked node is forgotten.
void LoadTreeFeatures(frm_MD_Metadata &editor, Feature_TypeCollection &types);
// The object of a node, found by following the keys from its top-level type down.
FeatureObject GetFeatureObjectFromNode(const QTreeWidgetItem *node, Feature_TypeCollection &types);

// A new type without a name at the root, its node reading `text`.
FeatureTypePtr FeatureTypeNodeAdd(frm_MD_Metadata &editor, Feature_TypeCollection &types, const QString &text);
// A new attribute without a name below the node of a type or attribute, its node reading `text`;
// null when the parent node stands for nothing.
FeatureAttributePtr FeatureAttributeNodeAdd(
    frm_MD_Metadata &editor, QTreeWidgetItem *parentNode, Feature_TypeCollection &types, const QString &text);
// Removes the node's object from its owner, with everything below it, then the node.
void FeatureNodeDelete(frm_MD_Metadata &editor, QTreeWidgetItem *node, Feature_TypeCollection &types);

// The chosen node: kept by its key. Null when none is highlighted or the node has gone.
QTreeWidgetItem *clickedFeatureNode(frm_MD_Metadata &editor);
void setClickedFeatureNode(frm_MD_Metadata &editor, QTreeWidgetItem *node);
int clickedFeatureNodeKind(frm_MD_Metadata &editor);

// The node highlighted by mouse or keyboard becomes the chosen node, which the panel shows (an
// empty panel for none) and Edit, add and delete act on. Nothing changes during an edit.
void ChooseFeatureNode(frm_MD_Metadata &editor, QTreeWidgetItem *node);
// Shows the clicked node's object in its detail panel, without an edit mode.
void ShowSelectedFeatureNode(frm_MD_Metadata &editor, Feature_TypeCollection &types);
// Edit mode 1 or 2 on the object, shown in its panel; `isNew` for one just added, which Cancel
// removes again. An existing object gets its values back on Cancel.
void ShowFeatureType(frm_MD_Metadata &editor, const FeatureTypePtr &type, bool isNew = false);
void ShowFeatureAttribute(frm_MD_Metadata &editor, const FeatureAttributePtr &attribute, bool isNew = false);
// Browse (0) or an edit mode (1 type, 2 attribute). An edit mode disables the other tabs, Save,
// Validate, Exit, the content-kind frame, the tree and the tree's buttons but OK and Cancel.
// Browse enables them again: Save only on the main connection, the series-sheets tab only for
// the hierarchy level "series".
void SetFeaturesEditMode(frm_MD_Metadata &editor, int mode);
int featuresEditMode(frm_MD_Metadata &editor);
// The panel shows what was clicked; it is typed into only in an edit mode.
void setDetailEditable(frm_MD_Metadata &editor, bool editable);
// Ends the edit. OK copies the panel into the object and checks it: a failed check (or a bound
// that is not a whole number) keeps the edit open; a passed one names the node. Cancel removes a
// new object with its node, or gives an existing object its values back. Then browse, with the
// edited node highlighted and shown (for a new one cancelled, the node chosen before the edit).
void FinishFeatureEdit(frm_MD_Metadata &editor, Feature_TypeCollection &types, bool cancel);

// The menu of a press with the right button, prepared for the clicked node's kind and run at
// globalPos; the chosen command runs before it returns.
void ShowFeaturesPopupMenu(frm_MD_Metadata &editor, const QPoint &globalPos);
// The menu's commands, also those of the add and delete buttons.
void mnuPopup_AddFeatureType_Click(frm_MD_Metadata &editor);
void mnuPopup_AddFeatureAttribute_Click(frm_MD_Metadata &editor);
void mnuPopup_Delete_Click(frm_MD_Metadata &editor);

// How the menu is run: shown at the point until the user chooses an item (answered) or nothing
// (null). Tests put a chooser in its place; null restores the menu on screen.
using MenuRunner = std::function<QAction *(QMenu &menu, const QPoint &globalPos)>;
void setMenuRunner(MenuRunner runner);

} // namespace Funcions_Features

} // namespace kelmo
