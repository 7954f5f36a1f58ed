// The outline repairs of the import: which loops count as simple, what the repairs make of those
// that are not, and the faces the clean-up finds where panels share their cutting lines.
#include "dxfImport.h"
#include "loopRegions.h"
#include "loopRepair.h"
#include "partLoops.h"
#include "partMeasures.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

QPolygonF closed(QPolygonF points)
{
    points.append(points.first());
    return points;
}

QPolygonF circle(QPointF c, double r, int steps = 120)
{
    QPolygonF points;
    for (int k = 0; k < steps; ++k)
        points.append(c + r * QPointF(std::cos(2 * M_PI * k / steps), std::sin(2 * M_PI * k / steps)));
    return closed(points);
}

QPolygonF rect(double x, double y, double w, double h)
{
    return closed({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

double totalArea(const QList<QPolygonF> &loops)
{
    // Outer loops add, holes (the other way round) take away.
    double area = 0.0;
    for (const QPolygonF &loop : loops)
        area += loopIsCounterClockwise(loop) ? loopArea(loop) : -loopArea(loop);
    return area;
}

TEST(LoopRepair, tellsSimpleLoopsFromThoseTheLayoutCheckRefuses)
{
    const QPolygonF lShape = closed({{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}});
    struct Case {
        const char *name;
        QPolygonF loop;
        bool simple;
    };
    const Case cases[] = {
        {"circle (star-shaped)", circle({10, 10}, 5), true},
        {"rectangle, clockwise", closed({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), true},
        {"L shape (not star-shaped about its mean point)", lShape, true},
        {"comb of long thin teeth", closed({{0, 0}, {100, 0}, {100, 1}, {1, 1}, {1, 2}, {100, 2}, {100, 3},
                                            {1, 3}, {1, 4}, {100, 4}, {100, 5}, {0, 5}}),
         true},
        {"repeated points are no edges", closed({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}), true},
        {"bow-tie", closed({{0, 0}, {40, 40}, {40, 0}, {0, 40}}), false},
        {"burn curl at the inner corner",
         closed({{0, 0}, {100, 0}, {100, 50}, {49.9, 50}, {49.9, 49.9}, {50, 49.9}, {50, 100}, {0, 100}}), false},
        {"spike: straight out and back", closed({{0, 0}, {10, 0}, {15, 0}, {10, 0}, {10, 10}, {0, 10}}), false},
        {"figure of eight through one vertex",
         closed({{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}}), false},
        {"a vertex on a far edge", closed({{0, 0}, {20, 0}, {20, 10}, {10, 0}, {0, 10}}), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(loopIsSimple(c.loop), c.simple) << c.name;
}

TEST(LoopRepair, nonZeroRegionOfCrossingLoops)
{
    struct Case {
        const char *name;
        QPolygonF loop;
        int loops;
        double area;
    };
    const Case cases[] = {
        {"bow-tie: its two lobes", closed({{0, 0}, {40, 40}, {40, 0}, {0, 40}}), 2, 800},
        {"curl inside the material: the L alone",
         closed({{0, 0}, {100, 0}, {100, 50}, {49.9, 50}, {49.9, 49.9}, {50, 49.9}, {50, 100}, {0, 100}}), 1, 7500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QPolygonF> region = nonZeroLoops(c.loop);
        EXPECT_EQ(region.size(), c.loops);
        for (const QPolygonF &loop : region) {
            EXPECT_TRUE(loopIsSimple(loop));
            EXPECT_EQ(loop.first(), loop.last()) << "explicitly closed";
        }
        EXPECT_NEAR(totalArea(region), c.area, 1e-3);
    }
    // A pentagram's region is its whole star: its centre, wound round twice, is filled too.
    const QList<QPolygonF> star =
        nonZeroLoops(closed({{50, 0}, {79.39, 90.45}, {2.45, 34.55}, {97.55, 34.55}, {20.61, 90.45}}));
    ASSERT_EQ(star.size(), 1);
    EXPECT_EQ(loopVertices(star[0]), 10);
}

// A rake of 1000 long teeth: every tooth's long edges overlap all the others along x, so the
// edge sweep would weigh millions of pairs and leaves the answer to Clipper's reading of the loop.
// With `twisted`, the far end of the last tooth crosses itself in a small bow-tie.
QPolygonF rake(bool twisted)
{
    const int teeth = 1000;
    QPolygonF points{{0, 0}};
    for (int k = 0; k < teeth; ++k) {
        const double y0 = 2.0 * k, y1 = y0 + 1.0;
        if (twisted && k == teeth - 1)
            points << QPointF(210, y0) << QPointF(215, y1) << QPointF(215, y0) << QPointF(210, y1);
        else
            points << QPointF(210, y0) << QPointF(210, y1);
        points << QPointF(10, y1);
        if (k < teeth - 1)
            points << QPointF(10, y1 + 1.0);
    }
    points << QPointF(0, 2.0 * teeth - 1.0);
    return closed(points);
}

TEST(LoopRepair, loopsTooCostlyToSweepAreToldAndRepairedByTheirRegion)
{
    // Expected lobes from an independent reading (shapely: the faces of the noded outline whose
    // winding number is not zero).
    struct Case {
        const char *name;
        bool twisted;
        bool simple;
        QList<double> lobeAreas;
    };
    const Case cases[] = {
        {"rake", false, true, {219990.0}},
        {"rake with a crossed tooth end", true, false, {1.25, 219991.25}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPolygonF loop = rake(c.twisted);
        EXPECT_EQ(loopIsSimple(loop), c.simple);
        bool repaired = true;
        const QList<QPolygonF> pieces = simpleLoopsOf(loop, repaired);
        EXPECT_EQ(repaired, !c.simple);
        if (c.simple) {
            ASSERT_EQ(pieces.size(), 1);
            EXPECT_EQ(pieces.first(), loop) << "a simple loop is kept as drawn";
            continue;
        }
        QList<double> areas;
        for (const QPolygonF &piece : pieces) {
            EXPECT_TRUE(loopIsSimple(piece));
            areas.append(loopArea(piece));
        }
        std::sort(areas.begin(), areas.end());
        ASSERT_EQ(areas.size(), c.lobeAreas.size());
        for (qsizetype i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], c.lobeAreas[i], 1e-3);
    }
}

TEST(LoopRepair, unitedRegionTakesHolesAwayOnlyWhereNoMaterialCoversThem)
{
    // Two rings over each other, each its disc less its counter: each counter loses what the
    // other ring covers.
    const QList<RegionPiece> rings{{{circle({0, 0}, 20, 720)}, {circle({0, 0}, 12, 720)}},
                                   {{circle({30, 0}, 20, 720)}, {circle({30, 0}, 12, 720)}}};
    const QList<QPolygonF> region = unitedRegion(rings, RegionKind::Material);
    ASSERT_EQ(region.size(), 3);
    EXPECT_TRUE(loopIsCounterClockwise(region[0]));
    EXPECT_FALSE(loopIsCounterClockwise(region[1]));
    EXPECT_FALSE(loopIsCounterClockwise(region[2]));
    // shapely reads the union of the two rings (720-gons) as 1456.0122 mm².
    EXPECT_NEAR(totalArea(region), 1456.0122, 1e-3);
}

// Where the loops of a region would meet at a point, the one around empty space draws back, so
// that the layout check takes them as they come.
TEST(LoopRepair, unitedRegionKeepsItsLoopsClearOfOneAnother)
{
    struct Case {
        const char *name;
        QList<RegionPiece> pieces;
        RegionKind kind;
        int loops;
        double area;
    };
    const Case cases[] = {
        {"two openings corner to corner", {{{rect(0, 0, 10, 10)}, {}}, {{rect(10, 10, 10, 10)}, {}}},
         RegionKind::Openings, 2, 200},
        {"a hole on its plate's outline at one corner",
         {{{rect(0, 0, 100, 100)}, {closed({{0, 50}, {20, 40}, {20, 60}})}}}, RegionKind::Material, 2, 9800},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QPolygonF> region = unitedRegion(c.pieces, c.kind);
        ASSERT_EQ(region.size(), c.loops);
        EXPECT_NEAR(std::abs(totalArea(region)), c.area, 0.01);
        for (qsizetype i = 0; i < region.size(); ++i) {
            for (qsizetype j = i + 1; j < region.size(); ++j)
                EXPECT_EQ(loopContact(region[i], region[j]), LoopContact::Apart) << i << " " << j;
        }
    }
}

TEST(LoopRepair, contactOfTwoLoops)
{
    struct Case {
        const char *name;
        QPolygonF a, b;
        LoopContact contact;
    };
    const Case cases[] = {
        {"apart", rect(0, 0, 10, 10), rect(20, 0, 10, 10), LoopContact::Apart},
        {"boxes overlap, outlines do not", circle({0, 0}, 10), rect(8, 8, 5, 5), LoopContact::Apart},
        {"sharing an edge", rect(0, 0, 10, 10), rect(10, 0, 10, 10), LoopContact::Touch},
        {"corner to corner", rect(0, 0, 10, 10), rect(10, 10, 10, 10), LoopContact::Touch},
        {"overlapping discs", circle({0, 0}, 10), circle({15, 0}, 10), LoopContact::Cross},
        {"hole poking out of its plate", rect(0, 0, 100, 100), rect(-0.1, 40, 20, 20), LoopContact::Cross},
        // Loops held one inside the other, either listed first.
        {"ring held clear inside a disc", circle({0, 0}, 10), circle({0, 0}, 9), LoopContact::Apart},
        {"disc around a ring", circle({0, 0}, 9), circle({0, 0}, 10), LoopContact::Apart},
        {"hole along its plate's edge", rect(0, 0, 100, 100), rect(0, 40, 20, 20), LoopContact::Touch},
        {"square on the corners of an octagon", circle({0, 0}, 10, 8), circle({0, 0}, 10, 4), LoopContact::Touch},
        {"ring 0.1 um inside its holder", circle({0, 0}, 10), circle({0, 0}, 10 - 1e-7), LoopContact::Apart},
        {"ring crossing its holder at one vertex", circle({0, 0}, 10),
         [] {
             QPolygonF inner = circle({0, 0}, 9);
             inner[30] = QPointF(0, 10.5);
             return inner;
         }(),
         LoopContact::Cross},
    };
    for (const Case &c : cases)
        EXPECT_EQ(loopContact(c.a, c.b), c.contact) << c.name;
}

// Parts inside an outline that did not close are its cut-outs only when it nearly closes: a line
// drawn open around parts (three sides of a box) leaves them alone.
TEST(LoopRepair, onlyAnOutlineThatNearlyClosesTakesThePartsInsideIt)
{
    struct Case {
        const char *name;
        QPolygonF open;
        int parts;
    };
    const Case cases[] = {
        {"ends 3 mm apart", QPolygonF{{0, 0}, {200, 0}, {200, 100}, {0, 100}, {0, 3}}, 1},
        {"three sides of a box", QPolygonF{{0, 100}, {0, 0}, {200, 0}, {200, 100}}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<QPolygonF> loops;
        QList<SkippedOutline> skipped;
        DrawingPoints points;
        QPainterPath drawing;
        drawing.addPolygon(c.open);
        drawing.addPolygon(rect(80, 40, 40, 20));
        drawing.addPolygon(rect(300, 0, 50, 50));
        pathToClosedLoops(drawing, loops, skipped, points);
        QList<QRectF> bounds;
        QList<ImportedPart> parts = loopsToParts(loops, &bounds);
        const QList<UnclosedOutline> unclosed = attributeSkippedOutlines(skipped, bounds, &parts);
        ASSERT_EQ(parts.size(), c.parts);
        EXPECT_EQ(parts[0].bounds, QRectF(0, 0, 50, 50)) << "the plate beside it stays";
        if (c.parts == 1) {
            ASSERT_EQ(unclosed.size(), 1);
            EXPECT_EQ(unclosed[0].box, QRectF(0, 0, 200, 100));
            EXPECT_EQ(unclosed[0].loopsInside, 1);
            EXPECT_DOUBLE_EQ(unclosed[0].gap, 3.0);
            EXPECT_EQ(parts[0].unclosedOutlines.size(), 1);
        } else {
            EXPECT_TRUE(unclosed.isEmpty());
            EXPECT_EQ(parts[0].unclosedOutlines.size(), 0);
        }
    }
}

QList<QPainterPath> cleaned(const QList<QLineF> &lines)
{
    DxfBlock block;
    for (const QLineF &line : lines) {
        QPainterPath path;
        path.moveTo(line.p1());
        path.lineTo(line.p2());
        block.paths.append(path);
    }
    block.cleanDxfPaths();
    return block.paths;
}

// The closed loops the cleaned paths give, as the import takes them.
QList<QPolygonF> loopsOf(const QList<QPainterPath> &paths)
{
    QList<QPolygonF> loops;
    QList<SkippedOutline> skipped;
    DrawingPoints points;
    for (const QPainterPath &path : paths)
        pathToClosedLoops(path, loops, skipped, points);
    return loops;
}

TEST(LoopRepair, panelsSharingCuttingLinesBecomeTheFacesTheyBound)
{
    struct Case {
        const char *name;
        QList<QLineF> lines;
        QList<double> faceAreas; // smallest first; empty: left to chaining
    };
    const QList<QLineF> twoPanels{{0, 0, 100, 0},   {100, 0, 180, 0},  {180, 0, 180, 60}, {180, 60, 100, 60},
                                  {100, 60, 0, 60}, {0, 60, 0, 0},     {100, 0, 100, 60}};
    QList<QLineF> grid;
    for (int k = 0; k <= 2; ++k) {
        for (int m = 0; m < 2; ++m) {
            grid.append(QLineF(m * 50, k * 40, (m + 1) * 50, k * 40));
            grid.append(QLineF(k * 50, m * 40, k * 50, (m + 1) * 40));
        }
    }
    const Case cases[] = {
        {"two panels, one line between them", twoPanels, {4800, 6000}},
        {"the same lines reversed and shuffled",
         {twoPanels[6], QLineF(twoPanels[2].p2(), twoPanels[2].p1()), twoPanels[0], twoPanels[4], twoPanels[1],
          QLineF(twoPanels[5].p2(), twoPanels[5].p1()), twoPanels[3]},
         {4800, 6000}},
        {"two by two panels", grid, {2000, 2000, 2000, 2000}},
        {"a line sticking out: not plain, chained as before",
         twoPanels + QList<QLineF>{{180, 60, 200, 80}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QPolygonF> loops = loopsOf(cleaned(c.lines));
        if (c.faceAreas.isEmpty()) {
            // Chaining closes at most one outline around such a group; the rest stays open.
            EXPECT_LE(loops.size(), 1);
            continue;
        }
        QList<double> areas;
        for (const QPolygonF &loop : loops)
            areas.append(loopArea(loop));
        std::sort(areas.begin(), areas.end());
        ASSERT_EQ(areas.size(), c.faceAreas.size());
        for (qsizetype i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], c.faceAreas[i], 1e-9);
    }
}

} // namespace
