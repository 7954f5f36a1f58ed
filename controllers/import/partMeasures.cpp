// Grouping of closed loops into parts, and part measures.
#include "partMeasures.h"
#include "importCancel.h"
#include "loopSearch.h"
#include "meetingLoops.h"

#include <QHash>

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <memory>
#include <optional>
#include <utility>

namespace {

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

// A point just inside an explicitly closed loop: off the middle of its longest edge, towards its
// inside, by far less than any loop the import keeps is wide.
QPointF pointJustInside(const QPolygonF &loop)
{
    qsizetype longest = 0;
    double best = -1.0, twice = 0.0;
    for (qsizetype i = 0; i + 1 < loop.size(); ++i) {
        const QPointF d = loop[i + 1] - loop[i];
        if (const double l = QPointF::dotProduct(d, d); l > best)
            best = l, longest = i;
        twice += loop[i].x() * loop[i + 1].y() - loop[i + 1].x() * loop[i].y();
    }
    if (!(best > 0.0))
        return loop.value(0);
    const QPointF a = loop[longest], b = loop[longest + 1];
    const QPointF d = (b - a) / std::sqrt(best);
    const QPointF left(-d.y(), d.x());
    return 0.5 * (a + b) + (twice >= 0.0 ? 1e-4 : -1e-4) * left;
}

// The smallest searched loop that holds loop j: strictly larger in area, its bounding rectangle
// around j's, and j inside its outline; the earlier in ascending order on equal areas. -1 when
// none. A loop whose every vertex lies on the other's outline is held only when its inside is
// the other's too: a panel beside another, its corners all on the other's outline (a square notch
// beside the plate it was cut from), holds no part of it. The candidates come smallest first,
// those no larger than j passed over by bisection, so that among nested or stacked loops the
// search stops at the first that holds j.
qsizetype smallestHolder(qsizetype j, const HolderCandidates &search, const QList<double> &area,
                         const QList<QRectF> &rect, const QList<QPolygonF> &loops, LazyRegions &regions)
{
    qsizetype holder = -1;
    search.visitInOrder(
        rect[j], [&](qsizetype c) { return !(area[c] > area[j]); },
        [&](qsizetype c) {
            if (!rect[c].contains(rect[j]) || !regions.at(c).holds(loops[j], rect[j], kOutlineToleranceMm))
                return false;
            if (regions.at(c).follows(loops[j], kOutlineToleranceMm)
                && regions.at(c).where(pointJustInside(loops[j]), 0.0) < 0)
                return false;
            holder = c;
            return true;
        });
    return holder;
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
    // The loops that may hold others, filed in ascending area order.
    const HolderCandidates search(rect, &ascending);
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

// A loop within 1 % of the area of the loop around it that follows its outline (every vertex
// within the closing gap of it) is the same outline drawn twice. The area comes first: it is cheap
// and rules out nearly every loop; a thin frame's inner loop passes it but lies a wall away.
bool isTwin(double inner, double outer)
{
    return outer > 0.0 && std::abs(inner - outer) <= kDuplicateContourShare * outer;
}

// Whether p lies within `tolerance` of some edge of the explicitly closed loop, or so nearly that
// only the exact test can tell.
bool mayLieOnOutline(const QPointF &p, const QPolygonF &loop, double tolerance)
{
    const double reachSquared = tolerance * tolerance * (1.0 + 1e-9);
    for (qsizetype i = 1; i < loop.size(); ++i) {
        if (!(squaredDistanceToSegment(p, loop[i - 1], loop[i]) > reachSquared))
            return true;
    }
    return false;
}

bool isTwinOf(const QPolygonF &inner, double innerArea, const QPolygonF &outer, double outerArea)
{
    // A loop nested a wall inside its holder, as concentric rings are, is told by its first
    // vertex before the holder's outline is prepared for all of them.
    return isTwin(innerArea, outerArea) && !inner.isEmpty() && mayLieOnOutline(inner.first(), outer, kMaxClosingGapMm)
           && LoopRegion(outer).follows(inner, kMaxClosingGapMm);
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
    // left out of every figure, the cut length too: the outline it traces is cut once. A loop is
    // settled after the loop that holds it.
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
                copy[k] = isTwinOf(loops[k], area[k], loops[0], part.contourArea);
                depth[k] = copy[k] ? 0 : 1;
            } else {
                copy[k] = isTwinOf(loops[k], area[k], loops[p], area[p]);
                depth[k] = copy[k] ? depth[p] : depth[p] + 1;
            }
        }
    }
    double islandArea = 0.0;
    for (qsizetype k = 1; k < n; ++k) {
        if (copy[k])
            continue;
        part.holeCut += loopPerimeter(loops[k]);
        if (depth[k] % 2 == 1) {
            ++part.holeCount;
            part.holeArea += area[k];
        } else {
            islandArea += area[k];
        }
    }
    part.netArea = std::max(part.contourArea - part.holeArea + islandArea, 0.0);
}

// A loop's points to the micrometre, the closing point left out.
class RoundedLoop
{
public:
    explicit RoundedLoop(const QPolygonF &loop)
        : m_loop(loop), m_size(loopVertices(loop))
    {
    }
    qsizetype size() const { return m_size; }
    std::pair<qint64, qint64> at(qsizetype i) const
    {
        const QPointF &p = m_loop[i];
        return {std::llround(p.x() * 1000.0), std::llround(p.y() * 1000.0)};
    }

    // The same for copies, and cheap: the point count and the box to the micrometre (rounding
    // never reorders values, so the box of the rounded points is the rounded box).
    static quint64 outlineKey(const QPolygonF &loop)
    {
        const QRectF box = loop.boundingRect();
        quint64 h = quint64(loopVertices(loop)) * 0x9e3779b97f4a7c15ULL;
        for (const double v : {box.left(), box.top(), box.right(), box.bottom()}) {
            h ^= quint64(std::llround(v * 1000.0)) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
            h = (h ^ (h >> 31)) * 0xbf58476d1ce4e5b9ULL;
        }
        return h;
    }

    // The same for the loop's start vertex and direction: a sum over its points.
    quint64 key() const
    {
        quint64 sum = quint64(m_size) * 0x9e3779b97f4a7c15ULL;
        for (qsizetype i = 0; i < m_size; ++i) {
            const auto [x, y] = at(i);
            quint64 h = quint64(x) * 0xbf58476d1ce4e5b9ULL ^ quint64(y);
            h = (h ^ (h >> 31)) * 0x94d049bb133111ebULL;
            sum += h ^ (h >> 29);
        }
        return sum;
    }

    // The same points in the same cyclic order, from any start and in either direction.
    bool sameAs(const RoundedLoop &other) const
    {
        const qsizetype n = m_size;
        if (n != other.m_size || n == 0)
            return n == other.m_size;
        const auto first = at(0);
        for (qsizetype shift = 0; shift < n; ++shift) {
            if (other.at(shift) != first)
                continue;
            for (const int step : {1, -1}) {
                qsizetype i = 1;
                while (i < n && at(i) == other.at(((shift + step * i) % n + n) % n))
                    ++i;
                if (i == n)
                    return true;
            }
        }
        return false;
    }

private:
    const QPolygonF &m_loop;
    qsizetype m_size;
};

// The loops with every stack of identical copies (the same points to the micrometre, from any
// start, either way round) kept once, in the order of their first copies: one outline drawn many
// times in one place, as repeated uses or inserts draw it. `copies` receives, per loop kept, how
// many copies of it were left out. Copies are found by a key of their points, so that a stack of
// a hundred thousand costs one pass over its points, not a comparison of every pair.
QList<QPolygonF> withoutStackedCopies(QList<QPolygonF> &&loops, QList<int> &copies)
{
    copies = QList<int>(loops.size(), 0);
    // Only loops that share their point count and box may be copies: the others are passed over
    // without a walk of their points.
    QList<quint64> outlineKeys(loops.size());
    QHash<quint64, qsizetype> sharing;
    sharing.reserve(loops.size());
    for (qsizetype i = 0; i < loops.size(); ++i)
        ++sharing[outlineKeys[i] = RoundedLoop::outlineKey(loops[i])];
    QMultiHash<quint64, qsizetype> byKey;
    QList<qsizetype> keptAs(loops.size(), -1);
    bool any = false;
    for (qsizetype i = 0; i < loops.size(); ++i) {
        if (sharing.value(outlineKeys[i]) < 2)
            continue;
        const RoundedLoop loop(loops[i]);
        const quint64 key = loop.key();
        for (auto it = byKey.constFind(key); it != byKey.cend() && it.key() == key; ++it) {
            if (loop.sameAs(RoundedLoop(loops[*it]))) {
                keptAs[i] = *it;
                break;
            }
        }
        if (keptAs[i] >= 0) {
            ++copies[keptAs[i]];
            any = true;
        } else {
            byKey.insert(key, i);
        }
    }
    if (!any)
        return std::move(loops);
    QList<QPolygonF> kept;
    QList<int> keptCopies;
    for (qsizetype i = 0; i < loops.size(); ++i) {
        if (keptAs[i] >= 0)
            continue;
        kept.append(std::move(loops[i]));
        keptCopies.append(copies[i]);
    }
    copies = keptCopies;
    return kept;
}

// A loop whose outline its holder's follows all round within the outline tolerance, both ways (a
// cut line drawn with a width, converted to its two edges; an outline traced again just inside):
// the same outline drawn twice. The boxes come first: they rule out nearly every loop.
bool tracesItsHolder(const QPolygonF &inner, const QRectF &innerBox, const QPolygonF &outer, const QRectF &outerBox)
{
    const double t = kOutlineToleranceMm;
    return innerBox.adjusted(-t, -t, t, t).contains(outerBox) && LoopRegion(inner).holds(outer, outerBox, t);
}

// False when the import is cancelled.
bool nestLoops(const QList<QPolygonF> &loops, LoopNesting &nesting)
{
    const qsizetype n = loops.size();
    nesting.area.resize(n);
    nesting.rect.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        nesting.area[i] = loopArea(loops[i]);
        nesting.rect[i] = loops[i].boundingRect();
    }
    const QList<double> &area = nesting.area;
    nesting.ascending.resize(n);
    std::iota(nesting.ascending.begin(), nesting.ascending.end(), 0);
    std::stable_sort(nesting.ascending.begin(), nesting.ascending.end(),
                     [&](qsizetype a, qsizetype b) { return area[a] < area[b]; });

    // Every loop's parent is the smallest loop holding it. Counting parents outwards, a loop at
    // even depth is material (a contour, or an island in a hole) and starts a part; a loop at odd
    // depth is a hole of the part just outside it. A loop drawn twice (the inner copy within 1 %
    // of its parent's area and along its outline, or holding its parent within the outline
    // tolerance) takes its parent's depth and part.
    nesting.parent = smallestHolders(nesting.ascending, area, nesting.rect, loops, true);
    if (nesting.parent.isEmpty())
        return false;
    const QList<qsizetype> &parent = nesting.parent;
    nesting.depth = QList<int>(n, 0);
    nesting.owner.resize(n);
    nesting.twin = QList<bool>(n, false);
    for (auto it = nesting.ascending.crbegin(); it != nesting.ascending.crend(); ++it) {
        // Telling a copy prepares its holder's outline: thousands of rings take a good part of
        // a second, too long for Stop to wait.
        if (ImportCancel::requested())
            return false;
        // Parents are strictly larger, so they are settled before their children.
        const qsizetype j = *it;
        const qsizetype p = parent[j];
        if (p < 0) {
            nesting.depth[j] = 0;
            nesting.owner[j] = j;
        } else if (isTwinOf(loops[j], area[j], loops[p], area[p])
                   || tracesItsHolder(loops[j], nesting.rect[j], loops[p], nesting.rect[p])) {
            nesting.twin[j] = true;
            nesting.depth[j] = nesting.depth[p];
            nesting.owner[j] = nesting.owner[p];
        } else {
            nesting.depth[j] = nesting.depth[p] + 1;
            nesting.owner[j] = nesting.depth[j] % 2 == 0 ? j : nesting.owner[p];
        }
    }
    return true;
}

// The loops without the second tracings of outlines (see nestLoops): the outline is cut once,
// and the loop it was kept as records the copy left out, where it was. False when none was.
bool withoutTracings(QList<QPolygonF> &loops, QList<LoopNotes> &notes, const LoopNesting &nesting)
{
    const qsizetype n = loops.size();
    if (!nesting.twin.contains(true))
        return false;
    QList<QPolygonF> kept;
    QList<LoopNotes> keptNotes;
    QList<qsizetype> keptAs(n, -1);
    // Holders are settled first: a loop's holder that was itself left out hands it on.
    for (auto it = nesting.ascending.crbegin(); it != nesting.ascending.crend(); ++it) {
        const qsizetype j = *it;
        keptAs[j] = nesting.twin[j] ? keptAs[nesting.parent[j]] : j;
    }
    for (qsizetype j = 0; j < n; ++j) {
        if (nesting.twin[j]) {
            LoopNotes &to = notes[keptAs[j]];
            to.copiesLeftOut += notes[j].copiesLeftOut;
            to.slivers += notes[j].slivers;
            to.repairs.append(notes[j].repairs);
            to.repairs.append({OutlineRepair::CopyLeftOut, nesting.rect[j], 1});
        }
    }
    for (qsizetype j = 0; j < n; ++j) {
        if (!nesting.twin[j]) {
            kept.append(std::move(loops[j]));
            keptNotes.append(std::move(notes[j]));
        }
    }
    loops = std::move(kept);
    notes = std::move(keptNotes);
    return true;
}

// The loops nested afresh, and nested again without the second tracings of outlines where they
// had any (see withoutTracings). False when the import is cancelled.
bool nestedWithoutTracings(QList<QPolygonF> &loops, QList<LoopNotes> &notes, LoopNesting &nesting)
{
    nesting = {};
    if (!nestLoops(loops, nesting))
        return false;
    if (!withoutTracings(loops, notes, nesting))
        return true;
    nesting = {};
    return nestLoops(loops, nesting);
}

// The work the repair of these loops may do when no drawing's allowance is given (see
// DrawingPoints::repairWorkLeft): the same allowance for their points.
qsizetype repairAllowance(const QList<QPolygonF> &loops)
{
    qsizetype points = 0;
    for (const QPolygonF &loop : loops)
        points += loop.size();
    return kRepairBaseWork + kRepairWorkPerPoint * points;
}

// The repair of meeting loops (see repairMeetingLoops), round after round until no loops meet,
// each round nesting the loops again. False when the work ran out; `loops` and `notes` are then
// of no use.
bool repairedLoops(QList<QPolygonF> &loops, QList<LoopNotes> &notes, LoopNesting &nesting, RepairWork &work)
{
    // A round leaves apart what it joined, cut or drew back; what it unites can meet loops it
    // left alone (holes of two parts now one) only once or twice more.
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        switch (repairMeetingLoops(loops, notes, nesting, work)) {
        case RepairRound::Unchanged:
            return true;
        case RepairRound::OutOfWork:
            return false;
        case RepairRound::Changed:
            break;
        }
        if (!nestedWithoutTracings(loops, notes, nesting))
            return false;
    }
    // Loops that still meet would be placed and taken out again: the drawing is refused instead.
    return false;
}

// The parts of loops nested as `nesting` says, no loop of them a tracing of another; each takes
// the notes of its loops (`notes` may be empty: none).
QList<ImportedPart> partsOfNestedLoops(QList<QPolygonF> &&loops, const LoopNesting &nesting,
                                       const QList<LoopNotes> &notes, QList<QRectF> *partBounds)
{
    const qsizetype n = loops.size();
    const QList<qsizetype> &parent = nesting.parent;
    const QList<qsizetype> &owner = nesting.owner;
    QList<ImportedPart> parts;
    parts.reserve(n);

    // The loops of each part, its outer loop left out, in input order.
    QList<QList<qsizetype>> members(n);
    for (qsizetype i = 0; i < n; ++i) {
        if (owner[i] != i)
            members[owner[i]].append(i);
    }
    // Where each loop lands in its part's loops.
    QList<qsizetype> position(n, 0);
    for (auto it = nesting.ascending.crbegin(); it != nesting.ascending.crend(); ++it) {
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
        if (!notes.isEmpty()) {
            part.duplicatesLeftOut = notes[o].copiesLeftOut;
            part.sliversSkipped = notes[o].slivers;
            part.repairs = notes[o].repairs;
            for (const qsizetype i : std::as_const(members[o])) {
                part.duplicatesLeftOut += notes[i].copiesLeftOut;
                part.sliversSkipped += notes[i].slivers;
                part.repairs.append(notes[i].repairs);
            }
            // A row names its places in the part as it shows it: from its own top-left corner.
            for (OutlineRepair &repair : part.repairs)
                repair.box.translate(-bounds.x(), -bounds.y());
        }
        part.status = PartLoaded;
        parts.append(std::move(part));
        if (partBounds)
            partBounds->append(bounds);
    }
    return parts;
}

} // namespace

QList<ImportedPart> loopsToParts(const QList<QPolygonF> &loops, QList<QRectF> *partBounds, CrossingLoops crossing,
                                 DrawingPoints *points)
{
    return loopsToParts(QList<QPolygonF>(loops), partBounds, crossing, points);
}

QList<ImportedPart> loopsToParts(QList<QPolygonF> &&loops, QList<QRectF> *partBounds, CrossingLoops crossing,
                                 DrawingPoints *points)
{
    if (partBounds)
        partBounds->clear();
    if (loops.isEmpty())
        return {};
    LoopNesting nesting;
    if (crossing == CrossingLoops::Keep) {
        if (!nestLoops(loops, nesting))
            return {};
        return partsOfNestedLoops(std::move(loops), nesting, {}, partBounds);
    }
    QList<int> copies;
    loops = withoutStackedCopies(std::move(loops), copies);
    QList<LoopNotes> notes(loops.size());
    for (qsizetype i = 0; i < loops.size(); ++i)
        notes[i].copiesLeftOut = copies[i];
    if (!nestedWithoutTracings(loops, notes, nesting))
        return {};
    // The drawing's repairs share one allowance, in proportion to its size, of which this
    // reading takes what is left.
    RepairWork work(points ? std::max<qsizetype>(points->repairWorkLeft(), 0) : repairAllowance(loops));
    const bool repaired = repairedLoops(loops, notes, nesting, work);
    if (points)
        points->spendRepair(work.allowed() - work.left());
    if (!repaired) {
        if (points) {
            const RepairWork::Exceeded &over = work.exceeded;
            if (over.loops > 0)
                points->refuseRepair(over.box, std::max<qsizetype>(over.loops, 2), over.points);
            else
                points->refuseRepair();
        }
        return {};
    }
    return partsOfNestedLoops(std::move(loops), nesting, notes, partBounds);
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
