// A refinement search stopped from another thread while it runs.
#include "nestingRefinementKernel.h"
#include "../bench/mixedLayouts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace NestingRefinement;

namespace {

TEST(RefineThreads, cancelFromAnotherThreadKeepsAValidLayout)
{
    const QList<Sheet> input = MixedLayouts::shelfLayout(30, 1000, 600, 5.0, 21);
    ASSERT_GE(input.size(), 2);
    QList<Sheet> sheets = input;
    std::atomic<bool> cancel{false};
    std::promise<void> improved;
    std::promise<void> cancelSet;
    std::future<void> cancelSeen = cancelSet.get_future();
    int calls = 0;
    Stats stats;
    // The search stands still in its first progress call until the flag is set, so the flag is
    // certainly raised while the search runs.
    std::thread search([&] {
        stats = refine(sheets, 5.0, {600000, 1000, 8, 3}, &cancel, [&](const QList<Sheet> &, const Stats &) {
            if (++calls == 1) {
                improved.set_value();
                cancelSeen.wait();
            }
        });
        // A search that found nothing to improve must not leave the test waiting.
        if (calls == 0)
            improved.set_value();
    });
    improved.get_future().wait();
    cancel.store(true);
    cancelSet.set_value();
    search.join();

    EXPECT_TRUE(stats.cancelled);
    EXPECT_FALSE(stats.timedOut);
    EXPECT_TRUE(stats.validated);
    EXPECT_EQ(stats.improvements, 1);
    EXPECT_EQ(calls, 1);
    BaselineSheets baselineSheets;
    BaselineParts baselineParts;
    ASSERT_EQ(buildBaseline(input, baselineSheets, baselineParts, {}), BaselineBuild::Built);
    EXPECT_TRUE(validateAgainstBaseline(sheets, 5.0, baselineSheets, baselineParts, {}));
}

} // namespace
