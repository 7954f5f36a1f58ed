// Grouping of closed loops into parts, and part measures.
#include "partMeasures.h"

#include <QLineF>

#include <algorithm>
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
    QList<qsizetype> bySize(n);
    std::iota(bySize.begin(), bySize.end(), 0);
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&](qsizetype a, qsizetype b) { return area[a] > area[b]; });

    // The first qualifying candidate is the largest loop holding j, so loops nested at any
    // depth all belong to the outermost loop around them.
    LazyPaths paths(loops);
    QList<qsizetype> container(n);
    for (qsizetype j = 0; j < n; ++j) {
        container[j] = j;
        for (qsizetype c : bySize) {
            if (c == j || !(area[c] > area[j]) || !rect[c].contains(rect[j]))
                continue;
            if (loopInsideLoop(paths.at(c), loops[c], loops[j])) {
                container[j] = c;
                break;
            }
        }
    }

    for (qsizetype o : bySize) {
        if (container[o] != o)
            continue;
        QList<QPolygonF> partLoops{loops[o]};
        for (qsizetype i = 0; i < n; ++i) {
            if (i != o && container[i] == o)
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

    QList<double> area(n);
    QList<QRectF> rect(n);
    for (qsizetype i = 1; i < n; ++i) {
        area[i] = loopArea(loops[i]);
        rect[i] = loops[i].boundingRect();
    }
    // A nested loop that holds another one (the hole around an island) is not a hole itself.
    LazyPaths paths(loops);
    QList<bool> holdsOther(n, false);
    for (qsizetype j = 1; j < n; ++j) {
        for (qsizetype k = 1; k < n && !holdsOther[j]; ++k) {
            if (k == j || !(area[k] < area[j]) || !rect[j].contains(rect[k]))
                continue;
            holdsOther[j] = loopInsideLoop(paths.at(j), loops[j], loops[k]);
        }
    }
    for (qsizetype k = 1; k < n; ++k) {
        part.holeCut += loopPerimeter(loops[k]);
        const bool duplicateContour = part.contourArea > 0.0
            && std::abs(area[k] - part.contourArea) <= kDuplicateContourShare * part.contourArea;
        if (!holdsOther[k] && !duplicateContour) {
            ++part.holeCount;
            part.holeArea += area[k];
        }
    }
    part.netArea = std::max(part.contourArea - part.holeArea, 0.0);
}

void attributeSkippedOutlines(const QList<SkippedOutline> &skipped, const QList<QRectF> &partBounds,
                              QList<ImportedPart> *parts)
{
    if (!parts || parts->isEmpty() || skipped.isEmpty())
        return;
    const qsizetype n = std::min(partBounds.size(), parts->size());
    for (const SkippedOutline &record : skipped) {
        const QPointF centre = record.box.center();
        qsizetype winner = -1;
        double winnerSize = 0.0;
        for (qsizetype i = 0; i < n; ++i) {
            const QRectF &b = partBounds[i];
            const QRectF grown = b.adjusted(-kOutlineToleranceMm, -kOutlineToleranceMm,
                                            kOutlineToleranceMm, kOutlineToleranceMm);
            const double size = b.width() * b.height();
            if (grown.contains(centre) && (winner < 0 || size < winnerSize)) {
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
    }
}
