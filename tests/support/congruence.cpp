/*
 * Decides whether one polygon with holes is another one turned and moved, and builds the shapes
 * used to try that out. Rings are first reduced to clean corners walked in one direction, then to
 * cyclic edge-and-turn sequences, which propose candidate alignments. Each candidate is confirmed
 * by coordinates in frames at the two centroids, and the same frames then place the holes. The
 * sequence, centroid and frame helpers rely on that cleaned ring. The remaining functions convert
 * groups and loops to shapes and back, and make sample parts.
 */
#include "congruence.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Congruence {

namespace {

struct Point {
    double x;
    double y;
};

Point operator-(Point a, Point b)
{
    return {a.x - b.x, a.y - b.y};
}

double length(Point v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

double cross(Point a, Point b)
{
    return a.x * b.y - a.y * b.x;
}

double dot(Point a, Point b)
{
    return a.x * b.x + a.y * b.y;
}

// The ring's corners: repeated points (also a closing point) and straight-through points
// dropped, walked so that the signed area is positive.
std::vector<Point> corners(const QPolygonF &ring)
{
    std::vector<Point> pts;
    for (const QPointF &q : ring) {
        const Point p{q.x(), q.y()};
        // Compares with the last point kept, not the last one read, so a run of tiny steps still
        // registers once it adds up: x = 0, 6e-8, 1.2e-7 keeps the first and third.
        if (pts.empty() || length(p - pts.back()) > 1e-7)
            pts.push_back(p);
    }
    while (pts.size() > 1 && length(pts.front() - pts.back()) <= 1e-7)
        pts.pop_back();
    bool changed = true;
    // Repeats because dropping a corner gives its neighbours new neighbours. The erase also makes
    // the loop skip the point that slides into slot i; the next pass looks at it.
    while (changed && pts.size() > 3) {
        changed = false;
        for (size_t i = 0; i < pts.size() && pts.size() > 3; ++i) {
            const Point a = pts[(i + pts.size() - 1) % pts.size()];
            const Point b = pts[i];
            const Point c = pts[(i + 1) % pts.size()];
            const double base = length(c - a);
            // Cross over base is the distance of b from the line a-c. The dot test keeps spikes:
            // (0,0), (5,0), (10,0) loses its middle point, but (0,0), (5,0), (3,0) doubles back,
            // gives -10 and keeps it.
            if (base > 0 && std::abs(cross(b - a, c - a)) / base < 1e-7 && dot(b - a, c - b) > 0) {
                pts.erase(pts.begin() + long(i));
                changed = true;
            }
        }
    }
    double twiceArea = 0;
    for (size_t i = 0; i < pts.size(); ++i)
        twiceArea += cross(pts[i], pts[(i + 1) % pts.size()]);
    // Makes the result independent of the input's winding. A reflected outline still shows,
    // because its edges and turns then come in the opposite order.
    if (twiceArea < 0)
        std::reverse(pts.begin(), pts.end());
    return pts;
}

// Length of the edge leaving corner i and the turn from it to the next edge, in radians.
struct Step {
    double edge;
    double turn;
};

// Lengths and turns do not change when a part is moved or rotated, so a square of side 10 gives
// four steps of 10 and pi/2 wherever it lies. The turn in step i sits at corner i + 1.
std::vector<Step> signature(const std::vector<Point> &pts)
{
    std::vector<Step> steps;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const Point e = pts[(i + 1) % n] - pts[i];
        const Point f = pts[(i + 2) % n] - pts[(i + 1) % n];
        steps.push_back({length(e), std::atan2(cross(e, f), dot(e, f))});
    }
    return steps;
}

// A frame on a contour: origin at its area centroid, x axis towards one chosen corner.
struct Frame {
    Point origin;
    Point axis; // unit vector
    Point local(Point p) const
    {
        const Point d = p - origin;
        return {dot(d, axis), cross(axis, d)};
    }
};

// Shoelace centroid, which needs a ring of non-zero area. For the unit square twiceArea is 2 and x
// sums to 3, giving 3 / 6 = 0.5.
Point centroid(const std::vector<Point> &pts)
{
    double twiceArea = 0;
    double x = 0;
    double y = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Point a = pts[i];
        const Point b = pts[(i + 1) % pts.size()];
        const double c = cross(a, b);
        twiceArea += c;
        x += (a.x + b.x) * c;
        y += (a.y + b.y) * c;
    }
    return {x / (3.0 * twiceArea), y / (3.0 * twiceArea)};
}

// The chosen corner must not coincide with the centroid, or the axis has no direction; mismatch()
// passes the farthest corner.
Frame frameTowards(const std::vector<Point> &pts, size_t corner)
{
    const Point origin = centroid(pts);
    const Point e = pts[corner] - origin;
    const double len = length(e);
    return {origin, {e.x / len, e.y / len}};
}

// Every corner of one hole within `tolerance` of a corner of the other, both ways, in frame
// coordinates.
bool sameHole(const std::vector<Point> &a, const Frame &fa, const std::vector<Point> &b,
              const Frame &fb, double tolerance)
{
    if (a.size() != b.size())
        return false;
    auto covered = [&](const std::vector<Point> &from, const Frame &ff,
                       const std::vector<Point> &to, const Frame &ft) {
        for (const Point &p : from) {
            const Point lp = ff.local(p);
            bool near = false;
            for (const Point &q : to)
                near = near || length(lp - ft.local(q)) <= tolerance;
            if (!near)
                return false;
        }
        return true;
    };
    // Checked both ways, since two corners of one hole could sit near the same corner of the other
    // and leave one there unmatched. Order plays no part, so the rings may start at different
    // corners.
    return covered(a, fa, b, fb) && covered(b, fb, a, fa);
}

// Shifts k for which the source's step i equals the placed step i + k for all i.
std::vector<size_t> matchingShifts(const std::vector<Step> &source,
                                   const std::vector<Step> &placed, double tolerance)
{
    // A rectangle with edges 4, 2, 4, 2 matches itself at shifts 0 and 2, a square at all four.
    std::vector<size_t> shifts;
    const size_t n = source.size();
    if (n != placed.size())
        return shifts;
    for (size_t k = 0; k < n; ++k) {
        bool all = true;
        for (size_t i = 0; i < n && all; ++i) {
            const Step &a = source[i];
            const Step &b = placed[(i + k) % n];
            // Moving a corner swings a short edge further than a long one, so the allowance grows
            // as edges shrink. With tolerance 0.01 and edges of 10 it is 0.004, plus the fixed
            // 0.02 below.
            const double turnTolerance = 4.0 * tolerance / std::max(1e-3, std::min(a.edge, b.edge)) + 1e-6;
            // Both ends of an edge may be off by the tolerance, hence twice that. The remainder
            // treats turns of 3.14 and -3.14 as nearly equal.
            all = std::abs(a.edge - b.edge) <= 2.0 * tolerance
                && std::abs(std::remainder(a.turn - b.turn, 2.0 * M_PI)) <= turnTolerance + 0.02;
        }
        if (all)
            shifts.push_back(k);
    }
    return shifts;
}

QPolygonF mirrored(const QPolygonF &ring)
{
    QPolygonF out;
    for (const QPointF &p : ring)
        out.append(QPointF(-p.x(), p.y()));
    return out;
}

QPolygonF circle(double cx, double cy, double r, int points)
{
    QPolygonF ring;
    for (int i = 0; i < points; ++i) {
        const double a = 2.0 * M_PI * i / points;
        ring.append(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return ring;
}

} // namespace

Shape shapeOf(const PolygonNesting::PolygonGroup &group)
{
    return {group.contour, group.holes};
}

Shape shapeOf(const PlacedGroup &group)
{
    return {group.contour, group.holes};
}

Shape shapeOfLoops(const QList<QPolygonF> &loops)
{
    Shape shape;
    qsizetype largest = -1;
    double largestArea = -1;
    for (qsizetype i = 0; i < loops.size(); ++i) {
        const std::vector<Point> pts = corners(loops[i]);
        double twiceArea = 0;
        for (size_t k = 0; k < pts.size(); ++k)
            twiceArea += cross(pts[k], pts[(k + 1) % pts.size()]);
        // Corners are already walked with positive area, so winding does not matter. The strict
        // comparison lets the first of equally large loops become the contour.
        if (twiceArea > largestArea) {
            largestArea = twiceArea;
            largest = i;
        }
    }
    for (qsizetype i = 0; i < loops.size(); ++i) {
        if (i == largest)
            shape.contour = loops[i];
        else
            shape.holes.append(loops[i]);
    }
    return shape;
}

QString mismatch(const Shape &source, const Shape &placed, double tolerance)
{
    const std::vector<Point> s = corners(source.contour);
    const std::vector<Point> p = corners(placed.contour);
    if (s.size() < 3 || p.size() < 3)
        return QStringLiteral("outline differs");
    const std::vector<size_t> shifts = matchingShifts(signature(s), signature(p), tolerance);
    if (shifts.empty()) {
        // Only reached when the outline itself does not fit. A mirrored rectangle fits its source
        // outline, so there the holes have to reveal the reflection.
        const std::vector<Point> m = corners(mirrored(source.contour));
        return matchingShifts(signature(m), signature(p), tolerance).empty()
            ? QStringLiteral("outline differs")
            : QStringLiteral("mirror image");
    }
    if (source.holes.size() != placed.holes.size())
        return QStringLiteral("%1 holes instead of %2").arg(placed.holes.size()).arg(source.holes.size());
    std::vector<std::vector<Point>> sourceHoles;
    std::vector<std::vector<Point>> placedHoles;
    for (const QPolygonF &h : source.holes)
        sourceHoles.push_back(corners(h));
    for (const QPolygonF &h : placed.holes)
        placedHoles.push_back(corners(h));
    // A symmetric outline matches at several shifts; the part is congruent when one of them
    // also brings every hole home. The frames point at the source corner farthest from the
    // centroid and its counterpart, which keeps them steady against rounding.
    size_t far = 0;
    const Point sourceCentre = centroid(s);
    for (size_t i = 1; i < s.size(); ++i) {
        if (length(s[i] - sourceCentre) > length(s[far] - sourceCentre))
            far = i;
    }
    bool outlineFits = false;
    qsizetype worstHole = 0;
    for (size_t k : shifts) {
        const size_t n = s.size();
        const Frame fs = frameTowards(s, far);
        // Step i of the source matched step i + k, so corners pair the same way: with n = 4, far =
        // 3 and k = 2 the counterpart is corner 1.
        const Frame fp = frameTowards(p, (far + k) % n);
        // Inside this loop the name hides the function corners(). The coordinate check is needed
        // because small length and angle differences that each pass can add up around the ring.
        bool corners = true;
        for (size_t i = 0; i < n && corners; ++i)
            corners = length(fs.local(s[i]) - fp.local(p[(i + k) % n])) <= 2.0 * tolerance;
        if (!corners)
            continue;
        outlineFits = true;
        // Each placed hole may be claimed once, so two source holes cannot both match the same
        // one.
        std::vector<bool> used(placedHoles.size(), false);
        qsizetype matched = 0;
        for (const std::vector<Point> &hole : sourceHoles) {
            bool found = false;
            for (size_t j = 0; j < placedHoles.size() && !found; ++j) {
                if (!used[j] && sameHole(hole, fs, placedHoles[j], fp, 2.0 * tolerance)) {
                    used[j] = true;
                    found = true;
                }
            }
            // Stopping at the first miss makes matched the index of the hole that failed.
            if (!found)
                break;
            ++matched;
        }
        if (matched == qsizetype(sourceHoles.size()))
            return {};
        // Reports the alignment that got furthest: if one shift stops at hole 0 and another at
        // hole 2, the message names hole 2.
        worstHole = std::max(worstHole, matched);
    }
    if (!outlineFits)
        return QStringLiteral("outline differs");
    return QStringLiteral("hole %1 out of place").arg(worstHole);
}

Shape transformed(const Shape &source, double degrees, double dx, double dy, bool mirror)
{
    const double a = degrees * M_PI / 180.0;
    auto map = [&](const QPolygonF &ring) {
        QPolygonF out;
        for (const QPointF &q : ring) {
            const double x = mirror ? -q.x() : q.x();
            // Rotation comes before the shift: (10, 0) turned by 90 degrees with dx = 5 lands on
            // (5, 10).
            out.append(QPointF(std::cos(a) * x - std::sin(a) * q.y() + dx,
                               std::sin(a) * x + std::cos(a) * q.y() + dy));
        }
        return out;
    };
    Shape out{map(source.contour), {}};
    for (const QPolygonF &h : source.holes)
        out.holes.append(map(h));
    return out;
}

// Width and height must differ, or the outline equals its own mirror image. The defaults put the
// bore at (105, 12.5) with radius 6.25, inside the 25 wide leg.
Shape lBracket(double width, double height, double leg)
{
    Shape shape;
    shape.contour = QPolygonF({QPointF(0, 0), QPointF(width, 0), QPointF(width, leg),
                               QPointF(leg, leg), QPointF(leg, height), QPointF(0, height)});
    shape.holes.append(circle(width - leg * 0.6, leg * 0.5, leg * 0.25, 24));
    return shape;
}

Shape offsetHolePlate(double width, double height)
{
    Shape shape;
    shape.contour = QPolygonF({QPointF(0, 0), QPointF(width, 0), QPointF(width, height),
                               QPointF(0, height)});
    // By default the hole is at (22.5, 18) with radius 7.2. A half turn of the plate keeps the
    // outline but would put it at (67.5, 42).
    shape.holes.append(circle(width * 0.25, height * 0.3, std::min(width, height) * 0.12, 24));
    return shape;
}

QList<QPolygonF> loopsOf(const Shape &shape)
{
    QList<QPolygonF> loops{shape.contour};
    loops.append(shape.holes);
    return loops;
}

QVariantList storedPolygons(const Shape &shape)
{
    QVariantList loops;
    for (const QPolygonF &loop : loopsOf(shape)) {
        QVariantList flat;
        for (const QPointF &p : loop)
            flat << p.x() << p.y();
        // The explicit QVariant keeps each loop as one nested entry; appending the list directly
        // would join all coordinates into a single flat list.
        loops.append(QVariant(flat));
    }
    return loops;
}

} // namespace Congruence
