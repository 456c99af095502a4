/*
 * Paints toolbar icons from simple shapes. All coordinates lie on a grid of 24 by 24 units;
 * mapIcon scales the painter so that the same drawing fills a pixmap of 24 and one of 48 pixels,
 * and draw picks the shapes by key. A key that draw does not know leaves the pixmap transparent.
 */
#include "MapIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kelmo::map {

namespace {

const QColor kInk(50, 60, 75);
const QColor kBox(200, 30, 30);
const QColor kLand(236, 224, 150);
const QColor kWater(150, 190, 225);

// The horizontal bar is drawn either way; plus adds the upright stroke that crosses it at the
// centre of the lens.
void magnifier(QPainter &p, bool plus)
{
    p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    p.setPen(QPen(kInk, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 10), QPointF(13, 10));
    if (plus)
        p.drawLine(QPointF(10, 7), QPointF(10, 13));
}

void globe(QPainter &p)
{
    p.setPen(QPen(kInk, 1.4));
    p.setBrush(kWater);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.setBrush(kLand);
    // Two outlines in one path, each ending where it began, at (6, 8) and (14, 12), so both are
    // filled by a single call.
    QPainterPath land;
    land.moveTo(6, 8);
    land.cubicTo(9, 5, 12, 7, 11, 11);
    land.cubicTo(10, 14, 7, 14, 6, 8);
    land.moveTo(14, 12);
    land.cubicTo(17, 10, 19, 13, 17, 17);
    land.cubicTo(15, 19, 13, 16, 14, 12);
    p.setPen(QPen(kInk, 0.8));
    p.drawPath(land);
    // Without this the narrow ellipse of the meridian would be filled and hide the land.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 0.8, Qt::DotLine));
    p.drawEllipse(QPointF(12, 12), 4, 9);
    p.drawLine(QPointF(3, 12), QPointF(21, 12));
}

void draw(QPainter &p, const QString &key)
{
    if (key == QLatin1String("ZoomIn") || key == QLatin1String("Search")) {
        magnifier(p, key == QLatin1String("ZoomIn"));
    } else if (key == QLatin1String("ZoomOut")) {
        magnifier(p, false);
    } else if (key == QLatin1String("Pan")) {
        p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(12, 3), QPointF(12, 21));
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        p.setBrush(kInk);
        // Each head is a triangle with its tip first. Its base lies at 5.5 or 18.5, further in
        // than the shaft's end at 3 or 21, so it covers that end.
        const QPointF heads[4][3] = {{{12, 1}, {8.5, 5.5}, {15.5, 5.5}}, {{12, 23}, {8.5, 18.5}, {15.5, 18.5}},
            {{1, 12}, {5.5, 8.5}, {5.5, 15.5}}, {{23, 12}, {18.5, 8.5}, {18.5, 15.5}}};
        for (const auto &head : heads)
            p.drawPolygon(head, 3);
    } else if (key == QLatin1String("FullExtent")) {
        globe(p);
    } else if (key == QLatin1String("BboxSelect")) {
        p.setPen(QPen(kBox, 2));
        // The box colour again with an alpha of 50 out of 255, a light tint inside the solid
        // frame.
        p.setBrush(QColor(kBox.red(), kBox.green(), kBox.blue(), 50));
        p.drawRect(QRectF(3, 5, 15, 12));
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(Qt::white);
        // The arrow's tip at (15, 13) lies inside the box, so it is drawn after it, and its white
        // fill covers the corner.
        const QPointF arrow[] = {{15, 13}, {15, 23}, {17.5, 20.5}, {19.5, 24}, {21, 23}, {19, 19.5}, {22.5, 19.5}};
        p.drawPolygon(arrow, 7);
    } else if (key == QLatin1String("BboxActual")) {
        p.setPen(QPen(kInk, 1.4));
        p.setBrush(kWater);
        p.drawRect(QRectF(2, 3, 20, 18));
        p.setPen(QPen(kBox, 2, Qt::DashLine));
        // Clears the brush so that the dashed frame leaves the water visible inside it.
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(5, 6, 14, 12));
    } else if (key == QLatin1String("Clean")) {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(240, 150, 160));
        const QPointF eraser[] = {{4, 15}, {12, 7}, {20, 15}, {14, 21}, {10, 21}};
        p.drawPolygon(eraser, 5);
        p.setBrush(Qt::white);
        // Laid over the left part of the body, sharing its corners (4, 15) and (10, 21).
        const QPointF tip[] = {{4, 15}, {8, 11}, {14, 17}, {10, 21}};
        p.drawPolygon(tip, 4);
        p.drawLine(QPointF(10, 21), QPointF(21, 21));
    }
}

} // namespace

QIcon mapIcon(const QString &key)
{
    QIcon icon;
    // QIcon chooses between the two sizes, so a screen with a pixel ratio of 2 gets a sharp
    // 48-pixel picture for a 24-pixel button.
    for (const int side : {24, 48}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(side / 24.0, side / 24.0);
        draw(painter, key);
        // Painting has to end before the pixmap is handed over, as a pixmap should not be copied
        // while a painter is active on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace kelmo::map
