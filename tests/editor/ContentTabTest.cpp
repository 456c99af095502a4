/*
 * The tests drive the content tab of the metadata editor through its real widgets and compare the
 * result with the model behind them. Data starts in the model: a test puts a description in with
 * store(), load() or showTab() fills the widgets, and update() writes them back. The feature-tree
 * tests instead send presses, keys and button clicks, and look at the tree, the panel and the
 * model after each step. Popup menus and message boxes are answered by the fixture, so a choice or
 * an answer has to be set before the event that needs it.
 */
#include "EditorFixture.h"
#include "core/LanguageTexts.h"
#include "editor/binding/Content.h"
#include "editor/binding/EditorView.h"
#include "editor/binding/FeatureTree.h"
#include "editor/binding/Loader.h"
#include "model/content/MD_ContentInformationC.h"
#include "support/InterfaceLanguage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <utility>

using namespace kelmo;
using namespace kelmo::test;
using namespace kelmo::Funcions_Features;

namespace {

// The helpers fetch controls and model objects through m_editor at the time of the call, so they
// follow a store() or a reload. A reference or node kept by a test does not, and has to be fetched
// again after such a step.
class ContentTabTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_editor = show(100001);
        // A failed assertion here returns from SetUp() and GoogleTest then skips the test body, so
        // the tests can use m_editor without checking it.
        ASSERT_TRUE(m_editor);
        // Takes the place of showing the popup: it notes the visible entries in menu order and
        // returns the action named in m_menuChoice. With no match it returns null, as if the user
        // had closed the menu without choosing.
        setMenuRunner([this](QMenu &menu, const QPoint &) {
            m_menuItems.clear();
            QAction *chosen = nullptr;
            for (QAction *action : menu.actions()) {
                if (action->isVisible())
                    m_menuItems << action->objectName();
                if (action->objectName() == m_menuChoice)
                    chosen = action;
            }
            return chosen;
        });
    }

    void TearDown() override
    {
        // The runner captures this fixture, so it must be gone before the fixture is.
        setMenuRunner(nullptr);
        EditorTest::TearDown();
    }

    // Controls are found by their full name, index included: button(3) asks for "b_features(3)".
    // The result is dereferenced at once, so it is meant for names that exist.
    template<class W = QWidget> W &control(const QString &name) { return binding::need<W>(*m_editor, name); }
    QTreeWidget &tree() { return control<QTreeWidget>(QStringLiteral("treeFeatures")); }
    QPushButton &button(int index) { return control<QPushButton>(QStringLiteral("b_features(%1)").arg(index)); }
    // For example, box("txt_content_feas", 10) finds the line edit named "txt_content_feas(10)".
    QLineEdit &box(const QString &name, int index)
    {
        return control<QLineEdit>(QStringLiteral("%1(%2)").arg(name).arg(index));
    }
    const GlobalsPtr &globals() { return m_editor->context().globals(); }
    MD_ContentInformationC &contents() { return *m_editor->context().dataset->contentInfo; }
    // Collections count from 1, so Item(1) is the first entry. There must be one, as the pointer
    // is dereferenced unchecked.
    MD_ContentInformation &first() { return *contents().Item(1); }
    // Goes through featureCatalogueDesc_temp, not subClasse. store() sets just subClasse, so the
    // tests call this after a load() or showTab().
    Feature_TypeCollection &types() { return *first().featureCatalogueDesc_temp->featureTypes; }

    void load() { Loader::LoadContent(*m_editor); }
    void update() { Funcions_Content::ContentUpdate(*m_editor); }

    // Replaces whatever content the dataset had with a single entry. The description is shared,
    // not copied, which lets a test check later that the very same object is still in place. The
    // widgets keep their old values until the next load.
    void store(const ContentDescriptionPtr &description)
    {
        contents().RemoveAll();
        auto content = std::make_shared<MD_ContentInformation>();
        contents().Add(content);
        content->subClasse = description;
    }

    // A description with a mix of set and unset fields. The cloud cover is left out on purpose of
    // comparison: its box must stay empty and come back unset, while the elevation angle of 0 must
    // come back as 0.
    CoverageDescriptionPtr coverage()
    {
        auto coverage = std::make_shared<MD_CoverageDescription>();
        coverage->Inicialitzar(globals());
        coverage->attributeDescription->setTXT(QStringLiteral("Reflectància"));
        coverage->contentType = globals()->coverageContentTypeCode->getbyId(2);
        coverage->illuminationElevationAngle = 0;
        coverage->illuminationAzimuthAngle = 12.5;
        coverage->imageQualityCode = QStringLiteral("A1");
        coverage->processingLevelCode = QStringLiteral("L2");
        coverage->compressionGenerationQuantity = 3;
        coverage->imagingCondition = globals()->imagingConditionCode->getbyId(1);
        coverage->radiometricCalibrationDataAvailability = 1;
        coverage->lensDistortionInformationAvailability = 1;
        return coverage;
    }

    // Roads (width, surface (material)) and Rivers.
    FeatureCatalogueDescriptionPtr catalogue()
    {
        auto catalogue = std::make_shared<MD_FeatureCatalogueDescription>();
        catalogue->Inicialitzar(globals());
        // The value type "Real" is what the cancel test expects to get back after it has typed
        // "Text" over it.
        const auto attribute = [this](const QString &name) {
            auto a = std::make_shared<Feature_Attribute>();
            a->Inicialitzar(globals());
            a->setMemberName(name);
            a->setValueType(QStringLiteral("Real"));
            return a;
        };
        auto roads = std::make_shared<Feature_Type>();
        roads->setTypeName(QStringLiteral("Roads"));
        // The order of the Add calls fixes the positions the tests rely on: Roads is Item(1) of
        // the types and Rivers Item(2), and within Roads width is Item(1) and surface Item(2).
        catalogue->featureTypes->Add(roads);
        roads->getFeatureAttributes()->Add(attribute(QStringLiteral("width")));
        auto surface = attribute(QStringLiteral("surface"));
        roads->getFeatureAttributes()->Add(surface);
        surface->getCharacterizedby()->Add(attribute(QStringLiteral("material")));
        auto rivers = std::make_shared<Feature_Type>();
        rivers->setTypeName(QStringLiteral("Rivers"));
        catalogue->featureTypes->Add(rivers);
        return catalogue;
    }

    // The tree as text: each node's text, indented by depth.
    QStringList treeTexts()
    {
        QStringList texts;
        // The lambda calls itself, so it needs a named std::function that it can capture by
        // reference; the type of an auto variable would not be known yet inside its own
        // initializer.
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *node, int depth) {
            // Two spaces for a level: "material" lies at depth 2, below Roads and surface, and
            // comes out as "    material".
            texts << QString(depth * 2, QLatin1Char(' ')) + node->text(0);
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i), depth + 1);
        };
        for (int i = 0; i < tree().topLevelItemCount(); ++i)
            walk(tree().topLevelItem(i), 0);
        return texts;
    }

    // Searches at every depth for the exact text and gives the first match, or null if there is
    // none. The tests also use the null to show that a node is gone, so a text that occurs twice
    // would make it ambiguous.
    QTreeWidgetItem *node(const QString &text)
    {
        const auto found = tree().findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // A press as the user makes it, on a node or (null) below the last one.
    void press(QTreeWidgetItem *target, Qt::MouseButton which = Qt::LeftButton, const QString &menuChoice = {})
    {
        // Set on each press, so a choice made for one right click does not linger: without the
        // argument the next menu is recorded but nothing in it is chosen.
        m_menuChoice = menuChoice;
        QWidget *viewport = tree().viewport();
        // Empty space is taken to be 3 pixels above the bottom edge. That holds while the tree is
        // short enough not to reach there; a much larger catalogue would put a node under the
        // point.
        const QPoint pos = target ? tree().visualItemRect(target).center() : QPoint(5, viewport->height() - 3);
        QMouseEvent event(QEvent::MouseButtonPress, pos, viewport->mapToGlobal(pos), which, which, Qt::NoModifier);
        // Item views take mouse events on their viewport, not on the widget itself. sendEvent()
        // returns once the press has been handled, including a menu or question it raises, so
        // dialog answers must be queued before press() is called.
        QCoreApplication::sendEvent(viewport, &event);
    }

    // One digit for each of the buttons 0 to 5, 1 meaning enabled: "001101" says that buttons 2, 3
    // and 5 can be clicked.
    QString enabledButtons()
    {
        QString states;
        for (int index = 0; index <= 5; ++index)
            states += button(index).isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return states;
    }

    // Shows tab 5 as the user does, which fills it.
    void showTab()
    {
        control<QTabWidget>(QStringLiteral("tabMD")).setCurrentIndex(5);
        // Lets work queued by the tab change finish before the test looks at the widgets. If tab 5
        // is already current, setting it again signals no change, so a later store() needs load()
        // to be shown.
        QCoreApplication::processEvents();
    }

    frm_MD_Metadata *m_editor = nullptr;
    // Emptied at the start of each menu run, so it describes the latest menu, not a history.
    QStringList m_menuItems;
    QString m_menuChoice;
};

// Checks the way from model to widgets first, then writes back and reloads, and finally looks at
// the model again. The second half would pass with widgets that were never filled correctly if the
// first did not pin their contents down.
TEST_F(ContentTabTest, ACoverageDescriptionRoundTrips)
{
    store(coverage());
    load();
    EXPECT_TRUE(control<QRadioButton>(QStringLiteral("optBut_Dist_ContentType(0)")).isChecked());
    EXPECT_FALSE(control(QStringLiteral("frame_Cont_ContentType(0)")).isHidden());
    EXPECT_TRUE(control(QStringLiteral("frame_Cont_ContentType(1)")).isHidden());
    QStringList boxes;
    // Box 3 is the cloud cover, unset and therefore empty. Box 1 is compared with QLocale's form
    // of 12.5, since the decimal sign depends on the locale of the machine.
    for (int index = 0; index <= 5; ++index)
        boxes << box(QStringLiteral("txt_Content_ImageDesc"), index).text();
    EXPECT_EQ(boxes,
        QStringList({QStringLiteral("0"), QLocale().toString(12.5), QStringLiteral("A1"), QString(),
            QStringLiteral("L2"), QStringLiteral("3")}));
    QString flags;
    // The digits stand for check boxes 0 to 4. The description sets two of the flags, hence the
    // two ones in "01001".
    for (int index = 0; index <= 4; ++index)
        flags += control<QCheckBox>(QStringLiteral("chk_Content_ImageDesc(%1)").arg(index)).isChecked() ? '1' : '0';
    EXPECT_EQ(flags, QStringLiteral("01001"));
    EXPECT_EQ(control<QPlainTextEdit>(QStringLiteral("txt_Content_AttributeDescription")).toPlainText(),
        QStringLiteral("Reflectància"));
    const auto &language = *globals()->idiomaDelMetaset;
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cb_Content_ContentType")).currentText(),
        globals()->coverageContentTypeCode->getbyId(2)->getName(language));
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cb_Content_ImageDesc_ImageCond")).currentText(),
        globals()->imagingConditionCode->getbyId(1)->getName(language));

    const ContentDescriptionPtr stored = first().subClasse;
    // The second pass starts from what the first one wrote, so a value that shifts a little on
    // each trip, or an empty box that turns into 0, shows up here.
    for (int pass = 0; pass < 2; ++pass) {
        update();
        load();
    }
    const auto kept = std::dynamic_pointer_cast<MD_CoverageDescription>(first().subClasse);
    ASSERT_TRUE(kept);
    // Compares pointers: writing back must change the existing description in place, not put a new
    // one in its stead.
    EXPECT_EQ(kept, stored);
    EXPECT_EQ(kept->illuminationElevationAngle, 0.0);
    EXPECT_EQ(kept->illuminationAzimuthAngle, 12.5);
    // Unset and 0 are different answers. An empty box gives nullopt, while the elevation angle
    // above keeps its 0.0.
    EXPECT_EQ(kept->cloudCoverPercentage, std::nullopt);
    EXPECT_EQ(kept->compressionGenerationQuantity, 3);
    EXPECT_EQ(kept->contentType->id, 2);
    EXPECT_EQ(kept->imagingCondition->id, 1);
    EXPECT_EQ(kept->radiometricCalibrationDataAvailability, 1);
    EXPECT_EQ(kept->triangulationIndicator, 0);
    EXPECT_EQ(kept->attributeDescription->getTXT(), QStringLiteral("Reflectància"));
    EXPECT_TRUE(m_editor->typedRefusals.isEmpty());

    // The empty rows of the combos store unset values.
    control<QComboBox>(QStringLiteral("cb_Content_ContentType")).setCurrentIndex(0);
    update();
    // The unset code is an object with id -1, not a null pointer, so contentType can still be
    // dereferenced.
    EXPECT_EQ(kept->contentType->id, -1);
}

// Runs the boxes through readable, empty and unreadable texts. A readable text is stored, an empty
// one unsets the field, and a refused one leaves the value as it was and lists the box among the
// refusals.
TEST_F(ContentTabTest, EachNumberBoxStoresWhatReadsAndReportsTheRest)
{
    // Since the fields start at 1, a stored 1.0 in a refused row means that nothing was written.
    // Both decimal signs are accepted. "1e999" is too large for a double and is refused, not
    // stored as infinity. Box 5 holds a whole number and halves go to the even neighbour: 2,5
    // gives 2 and 3,5 gives 4.
    const struct {
        int box;
        QString typed;
        std::optional<double> stored; // after a start of 1
        bool refused;
    } kCases[] = {
        {0, QStringLiteral("12,5"), 12.5, false},
        {0, QStringLiteral("12.5"), 12.5, false},
        {0, QStringLiteral("0"), 0.0, false},
        {0, QString(), std::nullopt, false},
        {0, QStringLiteral("abc"), 1.0, true},
        {1, QStringLiteral("1e999"), 1.0, true},
        {3, QStringLiteral("12abc"), 1.0, true},
        {3, QStringLiteral("-40"), -40.0, false},
        {5, QStringLiteral("2,5"), 2.0, false},
        {5, QStringLiteral("3,5"), 4.0, false},
        {5, QStringLiteral("40000"), 1.0, true},
        {5, QString(), std::nullopt, false},
    };
    store(coverage());
    load();
    // Refers to the loaded description itself. The loop calls update() but not load(), so the
    // reference keeps pointing at the object being written.
    MD_CoverageDescription &kept = *first().coverageDesc_temp;
    // Brings the fields to one type for comparison. The default branch serves box 5, whose integer
    // is converted by hand so that an unset value stays nullopt.
    const auto value = [&](int index) -> std::optional<double> {
        switch (index) {
        case 0:
            return kept.illuminationElevationAngle;
        case 1:
            return kept.illuminationAzimuthAngle;
        case 3:
            return kept.cloudCoverPercentage;
        default:
            return kept.compressionGenerationQuantity ? std::optional<double>(*kept.compressionGenerationQuantity)
                                                      : std::nullopt;
        }
    };
    for (const auto &c : kCases) {
        const QString name = QStringLiteral("txt_Content_ImageDesc(%1)").arg(c.box);
        kept.illuminationElevationAngle = kept.illuminationAzimuthAngle = kept.cloudCoverPercentage = 1;
        kept.compressionGenerationQuantity = 1;
        box(QStringLiteral("txt_Content_ImageDesc"), c.box).setText(c.typed);
        update();
        EXPECT_EQ(value(c.box), c.stored) << c.box << " " << c.typed.toStdString();
        // Compared in both directions: a refused text must be listed under its control name, and
        // an accepted one must not be.
        EXPECT_EQ(m_editor->typedRefusals.refusals().contains(name), c.refused)
            << c.box << " " << c.typed.toStdString();
        // Leaves the box with a valid text so that the next case starts without a refusal. Box 3,
        // for one, goes from the refused "12abc" straight to "-40", which must not be reported.
        box(QStringLiteral("txt_Content_ImageDesc"), c.box).setText(QStringLiteral("1"));
        update();
    }
}

// The option buttons decide which of the two descriptions is written back; the other one is
// neither read nor reported.
TEST_F(ContentTabTest, OnlyTheChosenDescriptionIsKept)
{
    const CoverageDescriptionPtr stored = coverage();
    store(stored);
    load();
    // Switching and switching back without writing back changes nothing.
    control<QRadioButton>(QStringLiteral("optBut_Dist_ContentType(1)")).click();
    EXPECT_FALSE(control(QStringLiteral("frame_Cont_ContentType(1)")).isHidden());
    control<QRadioButton>(QStringLiteral("optBut_Dist_ContentType(0)")).click();
    // The clicks switch the frames, but the model still holds the same object, because the choice
    // takes effect in update().
    EXPECT_EQ(first().subClasse, stored);

    control<QRadioButton>(QStringLiteral("optBut_Dist_ContentType(1)")).click();
    // An unreadable number on the side that is not chosen. It must not lead to a refusal, since
    // that side is skipped by the write-back.
    box(QStringLiteral("txt_Content_ImageDesc"), 0).setText(QStringLiteral("abc"));
    update();
    EXPECT_EQ(first().subClasse, first().featureCatalogueDesc_temp);
    EXPECT_EQ(first().coverageDesc_temp, stored); // kept aside until the next load
    EXPECT_TRUE(m_editor->typedRefusals.isEmpty());

    // A metaset without content gets one, shown on the feature-catalogue side.
    contents().RemoveAll();
    load();
    // Asserted because the later calls to first() dereference this entry.
    ASSERT_EQ(contents().Count(), 1);
    EXPECT_TRUE(control<QRadioButton>(QStringLiteral("optBut_Dist_ContentType(1)")).isChecked());
    EXPECT_EQ(tree().topLevelItemCount(), 0);
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cb_Content_ContentType")).currentIndex(), 0);
    update();
    // "FEA" is the type of the feature catalogue, which gets stored even though its tree is empty.
    EXPECT_EQ(first().subClasse->getType(), QStringLiteral("FEA"));
}

// Node keys tie a tree node to its model object. Loading again must rebuild the tree without
// doubling nodes, and must hand out keys that were not used in the first load.
TEST_F(ContentTabTest, ACatalogueLoadedTwiceShowsEachTypeOnceWithNewKeys)
{
    store(catalogue());
    load();
    const QStringList expected = {QStringLiteral("Roads"), QStringLiteral("  width"), QStringLiteral("  surface"),
        QStringLiteral("    material"), QStringLiteral("Rivers")};
    EXPECT_EQ(treeTexts(), expected);
    const QString firstKey = types().Item(1)->getNodeKey();
    EXPECT_EQ(nodeKey(tree().topLevelItem(0)), firstKey);
    // The first letter tells the kind of object: t for a type, a for an attribute, nested ones
    // included.
    EXPECT_TRUE(firstKey.startsWith(QStringLiteral("t nodeKey_")));
    EXPECT_TRUE(nodeKey(node(QStringLiteral("material"))).startsWith(QStringLiteral("a nodeKey_")));
    // Cuts off the 10 characters of the prefix: "t nodeKey_42" gives 42. The prefix for attributes
    // has the same length, so this works for both.
    const auto number = [](const QString &key) { return key.mid(int(std::strlen("t nodeKey_"))).toLongLong(); };
    // Rivers is the last node of the tree, so its number serves as the end of the first load. It
    // has to be read before load() replaces the keys.
    const qint64 lastOfFirstLoad = number(nodeKey(node(QStringLiteral("Rivers"))));
    load();
    EXPECT_EQ(treeTexts(), expected);
    // Roads comes first in the second load, so a number beyond the last of the first load means
    // that the two ranges do not overlap.
    EXPECT_GT(number(types().Item(1)->getNodeKey()), lastOfFirstLoad);
    EXPECT_EQ(nodeKey(tree().topLevelItem(0)), types().Item(1)->getNodeKey());
    // Each node finds its own object.
    EXPECT_EQ(GetFeatureObjectFromNode(node(QStringLiteral("material")), types()).attribute->getMemberName(),
        QStringLiteral("material"));
}

// For each kind of target, a left press sets the button states and a right press must leave them
// alike. The menu is narrower than the buttons: adding a type is enabled on any node, but the menu
// offers it on empty space alone.
TEST_F(ContentTabTest, TheButtonsAndTheMenuFollowTheClickedNode)
{
    store(catalogue());
    showTab();
    EXPECT_EQ(enabledButtons(), QStringLiteral("000100")) << "before the first press only a type can be added";
    const struct {
        const char *name;
        const char *node; // null: empty space
        QString buttons; // OK, Cancel, Edit, add type, add attribute, delete
        QStringList menu;
    } kCases[] = {
        {"a type", "Roads", QStringLiteral("001111"),
            {QStringLiteral("mnuPopup_AddFeatureAttribute"), QStringLiteral("mnuPopup_Separacio"),
                QStringLiteral("mnuPopup_Delete")}},
        {"an attribute", "width", QStringLiteral("001101"), {QStringLiteral("mnuPopup_Delete")}},
        {"a nested attribute", "material", QStringLiteral("001101"), {QStringLiteral("mnuPopup_Delete")}},
        {"empty space", nullptr, QStringLiteral("000100"), {QStringLiteral("mnuPopup_AddFeatureType")}},
    };
    for (const auto &c : kCases) {
        QTreeWidgetItem *target = c.node ? node(QString::fromLatin1(c.node)) : nullptr;
        press(target);
        EXPECT_EQ(enabledButtons(), c.buttons) << c.name;
        // For empty space the target is null, so the press must also clear the current node.
        EXPECT_EQ(tree().currentItem(), target) << c.name;
        press(target, Qt::RightButton);
        EXPECT_EQ(m_menuItems, c.menu) << c.name;
        EXPECT_EQ(enabledButtons(), c.buttons) << c.name << " (right)";
    }
    // A left press shows the object in its panel without an edit mode.
    press(node(QStringLiteral("surface")));
    EXPECT_FALSE(control(QStringLiteral("frame_Cont_ContentType(3)")).isHidden());
    EXPECT_EQ(box(QStringLiteral("txt_content_feas"), 10).text(), QStringLiteral("surface"));
    EXPECT_TRUE(box(QStringLiteral("txt_content_feas"), 10).isReadOnly());
    // Nested attributes are listed one to a line, each with a dash in front and a line break after
    // it.
    EXPECT_EQ(control<QLabel>(QStringLiteral("lbl_Content_feas(6)")).text(), QStringLiteral("- material\n"));
    press(node(QStringLiteral("Rivers")));
    EXPECT_EQ(control<QLabel>(QStringLiteral("lbl_Content_feas(4)")).text(),
        textosIdioma().Item(QStringLiteral("frm_Features.noAttributes")));
    EXPECT_EQ(featuresEditMode(*m_editor), Browse);
}

// A new type enters the model and the tree as soon as Add is clicked, before OK. Cancel therefore
// has to take it out again, and the counts go 2, 3, 2 in the first half.
TEST_F(ContentTabTest, AddingATypeConfirmsOrCancels)
{
    store(catalogue());
    showTab();
    button(3).click();
    EXPECT_EQ(featuresEditMode(*m_editor), EditingType);
    EXPECT_EQ(treeTexts().last(), QStringLiteral("New Item"));
    EXPECT_EQ(types().Count(), 3);
    EXPECT_EQ(enabledButtons(), QStringLiteral("110000"));
    // "New Item" is a placeholder in the tree and not a name: the name box starts empty, which is
    // why OK is refused next.
    EXPECT_TRUE(box(QStringLiteral("txt_content_feas"), 0).text().isEmpty());

    // OK without a name is refused and the edit stays; Cancel removes the new type again.
    m_dialogs->clear();
    button(0).click();
    EXPECT_EQ(featuresEditMode(*m_editor), EditingType);
    EXPECT_EQ(shownTexts(), QStringList({textosIdioma().Item(QStringLiteral("frm_Features.faltaTypeName"))}));
    button(1).click();
    EXPECT_EQ(featuresEditMode(*m_editor), Browse);
    EXPECT_EQ(types().Count(), 2);
    EXPECT_FALSE(node(QStringLiteral("New Item")));
    EXPECT_EQ(tree().currentItem(), nullptr) << "nothing was chosen before the new type";

    // Through the menu on empty space, with a name: the node takes it.
    press(nullptr, Qt::RightButton, QStringLiteral("mnuPopup_AddFeatureType"));
    box(QStringLiteral("txt_content_feas"), 0).setText(QStringLiteral("Lakes"));
    button(0).click();
    EXPECT_EQ(featuresEditMode(*m_editor), Browse);
    // Asserted first, since Item(3) is read right after.
    ASSERT_EQ(types().Count(), 3);
    EXPECT_EQ(types().Item(3)->getTypeName(), QStringLiteral("Lakes"));
    EXPECT_EQ(treeTexts().last(), QStringLiteral("Lakes"));
}

// Covers the three ends of an attribute edit: a new one cancelled, a new one confirmed after a
// refused bound, and an existing one put back after its values were changed.
TEST_F(ContentTabTest, AttributesAreAddedCancelledAndRestored)
{
    store(catalogue());
    showTab();
    // Held for the whole test, so the checks go to the same type whatever the tree shows.
    const auto roads = types().Item(1);
    // A new attribute cancelled leaves its type as it was, whatever node is selected meanwhile.
    press(node(QStringLiteral("Roads")));
    button(4).click();
    EXPECT_EQ(featuresEditMode(*m_editor), EditingAttribute);
    EXPECT_EQ(roads->getFeatureAttributes()->Count(), 3);
    // Moves the selection to Rivers while the new attribute is being edited. Cancel must still
    // remove it from Roads, its owner, and not go by the node that is current at that moment.
    tree().setCurrentItem(tree().topLevelItem(1));
    button(1).click();
    EXPECT_EQ(roads->getFeatureAttributes()->Count(), 2);
    EXPECT_EQ(node(QStringLiteral("Roads"))->childCount(), 2);

    // A new attribute confirmed with its name and value type, bounds as typed.
    press(node(QStringLiteral("Roads")), Qt::RightButton, QStringLiteral("mnuPopup_AddFeatureAttribute"));
    box(QStringLiteral("txt_content_feas"), 10).setText(QStringLiteral("lanes"));
    box(QStringLiteral("txt_content_feas"), 11).setText(QStringLiteral("Integer"));
    // The doubled minus is cleaned up: the stored lower bound is expected to be "-2". The bounds
    // are kept as text, and "0" is a real bound, not an empty one.
    box(QStringLiteral("txt_content_feas"), 15).setText(QStringLiteral("--2"));
    box(QStringLiteral("txt_content_feas"), 16).setText(QStringLiteral("99999999999"));
    m_dialogs->clear();
    button(0).click();
    EXPECT_EQ(featuresEditMode(*m_editor), EditingAttribute) << "a bound beyond 32 bits is refused";
    EXPECT_EQ(m_dialogs->shown().size(), 1);
    box(QStringLiteral("txt_content_feas"), 16).setText(QStringLiteral("0"));
    button(0).click();
    EXPECT_EQ(featuresEditMode(*m_editor), Browse);
    ASSERT_EQ(roads->getFeatureAttributes()->Count(), 3);
    const auto lanes = roads->getFeatureAttributes()->Item(3);
    EXPECT_EQ(lanes->getMemberName(), QStringLiteral("lanes"));
    EXPECT_EQ(lanes->getCardinalityLower(), QStringLiteral("-2"));
    EXPECT_EQ(lanes->getCardinalityUpper(), QStringLiteral("0"));
    EXPECT_TRUE(node(QStringLiteral("lanes")));

    // An existing attribute whose name is erased: OK refused, then Cancel gives the values back.
    press(node(QStringLiteral("width")));
    button(2).click();
    EXPECT_EQ(featuresEditMode(*m_editor), EditingAttribute);
    // Both boxes change so that Cancel has two values to give back. OK is refused because the name
    // is empty, and must not have stored "Text" on the way.
    box(QStringLiteral("txt_content_feas"), 10).clear();
    box(QStringLiteral("txt_content_feas"), 11).setText(QStringLiteral("Text"));
    button(0).click();
    EXPECT_EQ(featuresEditMode(*m_editor), EditingAttribute);
    button(1).click();
    ASSERT_EQ(roads->getFeatureAttributes()->Count(), 3);
    EXPECT_EQ(roads->getFeatureAttributes()->Item(1)->getMemberName(), QStringLiteral("width"));
    EXPECT_EQ(roads->getFeatureAttributes()->Item(1)->getValueType(), QStringLiteral("Real"));
    EXPECT_TRUE(node(QStringLiteral("width")));
}

// No leaves the types alone, Yes removes the type. The question carries the text of the node in
// the quotation marks of the interface language.
TEST_F(ContentTabTest, DeletingAsksNamingTheNodeAndAfterwardsANeighbourIsShown)
{
    store(catalogue());
    showTab();
    const QString question = QStringLiteral("Voleu eliminar «Roads»?");
    m_dialogs->clear();
    m_dialogs->enqueue(platform::MessageAnswer::No);
    press(node(QStringLiteral("Roads")), Qt::RightButton, QStringLiteral("mnuPopup_Delete"));
    EXPECT_EQ(types().Count(), 2);
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    press(node(QStringLiteral("Roads")), Qt::RightButton, QStringLiteral("mnuPopup_Delete"));
    // The same question twice: once answered No, once Yes.
    EXPECT_EQ(shownTexts(), QStringList({question, question}));
    // Asked as the program's other questions are, in each interface language.
    for (const auto &[language, asked] : {std::pair {"ES", "¿Desea eliminar «Rivers»?"}, {"EN", "Delete “Rivers”?"}}) {
        test::useInterfaceLanguage(QString::fromLatin1(language));
        m_dialogs->clear();
        // Answered No in both languages, so that Rivers is still there for the next round and for
        // the checks below.
        m_dialogs->enqueue(platform::MessageAnswer::No);
        press(node(QStringLiteral("Rivers")), Qt::RightButton, QStringLiteral("mnuPopup_Delete"));
        EXPECT_EQ(shownTexts(), QStringList({QString::fromUtf8(asked)}));
    }
    // The loop ends in English, so the Catalan the test began with is set again.
    test::useInterfaceLanguage(QStringLiteral("CA"));
    ASSERT_EQ(types().Count(), 1);
    EXPECT_EQ(types().Item(1)->getTypeName(), QStringLiteral("Rivers"));
    EXPECT_EQ(treeTexts(), QStringList({QStringLiteral("Rivers")}));
    EXPECT_EQ(tree().currentItem(), node(QStringLiteral("Rivers")));
    EXPECT_EQ(box(QStringLiteral("txt_content_feas"), 0).text(), QStringLiteral("Rivers"));
    EXPECT_EQ(enabledButtons(), QStringLiteral("001111"));
    Funcions_Content::b_features_Click(*m_editor, 2);
    EXPECT_EQ(featuresEditMode(*m_editor), EditingType) << "Edit opens the node shown";
    // Ends the edit, so that the second half starts from Browse mode.
    button(1).click();

    // A nested attribute goes from its own owner.
    store(catalogue());
    // The tab is already showing, so the new catalogue is filled in by hand instead of through
    // showTab().
    load();
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    press(node(QStringLiteral("material")));
    button(5).click();
    // Item(2) is surface, the owner of material. The delete must reach into its own list and not
    // look for the attribute directly under Roads.
    EXPECT_EQ(types().Item(1)->getFeatureAttributes()->Item(2)->getCharacterizedby()->Count(), 0);
    EXPECT_FALSE(node(QStringLiteral("material")));
}

// The current node can move by keys after a press. The tests make the pressed and the current node
// differ, so code that remembered the last press would act on the wrong object.
TEST_F(ContentTabTest, TheHighlightedNodeIsShownAndActedOnWhateverWasPressed)
{
    store(catalogue());
    showTab();
    // Keys go to the tree itself, unlike mouse presses, which go to its viewport.
    const auto key = [this](Qt::Key which) {
        QKeyEvent event(QEvent::KeyPress, which, Qt::NoModifier);
        QCoreApplication::sendEvent(&tree(), &event);
    };
    const auto typeName = [this] { return box(QStringLiteral("txt_content_feas"), 0).text(); };
    const auto attributeName = [this] { return box(QStringLiteral("txt_content_feas"), 10).text(); };
    const auto roads = types().Item(1);

    // Pressed on width, moved up to Roads by keys: Add attribute goes below Roads.
    press(node(QStringLiteral("width")));
    key(Qt::Key_Up);
    ASSERT_EQ(tree().currentItem(), node(QStringLiteral("Roads")));
    EXPECT_EQ(typeName(), QStringLiteral("Roads"));
    EXPECT_EQ(enabledButtons(), QStringLiteral("001111"));
    button(4).click();
    EXPECT_EQ(roads->getFeatureAttributes()->Count(), 3);
    // Had the button gone by the last press, the new attribute would have ended up below width.
    EXPECT_EQ(node(QStringLiteral("width"))->childCount(), 0);
    EXPECT_EQ(tree().currentItem()->text(0), QStringLiteral("New Item")) << "the new node is the one shown";
    button(1).click();
    EXPECT_EQ(tree().currentItem(), node(QStringLiteral("Roads"))) << "a new node cancelled hands back the choice";
    EXPECT_EQ(typeName(), QStringLiteral("Roads"));

    // Each way of ending an edit of the highlighted node leaves that node highlighted and shown.
    const struct {
        const char *name;
        std::function<void()> end;
        QString typed;
        // The rows build on each other. OK renames Roads to Highways, so the Cancel and Esc rows
        // expect Highways to survive the names they type.
        QString stored;
    } kEndings[] = {
        {"OK", [this] { button(0).click(); }, QStringLiteral("Highways"), QStringLiteral("Highways")},
        {"Cancel", [this] { button(1).click(); }, QStringLiteral("Lanes"), QStringLiteral("Highways")},
        {"Esc",
            [this] {
                // Esc asks before it drops the edit, so the Yes must be waiting when the key
                // arrives.
                m_dialogs->enqueue(platform::MessageAnswer::Yes);
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(m_editor, &esc);
            },
            QStringLiteral("Paths"), QStringLiteral("Highways")},
    };
    for (const auto &c : kEndings) {
        press(node(QStringLiteral("Rivers")));
        // Home jumps to the first node after a press on Rivers, which again separates the pressed
        // node from the highlighted one.
        key(Qt::Key_Home);
        ASSERT_EQ(tree().currentItem(), tree().topLevelItem(0)) << c.name;
        button(2).click();
        EXPECT_EQ(typeName(), roads->getTypeName()) << c.name << ": Edit opens the highlighted type";
        box(QStringLiteral("txt_content_feas"), 0).setText(c.typed);
        c.end();
        EXPECT_EQ(featuresEditMode(*m_editor), Browse) << c.name;
        EXPECT_EQ(roads->getTypeName(), c.stored) << c.name;
        // Looked up by position, because the text of the node changes when OK renames the type.
        EXPECT_EQ(tree().currentItem(), tree().topLevelItem(0)) << c.name;
        EXPECT_EQ(tree().currentItem()->text(0), c.stored) << c.name;
        EXPECT_EQ(typeName(), c.stored) << c.name;
    }

    // Pressed on width, moved down to surface: Delete asks about surface and removes it.
    press(node(QStringLiteral("width")));
    key(Qt::Key_Down);
    ASSERT_EQ(tree().currentItem(), node(QStringLiteral("surface")));
    EXPECT_EQ(attributeName(), QStringLiteral("surface"));
    m_dialogs->clear();
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    button(5).click();
    EXPECT_EQ(shownTexts(), QStringList({QStringLiteral("Voleu eliminar «surface»?")}));
    // The cancelled attribute from the start of the test is gone, so deleting surface, with
    // material below it, leaves width alone.
    ASSERT_EQ(roads->getFeatureAttributes()->Count(), 1);
    EXPECT_EQ(roads->getFeatureAttributes()->Item(1)->getMemberName(), QStringLiteral("width"));
    // What is highlighted now is what the panel shows.
    QTreeWidgetItem *highlighted = tree().currentItem();
    ASSERT_TRUE(highlighted);
    const FeatureObject shown = GetFeatureObjectFromNode(highlighted, types());
    // Which node becomes current after the delete is left open. Whether it is a type or an
    // attribute, its text must match the name in the panel that belongs to it.
    EXPECT_EQ(shown.type ? typeName() : attributeName(), highlighted->text(0));
}

// While an edit is open, the other tabs and the listed controls are disabled. Ending it must
// restore the state that applies, not simply enable everything: tab 7 stays off here, and cbGravar
// stays off on a secondary connection.
TEST_F(ContentTabTest, AnEditLocksTheRestOfTheEditor)
{
    store(catalogue());
    showTab();
    auto &tabs = control<QTabWidget>(QStringLiteral("tabMD"));
    // cbGravar must stay first: the last loop uses mid(1) to leave it out, as its state after the
    // edit depends on the connection.
    const QStringList locked = {QStringLiteral("cbGravar"), QStringLiteral("cbValidar"), QStringLiteral("bTancar"),
        QStringLiteral("Frame17"), QStringLiteral("treeFeatures")};
    for (const bool secondary : {false, true}) {
        globals()->connexioSecundaria = secondary;
        press(node(QStringLiteral("Rivers")));
        button(2).click();
        EXPECT_EQ(tabs.currentIndex(), 5);
        for (int tab = 0; tab < tabs.count(); ++tab)
            EXPECT_EQ(tabs.isTabEnabled(tab), tab == 5) << tab;
        for (const QString &name : locked)
            EXPECT_FALSE(control(name).isEnabled()) << name.toStdString();
        button(1).click();
        for (int tab = 0; tab < 7; ++tab)
            EXPECT_TRUE(tabs.isTabEnabled(tab)) << tab;
        EXPECT_FALSE(tabs.isTabEnabled(7)) << "the metaset is no series";
        EXPECT_EQ(control(QStringLiteral("cbGravar")).isEnabled(), !secondary);
        for (const QString &name : locked.mid(1))
            EXPECT_TRUE(control(name).isEnabled()) << name.toStdString();
    }
    // The flag belongs to the globals and not to the edit, so cancelling does not reset it.
    globals()->connexioSecundaria = false;
}

} // namespace
