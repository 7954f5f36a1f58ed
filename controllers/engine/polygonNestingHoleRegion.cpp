// Even-odd regions with a band index of their edges: the point, crossing and overlap queries of
// the hole-first pass's containment and clearance tests.
#include "polygonNestingHoleRegion.h"

#include <algorithm>
#include <cmath>

namespace HoleFirst {

namespace {

// About this many edges per band; a band never gets thinner than a thousandth of a millimetre.
constexpr int kEdgesPerBand = 4;
constexpr int kMaxBands = 4096;
constexpr double kMinBandHeight = 1e-3;

// Borders count as meeting. Horizontal and vertical edges have boxes without height or width,
// which a strict comparison would miss.
bool boxesMeet(double minX1, double maxX1, double minY1, double maxY1, double minX2, double maxX2,
               double minY2, double maxY2)
{
    return minX1 <= maxX2 && minX2 <= maxX1 && minY1 <= maxY2 && minY2 <= maxY1;
}

} // namespace

// Touching end points count as meeting. Parallel segments never do, even when they lie on top of
// each other.
bool segmentsMeet(const QPointF &a1, const QPointF &a2, const QPointF &b1, const QPointF &b2)
{
    // QLineF::intersects, term by term, so that both tests agree to the last bit.
    const QPointF a = a2 - a1;
    const QPointF b = b1 - b2;
    const QPointF c = a1 - b1;
    const double denominator = a.y() * b.x() - a.x() * b.y();
    if (denominator == 0 || !std::isfinite(denominator))
        return false;
    const double reciprocal = 1 / denominator;
    // na and nb are the positions of the crossing along each segment, from 0 to 1. For
    // (0,0)-(10,0) and (5,-5)-(5,5) the denominator is 100 and both come to 0.5, so the segments
    // meet.
    const double na = (b.y() * c.x() - b.x() * c.y()) * reciprocal;
    if (na < 0 || na > 1)
        return false;
    const double nb = (a.x() * c.y() - a.y() * c.x()) * reciprocal;
    return !(nb < 0 || nb > 1);
}

// Accepts closed and open loops alike: the wrap-around adds the last edge, and where the first
// point is repeated that edge has no length and is dropped.
Region::Region(const QList<QPolygonF> &loops)
{
    for (const QPolygonF &loop : loops) {
        if (loop.size() < 2)
            continue;
        m_loops.append(loop);
        for (qsizetype i = 0; i < loop.size(); ++i) {
            const QPointF a = loop[i];
            const QPointF b = loop[(i + 1) % loop.size()];
            if (a == b)
                continue;
            m_edges.push_back({a, b, std::min(a.x(), b.x()), std::max(a.x(), b.x()),
                               std::min(a.y(), b.y()), std::max(a.y(), b.y())});
        }
        m_bounds = m_bounds.isNull() ? loop.boundingRect() : m_bounds.united(loop.boundingRect());
    }
    if (m_edges.empty())
        return;
    // 400 edges give 100 bands; over a height of 50 each is 0.5 high. The extra band allocated
    // below takes edges that lie exactly on the lower bound, where the index comes to 100.
    const int bands = std::clamp(int(m_edges.size() / kEdgesPerBand), 1, kMaxBands);
    m_bandHeight = std::max(m_bounds.height() / bands, kMinBandHeight);
    m_bands.resize(size_t(std::max(1, int(std::ceil(m_bounds.height() / m_bandHeight)) + 1)));
    // An edge is filed in every band it passes through, so contains needs to read only one.
    for (size_t i = 0; i < m_edges.size(); ++i) {
        const int first = bandOf(m_edges[i].minY);
        const int last = bandOf(m_edges[i].maxY);
        for (int band = first; band <= last; ++band)
            m_bands[size_t(band)].push_back(int(i));
    }
}

// Clamps to the existing bands: anything above the region maps to the first and anything below to
// the last. The comparison is done in double, before the cast, so a huge index cannot overflow
// int.
int Region::bandOf(double y) const
{
    const double index = std::floor((y - m_bounds.top()) / m_bandHeight);
    if (!(index > 0.0))  // also NaN
        return 0;
    const int last = int(m_bands.size()) - 1;
    return index >= double(last) ? last : int(index);
}

// Runs the test on the edges whose box meets that of the segment p-q and stops at the first hit.
template <typename Test>
bool Region::anyEdgeNear(const QPointF &p, const QPointF &q, Test test) const
{
    const double minX = std::min(p.x(), q.x()), maxX = std::max(p.x(), q.x());
    const double minY = std::min(p.y(), q.y()), maxY = std::max(p.y(), q.y());
    if (!boxesMeet(minX, maxX, minY, maxY, m_bounds.left(), m_bounds.right(), m_bounds.top(),
                   m_bounds.bottom()))
        return false;
    const int first = bandOf(minY);
    const int last = bandOf(maxY);
    for (int band = first; band <= last; ++band) {
        for (int i : m_bands[size_t(band)]) {
            const Edge &e = m_edges[size_t(i)];
            // An edge in several bands is tested in the first band both share.
            if (band != std::max(first, bandOf(e.minY)))
                continue;
            if (boxesMeet(minX, maxX, minY, maxY, e.minX, e.maxX, e.minY, e.maxY) && test(e))
                return true;
        }
    }
    return false;
}

// Counts the edges to the right of the point; an odd number means inside, so a loop within a loop
// acts as a hole. No check on the left bound is needed, since a point out there sees an even
// number.
bool Region::contains(const QPointF &point) const
{
    if (m_edges.empty() || point.y() < m_bounds.top() || point.y() > m_bounds.bottom()
        || point.x() > m_bounds.right())
        return false;
    bool inside = false;
    for (int i : m_bands[size_t(bandOf(point.y()))]) {
        const Edge &e = m_edges[size_t(i)];
        // An end point at exactly the point's height counts as not above it. A corner passed by
        // the ray is therefore counted once, not twice, and horizontal edges drop out before the
        // division by their height.
        if ((e.a.y() > point.y()) == (e.b.y() > point.y()))
            continue;
        const double x = e.a.x() + (point.y() - e.a.y()) * (e.b.x() - e.a.x()) / (e.b.y() - e.a.y());
        if (point.x() < x)
            inside = !inside;
    }
    return inside;
}

// Looks at boundaries only: a loop lying wholly inside the region without touching an edge gives
// false.
bool Region::meetsLoop(const QPolygonF &loop, const QPointF &shift) const
{
    const qsizetype n = loop.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF p = loop[i] + shift;
        const QPointF q = loop[(i + 1) % n] + shift;
        if (anyEdgeNear(p, q, [&](const Edge &e) { return segmentsMeet(p, q, e.a, e.b); }))
            return true;
    }
    return false;
}

// The shift moves this region while other stays in place, which lets clearAt reuse one clearance
// region for all positions.
bool Region::overlaps(const QPointF &shift, const Region &other) const
{
    if (isEmpty() || other.isEmpty())
        return false;
    const QRectF moved = m_bounds.translated(shift);
    const QRectF &o = other.m_bounds;
    if (!boxesMeet(moved.left(), moved.right(), moved.top(), moved.bottom(), o.left(), o.right(),
                   o.top(), o.bottom()))
        return false;
    // Without crossing edges every loop lies wholly inside or wholly outside the other region,
    // so one point per loop decides.
    for (const QPolygonF &loop : m_loops) {
        if (other.meetsLoop(loop, shift))
            return true;
    }
    for (const QPolygonF &loop : m_loops) {
        if (other.contains(loop.first() + shift))
            return true;
    }
    // Covers the case where other lies wholly within this region. Here the point is moved back by
    // the shift, because this region's edges are stored unshifted.
    for (const QPolygonF &loop : other.m_loops) {
        if (contains(loop.first() - shift))
            return true;
    }
    return false;
}

} // namespace HoleFirst
