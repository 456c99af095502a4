#pragma once

#include "MapGeometry.h"
#include "ShapeLayer.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QRubberBand;

namespace kelmo::map {

// How a layer is drawn: its shapes filled (polygons) or stroked (lines, points) in its colour, or,
// instead of the shapes, the text of its field NAME at each shape.
struct LayerStyle {
    QColor colour;
    bool labels = false;
    QFont labelFont;
};

// The map of the map window: shapefile layers drawn in degrees (longitude across, latitude up, the
// same number of degrees to a pixel both ways), a view that always shows the whole of the extent
// it was given, and the two interactions the window's tools start when the mouse goes down:
// tracking a rectangle and panning. The layers are read once, when they are added; drawing works
// on what they hold. The window draws its own things over the map through afterDraw.
class MapControl : public QWidget {
    Q_OBJECT

public:
    explicit MapControl(QWidget *parent = nullptr);
    ~MapControl() override;

    // Layers are drawn in the order they are added: the first lies at the bottom.
    void addLayer(std::unique_ptr<ShapeLayer> layer, LayerStyle style);
    const ShapeLayer *layer(const QString &name) const;
    int layerCount() const { return int(m_layers.size()); }
    // A layer that the map does not hold is left alone; visible() is false for it.
    void setLayerVisible(const QString &name, bool visible);
    bool layerVisible(const QString &name) const;

    // The part of the map on the screen: the extent last set, widened in one direction to the
    // shape of the control.
    MapRect extent() const;
    void setExtent(const MapRect &extent);
    // The extent of all layers; the whole world when there is none.
    MapRect fullExtent() const;
    void centreAt(MapPoint point) { setExtent(extent().centredOn(point)); }
    // Draws the layers again at the next paint.
    void refresh();

    // The width of the control in twips (15 to a logical pixel).
    double widthTwips() const { return width() * 15.0; }
    MapPoint toMapPoint(QPointF position) const;
    QPointF toScreen(MapPoint point) const;

    // Started from mouseDown: a rubber-band rectangle follows the mouse until the button is
    // released, then done gets it in degrees (of no width or height after a click).
    void trackRectangle(std::function<void(const MapRect &)> done);
    // Started from mouseDown: the map follows the mouse until the button is released.
    void pan();

    // Renders the map, without what the window draws over it, into an image of the control's size.
    QImage renderLayers();

    // Run before the layers are drawn, each time they are.
    std::function<void()> beforeDraw;
    // Run at every paint, after the layers, to draw over them.
    std::function<void(QPainter &)> afterDraw;
    // A mouse button went down on the map.
    std::function<void(Qt::MouseButton, QPoint)> mouseDown;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Layer {
        std::unique_ptr<ShapeLayer> shapes;
        LayerStyle style;
        bool visible = true;
    };
    enum class Gesture { None, Tracking, Panning };

    // Degrees to a pixel and the centre of the view.
    double unitsPerPixel() const;
    void drawLayer(QPainter &painter, const Layer &layer, const MapRect &view) const;
    void drawShapes(QPainter &painter, const Layer &layer, const MapRect &view) const;
    void drawLabels(QPainter &painter, const Layer &layer, const MapRect &view) const;
    const Layer *find(const QString &name) const;

    std::vector<Layer> m_layers;
    MapRect m_requested {-180, 180, -90, 90};
    QImage m_base;
    bool m_baseValid = false;

    Gesture m_gesture = Gesture::None;
    QPoint m_pressed;
    QPoint m_panOffset;
    QRubberBand *m_band;
    std::function<void(const MapRect &)> m_tracked;
};

} // namespace kelmo::map
