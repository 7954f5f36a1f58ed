// The sheet tidy-up stage of a nest run: weak sheets re-nested from scratch in four engine
// variants at once, the shortest sound re-nest replacing a longer layout.
#pragma once

#include "nestingPasses.h"
#include "nestingRun.h"

#include <QList>

#include <functional>

class NestingWorker;

// One trial of a sheet; called on pool threads, several at once.
using TidyTrialFunction = std::function<TidyTrialResult(const TidyTrialInput &)>;

// Sheets in list order, while the stop flag is down: a sheet with source ids, positive size and
// a net fill below 0.65 (or no groups) gets trials 0 to 3 of `trial` on the sheet inset by the
// spacing, on a pool of at most `maxThreads` (at most 4) threads. A trial counts when it is ok,
// its groups are exactly the sheet's copies once each, every one its part turned and moved, and
// they pass the exact placement check on the sheet at the worker's spacing; the first of the
// shortest such trials replaces the sheet's groups when it ends strictly further left (drawing
// lists rebuilt from the groups; source lists unchanged). One "Sheet tidy-up:" debug line per
// tried sheet. Results seen while the stop flag is up are not taken. Worker thread.
void tidyUpSheets(NestingWorker &worker, QList<SheetNestResult> &sheets,
                  const TidyTrialFunction &trial, int maxThreads = 4);

// The stage's gate: the sheet optimisation switch, a non-empty layout and no stop.
bool tidyUpAllowed(const NestingWorker &worker, const NestRun &run);

// The stage body: the trials through the run's engine (the worker's own engines when the run has
// none, four at a time; an engine handed in, one trial at a time).
void tidyUpStage(NestingWorker &worker, NestRun &run);
