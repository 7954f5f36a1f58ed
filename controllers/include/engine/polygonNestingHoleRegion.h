// Regions the hole-first pass tests fillers against: closed loops under the even-odd rule with
// their edges indexed by horizontal bands, so that a point or a moved outline is tested against
// the few edges near it instead of a whole detailed outline.
#pragma once

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <vector>

namespace HoleFirst {

// Sheet coordinates, mm. Built once from its loops and then only queried; a region is used by
// one thread at a time. Loops may repeat their first point at the end; zero-length edges are
// left out.
class Region
{
public:
    Region() = default;
    explicit Region(const QList<QPolygonF> &loops);

    bool isEmpty() const { return m_edges.empty(); }
    const QList<QPolygonF> &loops() const { return m_loops; }
    // Bounding rectangle of the loops; null for an empty region.
    const QRectF &bounds() const { return m_bounds; }

    // Even-odd test by the crossings of a ray towards +x; a point on an edge may come out
    // either way.
    bool contains(const QPointF &point) const;
    // True when some edge of the closed loop `loop` moved by `shift` meets some edge of the
    // region: a bounded intersection in QLineF's sense (end points included, parallel edges
    // never meet).
    bool meetsLoop(const QPolygonF &loop, const QPointF &shift) const;
    // True when this region moved by `shift` and `other` share area: an edge of one meets an
    // edge of the other, or a loop of one starts inside the other.
    bool overlaps(const QPointF &shift, const Region &other) const;

private:
    struct Edge {
        QPointF a, b;
        double minX, maxX, minY, maxY;
    };
    int bandOf(double y) const;
    // Calls `test` for every edge that may meet the segment from p to q (boxes overlapping),
    // each once; stops and answers true as soon as `test` does.
    template <typename Test>
    bool anyEdgeNear(const QPointF &p, const QPointF &q, Test test) const;

    QList<QPolygonF> m_loops;
    std::vector<Edge> m_edges;
    // Edge indices per band of height m_bandHeight from m_bounds.top(), ascending.
    std::vector<std::vector<int>> m_bands;
    double m_bandHeight = 1.0;
    QRectF m_bounds;
};

// True when the segments a1-a2 and b1-b2 meet: the intersection of their lines lies on both,
// end points included; parallel segments never meet. The same answer as QLineF::intersects
// giving QLineF::BoundedIntersection.
bool segmentsMeet(const QPointF &a1, const QPointF &a2, const QPointF &b1, const QPointF &b2);

} // namespace HoleFirst
