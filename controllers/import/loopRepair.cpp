// Simple-outline tests and Clipper repairs of the loops a drawing gives.
#include "loopRepair.h"

#include "loopRegions.h"
#include "loopSearch.h"
#include "partLoops.h"

#include <QLineF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Edge pairs the sweep of one loop may look at per edge before Clipper takes over: far more than
// any drawn outline needs, few enough that a hostile one costs no more than Clipper would.
constexpr qsizetype kSweepPairsPerEdge = 256;
constexpr qsizetype kSweepPairsFloor = 1 << 16;

struct Edge {
    QPointF a, b;
    double x0, x1, y0, y1;
    qsizetype index; // in its loop
    int loop;        // 0 or 1 when two loops are swept together
};

Edge makeEdge(const QPointF &a, const QPointF &b, qsizetype index, int loop)
{
    return {a, b, std::min(a.x(), b.x()), std::max(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.y(), b.y()),
            index, loop};
}

double cross(const QPointF &o, const QPointF &a, const QPointF &b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

bool properlyCross(const Edge &e, const Edge &f)
{
    const double d1 = cross(e.a, e.b, f.a), d2 = cross(e.a, e.b, f.b);
    const double d3 = cross(f.a, f.b, e.a), d4 = cross(f.a, f.b, e.b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool within(const Edge &e, const Edge &f, double reach)
{
    return e.x0 <= f.x1 + reach && f.x0 <= e.x1 + reach && e.y0 <= f.y1 + reach && f.y0 <= e.y1 + reach;
}

// Compared squared: the same answer as the distances themselves, without a root per pair.
bool touches(const Edge &e, const Edge &f)
{
    return std::min({squaredDistanceToSegment(e.a, f.a, f.b), squaredDistanceToSegment(e.b, f.a, f.b),
                     squaredDistanceToSegment(f.a, e.a, e.b), squaredDistanceToSegment(f.b, e.a, e.b)})
        <= kLoopTouchMm * kLoopTouchMm;
}

bool samePoint(const QPointF &a, const QPointF &b)
{
    const auto close = [](double u, double v) {
        return std::abs(u - v) <= 1e-12 * std::max({1.0, std::abs(u), std::abs(v)});
    };
    return close(a.x(), b.x()) && close(a.y(), b.y());
}

// The loop's distinct vertices in order: repeated consecutive points and the closing point out.
QPolygonF distinctVertices(const QPolygonF &loop)
{
    QPolygonF points;
    points.reserve(loop.size());
    for (const QPointF &p : loop) {
        if (points.isEmpty() || !samePoint(points.last(), p))
            points.append(p);
    }
    while (points.size() > 1 && samePoint(points.last(), points.first()))
        points.removeLast();
    return points;
}

// A loop whose every edge turns the same way about its vertices' mean point, winding round it
// exactly once, is star-shaped about that point: each ray from it meets one edge, so no two edges
// can meet. Most drawn outlines are, and this costs one pass over the loop as it is (explicitly
// closed, repeated points skipped as they come).
bool starShaped(const QPolygonF &loop)
{
    const qsizetype n = loop.size();
    if (n < 4)
        return false;
    QPointF centre;
    for (qsizetype i = 0; i + 1 < n; ++i)
        centre += loop[i] - loop[0];
    centre = loop[0] + centre / double(n - 1);
    int sign = 0;
    int passes = 0;
    qsizetype edges = 0;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        // Only exact repeats are skipped here; a near one fails the turn test and goes to the sweep.
        if (loop[i].x() == loop[i + 1].x() && loop[i].y() == loop[i + 1].y())
            continue;
        ++edges;
        const QPointF a = loop[i] - centre, b = loop[i + 1] - centre;
        const double turn = a.x() * b.y() - a.y() * b.x();
        const double size = (std::abs(a.x()) + std::abs(a.y())) * (std::abs(b.x()) + std::abs(b.y()));
        if (!(std::abs(turn) > 1e-9 * size))
            return false;
        const int s = turn > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
        // Passes of the ray from the centre along +x.
        if ((a.y() > 0) != (b.y() > 0) && a.x() + (0.0 - a.y()) * (b.x() - a.x()) / (b.y() - a.y()) > 0)
            ++passes;
    }
    return passes == 1 && edges >= 3;
}

// An outline that turns straight back on itself at some vertex.
bool hasSpike(const QPolygonF &points)
{
    const qsizetype n = points.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &p = points[i], &q = points[(i + 1) % n], &r = points[(i + 2) % n];
        const QPointF u = q - p, v = r - q;
        const double turn = u.x() * v.y() - u.y() * v.x();
        const double dot = QPointF::dotProduct(u, v);
        if (dot < 0 && std::abs(turn) <= 1e-12 * std::hypot(u.x(), u.y()) * std::hypot(v.x(), v.y()))
            return true;
    }
    return false;
}

enum class Sweep { Apart, Touch, Cross, TooCostly };

// Sweeps the edges from left to right, comparing each with the edges still open there that may
// meet it. `pair` decides whether two edges are compared at all. Stops at the first crossing, and
// at the first touch unless `seekCross`.
template<typename Pair>
Sweep sweepEdges(std::vector<Edge> &edges, Pair pair, bool seekCross, qsizetype budget)
{
    std::sort(edges.begin(), edges.end(), [](const Edge &e, const Edge &f) { return e.x0 < f.x0; });
    std::vector<const Edge *> open;
    // Room for what is open at once in most loops, taken in one allocation.
    open.reserve(std::min<size_t>(edges.size(), 32));
    qsizetype spent = 0;
    bool touched = false;
    for (const Edge &e : edges) {
        qsizetype kept = 0;
        for (const Edge *f : open) {
            if (f->x1 + kLoopTouchMm < e.x0)
                continue;
            open[size_t(kept++)] = f;
            if (!pair(e, *f) || !within(e, *f, kLoopTouchMm))
                continue;
            if (properlyCross(e, *f))
                return Sweep::Cross;
            if (!touched && touches(e, *f)) {
                touched = true;
                if (!seekCross)
                    return Sweep::Touch;
            }
        }
        spent += qsizetype(open.size());
        if (spent > budget)
            return Sweep::TooCostly;
        open.resize(size_t(kept));
        open.push_back(&e);
    }
    return touched ? Sweep::Touch : Sweep::Apart;
}

// Whether `region`, Clipper's reading of the loop (nonZeroLoops), is the loop itself: one outline
// of the same area.
bool regionIsTheLoop(const QPolygonF &loop, const QList<QPolygonF> &region)
{
    if (region.size() != 1)
        return false;
    const double area = loopArea(loop);
    // Rounding to the repair grid moves each vertex by at most half a unit.
    const double slack = loopPerimeter(loop) / kRegionUnitsPerMm + 1e-9 * area;
    return std::abs(loopArea(region.first()) - area) <= slack;
}

// What the star test and the edge sweep tell of a loop: simple, not simple, or not told because
// the sweep would cost far more than the loop's size warrants.
enum class SweepAnswer { Simple, NotSimple, TooCostly };

SweepAnswer sweepAnswer(const QPolygonF &loop)
{
    if (loop.size() > 1 && loop.first() == loop.last() && starShaped(loop))
        return SweepAnswer::Simple;
    const QPolygonF points = distinctVertices(loop);
    const qsizetype n = points.size();
    if (n < 3)
        return SweepAnswer::NotSimple;
    if (hasSpike(points))
        return SweepAnswer::NotSimple;
    std::vector<Edge> edges;
    edges.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        edges.push_back(makeEdge(points[i], points[(i + 1) % n], i, 0));
    const auto notNeighbours = [n](const Edge &e, const Edge &f) {
        const qsizetype gap = std::abs(e.index - f.index);
        return gap != 1 && gap != n - 1;
    };
    switch (sweepEdges(edges, notNeighbours, false, kSweepPairsFloor + kSweepPairsPerEdge * n)) {
    case Sweep::Apart:
        return SweepAnswer::Simple;
    case Sweep::Touch:
    case Sweep::Cross:
        return SweepAnswer::NotSimple;
    case Sweep::TooCostly:
        break;
    }
    return SweepAnswer::TooCostly;
}

} // namespace

namespace {

// Inversions of `order` (pairs i < j with order[i] > order[j]), counted by merge sort; `order` is
// left sorted. Stops counting, and answers more than `limit`, once more than `limit` are found.
qsizetype inversions(std::vector<double> &order, std::vector<double> &scratch, qsizetype limit)
{
    qsizetype count = 0;
    const size_t n = order.size();
    scratch.resize(n);
    for (size_t width = 1; width < n && count <= limit; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                if (order[j] < order[i]) {
                    count += qsizetype(mid - i);
                    scratch[k++] = order[j++];
                } else {
                    scratch[k++] = order[i++];
                }
            }
            while (i < mid)
                scratch[k++] = order[i++];
            while (j < hi)
                scratch[k++] = order[j++];
        }
        order.swap(scratch);
    }
    return count;
}

} // namespace

qsizetype selfRepairWork(const QPolygonF &loop, qsizetype limit)
{
    const QPolygonF points = distinctVertices(loop);
    const qsizetype n = points.size();
    qsizetype work = kRepairPointWork * n;
    if (n < 3 || work > limit)
        return work;
    // Clipper sweeps the loop in bands between the heights of its vertices: in each it walks the
    // edges that span the band, sorts them by where they leave it, one swap per crossing, and
    // then orders those crossings, a search each among those still to come.
    std::vector<double> heights(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        heights[size_t(i)] = points[i].y();
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    const qsizetype bands = qsizetype(heights.size()) - 1;
    if (bands < 1)
        return work;
    auto bandOf = [&heights](double y) {
        return qsizetype(std::lower_bound(heights.cbegin(), heights.cend(), y) - heights.cbegin());
    };
    struct Span {
        qsizetype first, last; // the bands the edge spans
        QPointF low, high;
    };
    std::vector<Span> spans;
    spans.reserve(size_t(n));
    qsizetype spanned = 0;
    for (qsizetype i = 0; i < n; ++i) {
        QPointF a = points[i], b = points[(i + 1) % n];
        if (a.y() == b.y())
            continue;
        if (a.y() > b.y())
            std::swap(a, b);
        const qsizetype first = bandOf(a.y()), last = bandOf(b.y()) - 1;
        spanned += last - first + 1;
        spans.push_back({first, last, a, b});
    }
    work += kRepairBandEdgeWork * spanned;
    if (work > limit)
        return work;
    std::sort(spans.begin(), spans.end(), [](const Span &s, const Span &t) { return s.first < t.first; });
    std::vector<const Span *> active;
    std::vector<std::pair<double, double>> ends;
    std::vector<double> order, scratch;
    size_t next = 0;
    auto xAt = [](const Span &s, double y) {
        return s.low.x() + (s.high.x() - s.low.x()) * (y - s.low.y()) / (s.high.y() - s.low.y());
    };
    for (qsizetype band = 0; band < bands; ++band) {
        active.erase(std::remove_if(active.begin(), active.end(), [band](const Span *s) { return s->last < band; }),
                     active.end());
        while (next < spans.size() && spans[next].first == band)
            active.push_back(&spans[next++]);
        if (active.size() < 2)
            continue;
        const double y0 = heights[size_t(band)], y1 = heights[size_t(band) + 1];
        ends.clear();
        for (const Span *s : active)
            ends.push_back({xAt(*s, y0), xAt(*s, y1)});
        std::sort(ends.begin(), ends.end());
        order.clear();
        for (const auto &end : ends)
            order.push_back(end.second);
        const qsizetype left = (limit - work) / kRepairCrossingWork;
        const qsizetype crossings = inversions(order, scratch, left);
        work += kRepairCrossingWork * crossings;
        // Ordering the crossings of one band may search among all of them for each.
        if (crossings > 1)
            work += crossings > (limit - std::min(work, limit)) / crossings ? limit + 1 : crossings * crossings;
        if (work > limit)
            return work;
    }
    return work;
}

bool loopIsSimple(const QPolygonF &loop)
{
    const SweepAnswer answer = sweepAnswer(loop);
    if (answer != SweepAnswer::TooCostly)
        return answer == SweepAnswer::Simple;
    // An outline too costly to read is taken as not simple: the repair that follows weighs it.
    if (selfRepairWork(loop, kOutlineRepairWork) > kOutlineRepairWork)
        return false;
    return regionIsTheLoop(loop, nonZeroLoops(loop));
}

QList<QPolygonF> simpleLoopsOf(const QPolygonF &loop, bool &repaired)
{
    qsizetype work = kOutlineRepairWork;
    bool refused = false;
    return simpleLoopsOf(loop, repaired, work, refused);
}

QList<QPolygonF> simpleLoopsOf(const QPolygonF &loop, bool &repaired, qsizetype &work, bool &refused)
{
    refused = false;
    const SweepAnswer answer = sweepAnswer(loop);
    if (answer == SweepAnswer::Simple) {
        repaired = false;
        return {loop};
    }
    const qsizetype cost = selfRepairWork(loop, std::min(work, kOutlineRepairWork));
    if (cost > work || cost > kOutlineRepairWork) {
        refused = true;
        repaired = false;
        return {};
    }
    work -= cost;
    QList<QPolygonF> region = nonZeroLoops(loop);
    repaired = answer == SweepAnswer::NotSimple || !regionIsTheLoop(loop, region);
    return repaired ? region : QList<QPolygonF>{loop};
}

namespace {

// True when the outlines of the two loops are plainly apart: the disc around the centre of
// `inner`'s box that holds all of `inner` keeps clear of every edge of `outer`, so that no point
// of one outline comes near the other, whichever holds which. A hole or an island well inside its
// holder, as round ones are, is told so without a sweep over their edges. The clearance asked
// for is far above the touch distance and the rounding of coordinates of that size, so that a
// near miss is left to the sweep.
bool apartByDisc(const QPolygonF &inner, const QRectF &innerBox, const QPolygonF &outer)
{
    const QPointF c = innerBox.center();
    double reachSquared = 0.0;
    for (const QPointF &p : inner) {
        const QPointF d = p - c;
        reachSquared = std::max(reachSquared, QPointF::dotProduct(d, d));
    }
    const double reach = std::sqrt(reachSquared);
    const double clear = reach + 1e-6 + 1e-12 * (std::fabs(c.x()) + std::fabs(c.y()) + reach);
    const double clearSquared = clear * clear;
    for (qsizetype i = 1; i < outer.size(); ++i) {
        if (!(squaredDistanceToSegment(c, outer[i - 1], outer[i]) > clearSquared))
            return false;
    }
    return std::isfinite(clearSquared);
}

} // namespace

LoopContact loopContact(const QPolygonF &a, const QPolygonF &b, qsizetype *swept)
{
    if (a.size() < 2 || b.size() < 2)
        return LoopContact::Apart;
    const QRectF ra = a.boundingRect(), rb = b.boundingRect();
    const double t = kLoopTouchMm;
    // Edges of either loop that may meet the other lie in the overlap of the boxes, grown a touch.
    const double left = std::max(ra.left(), rb.left()) - 2 * t, right = std::min(ra.right(), rb.right()) + 2 * t;
    const double top = std::max(ra.top(), rb.top()) - 2 * t, bottom = std::min(ra.bottom(), rb.bottom()) + 2 * t;
    if (!(left <= right && top <= bottom))
        return LoopContact::Apart;
    const bool aFirst = ra.width() * ra.height() >= rb.width() * rb.height();
    if (aFirst ? apartByDisc(b, rb, a) : apartByDisc(a, ra, b))
        return LoopContact::Apart;
    std::vector<Edge> edges;
    // Two loops that meet mostly share a few edges: one allocation takes them.
    edges.reserve(std::min<size_t>(size_t(a.size() + b.size()), 16));
    const auto add = [&](const QPolygonF &loop, int which) {
        for (qsizetype i = 1; i < loop.size(); ++i) {
            const QPointF &p = loop[i - 1], &q = loop[i];
            if (std::max(p.x(), q.x()) >= left && std::min(p.x(), q.x()) <= right && std::max(p.y(), q.y()) >= top
                && std::min(p.y(), q.y()) <= bottom)
                edges.push_back(makeEdge(p, q, i, which));
        }
    };
    // The loop of the larger box first: a hole far from its plate's outline meets none of the
    // plate's edges, and its own need not be listed.
    add(aFirst ? a : b, 0);
    const size_t first = edges.size();
    if (first == 0)
        return LoopContact::Apart;
    add(aFirst ? b : a, 1);
    if (edges.size() == first)
        return LoopContact::Apart;
    if (swept)
        *swept += qsizetype(edges.size());
    const auto otherLoop = [](const Edge &e, const Edge &f) { return e.loop != f.loop; };
    // Two loops are compared only when one may have to join the other: the sweep is not bounded.
    switch (sweepEdges(edges, otherLoop, true, std::numeric_limits<qsizetype>::max())) {
    case Sweep::Cross:
        return LoopContact::Cross;
    case Sweep::Touch:
        return LoopContact::Touch;
    case Sweep::Apart:
    case Sweep::TooCostly:
        break;
    }
    return LoopContact::Apart;
}

bool loopIsCounterClockwise(const QPolygonF &loop)
{
    double sum = 0.0;
    const qsizetype n = loop.size();
    if (n < 3)
        return true;
    const QPointF o = loop[0];
    for (qsizetype i = 1; i + 1 < n; ++i) {
        const QPointF a = loop[i] - o, b = loop[i + 1] - o;
        sum += a.x() * b.y() - a.y() * b.x();
    }
    return sum >= 0.0;
}

namespace {

// What the stretches of a's outline next to the points where it meets b's are, as far as told:
// whether one runs inside b, and whether one runs outside it.
struct Stretches {
    bool inside = false;
    bool outside = false;
    bool along = false;
};

// The edges of `a` within `reach` that meet b's outline (an end on it, or a vertex of b on them)
// are cut at those points, and the middle of each piece is placed against b. Outlines that only
// touch change sides at such points alone: a stretch inside b lies next to one of them.
Stretches stretchesAlong(const QPolygonF &a, const QPolygonF &b, const LoopRegion &inB, const QRectF &reach)
{
    const double t = kLoopTouchMm;
    // b's vertices that may lie on a's edges, by x.
    std::vector<QPointF> near;
    for (qsizetype i = 0; i + 1 < b.size(); ++i) {
        if (reach.contains(b[i]))
            near.push_back(b[i]);
    }
    std::sort(near.begin(), near.end(), [](const QPointF &u, const QPointF &v) { return u.x() < v.x(); });
    Stretches found;
    std::vector<double> cuts;
    for (qsizetype i = 1; i < a.size() && !found.inside; ++i) {
        const QPointF p = a[i - 1], q = a[i];
        if (std::max(p.x(), q.x()) < reach.left() || std::min(p.x(), q.x()) > reach.right()
            || std::max(p.y(), q.y()) < reach.top() || std::min(p.y(), q.y()) > reach.bottom())
            continue;
        const QPointF d = q - p;
        const double length2 = QPointF::dotProduct(d, d);
        if (!(length2 > 0.0))
            continue;
        cuts.assign({0.0, 1.0});
        bool meets = inB.where(p, t) == 0 || inB.where(q, t) == 0;
        const auto from = std::lower_bound(near.cbegin(), near.cend(), std::min(p.x(), q.x()) - t,
                                           [](const QPointF &v, double x) { return v.x() < x; });
        for (auto v = from; v != near.cend() && v->x() <= std::max(p.x(), q.x()) + t; ++v) {
            if (squaredDistanceToSegment(*v, p, q) <= t * t) {
                cuts.push_back(std::clamp(QPointF::dotProduct(*v - p, d) / length2, 0.0, 1.0));
                meets = true;
            }
        }
        if (!meets)
            continue;
        std::sort(cuts.begin(), cuts.end());
        for (size_t k = 1; k < cuts.size(); ++k) {
            if (!(cuts[k] - cuts[k - 1] > 1e-12))
                continue;
            const int side = inB.where(p + 0.5 * (cuts[k - 1] + cuts[k]) * d, t);
            if (side > 0)
                found.inside = true;
            else if (side < 0)
                found.outside = true;
            else
                found.along = true;
        }
    }
    return found;
}

} // namespace

bool insidesOverlap(const QPolygonF &a, const QPolygonF &b)
{
    const QRectF ra = a.boundingRect(), rb = b.boundingRect();
    const double t = 2 * kLoopTouchMm;
    const double left = std::max(ra.left(), rb.left()) - t, right = std::min(ra.right(), rb.right()) + t;
    const double top = std::max(ra.top(), rb.top()) - t, bottom = std::min(ra.bottom(), rb.bottom()) + t;
    if (!(left <= right && top <= bottom))
        return false;
    const QRectF reach(QPointF(left, top), QPointF(right, bottom));
    const LoopRegion inA(a), inB(b);
    const Stretches ofA = stretchesAlong(a, b, inB, reach);
    if (ofA.inside)
        return true;
    const Stretches ofB = stretchesAlong(b, a, inA, reach);
    if (ofB.inside)
        return true;
    // Every stretch told lies along the other outline: the two run along one outline all round.
    return (ofA.along || ofB.along) && !ofA.outside && !ofB.outside;
}
