// Searches among the loops of one drawing that stay fast when it holds a great many: which
// rectangles may hold a given one, and whether a point lies inside or near one loop's outline.
#pragma once

#include <QHash>
#include <QList>
#include <QPolygonF>
#include <QRectF>

#include <cstdint>
#include <utility>
#include <vector>

// The distance from p to the segment from a to b (to a when they coincide).
double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b);

// The rectangles of a list, found by a rectangle they hold. Each rectangle is filed in the cells
// of the one grid level whose cells are at least its size, so that a query looks at one cell per
// level and meets only rectangles of its neighbourhood, whatever the coordinates' magnitude.
class HolderCandidates
{
public:
    // Files rects[i] for every i of `members` (all of them when `members` is null).
    explicit HolderCandidates(const QList<QRectF> &rects, const QList<qsizetype> *members = nullptr);

    // Appends to `out` the index of every filed rectangle that may hold `rect` (contain it, edges
    // included): each one that does is listed exactly once, some that do not may be listed too.
    void candidates(const QRectF &rect, std::vector<qsizetype> &out) const;

private:
    static constexpr int kLevels = 20;
    int levelOf(const QRectF &rect) const;
    qint64 cellOf(double v, double origin, int level) const;
    static quint64 key(int level, qint64 x, qint64 y);

    QPointF m_origin;
    double m_extent = 1.0;
    // Per cell, the run [first, second) of m_members filed in it.
    QHash<quint64, std::pair<qsizetype, qsizetype>> m_runs;
    QList<qsizetype> m_members;
};

// One explicitly closed loop prepared for many point tests: its edges sorted into horizontal
// bands, so that a test looks at the edges of its band rather than at all of them.
class LoopRegion
{
public:
    explicit LoopRegion(const QPolygonF &loop);

    // True when every vertex of `inner` lies inside the loop (odd-even) or within `tolerance` mm
    // of one of its edges.
    bool holds(const QPolygonF &inner, double tolerance) const;

    // True when every vertex of `inner` lies within `tolerance` mm of one of the loop's edges: a
    // loop that follows this one's outline (drawn over it again, or inscribed in it).
    bool follows(const QPolygonF &inner, double tolerance) const;

private:
    // Edge and table positions: a loop has far fewer than 2^31 edges, and a table lists each
    // edge at most eight times over.
    using Index = std::int32_t;

    bool inside(const QPointF &p) const;
    bool nearEdge(const QPointF &p, double tolerance) const;
    qsizetype bandOf(double y) const;
    void setBands(qsizetype bands);
    // The first and the last band that edge i (from m_loop[i - 1] to m_loop[i]) spans.
    std::pair<qsizetype, qsizetype> edgeBands(qsizetype i) const;
    // The entries the band tables take at the current band count.
    qsizetype listedEdges() const;

    const QPolygonF m_loop; // const, so that reading it never detaches a copy
    QRectF m_box;
    qsizetype m_bands = 1;
    double m_bandsPerMm = 1.0;
    std::vector<Index> m_bandStart; // edges of band b: m_bandEdges[m_bandStart[b] .. m_bandStart[b + 1])
    std::vector<Index> m_bandEdges; // edge i runs from m_loop[i - 1] to m_loop[i]
};
