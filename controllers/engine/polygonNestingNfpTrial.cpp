// Trial placement, snapshots, candidate score and stop test of the no-fit-polygon placer.
#include "polygonNestingGeometry.h"
#include "polygonNestingNfp.h"

#include <algorithm>
#include <limits>

namespace NfpPlacer {

namespace {

// Tolerance of the contact measure: a neighbour counts when its grown box is within 0.5 mm.
constexpr qint64 kContactTolerance = 500;

// Comparisons are inclusive, so boxes that merely touch count as overlapping and go on to the
// exact test.
bool boxesOverlap(const IntRect &a, const IntRect &b)
{
    return a.minX <= b.maxX && a.maxX >= b.minX && a.minY <= b.maxY && a.maxY >= b.minY;
}

// Accepts 4 points, after dropping a repeated closing point, that each sit on a corner of the
// bounds. For such a container the box test in tryPlaceVariant() is enough and the polygon
// difference is skipped.
bool isAxisRectangle(const ClipperLib::Path &path, const IntRect &bounds)
{
    size_t n = path.size();
    if (n >= 2 && path.back() == path.front())
        --n;
    if (n != 4)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint &p = path[i];
        if ((p.X != bounds.minX && p.X != bounds.maxX) || (p.Y != bounds.minY && p.Y != bounds.maxY))
            return false;
    }
    return true;
}

// Squared distance from p to the closest edge of the closed path.
double squaredDistanceToPath(const ClipperLib::IntPoint &p, const ClipperLib::Path &path)
{
    // An empty path leaves this maximum as the result, so it never counts as close.
    double best = std::numeric_limits<double>::max();
    const size_t n = path.size();
    for (size_t k = 0; k < n; ++k) {
        const ClipperLib::IntPoint &a = path[k];
        const ClipperLib::IntPoint &b = path[(k + 1) % n];
        const double dx = double(b.X - a.X);
        const double dy = double(b.Y - a.Y);
        const double px = double(p.X - a.X);
        const double py = double(p.Y - a.Y);
        const double lengthSq = dx * dx + dy * dy;
        // Position of the nearest point along the edge, clamped to its ends; a zero-length edge is
        // treated as a point. For the edge (0, 0) to (10, 0) and p = (14, 3), 140 / 100 is clamped
        // to 1 and the squared distance is 16 + 9 = 25.
        const double t = lengthSq > 0.0 ? std::clamp((px * dx + py * dy) / lengthSq, 0.0, 1.0) : 0.0;
        const double ex = px - t * dx;
        const double ey = py - t * dy;
        best = std::min(best, ex * ex + ey * ey);
    }
    return best;
}

// Quick overlap proof for crowded sheets. When one of a few sampled vertices of the moving
// outline lies inside the committed material (non-zero winding over the nearby paths) and more
// than kOverlapProofDepth units from every nearby boundary, the shapes share an area far larger
// than Clipper's rounding, so the full intersection would refuse the position as well.
// Shallower overlaps (within rounding of touching) are left to the intersection.
constexpr double kOverlapProofDepth = 10.0;

// True proves an overlap; false proves nothing, since only some vertices are tested and shallow
// overlaps are passed over.
bool vertexDeepInsideMaterial(const ClipperLib::Path &outline, const ClipperLib::Paths &committed,
                              const std::vector<size_t> &nearby)
{
    constexpr size_t kSamples = 8;
    const size_t n = outline.size();
    if (n == 0)
        return false;
    // Spreads the samples over the outline: 80 points give a stride of 10 and 8 samples. Rounding
    // down can give a few more, as 15 points have stride 1 and are all tested.
    const size_t stride = std::max<size_t>(1, n / kSamples);
    for (size_t s = 0; s < n; s += stride) {
        const ClipperLib::IntPoint &p = outline[s];
        int winding = 0;
        bool onBoundary = false;
        for (size_t i : nearby) {
            const int where = ClipperLib::PointInPolygon(p, committed[i]);
            // A negative result means the point lies exactly on the boundary, which is too close
            // to prove anything.
            if (where < 0) {
                onBoundary = true;
                break;
            }
            if (where > 0)
                winding += ClipperLib::Orientation(committed[i]) ? 1 : -1;
        }
        if (onBoundary || winding == 0)
            continue;
        bool deep = true;
        for (size_t i : nearby) {
            // Compares squares, which avoids a square root per edge.
            if (squaredDistanceToPath(p, committed[i]) <= kOverlapProofDepth * kOverlapProofDepth) {
                deep = false;
                break;
            }
        }
        if (deep)
            return true;
    }
    return false;
}

} // namespace

PlacementContext::PlacementContext(const PolygonNesting &engine)
    : m_engine(engine)
    , m_halfSpacing(engine.spacing * NestGeometry::kClipperScale * 0.5)
{
    // The time budget runs from the construction of the context, so the setup below counts too.
    m_timer.start();
    state.containerPath = NestGeometry::toClipperPath(engine.container);
    // The order matters: the bounds need the converted path, and the rectangle test needs both.
    state.containerBounds = pathBounds(state.containerPath);
    state.containerIsRectangle = isAxisRectangle(state.containerPath, state.containerBounds);
    m_intersection.reserve(4);
    m_difference.reserve(4);
}

bool PlacementContext::placementStopRequested() const
{
    if (m_engine.isCancelled())
        return true;
    // A budget of zero or less means no time limit; cancelling works either way.
    return m_engine.nfpTimeBudgetMs > 0 && m_timer.elapsed() >= m_engine.nfpTimeBudgetMs;
}

// Tests the variant with the lower corner of its bounds at (x, y), running the cheap box test
// before the polygon operations. Without commit the placement lists stay unchanged; only the
// failure counters and the reused work buffers are touched. With commit the part is appended to
// all of them.
bool PlacementContext::tryPlaceVariant(const RotationVariant &variant, qint64 x, qint64 y,
                                       bool commit)
{
    const IntRect &b = variant.bounds;
    const IntRect &c = state.containerBounds;
    const qint64 w = b.maxX - b.minX;
    const qint64 h = b.maxY - b.minY;
    if (x < c.minX || x + w > c.maxX || y < c.minY || y + h > c.maxY) {
        ++trialStats.boundsF;
        return false;
    }
    const qint64 dx = x - b.minX;
    const qint64 dy = y - b.minY;

    ClipperLib::Paths exact;
    exact.reserve(1 + variant.holePaths.size());
    // The outline must stay first, because later steps take exact.front() as the contour and the
    // rest as holes.
    exact.push_back(translatePath(variant.outline, dx, dy));
    for (const ClipperLib::Path &hole : variant.holePaths) {
        exact.push_back(translatePath(hole, dx, dy));
        // Reversed so that the hole subtracts under the non-zero rule. The commit branch reverses
        // it back before storing the group.
        ClipperLib::ReversePath(exact.back());
    }

    ClipperLib::Paths collision;
    collision.reserve(1 + variant.inflatedHoles.size());
    // Uses the outline grown in advance if there is one; otherwise it is grown here at each trial,
    // falling back to the exact outline if growing yields nothing.
    if (!variant.inflatedOutline.empty()) {
        collision.push_back(translatePath(variant.inflatedOutline, dx, dy));
    } else {
        ClipperLib::ClipperOffset offset(2.0, 0.25);
        offset.AddPath(exact.front(), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths grown;
        offset.Execute(grown, m_halfSpacing);
        collision.push_back(grown.empty() ? exact.front() : grown.front());
    }
    for (const ClipperLib::Path &hole : variant.inflatedHoles)
        collision.push_back(translatePath(hole, dx, dy));

    if (!state.committedInflated.empty()) {
        // The outline's box covers its holes as well, so the first path alone decides which
        // neighbours matter.
        const IntRect box = pathBounds(collision.front());
        m_nearby.clear();
        for (qsizetype i = 0; i < state.committedInflatedBounds.size(); ++i) {
            // Indexes are shared by committedInflatedBounds and committedInflated, which must
            // therefore grow in step.
            if (boxesOverlap(state.committedInflatedBounds[i], box))
                m_nearby.push_back(size_t(i));
        }
        if (!m_nearby.empty()) {
            // Settles clear overlaps without the costlier intersection.
            if (vertexDeepInsideMaterial(collision.front(), state.committedInflated, m_nearby)) {
                ++trialStats.collisionF;
                return false;
            }
            // The clipper is reused between trials and would otherwise still hold the paths of the
            // previous test.
            m_clipper.Clear();
            m_clipper.AddPaths(collision, ClipperLib::ptSubject, true);
            for (size_t i : m_nearby)
                m_clipper.AddPath(state.committedInflated[i], ClipperLib::ptClip, true);
            m_clipper.Execute(ClipperLib::ctIntersection, m_intersection, ClipperLib::pftNonZero,
                              ClipperLib::pftNonZero);
            // The intersection holds areas only, so grown outlines that just touch give an empty
            // result and are accepted. A part lying inside a committed hole passes too, as the
            // hole cancels the winding there.
            if (!m_intersection.empty()) {
                ++trialStats.collisionF;
                return false;
            }
        }
    }

    // Any remainder of the part outside the container refuses the position. The exact paths are
    // used, not the grown ones, so the spacing applies between parts but not towards the
    // container's edge.
    if (!state.containerIsRectangle) {
        m_clipper.Clear();
        m_clipper.AddPaths(exact, ClipperLib::ptSubject, true);
        m_clipper.AddPath(state.containerPath, ClipperLib::ptClip, true);
        m_clipper.Execute(ClipperLib::ctDifference, m_difference, ClipperLib::pftNonZero,
                          ClipperLib::pftNonZero);
        if (!m_difference.empty()) {
            ++trialStats.containF;
            return false;
        }
    }

    if (!commit)
        return true;

    // Outline and holes each get an entry, with the bounds added alongside so that both lists stay
    // parallel.
    for (const ClipperLib::Path &path : collision) {
        state.committedInflatedBounds.append(pathBounds(path));
        state.committedInflated.push_back(path);
    }
    ClipperLib::Path nfpPath;
    if (variant.nfpOutline.size() > 2) {
        nfpPath = translatePath(variant.nfpOutline, dx, dy);
    } else {
        // Without a prepared outline, the collision outline is cleaned of vertices within 1500
        // units to keep later sums small. If too few points survive, the uncleaned outline is
        // used.
        ClipperLib::CleanPolygon(collision.front(), nfpPath, 1500);
        if (nfpPath.size() <= 2)
            nfpPath = collision.front();
    }
    // These four lists get exactly one entry per part, and collectNfps() reads them by a common
    // index. The bounds have to be taken before the path is moved away.
    state.committedNfpBounds.append(pathBounds(nfpPath));
    state.committedNfpOutlines.push_back(std::move(nfpPath));
    state.committedShapeKeys.append(variant.shapeKey);
    state.committedOffsets.append({dx, dy});

    PolygonGroup placed;
    placed.contour = NestGeometry::fromClipperPath(exact.front());
    for (size_t i = 1; i < exact.size(); ++i) {
        ClipperLib::Path hole = exact[i];
        ClipperLib::ReversePath(hole);
        placed.holes.append(NestGeometry::fromClipperPath(hole));
    }
    placed.name = variant.name;
    placed.holeNames = variant.holeNames;
    placed.id = variant.id;
    // Moving the paths out empties them, so this comes after the contour and holes have been
    // converted.
    for (ClipperLib::Path &path : exact)
        state.committedOutlines.push_back(std::move(path));
    state.committedGroups.append(std::move(placed));
    return true;
}

// Stores list lengths only, which is enough because placing appends at the end. It stops being
// valid if entries are removed or reordered. One length serves the four lists that hold an entry
// per part.
void PlacementContext::takeSnapshot()
{
    snapshot.outlines = qsizetype(state.committedOutlines.size());
    snapshot.inflated = qsizetype(state.committedInflated.size());
    snapshot.inflatedBounds = state.committedInflatedBounds.size();
    snapshot.parts = qsizetype(state.committedNfpOutlines.size());
    snapshot.groups = state.committedGroups.size();
}

// Drops what was appended since takeSnapshot(). The free regions are not part of the snapshot and
// keep their last computed value.
void PlacementContext::restorePlacementSnapshot()
{
    const auto cut = [](auto &list, qsizetype length) {
        // Only shortens; a list already at or below the stored length is left alone.
        if (qsizetype(list.size()) > length)
            list.resize(length);
    };
    cut(state.committedOutlines, snapshot.outlines);
    cut(state.committedInflated, snapshot.inflated);
    cut(state.committedInflatedBounds, snapshot.inflatedBounds);
    cut(state.committedNfpOutlines, snapshot.parts);
    cut(state.committedNfpBounds, snapshot.parts);
    cut(state.committedShapeKeys, snapshot.parts);
    cut(state.committedOffsets, snapshot.parts);
    cut(state.committedGroups, snapshot.groups);
}

// Adds three terms of very different weight: contact up to 1000000, closeness to the left edge up
// to 1000 and height up to 10. Contact thus decides first and the others mostly break ties. A 100
// x 50 mm part in the lower left corner with no neighbours touches along 150 of its 300 mm
// perimeter and scores 500000 + 1000 + 0 = 501000.
double PlacementContext::candidateScore(const IntRect &variantBounds, qint64 x, qint64 y) const
{
    const IntRect &c = state.containerBounds;
    const qint64 d = kContactTolerance;
    const qint64 w = variantBounds.maxX - variantBounds.minX;
    const qint64 h = variantBounds.maxY - variantBounds.minY;
    const qint64 r = x + w;
    const qint64 t = y + h;

    double contact = 0.0;
    // Along a container side the full length of the part's box counts as contact.
    if (x - c.minX <= d)
        contact += double(h);
    if (c.maxX - r <= d)
        contact += double(h);
    if (y - c.minY <= d)
        contact += double(w);
    if (c.maxY - t <= d)
        contact += double(w);
    for (const IntRect &box : state.committedInflatedBounds) {
        // Skips boxes further away than the tolerance on either axis.
        if (box.maxX < x - d || box.minX > r + d || box.maxY < y - d || box.minY > t + d)
            continue;
        // Length of the shared vertical range. A part from 0 to 50 beside a box from 20 to 80
        // shares 30; a result of zero or less means they are not side by side. Boxes stand in for
        // the real outlines, so the contact is an estimate.
        const qint64 vertical = std::min(t, box.maxY) - std::max(y, box.minY);
        if (vertical > 0) {
            if (std::abs(x - box.maxX) <= d)
                contact += double(vertical);
            if (std::abs(box.minX - r) <= d)
                contact += double(vertical);
        }
        const qint64 horizontal = std::min(r, box.maxX) - std::max(x, box.minX);
        if (horizontal > 0) {
            if (std::abs(y - box.maxY) <= d)
                contact += double(horizontal);
            if (std::abs(box.minY - t) <= d)
                contact += double(horizontal);
        }
    }
    const double perimeter = 2.0 * double(w + h);
    const double share = perimeter > 1.0 ? contact / perimeter : contact;
    // Several neighbours along one side may add up to more than the perimeter, so the share is
    // capped at 1.
    const double contactTerm = share < 1.0 ? share * 1000000.0 : 1000000.0;

    const double width = double(c.maxX - c.minX);
    double f = double(x - c.minX);
    if (width > 1.0)
        f /= width;
    // Falls linearly from 1000 at the left edge to 0 at the right: a quarter of the way across
    // gives 750.
    const double leftTerm = f <= 0.0 ? 1000.0 : (f < 1.0 ? (1.0 - f) * 1000.0 : 0.0);

    const double height = double(c.maxY - c.minY);
    double g = double(y - c.minY);
    if (height > 1.0)
        g /= height;
    // Rises from 0 at minY to 10 at maxY, so of two otherwise equal positions the one with the
    // larger y wins.
    const double heightTerm = g <= 0.0 ? 0.0 : (g < 1.0 ? 10.0 * g : 10.0);

    return contactTerm + leftTerm + heightTerm;
}

// Enters an already positioned group as an obstacle. It goes into the outline, collision and NFP
// lists but not into committedGroups. A contour with fewer than 3 points is ignored.
void PlacementContext::addFixedGroup(const PolygonGroup &group)
{
    if (group.contour.size() < 3)
        return;
    const ClipperLib::Path contour = NestGeometry::toClipperPath(group.contour);
    state.committedOutlines.push_back(contour);
    for (const QPolygonF &hole : group.holes) {
        if (hole.size() < 3)
            continue;
        ClipperLib::Path path = NestGeometry::toClipperPath(hole);
        ClipperLib::ReversePath(path);
        state.committedOutlines.push_back(std::move(path));
    }

    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(contour, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    offset.Execute(grown, m_halfSpacing);
    // Without a grown outline the group stays in committedOutlines but takes no part in collision
    // tests or NFPs.
    if (grown.empty())
        return;
    state.committedInflated.push_back(grown.front());
    state.committedInflatedBounds.append(pathBounds(grown.front()));

    for (const QPolygonF &hole : group.holes) {
        if (hole.size() < 3)
            continue;
        ClipperLib::Path path = NestGeometry::toClipperPath(hole);
        // The hole is given positive orientation first, so that the negative offset below shrinks
        // it.
        if (!ClipperLib::Orientation(path))
            ClipperLib::ReversePath(path);
        // Removes the contour or the previous hole, which would otherwise be offset again.
        offset.Clear();
        offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths shrunk;
        // Shrinking by half the spacing keeps parts inside the hole at a distance from its rim. A
        // hole narrower than the spacing vanishes and is treated as solid; an irregular one can
        // break into several pieces.
        offset.Execute(shrunk, -m_halfSpacing);
        for (ClipperLib::Path &piece : shrunk) {
            if (piece.size() < 3)
                continue;
            // Turned against the grown outline so that the piece cancels its winding and counts as
            // free space.
            ClipperLib::ReversePath(piece);
            state.committedInflatedBounds.append(pathBounds(piece));
            state.committedInflated.push_back(std::move(piece));
        }
    }

    ClipperLib::Path simplified = simplifyOutline(grown.front());
    if (simplified.size() <= 2)
        simplified = grown.front();
    state.committedNfpBounds.append(pathBounds(simplified));
    state.committedNfpOutlines.push_back(std::move(simplified));
    // Key -1 makes collectNfps() use the direct sum. The outline is already in sheet coordinates,
    // so its offset is (0, 0).
    state.committedShapeKeys.append(-1);
    state.committedOffsets.append({0, 0});
}

// Subtracts the grown parts from the container. Commits and restores do not update the regions, so
// this has to run again after either before they are read.
void PlacementContext::recomputeFreeRegions()
{
    ClipperLib::Clipper clipper;
    clipper.AddPath(state.containerPath, ClipperLib::ptSubject, true);
    if (!state.committedInflated.empty())
        clipper.AddPaths(state.committedInflated, ClipperLib::ptClip, true);
    state.freeRegions.clear();
    clipper.Execute(ClipperLib::ctDifference, state.freeRegions, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
}

// Tries the candidates from the highest score down and stops at the first that fits, which is the
// best possible within the limit. The caller's list is sorted and shortened in place. False is
// returned only on a stop; if nothing fits, best stays as it was and the result is true.
bool takeFirstFeasibleCandidate(PlacementContext &context, const RotationVariant &variant,
                                int variantIdx, QList<PlacementCandidate> &candidates,
                                qsizetype limit, BestCandidate &best)
{
    std::sort(candidates.begin(), candidates.end(),
              [](const PlacementCandidate &a, const PlacementCandidate &b) { return a.score > b.score; });
    if (candidates.size() > limit)
        candidates.resize(limit);
    for (const PlacementCandidate &candidate : std::as_const(candidates)) {
        if (context.placementStopRequested())
            return false;
        if (!context.tryPlaceVariant(variant, candidate.x, candidate.y, false))
            continue;
        // Strictly greater, so on equal scores the earlier variant is kept.
        if (candidate.score > best.score)
            best = {variantIdx, candidate.x, candidate.y, candidate.score};
        // The trial above commits nothing, but this still cuts the lists back to the last
        // snapshot. A part that is to be kept therefore needs a takeSnapshot() after its commit
        // and before this search.
        context.restorePlacementSnapshot();
        break;
    }
    return true;
}

} // namespace NfpPlacer
