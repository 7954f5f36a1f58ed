// Grid and band searches over the loops of one drawing.
#include "loopSearch.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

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
    m_extent = extent > 0.0 && std::isfinite(extent) ? extent : 1.0;
    // Every (cell, rectangle) entry, then the entries sorted by cell: each cell's rectangles are
    // one run of m_members, in the order given, without a list of their own.
    std::vector<std::pair<quint64, qsizetype>> entries;
    entries.reserve(size_t(members->size()));
    QList<qsizetype> filedAt(rects.size(), 0);
    for (qsizetype k = 0; k < members->size(); ++k)
        filedAt[(*members)[k]] = k;
    for (const qsizetype i : *members) {
        const QRectF &r = rects[i];
        const int level = levelOf(r);
        const qint64 x0 = cellOf(r.left(), m_origin.x(), level), x1 = cellOf(r.right(), m_origin.x(), level);
        const qint64 y0 = cellOf(r.top(), m_origin.y(), level), y1 = cellOf(r.bottom(), m_origin.y(), level);
        for (qint64 x = x0; x <= x1; ++x)
            for (qint64 y = y0; y <= y1; ++y)
                entries.push_back({key(level, x, y), i});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    m_members.reserve(qsizetype(entries.size()));
    m_order.reserve(qsizetype(entries.size()));
    for (size_t k = 0; k < entries.size();) {
        const quint64 cell = entries[k].first;
        const qsizetype first = m_members.size();
        for (; k < entries.size() && entries[k].first == cell; ++k) {
            m_members.append(entries[k].second);
            m_order.append(filedAt[entries[k].second]);
        }
        m_runs.insert(cell, {first, m_members.size()});
    }
}

int HolderCandidates::levelOf(const QRectF &rect) const
{
    // The finest level whose cells are still at least as large as the rectangle, so that it
    // spans at most two cells each way.
    const double size = std::max(rect.width(), rect.height());
    if (!(size > 0.0))
        return kLevels;
    const double level = std::floor(std::log2(m_extent / size));
    return int(std::clamp(level, 0.0, double(kLevels)));
}

qint64 HolderCandidates::cellOf(double v, double origin, int level) const
{
    const double cells = double(qint64(1) << level);
    const double at = std::floor((v - origin) / m_extent * cells);
    // Written so that a value that is not a number lands in the first cell.
    return at > 0.0 ? qint64(std::min(at, cells - 1.0)) : 0;
}

quint64 HolderCandidates::key(int level, qint64 x, qint64 y)
{
    return (quint64(level) << 48) | (quint64(x) << 24) | quint64(y);
}

int HolderCandidates::runsAround(const QRectF &rect, std::pair<qsizetype, qsizetype> *runs) const
{
    // A holder is at least as large as the rectangle, so it is filed at its level or a coarser
    // one, in the cell of each level that holds the rectangle's centre.
    const QPointF c = rect.center();
    const int finest = levelOf(rect);
    int count = 0;
    for (int level = 0; level <= finest; ++level) {
        const auto it = m_runs.constFind(key(level, cellOf(c.x(), m_origin.x(), level), cellOf(c.y(), m_origin.y(), level)));
        if (it != m_runs.cend())
            runs[count++] = *it;
    }
    return count;
}

void HolderCandidates::candidates(const QRectF &rect, std::vector<qsizetype> &out) const
{
    std::pair<qsizetype, qsizetype> runs[kLevels + 1];
    const int count = runsAround(rect, runs);
    for (int r = 0; r < count; ++r)
        out.insert(out.end(), m_members.cbegin() + runs[r].first, m_members.cbegin() + runs[r].second);
}

MeetingBoxes::MeetingBoxes(const QList<QRectF> &boxes, double margin) : m_grown(boxes.size()), m_level(boxes.size())
{
    const qsizetype n = boxes.size();
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (qsizetype i = 0; i < n; ++i) {
        m_grown[i] = boxes[i].normalized().adjusted(-margin, -margin, margin, margin);
        const QRectF &r = m_grown[i];
        if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right())
            || !std::isfinite(r.bottom())) {
            m_valid = false;
            return;
        }
        minX = i == 0 ? r.left() : std::min(minX, r.left());
        minY = i == 0 ? r.top() : std::min(minY, r.top());
        maxX = i == 0 ? r.right() : std::max(maxX, r.right());
        maxY = i == 0 ? r.bottom() : std::max(maxY, r.bottom());
    }
    m_origin = QPointF(minX, minY);
    const double extent = std::max(maxX - minX, maxY - minY);
    m_extent = extent > 0.0 ? extent : 1.0;
    m_filed.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const double size = std::max(m_grown[i].width(), m_grown[i].height());
        const double level = size > 0.0 ? std::floor(std::log2(m_extent / size)) : double(kLevels);
        m_level[i] = int(std::clamp(level, 0.0, double(kLevels)));
        m_levelUsed[m_level[i]] = true;
        m_filed.push_back({key(m_level[i], cellOf(m_grown[i].left(), minX, m_level[i]),
                               cellOf(m_grown[i].top(), minY, m_level[i])),
                           i});
    }
    std::sort(m_filed.begin(), m_filed.end());
    m_cells.reserve(qsizetype(m_filed.size()));
    for (size_t k = 0; k < m_filed.size();) {
        const size_t first = k;
        while (k < m_filed.size() && m_filed[k].first == m_filed[first].first)
            ++k;
        m_cells.insert(m_filed[first].first, {first, k});
    }
}

qsizetype MeetingBoxes::comparisonsAtLeast() const
{
    if (!m_valid)
        return 0;
    qsizetype count = 0;
    for (auto run = m_cells.cbegin(); run != m_cells.cend(); ++run) {
        const qsizetype n = qsizetype(run->second - run->first);
        count += n * (n - 1) / 2;
    }
    return count;
}

qint64 MeetingBoxes::cellOf(double v, double origin, int level) const
{
    const double cells = double(qint64(1) << level);
    const double at = std::floor((v - origin) / m_extent * cells);
    return at > 0.0 ? qint64(std::min(at, cells - 1.0)) : qint64(0);
}

QList<bool> boxesApart(const QList<QRectF> &boxes, double margin, qsizetype comparisons)
{
    QList<bool> apart(boxes.size(), true);
    if (boxes.size() < 2)
        return apart;
    const MeetingBoxes grid(boxes, margin);
    const bool complete = grid.forEachMeetingPair(comparisons, [&](qsizetype i, qsizetype j) {
        apart[i] = apart[j] = false;
        return true;
    });
    return complete ? apart : QList<bool>(boxes.size(), false);
}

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
    const qsizetype edges = std::max<qsizetype>(m_loop.size() - 1, 0);
    // About one band per two edges, fewer when long edges would be listed in too many bands.
    setBands(std::clamp<qsizetype>(edges / 2, 1, 65536));
    while (m_bands > 1 && listedEdges() > 8 * edges)
        setBands(m_bands / 2);
    // Counted per band first, so that each table is allocated once at its final size.
    m_bandStart.assign(size_t(m_bands) + 1, 0);
    for (qsizetype i = 1; i <= edges; ++i) {
        const auto [b0, b1] = edgeBands(i);
        for (qsizetype b = b0; b <= b1; ++b)
            ++m_bandStart[size_t(b) + 1];
    }
    for (qsizetype b = 0; b < m_bands; ++b)
        m_bandStart[size_t(b) + 1] += m_bandStart[size_t(b)];
    m_bandEdges.assign(size_t(m_bandStart.back()), 0);
    std::vector<Index> fill(m_bandStart.begin(), m_bandStart.end() - 1);
    for (qsizetype i = 1; i <= edges; ++i) {
        const auto [b0, b1] = edgeBands(i);
        for (qsizetype b = b0; b <= b1; ++b)
            m_bandEdges[size_t(fill[size_t(b)]++)] = Index(i);
    }
}

void LoopRegion::setBands(qsizetype bands)
{
    m_bands = bands;
    m_bandsPerMm = m_box.height() > 0.0 ? double(bands) / m_box.height() : 1.0;
}

std::pair<qsizetype, qsizetype> LoopRegion::edgeBands(qsizetype i) const
{
    const double y0 = m_loop[i - 1].y(), y1 = m_loop[i].y();
    return {bandOf(std::min(y0, y1)), bandOf(std::max(y0, y1))};
}

qsizetype LoopRegion::listedEdges() const
{
    qsizetype total = 0;
    for (qsizetype i = 1; i < m_loop.size(); ++i) {
        const auto [b0, b1] = edgeBands(i);
        total += b1 - b0 + 1;
    }
    return total;
}

qsizetype LoopRegion::bandOf(double y) const
{
    // Any mapping that never decreases with y keeps every edge in the bands its y range spans.
    // Truncation is the floor here, for positive values only; it costs far less than a call.
    const double at = (y - m_box.top()) * m_bandsPerMm;
    if (!(at > 0.0))
        return 0;
    return at < double(m_bands - 1) ? qsizetype(at) : m_bands - 1;
}

bool LoopRegion::inside(const QPointF &p) const
{
    if (!(p.x() >= m_box.left() && p.x() <= m_box.right() && p.y() >= m_box.top() && p.y() <= m_box.bottom()))
        return false;
    const qsizetype b = bandOf(p.y());
    bool in = false;
    for (qsizetype k = m_bandStart[size_t(b)]; k < m_bandStart[size_t(b) + 1]; ++k) {
        const QPointF &a = m_loop[qsizetype(m_bandEdges[size_t(k)]) - 1];
        const QPointF &c = m_loop[qsizetype(m_bandEdges[size_t(k)])];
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
    const qsizetype b0 = bandOf(p.y() - tolerance), b1 = bandOf(p.y() + tolerance);
    for (qsizetype b = b0; b <= b1; ++b) {
        for (qsizetype k = m_bandStart[size_t(b)]; k < m_bandStart[size_t(b) + 1]; ++k) {
            const qsizetype i = qsizetype(m_bandEdges[size_t(k)]);
            if (distanceToSegment(p, m_loop[i - 1], m_loop[i]) <= tolerance)
                return true;
        }
    }
    return false;
}

// True when the bounding rectangle of an edge meets `box` (edges on its border included).
bool LoopRegion::edgeMeets(const QRectF &box) const
{
    if (m_bandStart.empty())
        return false;
    const qsizetype b0 = bandOf(box.top()), b1 = bandOf(box.bottom());
    for (qsizetype b = b0; b <= b1; ++b) {
        for (qsizetype k = m_bandStart[size_t(b)]; k < m_bandStart[size_t(b) + 1]; ++k) {
            const qsizetype i = qsizetype(m_bandEdges[size_t(k)]);
            const QPointF &a = m_loop[i - 1], &c = m_loop[i];
            if (std::max(a.x(), c.x()) >= box.left() && std::min(a.x(), c.x()) <= box.right()
                && std::max(a.y(), c.y()) >= box.top() && std::min(a.y(), c.y()) <= box.bottom())
                return true;
        }
    }
    return false;
}

bool LoopRegion::holds(const QPolygonF &inner, const QRectF &innerBox, double tolerance) const
{
    if (inner.isEmpty())
        return true;
    // No edge comes near the inner loop's box: the box lies wholly inside the loop or wholly
    // outside it, and one vertex tells which. The box is grown a little so that rounding in the
    // crossing test cannot tell two vertices of it apart.
    const double margin = tolerance + 1e-9 * (1.0 + std::max(std::abs(innerBox.left()), std::abs(innerBox.right()))
                                              + std::max(std::abs(innerBox.top()), std::abs(innerBox.bottom())));
    if (!edgeMeets(innerBox.adjusted(-margin, -margin, margin, margin)) && inside(inner.first()))
        return true;
    for (const QPointF &p : inner) {
        if (!inside(p) && !nearEdge(p, tolerance))
            return false;
    }
    return true;
}

bool LoopRegion::follows(const QPolygonF &inner, double tolerance) const
{
    for (const QPointF &p : inner) {
        if (!nearEdge(p, tolerance))
            return false;
    }
    return true;
}
