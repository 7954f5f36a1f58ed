// The repeat-aware filler fill of a sheet: the hole-host reservation, kit, repeat count and
// quotas by table; the candidates, the winner and the retry with scripted candidates; the
// application inside the placement loop with the shelf stand-in engine and a scripted routine.
#include "nestingRepeatFill.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "sheetEngineFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Run tables of plain box copies; `holes` gives hole rectangles of a host.
struct Copies {
    RunTables tables;

    Copies &add(int id, int type, QSizeF box, const QList<QRectF> &holes = {})
    {
        tables.copyBounds.insert(id, QRectF(QPointF(0, 0), box));
        tables.copyBoxArea.insert(id, box.width() * box.height());
        double net = box.width() * box.height();
        for (const QRectF &hole : holes)
            net -= hole.width() * hole.height();
        tables.copyNetArea.insert(id, net);
        tables.copyPartType.insert(id, type);
        tables.partTypeName.insert(type, QStringLiteral("T%1").arg(type));
        if (!holes.isEmpty())
            tables.copyHoleRects.insert(id, holes);
        tables.copyCount = int(tables.copyBounds.size());
        return *this;
    }
    Copies &addRange(int firstId, int count, int type, QSizeF box)
    {
        for (int i = 0; i < count; ++i)
            add(firstId + i, type, box);
        return *this;
    }
};

UnitLists poolOf(const QList<int> &ids, const RunTables &tables)
{
    UnitLists pool;
    for (int id : ids) {
        const QRectF box = tables.copyBounds.value(id);
        pool.polygons.append(rectRing(0, 0, box.width(), box.height()));
        pool.names.append(QStringLiteral("P"));
        pool.ids.append(id);
    }
    return pool;
}

QList<int> idRange(int first, int count)
{
    QList<int> ids;
    for (int i = 0; i < count; ++i)
        ids.append(first + i);
    return ids;
}

// A built sheet holding `ids` side by side as boxes.
SheetNestResult sheetWith(const QList<int> &ids, const RunTables &tables, double w = 3000,
                          double h = 1500)
{
    SheetNestResult sheet;
    sheet.width = w;
    sheet.height = h;
    double x = 0;
    for (int id : ids) {
        const QRectF box = tables.copyBounds.value(id);
        sheet.groups.append({rectRing(x, 0, box.width(), box.height()), {}, QStringLiteral("P"), id});
        sheet.sourcePolygons.append(rectRing(0, 0, box.width(), box.height()));
        sheet.sourceNames.append(QStringLiteral("P"));
        sheet.sourceIds.append(id);
        x += box.width() + 10;
    }
    rebuildFlatLists(sheet);
    return sheet;
}

} // namespace

TEST(HoleHostReservation, holdsInsertsThatOnlyAPendingHostsOpeningFits)
{
    // Spacing 5: an insert of 190 x 190 needs 200 x 200 and fills such a hole completely.
    struct Case {
        const char *what;
        QList<QRectF> holesHere;    // of the host on the sheet (id 1)
        QList<QRectF> holesPending; // of the host still waiting (id 2)
        QSizeF insert;
        bool reserved;
    };
    const QRectF fits(0, 0, 200, 200);
    const QRectF tooSmall(0, 0, 150, 150);
    const QRectF tooLoose(0, 0, 400, 400); // fits, but fills only 25 %
    const Case cases[] = {
        {"fits only the pending host's opening", {tooSmall}, {fits}, {190, 190}, true},
        {"fits an opening here and a pending one", {fits}, {fits}, {190, 190}, false},
        {"fits an opening here only", {fits}, {tooSmall}, {190, 190}, false},
        {"the pending opening is far too loose", {tooSmall}, {tooLoose}, {190, 190}, false},
        {"fits the pending opening turned", {tooSmall}, {QRectF(0, 0, 310, 100)}, {90, 300}, true},
        {"fits the pending opening only without the spacing", {tooSmall}, {fits}, {195, 195}, false},
    };
    for (const Case &c : cases) {
        Copies copies;
        copies.add(1, 1, {1000, 1000}, c.holesHere).add(2, 2, {1000, 1000}, c.holesPending);
        copies.add(10, 10, c.insert).add(11, 11, {20, 20});
        MessageCapture capture;
        const QSet<int> reserved = holeHostReservation(poolOf({10, 11}, copies.tables), {1}, {2},
                                                       copies.tables, 5.0);
        EXPECT_EQ(reserved, c.reserved ? QSet<int>{10} : QSet<int>{}) << c.what;
        EXPECT_EQ(capture.lines(),
                  c.reserved ? QStringList{"Hole-host reservation: holding 1 insert(s) for "
                                           "pending frame openings"}
                             : QStringList{})
            << c.what;
    }
}

TEST(RepeatFillPlan, reservationComesFromTheSheetAndThePendingBigCopies)
{
    // Host 1 is on the sheet with a small opening, host 2 waits with one that insert 10 fills;
    // host 3 (already placed elsewhere, not in the pool) does not count.
    Copies copies;
    copies.add(1, 1, {1000, 1000}, {QRectF(0, 0, 100, 100)})
        .add(2, 1, {1000, 1000}, {QRectF(0, 0, 200, 200)})
        .add(10, 10, {190, 190})
        .add(11, 11, {90, 90});
    const SheetNestResult sheet = sheetWith({1}, copies.tables);
    const UnitLists big = poolOf({1, 2}, copies.tables);
    const UnitLists filler = poolOf({10, 11}, copies.tables);
    const RepeatFillPlan plan = planRepeatFill({sheet, big, filler, copies.tables, 5.0,
                                                4.5e6, 0, 1, 1});
    EXPECT_EQ(plan.excludedIds, QSet<int>{10});
    EXPECT_EQ(plan.remainingByType.value(10), 1) << "a reserved insert still counts";
}

TEST(RepeatFillPlan, kitCapAndRepeatCount)
{
    struct Case {
        const char *what;
        int copyCount;     // of the job; 200 or more is a large job
        int sheetsFinished;
        int planned;
        int onSheet;       // copies of type A on the sheet
        int waiting;       // copies of type A in the pools, the sheet's own included
        int kitCap;
        int repeat;
    };
    const Case cases[] = {
        {"first sheet, kit {A: 2}, 7 A in the pools", 50, 0, 1, 2, 7, 3, 3},
        {"second sheet of a 50-copy job", 50, 1, 1, 2, 7, 3, 1},
        {"second sheet of a large job", 250, 1, 1, 1, 9, 9, 4},
        {"large job planned at 4 copies", 250, 3, 4, 1, 3, 3, 3},
        {"first sheet whose kit the pools cannot repeat", 50, 0, 1, 2, 2, 1, 1},
    };
    for (const Case &c : cases) {
        Copies copies;
        copies.addRange(0, c.waiting, 1, {1000, 600}).add(500, 5, {50, 50});
        copies.tables.copyCount = c.copyCount;
        const SheetNestResult sheet = sheetWith(idRange(0, c.onSheet), copies.tables);
        const UnitLists big = poolOf(idRange(0, c.waiting), copies.tables);
        const UnitLists filler = poolOf({500}, copies.tables);
        const RepeatFillPlan plan = planRepeatFill({sheet, big, filler, copies.tables, 5.0,
                                                    4.5e6, c.sheetsFinished, 9, c.planned});
        EXPECT_EQ(plan.onSheetByType, (QHash<int, int>{{1, c.onSheet}})) << c.what;
        EXPECT_EQ(plan.kitCap, c.kitCap) << c.what;
        EXPECT_EQ(plan.primaryRepeat, c.repeat) << c.what;
        EXPECT_EQ(plan.targetQuota.isEmpty(), c.repeat <= 1) << c.what << ": no quotas at 1";
    }
    EXPECT_EQ(kitRepeatCap({}, {{1, 5}}), 1) << "an empty kit";
    EXPECT_EQ(kitRepeatCap({{1, 2}, {2, 1}}, {{1, 9}, {2, 3}}), 3) << "the scarcest type";
}

TEST(RepeatFillPlan, quotasFollowThePartsShape)
{
    // Sheet 3000 x 1500 (m = 1500, a third is 500); first sheet with kit {A: 1} and 4 copies of
    // A waiting, so R = 4; plan target 2 sheets. Each filler type has 20 copies: share 5, a 10;
    // with nothing on the sheet extra is 5. Small parts (box below 22500 mm²) have b = 13.
    struct Case {
        const char *what;
        QSizeF box;
        int target;
        int balanced; // before the top-up
        bool small;
    };
    const Case cases[] = {
        {"long (600 > 501): k + max(1, ceil(0.4 x 5))", {600, 100}, 5, 2, false},
        {"thin (499 <= 500, 50 < 60): k + max(1, ceil(0.8 x 5))", {500, 50}, 5, 4, false},
        {"thin but for its width (60)", {500, 60}, 5, 5, false},
        {"compact: k + extra", {300, 200}, 5, 5, false},
        {"long by more than a third and a millimetre only", {501.5, 100}, 5, 2, false},
        {"small: k, target min(13, 5)", {100, 100}, 5, 0, true},
    };
    for (const Case &c : cases) {
        Copies copies;
        copies.addRange(0, 4, 1, {1000, 1400}).addRange(100, 20, 7, c.box);
        const SheetNestResult sheet = sheetWith({0}, copies.tables);
        const UnitLists big = poolOf(idRange(0, 4), copies.tables);
        const UnitLists filler = poolOf(idRange(100, 20), copies.tables);
        RepeatFillInputs in{sheet, big, filler, copies.tables, 5.0, 4.5e6, 0, 2, 1};
        // No budget left for a top-up: the sheet is already over 89.3 % in this check.
        SheetNestResult full = sheet;
        full.groups.append({rectRing(0, 0, 3000, 1500), {}, QStringLiteral("P"), 99});
        const RepeatFillPlan plan = planRepeatFill({full, big, filler, copies.tables, 5.0, 4.5e6,
                                                    0, 2, 1});
        ASSERT_EQ(plan.primaryRepeat, 4) << c.what;
        EXPECT_EQ(plan.targetQuota, (QHash<int, int>{{7, c.target}})) << c.what;
        EXPECT_EQ(plan.balancedQuota, (QHash<int, int>{{7, c.balanced}})) << c.what;
        EXPECT_EQ(plan.smallTypes, c.small ? QList<int>{7} : QList<int>{}) << c.what;
        // With room on the sheet, a small type is topped up to its target quota, never above.
        if (c.small) {
            EXPECT_EQ(planRepeatFill(in).balancedQuota.value(7), c.target) << c.what;
        }
    }
}

TEST(RepeatFillPlan, aTypeOnTheSheetKeepsItsCountAsQuota)
{
    // A long type already on the sheet (k = 1) whose even share is used up (extra 0) would get
    // k + 1, but its target quota holds it at k.
    Copies copies;
    copies.addRange(0, 5, 7, {600, 100});
    copies.tables.copyCount = 5;
    const SheetNestResult sheet = sheetWith({0}, copies.tables);
    const UnitLists big = poolOf({0}, copies.tables);
    const UnitLists filler = poolOf(idRange(1, 4), copies.tables);
    const RepeatFillPlan plan = planRepeatFill({sheet, big, filler, copies.tables, 5.0, 4.5e6, 0,
                                                2, 1});
    ASSERT_EQ(plan.primaryRepeat, 4);
    EXPECT_EQ(plan.targetQuota.value(7), 1);
    EXPECT_EQ(plan.balancedQuota.value(7), 1);
}

TEST(RepeatFillPlan, topUpAimsAtTheBudgetWithinTargetsAndAtMost256Additions)
{
    struct Case {
        const char *what;
        QList<double> areas; // net area of each small type's representative (types 1, 2, ...)
        QList<int> targets;
        double plannedArea;
        double budget;
        QList<int> balanced; // after the top-up
        int additions;
    };
    const Case cases[] = {
        {"each step takes the closest landing", {100, 300}, {5, 5}, 0, 350, {0, 1}, 1},
        {"then the smaller part closes the gap", {100, 300}, {5, 5}, 0, 420, {1, 1}, 2},
        {"a tie goes to the first type", {200, 200}, {5, 5}, 0, 250, {1, 0}, 1},
        {"never above the target quota", {10, 10}, {2, 3}, 0, 1e6, {2, 3}, 5},
        {"at most 256 additions", {1}, {1000}, 0, 1e6, {256}, 256},
        {"no gain, no addition", {500}, {5}, 900, 1000, {0}, 0},
        {"a part without area never counts", {0}, {5}, 0, 1000, {0}, 0},
    };
    for (const Case &c : cases) {
        RepeatFillPlan plan;
        RunTables tables;
        for (int i = 0; i < c.areas.size(); ++i) {
            const int type = i + 1;
            plan.smallTypes.append(type);
            plan.representative.insert(type, 100 + i);
            plan.targetQuota.insert(type, c.targets[i]);
            plan.balancedQuota.insert(type, 0);
            tables.copyNetArea.insert(100 + i, c.areas[i]);
        }
        EXPECT_EQ(topUpSmallTypes(plan, c.plannedArea, c.budget, tables), c.additions) << c.what;
        for (int i = 0; i < c.balanced.size(); ++i)
            EXPECT_EQ(plan.balancedQuota.value(i + 1), c.balanced[i]) << c.what << " type " << i + 1;
    }
}

TEST(RepeatFillPlan, budgetIsLargerForALargeJob)
{
    // The sheet holds 89 % already and small fillers of 0.4 % each wait (target quota 10). A
    // small job aims at 89.3 %: one filler lands closer (89.4 %). A large job aims at 91.5 %:
    // six fillers (91.4 %), a seventh would land farther off.
    struct Case {
        int copyCount;
        int balanced;
    };
    for (const Case c : {Case{50, 1}, Case{250, 6}}) {
        Copies copies;
        copies.addRange(0, 4, 1, {1000, 1000}).addRange(100, 40, 7, {140, 140});
        for (int id = 100; id < 140; ++id)
            copies.tables.copyNetArea.insert(id, 0.004 * 4.5e6);
        copies.tables.copyCount = c.copyCount;
        SheetNestResult sheet = sheetWith({0}, copies.tables);
        sheet.groups[0].contour = rectRing(0, 0, 3000, 1500 * 0.89);
        const UnitLists big = poolOf(idRange(0, 4), copies.tables);
        const UnitLists filler = poolOf(idRange(100, 40), copies.tables);
        const RepeatFillPlan plan = planRepeatFill({sheet, big, filler, copies.tables, 5.0,
                                                    4.5e6, 0, 4, 1});
        ASSERT_EQ(plan.targetQuota.value(7), 10);
        EXPECT_EQ(plan.balancedQuota.value(7), c.balanced) << c.copyCount << " copies";
    }
}

TEST(RepeatFillPlan, quotaAndFillTexts)
{
    EXPECT_EQ(quotaText({{12, 3}, {4, 0}, {7, 11}},
                        {{4, QStringLiteral("Clip")}, {7, QStringLiteral("Washer")},
                         {12, QStringLiteral("Gusset")}}),
              QStringLiteral("Clip=0, Washer=11, Gusset=3"));
    EXPECT_EQ(quotaText({}, {}), QString());
    EXPECT_EQ(fillText(0.87254), QStringLiteral("87.25%"));
    EXPECT_EQ(fillText(0.0), QStringLiteral("0.00%"));
}

namespace {

// A candidate as the routine scores it.
RepeatCandidate scored(int target, double fill, int repeatCount)
{
    RepeatCandidate c;
    c.repeatTarget = target;
    c.fill = fill;
    c.repeatCount = repeatCount;
    c.score = std::min(std::max(repeatCount, 1), 4) * fill * fill;
    c.accepted = target < 2 || (fill >= 0.84 && repeatCount >= target);
    return c;
}

// Answers by target (0 stands for the balanced candidate, asked with a quota) and records the
// calls as (target, quota given).
struct ScriptedCandidates {
    QHash<int, RepeatCandidate> answers;
    QList<std::pair<int, bool>> calls;

    RepeatCandidateFn fn()
    {
        return [this](RepeatContext &, int e, const QHash<int, int> &quota) {
            calls.append({e, !quota.isEmpty()});
            return answers.value(quota.isEmpty() ? e : 0, scored(e, 0.0, 1));
        };
    }
};

} // namespace

TEST(RepeatCandidates, generationAndWinner)
{
    struct Case {
        const char *what;
        int repeat;    // R
        int copyCount;
        QHash<int, RepeatCandidate> answers;
        QList<std::pair<int, bool>> calls;
        int winnerTarget;
        double winnerFill;
    };
    const Case cases[] = {
        {"R = 1: the unrestricted candidate only, and it wins", 1, 50,
         {{1, scored(1, 0.5, 1)}}, {{1, false}}, 1, 0.5},
        {"a valid target at 0.88 spares the unrestricted one; the highest score wins", 3, 50,
         {{0, scored(3, 0.80, 3)}, {3, scored(3, 0.88, 3)}, {2, scored(2, 0.90, 2)}},
         {{3, true}, {3, false}, {2, false}}, 3, 0.88},
        {"U 0.86 cap 1 (0.7396) against target 3 at 0.85 cap 3 (2.1675)", 3, 50,
         {{0, scored(3, 0.5, 1)}, {3, scored(3, 0.85, 3)}, {2, scored(2, 0.6, 2)},
          {1, scored(1, 0.86, 1)}},
         {{3, true}, {3, false}, {2, false}, {1, false}}, 3, 0.85},
        {"a target 0.02 below U and under 0.87 is not eligible", 2, 50,
         {{2, scored(2, 0.84, 2)}, {1, scored(1, 0.86, 1)}},
         {{2, true}, {2, false}, {1, false}}, 1, 0.86},
        {"a large job takes a target from 0.86", 2, 250,
         {{2, scored(2, 0.86, 2)}, {1, scored(1, 0.95, 1)}},
         {{2, true}, {2, false}, {1, false}}, 2, 0.86},
        {"a small job needs 0.87 for that target", 2, 50,
         {{2, scored(2, 0.86, 2)}, {1, scored(1, 0.95, 1)}},
         {{2, true}, {2, false}, {1, false}}, 1, 0.95},
        {"a balanced candidate scoring like a target wins as the earlier one", 2, 50,
         {{0, scored(2, 0.90, 2)}, {2, scored(2, 0.90, 2)}}, {{2, true}, {2, false}}, 2, 0.90},
    };
    for (const Case &c : cases) {
        RepeatFillPlan plan;
        plan.primaryRepeat = c.repeat;
        plan.balancedQuota = {{7, 1}};
        ScriptedCandidates script;
        script.answers = c.answers;
        RepeatContext context;
        const RepeatCandidates made = makeRepeatCandidates(context, plan, {}, script.fn(),
                                                           [] { return false; });
        EXPECT_EQ(script.calls, c.calls) << c.what;
        ASSERT_FALSE(made.list.isEmpty()) << c.what;
        const RepeatCandidate &winner = made.list[repeatWinner(made, c.copyCount)];
        EXPECT_EQ(winner.repeatTarget, c.winnerTarget) << c.what;
        EXPECT_DOUBLE_EQ(winner.fill, c.winnerFill) << c.what;
    }
    // The winner among equal scores is the first; the balanced one comes first.
    RepeatCandidates tie;
    tie.list = {scored(2, 0.90, 2), scored(2, 0.90, 2)};
    EXPECT_EQ(repeatWinner(tie, 50), 0);
}

TEST(RepeatCandidates, linesOfEachCandidate)
{
    RepeatFillPlan plan;
    plan.primaryRepeat = 2;
    plan.balancedQuota = {{7, 3}, {4, 1}};
    ScriptedCandidates script;
    RepeatCandidate balanced = scored(2, 0.912345, 1);
    balanced.addedIds = {5, 6, 7};
    script.answers = {{0, balanced}, {2, scored(2, 0.5, 1)}, {1, scored(1, 0.8, 3)}};
    RepeatContext context;
    MessageCapture capture;
    makeRepeatCandidates(context, plan, {{4, QStringLiteral("Clip")}, {7, QStringLiteral("Tab")}},
                         script.fn(), [] { return false; });
    EXPECT_EQ(capture.lines(),
              (QStringList{"Repeat candidate: balanced target 2 quota \"Clip=1, Tab=3\" placed 3 "
                           "fill \"91.23%\" repeat-cap 1 valid false",
                           "Repeat candidate: target 2 placed 0 fill \"50.00%\" repeat-cap 1 "
                           "valid false",
                           "Repeat candidate: unrestricted placed 0 fill \"80.00%\" repeat-cap 3"}));
}

// A stop seen after any candidate, the one it interrupted, ends the generation; that candidate
// is the last of the list. Regression: a stop during the balanced or the unrestricted
// candidate went unseen, and the fill went on as if it had finished.
TEST(RepeatCandidates, aStopAfterAnyCandidateEndsTheGeneration)
{
    struct Case {
        const char *what;
        int repeat;    // R
        int stopAtCall; // the candidate call that raises the stop
        QList<std::pair<int, bool>> calls;
    };
    const Case cases[] = {
        {"during the first target candidate", 3, 1, {{3, true}, {3, false}}},
        {"during the balanced candidate", 3, 0, {{3, true}}},
        {"during the unrestricted candidate", 1, 0, {{1, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RepeatFillPlan plan;
        plan.primaryRepeat = c.repeat;
        plan.balancedQuota = {{7, 1}};
        ScriptedCandidates script;
        bool stop = false;
        RepeatCandidateFn fn = [&](RepeatContext &ctx, int e, const QHash<int, int> &quota) {
            if (int(script.calls.size()) == c.stopAtCall)
                stop = true; // raised while this candidate was made
            return script.fn()(ctx, e, quota);
        };
        RepeatContext context;
        const RepeatCandidates made = makeRepeatCandidates(context, plan, {}, fn,
                                                           [&] { return stop; });
        EXPECT_TRUE(made.stopped);
        EXPECT_EQ(script.calls, c.calls);
        EXPECT_EQ(made.list.size(), c.calls.size());
    }
}

TEST(RepeatCandidates, repeatCountOfTheWinner)
{
    struct Case {
        RepeatCandidate winner;
        int count;
    };
    const Case cases[] = {
        {scored(3, 0.74, 3), 1}, // too empty to be cut three times: compact-and-refill
        {scored(3, 0.80, 3), 3},
        {scored(3, 0.75, 0), 1},
        {scored(1, 0.95, 4), 1}, // the unrestricted candidate aims at one sheet
    };
    for (const Case &c : cases)
        EXPECT_EQ(winnerRepeatCount(c.winner), c.count)
            << c.winner.repeatTarget << " " << c.winner.fill << " " << c.winner.repeatCount;
}

TEST(RepeatCandidates, noRepeatableKitRetryUntilTwentyFourInARow)
{
    StructuralPlan lane;
    lane.structural = true;
    lane.planned = 4;
    lane.key = QStringLiteral("0:2|1:2");
    StructuralPlan noKey = lane;
    noKey.key.clear();
    StructuralPlan single = lane;
    single.planned = 1;
    StructuralPlan templ = lane;
    templ.structural = false;
    struct Case {
        const char *what;
        RepeatCandidate winner;
        StructuralPlan plan;
        int retries;
        bool retry;
    };
    const Case cases[] = {
        {"unrestricted winner of a lane recipe", scored(1, 0.7, 1), lane, 0, true},
        {"the 24th retry in a row", scored(1, 0.7, 1), lane, 23, true},
        {"after 24 the fill is applied", scored(1, 0.7, 1), lane, 24, false},
        {"a winner that repeats", scored(2, 0.9, 2), lane, 0, false},
        {"a recipe without key", scored(1, 0.7, 1), noKey, 0, false},
        {"planned one copy", scored(1, 0.7, 1), single, 0, false},
        {"a template offer", scored(1, 0.7, 1), templ, 0, false},
    };
    for (const Case &c : cases) {
        PlacementState state;
        state.structuralRetries = c.retries;
        MessageCapture capture;
        EXPECT_EQ(noRepeatableKitRetry(c.winner, c.plan, state), c.retry) << c.what;
        EXPECT_EQ(state.structuralRetries, c.retries + (c.retry ? 1 : 0)) << c.what;
        EXPECT_EQ(state.triedRecipeKeys.contains(lane.key), c.retry) << c.what;
        EXPECT_EQ(capture.lines(),
                  c.retry ? QStringList{"Structural recipe retry: no repeatable kit \"0:2|1:2\" "
                                        "fill \"70.00%\""}
                          : QStringList{})
            << c.what;
    }
}

namespace {

PolygonNesting::PolygonGroup box(int id, double x, double y, double side = 100)
{
    return {rectRing(x, y, side, side), {}, QStringLiteral("P"), {}, id};
}

// Sheet 1000 x 1000 with copy 1 at the origin; fillers 10, 11 and 12 wait, 12 is reserved.
struct FaultFixture {
    Copies copies;
    SheetNestResult sheet;
    UnitLists filler;
    FaultFixture()
    {
        copies.add(1, 1, {100, 100}).add(10, 2, {100, 100}).add(11, 2, {100, 100}).add(12, 3, {100, 100});
        sheet = sheetWith({1}, copies.tables, 1000, 1000);
        filler = poolOf({10, 11, 12}, copies.tables);
    }
};

RepeatCandidate filling(const QList<PolygonNesting::PolygonGroup> &groups, const QSet<int> &added)
{
    RepeatCandidate c = scored(1, 0.5, 1);
    c.filledGroups = groups;
    c.addedIds = added;
    return c;
}

} // namespace

TEST(RepeatWinnerCheck, onlyASoundOutcomeIsApplied)
{
    RepeatCandidate layoutWithoutAnchor = scored(2, 0.9, 2);
    layoutWithoutAnchor.layout = {{rectRing(200, 0, 100, 100), {}, QStringLiteral("P"), 10}};
    layoutWithoutAnchor.addedIds = {10};
    RepeatCandidate movedLayout = layoutWithoutAnchor;
    movedLayout.layout.append({rectRing(500, 500, 100, 100), {}, QStringLiteral("P"), 1});
    struct Case {
        const char *what;
        RepeatCandidate winner;
        QString fault;
    };
    const Case cases[] = {
        {"a filler beside the sheet's copy", filling({box(10, 200, 0)}, {10}), QString()},
        {"a layout that moves the sheet's copy", movedLayout, QString()},
        {"nothing added", filling({}, {}), QString()},
        {"a filler placed twice", filling({box(10, 200, 0), box(10, 400, 0)}, {10}),
         "copy 10 placed twice"},
        {"the sheet's copy once more", filling({box(1, 200, 0)}, {}), "copy 1 placed twice"},
        {"a layout without the sheet's copy", layoutWithoutAnchor, "copy 1 of the sheet is missing"},
        {"a placed copy not among the added", filling({box(10, 200, 0), box(11, 400, 0)}, {10}),
         "copy 11 is neither on the sheet nor among the added"},
        {"an added copy that is not placed", filling({box(10, 200, 0)}, {10, 11}),
         "added copy 11 is not in the layout as an addition"},
        {"a copy that does not wait", filling({box(99, 200, 0)}, {99}),
         "added copy 99 is no waiting filler"},
        {"a reserved insert", filling({box(12, 200, 0)}, {12}),
         "added copy 12 is held for a pending host"},
        {"a part without id", filling({box(-1, 200, 0)}, {}), "a part without a copy id"},
        {"a filler on the sheet's copy", filling({box(10, 50, 50)}, {10}), "parts closer than the spacing"},
        {"a filler closer than the spacing", filling({box(10, 102, 0)}, {10}), "parts closer than the spacing"},
        {"a filler off the sheet", filling({box(10, 950, 0)}, {10}), "parts outside the sheet"},
    };
    for (const Case &c : cases) {
        FaultFixture f;
        EXPECT_EQ(repeatWinnerFault(f.sheet, c.winner, f.filler, {12}, 5.0), c.fault) << c.what;
    }
}

TEST(RepeatWinnerApplication, sourceListsPoolAndDrawingListsFollowTheFill)
{
    // A frame on the sheet; two rings with holes join it, a third stays in the pool.
    SheetNestResult sheet;
    sheet.width = 1000;
    sheet.height = 1000;
    sheet.groups = {{rectRing(0, 0, 400, 400), {rectRing(100, 100, 200, 200)},
                     QStringLiteral("Frame"), 0}};
    sheet.sourcePolygons = {rectRing(0, 0, 400, 400), rectRing(100, 100, 200, 200)};
    sheet.sourceNames = {QStringLiteral("Frame"), QStringLiteral("Frame")};
    sheet.sourceIds = {0, 0};
    rebuildFlatLists(sheet);
    UnitLists pool;
    for (int id : {2, 3, 4}) {
        pool.polygons << rectRing(0, 0, 150, 150) << rectRing(50, 50, 50, 50);
        pool.names << QStringLiteral("Ring") << QStringLiteral("Ring");
        pool.ids << id << id;
    }
    const auto ring = [](int id, double x) {
        return PolygonNesting::PolygonGroup{rectRing(x, 0, 150, 150),
                                            {rectRing(x + 50, 50, 50, 50)},
                                            QStringLiteral("Ring"), {}, id};
    };
    const SheetNestResult before = sheet;
    const UnitLists poolBefore = pool;
    RepeatCandidate winner = filling({ring(2, 410), ring(4, 570)}, {2, 4});
    applyRepeatWinner(sheet, pool, winner);

    EXPECT_EQ(sheet.sourceIds, (QList<int>{0, 0, 2, 2, 4, 4}));
    EXPECT_EQ(sheet.sourceNames.size(), 6);
    EXPECT_EQ(sheet.sourcePolygons.size(), 6);
    EXPECT_EQ(sheet.placedCopies, 3);
    EXPECT_EQ(pool.ids, (QList<int>{3, 3}));
    ASSERT_EQ(sheet.groups.size(), 3);
    EXPECT_EQ(sheet.groups[2].sourceItemId, 4);
    EXPECT_EQ(sheet.flatPolygons.size(), 6) << "every contour and every hole";
    EXPECT_TRUE(sheet.flatPolygons.contains(rectRing(460, 50, 50, 50)));
    EXPECT_TRUE(sheet.flatPolygons.contains(rectRing(620, 50, 50, 50)));
    EXPECT_EQ(sheet.flatNames.size(), 3);

    // A whole layout replaces the groups.
    sheet = before;
    pool = poolBefore;
    RepeatCandidate layout = scored(2, 0.9, 2);
    layout.layout = {{rectRing(500, 500, 400, 400), {rectRing(600, 600, 200, 200)},
                      QStringLiteral("Frame"), 0},
                     {rectRing(0, 0, 150, 150), {rectRing(50, 50, 50, 50)}, QStringLiteral("Ring"), 3}};
    layout.addedIds = {3};
    applyRepeatWinner(sheet, pool, layout);
    ASSERT_EQ(sheet.groups.size(), 2);
    EXPECT_EQ(sheet.groups[0].contour, layout.layout[0].contour);
    EXPECT_EQ(sheet.groups[1].sourceItemId, 3);
    EXPECT_EQ(pool.ids, (QList<int>{2, 2, 4, 4}));
    EXPECT_EQ(sheet.sourceIds, (QList<int>{0, 0, 3, 3}));
    EXPECT_EQ(sheet.flatPolygons.size(), 4);

    // A winner that adds nothing leaves both alone.
    sheet = before;
    pool = poolBefore;
    applyRepeatWinner(sheet, pool, scored(1, 0.2, 1));
    EXPECT_EQ(sheet.sourceIds, before.sourceIds);
    EXPECT_EQ(pool.ids, poolBefore.ids);
}

namespace {

// Frames of 600 x 600 on 1000 x 1000 sheets (one a sheet; spacing 5) and filler parts.
struct FrameJob {
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;

    // A frame whose square opening is `opening` wide.
    FrameJob &frame(const QString &name, double opening)
    {
        const int id = int(QSet<int>(ids.cbegin(), ids.cend()).size());
        const double at = (600 - opening) / 2;
        polygons << rectRing(0, 0, 600, 600) << rectRing(at, at, opening, opening);
        names << name << name;
        ids << id << id;
        return *this;
    }
    // A filler ring of 150 x 150 with a 50 x 50 hole, or a plain square.
    FrameJob &filler(const QString &name, double side, bool ring = false)
    {
        const int id = int(QSet<int>(ids.cbegin(), ids.cend()).size());
        polygons << rectRing(0, 0, side, side);
        names << name;
        ids << id;
        if (ring) {
            polygons << rectRing(side / 3, side / 3, side / 3, side / 3);
            names << name;
            ids << id;
        }
        return *this;
    }
    NestingWorker worker() const
    {
        return NestingWorker(polygons, names, ids, {{QStringLiteral("S"), 1000, 1000, 1, true}},
                             5.0);
    }
};

NestRun preparedRun(const NestingWorker &worker)
{
    NestRun run;
    run.tables = prepareRunTables(worker.polygons, worker.names, worker.ids, worker.spacing);
    run.maxSheetArea = largestSheetArea(worker.sheets);
    run.plan = planMaterial(run.tables.totalNetArea, run.maxSheetArea, run.tables.copyCount);
    splitUnits(worker.polygons, worker.names, worker.ids, run.tables,
               bigPartThreshold(run.maxSheetArea, run.tables.copyCount), run.bigUnits,
               run.fillerUnits);
    return run;
}

QSet<int> idsOn(const SheetNestResult &sheet)
{
    return QSet<int>(sheet.sourceIds.cbegin(), sheet.sourceIds.cend());
}

PolygonNesting::PolygonGroup ringAt(int id, double x, double y)
{
    return {rectRing(x, y, 150, 150), {rectRing(x + 50, y + 50, 50, 50)}, QStringLiteral("Ring"),
            {}, id};
}

} // namespace

// With the repeat-candidate routine itself and the shelf stand-in (it fills below the parts on
// the sheet): the insert that fits only the second frame's opening waits for that frame's
// sheet; the other filler joins the first sheet; no filler needs a sheet of its own.
TEST(RepeatAwareFill, reservedInsertWaitsForItsHostsSheet)
{
    FrameJob job;
    job.frame(QStringLiteral("Narrow"), 100).frame(QStringLiteral("Wide"), 150);
    job.filler(QStringLiteral("Insert"), 140).filler(QStringLiteral("Tab"), 50);
    NestingWorker worker = job.worker();
    NestRun run = preparedRun(worker);
    ASSERT_EQ(run.fillerUnits.ids, (QList<int>{2, 3}));
    ShelfEngine engine(worker.spacing);
    engine.fills = true;
    MessageCapture capture;
    runPlacementLoop(worker, run, engine);

    ASSERT_EQ(run.results.size(), 2);
    EXPECT_EQ(idsOn(run.results[0]), (QSet<int>{0, 3}));
    EXPECT_EQ(idsOn(run.results[1]), (QSet<int>{1, 2}));
    EXPECT_EQ(capture.linesStartingWith("Hole-host reservation"),
              QStringList{"Hole-host reservation: holding 1 insert(s) for pending frame openings"});
    EXPECT_EQ(capture.linesStartingWith("Repeat-aware fill: sheet 1 "),
              QStringList{"Repeat-aware fill: sheet 1 target 1 repeat-cap 1 fill \"35.25%\" "
                          "placed 1 pool left 1"});
    EXPECT_EQ(capture.linesStartingWith("Repeat candidate:").size(), 2)
        << "one unrestricted candidate per sheet";
}

// Two frames of one kind (the first sheet aims at two equal sheets) and three rings, with a
// scripted routine: what is applied, when compact-and-refill runs, and what is refused.
TEST(RepeatAwareFill, winnerIsCheckedThenAppliedAndDecidesTheRefill)
{
    RepeatCandidate rings = scored(1, 0.16, 1);
    rings.filledGroups = {ringAt(2, 0, 610), ringAt(3, 160, 610)};
    rings.addedIds = {2, 3};
    RepeatCandidate repeated = scored(2, 0.88, 2);
    repeated.filledGroups = rings.filledGroups;
    repeated.addedIds = rings.addedIds;
    RepeatCandidate twice = rings;
    twice.filledGroups = {ringAt(2, 0, 610), ringAt(2, 160, 610)};
    twice.addedIds = {2};
    RepeatCandidate noFrame = scored(1, 0.16, 1);
    noFrame.layout = {{rings.filledGroups[0].contour, rings.filledGroups[0].holes,
                       QStringLiteral("Ring"), 2}};
    noFrame.addedIds = {2};
    struct Case {
        const char *what;
        QHash<int, RepeatCandidate> firstSheet; // by target; 0 the balanced candidate
        QSet<int> onFirst;
        bool refillRounds;
        QString fillLine;
        QString warning;
    };
    const Case cases[] = {
        {"unrestricted winner", {{1, rings}}, {0, 2, 3}, true,
         "Repeat-aware fill: sheet 1 target 1 repeat-cap 1 fill \"16.00%\" placed 2 pool left 2",
         QString()},
        {"a valid target of two sheets: no refill rounds", {{2, repeated}}, {0, 2, 3}, false,
         "Repeat-aware fill: sheet 1 target 2 repeat-cap 2 fill \"88.00%\" placed 2 pool left 2",
         QString()},
        {"a winner with a repeated id", {{1, twice}}, {0}, true,
         "Repeat-aware fill: sheet 1 target 1 repeat-cap 1 fill \"32.00%\" placed 0 pool left 6",
         "Repeat-aware fill: sheet 1 keeps its layout, the winning fill is not used — copy 2 "
         "placed twice"},
        {"a winner without the sheet's frame", {{1, noFrame}}, {0}, true,
         "Repeat-aware fill: sheet 1 target 1 repeat-cap 1 fill \"32.00%\" placed 0 pool left 6",
         "Repeat-aware fill: sheet 1 keeps its layout, the winning fill is not used — copy 0 of "
         "the sheet is missing"},
    };
    for (const Case &c : cases) {
        FrameJob job;
        job.frame(QStringLiteral("Frame"), 200).frame(QStringLiteral("Frame"), 200);
        for (int i = 0; i < 3; ++i)
            job.filler(QStringLiteral("Ring"), 150, true);
        NestingWorker worker = job.worker();
        NestRun run = preparedRun(worker);
        ASSERT_EQ(run.fillerUnits.ids.size(), 6);
        // Later sheets get nothing from the routine; so the first sheet's refill rounds are the
        // only fill calls the engine sees (a second sheet has no big copy left to refill with).
        run.repeatCandidate = [&](RepeatContext &ctx, int e, const QHash<int, int> &quota) {
            if (!ctx.sheetAnchorIds.contains(0))
                return scored(e, 0.0, 1);
            return c.firstSheet.value(quota.isEmpty() ? e : 0, scored(e, 0.3, 1));
        };
        ShelfEngine engine(worker.spacing);
        MessageCapture capture;
        runPlacementLoop(worker, run, engine);

        ASSERT_GE(run.results.size(), 2) << c.what;
        const SheetNestResult &first = run.results[0];
        EXPECT_EQ(idsOn(first), c.onFirst) << c.what;
        EXPECT_EQ(first.placedCopies, c.onFirst.size()) << c.what;
        EXPECT_EQ(first.flatPolygons.size(), 2 * c.onFirst.size()) << c.what << ": every hole drawn";
        EXPECT_EQ(engine.fillCalls > 0, c.refillRounds) << c.what;
        EXPECT_EQ(capture.linesStartingWith("Repeat-aware fill: sheet 1 target"),
                  QStringList{c.fillLine})
            << c.what;
        EXPECT_EQ(capture.lines(QtWarningMsg),
                  c.warning.isEmpty() ? QStringList{} : QStringList{c.warning})
            << c.what;
        // Every copy ends up once: the rings the first sheet did not take get a sheet of their own.
        QList<int> all;
        for (const SheetNestResult &sheet : std::as_const(run.results))
            all += idsOn(sheet).values();
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, (QList<int>{0, 1, 2, 3, 4})) << c.what;
    }
}

// The run ends with one empty result when a stop arrives while the first target candidate is
// made; no later candidate is asked for.
TEST(RepeatAwareFill, stopAfterATargetCandidateEndsTheRunWithOneEmptyResult)
{
    FrameJob job;
    job.frame(QStringLiteral("Frame"), 200).frame(QStringLiteral("Frame"), 200);
    job.filler(QStringLiteral("Tab"), 50);
    auto worker = std::make_unique<NestingWorker>(job.worker().polygons, job.names, job.ids,
                                                  QList<RunSheet>{{"S", 1000, 1000, 1, true}}, 5.0);
    ShelfEngine engine(worker->spacing);
    NestRun run;
    run.engine = &engine;
    QList<std::pair<int, bool>> calls;
    run.repeatCandidate = [&](RepeatContext &, int e, const QHash<int, int> &quota) {
        calls.append({e, !quota.isEmpty()});
        if (quota.isEmpty())
            worker->requestStop();
        return scored(e, 0.2, 1);
    };
    QSignalSpy finished(worker.get(), &NestingWorker::finished);
    runNestStages(*worker, run, nestRunStages());

    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).value<QList<SheetNestResult>>().isEmpty());
    EXPECT_EQ(finished.at(0).at(2).toInt(), 0);
    EXPECT_EQ(calls, (QList<std::pair<int, bool>>{{2, true}, {2, false}}));
}

// A large job whose lane recipe is placed whole but whose fill repeats nothing: the sheet is
// started again with another plan, its stock use given back, the recipe not planned again.
TEST(RepeatAwareFill, laneRecipeWithoutARepeatableKitIsRetried)
{
    const RectJob job = laneRecipeJob();
    NestingWorker worker(job.polygons, job.names, job.ids,
                         {{QStringLiteral("S"), 3000, 1500, 2, false}}, 5.0);
    NestRun run = preparedRun(worker);
    ASSERT_EQ(run.bigUnits.ids.size(), 16);
    run.repeatCandidate = [](RepeatContext &, int e, const QHash<int, int> &) {
        return scored(e, 0.5, 1);
    };
    ShelfEngine engine(5.0);
    MessageCapture capture;
    runPlacementLoop(worker, run, engine);

    // The retried sheet is planned again without the failed key, as a template offer at P = 2;
    // its fill is applied (it has no key to retry) and the sheet is stamped once.
    QStringList planning;
    for (const QString &line : capture.lines()) {
        if (line.startsWith("Structural lane") || line.startsWith("Structural recipe retry")
            || line.startsWith("Structural template") || line.startsWith("Repeat-aware fill"))
            planning.append(line);
    }
    EXPECT_EQ(planning,
              (QStringList{"Structural lane recipe: planned copies 4 counts 2 + 2 types \"Wide\" "
                           "+ \"Long\" score 0.748611",
                           "Structural template offer: planned copies 4 offered 4 of 16 large units",
                           "Structural recipe retry: no repeatable kit \"0:2|1:2\" fill \"50.00%\"",
                           "Structural template offer: planned copies 2 offered 8 of 16 large units",
                           "Repeat-aware fill: sheet 1 target 1 repeat-cap 1 fill \"50.00%\" "
                           "placed 0 pool left 200"}));
    ASSERT_EQ(run.results.size(), 2);
    EXPECT_EQ(run.results[0].name, QStringLiteral("S")) << "the discarded sheet gave its use back";
}
