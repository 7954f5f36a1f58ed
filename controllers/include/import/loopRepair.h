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
// warrants, Clipper decides instead, unless its reading would cost more than kOutlineRepairWork
// (selfRepairWork): such a loop is not simple. Thread-safe.
bool loopIsSimple(const QPolygonF &loop);

// Work, in units of about a nanosecond as the repair counts it (RepairWork): per point of a loop
// handed to Clipper; per edge and band Clipper's sweep walks; per crossing it finds.
inline constexpr qsizetype kRepairPointWork = 200;
inline constexpr qsizetype kRepairBandEdgeWork = 10;
inline constexpr qsizetype kRepairCrossingWork = 40;
// The most work the repair of one outline, or of one group of outlines that meet, may take:
// about a second.
inline constexpr qsizetype kOutlineRepairWork = 1'000'000'000;

// What Clipper's reading of the explicitly closed loop (nonZeroLoops) will cost, counted before
// it is done: per point, per edge in each band between the heights of its vertices, per crossing
// within a band, and the ordering of each band's crossings (their square, at worst). An outline
// drawn over itself many times, or whose edges cross at shared points again and again, costs far
// more than its size. The count stops once it is past `limit` and answers something above it.
// Thread-safe.
qsizetype selfRepairWork(const QPolygonF &loop, qsizetype limit);

// The explicitly closed loop made simple: the loop itself when loopIsSimple takes it, with
// `repaired` false; else, with `repaired` true, what it encloses under the non-zero rule
// (nonZeroLoops), empty when that is nothing. Where loopIsSimple leaves the answer to Clipper,
// the region worked out for it is the one given. The repair is weighed first (selfRepairWork):
// with `work`, it is taken from that allowance and from no more than kOutlineRepairWork, and an
// outline that would cost more is not repaired: `refused` is set and nothing is returned.
// Without, an outline past kOutlineRepairWork is refused so. Thread-safe.
QList<QPolygonF> simpleLoopsOf(const QPolygonF &loop, bool &repaired);
QList<QPolygonF> simpleLoopsOf(const QPolygonF &loop, bool &repaired, qsizetype &work, bool &refused);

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
