// Candidate translations for one region and quarter-turn of the candidate search: points of
// the exact feasible region, a fixed grid, vertex-to-anchor alignments and their axis grid.
#include "nestingRefinementKernel.h"

#include <algorithm>

namespace NestingRefinement {

namespace {

// Builds the list of moves to try for one turned part in one region. Points of the exact feasible
// region are collected first, then a five by five grid, then moves that put a part vertex on an
// anchor, and last the combinations of the x and y values found on the way. One collector takes
// them all, drops repeats and points out of bounds, and stops at a cap, so earlier sources win
// when room runs out. Copies of its seen keys, taken between the stages, later tell the ranking
// where a point came from.
constexpr double kBoundsSlack = 1e-7;
constexpr double kAxisMergeDistance = 1e-7;
// Offsets of sampled outlines: mitred corners, a quarter-unit arc tolerance.
constexpr double kSampleMiterLimit = 2.0;
constexpr double kSampleArcTolerance = 0.25;
// Limits the alignment work, which is anchors times vertices: 40 anchors and 32 vertices already
// make 1280 moves.
constexpr int kMaxPartVertices = 32;

bool withinSlack(double v, double lo, double hi)
{
    // With a lower bound of 0, a value of -5e-8 passes and -2e-7 does not. NaN fails both
    // comparisons.
    return v >= lo - kBoundsSlack && v <= hi + kBoundsSlack;
}

// Inside or on the region: a point on any ring's boundary counts at once; otherwise the
// windings of the rings holding it must not cancel.
bool insideRegion(const ClipperLib::Paths &region, const QPointF &p)
{
    const ClipperLib::IntPoint q = toKernelPoint(p);
    int winding = 0;
    for (const ClipperLib::Path &ring : region) {
        const int where = ClipperLib::PointInPolygon(q, ring);
        if (where == -1)
            return true;
        // Outer rings add one and holes take one away: a point inside a ring and its hole sums to
        // 0 and is outside, while an island within that hole brings it back to 1.
        if (where == 1)
            winding += ClipperLib::Orientation(ring) ? 1 : -1;
    }
    return winding != 0;
}

// Collects distinct points of a region up to a limit. It keeps references to the region and the
// stop test, so both must outlive it.
struct RegionSampler {
    const ClipperLib::Paths &region;
    int limit;
    const StopPredicate &stop;
    QList<QPointF> points;
    QSet<QByteArray> seen;

    bool full() const { return points.size() >= limit; }

    void addIfInside(const QPointF &p)
    {
        // The cheap checks come first, as insideRegion walks through the rings for each point.
        if (full() || stopRequested(stop) || !insideRegion(region, p))
            return;
        QByteArray key = pointKey(p.x(), p.y());
        if (seen.contains(key))
            return;
        seen.insert(std::move(key));
        points.append(p);
    }

    // Small nudges off a vertex or edge midpoint find the inside of thin regions next to it.
    void addNudges(const QPointF &p, double q)
    {
        addIfInside(QPointF(p.x() + q, p.y()));
        addIfInside(QPointF(p.x() - q, p.y()));
        addIfInside(QPointF(p.x(), p.y() + q));
        addIfInside(QPointF(p.x(), p.y() - q));
    }
};

QList<double> fiveSteps(double lo, double hi)
{
    // For 0 and 10 this gives 0, 10, 5, 2.5 and 7.5. The ends lead, so they are the first to be
    // offered to the capped collector.
    return {lo, hi, (lo + hi) * 0.5, lo + 0.25 * (hi - lo), lo + 0.75 * (hi - lo)};
}

// Feasible-region points first, then the fixed grid, then everything else by x ascending and,
// for equal x, y descending.
void orderCandidates(QList<QPointF> &points, const QSet<QByteArray> &regionKeys, const QSet<QByteArray> &gridKeys)
{
    struct Ranked {
        QPointF p;
        int tier;
    };
    QList<Ranked> ranked;
    ranked.reserve(points.size());
    for (const QPointF &p : points) {
        const QByteArray key = pointKey(p.x(), p.y());
        // The grid keys were copied later and contain the region keys too, so the region has to be
        // asked first.
        ranked.append({p, regionKeys.contains(key) ? 0 : gridKeys.contains(key) ? 1 : 2});
    }
    // The x and y order applies inside each tier, not just the last one: (1, 5), (1, 9), (0, 2) of
    // one tier become (0, 2), (1, 9), (1, 5).
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        if (a.tier != b.tier)
            return a.tier < b.tier;
        if (a.p.x() != b.p.x())
            return a.p.x() < b.p.x();
        return a.p.y() > b.p.y();
    });
    for (qsizetype i = 0; i < ranked.size(); ++i)
        points[i] = ranked[i].p;
}

void addFeasibleRegionPoints(PointCollector &collector, const PolygonGroup &turned, const CandidateRegion &region,
                             const QList<Prepared> &placed, double spacing, int m, quint64 &pairBudget,
                             const StopPredicate &stop)
{
    // If the part cannot be prepared or no region is found, nothing is added and the caller goes
    // on with the grid and the alignments.
    Prepared moving;
    if (!buildPrepared(turned, moving, stop, true))
        return;
    ClipperLib::Paths feasible;
    // The pair budget is passed by reference and carries over between calls. The ring is
    // dereferenced here, so the caller must have checked it.
    if (!feasibleRegion(*region.ring, moving, placed, region.partIndex, spacing, pairBudget, stop, feasible))
        return;
    for (const QPointF &p : sampleFeasibleRegion(feasible, m, stop))
        collector.add(p.x(), p.y());
}

} // namespace

PointCollector::PointCollector(double xMin, double xMax, double yMin, double yMax, int limit)
    : m_xMin(xMin), m_xMax(xMax), m_yMin(yMin), m_yMax(yMax), m_limit(limit)
{
}

void PointCollector::add(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    if (!withinSlack(x, m_xMin, m_xMax) || !withinSlack(y, m_yMin, m_yMax))
        return;
    // The cap is twice the limit. Region sampling stops at the limit itself, so it can fill at
    // most half and leaves room for the other sources.
    if (m_points.size() >= 2 * static_cast<qsizetype>(m_limit))
        return;
    QByteArray key = pointKey(x, y);
    if (m_seen.contains(key))
        return;
    m_seen.insert(std::move(key));
    m_points.append(QPointF(x, y));
}

QPolygonF samplePolygon(const QPolygonF &points, int k)
{
    const qsizetype size = points.size();
    if (k >= size)
        return points;
    QPolygonF out;
    out.reserve(k);
    for (qsizetype i = 0; i < k; ++i)
        out.append(points[i * size / k]);
    return out;
}

QPolygonF offsetSamplePoints(const ClipperLib::Paths &paths, double delta, int n, const StopPredicate &stop)
{
    if (stopRequested(stop))
        return {};
    ClipperLib::ClipperOffset offset(kSampleMiterLimit, kSampleArcTolerance);
    offset.AddPaths(paths, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    // The distance comes in sheet units and the paths are in kernel units, hence the scaling.
    offset.Execute(grown, delta * kKernelScale);
    if (stopRequested(stop))
        return {};
    QPolygonF all;
    for (const ClipperLib::Path &ring : grown) {
        if (stopRequested(stop))
            return {};
        QPolygonF mm;
        mm.reserve(static_cast<qsizetype>(ring.size()));
        for (const ClipperLib::IntPoint &p : ring)
            mm.append(fromKernelPoint(p));
        // Thinned per ring and then once more over the whole: two rings of 100 points with n = 20
        // give 40 points and finally every second one of those, so a ring rich in points does not
        // crowd out a small one.
        all.append(samplePolygon(mm, n));
    }
    return samplePolygon(all, n);
}

void thinAxisValues(QList<double> &values, int n)
{
    // Sorting comes first because the merge compares a value just with the last one kept. Of 0,
    // 6e-8 and 1.2e-7 the middle value goes and the last stays.
    std::sort(values.begin(), values.end());
    QList<double> kept;
    kept.reserve(values.size());
    for (double v : values) {
        if (kept.isEmpty() || std::abs(v - kept.last()) >= kAxisMergeDistance)
            kept.append(v);
    }
    if (kept.size() > n) {
        QList<double> thinned;
        thinned.reserve(n);
        // Keeps both ends: 11 values thinned to 5 give indices 0, 2, 5, 7 and 10. The divisor
        // requires n to be at least 2.
        for (qsizetype i = 0; i < n; ++i)
            thinned.append(kept[i * (kept.size() - 1) / (n - 1)]);
        kept = std::move(thinned);
    }
    values = std::move(kept);
}

QList<QPointF> sampleFeasibleRegion(const ClipperLib::Paths &region, int limit, const StopPredicate &stop)
{
    RegionSampler sampler{region, limit, stop, {}, {}};
    for (const ClipperLib::Path &ring : region) {
        if (ring.empty() || stopRequested(stop))
            continue;
        QPolygonF mm;
        mm.reserve(static_cast<qsizetype>(ring.size()));
        QPointF sum(0, 0);
        for (const ClipperLib::IntPoint &p : ring) {
            mm.append(fromKernelPoint(p));
            sum += mm.last();
        }
        // Centres of the rings go in before any vertex, so a small limit still spreads points over
        // several rings. The mean of a concave ring can lie outside it, which addIfInside filters
        // out.
        sampler.addIfInside(sum / static_cast<double>(mm.size()));
        const QRectF box = mm.boundingRect();
        sampler.addIfInside(QPointF(box.left() + 0.5 * box.width(), box.top() + 0.5 * box.height()));
    }
    for (const ClipperLib::Path &ring : region) {
        for (size_t u = 0; u < ring.size() && !sampler.full(); ++u) {
            if (stopRequested(stop))
                return {};
            const ClipperLib::IntPoint &a = ring[u];
            // The remainder joins the last vertex to the first, so the closing edge gets a
            // midpoint too.
            const ClipperLib::IntPoint &b = ring[(u + 1) % ring.size()];
            const QPointF vertex = fromKernelPoint(a);
            // The integer sum is divided once, so a midpoint lands exactly on half units.
            const QPointF middle(static_cast<double>(a.X + b.X) / (2.0 * kKernelScale),
                                 static_cast<double>(a.Y + b.Y) / (2.0 * kKernelScale));
            sampler.addIfInside(vertex);
            sampler.addIfInside(middle);
            // With two nudge distances an edge offers up to 18 points: its vertex, its midpoint
            // and four nudges of each per distance.
            for (const double q : {1e-5, 0.0011}) {
                sampler.addNudges(vertex, q);
                sampler.addNudges(middle, q);
            }
        }
    }
    // Points gathered before a stop are dropped, so a caller does not mistake a partial sample for
    // a full one.
    if (stopRequested(stop))
        return {};
    return sampler.points;
}

QPolygonF regionAnchors(const CandidateRegion &region, const QList<Prepared> &placed, double spacing, int n,
                        const StopPredicate &stop)
{
    QPolygonF anchors = region.samplePoints;
    // Squared to match the squared gap: at a spacing of 5, a shape whose box is 4 away gives 16 <=
    // 25 and adds anchors, while one 6 away gives 36 and does not.
    const long double reach = static_cast<long double>(spacing) * spacing;
    for (const Prepared &shape : placed) {
        if (stopRequested(stop))
            return {};
        // The outline grown by the spacing marks where a vertex of the moving part may sit next to
        // this shape.
        if (boxGapSquared(shape.bounds, region.bounds) <= reach)
            anchors.append(offsetSamplePoints(shape.clipPaths, spacing, n, stop));
    }
    return samplePolygon(anchors, n);
}

QList<QPointF> candidatePoints(const PolygonGroup &turned, const CandidateRegion &region, double xMin,
                               double xMax, double yMin, double yMax, const QPolygonF &anchors,
                               const QList<Prepared> &placed, double spacing, int n, int m,
                               quint64 &pairBudget, const StopPredicate &stop)
{
    QList<double> xs = fiveSteps(xMin, xMax);
    QList<double> ys = fiveSteps(yMin, yMax);
    PointCollector collector(xMin, xMax, yMin, yMax, m);

    if (region.ring) {
        addFeasibleRegionPoints(collector, turned, region, placed, spacing, m, pairBudget, stop);
        if (stopRequested(stop))
            return {};
    }
    // A copy, not a view: the collector goes on adding keys, and these must stand for the region
    // points alone.
    const QSet<QByteArray> regionKeys = collector.seen();

    for (double x : std::as_const(xs)) {
        for (double y : std::as_const(ys))
            collector.add(x, y);
    }
    const QSet<QByteArray> gridKeys = collector.seen();

    // Alignments: moves that put a vertex of the part on an anchor of the region's boundaries.
    const QPolygonF vertices = samplePolygon(turned.contour, std::min(n, kMaxPartVertices));
    for (const QPointF &anchor : anchors) {
        if (stopRequested(stop))
            return {};
        for (const QPointF &vertex : vertices) {
            // The move is the anchor minus the vertex: a vertex at (10, 5) reaches the anchor
            // (100, 50) by (90, 45).
            const QPointF d = anchor - vertex;
            collector.add(d.x(), d.y());
            // Each axis is judged by itself, so a move with a good x but a y out of range still
            // gives its x to the grid below.
            if (withinSlack(d.x(), xMin, xMax))
                xs.append(d.x());
            if (withinSlack(d.y(), yMin, yMax))
                ys.append(d.y());
        }
    }
    // Thinning both lists to n before they are combined bounds the last stage at n times n points.
    thinAxisValues(xs, n);
    thinAxisValues(ys, n);
    for (double x : std::as_const(xs)) {
        if (stopRequested(stop))
            return {};
        for (double y : std::as_const(ys))
            collector.add(x, y);
    }

    QList<QPointF> points = collector.points();
    // The collector's order decided which points got in; this order decides which are listed
    // first.
    orderCandidates(points, regionKeys, gridKeys);
    return points;
}

} // namespace NestingRefinement
