// The semi-discrete placer end to end: layouts checked by the independent exact test,
// fixed groups and their cached starting raster, progress calls and stopping.
#include "congruence.h"
#include "exactGeometry.h"
#include "polygonNestingSemi.h"
#include "semiShapes.h"

#include <gtest/gtest.h>

#include <thread>

using namespace SemiShapes;

namespace {

struct Progress {
    int done;
    int placed;
    int total;
};

PolygonNesting makeEngine(double w, double h, double spacing)
{
    return PolygonNesting(rect(0, 0, w, h), {}, {}, {}, 30, 60, 0.15, spacing);
}

QList<int> ids(const QList<Group> &groups)
{
    QList<int> out;
    for (const Group &g : groups)
        out.append(g.id);
    return out;
}

} // namespace

TEST(SemiPlacement, tenRectanglesKeepSpacingInsideTheSheet)
{
    QList<Group> parts;
    for (int i = 0; i < 10; ++i)
        parts.append(group(rect(0, 0, 100, 50), i));
    PolygonNesting engine = makeEngine(1000, 500, 4.0);
    const QList<Group> placed = engine.semiDiscretePlacement(parts, identityOrder(parts.size()), nullptr);
    ASSERT_EQ(placed.size(), 10);
    EXPECT_EQ(ExactCheck::layoutProblems(placed, 1000, 500, 4.0), QStringList());
    QList<int> placedIds = ids(placed);
    std::sort(placedIds.begin(), placedIds.end());
    EXPECT_EQ(placedIds, identityOrder(10));
    for (const Group &g : placed)
        EXPECT_NEAR(ExactCheck::netArea(g), 5000.0, 1e-6);
}

TEST(SemiPlacement, mixedPartsKeepSpacingInsideTheSheet)
{
    const QList<Group> parts = mixedParts(60);
    for (double spacing : {2.0, 5.0}) {
        PolygonNesting engine = makeEngine(3000, 1500, spacing);
        const QList<Group> placed = engine.semiDiscretePlacement(parts, identityOrder(parts.size()), nullptr);
        EXPECT_EQ(placed.size(), 60) << spacing;
        EXPECT_EQ(ExactCheck::layoutProblems(placed, 3000, 1500, spacing), QStringList()) << spacing;
        QList<int> placedIds = ids(placed);
        std::sort(placedIds.begin(), placedIds.end());
        EXPECT_EQ(std::unique(placedIds.begin(), placedIds.end()), placedIds.end());
        for (const Group &g : placed)
            EXPECT_EQ(g.holes.size(), parts[g.id].holes.size());
        for (const Group &g : placed)
            EXPECT_EQ(Congruence::mismatch(Congruence::shapeOf(parts[g.id]), Congruence::shapeOf(g)),
                      QString())
                << spacing << " " << g.name.toStdString();
    }
}

TEST(SemiPlacement, cancelBeforeTheCallPlacesNothingAndReportsNothing)
{
    const QList<Group> parts = mixedParts(60);
    PolygonNesting engine = makeEngine(3000, 1500, 3.0);
    int calls = 0;
    engine.progressCallback = [&](int, int, int) { ++calls; };
    std::atomic<bool> stop{true};
    engine.externalCancel = &stop;
    EXPECT_TRUE(engine.semiDiscretePlacement(parts, identityOrder(parts.size()), nullptr).isEmpty());
    EXPECT_EQ(calls, 0);
}

TEST(SemiPlacement, stopDuringTheRunReturnsThePlacementsSoFar)
{
    const QList<Group> parts = mixedParts(40);
    PolygonNesting engine = makeEngine(3000, 1500, 3.0);
    engine.progressCallback = [&](int, int placed, int) {
        if (placed == 5)
            engine.cancelFlag = true;
    };
    const QList<Group> placed = engine.semiDiscretePlacement(parts, identityOrder(parts.size()), nullptr);
    EXPECT_EQ(placed.size(), 5);
    EXPECT_EQ(ExactCheck::layoutProblems(placed, 3000, 1500, 3.0), QStringList());
}

TEST(SemiPlacement, progressReportsOrderPositionsAndSkipsWhatIsNotPlaced)
{
    // Position 1 is out of range, position 2 does not fit on the sheet.
    const QList<Group> parts{group(rect(0, 0, 40, 20), 0), group(rect(0, 0, 400, 400), 1),
                             group(rect(0, 0, 30, 30), 2)};
    PolygonNesting engine = makeEngine(200, 100, 2.0);
    std::vector<Progress> calls;
    engine.progressCallback = [&](int d, int p, int t) { calls.push_back({d, p, t}); };
    const QList<Group> placed = engine.semiDiscretePlacement(parts, {0, 9, 1, 2}, nullptr);
    ASSERT_EQ(placed.size(), 2);
    EXPECT_EQ(placed[0].id, 0);
    EXPECT_EQ(placed[1].id, 2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].done, 0);
    EXPECT_EQ(calls[0].placed, 1);
    EXPECT_EQ(calls[0].total, 4);
    EXPECT_EQ(calls[1].done, 3);
    EXPECT_EQ(calls[1].placed, 2);
}

TEST(SemiPlacement, emptyInputsAndDegenerateSheetsPlaceNothing)
{
    PolygonNesting flat = makeEngine(1000, 0, 2.0);
    EXPECT_TRUE(flat.semiDiscretePlacement(mixedParts(4), identityOrder(4), nullptr).isEmpty());
    PolygonNesting engine = makeEngine(1000, 500, 2.0);
    EXPECT_TRUE(engine.semiDiscretePlacement({}, {0, 1}, nullptr).isEmpty());
    PolygonNesting huge = makeEngine(1.0e8, 500, 2.0);
    EXPECT_TRUE(huge.semiDiscretePlacement(mixedParts(4), identityOrder(4), nullptr).isEmpty());
}

TEST(SemiPlacement, partsStayClearOfFixedGroupsAndTheirHoles)
{
    // A fixed frame with a large window: parts go around the frame and into the window.
    QList<Group> fixed{group(rect(20, 20, 400, 300), 100, {rect(60, 60, 320, 220)})};
    QList<Group> parts;
    for (int i = 0; i < 12; ++i)
        parts.append(group(rect(0, 0, 90, 60), i));
    PolygonNesting engine = makeEngine(600, 400, 4.0);
    const QList<Group> placed = engine.semiDiscretePlacement(parts, identityOrder(parts.size()), &fixed);
    EXPECT_EQ(placed.size(), 12);
    EXPECT_EQ(ExactCheck::layoutProblems(placed + fixed, 600, 400, 4.0), QStringList());
    const bool inWindow = std::any_of(placed.begin(), placed.end(), [](const Group &g) {
        return QRectF(60, 60, 320, 220).contains(g.contour.boundingRect());
    });
    EXPECT_TRUE(inWindow);
}

TEST(SemiPlacement, fixedGroupsLeaveTheSpansOfTheirOwnSheetAndSpacing)
{
    // The same outlines set on sheets at other places and with other spacings, one after the
    // other: each raster holds exactly the spans of the groups where they stand there, however
    // often the outlines were cut into columns before.
    const QList<Group> fixed{group(circle(300, 200, 90), 100),
                             group(rect(40, 30, 120, 80), 101, {rect(70, 50, 40, 30)})};
    struct Case {
        QRectF box;
        double spacing;
    } const cases[] = {{{0, 0, 600, 400}, 0.0}, {{0, 0, 600, 400}, 4.0}, {{10, 5, 600, 400}, 4.0},
                       {{0, 0, 600, 400}, 4.0}, {{0, 0, 600, 400}, 0.0}};
    for (const Case &c : cases) {
        PolygonNesting engine = makeEngine(600, 400, c.spacing);
        const NestRaster::RasterGeometry geometry = NestRaster::rasterGeometryFor(c.box, 2.0, c.spacing);
        const QList<int> order;
        const QList<Group> none;
        NestRaster::SemiPlacementRun run(engine, none, order, geometry);
        run.buildStartingRaster(fixed);
        NestRaster::ColumnSpans expected(size_t(geometry.columnCount));
        for (const Group &g : fixed) {
            const NestRaster::Footprint f = NestRaster::rasterFootprint(geometry, g);
            ASSERT_TRUE(f.nonEmpty);
            for (size_t k = 0; k < f.columns.size(); ++k) {
                for (const NestRaster::Span &s : f.columns[k])
                    NestRaster::insertSpanSorted(expected[size_t(f.firstColumn) + k], s);
            }
        }
        ASSERT_EQ(run.raster.columns.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            ASSERT_EQ(run.raster.columns[k].size(), expected[k].size()) << "column " << k;
            for (size_t i = 0; i < expected[k].size(); ++i) {
                EXPECT_NEAR(run.raster.columns[k][i].lo, expected[k][i].lo, 1e-9) << "column " << k;
                EXPECT_NEAR(run.raster.columns[k][i].hi, expected[k][i].hi, 1e-9) << "column " << k;
            }
        }
    }
}

namespace {

// The starting raster of fixed groups, built on a thread of its own so that the thread's cache
// of whole starting rasters is empty and only the process's cache of group spans can answer.
NestRaster::ColumnSpans startingRasterOnANewThread(double spacing, const NestRaster::RasterGeometry &geometry,
                                                   const QList<Group> &fixed)
{
    NestRaster::ColumnSpans columns;
    std::thread worker([&] {
        PolygonNesting engine = makeEngine(600, 400, spacing);
        const QList<int> order;
        const QList<Group> none;
        NestRaster::SemiPlacementRun run(engine, none, order, geometry);
        run.buildStartingRaster(fixed);
        columns = run.raster.columns;
    });
    worker.join();
    return columns;
}

bool sameColumns(const NestRaster::ColumnSpans &a, const NestRaster::ColumnSpans &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k].size() != b[k].size())
            return false;
        for (size_t i = 0; i < a[k].size(); ++i) {
            if (a[k][i].lo != b[k][i].lo || a[k][i].hi != b[k][i].hi)
                return false;
        }
    }
    return true;
}

} // namespace

// Engine calls of different jobs share the spans of the groups they set on the sheet. Each case
// sets the same groups twice, the second time with one input of their spans changed; the second
// raster must be what a build with nothing cached gives. The sheet's width and height do not
// enter a group's spans (they are not clipped to the sheet; the column count is its own input).
TEST(SemiPlacement, groupSpanCacheKeepsRequestsThatDifferInOneInputApart)
{
    struct Request {
        double spacing;
        NestRaster::RasterGeometry geometry;
        QList<Group> fixed;
    };
    const Request base{4.0, NestRaster::rasterGeometryFor(QRectF(0, 0, 600, 400), 2.0, 4.0),
                       {group(circle(300, 200, 90), 100),
                        group(rect(40, 30, 120, 80), 101, {rect(70, 50, 40, 30)})}};
    const auto changed = [&base](auto change) {
        Request r = base;
        change(r);
        return r;
    };
    struct Case {
        const char *input;
        Request request;
    } const cases[] = {
        {"sheet left", changed([](Request &r) { r.geometry.box.moveLeft(10); })},
        {"sheet top", changed([](Request &r) { r.geometry.box.moveTop(5); })},
        {"cell", changed([](Request &r) { r.geometry.cell = 3.0; })},
        {"column count", changed([](Request &r) { r.geometry.columnCount = 180; })},
        {"spacing", changed([](Request &r) {
             r.spacing = 6.0;
             r.geometry.halfSpacing = 3.0;
         })},
        {"contour", changed([](Request &r) { r.fixed[0].contour = circle(300, 200, 80); })},
        {"hole", changed([](Request &r) { r.fixed[1].holes[0].translate(20, 0); })},
        {"no hole", changed([](Request &r) { r.fixed[1].holes.clear(); })},
        {"second hole", changed([](Request &r) { r.fixed[1].holes.append(rect(120, 40, 20, 50)); })},
    };
    const auto spans = [](const Request &r) {
        return startingRasterOnANewThread(r.spacing, r.geometry, r.fixed);
    };
    NestRaster::clearFixedSpanCache();
    const NestRaster::ColumnSpans baseSpans = spans(base);
    for (const Case &c : cases) {
        NestRaster::clearFixedSpanCache();
        const NestRaster::ColumnSpans own = spans(c.request);
        ASSERT_FALSE(sameColumns(own, baseSpans)) << c.input << ": the case cannot tell";
        NestRaster::clearFixedSpanCache();
        EXPECT_TRUE(sameColumns(spans(base), baseSpans)) << c.input;
        EXPECT_TRUE(sameColumns(spans(c.request), own)) << c.input;
    }
    NestRaster::clearFixedSpanCache();
}

TEST(SemiPlacement, cachedStartingRasterPlacesAsAFreshOne)
{
    std::thread worker([] {
        QList<Group> fixed{group(circle(550, 250, 120), 100), group(lShape(200, 150).translated(20, 20), 101)};
        const QList<Group> parts = mixedParts(12);
        PolygonNesting engine = makeEngine(800, 500, 3.0);
        const QList<Group> first = engine.semiDiscretePlacement(parts, identityOrder(parts.size()), &fixed);
        EXPECT_EQ(NestRaster::startingRasterCacheUsage().entries, 1u);
        const QList<Group> second = engine.semiDiscretePlacement(parts, identityOrder(parts.size()), &fixed);
        EXPECT_EQ(NestRaster::startingRasterCacheUsage().entries, 1u);
        ASSERT_EQ(second.size(), first.size());
        for (qsizetype i = 0; i < first.size(); ++i)
            EXPECT_EQ(second[i].contour, first[i].contour) << i;
        EXPECT_EQ(ExactCheck::layoutProblems(first + fixed, 800, 500, 3.0), QStringList());

        fixed[0].contour[0].rx() += 1e-9;
        engine.semiDiscretePlacement(parts, identityOrder(parts.size()), &fixed);
        EXPECT_EQ(NestRaster::startingRasterCacheUsage().entries, 2u);

        // An empty fixed list builds no key.
        QList<Group> none;
        engine.semiDiscretePlacement(parts, identityOrder(parts.size()), &none);
        EXPECT_EQ(NestRaster::startingRasterCacheUsage().entries, 2u);
    });
    worker.join();
}

TEST(SemiPlacement, startingRasterCacheHoldsAtMost64Rasters)
{
    std::thread worker([] {
        const QList<Group> parts{group(rect(0, 0, 10, 10), 0)};
        PolygonNesting engine = makeEngine(300, 100, 2.0);
        for (int i = 0; i < 66; ++i) {
            QList<Group> fixed{group(rect(i, 0, 20, 20), 100)};
            engine.semiDiscretePlacement(parts, {0}, &fixed);
        }
        EXPECT_EQ(NestRaster::startingRasterCacheUsage().entries, 64u);
    });
    worker.join();
}

// The raster's last column reaches past the right edge when the sheet width is no multiple of
// the cell (100 mm in cells of 3 mm: 34 columns, 102 mm). A part filling that column would
// stand up to 0.5 mm outside the sheet; it must be turned away instead.
TEST(SemiPlacement, keepsPartsInsideTheRightEdge)
{
    // A fixed block over x 0..67.5 leaves room from x 69 (grown edges) to 100; the sheet is too
    // low for the parts standing up.
    QList<Group> fixed{group(rect(0, 0, 67.5, 25), 100)};
    struct Case {
        double width;
        bool placed;
    } const cases[] = {{28.0, true}, {30.0, false}};
    for (const Case &c : cases) {
        PolygonNesting engine = makeEngine(100, 25, 3.0);
        const QList<Group> placed = engine.semiDiscretePlacement({group(rect(0, 0, c.width, 10), 0)}, {0}, &fixed);
        EXPECT_EQ(placed.size(), c.placed ? 1 : 0) << c.width;
        EXPECT_EQ(ExactCheck::layoutProblems(placed + fixed, 100, 25, 3.0), QStringList()) << c.width;
    }
}
