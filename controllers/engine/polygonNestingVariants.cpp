// Rotation variants of part groups for the no-fit-polygon placer, and outline simplification.
#include "polygonNesting.h"
#include "polygonNestingGeometry.h"
#include "polygonNestingNfp.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace NfpPlacer {

namespace {

// 1.5 mm in Clipper units, squared.
constexpr double kSimplifyToleranceSq = 1500.0 * 1500.0;

// Measures to the infinite line through s and e, not to the segment, and stays squared so that
// callers need no root. For s (0,0), e (4000,0) and p (2000,1600), cross is 6.4e6 and the result
// 2.56e6, which is over the 2.25e6 tolerance.
double squaredChordDistance(const ClipperLib::IntPoint &p, const ClipperLib::IntPoint &s,
                            const ClipperLib::IntPoint &e)
{
    const double dx = double(e.X - s.X);
    const double dy = double(e.Y - s.Y);
    const double px = double(p.X - s.X);
    const double py = double(p.Y - s.Y);
    const double lengthSq = dx * dx + dy * dy;
    // When s and e coincide there is no line to measure from, and the division below would be by
    // zero, so the distance to the point s is used.
    if (lengthSq < 1e-9)
        return px * px + py * py;
    const double cross = py * dx - px * dy;
    return cross * cross / lengthSq;
}

} // namespace

IntRect pathBounds(const ClipperLib::Path &path)
{
    IntRect r;
    if (path.empty())
        return r;
    // Seeding from a real point keeps the origin out of the box when the whole path lies away from
    // it.
    r.minX = r.maxX = path.front().X;
    r.minY = r.maxY = path.front().Y;
    for (const ClipperLib::IntPoint &p : path) {
        r.minX = std::min<qint64>(r.minX, p.X);
        r.maxX = std::max<qint64>(r.maxX, p.X);
        r.minY = std::min<qint64>(r.minY, p.Y);
        r.maxY = std::max<qint64>(r.maxY, p.Y);
    }
    return r;
}

ClipperLib::Path translatePath(const ClipperLib::Path &path, qint64 dx, qint64 dy)
{
    ClipperLib::Path moved;
    moved.reserve(path.size());
    for (const ClipperLib::IntPoint &p : path)
        moved.emplace_back(p.X + dx, p.Y + dy);
    return moved;
}

// Douglas-Peucker on a closed ring, with a work list instead of recursion. The result is a subset
// of the input points in their original order.
ClipperLib::Path simplifyOutline(const ClipperLib::Path &path)
{
    size_t n = path.size();
    if (n >= 2 && path.back() == path.front())
        --n;
    if (n <= 3)
        return path;

    // A ring has no ends to draw a first chord between, so point 0 and the point farthest from it
    // serve as the two fixed anchors.
    size_t far = 0;
    double farDistance = -1.0;
    for (size_t i = 1; i < n; ++i) {
        const double dx = double(path[i].X - path[0].X);
        const double dy = double(path[i].Y - path[0].Y);
        const double d = dx * dx + dy * dy;
        if (d > farDistance) {
            farDistance = d;
            far = i;
        }
    }

    std::vector<bool> keep(n, false);
    keep[0] = true;
    keep[far] = true;
    // Index n stands for point 0 again, closing the loop.
    std::vector<std::pair<size_t, size_t>> ranges{{0, far}, {far, n}};
    while (!ranges.empty()) {
        const auto [s, e] = ranges.back();
        ranges.pop_back();
        // Neighbouring points have nothing between them to test.
        if (e < s + 2)
            continue;
        const ClipperLib::IntPoint &start = path[s];
        // With n = 6 and far = 3, the second range is {3, 6}, and 6 % 6 brings its chord back to
        // point 0.
        const ClipperLib::IntPoint &end = path[e % n];
        size_t worst = s;
        double worstDistance = -1.0;
        for (size_t i = s + 1; i < e; ++i) {
            const double d = squaredChordDistance(path[i], start, end);
            if (d > worstDistance) {
                worstDistance = d;
                worst = i;
            }
        }
        // Here worst lies strictly between s and e, so both new ranges are shorter and the loop
        // ends.
        if (worstDistance > kSimplifyToleranceSq) {
            keep[worst] = true;
            ranges.emplace_back(s, worst);
            ranges.emplace_back(worst, e);
        }
    }

    ClipperLib::Path simplified;
    for (size_t i = 0; i < n; ++i) {
        if (keep[i])
            simplified.push_back(path[i]);
    }
    // A ring that stays within tolerance of its first chord keeps only the two anchors, which
    // enclose nothing, so the input is returned unchanged.
    if (simplified.size() <= 2)
        return path;
    return simplified;
}

} // namespace NfpPlacer

PolygonNesting::RotationVariant PolygonNesting::makeRotationVariant(const PolygonGroup &group,
                                                                    double angleDeg) const
{
    using namespace NestGeometry;
    RotationVariant v;
    v.rotation = angleDeg;

    QTransform turn;
    // The turn is about the origin, not the centre of the part, so the bounds may lie anywhere,
    // negative coordinates included.
    turn.rotate(angleDeg);
    v.contour = turn.map(group.contour);
    v.name = group.name;
    v.holeNames = group.holeNames;
    v.id = group.id;
    v.outline = toClipperPath(v.contour);
    for (const QPolygonF &hole : group.holes) {
        const QPolygonF turned = turn.map(hole);
        v.holes.append(turned);
        v.holePaths.append(toClipperPath(turned));
    }
    v.bounds = NfpPlacer::pathBounds(v.outline);

    const size_t n = v.outline.size();
    double perimeter = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint &a = v.outline[i];
        const ClipperLib::IntPoint &b = v.outline[(i + 1) % n];
        perimeter += std::hypot(double(b.X - a.X), double(b.Y - a.Y));
    }
    const double area = std::abs(ClipperLib::Area(v.outline));
    // Independent of size, and lower for rounder shapes: a square gives 16, a circle about 12.6.
    // An outline without area gets 0.
    v.compactness = area > 0.0 ? perimeter * perimeter / area : 0.0;

    // Each outline grows by half the spacing, so two grown outlines that touch leave the full
    // spacing between the parts.
    const double half = spacing * kClipperScale * 0.5;
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(v.outline, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    offset.Execute(grown, half);
    if (!grown.empty()) {
        v.inflatedOutline = grown.front();
        v.inflatedBounds = NfpPlacer::pathBounds(v.inflatedOutline);
        ClipperLib::Path simplified = NfpPlacer::simplifyOutline(v.inflatedOutline);
        v.nfpOutline = simplified.size() <= 2 ? v.inflatedOutline : std::move(simplified);
    }

    for (const ClipperLib::Path &hole : std::as_const(v.holePaths)) {
        // The offsetter is reused, and without clearing it the earlier paths would be offset again
        // along with this hole.
        offset.Clear();
        offset.AddPath(hole, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths shrunk;
        // A hole no wider than the spacing vanishes here, and a narrow-waisted one may split, so
        // inflatedHoles need not match holePaths index by index.
        offset.Execute(shrunk, -half);
        for (ClipperLib::Path &path : shrunk) {
            // Clipper returns the shrunk path oriented as an outer contour; reversing gives it the
            // orientation of a hole.
            ClipperLib::ReversePath(path);
            v.inflatedHoles.append(std::move(path));
        }
    }
    return v;
}
