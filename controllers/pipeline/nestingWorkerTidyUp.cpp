// The sheet tidy-up stage: four re-nests per weak sheet on a local pool, the shortest sound one
// kept when it shortens the sheet's nest.
#include "nestingTidyUp.h"

#include "nestingIdentity.h"
#include "nestingPlacement.h"
#include "nestingRefinement.h"
#include "nestingSheetMoves.h"
#include "nestingStages.h"
#include "nestingWorker.h"

#include "plainThreads.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// Re-nests the weakly filled sheets of a finished run and swaps in a shorter nest where a trial
// finds one. The stage borrows the run's engine, wraps it in a trial function and hands that to
// the sheet loop, which runs four numbered trials per weak sheet. A successful trial is first
// checked against the sheet's own copies, size and spacing, and then competes on extent. The
// worker's stop flag is read between steps and is also passed to the trials, so a stop leaves the
// remaining sheets as they were.
constexpr int kTrials = 4;
constexpr int kMaxThreads = 4;
constexpr double kWeakFill = 0.65;

bool wantsTidyUp(const SheetNestResult &sheet)
{
    const double area = sheet.width * sheet.height;
    // Written as a negation, the area test also turns away NaN. A 1000 by 500 sheet with 300000 of
    // net part area is 0.6 full and is tried again; at 325000 it is exactly 0.65 and is left
    // alone.
    if (sheet.sourceIds.isEmpty() || !(area > 0.0))
        return false;
    return sheet.groups.isEmpty() || groupsNetArea(sheet.groups) / area < kWeakFill;
}

// The trial's groups are exactly the sheet's copies, once each, every one its part, and lie on
// the sheet with the spacing kept.
bool soundResult(const TidyTrialResult &result, const TidyTrialInput &input, double width,
                 double height)
{
    QSet<int> seen;
    for (const PlacedGroup &g : result.groups) {
        if (g.sourceItemId < 0 || seen.contains(g.sourceItemId))
            return false;
        seen.insert(g.sourceItemId);
    }
    // Comparing whole sets catches a lost copy as well as a foreign one: for ids 3 and 5, a trial
    // holding just 3 fails here, while 3 twice has already failed in the loop.
    if (seen != QSet<int>(input.ids.cbegin(), input.ids.cend()))
        return false;
    const QList<PolygonNesting::PolygonGroup> groups = obstaclesOf(result.groups, true);
    // A group that offeredCopies leaves out makes the counts differ, so one mismatched part
    // rejects the whole trial.
    if (offeredCopies(groups, {input.polygons, input.names, input.ids}).size() != groups.size())
        return false;
    const std::atomic<bool> *cancel = input.cancel;
    return NestingRefinement::validatePlacementList(
        groups, QSizeF(width, height), input.spacing,
        [cancel] { return cancel && cancel->load(std::memory_order_acquire); });
}

} // namespace

void tidyUpSheets(NestingWorker &worker, QList<SheetNestResult> &sheets,
                  const TidyTrialFunction &trial, int maxThreads)
{
    if (sheets.isEmpty() || worker.isStopRequested())
        return;
    const int threads = std::clamp(maxThreads, 1, kMaxThreads);
    for (SheetNestResult &sheet : sheets) {
        if (worker.isStopRequested())
            break;
        if (!wantsTidyUp(sheet))
            continue;
        const double width = sheet.width;
        const double height = sheet.height;
        std::vector<TidyTrialInput> inputs;
        for (int t = 0; t < kTrials; ++t)
            inputs.push_back({insetSheetRectangle(width, height, worker.spacing),
                              sheet.sourcePolygons, sheet.sourceNames, sheet.sourceIds,
                              worker.spacing, &worker.stopRequested, t});
        std::vector<TidyTrialResult> results(kTrials);
        runOnPlainThreads(kTrials, threads, [&](qsizetype t) {
            const TidyTrialInput &input = inputs[size_t(t)];
            TidyTrialResult result = trial(input);
            if (result.ok && !soundResult(result, input, width, height))
                result = TidyTrialResult{};
            // Each trial writes its own preallocated slot, so the threads need no lock here.
            results[size_t(t)] = std::move(result);
        });
        double best = 1e18;
        bool taken = false;
        QList<PlacedGroup> bestGroups;
        for (TidyTrialResult &result : results) {
            // The strict comparison keeps the lowest-numbered trial among equal extents and also
            // skips a NaN extent.
            if (worker.isStopRequested() || !result.ok || !(result.extent < best))
                continue;
            best = result.extent;
            bestGroups = std::move(result.groups);
            taken = true;
        }
        const double current = groupsRightExtent(sheet.groups);
        // A tie keeps the original nest, so parts move only for a real gain.
        if (taken && current > best) {
            sheet.groups = bestGroups;
            rebuildFlatLists(sheet);
            qDebug() << "Sheet tidy-up: re-packed" << sheet.name << "nest length" << best << "(was"
                     << current << ")";
        } else {
            qDebug() << "Sheet tidy-up: kept original" << sheet.name << "extent" << current
                     << "<= re-pack" << (taken ? best : -1.0);
        }
    }
}

bool tidyUpAllowed(const NestingWorker &worker, const NestRun &run)
{
    return sheetOptimisationEnabled() && !run.results.isEmpty() && !worker.isStopRequested();
}

void tidyUpStage(NestingWorker &worker, NestRun &run)
{
    // A run that already holds an engine gets one thread, so its trials take turns; otherwise up
    // to four trials share the engine passed in.
    withRunEngine(worker, run, [&](SheetEngine &engine) {
        tidyUpSheets(
            worker, run.results,
            [&engine](const TidyTrialInput &input) { return runTidyTrial(input, engine); },
            run.engine ? 1 : kMaxThreads);
    });
}
