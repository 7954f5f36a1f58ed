// Curve geometry of the DXF import: arcs, bulges, ellipses and splines, checked against
// independent evaluations written here.
#include "dxfImportGeometry.h"

#include <QPainterPath>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace DxfGeometry;

namespace {

constexpr double kPi = std::numbers::pi;

// Counts cubic segments. QPainterPath stores each cubic as one CurveToElement followed by two
// CurveToDataElements, so counting the first kind counts each curve once.
int curveCount(const QPainterPath &p)
{
    int n = 0;
    for (int i = 0; i < p.elementCount(); ++i)
        n += p.elementAt(i).type == QPainterPath::CurveToElement;
    return n;
}

// Returns the raw element, which inside a cubic may be a control point. In a path of one moveTo
// followed only by cubics, element 3k is the joint after k segments and element 1 + 3k opens
// segment k; the tests index by this rule.
QPointF pointAt(const QPainterPath &p, int i) { return QPointF(p.elementAt(i).x, p.elementAt(i).y); }

void expectNear(QPointF got, QPointF want, double tol = 1e-9)
{
    EXPECT_NEAR(got.x(), want.x(), tol);
    EXPECT_NEAR(got.y(), want.y(), tol);
}

// Point on the cubic Bézier segment that ends at element i (i is the CurveToElement).
QPointF bezierAt(const QPainterPath &p, int i, double t)
{
    // The segment's start is the element before it, so i must be at least 1 and two more elements
    // must follow.
    const QPointF p0 = pointAt(p, i - 1), c1 = pointAt(p, i), c2 = pointAt(p, i + 1), p3 = pointAt(p, i + 2);
    const double s = 1 - t;
    return s * s * s * p0 + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * p3;
}

TEST(DxfCurves, arcSegmentCountsAndAccuracy)
{
    struct Case {
        const char *name;
        double a0, a1;
        int segments;
    };
    // The expected counts follow one cubic for each quarter turn begun: 100 degrees takes two, a
    // full turn four. A sweep of 1e-13 and one of 1e6 radians, about 159,000 turns, must both add
    // nothing.
    const Case cases[] = {
        {"quarter", 0, kPi / 2, 1},
        {"hundred degrees", 0, 100 * kPi / 180, 2},
        {"clockwise quarter", kPi / 2, 0, 1},
        {"full turn", 0, 2 * kPi, 4},
        {"nothing", 1, 1 + 1e-13, 0},
        {"thousands of turns from a damaged file", 0, 1e6, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPainterPath p;
        // The arc continues the current path, so the path is first moved to the arc's start, which
        // serves as the first cubic's start point.
        p.moveTo(3 + 2 * std::cos(c.a0), -1 + 2 * std::sin(c.a0));
        appendArcAsCubics(p, 3, -1, 2, c.a0, c.a1);
        ASSERT_EQ(curveCount(p), c.segments);
        // With no segments the path stays at its start, so the end point check below would not
        // apply.
        if (c.segments == 0)
            continue;
        expectNear(p.currentPosition(), QPointF(3 + 2 * std::cos(c.a1), -1 + 2 * std::sin(c.a1)));
        // Steps from one CurveToElement to the next. The usual cubic for a quarter circle strays
        // from the radius by about 2.7e-4 of it, just inside the 3e-4 allowed here.
        for (int i = 1; i < p.elementCount(); i += 3)
            for (double t : {0.25, 0.5, 0.75})
                EXPECT_NEAR(QLineF(QPointF(3, -1), bezierAt(p, i, t)).length(), 2.0, 2 * 3e-4);
    }
    // Two segments of 50 degrees each.
    QPainterPath p;
    p.moveTo(1, 0);
    appendArcAsCubics(p, 0, 0, 1, 0, 100 * kPi / 180);
    expectNear(pointAt(p, 3), QPointF(std::cos(50 * kPi / 180), std::sin(50 * kPi / 180)));
}

// A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees, and a positive
// sign means counter-clockwise. From (0, 0) to (2, 0) that passes below the chord through (1, -1);
// a negative bulge passes above it. The half circle takes two cubics, so element 3 is its middle.
TEST(DxfCurves, bulgeOfOneIsAHalfCircleOnTheRightSide)
{
    struct Case {
        double bulge;
        QPointF middle;
    };
    for (const Case &c : {Case{1.0, {1, -1}}, Case{-1.0, {1, 1}}}) {
        QPainterPath p;
        p.moveTo(0, 0);
        appendBulgeArc(p, 0, 0, 2, 0, c.bulge);
        ASSERT_EQ(curveCount(p), 2);
        expectNear(pointAt(p, 3), c.middle);
        expectNear(p.currentPosition(), QPointF(2, 0));
    }
    // A quarter circle: bulge tan(22.5 degrees) from (1, 0) to (0, 1) about the origin.
    QPainterPath q;
    q.moveTo(1, 0);
    appendBulgeArc(q, 1, 0, 0, 1, std::tan(kPi / 8));
    ASSERT_EQ(curveCount(q), 1);
    expectNear(bezierAt(q, 1, 0.5), QPointF(std::cos(kPi / 4), std::sin(kPi / 4)), 1e-3);
}

TEST(DxfCurves, ellipseForms)
{
    DRW_Ellipse full;
    full.basePoint = DRW_Coord(5, 5);
    // The major axis end is an offset from the centre: (0, 4) with ratio 0.5 gives half axes of 4
    // along y and 2 along x, hence the height of 8 and width of 4 below.
    full.secPoint = DRW_Coord(0, 4);
    full.ratio = 0.5;
    full.staparam = 0;
    full.endparam = 2 * kPi;
    const QPainterPath closed = ellipseOutline(full);
    expectNear(pointAt(closed, 0), pointAt(closed, closed.elementCount() - 1));
    // Turned a quarter: the major axis runs along y.
    EXPECT_NEAR(closed.boundingRect().height(), 8.0, 1e-6);
    EXPECT_NEAR(closed.boundingRect().width(), 4.0, 1e-6);

    DRW_Ellipse half = full;
    half.secPoint = DRW_Coord(10, 0);
    half.endparam = kPi;
    const QPainterPath open = ellipseOutline(half);
    // 62 points make 61 equal parameter steps over half a turn, so element 31 lies at 31 * pi /
    // 61.
    EXPECT_EQ(open.elementCount(), 62);
    expectNear(pointAt(open, 0), QPointF(15, 5));
    expectNear(pointAt(open, 61), QPointF(-5, 5));
    expectNear(pointAt(open, 31), QPointF(5 + 10 * std::cos(31 * kPi / 61), 5 + 5 * std::sin(31 * kPi / 61)));

    DRW_Ellipse tiny = half;
    tiny.secPoint = DRW_Coord(0.01, 0);
    // The number of points depends on the size: the same half turn with a half axis of 0.01 gets
    // only 8.
    EXPECT_EQ(ellipseOutline(tiny).elementCount(), 8);
}

// Independent B-spline evaluation by the Cox-de Boor recursion.
double basis(int i, int p, double t, const std::vector<double> &u)
{
    // The half-open span puts each t in one span only, even at a joint, but leaves the last knot
    // in none; oracle() steps back from it for that reason.
    if (p == 0)
        return (u[i] <= t && t < u[i + 1]) ? 1.0 : 0.0;
    double a = 0, b = 0;
    // Repeated knots give a zero-width span; its term counts as 0 instead of dividing by zero.
    if (u[i + p] > u[i])
        a = (t - u[i]) / (u[i + p] - u[i]) * basis(i, p - 1, t, u);
    if (u[i + p + 1] > u[i + 1])
        b = (u[i + p + 1] - t) / (u[i + p + 1] - u[i + 1]) * basis(i + 1, p - 1, t, u);
    return a + b;
}

// Sums the control points weighted by their basis values. With weights the sum is divided by the
// total, as for a rational spline; without them the basis values already add up to 1 inside the
// curve's range.
QPointF oracle(double t, int p, const std::vector<DRW_Coord> &c, const std::vector<double> &u,
               const std::vector<double> &w = {})
{
    // u[c.size()] is where the curve's range ends, whatever the degree. Exactly there a clamped
    // spline's basis values are all 0, and the result would be the origin.
    t = std::min(t, u[c.size()] - 1e-12);
    double x = 0, y = 0, sum = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const double b = basis(static_cast<int>(i), p, t, u) * (w.empty() ? 1.0 : w[i]);
        x += b * c[i].x;
        y += b * c[i].y;
        sum += b;
    }
    return w.empty() ? QPointF(x, y) : QPointF(x / sum, y / sum);
}

DRW_Spline clamped(int degree, std::vector<DRW_Coord> ctrl)
{
    DRW_Spline s;
    s.degree = degree;
    s.controllist = ctrl;
    const int n = static_cast<int>(ctrl.size());
    const int inner = n - degree - 1;
    for (int i = 0; i <= degree; ++i)
        s.knotslist.push_back(0);
    for (int i = 1; i <= inner; ++i)
        s.knotslist.push_back(double(i) / (inner + 1));
    for (int i = 0; i <= degree; ++i)
        s.knotslist.push_back(1);
    return s;
}

// Four points leave no inner knots, so the spline is a single Bézier curve with the same control
// points.
TEST(DxfCurves, clampedCubicWithFourPointsIsOneBezier)
{
    const DRW_Spline s = clamped(3, {{0, 0}, {1, 3}, {4, 3}, {5, 0}});
    const QPainterPath p = splineOutline(s);
    ASSERT_EQ(p.elementCount(), 4);
    ASSERT_EQ(curveCount(p), 1);
    for (int i = 0; i < 4; ++i)
        expectNear(pointAt(p, i), QPointF(s.controllist[i].x, s.controllist[i].y));
}

TEST(DxfCurves, cubicSplineSpansFollowTheCurve)
{
    const DRW_Spline s = clamped(3, {{0, 0}, {1, 3}, {4, 3}, {5, 0}, {7, -2}, {9, 1}, {10, 4}});
    const QPainterPath p = splineOutline(s);
    ASSERT_EQ(curveCount(p), 4);
    for (int span = 0; span < 4; ++span) {
        // The three inner knots cut the range into four quarters, one cubic for each.
        const double ua = span / 4.0, ub = (span + 1) / 4.0;
        for (double t : {0.0, 0.3, 0.7, 1.0})
            expectNear(bezierAt(p, 1 + 3 * span, t), oracle(ua + t * (ub - ua), 3, s.controllist, s.knotslist), 1e-9);
    }
}

TEST(DxfCurves, sampledSplinesOfEveryDegreeLieOnTheCurve)
{
    struct Case {
        const char *name;
        DRW_Spline spline;
    };
    DRW_Spline weighted = clamped(3, {{0, 0}, {1, 3}, {4, 3}, {5, 0}, {8, 1}});
    // Unequal weights make the curve rational, which plain cubics cannot reproduce in general, so
    // this cubic is expected as line segments like the other degrees.
    weighted.weightlist = {1, 3, 0.5, 1, 2};
    const Case cases[] = {
        {"degree 1", clamped(1, {{0, 0}, {4, 0}, {4, 3}, {0, 5}})},
        {"degree 2", clamped(2, {{0, 0}, {2, 4}, {5, 1}, {6, 6}})},
        {"degree 5", clamped(5, {{0, 0}, {1, 4}, {3, 5}, {5, 1}, {7, 2}, {8, 6}, {9, 0}})},
        {"weighted cubic", weighted},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPainterPath p = splineOutline(c.spline);
        ASSERT_GT(p.elementCount(), 5);
        EXPECT_EQ(curveCount(p), 0);
        expectNear(pointAt(p, 0), QPointF(c.spline.controllist[0].x, c.spline.controllist[0].y));
        expectNear(p.currentPosition(), QPointF(c.spline.controllist.back().x, c.spline.controllist.back().y));
        // Every sample lies on the curve at some parameter: check the nearest of a fine oracle sweep.
        for (int i = 1; i < p.elementCount(); i += 3) {
            // The sweep has 4001 points, so even an exact sample can fall between two of them; the
            // tolerance leaves room for that.
            double best = 1e9;
            for (int k = 0; k <= 4000; ++k)
                best = std::min(best, QLineF(pointAt(p, i), oracle(k / 4000.0, c.spline.degree, c.spline.controllist,
                                                                     c.spline.knotslist, c.spline.weightlist))
                                          .length());
            EXPECT_LT(best, 5e-3) << i;
        }
    }
}

// Fit points on half a circle of radius 10: the curve runs through them, and with the file's end
// tangents it follows the circle closely; without them the ends are free and it still passes
// through every point.
TEST(DxfCurves, openFitPointSplineRunsThroughItsPoints)
{
    DRW_Spline s;
    for (int i = 0; i <= 8; ++i)
        s.fitlist.emplace_back(10 * std::cos(kPi * i / 8), 10 * std::sin(kPi * i / 8));
    DRW_Spline tangents = s;
    // The points run counter-clockwise from (10, 0) to (-10, 0), so the path heads up at the start
    // and down at the end.
    tangents.startTangent = DRW_Coord(0, 3);
    tangents.endTangent = DRW_Coord(0, -3);
    tangents.hasStartTangent = tangents.hasEndTangent = true;
    for (const DRW_Spline &spline : {s, tangents}) {
        const QPainterPath p = splineOutline(spline);
        ASSERT_EQ(curveCount(p), 8);
        // Nine points give eight cubics, and every third element is a fit point.
        for (int i = 0; i <= 8; ++i)
            expectNear(pointAt(p, 3 * i), QPointF(spline.fitlist[i].x, spline.fitlist[i].y));
    }
    const QPainterPath p = splineOutline(tangents);
    for (int span = 0; span < 8; ++span) {
        for (double t : {0.25, 0.5, 0.75})
            EXPECT_NEAR(QLineF(QPointF(0, 0), bezierAt(p, 1 + 3 * span, t)).length(), 10, 1e-2) << span;
    }
}

// A periodic cubic (control points wrapped, uniform knots) starts and ends at C(u[3]), not at its
// first control point.
TEST(DxfCurves, periodicSplineStartsOnTheCurve)
{
    DRW_Spline s;
    s.flags = 3;
    s.controllist = {{0, 0}, {60, -10}, {120, 0}, {120, 100}, {0, 100}};
    // Repeating the first three points makes the last three basis weights fall on the same points
    // as at the start, which closes the curve.
    for (int i = 0; i < 3; ++i)
        s.controllist.push_back(s.controllist[i]);
    for (int i = 0; i < 12; ++i)
        s.knotslist.push_back(i);
    const QPainterPath p = splineOutline(s);
    // The range runs from u[3] = 3 to u[8] = 8, five unit spans and so five cubics. At 3 the
    // weights are 1/6, 4/6 and 1/6 on the first three points, giving (60, -6.67) and not (0, 0).
    const QPointF start = oracle(3, 3, s.controllist, s.knotslist);
    expectNear(pointAt(p, 0), start);
    expectNear(p.currentPosition(), start);
    EXPECT_EQ(curveCount(p), 5);
}

TEST(DxfCurves, degenerateSplinesStayInsideTheirLists)
{
    DRW_Spline tooHigh = clamped(3, {{1, 1}, {2, 2}, {3, 1}});
    tooHigh.degree = 3; // three control points cannot carry a cubic
    EXPECT_EQ(splineOutline(tooHigh).elementCount(), 1);

    DRW_Spline fewKnots = clamped(3, {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}});
    // Five points of degree 3 need nine knots. With only five, the outline falls back to the
    // control points joined by lines; with none at all, below, it is empty.
    fewKnots.knotslist.resize(5);
    const QPainterPath polygon = splineOutline(fewKnots);
    EXPECT_EQ(polygon.elementCount(), 5);

    DRW_Spline noKnots = fewKnots;
    noKnots.knotslist.clear();
    EXPECT_EQ(splineOutline(noKnots).elementCount(), 0);

    DRW_Spline zeroDegree = fewKnots;
    zeroDegree.degree = 0;
    zeroDegree.knotslist = {0, 1, 2, 3, 4, 5};
    EXPECT_GT(splineOutline(zeroDegree).elementCount(), 0);

    DRW_Spline unordered = clamped(2, {{0, 0}, {1, 1}, {2, 0}, {3, 1}});
    // The count is right for four points of degree 2, but the order is not: falling knots must
    // still give some outline.
    unordered.knotslist = {5, 1, 0, 9, -3, 2, 2};
    EXPECT_GT(splineOutline(unordered).elementCount(), 0);

    // No control points give the origin, and a single one gives that point itself.
    EXPECT_EQ(cubicBSplinePoint(0.5, {}, {}, {}, false), QPointF());
    expectNear(cubicBSplinePoint(0.5, {{3, 4}}, {0, 1}, {}, false), QPointF(3, 4));
}

}
