// The refinement search over a finished multi-sheet layout: input checks, the starting score,
// and the schedule of sweeps and passes that decides which trial runs next.
#include "nestingRefinementKernel.h"

#include <algorithm>

namespace NestingRefinement {

namespace {

// Parts a window of the schedule moves on by, per pass index and per sweep; also the share of a
// sheet's parts that one sweep covers.
constexpr int kWindowStep = 8;
constexpr int kPasses = 6;

QList<int> firstOf(const QList<int> &list, qsizetype m)
{
    return list.mid(0, std::clamp<qsizetype>(m, 0, list.size()));
}

// Where the schedule stands for one source sheet.
struct PassInput {
    int sweep = 0;
    int pass = 0;
    int source = 0;
    int window = -1;
    QList<int> picked;  // order 1 of the source, from the window
};

bool sourceHoleFill(RefineRun &run, const PassInput &in)
{
    const Sheet &sheet = (*run.sheets)[in.source];
    const int limit = std::min(in.sweep % 2 + 1, run.options.maxGroupSize);
    const QList<int> fill = pickHoleFillParts(sheet, in.picked, limit, run.spacing, run.stop);
    if (fill.isEmpty() || stopRequested(run.stop))
        return false;
    return tryGroupMove(run, in.source, in.source, fill, {}, 0, true);
}

bool sourceRepack(RefineRun &run, const PassInput &in)
{
    const int order = in.sweep % 3;
    const QList<int> parts = pickSheetParts((*run.sheets)[in.source], order, run.stop, in.window);
    return tryGroupMove(run, in.source, in.source, firstOf(parts, run.options.maxGroupSize), {}, order, false);
}

// Passes 1, 2, 4 and 5: a group of the source offered to a ranked sheet of its stock, with
// parts of that sheet lifted to make room (none in pass 2).
bool crossSheetMove(RefineRun &run, const PassInput &in)
{
    const QList<int> ranked = rankTargetSheets(*run.sheets, in.source, in.picked, run.spacing, run.stop);
    if (ranked.isEmpty() || stopRequested(run.stop))
        return false;
    const int maxGroup = run.options.maxGroupSize;
    const int step = liftedGroupStep(maxGroup);
    const qsizetype n = ranked.size();
    int target = 0;
    QList<int> fromSource;
    QList<int> fromTarget;
    int order = 1;
    const auto targetParts = [&](int pickOrder, qsizetype count) {
        return firstOf(pickSheetParts((*run.sheets)[target], pickOrder, run.stop, in.window), count);
    };
    switch (in.pass) {
    case 1:
        target = ranked[in.sweep % n];
        fromSource = firstOf(in.picked, step);
        if (maxGroup > fromSource.size())
            fromTarget = targetParts(0, 1);
        break;
    case 2:
        target = ranked[in.sweep % n];
        fromSource = firstOf(in.picked, maxGroup);
        order = 2;
        break;
    case 4:
        target = ranked[(in.sweep + 1) % n];
        fromSource = firstOf(in.picked, step);
        fromTarget = targetParts(0, maxGroup - fromSource.size());
        break;
    default:
        target = ranked[(in.sweep + 2) % n];
        fromSource = firstOf(in.picked, step);
        fromTarget = targetParts(1, maxGroup - fromSource.size());
        order = 2;
        break;
    }
    return tryGroupMove(run, in.source, target, fromSource, fromTarget, order, false);
}

bool runPassTrial(RefineRun &run, const PassInput &in)
{
    switch (in.pass) {
    case 0: return sourceHoleFill(run, in);
    case 3: return sourceRepack(run, in);
    default: return crossSheetMove(run, in);
    }
}

// One pass over the source sheets, last first; true when a trial was adopted.
bool runPass(RefineRun &run, int sweep, int pass)
{
    for (int s = int(run.sheets->size()) - 1; s >= 0; --s) {
        if (stopRequested(run.stop) || run.stats.trials >= run.options.maxTrials)
            return false;
        const Sheet &sheet = (*run.sheets)[s];
        const int count = int(sheet.parts.size());
        if (count == 0)
            continue;
        PassInput in{sweep, pass, s, -1, {}};
        if (sweep != 0 || pass > 2)
            in.window = ((std::max(pass - 2, 0) + sweep) * kWindowStep) % count;
        in.picked = pickSheetParts(sheet, 1, run.stop, in.window);
        if (stopRequested(run.stop))
            return false;
        run.sweep = sweep;
        run.pass = pass;
        run.windowStart = in.window;
        if (runPassTrial(run, in))
            return true;
    }
    return false;
}

// Every adopted trial starts the schedule again from its first sweep; every adoption is a strict
// gain, so the restarts end.
void runSchedule(RefineRun &run)
{
    const int sweeps = scheduleSweeps(*run.sheets);
    int sweep = 0;
    while (sweep < sweeps && run.stats.trials < run.options.maxTrials && !stopRequested(run.stop)) {
        bool adopted = false;
        for (int pass = 0; pass < kPasses && !adopted; ++pass)
            adopted = runPass(run, sweep, pass);
        sweep = adopted ? 0 : sweep + 1;
    }
}

// Input checks, the check of the input itself and its score; false ends the call.
bool startRun(RefineRun &run)
{
    if (!std::isfinite(run.spacing) || run.spacing < 0.0) {
        run.stats.baselineValid = false;
        return false;
    }
    const QList<Sheet> &input = *run.sheets;
    switch (buildBaseline(input, run.baselineSheets, run.baselineParts, run.stop)) {
    case BaselineBuild::Built: break;
    case BaselineBuild::Stopped: return false;
    case BaselineBuild::Invalid: run.stats.baselineValid = false; return false;
    }
    const auto stoppedOrInvalid = [&run] {
        if (!run.stats.cancelled && !run.stats.timedOut)
            run.stats.baselineValid = false;
        return false;
    };
    if (!validateAgainstBaseline(input, run.spacing, run.baselineSheets, run.baselineParts, run.stop))
        return stoppedOrInvalid();
    run.stats.validated = true;
    if (!computeRefineScore(input, run.best, run.stop) || !nestedHoleArea(input, run.best, run.spacing, run.stop))
        return stoppedOrInvalid();
    return true;
}

} // namespace

Options effectiveOptions(Options options)
{
    options.timeBudgetMs = std::max(options.timeBudgetMs, 0);
    options.maxTrials = std::max(options.maxTrials, 0);
    options.maxGroupSize = std::clamp(options.maxGroupSize, 1, 8);
    options.beamWidth = std::clamp(options.beamWidth, 1, 8);
    return options;
}

int liftedGroupStep(int maxGroupSize)
{
    return maxGroupSize >= 4 ? maxGroupSize / 2 : 1;
}

int scheduleSweeps(const QList<Sheet> &sheets)
{
    qsizetype most = 0;
    for (const Sheet &sheet : sheets)
        most = std::max(most, (sheet.parts.size() + kWindowStep - 1) / kWindowStep);
    return int(std::max<qsizetype>(1, most));
}

StopPredicate refineStopTest(RefineRun &run, const std::atomic<bool> *cancel)
{
    return [&run, cancel] {
        if (cancel && cancel->load(std::memory_order_relaxed))
            run.stats.cancelled = true;
        if (run.timer.elapsed() >= run.options.timeBudgetMs)
            run.stats.timedOut = true;
        return run.stats.cancelled || run.stats.timedOut;
    };
}

Stats refine(QList<Sheet> &sheets, double spacing, Options options, const std::atomic<bool> *cancel,
             RefineProgress progress, RefineTrace *trace)
{
    RefineRun run;
    run.sheets = &sheets;
    run.timer.start();
    run.options = effectiveOptions(options);
    run.spacing = spacing;
    run.progress = std::move(progress);
    run.trace = trace;
    run.stop = refineStopTest(run, cancel);
    if (stopRequested(run.stop) || !startRun(run))
        return run.stats;
    runSchedule(run);
    stopRequested(run.stop);
    return run.stats;
}

Stats refine(QList<Sheet> &sheets, double spacing, Options options, const std::atomic<bool> *cancel,
             RefineProgress progress)
{
    return refine(sheets, spacing, options, cancel, std::move(progress), nullptr);
}

} // namespace NestingRefinement
