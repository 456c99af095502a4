/*
 * Keeps a tree widget of feature types and their nested attributes in step with the collections of
 * the dataset, and runs the browsing, adding, editing and deleting of them in the editor window. A
 * node and its object are tied by a shared text key, written into both when the node is made;
 * lookups walk the collections by that key. Per-editor state lives in a TreeState attached to the
 * window. A click goes through ChooseFeatureNode, which shows the object; an edit starts in
 * ShowFeatureType or ShowFeatureAttribute, which switch the mode and save the old values, and ends
 * in FinishFeatureEdit. While an edit runs, the clicked node stays as it was, so there is a node
 * to return to.
 */
#include "FeatureTree.h"

#include "Content.h"
#include "EditorView.h"
#include "core/LanguageTexts.h"
#include "core/Readers.h"
#include "editor/frm_MD_Metadata.h"
#include "model/content/MD_ContentInformationC.h"
#include "platform/Dialogs.h"
#include "platform/widgets/PlainTextKept.h"
#include "platform/widgets/PlainTip.h"
#include "platform/widgets/ShownFromStart.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

namespace kelmo {

namespace Funcions_Features {

namespace {

using binding::need;

// The node's key is stored under this role in column 0; addNode writes it and nodeKey reads it
// back.
constexpr int KeyRole = Qt::UserRole;
const QString kStateName = QStringLiteral("frm_MD_Metadata.featureTree");

// What the tree of one editor keeps between events: the nodes by key, the clicked node's key, the
// object shown or edited, the edit mode, and the values an existing object had when its edit began.
class TreeState : public QObject {
public:
    static TreeState &of(frm_MD_Metadata &editor)
    {
        // TreeState declares no Q_OBJECT, so the search tells it from other children by the object
        // name; no other direct child of the editor may carry kStateName.
        if (auto *state = editor.findChild<TreeState *>(kStateName, Qt::FindDirectChildrenOnly))
            return *state;
        auto *state = new TreeState;
        state->setObjectName(kStateName);
        // The editor owns the state from here on and deletes it with itself, so callers must not
        // keep the reference longer than the window lives.
        state->setParent(&editor);
        return *state;
    }

    // Plain pointers to items the tree widget owns. An entry has to leave this map when its item
    // is deleted, or nodeByKey would hand out a dangling pointer.
    QHash<QString, QTreeWidgetItem *> nodes;
    // A key rather than a pointer: once the node is deleted its key is no longer in the map, and
    // clickedFeatureNode answers null. Empty when nothing is chosen.
    QString clickedKey;
    // During an edit exactly one of currentType and currentAttribute is set, because the functions
    // that start an edit clear the other. Code that looks at both tests the type first, so a type
    // left over here would hide the attribute being edited.
    FeatureTypePtr currentType;
    FeatureAttributePtr currentAttribute;
    int mode = Browse;
    // Decides what Cancel does: a new object is removed along with its node, an existing one gets
    // its saved values back.
    bool currentIsNew = false;
    // The edited object's values at the start of its edit: texts in order, and the flag of a type.
    QStringList savedTexts;
    qint16 savedAbstract = 0;
};

qint64 &nodeCounter()
{
    // One counter for the whole process, shared by all editor windows, so a key is not handed out
    // again when a tree is reloaded or a second editor is opened.
    static qint64 counter = 0;
    return counter;
}

QPixmap drawNodeImage(bool type, bool selected)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = type ? (selected ? QColor(0x1f, 0x5f, 0xbf) : QColor(0x4a, 0x8a, 0xe0))
                             : (selected ? QColor(0x1e, 0x7a, 0x2e) : QColor(0x4c, 0xb0, 0x5c));
    painter.setPen(QPen(fill.darker(140), 1));
    painter.setBrush(fill);
    if (type) {
        // The half-pixel corners put the one-pixel outline exactly on whole pixels: centred on 2.5
        // it covers 2 to 3, so it stays sharp under antialiasing.
        painter.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
        painter.setPen(QPen(Qt::white, 1.4));
        painter.drawLine(QPointF(5, 6), QPointF(11, 6));
        painter.drawLine(QPointF(5, 9), QPointF(11, 9));
    } else {
        painter.drawEllipse(QRectF(4, 4, 8, 8));
    }
    return pixmap;
}

// Images 11 and 13 for a type, 12 and 14 for an attribute: the second shows while selected.
QIcon nodeIcon(bool type)
{
    // Painted on the first call, not at program start, because a QPixmap needs the application
    // object to exist. Index 0 is the attribute, index 1 the type.
    static const QIcon icons[2] = {
        [] {
            QIcon icon(drawNodeImage(false, false));
            icon.addPixmap(drawNodeImage(false, true), QIcon::Selected);
            return icon;
        }(),
        [] {
            QIcon icon(drawNodeImage(true, false));
            icon.addPixmap(drawNodeImage(true, true), QIcon::Selected);
            return icon;
        }(),
    };
    return icons[type ? 1 : 0];
}

QTreeWidget &tree(frm_MD_Metadata &editor)
{
    return need<QTreeWidget>(editor, QStringLiteral("treeFeatures"));
}

QTreeWidgetItem *addNode(frm_MD_Metadata &editor, QTreeWidgetItem *parent, const QString &key, const QString &text)
{
    // Passing the parent, or the tree, to the constructor appends the item as the last child and
    // gives it its owner. The object with the same key is the caller's business: this function
    // touches the widget and the map, not the collections.
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree(editor));
    // A name longer than the tree is wide shows its start, and whole as its tip.
    node->setText(0, text);
    node->setToolTip(0, platform::plainTip(text));
    node->setData(0, KeyRole, key);
    // The first letter of the key picks the icon, so the key must already have its "t " or "a "
    // prefix.
    node->setIcon(0, nodeIcon(key.startsWith(QLatin1Char('t'))));
    TreeState::of(editor).nodes.insert(key, node);
    return node;
}

void forgetNodes(TreeState &state, QTreeWidgetItem *node)
{
    // Reads the keys from the items themselves, so it must run while the node and its children
    // still exist; the children are forgotten too because deleting a node deletes its whole
    // subtree.
    state.nodes.remove(nodeKey(node));
    for (int i = 0; i < node->childCount(); ++i)
        forgetNodes(state, node->child(i));
}

void removeNode(frm_MD_Metadata &editor, QTreeWidgetItem *node)
{
    if (!node)
        return;
    forgetNodes(TreeState::of(editor), node);
    // Deleting a QTreeWidgetItem also takes it out of the tree. The clicked key may still name
    // this node afterwards, which is harmless as nodeByKey then finds nothing.
    delete node;
}

void loadAttributes(frm_MD_Metadata &editor, QTreeWidgetItem *parent, Feature_AttributeCollection &attributes)
{
    // Collection positions run from 1 to Count(), which is also what lets positionOfKey use 0 for
    // "not found".
    for (int position = 1; position <= attributes.Count(); ++position) {
        const FeatureAttributePtr attribute = attributes.Item(position);
        const QString key = QStringLiteral("a ") + NewFeatureNodeKey();
        // The object gets a fresh key at each load, the same one its node carries. Without it
        // GetFeatureObjectFromNode could not get from the node back to the attribute.
        attribute->setNodeKey(key);
        QTreeWidgetItem *node = addNode(editor, parent, key, attribute->getMemberName());
        parent->setExpanded(true);
        const FeatureAttributeCollectionPtr nested = attribute->getCharacterizedby();
        if (nested->Count() > 0)
            loadAttributes(editor, node, *nested);
    }
}

// The position of the item with that node key, 0 for none; a walk, so a key nobody carries is no
// failure to log.
template<class Collection> int positionOfKey(const Collection &items, const QString &key)
{
    for (int position = 1; position <= items.Count(); ++position) {
        if (items.Item(position)->getNodeKey() == key)
            return position;
    }
    return 0;
}

// The collection that holds a node's object: the types for a top-level node, else the attributes
// of the parent node's object.
FeatureAttributeCollectionPtr ownerAttributes(const QTreeWidgetItem *node, Feature_TypeCollection &types)
{
    // For a top-level node the parent is null, the lookup answers an empty object and the result
    // is null; removeObjectOfNode deals with such nodes before it calls this.
    const FeatureObject parent = GetFeatureObjectFromNode(node->parent(), types);
    if (parent.type)
        return parent.type->getFeatureAttributes();
    if (parent.attribute)
        return parent.attribute->getCharacterizedby();
    return nullptr;
}

// Removes the node's object from its owner; false when the walk finds none.
bool removeObjectOfNode(const QTreeWidgetItem *node, Feature_TypeCollection &types)
{
    const QString key = nodeKey(node);
    if (!node->parent()) {
        const int position = positionOfKey(types, key);
        if (position > 0)
            types.Remove(position);
        return position > 0;
    }
    // The owner is found by walking up the node's parents, so the node must still be in the tree:
    // remove the object first, the node after it.
    const FeatureAttributeCollectionPtr owner = ownerAttributes(node, types);
    const int position = owner ? positionOfKey(*owner, key) : 0;
    if (position > 0)
        owner->Remove(position);
    return position > 0;
}

QString memberLines(Feature_AttributeCollection &attributes)
{
    if (attributes.Count() == 0)
        return textosIdioma().Item(QStringLiteral("frm_Features.noAttributes"));
    QString lines;
    for (int position = 1; position <= attributes.Count(); ++position)
        lines += QStringLiteral("- ") + attributes.Item(position)->getMemberName() + QLatin1Char('\n');
    return lines;
}

QLineEdit &detailBox(frm_MD_Metadata &editor, int index)
{
    // The two kinds of text box share one control array. Indexes 0, 10, 11, 15 and 16 are asked
    // for as line edits here, 1 and 13 as multi-line boxes in detailMemo; an index asked for
    // through the wrong helper raises MissingControl.
    return need<QLineEdit>(editor, QStringLiteral("txt_content_feas(%1)").arg(index));
}

QPlainTextEdit &detailMemo(frm_MD_Metadata &editor, int index)
{
    return need<QPlainTextEdit>(editor, QStringLiteral("txt_content_feas(%1)").arg(index));
}

// A name or a type longer than its box shows its start, and whole as its tip.
void LoadFeatureTypeToInterface(frm_MD_Metadata &editor, Feature_Type &type)
{
    platform::showFromStart(detailBox(editor, 0), type.getTypeName());
    platform::givePlainText(detailMemo(editor, 1), type.getDefinition());
    // Any value other than 0 shows as ticked, while reading the panel back stores exactly 1 or 0.
    need<QCheckBox>(editor, QStringLiteral("ck_content_feas_abstract")).setChecked(type.getIsAbstract() != 0);
    need<QLabel>(editor, QStringLiteral("lbl_Content_feas(4)")).setText(memberLines(*type.getFeatureAttributes()));
}

void LoadFeatureAttributeToInterface(frm_MD_Metadata &editor, Feature_Attribute &attribute)
{
    platform::showFromStart(detailBox(editor, 10), attribute.getMemberName());
    platform::showFromStart(detailBox(editor, 11), attribute.getValueType());
    platform::givePlainText(detailMemo(editor, 13), attribute.getDefinition());
    detailBox(editor, 15).setText(attribute.getCardinalityLower());
    detailBox(editor, 16).setText(attribute.getCardinalityUpper());
    need<QLabel>(editor, QStringLiteral("lbl_Content_feas(6)")).setText(memberLines(*attribute.getCharacterizedby()));
}

// The panel of a type, or of an attribute, emptied.
void showBlank(frm_MD_Metadata &editor, bool attribute)
{
    if (attribute) {
        // A temporary object goes through the same loader as a real one, so a field added to the
        // loader is emptied here as well. It is initialised with the editor's globals before its
        // values are read, and is gone when the function returns.
        Feature_Attribute blank;
        blank.Inicialitzar(editor.context().globals());
        LoadFeatureAttributeToInterface(editor, blank);
    } else {
        Feature_Type blank;
        blank.Inicialitzar(editor.context().globals());
        LoadFeatureTypeToInterface(editor, blank);
    }
}

void LoadInterfaceToFeatureType(frm_MD_Metadata &editor, Feature_Type &type)
{
    // Writes straight into the object, before anything is validated. If validation then refuses,
    // the object already holds the new values, and Cancel relies on the ones kept by saveValues.
    type.setTypeName(detailBox(editor, 0).text());
    type.setDefinition(platform::plainTextKeeping(detailMemo(editor, 1), type.getDefinition()));
    type.setIsAbstract(need<QCheckBox>(editor, QStringLiteral("ck_content_feas_abstract")).isChecked() ? 1 : 0);
}

// A bound as typed: "--" reads as "-", and it must be a whole number of 32 bits; the empty text
// unsets it. Answers the refused text, or nothing when the bound was taken.
std::optional<QString> readBound(
    const QLineEdit &box, Feature_Attribute &attribute, bool (Feature_Attribute::*setter)(const QString &))
{
    QString text = box.text().trimmed();
    // For example " --5 " is trimmed and becomes "-5", which is taken. "2147483648" is one above
    // the largest 32-bit value and is refused, in which case the setter is not called and the
    // attribute keeps its former bound.
    text.replace(QStringLiteral("--"), QStringLiteral("-"));
    std::optional<qint64> bound;
    if (!readers::typedInteger(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), bound))
        return box.text();
    (attribute.*setter)(readers::userText(bound));
    return std::nullopt;
}

// Copies the panel into the attribute; answers false, after telling the user, when a bound is not
// a whole number (the other values are copied all the same).
bool LoadInterfaceToFeatureAttribute(frm_MD_Metadata &editor, Feature_Attribute &attribute)
{
    attribute.setMemberName(detailBox(editor, 10).text());
    attribute.setValueType(detailBox(editor, 11).text());
    attribute.setDefinition(platform::plainTextKeeping(detailMemo(editor, 13), attribute.getDefinition()));
    // Both bounds are read even when the lower one is refused, so a good upper bound is still
    // stored. With "a" and "b" typed, the message names "a", the first one refused.
    std::optional<QString> refused
        = readBound(detailBox(editor, 15), attribute, &Feature_Attribute::setCardinalityLower);
    if (const auto upper = readBound(detailBox(editor, 16), attribute, &Feature_Attribute::setCardinalityUpper);
        !refused)
        refused = upper;
    if (!refused)
        return true;
    platform::dialogs().popup(textosIdioma().Item(QStringLiteral("NUMBERS_1")).arg(refused->trimmed()), 2, 1, false);
    return false;
}

void saveValues(TreeState &state)
{
    // Cleared first, so that with no current object the list is empty and restoreValues does
    // nothing.
    state.savedTexts.clear();
    if (state.currentType) {
        state.savedTexts = {state.currentType->getTypeName(), state.currentType->getDefinition()};
        state.savedAbstract = state.currentType->getIsAbstract();
    } else if (state.currentAttribute) {
        const Feature_Attribute &a = *state.currentAttribute;
        // The order here is the order restoreValues reads by index. Its size checks, 2 texts for a
        // type and 5 for an attribute, have to change together with these lists.
        state.savedTexts = {
            a.getMemberName(), a.getValueType(), a.getDefinition(), a.getCardinalityLower(), a.getCardinalityUpper()};
    }
}

void restoreValues(TreeState &state)
{
    // The size check keeps the indexing in range and stops values saved for one kind of object
    // from being written into the other.
    if (state.currentType && state.savedTexts.size() == 2) {
        state.currentType->setTypeName(state.savedTexts[0]);
        state.currentType->setDefinition(state.savedTexts[1]);
        state.currentType->setIsAbstract(state.savedAbstract);
    } else if (state.currentAttribute && state.savedTexts.size() == 5) {
        Feature_Attribute &a = *state.currentAttribute;
        a.setMemberName(state.savedTexts[0]);
        a.setValueType(state.savedTexts[1]);
        a.setDefinition(state.savedTexts[2]);
        a.setCardinalityLower(state.savedTexts[3]);
        a.setCardinalityUpper(state.savedTexts[4]);
    }
}

// Cancel: a new object goes with its node; an existing one gets back what it had.
void cancelEdit(frm_MD_Metadata &editor, TreeState &state, Feature_TypeCollection &types)
{
    const QString key = state.currentType ? state.currentType->getNodeKey()
        : state.currentAttribute          ? state.currentAttribute->getNodeKey()
                                          : QString();
    if (!state.currentIsNew) {
        // The node needs no repair, because its text is changed by confirmEdit alone once the
        // values have passed.
        restoreValues(state);
        return;
    }
    if (QTreeWidgetItem *node = nodeByKey(editor, key)) {
        // The object goes before the node, since finding its owner needs the node's place in the
        // tree.
        removeObjectOfNode(node, types);
        removeNode(editor, node);
    }
}

// OK: false while the edit must stay open.
bool confirmEdit(frm_MD_Metadata &editor, TreeState &state)
{
    QString name;
    QString key;
    if (state.currentType) {
        LoadInterfaceToFeatureType(editor, *state.currentType);
        // A refusal leaves the mode and the panel as they are, so the user can correct the text
        // and confirm again, or cancel.
        if (!state.currentType->Validar())
            return false;
        name = state.currentType->getTypeName();
        key = state.currentType->getNodeKey();
    } else if (state.currentAttribute) {
        // The short circuit matters: with a refused bound the user has already been told, and
        // Validar is not run on top of that.
        if (!LoadInterfaceToFeatureAttribute(editor, *state.currentAttribute) || !state.currentAttribute->Validar())
            return false;
        name = state.currentAttribute->getMemberName();
        key = state.currentAttribute->getNodeKey();
    }
    // Brings the tree up to date with the accepted name; a new node shows the placeholder text
    // "New Item" until this point.
    if (QTreeWidgetItem *node = nodeByKey(editor, key)) {
        node->setText(0, name);
        node->setToolTip(0, platform::plainTip(name));
    }
    return true;
}

// The attribute's panel, or the type's: the other one hidden and disabled.
void showPanel(frm_MD_Metadata &editor, bool attribute)
{
    for (const auto &[name, shown] : {std::pair {QStringLiteral("frame_Cont_ContentType(2)"), !attribute},
             std::pair {QStringLiteral("frame_Cont_ContentType(3)"), attribute}}) {
        QWidget &panel = need(editor, name);
        panel.setVisible(shown);
        panel.setEnabled(shown);
    }
}

// Highlights the node (none for null), which becomes the chosen node, and shows it.
void highlightNode(frm_MD_Metadata &editor, QTreeWidgetItem *node)
{
    QTreeWidget &view = tree(editor);
    if (node) {
        view.setCurrentItem(node);
        view.scrollToItem(node);
    } else {
        view.clearSelection();
        view.setCurrentItem(nullptr);
    }
    // Called directly rather than left to the tree's signals: after an edit the node is usually
    // current already, and setting the same current item again emits no change.
    ChooseFeatureNode(editor, node);
}

// The node of the object being edited, highlighted while its edit lasts. The choice stays with the
// node chosen before, which a cancelled new object hands the highlight back to.
void highlightEdited(frm_MD_Metadata &editor, const QString &key)
{
    if (QTreeWidgetItem *node = nodeByKey(editor, key)) {
        // Keeps the tree silent until the end of this block, so moving the highlight for an edit
        // is not reported as the user choosing another node.
        const QSignalBlocker quiet(&tree(editor));
        tree(editor).setCurrentItem(node);
    }
}

MenuRunner &menuRunner()
{
    // Empty until setMenuRunner fills it; ShowFeaturesPopupMenu then runs the menu itself.
    static MenuRunner runner;
    return runner;
}

} // namespace

Feature_TypeCollection &featureTypes(frm_MD_Metadata &editor)
{
    MD_ContentInformationC &all = *editor.context().dataset->contentInfo;
    // The tree works on the first content record, so one is created when the dataset has none.
    // Merely asking for the types can therefore add a record. The reference points into the
    // dataset the editor has at this moment, so fetch it again for each operation instead of
    // keeping it.
    if (all.Count() == 0)
        all.Add(std::make_shared<MD_ContentInformation>());
    return *all.Item(1)->featureCatalogueDesc_temp->featureTypes;
}

QString NewFeatureNodeKey()
{
    // The first key is "nodeKey_1". Callers put "t " or "a " in front; without a prefix the key
    // starts with "n" and GetFeatureNodeType answers NoNode.
    return QStringLiteral("nodeKey_") + QString::number(++nodeCounter());
}

QString nodeKey(const QTreeWidgetItem *node)
{
    // A null node gives the empty key, which nodeByKey turns back into null and GetFeatureNodeType
    // into NoNode, so callers can pass "no node" through without testing for it.
    return node ? node->data(0, KeyRole).toString() : QString();
}

int GetFeatureNodeType(const QTreeWidgetItem *node)
{
    const QString key = nodeKey(node);
    if (key.startsWith(QLatin1Char('t')))
        return TypeNode;
    if (key.startsWith(QLatin1Char('a')))
        return AttributeNode;
    return NoNode;
}

QTreeWidgetItem *nodeByKey(frm_MD_Metadata &editor, const QString &key)
{
    return key.isEmpty() ? nullptr : TreeState::of(editor).nodes.value(key);
}

void LoadTreeFeatures(frm_MD_Metadata &editor, Feature_TypeCollection &types)
{
    TreeState &state = TreeState::of(editor);
    tree(editor).clear();
    // clear() has just deleted the items this map points to, so it must be emptied before any
    // lookup. The clicked key belongs to the old nodes as well.
    state.nodes.clear();
    state.clickedKey.clear();
    for (int position = 1; position <= types.Count(); ++position) {
        const FeatureTypePtr type = types.Item(position);
        const QString key = QStringLiteral("t ") + NewFeatureNodeKey();
        type->setNodeKey(key);
        QTreeWidgetItem *node = addNode(editor, nullptr, key, type->getTypeName());
        const FeatureAttributeCollectionPtr attributes = type->getFeatureAttributes();
        if (attributes->Count() > 0)
            loadAttributes(editor, node, *attributes);
    }
}

FeatureObject GetFeatureObjectFromNode(const QTreeWidgetItem *node, Feature_TypeCollection &types)
{
    if (!node)
        return {};
    // For a node C under attribute B under type A the path is A, B, C: A is looked up among the
    // types, B among A's attributes, C among the attributes that characterise B. Keys are
    // compared, not positions, so the order of nodes in the tree need not match the collections.
    QList<const QTreeWidgetItem *> path; // from the top-level node down to the node
    for (const QTreeWidgetItem *step = node; step; step = step->parent())
        path.prepend(step);
    const int typePosition = positionOfKey(types, nodeKey(path.first()));
    if (typePosition == 0)
        return {};
    const FeatureTypePtr type = types.Item(typePosition);
    if (path.size() == 1)
        return {type, nullptr};
    FeatureAttributeCollectionPtr attributes = type->getFeatureAttributes();
    FeatureAttributePtr attribute;
    for (qsizetype level = 1; level < path.size(); ++level) {
        const int position = positionOfKey(*attributes, nodeKey(path[level]));
        // A key missing at any level ends the walk with an empty object, rather than the last
        // ancestor that was found.
        if (position == 0)
            return {};
        attribute = attributes->Item(position);
        attributes = attribute->getCharacterizedby();
    }
    // At most one of the two pointers in the result is set, which is what callers test to tell the
    // kind.
    return {nullptr, attribute};
}

FeatureTypePtr FeatureTypeNodeAdd(frm_MD_Metadata &editor, Feature_TypeCollection &types, const QString &text)
{
    const QString key = QStringLiteral("t ") + NewFeatureNodeKey();
    QTreeWidgetItem *node = addNode(editor, nullptr, key, text);
    auto type = std::make_shared<Feature_Type>();
    type->Inicialitzar(editor.context().globals());
    // The object receives the key and empty texts; the text passed in goes to the node only. The
    // name box thus does not take over the placeholder.
    type->setValues(0, key, QString(), QString());
    types.Add(type);
    tree(editor).scrollToItem(node);
    return type;
}

FeatureAttributePtr FeatureAttributeNodeAdd(
    frm_MD_Metadata &editor, QTreeWidgetItem *parentNode, Feature_TypeCollection &types, const QString &text)
{
    // The owner is resolved before anything is created, so when the parent node has no object
    // neither an attribute nor a node is left behind. The null result makes ShowFeatureAttribute
    // do nothing.
    const FeatureObject owner = GetFeatureObjectFromNode(parentNode, types);
    if (owner.isNull())
        return nullptr;
    const QString key = QStringLiteral("a ") + NewFeatureNodeKey();
    auto attribute = std::make_shared<Feature_Attribute>();
    attribute->Inicialitzar(editor.context().globals());
    attribute->setNodeKey(key);
    (owner.type ? owner.type->getFeatureAttributes() : owner.attribute->getCharacterizedby())->Add(attribute);
    QTreeWidgetItem *node = addNode(editor, parentNode, key, text);
    parentNode->setExpanded(true);
    tree(editor).scrollToItem(node);
    return attribute;
}

void FeatureNodeDelete(frm_MD_Metadata &editor, QTreeWidgetItem *node, Feature_TypeCollection &types)
{
    // If the object cannot be found the node stays too, so the tree does not lose a node whose
    // object was not removed.
    if (node && removeObjectOfNode(node, types))
        removeNode(editor, node);
}

QTreeWidgetItem *clickedFeatureNode(frm_MD_Metadata &editor)
{
    return nodeByKey(editor, TreeState::of(editor).clickedKey);
}

void setClickedFeatureNode(frm_MD_Metadata &editor, QTreeWidgetItem *node)
{
    TreeState::of(editor).clickedKey = nodeKey(node);
}

int clickedFeatureNodeKind(frm_MD_Metadata &editor)
{
    return GetFeatureNodeType(clickedFeatureNode(editor));
}

void ChooseFeatureNode(frm_MD_Metadata &editor, QTreeWidgetItem *node)
{
    // While an edit runs, the choice and the panel must not move. FinishFeatureEdit depends on the
    // clicked key still naming the node chosen before the edit.
    if (featuresEditMode(editor) != Browse)
        return;
    setClickedFeatureNode(editor, node);
    if (node) {
        ShowSelectedFeatureNode(editor, featureTypes(editor));
    } else {
        // With nothing chosen both panels are emptied, the hidden one included, so no old values
        // reappear when it is shown again; the type's panel is the one left visible.
        showBlank(editor, true);
        showBlank(editor, false);
        showPanel(editor, false);
    }
    featuresButtons_refreshState(editor);
}

void ShowSelectedFeatureNode(frm_MD_Metadata &editor, Feature_TypeCollection &types)
{
    TreeState &state = TreeState::of(editor);
    // When the clicked node leads to no object, neither branch runs and the panels keep what they
    // show.
    const FeatureObject shown = GetFeatureObjectFromNode(clickedFeatureNode(editor), types);
    if (shown.type) {
        showPanel(editor, false);
        state.currentType = shown.type;
        LoadFeatureTypeToInterface(editor, *shown.type);
    } else if (shown.attribute) {
        showPanel(editor, true);
        state.currentAttribute = shown.attribute;
        LoadFeatureAttributeToInterface(editor, *shown.attribute);
    }
}

void ShowFeatureType(frm_MD_Metadata &editor, const FeatureTypePtr &type, bool isNew)
{
    if (!type)
        return;
    TreeState &state = TreeState::of(editor);
    SetFeaturesEditMode(editor, EditingType);
    LoadFeatureTypeToInterface(editor, *type);
    state.currentType = type;
    state.currentAttribute = nullptr;
    state.currentIsNew = isNew;
    // Must follow the assignments above, because saveValues takes its values from the current
    // object and picks the kind by which pointer is set.
    saveValues(state);
    highlightEdited(editor, type->getNodeKey());
}

void ShowFeatureAttribute(frm_MD_Metadata &editor, const FeatureAttributePtr &attribute, bool isNew)
{
    if (!attribute)
        return;
    TreeState &state = TreeState::of(editor);
    SetFeaturesEditMode(editor, EditingAttribute);
    LoadFeatureAttributeToInterface(editor, *attribute);
    state.currentAttribute = attribute;
    state.currentType = nullptr;
    state.currentIsNew = isNew;
    saveValues(state);
    highlightEdited(editor, attribute->getNodeKey());
}

void SetFeaturesEditMode(frm_MD_Metadata &editor, int mode)
{
    // Stored first, so that code called further down which asks featuresEditMode gets the new
    // mode.
    TreeState::of(editor).mode = mode;
    const bool browsing = mode == Browse;
    auto &tabs = need<QTabWidget>(editor, QStringLiteral("tabMD"));
    // The page being shown stays enabled: a tab widget moves away from a page that is disabled.
    for (int tab = 0; tab < tabs.count(); ++tab) {
        // During an edit the pages other than the one shown are locked. Afterwards they are
        // enabled again except page 7, which this loop leaves disabled.
        if (tab != tabs.currentIndex())
            tabs.setTabEnabled(tab, browsing && tab != 7);
    }
    // Runs after the loop, so whatever page states it sets are not overwritten by it.
    if (browsing)
        editor.combo_HierarchyLevel_Click();
    editor.setPanelEdit(browsing ? nullptr : &need<QPushButton>(editor, QStringLiteral("b_features(1)")));
    for (const char *name : {"Frame17", "treeFeatures"})
        need(editor, QString::fromLatin1(name)).setEnabled(browsing);
    // Browse mode brings up the type's panel; when an edit of an attribute ends, the following
    // highlightNode switches back to the attribute's.
    showPanel(editor, mode == EditingAttribute);
    // Buttons 0 and 1 work during an edit, buttons 2 to 5 while browsing.
    for (int index = 0; index <= 5; ++index)
        need(editor, QStringLiteral("b_features(%1)").arg(index)).setEnabled(index <= 1 ? !browsing : browsing);
    setDetailEditable(editor, !browsing);
}

void setDetailEditable(frm_MD_Metadata &editor, bool editable)
{
    // Read-only instead of disabled, so the texts can still be selected and copied while browsing.
    // A check box has no read-only state, so that one is disabled.
    for (int index : {0, 10, 11, 15, 16})
        detailBox(editor, index).setReadOnly(!editable);
    for (int index : {1, 13})
        detailMemo(editor, index).setReadOnly(!editable);
    need(editor, QStringLiteral("ck_content_feas_abstract")).setEnabled(editable);
}

int featuresEditMode(frm_MD_Metadata &editor)
{
    return TreeState::of(editor).mode;
}

void FinishFeatureEdit(frm_MD_Metadata &editor, Feature_TypeCollection &types, bool cancel)
{
    TreeState &state = TreeState::of(editor);
    if (state.mode == Browse)
        return;
    if (cancel)
        cancelEdit(editor, state, types);
    else if (!confirmEdit(editor, state))
        return;
    // What is highlighted and shown next: the node edited, or, for a new one cancelled (gone with
    // its node), the node chosen before the edit, or nothing.
    const QString editedKey = state.currentType ? state.currentType->getNodeKey()
        : state.currentAttribute                ? state.currentAttribute->getNodeKey()
                                                : QString();
    // The key is still readable after a cancel, because the state holds the object until the lines
    // below. For a new attribute cancelled under a type, this lookup gives null and the clicked
    // type node is shown instead.
    QTreeWidgetItem *shown = nodeByKey(editor, editedKey);
    if (!shown)
        shown = clickedFeatureNode(editor);
    state.currentType = nullptr;
    state.currentAttribute = nullptr;
    state.currentIsNew = false;
    // Browse mode must be back before highlightNode, since ChooseFeatureNode ignores requests made
    // during an edit.
    SetFeaturesEditMode(editor, Browse);
    highlightNode(editor, shown);
}

void ShowFeaturesPopupMenu(frm_MD_Metadata &editor, const QPoint &globalPos)
{
    QMenu menu(&editor);
    menu.setObjectName(QStringLiteral("mnuPopup"));
    const auto item = [&menu](const char *name, const QString &text) {
        QAction *action = menu.addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    QAction *addType
        = item("mnuPopup_AddFeatureType", textosIdioma().Item(QStringLiteral("frm_Features.popupAddFeaType")));
    QAction *addAttribute = item(
        "mnuPopup_AddFeatureAttribute", textosIdioma().Item(QStringLiteral("frm_Features.popupAddFeaAttribute")));
    QAction *separator = menu.addSeparator();
    separator->setObjectName(QStringLiteral("mnuPopup_Separacio"));
    QAction *remove = item("mnuPopup_Delete", QString());
    // With no node clicked the menu offers adding a type; on a type, adding an attribute and
    // deleting; on an attribute, deleting alone.
    const int kind = clickedFeatureNodeKind(editor);
    addType->setVisible(kind == NoNode);
    addAttribute->setVisible(kind == TypeNode);
    separator->setVisible(kind == TypeNode);
    remove->setVisible(kind != NoNode);
    if (kind == TypeNode)
        remove->setText(textosIdioma().Item(QStringLiteral("frm_Features.popupDeleteFeaType")));
    else if (kind == AttributeNode)
        remove->setText(textosIdioma().Item(QStringLiteral("frm_Features.popupDeleteFeaAttribute")));

    // The call returns once the menu is closed. A menu dismissed without a choice gives null,
    // which matches none of the actions, so nothing happens.
    QAction *chosen = menuRunner() ? menuRunner()(menu, globalPos) : menu.exec(globalPos);
    if (chosen == addType)
        mnuPopup_AddFeatureType_Click(editor);
    else if (chosen == addAttribute)
        mnuPopup_AddFeatureAttribute_Click(editor);
    else if (chosen == remove)
        mnuPopup_Delete_Click(editor);
}

void mnuPopup_AddFeatureType_Click(frm_MD_Metadata &editor)
{
    Feature_TypeCollection &types = featureTypes(editor);
    // The object and its node exist before the edit starts; the final true marks them as new, so
    // that Cancel takes both away again.
    ShowFeatureType(editor, FeatureTypeNodeAdd(editor, types, QStringLiteral("New Item")), true);
}

void mnuPopup_AddFeatureAttribute_Click(frm_MD_Metadata &editor)
{
    // Attributes are added below feature types only, the clicked one: the node the button and the
    // menu were offered for.
    QTreeWidgetItem *parent = clickedFeatureNode(editor);
    if (GetFeatureNodeType(parent) != TypeNode)
        return;
    Feature_TypeCollection &types = featureTypes(editor);
    ShowFeatureAttribute(editor, FeatureAttributeNodeAdd(editor, parent, types, QStringLiteral("New Item")), true);
}

void mnuPopup_Delete_Click(frm_MD_Metadata &editor)
{
    QTreeWidgetItem *node = clickedFeatureNode(editor);
    if (!node)
        return;
    // No is the preselected answer, and anything other than Yes leaves the node alone.
    const auto answer = platform::dialogs().message(
        textosIdioma().Item(QStringLiteral("frm_Features.eliminarNode")).arg(node->text(0)),
        platform::MessageIcon::Question, platform::MessageButtons::YesNo, platform::MessageAnswer::No);
    if (answer != platform::MessageAnswer::Yes)
        return;
    TreeState &state = TreeState::of(editor);
    // Lets go of the objects on show, so the state does not keep a deleted one alive. Nodes and
    // attributes nested below the deleted one go with it.
    state.currentType = nullptr;
    state.currentAttribute = nullptr;
    FeatureNodeDelete(editor, node, featureTypes(editor));
    // The tree has highlighted a neighbour of the deleted node, or nothing: that is shown.
    highlightNode(editor, tree(editor).currentItem());
}

void setMenuRunner(MenuRunner runner)
{
    // An empty runner brings back the ordinary menu.exec. The setting applies to the menus of all
    // editors, not to one window.
    menuRunner() = std::move(runner);
}

} // namespace Funcions_Features

} // namespace kelmo
