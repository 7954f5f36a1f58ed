// The refinement search: its entry checks and flags, the schedule of trials, one group move
// trial, and whole searches on small and mixed layouts.
#include "nestingRefinementKernel.h"
#include "nestingRefinementFixtures.h"
#include "exactGeometry.h"
#include "../../bench/mixedLayouts.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace NestingRefinement;
using namespace RefinementFixtures;

namespace {

// Used for the search, the scores and the baseline checks alike, so that they judge a layout by
// the same gap.
constexpr double kSpacing = 5.0;
// Large enough that no search here ends by time: each trial then has its full 500 ms slice, and
// a trial cut short by its slice changes nothing but that trial.
const Options kUnhurried{600000, 80, 8, 3};

// The id is what the tests follow from sheet to sheet, so it must be unique within a layout;
// refine rejects an input that repeats one.
Group part(const QPolygonF &contour, int id, const QList<QPolygonF> &holes = {})
{
    Group g = group(contour, holes);
    g.id = id;
    g.name = QStringLiteral("part %1").arg(id);
    return g;
}

// Fills the sheet by position, so a change in the order of its fields has to be followed here.
Sheet sheetOf(int index, const QString &stock, const QList<Group> &parts, double width = 1000, double height = 500)
{
    return Sheet{width, height, stock, index, parts};
}

// Compares sheets and parts in order, so a mere reordering counts as a change. Names are left out.
bool sameLayout(const QList<Sheet> &a, const QList<Sheet> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const Sheet &s = a[i];
        const Sheet &t = b[i];
        // NaN is unequal to itself, so two NaN widths are matched explicitly; otherwise the entry
        // case with a NaN width would look changed although refine left it alone.
        if (s.index != t.index || s.stockKey != t.stockKey || s.parts.size() != t.parts.size()
            || !(s.width == t.width || (std::isnan(s.width) && std::isnan(t.width))) || s.height != t.height)
            return false;
        for (qsizetype j = 0; j < s.parts.size(); ++j) {
            if (s.parts[j].id != t.parts[j].id || s.parts[j].contour != t.parts[j].contour
                || s.parts[j].holes != t.parts[j].holes)
                return false;
        }
    }
    return true;
}

// Takes its reference data from a layout once and checks later layouts against it. Build it from
// the input, not from the list that refine rewrites, or moved parts would be compared with
// themselves.
struct Baseline {
    BaselineSheets sheets;
    BaselineParts parts;
    explicit Baseline(const QList<Sheet> &layout) { buildBaseline(layout, sheets, parts, {}); }
    bool accepts(const QList<Sheet> &layout, double spacing = kSpacing) const
    {
        return validateAgainstBaseline(layout, spacing, sheets, parts, {});
    }
};

// A grid of 96 mm squares 5 mm apart that fills its sheet: a lifted square has nowhere to go
// but back into its own slot, so no trial can gain.
Sheet fullGrid(int index, int columns, int rows, int firstId, const QString &stock = "A")
{
    // Each column takes 96 mm and a 5 mm gap, and the last gap is taken off: two columns give 2 ×
    // 101 - 5 = 197 mm.
    Sheet s{101.0 * columns - 5, 101.0 * rows - 5, stock, index, {}};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            s.parts.append(part(rect(101.0 * c, 101.0 * r, 96, 96), firstId + r * columns + c));
    // Ids follow position row by row from firstId, so grids used together need starting ids far
    // enough apart not to overlap.
    return s;
}

// A 96 mm frame with an L-shaped window whose arms are 25 mm wide: a 40 mm square fits the
// window's box but not the window.
Group lFrame(double x, double y, int id)
{
    // The window's box runs from 13 to 83, 70 mm, which would hold a 40 mm square with 5 mm on
    // each side. The arms run only from 13 to 38.
    const QPolygonF window({QPointF(13, 13), QPointF(83, 13), QPointF(83, 38), QPointF(38, 38), QPointF(38, 83),
                            QPointF(13, 83)});
    return moved(part(rect(0, 0, 96, 96), id, {window}), x, y);
}

// ---------------------------------------------------------------------------------------------

TEST(RefineEntry, flagsAtReturnAndUntouchedInput)
{
    const QList<Sheet> good = {sheetOf(0, "A", {part(rect(0, 0, 100, 100), 1)}),
                               sheetOf(1, "A", {part(rect(0, 0, 100, 100), 2)})};
    // Each case edits its own copy of the good layout, so no case sees the change made for
    // another.
    const auto edited = [&](auto edit) {
        QList<Sheet> l = good;
        edit(l);
        return l;
    };
    struct Case {
        const char *name;
        QList<Sheet> sheets;
        double spacing;
        Options options;
        bool cancelAtEntry;
        Stats expected;
    };
    // A rejected input differs from a stopped search in that baselineValid stays false; no trial
    // runs in either.
    const Stats rejected{0, 0, false, false, false, false};
    // The flags tell the early exits apart. No time or a cancel leaves the baseline valid but the
    // result not validated, while having no trials or no sheets is an ordinary end with both true.
    const Case cases[] = {
        {"time budget 0", good, kSpacing, {0, 80, 8, 3}, false, {0, 0, true, false, true, false}},
        {"time budget -5", good, kSpacing, {-5, 80, 8, 3}, false, {0, 0, true, false, true, false}},
        {"cancelled at entry", good, kSpacing, kUnhurried, true, {0, 0, false, true, true, false}},
        {"no trials", good, kSpacing, {600000, 0, 8, 3}, false, {0, 0, false, false, true, true}},
        {"no sheets", {}, kSpacing, kUnhurried, false, {0, 0, false, false, true, true}},
        {"index twice", edited([](QList<Sheet> &l) { l[1].index = 0; }), kSpacing, kUnhurried, false, rejected},
        {"negative index", edited([](QList<Sheet> &l) { l[0].index = -1; }), kSpacing, kUnhurried, false, rejected},
        {"id twice on one sheet",
         edited([](QList<Sheet> &l) { l[0].parts.append(part(rect(300, 0, 10, 10), 1)); }), kSpacing, kUnhurried,
         false, rejected},
        {"id twice across sheets", edited([](QList<Sheet> &l) { l[1].parts[0].id = 1; }), kSpacing, kUnhurried, false,
         rejected},
        {"negative id", edited([](QList<Sheet> &l) { l[1].parts[0].id = -1; }), kSpacing, kUnhurried, false, rejected},
        {"width 0", edited([](QList<Sheet> &l) { l[1].width = 0; }), kSpacing, kUnhurried, false, rejected},
        {"width NaN", edited([](QList<Sheet> &l) { l[0].width = qQNaN(); }), kSpacing, kUnhurried, false, rejected},
        {"spacing NaN", good, qQNaN(), kUnhurried, false, rejected},
        {"spacing -1", good, -1, kUnhurried, false, rejected},
        {"overlapping parts", edited([](QList<Sheet> &l) { l[0].parts.append(part(rect(50, 50, 10, 10), 3)); }),
         kSpacing, kUnhurried, false, rejected},
        {"a part out of its sheet", edited([](QList<Sheet> &l) { l[0].parts[0] = moved(l[0].parts[0], 950, 0); }),
         kSpacing, kUnhurried, false, rejected},
    };
    for (const Case &c : cases) {
        QList<Sheet> sheets = c.sheets;
        // A fresh flag for each case, raised before the call, so the cancel is already visible
        // when refine starts.
        std::atomic<bool> cancel{c.cancelAtEntry};
        int progressCalls = 0;
        RefineTrace trace;
        const Stats stats = refine(sheets, c.spacing, c.options, &cancel,
                                   [&](const QList<Sheet> &, const Stats &) { ++progressCalls; }, &trace);
        EXPECT_EQ(stats.trials, c.expected.trials) << c.name;
        EXPECT_EQ(stats.improvements, 0) << c.name;
        EXPECT_EQ(stats.timedOut, c.expected.timedOut) << c.name;
        EXPECT_EQ(stats.cancelled, c.expected.cancelled) << c.name;
        EXPECT_EQ(stats.baselineValid, c.expected.baselineValid) << c.name;
        EXPECT_EQ(stats.validated, c.expected.validated) << c.name;
        EXPECT_TRUE(trace.trials.isEmpty()) << c.name;
        EXPECT_EQ(progressCalls, 0) << c.name;
        // Holds for rejected layouts as well: refine must not tidy or repair what it turns down.
        EXPECT_TRUE(sameLayout(sheets, c.sheets)) << c.name;
    }
}

TEST(RefineOptions, effectiveValuesAndGroupStep)
{
    struct Case {
        Options given;
        Options effective;
        int step;
    };
    // Negative times and trial counts become 0, while group size and beam width are held to 1 to
    // 8. The step is half the effective group size rounded down, but at least 1: 7 gives 3 and 1
    // gives 1.
    const Case cases[] = {
        {{8000, 80, 8, 3}, {8000, 80, 8, 3}, 4},
        {{-1, -7, 0, 0}, {0, 0, 1, 1}, 1},
        {{5, 2, 20, 20}, {5, 2, 8, 8}, 4},
        {{5, 2, 3, 1}, {5, 2, 3, 1}, 1},
        {{5, 2, 4, 1}, {5, 2, 4, 1}, 2},
        {{5, 2, 7, 1}, {5, 2, 7, 1}, 3},
    };
    for (const Case &c : cases) {
        const Options e = effectiveOptions(c.given);
        EXPECT_EQ(e.timeBudgetMs, c.effective.timeBudgetMs);
        EXPECT_EQ(e.maxTrials, c.effective.maxTrials);
        EXPECT_EQ(e.maxGroupSize, c.effective.maxGroupSize) << c.given.maxGroupSize;
        EXPECT_EQ(e.beamWidth, c.effective.beamWidth) << c.given.beamWidth;
        EXPECT_EQ(liftedGroupStep(e.maxGroupSize), c.step) << c.given.maxGroupSize;
    }
}

TEST(RefineTrial, sliceSharesTheBudgetBySheets)
{
    struct Case {
        int budget;
        int sheets;
        int slice;
    };
    // Slices stay between 10 and 500 ms. Twice the sheets halve the slice, 400 ms at 5 and 200 ms
    // at 10, until it stops shrinking: 100 and 1000 sheets both give 20. Zero sheets and a zero
    // budget must give a usable slice too.
    const Case cases[] = {
        {8000, 1, 500}, {8000, 4, 500}, {8000, 5, 400}, {8000, 10, 200}, {8000, 100, 20}, {8000, 1000, 20},
        {8000, 0, 500}, {100, 1, 12},   {100, 5, 10},   {0, 3, 10},      {60000, 3, 500},
    };
    for (const Case &c : cases)
        EXPECT_EQ(trialSliceMs(c.budget, c.sheets), c.slice) << c.budget << " ms, " << c.sheets << " sheets";
}

TEST(RefineTrial, targetsAreTheTargetThenSheetsOfTheSourceStock)
{
    const Group p = part(rect(0, 0, 10, 10), 1);
    QList<Sheet> sheets = {sheetOf(0, "A", {p}), sheetOf(1, "B", {p}), sheetOf(2, "C", {p}), sheetOf(3, "A", {p}),
                           sheetOf(4, "A", {p})};
    // The requested target comes first even though its stock B differs from the source's A. The
    // other sheets of stock A follow in layout order, without the source itself.
    EXPECT_EQ(trialTargets(sheets, 3, 1, {}), QList<int>({1, 0, 4}));
    // Sheet 2 now has the right stock but no parts, and an empty sheet is not offered as a further
    // target.
    sheets[2] = sheetOf(2, "A", {});
    EXPECT_EQ(trialTargets(sheets, 3, 1, {}), QList<int>({1, 0, 4}));
    // With the source as its own target the trial repacks that one sheet, so no others are added.
    EXPECT_EQ(trialTargets(sheets, 3, 3, {}), QList<int>({3}));
    EXPECT_TRUE(trialTargets(sheets, 3, 1, [] { return true; }).isEmpty());
}

TEST(RefineTrial, placingOrders)
{
    // Parts 10 and 11 come from the source (sheet 2), 20 and 21 from the target (sheet 0).
    const auto movedPart = [](int id, int sheet, double size) { return MovedPart{part(rect(0, 0, 1, 1), id), sheet, size}; };
    const QList<MovedPart> lifted = {movedPart(21, 0, 900), movedPart(11, 2, 50), movedPart(20, 0, 900),
                                     movedPart(10, 2, 400)};
    struct Case {
        int order;
        QList<int> ids;
    };
    // Order 0 starts with the two parts of size 900, the lower id first. Order 1 puts the source's
    // parts ahead of them despite their size, and order 2 also turns those round, 50 before 400. A
    // negative order wraps: -3 acts as 0.
    const Case cases[] = {
        {0, {20, 21, 10, 11}},
        {1, {10, 11, 20, 21}},
        {2, {11, 10, 20, 21}},
        {-3, {20, 21, 10, 11}},
    };
    for (const Case &c : cases) {
        QList<MovedPart> sorted = lifted;
        sortMovedParts(sorted, c.order, 2);
        QList<int> ids;
        for (const MovedPart &m : sorted)
            ids.append(m.group.id);
        EXPECT_EQ(ids, c.ids) << "order " << c.order;
    }
}

TEST(RefineTrial, liftsByPositionHighestFirst)
{
    QList<Sheet> working = {sheetOf(0, "A", {part(rect(0, 0, 10, 20), 1), part(rect(50, 0, 30, 10), 2),
                                             part(rect(100, 0, 5, 5), 3)})};
    QList<MovedPart> out;
    // Positions are removed from the highest down so that a removal does not shift those still to
    // come. That is why id 3, at position 2, comes out before id 1.
    ASSERT_TRUE(takeGroups(working, 0, {0, 2}, out, {}));
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].group.id, 3);
    EXPECT_EQ(out[1].group.id, 1);
    // The size key is the part's area, 10 × 20.
    EXPECT_EQ(out[1].sizeKey, 200);
    EXPECT_EQ(out[1].sourceSheet, 0);
    ASSERT_EQ(working[0].parts.size(), 1);
    EXPECT_EQ(working[0].parts[0].id, 2);
    // A repeated position, one past the end and a negative one are each refused. Only the return
    // value is checked, so a caller should not count on the layout after a failure.
    for (const QList<int> &bad : {QList<int>{1, 1}, QList<int>{3}, QList<int>{-1}}) {
        QList<Sheet> copy = {sheetOf(0, "A", {part(rect(0, 0, 10, 20), 1), part(rect(50, 0, 30, 10), 2)})};
        QList<MovedPart> none;
        EXPECT_FALSE(takeGroups(copy, 0, bad, none, {}));
    }
}

// A refine call's state set up as refine sets it up, for trials run one at a time.
struct TrialRun {
    QList<Sheet> sheets;
    RefineRun run;
    QList<QList<Sheet>> progressLayouts;

    TrialRun(const QList<Sheet> &layout, Options options)
        : sheets(layout)
    {
        // The run points at this object's own list, so an adopted trial shows up in the sheets
        // member that the tests read.
        run.sheets = &sheets;
        run.options = effectiveOptions(options);
        run.spacing = kSpacing;
        run.timer.start();
        // Made once the options are set and the timer is running, since the test is built from the
        // run. The null pointer means there is no cancel flag.
        run.stop = refineStopTest(run, nullptr);
        run.progress = [this](const QList<Sheet> &l, const Stats &) { progressLayouts.append(l); };
        // EXPECT is used because ASSERT returns from the function, which a constructor does not
        // allow.
        EXPECT_EQ(buildBaseline(sheets, run.baselineSheets, run.baselineParts, {}), BaselineBuild::Built);
        EXPECT_TRUE(computeRefineScore(sheets, run.best, {}));
        // The score is built in two steps into the same object: computeRefineScore first, then the
        // nested hole area.
        EXPECT_TRUE(nestedHoleArea(sheets, run.best, kSpacing, {}));
    }
    // A copy's run would still point at the first object's sheets, and its progress callback would
    // still append to the first object's list.
    TrialRun(const TrialRun &) = delete;
};

TEST(RefineTrial, rejectedTrialsLeaveTheLayout)
{
    struct Case {
        const char *name;
        QList<Sheet> layout;
        int source;
        int target;
        QList<int> fromSource;
        QList<int> fromTarget;
        int maxTrials;
        int counted;
    };
    // Each sheet is 200 mm wide and high, and two squares of 150 mm with the gap need 305 mm, so
    // the lifted square has no place beside the other.
    const QList<Sheet> twoFull = {sheetOf(0, "A", {part(rect(20, 20, 150, 150), 1)}, 200, 200),
                                  sheetOf(1, "A", {part(rect(20, 20, 150, 150), 2)}, 200, 200)};
    const QList<Sheet> atOrigin = {sheetOf(0, "A", {part(rect(0, 0, 100, 100), 1)})};
    const QList<Sheet> nearOrigin = {sheetOf(0, "A", {part(rect(0.05, 0.05, 100, 100), 1)})};
    // The last column tells refusals from failures: a call that lifts nothing from the source, or
    // comes after the trial limit, is not counted, while a trial that runs and gains nothing is.
    // Moving by 0.05 mm is too small a gain to adopt.
    const Case cases[] = {
        {"nothing lifted", twoFull, 1, 0, {}, {0}, 80, 0},
        {"trial budget spent", twoFull, 1, 0, {0}, {}, 0, 0},
        {"fits nowhere", twoFull, 1, 0, {0}, {}, 80, 1},
        {"back where it was", atOrigin, 0, 0, {0}, {}, 80, 1},
        {"gains 0.05 only", nearOrigin, 0, 0, {0}, {}, 80, 1},
    };
    for (const Case &c : cases) {
        TrialRun t(c.layout, {600000, c.maxTrials, 8, 3});
        const RefineScore before = t.run.best;
        EXPECT_FALSE(tryGroupMove(t.run, c.source, c.target, c.fromSource, c.fromTarget, 0, false)) << c.name;
        EXPECT_EQ(t.run.stats.trials, c.counted) << c.name;
        EXPECT_EQ(t.run.stats.improvements, 0) << c.name;
        EXPECT_TRUE(sameLayout(t.sheets, c.layout)) << c.name;
        EXPECT_TRUE(t.progressLayouts.isEmpty()) << c.name;
        // Neither score beats the other, so the best score still ranks equal to the one before the
        // trial.
        EXPECT_FALSE(compareRefineScore(t.run.best, before) || compareRefineScore(before, t.run.best)) << c.name;
    }
}

TEST(RefineTrial, adoptedMoveDropsTheEmptiedSheet)
{
    const QList<Sheet> layout = {sheetOf(0, "A", {part(rect(0, 0, 100, 100), 1)}),
                                 sheetOf(1, "A", {part(rect(0, 0, 100, 100), 2)})};
    TrialRun t(layout, kUnhurried);
    // Lifts the only part of sheet 1 into sheet 0. There is room beside the square already there,
    // and the emptied sheet makes the gain certain.
    ASSERT_TRUE(tryGroupMove(t.run, 1, 0, {0}, {}, 1, false));
    ASSERT_EQ(t.sheets.size(), 1);
    EXPECT_EQ(t.sheets[0].index, 0);
    EXPECT_EQ(t.sheets[0].parts.size(), 2);
    EXPECT_EQ(t.run.stats.trials, 1);
    EXPECT_EQ(t.run.stats.improvements, 1);
    EXPECT_EQ(t.run.best.usedSheets, 1);
    ASSERT_EQ(t.progressLayouts.size(), 1);
    // The callback is given the layout after the emptied sheet has gone, not an intermediate
    // state.
    EXPECT_TRUE(sameLayout(t.progressLayouts[0], t.sheets));
    // Checked against the layout from before the move, so that a lost, altered or badly placed
    // part would be noticed.
    EXPECT_TRUE(Baseline(layout).accepts(t.sheets));
}

// ---------------------------------------------------------------------------------------------

QSet<int> sweepsOf(const RefineTrace &trace)
{
    QSet<int> sweeps;
    for (const TrialRecord &r : trace.trials)
        sweeps.insert(r.sweep);
    return sweeps;
}

TEST(RefineSchedule, smallSheetsGiveOneSweepOfEveryPass)
{
    // Two full sheets of six squares, same stock: nothing can gain, so the whole schedule runs.
    QList<Sheet> sheets = {fullGrid(0, 2, 3, 0), fullGrid(1, 2, 3, 10)};
    const QList<Sheet> input = sheets;
    RefineTrace trace;
    const Stats stats = refine(sheets, kSpacing, kUnhurried, nullptr, {}, &trace);
    EXPECT_TRUE(stats.validated);
    EXPECT_EQ(stats.improvements, 0);
    EXPECT_FALSE(stats.timedOut);
    EXPECT_TRUE(sameLayout(sheets, input));

    struct Expected {
        int pass;
        int source;
        int window;
        int fromSource;
        int fromTarget;
        int order;
    };
    // No holes: pass 0 never has a part to lift. Windows from pass 3 on: 8, 16 and 24 mod 6.
    const Expected expected[] = {
        {1, 1, -1, 4, 1, 1}, {1, 0, -1, 4, 1, 1}, {2, 1, -1, 6, 0, 2}, {2, 0, -1, 6, 0, 2},
        {3, 1, 2, 6, 0, 0},  {3, 0, 2, 6, 0, 0},  {4, 1, 4, 4, 4, 1},  {4, 0, 4, 4, 4, 1},
        {5, 1, 0, 4, 4, 2},  {5, 0, 0, 4, 4, 2},
    };
    // Stops here on a wrong count, because the loop indexes the expected table by trial number.
    ASSERT_EQ(trace.trials.size(), std::size(expected));
    EXPECT_EQ(stats.trials, int(std::size(expected)));
    for (qsizetype i = 0; i < trace.trials.size(); ++i) {
        const TrialRecord &r = trace.trials[i];
        const Expected &e = expected[i];
        EXPECT_EQ(r.sweep, 0) << i;
        EXPECT_EQ(r.pass, e.pass) << i;
        EXPECT_EQ(r.source, e.source) << i;
        // Pass 3 repacks a sheet within itself; the other passes here aim at the other sheet.
        EXPECT_EQ(r.target, e.pass == 3 ? e.source : 1 - e.source) << i;
        EXPECT_EQ(r.windowStart, e.window) << i;
        EXPECT_EQ(r.fromSource.size(), e.fromSource) << i;
        EXPECT_EQ(r.fromTarget.size(), e.fromTarget) << i;
        EXPECT_EQ(r.order, e.order) << i;
        EXPECT_FALSE(r.holesOnly) << i;
        EXPECT_FALSE(r.accepted) << i;
    }
}

// A full sheet of 20 parts: two L-frames and two 40 mm squares in its first column, which the
// hole-fill pass lifts and cannot seat; and a full sheet of six squares of the same stock.
QList<Sheet> twentyAndSix()
{
    Sheet big = fullGrid(0, 4, 5, 0);
    // With four columns, positions 0, 4, 8 and 12 are the first column of rows 0 to 3. The
    // replacements keep the ids of the squares they displace, so ids stay unique.
    big.parts[0] = lFrame(0, 0, 0);
    big.parts[4] = lFrame(0, 101, 4);
    big.parts[8] = part(rect(0, 202, 40, 40), 8);
    big.parts[12] = part(rect(0, 303, 40, 40), 12);
    return {big, fullGrid(1, 2, 3, 100)};
}

TEST(RefineSchedule, sweepsFollowTheFullestSheetAndWindowsMoveByEight)
{
    // Group size 1 shows that the sweeps depend on the part count and not on how many parts a
    // trial may lift.
    for (int maxGroupSize : {1, 8}) {
        QList<Sheet> sheets = twentyAndSix();
        RefineTrace trace;
        const Stats stats = refine(sheets, kSpacing, {600000, 200, maxGroupSize, 2}, nullptr, {}, &trace);
        EXPECT_TRUE(stats.validated);
        EXPECT_EQ(stats.improvements, 0);
        // The fullest sheet has 20 parts, and windows that move by 8 need three sweeps to pass
        // over it: 8, 16, 24.
        EXPECT_EQ(sweepsOf(trace), QSet<int>({0, 1, 2})) << "maxGroupSize " << maxGroupSize;
        int holeFillTrials = 0;
        int liftedTwo = 0;
        for (const TrialRecord &r : trace.trials) {
            // Counting parts after the search is valid only because no trial was adopted, so the
            // sheets are still those the trials saw.
            const int count = int(sheets[r.source].parts.size());
            // The first three passes of sweep 0 use no window. After that the start moves by 8 for
            // each pass beyond 2 and each sweep, wrapped by the part count: pass 3 of sweep 1 on
            // 20 parts starts at (1 + 1) × 8 = 16.
            const int window = (r.sweep == 0 && r.pass <= 2) ? -1 : ((std::max(r.pass - 2, 0) + r.sweep) * 8) % count;
            EXPECT_EQ(r.windowStart, window) << "sweep " << r.sweep << " pass " << r.pass << " source " << r.source;
            EXPECT_LE(r.fromSource.size() + r.fromTarget.size(), maxGroupSize);
            if (r.pass == 0) {
                ++holeFillTrials;
                EXPECT_TRUE(r.holesOnly);
                // Only sheet 0 has parts with holes, so the other sheet cannot be a source in the
                // hole-fill pass.
                EXPECT_EQ(r.source, 0);
                EXPECT_LE(r.fromSource.size(), std::min(r.sweep % 2 + 1, maxGroupSize)) << "sweep " << r.sweep;
                liftedTwo += r.fromSource.size() == 2 ? 1 : 0;
            }
        }
        EXPECT_EQ(holeFillTrials, 3);
        // Hole fill lifts up to one part in even sweeps and two in odd ones. Of sweeps 0, 1 and 2
        // only sweep 1 can lift two, and only if the group size allows it.
        EXPECT_EQ(liftedTwo, maxGroupSize >= 2 ? 1 : 0);
    }
}

TEST(RefineSchedule, anAdoptedTrialRestartsAtTheFirstPassOnTheLastSheet)
{
    // The last sheet can be packed tighter by lifting its parts (pass 3); its 40 mm square also
    // gives a hole-fill trial that fails. The first sheet, of another stock, gives one too.
    const QList<Sheet> input = {
        sheetOf(0, "B", {lFrame(0, 0, 1), part(rect(0, 110, 40, 40), 2)}),
        sheetOf(1, "A", {lFrame(0, 0, 3), part(rect(200, 0, 40, 40), 4), part(rect(400, 0, 100, 100), 5)}),
    };
    QList<Sheet> sheets = input;
    RefineTrace trace;
    // Four trials are just enough to see two failures, the adoption and the first trial after the
    // restart.
    const Stats stats = refine(sheets, kSpacing, {600000, 4, 8, 3}, nullptr, {}, &trace);
    ASSERT_EQ(trace.trials.size(), 4);
    const auto at = [&](int i) {
        const TrialRecord &r = trace.trials[i];
        return std::tuple(r.sweep, r.pass, r.source, r.accepted);
    };
    EXPECT_EQ(at(0), std::tuple(0, 0, 1, false));
    EXPECT_EQ(at(1), std::tuple(0, 0, 0, false));
    // The trace jumps from pass 0 to pass 3 because each stock has a single sheet, which leaves
    // the passes between sheets nothing to try.
    EXPECT_EQ(at(2), std::tuple(0, 3, 1, true));
    // Without the restart the next trial would carry on in pass 3 or later; instead the search is
    // back at pass 0 on the last sheet.
    EXPECT_EQ(at(3), std::tuple(0, 0, 1, false));
    EXPECT_GE(stats.improvements, 1);
    EXPECT_TRUE(Baseline(input).accepts(sheets));
}

// ---------------------------------------------------------------------------------------------

TEST(RefineSearch, twoSheetsOfOneStockBecomeOne)
{
    const QList<Sheet> input = {sheetOf(0, "A", {part(rect(0, 0, 100, 100), 1)}),
                                sheetOf(1, "A", {part(rect(0, 0, 100, 100), 2)})};
    QList<Sheet> sheets = input;
    // Built from the untouched input before the search, so the callback can check each adopted
    // layout against the starting point.
    const Baseline baseline(input);
    int calls = 0;
    const Stats stats = refine(sheets, kSpacing, kUnhurried, nullptr, [&](const QList<Sheet> &l, const Stats &s) {
        ++calls;
        // The count in the statistics is raised before the callback runs, so the first call
        // already sees 1.
        EXPECT_EQ(s.improvements, calls);
        EXPECT_TRUE(baseline.accepts(l));
    });
    EXPECT_TRUE(stats.validated);
    EXPECT_GE(stats.improvements, 1);
    EXPECT_EQ(calls, stats.improvements);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].parts.size(), 2);
    EXPECT_TRUE(baseline.accepts(sheets));
}

TEST(RefineSearch, partsNeverChangeStock)
{
    // Three different stocks, the empty name being one of its own. The parts at x = 300 leave room
    // to improve within their own sheets, so the search does adopt something and the check is not
    // met by standing still.
    const QList<Sheet> input = {sheetOf(0, "A", {part(rect(300, 0, 100, 100), 1)}),
                                sheetOf(1, "B", {part(rect(300, 200, 100, 100), 2)}),
                                sheetOf(2, "", {part(rect(0, 0, 100, 100), 3)})};
    QList<Sheet> sheets = input;
    const Stats stats = refine(sheets, kSpacing, kUnhurried, nullptr, {});
    EXPECT_GE(stats.improvements, 1);
    ASSERT_EQ(sheets.size(), 3);
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        EXPECT_EQ(sheets[i].index, i);
        ASSERT_EQ(sheets[i].parts.size(), 1);
        EXPECT_EQ(sheets[i].parts[0].id, i + 1);
    }
}

TEST(RefineSearch, sheetsEmptyFromTheStartGoWithTheFirstAdoption)
{
    const QList<Sheet> input = {sheetOf(0, "A", {}), sheetOf(1, "B", {part(rect(300, 0, 100, 100), 1)}),
                                sheetOf(2, "B", {})};
    QList<Sheet> sheets = input;
    QList<int> sheetsSeen;
    const Stats stats = refine(sheets, kSpacing, kUnhurried, nullptr,
                               [&](const QList<Sheet> &l, const Stats &) { sheetsSeen.append(int(l.size())); });
    ASSERT_GE(stats.improvements, 1);
    // The first adopted layout must already be without both empty sheets. value(0) yields 0
    // instead of failing if no call was made.
    EXPECT_EQ(sheetsSeen.value(0), 1);
    ASSERT_EQ(sheets.size(), 1);
    // The remaining sheet keeps index 1 although it is now first in the list: an index identifies
    // a sheet and is not its position.
    EXPECT_EQ(sheets[0].index, 1);
}

TEST(RefineSearch, aThrowingCallbackLeavesTheLayoutItWasShown)
{
    // Four sheets of one square each: each adoption moves two squares and drops two sheets.
    const QList<Sheet> input = {sheetOf(0, "A", {part(rect(0, 0, 100, 100), 1)}),
                                sheetOf(1, "A", {part(rect(0, 0, 100, 100), 2)}),
                                sheetOf(2, "A", {part(rect(0, 0, 100, 100), 3)}),
                                sheetOf(3, "A", {part(rect(0, 0, 100, 100), 4)})};
    QList<Sheet> sheets = input;
    QList<Sheet> shown;
    int calls = 0;
    EXPECT_THROW(refine(sheets, kSpacing, kUnhurried, nullptr,
                        [&](const QList<Sheet> &l, const Stats &) {
                            if (++calls == 2) {
                                // Copied before the throw, as the reference passed in cannot be
                                // used once refine has been left.
                                shown = l;
                                throw std::runtime_error("callback failed");
                            }
                        }),
                 std::runtime_error);
    EXPECT_EQ(calls, 2);
    // The adoption is in place before the callback is called, and the exception must not roll it
    // back or leave it half done.
    EXPECT_TRUE(sameLayout(sheets, shown));
    EXPECT_EQ(MixedLayouts::usedSheets(sheets), 1);
    EXPECT_TRUE(Baseline(input).accepts(sheets));
}

// Seeded shelf layouts of the mixed job: whatever the search finds in its budget, the result is
// the input or better, keeps every part once and passes the independent exact check.
TEST(RefineSearch, mixedLayoutsEndBetterAndValid)
{
    struct Case {
        std::uint32_t seed;
        int parts;
        QStringList stocks;
    };
    // The seeds fix the layouts, not the results: with 2500 ms and 12 trials the search may end by
    // either limit, so the checks below name no particular outcome.
    const Case cases[] = {{11, 24, {"A"}}, {12, 30, {"A", "B"}}, {13, 18, {"A"}}};
    for (const Case &c : cases) {
        const QList<Sheet> input = MixedLayouts::shelfLayout(c.parts, 1000, 600, kSpacing, c.seed, c.stocks);
        // A layout on one sheet would not exercise moves between sheets.
        ASSERT_GE(input.size(), 2) << c.seed;
        QList<Sheet> sheets = input;
        const Stats stats = refine(sheets, kSpacing, {2500, 12, 8, 3}, nullptr, {});
        EXPECT_TRUE(stats.validated) << c.seed;
        EXPECT_TRUE(stats.baselineValid) << c.seed;
        RefineScore before, after;
        // Both scores are made from the same two steps in the same order, since compareRefineScore
        // needs the hole area filled in as well.
        ASSERT_TRUE(computeRefineScore(input, before, {}) && nestedHoleArea(input, before, kSpacing, {}));
        ASSERT_TRUE(computeRefineScore(sheets, after, {}) && nestedHoleArea(sheets, after, kSpacing, {}));
        if (stats.improvements == 0)
            EXPECT_TRUE(sameLayout(sheets, input)) << c.seed;
        else
            EXPECT_TRUE(compareRefineScore(after, before)) << c.seed;
        EXPECT_TRUE(Baseline(input).accepts(sheets)) << c.seed;
        QSet<int> ids;
        int count = 0;
        for (const Sheet &s : sheets) {
            // Uses geometry code separate from the kernel, so an error in the kernel's own
            // clearance test cannot hide itself here.
            EXPECT_EQ(ExactCheck::layoutProblems(s.parts, s.width, s.height, kSpacing), QStringList()) << c.seed;
            for (const Group &g : s.parts) {
                ids.insert(g.id);
                ++count;
            }
        }
        // The set shows that no id is missing and the plain count that none appears twice; either
        // check alone would let one of these through.
        EXPECT_EQ(ids.size(), c.parts) << c.seed;
        EXPECT_EQ(count, c.parts) << c.seed;
    }
}

} // namespace
