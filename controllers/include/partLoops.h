// Drawn outline paths to closed loops, with records of the outlines given up.
#pragma once

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

// An outline that was not kept: an open path (ends more than 0.5 mm apart) or a sliver
// (2 × area / perimeter below 0.1 mm). `box` is its bounding rectangle in drawing mm.
struct SkippedOutline {
    enum Kind : int { OpenPath = 0, Sliver = 1 };
    int kind = OpenPath;
    QRectF box;
};

// Ends further apart than this leave an outline open.
inline constexpr double kMaxClosingGapMm = 0.5;

// What the loop rules make of one flattened outline.
enum class LoopCheck {
    Kept,         // closed and usable
    TooFewPoints, // under 3 points
    Unusable,     // a coordinate that is not finite or beyond the engine's range
    Open,         // ends more than kMaxClosingGapMm apart
    Tiny,         // under 0.05 mm in both directions
    Sliver,       // 2 × area / perimeter below 0.1 mm
};

// The subpath polygons of `path` (drawing mm), flattened a hundred times finer than Qt's own
// tolerance at millimetre scale, in subpath order. Thread-safe.
QList<QPolygonF> flattenOutline(const QPainterPath &path);

// Judges one flattened outline by the rules above, in that order. For `Kept`, `Tiny` and
// `Sliver` the explicitly closed outline (last point equals the first) is written to `loop`,
// which is left alone otherwise. Thread-safe.
LoopCheck checkLoop(const QPolygonF &polygon, QPolygonF &loop);

// Flattens `path` (drawing mm) subpath by subpath and appends every kept loop to `loops`
// (explicitly closed: last point equals the first) and one record per open path or sliver to
// `skipped`, in subpath order. Neither list is cleared, so one pair collects a whole file.
// Polygons under 3 points, with a coordinate that is not finite or beyond the engine's range,
// and loops under 0.05 mm in both directions vanish without a record.
// Thread-safe.
void pathToClosedLoops(const QPainterPath &path, QList<QPolygonF> &loops,
                       QList<SkippedOutline> &skipped);

// Unsigned enclosed area in mm², either winding, open or explicitly closed; 0 below 3 points.
double loopArea(const QPolygonF &loop);

// Outline length in mm including the closing segment; 0 below 2 points.
double loopPerimeter(const QPolygonF &loop);
