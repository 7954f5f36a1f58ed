// The stages of a nest run after the placement loop: the preliminary results, the initial
// compaction and the known-good copy, the final layout invariant, the sheet order and names,
// the final reports and the layout dump. Stage bodies run on the worker thread.
#pragma once

#include "nestingRun.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>

class SheetEngine;

// The sheet optimisation switch QUILLON_SE_OPT, read once per process: unset means on; set, on
// when its integer value is non-zero. The tidy-up, the pair rebalance and the late-sheet search
// all ask here.
bool sheetOptimisationEnabled();

// Copies placed over all sheets' `sourceIds`, each distinct id once, an id of 1,000,000 or
// more twice (it stands for two copies).
int countPlacedCopies(const QList<SheetNestResult> &sheets);

// Stage bodies, in run order. Each leaves `run.results` valid; a stop makes the stages that end
// the run return early (the stage table then sends the empty result).
void reportFirstPreliminary(NestingWorker &worker, NestRun &run);
void endPlacement(NestingWorker &worker, NestRun &run);
void compactInitially(NestingWorker &worker, NestRun &run);
void reportSecondPreliminary(NestingWorker &worker, NestRun &run);
void beginConsolidation(NestingWorker &worker, NestRun &run);
// The post-optimisation stages after the consolidation. Every engine call goes through
// `run.engine` (null: the worker's own engines); an answer enters a sheet only when its copies
// were offered, come once each, are their parts turned and moved and the changed sheets pass
// the exact placement check at the worker's spacing. A stop ends these stages early without
// change; the final compaction then ends the run.
bool drainAllowed(const NestingWorker &worker, const NestRun &run);
void drainSheets(NestingWorker &worker, NestRun &run);
bool eliminationAllowed(const NestingWorker &worker, const NestRun &run);
void eliminateSheets(NestingWorker &worker, NestRun &run);
void resettleFringe(NestingWorker &worker, NestRun &run);
bool pairRebalanceAllowed(const NestingWorker &worker, const NestRun &run);
void rebalancePairs(NestingWorker &worker, NestRun &run);
// The gate of the late-sheet search: QUILLON_LATE_SHEET = 1 (read once per process), the
// sheet optimisation switch on, more than one sheet and no stop.
bool lateSheetSearchAllowed(const NestingWorker &worker, const NestRun &run);
void searchLateSheets(NestingWorker &worker, NestRun &run);
void compactFinally(NestingWorker &worker, NestRun &run);
void checkFinalLayout(NestingWorker &worker, NestRun &run);
void orderAndNameSheets(NestingWorker &worker, NestRun &run);
void emitFinalTrend(NestingWorker &worker, NestRun &run);
void reportFinalSheets(NestingWorker &worker, NestRun &run);
void checkOverlaps(NestingWorker &worker, NestRun &run);
void dumpLayout(NestingWorker &worker, NestRun &run);
void reportProfile(NestingWorker &worker, NestRun &run);

// Compacts the sheets in list order (compactSheetLayout at the worker's spacing) within
// `budgetMs` from the call; the budget is asked between sheets, so the last one may overrun it.
// False when a stop, asked before each sheet, ended it; otherwise true, with the time it took
// in `elapsedMs` when given.
bool compactSheets(NestingWorker &worker, QList<SheetNestResult> &sheets, qint64 budgetMs,
                   qint64 *elapsedMs = nullptr);

// Proves the run's layout before it becomes the known-good copy, with the checks of the final
// invariant, and mends every sheet that fails them: the offending parts (outside the sheet,
// closer than `spacing`, without their copy, or a copy's second group) are taken out, with a
// warning line per sheet, and their copies placed again, first around the parts left on the
// sheets they came from, then on sheets of their own, each landed part passing the same check.
// Re-placing needs both `worker` (stock, spacing, stop flag) and `engine`; without them the
// copies taken out stay unplaced. Copies that find no valid place are not placed
// (`run.totalPlaced` follows). Sets `run.knownGoodValid`; false when a stop ended the repair.
bool checkKnownGoodLayout(NestRun &run, double spacing, NestingWorker *worker = nullptr,
                          SheetEngine *engine = nullptr);

// Indices of the sheet's groups that the exact placement check rejects, each tested in list
// order against the groups kept before it (see NestingRefinement::placementListConflicts).
QList<int> sheetPlacementConflicts(const SheetNestResult &sheet, double spacing);

// The final invariant's verdict without its fallback: identity against `baselineIds`, one
// group per source id on each sheet, the exact placement check on every sheet, and every copy
// its part turned and moved.
bool layoutPassesExactCheck(const QList<SheetNestResult> &sheets, const QSet<int> &baselineIds,
                            double spacing);

// Keeps a sheet reduction's outcome `reduced` in `run.results` when it holds the known-good
// copy's ids exactly once with aligned source lists and has fewer sheets, or as many and a
// better sheet set; otherwise `run.results` becomes the known-good copy. Prints the kept or
// discarded line and returns whether the outcome stands.
bool settleConsolidation(NestRun &run, QList<SheetNestResult> reduced);

// True when the run's layout holds the baseline ids exactly once, with aligned source lists,
// one group per source id on each sheet, and every sheet passes the exact placement check
// (inside the sheet, `spacing` between parts) and every copy is its part turned and moved
// (`finalCopiesAreTheirParts`). Otherwise prints a warning, restores the known-good copy and
// returns false. Without a known-good copy (a stage failed before it was taken) the layout as
// it stands becomes it, checked and mended as checkKnownGoodLayout does without an engine.
bool applyFinalInvariant(NestRun &run, double spacing);

// The copy suffix " (#n)" at the end of a sheet name, and the name without it.
const QRegularExpression &copySuffixPattern();
QString baseSheetName(QString name);

// Renews the " (#n)" numbering per base name in list order: the first sheet of a base gets the
// base alone, the n-th one the base and " (#n)".
void renumberSheetCopies(QList<SheetNestResult> &sheets);

// Sorts the sheets by net fill, fullest first (stable), and renews the " (#n)" numbering per
// base name; a single sheet loses its suffix. Lists of no sheet are left alone.
void orderSheetsByFill(QList<SheetNestResult> &sheets);

// Writes the layout as indented JSON to `path` through a temporary file that replaces the
// target only when complete. False when it could not be written; nothing else is reported.
bool writeLayoutDump(const QString &path, const QList<SheetNestResult> &sheets, double spacing);
