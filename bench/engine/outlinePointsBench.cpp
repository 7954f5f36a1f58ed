// What one outline's vertices cost the nesting engine, the measure behind the import's vertex
// limit: a rippled disc of n vertices, two copies on a 3000 x 1500 sheet, through the engine's
// main entry point (raster and no-fit-polygon placers) and through a whole worker run.
#include "nestingWorker.h"
#include "polygonNesting.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {

void dropDebugLines(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
}

// A disc of the given diameter with 360 ripples of 0.5 mm, sampled at n vertices, its box at
// the origin.
QPolygonF rippledDisc(int n, double diameter)
{
    const double c = diameter / 2.0;
    QPolygonF outline;
    outline.reserve(n + 1);
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * std::numbers::pi * i / n;
        const double r = c - 0.5 + 0.5 * std::sin(360.0 * t);
        outline.append(QPointF(c + r * std::cos(t), c + r * std::sin(t)));
    }
    outline.append(outline.first());
    return outline;
}

QPolygonF rectangle(double w, double h)
{
    return QPolygonF({{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}});
}

void setCounters(benchmark::State &state, int placed, qint64 elapsedNs)
{
    state.counters["placed"] = placed;
    state.counters["us_per_vertex"] =
        1e-3 * double(elapsedNs) / (double(state.range(0)) * double(state.iterations()));
}

// Arguments: vertices, diameter (mm), placement mode (1 raster, 0 no-fit polygons).
void BM_engineOnePart(benchmark::State &state)
{
    const QtMessageHandler previous = qInstallMessageHandler(dropDebugLines);
    const QPolygonF disc = rippledDisc(int(state.range(0)), double(state.range(1)));
    const QList<QPolygonF> loops{disc, disc};
    const QList<QString> names{QStringLiteral("disc"), QStringLiteral("disc")};
    const QList<int> ids{0, 1};
    int placed = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        PolygonNesting engine(rectangle(3000, 1500), loops, names, ids, 30, 60, 0.15, 3.0);
        engine.placementMode = int(state.range(2));
        QList<QPolygonF> solution;
        QList<QString> solutionNames;
        QList<double> fitness;
        QList<int> placements;
        engine.runGA(solution, solutionNames, fitness, placements);
        placed = int(engine.placedIds.size());
    }
    setCounters(state, placed, clock.nsecsElapsed());
    qInstallMessageHandler(previous);
}
BENCHMARK(BM_engineOnePart)->ArgNames({"vertices", "diameter", "mode"})
    ->ArgsProduct({{2000, 8000, 32000}, {400}, {1, 0}})
    ->ArgsProduct({{2000, 8000}, {1400}, {1, 0}})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// Arguments: vertices, diameter (mm).
void BM_workerOnePart(benchmark::State &state)
{
    const QtMessageHandler previous = qInstallMessageHandler(dropDebugLines);
    const QPolygonF disc = rippledDisc(int(state.range(0)), double(state.range(1)));
    int placed = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        NestingWorker worker({disc, disc}, {QStringLiteral("disc"), QStringLiteral("disc")}, {0, 1},
                             {{QStringLiteral("Steel"), 3000, 1500, 1, true}}, 3.0);
        QObject::connect(&worker, &NestingWorker::finished, &worker,
                         [&](const QList<SheetNestResult> &, int, int totalPlaced) { placed = totalPlaced; });
        worker.run();
    }
    setCounters(state, placed, clock.nsecsElapsed());
    qInstallMessageHandler(previous);
}
BENCHMARK(BM_workerOnePart)->ArgNames({"vertices", "diameter"})->ArgsProduct({{2000, 4000, 8000, 16000}, {400}})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
