// Prepared part shapes of the refinement kernel: cleaning and validating rings and groups, and
// the process's cache of finished shapes.
#include "nestingRefinementKernel.h"
#include "sharedCache.h"

#include <algorithm>
#include <memory>
#include <numeric>

namespace NestingRefinement {

namespace {

using Real = long double;

constexpr Real kTouchDistanceSquared = static_cast<Real>(1e-20);
constexpr double kSweepSlack = 1e-10;

// Qt's fuzzy point comparison, written out so the cleaning does not depend on the Qt version:
// absolute 1e-12 when either value is 0, otherwise relative 1e-12.
bool fuzzyEqual(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool fuzzyEqual(const QPointF &a, const QPointF &b)
{
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y());
}

bool acceptableCoordinate(double v)
{
    return std::isfinite(v) && std::abs(v) <= kMaxKernelCoordinate;
}

// Copies the points, dropping each one that repeats the point kept before it and a closing
// point that repeats the first. False on a bad coordinate or a stop.
bool collectCleanPoints(const QPolygonF &polygon, QPolygonF &points, const StopPredicate &stop)
{
    points.reserve(polygon.size());
    for (const QPointF &p : polygon) {
        if (stopRequested(stop))
            return false;
        if (!acceptableCoordinate(p.x()) || !acceptableCoordinate(p.y()))
            return false;
        if (!points.isEmpty() && fuzzyEqual(points.last(), p))
            continue;
        points.append(p);
    }
    if (points.size() > 1 && fuzzyEqual(points.last(), points.first()))
        points.removeLast();
    return true;
}

// Fills edges and path from points; false when the ring has no area in mm or in kernel units.
bool buildEdgesAndPath(PreparedRing &ring)
{
    const qsizetype n = ring.points.size();
    const Real x0 = ring.points[0].x();
    const Real y0 = ring.points[0].y();
    Real twiceArea = 0;
    ring.edges.reserve(n);
    ring.path.reserve(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &a = ring.points[i];
        const QPointF &b = ring.points[(i + 1) % n];
        twiceArea += (a.x() - x0) * (b.y() - y0) - (a.y() - y0) * (b.x() - x0);
        ring.edges.append(PreparedEdge{a, b, QRectF(a, QSizeF(b.x() - a.x(), b.y() - a.y())).normalized()});
        const ClipperLib::IntPoint ip = toKernelPoint(a);
        if (ring.path.empty() || !(ring.path.back() == ip))
            ring.path.push_back(ip);
    }
    if (std::abs(twiceArea) <= static_cast<Real>(1e-12))
        return false;
    if (ring.path.size() <= 1)
        return false;
    if (ring.path.back() == ring.path.front())
        ring.path.pop_back();
    return ring.path.size() > 2 && std::abs(ClipperLib::Area(ring.path)) >= 1.0;
}

// True for a ring that turns straight back along its own line at a vertex:
//   a ------ c <--- b   (b − a and c − a collinear, c on the a side of b)
bool hasSpike(const PreparedRing &ring, const StopPredicate &stop)
{
    const qsizetype n = ring.edges.size();
    for (qsizetype k = 0; k < n; ++k) {
        if (stopRequested(stop))
            return true;
        const PreparedEdge &e = ring.edges[k];
        const QPointF &c = ring.edges[(k + 1) % n].p2;
        const Real abx = static_cast<Real>(e.p2.x()) - e.p1.x();
        const Real aby = static_cast<Real>(e.p2.y()) - e.p1.y();
        const Real acx = static_cast<Real>(c.x()) - e.p1.x();
        const Real acy = static_cast<Real>(c.y()) - e.p1.y();
        const Real turn = abx * acy - aby * acx;
        const Real back = (static_cast<Real>(e.p1.x()) - e.p2.x()) * (static_cast<Real>(c.x()) - e.p2.x())
            + (static_cast<Real>(e.p1.y()) - e.p2.y()) * (static_cast<Real>(c.y()) - e.p2.y());
        if (turn == 0 && back > 0)
            return true;
    }
    return false;
}

// True unless, in a sweep over edges sorted by left box edge, two non-adjacent edges must neither cross nor come
// within 1e-10 mm. Only edges whose boxes overlap in x (with slack) are paired.
bool crossesItself(const PreparedRing &ring, const StopPredicate &stop)
{
    const qsizetype n = ring.edges.size();
    QList<qsizetype> order(n);
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::sort(order.begin(), order.end(), [&ring](qsizetype a, qsizetype b) {
        return ring.edges[a].box.left() < ring.edges[b].box.left();
    });
    for (qsizetype k = 0; k < n; ++k) {
        if (stopRequested(stop))
            return true;
        const PreparedEdge &e = ring.edges[order[k]];
        const double reach = e.box.left() + e.box.width() + kSweepSlack;
        for (qsizetype m = k + 1; m < n; ++m) {
            if (m % 128 == 0 && stopRequested(stop))
                return true;
            const PreparedEdge &f = ring.edges[order[m]];
            if (f.box.left() > reach)
                break;
            const qsizetype gap = std::abs(order[k] - order[m]);
            if (gap == 1 || gap == n - 1)
                continue;
            if (boxGapSquared(e.box, f.box) > kTouchDistanceSquared)
                continue;
            if (segmentsCross(e, f) || segmentDistanceSquared(e, f) <= kTouchDistanceSquared)
                return true;
        }
    }
    return false;
}

// Holes must lie strictly inside the outline and apart from each other and from the outline.
bool holePlacementValid(const PreparedRing &hole, const Prepared &shape, const StopPredicate &stop)
{
    const PreparedRing outline = shape.outline();
    if (pointInRing(hole.points.first(), outline) != 1 || !ringsApart(hole, outline, stop))
        return false;
    for (const PreparedRing &other : shape.holes) {
        if (!ringsApart(hole, other, stop))
            return false;
        if (pointInRing(hole.points.first(), other) != -1 || pointInRing(other.points.first(), hole) != -1)
            return false;
    }
    return true;
}

template<typename T>
void appendRaw(QByteArray &key, T value)
{
    static_assert(sizeof(T) == 8);
    key.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// One for the process: the trial threads of a stage check the same sheets, and each used to
// build every shape on it again. Entries are immutable and only copied out.
SharedCache<Prepared> &shapeCache()
{
    static SharedCache<Prepared> cache(kShapeCacheEntryLimit, kShapeCacheCostLimit);
    return cache;
}

} // namespace

bool prepareRing(const QPolygonF &polygon, PreparedRing &out, const StopPredicate &stop, bool trusted)
{
    if (polygon.size() < 3 || stopRequested(stop))
        return false;
    if (!collectCleanPoints(polygon, out.points, stop) || out.points.size() < 3)
        return false;
    if (!buildEdgesAndPath(out))
        return false;
    out.bounds = out.points.boundingRect();
    // A stop inside the checks also reads as a rejection.
    if (!trusted && (hasSpike(out, stop) || crossesItself(out, stop)))
        return false;
    return !stopRequested(stop);
}

bool buildPrepared(const PolygonGroup &group, Prepared &out, const StopPredicate &stop, bool trusted)
{
    PreparedRing outline;
    if (!prepareRing(group.contour, outline, stop, trusted))
        return false;
    if (!ClipperLib::Orientation(outline.path))
        ClipperLib::ReversePath(outline.path);
    out.points = std::move(outline.points);
    out.path = std::move(outline.path);
    out.bounds = outline.bounds;
    out.edges = std::move(outline.edges);
    out.clipPaths.reserve(static_cast<size_t>(1 + group.holes.size()));
    out.clipPaths.push_back(out.path);
    out.allEdges = out.edges;
    out.holes.reserve(group.holes.size());
    for (const QPolygonF &polygon : group.holes) {
        if (stopRequested(stop))
            return false;
        PreparedRing hole;
        if (!prepareRing(polygon, hole, stop, trusted))
            return false;
        if (!trusted && !holePlacementValid(hole, out, stop))
            return false;
        if (ClipperLib::Orientation(hole.path))
            ClipperLib::ReversePath(hole.path);
        out.clipPaths.push_back(hole.path);
        out.allEdges.append(hole.edges);
        out.holes.append(std::move(hole));
    }
    return !stopRequested(stop);
}

bool shapeCacheKey(const PolygonGroup &group, QByteArray &key, const StopPredicate &stop)
{
    qsizetype doubles = 2 * group.contour.size() + 2;
    for (const QPolygonF &hole : group.holes)
        doubles += 1 + 2 * hole.size();
    key.reserve(8 * doubles);
    const auto appendRing = [&key, &stop](const QPolygonF &ring) {
        appendRaw(key, static_cast<qint64>(ring.size()));
        for (const QPointF &p : ring) {
            if (stopRequested(stop))
                return false;
            appendRaw(key, p.x());
            appendRaw(key, p.y());
        }
        return true;
    };
    if (!appendRing(group.contour))
        return false;
    appendRaw(key, static_cast<qint64>(group.holes.size()));
    for (const QPolygonF &hole : group.holes) {
        if (!appendRing(hole))
            return false;
    }
    return !stopRequested(stop);
}

quint64 shapeCacheCost(qsizetype keyLength, const Prepared &shape)
{
    return static_cast<quint64>(keyLength) + 256 * static_cast<quint64>(shape.holes.size())
        + 176 * static_cast<quint64>(shape.allEdges.size()) + 688;
}

bool prepareShape(const PolygonGroup &group, Prepared &out, const StopPredicate &stop)
{
    QByteArray key;
    if (!shapeCacheKey(group, key, stop))
        return false;
    SharedCache<Prepared> &cache = shapeCache();
    if (const SharedCache<Prepared>::Pointer hit = cache.find(key)) {
        out = *hit;
        return !stopRequested(stop);
    }
    if (!buildPrepared(group, out, stop, false))
        return false;
    cache.keep(key, std::make_shared<const Prepared>(out), shapeCacheCost(key.size(), out));
    return !stopRequested(stop);
}

qsizetype shapeCacheEntries()
{
    return shapeCache().entries();
}

quint64 shapeCacheTotalCost()
{
    return shapeCache().bytes();
}

void clearShapeCache()
{
    shapeCache().clear();
}

} // namespace NestingRefinement
