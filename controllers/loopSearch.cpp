// Grid and band searches over the loops of one drawing.
#include "loopSearch.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

// Cuts down the work of finding which loops hold others. One index files rectangles in a grid of
// ever finer levels and returns those that might hold a given rectangle; the other sorts a loop's
// edges into horizontal bands, so that a point is tested against the edges near its height only.
// Both are built whole in their constructors, where the scale (origin and extent, or band count
// and height) must be set before anything is filed, because filing and lookup share the same
// rounding.
HolderCandidates::HolderCandidates(const QList<QRectF> &rects, const QList<qsizetype> *members)
{
    QList<qsizetype> all;
    if (!members) {
        all.resize(rects.size());
        for (qsizetype i = 0; i < rects.size(); ++i)
            all[i] = i;
        members = &all;
    }
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (const qsizetype i : *members) {
        const QRectF &r = rects[i];
        if (first) {
            minX = r.left(), minY = r.top(), maxX = r.right(), maxY = r.bottom();
            first = false;
        } else {
            minX = std::min(minX, r.left()), minY = std::min(minY, r.top());
            maxX = std::max(maxX, r.right()), maxY = std::max(maxY, r.bottom());
        }
    }
    m_origin = QPointF(minX, minY);
    const double extent = std::max(maxX - minX, maxY - minY);
    // With no members, or all of them at one point, the extent is zero; 1.0 keeps the divisions by
    // it defined.
    m_extent = extent > 0.0 && std::isfinite(extent) ? extent : 1.0;
    for (const qsizetype i : *members) {
        const QRectF &r = rects[i];
        const int level = levelOf(r);
        const qint64 x0 = cellOf(r.left(), m_origin.x(), level), x1 = cellOf(r.right(), m_origin.x(), level);
        const qint64 y0 = cellOf(r.top(), m_origin.y(), level), y1 = cellOf(r.bottom(), m_origin.y(), level);
        for (qint64 x = x0; x <= x1; ++x)
            for (qint64 y = y0; y <= y1; ++y)
                m_cells[key(level, x, y)].append(i);
    }
}

// With an extent of 1000, a rectangle 300 across gives log2(3.33) = 1.7, so level 1, whose cells
// are 500 wide.
int HolderCandidates::levelOf(const QRectF &rect) const
{
    // The finest level whose cells are still at least as large as the rectangle, so that it
    // spans at most two cells each way.
    const double size = std::max(rect.width(), rect.height());
    // A rectangle without size fits the finest level; the negated test also catches a size that is
    // not a number.
    if (!(size > 0.0))
        return kLevels;
    const double level = std::floor(std::log2(m_extent / size));
    return int(std::clamp(level, 0.0, double(kLevels)));
}

// The far edge of the extent computes to one past the last cell and is pulled back into it.
// Results never decrease as v grows, which the filing ranges rely on.
qint64 HolderCandidates::cellOf(double v, double origin, int level) const
{
    const double cells = double(qint64(1) << level);
    const double at = std::floor((v - origin) / m_extent * cells);
    // Written so that a value that is not a number lands in the first cell.
    return at > 0.0 ? qint64(std::min(at, cells - 1.0)) : 0;
}

// Each coordinate has 24 bits, so keys stay distinct only while a level has at most 2^24 cells
// each way.
quint64 HolderCandidates::key(int level, qint64 x, qint64 y)
{
    return (quint64(level) << 48) | (quint64(x) << 24) | quint64(y);
}

// Appends to out without clearing it. One cell is read per level and a rectangle is filed at one
// level, so a member listed once comes back at most once. The results still need a real
// containment test.
void HolderCandidates::candidates(const QRectF &rect, std::vector<qsizetype> &out) const
{
    // A holder is at least as large as the rectangle, so it is filed at its level or a coarser
    // one, in the cell of each level that holds the rectangle's centre.
    const QPointF c = rect.center();
    const int finest = levelOf(rect);
    for (int level = 0; level <= finest; ++level) {
        const auto it = m_cells.constFind(key(level, cellOf(c.x(), m_origin.x(), level), cellOf(c.y(), m_origin.y(), level)));
        if (it != m_cells.cend())
            out.insert(out.end(), it->cbegin(), it->cend());
    }
}

// Projects p on the line and clamps to the ends: for a (0,0), b (10,0) and p (13,4), t is 1.3, cut
// to 1, and the distance is 5, measured to b.
double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    if (lengthSquared <= 0.0)
        return QLineF(p, a).length();
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0);
    return QLineF(p, a + t * ab).length();
}

LoopRegion::LoopRegion(const QPolygonF &loop) : m_loop(loop), m_box(loop.boundingRect())
{
    // Edge i runs from point i - 1 to point i, so the closing edge exists only if the last point
    // repeats the first.
    const qsizetype edges = std::max<qsizetype>(m_loop.size() - 1, 0);
    // About one band per two edges, fewer when long edges would be listed in too many bands.
    auto spans = [&](qsizetype bands, std::vector<qsizetype> *start, std::vector<qsizetype> *list) {
        m_bands = bands;
        m_bandHeight = m_box.height() > 0.0 ? m_box.height() / double(bands) : 1.0;
        qsizetype total = 0;
        std::vector<qsizetype> count(size_t(bands) + 1, 0);
        for (qsizetype i = 1; i <= edges; ++i) {
            const double y0 = std::min(m_loop[i - 1].y(), m_loop[i].y());
            const double y1 = std::max(m_loop[i - 1].y(), m_loop[i].y());
            const qsizetype b0 = bandOf(y0), b1 = bandOf(y1);
            total += b1 - b0 + 1;
            if (start)
                for (qsizetype b = b0; b <= b1; ++b)
                    ++count[size_t(b) + 1];
        }
        if (start) {
            // Running sums turn counts into starts: bands with 2, 0 and 3 edges give 0, 2, 2, 5,
            // and band b owns the entries from start b up to start b + 1.
            for (qsizetype b = 0; b < bands; ++b)
                count[size_t(b) + 1] += count[size_t(b)];
            *start = count;
            list->assign(size_t(total), 0);
            std::vector<qsizetype> fill(count.begin(), count.end() - 1);
            for (qsizetype i = 1; i <= edges; ++i) {
                const qsizetype b0 = bandOf(std::min(m_loop[i - 1].y(), m_loop[i].y()));
                const qsizetype b1 = bandOf(std::max(m_loop[i - 1].y(), m_loop[i].y()));
                for (qsizetype b = b0; b <= b1; ++b)
                    (*list)[size_t(fill[size_t(b)]++)] = i;
            }
        }
        return total;
    };
    qsizetype bands = std::clamp<qsizetype>(edges / 2, 1, 65536);
    // For 1000 edges, 20 of them full height and the rest in one band each, 500 bands need 10980
    // entries, over the limit of 8000; 250 bands need 5980.
    while (bands > 1 && spans(bands, nullptr, nullptr) > 8 * edges)
        bands /= 2;
    // With three edges or fewer the loop above makes no counting pass, so this call is also what
    // sets m_bands and m_bandHeight.
    spans(bands, &m_bandStart, &m_bandEdges);
}

qsizetype LoopRegion::bandOf(double y) const
{
    const double at = std::floor((y - m_box.top()) / m_bandHeight);
    return at > 0.0 ? qsizetype(std::min(at, double(m_bands - 1))) : 0;
}

bool LoopRegion::inside(const QPointF &p) const
{
    if (!(p.x() >= m_box.left() && p.x() <= m_box.right() && p.y() >= m_box.top() && p.y() <= m_box.bottom()))
        return false;
    const qsizetype b = bandOf(p.y());
    bool in = false;
    for (qsizetype k = m_bandStart[size_t(b)]; k < m_bandStart[size_t(b) + 1]; ++k) {
        const QPointF &a = m_loop[m_bandEdges[size_t(k)] - 1];
        const QPointF &c = m_loop[m_bandEdges[size_t(k)]];
        // A vertex level with p counts as not above it, so two edges meeting there on the way up
        // count as one crossing. Horizontal edges never pass, which keeps the division below from
        // dividing by zero.
        if ((a.y() > p.y()) != (c.y() > p.y())) {
            const double x = a.x() + (p.y() - a.y()) * (c.x() - a.x()) / (c.y() - a.y());
            if (x > p.x())
                in = !in;
        }
    }
    return in;
}

bool LoopRegion::nearEdge(const QPointF &p, double tolerance) const
{
    if (m_bandStart.empty())
        return false;
    // An edge within the tolerance has a point in this range of heights, so it is listed in at
    // least one of these bands.
    const qsizetype b0 = bandOf(p.y() - tolerance), b1 = bandOf(p.y() + tolerance);
    for (qsizetype b = b0; b <= b1; ++b) {
        for (qsizetype k = m_bandStart[size_t(b)]; k < m_bandStart[size_t(b) + 1]; ++k) {
            const qsizetype i = m_bandEdges[size_t(k)];
            if (distanceToSegment(p, m_loop[i - 1], m_loop[i]) <= tolerance)
                return true;
        }
    }
    return false;
}

// Tests the vertices of inner only; an empty inner counts as held.
bool LoopRegion::holds(const QPolygonF &inner, double tolerance) const
{
    for (const QPointF &p : inner) {
        if (!inside(p) && !nearEdge(p, tolerance))
            return false;
    }
    return true;
}
