// Stop-test sweeps for the refinement routines: a predicate that starts firing at one poll and
// then stays set, as a raised stop flag or a spent budget does, moved from the first poll to the
// last one a full call makes.
#pragma once

#include "nestingRefinement.h"

#include <gtest/gtest.h>

#include <functional>

namespace RefinementStops {

// Counts its polls; answers true from poll number `fireAt` on (counted from 1; 0 never fires).
struct PollCounter {
    int polls = 0;
    int fireAt = 0;

    NestingRefinement::StopPredicate predicate()
    {
        return [this] { return ++polls >= fireAt && fireAt > 0; };
    }
};

// `call` runs the routine with the given stop test and says whether it gave a positive answer
// (true, a non-empty list). The unstopped call must be positive; a stop at any one of its polls
// must make the answer negative. Returns the number of polls of the full call. A first call
// fills the shape cache, so that every later call makes the same polls.
inline int expectEveryStopGivesNothing(const std::function<bool(const NestingRefinement::StopPredicate &)> &call,
                                       const char *what)
{
    call({});
    PollCounter full;
    EXPECT_TRUE(call(full.predicate())) << what << ": the unstopped call";
    EXPECT_GT(full.polls, 0) << what;
    for (int n = 1; n <= full.polls; ++n) {
        PollCounter once{0, n};
        EXPECT_FALSE(call(once.predicate())) << what << ": stopped at poll " << n << " of " << full.polls;
    }
    return full.polls;
}

} // namespace RefinementStops
