// The layout validators and the candidate search called from many threads at once, each
// thread with its own shape and sum caches.
#include "nestingRefinement.h"
#include "nestingRefinementFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

using namespace NestingRefinement;
using namespace RefinementFixtures;

namespace {

// A 10 × 10 grid of random parts, each in its own 60 mm cell, so neighbours keep 3 mm.
QList<Group> randomLayout(std::mt19937 &rng)
{
    // One generator is passed by reference through all hundred parts, so each part's numbers
    // depend on how many the earlier parts drew.
    std::uniform_real_distribution<double> size(10, 26);
    QList<Group> parts;
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column)
            parts.append(randomPart(rng, 30 + 60 * column, 30 + 60 * row, size(rng)));
    }
    return parts;
}

TEST(KernelThreads, eightThreadsAgreeWithOneThread)
{
    // The fixed seed repeats the same shapes on each run. The layout draws first and the probes
    // continue the sequence, so a change to randomLayout also changes the probes.
    std::mt19937 rng(77);
    const QList<Group> layout = randomLayout(rng);
    const QSizeF sheet(600, 600);
    QList<Group> probes;
    // The position arguments step by 14 and 13 against a grid pitch of 60, from (15, 15) to (561,
    // 522), so the probes meet the cells at shifting offsets and give both answers.
    for (int i = 0; i < 40; ++i)
        probes.append(randomPart(rng, 15 + 14 * i, 15 + 13 * i, 8));
    // The reference answers are computed on this thread before any worker starts.
    QList<bool> expected;
    for (const Group &probe : probes)
        expected.append(validateSheetPlacements(probe, layout, sheet, 3, {}));
    const bool listExpected = validatePlacementList(layout, sheet, 3, {});
    // The candidate search uses the per-thread sum cache as well.
    const Group plate = group(rect(0, 0, 50, 50), {rect(10, 10, 30, 30)});
    const QList<Group> hostLayout = {plate, square(12, 12, 6)};
    const CandidateRequest inHole{4, 12, true, -1, -1};
    const QList<Group> candidatesExpected = findHoleCandidates(square(0, 0, 8), hostLayout, sheet, 1, inHole, {});
    // The workers call first() on these lists once the sizes match, so an empty reference would
    // have them read from an empty list.
    ASSERT_FALSE(candidatesExpected.isEmpty());
    ASSERT_TRUE(listExpected);
    // With only one kind of answer, a validator that returned a constant would pass the
    // comparison.
    ASSERT_TRUE(expected.contains(true));
    ASSERT_TRUE(expected.contains(false));

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The thread number is copied because the loop changes it while threads start; the rest is
        // captured by reference and outlives the threads through the joins below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                // The starting probe is staggered: threads 0 and 4 begin at probe 0, threads 3 and
                // 7 at probe 3, so the threads don't all ask for the same shapes in step.
                for (qsizetype i = (t % 4); i < probes.size(); ++i) {
                    if (validateSheetPlacements(probes[i], layout, sheet, 3, {}) != expected[i])
                        mismatches.fetch_add(1);
                }
                if (validatePlacementList(layout, sheet, 3, {}) != listExpected)
                    mismatches.fetch_add(1);
                const QList<Group> found = findHoleCandidates(square(0, 0, 8), hostLayout, sheet, 1, inHole, {});
                // The size test comes first, so first() runs only on a list as long as the
                // non-empty reference.
                if (found.size() != candidatesExpected.size()
                    || found.first().contour != candidatesExpected.first().contour)
                    mismatches.fetch_add(1);
            }
        });
    }
    // Joining before the count is read makes it final, and keeps the captured locals alive until
    // the last thread is done.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
