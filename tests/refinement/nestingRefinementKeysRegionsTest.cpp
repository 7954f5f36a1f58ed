// Geometry keys, Minkowski-sum regions and candidate point generation of the refinement kernel.
#include "nestingRefinementKernel.h"
#include "nestingRefinementFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace NestingRefinement;
using namespace RefinementFixtures;

namespace {

// Copies eight raw bytes out of the key, since a char pointer at this offset need not be aligned
// for a qint64. The offset plus eight must lie within the key; nothing here checks it.
qint64 int64At(const QByteArray &key, qsizetype offset)
{
    qint64 v = 0;
    std::memcpy(&v, key.constData() + offset, sizeof v);
    return v;
}

// Goes through buildPrepared so that the path has the integer coordinates the kernel itself works
// in. A failed build is reported with EXPECT because ASSERT cannot be used in a function that
// returns a value.
ClipperLib::Path squarePath(double x, double y, double side)
{
    Prepared shape;
    EXPECT_TRUE(buildPrepared(square(x, y, side), shape, {}, false));
    return shape.path;
}

// Sums signed areas before taking the absolute value, so rings of opposite winding subtract from
// each other while the overall orientation does not matter.
double areaMm2(const ClipperLib::Paths &paths)
{
    double sum = 0;
    for (const ClipperLib::Path &p : paths)
        sum += ClipperLib::Area(p);
    return std::abs(sum) / (kKernelScale * kKernelScale);
}

TEST(GeometryKeys, pointKeyRoundsHalfAwayFromZero)
{
    // At a million units per millimetre 0.0000005 is half a unit and rounds to 1, its negative to
    // -1. X takes the first eight bytes and y the next eight.
    const QByteArray up = pointKey(0.0000005, 0);
    ASSERT_EQ(up.size(), 16);
    EXPECT_EQ(int64At(up, 0), 1);
    EXPECT_EQ(int64At(up, 8), 0);
    EXPECT_EQ(int64At(pointKey(-0.0000005, 0), 0), -1);
    EXPECT_EQ(int64At(pointKey(12.5, -3.25), 8), -3250000);
}

TEST(GeometryKeys, ringKeyIgnoresStartDirectionAndClosingPoint)
{
    const QPolygonF square({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const QPolygonF otherWay({{10, 10}, {10, 0}, {0, 0}, {0, 10}});
    QPolygonF closed = square;
    closed.append(square.first());
    const QByteArray key = ringKey(square);
    // Four corners at 16 bytes each; the closing point of the closed ring must add nothing.
    EXPECT_EQ(key.size(), 64);
    EXPECT_EQ(ringKey(otherWay), key);
    EXPECT_EQ(ringKey(closed), key);
    // 3e-7 mm is 0.3 of a unit and rounds onto the first corner, so it drops out as a repeated
    // point. The 0.001 mm in the next check is 1000 units and has to change the key.
    EXPECT_EQ(ringKey(QPolygonF({{0, 0}, {3e-7, 0}, {10, 0}, {10, 10}, {0, 10}})), key);
    EXPECT_NE(ringKey(QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 10.001}})), key);
    EXPECT_TRUE(ringKey(QPolygonF()).isEmpty());
}

TEST(GeometryKeys, groupKeyIgnoresHoleOrderAndLabels)
{
    Group a = group(rect(0, 0, 50, 50), {rect(5, 5, 10, 10), rect(30, 30, 10, 10)});
    Group b = group(reversed(rect(0, 0, 50, 50)), {rect(30, 30, 10, 10), rect(5, 5, 10, 10)});
    b.name = QStringLiteral("other");
    b.holeNames = {QStringLiteral("h1"), QStringLiteral("h2")};
    b.id = 99;
    EXPECT_EQ(groupKey(a), groupKey(b));
    // Position is part of the key: 0.00001 mm is ten units, enough to tell the groups apart.
    EXPECT_NE(groupKey(a), groupKey(moved(a, 0.00001, 0)));

    // Without holes the key is an eight-byte length of 64, the 64 bytes of the contour ring and
    // eight zero bytes.
    const QByteArray plain = groupKey(square(0, 0, 1));
    ASSERT_EQ(plain.size(), 8 + 64 + 8);
    EXPECT_EQ(int64At(plain, 0), 64);
    EXPECT_EQ(plain.right(8), QByteArray(8, '\0'));
}

// The entry counts in the cache tests hold only if the cache is empty when each test starts.
TEST(MinkowskiSum, chargesPairsOnceAndServesMovedShapesFromTheCache)
{
    const ClipperLib::Paths stationary = {squarePath(0, 0, 10)};
    const ClipperLib::Paths movingPart = {squarePath(0, 0, 4)};
    quint64 budget = 1000;
    ClipperLib::Paths first;
    ASSERT_TRUE(minkowskiSum(stationary, movingPart, 0, true, budget, {}, first));
    // The charge is corners times corners, 4 × 4 = 16. A repeated call below must leave the budget
    // at 984, which shows that it was a hit.
    EXPECT_EQ(budget, 1000u - 16u);
    // Translations at which a 4 mm square meets a 10 mm one: a 14 mm square.
    EXPECT_NEAR(areaMm2(first), 196.0, 1e-9);

    ClipperLib::Paths again;
    ASSERT_TRUE(minkowskiSum(stationary, movingPart, 0, true, budget, {}, again));
    EXPECT_EQ(budget, 1000u - 16u);
    EXPECT_EQ(again, first);

    // The same stationary part 100 mm right and 50 mm down, off by a quantised key.
    const ClipperLib::Paths movedShape = {squarePath(100, 50, 10)};
    ClipperLib::Paths shifted;
    ASSERT_TRUE(minkowskiSum(movedShape, movingPart, 0, true, budget, {}, shifted));
    EXPECT_EQ(budget, 1000u - 16u);
    EXPECT_EQ(sumCacheEntries(), 1);
    ASSERT_EQ(shifted.size(), first.size());
    for (size_t r = 0; r < first.size(); ++r) {
        ASSERT_EQ(shifted[r].size(), first[r].size());
        for (size_t i = 0; i < first[r].size(); ++i) {
            // 100 mm is 100000000 units. The comparison is exact and by position, so a hit must
            // also keep the order of rings and points.
            EXPECT_EQ(shifted[r][i].X, first[r][i].X + 100000000);
            EXPECT_EQ(shifted[r][i].Y, first[r][i].Y + 50000000);
        }
    }

    ClipperLib::Paths grown;
    ASSERT_TRUE(minkowskiSum(stationary, movingPart, 0.5, true, budget, {}, grown));
    // The growth distance is part of the cache key: 0.5 cannot reuse the sum grown by 0, so it is
    // charged and stored separately.
    EXPECT_EQ(budget, 1000u - 32u);
    EXPECT_EQ(sumCacheEntries(), 2);
    // Grown by 0.5 with round corners: 15 × 15 less four corner remnants.
    EXPECT_NEAR(areaMm2(grown), 225.0 - (1.0 - M_PI / 4.0), 0.01);
}

TEST(MinkowskiSum, refusesOverBudgetWithoutCharging)
{
    QPolygonF circle;
    for (int i = 0; i < 200; ++i)
        circle.append(QPointF(50 + 40 * std::cos(2 * M_PI * i / 200), 50 + 40 * std::sin(2 * M_PI * i / 200)));
    Prepared big;
    ASSERT_TRUE(buildPrepared(group(circle), big, {}, false));
    quint64 budget = kSearchPairBudget;
    ClipperLib::Paths out;
    EXPECT_FALSE(minkowskiSum(big.clipPaths, big.clipPaths, 0, true, budget, {}, out));
    EXPECT_EQ(budget, kSearchPairBudget);

    // The two squares need 16 pairs, so a budget of 10 is refused and stays at 10 instead of being
    // partly spent.
    quint64 small = 10;
    EXPECT_FALSE(minkowskiSum({squarePath(0, 0, 10)}, {squarePath(0, 0, 4)}, 0, true, small, {}, out));
    EXPECT_EQ(small, 10u);
    // An empty side counts as a failure, not as a success with an empty sum.
    EXPECT_FALSE(minkowskiSum({}, {squarePath(0, 0, 4)}, 0, true, budget, {}, out));
    const auto stop = [] { return true; };
    EXPECT_FALSE(minkowskiSum({squarePath(0, 0, 10)}, {squarePath(0, 0, 4)}, 0, true, budget, stop, out));
    // None of the refused, empty or stopped calls may leave an entry behind.
    EXPECT_EQ(sumCacheEntries(), 0);
}

TEST(MinkowskiSum, stopsCachingAt256Entries)
{
    quint64 budget = 1u << 20;
    // Sides run from 1 to 3.55 mm in steps of 10000 units, so each pass makes a new key. The
    // budget of 1048576 easily covers 257 charges of 16.
    for (int i = 0; i < 256; ++i) {
        ClipperLib::Paths out;
        ASSERT_TRUE(minkowskiSum({squarePath(0, 0, 10)}, {squarePath(0, 0, 1 + i * 0.01)}, 0, true, budget, {}, out));
    }
    EXPECT_EQ(sumCacheEntries(), 256);
    const quint64 total = sumCacheTotalCost();
    ClipperLib::Paths extra;
    ASSERT_TRUE(minkowskiSum({squarePath(0, 0, 10)}, {squarePath(0, 0, 7.77)}, 0, true, budget, {}, extra));
    // A full cache still gives a correct sum, of side 10 + 7.77, but neither stores it nor evicts
    // another entry.
    EXPECT_NEAR(areaMm2(extra), 17.77 * 17.77, 1e-6);
    EXPECT_EQ(sumCacheEntries(), 256);
    EXPECT_EQ(sumCacheTotalCost(), total);
}

TEST(SubtractPaths, emptySidesShortCut)
{
    const ClipperLib::Paths subject = {squarePath(0, 0, 10)};
    ClipperLib::Paths out;
    ASSERT_TRUE(subtractPaths(subject, {}, out, {}));
    EXPECT_EQ(out, subject);
    // The output still holds the subject from the call before, so this also shows that old
    // contents are cleared.
    ASSERT_TRUE(subtractPaths({}, subject, out, {}));
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(subtractPaths(subject, {squarePath(0, 0, 5)}, out, {}));
    EXPECT_NEAR(areaMm2(out), 75.0, 1e-9);
}

TEST(FeasibleRegion, keepsThePartInsideTheHoleWithTheSpacing)
{
    // A 30 × 30 hole and a 10 × 10 part at spacing 2: translations of the part's corner run
    // from 12 to 28 on both axes, an 16 × 16 square less the offset's rounding.
    Prepared plate;
    ASSERT_TRUE(buildPrepared(group(rect(0, 0, 50, 50), {rect(10, 10, 30, 30)}), plate, {}, false));
    Prepared part;
    ASSERT_TRUE(buildPrepared(square(0, 0, 10), part, {}, false));
    // One budget serves both the plain and the cut region below, each call drawing on what the one
    // before left.
    quint64 budget = kSearchPairBudget;
    ClipperLib::Paths region;
    ASSERT_TRUE(feasibleRegion(plate.holes[0], part, {plate}, 0, 2, budget, {}, region));
    EXPECT_NEAR(areaMm2(region), 16.0 * 16.0, 0.05);
    // The area alone would not show a misplaced region, so its extent is checked in millimetres
    // too: 10 + 2 = 12 and 40 - 10 - 2 = 28.
    const QRectF box = [&] {
        QPolygonF all;
        for (const ClipperLib::Path &p : region) {
            for (const ClipperLib::IntPoint &q : p)
                all.append(fromKernelPoint(q));
        }
        return all.boundingRect();
    }();
    EXPECT_NEAR(box.left(), 12, 1e-3);
    EXPECT_NEAR(box.right(), 28, 1e-3);

    // A part already nested in the hole cuts the translations within the spacing of it: the
    // corner square [12, 19)² less its rounded far corner.
    Prepared nested;
    ASSERT_TRUE(buildPrepared(square(12, 12, 5), nested, {}, false));
    ClipperLib::Paths cut;
    ASSERT_TRUE(feasibleRegion(plate.holes[0], part, {plate, nested}, 0, 2, budget, {}, cut));
    EXPECT_NEAR(areaMm2(cut), 256.0 - 49.0 + 4.0 * (1.0 - M_PI / 4.0), 0.05);

    // A hole exactly the part plus twice the spacing leaves (almost) nothing, and succeeds.
    Prepared tight;
    ASSERT_TRUE(buildPrepared(group(rect(0, 0, 50, 50), {rect(10, 10, 14, 14)}), tight, {}, false));
    ClipperLib::Paths none;
    // An empty or nearly empty region is a valid answer, so the result must be judged by the
    // returned flag and not by the region's size.
    ASSERT_TRUE(feasibleRegion(tight.holes[0], part, {tight}, 0, 2, budget, {}, none));
    EXPECT_LT(areaMm2(none), 1e-3);
}

TEST(CandidatePoints, samplingAndThinning)
{
    QPolygonF ten;
    for (int i = 0; i < 10; ++i)
        ten.append(QPointF(i, 0));
    // Indices are i × 10 / 4 rounded down: 0, 2, 5 and 7. A limit at or above the point count
    // returns the polygon as it is.
    EXPECT_EQ(samplePolygon(ten, 4), QPolygonF({{0, 0}, {2, 0}, {5, 0}, {7, 0}}));
    EXPECT_EQ(samplePolygon(ten, 10), ten);
    EXPECT_EQ(samplePolygon(ten, 20), ten);

    QList<double> values = {3, 1, 1.00000005, 2, 5};
    // Sorting comes first, then near-equal values merge into the lowest, which leaves exactly
    // four. The second list shows thinning that keeps both ends.
    thinAxisValues(values, 4);
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values.mid(1), QList<double>({2, 3, 5}));
    QList<double> five = {5, 4, 3, 2, 1};
    thinAxisValues(five, 3);
    EXPECT_EQ(five, QList<double>({1, 3, 5}));
}

TEST(CandidatePoints, collectorBoundsDedupAndCap)
{
    PointCollector collector(0, 10, 0, 10, 128);
    // The bounds have a small slack: 5e-8 beyond the edge is kept unclamped, 2e-7 is refused.
    collector.add(10 + 5e-8, 5);
    collector.add(10 + 2e-7, 5);
    collector.add(1, 2);
    // Rounds to the same unit as x = 1 and is dropped, while 1.000001 is one unit further and
    // stays. NaN must never reach the list.
    collector.add(1.0000004, 2);
    collector.add(1.000001, 2);
    collector.add(std::nan(""), 2);
    EXPECT_EQ(collector.points(), QList<QPointF>({{10 + 5e-8, 5}, {1, 2}, {1.000001, 2}}));
    for (int i = 0; i < 1000; ++i)
        collector.add(i * 0.01, 3);
    // The cap is twice the 128 given to the constructor. Points refused by it leave no key in the
    // seen set either.
    EXPECT_EQ(collector.points().size(), 256);
    EXPECT_EQ(collector.seen().size(), 256);
}

TEST(CandidatePoints, feasibleRegionSamplesStartAtCentreThenBoundary)
{
    const ClipperLib::Paths region = {{{0, 0}, {10000000, 0}, {10000000, 10000000}, {0, 10000000}}};
    const QList<QPointF> points = sampleFeasibleRegion(region, 64, {});
    ASSERT_GE(points.size(), 5);
    // The order is the centre, a corner, the middle of its edge, then points ten units from that
    // corner along both edges.
    EXPECT_EQ(points.mid(0, 5), QList<QPointF>({{5, 5}, {0, 0}, {5, 0}, {1e-5, 0}, {0, 1e-5}}));
    EXPECT_EQ(sampleFeasibleRegion(region, 3, {}).size(), 3);
    // A stopped call returns nothing at all, not the samples gathered so far.
    EXPECT_TRUE(sampleFeasibleRegion(region, 64, [] { return true; }).isEmpty());

    // On the boundary of a ring whose winding cancels with another's: still accepted.
    ClipperLib::Path reversedRing = region[0];
    ClipperLib::ReversePath(reversedRing);
    const QList<QPointF> cancelled = sampleFeasibleRegion({region[0], reversedRing}, 64, {});
    // The two windings add up to zero at the centre, so it counts as outside, whereas (0, 0) lies
    // on the rings themselves.
    EXPECT_FALSE(cancelled.contains(QPointF(5, 5)));
    EXPECT_TRUE(cancelled.contains(QPointF(0, 0)));
}

TEST(CandidatePoints, gridFirstThenByXAscendingAndYDescending)
{
    const CandidateRegion sheetRegion{nullptr, QRectF(0, 0, 200, 100), {}, -1, -1};
    const QPolygonF anchors({{33, 44}, {150, 10}, {70, 90}});
    quint64 budget = kSearchPairBudget;
    const QList<QPointF> points =
        candidatePoints(square(0, 0, 10), sheetRegion, 0, 190, 0, 90, anchors, {}, 0, 8, 128, budget, {});
    ASSERT_GT(points.size(), 25);
    const QList<double> xs = {0, 47.5, 95, 142.5, 190};
    for (int i = 0; i < 25; ++i) {
        // The first 25 points are a 5 × 5 grid, column by column: i / 5 picks x in steps of 190 /
        // 4 = 47.5 and i % 5 steps y down from 90 by 22.5.
        EXPECT_EQ(points[i].x(), xs[i / 5]) << i;
        EXPECT_EQ(points[i].y(), 90 - 22.5 * (i % 5)) << i;
    }
    // Starts at 26 so that both points of the first pair lie past the grid, where the sorted part
    // begins.
    for (qsizetype i = 26; i < points.size(); ++i) {
        const QPointF &a = points[i - 1];
        const QPointF &b = points[i];
        EXPECT_TRUE(a.x() < b.x() || (a.x() == b.x() && a.y() > b.y())) << i;
    }
    // The anchor (33, 44) less the square's far corner (10, 10): the part is placed with that
    // corner on the anchor.
    EXPECT_TRUE(points.contains(QPointF(23, 34)));
    EXPECT_EQ(budget, kSearchPairBudget);
}

} // namespace
