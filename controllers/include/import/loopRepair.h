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

// The explicitly closed loop made simple: the loop itself when loopIsSimple takes it, with
// `repaired` false; else, with `repaired` true, what it encloses under the non-zero rule
// (nonZeroLoops), empty when that is nothing. Where loopIsSimple leaves the answer to Clipper,
// the region worked out for it is the one given. Thread-safe.
QList<QPolygonF> simpleLoopsOf(const QPolygonF &loop, bool &repaired);

// How the outlines of two explicitly closed loops meet.
enum class LoopContact {
    Apart, // no edge of one comes within kLoopTouchMm of an edge of the other
    Touch, // they come that close (share a point or an edge) without crossing
    Cross, // an edge of one crosses an edge of the other
};

// Only the edges inside the overlap of the two loops' boxes are compared: `swept`, when given,
// grows by how many were. Thread-safe.
LoopContact loopContact(const QPolygonF &a, const QPolygonF &b, qsizetype *swept = nullptr);

// For two simple explicitly closed loops whose outlines touch without crossing (`Touch`): whether
// what they enclose overlaps, though no edge crosses another (outlines that run along each other
// and part at shared vertices, one loop's vertices on the other's edges). Told by the stretches of
// each outline next to the points where the two meet, the only places where one outline can pass
// into the other's inside; two loops along one outline all round enclose the same. Thread-safe.
bool insidesOverlap(const QPolygonF &a, const QPolygonF &b);

// Whether the signed area of an explicitly closed loop is positive (counter-clockwise with y up).
bool loopIsCounterClockwise(const QPolygonF &loop);
