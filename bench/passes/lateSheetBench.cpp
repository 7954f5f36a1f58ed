// The late-sheet search alone, with the real engine, on the layouts a nest run of mixed laser
// parts (about 200 and 1000 copies, ten per shape, 3000 x 1500 sheets) has when the search's
// stage is reached: wall time, engine runs (all, and those after the anchored repartition),
// accepted changes (the repartition's and the moves'), and sheets, utilisation and tail fill
// before and after.
#include "mixedParts.h"
#include "nestingLateSheet.h"
#include "nestingPasses.h"
#include "nestingPlacement.h"
#include "nestingRun.h"
#include "nestingWorker.h"
#include "runStages.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {

// Runs the late-sheet search by itself on a layout prepared by the earlier nest stages, then
// compares the layout before and after. Two observers collect what the search does: a message
// handler turns its log lines into this trace, and an engine wrapper counts the runs it asks for.
// They are linked, as the wrapper reads the trace to tell whether the repartition is over. Both
// are reset in each iteration, before the search starts.
struct Trace {
    bool repartitionDone = false;
    bool repartitionKept = false;
    int stageMoves = 0;
    QString stopping;
    QString finish;
};
// Global because the message handler is a plain function and CountingEngine reads the same state.
Trace g_trace;

// Lines are recognised by their opening words, so rewording them in the search would leave the
// counters at their defaults without any error. The prefixes exclude one another, so the order of
// the tests doesn't matter.
void keepSearchLines(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (text.startsWith(QStringLiteral("Late-sheet anchored repartition"))) {
        g_trace.repartitionDone = true;
        g_trace.repartitionKept = text.contains(QStringLiteral(" kept:"));
    } else if (text.startsWith(QStringLiteral("Late-sheet LNS: stopping"))) {
        g_trace.stopping = text;
    } else if (text.startsWith(QStringLiteral("Late-sheet LNS: \""))) {
        // The quote after the colon is what tells a move's line from the stopping line.
        ++g_trace.stageMoves;
    } else if (text.startsWith(QStringLiteral("Late-sheet LNS finished:"))) {
        g_trace.finish = text;
    }
    if (type != QtDebugMsg && type != QtInfoMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
}

// The worker's engine, counting its runs and those made once the repartition has finished.
class CountingEngine final : public SheetEngine
{
public:
    explicit CountingEngine(NestingWorker &worker) : m_inner(worker) {}
    int calls = 0;
    int callsAfterRepartition = 0;

    EngineCall run(const EngineRequest &request) override
    {
        ++calls;
        // The handler runs as the line is logged, so the flag is already set for the next call.
        // With 12 runs, 5 of them before the repartition's line, calls is 12 and
        // callsAfterRepartition 7.
        if (g_trace.repartitionDone)
            ++callsAfterRepartition;
        return m_inner.run(request);
    }
    // Passed on uncounted, as is fillAround: engine_calls covers only what the search requests
    // through run().
    EngineCall place(const QPolygonF &container, const UnitLists &pool,
                     const AttemptSettings &settings,
                     const std::function<void(int, int, int)> &progress) override
    {
        return m_inner.place(container, pool, settings, progress);
    }
    EngineCall fillAround(const QPolygonF &container, const UnitLists &pool,
                          const QList<PolygonNesting::PolygonGroup> &obstacles) override
    {
        return m_inner.fillAround(container, pool, obstacles);
    }

private:
    WorkerSheetEngine m_inner;
};

std::unique_ptr<NestingWorker> workerFor(int copies)
{
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    for (const PolygonNesting::PolygonGroup &g : MixedParts::parts(copies, 10)) {
        for (const QPolygonF &loop : QList<QPolygonF>{g.contour} + g.holes) {
            polygons.append(loop);
            names.append(g.name);
            ids.append(g.id);
        }
    }
    return std::make_unique<NestingWorker>(
        polygons, names, ids, QList<RunSheet>{{QStringLiteral("Steel"), 3000, 1500, 1, true}},
        5.0);
}

struct LayoutFigures {
    int sheets = 0;
    double utilisation = 0.0; // placed net area over the sheets' area
    double tailFill = 0.0;    // the emptiest sheet's fill
};

// Utilisation is weighted by area over the whole layout, while tailFill is the lowest single
// sheet. Two equal sheets with fills of 0.8 and 0.2 give a utilisation of 0.5 and a tail fill of
// 0.2.
LayoutFigures figuresOf(const QList<SheetNestResult> &layout)
{
    LayoutFigures f;
    f.sheets = int(layout.size());
    double net = 0.0;
    double area = 0.0;
    // Starts at 1 so that the minimum below can only lower it; an empty layout reports 0 instead
    // of a full sheet.
    f.tailFill = layout.isEmpty() ? 0.0 : 1.0;
    for (const SheetNestResult &sheet : layout) {
        for (const PlacedGroup &g : sheet.groups)
            net += groupNetArea(g);
        area += sheet.width * sheet.height;
        f.tailFill = std::min(f.tailFill, sheetFillRatio(sheet));
    }
    f.utilisation = area > 0.0 ? net / area : 0.0;
    return f;
}

void BM_lateSheetSearchMixed(benchmark::State &state)
{
    const QtMessageHandler previous = qInstallMessageHandler(keepSearchLines);
    std::unique_ptr<NestingWorker> worker = workerFor(int(state.range(0)));
    NestRun run;
    // Preparation stays outside the timed loop, and run.results is left untouched afterwards as
    // the starting point for each iteration.
    runNestStages(*worker, run, stagesBefore("late-sheet search"));
    const LayoutFigures before = figuresOf(run.results);
    bool ok = false;
    const QSet<int> idsBefore = collectLayoutIds(run.results, ok);

    QList<SheetNestResult> layout;
    int calls = 0;
    int callsAfterRepartition = 0;
    for (auto _ : state) {
        // Has to come before the search: a repartitionDone left set by an earlier run would make
        // every engine call count as one after the repartition.
        g_trace = {};
        layout = run.results;
        CountingEngine engine(*worker);
        QElapsedTimer clock;
        clock.start();
        lateSheetLns(*worker, engine, [&clock] { return clock.elapsed(); }, layout);
        // Copied out because the engine, made anew so that its counts start at zero, is gone at
        // the end of the iteration.
        calls = engine.calls;
        callsAfterRepartition = engine.callsAfterRepartition;
    }
    const LayoutFigures after = figuresOf(layout);
    bool okAfter = false;
    const QSet<int> idsAfter = collectLayoutIds(layout, okAfter);

    static const QRegularExpression accepted(QStringLiteral("finished: (\\d+) accepted"));
    const QRegularExpressionMatch m = accepted.match(g_trace.finish);
    // -1 means that no finishing line was matched, as opposed to a search that accepted nothing.
    state.counters["accepted"] = m.hasMatch() ? m.captured(1).toDouble() : -1;
    state.counters["repartition_kept"] = g_trace.repartitionKept ? 1 : 0;
    state.counters["stage_moves"] = g_trace.stageMoves;
    state.counters["engine_calls"] = calls;
    state.counters["calls_after_repartition"] = callsAfterRepartition;
    state.counters["stopping_line"] = g_trace.stopping.isEmpty() ? 0 : 1;
    state.counters["sheets_before"] = before.sheets;
    state.counters["sheets_after"] = after.sheets;
    state.counters["util_before_pct"] = 100.0 * before.utilisation;
    state.counters["util_after_pct"] = 100.0 * after.utilisation;
    state.counters["tail_before_pct"] = 100.0 * before.tailFill;
    state.counters["tail_after_pct"] = 100.0 * after.tailFill;
    // Reports 1 only if both id collections succeeded and the sets are equal, so a part lost or
    // added by the search shows as 0. Moving a part to another sheet doesn't affect it.
    state.counters["identity_kept"] = ok && okAfter && idsAfter == idsBefore ? 1 : 0;
    // The handler prints no debug or info lines, so the reason for stopping is written out here.
    if (!g_trace.stopping.isEmpty())
        fprintf(stderr, "%s\n", qPrintable(g_trace.stopping));
    qInstallMessageHandler(previous);
}
BENCHMARK(BM_lateSheetSearchMixed)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
