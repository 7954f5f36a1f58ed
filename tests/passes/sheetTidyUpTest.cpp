// The sheet tidy-up stage with scripted trials: which sheets it tries, which trial it keeps,
// its lines, the trial inputs, how many trials run at once and what a stop does.
#include "nestingTidyUp.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "postStageFakes.h"


#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Serves as the worker's spacing and, in the trial inputs, also as the inset of the container from
// the sheet edges.
constexpr double kGap = 5.0;

// A 1000 x 1000 sheet "S": a frame (id 3, 300 x 300 with a 200 x 200 hole) at x = 300 and three
// 100 mm boxes (ids 0, 1, 2) beside it; the nest ends at 930.
SheetNestResult weakSheet()
{
    // Net area is 300² - 200² + 3 x 100² = 80000, or 8 % of the sheet, so the fill limit lets it
    // through. The 300 mm free on the left leave room for a shift by -250. Group order matters to
    // the cases below: index 0 is the frame, 1 to 3 are ids 0 to 2.
    return workerSheet("S", 1000, 1000,
                       {frameGroup(3, 300, 10), boxGroup(0, 610, 10, 100, 100),
                        boxGroup(1, 720, 10, 100, 100), boxGroup(2, 830, 10, 100, 100)});
}

// The sheet's groups moved by `dx` as a complete trial result.
TidyTrialResult shifted(const SheetNestResult &sheet, double dx)
{
    TidyTrialResult result;
    result.ok = true;
    for (PlacedGroup g : sheet.groups) {
        g.contour.translate(dx, 0);
        // Holes are separate polygons and must move with their contour, or the frame's opening
        // would stay behind.
        for (QPolygonF &hole : g.holes)
            hole.translate(dx, 0);
        // The extent is the rightmost contour edge, so a shift by -250 turns 930 into 680.
        result.extent = std::max(result.extent, g.contour.boundingRect().right());
        result.groups.append(g);
    }
    return result;
}

// Answers each trial with `answer(input)`; records the inputs and the most trials seen running
// at once. Any thread; standard locks, whose waits ThreadSanitizer sees.
struct Trials {
    std::function<TidyTrialResult(const TidyTrialInput &)> answer;
    bool rendezvous = false; // each trial waits (up to 2 s) until four are running

    TidyTrialResult operator()(const TidyTrialInput &input)
    {
        {
            // Held only for the bookkeeping and the wait. The answer below runs unlocked, so
            // trials can really overlap.
            std::unique_lock lock(mutex);
            inputs.append(input);
            ++running;
            maxRunning = std::max(maxRunning, running);
            arrived.notify_all();
            // Waits for the other trials of its group of four to have started.
            const int target = (int(inputs.size()) - 1) / 4 * 4 + 4;
            // The target follows from the arrival position: arrivals 1 to 4 wait for 4 inputs,
            // arrival 5 for (5 - 1) / 4 * 4 + 4 = 8. The time limit keeps a stage that starts
            // fewer than four at once from hanging; maxRunning then shows the shortfall.
            if (rendezvous)
                arrived.wait_for(lock, std::chrono::seconds(2), [&] { return int(inputs.size()) >= target; });
        }
        TidyTrialResult result = answer ? answer(input) : TidyTrialResult{};
        std::lock_guard lock(mutex);
        --running;
        return result;
    }

    // Guards inputs, running and maxRunning while trials run; the tests read them after the stage
    // has returned.
    std::mutex mutex;
    std::condition_variable arrived;
    QList<TidyTrialInput> inputs;
    int running = 0;
    int maxRunning = 0;
};

struct TidyStage {
    TidyStage() : worker({}, {}, {}, {}, kGap) {}
    void run(QList<SheetNestResult> &sheets)
    {
        // The mutex makes Trials non-copyable, so the stage gets a lambda that refers to this one
        // object and its records.
        tidyUpSheets(worker, sheets, [this](const TidyTrialInput &in) { return trials(in); });
    }
    NestingWorker worker;
    Trials trials;
};

QStringList tidyLines(const MessageCapture &capture)
{
    return capture.linesStartingWith("Sheet tidy-up:");
}

} // namespace

// Each case maps a trial number to a result. The expected sheet is built separately, as the
// original or its shifted copy, and compared whole, so a rejected trial must leave no trace.
TEST(SheetTidyUp, whichTrialIsKept)
{
    const SheetNestResult sheet = weakSheet();
    struct Case {
        const char *name;
        std::function<TidyTrialResult(int trial)> answer;
        QString line;
        double movedBy; // of the kept layout against the sheet; 0 when kept original
    };
    const auto none = [](int) { return TidyTrialResult{}; };
    const Case cases[] = {
        {"no trial succeeds", none, "Sheet tidy-up: kept original \"S\" extent 930 <= re-pack -1",
         0},
        {"as long as the current layout", [&](int) { return shifted(sheet, 0); },
         "Sheet tidy-up: kept original \"S\" extent 930 <= re-pack 930", 0},
        {"the shortest wins",
         [&](int t) { return shifted(sheet, t == 2 ? -250 : -100); },
         "Sheet tidy-up: re-packed \"S\" nest length 680 (was 930 )", -250},
        {"equal extents: the lower trial number wins",
         [&](int t) {
             if (t == 0 || t == 3)
                 return TidyTrialResult{};
             // Trials 1 and 2 both reach 680, since moving a box down leaves its right edge alone.
             // Only an unmodified shift matches the expected sheet, which proves that trial 1 was
             // kept.
             TidyTrialResult r = shifted(sheet, -250);
             if (t == 2) // as long, but the first box lower down
                 r.groups[1].contour.translate(0, 400);
             return r;
         },
         "Sheet tidy-up: re-packed \"S\" nest length 680 (was 930 )", -250},
        {"a shorter trial that overlaps is not taken",
         [&](int t) {
             if (t != 0)
                 return TidyTrialResult{};
             TidyTrialResult r = shifted(sheet, -250);
             // Id 1 goes from 470 to 370 and covers part of id 0 at 360 to 460. The last box still
             // ends at 680, so length is no reason to refuse the trial.
             r.groups[2].contour.translate(-100, 0); // onto box 0
             return r;
         },
         "Sheet tidy-up: kept original \"S\" extent 930 <= re-pack -1", 0},
        {"a shorter trial that misses an id is not taken",
         [&](int t) {
             TidyTrialResult r = shifted(sheet, -250);
             // Id 2 goes missing while the reported extent stays at 680, still shorter than 930.
             r.groups.removeLast();
             return t == 0 ? r : TidyTrialResult{};
         },
         "Sheet tidy-up: kept original \"S\" extent 930 <= re-pack -1", 0},
        {"a shorter trial that repeats an id is not taken",
         [&](int t) {
             TidyTrialResult r = shifted(sheet, -250);
             // There are still four groups, but id 1 appears twice and id 2 is gone, so comparing
             // counts alone would miss it.
             r.groups[3].sourceItemId = 1;
             return t == 0 ? r : TidyTrialResult{};
         },
         "Sheet tidy-up: kept original \"S\" extent 930 <= re-pack -1", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TidyStage stage;
        stage.trials.answer = [&](const TidyTrialInput &in) { return c.answer(in.trialIndex); };
        QList<SheetNestResult> sheets{sheet};
        MessageCapture capture;
        stage.run(sheets);
        EXPECT_EQ(tidyLines(capture), QStringList{c.line});
        SheetNestResult expected = sheet;
        if (c.movedBy != 0.0) {
            expected.groups = shifted(sheet, c.movedBy).groups;
            // Only the groups were replaced, so the lists derived from them have to be rebuilt
            // before comparing.
            rebuildFlatLists(expected);
        }
        expectSameSheets(sheets, {expected});
        if (c.movedBy != 0.0) {
            // The sheet keeps its source lists; its drawing lists hold the frame's hole.
            EXPECT_EQ(sheets[0].flatPolygons.size(), 5);
            // Four copies against five flat polygons: the hole is drawn but is not a copy.
            EXPECT_EQ(sheets[0].placedCopies, 4);
            expectSoundLayout(sheets, 4, kGap);
        }
    }
}

// The limit these cases pin down is 65 %, exclusive: 650000 of 1000000 is left alone, 649900 is
// tried.
TEST(SheetTidyUp, onlySheetsBelowTwoThirdsFullWithSourcesAreTried)
{
    SheetNestResult noSources = weakSheet();
    // The groups stay in place and fill only 8 %, so the absent source lists alone keep this sheet
    // out.
    noSources.sourcePolygons.clear();
    noSources.sourceNames.clear();
    noSources.sourceIds.clear();
    struct Case {
        const char *name;
        SheetNestResult sheet;
        int trials;
    };
    const Case cases[] = {
        {"65.00 % full", workerSheet("F", 1000, 1000, {boxGroup(0, 0, 0, 1000, 650)}), 0},
        {"64.99 % full", workerSheet("F", 1000, 1000, {boxGroup(0, 0, 0, 1000, 649.9)}), 4},
        {"no source ids", noSources, 0},
        {"no size", workerSheet("Z", 0, 1000, {boxGroup(0, 0, 0, 10, 10)}), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TidyStage stage;
        QList<SheetNestResult> sheets{c.sheet};
        MessageCapture capture;
        stage.run(sheets);
        // With no answer set every trial returns a default result, so a tried sheet still logs its
        // one "kept original" line.
        EXPECT_EQ(stage.trials.inputs.size(), c.trials);
        EXPECT_EQ(tidyLines(capture).size(), c.trials > 0 ? 1 : 0);
    }
}

TEST(SheetTidyUp, trialsGetTheInsetSheetAndRunFourAtATime)
{
    TidyStage stage;
    stage.trials.rendezvous = true;
    QList<SheetNestResult> sheets{weakSheet(), weakSheet()};
    sheets[1].name = "T";
    sheets[1].height = 800;
    stage.run(sheets);
    ASSERT_EQ(stage.trials.inputs.size(), 8);
    // Checks both directions: the rendezvous lets four trials meet, and a fifth at the same time
    // would raise the maximum.
    EXPECT_EQ(stage.trials.maxRunning, 4);
    QList<int> trials;
    for (qsizetype i = 0; i < 8; ++i) {
        const TidyTrialInput &in = stage.trials.inputs[i];
        trials.append(in.trialIndex);
        // The differing heights tell the sheets apart, so this also checks that all four trials of
        // the first sheet start before any of the second.
        const double h = i < 4 ? 1000 : 800;
        EXPECT_EQ(in.container, QPolygonF({QPointF(kGap, kGap), QPointF(1000 - kGap, kGap),
                                           QPointF(1000 - kGap, h - kGap), QPointF(kGap, h - kGap)}));
        EXPECT_EQ(in.polygons, sheets[0].sourcePolygons);
        EXPECT_EQ(in.names, sheets[0].sourceNames);
        EXPECT_EQ(in.ids, sheets[0].sourceIds);
        EXPECT_EQ(in.spacing, kGap);
        // Compares addresses: a trial must watch the worker's own flag, as a copy would not show a
        // later stop.
        EXPECT_EQ(in.cancel, &stage.worker.stopRequested);
    }
    // Arrival order within a sheet depends on thread timing, so each group of four is sorted by
    // itself.
    std::sort(trials.begin(), trials.begin() + 4);
    std::sort(trials.begin() + 4, trials.end());
    EXPECT_EQ(trials, (QList<int>{0, 1, 2, 3, 0, 1, 2, 3}));
}

TEST(SheetTidyUp, aStopDuringTheTrialsTakesNothingAndStartsNoFurtherSheet)
{
    TidyStage stage;
    const SheetNestResult sheet = weakSheet();
    stage.trials.answer = [&](const TidyTrialInput &) {
        stage.worker.requestStop();
        // The layout is valid and shorter, 680 against 930, so only the stop can be why it is not
        // taken.
        return shifted(sheet, -250);
    };
    QList<SheetNestResult> sheets{sheet, sheet};
    MessageCapture capture;
    stage.run(sheets);
    // All four trials of the first sheet are still asked, although the first answer already raises
    // the stop.
    EXPECT_EQ(stage.trials.inputs.size(), 4);
    EXPECT_TRUE(capture.linesStartingWith("Sheet tidy-up: re-packed").isEmpty());
    expectSameSheets(sheets, {sheet, sheet});
}
