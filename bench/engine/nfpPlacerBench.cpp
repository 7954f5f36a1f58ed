// Time and sheet utilisation of the no-fit-polygon placer on the shared 200-part mixed job.
#include "mixedParts.h"
#include "polygonNesting.h"
#include "polygonNestingGeometry.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

namespace {

// The placer's diagnostics would dominate the run time on a terminal.
void dropDebugLines(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}


void BM_nfpPlacementMixed200(benchmark::State &state)
{
    const QtMessageHandler previous = qInstallMessageHandler(dropDebugLines);
    const QList<PolygonNesting::PolygonGroup> groups = MixedParts::parts(200, int(state.range(0)));
    const QList<int> order = MixedParts::largestBoxFirst(groups);
    const QPolygonF sheet = MixedParts::rectangle(0, 0, 3000, 1500);
    qsizetype placedCount = 0;
    double placedArea = 0.0;
    for (auto _ : state) {
        PolygonNesting engine(sheet, {}, {}, {}, 30, 60, 0.15, 3.0);
        engine.nfpCandidateLimit = 128;
        const QList<PolygonNesting::PolygonGroup> placed = engine.nfpPlacement(groups, order, nullptr);
        placedCount = placed.size();
        placedArea = 0.0;
        for (const auto &g : placed)
            placedArea += MixedParts::netArea(g);
    }
    state.counters["placed"] = double(placedCount);
    state.counters["utilisation_pct"] = 100.0 * placedArea / (3000.0 * 1500.0);
    qInstallMessageHandler(previous);
}
// Argument: copies per shape. 5 is an ordinary job with order quantities; 1 makes every part
// unique, the worst case for the per-run NFP memo and the shape memory.
BENCHMARK(BM_nfpPlacementMixed200)->ArgName("copies")->Arg(5)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
