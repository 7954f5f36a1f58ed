// The sheet tidy-up trial with the shelf stand-in: the engine variant each trial index asks
// for, when the result counts as complete, and what a stop does.
#include "nestingPasses.h"

#include "sheetReductionFixtures.h"
#include "shelfStandIn.h"

#include <gtest/gtest.h>

using SheetFixtures::box;

namespace {

constexpr double kGap = 5.0;

// Three plates (ids 4, 5, 6; the first with a hole) for the 1000 x 600 sheet inset by the
// spacing.
TidyTrialInput plates(const std::atomic<bool> *cancel, int trial = 0)
{
    TidyTrialInput input;
    input.container = box(kGap, kGap, 1000 - 2 * kGap, 600 - 2 * kGap);
    // The four lists of outlines, names and ids run in parallel. The first two outlines share id
    // 4, so the 50 x 50 box becomes the hole of the 200 x 100 frame and four outlines make three
    // copies.
    input.polygons = {box(0, 0, 200, 100), box(50, 25, 50, 50), box(0, 0, 150, 150),
                      box(0, 0, 80, 60)};
    input.names = {"Frame", "Frame", "Plate", "Tab"};
    input.ids = {4, 4, 5, 6};
    input.spacing = kGap;
    input.cancel = cancel;
    input.trialIndex = trial;
    return input;
}

} // namespace

TEST(TidyTrial, aCompletePlacementIsOkWithItsExtentAndTheEngineLists)
{
    std::atomic<bool> stop{false};
    ShelfStandIn engine(kGap, &stop);
    const TidyTrialResult result = runTidyTrial(plates(&stop), engine);
    ASSERT_TRUE(result.ok);
    // Largest box first from the inset corner (7.5, 7.5) in one row, 5 apart: plate, frame, tab.
    EXPECT_NEAR(result.extent, 7.5 + 150 + 5 + 200 + 5 + 80, 1e-6);
    ASSERT_EQ(result.groups.size(), 3);
    EXPECT_EQ(result.groups[1].sourceItemId, 4);
    EXPECT_EQ(result.groups[1].holes.size(), 1);
    // The solution lists the hole as an outline of its own, three contours plus one hole, while
    // `solutionNames` has one entry per group. The two lists therefore cannot be read by the same
    // index.
    EXPECT_EQ(result.solution.size(), 4);
    EXPECT_EQ(result.solutionNames, (QList<QString>{"Plate", "Frame", "Tab"}));
    const QList<ShelfStandIn::Call> calls = engine.calls();
    ASSERT_EQ(calls.size(), 1);
    // The trial has to hand its cancel flag on to the engine request, or a stop could not reach a
    // run in progress.
    EXPECT_TRUE(calls[0].external);
    EXPECT_EQ(calls[0].container, QSizeF(990, 590));
    EXPECT_EQ(calls[0].spacing, kGap);
}

TEST(TidyTrial, trialIndexSelectsTheEngineVariant)
{
    std::atomic<bool> stop{false};
    ShelfStandIn engine(kGap, &stop);
    // One engine serves all four trials, so the index of a recorded call equals the trial index.
    for (int trial = 0; trial < 4; ++trial)
        runTidyTrial(plates(&stop, trial), engine);
    const QList<ShelfStandIn::Call> calls = engine.calls();
    ASSERT_EQ(calls.size(), 4);
    // The variants against the default settings on the semi-discrete placer without order
    // search: trials 0 to 2 set only the placement bias, trial 3 only interlocking (pairing
    // stays on, as by default).
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE(trial);
        // Starting from default settings means that a field not set here is compared with its
        // default. A variant that touches an extra field fails, while a changed default does not
        // break the test.
        AttemptSettings expected;
        expected.placementMode = 1;
        expected.optimise = false;
        expected.placementBias = trial < 3 ? trial : 0;
        expected.interlock = trial == 3;
        expected.prePairing = true;
        const AttemptSettings &s = calls[trial].settings;
        EXPECT_EQ(s.orderMode, expected.orderMode);
        EXPECT_EQ(s.placementBias, expected.placementBias);
        EXPECT_EQ(s.interlock, expected.interlock);
        EXPECT_EQ(s.swapAxes, expected.swapAxes);
        EXPECT_EQ(s.optimise, expected.optimise);
        EXPECT_EQ(s.placementMode, expected.placementMode);
        EXPECT_EQ(s.prePairing, expected.prePairing);
        EXPECT_EQ(s.skipInterlock, expected.skipInterlock);
        EXPECT_EQ(s.minimiseUsedLength, expected.minimiseUsedLength);
        EXPECT_EQ(s.nfpTimeBudgetMs, expected.nfpTimeBudgetMs);
        EXPECT_EQ(s.nfpCandidateLimit, expected.nfpCandidateLimit);
        EXPECT_EQ(s.rasterResolution, expected.rasterResolution);
        EXPECT_EQ(calls[trial].entry, EngineEntry::RunGA);
    }
}

TEST(TidyTrial, incompleteStoppedOrUnsoundAnswersAreNotOk)
{
    // `id` is the copy the scripted fault acts on, -1 where there is no fault, and `calls` is how
    // often the engine may be asked.
    struct Case {
        const char *name;
        ShelfStandIn::Fault fault;
        int id;
        bool tooBig;
        bool stopFirst;
        int calls;
    };
    using F = ShelfStandIn::Fault;
    const Case cases[] = {
        {"stop before the start", F::None, -1, false, true, 0},
        {"an item too big for the inset sheet", F::None, -1, true, false, 1},
        {"a stop during the run", F::RaiseStop, 3, false, false, 1},
        {"a copy left out", F::Drop, 5, false, false, 1},
        {"a copy twice", F::Repeat, 5, false, false, 1},
        {"a foreign copy", F::Invent, 9, false, false, 1},
        {"a negative id", F::Negate, 6, false, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The flag and the engine are made anew for each case, so a raised stop or a scripted
        // fault cannot leak into the next one.
        std::atomic<bool> stop{c.stopFirst};
        ShelfStandIn engine(kGap, &stop);
        engine.script(0, c.fault, c.id);
        TidyTrialInput input = plates(&stop);
        // A height of 595 would fit the 600 mm sheet but not the 590 mm left by the inset. The
        // engine is still asked once, so the failure shows in its answer.
        if (c.tooBig)
            input.polygons[3] = box(0, 0, 80, 595);
        const TidyTrialResult result = runTidyTrial(input, engine);
        EXPECT_FALSE(result.ok);
        // A failed trial reports extent 0, which is smaller than that of a real placement. Callers
        // must look at `ok` before they compare extents.
        EXPECT_EQ(result.extent, 0.0);
        EXPECT_TRUE(result.groups.isEmpty());
        EXPECT_TRUE(result.solution.isEmpty());
        EXPECT_TRUE(result.solutionNames.isEmpty());
        EXPECT_EQ(engine.callCount(), c.calls);
    }
}

TEST(TidyTrial, emptyInputIsOkWithExtentZero)
{
    std::atomic<bool> stop{false};
    ShelfStandIn engine(kGap, &stop);
    TidyTrialInput input = plates(&stop);
    // The parallel lists are emptied together so that their lengths keep matching.
    input.polygons.clear();
    input.names.clear();
    input.ids.clear();
    const TidyTrialResult result = runTidyTrial(input, engine);
    // Extent 0 comes with `ok` set here, so a zero extent alone does not mean that the trial
    // failed.
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.extent, 0.0);
    EXPECT_TRUE(result.groups.isEmpty());
}
