// The in-hole services: fit score, trial positions, the first-fit search inside one hole and the
// seated-in-hole test, on hand-built sheets.
#include "nestingHoleAffinity.h"

#include "congruence.h"
#include "exactGeometry.h"
#include "holeAffinityFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QRectF boxOf(const PlacedGroup &g)
{
    return g.contour.boundingRect();
}

} // namespace

TEST(HoleCoordinates, lowEndHighEndMiddleThenTheGrid)
{
    const struct {
        double a, b, s;
        QList<double> expected;
    } cases[] = {
        {10, 10, 4, {10}},
        {0, 60, 10, {0, 60, 30, 5, 10, 15, 20, 25, 35, 40, 45, 50, 55}},
        {10, 10 - 2e-6, 4, {}},
        // Steps of (b - a) / 6 when that is below half the part.
        {0, 24, 100, {0, 24, 12, 4, 8, 16, 20}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(holeCoordinates(c.a, c.b, c.s), c.expected) << c.a << ".." << c.b;
}

TEST(HoleFitScore, scoresTheFullerSideOfAFittingBoxAndLeavesMissesAlone)
{
    const QRectF hole(0, 0, 100, 100);
    const struct {
        const char *name;
        double c;
        QRectF hb;
        double w, h;
        double start, expected;
    } cases[] = {
        {"exactly hole less 2c", 5, hole, 90, 90, -1, 1.0},
        {"0.01 mm wider", 5, hole, 90.01, 90, -1, -1},
        {"0.01 mm taller", 5, hole, 90, 90.01, -1, -1},
        {"relative to the hole", 5, hole, 40, 60, -1, 0.7},
        {"a better score stays", 5, hole, 40, 60, 0.9, 0.9},
        {"small hole keeps mm", 0, QRectF(0, 0, 0.8, 0.8), 0.4, 0.6, -1, 0.6},
    };
    for (const auto &c : cases) {
        double best = c.start;
        holeFitScore(c.c, c.hb, c.w, c.h, best);
        EXPECT_NEAR(best, c.expected, 1e-12) << c.name;
    }
    // The pass scores both orientations; a part that fits neither stays at -1.
    double best = -1;
    holeFitScore(5, hole, 50, 120, best);
    holeFitScore(5, hole, 120, 50, best);
    EXPECT_EQ(best, -1);
}

namespace {

// A frame at (0, 0) on a 1000 x 1000 sheet, its 200 x 200 hole at (50, 50).
struct OneFrame {
    QList<SheetNestResult> sheets{workerSheet("S", 1000, 1000, {frameAt(0, 0, 1)})};
    QPolygonF hole() const { return sheets[0].groups[0].holes[0]; }
};

HoleSearchContext contextFor(const QList<SheetNestResult> &sheets, double spacing,
                             std::function<bool()> expired = {})
{
    return {sheets, std::max(spacing - 0.01, 0.0), spacing, std::move(expired)};
}

} // namespace

// With no clearance the probe is the outline itself: a part smaller than the hole by 0.4 mm fits.
// (A stroke of width 0 would still widen it by a cosmetic line and nothing would fit.)
TEST(PlaceInHole, withoutClearanceTheBareOutlineIsTheProbe)
{
    for (double spacing : {0.0, 0.01}) {
        OneFrame layout;
        PlacedGroup placed;
        const PlacedGroup part = tabAt(500, 500, 2, 199.6);
        ASSERT_TRUE(placeInHole(part, layout.hole(), 0, -1, contextFor(layout.sheets, spacing),
                                placed))
            << spacing;
        EXPECT_TRUE(QRectF(50, 50, 200, 200).contains(boxOf(placed))) << spacing;
        EXPECT_EQ(boxOf(placed).size(), QSizeF(199.6, 199.6));
        EXPECT_EQ(placed.name, "Tab");
        EXPECT_EQ(placed.sourceItemId, 2);
    }
}

// An L bracket 160 long fits the 80 x 180 hole only upright; it comes out turned, never
// mirrored, with the spacing kept to the frame.
TEST(PlaceInHole, aPartThatFitsOnlyTurnedIsFoundAtAQuarterTurn)
{
    const Congruence::Shape bracket = Congruence::lBracket(160, 60, 20);
    const PlacedGroup part{bracket.contour, bracket.holes, "Bracket", 7};
    const PlacedGroup frame{rectRing(0, 0, 100, 200), {rectRing(10, 10, 80, 180)}, "Frame", 1};
    const QList<SheetNestResult> sheets{workerSheet("S", 1000, 1000, {frame})};
    PlacedGroup placed;
    ASSERT_TRUE(placeInHole(part, frame.holes[0], 0, -1, contextFor(sheets, 5), placed));
    EXPECT_NEAR(boxOf(placed).width(), 60, 1e-9);
    EXPECT_NEAR(boxOf(placed).height(), 160, 1e-9);
    EXPECT_EQ(Congruence::mismatch(bracket, Congruence::shapeOf(placed)), QString());
    EXPECT_EQ(ExactCheck::layoutProblems(engineGroupsOf(workerSheet("S", 1000, 1000,
                                                                  {frame, placed})),
                                         1000, 1000, 5.0),
              QStringList());
}

// The search polls its stop test at every position: once it answers true, no position is
// returned, although the unbounded search finds one further on.
TEST(PlaceInHole, aBudgetRunningOutMidSearchGivesNoPosition)
{
    OneFrame layout;
    PlacedGroup placed;
    int polls = 0;
    const auto expiresAfterThree = [&polls] { return ++polls > 3; };
    EXPECT_FALSE(placeInHole(tabAt(500, 500, 2), layout.hole(), 0, -1,
                             contextFor(layout.sheets, 5, expiresAfterThree), placed));
    EXPECT_GE(polls, 4);
    EXPECT_TRUE(placeInHole(tabAt(500, 500, 2), layout.hole(), 0, -1,
                            contextFor(layout.sheets, 5), placed));
}

// A 180 x 180 tab lies in the hole against its top-left edge (too close). Moving it within its
// own sheet, its old place must not count as an obstacle, or nothing in the hole is free.
TEST(PlaceInHole, theExcludedIdMakesThePartsOldPlaceNoObstacle)
{
    const PlacedGroup tab = tabAt(50, 50, 2, 180);
    const QList<SheetNestResult> sheets{workerSheet("S", 1000, 1000, {frameAt(0, 0, 1), tab})};
    const QPolygonF hole = sheets[0].groups[0].holes[0];
    PlacedGroup placed;
    EXPECT_FALSE(placeInHole(tab, hole, 0, -1, contextFor(sheets, 5), placed));
    ASSERT_TRUE(placeInHole(tab, hole, 0, 2, contextFor(sheets, 5), placed));
    EXPECT_EQ(ExactCheck::layoutProblems(engineGroupsOf(workerSheet("S", 1000, 1000,
                                                                  {frameAt(0, 0, 1), placed})),
                                         1000, 1000, 5.0),
              QStringList());
}

// A 90 x 90 tab in a round hole (a 128-gon) centred in a frame: the search's own probe, grown
// by spacing - 0.01, fits a hole whose edge passes 4.996 mm from the tab's corners. The position
// is refused, as the final layout check would refuse it; 0.006 mm more and it is taken.
TEST(PlaceInHole, keepsTheFullSpacingToTheHoleEdge)
{
    const struct {
        double radius;
        bool found;
    } cases[] = {{68.636, false}, {68.642, true}};
    for (const auto &c : cases) {
        QPolygonF round;
        for (int k = 0; k < 128; ++k) {
            const double a = 2.0 * M_PI * k / 128.0;
            round << QPointF(150 + c.radius * std::cos(a), 150 + c.radius * std::sin(a));
        }
        const PlacedGroup frame{rectRing(0, 0, 300, 300), {round}, "Ring", 1};
        const QList<SheetNestResult> sheets{workerSheet("S", 1000, 1000, {frame})};
        PlacedGroup placed;
        ASSERT_EQ(placeInHole(tabAt(500, 500, 2), round, 0, -1, contextFor(sheets, 5), placed),
                  c.found)
            << c.radius;
        if (c.found) {
            EXPECT_EQ(ExactCheck::layoutProblems(
                          engineGroupsOf(workerSheet("S", 1000, 1000, {frame, placed})), 1000, 1000,
                          5.0, 1e-6),
                      QStringList());
        }
    }
}

TEST(PlaceInHole, aHoleNoWiderThanTwiceTheClearanceIsRefused)
{
    const PlacedGroup frame{rectRing(0, 0, 100, 100), {rectRing(45, 10, 9.98, 80)}, "F", 1};
    const QList<SheetNestResult> sheets{workerSheet("S", 1000, 1000, {frame})};
    PlacedGroup placed;
    int polls = 0;
    EXPECT_FALSE(placeInHole(tabAt(500, 500, 2, 0.001), frame.holes[0], 0, -1,
                             contextFor(sheets, 5, [&polls] { return ++polls < 0; }), placed));
    EXPECT_EQ(polls, 0);
}

TEST(IsSeatedInHole, onlyAPartStrictlyInsideAnotherPartsHoleIsSeated)
{
    QList<SheetNestResult> sheets{workerSheet("S", 1000, 1000,
                                            {frameAt(0, 0, 1), tabAt(100, 100, 2),
                                             tabAt(50, 120, 3), tabAt(400, 0, 4),
                                             frameAt(50, 50, 5, 200, 100)})};
    const struct {
        const char *name;
        int group;
        bool seated;
    } cases[] = {
        {"a frame holding others", 0, false},
        {"strictly inside", 1, true},
        {"touching the hole edge", 2, false},
        {"outside", 3, false},
        // Exactly the hole's size: its outline runs along the hole edge.
        {"a frame filling the hole", 4, false},
        {"index out of range", 5, false},
    };
    SeatedCache cache;
    for (const auto &c : cases)
        EXPECT_EQ(isSeatedInHole(sheets, 0, c.group, cache), c.seated) << c.name;
    EXPECT_FALSE(isSeatedInHole(sheets, 1, 0, cache));

    // Another group on the sheet makes the stored answers stale: they are computed afresh.
    sheets[0].groups[1] = tabAt(700, 700, 2);
    sheets[0].groups.append(tabAt(100, 100, 6));
    EXPECT_FALSE(isSeatedInHole(sheets, 0, 1, cache));
    EXPECT_TRUE(isSeatedInHole(sheets, 0, 5, cache));
}
