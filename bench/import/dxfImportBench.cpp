// Cost of importing one DXF drawing into parts: a perforated plate (one contour, 5,000 round
// holes), a grid of 2,500 squares drawn as 10,000 separate LINEs in shuffled order and
// direction, the way drawings exported from CAM programs often arrive, one outline of far
// more vertices than the engine takes, and the program's sample drawings (DXF and SVG); and
// small drawings that ask for far more work than their size (arrays and nestings of inserts,
// turning hatch arcs, long texts, nested circles, plates of tens of thousands of holes, a spline
// of a very high degree, outlines past the point limit).
#include "dxfImport.h"
#include "benchFigures.h"
#include "partImportController.h"
#include "importLimitDrawings.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

QByteArray number(double v) { return QByteArray::number(v, 'g', 12); }

QByteArray line(double x1, double y1, double x2, double y2)
{
    return "0\nLINE\n8\n0\n10\n" + number(x1) + "\n20\n" + number(y1) + "\n11\n" + number(x2) + "\n21\n"
           + number(y2) + "\n";
}

QByteArray drawing(const QByteArray &entities)
{
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// 1,000 × 500 mm with 100 × 50 holes of 6 mm on a 10 mm pitch.
QByteArray perforatedPlate()
{
    QByteArray e = "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n1000\n20\n0\n10\n1000\n20\n500\n10\n0\n20\n500\n";
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 50; ++j)
            e += "0\nCIRCLE\n8\n0\n10\n" + number(5 + 10 * i) + "\n20\n" + number(5 + 10 * j) + "\n40\n3\n";
    }
    return drawing(e);
}

// 50 × 50 squares of 8 mm on a 10 mm pitch, their 10,000 sides shuffled, each side in a random
// direction.
QByteArray shuffledLines()
{
    struct Side {
        double x1, y1, x2, y2;
    };
    std::vector<Side> sides;
    for (int i = 0; i < 50; ++i) {
        for (int j = 0; j < 50; ++j) {
            const double x = 10 * i, y = 10 * j;
            sides.push_back({x, y, x + 8, y});
            sides.push_back({x + 8, y, x + 8, y + 8});
            sides.push_back({x + 8, y + 8, x, y + 8});
            sides.push_back({x, y + 8, x, y});
        }
    }
    std::mt19937 random(66);
    std::shuffle(sides.begin(), sides.end(), random);
    QByteArray e;
    for (const Side &s : sides) {
        if (random() % 2)
            e += line(s.x1, s.y1, s.x2, s.y2);
        else
            e += line(s.x2, s.y2, s.x1, s.y1);
    }
    return drawing(e);
}

bool writeDrawing(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

void importFile(benchmark::State &state, const QByteArray &content, qsizetype expectedParts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
    if (!writeDrawing(path, content)) {
        state.SkipWithError("cannot write the drawing");
        return;
    }
    qsizetype outerVertices = 0;
    for (auto _ : state) {
        QString reason;
        const QList<ImportedPart> parts = importDxfFile(nullptr, path, &reason);
        if (parts.size() != expectedParts) {
            state.SkipWithError("unexpected part count");
            return;
        }
        outerVertices = parts[0].loops[0].size() - 1;
        benchmark::DoNotOptimize(parts);
    }
    state.counters["outer_vertices"] = double(outerVertices);
}

// One outline of n vertices, the way a traced or densely sampled contour arrives: a disc of
// 800 mm with 720 ripples of 1 mm, sampled evenly. Far more vertices than the engine takes, so
// the import simplifies it; 2.1 million vertices make a file of about 60 MB.
QByteArray denseOutline(int n)
{
    QByteArray e = "0\nLWPOLYLINE\n8\n0\n90\n" + QByteArray::number(n) + "\n70\n1\n";
    e.reserve(qsizetype(n) * 36);
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * std::numbers::pi * i / n;
        const double r = 400.0 + std::sin(720.0 * t);
        e += "10\n" + number(400.0 + r * std::cos(t)) + "\n20\n" + number(400.0 + r * std::sin(t)) + "\n";
    }
    return drawing(e);
}

void BM_perforatedPlate(benchmark::State &state) { importFile(state, perforatedPlate(), 1); }
BENCHMARK(BM_perforatedPlate)->Unit(benchmark::kMillisecond);

void BM_shuffledLines(benchmark::State &state) { importFile(state, shuffledLines(), 2500); }
BENCHMARK(BM_shuffledLines)->Unit(benchmark::kMillisecond);

// Every drawing the program ships as a sample (DXF and SVG), imported as the parts library
// imports a file: clean drawings, which the outline repair must leave as fast as it found them.
void BM_sampleDrawings(benchmark::State &state)
{
    const QDir folder(QStringLiteral(ORBELANT_SAMPLES_DIR));
    const QStringList files = folder.entryList({QStringLiteral("*.dxf"), QStringLiteral("*.svg")}, QDir::Files);
    if (files.isEmpty()) {
        state.SkipWithError("no sample drawings");
        return;
    }
    qsizetype parts = 0;
    for (auto _ : state) {
        parts = 0;
        for (const QString &file : files) {
            const FileImportResult result = importOneFile(nullptr, folder.filePath(file));
            parts += result.fileParts.size();
            benchmark::DoNotOptimize(result);
        }
    }
    state.counters["files"] = double(files.size());
    state.counters["parts"] = double(parts);
}
BENCHMARK(BM_sampleDrawings)->Unit(benchmark::kMillisecond);

void BM_denseOutline(benchmark::State &state) { importFile(state, denseOutline(int(state.range(0))), 1); }
BENCHMARK(BM_denseOutline)->ArgName("vertices")->Arg(100000)->Arg(2100000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Drawings that ask for far more work than their size: each imports with its rows or is refused
// with its reason, and the time is what it takes to get there. An expected count below 0 takes
// whatever the drawing gives, parts or a refusal.
void importLimitDrawing(benchmark::State &state, const QByteArray &content, qsizetype expectedParts,
                        const char *expectedReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
    if (!writeDrawing(path, content)) {
        state.SkipWithError("cannot write the drawing");
        return;
    }
    for (auto _ : state) {
        QString reason;
        const QList<ImportedPart> parts = importDxfFile(nullptr, path, &reason);
        const QLatin1StringView wanted(expectedReason);
        const bool reasonAsExpected = wanted.isEmpty() ? reason.isEmpty() : reason.startsWith(wanted);
        if (expectedParts >= 0 && (parts.size() != expectedParts || !reasonAsExpected)) {
            state.SkipWithError(qPrintable(QStringLiteral("unexpected outcome: %1 part(s), %2").arg(parts.size()).arg(reason)));
            return;
        }
        int holes = 0;
        for (const ImportedPart &part : parts)
            holes += part.holeCount;
        // A refusal's reason shows beside the figures.
        if (!reason.isEmpty())
            state.SetLabel(reason.left(100).toStdString());
        state.counters["parts"] = double(parts.size());
        state.counters["holes"] = double(holes);
        benchmark::DoNotOptimize(parts);
    }
    // The process's peak so far: run one case per process for its own figure.
    state.counters["peak_MB"] = BenchFigures::peakMegabytes();
}

using namespace ImportLimitDrawings;

void BM_insertArray10000(benchmark::State &state)
{
    importLimitDrawing(state, array(square(0, 0, 8) + circle(4, 4, 2), 100, 100, 10, 10), 10000, "");
}
BENCHMARK(BM_insertArray10000)->Unit(benchmark::kMillisecond);

void BM_insertArray1e10Refused(benchmark::State &state)
{
    importLimitDrawing(state, array(square(0, 0, 8), 100000, 100000, 10, 10), 0, "Drawing too large");
}
BENCHMARK(BM_insertArray1e10Refused)->Unit(benchmark::kMillisecond);

void BM_insertFanOutRefused(benchmark::State &state) { importLimitDrawing(state, fanOut(10), 0, "Drawing too large"); }
BENCHMARK(BM_insertFanOutRefused)->Unit(benchmark::kMillisecond);

// A block of n vertices in an array of copies × copies.
void BM_detailedBlockArrayRefused(benchmark::State &state)
{
    const int copies = int(state.range(1));
    importLimitDrawing(state, array(roundPolygon(int(state.range(0)), 4), copies, copies, 10, 10), 0,
                       "Drawing too large");
}
BENCHMARK(BM_detailedBlockArrayRefused)->ArgNames({"vertices", "copies"})->Args({400, 450})->Args({2000, 450})
    ->Args({2000, 100})->Unit(benchmark::kMillisecond);

void BM_insertRowsFarApartRefused(benchmark::State &state)
{
    importLimitDrawing(state, array(square(0, 0, 8), 2000, 3, 10, 1e20), 0, "Coordinate out of range");
}
BENCHMARK(BM_insertRowsFarApartRefused)->Unit(benchmark::kMillisecond);

void BM_hatchTurningArcs(benchmark::State &state)
{
    importLimitDrawing(state, turningHatch(int(state.range(0)), 1000), 1, "");
}
BENCHMARK(BM_hatchTurningArcs)->ArgName("edges")->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_longText(benchmark::State &state) { importLimitDrawing(state, longText(100000), 0, "Drawing too large"); }
BENCHMARK(BM_longText)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_concentricCircles(benchmark::State &state)
{
    importLimitDrawing(state, concentricCircles(5000), 2500, "");
}
BENCHMARK(BM_concentricCircles)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_perforatedPlateHoles(benchmark::State &state)
{
    importLimitDrawing(state, ImportLimitDrawings::perforatedPlate(int(state.range(0)), int(state.range(1))), 1, "");
}
BENCHMARK(BM_perforatedPlateHoles)->ArgNames({"columns", "rows"})->Args({170, 170})->Args({400, 250})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// Past the point limit: a plate of 160,000 holes, and one polyline of 20,000 half circles of 1 m.
void BM_pointLimitPlateRefused(benchmark::State &state)
{
    importLimitDrawing(state, ImportLimitDrawings::perforatedPlate(400, 400), 0, "Drawing too large");
}
BENCHMARK(BM_pointLimitPlateRefused)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_pointLimitPolylineRefused(benchmark::State &state)
{
    importLimitDrawing(state, wideArcPolyline(20000), 0, "Drawing too large");
}
BENCHMARK(BM_pointLimitPolylineRefused)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_highDegreeSplineRefused(benchmark::State &state)
{
    importLimitDrawing(state, highDegreeSpline(1000), 0, "Bad value in the drawing");
}
BENCHMARK(BM_highDegreeSplineRefused)->Unit(benchmark::kMillisecond);

// "A" arrays a block defined only after "A" was first inserted, then is arrayed itself: refused
// by its count, not expanded.
void BM_lateBlockDefinitionRefused(benchmark::State &state)
{
    importLimitDrawing(state, lateBlockDefinition(1000, 300), 0, "Drawing too large");
}
BENCHMARK(BM_lateBlockDefinitionRefused)->Unit(benchmark::kMillisecond)->Iterations(1);

// 3,000 closed outlines all drawn from one corner.
void BM_outlinesFromOneCorner(benchmark::State &state) { importLimitDrawing(state, fanFromOrigin(3000), 3000, ""); }
BENCHMARK(BM_outlinesFromOneCorner)->Unit(benchmark::kMillisecond)->Iterations(1);

// An outline traced and written as one cubic spline.
void BM_tracedSpline(benchmark::State &state) { importLimitDrawing(state, tracedSpline(int(state.range(0))), 1, ""); }
BENCHMARK(BM_tracedSpline)->ArgName("points")->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 447 x 447 array of one square: just under the limit on inserted outlines.
void BM_insertArrayAtLimit(benchmark::State &state)
{
    importLimitDrawing(state, array(square(0, 0, 8), 447, 447, 10, 10), 447 * 447, "");
}
BENCHMARK(BM_insertArrayAtLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same array with every square touching its neighbours: the copies share their sides, and
// the drawing is read as one grid of faces.
void BM_touchingArrayAtLimit(benchmark::State &state)
{
    importLimitDrawing(state, array(square(0, 0, 10), 447, 447, 10, 10), 447 * 447, "");
}
BENCHMARK(BM_touchingArrayAtLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

// A block of 400 vertices in 99 x 100 copies: just under the limit on inserted path elements.
void BM_detailedBlockArrayAtLimit(benchmark::State &state)
{
    importLimitDrawing(state, array(roundPolygon(400, 4), 99, 100, 10, 10), 99 * 100, "");
}
BENCHMARK(BM_detailedBlockArrayAtLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

// 900, 2,500 and 10,000 discs from one INSERT array, each crossing every other.
void BM_mutuallyCrossingDiscs(benchmark::State &state)
{
    importLimitDrawing(state, mutuallyCrossingDiscs(int(state.range(0))), -1, "");
}
BENCHMARK(BM_mutuallyCrossingDiscs)->ArgName("side")->Arg(30)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One closed polyline over a turned lattice of 65 x 65 points whose columns cross its rows at
// the rows' vertices: 3,969 crossings through shared points.
void BM_latticeCrossings(benchmark::State &state)
{
    importLimitDrawing(state, latticePolyline(int(state.range(0))), -1, "");
}
BENCHMARK(BM_latticeCrossings)->ArgName("lines")->Arg(45)->Arg(65)->Unit(benchmark::kMillisecond)->Iterations(1);

// One closed polyline of 3,000 to 7,999 vertices at (i mod 7, i mod 5): crossing itself at shared
// points thousands of times over.
void BM_modCrossingPolyline(benchmark::State &state)
{
    importLimitDrawing(state, modCrossingPolyline(int(state.range(0))), -1, "");
}
BENCHMARK(BM_modCrossingPolyline)->ArgName("vertices")->Arg(3000)->Arg(4000)->Arg(6000)->Arg(7999)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// 10,000 separate pairs of crossing circles, and 10,000 separate figure-8 outlines: many small
// groups, each cheap to repair.
void BM_crossingCirclePairs(benchmark::State &state)
{
    importLimitDrawing(state, crossingCirclePairs(int(state.range(0))), -1, "");
}
BENCHMARK(BM_crossingCirclePairs)->ArgName("pairs")->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_figureEights(benchmark::State &state)
{
    importLimitDrawing(state, figureEights(int(state.range(0))), -1, "");
}
BENCHMARK(BM_figureEights)->ArgName("parts")->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A plate with 1,000 to 10,000 holes that all cross one another.
void BM_mutuallyCrossingHoles(benchmark::State &state)
{
    importLimitDrawing(state, mutuallyCrossingHoles(int(state.range(0))), -1, "");
}
BENCHMARK(BM_mutuallyCrossingHoles)->ArgName("holes")->Arg(1000)->Arg(3000)->Arg(10000)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// Text outlines need the font database of a GUI application.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
