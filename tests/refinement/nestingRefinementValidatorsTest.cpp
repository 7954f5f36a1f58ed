// Clearance and containment tests and the layout validators of the refinement kernel.
#include "nestingRefinement.h"
#include "nestingRefinementKernel.h"
#include "nestingRefinementFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace NestingRefinement;
using namespace RefinementFixtures;

namespace {

// The sheet spans 0 to 100 on both axes, so a square of side 100 fits only at the origin.
const QSizeF kSheet(100, 100);

// Prepares a shape without a stop test. EXPECT is used because ASSERT needs a function returning
// void; a failed preparation is therefore recorded and the shape is still returned.
Prepared prepared(const Group &g)
{
    Prepared shape;
    EXPECT_TRUE(buildPrepared(g, shape, {}, false));
    return shape;
}

// A 50 × 50 plate with a 30 × 30 hole at (10, 10).
Group plateWithHole()
{
    return group(rect(0, 0, 50, 50), {rect(10, 10, 30, 30)});
}

TEST(ShapeClearance, decidesEveryCaseTheSameWayRound)
{
    struct Case {
        const char *name;
        Group a;
        Group b;
        double spacing;
        double tolerance;
        bool clear;
    };
    // A gap equal to the spacing is clear: squares of side 1 at x = 0 and x = 6 leave 5, which
    // passes at 5 and fails at 5.1. In the diagonal case the corners (1, 1) and (4, 5) are 3 and 4
    // apart on the axes, so the distance is exactly 5. The tolerance is taken off the spacing, so
    // a shared edge passes when both are 0.001.
    const Case cases[] = {
        {"squares 5 apart at spacing 5", square(0, 0, 1), square(6, 0, 1), 5, 0, true},
        {"squares 5 apart at spacing 5.1", square(0, 0, 1), square(6, 0, 1), 5.1, 0, false},
        {"bounds 2 apart, spacing 3: edge distance decides", square(0, 0, 1), square(3, 0, 1), 3, 0.001, false},
        {"diagonal bounds gap 5, spacing 5", square(0, 0, 1), square(4, 5, 1), 5, 0, true},
        {"shared edge with spacing equal to tolerance", square(0, 0, 1), square(1, 0, 1), 0.001, 0.001, true},
        {"overlap with spacing equal to tolerance", square(0, 0, 2), square(1, 1, 2), 0.001, 0.001, false},
        {"small part inside the material of a large one", square(0, 0, 100), square(40, 40, 5), 1, 0, false},
        {"part in a hole, 5 from its edges", plateWithHole(), square(15, 15, 20), 5, 0, true},
        {"part in a hole, 1 from its left edge", plateWithHole(), square(11, 15, 20), 2, 0, false},
        {"part in a hole touching its edge at spacing 0", plateWithHole(), group(rect(10, 15, 5, 5)), 0, 0, true},
        {"part across a hole's edge", plateWithHole(), group(rect(5, 15, 10, 5)), 0, 0, false},
        {"part covering a whole plate", square(-10, -10, 80), plateWithHole(), 0, 0, false},
        // Past the spacing the tolerance is a depth: parts off by rounding still touch.
        {"squares 0.0005 into each other, spacing 0, tolerance 0.001", square(0, 0, 1), square(0.9995, 0.3, 1), 0, 0.001, true},
        {"squares 0.002 into each other, spacing 0, tolerance 0.001", square(0, 0, 1), square(0.998, 0.3, 1), 0, 0.001, false},
        {"squares 0.0005 into each other, spacing 0, no tolerance", square(0, 0, 1), square(0.9995, 0.3, 1), 0, 0, false},
        {"part 0.0005 across a hole's edge, spacing 0, tolerance 0.001", plateWithHole(), group(rect(9.9995, 15, 5, 5)), 0, 0.001, true},
        {"small part inside the material, spacing 0, tolerance 0.001", square(0, 0, 100), square(40, 40, 5), 0, 0.001, false},
    };
    for (const Case &c : cases) {
        const Prepared a = prepared(c.a);
        const Prepared b = prepared(c.b);
        // The answer must depend neither on the order of the two shapes nor on the scan, so each
        // case is asked four times.
        for (const EdgeScan scan : {EdgeScan::Near, EdgeScan::Full}) {
            EXPECT_EQ(shapeClearance(a, b, c.spacing, {}, c.tolerance, scan), c.clear) << c.name;
            EXPECT_EQ(shapeClearance(b, a, c.spacing, {}, c.tolerance, scan), c.clear)
                << c.name << " (swapped)";
        }
    }
}

TEST(ShapeClearance, bothEdgeScansAgreeOnStarsNearEachOther)
{
    // Jagged outlines (one with a hole) set at random near each other, with spacings from 0 to
    // past their gap: the scan that leaves out far edges answers as the one that tries them all.
    std::mt19937 rng(11);
    // The offsets put the second star's position arguments between 58 and 82 in x and 38 and 62 in
    // y, against 50 and 50 for the first.
    std::uniform_real_distribution<double> offset(-12.0, 12.0);
    std::uniform_real_distribution<double> spacingOf(0.0, 4.0);
    int clear = 0;
    int blocked = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const Group a = group(starRing(rng, 50, 50, 6, 14, 40), {starRing(rng, 50, 50, 2, 4, 12)});
        const Group b = group(starRing(rng, 50 + 20 + offset(rng), 50 + offset(rng), 3, 9, 30));
        const Prepared pa = prepared(a);
        const Prepared pb = prepared(b);
        // Multiples of 5 test bare contact at spacing 0 and multiples of 7 add the tolerance;
        // trials such as 0 and 35 have both. A trial with spacing 0 draws no spacing number, so
        // changing this condition shifts all later shapes.
        const double spacing = trial % 5 == 0 ? 0.0 : spacingOf(rng);
        const double tolerance = trial % 7 == 0 ? 0.001 : 0.0;
        // The full scan in one order is the reference for the near scan in both orders.
        const bool full = shapeClearance(pa, pb, spacing, {}, tolerance, EdgeScan::Full);
        EXPECT_EQ(shapeClearance(pa, pb, spacing, {}, tolerance, EdgeScan::Near), full) << trial;
        EXPECT_EQ(shapeClearance(pb, pa, spacing, {}, tolerance, EdgeScan::Near), full) << trial;
        (full ? clear : blocked)++;
    }
    // Each outcome must turn up more than 40 times in the 400 trials, or the agreement would say
    // little about that side.
    EXPECT_GT(clear, 40);
    EXPECT_GT(blocked, 40);
}

TEST(ShapeClearance, stopMakesItFalse)
{
    // The squares are 49 apart at spacing 1 and would be clear, so the false can only come from
    // the stop test.
    EXPECT_FALSE(shapeClearance(prepared(square(0, 0, 1)), prepared(square(50, 0, 1)), 1, [] { return true; }, 0));
}

TEST(CheckPlacement, sheetEdgeSlackIs1e7)
{
    struct Case {
        const char *name;
        Group part;
        bool inside;
    };
    // The slack passed below is 1e-7. A square of side 10 at 90 + 5e-8 ends 5e-8 past the edge and
    // fits; at 90 + 2e-7 it ends 2e-7 past it and does not.
    const Case cases[] = {
        {"flush with the far corner", square(90, 90, 10), true},
        {"5e-8 beyond the right edge", square(90 + 5e-8, 0, 10), true},
        {"2e-7 beyond the right edge", square(90 + 2e-7, 0, 10), false},
        {"5e-8 beyond the top edge", square(0, -5e-8, 10), true},
        {"2e-7 beyond the bottom edge", square(0, 90 + 2e-7, 10), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkPlacement(prepared(c.part), {}, kSheet, 1, {}, 1e-7), c.inside) << c.name;
}

TEST(OutlineInsideRing, allowsBoundaryContactWithin1e10)
{
    PreparedRing ring;
    ASSERT_TRUE(prepareRing(rect(0, 0, 10, 10), ring, {}, false));
    // A pentagon whose tip lies dx beyond the ring's right side at x = 10, while its other corners
    // stay 1 inside, so the tip alone decides.
    const auto pointing = [](double dx) {
        return group(QPolygonF({{1, 1}, {9, 1}, {10 + dx, 5}, {9, 9}, {1, 9}}));
    };
    // An outline that coincides with the ring along its whole length still counts as inside.
    EXPECT_TRUE(outlineInsideRing(prepared(square(0, 0, 10)), ring, {}));
    EXPECT_TRUE(outlineInsideRing(prepared(pointing(1e-11)), ring, {}));
    EXPECT_FALSE(outlineInsideRing(prepared(pointing(1e-9)), ring, {}));
    EXPECT_FALSE(outlineInsideRing(prepared(square(5, 5, 10)), ring, {}));
}

TEST(Validators, refuseBadSheetOrSpacingBeforePreparingShapes)
{
    // The cache starts empty so that the zero count after the refused calls shows that no shape
    // was prepared for them.
    clearShapeCache();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        QSizeF sheet;
        double spacing;
    };
    // NaN needs its own rows because every ordered comparison with it is false, so a plain test
    // for "too small" or "too large" would let it through.
    const Case cases[] = {
        {"zero width", {0, 100}, 1},      {"negative height", {100, -1}, 1}, {"NaN height", {100, nan}, 1},
        {"width 2e8", {2e8, 100}, 1},     {"infinite width", {inf, 100}, 1}, {"negative spacing", kSheet, -1},
        {"NaN spacing", kSheet, nan},     {"spacing 2e8", kSheet, 2e8},
    };
    const Group part = square(0, 0, 10);
    for (const Case &c : cases) {
        EXPECT_FALSE(validateSheetPlacements(part, {}, c.sheet, c.spacing, {})) << c.name;
        EXPECT_FALSE(validatePlacementList({part}, c.sheet, c.spacing, {})) << c.name;
    }
    EXPECT_FALSE(partNestedInHole(square(20, 20, 5), plateWithHole(), -1, {}));
    // This count has to be read before the accepted calls below, which do prepare shapes.
    EXPECT_EQ(shapeCacheEntries(), 0);
    // Spacing 0 and a sheet side of 1e8 are still accepted, while 2e8 is refused above.
    EXPECT_TRUE(validateSheetPlacements(part, {}, kSheet, 0, {}));
    EXPECT_TRUE(validatePlacementList({part}, QSizeF(1e8, 1e8), 0, {}));
}

TEST(Validators, placementListOfNoneOrOnePart)
{
    EXPECT_TRUE(validatePlacementList({}, kSheet, 5, {}));
    // The part fills the sheet at spacing 5: spacing is kept between parts, not towards the sheet
    // edge.
    EXPECT_TRUE(validatePlacementList({square(0, 0, 100)}, kSheet, 5, {}));
    EXPECT_FALSE(validatePlacementList({square(1, 0, 100)}, kSheet, 5, {}));
    // This outline crosses itself near (3.33, 3.33). It lies within the sheet and has no
    // neighbour, so the outline itself is what gets it refused.
    EXPECT_FALSE(validatePlacementList({group(QPolygonF({{0, 0}, {10, 10}, {10, 0}, {0, 5}}))}, kSheet, 5, {}));
}

// The list validator's 0.001 mm tolerance lets a re-packed layout through; the sheet
// validator's 1e-7 mm does not.
TEST(Validators, listToleranceIsLooserThanSheetTolerance)
{
    // The gap to the right square is 1.9995, short by 0.0005: within the list's 0.001 but far
    // beyond the sheet's 1e-7. The farther square is short by 0.0015, which the list refuses too.
    const double spacing = 2;
    const Group left = square(0, 0, 10);
    const Group right = square(10 + spacing - 0.0005, 0, 10);
    EXPECT_TRUE(validatePlacementList({left, right}, kSheet, spacing, {}));
    EXPECT_FALSE(validateSheetPlacements(right, {left}, kSheet, spacing, {}));
    const Group farther = square(10 + spacing - 0.0015, 0, 10);
    EXPECT_FALSE(validatePlacementList({left, farther}, kSheet, spacing, {}));
    const Group exact = square(10 + spacing, 0, 10);
    EXPECT_TRUE(validateSheetPlacements(exact, {left}, kSheet, spacing, {}));
}

TEST(Validators, listTestsEachPartAgainstEveryEarlierOne)
{
    // The third square overlaps the first but is 25 away from the second, so comparing each part
    // only with the one just before it would miss the conflict.
    const QList<Group> parts = {square(0, 0, 10), square(40, 0, 10), square(5, 5, 10)};
    EXPECT_FALSE(validatePlacementList(parts, kSheet, 1, {}));
    EXPECT_TRUE(validatePlacementList(parts.mid(0, 2), kSheet, 1, {}));
}

// The parts the list validator objects to, each judged against the parts kept before it: taking
// them out leaves a list it accepts.
TEST(Validators, listConflictsAreThePartsTheListValidatorRejects)
{
    // Part 1 overlaps part 0, and part 3 ends at x = 105. Part 4 starts at x = 12, 2 clear of part
    // 0, and stays although it overlaps the dropped part 1. Part 5 starts at y = 14.5, inside part
    // 1 but 4.5 below part 0.
    const QList<Group> parts = {square(0, 0, 10), square(5, 5, 10), square(40, 0, 10),
                                square(95, 0, 10), square(12, 0, 10), square(5, 14.5, 3)};
    // The last one overlaps only the second, which is not kept.
    EXPECT_EQ(placementListConflicts(parts, kSheet, 1, {}), (QList<int>{1, 3}));
    EXPECT_TRUE(validatePlacementList({parts[0], parts[2], parts[4], parts[5]}, kSheet, 1, {}));
    EXPECT_TRUE(placementListConflicts(parts.mid(0, 1), kSheet, 1, {}).isEmpty());
    // With an unusable sheet or a raised stop no part can be vouched for, so every index is
    // reported rather than an empty list, which would read as "no conflicts".
    EXPECT_EQ(placementListConflicts(parts.mid(0, 2), QSizeF(0, 100), 1, {}), (QList<int>{0, 1}));
    EXPECT_EQ(placementListConflicts(parts.mid(0, 2), kSheet, 1, [] { return true; }),
              (QList<int>{0, 1}));
}

TEST(Validators, placedPartOutsideTheSheetFailsTheSheet)
{
    // The part is within the sheet and far from the placed square, so the placed square's own
    // overhang decides: 1e-6 exceeds the 1e-7 slack, 5e-8 does not.
    const Group part = square(80, 80, 10);
    EXPECT_FALSE(validateSheetPlacements(part, {square(-1e-6, 0, 10)}, kSheet, 1, {}));
    EXPECT_TRUE(validateSheetPlacements(part, {square(-5e-8, 0, 10)}, kSheet, 1, {}));
    EXPECT_FALSE(validateSheetPlacements(square(95, 0, 10), {}, kSheet, 1, {}));
}

TEST(Validators, keepsSpacingToHoleEdge)
{
    struct Case {
        const char *name;
        Group part;
        bool valid;
    };
    // The hole runs from 10 to 40; spacing 3.
    const Case cases[] = {
        {"centred, 5 from every edge", square(15, 15, 20), true},
        {"exactly 3 from the left edge", square(13, 15, 20), true},
        {"2 from the left edge", square(12, 15, 20), false},
        {"touching the left edge", square(10, 15, 20), false},
        {"straddling the plate", square(45, 15, 20), false},
    };
    // The failing cases miss the spacing by 1 mm or more, so the two validators agree despite
    // their different tolerances. In the second case the left gap is 13 - 10 = 3, exactly the
    // spacing.
    for (const Case &c : cases) {
        EXPECT_EQ(validateSheetPlacements(c.part, {plateWithHole()}, kSheet, 3, {}), c.valid) << c.name;
        EXPECT_EQ(validatePlacementList({plateWithHole(), c.part}, kSheet, 3, {}), c.valid) << c.name;
    }
}

TEST(Validators, partNestedInHoleTriesTheHolesInOrder)
{
    // Hole 0 is an L whose bounding box takes the part; hole 1 sits in the L's notch.
    const QPolygonF lHole({{2, 2}, {30, 2}, {30, 8}, {8, 8}, {8, 30}, {2, 30}});
    // The square from 17 to 23 lies in the L's bounding box but not in the L, so the search must
    // go on to hole 1, which runs from 14 to 26 and leaves 3 on each side: enough for spacing 1,
    // too little for 3.5.
    const Group host = group(rect(0, 0, 40, 40), {lHole, rect(14, 14, 12, 12)});
    EXPECT_TRUE(partNestedInHole(square(17, 17, 6), host, 1, {}));
    EXPECT_FALSE(partNestedInHole(square(17, 17, 6), host, 3.5, {}));
    // This part spans 3 to 7 in the L's upright arm, which spans 2 to 8, so it keeps exactly the
    // spacing of 1 on both sides.
    EXPECT_TRUE(partNestedInHole(group(rect(3, 10, 4, 10)), host, 1, {}));
    // A host without holes can't nest anything, even a part that lies within its outline.
    EXPECT_FALSE(partNestedInHole(square(17, 17, 6), group(rect(0, 0, 40, 40)), 1, {}));
    EXPECT_FALSE(partNestedInHole(square(50, 50, 6), host, 1, {}));
}

TEST(Validators, stopMakesEveryValidatorFalse)
{
    const auto stop = [] { return true; };
    EXPECT_FALSE(validateSheetPlacements(square(0, 0, 10), {square(50, 50, 10)}, kSheet, 1, stop));
    // An empty list is valid without a stop, so this shows that the stop is polled even when there
    // are no parts to test.
    EXPECT_FALSE(validatePlacementList({}, kSheet, 1, stop));
    EXPECT_FALSE(partNestedInHole(square(20, 20, 5), plateWithHole(), 1, stop));
    // The poll after the work is done counts too: a predicate that turns true only on the
    // last poll of a legal run makes the run false.
    const QList<Group> legal = {square(0, 0, 10), square(50, 50, 10)};
    int polls = 0;
    const auto counting = [&polls] { ++polls; return false; };
    ASSERT_TRUE(validatePlacementList(legal, kSheet, 1, counting));
    // The count restarts after a first run has filled the shape cache, because preparing shapes
    // could add polls that the later run won't make.
    polls = 0;
    ASSERT_TRUE(validatePlacementList(legal, kSheet, 1, counting));
    const int lastPoll = polls;
    polls = 0;
    // Fires at exactly the last counted poll, so the validator does all its work undisturbed and
    // only the closing poll can turn the answer to false.
    const auto late = [&polls, lastPoll] { return ++polls == lastPoll; };
    EXPECT_FALSE(validatePlacementList(legal, kSheet, 1, late));
}

} // namespace
