// The hole and free-region candidate search of the refinement kernel.
#include "nestingRefinement.h"
#include "nestingRefinementKernel.h"
#include "nestingRefinementFixtures.h"
#include "exactGeometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace NestingRefinement;
using namespace RefinementFixtures;

namespace {

// Exercises findHoleCandidates, from its limits and refusals to the order, uniqueness and legality
// of the positions it returns. Each test builds a few placed parts, describes the wanted search
// with request(), whose defaults of -1 name no particular part or hole, and inspects the returned
// groups. A SearchTrace shows what the list alone cannot: turns used, regions visited, positions
// evaluated and pair budget left. Fixed layouts pin single rules, and the random sheets at the end
// check legality in general with two separate validators.
CandidateRequest request(int maxCandidates, int samples, bool holesOnly, int partIndex = -1, int holeIndex = -1)
{
    return CandidateRequest{maxCandidates, samples, holesOnly, partIndex, holeIndex};
}

// A 20 × 9 outline with a 1 × 1 notch in one corner, so every quarter-turn is told apart.
Group notchedBar()
{
    return group(QPolygonF({{0, 0}, {19, 0}, {19, 1}, {20, 1}, {20, 9}, {0, 9}}));
}

TEST(CandidateSearch, limitsFollowTheRequest)
{
    struct Case {
        int samples;
        int maxCandidates;
        SearchLimits expected;
    };
    // The rows fit samples held to 4..256, at most 64 results, samples squared held to 128..8192
    // per turn, and four times that in all. For 24 samples: 24 × 24 = 576 and 4 × 576 = 2304; for
    // 1 sample the floor of 128 applies and gives 512.
    const Case cases[] = {
        {1, 1, {4, 1, 128, 512}},
        {24, 1, {24, 1, 576, 2304}},
        {64, 8, {64, 8, 4096, 16384}},
        {1000, 100, {256, 64, 8192, 32768}},
    };
    for (const Case &c : cases) {
        // The rows list samples first, while request() takes the candidate count first.
        const SearchLimits limits = searchLimits(request(c.maxCandidates, c.samples, false));
        EXPECT_EQ(limits.samples, c.expected.samples) << c.samples;
        EXPECT_EQ(limits.maxOut, c.expected.maxOut) << c.samples;
        EXPECT_EQ(limits.perTurn, c.expected.perTurn) << c.samples;
        EXPECT_EQ(limits.evaluations, c.expected.evaluations) << c.samples;
    }
}

// Bad input gives an empty list, so from the list alone a caller cannot tell it from a search that
// found no room. Each row breaks one condition of an otherwise usable request.
TEST(CandidateSearch, refusesBadInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        QSizeF sheet;
        double spacing;
        CandidateRequest request;
    };
    const Case cases[] = {
        {"hole without part", {1000, 500}, 1, request(1, 24, false, -1, 0)},
        {"zero width", {0, 500}, 1, request(1, 24, false)},
        {"width 2e8", {2e8, 500}, 1, request(1, 24, false)},
        {"negative spacing", {1000, 500}, -1, request(1, 24, false)},
        {"NaN spacing", {1000, 500}, nan, request(1, 24, false)},
        {"no candidates wanted", {1000, 500}, 1, request(0, 24, false)},
        {"no samples", {1000, 500}, 1, request(1, 0, false)},
        {"part index below -1", {1000, 500}, 1, request(1, 24, false, -2)},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(findHoleCandidates(square(0, 0, 10), {}, c.sheet, c.spacing, c.request, {}).isEmpty()) << c.name;
    // The edge from (0, 0) to (10, 10) meets the closing stretch from (10, 0) to (0, 5) at about
    // (3.33, 3.33). Such an outline is refused both as the part to place and as a part already on
    // the sheet.
    const Group selfCrossing = group(QPolygonF({{0, 0}, {10, 10}, {10, 0}, {0, 5}}));
    EXPECT_TRUE(findHoleCandidates(selfCrossing, {}, {1000, 500}, 1, request(1, 24, false), {}).isEmpty());
    EXPECT_TRUE(findHoleCandidates(square(0, 0, 10), {selfCrossing}, {1000, 500}, 1, request(1, 24, false), {})
                    .isEmpty());
}

TEST(CandidateSearch, placedGroupOutsideTheSheetEmptiesTheResult)
{
    const QSizeF sheet(1000, 500);
    // The right edge lies at 1000.0000002, an overhang of 2e-7, and the whole result is empty
    // although the sheet has plenty of room. The next check overhangs by 5e-8 and is accepted, so
    // the tolerance lies between the two.
    EXPECT_TRUE(findHoleCandidates(square(0, 0, 10), {square(900 + 2e-7, 0, 100)}, sheet, 1, request(1, 8, false), {})
                    .isEmpty());
    EXPECT_EQ(findHoleCandidates(square(0, 0, 10), {square(900 + 5e-8, 0, 100)}, sheet, 1, request(1, 8, false), {})
                  .size(),
              1);
}

TEST(CandidateSearch, emptySheetTakesThePartAtTheFarLeftCorner)
{
    Group part = group(rect(300, 300, 100, 50));
    part.name = QStringLiteral("bracket");
    part.id = 7;
    SearchTrace trace;
    const QList<Group> found = findHoleCandidates(part, {}, {1000, 500}, 5, request(1, 24, false), {}, &trace);
    ASSERT_EQ(found.size(), 1);
    // The position has the smallest x and the largest y: the part spans 0..100 and 450..500. It
    // touches both sheet edges although the spacing is 5, so spacing applies between parts and not
    // towards the sheet's border.
    EXPECT_EQ(found[0].contour.boundingRect(), QRectF(0, 450, 100, 50));
    EXPECT_EQ(found[0].name, QStringLiteral("bracket"));
    EXPECT_EQ(found[0].id, 7);
    EXPECT_EQ(trace.rotations, QList<int>({0}));
    // With nothing placed, the free area of the sheet is the only region.
    EXPECT_EQ(trace.regions, 1);
}

TEST(CandidateSearch, narrowHoleTakesOnlyTheQuarterTurns)
{
    // With spacing 1 on each side, the 12 × 30 hole leaves 10 × 28. A 20 × 9 part is too wide as
    // drawn, but turned to 9 × 20 it fits.
    const Group plate = group(rect(0, 0, 40, 50), {rect(10, 10, 12, 30)});
    for (const Group &part : {notchedBar(), group(rect(0, 0, 20, 9))}) {
        SearchTrace trace;
        const QList<Group> found =
            findHoleCandidates(part, {plate}, {100, 100}, 1, request(64, 24, true), {}, &trace);
        ASSERT_FALSE(found.isEmpty());
        for (const int rotation : trace.rotations)
            EXPECT_TRUE(rotation == 1 || rotation == 3) << rotation;
        for (const Group &g : found) {
            EXPECT_EQ(g.contour.boundingRect().size(), QSizeF(9, 20));
            EXPECT_TRUE(validateSheetPlacements(g, {plate}, {100, 100}, 1, {}));
            EXPECT_TRUE(partNestedInHole(g, plate, 1, {}));
        }
    }
    // Only the notched bar can prove that both turns are tried: for the plain rectangle, turns 1
    // and 3 give the same outline, so one of them may be dropped as a duplicate.
    SearchTrace notched;
    findHoleCandidates(notchedBar(), {plate}, {100, 100}, 1, request(64, 24, true), {}, &notched);
    EXPECT_TRUE(notched.rotations.contains(1));
    EXPECT_TRUE(notched.rotations.contains(3));
}

TEST(CandidateSearch, returnsEachGeometryOnceAndAtMost64)
{
    // The placed squares give alignment anchors, so far more than 64 positions are legal; the
    // four turns of the square reach the same positions, which are returned once.
    const QList<Group> placed = {square(400, 200, 50), square(100, 100, 30)};
    SearchTrace trace;
    const QList<Group> found =
        findHoleCandidates(square(0, 0, 10), placed, {1000, 500}, 1, request(100, 64, false), {}, &trace);
    // The request asks for 100, and the limit of 64 results cuts it.
    EXPECT_EQ(found.size(), 64);
    // 64 samples allow 64 × 64 = 4096 evaluations per turn, over four turns.
    EXPECT_LE(trace.evaluated, 4 * 4096);
    QSet<QByteArray> keys;
    for (const Group &g : found)
        keys.insert(groupKey(g));
    // Equal geometry gives equal keys, so a set as large as the list means that no position came
    // back twice.
    EXPECT_EQ(keys.size(), found.size());
}

TEST(CandidateSearch, holesOnlyWithoutHolesFindsNothing)
{
    EXPECT_TRUE(findHoleCandidates(square(0, 0, 10), {square(0, 0, 50)}, {1000, 500}, 1, request(4, 24, true), {})
                    .isEmpty());
    // A hole too small for the part is no region either.
    const Group plate = group(rect(0, 0, 50, 50), {rect(10, 10, 11, 11)});
    SearchTrace trace;
    EXPECT_TRUE(findHoleCandidates(square(0, 0, 10), {plate}, {1000, 500}, 1, request(4, 24, true), {}, &trace)
                    .isEmpty());
    // Spacing 1 on each side leaves 9 × 9 of the 11 × 11 hole, too little for the 10 × 10 square,
    // so the hole is not even counted as a region.
    EXPECT_EQ(trace.regions, 0);
}

TEST(CandidateSearch, smallerHoleFirstThenPlacedAndHoleOrder)
{
    // Holes 0 and 1 of the first plate have equal area; the second plate's hole is smaller.
    const Group first = group(rect(0, 0, 100, 50), {rect(60, 10, 30, 30), rect(10, 10, 30, 30)});
    const Group second = group(rect(0, 60, 50, 50), {rect(10, 70, 25, 25)});
    const QSizeF sheet(200, 200);
    const auto inside = [](const Group &g, const QRectF &r) { return r.contains(g.contour.boundingRect()); };

    // The hole of 25 × 25 = 625 wins over the two of 900, although its plate comes second in the
    // list.
    const QList<Group> best = findHoleCandidates(square(0, 0, 10), {first, second}, sheet, 1, request(1, 8, true), {});
    ASSERT_EQ(best.size(), 1);
    EXPECT_TRUE(inside(best[0], QRectF(10, 70, 25, 25)));

    // Part index 0 limits the search to the first plate. Its holes tie on area, so the lower hole
    // index decides: hole 0 at x = 60, not hole 1 further left.
    const QList<Group> firstPlate =
        findHoleCandidates(square(0, 0, 10), {first, second}, sheet, 1, request(1, 8, true, 0), {});
    ASSERT_EQ(firstPlate.size(), 1);
    EXPECT_TRUE(inside(firstPlate[0], QRectF(60, 10, 30, 30)));

    // Naming hole 1 as well overrides the tie and selects the hole at x = 10.
    const QList<Group> namedHole =
        findHoleCandidates(square(0, 0, 10), {first, second}, sheet, 1, request(1, 8, true, 0, 1), {});
    ASSERT_EQ(namedHole.size(), 1);
    EXPECT_TRUE(inside(namedHole[0], QRectF(10, 10, 30, 30)));
}

TEST(CandidateSearch, pairBudgetIsFreshPerCallAndCachedSumsAreFree)
{
    const Group plate = group(rect(0, 0, 50, 50), {rect(10, 10, 30, 30)});
    const Group nested = square(12, 12, 6);
    SearchTrace first;
    const QList<Group> a = findHoleCandidates(square(0, 0, 8), {plate, nested}, {100, 100}, 1,
                                              request(4, 16, true), {}, &first);
    ASSERT_FALSE(a.isEmpty());
    // Holds only if no earlier call has already cached the sums of these shapes, so another test
    // that used the same ones could make it fail.
    EXPECT_LT(first.pairsLeft, kSearchPairBudget);
    SearchTrace second;
    const QList<Group> b = findHoleCandidates(square(0, 0, 8), {plate, nested}, {100, 100}, 1,
                                              request(4, 16, true), {}, &second);
    // The repeated call finds its sums in the cache and spends nothing. A full budget also shows
    // that the first call's spending is not carried over.
    EXPECT_EQ(second.pairsLeft, kSearchPairBudget);
    ASSERT_EQ(b.size(), a.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        EXPECT_EQ(b[i].contour, a[i].contour);
    // The first candidates come from the exact feasible region: clear of the nested part.
    for (const Group &g : a)
        EXPECT_TRUE(validateSheetPlacements(g, {plate, nested}, {100, 100}, 1, {}));
}

TEST(CandidateSearch, stopAtAnyPointGivesNothing)
{
    const Group plate = group(rect(0, 0, 50, 50), {rect(10, 10, 30, 30)});
    const QList<Group> placed = {plate};
    const CandidateRequest wanted = request(4, 8, false);
    int polls = 0;
    const auto counting = [&polls] { ++polls; return false; };
    ASSERT_FALSE(findHoleCandidates(square(0, 0, 10), placed, {200, 200}, 1, wanted, counting).isEmpty());
    // The first run may fill caches and so poll differently. The count is taken from a second run,
    // which matches the state that the stopped runs below will meet.
    polls = 0;
    ASSERT_FALSE(findHoleCandidates(square(0, 0, 10), placed, {200, 200}, 1, wanted, counting).isEmpty());
    const int total = polls;
    // Covers the first poll, the middle, the last but one and the very last. Even a stop at the
    // final poll must discard what was already found.
    for (const int at : {1, total / 2, total - 1, total}) {
        polls = 0;
        // Once reached, the stop stays on, so a later poll in the same call cannot see it
        // withdrawn.
        const auto stopAt = [&polls, at] { return ++polls >= at; };
        EXPECT_TRUE(findHoleCandidates(square(0, 0, 10), placed, {200, 200}, 1, wanted, stopAt).isEmpty()) << at;
    }
}

TEST(CandidateSearch, quarterTurnCopyTurnsAndMovesToTheOrigin)
{
    Group g = group(rect(5, 5, 20, 10), {rect(7, 7, 2, 3)});
    const Group once = quarterTurnCopy(g, 1);
    EXPECT_EQ(once.contour.boundingRect(), QRectF(0, 0, 10, 20));
    // (x, y) → (−y, x): the hole at x 7..9, y 7..10 lands at x −10..−7, y 7..9, then moves by (15, −5).
    EXPECT_EQ(once.holes[0].boundingRect(), QRectF(5, 2, 3, 2));
    // Two turns take the hole to x −9..−7, y −10..−7, and the move by (25, 15) puts it at x
    // 16..18, y 5..8.
    EXPECT_EQ(quarterTurnCopy(g, 2).holes[0].boundingRect(), QRectF(16, 5, 2, 3));
    EXPECT_EQ(quarterTurnCopy(g, 3).holes[0].boundingRect(), QRectF(2, 16, 3, 2));
    EXPECT_EQ(quarterTurnCopy(g, 4).holes[0].boundingRect(), QRectF(2, 2, 2, 3));
    // Turns wrap modulo 4 for negative counts too, so −1 is the same as 3.
    EXPECT_EQ(quarterTurnCopy(g, -1).holes[0], quarterTurnCopy(g, 3).holes[0]);
}

// Random sheets: a few plates with holes and loose parts. Every position returned must pass
// the kernel's own validator and an independent offset-and-intersect check.
TEST(CandidateSearchProperty, everyCandidateIsALegalPlacement)
{
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> size(8, 24);
    std::uniform_real_distribution<double> spacingDraw(0, 3);
    std::uniform_int_distribution<int> cells(3, 9);
    std::uniform_int_distribution<int> choice(0, 3);
    const QSizeF sheet(300, 200);
    int returned = 0;
    int layoutsWithCandidates = 0;
    for (int layout = 0; layout < 100; ++layout) {
        const double spacing = spacingDraw(rng);
        QList<Group> placed;
        const int count = cells(rng);
        for (int c = 0; c < count; ++c) {
            // Five columns 60 apart and two rows 100 apart: cell 7 is centred on (150, 150). Parts
            // are at most 50 wide, so neighbours keep at least 10 between them, more than the
            // largest spacing of 3, and the start layout is itself legal.
            const double cx = 30 + 60 * (c % 5);
            const double cy = 50 + 100 * (c / 5);
            // About one cell in four gets a 50 × 50 plate with a 36 × 36 hole, which leaves a wall
            // of 7.
            placed.append(choice(rng) == 0 ? group(rect(cx - 25, cy - 25, 50, 50), {rect(cx - 18, cy - 18, 36, 36)})
                                           : randomPart(rng, cx, cy, size(rng)));
        }
        // The radius is 4 to 12, so the part is at most 24 across. With spacing 3 on both sides it
        // needs 30 and fits into a plate's hole of 36.
        const Group part = randomPart(rng, 0, 0, 0.5 * size(rng));
        // About a quarter of the searches look into holes only, and those may rightly find nothing
        // when the sheet has no suitable hole.
        const CandidateRequest wanted = request(4, 12, choice(rng) == 0);
        const QList<Group> found = findHoleCandidates(part, placed, sheet, spacing, wanted, {});
        returned += found.size();
        layoutsWithCandidates += found.isEmpty() ? 0 : 1;
        for (const Group &g : found) {
            EXPECT_TRUE(validateSheetPlacements(g, placed, sheet, spacing, {})) << "layout " << layout;
            QList<Group> all = placed;
            all.append(g);
            EXPECT_EQ(ExactCheck::layoutProblems(all, sheet.width(), sheet.height(), spacing), QStringList())
                << "layout " << layout;
        }
    }
    // Keeps the property from passing on empty results: of 100 layouts more than 60 must yield a
    // position, and more than 200 of at most 400 positions must be returned.
    EXPECT_GT(layoutsWithCandidates, 60);
    EXPECT_GT(returned, 200);
}

} // namespace
