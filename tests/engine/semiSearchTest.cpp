// Candidate search of the semi-discrete placer: slide, score, tie rules and the stop test.
#include "polygonNestingSemi.h"
#include "semiShapes.h"

#include <gtest/gtest.h>

#include <random>

using namespace NestRaster;
using namespace SemiShapes;

namespace {

// An engine on a sheet `w` × `h` with cell 2 and spacing 0.
struct Fixture {
    Fixture(double w, double h, const QList<Group> &parts)
        : engine(rect(0, 0, w, h), {}, {}, {}, 30, 60, 0.15, 0.0)
        , groups(parts)
        , order(identityOrder(parts.size()))
    {
        engine.rasterResolution = 2.0;
    }
    SemiPlacementRun run()
    {
        return SemiPlacementRun(engine, groups, order,
                                rasterGeometryFor(engine.container.boundingRect(), 2.0, 0.0));
    }
    PolygonNesting engine;
    QList<Group> groups;
    QList<int> order;
};

} // namespace

TEST(SemiSearch, emptyRasterRestsTheDiscOnTheFarEdgeInColumnZero)
{
    // 20 wide: 10 columns of 2; 50 high on a sheet 100 high and 40 wide (too narrow for the
    // shape lying down).
    Fixture f(40, 100, {group(rect(0, 0, 20, 50), 1)});
    SemiPlacementRun run = f.run();
    const DiscFit fit = run.bestDiscFit(*run.shapeDiscs(0));
    ASSERT_TRUE(fit.found);
    EXPECT_EQ(fit.column, 0);
    EXPECT_EQ(fit.discIndex, 0);
    EXPECT_NEAR(fit.offsetY, 50.0, 1e-9);
}

TEST(SemiSearch, slideStopsAtObstaclesAndTouchingIsNoCollision)
{
    Fixture f(100, 100, {group(rect(0, 0, 20, 50), 1)});
    SemiPlacementRun run = f.run();
    const Disc &disc = (*run.shapeDiscs(0))[0];
    struct Case {
        Span obstacle;
        double expected;
    } const cases[] = {
        {{60, 100}, 10.0},          // jumps clear of the obstacle: bottom touches its top
        {{55, 100}, 5.0},           // a shorter jump
        {{0, 50}, 50.0},            // touching from above: no collision
        {{0, 50 + 1e-9}, -1.0},     // overlaps by 1e-9 at the only place left: blocked
    };
    for (const Case &c : cases) {
        run.raster.columns.assign(static_cast<size_t>(run.geometry.columnCount), SpanList());
        run.raster.columns[3].push_back(c.obstacle);
        const std::optional<double> offset = slideDisc(run.raster, disc, 0, 100.0, 2.0, f.engine);
        if (c.expected < 0) {
            EXPECT_FALSE(offset) << c.obstacle.lo << ".." << c.obstacle.hi;
        } else {
            ASSERT_TRUE(offset) << c.obstacle.lo << ".." << c.obstacle.hi;
            EXPECT_NEAR(*offset, c.expected, 1e-12);
        }
    }
}

TEST(SemiSearch, slideOverKeptSearchListsEqualsTheSpanBySpanSlide)
{
    // Random stacks of overlapping, touching and zero-height spans, some reaching past the
    // sheet, against discs of one to three spans per column: the slide over the reach and gap
    // lists insertObstacleSpan keeps must give the very offset the plain search gives.
    Fixture f(40, 100, {group(rect(0, 0, 4, 4), 1)});
    std::mt19937 random(7);
    const auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    const int columns = 20;
    int blocked = 0;
    int placed = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        ObstacleRaster kept;
        resetObstacleRaster(kept, columns, 100.0);
        const int spans = int(uniform(0, 40));
        for (int i = 0; i < spans; ++i) {
            const size_t column = size_t(uniform(0, columns));
            const double lo = std::round(uniform(-2, 100) * 4) / 4; // quarter millimetres meet
            const double height = uniform(0, 1) < 0.1 ? 0.0 : std::round(uniform(0.25, 30) * 4) / 4;
            insertObstacleSpan(kept, column, {lo, lo + height});
        }
        ObstacleRaster plain = kept;
        plain.reach.clear();
        plain.widestGap.clear();

        Disc disc;
        disc.valid = true;
        disc.columnCount = 1 + int(uniform(0, 6));
        disc.height = std::round((1 + uniform(0, 60)) * 4) / 4;
        disc.columns.assign(size_t(disc.columnCount), SpanList());
        for (SpanList &column : disc.columns) {
            double y = 0.0;
            const int pieces = 1 + int(uniform(0, 3));
            for (int p = 0; p < pieces && y < disc.height; ++p) {
                const double lo = std::round((y + uniform(0, disc.height - y) * 0.3) * 4) / 4;
                const double hi = std::min(disc.height, std::round((lo + uniform(0.1, disc.height)) * 4) / 4);
                column.push_back({lo, hi});
                y = hi;
            }
        }
        const int at = int(uniform(0, columns - disc.columnCount + 1));
        const std::optional<double> fast = slideDisc(kept, disc, at, 100.0, 2.0, f.engine);
        const std::optional<double> slow = slideDisc(plain, disc, at, 100.0, 2.0, f.engine);
        ASSERT_EQ(fast.has_value(), slow.has_value()) << "trial " << trial;
        if (slow) {
            EXPECT_EQ(*fast, *slow) << "trial " << trial;
            ++placed;
        } else {
            ++blocked;
        }
    }
    // Both outcomes are well represented.
    EXPECT_GT(placed, 300);
    EXPECT_GT(blocked, 300);
}

TEST(SemiSearch, discsTallerOrWiderThanTheSheetNeverFit)
{
    // Sheet 150 × 100, 75 columns.
    Fixture f(150, 100, {group(rect(0, 0, 20, 120), 1), group(rect(0, 0, 160, 20), 2),
                         group(rect(0, 0, 101, 101), 3)});
    SemiPlacementRun run = f.run();
    // Too tall standing, fits lying down.
    const DiscFit tall = run.bestDiscFit(*run.shapeDiscs(0));
    ASSERT_TRUE(tall.found);
    EXPECT_EQ(tall.discIndex, 1);
    // Too wide lying, too tall standing; too tall either way.
    EXPECT_FALSE(run.bestDiscFit(*run.shapeDiscs(1)).found);
    EXPECT_FALSE(run.bestDiscFit(*run.shapeDiscs(2)).found);
}

TEST(SemiSearch, orientationPreferenceMovesTheScoreBy3000)
{
    Fixture f(200, 200, {group(rect(0, 0, 20, 60), 1)});
    SemiPlacementRun run = f.run();
    const DiscArray &discs = *run.shapeDiscs(0);
    const Disc &tallDisc = discs[0];
    const Disc &wideDisc = discs[1];
    const auto difference = [&](int preference) {
        f.engine.orientationPreference = preference;
        return run.scoreDiscPosition(tallDisc, 0, 140.0).first - run.scoreDiscPosition(wideDisc, 0, 140.0).first
            + 0.01 * (tallDisc.orientationPenalty - wideDisc.orientationPenalty);
    };
    const double neutral = difference(0);
    EXPECT_NEAR(difference(1) - neutral, 3000.0, 1e-9);
    EXPECT_NEAR(difference(2) - neutral, -3000.0, 1e-9);
}

TEST(SemiSearch, largerAreaWinsAndEqualMeritKeepsTheEarlierPosition)
{
    // Both sizes rest on the far edge of an empty sheet (no gap); the larger block wins, and
    // of two equal blocks the one listed first.
    Fixture f(40, 100, {group(rect(0, 0, 20, 30), 1), group(rect(0, 0, 40, 50), 2),
                        group(rect(0, 0, 40, 50), 3)});
    SemiPlacementRun run = f.run();
    const SemiCandidate pick = run.semiCandidateSearch({0, 1, 2});
    ASSERT_TRUE(pick.found);
    EXPECT_EQ(pick.position, 1);
    EXPECT_FALSE(pick.pair);
    EXPECT_EQ(run.semiCandidateSearch({2, 1, 0}).position, 2);
}

TEST(SemiSearch, leastFreeHeightBehindTheShapeWins)
{
    // A step: obstacles from y 60 under the left half, from y 80 under the right half. A block
    // wider than a half rests on the left step and leaves 20 free below its columns over the
    // right half, either way up; a half-width block leaves nothing, although it is smaller.
    Fixture f(40, 100, {group(rect(0, 0, 40, 25), 1), group(rect(0, 0, 20, 20), 2)});
    SemiPlacementRun run = f.run();
    for (int c = 0; c < 20; ++c)
        run.raster.columns[static_cast<size_t>(c)].push_back({c < 10 ? 60.0 : 80.0, 100});
    const SemiCandidate pick = run.semiCandidateSearch({0, 1});
    ASSERT_TRUE(pick.found);
    EXPECT_EQ(pick.position, 1);
}

TEST(SemiSearch, outOfRangePositionIsDroppedAndCancelFindsNothing)
{
    Fixture f(100, 100, {group(rect(0, 0, 20, 20), 1)});
    f.order = {0, 7, -1};
    SemiPlacementRun run = f.run();
    const SemiCandidate pick = run.semiCandidateSearch({1, 0, 2});
    EXPECT_TRUE(pick.found);
    EXPECT_EQ(pick.position, 0);
    EXPECT_TRUE(run.done[1]);
    EXPECT_TRUE(run.done[2]);
    EXPECT_EQ(run.remaining, 1);

    f.engine.cancelFlag = true;
    EXPECT_FALSE(run.semiCandidateSearch({0}).found);
    EXPECT_FALSE(run.bestDiscFit(*run.shapeDiscs(0)).found);
}
