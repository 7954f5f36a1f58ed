// The hole-first pass's records: openings, shape classes, the neighbour grid, axis sampling,
// candidate orders and budgets.
#include "holeFirstFixtures.h"
#include "polygonNestingGeometry.h"
#include "polygonNestingHoleFirst.h"

#include <gtest/gtest.h>

#include <limits>

using namespace HoleFirst;
using namespace HoleFirstFixtures;

// Pins the box rule: the filler's box plus the spacing on both sides must fit the hole's box,
// upright or turned by 90 degrees, with a small slack. The rows bracket that slack: 90.005 + 10
// overshoots 100 by 0.005 and passes, 90.02 + 10 overshoots by 0.02 and fails.
TEST(HoleFirstRecords, admitsFillerTable)
{
    struct Case {
        const char *what;
        QRectF hole, filler;
        double spacing;
        bool admitted;
    };
    // In the turned row 50 x 90 grows to 54 x 94: 94 exceeds the height of 60 upright, but turned
    // it lies along the 100 side and 54 fits under 60. In the next row 70 grows to 74, so neither
    // side fits the 60.
    const Case cases[] = {
        {"90 + 2 x 5 fills a 100 hole", QRectF(0, 0, 100, 100), QRectF(0, 0, 90, 90), 5, true},
        {"90.02 misses by more than the slack", QRectF(0, 0, 100, 100), QRectF(0, 0, 90.02, 90), 5, false},
        {"90.005 misses within the slack", QRectF(0, 0, 100, 100), QRectF(0, 0, 90.005, 90), 5, true},
        {"fits only turned", QRectF(0, 0, 100, 60), QRectF(0, 0, 50, 90), 2, true},
        {"too long either way", QRectF(0, 0, 100, 60), QRectF(0, 0, 70, 90), 2, false},
        {"position does not matter", QRectF(500, 300, 100, 100), QRectF(-20, 7, 90, 90), 5, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(admitsFiller(c.hole, c.filler, c.spacing), c.admitted) << c.what;
}

// The last two rows share a sheet and differ in spacing alone, 25 against 80, so the cell size has
// to follow the spacing as well as the sheet.
TEST(HoleFirstRecords, gridCellSizeTable)
{
    EXPECT_DOUBLE_EQ(gridCellSize(QRectF(0, 0, 3000, 1500), 5), 62.5);
    EXPECT_DOUBLE_EQ(gridCellSize(QRectF(0, 0, 500, 500), 2), 25.0);
    EXPECT_DOUBLE_EQ(gridCellSize(QRectF(0, 0, 500, 500), 10), 80.0);
}

// With 25 mm cells, neighbours() answers by shared cells and not by exact overlap, so callers get
// a superset they still have to test. The indices are inserted out of order to show that the
// answer comes back ascending.
TEST(HoleFirstRecords, gridFindsRectanglesAcrossCellBorders)
{
    NeighbourGrid empty(25, QRectF(0, 0, 500, 500));
    EXPECT_TRUE(empty.neighbours(QRectF(0, 0, 500, 500)).isEmpty());

    NeighbourGrid grid(25, QRectF(0, 0, 500, 500));
    grid.insert(3, QRectF(0, 0, 25, 10));     // right edge on the border: cells 0 and 1
    grid.insert(1, QRectF(60, 60, 10, 10));   // cell (2, 2)
    grid.insert(2, QRectF(10, 10, 100, 100)); // many cells
    grid.insert(4, QRectF(26, 26, 20, 20));   // cell (1, 1) only
    // The query lies in cell (1, 0). Rectangle 3 ends at x = 25 and does not touch it, yet is
    // reported because its right edge on the border also enters it in cell column 1.
    EXPECT_EQ(grid.neighbours(QRectF(26, 0, 1, 1)), QList<int>({2, 3}));
    // Rectangle 2 is stored in many cells but must be listed once.
    EXPECT_EQ(grid.neighbours(QRectF(0, 0, 500, 500)), QList<int>({1, 2, 3, 4}));
    // A point on a border belongs to the cell on its right and below only.
    EXPECT_EQ(grid.neighbours(QRectF(50, 50, 0, 0)), QList<int>({1, 2}));
    // 49.99 / 25 is just under 2, so this point falls in cell (1, 1), where 4 is and 1 is not.
    EXPECT_EQ(grid.neighbours(QRectF(49.99, 49.99, 0, 0)), QList<int>({2, 4}));
    // A query whose right edge lies on a border reaches the cell beyond it.
    EXPECT_EQ(grid.neighbours(QRectF(30, 30, 20, 20)), QList<int>({1, 2, 4}));
    EXPECT_TRUE(grid.neighbours(QRectF(300, 300, 10, 10)).isEmpty());
}

// Parts far outside the sheet, or with absurd coordinates, must not make the grid build an
// unbounded number of cells, and must still meet what they overlap.
TEST(HoleFirstRecords, gridBoundsCellsOfFarRectangles)
{
    NeighbourGrid grid(25, QRectF(0, 0, 500, 500));
    // At 25 mm a cell this rectangle would span 80 million cells per axis, so it can't be stored
    // cell by cell over its true extent.
    grid.insert(0, QRectF(-1e9, -1e9, 2e9, 2e9));
    grid.insert(1, QRectF(1e8, 1e8, 10, 10));
    // A NaN coordinate has no cell to convert to; the insert must survive it, and index 2 must not
    // turn up in either query below.
    grid.insert(2, QRectF(std::numeric_limits<double>::quiet_NaN(), 0, 10, 10));
    EXPECT_EQ(grid.neighbours(QRectF(100, 100, 1, 1)), QList<int>({0}));
    // Far outside the sheet both the huge rectangle and the distant one must still be found, while
    // the query near the origin above must not report the distant one.
    EXPECT_EQ(grid.neighbours(QRectF(1e8 + 5, 1e8 + 5, 1, 1)), QList<int>({0, 1}));
}

// Fillers with equal signatures share a class, so the signature has to ignore what doesn't change
// the shape and notice what does.
TEST(HoleFirstRecords, shapeClassesAndSignatures)
{
    const Group a = plate("a", 1, 0, 0, 10, 10);
    const Group b = plate("b", 2, 0, 0, 20, 10);
    const Group c = plate("c", 3, 0, 0, 30, 10);
    Group bElsewhere = plate("b2", 9, 500, 300, 20, 10);
    const ShapeClasses classes = classifyShapes({a, b, c, bElsewhere});
    // Both lists hold one entry per filler, not per class: four entries for three shapes. The last
    // filler gets the 1 of "b" although its name, id and position differ.
    EXPECT_EQ(classes.fillerClass, QList<int>({0, 1, 2, 1}));
    EXPECT_EQ(classes.shapeRepresentative, QList<int>({0, 1, 2, 1}));

    Group twoHoles = plate("p", 1, 0, 0, 100, 100);
    twoHoles.holes = {rectangle(10, 10, 20, 20), rectangle(50, 50, 20, 20)};
    Group swapped = twoHoles;
    swapped.holes = {twoHoles.holes[1], twoHoles.holes[0]};
    swapped.name = "other";
    swapped.id = 4;
    // The same square listed from another corner. Its signature differs, so equal outlines with
    // different start points are not recognised as one shape.
    Group rotatedStart = twoHoles;
    rotatedStart.contour = QPolygonF({QPointF(100, 0), QPointF(100, 100), QPointF(0, 100), QPointF(0, 0)});
    Group nudged = twoHoles;
    // A shift of 0.002 in one corner must already separate two shapes.
    nudged.contour[2] = QPointF(100.002, 100);
    Group moved = twoHoles;
    // Contour and holes move together, so the shape is unchanged. Adding 33.3 can leave rounding
    // noise in the last bits, which the signature has to absorb while still seeing the 0.002
    // above.
    moved.contour.translate(33.3, -7);
    for (QPolygonF &h : moved.holes)
        h.translate(33.3, -7);
    EXPECT_EQ(shapeSignature(twoHoles), shapeSignature(swapped));
    EXPECT_EQ(shapeSignature(twoHoles), shapeSignature(moved));
    EXPECT_NE(shapeSignature(twoHoles), shapeSignature(rotatedStart));
    EXPECT_NE(shapeSignature(twoHoles), shapeSignature(nudged));
}

// Samples combine both ends, points 0.25 inside them, the midpoint, a regular step and positions
// beside neighbours, sorted and without near duplicates. For 0 to 12 that gives 0, 12, then 0.25,
// 11.75, the midpoint 6 and the steps 5 and 10.
TEST(HoleFirstRecords, axisSamplingTable)
{
    const Group neighbour = plate("n", 1, 20, 40, 10, 10);  // x 20..30, y 40..50
    const Group nearLo = plate("m", 2, 0, 0, 7.745, 5);      // right side + 2.25 = 9.995
    struct Case {
        const char *what;
        Axis axis;
        double lo, hi, extent;
        QList<Group> neighbours;
        QList<double> expected;
    };
    // A neighbour offers its far side + 2.25 (spacing 2 plus 0.25) and its near side - extent -
    // 2.25. For x 20..30 the first is 32.25; with extent 5 the second is 20 - 5 - 2.25 = 12.75.
    // Values outside the range are dropped, as 50 + 2.25 is along y. The value 9.995 lies close
    // enough to lo = 10 to stay, and then stands in for it.
    const Case cases[] = {
        {"lo = hi", Axis::X, 3, 3, 10, {}, {3}},
        {"0 to 12, extent 20", Axis::X, 0, 12, 20, {}, {0, 0.25, 5, 6, 10, 11.75, 12}},
        {"extent 200 steps by 25", Axis::X, 0, 60, 200, {}, {0, 0.25, 25, 30, 50, 59.75, 60}},
        {"extent 8 steps by 5", Axis::X, 0, 12, 8, {}, {0, 0.25, 5, 6, 10, 11.75, 12}},
        {"neighbour sides along x", Axis::X, 0, 40, 100, {neighbour},
         {0, 0.25, 20, 25, 32.25, 39.75, 40}},
        {"neighbour sides along x, extent 5", Axis::X, 0, 20, 5, {neighbour},
         {0, 0.25, 5, 10, 12.75, 15, 19.75, 20}},
        {"neighbour values beyond the range dropped along y", Axis::Y, 0, 40, 100, {neighbour},
         {0, 0.25, 20, 25, 39.75, 40}},
        {"a value just below lo replaces it", Axis::X, 10, 30, 100, {nearLo},
         {9.995, 10.25, 20, 29.75, 30}},
        {"lo > hi", Axis::X, 5, 4.99, 10, {}, {}},
    };
    for (const Case &c : cases) {
        QList<double> out;
        sampleAxisPositions(c.axis, c.lo, c.hi, c.extent, c.neighbours, 2.0, false, out);
        ASSERT_EQ(out.size(), c.expected.size()) << c.what << " " << ::testing::PrintToString(out);
        for (qsizetype i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-9) << c.what << " value " << i;
    }
}

TEST(HoleFirstRecords, samplesAreThinnedToTheLimitOutsideLegacyMode)
{
    QList<double> hundred;
    for (int i = 0; i < 100; ++i)
        hundred.append(i);
    thinSamples(hundred, 64);
    ASSERT_EQ(hundred.size(), 64);
    // Each value equals its old index, so this checks which indices survive: evenly spread and
    // rounded, 1.57 to 2, 3.14 to 3, 4.71 to 5, up to 63 giving 99. Both ends are kept, so a part
    // can still be tried flush against either side.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(hundred[i], double(std::llround(i * (99.0 / 63.0)))) << i;
    EXPECT_EQ(hundred.last(), 99.0);

    // Unset switch: 64 per axis; legacy mode keeps the whole step-5 grid.
    QList<double> thinned, legacy;
    sampleAxisPositions(Axis::X, 0, 2000, 20, {}, 2.0, false, thinned);
    sampleAxisPositions(Axis::X, 0, 2000, 20, {}, 2.0, true, legacy);
    EXPECT_EQ(axisSampleLimit(), 64);
    ASSERT_EQ(thinned.size(), 64);
    EXPECT_EQ(thinned.first(), 0.0);
    EXPECT_EQ(thinned.last(), 2000.0);
    EXPECT_EQ(legacy.size(), 403);  // 401 grid values and the two 0.25 insets
}

// The fit ratio is the larger of the two side ratios with spacing included, so 1.0 means one
// direction is filled completely. The area ratio uses the bare box without spacing.
TEST(HoleFirstRecords, fillerCandidateFitsAndOrder)
{
    // 40 x 40 + 2 x 5 in a 100 x 50 opening: ratios 50 / 50 and 50 / 100.
    const auto upright = fillerCandidate(0, QRectF(0, 0, 40, 40), QRectF(0, 0, 100, 50), 5);
    ASSERT_TRUE(upright);
    EXPECT_DOUBLE_EQ(upright->fitRatio, 1.0);
    EXPECT_DOUBLE_EQ(upright->areaRatio, 1600.0 / 5000.0);
    // 30 x 80 fits a 100 x 50 opening only turned: pw / H = 40 / 50, ph / W = 90 / 100.
    const auto turned = fillerCandidate(1, QRectF(0, 0, 30, 80), QRectF(0, 0, 100, 50), 5);
    ASSERT_TRUE(turned);
    EXPECT_DOUBLE_EQ(turned->fitRatio, 0.9);
    // 95 x 45 grows to 105 x 55, and 105 exceeds both sides of the opening, so the result is
    // empty.
    EXPECT_FALSE(fillerCandidate(2, QRectF(0, 0, 95, 45), QRectF(0, 0, 100, 50), 5));

    const QList<Group> fillers = {plate("a", 1, 0, 0, 1, 1), plate("b", 2, 0, 0, 1, 1),
                                  plate("c", 3, 0, 0, 1, 1)};
    struct Case {
        const char *what;
        FillerCandidate a, b;
        QSet<int> preferred;
        bool aFirst, bFirst;
    };
    // Each pair is compared both ways round. When all is equal both answers must be false, as
    // sorting requires. The preferred set holds ids, not indices: id 1 belongs to the filler at
    // index 0, which then wins despite its far worse ratios.
    const Case cases[] = {
        {"fits within 1e-9: larger area ratio", {0, 0.9, 0.2}, {1, 0.9 + 5e-10, 0.3}, {}, false, true},
        {"fits beyond 1e-9: tighter fit", {0, 0.9, 0.3}, {1, 0.9 + 2e-9, 0.2}, {}, false, true},
        {"equal: neither", {0, 0.9, 0.3}, {1, 0.9, 0.3}, {}, false, false},
        {"preferred before a better fit", {0, 0.1, 0.1}, {2, 1.0, 0.9}, {1}, true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(compareFillerCandidates(c.a, c.b, fillers, c.preferred), c.aFirst) << c.what;
        EXPECT_EQ(compareFillerCandidates(c.b, c.a, fillers, c.preferred), c.bFirst) << c.what;
    }
    const Group big = plate("big", 1, 0, 0, 50, 50), small = plate("small", 2, 0, 0, 10, 10);
    // Leftovers go larger first, unless the smaller one's id is preferred.
    EXPECT_TRUE(compareLeftoverFillers(big, small, {}));
    EXPECT_TRUE(compareLeftoverFillers(small, big, {2}));
    EXPECT_FALSE(compareLeftoverFillers(big, big, {}));
}

TEST(HoleFirstRecords, budgetTables)
{
    struct Budget {
        qint64 hole;
        qsizetype openings;
        qint64 expected;
    };
    // The values fit hole / (openings + 1), held between 1 and 500: 2500 / 10 = 250, 2500 / 2 is
    // cut to 500, and 2500 / 5000 is raised to 1. Zero openings is valid input.
    const Budget budgets[] = {{2500, 1, 500}, {2500, 9, 250}, {2500, 4999, 1}, {10000, 3, 500},
                              {2500, 0, 500}, {1, 0, 1}};
    for (const Budget &b : budgets)
        EXPECT_EQ(openingBudgetMs(b.hole, b.openings, false), b.expected) << b.hole << " " << b.openings;
    // In legacy mode a visit has effectively no time limit.
    EXPECT_EQ(openingBudgetMs(2500, 1, true), std::numeric_limits<qint64>::max());

    struct Slice {
        qint64 budget, elapsed, deadline;
    };
    // The values fit elapsed + min(100, budget / 2), capped at budget - 1: 3 + 6 = 9 for a budget
    // of 12, and 450 + 100 is cut to 499. A 1 ms budget leaves a deadline of 0.
    const Slice slices[] = {{500, 0, 100}, {500, 450, 499}, {150, 0, 75}, {11, 0, 5}, {1, 0, 0}, {12, 3, 9}};
    for (const Slice &s : slices)
        EXPECT_EQ(exactDeadlineMs(s.budget, s.elapsed), s.deadline) << s.budget << " " << s.elapsed;

    struct Switch {
        const char *value;  // nullptr: unset
        qint64 budget;
    };
    // The default of 2500 applies when the variable is unset. Text that is no number ends at the 1
    // ms floor, like zero and negative values.
    const Switch switches[] = {{nullptr, 2500}, {"0", 1}, {"-40", 1}, {"fast", 1}, {"10000", 10000}};
    for (const Switch &s : switches) {
        if (s.value)
            qputenv("QUILLON_HOLE_BUDGET_MS", s.value);
        else
            qunsetenv("QUILLON_HOLE_BUDGET_MS");
        EXPECT_EQ(holeBudgetFromEnvironment(), s.budget) << (s.value ? s.value : "unset");
    }
    // This test has no fixture to reset the environment, and a value left set would reach later
    // tests in the same process.
    qunsetenv("QUILLON_HOLE_BUDGET_MS");
    const std::pair<const char *, bool> legacy[] = {{"1", true}, {"2", false}, {"0", false}, {"yes", false}};
    for (const auto &[value, expected] : legacy) {
        qputenv("QUILLON_HOLE_LEGACY", value);
        EXPECT_EQ(legacyModeFromEnvironment(), expected) << value;
    }
    qunsetenv("QUILLON_HOLE_LEGACY");
    EXPECT_FALSE(legacyModeFromEnvironment());
}

// The result is nonzero for a convex closed loop, with its sign giving the direction, and 0
// otherwise.
TEST(HoleFirstRecords, convexTurnSignTable)
{
    QPolygonF corners;
    QPolygonF square = rectangle(0, 0, 10, 10);
    // The loop is closed by repeating its first point; that repeat must not be counted among the
    // four corners.
    square.append(square.first());
    EXPECT_NE(convexTurnSign(square, corners), 0);
    EXPECT_EQ(corners.size(), 4);
    const QPolygonF ell({QPointF(0, 0), QPointF(10, 0), QPointF(10, 4), QPointF(4, 4),
                         QPointF(4, 10), QPointF(0, 10), QPointF(0, 0)});
    EXPECT_EQ(convexTurnSign(ell, corners), 0);
    // Convex, but only three points without a closing repeat, so it yields 0.
    EXPECT_EQ(convexTurnSign(QPolygonF({QPointF(0, 0), QPointF(1, 0), QPointF(0, 1)}), corners), 0);
    // Reversing a closed loop keeps it closed, so only the direction and hence the sign changes.
    QPolygonF reversedSquare(square.rbegin(), square.rend());
    EXPECT_EQ(convexTurnSign(reversedSquare, corners), -convexTurnSign(square, corners));
}

TEST(HoleFirstWorkingSet, openingsOfPlacedGroupsAndOfASeatedFiller)
{
    // Placed: a frame with a 100 x 100 hole, a frame with a hole of exactly 1 mm² and a plate.
    Group tiny = plate("tiny", 2, 300, 0, 50, 50);
    tiny.holes = {rectangle(310, 10, 1, 1)};
    const QList<Group> placed = {frame("big", 1, 0, 0, 140, 100), tiny, plate("solid", 3, 400, 0, 50, 50)};
    // Fillers: a 60 x 60 frame whose two 30 x 30 holes take the 20 x 20 tab, the tab, and a
    // 25 x 25 block that only fits the hole it would leave in itself.
    Group twoHoles = plate("twin", 10, 0, 0, 80, 40);
    twoHoles.holes = {rectangle(5, 5, 30, 30), rectangle(45, 5, 30, 30)};
    const QList<Group> fillers = {twoHoles, plate("tab", 11, 0, 0, 20, 20)};
    auto engine = engineFor(fillers, 1000, 500, 5);
    HoleFirstPass pass(*engine, fillers);
    // The result is returned and not queued: pass.openings later holds just the two entries that
    // seating adds. The 1 x 1 hole is left out, and the solid plate has none to offer.
    const QList<Opening> found = pass.collectOpenings(placed);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().hostIndex, 0);
    EXPECT_EQ(found.first().holeIndex, 0);
    EXPECT_DOUBLE_EQ(found.first().area, 10000.0);

    // The placed groups must take indices 0 to 2 before any seat, since openings and grid entries
    // refer to groups by index and the first seated filler becomes 3.
    pass.buildWorkingSet(placed);
    EXPECT_EQ(pass.workingGroups.size(), 3);
    // The twin lands at 30..110 by 30..70, inside the frame's hole at 20..120. Its own 30 x 30
    // holes each take the 20 x 20 tab with 5 mm on both sides, so both become openings.
    pass.seatFiller(0, NestGeometry::translateGroup(twoHoles, 30, 30));
    ASSERT_EQ(pass.openings.size(), 2);
    for (int h = 0; h < 2; ++h) {
        EXPECT_EQ(pass.openings[h].hostIndex, 3);
        EXPECT_EQ(pass.openings[h].holeIndex, h);
    }
    EXPECT_EQ(pass.seatedGroups.size(), 1);
    // The point lies within the outer frame's box and the seated twin's, so seating must also have
    // entered the twin in the grid.
    EXPECT_EQ(pass.grid.neighbours(QRectF(40, 40, 1, 1)), QList<int>({0, 3}));
    EXPECT_EQ(pass.sheetGroups.size(), 4);

    // Once the tab is seated the twin's holes take no other filler: seating the twin again
    // elsewhere opens nothing.
    pass.seatFiller(1, NestGeometry::translateGroup(fillers[1], 40, 40));
    pass.seatFiller(0, NestGeometry::translateGroup(twoHoles, 500, 300));
    EXPECT_EQ(pass.openings.size(), 2);
}
