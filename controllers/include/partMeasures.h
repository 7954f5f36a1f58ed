// Closed loops to parts with holes, and the measures the parts library shows per part.
#pragma once

#include "importedPart.h"
#include "partLoops.h"

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

// Groups the closed loops of one file (drawing mm) into parts by how deeply they nest: a loop that
// no strictly larger loop holds is an outer contour, a loop inside it is a hole of that part, an
// island inside the hole is the contour of a part of its own, and so on; a loop within 1 % of the
// area of the loop around it (the same outline drawn twice) stays with that loop's part.
// Parts come largest outer loop first, their loops (outer first, the others in input order)
// moved so that the part's bounding box starts at (0, 0), with measures, qty 1 and status
// loaded. When `partBounds` is given it is cleared and receives each part's bounding box in
// drawing coordinates, in part order. Thread-safe.
QList<ImportedPart> loopsToParts(const QList<QPolygonF> &loops, QList<QRectF> *partBounds = nullptr);
// The same, taking the loops over: those it does not share with anyone are moved to the origin
// in place instead of being copied.
QList<ImportedPart> loopsToParts(QList<QPolygonF> &&loops, QList<QRectF> *partBounds = nullptr);

// Recomputes the areas, cut lengths and hole count of `part` from its loops; nothing else.
// Every nested loop is cut. Loops directly inside the contour are holes; an island inside a hole
// adds its area back and its own holes count again. A loop within 1 % of the area of the loop
// around it (a contour or hole drawn twice) is cut but not counted.
void computePartMeasures(ImportedPart &part);

// True when every vertex of `inner` lies inside `outerPath` or within 0.25 mm of an edge of
// the explicitly closed loop `outer`; `outerPath` is `outlinePath(outer)`.
bool loopInsideLoop(const QPainterPath &outerPath, const QPolygonF &outer, const QPolygonF &inner);

// The union of the loops' bounding rectangles, in their own coordinates; null for no loops.
QRectF loopsBounds(const QList<QPolygonF> &loops);

// The closed odd-even painter path of one loop, as `loopInsideLoop` expects it.
QPainterPath outlinePath(const QPolygonF &loop);

// Charges every skipped outline to the smallest part whose drawing bounds, grown by 0.25 mm,
// contain the outline's centre (the earlier part on a tie), and every simplified outline to the
// smallest part whose grown bounds contain all of it; entry i of `partBounds` belongs to part i.
// Outlines near no part, and outlines refused as too detailed, are counted nowhere. Null or
// empty `parts` is ignored.
void attributeSkippedOutlines(const QList<SkippedOutline> &skipped, const QList<QRectF> &partBounds,
                              QList<ImportedPart> *parts);
