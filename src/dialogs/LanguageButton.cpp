/*
 * Draws the globe icon in code and sets up the small tool button that shows it. The picture is
 * made once, at construction, from the palette and pixel ratio the button has then.
 */
#include "LanguageButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kelmo::dialogs {

namespace {

// A globe: a circle with its equator and a meridian ellipse, drawn in the button's text colour.
QPixmap languagePicture(const QColor &ink, qreal ratio)
{
    const int size = 16;
    // At ratio 2 this holds 32 by 32 pixels, while the drawing below keeps to 16 by 16
    // coordinates.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.2));
    const QRectF globe(1.5, 1.5, size - 3, size - 3);
    p.drawEllipse(globe);
    p.drawEllipse(globe.adjusted(4, 0, -4, 0));
    p.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
    p.drawLine(QPointF(globe.center().x(), globe.top()), QPointF(globe.center().x(), globe.bottom()));
    return pixmap;
}

} // namespace

LanguageButton::LanguageButton(QWidget *parent, const QString &fieldName)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("bLang_") + fieldName);
    setIcon(QIcon(languagePicture(palette().color(QPalette::ButtonText), devicePixelRatioF())));
    setAutoRaise(false);
    // Focus comes by Tab only: a click leaves it where it was.
    setFocusPolicy(Qt::TabFocus);
}

} // namespace kelmo::dialogs
