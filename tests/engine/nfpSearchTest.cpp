// No-fit polygons with the per-thread cache, and the NFP and grid candidate searches of one
// group.
#include "messageCapture.h"
#include "polygonNestingNfp.h"

#include <gtest/gtest.h>

#include <thread>

using namespace NfpPlacer;

namespace {

// Coordinates are millimetres and the ring is left open: four corners starting at (x, y), with no
// closing point repeated.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

// Works in the integer units of the Clipper paths, 1000 to the millimetre, so a side of 20000 is
// 20 mm. Corner order matches rect().
ClipperLib::Path square(qint64 x, qint64 y, qint64 side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

// Groups made here have no holes and share id 1, so tests tell them apart by their index in the
// bench and not by id.
PolygonGroup group(const QPolygonF &contour, const QString &name = QStringLiteral("P"))
{
    PolygonGroup g;
    g.contour = contour;
    g.name = name;
    g.id = 1;
    return g;
}

// Path order and point order are kept, so a test can compare the result with == and needs no
// normalising first.
ClipperLib::Paths shifted(const ClipperLib::Paths &paths, qint64 dx, qint64 dy)
{
    ClipperLib::Paths out;
    for (const ClipperLib::Path &p : paths)
        out.push_back(translatePath(p, dx, dy));
    return out;
}

} // namespace

// The sum of the reflected 10 mm square with a 20 mm square at (100, 100) spans the corner
// positions 90..120 mm: a 10 mm square with its corner there just touches the 20 mm one.
TEST(MinkowskiNfp, sumSpansTheTouchingCornerPositions)
{
    // The 10 mm square is negated through the origin, so it reaches from -10 to 0 mm. Added to
    // 100..120 mm that gives 100 - 10 = 90 as the lowest corner position and 120 + 0 = 120 as the
    // highest.
    const ClipperLib::Path reflected{{0, 0}, {-10000, 0}, {-10000, -10000}, {0, -10000}};
    bool computed = false;
    const auto nfp = minkowskiNfp(reflected, square(100000, 100000, 20000), &computed);
    EXPECT_TRUE(computed);
    ASSERT_FALSE(nfp->empty());
    ClipperLib::Paths all = *nfp;
    // The box starts from a real path, which is why the list is asserted non-empty first. Starting
    // from zeros would pull the minimum down to 0.
    IntRect box = pathBounds(all.front());
    for (const ClipperLib::Path &p : all) {
        const IntRect b = pathBounds(p);
        box = {std::min(box.minX, b.minX), std::min(box.minY, b.minY), std::max(box.maxX, b.maxX),
               std::max(box.maxY, b.maxY)};
    }
    EXPECT_EQ(box.minX, 90000);
    EXPECT_EQ(box.minY, 90000);
    EXPECT_EQ(box.maxX, 120000);
    EXPECT_EQ(box.maxY, 120000);
}

// The cache must recognise a pair by shape and not by position. A sum moves by the two
// translations added together: x by 5000 + 100000 = 105000, y by 7000 - 3000 = 4000.
TEST(MinkowskiNfp, translatedPairIsACacheHitWithTheResultShifted)
{
    const ClipperLib::Path pattern{{0, 0}, {-30000, 5000}, {-25000, -20000}};
    const ClipperLib::Path path{{1000, 2000}, {51000, 2000}, {51000, 32000}, {21000, 42000}};
    // Earlier tests on this thread may have left entries behind, so the test measures growth from
    // here and not an absolute count.
    const int entriesBefore = nfpCacheUsage().entries;
    bool computed = false;
    const auto first = minkowskiNfp(pattern, path, &computed);
    ASSERT_TRUE(computed);
    const auto second = minkowskiNfp(translatePath(pattern, 5000, 7000),
                                     translatePath(path, 100000, -3000), &computed);
    EXPECT_FALSE(computed);
    EXPECT_EQ(*second, shifted(*first, 105000, 4000));
    // The first call stored one entry and the translated call reused it, so growth of two would
    // mean that position had leaked into the key.
    EXPECT_EQ(nfpCacheUsage().entries, entriesBefore + 1);
}

// Compares pointers, not contents: when nothing has to be shifted, a hit must hand out the stored
// list itself and not a copy.
TEST(MinkowskiNfp, zeroOffsetHitSharesTheStoredList)
{
    const ClipperLib::Path pattern{{0, 0}, {-3000, 0}, {-3000, -3000}};
    const ClipperLib::Path path = square(0, 0, 9000);
    const auto first = minkowskiNfp(pattern, path, nullptr);
    // Starts at true so that the false below can come only from the call writing the flag.
    bool computed = true;
    const auto second = minkowskiNfp(pattern, path, &computed);
    EXPECT_FALSE(computed);
    EXPECT_EQ(first.get(), second.get());
}

// Fills the cache up to its limit from whatever it already holds, then checks that a further pair
// is still computed correctly but no longer stored. The thread's cache stays full afterwards.
TEST(MinkowskiNfp, cacheStopsStoringAt512Entries)
{
    const ClipperLib::Path pattern{{0, 0}, {-1000, 0}, {-1000, -1000}, {0, -1000}};
    // The growing side makes a new shape on every pass, so each call must miss and add an entry.
    // At most 512 passes keep the sides at or below 2511, well clear of the 100000 used later.
    for (int i = 0; nfpCacheUsage().entries < kNfpCacheMaxEntries; ++i) {
        bool computed = false;
        minkowskiNfp(pattern, square(0, 0, 2000 + i), &computed);
        ASSERT_TRUE(computed) << i;
    }
    const NfpCacheUsage full = nfpCacheUsage();
    EXPECT_EQ(full.entries, kNfpCacheMaxEntries);
    // The second pass is the real check: had the first one stored its sum, this one would be a hit
    // and computed would be false.
    for (int repeat = 0; repeat < 2; ++repeat) {
        bool computed = false;
        const auto sum = minkowskiNfp(pattern, square(0, 0, 100000), &computed);
        EXPECT_TRUE(computed);
        EXPECT_FALSE(sum->empty());
    }
    EXPECT_EQ(nfpCacheUsage().entries, full.entries);
    EXPECT_EQ(nfpCacheUsage().bytes, full.bytes);
    // A stored pair still hits after the table is full.
    bool computed = true;
    // Side 2000 is the loop's first shape, with i = 0.
    minkowskiNfp(pattern, square(0, 0, 2000), &computed);
    EXPECT_FALSE(computed);
}

// Both limits are inclusive for the state after storing: 511 entries leave room for the 512th, and
// an entry of 100 bytes may fill the last 100 exactly, while 101 may not.
TEST(MinkowskiNfp, cacheLimitsOnEntriesAndBytes)
{
    const struct {
        int entries;
        qint64 bytes;
        qint64 size;
        bool accepted;
    } cases[] = {
        {0, 0, kNfpCacheMaxBytes, true},
        {0, 0, kNfpCacheMaxBytes + 1, false},
        {511, 0, 100, true},
        {512, 0, 100, false},
        {10, kNfpCacheMaxBytes - 100, 100, true},
        {10, kNfpCacheMaxBytes - 100, 101, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nfpCacheAccepts(c.entries, c.bytes, c.size), c.accepted)
            << c.entries << " entries, " << c.bytes << " bytes, entry of " << c.size;
}

TEST(MinkowskiNfp, entrySizeFollowsKeyAndPointCounts)
{
    const ClipperLib::Path pattern{{0, 0}, {-1000, 0}, {-1000, -1000}, {0, -1000}};
    // A full cache stores nothing, so the byte count would not move and the comparison below would
    // say nothing about entry size.
    ASSERT_LT(nfpCacheUsage().entries, kNfpCacheMaxEntries) << "needs a cache with room";
    const qint64 bytesBefore = nfpCacheUsage().bytes;
    const auto sum = minkowskiNfp(pattern, square(0, 0, 5000), nullptr);
    // The key holds eight points, four from each path, at 16 bytes apiece. That makes 20 + 128 +
    // 152 = 300 bytes before the sum's own paths are added.
    qint64 expected = bytesBefore + 20 + 16 * 8 + 152;
    for (const ClipperLib::Path &p : *sum)
        expected += 16 * qint64(p.size()) + 24;
    EXPECT_EQ(nfpCacheUsage().bytes, expected);
}

TEST(MinkowskiNfp, threadExitReleasesItsCache)
{
    const int entriesHere = nfpCacheUsage().entries;
    // A weak pointer watches the stored list without keeping it alive; a shared one would hold it
    // past the thread's end and hide whether the cache let go.
    std::weak_ptr<ClipperLib::Paths> stored;
    int entriesInThread = 0;
    std::thread worker([&] {
        const auto sum = minkowskiNfp({{0, 0}, {-1000, 0}, {0, -1000}}, square(0, 0, 4000), nullptr);
        stored = sum;
        entriesInThread = nfpCacheUsage().entries;
    });
    // Thread-local objects are destroyed before join returns, so the checks below see the state
    // after the worker's cache is gone.
    worker.join();
    EXPECT_EQ(entriesInThread, 1);
    EXPECT_TRUE(stored.expired());
    EXPECT_EQ(nfpCacheUsage().entries, entriesHere);
}

namespace {

// One group searched on its own on a sheet with optional committed parts.
struct SearchBench {
    SearchBench(const QPolygonF &sheet, double spacing)
        : engine(sheet, {}, {}, {}, 30, 60, 0.15, spacing), context(engine)
    {
    }
    // A group's index is its position in the three parallel lists, so they must grow together.
    // Shape keys run 4 * index + r: group 1 turned by 90 degrees gets 5. Every group starts in a
    // shape class of its own, which a test may overwrite before searching.
    void addGroup(const PolygonGroup &g)
    {
        const int index = int(groups.size());
        groups.append(g);
        QList<RotationVariant> variants;
        for (int r = 0; r < 4; ++r) {
            RotationVariant v = engine.makeRotationVariant(g, 90.0 * r);
            v.shapeKey = 4 * index + r;
            variants.append(v);
        }
        variantsByGroup.append(variants);
        shapeClass.append(index);
    }
    // Commit parts before calling this, since the snapshot is taken from the state at that moment.
    // The search writes its result into best; the memo belongs to the bench and carries over to
    // later searches.
    BestCandidate searchNfp(int index)
    {
        BestCandidate best;
        NfpStats stats;
        context.takeSnapshot();
        NfpGroupSearch search{variantsByGroup[index], index, groups, shapeClass, variantsByGroup,
                              freeRegionBounds, memo, false, engine.nfpCandidateLimit, context,
                              best, stats};
        nfpCandidatesForGroup(search);
        return best;
    }
    // Must stay declared before context, which is built from it: members are initialised in
    // declaration order.
    PolygonNesting engine;
    PlacementContext context;
    QList<PolygonGroup> groups;
    QList<QList<RotationVariant>> variantsByGroup;
    QList<int> shapeClass;
    QList<IntRect> freeRegionBounds;
    NfpMemo memo;
};

} // namespace

TEST(NfpCandidates, emptySheetPicksTheHighLeftCorner)
{
    SearchBench bench(rect(0, 0, 1000, 500), 0.0);
    bench.addGroup(group(rect(0, 0, 100, 50)));
    const BestCandidate best = bench.searchNfp(0);
    EXPECT_EQ(best.variantIdx, 0);
    EXPECT_EQ(best.x, 0);
    EXPECT_EQ(best.y, 450000);
    // The left and top sides touch, 150 of 300 mm of perimeter, which gives 500000. The left edge
    // adds 1000 and the height 10 * 450 / 500 = 9. Turned upright, the part would reach only y =
    // 400 mm and score 501008.
    EXPECT_DOUBLE_EQ(best.score, 501009.0);
    EXPECT_TRUE(bench.context.state.committedGroups.isEmpty());
}

// Beside a committed part the search offers a valid position and leaves the state as it was;
// the memo keeps one sum per pair of shape class and rotation.
TEST(NfpCandidates, besideACommittedPartOffersAValidPositionWithoutCommitting)
{
    // The first part fills the sheet's full height at the left, so the second can only stand to
    // its right, from 200 + 4 = 204 mm on.
    SearchBench bench(rect(0, 0, 1000, 500), 4.0);
    bench.addGroup(group(rect(0, 0, 200, 500)));
    bench.addGroup(group(rect(0, 0, 100, 50)));
    ASSERT_TRUE(bench.context.tryPlaceVariant(bench.variantsByGroup[0][0], 0, 0, true));
    const BestCandidate best = bench.searchNfp(1);
    ASSERT_GE(best.variantIdx, 0);
    const RotationVariant &v = bench.variantsByGroup[1][best.variantIdx];
    EXPECT_TRUE(bench.context.tryPlaceVariant(v, best.x, best.y, false));
    EXPECT_GE(best.x, 204000);
    // One committed part in one rotation against four rotations of the searched group makes four
    // sums.
    EXPECT_EQ(bench.memo.size(), 4);
    EXPECT_EQ(bench.context.state.committedGroups.size(), 1);
    EXPECT_EQ(bench.context.state.committedInflated.size(), 1u);
}

// Regression: two copies of one shape drawn at different places share a class and so a memo
// entry; the sum must land at each copy's own position. Copy 1 stands at the bottom right,
// copy 0 (drawn 500 mm further left) at the top left; the best place is under copy 0.
TEST(NfpCandidates, memoSharedByCopiesDrawnApartFollowsEachCopy)
{
    SearchBench bench(rect(0, 0, 1000, 500), 0.0);
    bench.addGroup(group(rect(0, 0, 100, 100)));
    bench.addGroup(group(rect(500, 0, 100, 100)));
    bench.addGroup(group(rect(0, 0, 100, 50)));
    // Replaces the separate classes given by addGroup, so the two 100 mm squares share one.
    bench.shapeClass = {0, 0, 1};
    // The position is where the variant's lower left corner goes, not a translation: this copy is
    // drawn at x = 500 mm and so moves by 400 mm, while copy 0 does not move in x at all.
    ASSERT_TRUE(bench.context.tryPlaceVariant(bench.variantsByGroup[1][0], 900000, 0, true));
    ASSERT_TRUE(bench.context.tryPlaceVariant(bench.variantsByGroup[0][0], 0, 400000, true));
    const BestCandidate best = bench.searchNfp(2);
    EXPECT_EQ(best.variantIdx, 0);
    EXPECT_EQ(best.x, 0);
    EXPECT_EQ(best.y, 350000);
    // Left side and top touch for 500000, the left edge adds 1000, and the height adds 10 * 350 /
    // 500 = 7.
    EXPECT_DOUBLE_EQ(best.score, 501007.0);
    // Two committed copies would need eight sums if their class were not shared.
    EXPECT_EQ(bench.memo.size(), 4);
}

// The part is 1200 x 600 mm, too wide as drawn and too high when turned, so no rotation fits 1000
// x 500 and best keeps its initial values.
TEST(NfpCandidates, oversizedGroupSkipsEveryVariantAndLeavesBestAlone)
{
    SearchBench bench(rect(0, 0, 1000, 500), 0.0);
    bench.addGroup(group(rect(0, 0, 1200, 600), QStringLiteral("Big")));
    MessageCapture log;
    const BestCandidate best = bench.searchNfp(0);
    EXPECT_EQ(best.variantIdx, -1);
    EXPECT_EQ(best.score, -1.0);
    EXPECT_EQ(log.lines(QtDebugMsg).count(QStringLiteral("    SKIPPED: too large for container")), 4);
    EXPECT_TRUE(log.contains(QStringLiteral("NFP: trying 4 rotation variants for group 0 \"Big\" container: 1000 x 500")));
    EXPECT_TRUE(log.contains(QStringLiteral("  Variant 1 rotation= 90 size: 600 x 1200 container: 1000 x 500")));
}

TEST(GridStep, hundredMillimetrePartInSheetWindow)
{
    PolygonNesting engine(rect(0, 0, 3000, 1500), {}, {}, {}, 30, 60, 0.15, 0.0);
    const RotationVariant v = engine.makeRotationVariant(group(rect(0, 0, 100, 100)), 0.0);
    const IntRect window{0, 0, 3000000, 1500000};
    EXPECT_EQ(gridStep(v, window, false), 106055);

    PlacementContext context(engine);
    context.takeSnapshot();
    const QList<SearchWindow> windows{{-1.0, window, 0}};
    const QList<RotationVariant> variants{v};
    BestCandidate best;
    GridStats stats;
    GridGroupSearch search{windows, variants, false, context, best, stats};
    gridCandidatesForGroup(search);
    // The grid has 29 columns and 15 rows, 435 positions for the single variant.
    EXPECT_EQ(stats.grid, 29 * 15);
    EXPECT_EQ(stats.tried, 1);
    EXPECT_EQ(stats.skipSz, 0);
    EXPECT_EQ(best.variantIdx, 0);
    EXPECT_EQ(best.x, 0);
    // No grid position puts the part over the sheet's edge, so the last column and row must leave
    // room for its 100 mm.
    EXPECT_EQ(context.trialStats.boundsF, 0);
}

TEST(GridStep, smallPartsUseTheFloorStepAndHugeWindowsStayNearTheBudget)
{
    PolygonNesting engine(rect(0, 0, 10, 10), {}, {}, {}, 30, 60, 0.15, 0.0);
    const RotationVariant small = engine.makeRotationVariant(group(rect(0, 0, 30, 30)), 0.0);
    const RotationVariant justAbove = engine.makeRotationVariant(group(rect(0, 0, 33.34, 33.34)), 0.0);
    const IntRect tiny{0, 0, 1000, 1000};
    EXPECT_EQ(gridStep(small, tiny, false), 150);
    EXPECT_EQ(gridStep(justAbove, tiny, false), 150);
    // Setting the last argument halves the floor step from 150 to 75.
    EXPECT_EQ(gridStep(small, tiny, true), 75);

    // 2e12 units square: the point estimate would overflow 64-bit integers as a product.
    const IntRect huge{-1000000000000, -1000000000000, 1000000000000, 1000000000000};
    const qint64 d = gridStep(small, huge, false);
    // Between 300 and 500 points means a step of roughly 9e10 to 1.15e11 units, about 17 to 22 per
    // side.
    const double points = (2e12 / double(d)) * (2e12 / double(d));
    EXPECT_GT(points, 300.0);
    EXPECT_LT(points, 500.0);
}

// The size test must accept equality: a window of exactly 100 x 50 mm holds one position, and a
// single unit less in either direction skips the variant before any trial.
TEST(GridCandidates, windowAsLargeAsTheVariantIsSearched)
{
    PolygonNesting engine(rect(0, 0, 1000, 500), {}, {}, {}, 30, 60, 0.15, 0.0);
    const RotationVariant v = engine.makeRotationVariant(group(rect(0, 0, 100, 50)), 0.0);
    const QList<RotationVariant> variants{v};
    const struct {
        const char *name;
        IntRect window;
        int tried, skipSz;
    } cases[] = {
        {"exact fit", {200000, 100000, 300000, 150000}, 1, 0},
        {"one unit narrower", {200000, 100000, 299999, 150000}, 0, 1},
        {"one unit lower", {200000, 100000, 300000, 149999}, 0, 1},
    };
    for (const auto &c : cases) {
        // A fresh context for each case keeps one search's state and trial counters out of the
        // next.
        PlacementContext context(engine);
        context.takeSnapshot();
        const QList<SearchWindow> windows{{0.5, c.window, 0}};
        BestCandidate best;
        GridStats stats;
        GridGroupSearch search{windows, variants, false, context, best, stats};
        gridCandidatesForGroup(search);
        EXPECT_EQ(stats.tried, c.tried) << c.name;
        EXPECT_EQ(stats.skipSz, c.skipSz) << c.name;
        EXPECT_EQ(best.variantIdx, c.tried ? 0 : -1) << c.name;
    }
}
