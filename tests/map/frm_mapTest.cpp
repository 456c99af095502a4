/*
 * Drives the map window through its fields, toolbar, mouse and search list, and through its panel
 * that converts between degrees and projected metres. The fixture writes small shapefiles, opens
 * the window on four caller boxes and offers helpers that act on it and read it back. Two orders
 * meet here: caller boxes run north, south, east, west, while the window's own fields run west,
 * east, south, north. A closed window is deleted by a posted event, so tests that open another one
 * after closing send that event first. Map positions are taken from the live view, because the map
 * fits a requested extent to its own shape.
 */
#include "map/frm_map.h"

#include "ShapeFixture.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "core/Variables.h"
#include "map/MapControl.h"
#include "map/MapScale.h"
#include "support/TestSupport.h"
#include "texts/Inicialitzadors.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <memory>

using namespace kelmo;
using map::frm_map;
using map::MapRect;
using platform::ScriptedDialogs;
using test::area;
using test::place;

namespace {

// Allowance for rounding in double arithmetic, in degrees; results that are rounded to text or
// measured in pixels get a wider one where they are checked.
constexpr double kTolerance = 1e-9;

// The window is not owned by this fixture. It may delete itself after closing, so m_window can be
// stale and must not be used after that until open has run again.
class MapWindowTest : public test::ProgramFolderTest {
protected:
    void SetUp() override
    {
        test::ProgramFolderTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Catalan, QLocale::Spain));
        Inicialitzadors::LoadLangCAT();
        // The program's shared variables outlive a test, so they are set back to their defaults
        // before each one.
        variables() = Variables();
        for (auto &box : m_caller)
            box = std::make_unique<QLineEdit>();
    }
    void TearDown() override
    {
        // Asks for the live window instead of using m_window, which may point to one that a test
        // or the window itself has already deleted.
        if (frm_map *window = frm_map::existing())
            delete window;
        QLocale::setDefault(QLocale::c());
        test::ProgramFolderTest::TearDown();
    }

    QString shapes() const { return path(QStringLiteral("resource/shapes")); }

    // Countries, cities with descriptions, and gazetteer polygons.
    void writeLayers(bool citiesDescribed = true)
    {
        // Bounds are given west, east, south, north. Together the two areas span -10 to 15 and 35
        // to 55, the full extent checked later.
        test::writeLayer(shapes(), QStringLiteral("countries"),
            {area(-10, 5, 35, 44, QStringLiteral("Iberia")), area(5, 15, 40, 55, QStringLiteral("Centre"))});
        // The column name stops at ten letters because dBASE field names can hold no more.
        test::LayerFiles points {SHPT_POINT, "NAME", citiesDescribed ? "DESCRIPTIO" : nullptr};
        // The names cover the hard cases of a search: an apostrophe, a name in capitals, accents
        // in the descriptions, and "%" and "_", which are wildcards in SQL-like patterns.
        test::writeLayer(shapes(), QStringLiteral("cities"),
            {place(2.17, 41.38, QStringLiteral("Barcelona"), QStringLiteral("Barcelona (Barcelonès)")),
                place(2.1, 41.36, QStringLiteral("L'Hospitalet de Llobregat"),
                    QStringLiteral("L'Hospitalet (Barcelonès)")),
                place(2.19, 41.38, QStringLiteral("BARCELONETA"), QStringLiteral("Barceloneta (barri)")),
                place(0.6, 41.6, QStringLiteral("Lleida"), QStringLiteral("Lleida (Segrià)")),
                place(1.0, 42.0, QStringLiteral("50% Sud_Oest"), QStringLiteral("Percent"))},
            points);
        // Two polygons share the description "Delta", so a single entry chosen in the results can
        // stand for several shapes.
        test::writeLayer(shapes(), QStringLiteral("gaz"),
            {area(0.5, 1.0, 40.5, 41.0, QStringLiteral("Delta A"), QStringLiteral("Delta")),
                area(1.5, 2.5, 41.5, 42.5, QStringLiteral("Delta B"), QStringLiteral("Delta")),
                place(1.2, 41.2, QStringLiteral("Punta"), QStringLiteral("Punta"))},
            {SHPT_POLYGON});
    }

    // Texts are set from the first caller box on; with no list the boxes keep what they hold.
    frm_map &open(const QStringList &callerTexts = {})
    {
        for (int i = 0; i < callerTexts.size(); ++i)
            m_caller[size_t(i)]->setText(callerTexts[i]);
        frm_map &window = frm_map::Form(nullptr);
        window.Form_Inicialitza(m_caller[0].get(), m_caller[1].get(), m_caller[2].get(), m_caller[3].get());
        // A fixed size keeps the pixel positions used by the mouse tests inside the map.
        window.resize(1000, 520);
        window.show();
        QApplication::processEvents();
        m_window = &window;
        return window;
    }

    // Looks in the window of the last open call, so that call must come first. A missing name is
    // recorded as a failure.
    template<class T> T *child(const QString &name) const
    {
        T *w = m_window->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // Index 0 to 3 is west, east, south, north, in degrees.
    QLineEdit *field(int i) const { return child<QLineEdit>(QStringLiteral("txt_bbox_%1").arg(i)); }
    // The projected counterpart of field, with the same index order.
    QLineEdit *source(int i) const { return child<QLineEdit>(QStringLiteral("txt_bbox_Origen_%1").arg(i)); }
    QStringList fields() const { return {field(0)->text(), field(1)->text(), field(2)->text(), field(3)->text()}; }
    QStringList sources() const { return {source(0)->text(), source(1)->text(), source(2)->text(), source(3)->text()}; }
    QStringList callerTexts() const
    {
        return {m_caller[0]->text(), m_caller[1]->text(), m_caller[2]->text(), m_caller[3]->text()};
    }
    QAction *action(const char *key) const { return child<QAction>(QLatin1String(key)); }
    QWidget *mapWidget() const { return &m_window->mapMain(); }
    MapRect view() const { return m_window->mapMain().extent(); }
    // Paints the map now, as the screen would, so that what a drawing decides is decided.
    void draw() const { mapWidget()->grab(); }

    // Sends press, move and release in that order, as a real drag does. The points are pixels of
    // the map widget, with y growing downwards.
    void drag(QPoint from, QPoint to) const
    {
        QTest::mousePress(mapWidget(), Qt::LeftButton, {}, from);
        QTest::mouseMove(mapWidget(), to);
        QTest::mouseRelease(mapWidget(), Qt::LeftButton, {}, to);
    }
    // A drag of no length, so a tool must tell a click from a drag by the distance and not by the
    // absence of a move.
    void click(QPoint at) const { drag(at, at); }

    // Counts line ends in the log. Tests compare the count before and after an action, since
    // opening the window may log too.
    int logRecords() const { return readFile(QStringLiteral("events.log")).count('\n'); }
    // Counts popups alone and leaves out other kinds of dialogs that were shown.
    int popups() const
    {
        int count = 0;
        for (const auto &shown : m_dialogs->shown())
            count += shown.kind == ScriptedDialogs::Kind::Popup;
        return count;
    }

    // Layer 0 is the cities and 1 the gazetteer; field 0 searches names and 1 descriptions. Both
    // lists are set on each call, so a choice from an earlier search does not carry over.
    void search(const QString &text, int layer = 0, int field = 0)
    {
        child<QComboBox>(QStringLiteral("cb_cerca_Layer"))->setCurrentIndex(layer);
        child<QComboBox>(QStringLiteral("cb_cerca_Camps"))->setCurrentIndex(field);
        child<QLineEdit>(QStringLiteral("txt_cerca_inputText"))->setText(text);
        m_window->cmd_cerca_Executa_Click();
    }
    QStringList results() const
    {
        QStringList texts;
        auto *list = child<QComboBox>(QStringLiteral("cb_cerca_Resultats"));
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }
    // With equal entries findText picks the first; with none it returns -1, which leaves nothing
    // selected.
    void show(const QString &result)
    {
        auto *list = child<QComboBox>(QStringLiteral("cb_cerca_Resultats"));
        list->setCurrentIndex(list->findText(result));
        m_window->cmd_cerca_Mostrar_Seleccionar_Click();
    }

    std::array<std::unique_ptr<QLineEdit>, 4> m_caller;
    frm_map *m_window = nullptr;
};

// The box exchange with the caller: north, south, east and west.
TEST_F(MapWindowTest, CallerBoxesAreReadWholeAndZeroIsAValue)
{
    writeLayers();
    // The caller and fields columns use different orders: {"42,5", "40,5", "3,3", "0,2"} becomes
    // {"0,2", "3,3", "40,5", "42,5"}. A point or a comma is read as the decimal sign and shown as
    // a comma. A text that is not wholly a number gives an empty field, so "12a" is not taken as
    // 12, while zero stays a value and may even form a box without height.
    const struct {
        const char *shows;
        QStringList caller;
        QStringList fields; // west, east, south, north
        bool selectable;
    } cases[] = {
        {"numbers with either sign, empty and junk", {"41,5", "", "3.25", "abc"}, {"", "3,25", "", "41,5"}, false},
        {"leading digits are not a number", {"12a", "40", "3", "1"}, {"1", "3", "40", ""}, false},
        {"the equator and Greenwich are values", {"0", "0,0", "0", "-0.5"}, {"-0,5", "0", "0", "0"}, true},
        {"a whole box", {"42,5", "40,5", "3,3", "0,2"}, {"0,2", "3,3", "40,5", "42,5"}, true},
    };
    for (const auto &c : cases) {
        frm_map &window = open(c.caller);
        EXPECT_EQ(fields(), c.fields) << c.shows;
        m_dialogs->clear();
        window.cmd_ok_Click();
        QApplication::processEvents();
        if (c.selectable) {
            // Written back as the fields show them, and the window closes.
            EXPECT_EQ(callerTexts(), (QStringList {c.fields[3], c.fields[2], c.fields[1], c.fields[0]})) << c.shows;
            EXPECT_EQ(popups(), 0) << c.shows;
            // processEvents does not deliver deferred deletions, so they are sent by hand before
            // checking that the window is gone.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(frm_map::existing(), nullptr) << c.shows;
        } else {
            EXPECT_EQ(callerTexts(), c.caller) << c.shows;
            // Stops the test here if there is no popup, because the next line reads the first one.
            ASSERT_EQ(popups(), 1) << c.shows;
            EXPECT_EQ(m_dialogs->shown().front().text, textosIdioma().Item(QStringLiteral("MB102")));
            EXPECT_TRUE(window.isVisible()) << c.shows;
            // A refused window stays open, so it is deleted here to give the next case a new one.
            delete &window;
        }
    }
}

TEST_F(MapWindowTest, SortirAndAGoneCallerWriteNothing)
{
    writeLayers();
    const QStringList before {"42,5", "40,5", "3,3", "0,2"};
    frm_map &window = open(before);
    // Takes the current view as the box, which changes the fields; without a change, an unwanted
    // write to the caller could not be seen.
    window.Toolbar_ButtonClick(QStringLiteral("BboxActual"));
    ASSERT_NE(fields(), (QStringList {"0,2", "3,3", "40,5", "42,5"}));
    window.cmd_Sortir_Click();
    EXPECT_EQ(callerTexts(), before);

    // Completes the deletion of the closed window, so that the next open does not meet it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frm_map &again = open(before);
    again.Toolbar_ButtonClick(QStringLiteral("BboxActual"));
    // One missing box must stop the write to the other three as well, since a partly updated box
    // would mix old and new bounds. The refusal leaves one log record and keeps the window open.
    m_caller[1].reset(); // the window that asked closed, its boxes with it
    const int records = logRecords();
    again.cmd_ok_Click();
    EXPECT_EQ(m_caller[0]->text(), before[0]);
    EXPECT_EQ(m_caller[2]->text(), before[2]);
    EXPECT_EQ(m_caller[3]->text(), before[3]);
    EXPECT_EQ(logRecords(), records + 1);
    EXPECT_TRUE(again.isVisible());
}

TEST_F(MapWindowTest, ToolsZoomPanAndSelect)
{
    writeLayers();
    frm_map &window = open();
    EXPECT_TRUE(action("BboxSelect")->isChecked());
    window.mapMain().setExtent({-10, 10, 30, 50});
    const QPoint middle = mapWidget()->rect().center();

    // A click with the box tool chooses nothing; a drag chooses the box and shows it.
    click(middle);
    EXPECT_FALSE(window.bboxSeleccio());
    EXPECT_EQ(fields(), (QStringList {"", "", "", ""}));
    // Pixel y grows downwards while latitude grows upwards, so the starting point gives left and
    // top and the end point gives right and bottom.
    drag(middle - QPoint(40, 30), middle + QPoint(60, 20));
    ASSERT_TRUE(window.bboxSeleccio());
    const map::MapPoint a = window.mapMain().toMapPoint(middle - QPoint(40, 30));
    const map::MapPoint b = window.mapMain().toMapPoint(middle + QPoint(60, 20));
    EXPECT_NEAR(window.bboxSeleccio()->Left, a.x, kTolerance);
    EXPECT_NEAR(window.bboxSeleccio()->Top, a.y, kTolerance);
    EXPECT_NEAR(window.bboxSeleccio()->Right, b.x, kTolerance);
    EXPECT_NEAR(window.bboxSeleccio()->Bottom, b.y, kTolerance);
    EXPECT_FALSE(field(0)->text().isEmpty());

    // Zoom in by a click: centred there, half as wide.
    action("ZoomIn")->trigger();
    EXPECT_FALSE(action("BboxSelect")->isChecked());
    MapRect before = view();
    const QPoint at = middle + QPoint(30, -20);
    // Taken before the click, because the click changes the view and the same pixel would then
    // mean another place.
    const map::MapPoint p = window.mapMain().toMapPoint(at);
    click(at);
    EXPECT_NEAR(view().centre().x, p.x, kTolerance);
    EXPECT_NEAR(view().centre().y, p.y, kTolerance);
    EXPECT_NEAR(view().width(), before.width() / 2, kTolerance);

    // Zoom in by a drag: the dragged rectangle becomes the view.
    const map::MapPoint c = window.mapMain().toMapPoint(QPoint(20, 20));
    const map::MapPoint d = window.mapMain().toMapPoint(QPoint(120, 80));
    drag(QPoint(20, 20), QPoint(120, 80));
    EXPECT_NEAR(view().centre().x, (c.x + d.x) / 2, kTolerance);
    EXPECT_NEAR(view().centre().y, (c.y + d.y) / 2, kTolerance);
    // The map keeps its own proportions, so the dragged rectangle must fit inside the new view,
    // and at least one side must match it exactly.
    EXPECT_TRUE(view().width() >= d.x - c.x - kTolerance && view().height() >= c.y - d.y - kTolerance);
    EXPECT_TRUE(
        std::abs(view().width() - (d.x - c.x)) < kTolerance || std::abs(view().height() - (c.y - d.y)) < kTolerance);

    // Zoom out wherever the click is.
    action("ZoomOut")->trigger();
    before = view();
    // A click near the corner must not recentre the map: the view grows by half, say from 4 to 6
    // degrees wide, around the centre it had.
    click(QPoint(5, 5));
    EXPECT_NEAR(view().width(), before.width() * 1.5, kTolerance);
    EXPECT_NEAR(view().centre().x, before.centre().x, kTolerance);

    // Pan: the map follows the mouse.
    action("Pan")->trigger();
    before = view();
    // One value serves both axes, as the map has the same scale across and down.
    const double degreesPerPixel = before.width() / mapWidget()->width();
    // The content follows the mouse, so the view moves the opposite way: 50 pixels right lowers
    // Left by 50 pixels' worth of degrees, and 30 pixels down raises Top by 30.
    drag(middle, middle + QPoint(50, 30));
    EXPECT_NEAR(view().Left, before.Left - 50 * degreesPerPixel, 1e-6);
    EXPECT_NEAR(view().Top, before.Top + 30 * degreesPerPixel, 1e-6);
    EXPECT_TRUE(window.bboxSeleccio()); // tools other than the box keep the box

    // The toolbar: the view as the box, the whole map, and a clean slate.
    window.Toolbar_ButtonClick(QStringLiteral("BboxActual"));
    // The box is made slightly smaller than the view, 0.999 of its width, so its outline falls
    // inside the visible map.
    EXPECT_NEAR(window.bboxSeleccio()->width(), view().width() * 0.999, kTolerance);
    window.Toolbar_ButtonClick(QStringLiteral("FullExtent"));
    const MapRect full = window.mapMain().fullExtent();
    EXPECT_EQ(full, (MapRect {-10, 15, 35, 55}));
    // The view may be wider than the layers because of the map's proportions, so it is checked for
    // covering them and not for being equal.
    EXPECT_TRUE(view().Left <= full.Left + kTolerance && view().Right >= full.Right - kTolerance);
    window.Toolbar_ButtonClick(QStringLiteral("Clean"));
    EXPECT_FALSE(window.bboxSeleccio());
    EXPECT_EQ(fields(), (QStringList {"", "", "", ""}));
}

// A box drawn with the mouse arrives to a millionth of a degree, and the caller's boxes show each
// bound from its start, the sign and the degrees.
TEST_F(MapWindowTest, ADrawnBoxArrivesToAMillionthOfADegreeShowingItsDegrees)
{
    writeLayers();
    frm_map &window = open();
    // Uneven bounds make it unlikely that the dragged corners fall on round numbers that would
    // pass without rounding.
    window.mapMain().setExtent({-10.123456789, 10.987654321, 30.31415926, 50.2718281828});
    const QPoint middle = mapWidget()->rect().center();
    drag(middle - QPoint(37, 29), middle + QPoint(61, 23));
    ASSERT_TRUE(window.bboxSeleccio());
    // Listed in the order of the window's fields, so that index i means the same bound in both.
    const double drawn[] = {window.bboxSeleccio()->Left, window.bboxSeleccio()->Right, window.bboxSeleccio()->Bottom,
        window.bboxSeleccio()->Top};
    for (int i = 0; i < 4; ++i) {
        const QString text = field(i)->text();
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        // Counts the digits after the comma; a text without one has no decimals and passes.
        EXPECT_LE(comma < 0 ? 0 : text.size() - comma - 1, 6) << text.toStdString();
        // Rounding to six decimals moves a value by at most half a unit of the sixth, which is
        // 0.0000005.
        EXPECT_NEAR(QLocale().toDouble(text), drawn[i], 0.5e-6) << text.toStdString();
    }
    const QStringList shown = fields();
    window.cmd_ok_Click();
    EXPECT_EQ(callerTexts(), (QStringList {shown[3], shown[2], shown[1], shown[0]}));
    // setText leaves the cursor at the end, and a narrow box would then show the last decimals.
    // With the cursor at 0 the sign and the degrees are in sight.
    for (const auto &caller : m_caller)
        EXPECT_EQ(caller->cursorPosition(), 0) << caller->text().toStdString();
}

TEST_F(MapWindowTest, ScaleLabelAndLayersFollowTheView)
{
    writeLayers();
    frm_map &window = open();
    // The three extents are 1, 40 and 0.02 degrees wide, so they reach a middle, a small and a
    // large scale.
    const struct {
        MapRect extent;
        const char *visible;
        const char *hidden;
    } cases[] = {
        {{0, 1, 40, 41}, "cities", "gaz"},
        {{-40, 40, 0, 60}, "countries", "cities"},
        {{0, 0.02, 41, 41.02}, "gaz", "cities"},
    };
    for (const auto &c : cases) {
        window.mapMain().setExtent(c.extent);
        // Layer visibility is decided while the map paints, so without this the checks would read
        // the state of the previous extent.
        draw();
        const double scale = window.GetScale();
        EXPECT_EQ(scale, map::scaleOf(view(), mapWidget()->width() * 15.0));
        EXPECT_EQ(child<QLabel>(QStringLiteral("lbl_escala_value"))->text(),
            QStringLiteral("1 : ") + QString::number(scale, 'f', 0));
        // The named layer is compared with the visibility rule at the measured scale, while the
        // hidden one must be off outright.
        EXPECT_EQ(window.mapMain().layerVisible(QLatin1String(c.visible)),
            map::visibilityAt(scale).visible(QLatin1String(c.visible)));
        EXPECT_FALSE(window.mapMain().layerVisible(QLatin1String(c.hidden))) << c.hidden;
    }
}

TEST_F(MapWindowTest, SearchMatchesThreeCaseVariantsAsPlainText)
{
    writeLayers();
    frm_map &window = open();
    (void)window;
    // Searches names but lists descriptions. "barc" reaches "Barcelona" with a capital first
    // letter and "BARCELONETA" in capitals.
    search(QStringLiteral("barc"));
    EXPECT_EQ(results(), (QStringList {"Barcelona (Barcelonès)", "Barceloneta (barri)"}));
    // The apostrophe must be taken as text and not end the search expression; in capitals, "L'H"
    // matches the start of the name.
    search(QStringLiteral("l'h"));
    EXPECT_EQ(results(), QStringList {"L'Hospitalet (Barcelonès)"});
    search(QStringLiteral("barcelonès"), 0, 1); // by description, with a capital first letter
    EXPECT_EQ(results(), (QStringList {"Barcelona (Barcelonès)", "L'Hospitalet (Barcelonès)"}));
    // As a wildcard this would list all five cities. As plain text it finds just the one with a
    // percent sign in its name, and the underscore below works the same way.
    search(QStringLiteral("%"));
    EXPECT_EQ(results(), QStringList {"Percent"});
    search(QStringLiteral("_"));
    EXPECT_EQ(results(), QStringList {"Percent"});
    search(QStringLiteral("x%"));
    EXPECT_EQ(results(), QStringList());
    search(QStringLiteral("lle"));
    // The list keeps the result of the search before it, which shows that an empty text neither
    // searches nor clears.
    search(QString()); // an empty text searches nothing
    EXPECT_EQ(results(), QStringList {"Lleida (Segrià)"});
}

TEST_F(MapWindowTest, AFoundPointCentresTheViewAndKeepsTheBox)
{
    writeLayers();
    frm_map &window = open({"42", "41", "3", "1"});
    search(QStringLiteral("lleida"));
    show(QStringLiteral("Lleida (Segrià)"));
    ASSERT_TRUE(window.puntTrobat());
    EXPECT_NEAR(window.puntTrobat()->x, 0.6, kTolerance);
    EXPECT_NEAR(view().centre().x, 0.6, kTolerance);
    EXPECT_NEAR(view().centre().y, 41.6, kTolerance);
    // The caller's box is 2 degrees wide, yet the view around a found point must span at least 4,
    // so the surroundings can be seen.
    EXPECT_GE(view().width(), 4 - kTolerance);
    EXPECT_EQ(fields(), (QStringList {"1", "3", "41", "42"}));

    // Its name is written by the window only while the names of its layer are hidden.
    draw();
    // Exactly one of the two may write the name: the layer when it is visible, otherwise the
    // window. Both at once would print it twice.
    EXPECT_EQ(window.etiquetarPunt(), !window.mapMain().layerVisible(QStringLiteral("cities")));
    // Ten times closer around the same point, where the cities layer is switched off and the
    // window must write the name itself.
    window.mapMain().setExtent(view().centredOn({0.6, 41.6}).scaled(0.1));
    draw();
    EXPECT_FALSE(window.mapMain().layerVisible(QStringLiteral("cities")));
    EXPECT_TRUE(window.etiquetarPunt());
    // A square of 4 degrees centred on the point. Whether the cities show at this size depends on
    // the scale reached, so the check below applies just when they do.
    window.mapMain().setExtent({-1.4, 2.6, 39.6, 43.6});
    draw();
    if (window.mapMain().layerVisible(QStringLiteral("cities"))) {
        EXPECT_FALSE(window.etiquetarPunt());
    }

    // Clean empties the box but keeps the point.
    window.Toolbar_ButtonClick(QStringLiteral("Clean"));
    EXPECT_TRUE(window.puntTrobat());
    EXPECT_EQ(fields(), (QStringList {"", "", "", ""}));
}

TEST_F(MapWindowTest, FoundPolygonsFillTheBoxWithTheirCover)
{
    writeLayers();
    frm_map &window = open();
    search(QStringLiteral("delta"), 1);
    EXPECT_EQ(results(), (QStringList {"Delta", "Delta"}));
    show(QStringLiteral("Delta"));
    ASSERT_TRUE(window.bboxSeleccio());
    // The second lies beyond the first to the north and east: top and right are its own.
    EXPECT_EQ(*window.bboxSeleccio(), (MapRect {0.5, 2.5, 40.5, 42.5}));
    EXPECT_EQ(fields(), (QStringList {"0,5", "2,5", "40,5", "42,5"}));
    EXPECT_TRUE(window.hasPoligonsTrobats());
    EXPECT_FALSE(window.puntTrobat());
    // Found polygons go together with the box they filled, unlike a found point, which Clean
    // keeps.
    window.Toolbar_ButtonClick(QStringLiteral("Clean"));
    EXPECT_FALSE(window.hasPoligonsTrobats());
}

TEST_F(MapWindowTest, ALayerWithoutDescriptionsListsAndFindsByName)
{
    writeLayers(false);
    frm_map &window = open();
    // Asks for descriptions in a layer that has none. The search falls back to the names, and the
    // list shows names too, so the entry can still be found on the map.
    search(QStringLiteral("lle"), 0, 1);
    EXPECT_EQ(results(), QStringList {"Lleida"});
    show(QStringLiteral("Lleida"));
    ASSERT_TRUE(window.puntTrobat());
    EXPECT_NEAR(window.puntTrobat()->y, 41.6, kTolerance);
}

TEST_F(MapWindowTest, WithoutUsableShapefilesTheWindowStillExchangesBoxes)
{
    // The first round has no shapefiles at all, the second has a countries file of 200 bytes that
    // is no valid shapefile. Both must end with a map of no layers.
    for (const bool broken : {false, true}) {
        if (broken)
            writeFile(QStringLiteral("resource/shapes/countries.shp"), QByteArray(200, '\x7f'));
        frm_map &window = open({"42,5", "40,5", "3,3", "0,2"});
        EXPECT_EQ(window.mapMain().layerCount(), 0);
        search(QStringLiteral("a"));
        EXPECT_EQ(results(), QStringList());
        window.cmd_bbox_mapShow_Click();
        ASSERT_TRUE(window.bboxSeleccio());
        // Painting without layers but with a box must work too.
        draw();
        action("BboxSelect")->trigger();
        // Draws another box than the caller's, so the write can be told from the old texts.
        drag(QPoint(50, 50), QPoint(150, 120));
        window.cmd_ok_Click();
        EXPECT_NE(callerTexts(), (QStringList {"42,5", "40,5", "3,3", "0,2"}));
        EXPECT_EQ(popups(), 0);
        // Removes the closed window, so the second round builds one that meets the broken file.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MapWindowTest, ShowingTheFieldsMovesTheMapToTheBox)
{
    writeLayers();
    frm_map &window = open({"42", "40", "3", "1"});
    window.cmd_bbox_mapShow_Click();
    ASSERT_TRUE(window.bboxSeleccio());
    EXPECT_EQ(*window.bboxSeleccio(), (MapRect {1, 3, 40, 42}));
    // The middle of the box from 1 to 3 degrees.
    EXPECT_NEAR(view().centre().x, 2, kTolerance);
    // The box is 42 - 40 = 2 degrees high, and the view leaves a tenth more, 2.2, so the edges do
    // not touch the border. The map's proportions may make it higher still.
    EXPECT_GE(view().height(), 2.2 - kTolerance);
}

} // namespace

namespace {

// The conversion panel.
class ConversionPanelTest : public MapWindowTest {
protected:
    QComboBox *combo(const char *name) const { return child<QComboBox>(QLatin1String(name)); }
    // Chooses by the key stored with the entry and not by its visible text. An empty key picks the
    // blank first entry, and an unknown key fails.
    void choose(const char *name, const QString &key) const
    {
        QComboBox *c = combo(name);
        c->setCurrentIndex(c->findData(key));
        ASSERT_GE(c->currentIndex(), 0) << key.toStdString();
    }
    // The number a field shows, read as a user types it.
    double number(QLineEdit *f) const
    {
        std::optional<double> value;
        EXPECT_TRUE(readers::typedReal(f->text(), value) && value) << f->text().toStdString();
        return value.value_or(0);
    }
};

TEST_F(ConversionPanelTest, ListsAndDefaultsAfterLoading)
{
    open();
    // The lists start with a blank entry that means no choice. Ellipsoid and projection are preset
    // while the datum starts blank, so the defaults rest on the ellipsoid alone.
    const struct {
        const char *combo;
        int count;
        const char *second;
        const char *last;
        const char *chosen;
    } lists[] = {{"cb_Projeccions", 124, "aea", "wintri", "utm"}, {"cb_Datums", 9, "carthage", "WGS84", ""},
        {"cb_Ellipsoides", 43, "MERIT", "sphere", "intl"}};
    for (const auto &l : lists) {
        QComboBox *c = combo(l.combo);
        EXPECT_EQ(c->count(), l.count) << l.combo;
        EXPECT_EQ(c->itemData(0).toString(), QString()) << l.combo;
        EXPECT_EQ(c->itemText(0), QString()) << l.combo;
        EXPECT_EQ(c->itemData(1).toString(), QLatin1String(l.second)) << l.combo;
        EXPECT_EQ(c->itemData(c->count() - 1).toString(), QLatin1String(l.last)) << l.combo;
        EXPECT_EQ(c->currentData().toString(), QLatin1String(l.chosen)) << l.combo;
        EXPECT_FALSE(c->isEditable()) << l.combo;
    }
    EXPECT_EQ(combo("cb_Projeccions")->currentText(), QStringLiteral("Universal Transverse Mercator (UTM)"));
    // Listed texts are compared to the letter, including the blank at the start of this one.
    EXPECT_EQ(combo("cb_Ellipsoides")->currentText(), QStringLiteral(" International 1909 (Hayford)"));
    EXPECT_EQ(combo("cb_Datums")->itemText(2), QStringLiteral("GRS80Greek Geodetic Reference System 1987"));
    QComboBox *zones = combo("cb_fus");
    ASSERT_EQ(zones->count(), 60);
    EXPECT_EQ(zones->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(zones->itemText(59), QStringLiteral("60"));
    EXPECT_EQ(zones->currentText(), QStringLiteral("31"));
    QComboBox *hemispheres = combo("cb_hemisferi");
    ASSERT_EQ(hemispheres->count(), 2);
    EXPECT_EQ(
        hemispheres->itemText(0), textosIdioma().Item(QStringLiteral("frm_Conversor_Coordendades.cmb_hemisferiN")));
    EXPECT_EQ(hemispheres->currentIndex(), 0);

    // Converting with these defaults goes through the Hayford UTM zone 31 north.
    open({"41,5", "41,5", "2", "2"});
    m_window->cmd_Convertir_fromGEO_Click();
    EXPECT_NEAR(number(source(0)), 416532.900, 1e-3);
    EXPECT_NEAR(number(source(2)), 4594827.621, 1e-3);
    EXPECT_TRUE(source(0)->text().startsWith(QStringLiteral("416532,9")));
    EXPECT_EQ(source(0)->text(), source(1)->text());
}

TEST_F(ConversionPanelTest, ABoxToAProjectedSystemAndBackReturnsToItself)
{
    // Cases name either a datum or an ellipsoid and leave the other blank. Bounds lie in the UTM
    // zone of their case, which runs from 6 * zone - 186 to 6 * zone - 180 degrees: zone 18 covers
    // -78 to -72 and holds -74,3 to -73,5.
    const struct {
        const char *shows;
        QStringList caller; // north, south, east, west
        int zone;
        bool north;
        const char *datum;
        const char *ellipsoid;
    } cases[] = {
        {"zone 31 north, Hayford", {"42,861", "40,523", "3,327", "0,159"}, 31, true, "", "intl"},
        {"zone 30 south, WGS84 datum", {"-38,25", "-40,75", "-2,125", "-5,5"}, 30, false, "WGS84", ""},
        {"zone 1 north, Clarke 1866", {"52,1", "51,2", "-175,3", "-178,9"}, 1, true, "", "clrk66"},
        {"zone 18 north, NAD83", {"41,2", "40,4", "-73,5", "-74,3"}, 18, true, "NAD83", ""},
        {"zone 60 south, GRS80", {"-36,5", "-37,5", "178,5", "175,25"}, 60, false, "", "GRS80"},
        {"the equator and Greenwich", {"1", "0", "1", "0"}, 31, true, "", "intl"},
    };
    for (const auto &c : cases) {
        open(c.caller);
        // Kept before converting, in field order, as the values the way back must return to.
        const QStringList start = fields();
        choose("cb_Datums", QLatin1String(c.datum));
        choose("cb_Ellipsoides", QLatin1String(c.ellipsoid));
        combo("cb_fus")->setCurrentText(QString::number(c.zone));
        combo("cb_hemisferi")->setCurrentIndex(c.north ? 0 : 1);
        m_window->cmd_Convertir_fromGEO_Click();
        ASSERT_FALSE(source(0)->text().isEmpty()) << c.shows;
        // Empties the degree fields, so that what they show afterwards can come from the
        // conversion back and not from the start.
        for (int i = 0; i < 4; ++i)
            field(i)->clear();
        m_window->cmd_Convertir2GEO_Click();
        for (int i = 0; i < 4; ++i) {
            std::optional<double> before;
            ASSERT_TRUE(readers::typedReal(start[i], before));
            EXPECT_NEAR(number(field(i)), *before, 1e-9) << c.shows << " field " << i;
        }
        // What the fields show is what "Seleccionar" writes.
        const QStringList converted = fields();
        m_window->cmd_ok_Click();
        EXPECT_EQ(callerTexts(), (QStringList {converted[3], converted[2], converted[1], converted[0]})) << c.shows;
        // Each case ends with the window closed, and its deletion is completed here before the
        // next one opens.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ConversionPanelTest, AFailedConversionEmptiesItsTargetAndLogsOnce)
{
    // The second case has no source texts because its source is the degree fields, which open
    // fills with a good box; the missing projection is then the one cause of failure.
    const struct {
        const char *shows;
        bool toGeographic;
        const char *projection;
        QStringList sourceTexts; // west, east, south, north of the source frame
    } cases[] = {
        {"no projection, to degrees", true, "", {"400000", "500000", "4500000", "4600000"}},
        {"no projection, from degrees", false, "", {}},
        {"one source field empty", true, "utm", {"400000", "", "4500000", "4600000"}},
        {"a field that is not wholly a number", true, "utm", {"400000", "12a", "4500000", "4600000"}},
    };
    for (const auto &c : cases) {
        open({"42", "41", "3", "2"});
        choose("cb_Projeccions", QLatin1String(c.projection));
        for (int i = 0; i < c.sourceTexts.size(); ++i)
            source(i)->setText(c.sourceTexts[i]);
        // The target holds something, so that emptying it shows.
        for (int i = 0; i < 4; ++i)
            (c.toGeographic ? field(i) : source(i))->setText(QStringLiteral("7"));
        // Read after the setup, so the difference of one belongs to the conversion.
        const int records = logRecords();
        m_dialogs->clear();
        if (c.toGeographic)
            m_window->cmd_Convertir2GEO_Click();
        else
            m_window->cmd_Convertir_fromGEO_Click();
        EXPECT_EQ(c.toGeographic ? fields() : sources(), (QStringList {"", "", "", ""})) << c.shows;
        EXPECT_EQ(logRecords(), records + 1) << c.shows;
        // Input that cannot be converted is logged without a popup, in contrast to a transform
        // that fails on good numbers, as the next test shows.
        EXPECT_TRUE(m_dialogs->shown().isEmpty()) << c.shows;
        // Nothing here closes the window, so it is deleted before the next case opens one.
        delete m_window;
    }
}

TEST_F(ConversionPanelTest, ATransformThatFailsFromDegreesShowsTheProjectionsPopup)
{
    open({"10", "5", "175", "170"});
    choose("cb_Projeccions", QStringLiteral("ortho")); // the far side of the globe cannot be seen
    m_window->cmd_Convertir_fromGEO_Click();
    EXPECT_EQ(sources(), (QStringList {"", "", "", ""}));
    // The message may appear more than once, so at least one is required, and the first is
    // compared.
    ASSERT_GE(popups(), 1);
    EXPECT_EQ(m_dialogs->shown().front().text, messageText("PROJ4.errorTransformant"));
}

TEST_F(ConversionPanelTest, SourceFieldsTakeOnlyNumberKeys)
{
    open();
    // Digits, a minus sign, a comma and a point pass; letters and blanks are dropped one by one.
    // The exponent letter goes too, so "4x5e6" becomes 456 and not a power of ten.
    const struct {
        const char *typed;
        const char *kept;
    } cases[] = {{"abc", ""}, {"12,5", "12,5"}, {"-3.25", "-3.25"}, {"4x5e6", "456"}, {"1 2", "12"}};
    for (const auto &c : cases) {
        for (int i = 0; i < 4; ++i) {
            source(i)->clear();
            QTest::keyClicks(source(i), QLatin1String(c.typed));
            EXPECT_EQ(source(i)->text(), QLatin1String(c.kept)) << c.typed << " in field " << i;
        }
    }
    // The last case left "12" in the field, so one Backspace leaves "1": the filter does not block
    // editing keys.
    QTest::keyClick(source(0), Qt::Key_Backspace);
    EXPECT_EQ(source(0)->text(), QStringLiteral("1"));
}

} // namespace
