// Whole nest runs of the worker on mixed laser parts (about 50, 200 and 1000 copies, ten copies
// per shape) on 3000 x 1500 sheets: wall time, sheets used and utilisation against the area
// lower bound (total part area over one sheet's area).
#include "mixedParts.h"
#include "nestingWorker.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Measures a full nest run on the calling thread and sets the result against an area bound. The
// parts are flattened into parallel loop, name and id lists outside the timed loop; each iteration
// then builds a worker, runs it and takes the figures from its finished signal. This message
// handler is installed for the benchmark's duration, so that only warnings and worse reach stderr.
void dropDebugLines(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
}

void BM_nestRunMixed(benchmark::State &state)
{
    const QtMessageHandler previous = qInstallMessageHandler(dropDebugLines);
    // Ten copies per shape means 50 copies are five shapes, kinds 0 to 4, so the smallest run has
    // no flanges; 200 copies are twenty shapes and cover all six kinds.
    const QList<PolygonNesting::PolygonGroup> groups = MixedParts::parts(int(state.range(0)), 10);
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    double partArea = 0.0;
    for (const PolygonNesting::PolygonGroup &g : groups) {
        polygons.append(g.contour);
        names.append(g.name);
        ids.append(g.id);
        for (const QPolygonF &hole : g.holes) {
            polygons.append(hole);
            names.append(g.name);
            ids.append(g.id);
        }
        partArea += MixedParts::netArea(g);
    }
    const double sheetArea = 3000.0 * 1500.0;
    int sheets = 0;
    int placed = 0;
    double placedArea = 0.0;
    for (auto _ : state) {
        NestingWorker worker(polygons, names, ids, {{QStringLiteral("Steel"), 3000, 1500, 1, true}},
                             5.0);
        // The worker belongs to this thread, so a signal emitted here calls the lambda directly,
        // without an event loop, and the captured locals are filled before they are read below.
        QObject::connect(&worker, &NestingWorker::finished, &worker,
                         [&](const QList<SheetNestResult> &result, int, int totalPlaced) {
                             sheets = int(result.size());
                             placed = totalPlaced;
                             placedArea = 0.0;
                             for (const SheetNestResult &sheet : result) {
                                 for (const PlacedGroup &g : sheet.groups) {
                                     placedArea += polygonArea(g.contour);
                                     for (const QPolygonF &hole : g.holes)
                                         placedArea -= polygonArea(hole);
                                 }
                             }
                         });
        worker.run();
    }
    state.counters["copies"] = double(groups.size());
    state.counters["placed"] = placed;
    state.counters["sheets"] = sheets;
    // Part area of 5.4 million mm² over 4.5 million gives 1.2, so at least 2 sheets and a
    // bound_pct of 120.
    state.counters["lower_bound_sheets"] = std::ceil(partArea / sheetArea);
    state.counters["utilisation_pct"] = sheets > 0 ? 100.0 * placedArea / (sheets * sheetArea) : 0.0;
    state.counters["bound_pct"] = 100.0 * partArea / sheetArea;
    qInstallMessageHandler(previous);
}
BENCHMARK(BM_nestRunMixed)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
