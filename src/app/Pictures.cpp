/*
 * Makes small pictures on demand: popupIcon picks by number among icons of the current Qt style, a
 * painted exclamation mark and the globe that globePicture paints. No picture is kept between
 * calls, and the work needs a running QApplication, for the style as well as for the pixmaps.
 */
#include "Pictures.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStyle>
#include <cmath>

namespace kelmo::app {

namespace {

QPixmap standardIcon(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which).pixmap(32, 32);
}

QPixmap exclamationOnBand()
{
    QPixmap pixmap(32, 32);
    // A new QPixmap holds undefined pixels, so it is cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 6, 32, 20), QColor(0xFF, 0xF4, 0xC2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xE0, 0xA8, 0x00));
    painter.drawRoundedRect(QRectF(13, 2, 6, 19), 3, 3);
    painter.drawEllipse(QRectF(13, 24, 6, 6));
    return pixmap;
}

} // namespace

QPixmap globePicture(int size, const QColor &background, qreal turn)
{
    QPixmap pixmap(size, size);
    pixmap.fill(background);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal margin = size / 16.0;
    const QRectF sphere(margin, margin, size - 2 * margin, size - 2 * margin);
    // The light spot lies a fifth of the diameter up and left of the centre: at size 32 the margin
    // is 2, the sphere 28 wide and the shift 5.6 pixels.
    QRadialGradient sea(sphere.center() - QPointF(sphere.width() / 5, sphere.height() / 5), sphere.width() * 0.7);
    sea.setColorAt(0, QColor(0x9F, 0xD3, 0xF5));
    sea.setColorAt(1, QColor(0x1E, 0x5F, 0xA8));
    painter.setPen(QPen(QColor(0x12, 0x3C, 0x6E), qMax(1.0, size / 40.0)));
    painter.setBrush(sea);
    painter.drawEllipse(sphere);

    QPainterPath clip;
    clip.addEllipse(sphere);
    // The parallels are drawn across the whole width; the clip cuts them at the sphere's edge.
    painter.setClipPath(clip);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 170), qMax(1.0, size / 60.0)));
    const qreal radius = sphere.width() / 2;
    for (int i = 1; i < 4; ++i) {
        const qreal y = sphere.top() + sphere.height() * i / 4.0;
        painter.drawLine(QPointF(sphere.left(), y), QPointF(sphere.right(), y));
    }
    // Meridians 30 degrees apart, seen from the side: ellipses whose width follows the cosine of
    // their longitude, so that a change of turn spins the globe.
    for (int i = 0; i < 6; ++i) {
        // At turn 0 the longitudes are 0, 30, 60, 90, 120 and 150 degrees. Turn 1 moves them on by
        // 30, which gives the same set of widths, so a repeated run from 0 to 1 shows no jump.
        // Past 90 degrees the cosine is negative, hence the absolute values below.
        const qreal longitude = (i / 6.0 + turn / 6.0) * M_PI;
        const qreal half = radius * std::cos(longitude);
        painter.drawEllipse(
            QRectF(sphere.center().x() - std::abs(half), sphere.top(), 2 * std::abs(half), sphere.height()));
    }
    return pixmap;
}

QPixmap popupIcon(int number)
{
    switch (number) {
    case 1:
        return standardIcon(QStyle::SP_MessageBoxWarning);
    case 2:
        return standardIcon(QStyle::SP_MessageBoxInformation);
    case 3:
        return standardIcon(QStyle::SP_MessageBoxQuestion);
    case 4:
        return standardIcon(QStyle::SP_MessageBoxCritical);
    case 5:
        return exclamationOnBand();
    case 6:
        return globePicture(32);
    default:
        return {};
    }
}

} // namespace kelmo::app
