// Searches among the loops of one drawing that stay fast when it holds a great many: which
// rectangles may hold a given one, and whether a point lies inside or near one loop's outline.
#pragma once

#include <QHash>
#include <QList>
#include <QPolygonF>
#include <QRectF>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// The distance from p to the segment from a to b (to a when they coincide).
double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b);
// Its square, without the root: for comparisons with a squared distance. Inline, for the
// loops that compare it edge by edge.
inline double squaredDistanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    const double t = lengthSquared > 0.0 ? std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0) : 0.0;
    const QPointF off = p - (a + t * ab);
    return QPointF::dotProduct(off, off);
}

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

    // The same candidates, handed to `visit` one at a time in the order they were filed (their
    // order in `members`) until it answers true, leaving out the leading ones for which
    // `skip(index)` is true. `skip` must be true for a prefix of the filed order and false after
    // it (a lower bound on a key the members were filed by): the skipped ones are passed over by
    // bisection, not one by one, and candidates past the first that `visit` takes are never
    // looked at. So a search for the first of many nested or stacked rectangles that holds one
    // costs time in the few it looks at, not in all that may hold it.
    template<typename Skip, typename Visit>
    void visitInOrder(const QRectF &rect, Skip skip, Visit visit) const;

private:
    static constexpr int kLevels = 20;
    int levelOf(const QRectF &rect) const;
    qint64 cellOf(double v, double origin, int level) const;
    static quint64 key(int level, qint64 x, qint64 y);

    // The runs of m_members of the cells that may hold `rect`, one per level.
    int runsAround(const QRectF &rect, std::pair<qsizetype, qsizetype> *runs) const;

    QPointF m_origin;
    double m_extent = 1.0;
    // Per cell, the run [first, second) of m_members filed in it.
    QHash<quint64, std::pair<qsizetype, qsizetype>> m_runs;
    QList<qsizetype> m_members;
    // Parallel to m_members: each member's place in the filed order.
    QList<qsizetype> m_order;
};

template<typename Skip, typename Visit>
void HolderCandidates::visitInOrder(const QRectF &rect, Skip skip, Visit visit) const
{
    std::pair<qsizetype, qsizetype> runs[kLevels + 1];
    const int count = runsAround(rect, runs);
    // Each run lists its cell's members in filed order: past the skipped prefix of each, the runs
    // are merged by always taking the run whose next member was filed first.
    for (int r = 0; r < count; ++r) {
        qsizetype lo = runs[r].first, hi = runs[r].second;
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (skip(m_members[mid]))
                lo = mid + 1;
            else
                hi = mid;
        }
        runs[r].first = lo;
    }
    for (;;) {
        int next = -1;
        for (int r = 0; r < count; ++r) {
            if (runs[r].first < runs[r].second
                && (next < 0 || m_order[runs[r].first] < m_order[runs[next].first]))
                next = r;
        }
        if (next < 0 || visit(m_members[runs[next].first++]))
            return;
    }
}

// The boxes of a list, grown by a margin on each side, filed so that the pairs that meet (overlap
// or touch) are found without comparing every pair. Level 0 is one cell over all the boxes and
// each level halves the cells; a box is filed at the finest level whose cells are still at least
// its size, in the cell of its top-left corner. A box is compared only with the boxes of its own
// level and the coarser ones in the three cells around it each way, so that an array or a column
// of boxes costs a few comparisons per box.
class MeetingBoxes
{
public:
    MeetingBoxes(const QList<QRectF> &boxes, double margin);

    // False when some box is not finite: nothing can be said of which boxes meet.
    bool valid() const { return m_valid; }

    // Calls meet(i, j) once for every two boxes i != j that meet, in no particular order, until it
    // answers false. Returns false, having stopped, when `meet` answered false, when `comparisons`
    // comparisons of boxes (meeting or not) were not enough, or when the boxes are not valid.
    // `used`, when given, grows by the comparisons made.
    template<typename Meet>
    bool forEachMeetingPair(qsizetype comparisons, Meet meet, qsizetype *used = nullptr) const;

    // How many comparisons forEachMeetingPair makes at least, told by how many boxes each cell
    // holds without walking them: those of one cell are compared with one another.
    qsizetype comparisonsAtLeast() const;

private:
    static constexpr int kLevels = 20;
    qint64 cellOf(double v, double origin, int level) const;
    static quint64 key(int level, qint64 x, qint64 y)
    {
        return (quint64(level) << 48) | (quint64(x) << 24) | quint64(y);
    }

    bool m_valid = true;
    QList<QRectF> m_grown;
    QList<int> m_level;
    QPointF m_origin;
    double m_extent = 1.0;
    bool m_levelUsed[kLevels + 1] = {};
    // The boxes by cell; each cell's boxes are one run of m_filed.
    std::vector<std::pair<quint64, qsizetype>> m_filed;
    QHash<quint64, std::pair<size_t, size_t>> m_cells;
};

template<typename Meet>
bool MeetingBoxes::forEachMeetingPair(qsizetype comparisons, Meet meet, qsizetype *used) const
{
    if (!m_valid)
        return false;
    // What is left of the allowance when the walk ends, however it ends, tells what it used.
    struct Count {
        const qsizetype allowed;
        const qsizetype &left;
        qsizetype *used;
        ~Count()
        {
            if (used)
                *used += allowed - std::max<qsizetype>(left, 0);
        }
    } count{comparisons, comparisons, used};
    auto meets = [](const QRectF &a, const QRectF &b) {
        return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
    };
    // Of two boxes that meet, the one filed at the finer level finds the other (at one level, the
    // one listed first does): a box filed no finer than box i has its corner at most one of its
    // level's cells before box i, so three cells each way hold every one that can meet it.
    for (qsizetype i = 0; i < m_grown.size(); ++i) {
        const QRectF &r = m_grown[i];
        for (int l = 0; l <= m_level[i]; ++l) {
            if (!m_levelUsed[l])
                continue;
            const double cell = m_extent / double(qint64(1) << l);
            const qint64 x0 = cellOf(r.left() - cell, m_origin.x(), l), x1 = cellOf(r.right(), m_origin.x(), l);
            const qint64 y0 = cellOf(r.top() - cell, m_origin.y(), l), y1 = cellOf(r.bottom(), m_origin.y(), l);
            for (qint64 x = x0; x <= x1; ++x) {
                for (qint64 y = y0; y <= y1; ++y) {
                    const auto run = m_cells.constFind(key(l, x, y));
                    if (run == m_cells.cend())
                        continue;
                    for (size_t k = run->first; k < run->second; ++k) {
                        const qsizetype j = m_filed[k].second;
                        if (j == i || (m_level[j] == m_level[i] && j < i))
                            continue;
                        if (--comparisons < 0)
                            return false;
                        if (meets(r, m_grown[j]) && !meet(i, j))
                            return false;
                    }
                }
            }
        }
    }
    return true;
}

// For each box, true when it meets no other box of the list once every box is grown by `margin`
// on each side (boxes that touch meet). Past `comparisons` comparisons in all (boxes heaped on one
// another), and when a box is not finite, every box counts as meeting another. Thread-safe.
QList<bool> boxesApart(const QList<QRectF> &boxes, double margin, qsizetype comparisons);

// One explicitly closed loop prepared for many point tests: its edges sorted into horizontal
// bands, so that a test looks at the edges of its band rather than at all of them.
class LoopRegion
{
public:
    explicit LoopRegion(const QPolygonF &loop);

    // True when every vertex of `inner` lies inside the loop (odd-even) or within `tolerance` mm
    // of one of its edges. `innerBox` is the bounding rectangle of `inner`.
    bool holds(const QPolygonF &inner, const QRectF &innerBox, double tolerance) const;
    bool holds(const QPolygonF &inner, double tolerance) const { return holds(inner, inner.boundingRect(), tolerance); }

    // True when every vertex of `inner` lies within `tolerance` mm of one of the loop's edges: a
    // loop that follows this one's outline (drawn over it again, or inscribed in it).
    bool follows(const QPolygonF &inner, double tolerance) const;

    // Where p lies: 0 within `tolerance` mm of an edge, else 1 inside the loop (odd-even), -1
    // outside.
    int where(const QPointF &p, double tolerance) const
    {
        return nearEdge(p, tolerance) ? 0 : inside(p) ? 1 : -1;
    }

private:
    // Edge and table positions: a loop has far fewer than 2^31 edges, and a table lists each
    // edge at most eight times over.
    using Index = std::int32_t;

    bool inside(const QPointF &p) const;
    bool nearEdge(const QPointF &p, double tolerance) const;
    bool edgeMeets(const QRectF &box) const;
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
