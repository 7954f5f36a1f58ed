// Gravity compaction of one sheet: slide lengths, sweep caps, spacing, the broad-phase grid,
// the per-thread cache, groups in holes, and an exact check of the compacted layout.
#include "nestingCompaction.h"

#include "exactGeometry.h"

#include <gtest/gtest.h>

namespace {

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

SheetNestResult sheetOf(double width, double height, const QList<PlacedGroup> &groups)
{
    SheetNestResult sheet;
    sheet.name = QStringLiteral("S");
    sheet.width = width;
    sheet.height = height;
    sheet.groups = groups;
    sheet.placedCopies = int(groups.size());
    return sheet;
}

PlacedGroup part(const QPolygonF &contour, int id, const QList<QPolygonF> &holes = {})
{
    return {contour, holes, QStringLiteral("P%1").arg(id), id};
}

QList<PolygonNesting::PolygonGroup> engineGroups(const SheetNestResult &sheet)
{
    QList<PolygonNesting::PolygonGroup> groups;
    for (const PlacedGroup &g : sheet.groups)
        groups.append({g.contour, g.holes, g.name, {}, g.sourceItemId});
    return groups;
}

} // namespace

// A 10 x 10 square above an anchor square in the bottom-left corner of a 100 x 100 sheet. The
// slide length comes from 5 mm probes and a bisection that stops within 0.2 mm.
TEST(SheetCompaction, slideLengthsFollowProbesAndBisection)
{
    struct Case {
        const char *label;
        double spacing;
        double gap;
        double expectedSlide;
        double startX = -1.0; // -1: half the spacing from the left edge
    };
    const Case cases[] = {
        {"0.2 mm of room is not worth a slide", 0.0, 0.2, 0.0},
        {"0.3 mm is still within the bisection's resolution", 0.0, 0.3, 0.0},
        {"1 mm of room", 0.0, 1.0, 0.937},
        {"spacing 0 slides until touching", 0.0, 50.0, 50.0},
        {"spacing 4 stops at the spacing", 4.0, 20.0, 15.937},
        {"a grown outline past the edge blocks every move", 4.0, 20.0, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        const double edge = c.spacing / 2.0;
        const double startX = c.startX < 0 ? edge : c.startX;
        const double anchorTop = 100 - edge - 10;
        const double startY = anchorTop - c.gap - 10;
        SheetNestResult sheet = sheetOf(100, 100, {part(rect(edge, anchorTop, 10, 10), 0),
                                                   part(rect(startX, startY, 10, 10), 1)});
        compactSheetLayout(sheet, c.spacing);
        EXPECT_EQ(sheet.groups[0].contour, rect(edge, anchorTop, 10, 10)) << c.label;
        EXPECT_NEAR(sheet.groups[1].contour.boundingRect().top() - startY, c.expectedSlide, 1e-9)
            << c.label;
        EXPECT_NEAR(sheet.groups[1].contour.boundingRect().left(), startX, 1e-9) << c.label;
        EXPECT_EQ(sheet.flatPolygons.size(), 2) << c.label;
        EXPECT_TRUE(ExactCheck::layoutProblems(engineGroups(sheet), 100, 100, c.spacing).isEmpty())
            << c.label;
    }
}

// Each slide stops short of 405 mm and at most three sweeps run, so a square with 1990 mm of
// room ends 3 x 404.843 mm further.
TEST(SheetCompaction, slidesAreCappedPerSweep)
{
    SheetNestResult sheet = sheetOf(2000, 2000, {part(rect(0, 0, 10, 10), 0),
                                                 part(rect(1990, 1990, 10, 10), 1)});
    CompactionTrace trace;
    compactSheetLayout(sheet, 0.0, &trace);
    EXPECT_EQ(trace.sweeps, 3);
    EXPECT_NEAR(sheet.groups[0].contour.boundingRect().top(), 1214.529, 1e-9);
    EXPECT_NEAR(sheet.groups[0].contour.boundingRect().left(), 0.0, 1e-12);
    EXPECT_NEAR(sheet.groups[1].contour.boundingRect().left(), 1990 - 1214.529, 1e-9);
    EXPECT_NEAR(sheet.groups[1].contour.boundingRect().top(), 1990.0, 1e-12);
}

// A row of squares 10 mm apart falls to the bottom edge and closes up to the left. The grid
// takes over from 24 groups and must give the same layout as the all-pairs scan.
TEST(SheetCompaction, gridIsUsedFromTwentyFourGroupsWithTheSameResult)
{
    for (const int count : {23, 24, 40}) {
        QList<PlacedGroup> row;
        for (int i = 0; i < count; ++i)
            row.append(part(rect(20.0 * i + 5, 0, 10, 10), i));
        SheetNestResult sheet = sheetOf(20.0 * count + 10, 100, row);
        CompactionTrace trace;
        compactSheetLayout(sheet, 0.0, &trace);
        EXPECT_EQ(trace.gridUsed, count >= 24) << count;
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(sheet.groups[i].contour, rect(10.0 * i, 90, 10, 10)) << count << " #" << i;
        EXPECT_TRUE(ExactCheck::layoutProblems(engineGroups(sheet), sheet.width, 100, 0.0).isEmpty());
    }
}

TEST(SheetCompaction, secondCallIsServedFromTheCacheWithIdenticalPositions)
{
    const SheetNestResult input = sheetOf(300, 200, {part(rect(10, 10, 50, 30), 0),
                                                     part(rect(100, 20, 40, 40), 1),
                                                     part(rect(200, 5, 30, 80), 2)});
    SheetNestResult first = input;
    CompactionTrace trace;
    compactSheetLayout(first, 5.0, &trace);
    EXPECT_FALSE(trace.cacheHit);
    EXPECT_GT(trace.slides, 0);

    SheetNestResult renamed = input;
    for (PlacedGroup &g : renamed.groups) {
        g.name = QStringLiteral("other");
        g.sourceItemId += 100;
    }
    compactSheetLayout(renamed, 5.0, &trace);
    EXPECT_TRUE(trace.cacheHit);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(renamed.groups[i].contour, first.groups[i].contour) << i;
    EXPECT_EQ(renamed.flatPolygons, first.flatPolygons);
    EXPECT_EQ(renamed.flatNames.first(), QStringLiteral("other"));

    SheetNestResult otherSpacing = input;
    compactSheetLayout(otherSpacing, 4.0, &trace);
    EXPECT_FALSE(trace.cacheHit);
}

// Holes are not free space for compaction: a part lying in a frame's hole overlaps the frame's
// filled outline at every step and stays where it is.
TEST(SheetCompaction, groupInAHostsHoleCannotMove)
{
    const QPolygonF inner = rect(140, 60, 20, 20);
    SheetNestResult sheet = sheetOf(300, 300, {part(rect(100, 20, 100, 100), 0, {rect(120, 40, 60, 60)}),
                                               part(inner, 1)});
    compactSheetLayout(sheet, 0.0);
    EXPECT_EQ(sheet.groups[1].contour, inner);
    EXPECT_EQ(sheet.groups[0].contour, rect(100, 20, 100, 100));
    EXPECT_EQ(sheet.groups[0].holes, QList<QPolygonF>{rect(120, 40, 60, 60)});
}

// A mixed sheet with an L-shaped part, a frame holding a part and loose plates, spacing 5:
// after compaction the independent exact check finds every part inside the sheet and every pair
// at least the spacing apart.
TEST(SheetCompaction, compactedLayoutPassesTheExactCheck)
{
    const QPolygonF ell({QPointF(150, 10), QPointF(230, 10), QPointF(230, 30), QPointF(170, 30),
                         QPointF(170, 90), QPointF(150, 90)});
    SheetNestResult sheet = sheetOf(400, 300,
                                    {part(rect(10, 10, 100, 100), 0, {rect(30, 30, 60, 60)}),
                                     part(rect(45, 45, 30, 30), 1), part(ell, 2),
                                     part(rect(250, 20, 60, 40), 3), part(rect(320, 100, 50, 70), 4),
                                     part(rect(190, 50, 30, 30), 5)});
    const SheetNestResult before = sheet;
    ASSERT_TRUE(ExactCheck::layoutProblems(engineGroups(before), 400, 300, 5.0).isEmpty());
    compactSheetLayout(sheet, 5.0);

    EXPECT_EQ(ExactCheck::layoutProblems(engineGroups(sheet), 400, 300, 5.0), QStringList());
    int moved = 0;
    for (int i = 0; i < sheet.groups.size(); ++i) {
        moved += sheet.groups[i].contour != before.groups[i].contour;
        EXPECT_EQ(sheet.groups[i].sourceItemId, before.groups[i].sourceItemId);
    }
    EXPECT_GE(moved, 4);
    EXPECT_EQ(sheet.groups[1].contour, before.groups[1].contour); // held in the frame's hole
}

TEST(SheetCompaction, smallOrEmptySheetsAreLeftUntouched)
{
    struct Case {
        const char *label;
        SheetNestResult sheet;
        bool rebuilt;
    };
    const QList<PlacedGroup> two{part(rect(0, 0, 10, 10), 0), part(rect(50, 50, 10, 10), 1)};
    const Case cases[] = {
        {"one group", sheetOf(100, 100, {part(rect(0, 0, 10, 10), 0)}), false},
        {"zero width", sheetOf(0, 100, two), false},
        {"zero height", sheetOf(100, 0, two), false},
        {"two groups that cannot move", sheetOf(60, 60, {part(rect(0, 50, 10, 10), 0),
                                                         part(rect(10, 50, 10, 10), 1)}),
         true},
    };
    for (Case c : cases) {
        c.sheet.flatNames = {QStringLiteral("stale")};
        const QList<PlacedGroup> groups = c.sheet.groups;
        compactSheetLayout(c.sheet, 0.0);
        EXPECT_EQ(c.sheet.flatNames.size() == 1 && c.sheet.flatNames[0] == "stale", !c.rebuilt)
            << c.label;
        for (int i = 0; i < groups.size(); ++i)
            EXPECT_EQ(c.sheet.groups[i].contour, groups[i].contour) << c.label;
    }
}

TEST(SheetCompaction, emptyContourNeverMovesAndBlocksNothing)
{
    SheetNestResult sheet = sheetOf(100, 100, {part(QPolygonF(), 0), part(rect(0, 0, 10, 10), 1)});
    compactSheetLayout(sheet, 0.0);
    EXPECT_TRUE(sheet.groups[0].contour.isEmpty());
    EXPECT_EQ(sheet.groups[1].contour, rect(0, 90, 10, 10));
}

// The cache keeps the 32 latest answers of the thread, oldest out first; a hit does not make an
// entry younger.
TEST(SheetCompaction, cacheEvictsTheOldestOfThirtyTwoEntries)
{
    const auto sheetNumber = [](int n) {
        return sheetOf(200, 100, {part(rect(10 + n, 10, 10, 10), 0), part(rect(100, 10, 10, 10), 1)});
    };
    const auto hits = [&](int n) {
        SheetNestResult sheet = sheetNumber(n);
        CompactionTrace trace;
        compactSheetLayout(sheet, 1.0, &trace);
        return trace.cacheHit;
    };
    for (int n = 0; n < 32; ++n)
        ASSERT_FALSE(hits(n)) << n;
    EXPECT_TRUE(hits(0));
    EXPECT_FALSE(hits(32)); // evicts sheet 0, the oldest entry despite its recent hit
    EXPECT_TRUE(hits(1));
    EXPECT_FALSE(hits(0));
}
