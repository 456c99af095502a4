/*
 * Checks the editor's validation tree: how it is built, which fields count as filled, how errors
 * are painted and listed, and how choosing a node or an error row moves the user to its control.
 * Nodes are found by keys such as i1004, and their state is read from item data roles, above all
 * the name of the picture they show. Most tests open an editor window on a stored metaset and
 * drive it through its own handlers. The test of filled fields needs no window: it loads a record,
 * changes it and asks filledFields directly. Within a test the steps share one editor, so later
 * expectations depend on the tabs, selection and messages left by earlier ones.
 */
#include "editor/ValidationTree.h"

#include "EditorFixture.h"
#include "core/isoCodeList.h"
#include "core/isoTractamentErrorsValidacio.h"
#include "core/isoVersioIdiomatica.h"
#include "editor/ControlRegistry.h"
#include "model/identification/EX_Extent.h"
#include "model/identification/EX_ExtentCollection.h"
#include "model/identification/MD_DataIdentification.h"
#include "model/record/MD_Identification.h"
#include "model/record/MD_IdentificationCollection.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>

using namespace kelmo;
using namespace kelmo::test;
namespace I = kelmo::Inicialitzadors;

namespace {

// The helpers are static and take the editor or its tree as an argument, so they keep no state
// between checks and read the widgets afresh at each call.
class ValidationTreeTest : public EditorTest {
protected:
    static QTreeWidget *tree(const frm_MD_Metadata &editor)
    {
        return editor.control<QTreeWidget>(QStringLiteral("treeValidacio"));
    }
    static QTreeWidget *errors(const frm_MD_Metadata &editor)
    {
        return editor.control<QTreeWidget>(QStringLiteral("ListView_Errors"));
    }
    // Gives the name of the picture stored on the node, not the icon drawn. The node found is used
    // without a test, so the key must belong to a node of the tree.
    static QString image(const frm_MD_Metadata &editor, const char *key)
    {
        return I::nodeByKey(tree(editor), QLatin1String(key))->data(0, I::ImageRole).toString();
    }
    // Counts the node itself before its children, so a root with two leaves gives 3. The walk is a
    // std::function because a lambda held in an auto variable cannot call itself by name.
    static int nodeCount(QTreeWidget *tree)
    {
        int count = 0;
        std::function<void(QTreeWidgetItem *)> visit = [&](QTreeWidgetItem *node) {
            ++count;
            for (int i = 0; i < node->childCount(); ++i)
                visit(node->child(i));
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            visit(tree->topLevelItem(i));
        return count;
    }
    // Collects the keys of the nodes showing the error picture, a parent before its children and
    // siblings in order. The result follows the tree and not the order of the errors, and callers
    // compare it as an ordered list.
    static QStringList markedInError(QTreeWidget *tree)
    {
        QStringList keys;
        std::function<void(QTreeWidgetItem *)> visit = [&](QTreeWidgetItem *node) {
            if (node->data(0, I::ImageRole).toString() == QLatin1String("img_buit_oblig"))
                keys << node->data(0, I::KeyRole).toString();
            for (int i = 0; i < node->childCount(); ++i)
                visit(node->child(i));
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            visit(tree->topLevelItem(i));
        return keys;
    }
    // Makes the node current and goes no further: the tests call the double-click or locate
    // handler themselves afterwards.
    static void select(const frm_MD_Metadata &editor, const char *key)
    {
        tree(editor)->setCurrentItem(I::nodeByKey(tree(editor), QLatin1String(key)));
    }
};

TEST_F(ValidationTreeTest, TheTreeHoldsTheDocumentsNodesInTheInterfaceLanguageAndIsRebuiltOnReopening)
{
    // The second turn opens another metaset and expects the same count and a single root, which
    // would fail if the tree were filled on top of the earlier nodes.
    for (qint64 metaset : {100001, 100002}) {
        frm_MD_Metadata *editor = show(metaset);
        ASSERT_TRUE(editor);
        QTreeWidget *view = tree(*editor);
        // The count includes the root, so 108 nodes lie below it.
        EXPECT_EQ(nodeCount(view), 109);
        ASSERT_EQ(view->topLevelItemCount(), 1);
        QTreeWidgetItem *root = view->topLevelItem(0);
        // The root stands for no control: it has an empty key and is neither tab, option nor
        // field. Navigation from it therefore has nowhere to go.
        EXPECT_TRUE(root->data(0, I::KeyRole).toString().isEmpty());
        EXPECT_FALSE(root->data(0, I::IsTabRole).toBool() || root->data(0, I::IsRadioRole).toBool()
            || root->data(0, I::IsFieldRole).toBool());
        for (const QString &id : ControlRegistry::identifiers()) {
            QTreeWidgetItem *node = I::nodeByKey(view, id);
            ASSERT_TRUE(node) << id.toStdString();
            // A leaf has nothing to expand, so it passes without being marked as expanded.
            EXPECT_TRUE(node->isExpanded() || node->childCount() == 0) << id.toStdString();
        }
        EXPECT_EQ(
            I::nodeByKey(view, QStringLiteral("i1004"))->text(0), QStringLiteral("Nom de l'estàndard de metadades"));
        // The activation's validation has replaced the pictures the fields were built with.
        EXPECT_EQ(image(*editor, "i1004"), QStringLiteral("img_buit"));
        EXPECT_EQ(image(*editor, "i2000"), QStringLiteral("img_tab"));
        EXPECT_EQ(image(*editor, "i2150"), QStringLiteral("img_rb"));
        EXPECT_EQ(I::nodeByKey(view, QStringLiteral("i2150"))->data(0, I::IsRadioRole), true);
        EXPECT_EQ(I::nodeByKey(view, QStringLiteral("i2600"))->data(0, I::TabIndexRole), 5);
        // The help pane shows at opening.
        EXPECT_EQ(editor->control<QTabBar>(QStringLiteral("TabStrip_Ajuda_Errors"))->currentIndex(), 0);
        EXPECT_FALSE(errors(*editor)->isVisibleTo(editor));
        editor->close();
        // No event loop runs between the two turns, so deletions put off by closing the window are
        // carried out here, before the next editor opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ValidationTreeTest, EachKindOfTestMarksItsFieldWhenItHoldsAValue)
{
    // Picks a language sure to differ from the metaset's: "es" gives "en", and any other, such as
    // "ca", gives "es".
    const auto otherLanguage = [](const md_metadata &r) {
        return r.globals->idiomaDelMetaset->definition == QLatin1String("es") ? QStringLiteral("en")
                                                                              : QStringLiteral("es");
    };
    // Code-list elements are shared with their lists: a case gives the record an element of its own.
    const auto element = [](qint64 id) {
        auto made = std::make_shared<isoCodeListElement>();
        made->id = id;
        return made;
    };
    // Adds a blank extent to the identification and hands it back, so that one case can set its
    // minimum to 0.0 and another leave it unset. The pair shows that a given zero counts as a
    // value.
    const auto extent = [](md_metadata &r) {
        auto added = std::make_shared<EX_Extent>();
        r.identificationInfo->Item(1)->dataid->extent->Add(added);
        return added;
    };
    // Each row names the case for the failure message, the key to look for, the change made to the
    // record and whether the key must then be among the filled ones. What counts depends on the
    // field: an element with id -1 leaves i1001 empty but fills i1002, and id 0 leaves i1006
    // empty.
    const struct {
        const char *name;
        const char *id;
        std::function<void(md_metadata &)> change;
        bool filled;
    } kCases[] = {
        {"text given", "i1004", [](md_metadata &r) { r.metadataStandardName = QStringLiteral("ISO 19115"); }, true},
        {"text empty", "i1004", [](md_metadata &r) { r.metadataStandardName.clear(); }, false},
        {"text of blanks", "i1005", [](md_metadata &r) { r.metadataStandardVersion = QStringLiteral(" "); }, true},
        {"language text in the metaset language", "i2002",
            [](md_metadata &r) { r.identificationInfo->Item(1)->Abstract->setTXT(QStringLiteral("Resum")); }, true},
        {"language text in another language only", "i2002",
            [&](md_metadata &r) {
                // The text in the metaset's language is emptied first. Otherwise one already
                // stored in the record could fill the field and hide that the other language does
                // not count.
                r.identificationInfo->Item(1)->Abstract->setTXT({});
                r.identificationInfo->Item(1)->Abstract->setTXT(QStringLiteral("Abstract"), otherLanguage(r));
            },
            false},
        {"language text without a version in the metaset language", "i2003",
            [](md_metadata &r) { r.identificationInfo->Item(1)->purpose = std::make_shared<isoVersioIdiomatica>(); },
            false},
        {"code chosen", "i1001", [&](md_metadata &r) { r.hierarchyLevel = element(5); }, true},
        {"code never chosen", "i1001", [&](md_metadata &r) { r.hierarchyLevel = element(-1); }, false},
        {"language never chosen counts", "i1002", [&](md_metadata &r) { r.language = element(-1); }, true},
        {"language 0 does not", "i1006", [&](md_metadata &r) { r.characterSet = element(0); }, false},
        {"count", "i2009",
            [&](md_metadata &r) { r.identificationInfo->Item(1)->dataid->topicCategory->Add(element(3)); }, true},
        {"identifier", "i1007", [](md_metadata &r) { r.contact->id = 7; }, true},
        {"no identifier", "i1007", [](md_metadata &r) { r.contact->id = 0; }, false},
        {"number given as 0", "i2505", [&](md_metadata &r) { extent(r)->verticalExtent_minimum = 0.0; }, true},
        {"number not given", "i2505", [&](md_metadata &r) { extent(r); }, false},
        {"date", "i1003", [](md_metadata &r) { r.dateStamp = QDate(2024, 5, 1); }, true},
        {"no date", "i1003", [](md_metadata &r) { r.dateStamp = QDate(); }, false},
        {"no identification leaves its fields empty", "i2002",
            [](md_metadata &r) {
                // An empty collection has no item to read, so the fields that belong to an
                // identification must come out empty without stopping the test of the rest. The
                // standard name set beside it is looked at by the later case on i1004.
                r.identificationInfo = std::make_shared<MD_IdentificationCollection>();
                r.metadataStandardName = QStringLiteral("ISO");
            },
            false},
        {"no identification: later rows still tested", "i7001",
            [](md_metadata &r) { r.identificationInfo = std::make_shared<MD_IdentificationCollection>(); }, false},
        {"no identification: earlier rows still marked", "i1004",
            [](md_metadata &r) {
                r.identificationInfo = std::make_shared<MD_IdentificationCollection>();
                r.metadataStandardName = QStringLiteral("ISO");
            },
            true},
        {"the geometric object count is never marked", "i4103", [](md_metadata &) {}, false},
    };
    for (const auto &c : kCases) {
        // A new context and a fresh load for each case keep one change from reaching the next. The
        // record is held by reference, so the context has to live until the check is done.
        EditContext context(objecteArrel().globals);
        md_metadata &record = context.Load(100001);
        c.change(record);
        // The comparison works both ways: a key missing when expected fails, and so does one
        // present when it should not be.
        EXPECT_EQ(I::filledFields(record).contains(QLatin1String(c.id)), c.filled) << c.name;
    }
}

TEST_F(ValidationTreeTest, ErrorsMarkTheirNodesAndListTheirRowsAndAMendedErrorLeavesNoMark)
{
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    // Gives i1004 a value beforehand, so that once its error is gone it must return to the filled
    // picture and not to the empty one.
    editor->context().dataset->metadataStandardName = QStringLiteral("ISO 19115");
    isoTreeNodeCollection entries;
    entries.AfegirNode(QStringLiteral("i1004"), QStringLiteral("first"));
    entries.AfegirNode(QStringLiteral("i5000"), QStringLiteral("no reference system"));
    // A second error on a node that already has one: the node keeps the last text, "second", while
    // the list keeps the first.
    entries.AfegirNode(QStringLiteral("i1004"), QStringLiteral("second"));
    editor->showValidation(&entries);

    EXPECT_EQ(image(*editor, "i1004"), QStringLiteral("img_buit_oblig"));
    EXPECT_EQ(
        I::nodeByKey(tree(*editor), QStringLiteral("i1004"))->data(0, I::TextErrorRole), QStringLiteral("second"));
    EXPECT_EQ(image(*editor, "i5000"), QStringLiteral("img_buit_oblig"));
    EXPECT_EQ(image(*editor, "i1005"), QStringLiteral("img_buit"));
    QTreeWidget *list = errors(*editor);
    // Three entries give two rows, because the repeated i1004 adds none of its own.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Nom de l'estàndard de metadades"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("first"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("no reference system"));
    EXPECT_TRUE(list->isHeaderHidden());

    // The errors mended, the next repaint leaves no error mark, sections included.
    editor->showValidation(nullptr);
    // A null collection stands for no errors. The repaint must restore each node's own picture:
    // the tab picture for the section i5000, the filled one for i1004.
    EXPECT_TRUE(markedInError(tree(*editor)).isEmpty());
    EXPECT_EQ(image(*editor, "i5000"), QStringLiteral("img_tab"));
    EXPECT_EQ(image(*editor, "i1004"), QStringLiteral("img_ple"));
    EXPECT_EQ(list->topLevelItemCount(), 0);

    // An entry naming no node of the tree marks nothing and is still listed, with the place it
    // failed in; the entries after it are marked and listed, and nothing is logged.
    isoTreeNodeCollection unplaced;
    unplaced.AfegirNode(QStringLiteral("i1005"), QStringLiteral("a"));
    unplaced.AfegirNode(QStringLiteral("i9999"), QStringLiteral("b"), false, QStringLiteral("Distribuïdor 1"));
    // The root's key is empty too, yet an entry without a key must not mark it: markedInError
    // would then return an empty key ahead of i1005.
    unplaced.AfegirNode(QString(), QStringLiteral("c"));
    unplaced.AfegirNode(QStringLiteral("i1006"), QStringLiteral("d"));
    editor->showValidation(&unplaced);
    EXPECT_EQ(markedInError(tree(*editor)), QStringList({QStringLiteral("i1005"), QStringLiteral("i1006")}));
    QStringList rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        rows << list->topLevelItem(row)->text(0) + QLatin1Char('|') + list->topLevelItem(row)->text(1);
    EXPECT_EQ(rows.size(), 4);
    // Rows are joined as name|text. The two middle ones have nothing before the bar because no
    // node lends them a name, and the place given with i9999 is put before its text, as
    // "Distribuïdor 1: b".
    EXPECT_EQ(rows.mid(1, 2), QStringList({QStringLiteral("|Distribuïdor 1: b"), QStringLiteral("|c")}));
    EXPECT_TRUE(log().isEmpty()) << log().toStdString();

    // After every repaint the names still wrap within the tree's width: nothing to scroll sideways.
    QCoreApplication::processEvents();
    // Pending events are handled first, so that any layout still waiting is done before the widths
    // are compared.
    EXPECT_EQ(tree(*editor)->columnWidth(0), tree(*editor)->viewport()->width());
}

TEST_F(ValidationTreeTest, NavigationOpensThePagesAndOptionsOnTheWayAndShowsTheErrorBeforeTheFocus)
{
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    // Qt reports a focus widget only for the active window, so without this the focus check below
    // could fail even after correct navigation.
    QApplication::setActiveWindow(editor->window());
    auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
    auto *inner = editor->control<QTabWidget>(QStringLiteral("SSTab1"));
    // The inner page and the option start away from where i2151 lives, so reaching page 0 and
    // option 0 can only come from the navigation.
    inner->setCurrentIndex(3);
    editor->control<QAbstractButton>(QStringLiteral("optButConstraintType(1)"))->setChecked(true);
    auto *widen = editor->control<QAbstractButton>(QStringLiteral("b_Met_ExpandCollapseTree"));
    widen->click();
    isoTreeNodeCollection entries;
    entries.AfegirNode(QStringLiteral("i2151"), QStringLiteral("Falten les restriccions d'accés"));
    editor->showValidation(&entries);

    select(*editor, "i2151");
    editor->treeValidacio_DblClick();
    EXPECT_EQ(widen->text(), QStringLiteral(">>"));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(inner->currentIndex(), 0);
    EXPECT_TRUE(editor->control<QAbstractButton>(QStringLiteral("optButConstraintType(0)"))->isChecked());
    EXPECT_EQ(shownTexts(), QStringList({QStringLiteral("Falten les restriccions d'accés")}));
    // The focus must end on the list of access constraints, even though the message with the error
    // was shown on the way.
    EXPECT_EQ(QApplication::focusWidget(), editor->control(QStringLiteral("lst_ID_AccessConstraints")));

    // A disabled page or control is passed over silently.
    tabs->setCurrentIndex(0);
    tabs->setTabEnabled(7, false);
    select(*editor, "i8000");
    editor->treeValidacio_DblClick();
    EXPECT_EQ(tabs->currentIndex(), 0);
    editor->control(QStringLiteral("txt_Met_MetadataStandardVersion"))->setEnabled(false);
    select(*editor, "i1005");
    // Page 2 is chosen after the node, so a jump to the page of the disabled control would show as
    // a changed index.
    tabs->setCurrentIndex(2);
    editor->treeValidacio_DblClick();
    EXPECT_EQ(tabs->currentIndex(), 2);

    // The root does nothing; no node selected says so.
    tree(*editor)->setCurrentItem(tree(*editor)->topLevelItem(0));
    editor->treeValidacio_DblClick();
    EXPECT_EQ(tabs->currentIndex(), 2);
    tree(*editor)->setCurrentItem(nullptr);
    editor->b_Tree_Locate_Click();
    // The second text shown is the one for no selection; the first was the error of i2151. This
    // also proves that the disabled targets and the root showed nothing in between.
    EXPECT_EQ(shownTexts().value(1), textosIdioma().Item(QStringLiteral("MB064")));

    // A click on an error row selects its node and goes there.
    editor->ListView_Errors_ItemClick(errors(*editor)->topLevelItem(0));
    // The current node was cleared and page 2 was open, so both this node and page 1 come from the
    // click on the row.
    EXPECT_EQ(tree(*editor)->currentItem(), I::nodeByKey(tree(*editor), QStringLiteral("i2151")));
    EXPECT_EQ(tabs->currentIndex(), 1);
    // The third text comes from the row's navigation, after the first error and the notice of no
    // selection.
    EXPECT_EQ(shownTexts().size(), 3);
}

TEST_F(ValidationTreeTest, TheStripSwitchesBetweenTheHelpAndTheErrorList)
{
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    auto *strip = editor->control<QTabBar>(QStringLiteral("TabStrip_Ajuda_Errors"));
    EXPECT_EQ(strip->tabText(0), textosIdioma().Item(QStringLiteral("frm_MD_Metadata.tabAjuda")));
    EXPECT_EQ(strip->tabText(1), textosIdioma().Item(QStringLiteral("frm_MD_Metadata.tabErrors")));
    // The tab bar signals only a real change of index. It opens on 0, so going to 1 and back gives
    // two switches.
    strip->setCurrentIndex(1);
    // isVisibleTo asks whether the widget would show if the editor did, so the result does not
    // depend on the window being on screen.
    EXPECT_TRUE(errors(*editor)->isVisibleTo(editor));
    EXPECT_FALSE(editor->control(QStringLiteral("txtMicroHelp"))->isVisibleTo(editor));
    strip->setCurrentIndex(0);
    EXPECT_FALSE(errors(*editor)->isVisibleTo(editor));
    EXPECT_TRUE(editor->control(QStringLiteral("txtMicroHelp"))->isVisibleTo(editor));
}

} // namespace
