// Geometry primitives of the engine.
#include "polygonNestingGeometry.h"

#include "congruence.h"

#include <QRectF>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace NestGeometry;

namespace {

// Corners run (x, y), then along +x, then +y, which gives a positive shoelace sum. The loop is
// left open, with four points and no repeat of the first, so a test that needs a closing point
// adds it with closed().
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

// Takes its own copy, so the caller's loop stays open. The polygon must have at least one point,
// because first() needs an element to return.
QPolygonF closed(QPolygonF p)
{
    p.append(p.first());
    return p;
}

// Flips the winding while the shape stays the same, which lets a test show that a result does not
// depend on direction.
QPolygonF reversed(QPolygonF p)
{
    std::reverse(p.begin(), p.end());
    return p;
}

// Names and holes are parallel lists: hole i gets the name "H" plus i, counted from 0. The id is
// fixed at 1, so two groups built here can be told apart only by their loops unless a test changes
// the name or id.
PolygonGroup group(const QPolygonF &contour, const QList<QPolygonF> &holes = {})
{
    PolygonGroup g;
    g.contour = contour;
    g.holes = holes;
    g.name = QStringLiteral("G");
    g.id = 1;
    for (qsizetype i = 0; i < holes.size(); ++i)
        g.holeNames.append(QStringLiteral("H%1").arg(i));
    return g;
}

// A 100 x 30 bar with a 30 x 70 leg on top of it, area 3000 + 2100 = 5100. The corner at (30, 30)
// is the reflex one, and the region beyond it lies inside the bounding box but outside the
// outline.
QPolygonF lShape()
{
    return QPolygonF({QPointF(0, 0), QPointF(100, 0), QPointF(100, 30), QPointF(30, 30),
                      QPointF(30, 100), QPointF(0, 100)});
}

} // namespace

TEST(EngineGeometry, toClipperPathRoundsHalvesAwayFromZero)
{
    struct Case {
        QPointF mm;
        ClipperLib::IntPoint units;
    };
    // One unit is 0.001 mm. 0.0005 mm is 0.5 units and becomes 1, and -0.0005 mm becomes -1 rather
    // than 0, so mirrored points stay mirrored. 1.2344 mm is 1234.4 units and drops to 1234, while
    // 0.4 units vanish in both directions.
    const Case cases[] = {
        {{0.0005, -0.0005}, {1, -1}},
        {{0.0015, 1.2344}, {2, 1234}},
        {{-2.5, 3000.0}, {-2500, 3000000}},
        {{0.0004, -0.0004}, {0, 0}},
    };
    for (const Case &c : cases) {
        const ClipperLib::Path path = toClipperPath(QPolygonF({c.mm}));
        ASSERT_EQ(path.size(), 1u);
        EXPECT_EQ(path[0], c.units) << c.mm.x() << "," << c.mm.y();
    }
    // The closing point is kept, and the way back divides by 1000.
    const QPolygonF square = closed(rect(0, 0, 1.5, 2));
    EXPECT_EQ(toClipperPath(square).size(), 5u);
    // The round trip can be compared directly because 1.5 mm and 2 mm are whole numbers of units
    // (1500 and 2000). A finer coordinate would come back rounded.
    EXPECT_EQ(fromClipperPath(toClipperPath(square)), square);
}

// Two separate guards are covered: coordinateProblem() describes the fault and returns an empty
// text for a usable loop, while toClipperUnits() still has to yield a defined integer for the same
// values, since converting NaN or an out-of-range double to an integer is undefined in C++.
TEST(EngineGeometry, badCoordinatesAreReportedAndConvertSafely)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(coordinateProblem(rect(0, 0, 3000, 1500)).isEmpty());
    EXPECT_EQ(coordinateProblem(QPolygonF({QPointF(nan, 0)})),
              QStringLiteral("The outline has a coordinate that is not a finite number."));
    EXPECT_EQ(coordinateProblem(QPolygonF({QPointF(0, -inf)})),
              QStringLiteral("The outline has a coordinate that is not a finite number."));
    EXPECT_EQ(coordinateProblem(QPolygonF({QPointF(0, 2e9)})),
              QStringLiteral("The outline has a coordinate beyond 1e+09 mm."));
    // NaN compares false with both limits, so clamping alone would not catch it; it has its own
    // result, 0. Huge finite values end at the limit and keep their sign.
    EXPECT_EQ(toClipperUnits(nan), 0);
    EXPECT_EQ(toClipperUnits(1e300), static_cast<ClipperLib::cInt>(kMaxCoordinateMm * 1000));
    EXPECT_EQ(toClipperUnits(-1e300), -static_cast<ClipperLib::cInt>(kMaxCoordinateMm * 1000));
}

TEST(EngineGeometry, withoutClosingPoint)
{
    struct Case {
        const char *name;
        QPolygonF input;
        qsizetype expectedSize;
    };
    // The fifth point misses the first by 2e-6 mm, which is already too far to count as a closing
    // point, so it must survive as a real corner.
    QPolygonF nearlyClosed = rect(0, 0, 1, 1);
    nearlyClosed.append(QPointF(2e-6, 0));
    // The single point is first and last at once. Comparing the two ends without checking the size
    // would strip it and leave an empty polygon.
    const Case cases[] = {
        {"one point unchanged", QPolygonF({QPointF(1, 1)}), 1},
        {"closed square", closed(rect(0, 0, 1, 1)), 4},
        {"open square", rect(0, 0, 1, 1), 4},
        {"last point 2e-6 away stays", nearlyClosed, 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(withoutClosingPoint(c.input).size(), c.expectedSize) << c.name;
}

TEST(EngineGeometry, polygonAreaIsUnsignedForOpenAndClosedLoops)
{
    struct Case {
        const char *name;
        QPolygonF input;
        double area;
    };
    // The closing edge of a closed loop has no length and adds nothing, so open and closed forms
    // agree. With two points the way out and the way back cancel to 0.
    const Case cases[] = {
        {"open 10x5", rect(0, 0, 10, 5), 50},
        {"closed 10x5", closed(rect(0, 0, 10, 5)), 50},
        {"clockwise 10x5", reversed(rect(0, 0, 10, 5)), 50},
        {"two points", QPolygonF({QPointF(0, 0), QPointF(5, 5)}), 0},
        {"L shape", lShape(), 100 * 30 + 30 * 70},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(polygonArea(c.input), c.area) << c.name;
}

// Distance is measured to the edges alone, so a point deep inside counts as far away. The limit is
// 0.25 mm and belongs to the accepted range.
TEST(EngineGeometry, isNearOutlineTolerance)
{
    const QPolygonF square = rect(0, 0, 10, 10);
    struct Case {
        const char *name;
        QPolygonF polygon;
        QPointF point;
        bool expected;
    };
    // Past the end of an edge the distance runs to its end point: (10.2, 0.1) is sqrt(0.04 +
    // 0.01), about 0.224, from (10, 0) and passes, while (10.3, 0) is 0.3 away and fails. An edge
    // of zero length must not lead to a division by its length; (3.2, 3) is simply 0.2 from the
    // point.
    const Case cases[] = {
        {"0.25 from an edge", square, {5, -0.25}, true},
        {"0.26 from an edge", square, {5, -0.26}, false},
        {"inside, far from edges", square, {5, 5}, false},
        {"beyond an edge's end, measured to the end", QPolygonF({QPointF(0, 0), QPointF(10, 0)}), {10.2, 0.1}, true},
        {"beyond an edge's end, too far", QPolygonF({QPointF(0, 0), QPointF(10, 0)}), {10.3, 0.0}, false},
        {"degenerate edge is a point", QPolygonF({QPointF(3, 3), QPointF(3, 3)}), {3.2, 3.0}, true},
        {"empty polygon", QPolygonF(), {0, 0}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isNearOutline(c.polygon, c.point), c.expected) << c.name;
}

TEST(EngineGeometry, containsPolygonTolerances)
{
    const QPolygonF outer = rect(0, 0, 10, 10);
    struct Case {
        const char *name;
        QPolygonF outer;
        QPolygonF inner;
        bool expected;
    };
    // The inner loop at x = 2 with width 8.2 ends at 10.2, an overhang of 0.2 that is tolerated;
    // width 8.3 ends at 10.3 and is not. A flat or two-point inner loop is refused even though its
    // points lie inside. The box at (50, 50) lies within the L's bounding box yet outside its
    // outline, so a test of boxes alone would get it wrong.
    const Case cases[] = {
        {"square in itself", outer, outer, true},
        {"closed square in itself", closed(outer), outer, true},
        {"right edge 0.2 beyond", outer, rect(2, 2, 8.2, 6), true},
        {"right edge 0.3 beyond", outer, rect(2, 2, 8.3, 6), false},
        {"two-point inner", outer, QPolygonF({QPointF(1, 1), QPointF(2, 2)}), false},
        {"zero-height inner box", outer, QPolygonF({QPointF(1, 1), QPointF(2, 1), QPointF(3, 1)}), false},
        {"outside", outer, rect(20, 20, 2, 2), false},
        {"in the notch of an L", lShape(), rect(50, 50, 10, 10), false},
        {"inside the L's leg", lShape(), rect(5, 40, 10, 10), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(containsPolygon(c.outer, c.inner), c.expected) << c.name;
}

TEST(EngineGeometry, irregularityReasonTexts)
{
    struct Case {
        const char *name;
        PolygonGroup group;
        double width;
        double height;
        QString expected;
    };
    // Fill exactly 0.72: a 100x100 square with a hole of 2800 mm².
    const PolygonGroup fill72 = group(rect(0, 0, 100, 100), {rect(10, 10, 70, 40)});
    // The frame keeps 10000 - 8100 = 1900 of 10000 mm², hence 19.0%. Its box is 1% of the 1000 x
    // 1000 sheet but 0.25% of the 2000 x 2000 one, where the void is ignored. The L fills just 51%
    // of its box, yet it is reported as concave, so that reason comes before the void. A box
    // without height has no fill ratio and yields no reason.
    const Case cases[] = {
        {"L shape", group(lShape()), 1000, 1000, QStringLiteral("concave outline")},
        {"L shape, clockwise", group(reversed(lShape())), 1000, 1000, QStringLiteral("concave outline")},
        {"frame on 1000x1000", group(rect(0, 0, 100, 100), {rect(5, 5, 90, 90)}), 1000, 1000,
         QStringLiteral("large internal void fill 19.0%")},
        {"frame on 2000x2000 (small part)", group(rect(0, 0, 100, 100), {rect(5, 5, 90, 90)}), 2000, 2000, QString()},
        {"convex with fill 0.72", fill72, 1000, 1000, QString()},
        {"triangle: never concave, but half its box is void", group(QPolygonF({QPointF(0, 0), QPointF(10, 0), QPointF(0, 10)})), 100, 100,
         QStringLiteral("large internal void fill 50.0%")},
        {"degenerate box", group(QPolygonF({QPointF(0, 0), QPointF(10, 0)})), 100, 100, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(irregularityReason(c.group, c.width, c.height), c.expected) << c.name;
}

TEST(EngineGeometry, rotate180AboutCentre)
{
    // A half turn maps p to 2 * centre - p: (1, 2) becomes (4 - 1, 4 - 2) = (3, 2), and (4, 0)
    // becomes (0, 4). The points keep their order.
    const QPolygonF turned = rotate180About(QPolygonF({QPointF(1, 2), QPointF(4, 0)}), QPointF(2, 2));
    EXPECT_EQ(turned, QPolygonF({QPointF(3, 2), QPointF(0, 4)}));
}

TEST(EngineGeometry, offsetOutlineGrowsShrinksAndVanishes)
{
    const QPolygonF square = rect(0, 0, 10, 10);
    const QPolygonF grown = offsetOutline(square, 1.0);
    EXPECT_EQ(grown.boundingRect(), QRectF(-1, -1, 12, 12));
    EXPECT_EQ(grown.size(), 4) << "right angles keep sharp mitred corners";
    EXPECT_DOUBLE_EQ(polygonArea(grown), 144.0);

    const QPolygonF shrunk = offsetOutline(square, -2.0);
    EXPECT_EQ(shrunk.boundingRect(), QRectF(2, 2, 6, 6));

    // An inset of 6 exceeds half the side of 10, so nothing is left and the result is empty rather
    // than an inverted square.
    EXPECT_TRUE(offsetOutline(square, -6.0).isEmpty());

    // Two points enclose no area to offset. Growing hands the input back unchanged, so the caller
    // still has an outline, while shrinking gives an empty one.
    const QPolygonF degenerate({QPointF(0, 0), QPointF(5, 0)});
    EXPECT_EQ(offsetOutline(degenerate, 1.0), degenerate);
    EXPECT_TRUE(offsetOutline(degenerate, -1.0).isEmpty());
}

TEST(EngineGeometry, translateAndRotateGroups)
{
    PolygonGroup g = group(rect(10, 20, 100, 50), {rect(20, 30, 10, 10)});
    g.name = QStringLiteral("Plate");

    // Contour and holes have to move by the same vector, or the hole would shift within its part:
    // 10 + 5 and 20 - 5 for the contour, 20 + 5 and 30 - 5 for the hole.
    const PolygonGroup moved = translateGroup(g, 5, -5);
    EXPECT_EQ(moved.contour.boundingRect(), QRectF(15, 15, 100, 50));
    EXPECT_EQ(moved.holes[0].boundingRect(), QRectF(25, 25, 10, 10));
    EXPECT_EQ(moved.name, g.name);
    EXPECT_EQ(moved.holeNames, g.holeNames);
    EXPECT_EQ(moved.id, g.id);

    // The 30 degree turn shows that the shift to the origin uses the box of the turned contour,
    // not just swapped sides. Turning rounds the corners, hence the 1e-9 tolerance; the hole keeps
    // its area of 10 x 10 at any angle.
    for (double angle : {90.0, 180.0, 270.0, 30.0}) {
        const PolygonGroup turned = rotateGroupToOrigin(g, angle);
        const QRectF box = turned.contour.boundingRect();
        EXPECT_NEAR(box.left(), 0.0, 1e-9) << angle;
        EXPECT_NEAR(box.top(), 0.0, 1e-9) << angle;
        EXPECT_EQ(turned.name, g.name);
        EXPECT_EQ(turned.id, g.id);
        EXPECT_NEAR(polygonArea(turned.holes[0]), 100.0, 1e-9) << angle;
    }
    const QRectF quarter = rotateGroupToOrigin(g, 90).contour.boundingRect();
    EXPECT_NEAR(quarter.width(), 50.0, 1e-9);
    EXPECT_NEAR(quarter.height(), 100.0, 1e-9);
}

// A turned group is its part turned: no mirror image, every hole turned with the contour.
TEST(EngineGeometry, turnedGroupsAreTheirPartTurned)
{
    for (const Congruence::Shape &shape :
         {Congruence::lBracket(), Congruence::offsetHolePlate()}) {
        const PolygonGroup g = group(shape.contour, shape.holes);
        for (double angle : {90.0, 180.0, 270.0, 30.0, -45.0}) {
            const PolygonGroup turned = rotateGroup(g, angle);
            // The turned group is compared with the unturned shape and has to match at all the
            // angles, so this check cannot tell which way the group was turned. The comparison of
            // one contour point below settles the direction and the pivot.
            EXPECT_EQ(Congruence::mismatch(shape, Congruence::shapeOf(turned)), QString()) << angle;
            // Turned about the origin by the angle, as a QTransform turns (y down).
            const Congruence::Shape expected = Congruence::transformed(shape, angle, 0, 0);
            EXPECT_NEAR(turned.contour[1].x(), expected.contour[1].x(), 1e-9) << angle;
            EXPECT_NEAR(turned.contour[1].y(), expected.contour[1].y(), 1e-9) << angle;
            const PolygonGroup atOrigin = rotateGroupToOrigin(g, angle);
            EXPECT_EQ(Congruence::mismatch(shape, Congruence::shapeOf(atOrigin)), QString())
                << angle;
        }
    }
}
