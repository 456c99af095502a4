// A full redraw of the map at 1 200 x 800 pixels, the world layers with their labels and a
// generated layer of 10 000 polygons of 50 vertices all in view, against what shapelib takes to
// read the same shapes from their files. The layers are read once, before the redraws, and their
// files are then deleted: a redraw works on what the layers hold.
//   bench_map [folder of the set-up's layers, by default the build's resource/shapes]
#include "map/MapControl.h"
#include "map/MapScale.h"
#include "map/ShapeFixture.h"
#include "map/ShapeLayer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <shapefil.h>

using namespace kelmo;

namespace {

constexpr int kPolygons = 10000;
constexpr int kVertices = 50;

struct Layer {
    const char *name;
    bool labels;
};
const Layer kLayers[] = {{"countries", false}, {"generated", false}, {"cities", true}};

QTemporaryDir *g_folder = nullptr;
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

double processSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// What shapelib alone takes to read every shape of the layers from their files.
void readWithShapelib(const QString &folder)
{
    for (const Layer &layer : kLayers) {
        SHPHandle shp = SHPOpen(QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(layer.name)).constData(), "rb");
        int count = 0;
        SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
        for (int i = 0; i < count; ++i) {
            SHPObject *shape = SHPReadObject(shp, i);
            benchmark::DoNotOptimize(shape->padfX);
            SHPDestroyObject(shape);
        }
        SHPClose(shp);
    }
}

QImage redraw()
{
    return g_map->renderLayers();
}

void BM_ShapelibRead(benchmark::State &state)
{
    for (auto _ : state)
        readWithShapelib(g_folder->path());
}

void BM_Redraw(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(redraw());
}

BENCHMARK(BM_ShapelibRead)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

template<class Work> double medianSeconds(Work work)
{
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        const double start = processSeconds();
        work();
        times.push_back(processSeconds() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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
    g_folder = &folder;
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

    const double read = medianSeconds([&] { readWithShapelib(folder.path()); });
    // From here on the map has only what it read: the files are gone.
    QTemporaryDir copies;
    for (const QString &file : QDir(folder.path()).entryList(QDir::Files))
        QFile::copy(folder.filePath(file), copies.filePath(file));
    for (const QString &file : QDir(folder.path()).entryList(QDir::Files))
        QFile::remove(folder.filePath(file));
    const double draw = medianSeconds([] { redraw(); });
    g_folder = &copies;

    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    std::printf("Shapelib reading the shapes: %.1f ms; a full redraw: %.1f ms; ratio %.2f (at most 4)\n", read * 1e3,
        draw * 1e3, draw / read);
    return 0;
}
