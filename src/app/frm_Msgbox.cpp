/*
 * Shows a short modal message that ends by itself. The constructor builds the fixed parts, prepare
 * fills them and fits the layout to the text, and Missatge then centres the window and blocks in
 * exec. Timer, mouse press and lost activation all end in accept, which lets exec return, so the
 * caller can't tell which of them closed it. prepare has to come before centring, because it may
 * change the window's height.
 */
#include "frm_Msgbox.h"

#include "Pictures.h"
#include "Twips.h"
#include "core/LanguageTexts.h"
#include "platform/RuntimeError.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <qdrawutil.h>

namespace kelmo {

using app::px;

namespace {

constexpr long InvalidIconNumber = 35600;

} // namespace

frm_Msgbox::frm_Msgbox(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , icona(new QLabel(this))
    , lbl_text(new QLabel(this))
    , lbl_seguir(new QLabel(this))
    , Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("frm_Msgbox"));
    setModal(true);
    setFixedSize(px(6225), px(1470));

    icona->setObjectName(QStringLiteral("icona"));
    icona->setGeometry(px(240), px(360), px(480), px(480));

    lbl_text->setObjectName(QStringLiteral("lbl_text"));
    lbl_text->setGeometry(px(1005), px(480), px(4710), px(240));
    lbl_text->setTextFormat(Qt::PlainText);
    QFont textFont = lbl_text->font();
    textFont.setPointSizeF(9.75);
    lbl_text->setFont(textFont);

    lbl_seguir->setObjectName(QStringLiteral("lbl_seguir"));
    lbl_seguir->setGeometry(px(3600), px(1200), px(2505), px(255));
    lbl_seguir->setTextFormat(Qt::PlainText);
    lbl_seguir->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The selection colour: the highlighted-text colour is white, unreadable on a light dialog.
    lbl_seguir->setForegroundRole(QPalette::Highlight);

    // A press on a label reaches the label before the dialog, so the filter catches it there.
    for (QLabel *label : {icona, lbl_text, lbl_seguir})
        label->installEventFilter(this);

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        accept();
    });
}

void frm_Msgbox::prepare(const QString &text, double segons, int numIcona, bool ocultarClickContinua)
{
    // Checked before anything is changed: a number without a picture throws with the labels and
    // the timer untouched, and Missatge never gets to exec.
    const QPixmap picture = app::popupIcon(numIcona);
    if (picture.isNull())
        throw platform::RuntimeError(
            InvalidIconNumber, QStringLiteral("frm_Msgbox"), QStringLiteral("Index out of bounds"));

    lbl_text->setText(text);
    lbl_text->setWordWrap(true);
    lbl_text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lbl_seguir->setText(ocultarClickContinua ? QString() : textosIdioma().Item(QStringLiteral("MB200")));
    icona->setPixmap(picture);

    // The label grows downwards with its text; a text of more than one line moves the continue
    // line and the icon down with it and is read more easily aligned to the left.
    const QFontMetrics metrics(lbl_text->font());
    const QRect area(0, 0, lbl_text->width(), QWIDGETSIZE_MAX);
    const int oneLine = metrics.boundingRect(area, Qt::TextWordWrap, QStringLiteral("X")).height();
    // An empty text still counts as one line, so growth is never negative. If one line is 16
    // pixels high and the text needs 48, growth is 32: the window and the continue line gain 32,
    // the icon moves down 16 to stay level with the middle of the text.
    const int height = qMax(oneLine, metrics.boundingRect(area, Qt::TextWordWrap, text).height());
    const int growth = height - oneLine;
    lbl_text->resize(lbl_text->width(), height);
    if (growth != 0) {
        setFixedHeight(px(1560) + growth);
        lbl_seguir->move(lbl_seguir->x(), px(1200) + growth);
        icona->move(icona->x(), growth / 2 + px(360));
        lbl_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    // Seconds become whole milliseconds: 2.5 gives 2500. Zero, a negative value or one that rounds
    // to 0 starts no timer.
    const int interval = int(std::lround(segons * 1000));
    if (interval > 0)
        Timer1->start(interval);
}

void frm_Msgbox::Missatge(const QString &text, double segons, int numIcona, bool ocultarClickContinua)
{
    prepare(text, segons, numIcona, ocultarClickContinua);
    centreOnOwner();
    exec();
}

void frm_Msgbox::centreOnOwner()
{
    const QWidget *owner = parentWidget();
    QRect area;
    if (owner)
        area = owner->window()->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With no owner and no screen the area stays invalid and the window system places the pop-up.
    // The window is frameless, so rect() is its whole size.
    if (area.isValid())
        move(area.center() - rect().center());
}

bool frm_Msgbox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        accept();
        // The press is consumed, so it does not go on to mousePressEvent and accept a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frm_Msgbox::mousePressEvent(QMouseEvent *)
{
    accept();
}

void frm_Msgbox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange) {
        // Only a focus the pop-up once had can be lost: some window systems never activate it.
        if (isActiveWindow())
            m_wasActive = true;
        else if (m_wasActive && isVisible())
            accept();
    }
    QDialog::changeEvent(event);
}

void frm_Msgbox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Draws the raised edge that a window without a frame lacks; the labels paint above it.
    qDrawWinPanel(&painter, rect(), palette(), false);
}

} // namespace kelmo
