#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

namespace kelmo::platform {
class XmlElement;
}

namespace kelmo {

class isoTreeNodeCollection;
class md_metadata;

// The editor's navigation tree and error list: the tree built from the navigation-tree document,
// its marks repainted after each validation (empty, filled or in error), and the list of the
// validation's errors.
namespace Inicialitzadors {

// What a tree node carries besides its text: its key (the node id; none for the root), its tag
// and the pictures it shows.
enum NodeRole {
    KeyRole = Qt::UserRole,
    IsTabRole,
    TabIndexRole,
    IsRadioRole,
    IsFieldRole,
    TextErrorRole,
    OwnImageRole, // the picture the document gives the node
    ImageRole, // the picture it shows now
};

// The picture of an image key of the tree: "img_mon", "img_tab", "img_rb", "img_ok", "img_buit",
// "img_ple" or "img_buit_oblig"; a null icon for another key.
QIcon treeImage(const QString &key);

// Adds the element's node under parent (at the top level when null), then its children. A node
// that cannot be added is logged and left out with its children.
void AddNode(QTreeWidget *tree, const platform::XmlElement &element, QTreeWidgetItem *parent);
// Empties the tree and builds it from the document's root.
void buildTree(QTreeWidget *tree, const platform::XmlElement &root);

// The node of the key, or null.
QTreeWidgetItem *nodeByKey(QTreeWidget *tree, const QString &key);
void setImage(QTreeWidgetItem *node, const QString &key);

// The ids of the field nodes whose field holds a value in the record. A text the metaset language
// has no version of counts as empty; a part of the record that is missing leaves its fields empty
// and the other fields are still tested.
QStringList filledFields(const md_metadata &record);
// Marks "img_ple" on the nodes of the fields that hold a value.
void marcaCampsPlens(QTreeWidget *tree, const md_metadata &record);
// Repaints the marks: every node back to its own picture and without error text, every field
// empty or filled, then each entry's node in error with the entry's text. entries may be null.
void actualitzaArbre(QTreeWidget *tree, const md_metadata &record, const isoTreeNodeCollection *entries);

// Rebuilds the error list from the entries, in their order: the node's text, then the message;
// one row per field, the first entry's. entries may be null.
void actualitzaLlistaErrors(QTreeWidget *tree, QTreeWidget *list, const isoTreeNodeCollection *entries);
// Adds one row; nothing when a row of the key is there already.
void afegeixErrorLlista(QTreeWidget *list, const QString &key, const QString &text, const QString &errorText);
// Gives the list's two columns their shares of its width.
void setErrorColumnWidths(QTreeWidget *list);

} // namespace Inicialitzadors

} // namespace kelmo
