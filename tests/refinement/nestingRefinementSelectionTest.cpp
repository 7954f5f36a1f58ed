// Which parts the refinement schedule lifts and which sheets it offers them to.
#include "nestingRefinementKernel.h"
#include "nestingRefinementFixtures.h"
#include "refinementStopSweep.h"

#include <gtest/gtest.h>

using namespace NestingRefinement;
using namespace RefinementFixtures;

namespace {

Sheet sheetOf(const QString &stock, const QList<Group> &parts)
{
    Sheet s{1000, 500, stock, 0, parts};
    for (int i = 0; i < s.parts.size(); ++i)
        s.parts[i].id = i;
    return s;
}

// 20 squares in a row, the side growing with the position, except positions 12 to 15, which are
// the largest of all: a window that took them in would rank them first.
Sheet twentyParts()
{
    QList<Group> parts;
    for (int i = 0; i < 20; ++i)
        parts.append(square(45.0 * i, 0, (i >= 12 && i <= 15) ? 40 : 10 + i));
    return sheetOf("A", parts);
}

QSet<int> asSet(const QList<int> &l)
{
    return QSet<int>(l.begin(), l.end());
}

TEST(PickSheetParts, windowWrapsRoundAndCoversSixteenParts)
{
    const Sheet sheet = twentyParts();
    const QList<int> smallest = pickSheetParts(sheet, 0, {}, 16);
    const QList<int> largest = pickSheetParts(sheet, 2, {}, 16);
    EXPECT_EQ(smallest, QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(largest, QList<int>({19, 18, 17, 16, 11, 10, 9, 8}));
    QSet<int> window;
    for (int i : {16, 17, 18, 19, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
        window.insert(i);
    EXPECT_EQ(asSet(smallest) + asSet(largest), window);

    EXPECT_EQ(pickSheetParts(sheet, 2, {}, -1), QList<int>({12, 13, 14, 15, 19, 18, 17, 16}));
    EXPECT_EQ(pickSheetParts(sheet, 2, {}, 36), largest);
}

TEST(PickSheetParts, ordersAndTies)
{
    struct Case {
        const char *name;
        Sheet sheet;
        int order;
        int windowStart;
        QList<int> expected;
    };
    const Sheet fiveEqual = sheetOf("A", {square(0, 0, 10), square(20, 0, 10), square(40, 0, 10), square(60, 0, 10),
                                          square(80, 0, 10)});
    // Positions 0 and 1 end at x = 100; the larger box of the two comes first.
    const Sheet equalMaxX = sheetOf("A", {square(90, 0, 10), square(60, 20, 40), square(140, 0, 10), Group{}});
    const Case cases[] = {
        {"five equal parts from 3, order 0", fiveEqual, 0, 3, {0, 1, 2, 3, 4}},
        {"five equal parts from 3, order 1", fiveEqual, 1, 3, {4, 3, 2, 1, 0}},
        {"five equal parts from 3, order 2", fiveEqual, 2, 3, {0, 1, 2, 3, 4}},
        {"order 1 with equal maxX", equalMaxX, 1, -1, {2, 1, 0, 3}},
        {"order 0, a part without points last", equalMaxX, 0, -1, {0, 2, 1, 3}},
        {"order 7, a part without points first", equalMaxX, 7, -1, {3, 1, 0, 2}},
        {"no parts, with a window", sheetOf("A", {}), 0, 5, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pickSheetParts(c.sheet, c.order, {}, c.windowStart), c.expected) << c.name;
}

TEST(FitsHoleBox, uprightOrTurnedWithSpacingOnBothSides)
{
    struct Case {
        double w, h, hw, hh, s;
        bool fits;
    };
    const Case cases[] = {
        {50, 10, 12, 60, 0.5, true},       // turned: 11 >= 10 and 59 >= 50
        {50, 10, 60, 12, 0.5, true},       // upright
        {50, 10, 12, 60, 1.01, false},     // 9.98 < 10
        {10, 5, 11, 6, 0.5, true},         // hw - 2s == w and hh - 2s == h
        {10.0001, 5, 11, 6, 0.5, false},
        {10, 5, 11, 5.9999, 0.5, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fitsHoleBox(c.w, c.h, c.hw, c.hh, c.s), c.fits) << c.w << "x" << c.h << " in " << c.hw << "x" << c.hh;
}

// A 100 × 100 frame at (x, y) with a square window of side `window` in its middle.
Group frame(double x, double y, double window = 60)
{
    const double m = (100 - window) / 2;
    return group(rect(x, y, 100, 100), {rect(x + m, y + m, window, window)});
}

TEST(RankTargetSheets, holesThatFitFirstThenFreeAreaThenPosition)
{
    const Group source = square(0, 0, 30);
    const QList<Sheet> sheets = {
        sheetOf("A", {source, square(100, 0, 20)}),       // 0: the source
        sheetOf("A", {square(0, 0, 200)}),                 // 1: no hole, little free area
        sheetOf("B", {frame(0, 0), frame(200, 0)}),        // 2: other stock
        sheetOf("A", {square(0, 0, 50)}),                  // 3: no hole, more free area
        sheetOf("A", {}),                                  // 4: empty
        sheetOf("A", {square(500, 0, 50)}),                // 5: as 3
        sheetOf("A", {frame(0, 0, 35)}),                   // 6: one hole, 35 wide
        sheetOf("A", {frame(0, 0), frame(200, 0, 42)}),    // 7: two holes, 60 and 42 wide
    };
    // Sheet 7: 2 holes × 2 parts fit; sheet 6: 1 hole × 2 parts (35 - 4 >= 30).
    EXPECT_EQ(rankTargetSheets(sheets, 0, {0, 1}, 2.0, {}), QList<int>({7, 6, 3, 5, 1}));
    // Only the 30 square: sheet 7 has 2 pairs, sheet 6 none at spacing 2.6 (35 - 5.2 < 30).
    EXPECT_EQ(rankTargetSheets(sheets, 0, {0}, 2.6, {}), QList<int>({7, 3, 5, 6, 1}));
    EXPECT_TRUE(rankTargetSheets({sheets[0], sheets[2], sheets[4]}, 0, {0, 1}, 2.0, {}).isEmpty());

    QList<Sheet> many(12, sheetOf("A", {square(0, 0, 50)}));
    many[10] = sheetOf("A", {square(0, 0, 10)});
    EXPECT_EQ(rankTargetSheets(many, 3, {0}, 2.0, {}), QList<int>({10, 0, 1, 2, 4, 5, 6, 7}));
}

TEST(HoleFillSelection, skipsSeatedPartsAndStopsAtTheLimit)
{
    // Position 2 stands in the window of frame 1; frame 0's window would take it too.
    const Sheet sheet = sheetOf("A", {frame(200, 0), frame(0, 0), square(30, 30, 20), square(400, 0, 20),
                                      square(500, 0, 20), square(600, 0, 70)});
    struct Case {
        QList<int> picked;
        int limit;
        QList<int> expected;
    };
    const Case cases[] = {
        {{4}, 1, {4}},
        {{4}, 2, {4, 3}},
        {{4}, 8, {4, 3}},
        {{2, 5}, 8, {3, 4}},
        {{}, 8, {3, 4}},
        {{4}, 0, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pickHoleFillParts(sheet, c.picked, c.limit, 2.0, {}), c.expected) << c.picked.size() << " " << c.limit;
}

TEST(SelectionStops, everyPollGivesAnEmptyList)
{
    QPolygonF fine;
    for (int i = 0; i < 300; ++i)
        fine.append(QPointF(470 + 15 * std::cos(2 * M_PI * i / 300), 50 + 15 * std::sin(2 * M_PI * i / 300)));
    const Sheet source = sheetOf("A", {frame(200, 0), frame(0, 0), square(30, 30, 20), group(fine), square(600, 0, 20)});
    const QList<Sheet> sheets = {source, sheetOf("A", {frame(0, 0)}), sheetOf("A", {square(0, 0, 10)})};
    RefinementStops::expectEveryStopGivesNothing(
        [&](const StopPredicate &stop) { return !pickSheetParts(source, 1, stop, 3).isEmpty(); }, "pickSheetParts");
    RefinementStops::expectEveryStopGivesNothing(
        [&](const StopPredicate &stop) { return !rankTargetSheets(sheets, 0, {2, 3, 4}, 2.0, stop).isEmpty(); },
        "rankTargetSheets");
    RefinementStops::expectEveryStopGivesNothing(
        [&](const StopPredicate &stop) { return !pickHoleFillParts(source, {3}, 2, 2.0, stop).isEmpty(); },
        "hole-fill selection");
}

} // namespace
