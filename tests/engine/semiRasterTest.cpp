// Raster records of the semi-discrete placer: cell rules, column coverage, discs, stacking
// penalties, footprints, shape keys and the shared disc cache.
#include "polygonNestingRaster.h"
#include "semiShapes.h"

#include <gtest/gtest.h>

#include <thread>

using namespace NestRaster;
using namespace SemiShapes;

TEST(SemiRaster, cellAndColumnRules)
{
    struct Case {
        double resolution;
        double spacing;
        double cell;
    } const cells[] = {{0.3, 0.0, 0.5}, {0.0, 1.5, 2.0}, {0.0, 3.0, 3.0}, {1.25, 8.0, 1.25}, {-1.0, 2.0, 2.0}};
    for (const Case &c : cells)
        EXPECT_DOUBLE_EQ(cellWidthFor(c.resolution, c.spacing), c.cell) << c.resolution << " " << c.spacing;

    struct Columns {
        double width;
        double cell;
        int count;
    } const columns[] = {{100, 3, 34}, {1, 2, 1}, {99, 3, 33}, {0, 2, 1}};
    for (const Columns &c : columns)
        EXPECT_EQ(columnCountFor(c.width, c.cell), c.count) << c.width << " / " << c.cell;
}

TEST(SemiRaster, squareDiscHasOneFullSpanPerColumnAndTwoOrientations)
{
    const DiscArray discs = buildDiscs(group(rect(0, 0, 10, 10), 1), false, 1.0, 100.0, 0.0);
    ASSERT_TRUE(discs[0].valid);
    EXPECT_EQ(discs[0].columnCount, 10);
    for (const SpanList &column : discs[0].columns) {
        ASSERT_EQ(column.size(), 1u);
        EXPECT_NEAR(column[0].lo, 0.0, 1e-9);
        EXPECT_NEAR(column[0].hi, 10.0, 1e-9);
    }
    EXPECT_TRUE(discs[1].valid);
    EXPECT_FALSE(discs[2].valid);
    EXPECT_FALSE(discs[3].valid);
    EXPECT_DOUBLE_EQ(discs[1].angle, 90.0);
}

TEST(SemiRaster, stackingPenaltyFavoursTheOrientationThatStacks)
{
    struct Case {
        double w;
        double h;
        double penalty0;
        double penalty1;
    } const cases[] = {{600, 300, 0.0, 100000.0}, {100, 30, 0.0, 0.0}};
    for (const Case &c : cases) {
        const DiscArray discs = buildDiscs(group(rect(0, 0, c.w, c.h), 1), false, 1.0, 1000.0, 0.0);
        EXPECT_NEAR(discs[0].orientationPenalty, c.penalty0, 1e-6) << c.w << "x" << c.h;
        EXPECT_NEAR(discs[1].orientationPenalty, c.penalty1, 1e-6) << c.w << "x" << c.h;
        EXPECT_FALSE(discs[2].valid);
        EXPECT_FALSE(discs[3].valid);
    }
    // Taller than the sheet: left out of the comparison, so no penalty at all.
    const DiscArray tall = buildDiscs(group(rect(0, 0, 50, 1200), 1), false, 1.0, 1000.0, 0.0);
    EXPECT_DOUBLE_EQ(tall[0].orientationPenalty, 0.0);
    EXPECT_DOUBLE_EQ(tall[1].orientationPenalty, 0.0);
}

TEST(SemiRaster, ringColumnsSplitAtTheHoleUnlessRectangleLike)
{
    // 30 × 30 plate with a 10 × 10 hole at x 10..20: cell 5, spacing 0.
    const Group ring = group(rect(0, 0, 30, 30), 1, {rect(10, 10, 10, 10)});
    const DiscArray discs = buildDiscs(ring, false, 5.0, 100.0, 0.0);
    ASSERT_EQ(discs[0].columnCount, 6);
    EXPECT_EQ(discs[0].columns[0].size(), 1u); // beside the hole
    ASSERT_EQ(discs[0].columns[2].size(), 2u); // through the hole
    EXPECT_NEAR(discs[0].columns[2][0].hi, 10.0, 1e-6);
    EXPECT_NEAR(discs[0].columns[2][1].lo, 20.0, 1e-6);

    const DiscArray boxed = buildDiscs(ring, true, 5.0, 100.0, 0.0);
    for (const SpanList &column : boxed[0].columns) {
        ASSERT_EQ(column.size(), 1u);
        EXPECT_NEAR(column[0].hi - column[0].lo, 30.0, 1e-9);
    }
}

// A single sample line per column would record a circle's chord at the column's middle and
// let a neighbour overlap it near the column's edges; the column must cover the whole strip.
TEST(SemiRaster, columnSpansCoverTheWholeColumnWidth)
{
    const double r = 50.0;
    const DiscArray discs = buildDiscs(group(circle(0, 0, r, 360), 1), false, 4.0, 1000.0, 0.0);
    ASSERT_TRUE(discs[0].valid);
    const Disc &d = discs[0];
    const int middle = d.columnCount / 2;
    const double middleExtent = d.columns[middle][0].hi - d.columns[middle][0].lo;
    EXPECT_GT(middleExtent, 2 * r - 0.05);
    // Column 0 covers x from -r to -r + 4: its extent is the chord at x = -r + 4.
    const double chord = 2.0 * std::sqrt(r * r - (r - 4.0) * (r - 4.0));
    const double firstExtent = d.columns[0][0].hi - d.columns[0][0].lo;
    EXPECT_GE(firstExtent, chord - 0.05);
}

TEST(SemiRaster, spanInsertionKeepsOrderAndTinySpansLeaveUsedColumns)
{
    ObstacleRaster raster;
    raster.columns.assign(5, SpanList());
    FitMemo memo;
    DiscArray dummy;
    memo[&dummy] = DiscFit{};
    Footprint tiny;
    tiny.firstColumn = 3;
    tiny.columns = {{{5.0, 5.0000005}}};
    tiny.nonEmpty = true;
    addFootprint(raster, memo, tiny);
    EXPECT_TRUE(memo.empty());
    EXPECT_EQ(raster.columns[3].size(), 1u);
    EXPECT_EQ(raster.usedColumns, 0);

    SpanList column;
    for (const Span &s : {Span{4, 5}, Span{1, 2}, Span{4, 9}, Span{3, 3}})
        insertSpanSorted(column, s);
    ASSERT_EQ(column.size(), 4u);
    EXPECT_DOUBLE_EQ(column[0].lo, 1);
    EXPECT_DOUBLE_EQ(column[1].lo, 3);
    EXPECT_DOUBLE_EQ(column[2].hi, 5); // equal keys keep their insertion order
    EXPECT_DOUBLE_EQ(column[3].hi, 9);
}

TEST(SemiRaster, footprintsOfGroupsOnTheSheet)
{
    const RasterGeometry geometry = rasterGeometryFor(QRectF(0, 0, 100, 50), 0.0, 2.0);
    const Footprint inside = rasterFootprint(geometry, group(rect(10, 10, 20, 10), 1));
    ASSERT_TRUE(inside.nonEmpty);
    // Grown by 1: x 9..31 covers columns 4..15 of width 2.
    EXPECT_EQ(inside.firstColumn, 4);
    EXPECT_EQ(inside.columns.size(), 12u);
    EXPECT_NEAR(inside.columns[1][0].lo, 9.0, 1e-6);
    EXPECT_NEAR(inside.columns[1][0].hi, 21.0, 1e-6);

    // 0.5 mm outside the sheet once grown.
    EXPECT_FALSE(rasterFootprint(geometry, group(rect(0.5, 10, 20, 10), 2)).nonEmpty);

    ObstacleRaster raster;
    raster.columns.assign(static_cast<size_t>(geometry.columnCount), SpanList());
    FitMemo memo;
    EXPECT_TRUE(footprintFits(raster, inside));
    addFootprint(raster, memo, inside);
    EXPECT_EQ(raster.usedColumns, 16);
    EXPECT_FALSE(footprintFits(raster, inside));

    struct Case {
        double y;
        bool fits;
    } const below[] = {{22.0, true}, {21.999, false}};
    for (const Case &c : below) {
        // Grown top edge at y - 1 against the placed grown bottom at 21.
        const Footprint f = rasterFootprint(geometry, group(rect(10, c.y, 20, 10), 3));
        EXPECT_EQ(footprintFits(raster, f), c.fits) << c.y;
        EXPECT_EQ(footprintsOverlap(inside, f), !c.fits) << c.y;
    }
    EXPECT_TRUE(footprintsOverlap(inside, Footprint{}));
}

TEST(SemiRaster, shapeKeysMatchSameOutlinesWhereverTheyStand)
{
    const QList<QPolygonF> holes{rect(2, 2, 3, 3), rect(6, 2, 2, 2)};
    const QString a = shapeSignature(group(rect(0, 0, 10, 10), 1, holes));
    QList<QPolygonF> movedHoles{rect(102, 52, 3, 3), rect(106, 52, 2, 2)};
    const QString moved = shapeSignature(group(rect(100, 50, 10, 10), 2, movedHoles));
    EXPECT_EQ(a, moved);
    std::reverse(movedHoles.begin(), movedHoles.end());
    EXPECT_EQ(a, shapeSignature(group(rect(100, 50, 10, 10), 2, movedHoles)));

    QPolygonF otherStart = rect(0, 0, 10, 10);
    std::rotate(otherStart.begin(), otherStart.begin() + 1, otherStart.end());
    EXPECT_NE(a, shapeSignature(group(otherStart, 3, holes)));

    const QString plain = shapeSignature(group(rect(0, 0, 10, 5), 4));
    EXPECT_EQ(plain, QStringLiteral("4:5000:0,0;1000,0;1000,500;0,500|"));
    EXPECT_EQ(loopSignature(QPolygonF({QPointF(0.005, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0.005, 0)}),
                            QPointF(0, 0)),
              QStringLiteral("3:50:1,0;100,0;100,100"));
}

namespace {

// Field by field, nothing within a tolerance: a cached array must be the one a build gives.
void expectSameDiscs(const DiscArray &got, const DiscArray &want, const char *what)
{
    for (size_t j = 0; j < 4; ++j) {
        const Disc &a = got[j];
        const Disc &b = want[j];
        EXPECT_EQ(a.valid, b.valid) << what << ", disc " << j;
        EXPECT_EQ(a.angle, b.angle) << what << ", disc " << j;
        EXPECT_EQ(a.minX, b.minX) << what << ", disc " << j;
        EXPECT_EQ(a.minY, b.minY) << what << ", disc " << j;
        EXPECT_EQ(a.width, b.width) << what << ", disc " << j;
        EXPECT_EQ(a.height, b.height) << what << ", disc " << j;
        EXPECT_EQ(a.orientationPenalty, b.orientationPenalty) << what << ", disc " << j;
        ASSERT_EQ(a.columnCount, b.columnCount) << what << ", disc " << j;
        ASSERT_EQ(a.columns.size(), b.columns.size()) << what << ", disc " << j;
        for (size_t k = 0; k < a.columns.size(); ++k) {
            ASSERT_EQ(a.columns[k].size(), b.columns[k].size()) << what << ", disc " << j << " column " << k;
            for (size_t i = 0; i < a.columns[k].size(); ++i) {
                EXPECT_EQ(a.columns[k][i].lo, b.columns[k][i].lo) << what << ", disc " << j << " column " << k;
                EXPECT_EQ(a.columns[k][i].hi, b.columns[k][i].hi) << what << ", disc " << j << " column " << k;
            }
        }
    }
}

bool discsDiffer(const DiscArray &a, const DiscArray &b)
{
    for (size_t j = 0; j < 4; ++j) {
        if (a[j].valid != b[j].valid || a[j].minX != b[j].minX || a[j].minY != b[j].minY
            || a[j].height != b[j].height || a[j].orientationPenalty != b[j].orientationPenalty
            || a[j].columnCount != b[j].columnCount)
            return true;
        for (size_t k = 0; k < a[j].columns.size(); ++k) {
            if (a[j].columns[k].size() != b[j].columns[k].size())
                return true;
            for (size_t i = 0; i < a[j].columns[k].size(); ++i) {
                if (a[j].columns[k][i].lo != b[j].columns[k][i].lo || a[j].columns[k][i].hi != b[j].columns[k][i].hi)
                    return true;
            }
        }
    }
    return false;
}

struct DiscRequest {
    Group group;
    bool rectangleLike;
    double cell;
    double sheetHeight;
    double spacing;
};

} // namespace

// Runs of different jobs share the disc cache, so a request must never be answered with the
// discs of another that differs from it in one thing only. Each case asks for a plate first and
// then for the plate changed in one input of its discs; the second answer must be what a build
// of that request gives.
TEST(SemiRaster, discCacheKeepsRequestsThatDifferInOneInputApart)
{
    // 60 × 30 with a 10 × 10 hole; grown by 1 it stacks three high on a 100 mm sheet lying and
    // once standing, so the standing orientations carry a penalty there but not on a 64 mm one.
    const DiscRequest plate{group(rect(0, 0, 60, 30), 1, {rect(20, 10, 10, 10)}), false, 2.0, 100.0, 2.0};
    const auto changed = [&plate](auto change) {
        DiscRequest r = plate;
        change(r);
        return r;
    };
    struct Case {
        const char *input;
        DiscRequest request;
    } const cases[] = {
        {"rectangle flag", changed([](DiscRequest &r) { r.rectangleLike = true; })},
        {"cell", changed([](DiscRequest &r) { r.cell = 3.0; })},
        {"sheet height", changed([](DiscRequest &r) { r.sheetHeight = 64.0; })},
        {"spacing", changed([](DiscRequest &r) { r.spacing = 4.0; })},
        {"contour", changed([](DiscRequest &r) { r.group.contour = rect(0, 0, 70, 30); })},
        {"contour position", changed([](DiscRequest &r) { r.group.contour.translate(0.5, 0); })},
        {"hole", changed([](DiscRequest &r) { r.group.holes[0] = rect(35, 10, 10, 10); })},
        {"no hole", changed([](DiscRequest &r) { r.group.holes.clear(); })},
        {"second hole", changed([](DiscRequest &r) { r.group.holes.append(rect(40, 8, 8, 14)); })},
    };
    const auto build = [](const DiscRequest &r) {
        return buildDiscs(r.group, r.rectangleLike, r.cell, r.sheetHeight, r.spacing * 0.5);
    };
    const auto cached = [](const DiscRequest &r) {
        return cachedDiscs(r.group, r.rectangleLike, r.cell, r.sheetHeight, r.spacing);
    };
    const DiscArray plateDiscs = build(plate);
    for (const Case &c : cases) {
        const DiscArray own = build(c.request);
        ASSERT_TRUE(discsDiffer(own, plateDiscs)) << c.input << ": the case cannot tell";
        expectSameDiscs(*cached(plate), plateDiscs, c.input);
        expectSameDiscs(*cached(c.request), own, c.input);
    }
}

// A stop during a build leaves every disc invalid (the shape then fits nowhere in the stopped
// call); the next request, unstopped, must build the shape whole rather than find that.
TEST(SemiRaster, discBuildCutShortByStopIsNotKept)
{
    // Each case lets the stop test answer false this many times first: at once, in the middle
    // of the first orientation's columns, in a later orientation.
    for (const int allowed : {0, 5, 70}) {
        const Group plate = group(rect(0, 0, 80 + allowed * 0.001, 40), 1, {circle(40, 20, 10, 24)});
        int asked = 0;
        const NestGeometry::StopTest stop = [&asked, allowed] { return ++asked > allowed; };
        const DiscArrayPtr stopped = cachedDiscs(plate, false, 2.0, 500.0, 2.0, stop);
        EXPECT_GT(asked, allowed) << allowed;
        for (const Disc &d : *stopped)
            EXPECT_FALSE(d.valid) << allowed;
        const DiscArrayPtr next = cachedDiscs(plate, false, 2.0, 500.0, 2.0);
        ASSERT_TRUE((*next)[0].valid) << allowed;
        expectSameDiscs(*next, buildDiscs(plate, false, 2.0, 500.0, 1.0), "after a stop");
        EXPECT_EQ(cachedDiscs(plate, false, 2.0, 500.0, 2.0), next) << allowed;
    }
}

TEST(SemiRaster, discCacheKeysOnAbsoluteCoordinatesIsSharedAndStartsAgainWhenFull)
{
    clearDiscCache();
    DiscArrayPtr first;
    std::thread worker([&] {
        first = cachedDiscs(group(rect(0, 0, 10, 10), 1), false, 2.0, 100.0, 2.0);
        EXPECT_EQ(cachedDiscs(group(rect(0, 0, 10, 10), 9), false, 2.0, 100.0, 2.0), first);
        EXPECT_NE(cachedDiscs(group(rect(5, 0, 10, 10), 1), false, 2.0, 100.0, 2.0), first);
    });
    worker.join();
    // Another thread finds what the first one built.
    EXPECT_EQ(cachedDiscs(group(rect(0, 0, 10, 10), 1), false, 2.0, 100.0, 2.0), first);
    EXPECT_EQ(discCacheUsage().entries, 2u);
    for (int i = 0; i < 510; ++i)
        cachedDiscs(group(rect(0, 0, 4 + i * 0.01, 4), 1), true, 2.0, 100.0, 2.0);
    EXPECT_EQ(discCacheUsage().entries, 512u);
    // A full cache is emptied and the new shape kept.
    const DiscArrayPtr late = cachedDiscs(group(rect(0, 0, 30, 4), 1), true, 2.0, 100.0, 2.0);
    EXPECT_TRUE((*late)[0].valid);
    EXPECT_EQ(discCacheUsage().entries, 1u);
    EXPECT_EQ(cachedDiscs(group(rect(0, 0, 30, 4), 1), true, 2.0, 100.0, 2.0), late);
    EXPECT_NE(cachedDiscs(group(rect(0, 0, 10, 10), 1), false, 2.0, 100.0, 2.0), first);
    clearDiscCache();
}
