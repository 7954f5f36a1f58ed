// The sheet reduction alone on the layouts a nest run of mixed laser parts (about 50, 200 and
// 1000 copies, ten per shape, 3000 x 1500 sheets) has when its consolidation begins: wall time
// of the reduction, sheets before and after, and the pass's own counters.
#include "mixedParts.h"
#include "nestingPasses.h"
#include "nestingRun.h"
#include "runStages.h"
#include "nestingWorker.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace {

// Last consolidation profile line seen by the message handler; a later match overwrites it, and
// the benchmark reads its counters from it after the timed loop.
QString g_profile;

void keepProfileLine(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // A matching info line is stored and not printed; other debug and info text is dropped, while
    // warnings and worse still reach stderr.
    if (type == QtInfoMsg && text.startsWith(QStringLiteral("NEST_PROFILE phase=consolidation")))
        g_profile = text;
    else if (type != QtDebugMsg && type != QtInfoMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
}

void BM_reduceSheetsMixed(benchmark::State &state)
{
    const QtMessageHandler previous = qInstallMessageHandler(keepProfileLine);
    const QList<PolygonNesting::PolygonGroup> groups = MixedParts::parts(int(state.range(0)), 10);
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    // The three lists run in parallel, one entry per loop: a part with two holes adds three
    // entries that share its name and id, contour first.
    for (const PolygonNesting::PolygonGroup &g : groups) {
        polygons.append(g.contour);
        names.append(g.name);
        ids.append(g.id);
        for (const QPolygonF &hole : g.holes) {
            polygons.append(hole);
            names.append(g.name);
            ids.append(g.id);
        }
    }
    NestingWorker worker(polygons, names, ids, {{QStringLiteral("Steel"), 3000, 1500, 1, true}},
                         5.0);
    NestRun run;
    // Runs ahead of the timed loop, so the placement is not part of the measured time.
    runNestStages(worker, run, stagesBeforeConsolidation());

    int before = 0;
    int after = 0;
    for (auto _ : state) {
        // Reduction changes the list it is given, so it works on a copy and run.results stays the
        // starting layout.
        QList<SheetNestResult> sheets = run.results;
        before = int(sheets.size());
        reduceSheets(worker, sheets);
        after = int(sheets.size());
    }
    // The three fields must stand side by side in this order: "fillCalls=12 repackCalls=3
    // feasibilitySkips=7" gives 12, 3 and 7. Without a match the counters report -1, which no real
    // count can be.
    static const QRegularExpression counters(
        QStringLiteral("fillCalls=(\\d+) repackCalls=(\\d+) feasibilitySkips=(\\d+)"));
    const QRegularExpressionMatch m = counters.match(g_profile);
    state.counters["copies"] = double(groups.size());
    state.counters["sheets_before"] = before;
    state.counters["sheets_after"] = after;
    state.counters["fillCalls"] = m.hasMatch() ? m.captured(1).toDouble() : -1;
    state.counters["repackCalls"] = m.hasMatch() ? m.captured(2).toDouble() : -1;
    state.counters["feasibilitySkips"] = m.hasMatch() ? m.captured(3).toDouble() : -1;
    qInstallMessageHandler(previous);
}
BENCHMARK(BM_reduceSheetsMixed)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
