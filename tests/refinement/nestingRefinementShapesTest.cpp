// Prepared shapes and exact predicates of the refinement kernel.
#include "nestingRefinementKernel.h"
#include "nestingRefinementFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <thread>
#include <vector>

using namespace NestingRefinement;
using namespace RefinementFixtures;

namespace {

// Checks how outlines and holes become prepared rings and shapes, how the shared cache hands these
// out, and what the geometric predicates answer near contact. Preparation has a strict mode and a
// trusted one that skips the costly contact checks, and several tests run the same input through
// both. The cache outlives a single test, so each test that counts its entries clears it first.
// Predicate tests take whole rings from strict preparation but build single edges directly, which
// also allows edges of zero length; normalizing the box keeps its size positive for edges that run
// left or up.
PreparedEdge edge(double x1, double y1, double x2, double y2)
{
    const QPointF a(x1, y1);
    const QPointF b(x2, y2);
    return PreparedEdge{a, b, QRectF(a, QSizeF(x2 - x1, y2 - y1)).normalized()};
}

PreparedRing ring(const QPolygonF &polygon)
{
    PreparedRing r;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. After a failure the test goes on with whatever the ring then holds.
    EXPECT_TRUE(prepareRing(polygon, r, {}, false));
    return r;
}

// Repeated vertices, including a closing copy of the first, are dropped before edges are made, so
// no edge of zero length arises. Five points with two of them 1e-13 apart leave four.
TEST(PreparedRing, cleansRepeatedAndClosingVertices)
{
    struct Case {
        const char *name;
        QPolygonF polygon;
        qsizetype points;
    };
    const Case cases[] = {
        {"closed triangle", QPolygonF({{0, 0}, {10, 0}, {0, 10}, {0, 0}}), 3},
        {"vertex given twice", QPolygonF({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}), 4},
        {"vertices 1e-13 apart", QPolygonF({{0, 0}, {10, 0}, {10 + 1e-13, 0}, {10, 10}, {0, 10}}), 4},
    };
    for (const Case &c : cases) {
        PreparedRing r;
        ASSERT_TRUE(prepareRing(c.polygon, r, {}, false)) << c.name;
        EXPECT_EQ(r.points.size(), c.points) << c.name;
        EXPECT_EQ(r.edges.size(), c.points) << c.name;
        EXPECT_EQ(r.path.size(), static_cast<size_t>(c.points)) << c.name;
        // The ring is stored open, but its last edge leads back to the first point; that is why
        // there are as many edges as points.
        EXPECT_EQ(r.edges.last().p2, r.points.first()) << c.name;
    }
}

// Trusted mode forgives only contact of a ring with itself. Too few points, coordinates out of
// range or not finite, and a vanishing area are refused in both modes. The self-crossing ring
// still has a net area of 25, so trusted mode takes it, while the two halves of the symmetric bow
// tie cancel to zero.
TEST(PreparedRing, rejectsBadRings)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        QPolygonF polygon;
        bool trustedAccepts;
    };
    const Case cases[] = {
        {"two points", QPolygonF({{0, 0}, {10, 0}}), false},
        {"spike doubling back along the first edge", QPolygonF({{0, 0}, {10, 0}, {5, 0}, {5, 5}}), true},
        {"self-crossing", QPolygonF({{0, 0}, {10, 10}, {10, 0}, {0, 5}}), true},
        {"vertex touching a non-adjacent edge", QPolygonF({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {10, 5}}), true},
        {"symmetric bow tie (zero area)", QPolygonF({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), false},
        {"three collinear points", QPolygonF({{0, 0}, {5, 0}, {10, 0}}), false},
        {"coordinate beyond 1e8", QPolygonF({{0, 0}, {1.00000001e8, 0}, {0, 10}}), false},
        {"infinity", QPolygonF({{0, 0}, {inf, 0}, {0, 10}}), false},
        {"NaN", QPolygonF({{0, 0}, {10, nan}, {0, 10}}), false},
        {"area below one kernel unit", QPolygonF({{0, 0}, {1.2e-6, 0}, {0, 1.2e-6}}), false},
    };
    for (const Case &c : cases) {
        PreparedRing r;
        EXPECT_FALSE(prepareRing(c.polygon, r, {}, false)) << c.name;
        // A separate ring for the trusted run, so nothing left behind by the strict attempt can
        // influence it.
        PreparedRing t;
        EXPECT_EQ(prepareRing(c.polygon, t, {}, true), c.trustedAccepts) << c.name;
    }
}

// The coordinate limit is inclusive: this square's far corner lies exactly on 1e8 in both axes,
// while the test above refuses a point just 1 beyond it.
TEST(PreparedRing, acceptsCoordinatesOfExactly1e8)
{
    PreparedRing r;
    EXPECT_TRUE(prepareRing(rect(1e8 - 10, 1e8 - 10, 10, 10), r, {}, false));
    EXPECT_EQ(r.bounds, QRectF(1e8 - 10, 1e8 - 10, 10, 10));
}

// Preparation turns outlines to positive and holes to negative orientation, whichever way they
// were drawn. The outline is given reversed in both rounds, the hole once each way.
TEST(PreparedShape, holesAreNegativeWhateverTheirWinding)
{
    for (const bool clockwise : {false, true}) {
        const QPolygonF hole = clockwise ? reversed(rect(2, 2, 3, 3)) : rect(2, 2, 3, 3);
        Prepared shape;
        ASSERT_TRUE(buildPrepared(group(reversed(rect(0, 0, 10, 10)), {hole}), shape, {}, false));
        ASSERT_EQ(shape.clipPaths.size(), 2u);
        EXPECT_TRUE(ClipperLib::Orientation(shape.clipPaths[0]));
        EXPECT_FALSE(ClipperLib::Orientation(shape.clipPaths[1]));
        // The outline comes first in clipPaths and the holes follow in their own order. These are
        // the same paths the shape and its holes carry, so the copies must stay in step.
        EXPECT_EQ(shape.clipPaths[0], shape.path);
        EXPECT_EQ(shape.clipPaths[1], shape.holes[0].path);
        EXPECT_EQ(shape.allEdges.size(), 8);
        // Kernel units: 1 unit = 1e-6 mm.
        EXPECT_EQ(std::abs(ClipperLib::Area(shape.clipPaths[1])), 9e12);
    }
}

// Strict mode demands that holes lie inside the outline and clear of it and of one another.
// Trusted mode does not look at their placement at all, so its caller has to guarantee it.
TEST(PreparedShape, rejectsBadlyPlacedHolesUnlessTrusted)
{
    struct Case {
        const char *name;
        QList<QPolygonF> holes;
    };
    const Case cases[] = {
        {"hole touching the outline", {rect(0, 2, 3, 3)}},
        {"hole outside the outline", {rect(20, 2, 3, 3)}},
        {"holes touching each other", {rect(2, 2, 3, 3), rect(5, 2, 3, 3)}},
        {"hole inside another hole", {rect(1, 1, 8, 8), rect(3, 3, 2, 2)}},
    };
    for (const Case &c : cases) {
        Prepared strict;
        EXPECT_FALSE(buildPrepared(group(rect(0, 0, 10, 10), c.holes), strict, {}, false)) << c.name;
        Prepared trusted;
        EXPECT_TRUE(buildPrepared(group(rect(0, 0, 10, 10), c.holes), trusted, {}, true)) << c.name;
    }
    // Trust covers placement only: each hole must still be a ring that can be prepared, and two
    // points are not.
    Prepared twoPointHole;
    EXPECT_FALSE(buildPrepared(group(rect(0, 0, 10, 10), {QPolygonF({{2, 2}, {4, 4}})}), twoPointHole, {}, true));
}

// Key lengths and costs are fixed numbers here, so a change to the key's layout or to the cost
// formula shows up in this test.
TEST(ShapeCache, keyLengthAndCostFollowTheShape)
{
    clearShapeCache();
    const Group plain = group(rect(0, 0, 10, 5));
    const Group holed = group(rect(0, 0, 10, 10), {rect(2, 2, 3, 3)});
    for (const auto &[g, keyLength, cost] :
         {std::tuple{plain, 80, quint64(1472)}, std::tuple{holed, 152, quint64(2504)}}) {
        QByteArray key;
        ASSERT_TRUE(shapeCacheKey(g, key, {}));
        EXPECT_EQ(key.size(), keyLength);
        Prepared shape;
        ASSERT_TRUE(prepareShape(g, shape, {}));
        EXPECT_EQ(shapeCacheCost(key.size(), shape), cost);
    }
    EXPECT_EQ(shapeCacheEntries(), 2);
    // The cache must charge each shape exactly what shapeCacheCost reports, 3976 together. This
    // only holds because the cache was emptied at the start.
    EXPECT_EQ(shapeCacheTotalCost(), 1472u + 2504u);
}

TEST(ShapeCache, keysOnExactCoordinateBits)
{
    clearShapeCache();
    const Group a = group(rect(0, 0, 10, 5));
    Prepared first;
    Prepared second;
    ASSERT_TRUE(prepareShape(a, first, {}));
    ASSERT_TRUE(prepareShape(a, second, {}));
    EXPECT_EQ(shapeCacheEntries(), 1);
    EXPECT_EQ(second.path, first.path);
    EXPECT_EQ(second.points, first.points);

    // -0.0 equals 0.0 in a comparison but has another sign bit, so a key made from the raw bits
    // treats this as a new shape. That costs a second entry but never gives a wrong answer.
    Group negativeZero = a;
    negativeZero.contour[0] = QPointF(-0.0, 0.0);
    Prepared third;
    ASSERT_TRUE(prepareShape(negativeZero, third, {}));
    EXPECT_EQ(shapeCacheEntries(), 2);

    // The key is taken from the outline as given, before cleaning. The closing point therefore
    // makes a third entry, although the prepared points are the same as for the open outline.
    Group closed = a;
    closed.contour.append(closed.contour.first());
    Prepared fourth;
    ASSERT_TRUE(prepareShape(closed, fourth, {}));
    EXPECT_EQ(fourth.points, first.points);
    EXPECT_EQ(shapeCacheEntries(), 3);
}

// The trial threads of every job share the shape cache. Each case prepares a plate and then the
// plate changed in one part of its outline; the second answer must be the changed shape's own.
TEST(ShapeCache, shapesThatDifferInOneLoopGetTheirOwnEntries)
{
    const Group plate = group(rect(0, 0, 10, 5), {rect(2, 1, 3, 2)});
    const auto changed = [&plate](auto change) {
        Group g = plate;
        change(g);
        return g;
    };
    struct Case {
        const char *what;
        Group shape;
    } const cases[] = {
        {"a contour corner", changed([](Group &g) { g.contour[2] = QPointF(12, 5); })},
        {"a contour point more", changed([](Group &g) { g.contour.insert(2, QPointF(11, 2.5)); })},
        {"a hole corner", changed([](Group &g) { g.holes[0][1] = QPointF(6, 1); })},
        {"no hole", changed([](Group &g) { g.holes.clear(); })},
        {"a second hole", changed([](Group &g) { g.holes.append(rect(6, 1, 2, 2)); })},
    };
    const auto expectShape = [](const Prepared &got, const Prepared &want, const char *what) {
        EXPECT_EQ(got.points, want.points) << what;
        EXPECT_EQ(got.clipPaths, want.clipPaths) << what;
        EXPECT_EQ(got.bounds, want.bounds) << what;
        EXPECT_EQ(got.holes.size(), want.holes.size()) << what;
        EXPECT_EQ(got.allEdges.size(), want.allEdges.size()) << what;
    };
    // The reference shapes come from buildPrepared, which does not go through the cache, so a
    // wrong cache answer cannot also spoil the value it is compared with.
    Prepared plateShape;
    ASSERT_TRUE(buildPrepared(plate, plateShape, {}, false));
    for (const Case &c : cases) {
        Prepared own;
        ASSERT_TRUE(buildPrepared(c.shape, own, {}, false)) << c.what;
        ASSERT_NE(own.clipPaths, plateShape.clipPaths) << c.what << ": the case cannot tell";
        // The plate is asked for again in each round, so its entry is in the cache just before the
        // changed shape is looked up. A key that left out the changed loop would then return the
        // plate.
        Prepared first;
        ASSERT_TRUE(prepareShape(plate, first, {})) << c.what;
        expectShape(first, plateShape, c.what);
        Prepared second;
        ASSERT_TRUE(prepareShape(c.shape, second, {})) << c.what;
        expectShape(second, own, c.what);
    }
}

// The cache does not evict single entries. When it is full, the next new shape empties it and
// becomes its only entry.
TEST(ShapeCache, aFullCacheStartsAgainWithTheNextShape)
{
    clearShapeCache();
    for (int i = 0; i < kShapeCacheEntryLimit; ++i) {
        Prepared shape;
        ASSERT_TRUE(prepareShape(square(i, 0, 1), shape, {}));
    }
    EXPECT_EQ(shapeCacheEntries(), kShapeCacheEntryLimit);
    // A holed shape unlike the squares, so the checks below can tell that the call which triggers
    // the reset still returns its own shape.
    const Group holed = group(rect(0, 0, 7, 3), {rect(1, 1, 1, 1)});
    Prepared extra;
    ASSERT_TRUE(prepareShape(holed, extra, {}));
    EXPECT_EQ(extra.holes.size(), 1);
    EXPECT_EQ(extra.bounds, QRectF(0, 0, 7, 3));
    QByteArray key;
    ASSERT_TRUE(shapeCacheKey(holed, key, {}));
    EXPECT_EQ(shapeCacheEntries(), 1);
    // The running cost has to be reset along with the entries; otherwise the squares' cost would
    // stay in the total.
    EXPECT_EQ(shapeCacheTotalCost(), shapeCacheCost(key.size(), extra));
}

TEST(ShapeCache, threadsShareOneEntryPerShapeAndGetWhatAFreshBuildGives)
{
    clearShapeCache();
    QList<Group> shapes;
    for (int i = 0; i < 24; ++i)
        shapes.append(group(rect(i, 0, 10 + i, 5), {rect(i + 2, 1, 3, 2)}));
    // The outer vector gets its full size before any thread starts and each thread touches only
    // its own element, so the results need no lock.
    std::vector<std::vector<Prepared>> got(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < got.size(); ++t) {
        threads.emplace_back([&, t] {
            // Each thread walks the shapes from its own start, so that hits and misses mix.
            got[t].resize(size_t(shapes.size()));
            for (qsizetype k = 0; k < shapes.size(); ++k) {
                // The four threads start at shapes 0, 6, 12 and 18 and wrap round: thread 1 ends
                // with k = 23 at (23 + 6) % 24 = 5.
                const qsizetype i = (k + qsizetype(t) * 6) % shapes.size();
                // The return value is not checked here; the comparison with fresh builds after the
                // join judges each result.
                prepareShape(shapes[i], got[t][size_t(i)], {});
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // Threads may miss on the same shape at the same time, yet that must not leave two entries.
    // The count also relies on 24 shapes staying within the cache's entry limit.
    EXPECT_EQ(shapeCacheEntries(), shapes.size());
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        Prepared fresh;
        ASSERT_TRUE(buildPrepared(shapes[i], fresh, {}, false));
        for (size_t t = 0; t < got.size(); ++t) {
            EXPECT_EQ(got[t][size_t(i)].points, fresh.points) << i;
            EXPECT_EQ(got[t][size_t(i)].clipPaths, fresh.clipPaths) << i;
            EXPECT_EQ(got[t][size_t(i)].allEdges.size(), fresh.allEdges.size()) << i;
        }
    }
}

// Neither a refused outline nor a stopped preparation may leave an entry behind, or a later
// request for the same shape would be answered from a failed attempt.
TEST(ShapeCache, failedShapesAndStopsAreNotCached)
{
    clearShapeCache();
    Prepared bad;
    EXPECT_FALSE(prepareShape(group(QPolygonF({{0, 0}, {10, 10}, {10, 0}, {0, 5}})), bad, {}));
    Prepared stopped;
    EXPECT_FALSE(prepareShape(square(0, 0, 1), stopped, [] { return true; }));
    EXPECT_EQ(shapeCacheEntries(), 0);
}

TEST(Predicates, ringsApartAnswersAsEveryEdgePairWould)
{
    // Every pair of edges tried: the definition the quicker walk must match.
    const auto everyPair = [](const PreparedRing &r, const PreparedRing &s) {
        for (const PreparedEdge &e : r.edges) {
            for (const PreparedEdge &f : s.edges) {
                // The bound is a squared distance: 1e-20 stands for 1e-10. The crossing test alone
                // would miss edges that merely touch, and those count as meeting too.
                if (segmentsCross(e, f) || segmentDistanceSquared(e, f) <= 1e-20L)
                    return false;
            }
        }
        return true;
    };
    struct Case {
        const char *name;
        QPolygonF r;
        QPolygonF s;
    };
    // Apart refers to the boundaries, not the areas, so a ring well inside another is apart from
    // it. At coordinates near 3000 a shared edge may differ in its last bits, about 5e-13, which
    // is still far within the contact distance.
    const Case cases[] = {
        {"far apart", rect(0, 0, 10, 10), rect(50, 0, 10, 10)},
        {"sharing an edge", rect(0, 0, 10, 10), rect(10, 0, 10, 10)},
        {"meeting at a corner", rect(0, 0, 10, 10), rect(10, 10, 5, 5)},
        {"a nanometre apart", rect(0, 0, 10, 10), rect(10 + 1e-9, 0, 10, 10)},
        {"crossing", rect(0, 0, 10, 10), rect(5, 5, 10, 10)},
        {"one inside the other", rect(0, 0, 100, 100), rect(40, 40, 5, 5)},
        {"inside, touching the edge", rect(0, 0, 100, 100), rect(0, 40, 5, 5)},
        {"far coordinates, sharing an edge", rect(2999.7, 1400.1, 0.3, 99.9), rect(2999.4, 1400.1, 0.3, 99.9)},
    };
    for (const Case &c : cases) {
        const PreparedRing r = ring(c.r);
        const PreparedRing s = ring(c.s);
        EXPECT_EQ(ringsApart(r, s, {}), everyPair(r, s)) << c.name;
        EXPECT_EQ(ringsApart(s, r, {}), everyPair(s, r)) << c.name << " (swapped)";
    }
    // A fixed seed makes the trials repeat from run to run. The second ring is shifted by up to 6
    // in each axis, so some pairs meet and others stay clear.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> offset(-6.0, 6.0);
    int apart = 0;
    int meeting = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const PreparedRing r = ring(starRing(rng, 50, 50, 4, 10, 24));
        const PreparedRing s = ring(starRing(rng, 62 + offset(rng), 50 + offset(rng), 2, 6, 16));
        const bool expected = everyPair(r, s);
        EXPECT_EQ(ringsApart(r, s, {}), expected) << trial;
        EXPECT_EQ(ringsApart(s, r, {}), expected) << trial;
        (expected ? apart : meeting)++;
    }
    // Guards the comparison itself: if nearly all pairs fell on one side, a ringsApart with a
    // constant answer could almost pass.
    EXPECT_GT(apart, 30);
    EXPECT_GT(meeting, 30);
}

// Touching or overlapping edges do not cross; they show up as distance 0 instead, so contact can
// only be found by asking both functions. The -1 in the first case means that its distance is not
// checked.
TEST(Predicates, segmentCrossingIsStrict)
{
    struct Case {
        const char *name;
        PreparedEdge e;
        PreparedEdge f;
        bool cross;
        long double distanceSquared;
    };
    const Case cases[] = {
        {"proper X", edge(0, 0, 10, 10), edge(0, 10, 10, 0), true, -1},
        {"T: endpoint on the other", edge(0, 0, 10, 0), edge(5, 0, 5, 5), false, 0},
        {"collinear overlap", edge(0, 0, 10, 0), edge(5, 0, 15, 0), false, 0},
        {"zero-length edge", edge(3, 4, 3, 4), edge(0, 0, 0, 0), false, 25},
        {"parallel 2 apart", edge(0, 0, 10, 0), edge(0, 2, 10, 2), false, 4},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(segmentsCross(c.e, c.f), c.cross) << c.name;
        if (c.distanceSquared >= 0) {
            EXPECT_EQ(segmentDistanceSquared(c.e, c.f), c.distanceSquared) << c.name;
        }
    }
}

// The answer is 1 inside, -1 outside and 0 on the boundary, which counts as a band: 1e-11 off an
// edge is still on it, 1e-9 is not. The point (12, 0) lies in line with a whole edge, where a
// plain ray count can easily go wrong.
TEST(Predicates, pointInRingSeesTheBoundaryWithin1e10)
{
    const PreparedRing r = ring(rect(0, 0, 10, 10));
    struct Case {
        const char *name;
        QPointF p;
        int expected;
    };
    const Case cases[] = {
        {"vertex", {10, 10}, 0},
        {"1e-11 inside the bottom edge", {5, 1e-11}, 0},
        {"1e-11 outside the left edge", {-1e-11, 5}, 0},
        {"1e-9 inside", {5, 1e-9}, 1},
        {"1e-9 outside", {-1e-9, 5}, -1},
        {"level with the top edge, outside", {12, 0}, -1},
        {"centre", {5, 5}, 1},
        {"far outside", {50, 50}, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pointInRing(c.p, r), c.expected) << c.name;
    // A ring without points contains nothing, so the answer is outside and not boundary.
    EXPECT_EQ(pointInRing(QPointF(0, 0), PreparedRing{}), -1);
}

// The boxes at (0, 0) and (4, 5) leave gaps of 3 and 4, so the squared distance is 9 + 16 = 25 in
// either order. Boxes that touch or contain one another have no gap.
TEST(Predicates, boxGapSquared)
{
    EXPECT_EQ(boxGapSquared(QRectF(0, 0, 1, 1), QRectF(1, 1, 1, 1)), 0.0L);
    EXPECT_EQ(boxGapSquared(QRectF(0, 0, 1, 1), QRectF(4, 5, 1, 1)), 25.0L);
    EXPECT_EQ(boxGapSquared(QRectF(4, 5, 1, 1), QRectF(0, 0, 1, 1)), 25.0L);
    EXPECT_EQ(boxGapSquared(QRectF(0, 0, 5, 5), QRectF(1, 1, 1, 1)), 0.0L);
}

TEST(Predicates, ringsApart)
{
    const PreparedRing outer = ring(rect(0, 0, 10, 10));
    EXPECT_FALSE(ringsApart(outer, outer, {}));
    EXPECT_TRUE(ringsApart(outer, ring(rect(2, 2, 3, 3)), {}));
    EXPECT_FALSE(ringsApart(outer, ring(rect(10, 2, 3, 3)), {}));
    EXPECT_FALSE(ringsApart(outer, ring(rect(10 + 1e-11, 2, 3, 3)), {}));
    EXPECT_TRUE(ringsApart(outer, ring(rect(10 + 1e-9, 2, 3, 3)), {}));
    // A stopped call answers false, the same as for rings in contact, so an unfinished check is
    // never taken for proof that the rings are clear of each other.
    EXPECT_FALSE(ringsApart(outer, ring(rect(2, 2, 3, 3)), [] { return true; }));
}

} // namespace
