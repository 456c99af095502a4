/*
 * Lets the user convert a box between UTM and geographic coordinates and hand the geographic one
 * back to the window that asked. The constructor builds the widgets and runs Form_Load; the asking
 * window then passes its four boxes to Form_Inicialitza, and the first activation shows their
 * values with the UTM figures worked out from them. bConvert_Click goes the other way, from UTM to
 * geographic, and bGravar_Click writes the geographic texts into the caller's boxes. Arrays of
 * four boxes run north, south, east, west throughout, and the steps rely on that shared order.
 */
#include "frm_Conversor_Coordenades.h"

#include "Coordenades_GEOaUTM.h"
#include "Coordenades_UTMaGEO.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/Readers.h"
#include "dialogs/KeyFilters.h"
#include "platform/RuntimeError.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelmo::map {

using platform::RuntimeError;

namespace {

constexpr int kDigits = 15;
const char kPrefix[] = "frm_Conversor_Coordendades";

// key("label5") gives "frm_Conversor_Coordendades.label5"; the prefix is used exactly as spelled
// above.
QString key(const char *suffix)
{
    return QLatin1String(kPrefix) + QLatin1Char('.') + QLatin1String(suffix);
}

} // namespace

frm_Conversor_Coordenades::frm_Conversor_Coordenades(QWidget *owner)
    : DialogBase(owner, QStringLiteral("frm_Conversor_Coordenades"), dialogs::WindowStyle::Fixed)
{
    // Labels made without a text get their caption in Form_Load.
    const auto label = [this](const char *name, QWidget *parent, const QString &text = {}) {
        auto *l = new QLabel(text, parent);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto field = [this](const char *name, QWidget *parent) {
        auto *b = new QLineEdit(parent);
        b->setObjectName(QLatin1String(name));
        dialogs::limitLineField(*b);
        return b;
    };
    const auto combo = [](const char *name, QWidget *parent) {
        auto *c = new QComboBox(parent);
        c->setObjectName(QLatin1String(name));
        return c;
    };

    auto *parameters = new QGroupBox(this);
    parameters->setObjectName(QStringLiteral("frame2"));
    frame2 = parameters;
    Label5 = label("Label5", parameters);
    cmb_ellipsoide = combo("cmb_ellipsoide", parameters);
    // The ellipsoid is fixed: this single entry is only shown, while the conversions read their
    // figures back from txt_A and txt_1f. A change of ellipsoid has to touch all three.
    cmb_ellipsoide->addItem(QStringLiteral("HAYFORD - International  1909"));
    cmb_ellipsoide->setEnabled(false);
    Label6 = label("Label6", parameters, QStringLiteral("A:"));
    txt_A = field("txt_A", parameters);
    txt_A->setText(QStringLiteral("6378388"));
    txt_A->setReadOnly(true);
    txt_A->setEnabled(false);
    Label7 = label("Label7", parameters, QStringLiteral("1/f:"));
    txt_1f = field("txt_1f", parameters);
    txt_1f->setText(QStringLiteral("297"));
    txt_1f->setReadOnly(true);
    txt_1f->setEnabled(false);
    Label8 = label("Label8", parameters);
    cmb_hemisferi = combo("cmb_hemisferi", parameters);
    Label9 = label("Label9", parameters);
    cmb_m_fus = combo("cmb_m_fus", parameters);
    auto *pg = new QGridLayout(parameters);
    pg->addWidget(Label5, 0, 0);
    pg->addWidget(cmb_ellipsoide, 0, 1, 1, 3);
    pg->addWidget(Label6, 1, 0);
    pg->addWidget(txt_A, 1, 1);
    pg->addWidget(Label7, 1, 2);
    pg->addWidget(txt_1f, 1, 3);
    pg->addWidget(Label8, 2, 0);
    pg->addWidget(cmb_hemisferi, 2, 1);
    pg->addWidget(Label9, 2, 2);
    pg->addWidget(cmb_m_fus, 2, 3);

    // The two boxes of a frame, north and south above east and west.
    const auto boxFrame = [&](const char *name, QWidget *&frame, std::array<QLabel **, 4> labels,
                              std::array<const char *, 4> labelNames, std::array<QLineEdit **, 4> boxes,
                              std::array<const char *, 4> boxNames) {
        auto *group = new QGroupBox(this);
        group->setObjectName(QLatin1String(name));
        frame = group;
        auto *grid = new QGridLayout(group);
        // Row i pairs label i with box i. The arrays hold the addresses of the members because the
        // widgets are created only here, inside the new group.
        for (int i = 0; i < 4; ++i) {
            *labels[size_t(i)] = label(labelNames[size_t(i)], group);
            *boxes[size_t(i)] = field(boxNames[size_t(i)], group);
            grid->addWidget(*labels[size_t(i)], i, 0);
            grid->addWidget(*boxes[size_t(i)], i, 1);
        }
        return group;
    };
    boxFrame("frame1", frame1, {&Label2, &Label1, &Label3, &Label4}, {"Label2", "Label1", "Label3", "Label4"},
        {&txt_n, &txt_s, &txt_e, &txt_o}, {"txt_n", "txt_s", "txt_e", "txt_o"});
    boxFrame("frame3", frame3, {&Label12, &Label13, &Label11, &Label10}, {"Label12", "Label13", "Label11", "Label10"},
        {&txt_N_Geo, &txt_S_Geo, &txt_E_Geo, &txt_O_Geo}, {"txt_N_Geo", "txt_S_Geo", "txt_E_Geo", "txt_O_Geo"});
    // Nobody can type in these boxes, so they hold either nothing or a conversion's figures, or
    // the values the caller passed in. That is why bGravar_Click tests only for emptiness.
    for (QLineEdit *geo : {txt_N_Geo, txt_S_Geo, txt_E_Geo, txt_O_Geo})
        geo->setReadOnly(true);

    // The "&" makes the first ">" the button's shortcut key.
    bConvert = new QPushButton(QStringLiteral("&>>"), this);
    bConvert->setObjectName(QStringLiteral("bConvert"));
    bConvert->setToolTip(caption(QStringLiteral("frm_Map.convertir")));
    QFont bold = bConvert->font();
    bold.setBold(true);
    bConvert->setFont(bold);
    bGravar = new QPushButton(this);
    bGravar->setObjectName(QStringLiteral("bGravar"));
    bQuit = new QPushButton(this);
    bQuit->setObjectName(QStringLiteral("bQuit"));
    Label14 = label("Label14", this, caption(QStringLiteral("frm_Conversor_Coordenades.Label14")));
    QFont large = Label14->font();
    large.setPointSizeF(large.pointSizeF() * 1.8);
    large.setBold(true);
    Label14->setFont(large);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(frame1);
    boxes->addWidget(bConvert);
    boxes->addWidget(frame3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Label14);
    buttons->addStretch(1);
    buttons->addWidget(bGravar);
    buttons->addWidget(bQuit);
    auto *column = new QVBoxLayout(this);
    column->addWidget(frame2);
    column->addLayout(boxes);
    column->addLayout(buttons);

    // UTM figures may be typed with a minus sign; the ellipsoid's may not.
    for (QLineEdit *utm : {txt_n, txt_s, txt_e, txt_o})
        dialogs::declareKeyFilter(utm, dialogs::KeyFilter::Decimal, dialogs::Minus::Allowed);
    for (QLineEdit *ellipsoid : {txt_A, txt_1f})
        dialogs::declareKeyFilter(ellipsoid, dialogs::KeyFilter::Decimal, dialogs::Minus::Refused);

    setDefaultButton(bGravar);
    setLeaveButton(bQuit);
    connect(bConvert, &QPushButton::clicked, this, &frm_Conversor_Coordenades::bConvert_Click);
    connect(bGravar, &QPushButton::clicked, this, &frm_Conversor_Coordenades::bGravar_Click);
    connect(bQuit, &QPushButton::clicked, this, &frm_Conversor_Coordenades::bQuit_Click);
    // Needs every widget above to exist, and has to come before the size is fixed, so that the
    // size hint allows for the captions and list entries.
    Form_Load();
    setFixedSize(sizeHint());
}

frm_Conversor_Coordenades::~frm_Conversor_Coordenades() = default;

void frm_Conversor_Coordenades::Form_Load()
{
    trapErrors("frm_Conversor_Coordenades.Form_Load()", [this] {
        // Label3 and Label4 take the keys of Label11 and Label10, so both frames show the same
        // east and west captions.
        applyCaptions({{this, QLatin1String(kPrefix)}, {frame2, key("frame2")}, {Label5, key("label5")},
            {Label8, key("label8")}, {Label9, key("label9")}, {frame1, key("frame1")}, {Label2, key("label2")},
            {Label1, key("label1")}, {Label3, key("label11")}, {Label4, key("label10")}, {frame3, key("frame3")},
            {Label12, key("label12")}, {Label13, key("label13")}, {Label11, key("label11")}, {Label10, key("label10")},
            {bGravar, key("bgravar")}, {bQuit, key("bquit")}});
        // Emptied first so that another run would not double the entries. North must stay first,
        // since bConvert_Click takes index 0 as the northern hemisphere.
        cmb_hemisferi->clear();
        cmb_hemisferi->addItem(textosIdioma().Item(key("cmb_hemisferiN")));
        cmb_hemisferi->addItem(textosIdioma().Item(key("cmb_hemisferiS")));
        cmb_hemisferi->setCurrentIndex(0);
        cmb_m_fus->clear();
        // The entry's text, not its index, is what the conversions read as the zone: "31" stands
        // at index 30.
        for (int zone = 1; zone <= 60; ++zone)
            cmb_m_fus->addItem(QString::number(zone));
        cmb_m_fus->setCurrentIndex(cmb_m_fus->findText(QStringLiteral("31")));
        // Zeros rather than empty boxes, because bConvert_Click refuses an empty one.
        for (QLineEdit *utm : {txt_n, txt_s, txt_e, txt_o})
            utm->setText(QStringLiteral("0"));
    });
}

std::optional<double> frm_Conversor_Coordenades::boxNumber(const QLineEdit *box)
{
    std::optional<double> value;
    // A null box counts as one without a number, so a caller may pass fewer than four.
    if (!box || !readers::typedReal(box->text(), value))
        return std::nullopt;
    return value;
}

void frm_Conversor_Coordenades::Form_Inicialitza(QLineEdit *tn, QLineEdit *ts, QLineEdit *tE, QLineEdit *tW)
{
    // The values are read now, while the pointers are kept for bGravar_Click. Call this before the
    // window is first activated: showKeptBox runs only then, and values kept later would never be
    // shown.
    const std::array<QLineEdit *, 4> caller {tn, ts, tE, tW};
    for (size_t i = 0; i < 4; ++i) {
        m_kept[i] = boxNumber(caller[i]);
        m_caller[i] = caller[i];
    }
}

void frm_Conversor_Coordenades::activated()
{
    // The kept box is shown once, when the window opens.
    if (m_opened)
        return;
    // Set before the boxes are filled, so an error there is not repeated at each activation, and a
    // later activation cannot overwrite what the user has typed.
    m_opened = true;
    trapErrors("frm_Conversor_Coordenades.Form_Load()", [this] { showKeptBox(); });
}

void frm_Conversor_Coordenades::showKeptBox()
{
    // The box is taken whole or not at all: with a single value missing, the geographic side is
    // emptied and the UTM side goes back to zeros.
    const bool all = std::all_of(m_kept.begin(), m_kept.end(), [](const auto &v) { return v.has_value(); });
    if (!all) {
        for (QLineEdit *geo : {txt_N_Geo, txt_S_Geo, txt_E_Geo, txt_O_Geo})
            geo->clear();
        for (QLineEdit *utm : {txt_n, txt_s, txt_e, txt_o})
            utm->setText(QStringLiteral("0"));
        return;
    }
    const double north = *m_kept[0], south = *m_kept[1], east = *m_kept[2], west = *m_kept[3];
    txt_N_Geo->setText(readers::userText(north, kDigits));
    txt_S_Geo->setText(readers::userText(south, kDigits));
    txt_E_Geo->setText(readers::userText(east, kDigits));
    txt_O_Geo->setText(readers::userText(west, kDigits));
    const double a = boxNumber(txt_A).value_or(0);
    const double inverseFlattening = boxNumber(txt_1f).value_or(0);
    const double zone = cmb_m_fus->currentText().toDouble();
    // Only two corners are converted: north-east gives txt_e and txt_n, south-west gives txt_o and
    // txt_s. The same object serves both, so the first corner's results have to be read before the
    // second Inicialitzar.
    Coordenades_GEOaUTM toUtm;
    toUtm.Inicialitzar(a, inverseFlattening, zone, true, east, north);
    txt_e->setText(readers::userText(toUtm.CalcularX(), kDigits));
    txt_n->setText(readers::userText(toUtm.CalcularY(), kDigits));
    toUtm.Inicialitzar(a, inverseFlattening, zone, true, west, south);
    txt_o->setText(readers::userText(toUtm.CalcularX(), kDigits));
    txt_s->setText(readers::userText(toUtm.CalcularY(), kDigits));
}

void frm_Conversor_Coordenades::bConvert_Click()
{
    trapErrors("frm_Conversor_Coordenades.bConvert_Click()", [this] {
        // A box that is empty or not wholly a number is refused alike.
        const std::optional<double> north = boxNumber(txt_n), east = boxNumber(txt_e), south = boxNumber(txt_s),
                                    west = boxNumber(txt_o);
        // All four are checked before anything is converted, so a refusal leaves the earlier
        // results standing. The focus goes to the north box whichever one is at fault.
        if (!north || !east || !south || !west) {
            popup(textosIdioma().Item(QStringLiteral("MB100")), 2, 2);
            txt_n->setFocus();
            return;
        }
        // The index is -1 when nothing is selected.
        if (cmb_hemisferi->currentIndex() < 0) {
            cmb_hemisferi->setFocus();
            popup(textosIdioma().Item(QStringLiteral("MB101")), 2, 1);
            return;
        }
        const bool northern = cmb_hemisferi->currentIndex() == 0;
        const double a = boxNumber(txt_A).value_or(0);
        const double inverseFlattening = boxNumber(txt_1f).value_or(0);
        const double zone = cmb_m_fus->currentText().toDouble();
        Coordenades_UTMaGEO toGeo;
        // Mirrors showKeptBox: north-east corner first, its two results read, then south-west with
        // the same object.
        toGeo.Inicialitzar(a, inverseFlattening, zone, northern, *east, *north);
        txt_E_Geo->setText(readers::userText(toGeo.CalcularLongitud(), kDigits));
        txt_N_Geo->setText(readers::userText(toGeo.CalcularLatitud(), kDigits));
        toGeo.Inicialitzar(a, inverseFlattening, zone, northern, *west, *south);
        txt_O_Geo->setText(readers::userText(toGeo.CalcularLongitud(), kDigits));
        txt_S_Geo->setText(readers::userText(toGeo.CalcularLatitud(), kDigits));
    });
}

void frm_Conversor_Coordenades::bGravar_Click()
{
    trapErrors("frm_Conversor_Coordenades.bGravar_Click()", [this] {
        const std::array<QLineEdit *, 4> geo {txt_N_Geo, txt_S_Geo, txt_E_Geo, txt_O_Geo};
        // Empty boxes mean that no full box came from the caller and nothing has been converted
        // yet.
        if (std::any_of(geo.begin(), geo.end(), [](const QLineEdit *b) { return b->text().isEmpty(); })) {
            popup(textosIdioma().Item(QStringLiteral("MB102")), 2, 1);
            return;
        }
        // Every box is looked at before any is written: the window that asked may have closed.
        if (std::any_of(m_caller.begin(), m_caller.end(), [](const QPointer<QLineEdit> &b) { return b.isNull(); }))
            throw RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("frm_Conversor_Coordenades"),
                QStringLiteral("The window that asked for the box is gone; nothing was written"));
        // The texts are copied as shown, without being read as numbers again. Both arrays run
        // north, south, east, west, so index i is the same side in each.
        for (size_t i = 0; i < 4; ++i)
            m_caller[i]->setText(geo[i]->text());
        // Reached only once all four are written; a refusal or an error above does not accept the
        // dialog.
        accept();
    });
}

void frm_Conversor_Coordenades::bQuit_Click()
{
    // The caller's boxes keep their texts, since only bGravar_Click writes to them.
    reject();
}

} // namespace kelmo::map
