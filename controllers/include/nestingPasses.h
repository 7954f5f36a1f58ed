// The sheet post-optimisation passes that a nest run calls over its finished multi-sheet layout,
// and the sheet measures they all count areas and fill with.
#pragma once

#include "nestTypes.h"

#include <QList>
#include <QPolygonF>

class NestingWorker;
class SheetEngine;

// --- Sheet measures --------------------------------------------------------------------------
// Pure functions of their arguments, in mm² (the fill ratio is a fraction); any thread. They
// differ on purpose from sheetNetFill/groupsNetArea (nestingIdentity.h): every group's net area
// is clamped at 0 and a sheet without area has fill 0, not 1.

// Absolute shoelace area of the ring; 0 for fewer than three points, either winding.
double shoelaceArea(const QPolygonF &outline);

// Contour area less the hole areas, never below 0.
double groupNetArea(const PlacedGroup &group);

// Width x height less the groups' net areas, never below 0 (overlapping groups give 0).
double sheetFreeArea(const SheetNestResult &sheet);

// The groups' net areas over width x height; 0 for a sheet without positive area. Not clamped
// at 1.
double sheetFillRatio(const SheetNestResult &sheet);

// The smallest net area of one part copy of a flat list (polygon i has id i; a copy's first
// outline is its contour, later ones its holes); 0 for an empty id list. `polygons` must hold at
// least as many entries as `ids`.
double smallestPartNetArea(const QList<QPolygonF> &polygons, const QList<int> &ids);

// --- Sheet reduction -------------------------------------------------------------------------

// Tries to use fewer sheets: moves the copies of the sheets with the fewest parts into the
// others' free space, then drains the least filled sheet into the fullest ones, then packs the
// two emptiest sheets of equal size onto one. Changes `sheets` in place and keeps every copy
// exactly once; engine answers that repeat, drop, invent or negate an id, or do not pass the exact
// placement check, are not used (with a warning). Bounded by 45 s, 200 fill attempts and 32
// re-pack steps per merge. Writes "Sheet-reduction"/"Concentration" debug lines and one
// "NEST_PROFILE phase=consolidation" info line. A stop returns at once, with the step in flight
// undone and, outside a merge's re-pack steps, without the closing lines. `engine` null means the
// worker's own engines. Worker thread.
void reduceSheets(NestingWorker &worker, QList<SheetNestResult> &sheets,
                  SheetEngine *engine = nullptr);
