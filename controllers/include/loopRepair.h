// Outlines made simple at import: the tests that tell a loop the layout check can take from one
// it cannot, and the repairs that turn what was drawn into simple loops with Clipper.
#pragma once

#include <QList>
#include <QPolygonF>

// How close two edges may come before they count as touching, in mm: well below anything a
// drawing means, well above the layout check's own limit, so a loop that passes here passes there
// once it is moved and turned.
inline constexpr double kLoopTouchMm = 1e-9;

// True when the explicitly closed loop (drawing mm) is simple as the layout check takes a loop:
// no two edges that are not neighbours cross, overlap or come within kLoopTouchMm of each other,
// and the outline never turns straight back on itself. Repeated consecutive points are ignored.
// A star-shaped loop (every circle, rectangle and convex outline) is accepted in one pass over its
// points; any other is swept edge by edge. When the sweep would cost far more than the loop's size
// warrants, Clipper decides instead. Thread-safe.
bool loopIsSimple(const QPolygonF &loop);

// The region an explicitly closed loop encloses under the non-zero rule, as simple explicitly
// closed loops: outer loops and the holes inside them, each outer loop before its holes. Pieces
// too small or too thin for the import to keep (under 0.05 mm both ways, or 2 × area / perimeter
// below 0.1 mm) are left out. Coordinates are rounded to 1e-5 mm. Thread-safe.
QList<QPolygonF> nonZeroLoops(const QPolygonF &loop);

// The region that the loops bound together when each one marked `material` adds what it encloses
// and each other one takes away what it encloses, a point counting as material when more loops
// around it add than take away (two overlapping discs give their union, a hole of one disc that
// the other covers in part keeps only what is left uncovered). Returned as in `nonZeroLoops`.
// Each loop must be simple (`loopIsSimple`); `material` has one entry per loop. Thread-safe.
QList<QPolygonF> unitedLoops(const QList<QPolygonF> &loops, const QList<bool> &material);

// How the outlines of two explicitly closed loops meet.
enum class LoopContact {
    Apart, // no edge of one comes within kLoopTouchMm of an edge of the other
    Touch, // they come that close (share a point or an edge) without crossing
    Cross, // an edge of one crosses an edge of the other
};

// Only the edges inside the overlap of the two loops' boxes are compared. Thread-safe.
LoopContact loopContact(const QPolygonF &a, const QPolygonF &b);

// Whether the signed area of an explicitly closed loop is positive (counter-clockwise with y up).
bool loopIsCounterClockwise(const QPolygonF &loop);
