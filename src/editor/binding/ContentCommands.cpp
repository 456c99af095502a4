#include "Commands.h"
#include "Content.h"
#include "EditorView.h"
#include "FeatureTree.h"
#include "core/ErrorTrap.h"
#include "editor/frm_MD_Metadata.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace kelmo {

namespace {

using binding::need;
using namespace Funcions_Features;

// Hands the presses in the feature tree to treeFeatures_MouseDown, which selects the node itself:
// the press goes no further.
class TreePresses : public QObject {
public:
    TreePresses(frm_MD_Metadata &editor, QObject *parent)
        : QObject(parent)
        , m_editor(editor)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return QObject::eventFilter(watched, event);
        const auto *press = static_cast<QMouseEvent *>(event);
        const int button = press->button() == Qt::RightButton ? 2 : press->button() == Qt::LeftButton ? 1 : 0;
        const QPoint pos = press->position().toPoint();
        trapErrors("frm_MD_Metadata.treeFeatures_MouseDown()",
            [&] { Funcions_Content::treeFeatures_MouseDown(m_editor, button, pos); });
        return true;
    }

private:
    frm_MD_Metadata &m_editor;
};

} // namespace

void Funcions_Content::optBut_Dist_ContentType_Click(frm_MD_Metadata &editor, int index)
{
    activaTipusContingut(index, editor);
}

void Funcions_Content::b_features_Click(frm_MD_Metadata &editor, int index)
{
    Feature_TypeCollection &types = featureTypes(editor);
    switch (index) {
    case 0:
    case 1:
        FinishFeatureEdit(editor, types, index == 1);
        break;
    case 2: {
        // A node removed since the press stands for nothing: Edit then does nothing.
        const FeatureObject clicked = GetFeatureObjectFromNode(clickedFeatureNode(editor), types);
        if (clicked.type)
            ShowFeatureType(editor, clicked.type);
        else if (clicked.attribute)
            ShowFeatureAttribute(editor, clicked.attribute);
        break;
    }
    case 3:
        mnuPopup_AddFeatureType_Click(editor);
        break;
    case 4:
        mnuPopup_AddFeatureAttribute_Click(editor);
        break;
    case 5:
        mnuPopup_Delete_Click(editor);
        break;
    default:
        break;
    }
}

void Funcions_Content::treeFeatures_MouseDown(frm_MD_Metadata &editor, int button, const QPoint &pos)
{
    auto &tree = need<QTreeWidget>(editor, QStringLiteral("treeFeatures"));
    QTreeWidgetItem *node = tree.itemAt(pos);
    if (node) {
        tree.setCurrentItem(node);
    } else {
        tree.clearSelection();
        tree.setCurrentItem(nullptr);
    }
    // Made the chosen node also when it was highlighted already.
    ChooseFeatureNode(editor, node);
    tree.setFocus();
    if (button == 2)
        ShowFeaturesPopupMenu(editor, tree.viewport()->mapToGlobal(pos));
}

void featuresButtons_refreshState(frm_MD_Metadata &editor)
{
    const int kind = clickedFeatureNodeKind(editor);
    const bool node = kind == TypeNode || kind == AttributeNode;
    need(editor, QStringLiteral("b_features(2)")).setEnabled(node);
    need(editor, QStringLiteral("b_features(3)")).setEnabled(true);
    need(editor, QStringLiteral("b_features(4)")).setEnabled(kind == TypeNode);
    need(editor, QStringLiteral("b_features(5)")).setEnabled(node);
}

void Commands::connectContent(frm_MD_Metadata &editor)
{
    using namespace Funcions_Content;
    frm_MD_Metadata *window = &editor;
    for (int index : {0, 1}) {
        QObject::connect(&need<QRadioButton>(editor, QStringLiteral("optBut_Dist_ContentType(%1)").arg(index)),
            &QRadioButton::clicked, window, trapped("frm_MD_Metadata.optBut_Dist_ContentType_Click()", [window, index] {
                optBut_Dist_ContentType_Click(*window, index);
            }));
    }
    for (int index = 0; index <= 5; ++index) {
        QObject::connect(&need<QPushButton>(editor, QStringLiteral("b_features(%1)").arg(index)), &QPushButton::clicked,
            window,
            trapped("frm_MD_Metadata.b_features_Click()", [window, index] { b_features_Click(*window, index); }));
    }
    auto &tree = need<QTreeWidget>(editor, QStringLiteral("treeFeatures"));
    tree.viewport()->installEventFilter(new TreePresses(editor, &tree));
    // The keys move the highlight too: the node they reach is the chosen one.
    QObject::connect(&tree, &QTreeWidget::currentItemChanged, window, [window](QTreeWidgetItem *current) {
        trapErrors(
            "frm_MD_Metadata.treeFeatures_NodeClick()", [window, current] { ChooseFeatureNode(*window, current); });
    });
    // Before the first press only a type can be added; the panel shows nothing to type into.
    need(editor, QStringLiteral("b_features(0)")).setEnabled(false);
    need(editor, QStringLiteral("b_features(1)")).setEnabled(false);
    featuresButtons_refreshState(editor);
    need(editor, QStringLiteral("frame_Cont_ContentType(3)")).setVisible(false);
    setDetailEditable(editor, false);
    // The member lists of the panels run down from their first line; a long name goes on over the
    // next lines.
    for (const char *list : {"lbl_Content_feas(4)", "lbl_Content_feas(6)"}) {
        auto &members = need<QLabel>(editor, QString::fromLatin1(list));
        members.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        members.setWordWrap(true);
    }
}

} // namespace kelmo
