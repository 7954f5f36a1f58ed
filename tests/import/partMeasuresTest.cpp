// Grouping loops into parts with holes, the part measures and the skipped-outline counts.
#include "partMeasures.h"
#include "loopSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace {

QPolygonF square(double x, double y, double size)
{
    return QPolygonF{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
}

TEST(PartMeasures, noLoopsGiveNoPartsAndEmptyBounds)
{
    QList<QRectF> bounds{QRectF(1, 1, 1, 1)};
    EXPECT_TRUE(loopsToParts({}, &bounds).isEmpty());
    EXPECT_TRUE(bounds.isEmpty());
}

TEST(PartMeasures, disjointLoopsBecomePartsLargestFirstAtOrigin)
{
    QList<QRectF> bounds;
    const QList<ImportedPart> parts = loopsToParts({square(200, 10, 30), square(5, 7, 50)}, &bounds);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].bounds, QRectF(0, 0, 50, 50));
    EXPECT_EQ(parts[1].bounds, QRectF(0, 0, 30, 30));
    EXPECT_EQ(parts[0].loops[0].boundingRect(), QRectF(0, 0, 50, 50));
    EXPECT_EQ(bounds, (QList<QRectF>{QRectF(5, 7, 50, 50), QRectF(200, 10, 30, 30)}));
    for (const ImportedPart &part : parts) {
        EXPECT_EQ(part.status, PartLoaded);
        EXPECT_EQ(part.qty, 1);
        EXPECT_EQ(part.holeCount, 0);
        EXPECT_EQ(part.holeCut, 0.0);
        EXPECT_EQ(part.netArea, part.contourArea);
    }
}

TEST(PartMeasures, squareWithSquareHole)
{
    const QList<ImportedPart> parts = loopsToParts({square(40, 40, 20), square(0, 0, 100)});
    ASSERT_EQ(parts.size(), 1);
    const ImportedPart &p = parts[0];
    ASSERT_EQ(p.loops.size(), 2);
    EXPECT_EQ(p.loops[0].boundingRect(), QRectF(0, 0, 100, 100)) << "outer loop first";
    EXPECT_DOUBLE_EQ(p.contourArea, 10000);
    EXPECT_DOUBLE_EQ(p.holeArea, 400);
    EXPECT_DOUBLE_EQ(p.netArea, 9600);
    EXPECT_DOUBLE_EQ(p.contourCut, 400);
    EXPECT_DOUBLE_EQ(p.holeCut, 80);
    EXPECT_EQ(p.holeCount, 1);
}

TEST(PartMeasures, holesAndCopiesBelongToTheLoopAroundThem)
{
    struct Case {
        const char *name;
        QList<QPolygonF> loops;
        int loopCount;
        int holeCount;
        double holeArea;
        double holeCut;
        double netArea;
        QList<int> repairs;
    };
    const QPolygonF outer = square(0, 0, 100);
    // The copy of the outer contour is 0.5 % smaller in area.
    const double copySide = 100 * std::sqrt(0.995);
    const auto disc = [](QPointF c, double r) {
        QPolygonF loop;
        for (int k = 0; k <= 120; ++k)
            loop.append(c + r * QPointF(std::cos(2 * M_PI * (k % 120) / 120), std::sin(2 * M_PI * (k % 120) / 120)));
        return loop;
    };
    const Case cases[] = {
        {"contour drawn twice with two holes: the copy is left out, cut once",
         {outer, square(0.1, 0.1, copySide), square(10, 10, 10), square(60, 60, 20)}, 3, 2, 500, 40 + 80, 9500,
         {OutlineRepair::CopyLeftOut}},
        // The layout check takes no hole that touches its contour.
        {"hole along the outer edge is cut as a notch of it",
         {outer, QPolygonF{{0, 30}, {20, 30}, {20, 50}, {0, 50}, {0, 30}}}, 1, 0, 0, 0, 9600, {OutlineRepair::Notch}},
        // Four fifths of the disc lie on the plate: cut out of it as a notch, and the disc's own
        // hole, in what is now cut away, goes with it and says so (shapely: 252.645 mm² of the
        // 120-gon lie on the plate).
        {"a disc cut out of the plate takes its hole along",
         {outer, disc({5, 50}, 10), disc({5, 50}, 3)}, 1, 0, 0, 0, 10000 - 252.645,
         {OutlineRepair::Notch, OutlineRepair::Enclosed}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ImportedPart> parts = loopsToParts(c.loops);
        ASSERT_EQ(parts.size(), 1);
        EXPECT_EQ(parts[0].loops.size(), c.loopCount);
        EXPECT_EQ(parts[0].holeCount, c.holeCount);
        EXPECT_NEAR(parts[0].holeArea, c.holeArea, 1e-6);
        EXPECT_NEAR(parts[0].holeCut, c.holeCut, 1e-6);
        EXPECT_NEAR(parts[0].netArea, c.netArea, 0.01);
        QList<int> kinds;
        for (const OutlineRepair &repair : parts[0].repairs)
            kinds.append(repair.kind);
        EXPECT_EQ(kinds, c.repairs);
    }
}

// Material alternates with depth: an island in a hole is a part of its own with its own hole.
TEST(PartMeasures, islandInAHoleIsAPartOfItsOwn)
{
    QList<QRectF> bounds;
    const QList<ImportedPart> parts =
        loopsToParts({square(40, 40, 20), square(0, 0, 100), square(45, 45, 10), square(20, 20, 60)}, &bounds);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].loops.size(), 2);
    EXPECT_EQ(parts[0].holeCount, 1);
    EXPECT_DOUBLE_EQ(parts[0].netArea, 10000 - 3600);
    EXPECT_DOUBLE_EQ(parts[0].holeCut, 240);
    EXPECT_EQ(parts[1].loops.size(), 2);
    EXPECT_EQ(parts[1].holeCount, 1);
    EXPECT_DOUBLE_EQ(parts[1].netArea, 400 - 100);
    EXPECT_DOUBLE_EQ(parts[1].holeCut, 40);
    EXPECT_EQ(bounds, (QList<QRectF>{QRectF(0, 0, 100, 100), QRectF(40, 40, 20, 20)}));
}

// A stored part that still holds its island counts the island's material and every hole.
TEST(PartMeasures, measuresOfAPartHoldingAnIslandCountEveryHole)
{
    ImportedPart part;
    part.loops = {square(0, 0, 100), square(20, 20, 60), square(40, 40, 20), square(45, 45, 10)};
    computePartMeasures(part);
    EXPECT_EQ(part.holeCount, 2);
    EXPECT_DOUBLE_EQ(part.holeArea, 3600 + 100);
    EXPECT_DOUBLE_EQ(part.netArea, 10000 - 3600 + 400 - 100);
    EXPECT_DOUBLE_EQ(part.holeCut, 240 + 80 + 40);
}

// A stored part may still hold loops traced again a hair inside another, as rings drawn 0.1 mm
// apart are: the cut length counts the loops the areas and the hole count count, each once.
TEST(PartMeasures, measuresOfAPartHoldingCopiesCountEachLoopOnce)
{
    const double copySide = 100 * std::sqrt(0.995);
    struct Case {
        const char *name;
        QList<QPolygonF> loops;
        int holeCount;
        double holeArea;
        double holeCut;
    } cases[] = {
        {"the contour traced again", {square(0, 0, 100), square(0.1, 0.1, copySide), square(40, 40, 20)}, 1, 400, 80},
        {"a hole traced again", {square(0, 0, 100), square(40, 40, 20), square(40.02, 40.02, 19.96)}, 1, 400, 80},
        {"the contour traced three times",
         {square(0, 0, 100), square(0.1, 0.1, copySide), square(0.2, 0.2, copySide - 0.2)},
         0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImportedPart part;
        part.loops = c.loops;
        computePartMeasures(part);
        EXPECT_EQ(part.holeCount, c.holeCount);
        EXPECT_NEAR(part.holeArea, c.holeArea, 1e-6);
        EXPECT_NEAR(part.holeCut, c.holeCut, 1e-6);
        EXPECT_NEAR(part.contourCut, 400, 1e-6);
    }
}

TEST(PartMeasures, loopsThatDoNotHoldEachOtherStaySeparateParts)
{
    const QPolygonF lShape{{0, 0}, {100, 0}, {100, 20}, {20, 20}, {20, 100}, {0, 100}, {0, 0}};
    struct Case {
        const char *name;
        QList<QPolygonF> loops;
        CrossingLoops crossing;
    };
    const Case cases[] = {
        {"square in the notch of an L", {lShape, square(50, 50, 20)}, CrossingLoops::Join},
        // Kept as they are (a stored part rebuilt), coincident copies are not stacked into one.
        {"two coincident squares: equal areas never hold each other", {square(0, 0, 30), square(0, 0, 30)},
         CrossingLoops::Keep},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ImportedPart> parts = loopsToParts(c.loops, nullptr, c.crossing);
        ASSERT_EQ(parts.size(), 2);
        EXPECT_EQ(parts[0].loops.size(), 1);
        EXPECT_EQ(parts[1].loops.size(), 1);
    }
}

// One outline drawn again and again in one place (repeated uses or inserts) is cut once: the
// copies, from any start and either way round, are left out and counted on the part they belong
// to. An outline a hundredth of a millimetre off is another outline, over the first (joined with
// it); one that differs by less than half a micrometre is the same.
TEST(PartMeasures, stackedIdenticalCopiesAreKeptOnce)
{
    const QPolygonF plate = square(0, 0, 100);
    QPolygonF fromAnotherCorner{plate[2], plate[3], plate[0], plate[1], plate[2]};
    QPolygonF reversed(plate.crbegin(), plate.crend());
    struct Case {
        const char *name;
        QList<QPolygonF> loops;
        qsizetype parts;
        int holes;
        int leftOut;
    } cases[] = {
        {"three copies of a plate", {plate, fromAnotherCorner, reversed}, 1, 0, 2},
        {"a plate and its hole, each drawn twice",
         {plate, square(40, 40, 20), square(40, 40, 20), reversed}, 1, 1, 2},
        {"a copy 0.01 mm off", {plate, square(0.01, 0, 100)}, 1, 0, 0},
        // Read back through another unit or transform, a copy differs in the last digits only.
        {"a copy 0.0002 mm off, the same to the micrometre", {plate, square(0.0002, -0.0002, 100)}, 1, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ImportedPart> parts = loopsToParts(c.loops);
        ASSERT_EQ(parts.size(), c.parts);
        int holes = 0, leftOut = 0;
        for (const ImportedPart &part : parts) {
            holes += part.holeCount;
            leftOut += part.duplicatesLeftOut;
        }
        EXPECT_EQ(holes, c.holes);
        EXPECT_EQ(leftOut, c.leftOut);
    }
}

TEST(PartMeasures, loopInsideLoopAcceptsVerticesNearTheOutline)
{
    const QPolygonF outer = square(0, 0, 10);
    const QPainterPath path = outlinePath(outer);
    EXPECT_TRUE(loopInsideLoop(path, outer, QPolygonF{{10.2, 5}, {5, 5}, {5, 6}}));
    EXPECT_FALSE(loopInsideLoop(path, outer, QPolygonF{{10.3, 5}, {5, 5}, {5, 6}}));
    EXPECT_TRUE(loopInsideLoop(path, outer, QPolygonF()));
}

TEST(PartMeasures, skippedOutlinesGoToSmallestPartAround)
{
    QList<QRectF> bounds;
    QList<ImportedPart> parts = loopsToParts({square(0, 0, 100), square(200, 0, 10)}, &bounds);
    // Part 1 is a small square that also lies inside part 0's grown bounds.
    bounds[1] = QRectF(40, 40, 10, 10);
    const QList<SkippedOutline> skipped{
        {SkippedOutline::OpenPath, QRectF(44, 44, 2, 2)},
        {SkippedOutline::Sliver, QRectF(10, 10, 1, 1)},
        {SkippedOutline::Sliver, QRectF(100.1, 50, 0.1, 0.1)},
        {SkippedOutline::OpenPath, QRectF(500, 500, 1, 1)},
    };
    attributeSkippedOutlines(skipped, bounds, &parts);
    EXPECT_EQ(parts[0].openPathsSkipped, 0);
    EXPECT_EQ(parts[0].sliversSkipped, 2) << "one inside, one within the 0.25 mm growth";
    EXPECT_EQ(parts[1].openPathsSkipped, 1);
    EXPECT_EQ(parts[1].sliversSkipped, 0);
    attributeSkippedOutlines(skipped, bounds, nullptr);
}

TEST(PartMeasures, computeMeasuresOfEmptyPartIsZero)
{
    ImportedPart part;
    part.contourArea = 5;
    part.holeCount = 3;
    computePartMeasures(part);
    EXPECT_EQ(part.contourArea, 0.0);
    EXPECT_EQ(part.netArea, 0.0);
    EXPECT_EQ(part.holeCount, 0);
}

} // namespace

namespace {

// Nested squares at random: plates with holes, islands in the holes and holes in the islands,
// some loops drawn twice a little smaller (copies), some plates repeated elsewhere.
QList<QPolygonF> nestedSquares(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> share(0.15, 0.45);
    QList<QPolygonF> loops;
    // Loops inside the square (x, y, size), `depth` levels more.
    std::function<void(double, double, double, int)> fill = [&](double x, double y, double size, int depth) {
        if (random() % 5 == 0)
            loops.append(square(x + size * 0.001, y + size * 0.001, size * 0.998));
        if (depth == 0)
            return;
        const int inside = int(random() % 4);
        for (int k = 0; k < inside; ++k) {
            const double inner = size * share(random) / 2;
            const double ix = x + (k % 2 == 0 ? 0.05 : 0.5) * size, iy = y + (k < 2 ? 0.05 : 0.5) * size;
            loops.append(square(ix, iy, inner));
            fill(ix, iy, inner, depth - 1);
        }
    };
    for (int plate = 0; plate < 6; ++plate) {
        const double x = 1000.0 * plate, size = 200.0 + 37.0 * plate;
        loops.append(square(x, 0, size));
        fill(x, 0, size, 4);
    }
    loops.append(square(5000, 0, 200));
    return loops;
}

} // namespace

// The grouping already knows which loop holds which, and measures its parts from that; what it
// gives must be what measuring each part afresh gives.
TEST(PartMeasures, groupedPartsMeasureAsTheirLoopsAlone)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const QList<ImportedPart> parts = loopsToParts(nestedSquares(seed));
        ASSERT_FALSE(parts.isEmpty());
        for (const ImportedPart &part : parts) {
            ImportedPart afresh = part;
            computePartMeasures(afresh);
            EXPECT_EQ(part.holeCount, afresh.holeCount);
            EXPECT_EQ(part.contourArea, afresh.contourArea);
            EXPECT_EQ(part.holeArea, afresh.holeArea);
            EXPECT_EQ(part.netArea, afresh.netArea);
            EXPECT_EQ(part.contourCut, afresh.contourCut);
            EXPECT_EQ(part.holeCut, afresh.holeCut);
        }
    }
}

namespace {

// A closed star of `points` tips around (cx, cy), its radius between r and 2r at random.
QPolygonF star(std::mt19937 &random, double cx, double cy, double r, int points)
{
    std::uniform_real_distribution<double> reach(r, 2 * r);
    QPolygonF loop;
    for (int i = 0; i < points; ++i) {
        const double t = 2 * M_PI * i / points;
        const double d = i % 2 == 0 ? reach(random) : r * 0.6;
        loop.append(QPointF(cx + d * std::cos(t), cy + d * std::sin(t)));
    }
    loop.append(loop.first());
    return loop;
}

} // namespace

// The grouping's two searches answer as the plain tests they stand for: the rectangles that may
// hold a rectangle include every one that does, once each, whatever the scale; a prepared loop
// holds exactly the loops the painter-path test finds inside it.
TEST(PartMeasures, loopSearchesAnswerAsThePlainTests)
{
    std::mt19937 random(86);
    for (const double scale : {0.01, 1.0, 1e6}) {
        SCOPED_TRACE(scale);
        std::uniform_real_distribution<double> at(0, 1000 * scale), size(0.001 * scale, 400 * scale);
        QList<QRectF> rects;
        for (int i = 0; i < 3000; ++i)
            rects.append(QRectF(at(random), at(random), size(random), size(random)));
        const HolderCandidates search(rects);
        for (int q = 0; q < 300; ++q) {
            // Small rectangles anywhere, and rectangles just inside one of the list, which its
            // holder barely exceeds.
            const QRectF &near = rects[qsizetype(random() % rects.size())];
            const QRectF query = q % 2 == 0 ? QRectF(at(random), at(random), size(random) / 20, size(random) / 20)
                                            : near.adjusted(near.width() * 0.01, near.height() * 0.01,
                                                            -near.width() * 0.01, -near.height() * 0.01);
            std::vector<qsizetype> found;
            search.candidates(query, found);
            std::sort(found.begin(), found.end());
            EXPECT_TRUE(std::adjacent_find(found.begin(), found.end()) == found.end()) << "listed twice";
            for (qsizetype i = 0; i < rects.size(); ++i) {
                if (rects[i].contains(query)) {
                    EXPECT_TRUE(std::binary_search(found.begin(), found.end(), i)) << "holder " << i << " missed";
                }
            }
        }
    }
    for (int k = 0; k < 200; ++k) {
        SCOPED_TRACE(k);
        const QPolygonF outer = star(random, 0, 0, 50, 8 + int(random() % 400));
        std::uniform_real_distribution<double> offset(-40, 40);
        const QPolygonF inner = star(random, offset(random), offset(random), 1 + random() % 6, 6 + int(random() % 30));
        const LoopRegion region(outer);
        EXPECT_EQ(region.holds(inner, 0.25), loopInsideLoop(outlinePath(outer), outer, inner));
    }
}
