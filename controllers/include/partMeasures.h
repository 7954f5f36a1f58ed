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
    // Loops the layout check could not take as they are drawn become the region they bound
    // together (see loopsToParts).
    Join,
    // The loops are grouped as they are: for loops that were stored, not drawn.
    Keep,
};

// Groups the closed loops of one file (drawing mm) into parts by how deeply they nest: a loop that
// no strictly larger loop holds is an outer contour, a loop inside it is a hole of that part, an
// island inside the hole is the contour of a part of its own, and so on; a loop within 1 % of the
// area of the loop around it whose every vertex lies within the closing gap of that loop's outline
// (the same outline drawn twice) stays with that loop's part.
// With `Join`, loops whose outlines meet where the layout check would refuse them are first joined
// into the region they bound together, the loops inside them taken along: a loop whose outline
// crosses its holder's, two loops in one holder whose outlines cross (two overlapping discs,
// letters drawn over each other), two holes of one holder that touch. The region counts a
// point as material where more of its material loops (even depth) than holes enclose it; its
// simple loops are grouped again, and each part whose contour such a region gave counts one
// repaired outline (`outlinesRepaired`). Loops that only touch, outside any hole, stay apart (two
// panels sharing a cutting line are two parts). The comparisons are bounded by the drawing's
// points (64 per point); loops still to compare past that are left as drawn. The loops must be
// simple (`pathToClosedLoops` makes them so).
// With `Join`, identical loops stacked in one place (the same points to the micrometre, from any
// start and either way round: one outline drawn many times over) are kept once, and the part
// they go to counts the copies left out (`duplicatesLeftOut`).
// Parts come largest outer loop first, their loops (outer first, the others in input order)
// moved so that the part's bounding box starts at (0, 0), with measures, qty 1 and status
// loaded. When `partBounds` is given it is cleared and receives each part's bounding box in
// drawing coordinates, in part order. Empty when the import running on this thread is cancelled.
// Thread-safe.
QList<ImportedPart> loopsToParts(const QList<QPolygonF> &loops, QList<QRectF> *partBounds = nullptr,
                                 CrossingLoops crossing = CrossingLoops::Join);
// The same, taking the loops over: those it does not share with anyone are moved to the origin
// in place instead of being copied.
QList<ImportedPart> loopsToParts(QList<QPolygonF> &&loops, QList<QRectF> *partBounds = nullptr,
                                 CrossingLoops crossing = CrossingLoops::Join);

// The loops (drawing mm, explicitly closed) made simple as `pathToClosedLoops` makes each one and
// joined as `loopsToParts` joins meeting loops; the loops that need neither come back as they are.
// When `repaired` is given it receives one entry per loop of the answer: whether it is an outer
// loop that a repair gave. Thread-safe.
QList<QPolygonF> simpleJoinedLoops(QList<QPolygonF> loops, QList<bool> *repaired = nullptr);

// Recomputes the areas, cut lengths and hole count of `part` from its loops; nothing else.
// Every nested loop is cut. Loops directly inside the contour are holes; an island inside a hole
// adds its area back and its own holes count again. A loop within 1 % of the area of the loop
// around it that follows its outline within the closing gap (a contour or hole drawn twice) is cut
// but not counted.
void computePartMeasures(ImportedPart &part);

// True when every vertex of `inner` lies inside `outerPath` or within 0.25 mm of an edge of
// the explicitly closed loop `outer`; `outerPath` is `outlinePath(outer)`.
bool loopInsideLoop(const QPainterPath &outerPath, const QPolygonF &outer, const QPolygonF &inner);

// The union of the loops' bounding rectangles, in their own coordinates; null for no loops.
QRectF loopsBounds(const QList<QPolygonF> &loops);

// The closed odd-even painter path of one loop, as `loopInsideLoop` expects it.
QPainterPath outlinePath(const QPolygonF &loop);
