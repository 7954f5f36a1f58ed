// The stages between the placement loop and the post-optimisation of a nest run: the first
// preliminary result, the end of placement, the initial compaction, the second preliminary
// result with the known-good copy, and the consolidation (sheet reduction, kept only when it is
// better).
#include "nestingCompaction.h"
#include "nestingIdentity.h"
#include "nestingPasses.h"
#include "nestingPlacement.h"
#include "nestingSheetMoves.h"
#include "nestingStages.h"
#include "nestingWorker.h"

#include <QDebug>
#include <QElapsedTimer>

namespace {

constexpr qint64 kInitialCompactionBudgetMs = 30000;

} // namespace

int countPlacedCopies(const QList<SheetNestResult> &sheets)
{
    QSet<int> seen;
    int placed = 0;
    for (const SheetNestResult &sheet : sheets) {
        for (int id : sheet.sourceIds) {
            if (seen.contains(id))
                continue;
            seen.insert(id);
            placed += id >= kDoubleCopyIdBase ? 2 : 1;
        }
    }
    return placed;
}

void reportFirstPreliminary(NestingWorker &worker, NestRun &run)
{
    const int placed = countDistinctIds(run.results);
    const int sheets = int(run.results.size());
    emit worker.preliminaryResult(stripWorkerLists(run.results), run.tables.copyCount, placed);
    const QString label = run.orders.isEmpty() ? QString() : run.orders.first().label;
    qDebug() << "Multi-order pass" << 0 << qPrintable(label) << "placed" << placed << "sheets"
             << sheets << "elapsed(ms)" << run.orderTimer.elapsed() << "-> best sheets" << sheets
             << "placed" << placed;
}

void endPlacement(NestingWorker &, NestRun &run)
{
    run.placementMs = run.placementTimer.elapsed();
    run.totalPlaced = countPlacedCopies(run.results);
}

bool compactSheets(NestingWorker &worker, QList<SheetNestResult> &sheets, qint64 budgetMs,
                   qint64 *elapsedMs)
{
    QElapsedTimer timer;
    timer.start();
    for (SheetNestResult &sheet : sheets) {
        if (worker.isStopRequested())
            return false;
        if (timer.elapsed() > budgetMs)
            break;
        compactSheetLayout(sheet, worker.spacing);
    }
    if (elapsedMs)
        *elapsedMs = timer.elapsed();
    return true;
}

void compactInitially(NestingWorker &worker, NestRun &run)
{
    compactSheets(worker, run.results, kInitialCompactionBudgetMs, &run.initialCompactMs);
}

void reportSecondPreliminary(NestingWorker &worker, NestRun &run)
{
    // Every later stage may fall back to this layout, so it is proven (and mended) first; the
    // preliminary result then shows the layout the run keeps.
    bool checked = false;
    withRunEngine(worker, run, [&](SheetEngine &engine) {
        checked = checkKnownGoodLayout(run, worker.spacing, &worker, &engine);
    });
    if (!checked)
        return; // stopped; the stage table ends the run
    emit worker.preliminaryResult(stripWorkerLists(run.results), run.tables.copyCount,
                                  run.totalPlaced);
    run.postTimer.start();
    run.knownGood = run.results;
    run.haveKnownGood = true;
}

void beginConsolidation(NestingWorker &worker, NestRun &run)
{
    run.statsBefore = computeSheetSetStats(run.knownGood);
    run.baselineIds = checkResultIdentity(run.knownGood);
    // The reduction works on a copy; what a stop leaves of it is never used, since the stage
    // table then ends the run.
    QList<SheetNestResult> reduced = run.results;
    reduceSheets(worker, reduced, run.engine, run.engineThreads);
    if (worker.isStopRequested())
        return;
    settleConsolidation(run, std::move(reduced));
}

bool settleConsolidation(NestRun &run, QList<SheetNestResult> reduced)
{
    bool parallel = true;
    bool owners = true;
    const QSet<int> ids = checkResultIdentity(reduced, &parallel, &owners);
    const SheetSetStats after = computeSheetSetStats(reduced);
    const SheetSetStats &before = run.statsBefore;
    const bool conserved = parallel && owners && ids == run.baselineIds;
    const qsizetype sheetsBefore = run.knownGood.size();
    const qsizetype sheetsAfter = reduced.size();
    const bool kept = conserved
        && (sheetsAfter < sheetsBefore
            || (sheetsAfter == sheetsBefore && isBetterSheetSet(after, before)));
    if (kept) {
        qDebug() << "Consolidation kept —" << sheetsBefore << "->" << sheetsAfter
                 << "sheets, leading" << before.leadingFill << "->" << after.leadingFill
                 << "tail" << before.tailFill << "->" << after.tailFill;
        run.results = std::move(reduced);
    } else {
        qDebug() << "Consolidation discarded — conserved" << conserved << "leading"
                 << before.leadingFill << "->" << after.leadingFill << "tail" << before.tailFill
                 << "->" << after.tailFill << "extent" << before.tailExtent << "->"
                 << after.tailExtent;
        run.results = run.knownGood;
    }
    return kept;
}
