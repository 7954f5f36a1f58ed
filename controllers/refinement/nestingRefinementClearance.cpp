// Clearance between two prepared parts, placement of a part on a sheet and containment of a
// part's outline in a ring.
#include "nestingRefinementKernel.h"
#include "polygonNestingGeometry.h"

#include <algorithm>
#include <vector>

namespace NestingRefinement {

namespace {

// Runs one Clipper operation on two NonZero path sets; true when it succeeded and left no
// ring with area. Exact zero: a ring of any area means shared (or missing) material.
bool booleanLeavesNoArea(const ClipperLib::Paths &subject, const ClipperLib::Paths &clip,
                         ClipperLib::ClipType operation)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    if (!clipper.Execute(operation, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        return false;
    return std::all_of(result.cbegin(), result.cend(),
                       [](const ClipperLib::Path &path) { return ClipperLib::Area(path) == 0.0; });
}

// The box of all of a shape's edges, a nanometre wider all round, so that rounding in the box
// arithmetic never makes an edge inside it look farther from a third box than the box itself.
QRectF edgeReach(const Prepared &shape)
{
    qreal left = 0, top = 0, right = 0, bottom = 0;
    for (qsizetype i = 0; i < shape.allEdges.size(); ++i) {
        const QRectF &box = shape.allEdges[i].box;
        left = i == 0 ? box.left() : std::min(left, box.left());
        top = i == 0 ? box.top() : std::min(top, box.top());
        right = i == 0 ? box.right() : std::max(right, box.right());
        bottom = i == 0 ? box.bottom() : std::max(bottom, box.bottom());
    }
    return QRectF(QPointF(left - 1e-9, top - 1e-9), QPointF(right + 1e-9, bottom + 1e-9));
}

// No boundary edge of a crosses one of b, nor comes closer than sqrt(limit). An edge farther
// than the limit from the box of all of the other shape's edges is farther from each of them;
// only the edges near the other shape meet the pair loop (with Full, only a's are left out).
bool edgesKeepDistance(const Prepared &a, const Prepared &b, long double limit, const StopPredicate &stop,
                       EdgeScan scan)
{
    const QRectF reachB = edgeReach(b);
    thread_local std::vector<qsizetype> nearA;
    if (scan == EdgeScan::Near) {
        const QRectF reachA = edgeReach(a);
        nearA.clear();
        for (qsizetype i = 0; i < b.allEdges.size(); ++i) {
            if (boxGapSquared(b.allEdges[i].box, reachA) <= limit)
                nearA.push_back(i);
        }
        if (nearA.empty())
            return !stopRequested(stop);
    }
    const qsizetype count = scan == EdgeScan::Near ? qsizetype(nearA.size()) : b.allEdges.size();
    for (const PreparedEdge &e : a.allEdges) {
        if (stopRequested(stop))
            return false;
        if (boxGapSquared(e.box, reachB) > limit)
            continue;
        for (qsizetype k = 0; k < count; ++k) {
            if (k % 128 == 0 && stopRequested(stop))
                return false;
            const PreparedEdge &f = b.allEdges[scan == EdgeScan::Near ? nearA[size_t(k)] : k];
            if (boxGapSquared(e.box, f.box) > limit)
                continue;
            if (segmentsCross(e, f) || segmentDistanceSquared(e, f) < limit)
                return false;
        }
    }
    return true;
}

// Every outline vertex of a that lies inside b's outline lies inside or on one of b's holes,
// i.e. not in b's material. Catches a part lying wholly inside another. With `apart` (no
// boundary of a meets one of b) a's outline lies in one region of b (material, one hole, or
// outside), so its first vertex answers for all.
bool outlineVerticesOffMaterial(const Prepared &a, const Prepared &b, bool apart,
                                const StopPredicate &stop)
{
    const PreparedRing outline = b.outline();
    const qsizetype count = apart ? std::min<qsizetype>(1, a.points.size()) : a.points.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF &v = a.points[i];
        if (stopRequested(stop))
            return false;
        // Outside the outline's bounds a vertex cannot be inside it.
        if (!b.bounds.contains(v) || pointInRing(v, outline) != 1)
            continue;
        const bool inHole = std::any_of(b.holes.cbegin(), b.holes.cend(),
                                        [&v](const PreparedRing &hole) { return pointInRing(v, hole) >= 0; });
        if (!inHole)
            return false;
    }
    return true;
}

// Below a clearance of zero the allowance is a depth: a and b may share material in a band no
// thicker than `depth` (mm), such as the slivers that parts laid edge to edge leave after
// rounding. Eroding the shared region by half the depth leaves area exactly when it is thicker.
bool sharedMaterialNoThickerThan(const Prepared &a, const Prepared &b, double depth,
                                 const StopPredicate &stop)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(a.clipPaths, ClipperLib::ptSubject, true);
    clipper.AddPaths(b.clipPaths, ClipperLib::ptClip, true);
    ClipperLib::Paths shared;
    if (!clipper.Execute(ClipperLib::ctIntersection, shared, ClipperLib::pftNonZero,
                         ClipperLib::pftNonZero)
        || stopRequested(stop))
        return false;
    ClipperLib::ClipperOffset erosion;
    erosion.AddPaths(shared, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths core;
    erosion.Execute(core, -0.5 * depth * kKernelScale);
    return std::all_of(core.cbegin(), core.cend(),
                       [](const ClipperLib::Path &path) { return ClipperLib::Area(path) == 0.0; });
}

// Steps with a non-negative clearance limit: no edge pair closer than sqrt(limit) (with a
// limit of 0 only crossings fail), no vertex in the other's material, no shared area.
bool apartOrTouching(const Prepared &a, const Prepared &b, long double limit,
                     const StopPredicate &stop, EdgeScan scan)
{
    if (!edgesKeepDistance(a, b, limit, stop, scan))
        return false;
    // Boundaries kept more than a nanometre apart: no vertex is within pointInRing's touching
    // distance of the other's boundary.
    const bool apart = limit > 1e-18L;
    if (!outlineVerticesOffMaterial(a, b, apart, stop)
        || !outlineVerticesOffMaterial(b, a, apart, stop))
        return false;
    if (stopRequested(stop))
        return false;
    return booleanLeavesNoArea(a.clipPaths, b.clipPaths, ClipperLib::ctIntersection);
}

} // namespace

bool boundsInsideSheet(const QRectF &bounds, const QSizeF &sheet)
{
    return NestGeometry::boundsInsideSheet(bounds, QRectF(QPointF(0.0, 0.0), sheet));
}

bool shapeClearance(const Prepared &a, const Prepared &b, double spacing, const StopPredicate &stop,
                    double tolerance, EdgeScan scan)
{
    if (stopRequested(stop))
        return false;
    const double d = spacing - tolerance;
    long double limit = static_cast<long double>(d) * d;
    const long double gap = boxGapSquared(a.bounds, b.bounds);
    if (d > 0) {
        if (gap > 0 && gap >= limit)
            return !stopRequested(stop);
    } else {
        if (gap > 0)
            return !stopRequested(stop);
        // Touching boundaries pass the edge test; the area test decides.
        limit = 0;
    }
    if (apartOrTouching(a, b, limit, stop, scan))
        return !stopRequested(stop);
    if (!(d < 0) || stopRequested(stop))
        return false;
    // A tolerance beyond the spacing lets parts meet that far into each other.
    return sharedMaterialNoThickerThan(a, b, -d, stop) && !stopRequested(stop);
}

bool checkPlacement(const Prepared &part, const QList<Prepared> &placed, const QSizeF &sheet,
                    double spacing, const StopPredicate &stop, double tolerance, EdgeScan scan)
{
    if (!boundsInsideSheet(part.bounds, sheet) || stopRequested(stop))
        return false;
    for (const Prepared &other : placed) {
        if (!shapeClearance(part, other, spacing, stop, tolerance, scan))
            return false;
    }
    return !stopRequested(stop);
}

bool outlineInsideRing(const Prepared &part, const PreparedRing &ring, const StopPredicate &stop)
{
    for (const QPointF &v : part.points) {
        if (stopRequested(stop) || pointInRing(v, ring) == -1)
            return false;
    }
    if (stopRequested(stop))
        return false;
    return booleanLeavesNoArea({part.path}, {ring.path}, ClipperLib::ctDifference) && !stopRequested(stop);
}

} // namespace NestingRefinement
