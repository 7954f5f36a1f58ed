// Exact segment, rectangle and ring predicates of the refinement kernel, in 80-bit precision.
#include "nestingRefinementKernel.h"

#include <algorithm>
#include <vector>

namespace NestingRefinement {

namespace {

using Real = long double;

// Every stored double is widened before it is subtracted or multiplied, so orientation signs
// and squared distances down to 1e-20 mm² survive cancellation.
constexpr Real kTouchDistanceSquared = static_cast<Real>(1e-20);

Real cross(Real ux, Real uy, Real vx, Real vy)
{
    return ux * vy - uy * vx;
}

// Squared distance from p to the segment a..b; a zero-length segment measures from a.
Real pointToSegmentSquared(Real px, Real py, Real ax, Real ay, Real bx, Real by)
{
    const Real dx = bx - ax;
    const Real dy = by - ay;
    const Real length = dx * dx + dy * dy;
    Real cx = ax;
    Real cy = ay;
    if (length > 0) {
        const Real t = ((px - ax) * dx + (py - ay) * dy) / length;
        if (t > 1) {
            cx = bx;
            cy = by;
        } else if (t >= 0) {
            cx = ax + t * dx;
            cy = ay + t * dy;
        }
    }
    const Real ex = px - cx;
    const Real ey = py - cy;
    return ex * ex + ey * ey;
}

bool oppositeSigns(Real a, Real b)
{
    return (a < 0 && b > 0) || (a > 0 && b < 0);
}

} // namespace

bool segmentsCross(const PreparedEdge &e, const PreparedEdge &f)
{
    const Real ax = e.p1.x(), ay = e.p1.y(), bx = e.p2.x(), by = e.p2.y();
    const Real cx = f.p1.x(), cy = f.p1.y(), dx = f.p2.x(), dy = f.p2.y();
    const Real o1 = cross(bx - ax, by - ay, cx - ax, cy - ay);
    const Real o2 = cross(bx - ax, by - ay, dx - ax, dy - ay);
    if (!oppositeSigns(o1, o2))
        return false;
    const Real o3 = cross(dx - cx, dy - cy, ax - cx, ay - cy);
    const Real o4 = cross(dx - cx, dy - cy, bx - cx, by - cy);
    return oppositeSigns(o3, o4);
}

long double boxGapSquared(const QRectF &r, const QRectF &s)
{
    const double gx = std::max({s.left() - (r.left() + r.width()), r.left() - (s.left() + s.width()), 0.0});
    const double gy = std::max({s.top() - (r.top() + r.height()), r.top() - (s.top() + s.height()), 0.0});
    return static_cast<Real>(gx) * gx + static_cast<Real>(gy) * gy;
}

long double pointSegmentDistanceSquared(const QPointF &p, const PreparedEdge &e)
{
    return pointToSegmentSquared(p.x(), p.y(), e.p1.x(), e.p1.y(), e.p2.x(), e.p2.y());
}

long double segmentDistanceSquared(const PreparedEdge &e, const PreparedEdge &f)
{
    return std::min({pointSegmentDistanceSquared(e.p1, f), pointSegmentDistanceSquared(e.p2, f),
                     pointSegmentDistanceSquared(f.p1, e), pointSegmentDistanceSquared(f.p2, e)});
}

int pointInRing(const QPointF &p, const PreparedRing &r)
{
    if (r.edges.isEmpty())
        return -1;
    const Real px = p.x();
    const Real py = p.y();
    bool inside = false;
    for (const PreparedEdge &edge : r.edges) {
        const Real ax = edge.p1.x(), ay = edge.p1.y(), bx = edge.p2.x(), by = edge.p2.y();
        if (pointToSegmentSquared(px, py, ax, ay, bx, by) <= kTouchDistanceSquared)
            return 0;
        // Half-open rule on y: an edge level with p, or a vertex shared by two edges, counts once.
        if ((py < ay) != (py < by)) {
            const Real xi = ax + (bx - ax) * (py - ay) / (by - ay);
            if (px < xi)
                inside = !inside;
        }
    }
    return inside ? 1 : -1;
}

bool ringsApart(const PreparedRing &r, const PreparedRing &s, const StopPredicate &stop)
{
    // An edge farther than the touching distance from the box of all of the other ring's edges
    // (its bounds, a nanometre wider so that rounding in an edge's box never leaves it outside)
    // is farther from each of its edges: only the edges of s near r meet the pair loop.
    const auto reachOf = [](const PreparedRing &ring) {
        return ring.bounds.adjusted(-1e-9, -1e-9, 1e-9, 1e-9);
    };
    const QRectF reachR = reachOf(r);
    const QRectF reachS = reachOf(s);
    thread_local std::vector<const PreparedEdge *> near;
    near.clear();
    for (const PreparedEdge &f : s.edges) {
        if (boxGapSquared(f.box, reachR) <= kTouchDistanceSquared)
            near.push_back(&f);
    }
    if (near.empty())
        return !stopRequested(stop);
    for (const PreparedEdge &e : r.edges) {
        if (stopRequested(stop))
            return false;
        if (boxGapSquared(e.box, reachS) > kTouchDistanceSquared)
            continue;
        for (const PreparedEdge *f : near) {
            if (boxGapSquared(e.box, f->box) > kTouchDistanceSquared)
                continue;
            if (segmentsCross(e, *f) || segmentDistanceSquared(e, *f) <= kTouchDistanceSquared)
                return false;
        }
    }
    return !stopRequested(stop);
}

} // namespace NestingRefinement
