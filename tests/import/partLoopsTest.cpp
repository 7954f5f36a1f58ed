// Closing, size and sliver rules of the outline-to-loop conversion, and the loop measures.
#include "partLoops.h"

#include "detailedOutlines.h"

#include <gtest/gtest.h>

#include <QLineF>

#include <algorithm>
#include <random>

namespace {

QPainterPath polylinePath(const QList<QPointF> &points, bool close = false)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    if (close)
        path.closeSubpath();
    return path;
}

QPainterPath rectPath(double w, double h)
{
    QPainterPath path;
    path.addRect(0, 0, w, h);
    return path;
}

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
        return polylinePath({{gap, 0}, {30, 0}, {30, 20}, {0, 0}});
    };
    const LoopCase cases[] = {
        {"two points: an open line", polylinePath({{0, 0}, {10, 0}}), 0, {SkippedOutline::OpenPath}},
        {"one point twice: nothing drawn, no record", polylinePath({{5, 5}, {5, 5}}), 0, {}},
        {"0.3 mm gap: closed, and the closing recorded", triangle(0.3), 1, {SkippedOutline::GapClosed}},
        {"0.04 mm gap: closed as the clean-up joins ends, unrecorded", triangle(0.04), 1, {}},
        {"0.6 mm gap: open path", triangle(0.6), 0, {SkippedOutline::OpenPath}},
        {"0.04 square: too small, no record", rectPath(0.04, 0.04), 0, {}},
        {"10 x 0.04: sliver", rectPath(10, 0.04), 0, {SkippedOutline::Sliver}},
        {"10 x 0.3: kept", rectPath(10, 0.3), 1, {}},
        {"0.04 x 3: passes the size test, then a sliver", rectPath(0.04, 3), 0, {SkippedOutline::Sliver}},
    };
    for (const LoopCase &c : cases) {
        SCOPED_TRACE(c.name);
        QList<QPolygonF> loops;
        QList<SkippedOutline> skipped;
        DrawingPoints points;
        pathToClosedLoops(c.path, loops, skipped, points);
        EXPECT_EQ(loops.size(), c.loops);
        QList<int> kinds;
        for (const SkippedOutline &s : skipped)
            kinds.append(s.kind);
        EXPECT_EQ(kinds, c.skippedKinds);
        for (const QPolygonF &loop : loops)
            EXPECT_EQ(loop.first(), loop.last());
    }
}

TEST(PartLoops, bridgesSmallGapWithStraightSegmentAndBoxesOpenPath)
{
    QList<QPolygonF> loops;
    QList<SkippedOutline> skipped;
    DrawingPoints points;
    pathToClosedLoops(polylinePath({{0.3, 0}, {30, 0}, {30, 20}, {0, 0}}), loops, skipped, points);
    ASSERT_EQ(loops.size(), 1);
    EXPECT_EQ(loops[0].size(), 5);
    EXPECT_NEAR(loops[0].last().x(), 0.3, 1e-9);
    // The closing is recorded where the gap lies, with its width.
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(skipped[0].kind, SkippedOutline::GapClosed);
    EXPECT_NEAR(skipped[0].gap, 0.3, 1e-9);
    EXPECT_EQ(skipped[0].box, QRectF(0, 0, 0.3, 0));

    pathToClosedLoops(polylinePath({{0.6, 0}, {30, 0}, {30, 20}, {0, 0}}), loops, skipped, points);
    ASSERT_EQ(skipped.size(), 2);
    const QRectF box = skipped[1].box;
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
    DrawingPoints points;
    pathToClosedLoops(circle, loops, skipped, points);
    ASSERT_EQ(loops.size(), 1);
    const QPolygonF &loop = loops[0];
    EXPECT_EQ(loop.first(), loop.last());
    EXPECT_EQ(loop.size(), circle.toSubpathPolygons(QTransform::fromScale(100, 100))[0].size());
    // Midpoints of the chords stay close to the true circle.
    for (qsizetype i = 1; i < loop.size(); ++i) {
        const QPointF mid = (loop[i - 1] + loop[i]) / 2;
        EXPECT_GT(QLineF(QPointF(0, 0), mid).length(), 50 - 0.01);
    }
}

TEST(PartLoops, subpathsKeepTheirOrderAroundFailures)
{
    QPainterPath path;
    path.addRect(0, 0, 10, 10);
    path.moveTo(100, 0);
    path.lineTo(150, 0);
    path.lineTo(150, 50);
    path.addRect(200, 0, 10, 0.02);
    path.addRect(300, 0, 5, 5);
    QList<QPolygonF> loops;
    QList<SkippedOutline> skipped;
    DrawingPoints points;
    pathToClosedLoops(path, loops, skipped, points);
    ASSERT_EQ(loops.size(), 2);
    EXPECT_EQ(loops[0].boundingRect(), QRectF(0, 0, 10, 10));
    EXPECT_EQ(loops[1].boundingRect(), QRectF(300, 0, 5, 5));
    ASSERT_EQ(skipped.size(), 2);
    EXPECT_EQ(skipped[0].kind, SkippedOutline::OpenPath);
    EXPECT_EQ(skipped[1].kind, SkippedOutline::Sliver);
}

TEST(PartLoops, areaAndPerimeter)
{
    const QPolygonF openTriangle{{0, 0}, {3, 0}, {3, 4}};
    const QPolygonF closedTriangle{{0, 0}, {3, 0}, {3, 4}, {0, 0}};
    EXPECT_DOUBLE_EQ(loopPerimeter(openTriangle), 12.0);
    EXPECT_DOUBLE_EQ(loopPerimeter(closedTriangle), 12.0);
    EXPECT_DOUBLE_EQ(loopArea(openTriangle), 6.0);
    EXPECT_DOUBLE_EQ(loopArea(closedTriangle), 6.0);
    EXPECT_DOUBLE_EQ(loopArea(QPolygonF{{0, 0}, {3, 4}}), 0.0);
    EXPECT_DOUBLE_EQ(loopPerimeter(QPolygonF{{2, 2}}), 0.0);
    // Clockwise and counter-clockwise give the same unsigned area.
    EXPECT_DOUBLE_EQ(loopArea(QPolygonF{{0, 0}, {0, 5}, {5, 5}, {5, 0}}), 25.0);
}

} // namespace

namespace {

// A square of `side` mm drawn with `perSide` vertices along each side, starting at (0, 0), every
// second one `ripple` mm off the side towards the outside, explicitly closed.
QPolygonF rippledSquare(int perSide, double ripple, double side = 100)
{
    const QPointF corners[] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
    const QPointF outward[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    QPolygonF loop;
    for (int k = 0; k < 4; ++k) {
        const QPointF a = corners[k];
        const QPointF b = corners[(k + 1) % 4];
        for (int i = 0; i < perSide; ++i) {
            const double t = double(i) / perSide;
            loop.append(a + t * (b - a) + (i % 2 ? ripple : 0.0) * outward[k]);
        }
    }
    loop.append(loop.first());
    return loop;
}

} // namespace

TEST(PartLoops, simplifyingKeepsTheOutlineWithinTheTolerance)
{
    const QPolygonF corners{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    const QPolygonF shortLoop{{0, 0}, {50, 0.01}, {100, 0}, {0, 0}};
    const struct {
        const char *name;
        QPolygonF loop;
        QPolygonF expected; // empty: only the tolerance is checked
    } cases[] = {
        {"points along straight sides", rippledSquare(100, 0.0), corners},
        {"ripples inside the tolerance", rippledSquare(100, 0.04), corners},
        {"teeth no chord can skip", rippledSquare(100, 0.5), rippledSquare(100, 0.5)},
        {"ripples just beyond the tolerance", rippledSquare(100, 0.06), {}},
        {"too few vertices to simplify", shortLoop, shortLoop},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPolygonF got = simplifiedLoop(c.loop, 0.05);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(got, c.expected);
        }
        ASSERT_FALSE(got.isEmpty());
        EXPECT_EQ(got.first(), c.loop.first());
        EXPECT_EQ(got.last(), c.loop.last());
        double worst = 0.0;
        for (const QPointF &p : c.loop)
            worst = std::max(worst, DetailedOutlines::distanceToOutline(p, got));
        EXPECT_LE(worst, 0.05 + 1e-12);
    }
}

// An outline beyond the vertex limit is kept simplified when that brings it within the limit
// and refused otherwise; both are recorded with the vertices they end with. The square is large
// enough for teeth of 0.5 mm a millimetre apart.
TEST(PartLoops, outlinesBeyondTheVertexLimit)
{
    const int perSide = int(kMaxOutlineVertices / 4) + 1;
    const double side = perSide;
    const struct {
        const char *name;
        double ripple;
        int loops;
        int kind;
    } cases[] = {
        {"smooth sides", 0.0, 1, SkippedOutline::Simplified},
        {"teeth no chord can skip", 0.5, 0, SkippedOutline::TooDetailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPolygonF drawn = rippledSquare(perSide, c.ripple, side);
        QPainterPath path;
        path.addPolygon(drawn);
        QList<QPolygonF> loops;
        QList<SkippedOutline> skipped;
        DrawingPoints points;
        pathToClosedLoops(path, loops, skipped, points);
        ASSERT_EQ(loops.size(), c.loops);
        ASSERT_EQ(skipped.size(), 1);
        EXPECT_EQ(skipped[0].kind, c.kind);
        EXPECT_EQ(skipped[0].box, drawn.boundingRect());
        if (c.kind == SkippedOutline::TooDetailed) {
            EXPECT_EQ(skipped[0].vertices, 4 * qsizetype(perSide));
        } else {
            EXPECT_EQ(skipped[0].vertices, loops[0].size() - 1);
            EXPECT_LT(skipped[0].vertices, 100);
        }
    }
}

// Long paths are flattened a run of elements at a time so that their points are counted as they
// come. The runs must join into exactly what flattening the path whole gives, wherever a run
// ends: inside a subpath, beside a move, or next to a curve. Random paths of lines, curves and
// moves put every kind of element at the ends of many runs.
TEST(PartLoops, countedFlatteningGivesThePolygonsOfTheWholePath)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> step(-3.0, 3.0);
        QPainterPath path;
        QPointF at(0, 0);
        path.moveTo(at);
        while (path.elementCount() < 30000) {
            const unsigned kind = random() % 10;
            const QPointF to = at + QPointF(step(random), step(random));
            if (kind == 0)
                path.moveTo(to);
            else if (kind < 6)
                path.lineTo(to);
            else
                path.cubicTo(at + QPointF(step(random), step(random)), to + QPointF(step(random), step(random)), to);
            at = to;
        }
        const QList<QPolygonF> whole = flattenOutline(path);
        DrawingPoints points;
        const QList<QPolygonF> counted = flattenOutline(path, points);
        ASSERT_EQ(counted.size(), whole.size());
        qsizetype total = 0;
        for (qsizetype i = 0; i < whole.size(); ++i) {
            ASSERT_EQ(counted[i], whole[i]) << "polygon " << i;
            total += whole[i].size();
        }
        EXPECT_EQ(points.count(), total);
        EXPECT_FALSE(points.exceeded());
    }
}
