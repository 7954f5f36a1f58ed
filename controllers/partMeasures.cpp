// Grouping of closed loops into parts, and part measures.
#include "partMeasures.h"
#include "importCancel.h"
#include "loopSearch.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

constexpr double kOutlineToleranceMm = 0.25;
constexpr double kDuplicateContourShare = 0.01;

// Prepared outlines of candidate loops, built only when a candidate is first tested.
class LazyRegions
{
public:
    explicit LazyRegions(const QList<QPolygonF> &loops) : m_loops(loops), m_regions(loops.size()) {}

    const LoopRegion &at(qsizetype i)
    {
        if (!m_regions[i])
            m_regions[i].emplace(m_loops[i]);
        return *m_regions[i];
    }

    void release(qsizetype i) { m_regions[i].reset(); }

private:
    const QList<QPolygonF> &m_loops;
    QList<std::optional<LoopRegion>> m_regions;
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

// The loops that may hold others, with the rank of each in ascending area order.
struct HolderSearch {
    HolderSearch(const QList<qsizetype> &ascending, const QList<QRectF> &rect, qsizetype n)
        : candidates(rect, &ascending), rank(n, -1)
    {
        for (qsizetype r = 0; r < ascending.size(); ++r)
            rank[ascending[r]] = r;
    }
    HolderCandidates candidates;
    QList<qsizetype> rank;
    std::vector<qsizetype> found; // scratch
};

// The smallest searched loop that holds loop j: strictly larger in area, its bounding rectangle
// around j's, and j inside its outline; the earlier in ascending order on equal areas. -1 when
// none.
qsizetype smallestHolder(qsizetype j, HolderSearch &search, const QList<double> &area, const QList<QRectF> &rect,
                         const QList<QPolygonF> &loops, LazyRegions &regions)
{
    std::vector<qsizetype> &found = search.found;
    found.clear();
    search.candidates.candidates(rect[j], found);
    // Only the cheap tests for all; the outline test in ascending order until one holds.
    auto kept = std::remove_if(found.begin(), found.end(), [&](qsizetype c) {
        return c == j || !(area[c] > area[j]) || !rect[c].contains(rect[j]);
    });
    found.erase(kept, found.end());
    auto later = [&](qsizetype a, qsizetype b) { return search.rank[a] > search.rank[b]; };
    std::make_heap(found.begin(), found.end(), later);
    while (!found.empty()) {
        std::pop_heap(found.begin(), found.end(), later);
        const qsizetype c = found.back();
        found.pop_back();
        if (regions.at(c).holds(loops[j], kOutlineToleranceMm))
            return c;
    }
    return -1;
}

// The smallest holder of every loop listed in `ascending` (ascending area order), as
// `smallestHolder` finds it; -1 for the others and for loops no searched loop holds. Loops are
// taken smallest first, so that a prepared outline is let go as soon as no loop still to come
// is smaller than it: a drawing of thousands of nested outlines then holds a few prepared at a
// time rather than all of them. With `cancellable`, empty when the import is cancelled.
QList<qsizetype> smallestHolders(const QList<qsizetype> &ascending, const QList<double> &area,
                                 const QList<QRectF> &rect, const QList<QPolygonF> &loops, bool cancellable)
{
    const qsizetype n = loops.size();
    LazyRegions regions(loops);
    HolderSearch search(ascending, rect, n);
    QList<qsizetype> parent(n, -1);
    qsizetype released = 0;
    for (const qsizetype j : ascending) {
        // What a cancelled import gets back is thrown away.
        if (cancellable && ImportCancel::requested())
            return {};
        // A holder is strictly larger than the loop it holds.
        while (released < ascending.size() && area[ascending[released]] <= area[j])
            regions.release(ascending[released++]);
        parent[j] = smallestHolder(j, search, area, rect, loops, regions);
    }
    return parent;
}

// A loop within 1 % of the area of the loop around it is the same outline drawn twice.
bool isTwin(double inner, double outer)
{
    return outer > 0.0 && std::abs(inner - outer) <= kDuplicateContourShare * outer;
}

// The measures of a part of two loops or more whose nested loops hold one another as `parent`
// says: parent[k] is the nested loop (k ≥ 1, an index of part.loops) that is the smallest
// holding loop k, -1 when none does (only the contour is around it); parent[0] is not read.
// `area` holds the area of every loop of the part.
void measureNestedLoops(ImportedPart &part, const QList<double> &area, const QList<qsizetype> &parent)
{
    const QList<QPolygonF> &loops = part.loops;
    const qsizetype n = loops.size();
    part.contourArea = area[0];
    part.contourCut = loopPerimeter(loops[0]);
    part.holeArea = part.holeCut = 0.0;
    part.holeCount = 0;
    // Depth 0 is the contour's material: the contour's own copy lies there, the loops inside the
    // contour directly are holes (depth 1), an island in a hole is material again (depth 2), and so
    // on. A copy of a loop (within 1 % of its area) shares the depth of the loop around it and is
    // cut but not counted. A loop is settled after the loop that holds it.
    QList<int> depth(n, -1);
    QList<bool> copy(n, false);
    std::vector<qsizetype> chain;
    for (qsizetype start = 1; start < n; ++start) {
        for (qsizetype k = start; k >= 0 && depth[k] < 0; k = parent[k])
            chain.push_back(k);
        for (; !chain.empty(); chain.pop_back()) {
            const qsizetype k = chain.back();
            const qsizetype p = parent[k];
            if (p < 0) {
                copy[k] = isTwin(area[k], part.contourArea);
                depth[k] = copy[k] ? 0 : 1;
            } else {
                copy[k] = isTwin(area[k], area[p]);
                depth[k] = copy[k] ? depth[p] : depth[p] + 1;
            }
        }
    }
    double islandArea = 0.0;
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

} // namespace

QList<ImportedPart> loopsToParts(const QList<QPolygonF> &loops, QList<QRectF> *partBounds)
{
    return loopsToParts(QList<QPolygonF>(loops), partBounds);
}

QList<ImportedPart> loopsToParts(QList<QPolygonF> &&loops, QList<QRectF> *partBounds)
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
    const QList<qsizetype> parent = smallestHolders(ascending, area, rect, loops, true);
    if (parent.isEmpty())
        return parts;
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

    // The loops of each part, its outer loop left out, in input order.
    QList<QList<qsizetype>> members(n);
    for (qsizetype i = 0; i < n; ++i) {
        if (owner[i] != i)
            members[owner[i]].append(i);
    }
    // Where each loop lands in its part's loops.
    QList<qsizetype> position(n, 0);
    for (auto it = ascending.crbegin(); it != ascending.crend(); ++it) {
        const qsizetype o = *it;
        if (owner[o] != o)
            continue;
        // Each loop belongs to one part at most: taken over, it is moved to the origin in place
        // rather than copied.
        QList<QPolygonF> partLoops{std::move(loops[o])};
        partLoops.reserve(members[o].size() + 1);
        for (const qsizetype i : std::as_const(members[o])) {
            position[i] = partLoops.size();
            partLoops.append(std::move(loops[i]));
        }
        const QRectF bounds = loopsBounds(partLoops);
        ImportedPart part;
        part.qty = 1;
        part.bounds = QRectF(0.0, 0.0, bounds.width(), bounds.height());
        for (QPolygonF &loop : partLoops)
            loop.translate(-bounds.x(), -bounds.y());
        part.loops = partLoops;
        // The loop that holds a member is the contour or another member (a loop around it from
        // elsewhere would be smaller than the contour and own it), and within the part it is
        // still the smallest that holds it: the measures need not search again.
        if (partLoops.size() > 1) {
            QList<double> partArea(partLoops.size());
            QList<qsizetype> partParent(partLoops.size(), -1);
            for (qsizetype k = 0; k < partLoops.size(); ++k)
                partArea[k] = loopArea(partLoops[k]);
            for (const qsizetype i : std::as_const(members[o]))
                partParent[position[i]] = parent[i] == o ? -1 : position[parent[i]];
            measureNestedLoops(part, partArea, partParent);
        } else {
            computePartMeasures(part);
        }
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
    if (n == 1) {
        part.contourArea = part.netArea = loopArea(loops[0]);
        part.contourCut = loopPerimeter(loops[0]);
        return;
    }

    // The holders are searched among the nested loops only; the contour is around all of them.
    QList<double> area(n, 0.0);
    QList<QRectF> rect(n);
    QList<qsizetype> ascending;
    ascending.reserve(n - 1);
    area[0] = loopArea(loops[0]);
    for (qsizetype i = 1; i < n; ++i) {
        area[i] = loopArea(loops[i]);
        rect[i] = loops[i].boundingRect();
        ascending.append(i);
    }
    std::stable_sort(ascending.begin(), ascending.end(), [&](qsizetype a, qsizetype b) { return area[a] < area[b]; });
    measureNestedLoops(part, area, smallestHolders(ascending, area, rect, loops, false));
}

void attributeSkippedOutlines(const QList<SkippedOutline> &skipped, const QList<QRectF> &partBounds,
                              QList<ImportedPart> *parts)
{
    if (!parts || parts->isEmpty() || skipped.isEmpty())
        return;
    const qsizetype n = std::min(partBounds.size(), parts->size());
    QList<QRectF> grown(n);
    for (qsizetype i = 0; i < n; ++i)
        grown[i] = partBounds[i].adjusted(-kOutlineToleranceMm, -kOutlineToleranceMm, kOutlineToleranceMm,
                                          kOutlineToleranceMm);
    const HolderCandidates search(grown);
    std::vector<qsizetype> found;
    for (const SkippedOutline &record : skipped) {
        if (record.kind == SkippedOutline::TooDetailed)
            continue;
        const QPointF centre = record.box.center();
        // A simplified outline is one of the part's own loops, so its part holds all of it; the
        // centre alone could fall on a smaller part lying in a notch of its box.
        const bool whole = record.kind == SkippedOutline::Simplified;
        found.clear();
        search.candidates(whole ? record.box : QRectF(centre, centre), found);
        std::sort(found.begin(), found.end());
        qsizetype winner = -1;
        double winnerSize = 0.0;
        for (const qsizetype i : found) {
            const QRectF &b = partBounds[i];
            const double size = b.width() * b.height();
            const bool holds = whole ? grown[i].contains(record.box) : grown[i].contains(centre);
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
