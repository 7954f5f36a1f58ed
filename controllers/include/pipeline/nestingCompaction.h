// Gravity compaction of one nested sheet: every group slides towards larger y, then towards
// smaller x, as far as the spacing to the other groups and the sheet edges allows.
#pragma once

#include "nestTypes.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>

#include <clipper.hpp>

// What one compaction call did; for diagnostics and tests.
struct CompactionTrace {
    bool cacheHit = false;
    bool gridUsed = false; // the broad-phase grid was built (sheets of 24 or more groups)
    int sweeps = 0;
    int slides = 0;
};

// Moves the sheet's groups in place (contours and holes) and rebuilds its drawing lists; never
// adds, removes, turns or re-orders groups. Outlines are grown by half of `spacing` (mm) for
// the collision test, so the true contours end at least `spacing` apart and at least half of it
// from the sheet edges; holes take no part, so a group lying in another's hole stays put.
// Sheets of fewer than 2 groups or without positive size are left untouched. Results are cached
// per thread, keyed by the sheet's size, the spacing and every outline point. Any thread.
void compactSheetLayout(SheetNestResult &sheet, double spacing, CompactionTrace *trace = nullptr);

// Adds offsets[i] (mm) to every point of group i, then refills the sheet's drawing lists from
// its groups, even when every offset is zero. `placedCopies` is left as it is.
void translateGroups(SheetNestResult &sheet, const QList<QPointF> &offsets);
