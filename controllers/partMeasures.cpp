// Grouping of closed loops into parts, and part measures.
#include "partMeasures.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

constexpr double kOutlineToleranceMm = 0.25;
constexpr double kDuplicateContourShare = 0.01;

double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    if (lengthSquared <= 0.0)
        return QLineF(p, a).length();
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0);
    return QLineF(p, a + t * ab).length();
}

// Painter paths of candidate loops, built only when a candidate is first tested.
class LazyPaths
{
public:
    explicit LazyPaths(const QList<QPolygonF> &loops) : m_loops(loops), m_paths(loops.size()) {}

    const QPainterPath &at(qsizetype i)
    {
        if (!m_paths[i])
            m_paths[i] = outlinePath(m_loops[i]);
        return *m_paths[i];
    }

private:
    const QList<QPolygonF> &m_loops;
    QList<std::optional<QPainterPath>> m_paths;
};

} // namespace

QRectF loopsBounds(const QList<QPolygonF> &loops)
{
    QRectF bounds;
    for (const QPolygonF &loop : loops)
        bounds = bounds.isNull() ? loop.boundingRect() : bounds.united(loop.boundingRect());
    return bounds;
}

QPainterPath outlinePath(const QPolygonF &loop)
{
    QPainterPath path;
    path.addPolygon(loop);
    path.closeSubpath();
    return path;
}

bool loopInsideLoop(const QPainterPath &outerPath, const QPolygonF &outer, const QPolygonF &inner)
{
    for (const QPointF &p : inner) {
        if (outerPath.contains(p))
            continue;
        // The loops are explicitly closed, so the last-to-first segment is not measured.
        bool nearEdge = false;
        for (qsizetype i = 1; i < outer.size() && !nearEdge; ++i)
            nearEdge = distanceToSegment(p, outer[i - 1], outer[i]) <= kOutlineToleranceMm;
        if (!nearEdge)
            return false;
    }
    return true;
}

namespace {

// The smallest of `candidates` (indices in ascending area order) that holds loop j: strictly
// larger in area, its bounding rectangle around j's, and j inside its outline. -1 when none.
qsizetype smallestHolder(qsizetype j, const QList<qsizetype> &ascending, const QList<double> &area,
                         const QList<QRectF> &rect, const QList<QPolygonF> &loops, LazyPaths &paths)
{
    // Only loops past j's own area can hold it.
    auto it = std::upper_bound(ascending.cbegin(), ascending.cend(), area[j],
                               [&](double a, qsizetype c) { return a < area[c]; });
    for (; it != ascending.cend(); ++it) {
        const qsizetype c = *it;
        if (c == j || !(area[c] > area[j]) || !rect[c].contains(rect[j]))
            continue;
        if (loopInsideLoop(paths.at(c), loops[c], loops[j]))
            return c;
    }
    return -1;
}

// A loop within 1 % of the area of the loop around it is the same outline drawn twice.
bool isTwin(double inner, double outer)
{
    return outer > 0.0 && std::abs(inner - outer) <= kDuplicateContourShare * outer;
}

} // namespace

QList<ImportedPart> loopsToParts(const QList<QPolygonF> &loops, QList<QRectF> *partBounds)
{
    if (partBounds)
        partBounds->clear();
    QList<ImportedPart> parts;
    const qsizetype n = loops.size();
    if (n == 0)
        return parts;

    QList<double> area(n);
    QList<QRectF> rect(n);
    for (qsizetype i = 0; i < n; ++i) {
        area[i] = loopArea(loops[i]);
        rect[i] = loops[i].boundingRect();
    }
    QList<qsizetype> ascending(n);
    std::iota(ascending.begin(), ascending.end(), 0);
    std::stable_sort(ascending.begin(), ascending.end(), [&](qsizetype a, qsizetype b) { return area[a] < area[b]; });

    // Every loop's parent is the smallest loop holding it. Counting parents outwards, a loop at
    // even depth is material (a contour, or an island in a hole) and starts a part; a loop at odd
    // depth is a hole of the part just outside it. A loop drawn twice (the inner copy within 1 %
    // of its parent's area) takes its parent's depth and part.
    LazyPaths paths(loops);
    QList<qsizetype> parent(n);
    for (qsizetype j = 0; j < n; ++j)
        parent[j] = smallestHolder(j, ascending, area, rect, loops, paths);
    QList<int> depth(n, 0);
    QList<qsizetype> owner(n);
    for (auto it = ascending.crbegin(); it != ascending.crend(); ++it) {
        // Parents are strictly larger, so they are settled before their children.
        const qsizetype j = *it;
        const qsizetype p = parent[j];
        if (p < 0) {
            depth[j] = 0;
            owner[j] = j;
        } else if (isTwin(area[j], area[p])) {
            depth[j] = depth[p];
            owner[j] = owner[p];
        } else {
            depth[j] = depth[p] + 1;
            owner[j] = depth[j] % 2 == 0 ? j : owner[p];
        }
    }

    for (auto it = ascending.crbegin(); it != ascending.crend(); ++it) {
        const qsizetype o = *it;
        if (owner[o] != o)
            continue;
        QList<QPolygonF> partLoops{loops[o]};
        for (qsizetype i = 0; i < n; ++i) {
            if (i != o && owner[i] == o)
                partLoops.append(loops[i]);
        }
        const QRectF bounds = loopsBounds(partLoops);
        ImportedPart part;
        part.qty = 1;
        part.bounds = QRectF(0.0, 0.0, bounds.width(), bounds.height());
        for (QPolygonF &loop : partLoops)
            loop.translate(-bounds.x(), -bounds.y());
        part.loops = partLoops;
        computePartMeasures(part);
        part.status = PartLoaded;
        parts.append(part);
        if (partBounds)
            partBounds->append(bounds);
    }
    return parts;
}

void computePartMeasures(ImportedPart &part)
{
    part.contourArea = part.holeArea = part.netArea = 0.0;
    part.contourCut = part.holeCut = 0.0;
    part.holeCount = 0;
    const QList<QPolygonF> &loops = part.loops;
    const qsizetype n = loops.size();
    if (n == 0)
        return;
    part.contourArea = loopArea(loops[0]);
    part.contourCut = loopPerimeter(loops[0]);
    if (n == 1) {
        part.netArea = part.contourArea;
        return;
    }

    // The nested loops only; the contour is around all of them.
    QList<double> area(n, 0.0);
    QList<QRectF> rect(n);
    QList<qsizetype> ascending;
    ascending.reserve(n - 1);
    for (qsizetype i = 1; i < n; ++i) {
        area[i] = loopArea(loops[i]);
        rect[i] = loops[i].boundingRect();
        ascending.append(i);
    }
    std::stable_sort(ascending.begin(), ascending.end(), [&](qsizetype a, qsizetype b) { return area[a] < area[b]; });
    LazyPaths paths(loops);
    // Depth 0 is the contour's material: the contour's own copy lies there, the loops inside the
    // contour directly are holes (depth 1), an island in a hole is material again (depth 2), and so
    // on. A copy of a loop (within 1 % of its area) shares the depth of the loop around it and is
    // cut but not counted.
    QList<int> depth(n, 0);
    QList<bool> copy(n, false);
    double islandArea = 0.0;
    for (auto it = ascending.crbegin(); it != ascending.crend(); ++it) {
        const qsizetype k = *it;
        const qsizetype p = smallestHolder(k, ascending, area, rect, loops, paths);
        if (p < 0) {
            copy[k] = isTwin(area[k], part.contourArea);
            depth[k] = copy[k] ? 0 : 1;
        } else {
            copy[k] = isTwin(area[k], area[p]);
            depth[k] = copy[k] ? depth[p] : depth[p] + 1;
        }
    }
    for (qsizetype k = 1; k < n; ++k) {
        part.holeCut += loopPerimeter(loops[k]);
        if (copy[k])
            continue;
        if (depth[k] % 2 == 1) {
            ++part.holeCount;
            part.holeArea += area[k];
        } else {
            islandArea += area[k];
        }
    }
    part.netArea = std::max(part.contourArea - part.holeArea + islandArea, 0.0);
}

void attributeSkippedOutlines(const QList<SkippedOutline> &skipped, const QList<QRectF> &partBounds,
                              QList<ImportedPart> *parts)
{
    if (!parts || parts->isEmpty() || skipped.isEmpty())
        return;
    const qsizetype n = std::min(partBounds.size(), parts->size());
    for (const SkippedOutline &record : skipped) {
        if (record.kind == SkippedOutline::TooDetailed)
            continue;
        const QPointF centre = record.box.center();
        // A simplified outline is one of the part's own loops, so its part holds all of it; the
        // centre alone could fall on a smaller part lying in a notch of its box.
        const bool whole = record.kind == SkippedOutline::Simplified;
        qsizetype winner = -1;
        double winnerSize = 0.0;
        for (qsizetype i = 0; i < n; ++i) {
            const QRectF &b = partBounds[i];
            const QRectF grown = b.adjusted(-kOutlineToleranceMm, -kOutlineToleranceMm,
                                            kOutlineToleranceMm, kOutlineToleranceMm);
            const double size = b.width() * b.height();
            const bool holds = whole ? grown.contains(record.box) : grown.contains(centre);
            if (holds && (winner < 0 || size < winnerSize)) {
                winner = i;
                winnerSize = size;
            }
        }
        if (winner < 0)
            continue;
        ImportedPart &part = (*parts)[winner];
        if (record.kind == SkippedOutline::OpenPath)
            ++part.openPathsSkipped;
        else if (record.kind == SkippedOutline::Sliver)
            ++part.sliversSkipped;
        else if (record.kind == SkippedOutline::Simplified)
            ++part.outlinesSimplified;
    }
}
