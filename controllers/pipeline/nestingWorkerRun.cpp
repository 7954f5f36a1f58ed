// The nest run: its stages in execution order as one table, with each stage's gate, its stop
// rule and the failure boundary around it.
#include "nestingHoleAffinity.h"
#include "nestingPasses.h"
#include "nestingPlacement.h"
#include "nestingRun.h"
#include "nestingSheetMoves.h"
#include "nestingStages.h"
#include "nestingTailPack.h"
#include "nestingTidyUp.h"
#include "nestingWorker.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <exception>

namespace {

using OnStop = NestStage::OnStop;

int distinctCopyIds(const QList<int> &ids)
{
    QSet<int> copies;
    for (int id : ids) {
        if (id >= 0)
            copies.insert(id);
    }
    return int(copies.size());
}

void enterRun(NestingWorker &worker, NestRun &run)
{
    run.jobTimer.start();
    run.tables.copyCount = distinctCopyIds(worker.ids);
}

// An outline with a copy id below 0 belongs to no copy: it is refused here, so that no later
// stage meets it.
UnitLists acceptedInput(const NestingWorker &worker)
{
    UnitLists input;
    const qsizetype count = std::min({worker.polygons.size(), worker.names.size(),
                                      worker.ids.size()});
    for (qsizetype i = 0; i < count; ++i) {
        if (worker.ids[i] < 0) {
            qWarning().noquote()
                << QStringLiteral("Nest run: outline %1 \"%2\" has copy id %3 (below 0) and is "
                                  "left out")
                       .arg(QString::number(i), worker.names[i], QString::number(worker.ids[i]));
            continue;
        }
        input.polygons.append(worker.polygons[i]);
        input.names.append(worker.names[i]);
        input.ids.append(worker.ids[i]);
    }
    return input;
}

void prepareRun(NestingWorker &worker, NestRun &run)
{
    run.input = acceptedInput(worker);
    run.tables = prepareRunTables(run.input.polygons, run.input.names, run.input.ids,
                                  worker.spacing, [&worker] { return worker.isStopRequested(); });
}

// Copies that fit on no sheet would fail every sheet type's fit test and so stop the placement
// of all the others; they are left unplaced at once, and named.
void setAsideOversized(NestingWorker &worker, NestRun &run)
{
    // After a stop the tables may be incomplete; the run ends at the order set-up anyway.
    if (worker.isStopRequested())
        return;
    setAsideCopiesFittingNoSheet(run.input, run.tables, worker.sheets, worker.spacing);
}

void planMaterialStage(NestingWorker &worker, NestRun &run)
{
    run.maxSheetArea = largestSheetArea(worker.sheets);
    run.plan = planMaterial(run.tables.totalNetArea, run.maxSheetArea, run.tables.copyCount);
}

void splitStage(NestingWorker &, NestRun &run)
{
    splitUnits(run.input.polygons, run.input.names, run.input.ids, run.tables,
               bigPartThreshold(run.maxSheetArea, run.tables.copyCount), run.bigUnits,
               run.fillerUnits);
    run.prepareMs = run.jobTimer.elapsed();
}

void setUpOrders(NestingWorker &, NestRun &run)
{
    run.orders = {OrderEntry{1, 0, QStringLiteral("semi/area")}};
    run.orderTimer.start();
    run.placementTimer.start();
}

// A failure inside the loop ends the placement, not the run: the sheets committed so far stay
// and go on through the later stages; the copies not yet placed stay unplaced.
void keepCommittedSheets(const NestRun &run, const char *what)
{
    qWarning().noquote()
        << QStringLiteral("Nest run stage \"per-sheet placement loop\" failed: %1 — placement "
                          "ends with the %2 sheet(s) committed so far; %3 copies not placed")
               .arg(QString::fromLocal8Bit(what), QString::number(run.results.size()),
                    QString::number(run.tables.copyCount - countDistinctIds(run.results)));
}

void placeSheets(NestingWorker &worker, NestRun &run)
{
    try {
        withRunEngine(worker, run,
                      [&](SheetEngine &engine) { runPlacementLoop(worker, run, engine); });
    } catch (const std::exception &error) {
        keepCommittedSheets(run, error.what());
    } catch (...) {
        keepCommittedSheets(run, "unknown error");
    }
}

bool notStopped(const NestingWorker &worker, const NestRun &)
{
    return !worker.isStopRequested();
}

void packTailColumn(NestingWorker &worker, NestRun &run)
{
    if (run.engine) {
        tailColumnPack(worker, run.results, *run.engine);
    } else {
        WorkerSheetEngine engine(worker);
        tailColumnPack(worker, run.results, engine, std::max(1, QThread::idealThreadCount()));
    }
}

bool largestFirstAllowed(const NestingWorker &worker, const NestRun &)
{
    return largestFirstEnabled() && !worker.isStopRequested();
}

void repackLargestFirst(NestingWorker &worker, NestRun &run)
{
    worker.packSheetsLargestFirst(run.results, run.engine);
}

void emitResult(NestingWorker &worker, NestRun &run)
{
    const QList<SheetNestResult> delivered = stripWorkerLists(run.results);
    run.finishedSent = true;
    emit worker.finished(delivered, run.tables.copyCount, run.totalPlaced);
}

// The stages in execution order; the per-sheet placement loop also gives each sheet of big
// parts its repeat-aware filler fill.
const NestStage kNestStages[] = {
    {"entry", nullptr, enterRun, OnStop::EndRun, false},
    {"run preparation", nullptr, prepareRun, OnStop::Continue, false},
    {"oversized copies", nullptr, setAsideOversized, OnStop::Continue, false},
    {"global material plan", nullptr, planMaterialStage, OnStop::Continue, false},
    {"two-phase split", nullptr, splitStage, OnStop::Continue, false},
    {"order set-up", nullptr, setUpOrders, OnStop::EndRun, false},
    {"per-sheet placement loop", nullptr, placeSheets, OnStop::EndRun, false},
    {"first preliminary result", nullptr, reportFirstPreliminary, OnStop::EndRun, false},
    {"end of placement", nullptr, endPlacement, OnStop::EndRun, false},
    {"initial compaction", nullptr, compactInitially, OnStop::EndRun, false},
    {"second preliminary result", notStopped, reportSecondPreliminary, OnStop::EndRun, false},
    {"consolidation", nullptr, beginConsolidation, OnStop::EndRun, false},
    {"sheet tidy-up", tidyUpAllowed, tidyUpStage, OnStop::Continue, false},
    {"cross-sheet drain", drainAllowed, drainSheets, OnStop::Continue, false},
    {"sheet elimination", eliminationAllowed, eliminateSheets, OnStop::Continue, false},
    {"resettle", nullptr, resettleFringe, OnStop::Continue, false},
    {"pair rebalance", pairRebalanceAllowed, rebalancePairs, OnStop::Continue, false},
    {"late-sheet search", lateSheetSearchAllowed, searchLateSheets, OnStop::Continue, false},
    {"final compaction", nullptr, compactFinally, OnStop::EndRun, false},
    {"tail column pack", notStopped, packTailColumn, OnStop::Continue, false},
    {"final hole-affinity pass", holeAffinityWanted, runHoleAffinityPass, OnStop::Continue, false},
    {"largest-first re-pack", largestFirstAllowed, repackLargestFirst, OnStop::Continue, false},
    {"final layout invariant", nullptr, checkFinalLayout, OnStop::Continue, true},
    {"sheet order and names", nullptr, orderAndNameSheets, OnStop::Continue, true},
    {"trend emission", nullptr, emitFinalTrend, OnStop::Continue, true},
    {"sheet lines", nullptr, reportFinalSheets, OnStop::Continue, true},
    {"overlap check", nullptr, checkOverlaps, OnStop::Continue, true},
    {"layout dump", nullptr, dumpLayout, OnStop::Continue, true},
    {"profile line", nullptr, reportProfile, OnStop::Continue, true},
    {"finished", nullptr, emitResult, OnStop::Continue, true},
};

void endWithEmptyResult(NestingWorker &worker, NestRun &run)
{
    run.finishedSent = true;
    emit worker.finished({}, run.tables.copyCount, 0);
}

// Runs one stage; an exception ends the stage with the layout as it was before it.
void runStage(const NestStage &stage, NestingWorker &worker, NestRun &run)
{
    const QList<SheetNestResult> before = run.results;
    try {
        stage.body(worker, run);
        return;
    } catch (const std::exception &error) {
        qWarning("Nest run stage \"%s\" failed: %s", stage.name, error.what());
    } catch (...) {
        qWarning("Nest run stage \"%s\" failed with an unknown error", stage.name);
    }
    run.results = before;
    run.failed = true;
}

// One profile line per stage that ran: its name with blanks as dashes, its wall time and the
// sheet count it left.
void reportStageTime(const NestStage &stage, const NestRun &run, qint64 ms)
{
    qInfo().noquote() << QStringLiteral("NEST_PROFILE phase=stage name=%1 ms=%2 sheets=%3")
                             .arg(QString::fromLatin1(stage.name).replace(QLatin1Char(' '),
                                                                           QLatin1Char('-')))
                             .arg(ms)
                             .arg(run.results.size());
}

} // namespace

void runNestStages(NestingWorker &worker, NestRun &run, std::span<const NestStage> stages)
{
    for (const NestStage &stage : stages) {
        if (run.finishedSent)
            break;
        if (run.failed && !stage.finishing)
            continue;
        if (stage.gate && !stage.gate(worker, run))
            continue;
        QElapsedTimer stageTimer;
        stageTimer.start();
        runStage(stage, worker, run);
        reportStageTime(stage, run, stageTimer.elapsed());
        if (stage.onStop == OnStop::EndRun && !run.finishedSent && worker.isStopRequested())
            endWithEmptyResult(worker, run);
    }
    // Last resort when even delivering the result failed: the job must still end.
    if (!run.finishedSent) {
        try {
            endWithEmptyResult(worker, run);
        } catch (...) {
            qWarning("Nest run could not deliver its result.");
        }
    }
}

std::span<const NestStage> nestRunStages()
{
    return kNestStages;
}

void NestingWorker::runNest()
{
    NestRun run;
    runNestStages(*this, run, kNestStages);
}
