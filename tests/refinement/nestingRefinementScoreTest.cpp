// The refinement search's layout score: its computation, the nested hole area and the two
// orders on scores.
#include "nestingRefinementKernel.h"
#include "nestingRefinementFixtures.h"
#include "refinementStopSweep.h"

#include <gtest/gtest.h>

#include <limits>

using namespace NestingRefinement;
using namespace RefinementFixtures;

namespace {

// Checks how a sheet layout is turned into a score and how two scores are ranked. Small hand-built
// sheets go through computeRefineScore, nestedHoleArea and partNetArea, and the results are
// compared with areas and extents worked out by hand. The two orders are tested separately on
// variants of one reference score, each changed in the fields that should decide. Computing the
// score resets the nested hole area to zero, and nestedHoleArea then fills in that one field, so a
// caller who wants both must run them in that order. The last test interrupts both computations
// through their stop predicate.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Sheet sheetWith(int index, const QList<Group> &parts, double width = 1000, double height = 500)
{
    Sheet s;
    s.width = width;
    s.height = height;
    s.stockKey = QStringLiteral("S");
    s.index = index;
    s.parts = parts;
    // Ids stay distinct across the sheets of one layout as long as their indices differ and none
    // holds more than 100 parts: the second part of sheet 3 gets id 301.
    for (int i = 0; i < s.parts.size(); ++i)
        s.parts[i].id = index * 100 + i;
    return s;
}

// A 100 × 100 frame at (x, y) with a 60 × 60 window 20 in from each side.
Group frame(double x, double y)
{
    return group(rect(x, y, 100, 100), {rect(x + 20, y + 20, 60, 60)});
}

// The reference that both order tests change one field at a time. No field exceeds 1e6, where
// neighbouring doubles lie about 1.2e-10 apart, so even a nudge of 1e-9 really changes the value.
const RefineScore kBest{2, 1.0e6, 500.0, 900.0, 4.0e5, 100.0};

// A candidate must gain clearly but may lose almost nothing. For totalExtent a gain of 0.05 is
// ignored and one of 0.2 counts, while a loss of 1e-8 is overlooked and one of 1e-6 already
// rejects the candidate. The used area has no such slack: 1e-9 either way decides.
TEST(CompareRefineScore, tolerancesAreAsymmetricAndSheetsComeFirst)
{
    struct Case {
        const char *name;
        RefineScore candidate;
        bool better;
    };
    const auto with = [](auto field, double value) {
        RefineScore s = kBest;
        s.*field = value;
        return s;
    };
    // The loss of 1e-6 is past what the order overlooks, so the huge gains in the two later fields
    // must not rescue this score.
    RefineScore laterFieldsBetter = with(&RefineScore::totalExtent, kBest.totalExtent + 1e-6);
    laterFieldsBetter.boundingArea = 1.0;
    laterFieldsBetter.nestedHoleArea = 1.0e6;
    // Saving a sheet does not pay for more sheet area: one unit of extra area is enough to reject
    // this score, although it uses one sheet instead of two.
    RefineScore fewerSheetsMoreArea = kBest;
    fewerSheetsMoreArea.usedSheets = 1;
    fewerSheetsMoreArea.usedArea = kBest.usedArea + 1.0;
    // Better in both sheet count and area, so its last sheet may be four times as long (2000
    // against 500). Later cases put a NaN into this otherwise winning score.
    RefineScore fewerSheets = kBest;
    fewerSheets.usedSheets = 1;
    fewerSheets.usedArea = kBest.usedArea / 2;
    fewerSheets.lastSheetExtent = 2000.0;
    const Case cases[] = {
        {"equal", kBest, false},
        {"totalExtent 0.05 smaller", with(&RefineScore::totalExtent, kBest.totalExtent - 0.05), false},
        {"totalExtent 0.2 smaller", with(&RefineScore::totalExtent, kBest.totalExtent - 0.2), true},
        {"totalExtent 1e-6 larger, later fields much better", laterFieldsBetter, false},
        {"totalExtent 1e-8 larger, boundingArea 0.2 smaller",
         [&] {
             // The loss of 1e-8 is small enough to count as equal, so the decision passes on to
             // boundingArea, where 0.2 is a real gain.
             RefineScore s = with(&RefineScore::totalExtent, kBest.totalExtent + 1e-8);
             s.boundingArea -= 0.2;
             return s;
         }(),
         true},
        {"lastSheetExtent 0.2 smaller, totalExtent far larger",
         [&] {
             // An earlier field settles the matter: 0.2 gained on the last sheet outweighs 1000
             // lost in total extent.
             RefineScore s = with(&RefineScore::lastSheetExtent, kBest.lastSheetExtent - 0.2);
             s.totalExtent += 1000;
             return s;
         }(),
         true},
        {"nestedHoleArea 0.3 larger", with(&RefineScore::nestedHoleArea, kBest.nestedHoleArea + 0.3), true},
        {"nestedHoleArea 0.05 larger", with(&RefineScore::nestedHoleArea, kBest.nestedHoleArea + 0.05), false},
        {"usedArea 1e-9 smaller", with(&RefineScore::usedArea, kBest.usedArea - 1e-9), true},
        {"usedArea 1e-9 larger, extents far smaller",
         [&] {
             RefineScore s = with(&RefineScore::usedArea, kBest.usedArea + 1e-9);
             s.lastSheetExtent = s.totalExtent = 0;
             return s;
         }(),
         false},
        {"fewer sheets but more sheet area", fewerSheetsMoreArea, false},
        {"fewer sheets, less area, longer last sheet", fewerSheets, true},
        {"NaN usedArea with fewer sheets",
         [&] {
             RefineScore s = fewerSheets;
             s.usedArea = kNaN;
             return s;
         }(),
         false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compareRefineScore(c.candidate, kBest), c.better) << c.name;
    EXPECT_FALSE(compareRefineScore(kBest, kBest));

    // Not better in either direction, whichever field holds the NaN and on whichever side.
    double RefineScore::*const fields[] = {&RefineScore::usedArea, &RefineScore::lastSheetExtent,
                                           &RefineScore::totalExtent, &RefineScore::boundingArea,
                                           &RefineScore::nestedHoleArea};
    // In both calls the candidate has the fewer sheets, 1 against 2 and then 2 against 3, so the
    // NaN has to block a gain in sheet count. A comparison that only tested for "worse" would let
    // it through, since each ordered comparison with NaN is false.
    for (double RefineScore::*field : fields) {
        RefineScore nan = fewerSheets;
        nan.*field = kNaN;
        RefineScore worse = kBest;
        worse.usedSheets = 3;
        worse.*field = kNaN;
        EXPECT_FALSE(compareRefineScore(nan, kBest));
        EXPECT_FALSE(compareRefineScore(kBest, worse));
    }
}

// Unlike compareRefineScore, this order puts the sheet count ahead of the area, takes a difference
// of 1e-9 at face value and ignores nestedHoleArea.
TEST(BeamOrder, firstDifferingFieldDecidesWithoutTolerance)
{
    struct Case {
        const char *name;
        RefineScore x;
        bool before;  // x before kBest
        bool after;   // kBest before x
    };
    const auto with = [](auto field, auto value) {
        RefineScore s = kBest;
        s.*field = value;
        return s;
    };
    // The gain of 1e-9 comes in an earlier field than the two losses of 500, so this score still
    // sorts first.
    RefineScore tinyGainThenWorse = with(&RefineScore::lastSheetExtent, kBest.lastSheetExtent - 1e-9);
    tinyGainThenWorse.totalExtent += 500;
    tinyGainThenWorse.boundingArea += 500;
    RefineScore fewerSheetsMoreArea = with(&RefineScore::usedSheets, 1);
    fewerSheetsMoreArea.usedArea *= 2;
    // The NaN must end the comparison as a tie. If it were skipped, the total extent of 0 would
    // put this score in front.
    RefineScore nanFirst = with(&RefineScore::usedArea, kNaN);
    nanFirst.totalExtent = 0;
    const Case cases[] = {
        {"equal", kBest, false, false},
        {"only nestedHoleArea differs", with(&RefineScore::nestedHoleArea, 1e9), false, false},
        {"lastSheetExtent 1e-9 smaller, later fields worse", tinyGainThenWorse, true, false},
        {"boundingArea 1e-9 larger", with(&RefineScore::boundingArea, kBest.boundingArea + 1e-9), false, true},
        {"fewer sheets, twice the area", fewerSheetsMoreArea, true, false},
        {"NaN in the first differing field", nanFirst, false, false},
        {"NaN boundingArea", with(&RefineScore::boundingArea, kNaN), false, false},
    };
    // Both directions are asked, because a tie means false twice; one direction alone could not
    // tell a tie from a score that sorts behind.
    for (const Case &c : cases) {
        EXPECT_EQ(beamOrderBefore(c.x, kBest), c.before) << c.name;
        EXPECT_EQ(beamOrderBefore(kBest, c.x), c.after) << c.name << " (swapped)";
    }
}

TEST(ComputeRefineScore, emptyLayoutsScoreZero)
{
    const QList<QList<Sheet>> layouts = {{}, {sheetWith(0, {}), sheetWith(4, {}, 3000, 1500)}};
    for (const QList<Sheet> &layout : layouts) {
        // The sevens show that each field is written even when there is nothing to measure: sheets
        // without parts do not count as used.
        RefineScore score{7, 7, 7, 7, 7, 7};
        ASSERT_TRUE(computeRefineScore(layout, score, {}));
        EXPECT_EQ(score.usedSheets, 0);
        EXPECT_EQ(score.usedArea, 0);
        EXPECT_EQ(score.lastSheetExtent, 0);
        EXPECT_EQ(score.totalExtent, 0);
        EXPECT_EQ(score.boundingArea, 0);
        EXPECT_EQ(score.nestedHoleArea, 0);
    }
}

TEST(ComputeRefineScore, lastExtentFollowsGreatestIndexAndHolesNeverWiden)
{
    // The sheet with index 3 comes first in the list; an empty sheet with a higher index and a
    // larger sheet size is not used.
    Group wideHole = group(rect(10, 10, 110, 40), {rect(100, 20, 30, 10)});  // contour to 120, hole to 130
    const QList<Sheet> layout = {
        sheetWith(3, {square(20, 30, 50), wideHole}),
        sheetWith(1, {square(5, 5, 35)}, 2000, 1000),
        sheetWith(9, {}, 5000, 5000),
    };
    RefineScore score;
    score.nestedHoleArea = 42;
    ASSERT_TRUE(computeRefineScore(layout, score, {}));
    // The extent is the right edge of the outlines measured from x = 0, not their width: 120 on
    // sheet 3 and 5 + 35 = 40 on sheet 1, together 160. The bounding boxes add 110 × 70 = 7700 and
    // 35 × 35 = 1225.
    EXPECT_EQ(score.usedSheets, 2);
    EXPECT_DOUBLE_EQ(score.usedArea, 1000 * 500 + 2000 * 1000);
    EXPECT_DOUBLE_EQ(score.lastSheetExtent, 120);
    EXPECT_DOUBLE_EQ(score.totalExtent, 120 + 40);
    EXPECT_DOUBLE_EQ(score.boundingArea, (120 - 10) * (80 - 10) + 35 * 35);
    EXPECT_EQ(score.nestedHoleArea, 0);

    // The same two used sheets in the other list order: index 3 must still name the last sheet.
    RefineScore reversed;
    ASSERT_TRUE(computeRefineScore({layout[1], layout[0]}, reversed, {}));
    EXPECT_DOUBLE_EQ(reversed.lastSheetExtent, 120);
}

// One sheet that cannot be measured denies the whole layout a score, even beside a good sheet. A
// hole alone gives no extent, and a NaN width gives no usable area.
TEST(ComputeRefineScore, usedSheetWithoutContourPointsHasNoScore)
{
    Group hollow;
    hollow.holes.append(rect(0, 0, 5, 5));
    RefineScore score;
    EXPECT_FALSE(computeRefineScore({sheetWith(0, {square(0, 0, 5)}), sheetWith(1, {hollow, Group{}})}, score, {}));
    EXPECT_FALSE(computeRefineScore({sheetWith(0, {square(0, 0, 5)}, kNaN, 500)}, score, {}));
}

TEST(NestedHoleArea, countsSeatedPartsOnceWithTheirNetArea)
{
    // A 40 × 40 plate with a 10 × 10 hole (net 1500) in the window of two frames stacked on one
    // another: counted once. A 10 × 10 square in the plate's own hole counts too (100).
    const Group plate = group(rect(30, 30, 40, 40), {rect(45, 45, 10, 10)});
    const Group inPlate = square(47, 47, 6);
    const QList<Sheet> layout = {sheetWith(0, {frame(0, 0), plate, frame(0, 0), inPlate}),
                                 sheetWith(1, {frame(200, 0), square(230, 30, 40)})};
    // The starting values show that only nestedHoleArea is replaced; the sheet count of 3 and the
    // bounding area of 7 must survive the call.
    RefineScore score{3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(nestedHoleArea(layout, score, 2.0, {}));
    // The plate adds 1600 - 100 = 1500 and the small square 36, once each although several
    // openings hold them. On the second sheet the 40 wide square adds 1600; it keeps 10 from its
    // window's edge.
    EXPECT_DOUBLE_EQ(score.nestedHoleArea, 1500 + 36 + 1600);
    EXPECT_EQ(score.usedSheets, 3);
    EXPECT_EQ(score.boundingArea, 7);

    // At spacing 11 the plate and the square of the second sheet are too close to their windows'
    // edges; the small square still lies in the first frame's window, 27 from its edge.
    ASSERT_TRUE(nestedHoleArea(layout, score, 11.0, {}));
    EXPECT_DOUBLE_EQ(score.nestedHoleArea, 36);
}

TEST(NestedHoleArea, boxInsideHoleBoxButOnMaterialIsNotCounted)
{
    // An L-shaped window: the square sits inside the window's box, on the material in its notch.
    const QPolygonF lWindow({QPointF(20, 20), QPointF(80, 20), QPointF(80, 50), QPointF(50, 50), QPointF(50, 80),
                             QPointF(20, 80)});
    const Group host = group(rect(0, 0, 100, 100), {lWindow});
    RefineScore score;
    // The square spans 58 to 73 both ways, within the window's box of 20 to 80 but beyond the
    // inner corner at 50, so a test on boxes alone would wrongly count 225.
    ASSERT_TRUE(nestedHoleArea({sheetWith(0, {host, square(58, 58, 15)})}, score, 1.0, {}));
    EXPECT_EQ(score.nestedHoleArea, 0);
    ASSERT_TRUE(nestedHoleArea({sheetWith(0, {host, square(25, 25, 15)})}, score, 1.0, {}));
    EXPECT_DOUBLE_EQ(score.nestedHoleArea, 225);
}

// The outline's winding does not matter, and the holes' areas are simply added up: two of 80 each
// take 160 from 100, which ends at 0 instead of -60. A part without points succeeds with 0.
TEST(PartNetArea, isClampedAtZero)
{
    struct Case {
        const char *name;
        Group part;
        double area;
    };
    const Case cases[] = {
        {"clockwise square", group(reversed(rect(0, 0, 10, 10))), 100},
        {"square with a hole", group(rect(0, 0, 10, 10), {rect(2, 2, 4, 4)}), 84},
        {"holes larger than the outline", group(rect(0, 0, 10, 10), {rect(0, 0, 10, 8), rect(0, 0, 10, 8)}), 0},
        {"no points", Group{}, 0},
    };
    for (const Case &c : cases) {
        // A value no net area can have, so a call that succeeds without writing its result is
        // noticed.
        double area = -1;
        ASSERT_TRUE(partNetArea(c.part, {}, area)) << c.name;
        EXPECT_DOUBLE_EQ(area, c.area) << c.name;
    }
}

TEST(LayoutScoreStops, everyPollStopsTheComputation)
{
    // 300-point outlines, so the point loops poll more than once per ring.
    QPolygonF fine;
    // A circle of radius 20 around (30, 30) spans 10 to 50, which leaves 5 to the edges of the 5
    // to 55 window below. At spacing 1 it therefore counts as seated.
    for (int i = 0; i < 300; ++i)
        fine.append(QPointF(30 + 20 * std::cos(2 * M_PI * i / 300), 30 + 20 * std::sin(2 * M_PI * i / 300)));
    const Group seated = group(fine);
    const QList<Sheet> layout = {sheetWith(0, {frame(0, 0), square(300, 0, 10)}),
                                 sheetWith(1, {}),
                                 sheetWith(2, {group(rect(0, 0, 60, 60), {rect(5, 5, 50, 50)}), seated})};
    RefinementStops::expectEveryStopGivesNothing(
        [&](const StopPredicate &stop) {
            RefineScore score;
            return computeRefineScore(layout, score, stop);
        },
        "computeRefineScore");
    RefinementStops::expectEveryStopGivesNothing(
        [&](const StopPredicate &stop) {
            RefineScore score;
            // A positive area is required as well, so the uninterrupted run only counts as a
            // result if it really found the seated circle.
            return nestedHoleArea(layout, score, 1.0, stop) && score.nestedHoleArea > 0;
        },
        "nestedHoleArea");
}

} // namespace
