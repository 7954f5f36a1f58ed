// The worker's optimise job: a finished layout handed to the refinement search, its improvements
// streamed back as live results, and the refined or the unchanged layout delivered at the end.
// The search sits behind a callable so that the job's own rules can be driven by a scripted one.
#pragma once

#include "nestTypes.h"
#include "nestingRefinement.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <functional>

class NestingWorker;

// Sheets with equal keys are the same stock: the name without its copy suffix, the width and
// the height, joined by "|" (numbers with 17 significant digits).
QString refinementStockKey(const QString &sheetName, double width, double height);

// The layout as the search takes it: one sheet per result sheet, in order, with `index` its
// position in `layout` and one part per placed group (id = the group's copy id).
QList<NestingRefinement::Sheet> refinementSheets(const QList<SheetNestResult> &layout);

// Result records of the searched sheets that still hold parts: each is its input sheet (by
// `index`) with the search's parts as groups and rebuilt drawing lists, and the copy suffixes
// are numbered afresh per base name.
QList<SheetNestResult> refinedSheetsToResults(const QList<SheetNestResult> &inputLayout,
                                              const QList<NestingRefinement::Sheet> &sheets);

// The status the job ends with, from the search's outcome.
QString refinementStatusText(const NestingRefinement::Stats &stats);

// The utilisation trend of a layout: per sheet with parts, numbered from 1, its net fill.
QVariantList refinementTrend(const QList<SheetNestResult> &sheets);

// Empty when the searched sheets are sheets of `input` (each index once, sizes kept), hold
// exactly the copies of `input`, each once, and every sheet whose parts changed passes the exact
// placement check at `spacing`; otherwise what is wrong.
QString refinedLayoutProblem(const QList<SheetNestResult> &input,
                             const QList<NestingRefinement::Sheet> &refined, double spacing);

using RefineSearch = std::function<NestingRefinement::Stats(
    QList<NestingRefinement::Sheet> &, double, NestingRefinement::Options,
    const std::atomic<bool> *, NestingRefinement::RefineProgress)>;

// The whole optimise job on the worker's `inputLayout`, with `search` in place of the
// refinement search. Emits a live result, a trend and a status after each improvement, a final
// status and one "REFINEMENT" line, and ends with exactly one `finished`, also when the search
// throws (then with the last improvement shown, or the input).
void runRefinementJob(NestingWorker &worker, const RefineSearch &search);
