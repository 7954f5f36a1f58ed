// The last pass of a nest run that seats parts inside the holes (inner cut-outs) of other
// parts, and the geometric services it searches with. Everything here runs on the worker
// thread, but for the in-hole searches the pass may run side by side, and works in sheet
// millimetres (y down).
#pragma once

#include "nestTypes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPolygonF>
#include <QRectF>

#include <atomic>
#include <functional>

class NestingWorker;
struct NestRun;

// Scores how tightly a part's box (w x h) fits the hole's bounding rectangle `hb` with the
// clearance `c` on every side (1e-6 mm tolerance). When it fits, `best` becomes the larger of
// itself and the fuller of the two relative sizes (part plus 2c over the hole's side; a side of
// 1 mm or less keeps the absolute size); otherwise `best` is left alone. A fitting part scores
// at least 0, so a caller starting from -1 can tell "fits in neither orientation".
void holeFitScore(double c, const QRectF &hb, double w, double h, double &best);

// The positions to try along one axis for a part of size `s` whose low edge may lie anywhere
// in [a, b]: the low end, the high end, the middle, then a grid of at least 2 mm steps, values
// within 0.05 mm of one already listed left out. Empty when b < a - 1e-6.
QList<double> holeCoordinates(double a, double b, double s);

// What an in-hole search reads besides the part and the hole. `expired` answers whether the
// pass's time budget is used up or a stop was requested; an empty function never expires.
struct HoleSearchContext {
    const QList<SheetNestResult> &sheets;
    double clearance = 0.0; // the search's own spacing, max(spacing - 0.01, 0)
    double spacing = 0.0;   // the run's spacing, which every accepted position keeps exactly
    std::function<bool()> expired;
};

// First-fit search for a place of `group` inside `hole` (a hole of some group on sheet
// `hostSheet`, sheet coordinates), trying the quarter turns 0, 90, 180, 270 degrees, and for
// each the positions of holeCoordinates by rows (y outer, x inner). A position is taken when
// the part grown by the clearance lies inside the hole, the part lies on the sheet, it misses
// every group of the host sheet but those whose id is `excludedId` (when >= 0; the part's own
// old place in a move within one sheet), and the exact validator confirms the run's spacing to
// those groups and the sheet edge. On true `placed` holds the turned and moved copy (name and
// id unchanged). False when the hole is too small, nothing fits, or `context.expired` answers
// true during the search.
bool placeInHole(const PlacedGroup &group, const QPolygonF &hole, int hostSheet, int excludedId,
                 const HoleSearchContext &context, PlacedGroup &placed);

// Which groups of one sheet lie inside a hole of another group, as computed when the sheet had
// `groupCount` groups (one byte per group, 1 = seated).
struct SeatedFlags {
    QByteArray flags;
    qint64 groupCount = 0;
};
using SeatedCache = QHash<int, SeatedFlags>; // by sheet index

// True when group `groupIndex` of sheet `sheetIndex` lies strictly inside a hole of another
// group of that sheet (a part touching the hole's edge is not seated). The whole sheet's
// answers are computed once and kept in `cache`; an entry counts only while the sheet still has
// as many groups, and the caller removes it after changing the sheet. False for an index out of
// range.
bool isSeatedInHole(const QList<SheetNestResult> &sheets, int sheetIndex, int groupIndex,
                    SeatedCache &cache);

// The pass's switches, read from the environment on every call: QUILLON_HOLE_AFFINITY (unset or
// an integer other than 0: on; text that is no number counts as 0) and QUILLON_HOLE_AFFINITY_MS
// (the budget, at least 1 ms; 3000 ms when unset).
bool holeAffinityEnabled();
qint64 holeAffinityBudgetMs();

// Moves parts into holes of other parts, on the same sheet or from a later, no fuller donor
// sheet (QUILLON_HOLE_DONORS=all makes every sheet a donor) to an earlier one, within
// `budgetMs`; a moved copy's source entries go with it and sheets left empty are dropped. A
// part is moved at most once, and never when it owns a usable hole or already sits in a hole.
// `stop` is polled throughout (an empty function never stops); a stop or the budget ends the
// pass early and the moves made so far stay. When the moved layout has two parts overlapping
// by more than 1 mm² the whole pass is undone. Prints its debug lines; returns the number of
// moves kept. With `threads` above 1 the in-hole searches of one hole's candidates run that
// many at once on plain threads and are taken in candidate order, so the moves are those of one
// thread (`stop` is then called from those threads too).
// What one pass did, for callers that measure it: `searches` counts the in-hole searches run
// (one part tried in one hole). A part that found no place in a hole is tried there again only
// after a part left a place within the spacing of that hole, so a pass without moves searches
// each part shape at most once per hole.
struct HoleAffinityCounts {
    int searches = 0;
};
int seatPartsInHoles(QList<SheetNestResult> &sheets, double spacing, qint64 budgetMs,
                     const std::function<bool()> &stop, int threads = 1,
                     HoleAffinityCounts *counts = nullptr);

// The run stage: gate and body. The gate asks for the switch, at least one sheet and no stop.
bool holeAffinityWanted(const NestingWorker &worker, const NestRun &run);
void runHoleAffinityPass(NestingWorker &worker, NestRun &run);
