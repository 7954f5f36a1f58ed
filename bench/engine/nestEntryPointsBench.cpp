// Time and result of the engine's entry points on the shared 200-part mixed job: the main
// entry point with each placer, and the hole-first fill pass.
#include "mixedParts.h"
#include "polygonNesting.h"
#include "polygonNestingGeometry.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

namespace {

using Group = PolygonNesting::PolygonGroup;

// The engine's diagnostics would dominate the run time on a terminal.
void dropDebugLines(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

double netArea(const QList<Group> &groups)
{
    double area = 0.0;
    for (const Group &g : groups) {
        area += NestGeometry::polygonArea(g.contour);
        for (const QPolygonF &hole : g.holes)
            area -= NestGeometry::polygonArea(hole);
    }
    return area;
}

// An engine whose input loops are the groups, on the 3000 x 1500 sheet at spacing 3.
std::unique_ptr<PolygonNesting> engineFor(const QList<Group> &groups)
{
    const MixedParts::EngineInput input(groups);
    return std::make_unique<PolygonNesting>(MixedParts::rectangle(0, 0, 3000, 1500), input.loops,
                                            input.names, input.ids, 30, 60, 0.15, 3.0);
}

// Argument 0: placement mode (1 raster placer, 0 no-fit polygons); argument 1: copies per shape.
void BM_runGAMixed200(benchmark::State &state)
{
    const QtMessageHandler previous = qInstallMessageHandler(dropDebugLines);
    const QList<Group> groups = MixedParts::parts(200, int(state.range(1)));
    int placed = 0;
    double fitness = 0.0, area = 0.0;
    for (auto _ : state) {
        auto engine = engineFor(groups);
        engine->placementMode = int(state.range(0));
        engine->nfpCandidateLimit = 128;
        QList<QPolygonF> solution;
        QList<QString> names;
        QList<double> fitnessProgress;
        QList<int> placements;
        engine->runGA(solution, names, fitnessProgress, placements);
        placed = placements.value(0);
        fitness = fitnessProgress.value(0);
        area = netArea(engine->placedGroups);
    }
    state.counters["placed"] = placed;
    state.counters["fitness"] = fitness;
    state.counters["utilisation_pct"] = 100.0 * area / (3000.0 * 1500.0);
    qInstallMessageHandler(previous);
}
BENCHMARK(BM_runGAMixed200)->ArgNames({"mode", "copies"})->Args({1, 5})->Args({0, 5})->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// The frames and flanges of the job are placed first; the pass then seats the other parts in
// their holes and places the rest around them.
void BM_fillFreeSpaceSemiMixed200(benchmark::State &state)
{
    const QtMessageHandler previous = qInstallMessageHandler(dropDebugLines);
    const QList<Group> groups = MixedParts::parts(200, int(state.range(0)));
    QList<Group> hosts, fillers;
    for (const Group &g : groups)
        (g.holes.isEmpty() ? fillers : hosts).append(g);
    auto hostEngine = engineFor(hosts);
    hostEngine->placementMode = 1;
    QList<QPolygonF> solution;
    QList<QString> names;
    QList<double> fitnessProgress;
    QList<int> placements;
    hostEngine->runGA(solution, names, fitnessProgress, placements);
    const QList<Group> placedHosts = hostEngine->placedGroups;

    qsizetype placed = 0, inHoles = 0;
    double area = 0.0;
    for (auto _ : state) {
        auto engine = engineFor(fillers);
        const QList<Group> result = engine->fillFreeSpaceSemi(placedHosts);
        placed = result.size();
        area = netArea(placedHosts) + netArea(result);
        inHoles = 0;
        for (const Group &g : result) {
            for (const Group &host : placedHosts) {
                if (host.contour.boundingRect().contains(g.contour.boundingRect())) {
                    ++inHoles;
                    break;
                }
            }
        }
    }
    state.counters["hosts"] = double(placedHosts.size());
    state.counters["fillers"] = double(fillers.size());
    state.counters["placed"] = double(placed);
    state.counters["in_holes"] = double(inHoles);
    state.counters["utilisation_pct"] = 100.0 * area / (3000.0 * 1500.0);
    qInstallMessageHandler(previous);
}
BENCHMARK(BM_fillFreeSpaceSemiMixed200)->ArgName("copies")->Arg(5)->Arg(1)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
