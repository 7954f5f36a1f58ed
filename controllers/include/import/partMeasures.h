// Closed loops to parts with holes, and the measures the parts library shows per part.
#pragma once

#include "importedPart.h"
#include "outlinesNotCut.h"
#include "partLoops.h"

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

// What the grouping does with loops whose outlines meet.
enum class CrossingLoops {
    // Loops the layout check could not take as they are drawn are repaired (see loopsToParts).
    Join,
    // The loops are grouped as they are: for loops that were stored, not drawn.
    Keep,
};

// Groups the closed loops of one file (drawing mm) into parts by how deeply they nest: a loop that
// no strictly larger loop holds is an outer contour, a loop inside it is a hole of that part, an
// island inside the hole is the contour of a part of its own, and so on.
// With `Join`, what is grouped is what the layout check and the cutting can take, every part one
// outline and its holes:
// - identical loops stacked in one place (the same points to the micrometre, from any start and
//   either way round: one outline drawn many times over) are kept once, and the part they go to
//   counts the copies left out (`duplicatesLeftOut`);
// - a loop that traces the loop holding it (within 1 % of its area and along its outline within
//   the closing gap, or holding it in turn within 0.25 mm: an outline drawn again, a cut line
//   converted to its two edges) is left out, the outline cut once (an `OutlineRepair` record);
// - loops whose outlines meet are repaired as repairMeetingLoops says (holes that cross or touch
//   are one opening, a loop more than half inside another is cut from it, other overlapping
//   loops are joined), round after round until none meet, each change an `OutlineRepair` record
//   of the part it ends in, with where it was in the drawing.
// The repair may do about a second's work, and more in proportion to the drawing's points;
// past that, or when loops still meet after a few rounds, the answer is empty and `points`, when
// given, is marked so that the drawing is refused (`DrawingPoints::refusal`). Loops that only
// touch, outside any hole, stay apart (two panels sharing a cutting line are two parts), and so
// do loops that share only a sliver. The loops must be simple (`pathToClosedLoops` makes them
// so).
// With `Keep` the loops are grouped as they are; a loop within 1 % of the area of the loop
// around it whose every vertex lies within the closing gap of that loop's outline (the same
// outline drawn twice) stays with that loop's part.
// Parts come largest outer loop first, their loops (outer first, the others in input order)
// moved so that the part's bounding box starts at (0, 0), with measures, qty 1 and status
// loaded. When `partBounds` is given it is cleared and receives each part's bounding box in
// drawing coordinates, in part order. Empty when the import running on this thread is cancelled.
// Thread-safe.
QList<ImportedPart> loopsToParts(const QList<QPolygonF> &loops, QList<QRectF> *partBounds = nullptr,
                                 CrossingLoops crossing = CrossingLoops::Join, DrawingPoints *points = nullptr);
// The same, taking the loops over: those it does not share with anyone are moved to the origin
// in place instead of being copied.
QList<ImportedPart> loopsToParts(QList<QPolygonF> &&loops, QList<QRectF> *partBounds = nullptr,
                                 CrossingLoops crossing = CrossingLoops::Join, DrawingPoints *points = nullptr);

// Recomputes the areas, cut lengths and hole count of `part` from its loops; nothing else.
// Every nested loop is cut. Loops directly inside the contour are holes; an island inside a hole
// adds its area back and its own holes count again. A loop within 1 % of the area of the loop
// around it that follows its outline within the closing gap (a contour or hole drawn twice) is cut
// but not counted.
void computePartMeasures(ImportedPart &part);

// True when every vertex of `inner` lies inside `outerPath` or within 0.25 mm of an edge of
// the explicitly closed loop `outer`; `outerPath` is `outlinePath(outer)`.
bool loopInsideLoop(const QPainterPath &outerPath, const QPolygonF &outer, const QPolygonF &inner);

// The closed odd-even painter path of one loop, as `loopInsideLoop` expects it.
QPainterPath outlinePath(const QPolygonF &loop);
