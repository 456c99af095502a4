// A full redraw of the map at 1 200 x 800 pixels, the world layers with their labels and a
// generated layer of 10 000 polygons of 50 vertices all in view, against QPainter alone drawing the
// same shapes and labels, made in pixels beforehand, the two by turns, each in its own steady state.
// The layers are read once, before the redraws, and their files are then deleted: a redraw works
// on what the layers hold.
//   bench_map [folder of the set-up's layers, by default the build's resource/shapes]
#include "BenchSupport.h"
#include "map/MapControl.h"
#include "map/MapScale.h"
#include "map/MapStyle.h"
#include "map/ShapeFixture.h"
#include "map/ShapeLayer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace kelmo;

namespace {

const int kPolygons = bench::sized(10000, 100);
constexpr int kVertices = 50;

struct Layer {
    const char *name;
    bool labels;
};
const Layer kLayers[] = {{"countries", false}, {"generated", false}, {"cities", true}};

map::MapControl *g_map = nullptr;

// Small irregular rings spread over the world, each with kVertices vertices, the last closing it.
void writeGeneratedLayer(const QString &folder)
{
    std::vector<test::Feature> features;
    features.reserve(kPolygons);
    for (int i = 0; i < kPolygons; ++i) {
        const double cx = -175 + (i % 125) * 2.8;
        const double cy = -80 + (i / 125) * 2.0;
        std::vector<QPointF> ring;
        for (int v = 0; v < kVertices - 1; ++v) {
            const double angle = -2 * M_PI * v / (kVertices - 1);
            const double radius = 0.6 + 0.3 * std::sin(5 * angle + i);
            ring.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
        }
        ring.push_back(ring.front());
        features.push_back({{ring}, QStringLiteral("P%1").arg(i), QString()});
    }
    test::writeLayer(folder, QStringLiteral("generated"), features);
}

// What the map draws, made beforehand in pixels: each shape's rings, places, dots and the labels
// the map writes. The baseline draws these with QPainter alone, with the map's own pens, brushes
// and font, so that the ratio is the cost of the map's own work on each redraw (placing every
// vertex, choosing what to draw and where the labels go).
struct Drawing {
    struct Shapes {
        QColor colour;
        std::vector<QPolygonF> polygons;
        std::vector<QPainterPath> paths; // shapes of several rings, filled even-odd
        std::vector<QPolygonF> lines;
        std::vector<QPointF> points;
        std::vector<QPointF> dots;
    };
    struct Label {
        QPointF baseline;
        QString text;
        bool place = false;
        QPointF anchor;
    };
    std::vector<Shapes> layers;
    std::vector<Label> labels;
    QFont font;
    QSize size;
};

Drawing *g_drawing = nullptr;

// The map's own colours and sizes.
using namespace map::style;

Drawing prepareDrawing(const map::MapControl &control, const QFont &font)
{
    Drawing drawing;
    drawing.font = font;
    drawing.size = control.size();
    const map::MapRect view = control.extent();
    const auto toScreen = [&](const QPointF &v) { return control.toScreen({v.x(), v.y()}); };
    const QImage device(drawing.size, QImage::Format_ARGB32_Premultiplied);
    const QFontMetricsF metrics(font, &device);
    std::vector<QRectF> placed;
    for (const Layer &layer : kLayers) {
        const map::ShapeLayer &shapes = *control.layer(QLatin1String(layer.name));
        Drawing::Shapes out;
        out.colour = QColor(255, 255, 208);
        for (int i = 0; i < shapes.count(); ++i) {
            const map::ShapeLayer::Record &r = shapes.record(i);
            if (r.kind == map::ShapeKind::Other || !r.extent.intersects(view))
                continue;
            const auto &vertices = shapes.vertices();
            if (layer.labels) {
                const QString name = shapes.text(i, map::ShapeLayer::Field::Name);
                if (name.isEmpty())
                    continue;
                const bool point = r.kind == map::ShapeKind::Point;
                const QPointF anchor = point ? toScreen(vertices[size_t(shapes.partStart(r, 0))])
                                             : control.toScreen(r.extent.centre());
                QRectF box = metrics.boundingRect(name);
                box.moveCenter(anchor);
                if (point)
                    box.moveLeft(anchor.x() + kPlaceDot + 3);
                const QRectF room = box.adjusted(-2, -1, 2, 1);
                if (std::any_of(
                        placed.begin(), placed.end(), [&](const QRectF &other) { return other.intersects(room); }))
                    continue;
                placed.push_back(room);
                drawing.labels.push_back({QPointF(box.left(), box.top() + metrics.ascent()), name, point, anchor});
                continue;
            }
            if (r.kind == map::ShapeKind::Point) {
                for (int v = shapes.partStart(r, 0); v < r.vertexEnd; ++v)
                    out.points.push_back(toScreen(vertices[size_t(v)]));
                continue;
            }
            const QPointF first = toScreen(vertices[size_t(shapes.partStart(r, 0))]);
            const QPointF corner = control.toScreen({r.extent.Right, r.extent.Bottom});
            const QPointF opposite = control.toScreen({r.extent.Left, r.extent.Top});
            if (std::abs(corner.x() - opposite.x()) < 1 && std::abs(corner.y() - opposite.y()) < 1) {
                out.dots.push_back(first);
                continue;
            }
            const auto ring = [&](int p) {
                QPolygonF polygon;
                for (int v = shapes.partStart(r, p); v < shapes.partEnd(r, p); ++v)
                    polygon << toScreen(vertices[size_t(v)]);
                return polygon;
            };
            if (r.kind == map::ShapeKind::Polygon && r.partCount > 1) {
                QPainterPath path;
                path.setFillRule(Qt::OddEvenFill);
                for (int p = 0; p < r.partCount; ++p)
                    path.addPolygon(ring(p));
                out.paths.push_back(path);
                continue;
            }
            for (int p = 0; p < r.partCount; ++p)
                (r.kind == map::ShapeKind::Polygon ? out.polygons : out.lines).push_back(ring(p));
        }
        drawing.layers.push_back(std::move(out));
    }
    return drawing;
}

QImage drawWithQPainter(const Drawing &drawing)
{
    QImage image(drawing.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kSea);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Drawing::Shapes &shapes : drawing.layers) {
        painter.setPen(QPen(kOutline, 0));
        painter.setBrush(shapes.colour);
        for (const QPointF &point : shapes.points)
            painter.drawEllipse(point, kPointRadius, kPointRadius);
        for (const QPointF &dot : shapes.dots)
            painter.drawPoint(dot);
        for (const QPainterPath &path : shapes.paths)
            painter.drawPath(path);
        for (const QPolygonF &polygon : shapes.polygons)
            painter.drawPolygon(polygon);
        for (const QPolygonF &line : shapes.lines)
            painter.drawPolyline(line);
    }
    painter.setFont(drawing.font);
    for (const Drawing::Label &label : drawing.labels) {
        if (label.place) {
            painter.setPen(QPen(kLabelHalo, 1));
            painter.setBrush(kLabelText);
            painter.drawEllipse(label.anchor, kPlaceDot, kPlaceDot);
        }
        painter.setPen(kLabelHalo);
        for (const QPointF shift : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
            painter.drawText(label.baseline + shift, label.text);
        painter.setPen(kLabelText);
        painter.drawText(label.baseline, label.text);
    }
    return image;
}

bench::Side redraw()
{
    return {[] { benchmark::DoNotOptimize(g_map->renderLayers()); }, {}};
}

bench::Side drawAlone()
{
    return {[] { benchmark::DoNotOptimize(drawWithQPainter(*g_drawing)); }, {}};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString world = argc > 1 && argv[1][0] != '-' ? QString::fromLocal8Bit(argv[1])
                                                        : QStringLiteral(KELMO_BINARY_DIR "/resource/shapes");
    QTemporaryDir folder;
    for (const char *name : {"countries", "cities"}) {
        for (const char *ext : {"shp", "shx", "dbf", "cpg"}) {
            const QString file = QStringLiteral("%1.%2").arg(QLatin1String(name), QLatin1String(ext));
            QFile::copy(world + QLatin1Char('/') + file, folder.filePath(file));
        }
    }
    if (!QFile::exists(folder.filePath(QStringLiteral("countries.shp")))) {
        std::fprintf(stderr, "No world layers in %s: run scripts/setup first.\n", qPrintable(world));
        return 1;
    }
    writeGeneratedLayer(folder.path());

    map::MapControl control;
    g_map = &control;
    control.resize(1200, 800);
    QFont font(QStringLiteral("Liberation Sans"), 9);
    for (const Layer &layer : kLayers) {
        control.addLayer(map::ShapeLayer::open(folder.path(), QLatin1String(layer.name)),
            {QColor(255, 255, 208), layer.labels, font});
    }
    // As the window does before every drawing: the scale of the view.
    control.beforeDraw = [&] { benchmark::DoNotOptimize(map::scaleOf(control.extent(), control.widthTwips())); };
    control.setExtent(control.fullExtent());

    // From here on the map has only what it read: the files are gone.
    for (const QString &file : QDir(folder.path()).entryList(QDir::Files))
        QFile::remove(folder.filePath(file));
    Drawing drawing = prepareDrawing(control, font);
    g_drawing = &drawing;
    if (control.renderLayers().size() != drawWithQPainter(drawing).size())
        return 1;

    ::benchmark::Initialize(&argc, argv);
    std::size_t shapes = 0;
    for (const Drawing::Shapes &layer : drawing.layers)
        shapes += layer.polygons.size() + layer.paths.size() + layer.lines.size() + layer.points.size()
            + layer.dots.size();
    std::printf("%zu shapes and %zu labels drawn\n", shapes, drawing.labels.size());
    // The process's processor time: QPainter may draw with threads of its own.
    bench::Comparison comparison(redraw(), drawAlone(), CLOCK_PROCESS_CPUTIME_ID);
    bench::registerComparison("map/full redraw and the same drawing with QPainter alone by turns", comparison)
        ->MeasureProcessCPUTime();
    bench::RatioReporter reporter;
    ::benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::RatioReporter::printTurnsHeading(
        "Ratio by turns, each side in its own steady state (median of five; at most 4 wanted):");
    reporter.printTurns("map redraw / the same drawing with QPainter alone",
        "map/full redraw and the same drawing with QPainter alone by turns");
    ::benchmark::Shutdown();
    return 0;
}
