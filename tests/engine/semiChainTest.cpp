// Chain search: the half-turned second copy of a shape, its saving, and the process-wide memo.
#include "polygonNestingRaster.h"
#include "semiShapes.h"

#include <gtest/gtest.h>

using namespace NestRaster;
using namespace SemiShapes;

TEST(SemiChain, rightTriangleCompletesItsRectangle)
{
    // A half-turned copy of a right triangle fills the other half of its 40 x 30 box. The pair
    // then needs 1200 mm² where two separate boxes take 2400, which is the saving of 0.5 expected
    // below.
    const QPolygonF triangle({QPointF(0, 0), QPointF(40, 0), QPointF(0, 30)});
    const ChainResult r = chainSearch(QStringLiteral("triangle"), {triangle}, 0.0, 0.0);
    ASSERT_TRUE(r.found);
    EXPECT_NEAR(r.offset.x(), 0.0, 0.01);
    EXPECT_NEAR(r.offset.y(), 0.0, 0.01);
    EXPECT_NEAR(r.pairRect.width(), 40.0, 0.01);
    EXPECT_NEAR(r.pairRect.height(), 30.0, 0.01);
    EXPECT_NEAR(r.saving, 0.5, 1e-3);
    EXPECT_FALSE(r.alternatives.isEmpty());
    EXPECT_FALSE(r.thirdFound);
    // This flag is true even though no third copy was found, so it tells nothing unless thirdFound
    // is set.
    EXPECT_TRUE(r.thirdSameOrientation);
}

TEST(SemiChain, rectangleAndDegenerateInputFindNoPair)
{
    // A rectangle already fills its box, so turning a copy cannot make the pair smaller than two
    // boxes side by side.
    const ChainResult r = chainSearch(QStringLiteral("rect"), {rect(0, 0, 50, 20)}, 0.0, 2.0);
    EXPECT_FALSE(r.found);
    EXPECT_TRUE(r.alternatives.isEmpty());
    EXPECT_LE(r.saving, 1e-4); // rounding of the grown outlines only

    const ChainResult empty = chainSearch(QStringLiteral("none"), {}, 0.0, 2.0);
    EXPECT_FALSE(empty.found);
    EXPECT_EQ(empty.saving, 0.0);
    EXPECT_TRUE(empty.thirdSameOrientation);
    // A loop of zero height has no area to save on and has to end as not found, like an empty
    // list.
    const ChainResult flat = chainSearch(QStringLiteral("flat"), {rect(0, 0, 50, 0)}, 0.0, 2.0);
    EXPECT_FALSE(flat.found);
}

TEST(SemiChain, memoKeysRoundAngleAndSpacing)
{
    // The key holds the angle in tenths of a degree and the spacing in hundredths of a millimetre:
    // 90.0 gives a900 and 2.0 gives s200.
    EXPECT_EQ(chainMemoKey(QStringLiteral("sig"), 90.0, 2.0), QStringLiteral("sig|a900|s200"));
    struct Case {
        double angleA, spacingA, angleB, spacingB;
        bool shared;
    } const cases[] = {
        {0, 2.000, 0, 2.004, true},
        {0, 2.000, 0, 2.010, false},
        {90.04, 1.0, 90.0, 1.0, true},
        {90.05, 1.0, 90.0, 1.0, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(chainMemoKey(QStringLiteral("s"), c.angleA, c.spacingA)
                      == chainMemoKey(QStringLiteral("s"), c.angleB, c.spacingB),
                  c.shared)
            << c.angleA << " " << c.spacingA << " vs " << c.angleB << " " << c.spacingB;
    }
}

TEST(SemiChain, repeatedRequestRunsTheSearchOnce)
{
    // A full memo from earlier cases would compute every request again.
    clearChainMemo();
    const QPolygonF triangle({QPointF(0, 0), QPointF(20, 0), QPointF(0, 20)});
    // The run counter covers the whole process, so tests compare differences and never absolute
    // values.
    const std::uint64_t before = chainSearchRuns();
    const ChainResult first = chainSearch(QStringLiteral("t"), {triangle}, 0.0, 2.000);
    // Same key: same signature, spacing within the rounding, loops elsewhere on the sheet.
    const ChainResult second = chainSearch(QStringLiteral("t"), {triangle.translated(500, 0)}, 0.0, 2.004);
    EXPECT_EQ(chainSearchRuns(), before + 1);
    EXPECT_EQ(second.offset, first.offset);
    EXPECT_EQ(second.pairRect, first.pairRect);
    chainSearch(QStringLiteral("t"), {triangle}, 0.0, 2.010);
    EXPECT_EQ(chainSearchRuns(), before + 2);
}

TEST(SemiChain, memoStopsStoringAtItsLimit)
{
    clearChainMemo();
    // Each signature is new and would add an entry. Without loops there is little to search, which
    // keeps filling the memo cheap.
    for (int i = 0; i < kChainMemoLimit + 50; ++i)
        chainSearch(QStringLiteral("degenerate-%1").arg(i), {}, 0.0, 1.0);
    EXPECT_EQ(chainMemoSize(), kChainMemoLimit);
    // Still answered past the limit, just computed again.
    const std::uint64_t before = chainSearchRuns();
    // This signature was requested in the loop above, but after the memo had filled up, so it was
    // not stored and is searched again.
    chainSearch(QStringLiteral("degenerate-%1").arg(kChainMemoLimit + 10), {}, 0.0, 1.0);
    EXPECT_EQ(chainSearchRuns(), before + 1);
    // Leaves room for later tests in this process, which could not store anything in a full memo.
    clearChainMemo();
}

TEST(SemiChain, stoppedSearchIsNotRemembered)
{
    clearChainMemo();
    const QPolygonF l = lShape(60, 40);
    // The callback asks for a stop from its first call. Storing the unfinished result would make
    // "not found" the lasting answer for this key.
    const ChainResult stopped = chainSearch(QStringLiteral("l"), {l}, 0.0, 2.0, [] { return true; });
    EXPECT_FALSE(stopped.found);
    EXPECT_EQ(chainMemoSize(), 0);
    // The next request searches in full and finds the pair the stop cut short.
    const std::uint64_t before = chainSearchRuns();
    EXPECT_TRUE(chainSearch(QStringLiteral("l"), {l}, 0.0, 2.0).found);
    EXPECT_EQ(chainSearchRuns(), before + 1);
    EXPECT_EQ(chainMemoSize(), 1);
}
