/*
 * Runs the map window in which a user chooses a box in degrees, by drawing it, searching for a
 * place or converting projected coordinates, and hands it back to four edit boxes of the calling
 * window. Form gives the shared window, Form_Inicialitza reads and remembers the caller's boxes,
 * and cmd_ok_Click writes the result into them. The fields txt_bbox hold the box in degrees that
 * will be handed back, while m_bboxSeleccio holds the rectangle painted on the map; several
 * actions set both, but a conversion changes fields alone. Drawing goes through two hooks of the
 * map control: one sets layer visibility from the scale beforehand, the other paints the selection
 * and search results on top. Box fields run west, east, south, north, whereas the caller's boxes
 * run north, south, east, west.
 */
#include "frm_map.h"

#include "MapControl.h"
#include "MapIcons.h"
#include "MapScale.h"
#include "PROJ4.h"
#include "PlaceSearch.h"
#include "ProjectionLists.h"
#include "ShapeLayer.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "core/Variables.h"
#include "dialogs/KeyFilters.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace kelmo::map {

using platform::RuntimeError;

namespace {

// The shared window. The pointer turns null by itself when the window is deleted, and that is how
// Form knows to build a new one.
QPointer<frm_map> s_window;

// Coordinates keep 15 significant digits in the fields, as many as a user could read or type.
constexpr int kFrmMapDigits = 15;

// The layers in the order they are drawn, the first at the bottom, with their colour and, for the
// layers of places, the font of the names written instead of their shapes.
struct LayerDesign {
    // Serves both as the file name given to ShapeLayer::open and as the name by which the map
    // finds the layer, so it must agree with the layer names in kSearchLayers.
    const char *name;
    QColor colour;
    bool labels;
    bool bold;
};
const LayerDesign kLayers[] = {
    {"country", QColor(255, 255, 208), false, false},
    {"countries", QColor(255, 255, 208), false, false},
    {"comarques", QColor(255, 255, 208), false, false},
    {"municipis", QColor(255, 255, 208), false, false},
    {"capitals", QColor(255, 255, 0), true, true},
    {"cities", QColor(255, 255, 0), true, false},
    {"gaz", QColor(255, 255, 0), true, false},
};

// The search layers: the key of the name the list shows and the map layer it stands for.
const struct {
    // A text key, turned into the words of the current language when the list is filled.
    const char *shown;
    // Travels with the list entry as its data, so the choice can be read back without depending on
    // the language.
    const char *layer;
} kSearchLayers[] = {{"frm_Map.ciutats", "cities"}, {"frm_Map.nomenclator", "gaz"}};

// One key does four jobs: it names the icon, ends the caption key after "frm_Map.", becomes the
// action's object name and is what Toolbar_ButtonClick compares. A key changed here must change in
// all those places.
const char *const kToolbarKeys[] = {"BboxActual", "BboxSelect", "ZoomIn", "ZoomOut", "Pan", "FullExtent", "Clean"};
// The buttons that stay pressed and decide what the mouse does on the map. The other toolbar keys
// act at once when clicked. Each of these must also stand in kToolbarKeys, where its action is
// made.
const char *const kTools[] = {"ZoomIn", "ZoomOut", "Pan", "BboxSelect"};

const QColor kBoxColour(255, 0, 0);
const QColor kMarkerColour(0, 0, 255);

// The style hint lets Qt pick another sans serif font where the named one is not installed.
QFont labelFont(int points, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"), points, bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Writes a coordinate into a field, showing its start: the sign and the whole degrees or metres.
void setNumber(QLineEdit *field, std::optional<double> value)
{
    field->setText(readers::userText(value, kFrmMapDigits));
    // Setting the text leaves the cursor at its end, where a narrow field would show the last
    // decimals; moving it home without selecting brings the start into view.
    field->home(false);
}

// Builds the object name of one member of a group: "txt_bbox" and 2 give "txt_bbox_2".
QString indexed(const char *group, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(group)).arg(index);
}

// Shows the hourglass while a search runs; the normal pointer comes back on every way out.
class BusyCursor {
public:
    BusyCursor()
    {
        // Qt keeps override cursors on a stack, so this call needs exactly one restore, which the
        // destructor makes even when a search throws.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Lets waiting events through so that the pointer can change before the search occupies
        // the thread.
        QCoreApplication::processEvents();
    }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time for a single override.
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

// Returns the one window, building it when there is none. A hidden window is moved to the new
// owner, but a visible one keeps the owner it has, since changing the parent of a widget hides it.
frm_map &frm_map::Form(QWidget *owner)
{
    if (!s_window) {
        s_window = new frm_map(owner);
    } else if (s_window->parentWidget() != owner && !s_window->isVisible()) {
        // The flags are passed on because setParent without them would turn the window into a
        // plain child widget inside its owner.
        s_window->setParent(owner, s_window->windowFlags());
    }
    return *s_window;
}

// Gives the window if there is one, or null; unlike Form it does not create it.
frm_map *frm_map::existing()
{
    return s_window.data();
}

// Builds both columns first, then connects the map's hooks, then loads the contents, since
// Form_Load fills widgets and layers that must already exist. The opening size of 11835 x 7320
// twips is 789 x 488 pixels at 15 twips a pixel.
frm_map::frm_map(QWidget *owner)
    : DialogBase(
        owner, QStringLiteral("frm_map"), dialogs::WindowStyle::Sizeable)
    , m_map(new MapControl(this))
{
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    m_map->setObjectName(QStringLiteral("mapMain"));
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(6, 6, 6, 6);
    columns->setSpacing(8);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    // Stretch 1 against 0 gives the extra width of an enlarged window to the map's column.
    columns->addLayout(left, 1);
    columns->addLayout(right, 0);
    left->addWidget(m_map, 1);
    buildMapColumn(left);
    buildConversionColumn(right);

    setDefaultButton(nullptr);
    // Must follow buildConversionColumn, which creates this button.
    setLeaveButton(cmd_Sortir);
    // The design is 11835 x 7320 twips; the window may grow, and the map grows with it. Should
    // the texts of a language need more, the window opens at the least size that shows them whole.
    resize(QSize(11835 / 15, 7320 / 15).expandedTo(minimumSizeHint()));

    // The hooks are in place before Form_Load sets the first extent, so drawing for that extent
    // already goes through them.
    m_map->beforeDraw = [this] { mapMain_BeforeLayerDraw(); };
    m_map->afterDraw = [this](QPainter &painter) { mapMain_AfterLayerDraw(painter); };
    m_map->mouseDown = [this](Qt::MouseButton button, QPoint at) { mapMain_MouseDown(button, at); };
    Form_Load();
}

frm_map::~frm_map() = default;

void frm_map::done(int result)
{
    // Closed, the window is gone: the next caller gets a window loaded anew.
    DialogBase::done(result);
    // Deletion waits for the event loop, because done can be reached from a click on one of this
    // window's own buttons, whose handler is still running. The shared pointer becomes null when
    // the deletion takes place.
    deleteLater();
}

// Fills the space under the map with the toolbar, the scale and the search frame. The labels are
// made without text here and get it later from captions().
void frm_map::buildMapColumn(QVBoxLayout *column)
{
    Toolbar = new QToolBar(this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    Toolbar->setIconSize(QSize(24, 24));
    auto *tools = new QActionGroup(Toolbar);
    // Checking one tool unchecks the others, so mapMain_MouseDown finds no more than one checked.
    tools->setExclusive(true);
    for (const char *key : kToolbarKeys) {
        const QString k = QString::fromLatin1(key);
        QAction *action = Toolbar->addAction(mapIcon(k), caption(QStringLiteral("frm_Map.") + k));
        action->setObjectName(k);
        // Only keys listed in kTools become checkable and join the group; the rest remain plain
        // buttons.
        if (std::find_if(std::begin(kTools), std::end(kTools), [&](const char *t) { return k == QLatin1String(t); })
            != std::end(kTools)) {
            action->setCheckable(true);
            tools->addAction(action);
        }
        // The key is captured by value, as the loop variable is gone by the time the button is
        // clicked.
        connect(action, &QAction::triggered, this, [this, k] { Toolbar_ButtonClick(k); });
    }
    // Drawing a box is the tool at the start. setChecked does not emit triggered, and none is
    // needed, because the tool is read from the checked state at the moment of a click.
    Toolbar->findChild<QAction *>(QStringLiteral("BboxSelect"))->setChecked(true);
    // Every tool shows in the bar: none goes into an overflow menu.
    Toolbar->setMinimumWidth(Toolbar->sizeHint().width());
    lbl_escala = new QLabel(this);
    lbl_escala->setObjectName(QStringLiteral("lbl_escala"));
    lbl_escala_value = new QLabel(QStringLiteral("1:500000"), this);
    lbl_escala_value->setObjectName(QStringLiteral("lbl_escala_value"));
    lbl_escala_value->setTextFormat(Qt::PlainText);
    lbl_escala_value->setMinimumWidth(110);
    auto *row = new QHBoxLayout;
    row->addWidget(Toolbar);
    row->addStretch(1);
    row->addWidget(lbl_escala);
    row->addWidget(lbl_escala_value);
    column->addLayout(row);

    auto *frame = new QGroupBox(caption(QStringLiteral("frm_Map.cerca")), this);
    frame->setObjectName(QStringLiteral("frame_Cerca"));
    const auto label = [&](const char *name) {
        auto *l = new QLabel(frame);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto combo = [&](const char *name) {
        auto *c = new QComboBox(frame);
        c->setObjectName(QLatin1String(name));
        c->setEditable(false);
        return c;
    };
    lbl_cerca_Capes = label("lbl_cerca_Capes");
    cb_cerca_Layer = combo("cb_cerca_Layer");
    lbl_cerca_camps = label("lbl_cerca_camps");
    cb_cerca_Camps = combo("cb_cerca_Camps");
    lbl_cerca_inputText = label("lbl_cerca_inputText");
    txt_cerca_inputText = new QLineEdit(frame);
    txt_cerca_inputText->setObjectName(QStringLiteral("txt_cerca_inputText"));
    txt_cerca_inputText->setMinimumWidth(90);
    cmd_cerca_Executa = new QPushButton(mapIcon(QStringLiteral("Search")), QString(), frame);
    cmd_cerca_Executa->setObjectName(QStringLiteral("cmd_cerca_Executa"));
    cmd_cerca_Executa->setIconSize(QSize(20, 20));
    cmd_cerca_Executa->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lbl_cerca_Resultats = label("lbl_cerca_Resultats");
    cb_cerca_Resultats = combo("cb_cerca_Resultats");
    // Keeps long place names from widening the list, and the window with it: the width is reckoned
    // from 12 characters whatever the search finds.
    cb_cerca_Resultats->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cb_cerca_Resultats->setMinimumContentsLength(12);
    cmd_cerca_Mostrar_Seleccionar = new QPushButton(frame);
    cmd_cerca_Mostrar_Seleccionar->setObjectName(QStringLiteral("cmd_cerca_Mostrar_Seleccionar"));
    // The layer and its field on the first line, the text to find on the second and what was
    // found on the third: the column keeps the width of the map's design in every language.
    auto *grid = new QGridLayout(frame);
    grid->addWidget(lbl_cerca_Capes, 0, 0);
    auto *layerAndField = new QHBoxLayout;
    layerAndField->addWidget(cb_cerca_Layer, 1);
    layerAndField->addWidget(lbl_cerca_camps);
    layerAndField->addWidget(cb_cerca_Camps, 1);
    grid->addLayout(layerAndField, 0, 1);
    grid->addWidget(lbl_cerca_inputText, 1, 0);
    grid->addWidget(txt_cerca_inputText, 1, 1);
    grid->addWidget(cmd_cerca_Executa, 1, 2);
    grid->addWidget(lbl_cerca_Resultats, 2, 0);
    grid->addWidget(cb_cerca_Resultats, 2, 1);
    grid->addWidget(cmd_cerca_Mostrar_Seleccionar, 2, 2);
    grid->setColumnStretch(1, 1);
    column->addWidget(frame);

    // Connected before the list has entries, so FillSearchFields already runs while
    // FillSearchLayers empties and fills it; the test for a negative index there covers the
    // emptied list.
    connect(cb_cerca_Layer, &QComboBox::currentIndexChanged, this, [this] {
        trapErrors(
            "frm_Map.cb_cerca_Layer_Click()", [this] { FillSearchFields(); }, false);
    });
    // Sends the field list's events through eventFilter, which watches for it receiving the focus.
    cb_cerca_Camps->installEventFilter(this);
    connect(cmd_cerca_Executa, &QPushButton::clicked, this, &frm_map::cmd_cerca_Executa_Click);
    connect(cmd_cerca_Mostrar_Seleccionar, &QPushButton::clicked, this, &frm_map::cmd_cerca_Mostrar_Seleccionar_Click);
}

// Builds one of the two box frames and hands its four edit fields back through the array, in the
// order west, east, south, north. The title index, 0 or 1, picks both the place in lbl_frames and
// the object names: 0 gives "txt_bbox_Origen_0" onwards, 1 gives "txt_bbox_0" onwards. The buttons
// must exist already; they are moved into the frame.
QWidget *frm_map::buildBoxFrame(
    const char *name, std::array<QLineEdit *, 4> &fields, int titleIndex, const QList<QPushButton *> &buttons)
{
    auto *frame = new QGroupBox(caption(QStringLiteral("frm_Map.requadre")), this);
    frame->setObjectName(QLatin1String(name));
    // The two boxes stand out from the parameters between them.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    // Takes the tooltip background from the current palette instead of a fixed colour, so the
    // frame follows the desktop's colours.
    palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
    frame->setPalette(palette);
    auto *title = new QLabel(frame);
    title->setObjectName(indexed("lbl_frames", titleIndex));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // Kept so that captions() can give the title its text in the current language.
    lbl_frames[size_t(titleIndex)] = title;
    const char *group = titleIndex == 0 ? "txt_bbox_Origen" : "txt_bbox";
    for (int i = 0; i < 4; ++i) {
        auto *field = new QLineEdit(frame);
        field->setObjectName(indexed(group, i));
        field->setMinimumWidth(88);
        fields[size_t(i)] = field;
    }
    // West, east, south and north in a cross, as on a map.
    auto *grid = new QGridLayout(frame);
    // The title takes the free top left corner. Around the centre cell stand north (field 3)
    // above, west (0) on the left, east (1) on the right and south (2) below, with the buttons in
    // the centre.
    grid->addWidget(title, 0, 0);
    grid->addWidget(fields[3], 0, 1);
    grid->addWidget(fields[0], 1, 0);
    grid->addWidget(fields[1], 1, 2);
    grid->addWidget(fields[2], 2, 1);
    auto *centre = new QVBoxLayout;
    for (QPushButton *b : buttons) {
        b->setParent(frame);
        centre->addWidget(b);
    }
    grid->addLayout(centre, 1, 1);
    return frame;
}

// Stacks the projected box the user types, the conversion parameters and the box in degrees, with
// the closing buttons underneath. The arrangement follows the conversion: the button in the upper
// frame converts downwards and the one in the lower frame converts upwards, both with the
// parameters between them.
void frm_map::buildConversionColumn(QVBoxLayout *column)
{
    cmd_Convertir2GEO = new QPushButton(this);
    cmd_Convertir2GEO->setObjectName(QStringLiteral("cmd_Convertir2GEO"));
    column->addWidget(buildBoxFrame("frame_bbox_origen", txt_bbox_Origen, 0, {cmd_Convertir2GEO}));
    for (QLineEdit *field : txt_bbox_Origen)
        dialogs::declareKeyFilter(field, dialogs::KeyFilter::Decimal, dialogs::Minus::Allowed);

    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("frame_ParametresConversio"));
    frame_ParametresConversio = frame;
    const auto label = [&](const char *name) {
        auto *l = new QLabel(frame);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto combo = [&](const char *name) {
        auto *c = new QComboBox(frame);
        c->setObjectName(QLatin1String(name));
        c->setEditable(false);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(12);
        return c;
    };
    lbl_proj = label("lbl_proj");
    cb_Projeccions = combo("cb_Projeccions");
    Label3 = label("Label3");
    // This label gets its text here because captions() does not include it.
    Label3->setText(messageText("frm_Map.datum"));
    cb_Datums = combo("cb_Datums");
    lbl_elipsoide = label("lbl_elipsoide");
    cb_Ellipsoides = combo("cb_Ellipsoides");
    lbl_fus = label("lbl_fus");
    cb_fus = combo("cb_fus");
    // Two digits are enough for a zone, so this list overrides the width of 12 characters that the
    // helper sets.
    cb_fus->setMinimumContentsLength(3);
    lbl_hemisferi = label("lbl_hemisferi");
    cb_hemisferi = combo("cb_hemisferi");
    cb_hemisferi->setMinimumContentsLength(6);
    auto *grid = new QGridLayout(frame);
    grid->addWidget(lbl_proj, 0, 0);
    grid->addWidget(cb_Projeccions, 0, 1, 1, 3);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(cb_Datums, 1, 1, 1, 3);
    grid->addWidget(lbl_elipsoide, 2, 0);
    grid->addWidget(cb_Ellipsoides, 2, 1, 1, 3);
    grid->addWidget(lbl_fus, 3, 0);
    grid->addWidget(cb_fus, 3, 1);
    grid->addWidget(lbl_hemisferi, 3, 2);
    grid->addWidget(cb_hemisferi, 3, 3);
    grid->setColumnStretch(3, 1);
    column->addWidget(frame);

    cmd_bbox_mapShow = new QPushButton(this);
    cmd_bbox_mapShow->setObjectName(QStringLiteral("cmd_bbox_mapShow"));
    cmd_Convertir_fromGEO = new QPushButton(this);
    cmd_Convertir_fromGEO->setObjectName(QStringLiteral("cmd_Convertir_fromGEO"));
    column->addWidget(buildBoxFrame("frame_bbox", txt_bbox, 1, {cmd_bbox_mapShow, cmd_Convertir_fromGEO}));
    for (QLineEdit *field : txt_bbox) {
        // Filled by the map, the search, the caller and the conversions only.
        field->setReadOnly(true);
        // The grey background shows the user that nothing can be typed here.
        QPalette grey = field->palette();
        grey.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
        field->setPalette(grey);
    }
    column->addStretch(1);

    cmd_ok = new QPushButton(this);
    cmd_ok->setObjectName(QStringLiteral("cmd_ok"));
    cmd_Sortir = new QPushButton(this);
    cmd_Sortir->setObjectName(QStringLiteral("cmd_Sortir"));
    for (QPushButton *b : {cmd_ok, cmd_Sortir}) {
        QFont bold = b->font();
        bold.setBold(true);
        b->setFont(bold);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmd_ok);
    buttons->addWidget(cmd_Sortir);
    column->addLayout(buttons);

    connect(cmd_Convertir2GEO, &QPushButton::clicked, this, &frm_map::cmd_Convertir2GEO_Click);
    connect(cmd_Convertir_fromGEO, &QPushButton::clicked, this, &frm_map::cmd_Convertir_fromGEO_Click);
    connect(cmd_bbox_mapShow, &QPushButton::clicked, this, &frm_map::cmd_bbox_mapShow_Click);
    connect(cmd_ok, &QPushButton::clicked, this, &frm_map::cmd_ok_Click);
    connect(cmd_Sortir, &QPushButton::clicked, this, &frm_map::cmd_Sortir_Click);
}

// The order matters: captions() reads the two field names that FillSearchLayers shows, the shapes
// folder must be known before AddLayer, and the layers must be in the map before setInitialExtent
// can fall back on their full extent. A step that throws also skips every step after it.
void frm_map::Form_Load()
{
    // A failure ends the loading where it happened, as far as it came, without a message: the
    // window still opens and exchanges boxes.
    try {
        captions();
        rutaShapes = platform::programPath(QStringLiteral("resource/shapes"));
        // Adding the layers in table order makes that order the drawing order.
        for (const LayerDesign &layer : kLayers)
            AddLayer(QString::fromLatin1(layer.name));
        FillSearchLayers();
        CarregarProjeccionsDatums();
        setInitialExtent();
    } catch (...) {
    }
}

void frm_map::captions()
{
    applyCaptions({{this, QStringLiteral("frm_Map.mapa")}, {lbl_cerca_camps, QStringLiteral("frm_Map.camp")},
        {lbl_cerca_Capes, QStringLiteral("frm_Map.capa")}, {lbl_cerca_inputText, QStringLiteral("frm_Map.text")},
        {lbl_cerca_Resultats, QStringLiteral("frm_Map.resultat")},
        {cmd_cerca_Mostrar_Seleccionar, QStringLiteral("frm_Map.mostrar")},
        {cmd_bbox_mapShow, QStringLiteral("frm_Map.mostrar")}, {lbl_frames[0], QStringLiteral("frm_Map.origen")},
        {lbl_frames[1], QStringLiteral("frm_Map.desti")},
        {frame_ParametresConversio, QStringLiteral("frm_Map.parametresConversio")},
        {lbl_proj, QStringLiteral("frm_Map.projeccio")}, {lbl_elipsoide, QStringLiteral("frm_Map.elipsoide")},
        {lbl_fus, QStringLiteral("frm_Map.fus")}, {lbl_hemisferi, QStringLiteral("frm_Map.hemisferi")},
        {cmd_ok, QStringLiteral("frm_Map.seleccionar")}, {cmd_Sortir, QStringLiteral("frm_Map.sortir")},
        {cmd_Convertir2GEO, QStringLiteral("frm_Map.convertir")},
        {cmd_Convertir_fromGEO, QStringLiteral("frm_Map.convertir")}, {lbl_escala, QStringLiteral("frm_Map.escala")}});
    // Kept as members because cmd_cerca_Executa_Click recognises the chosen field by comparing the
    // list's text with these two.
    textCampNom = textosIdioma().Item(QStringLiteral("frm_Map.nom"));
    textCampDescripcio = textosIdioma().Item(QStringLiteral("frm_Map.descripcio"));
}

void frm_map::AddLayer(const QString &fileName)
{
    // A layer whose files are missing or cannot be read is left out: the map shows what it has.
    std::unique_ptr<ShapeLayer> layer = ShapeLayer::open(rutaShapes, fileName);
    if (!layer)
        return;
    // The design is found by name. The names in the table differ from one another, so the layer is
    // moved into the map at most once even though the loop runs on to the end.
    for (const LayerDesign &design : kLayers) {
        if (fileName == QLatin1String(design.name))
            m_map->addLayer(std::move(layer), {design.colour, design.labels, labelFont(9, design.bold)});
    }
}

// Picks the first view from the language settings; when initialExtent has no box for them, the
// whole map is shown.
void frm_map::setInitialExtent()
{
    const Variables &v = variables();
    // Stays empty when the language texts have no LANGID entry.
    const QString langid
        = textosIdioma().contains(QStringLiteral("LANGID")) ? textosIdioma().Item(QStringLiteral("LANGID")) : QString();
    const std::optional<MapRect> start = initialExtent(v.idiomaCAEnabled, langid, v.ultimIdiomaCarregat);
    m_map->setExtent(start.value_or(m_map->fullExtent()));
}

// Relates the width of the ground shown to the width of the control, so both zooming and resizing
// change the result.
double frm_map::GetScale() const
{
    return scaleOf(m_map->extent(), m_map->widthTwips());
}

// Runs ahead of the drawing so that the layers shown fit the scale about to be drawn.
void frm_map::mapMain_BeforeLayerDraw()
{
    trapErrors(
        "frm_Map.mapMain_BeforeLayerDraw()",
        [this] {
            const double scale = GetScale();
            // Format 'f' without decimals writes large scales in full: 2500000 appears as "1 :
            // 2500000", where the default format would give "2.5e+06".
            SetLayersVisible(QStringLiteral("1 : ") + QString::number(scale, 'f', 0), scale);
        },
        false);
}

void frm_map::SetLayersVisible(const QString &scaleText, double scale)
{
    lbl_escala_value->setText(scaleText);
    const LayerVisibility visible = visibilityAt(scale);
    for (const LayerDesign &layer : kLayers) {
        const QString name = QString::fromLatin1(layer.name);
        m_map->setLayerVisible(name, visible.visible(name));
    }
    // The marker carries its own name only while the layer it came from is hidden; otherwise the
    // name would be written twice. This must come after the loop, which decides whether that layer
    // is visible at this scale.
    if (!m_capaPuntTrobat.isEmpty())
        m_etiquetarPunt = !m_map->layerVisible(m_capaPuntTrobat);
}

// Paints over the finished layers, from bottom to top: the selected box, the found polygons, then
// the marker with its name. Positions are kept in map coordinates and turned into pixels on each
// draw, so they stay in place when the map moves or zooms.
void frm_map::mapMain_AfterLayerDraw(QPainter &painter)
{
    trapErrors(
        "frm_Map.mapMain_AfterLayerDraw()",
        [&] {
            // An opacity of 45 out of 255, about 18 percent, lets the map show through the filled
            // box and polygons.
            const QColor fill(kBoxColour.red(), kBoxColour.green(), kBoxColour.blue(), 45);
            painter.setPen(QPen(kBoxColour, 2));
            painter.setBrush(fill);
            if (m_bboxSeleccio) {
                const QPointF a = m_map->toScreen({m_bboxSeleccio->Left, m_bboxSeleccio->Top});
                const QPointF b = m_map->toScreen({m_bboxSeleccio->Right, m_bboxSeleccio->Bottom});
                // The corners may come in either order, for instance when the fields hold a west
                // greater than the east; normalizing avoids a rectangle of negative size.
                painter.drawRect(QRectF(a, b).normalized());
            }
            if (const ShapeLayer *layer = m_map->layer(m_capaPoligons); layer && !m_poligonsTrobats.empty()) {
                QPainterPath path;
                // All rings go into a single path, and with this rule a ring lying inside another
                // is left unfilled, so holes stay open.
                path.setFillRule(Qt::OddEvenFill);
                for (int i : m_poligonsTrobats) {
                    const ShapeLayer::Record &r = layer->record(i);
                    for (int p = 0; p < r.partCount; ++p) {
                        QPolygonF ring;
                        // The end index is exclusive: it is one past the last vertex of the part.
                        for (int v = layer->partStart(r, p); v < layer->partEnd(r, p); ++v) {
                            const QPointF &at = layer->vertices()[size_t(v)];
                            ring << m_map->toScreen({at.x(), at.y()});
                        }
                        path.addPolygon(ring);
                    }
                }
                painter.drawPath(path);
            }
            if (m_puntTrobat) {
                const QPointF at = m_map->toScreen(*m_puntTrobat);
                // Half the marker's width in pixels. The triangle is 15 wide and reaches from 7.5
                // above the point to 6 below it (7.5 x 0.8), so the point lies within it rather
                // than at its tip.
                const double half = 7.5;
                const QPointF triangle[]
                    = {at + QPointF(0, -half), at + QPointF(half, half * 0.8), at + QPointF(-half, half * 0.8)};
                painter.setPen(Qt::NoPen);
                painter.setBrush(kMarkerColour);
                painter.drawPolygon(triangle, 3);
                if (m_etiquetarPunt) {
                    // The name stands above the marker while the names of its layer are hidden.
                    painter.setFont(labelFont(9, false));
                    painter.setPen(kBoxColour);
                    const QFontMetricsF metrics(painter.font());
                    const double width = metrics.horizontalAdvance(m_nomPuntTrobat);
                    // Half the text width to the left centres the name on the marker, and its
                    // baseline lies 10.5 pixels above the point, 3 above the tip.
                    painter.drawText(QPointF(at.x() - width / 2, at.y() - half - 3), m_nomPuntTrobat);
                }
            }
        },
        false);
}

// Acts according to the checked tool, whichever mouse button was pressed. ZoomIn and BboxSelect
// hand a callback to the rectangle tracking and do their work there, with their own error trap;
// ZoomOut and Pan act directly.
void frm_map::mapMain_MouseDown(Qt::MouseButton, QPoint position)
{
    trapErrors(
        "frm_Map.mapMain_MouseDown()",
        [&] {
            QString tool;
            for (const char *key : kTools) {
                QAction *action = Toolbar->findChild<QAction *>(QLatin1String(key));
                if (action && action->isChecked()) {
                    tool = QLatin1String(key);
                    break;
                }
            }
            // Kept in a member because the ZoomIn callback captures only the window and needs this
            // point to centre on.
            m_pressedAt = m_map->toMapPoint(position);
            if (tool == QLatin1String("ZoomIn")) {
                m_map->trackRectangle([this](const MapRect &tracked) {
                    trapErrors(
                        "frm_Map.mapMain_MouseDown()",
                        [&] {
                            // A rectangle without width or height counts as a click: the map is
                            // centred on the pressed point and half the extent is shown. Centring
                            // comes first, because the extent is read again for the scaling.
                            if (tracked.width() == 0 || tracked.height() == 0) {
                                m_map->centreAt(m_pressedAt);
                                m_map->setExtent(m_map->extent().scaled(0.5));
                            } else {
                                m_map->setExtent(tracked);
                            }
                        },
                        false);
                });
            } else if (tool == QLatin1String("ZoomOut")) {
                // One click out does not undo one click in: 0.5 x 1.5 leaves three quarters of the
                // original width.
                m_map->setExtent(m_map->extent().scaled(1.5));
            } else if (tool == QLatin1String("Pan")) {
                m_map->pan();
            } else if (tool == QLatin1String("BboxSelect")) {
                m_map->trackRectangle([this](const MapRect &tracked) {
                    trapErrors(
                        "frm_Map.mapMain_MouseDown()",
                        [&] {
                            // A click chooses nothing.
                            if (tracked.width() <= 0 || tracked.height() <= 0)
                                return;
                            // The painted box and the fields are set together, so what the user
                            // sees on the map is what cmd_ok_Click would hand back.
                            m_bboxSeleccio = tracked;
                            m_map->update();
                            ShowBboxValues(m_bboxSeleccio);
                        },
                        false);
                });
            }
        },
        false);
}

// Handles the buttons that act at once. The mouse tools arrive here too but match no branch; for
// them the checked state is all that changes.
void frm_map::Toolbar_ButtonClick(const QString &key)
{
    trapErrors("frm_Map.Toolbar_ButtonClick()", [&] {
        if (key == QLatin1String("FullExtent")) {
            m_map->setExtent(m_map->fullExtent());
        } else if (key == QLatin1String("BboxActual")) {
            // Slightly smaller than the view, so the outline falls inside the edges of the map: a
            // view 10 degrees wide gives a box of 9.99.
            m_bboxSeleccio = m_map->extent().scaled(0.999);
            m_map->update();
            ShowBboxValues(m_bboxSeleccio);
        } else if (key == QLatin1String("Clean")) {
            m_bboxSeleccio.reset();
            // The record numbers mean something only together with the layer name, so both are
            // cleared at once.
            m_poligonsTrobats.clear();
            m_capaPoligons.clear();
            m_map->update();
            ShowBboxValues(std::nullopt);
        }
    });
}

// Writes a box into the fields in degrees, or empties them when there is none. It does not touch
// the painted box; callers set m_bboxSeleccio themselves.
void frm_map::ShowBboxValues(const std::optional<MapRect> &box)
{
    if (!box) {
        for (QLineEdit *field : txt_bbox)
            field->clear();
        return;
    }
    // A box drawn or found is given to a millionth of a degree, about a decimetre, finer than a
    // mouse can draw; more digits would only hide the degrees in the caller's narrow boxes.
    const auto rounded = [](double degrees) { return std::round(degrees * 1e6) / 1e6; };
    // With the rounding, 2.12345678 is written as 2.123457. The field order here is the one that
    // cmd_bbox_mapShow_Click and convert() read back.
    setNumber(txt_bbox[0], rounded(box->Left));
    setNumber(txt_bbox[1], rounded(box->Right));
    setNumber(txt_bbox[2], rounded(box->Bottom));
    setNumber(txt_bbox[3], rounded(box->Top));
}

// Connects the window with a caller: copies its four numbers into the fields and remembers its
// boxes for cmd_ok_Click. All four pointers are checked before anything changes. A text that is
// not a number does not stop the others from being taken over.
void frm_map::Form_Inicialitza(QLineEdit *tn, QLineEdit *ts, QLineEdit *tE, QLineEdit *tW)
{
    trapErrors("frm_Map.Form_Inicialitza()", [&] {
        const std::array<QLineEdit *, 4> caller {tn, ts, tE, tW};
        if (std::find(caller.begin(), caller.end(), nullptr) != caller.end())
            throw RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("frm_Map"),
                QStringLiteral("The map needs the four boxes of the caller"));
        // North, south, east and west go into the fields 3, 2, 1 and 0.
        const int fieldOf[] = {3, 2, 1, 0};
        for (int i = 0; i < 4; ++i) {
            std::optional<double> value;
            if (!readers::typedReal(caller[size_t(i)]->text(), value))
                value.reset();
            setNumber(txt_bbox[size_t(fieldOf[i])], value);
        }
        // Remembered last, so an error while reading leaves the boxes of the earlier caller in
        // place.
        for (int i = 0; i < 4; ++i)
            m_caller[size_t(i)] = caller[size_t(i)];
    });
}

// Reads a number that must be there. An empty field is refused like a wrong one, through the test
// for a missing value, and the error names the field by its object name.
double frm_map::fieldNumber(const QLineEdit *field)
{
    std::optional<double> value;
    if (!readers::typedReal(field->text(), value) || !value)
        throw RuntimeError(readers::TypeMismatch, QStringLiteral("frm_Map"),
            QStringLiteral("'%1' of %2 is not a number").arg(field->text(), field->objectName()));
    return *value;
}

void frm_map::cmd_bbox_mapShow_Click()
{
    // Fields that do not hold four numbers show nothing.
    try {
        const MapRect box {
            fieldNumber(txt_bbox[0]), fieldNumber(txt_bbox[1]), fieldNumber(txt_bbox[2]), fieldNumber(txt_bbox[3])};
        // Reached only when all four fields were read, so a bad field leaves the painted box and
        // the view as they were.
        m_bboxSeleccio = box;
        // Showing a tenth more than the box leaves a margin around its outline.
        m_map->setExtent(box.scaled(1.1));
        m_map->update();
    } catch (...) {
    }
}

// Hands the box back and closes. Only the presence of text is checked, since the fields are
// read-only and filled by code. The test for vanished boxes also stops a window for which
// Form_Inicialitza was not called, as its pointers are still null.
void frm_map::cmd_ok_Click()
{
    trapErrors("frm_Map.cmd_ok_Click()", [&] {
        const bool complete
            = std::none_of(txt_bbox.begin(), txt_bbox.end(), [](const QLineEdit *f) { return f->text().isEmpty(); });
        if (!complete) {
            popup(textosIdioma().Item(QStringLiteral("MB102")), 2, 1);
            return;
        }
        // Every box is looked at before any is written: the window that asked may have closed.
        if (std::any_of(m_caller.begin(), m_caller.end(), [](const QPointer<QLineEdit> &box) { return box.isNull(); }))
            throw RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("frm_Map"),
                QStringLiteral("The window that asked for the box is gone; nothing was written"));
        // The reverse of the mapping in Form_Inicialitza: north, south, east and west come from
        // fields 3, 2, 1 and 0. The text is copied as it stands, without another conversion to a
        // number and back.
        m_caller[0]->setText(txt_bbox[3]->text());
        m_caller[1]->setText(txt_bbox[2]->text());
        m_caller[2]->setText(txt_bbox[1]->text());
        m_caller[3]->setText(txt_bbox[0]->text());
        // Each bound shows its degrees first in the caller's narrow box.
        for (const QPointer<QLineEdit> &box : m_caller)
            box->setCursorPosition(0);
        close();
    });
}

void frm_map::cmd_Sortir_Click()
{
    close();
}

// Lists the searchable layers under their translated names, with the map's layer name as data.
// They are listed even if their files could not be loaded; a search then finds no layer and
// returns.
void frm_map::FillSearchLayers()
{
    cb_cerca_Layer->clear();
    for (const auto &l : kSearchLayers)
        cb_cerca_Layer->addItem(caption(QString::fromLatin1(l.shown)), QString::fromLatin1(l.layer));
    cb_cerca_Layer->setCurrentIndex(0);
    FillSearchFields();
}

// Offers the same two fields for either layer and goes back to the name. An index below zero, as
// while the layer list is being emptied, leaves the fields untouched.
void frm_map::FillSearchFields()
{
    if (cb_cerca_Layer->currentIndex() < 0)
        return;
    cb_cerca_Camps->clear();
    cb_cerca_Camps->addItem(textCampNom);
    cb_cerca_Camps->addItem(textCampDescripcio);
    cb_cerca_Camps->setCurrentIndex(0);
}

// Reacts to the field list receiving the focus, not to a changed choice, so merely moving to it
// with the Tab key empties the results too. The event is passed on in any case, so the list works
// as usual.
bool frm_map::eventFilter(QObject *watched, QEvent *event)
{
    // A new choice of field starts a new search.
    if (watched == cb_cerca_Camps && event->type() == QEvent::FocusIn)
        cb_cerca_Resultats->clear();
    return DialogBase::eventFilter(watched, event);
}

// Reads the entry's data rather than its text, which is translated.
QString frm_map::selectedLayer() const
{
    return cb_cerca_Layer->currentData().toString();
}

void frm_map::cmd_cerca_Executa_Click()
{
    // A search that fails shows nothing and leaves the results as they were.
    try {
        const QString text = txt_cerca_inputText->text();
        if (text.isEmpty())
            return;
        // Created after the test for empty text, so an empty search leaves the pointer alone; it
        // lasts until the end of the try block.
        const BusyCursor busy;
        const QString field = cb_cerca_Camps->currentText();
        // Stays -1 when the chosen text is neither of the two field names, and SearchFeatures then
        // returns without searching.
        int f = -1;
        if (field.compare(textCampNom, Qt::CaseInsensitive) == 0)
            f = int(ShapeLayer::Field::Name);
        else if (field.compare(textCampDescripcio, Qt::CaseInsensitive) == 0)
            f = int(ShapeLayer::Field::Description);
        SearchFeatures(selectedLayer(), f, text);
        cb_cerca_Resultats->setFocus();
    } catch (...) {
    }
}

// Fills the result list from one layer. The text shown comes from the layer's result field, which
// need not be the field that was searched. Records with equal texts each get an entry, as nothing
// merges them.
void frm_map::SearchFeatures(const QString &layerName, int field, const QString &text)
{
    const ShapeLayer *layer = m_map->layer(layerName);
    if (layerName.isEmpty() || field < 0 || !layer)
        return;
    const std::vector<int> found = searchFeatures(*layer, ShapeLayer::Field(field), text);
    const ShapeLayer::Field shown = resultField(*layer);
    // Emptied only after the search has returned, so an exception from it leaves the earlier
    // results in the list.
    cb_cerca_Resultats->clear();
    for (int i : found)
        cb_cerca_Resultats->addItem(layer->text(i, shown));
}

// Finds the records again by the text of the chosen result, in the layer chosen now, since the
// list keeps no record numbers. Equal texts therefore stand for one place: polygons are shown all
// together, while for points the first record is taken. The kind of the first record decides which
// way is followed.
void frm_map::cmd_cerca_Mostrar_Seleccionar_Click()
{
    try {
        const BusyCursor busy;
        const QString layerName = selectedLayer();
        const ShapeLayer *layer = m_map->layer(layerName);
        if (!layer)
            return;
        const std::vector<int> found = recordsWithResult(*layer, cb_cerca_Resultats->currentText());
        if (found.empty())
            return;
        const ShapeLayer::Record &first = layer->record(found.front());
        if (first.kind == ShapeKind::Point) {
            const QPointF &at = layer->vertices()[size_t(layer->partStart(first, 0))];
            m_puntTrobat = MapPoint {at.x(), at.y()};
            m_nomPuntTrobat = layer->text(found.front(), ShapeLayer::Field::Name);
            // Set before the extent changes, so that the next draw can decide in SetLayersVisible
            // whether the marker needs its own name.
            m_capaPuntTrobat = layerName;
            // The box is 0.4 degrees wide around the point and is then enlarged ten times, so the
            // view asks for 4 degrees. A point leaves the box fields as they are.
            m_map->setExtent(MapRect {at.x() - 0.2, at.x() + 0.2, at.y() - 0.2, at.y() + 0.2}.scaled(10));
        } else if (first.kind == ShapeKind::Polygon) {
            // Starts from the first record and grows until it holds them all, so a place made of
            // several records, such as separate pieces of land, fits in one box.
            MapRect cover = first.extent;
            for (int i : found)
                cover = cover.united(layer->record(i).extent);
            m_capaPoligons = layerName;
            m_poligonsTrobats = found;
            // The box around the found polygons becomes the selection, ready for cmd_ok_Click to
            // hand back.
            m_bboxSeleccio = cover;
            ShowBboxValues(m_bboxSeleccio);
            m_map->setExtent(cover.scaled(1.1));
        }
        m_map->update();
    } catch (...) {
    }
}

// Fills the parameter lists and sets the starting values: UTM, no datum, the "intl" ellipsoid,
// zone 31, north. Each entry shows a text and carries the key that the conversion uses.
void frm_map::CarregarProjeccionsDatums()
{
    try {
        const auto fill = [](QComboBox *combo, std::span<const ListEntry> entries) {
            combo->clear();
            // A blank first entry stands for nothing chosen; its key is empty and is passed to the
            // conversion like that.
            combo->addItem(QString(), QString());
            for (const ListEntry &e : entries)
                combo->addItem(QString::fromUtf8(e.text), QString::fromLatin1(e.key));
        };
        fill(cb_Projeccions, projections());
        fill(cb_Datums, datums());
        fill(cb_Ellipsoides, ellipsoids());
        cb_fus->clear();
        // Zone 1 stands at index 0, so zone 31 is at index 30; the zone is therefore looked up and
        // read by its text, not by its index.
        for (int zone = 1; zone <= 60; ++zone)
            cb_fus->addItem(QString::number(zone));
        cb_hemisferi->clear();
        // North has to be added first: conversionParameters takes index 0 as the northern
        // hemisphere.
        cb_hemisferi->addItem(textosIdioma().Item(QStringLiteral("frm_Conversor_Coordendades.cmb_hemisferiN")));
        cb_hemisferi->addItem(textosIdioma().Item(QStringLiteral("frm_Conversor_Coordendades.cmb_hemisferiS")));
        cb_Projeccions->setCurrentIndex(cb_Projeccions->findData(QStringLiteral("utm")));
        cb_Datums->setCurrentIndex(0);
        cb_Ellipsoides->setCurrentIndex(cb_Ellipsoides->findData(QStringLiteral("intl")));
        cb_fus->setCurrentIndex(cb_fus->findText(QStringLiteral("31")));
        cb_hemisferi->setCurrentIndex(0);
    } catch (const std::exception &e) {
        // An empty projection list has index -1, which makes conversionParameters refuse, so no
        // conversion runs with half-filled lists.
        cb_Projeccions->clear();
        throw RuntimeError(
            666, QStringLiteral("frm_Map.CarregarProjeccionsDatums()"), QString::fromLocal8Bit(e.what()));
    }
}

// Collects the choices for one conversion or throws if it cannot. Only a list without a selection
// is refused as a missing projection; the blank entry has an index and passes this test.
frm_map::Parameters frm_map::conversionParameters() const
{
    if (cb_Projeccions->currentIndex() < 0)
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("frm_Map"),
            QStringLiteral("No projection is chosen"));
    Parameters p;
    p.projection = cb_Projeccions->currentData().toString();
    p.ellipsoid = cb_Ellipsoides->currentData().toString();
    p.datum = cb_Datums->currentData().toString();
    std::optional<qint64> zone;
    // The reader accepts 0 to 60, while the list offers 1 to 60. An emptied zone list ends in this
    // error as well.
    if (!readers::typedInteger(cb_fus->currentText(), 0, 60, zone) || !zone)
        throw RuntimeError(readers::TypeMismatch, QStringLiteral("frm_Map"), QStringLiteral("No zone is chosen"));
    p.zone = qint16(*zone);
    p.north = cb_hemisferi->currentIndex() == 0;
    return p;
}

// Converts the box in either direction: the flag chooses which group of fields is read and which
// is written. Both corners are computed before the first field is written, so the target never
// mixes new and old values.
void frm_map::convert(const char *where, bool toGeographic)
{
    const auto &from = toGeographic ? txt_bbox_Origen : txt_bbox;
    const auto &to = toGeographic ? txt_bbox : txt_bbox_Origen;
    const bool converted = trapErrors(
        where,
        [&] {
            const Parameters p = conversionParameters();
            // Two corners: west-south (fields 0 and 2) and east-north (fields 1 and 3).
            std::array<std::optional<CoordinatePair>, 2> corners;
            for (int c = 0; c < 2; ++c) {
                // Corner 0 reads fields 0 and 2, corner 1 fields 1 and 3: x is the easting or
                // longitude, y the northing or latitude.
                double x = fieldNumber(from[size_t(c)]);
                double y = fieldNumber(from[size_t(c + 2)]);
                if (toGeographic)
                    PROJ4::ToGeographicCoords(
                        p.projection, p.ellipsoid, p.datum, p.zone, p.north, x, y, corners[size_t(c)]);
                else
                    PROJ4::FromGeographicCoords(
                        p.projection, p.ellipsoid, p.datum, p.zone, p.north, x, y, corners[size_t(c)]);
                // A corner left without a value means the transformation failed; throwing here
                // lets the trap report it and leads to the emptied fields below.
                if (!corners[size_t(c)])
                    throw RuntimeError(PROJ4::ErrorProjection, QStringLiteral("frm_Map"),
                        QStringLiteral("The corner (%1, %2) could not be transformed").arg(x).arg(y));
            }
            for (int c = 0; c < 2; ++c) {
                setNumber(to[size_t(c)], (*corners[size_t(c)])[0]);
                setNumber(to[size_t(c + 2)], (*corners[size_t(c)])[1]);
            }
        },
        false);
    // After a failure the target is emptied, so an old result cannot be taken for that of the new
    // input. When the target is the box in degrees, cmd_ok_Click then refuses until it is filled
    // again.
    if (!converted) {
        for (int i : {0, 2, 1, 3})
            to[size_t(i)]->clear();
    }
}

// Changes the fields in degrees but not the box painted on the map; that follows when the user
// presses cmd_bbox_mapShow.
void frm_map::cmd_Convertir2GEO_Click()
{
    convert("frm_Map.cmd_Convertir2GEO_Click", true);
}

// Writes projected coordinates over whatever was typed in the upper frame, using the parameters
// chosen at that moment.
void frm_map::cmd_Convertir_fromGEO_Click()
{
    convert("frm_Map.cmd_Convertir_fromGEO_Click", false);
}

} // namespace kelmo::map
