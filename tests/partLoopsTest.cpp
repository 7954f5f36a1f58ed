// Closing, size and sliver rules of the outline-to-loop conversion, and the loop measures.
#include "partLoops.h"

#include <gtest/gtest.h>

#include <QLineF>

namespace {

// Builds small painter paths with known gaps, widths and order, sends them through
// pathToClosedLoops and checks both lists it fills. A subpath ends up as a closed loop, as a
// skipped record with its kind and box, or, when too small, as neither. loopArea and loopPerimeter
// are checked separately on plain polygons, with and without a repeated first point.
QPainterPath polylinePath(const QList<QPointF> &points, bool close = false)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    if (close)
        path.closeSubpath();
    return path;
}

// addRect closes its subpath, so these cases test only the size and sliver rules, not the gap
// rule.
QPainterPath rectPath(double w, double h)
{
    QPainterPath path;
    path.addRect(0, 0, w, h);
    return path;
}

// One path with its expected outcome. An empty skippedKinds means that no record may appear, even
// if the path is dropped.
struct LoopCase {
    const char *name;
    QPainterPath path;
    int loops;
    QList<int> skippedKinds;
};

TEST(PartLoops, closingSizeAndSliverRules)
{
    // Triangle whose last point stops short of the first by `gap` mm along the x axis.
    const auto triangle = [](double gap) {
        // Starts at (gap, 0) and ends at (0, 0), so the opening is exactly `gap` long.
        return polylinePath({{gap, 0}, {30, 0}, {30, 20}, {0, 0}});
    };
    const LoopCase cases[] = {
        {"two points: dropped without a record", polylinePath({{0, 0}, {10, 0}}), 0, {}},
        {"0.3 mm gap: closed", triangle(0.3), 1, {}},
        {"0.6 mm gap: open path", triangle(0.6), 0, {SkippedOutline::OpenPath}},
        {"0.04 square: too small, no record", rectPath(0.04, 0.04), 0, {}},
        {"10 x 0.04: sliver", rectPath(10, 0.04), 0, {SkippedOutline::Sliver}},
        {"10 x 0.3: kept", rectPath(10, 0.3), 1, {}},
        {"0.04 x 3: passes the size test, then a sliver", rectPath(0.04, 3), 0, {SkippedOutline::Sliver}},
    };
    for (const LoopCase &c : cases) {
        SCOPED_TRACE(c.name);
        // New lists for every case, since the conversion appends and older entries would spoil the
        // counts.
        QList<QPolygonF> loops;
        QList<SkippedOutline> skipped;
        pathToClosedLoops(c.path, loops, skipped);
        EXPECT_EQ(loops.size(), c.loops);
        QList<int> kinds;
        for (const SkippedOutline &s : skipped)
            kinds.append(s.kind);
        // Compares number and order of the records as well as their kinds.
        EXPECT_EQ(kinds, c.skippedKinds);
        for (const QPolygonF &loop : loops)
            EXPECT_EQ(loop.first(), loop.last());
    }
}

TEST(PartLoops, bridgesSmallGapWithStraightSegmentAndBoxesOpenPath)
{
    QList<QPolygonF> loops;
    QList<SkippedOutline> skipped;
    pathToClosedLoops(polylinePath({{0.3, 0}, {30, 0}, {30, 20}, {0, 0}}), loops, skipped);
    ASSERT_EQ(loops.size(), 1);
    // Four given points plus the repeated first one, which adds the straight segment from (0, 0)
    // to (0.3, 0).
    EXPECT_EQ(loops[0].size(), 5);
    EXPECT_NEAR(loops[0].last().x(), 0.3, 1e-9);

    pathToClosedLoops(polylinePath({{0.6, 0}, {30, 0}, {30, 20}, {0, 0}}), loops, skipped);
    // The lists are reused, so a single record also shows that the first call skipped nothing.
    ASSERT_EQ(skipped.size(), 1);
    const QRectF box = skipped[0].box;
    // The box starts at 0 and not at 0.6, because it spans all points and the last one is (0, 0).
    EXPECT_NEAR(box.left(), 0, 1e-9);
    EXPECT_NEAR(box.top(), 0, 1e-9);
    EXPECT_NEAR(box.width(), 30, 1e-9);
    EXPECT_NEAR(box.height(), 20, 1e-9);
    EXPECT_EQ(loops.size(), 1) << "lists are appended to, never cleared";
}

TEST(PartLoops, circleFlattensCloselyAndStaysClosedWithoutExtraPoint)
{
    QPainterPath circle;
    circle.addEllipse(QPointF(0, 0), 50, 50);
    QList<QPolygonF> loops;
    QList<SkippedOutline> skipped;
    pathToClosedLoops(circle, loops, skipped);
    ASSERT_EQ(loops.size(), 1);
    const QPolygonF &loop = loops[0];
    EXPECT_EQ(loop.first(), loop.last());
    // The flattened ellipse already ends on its first point, so closing must not add another. The
    // scale of 100 gives the reference the same fine flattening.
    EXPECT_EQ(loop.size(), circle.toSubpathPolygons(QTransform::fromScale(100, 100))[0].size());
    // Midpoints of the chords stay close to the true circle.
    for (qsizetype i = 1; i < loop.size(); ++i) {
        // A chord is farthest from its arc at the midpoint. With radius 50, a chord of 2 lies
        // about 2 * 2 / (8 * 50) = 0.005 * 2 = 0.01 inside.
        const QPointF mid = (loop[i - 1] + loop[i]) / 2;
        EXPECT_GT(QLineF(QPointF(0, 0), mid).length(), 50 - 0.01);
    }
}

TEST(PartLoops, subpathsKeepTheirOrderAroundFailures)
{
    QPainterPath path;
    path.addRect(0, 0, 10, 10);
    // An open L whose ends, (100, 0) and (150, 50), lie far apart. The next addRect begins its own
    // subpath and leaves it open.
    path.moveTo(100, 0);
    path.lineTo(150, 0);
    path.lineTo(150, 50);
    path.addRect(200, 0, 10, 0.02);
    path.addRect(300, 0, 5, 5);
    QList<QPolygonF> loops;
    QList<SkippedOutline> skipped;
    pathToClosedLoops(path, loops, skipped);
    ASSERT_EQ(loops.size(), 2);
    EXPECT_EQ(loops[0].boundingRect(), QRectF(0, 0, 10, 10));
    // The fourth subpath becomes loop 1: skipped subpaths leave no placeholder, so loop indexes
    // don't match subpath indexes.
    EXPECT_EQ(loops[1].boundingRect(), QRectF(300, 0, 5, 5));
    ASSERT_EQ(skipped.size(), 2);
    EXPECT_EQ(skipped[0].kind, SkippedOutline::OpenPath);
    EXPECT_EQ(skipped[1].kind, SkippedOutline::Sliver);
}

TEST(PartLoops, areaAndPerimeter)
{
    const QPolygonF openTriangle{{0, 0}, {3, 0}, {3, 4}};
    const QPolygonF closedTriangle{{0, 0}, {3, 0}, {3, 4}, {0, 0}};
    // The closing edge counts even when the first point isn't repeated: 3 + 4 + 5 = 12. A repeated
    // point only adds an edge of length zero.
    EXPECT_DOUBLE_EQ(loopPerimeter(openTriangle), 12.0);
    EXPECT_DOUBLE_EQ(loopPerimeter(closedTriangle), 12.0);
    EXPECT_DOUBLE_EQ(loopArea(openTriangle), 6.0);
    EXPECT_DOUBLE_EQ(loopArea(closedTriangle), 6.0);
    // Too few points for an area or an edge give zero.
    EXPECT_DOUBLE_EQ(loopArea(QPolygonF{{0, 0}, {3, 4}}), 0.0);
    EXPECT_DOUBLE_EQ(loopPerimeter(QPolygonF{{2, 2}}), 0.0);
    // Clockwise and counter-clockwise give the same unsigned area.
    EXPECT_DOUBLE_EQ(loopArea(QPolygonF{{0, 0}, {0, 5}, {5, 5}, {5, 0}}), 25.0);
}

} // namespace
