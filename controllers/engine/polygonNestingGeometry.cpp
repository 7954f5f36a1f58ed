// Geometry primitives of the nesting engine: Clipper conversion, area, containment, offsets.
#include "polygonNestingGeometry.h"

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace NestGeometry {

namespace {

// Both tolerances are in millimetres: the first decides when a last point merely repeats the
// first, the second how far off an outline a point still counts as lying on it.
constexpr double kClosingPointTolerance = 1e-6;
constexpr double kOutlineTolerance = 0.25;

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

// An empty text means the outline is usable, which also holds for one without points.
QString coordinateProblem(const QPolygonF &polygon)
{
    for (const QPointF &p : polygon) {
        // Must come before the range test: comparisons with NaN are false, so NaN would slip
        // through there.
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return QStringLiteral("The outline has a coordinate that is not a finite number.");
        if (std::abs(p.x()) > kMaxCoordinateMm || std::abs(p.y()) > kMaxCoordinateMm)
            return QStringLiteral("The outline has a coordinate beyond %1 mm.").arg(kMaxCoordinateMm, 0, 'g', 3);
    }
    return {};
}

ClipperLib::cInt toClipperUnits(double mm)
{
    // Rounding a value that is not finite has no defined integer result, so it becomes 0. Finite
    // values are clamped to the permitted range before scaling.
    if (!std::isfinite(mm))
        return 0;
    const double clamped = std::clamp(mm, -kMaxCoordinateMm, kMaxCoordinateMm);
    return static_cast<ClipperLib::cInt>(std::llround(clamped * kClipperScale));
}

ClipperLib::Path toClipperPath(const QPolygonF &polygon)
{
    ClipperLib::Path path;
    path.reserve(static_cast<size_t>(polygon.size()));
    for (const QPointF &p : polygon)
        path.emplace_back(toClipperUnits(p.x()), toClipperUnits(p.y()));
    return path;
}

QPolygonF fromClipperPath(const ClipperLib::Path &path)
{
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(path.size()));
    for (const ClipperLib::IntPoint &p : path)
        polygon.append(QPointF(p.X / kClipperScale, p.Y / kClipperScale));
    return polygon;
}

QPolygonF withoutClosingPoint(const QPolygonF &polygon)
{
    QPolygonF open = polygon;
    // Removes one repeated point at most, and from a copy. The functions that walk edges wrap
    // around by index, and a repeated point would add an edge of no length.
    if (open.size() >= 2 && distance(open.last(), open.first()) <= kClosingPointTolerance)
        open.removeLast();
    return open;
}

double polygonArea(const QPolygonF &polygon)
{
    // The closing point is skipped rather than removed from a copy: outlines of millions of
    // points pass through here several times during an import.
    qsizetype n = polygon.size();
    if (n >= 2 && distance(polygon.last(), polygon.first()) <= kClosingPointTolerance)
        --n;
    if (n < 3)
        return 0.0;
    const QPointF *p = polygon.constData();
    double sum = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &a = p[i];
        const QPointF &b = p[i + 1 < n ? i + 1 : 0];
        // Shoelace sum, twice the signed area. A rectangle of 100 x 50 sums to 10000 in size and
        // gives 5000; taking the absolute value makes the direction irrelevant.
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(sum * 0.5);
}

// Measures the distance from the point to the nearest spot on each edge, including the edge from
// the last point back to the first.
bool isNearOutline(const QPolygonF &polygon, const QPointF &point)
{
    const QPolygonF p = withoutClosingPoint(polygon);
    const qsizetype n = p.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = p[i];
        const QPointF b = p[(i + 1) % n];
        const QPointF ab = b - a;
        const double lengthSquared = QPointF::dotProduct(ab, ab);
        // An edge of practically no length would divide by almost zero below, so it is treated as
        // a single point.
        if (lengthSquared <= 1e-12) {
            if (distance(point, a) <= kOutlineTolerance)
                return true;
            continue;
        }
        // Position of the perpendicular foot along the edge, 0 at a and 1 at b. Clamping it keeps
        // the nearest spot on the edge instead of its extension.
        double t = QPointF::dotProduct(point - a, ab) / lengthSquared;
        if (t > 1.0)
            t = 1.0;
        else if (!(t > 0.0))
            t = 0.0;
        if (distance(point, a + t * ab) <= kOutlineTolerance)
            return true;
    }
    return false;
}

// Cheap box tests come first, then the centroid, then each vertex of the inner loop. Points on the
// outline count as inside, so two coincident loops contain each other. False can also mean that
// the stop test cut the work short, so a caller that passes one must check for that itself, as
// loopRoles does.
bool containsPolygon(const QPolygonF &outer, const QPolygonF &inner, const StopTest &stop)
{
    const QPolygonF o = withoutClosingPoint(outer);
    const QPolygonF in = withoutClosingPoint(inner);
    if (o.size() <= 2 || in.size() <= 2)
        return false;

    const QRectF innerBox = in.boundingRect();
    if (innerBox.width() <= 0.0 || innerBox.height() <= 0.0)
        return false;
    // Widened by the outline tolerance, otherwise the box test would refuse points that insideOrOn
    // accepts.
    const QRectF outerBox = o.boundingRect().adjusted(-kOutlineTolerance, -kOutlineTolerance,
                                                      kOutlineTolerance, kOutlineTolerance);
    if (innerBox.left() < outerBox.left() || innerBox.right() > outerBox.right()
        || innerBox.top() < outerBox.top() || innerBox.bottom() > outerBox.bottom())
        return false;

    QPainterPath path;
    path.addPolygon(o);
    path.closeSubpath();

    const qsizetype n = in.size();
    double s = 0.0;
    QPointF m(0.0, 0.0);
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &a = in[i];
        const QPointF &b = in[(i + 1) % n];
        const double cross = a.x() * b.y() - b.x() * a.y();
        s += cross;
        m += (a + b) * cross;
    }
    // Area centroid: s is twice the signed area, hence the division by 3s. For a rectangle from
    // (0, 0) to (100, 50), s is 10000 and m is (1500000, 750000), which gives (50, 25). With
    // almost no area the box centre stands in.
    const QPointF centroid = std::abs(s) <= 1e-9 ? innerBox.center() : m / (3.0 * s);

    const auto insideOrOn = [&](const QPointF &pt) {
        return path.contains(pt) || isNearOutline(o, pt);
    };
    if (!insideOrOn(centroid))
        return false;
    // Each vertex costs a pass over the outer loop; a batch of 64 stays within milliseconds even
    // for outlines of tens of thousands of points. A loop of one batch is never cut short.
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && i % 64 == 0 && stopRequested(stop))
            return false;
        if (!insideOrOn(in[i]))
            return false;
    }
    return true;
}

// An empty text means the part counts as regular. Concavity is tested first and applies at any
// size; the fill test only concerns parts large enough against the container.
QString irregularityReason(const PolygonGroup &group, double width, double height)
{
    const QRectF box = group.contour.boundingRect();
    const double a = box.width() * box.height();
    if (a <= 1e-6)
        return {};

    double netArea = polygonArea(group.contour);
    for (const QPolygonF &hole : group.holes)
        netArea -= polygonArea(hole);
    netArea = std::max(netArea, 0.0);

    const QPolygonF p = withoutClosingPoint(group.contour);
    const qsizetype n = p.size();
    // A triangle cannot be concave.
    if (n > 3) {
        double s = 0.0;
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF &u = p[i];
            const QPointF &v = p[(i + 1) % n];
            s += u.x() * v.y() - v.x() * u.y();
        }
        if (std::abs(s) > 1e-6) {
            // The sign of the area tells the direction of the outline, so a corner that turns
            // against it is concave whichever way the points run.
            const double sign = s >= 0.0 ? 1.0 : -1.0;
            for (qsizetype j = 0; j < n; ++j) {
                const QPointF &prev = p[(j - 1 + n) % n];
                const QPointF &cur = p[j];
                const QPointF &next = p[(j + 1) % n];
                const double cross = (cur.x() - prev.x()) * (next.y() - cur.y())
                    - (cur.y() - prev.y()) * (next.x() - cur.x());
                if (std::abs(cross) > 1e-4 && cross * sign < -1e-4)
                    return QStringLiteral("concave outline");
            }
        }
    }

    // Voids of parts that cover under half a percent of the container do not matter.
    if (a < width * height * 0.005)
        return {};
    const double fill = netArea / a;
    // A 100 x 100 contour with a 60 x 60 hole keeps 6400 of 10000, a fill of 0.64, and is reported
    // as 64.0%. Exactly 0.72 still passes.
    if (fill < 0.72)
        return QStringLiteral("large internal void fill %1%").arg(fill * 100.0, 0, 'f', 1);
    return {};
}

QPolygonF rotate180About(const QPolygonF &polygon, const QPointF &centre)
{
    QPolygonF turned;
    turned.reserve(polygon.size());
    for (const QPointF &p : polygon)
        turned.append(2.0 * centre - p);
    return turned;
}

namespace {

// Positive deltas grow the outline and negative ones shrink it. The result may hold several paths,
// or none once the shape has shrunk away.
ClipperLib::Paths mitredOffset(const QPolygonF &polygon, double delta)
{
    // The mitre limit of 2 keeps sharp corners from growing into long spikes.
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(toClipperPath(polygon), ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    offset.Execute(solution, delta * kClipperScale);
    return solution;
}

} // namespace

QList<QPolygonF> roundGrownLoops(const QPolygonF &polygon, double delta)
{
    // Arc tolerance in Clipper units: 0.005 mm.
    ClipperLib::ClipperOffset offset(2.0, 0.005 * kClipperScale);
    offset.AddPath(toClipperPath(polygon), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    offset.Execute(solution, delta * kClipperScale);
    QList<QPolygonF> loops;
    for (const ClipperLib::Path &path : solution)
        loops.append(fromClipperPath(path));
    // If the offset yields nothing the outline itself is returned, so callers get at least one
    // loop.
    if (loops.isEmpty())
        loops.append(polygon);
    return loops;
}

// Unlike roundGrownLoops this has no fallback: an empty list tells the caller that nothing is left
// of the shape.
QList<QPolygonF> offsetLoops(const QPolygonF &polygon, double delta)
{
    QList<QPolygonF> loops;
    for (const ClipperLib::Path &path : mitredOffset(polygon, delta))
        loops.append(fromClipperPath(path));
    return loops;
}

QPolygonF offsetOutline(const QPolygonF &polygon, double delta)
{
    const ClipperLib::Paths solution = mitredOffset(polygon, delta);
    // Shrinking can split a shape at a narrow neck; only the piece with the largest area is kept.
    const ClipperLib::Path *largest = nullptr;
    double largestArea = -1.0;
    for (const ClipperLib::Path &path : solution) {
        const double area = std::abs(ClipperLib::Area(path));
        if (area > largestArea) {
            largestArea = area;
            largest = &path;
        }
    }
    if (largest)
        return fromClipperPath(*largest);
    // A failed growth falls back to the outline as given, while a shape that shrank away must come
    // back empty and not at its full size.
    return delta >= 0.0 ? polygon : QPolygonF();
}

PolygonGroup translateGroup(const PolygonGroup &group, double dx, double dy)
{
    PolygonGroup moved = group;
    const QPointF shift(dx, dy);
    moved.contour.translate(shift);
    for (QPolygonF &hole : moved.holes)
        hole.translate(shift);
    return moved;
}

// Turns by degrees about the coordinate origin, not the part's centre, so the part also changes
// its place.
PolygonGroup rotateGroup(const PolygonGroup &group, double angle)
{
    QTransform turn;
    turn.rotate(angle);
    PolygonGroup turned = group;
    turned.contour = turn.map(group.contour);
    for (QPolygonF &hole : turned.holes)
        hole = turn.map(hole);
    return turned;
}

PolygonGroup rotateGroupToOrigin(const PolygonGroup &group, double angle)
{
    const PolygonGroup turned = rotateGroup(group, angle);
    // The corner is read after the turn and from the contour alone; holes move by the same shift.
    // A 100 x 50 part at the origin turned by 90 degrees spans x from -50 to 0, so it is moved by
    // (50, 0).
    const QPointF corner = turned.contour.boundingRect().topLeft();
    return translateGroup(turned, -corner.x(), -corner.y());
}

} // namespace NestGeometry
