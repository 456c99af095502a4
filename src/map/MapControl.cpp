/*
 * Shows shape layers in a widget and lets the mouse move or mark the view. The layers are rendered
 * into a cached image, m_base, and each paint copies that image and lets afterDraw write over it;
 * refresh marks the image stale, so changes of extent, size or layers go through it. A press
 * records its position and calls mouseDown, whose handler may start a gesture with trackRectangle
 * or pan; the move and release events then carry it to its end.
 */
#include "MapControl.h"

#include "MapStyle.h"
#include "core/ErrorTrap.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRubberBand>
#include <cmath>

namespace kelmo::map {

using namespace style;

MapControl::MapControl(QWidget *parent)
    : QWidget(parent)
    , m_band(new QRubberBand(QRubberBand::Rectangle, this))
{
    // Qt does not erase the background with this attribute, so paintEvent has to cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events then come only while a button is held, which is when the gestures need them.
    setMouseTracking(false);
    setCursor(Qt::CrossCursor);
    setMinimumSize(120, 80);
}

// The rubber band is a child widget, so Qt deletes it with the control.
MapControl::~MapControl() = default;

void MapControl::addLayer(std::unique_ptr<ShapeLayer> layer, LayerStyle style)
{
    if (!layer)
        return;
    m_layers.push_back({std::move(layer), std::move(style), true});
    refresh();
}

const MapControl::Layer *MapControl::find(const QString &name) const
{
    for (const Layer &l : m_layers) {
        if (l.shapes->name() == name)
            return &l;
    }
    return nullptr;
}

const ShapeLayer *MapControl::layer(const QString &name) const
{
    const Layer *l = find(name);
    return l ? l->shapes.get() : nullptr;
}

void MapControl::setLayerVisible(const QString &name, bool visible)
{
    // find gives a const pointer, but the layer belongs to this non-const object, so it may be
    // written through the cast. No repaint is asked for: the change shows when the layers are next
    // rendered, and beforeDraw can call this without starting another round.
    if (const Layer *l = find(name))
        const_cast<Layer *>(l)->visible = visible;
}

bool MapControl::layerVisible(const QString &name) const
{
    const Layer *l = find(name);
    return l && l->visible;
}

double MapControl::unitsPerPixel() const
{
    if (width() <= 0 || height() <= 0)
        return 0;
    // The larger ratio wins, so that the whole requested extent fits. For 360 by 180 degrees in
    // 600 by 400 pixels the ratios are 0.6 and 0.45; at 0.6 the height shows 240 degrees, and
    // extent() runs from -120 to 120.
    return std::max(m_requested.width() / width(), m_requested.height() / height());
}

MapRect MapControl::extent() const
{
    const double upp = unitsPerPixel();
    if (upp <= 0)
        return m_requested;
    const MapPoint c = m_requested.centre();
    const double halfWidth = upp * width() / 2;
    const double halfHeight = upp * height() / 2;
    return {c.x - halfWidth, c.x + halfWidth, c.y - halfHeight, c.y + halfHeight};
}

void MapControl::setExtent(const MapRect &extent)
{
    // A view needs a size and a place: an empty or broken rectangle leaves the view as it was.
    const bool finite = std::isfinite(extent.Left) && std::isfinite(extent.Right) && std::isfinite(extent.Bottom)
        && std::isfinite(extent.Top);
    // One side may be 0, since unitsPerPixel then takes its value from the other; both at 0, or a
    // negative side, are refused.
    if (!finite || (extent.width() <= 0 && extent.height() <= 0) || extent.width() < 0 || extent.height() < 0)
        return;
    m_requested = extent;
    refresh();
}

MapRect MapControl::fullExtent() const
{
    bool any = false;
    MapRect all;
    for (const Layer &l : m_layers) {
        // A layer without records is passed over, so that its extent cannot stretch the union.
        if (l.shapes->count() == 0)
            continue;
        all = any ? all.united(l.shapes->fullExtent()) : l.shapes->fullExtent();
        any = true;
    }
    return any ? all : MapRect {-180, 180, -90, 90};
}

void MapControl::refresh()
{
    // Only marks the image stale. Qt merges pending updates, so several calls in a row usually
    // cost one rendering.
    m_baseValid = false;
    update();
}

MapPoint MapControl::toMapPoint(QPointF position) const
{
    const MapRect view = extent();
    const double upp = unitsPerPixel();
    // Screen y grows downwards and latitude upwards, hence the subtraction from Top; toScreen is
    // the inverse.
    return {view.Left + position.x() * upp, view.Top - position.y() * upp};
}

QPointF MapControl::toScreen(MapPoint point) const
{
    const MapRect view = extent();
    const double upp = unitsPerPixel();
    if (upp <= 0)
        return {};
    return {(point.x - view.Left) / upp, (view.Top - point.y) / upp};
}

void MapControl::trackRectangle(std::function<void(const MapRect &)> done)
{
    // Relies on m_pressed, which mousePressEvent sets before it calls mouseDown; the rectangle
    // grows from that corner.
    m_gesture = Gesture::Tracking;
    m_tracked = std::move(done);
    m_band->setGeometry(QRect(m_pressed, QSize()));
    m_band->show();
}

void MapControl::pan()
{
    m_gesture = Gesture::Panning;
    m_panOffset = {};
    setCursor(Qt::ClosedHandCursor);
}

QImage MapControl::renderLayers()
{
    const qreal ratio = devicePixelRatioF();
    // The image holds device pixels while the painter works in logical ones: at a ratio of 2, a
    // control of 600 by 400 gets 1200 by 800 pixels.
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(kSea);
    // Runs before the extent is read and the layers are walked, so the visibility it sets counts
    // in this very rendering.
    if (beforeDraw)
        beforeDraw();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const MapRect view = extent();
    for (const Layer &l : m_layers) {
        if (l.visible)
            drawLayer(painter, l, view);
    }
    return image;
}

void MapControl::drawLayer(QPainter &painter, const Layer &layer, const MapRect &view) const
{
    if (layer.style.labels)
        drawLabels(painter, layer, view);
    else
        drawShapes(painter, layer, view);
}

void MapControl::drawShapes(QPainter &painter, const Layer &layer, const MapRect &view) const
{
    const ShapeLayer &shapes = *layer.shapes;
    const double upp = unitsPerPixel();
    if (upp <= 0)
        return;
    const double scale = 1 / upp;
    const double left = view.Left;
    const double top = view.Top;
    const std::vector<QPointF> &vertices = shapes.vertices();
    const auto toPixels = [&](const QPointF &v) { return QPointF((v.x() - left) * scale, (top - v.y()) * scale); };

    // Width 0 makes a cosmetic pen, whose line stays one pixel thin at any scale.
    painter.setPen(QPen(kOutline, 0));
    painter.setBrush(layer.style.colour);
    // One buffer serves all the parts; clearing it keeps its memory, which spares an allocation
    // for each ring or line.
    std::vector<QPointF> points;
    for (int i = 0; i < shapes.count(); ++i) {
        const ShapeLayer::Record &r = shapes.record(i);
        if (r.kind == ShapeKind::Other || !r.extent.intersects(view))
            continue;
        if (r.kind == ShapeKind::Point) {
            // Runs from the first part to the end of the record, so a record with several points
            // gets a dot for each.
            for (int v = shapes.partStart(r, 0); v < r.vertexEnd; ++v)
                painter.drawEllipse(toPixels(vertices[size_t(v)]), kPointRadius, kPointRadius);
            continue;
        }
        // A shape smaller than a pixel is a dot: its outline would cost as much as a large one.
        if (r.extent.width() * scale < 1 && r.extent.height() * scale < 1) {
            painter.drawPoint(toPixels(vertices[size_t(shapes.partStart(r, 0))]));
            continue;
        }
        if (r.kind == ShapeKind::Polygon && r.partCount > 1) {
            // Holes and islands of one shape: its rings are filled together, even-odd.
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            for (int p = 0; p < r.partCount; ++p) {
                points.clear();
                for (int v = shapes.partStart(r, p); v < shapes.partEnd(r, p); ++v)
                    points.push_back(toPixels(vertices[size_t(v)]));
                path.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
            }
            painter.drawPath(path);
            continue;
        }
        for (int p = 0; p < r.partCount; ++p) {
            points.clear();
            for (int v = shapes.partStart(r, p); v < shapes.partEnd(r, p); ++v)
                points.push_back(toPixels(vertices[size_t(v)]));
            if (r.kind == ShapeKind::Polygon)
                painter.drawPolygon(points.data(), int(points.size()));
            else
                painter.drawPolyline(points.data(), int(points.size()));
        }
    }
}

void MapControl::drawLabels(QPainter &painter, const Layer &layer, const MapRect &view) const
{
    const ShapeLayer &shapes = *layer.shapes;
    painter.setFont(layer.style.labelFont);
    const QFontMetricsF metrics(layer.style.labelFont, painter.device());
    // Labels that would cover one already written are left out, so that a crowded view stays legible.
    std::vector<QRectF> placed;
    for (int i = 0; i < shapes.count(); ++i) {
        const ShapeLayer::Record &r = shapes.record(i);
        if (r.kind == ShapeKind::Other || !r.extent.intersects(view))
            continue;
        const QString name = shapes.text(i, ShapeLayer::Field::Name);
        if (name.isEmpty())
            continue;
        const bool point = r.kind == ShapeKind::Point;
        // A record with several points is labelled at its first one only.
        const QPointF anchor = point ? toScreen({shapes.vertices()[size_t(shapes.partStart(r, 0))].x(),
                                   shapes.vertices()[size_t(shapes.partStart(r, 0))].y()})
                                     : toScreen(r.extent.centre());
        // A place's name stands to the right of a dot; other shapes carry theirs at their centre.
        QRectF box = metrics.boundingRect(name);
        // Centring comes first because it also sets the height; moveLeft then shifts the box
        // sideways only.
        box.moveCenter(anchor);
        if (point)
            box.moveLeft(anchor.x() + kPlaceDot + 3);
        // The margin keeps neighbouring names apart. Records are taken in order, so the earlier of
        // two colliding labels stays, and the comparison covers this layer alone.
        const QRectF room = box.adjusted(-2, -1, 2, 1);
        if (std::any_of(placed.begin(), placed.end(), [&](const QRectF &other) { return other.intersects(room); }))
            continue;
        placed.push_back(room);
        if (point) {
            painter.setPen(QPen(kLabelHalo, 1));
            painter.setBrush(kLabelText);
            painter.drawEllipse(anchor, kPlaceDot, kPlaceDot);
        }
        // drawText places text by its baseline, which lies one ascent below the top of the box.
        const QPointF baseline(box.left(), box.top() + metrics.ascent());
        painter.setPen(kLabelHalo);
        // The halo is the name written four times, a pixel off to each side; the text must come
        // last to lie on top.
        for (const QPointF shift : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
            painter.drawText(baseline + shift, name);
        painter.setPen(kLabelText);
        painter.drawText(baseline, name);
    }
}

void MapControl::paintEvent(QPaintEvent *)
{
    trapErrors("MapControl.paintEvent()", [&] {
        // The size test uses the same product as renderLayers, so the image is also renewed when
        // the control moves to a screen with another pixel ratio.
        if (!m_baseValid || m_base.size() != size() * devicePixelRatioF()) {
            m_base = renderLayers();
            m_baseValid = true;
        }
        QPainter painter(this);
        // While panning, the shifted image uncovers a strip at the edges, which is filled here.
        if (!m_panOffset.isNull())
            painter.fillRect(rect(), kSea);
        // The shift stays in force for afterDraw, so what the window draws moves along with the
        // map.
        painter.translate(m_panOffset);
        painter.drawImage(QPointF(0, 0), m_base);
        painter.setRenderHint(QPainter::Antialiasing);
        if (afterDraw)
            afterDraw(painter);
    });
}

void MapControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void MapControl::mousePressEvent(QMouseEvent *event)
{
    // A second button pressed during a gesture is ignored; otherwise it would overwrite the
    // starting point in m_pressed.
    if (m_gesture != Gesture::None)
        return;
    m_pressed = event->position().toPoint();
    if (mouseDown)
        mouseDown(event->button(), m_pressed);
}

void MapControl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (m_gesture == Gesture::Tracking) {
        m_band->setGeometry(QRect(m_pressed, at).normalized());
    } else if (m_gesture == Gesture::Panning) {
        m_panOffset = at - m_pressed;
        update();
    }
}

void MapControl::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // The release of any button ends the gesture, and the state is reset before callbacks run.
    const Gesture gesture = std::exchange(m_gesture, Gesture::None);
    if (gesture == Gesture::Tracking) {
        m_band->hide();
        const MapPoint a = toMapPoint(m_pressed);
        const MapPoint b = toMapPoint(at);
        // The drag may go in any direction, so the corners are sorted into sides.
        const MapRect tracked {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
        // The callback is moved out before the call, so done may itself start a new tracking
        // without having it wiped afterwards.
        if (auto done = std::exchange(m_tracked, {}))
            done(tracked);
    } else if (gesture == Gesture::Panning) {
        setCursor(Qt::CrossCursor);
        const double upp = unitsPerPixel();
        const QPoint moved = at - m_pressed;
        m_panOffset = {};
        const MapRect view = extent();
        // The view moves against the drag: 50 pixels to the right at 0.6 degrees each take 30
        // degrees off Left and Right. Dragging down adds to Bottom and Top, which brings the north
        // into view.
        setExtent({view.Left - moved.x() * upp, view.Right - moved.x() * upp, view.Bottom + moved.y() * upp,
            view.Top + moved.y() * upp});
        // Needed where setExtent refuses the rectangle: the cleared offset still has to be
        // painted.
        update();
    }
}

} // namespace kelmo::map
