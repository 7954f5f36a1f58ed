// The largest-first re-pack alone, with the real engine on its pool: on the layouts a nest run
// of mixed laser parts (about 50, 200 and 1000 copies, ten per shape, 3000 x 1500 sheets) has
// when its consolidation begins, and on a stamped layout of ten identical sheets. Reports wall
// time and the summary line's counters.
#include "mixedParts.h"
#include "nestingRun.h"
#include "runStages.h"
#include "nestingWorker.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Times one pass, packSheetsLargestFirst, on layouts prepared outside the timed loop by running
// the earlier nest stages. The pass's own counts are read from its log: the message handler stores
// the summary line in this global, because a plain function pointer can't capture state, and the
// report parses it after the loop. The handler therefore has to be installed before the pass runs,
// and the report made before another summary line replaces the text.
QString g_summary;

void keepSummary(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (text.startsWith(QStringLiteral("LARGEST_FIRST_SUMMARY")))
        g_summary = text;
    else if (type != QtDebugMsg && type != QtInfoMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
}

// Each contour goes in ahead of its holes, and all loops of a part share its id and name, which
// keeps the three lists in step. The caller owns the returned worker; both benchmarks put it
// straight into a unique_ptr.
NestingWorker *workerFor(int copies)
{
    const QList<PolygonNesting::PolygonGroup> groups = MixedParts::parts(copies, 10);
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    for (const PolygonNesting::PolygonGroup &g : groups) {
        for (const QPolygonF &loop : QList<QPolygonF>{g.contour} + g.holes) {
            polygons.append(loop);
            names.append(g.name);
            ids.append(g.id);
        }
    }
    return new NestingWorker(polygons, names, ids, {{QStringLiteral("Steel"), 3000, 1500, 1, true}},
                             5.0);
}

// The first sheet of the layout ten times over, each copy under ids of its own.
QList<SheetNestResult> stamped(const SheetNestResult &sheet, int times)
{
    QList<SheetNestResult> sheets;
    for (int k = 0; k < times; ++k) {
        SheetNestResult copy = sheet;
        // The part ids stay below 200 here, so steps of 100000 can't overlap: id 7 becomes 100007
        // in the first copy and 1000007 in the tenth.
        const int offset = 100000 * (k + 1);
        for (int &id : copy.sourceIds)
            id += offset;
        // The groups take the same offset as sourceIds, so that both records of a sheet still name
        // the same parts.
        for (PlacedGroup &g : copy.groups)
            g.sourceItemId += offset;
        sheets.append(copy);
    }
    return sheets;
}

void report(benchmark::State &state, const QList<SheetNestResult> &sheets)
{
    // The pattern needs these fields adjacent and in this order, so a change to the summary line's
    // wording has to be made here too. Only the length change may be negative.
    static const QRegularExpression counters(
        QStringLiteral("packed=(\\d+) committed=(\\d+) shorter=(\\d+) longer=(\\d+) "
                       "lengthChangeMm=(-?[\\d.]+)"));
    const QRegularExpressionMatch m = counters.match(g_summary);
    int parts = 0;
    for (const SheetNestResult &s : sheets)
        parts += int(s.groups.size());
    state.counters["sheets"] = double(sheets.size());
    state.counters["parts"] = parts;
    // Zero is a real count, so -1 marks a run whose summary line was not matched.
    state.counters["packed"] = m.hasMatch() ? m.captured(1).toDouble() : -1;
    state.counters["committed"] = m.hasMatch() ? m.captured(2).toDouble() : -1;
    state.counters["shorter"] = m.hasMatch() ? m.captured(3).toDouble() : -1;
    state.counters["longer"] = m.hasMatch() ? m.captured(4).toDouble() : -1;
    state.counters["lengthChangeMm"] = m.hasMatch() ? m.captured(5).toDouble() : 0;
}

void BM_largestFirstMixed(benchmark::State &state)
{
    const QtMessageHandler previous = qInstallMessageHandler(keepSummary);
    std::unique_ptr<NestingWorker> worker(workerFor(int(state.range(0))));
    NestRun run;
    runNestStages(*worker, run, stagesBeforeConsolidation());
    QList<SheetNestResult> sheets;
    for (auto _ : state) {
        // Every iteration starts again from the layout the stages left, since the pass changes the
        // list it is given.
        sheets = run.results;
        worker->packSheetsLargestFirst(sheets);
    }
    report(state, sheets);
    qInstallMessageHandler(previous);
}
BENCHMARK(BM_largestFirstMixed)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_largestFirstStampedTen(benchmark::State &state)
{
    const QtMessageHandler previous = qInstallMessageHandler(keepSummary);
    std::unique_ptr<NestingWorker> worker(workerFor(200));
    NestRun run;
    runNestStages(*worker, run, stagesBeforeConsolidation());
    // value(0) yields an empty sheet if the stages left no result, where indexing would be out of
    // range.
    const QList<SheetNestResult> layout = stamped(run.results.value(0), 10);
    QList<SheetNestResult> sheets;
    for (auto _ : state) {
        sheets = layout;
        worker->packSheetsLargestFirst(sheets);
    }
    report(state, sheets);
    qInstallMessageHandler(previous);
}
BENCHMARK(BM_largestFirstStampedTen)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
