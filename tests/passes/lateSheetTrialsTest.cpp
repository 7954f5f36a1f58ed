// The late-sheet search's engine trials with stand-in engines: the run budget, the placement of
// given items around fixed groups with its largest-first fallback, the pooled trial's passes and
// the blocker windows.
#include "nestingLateSheet.h"
#include "nestingSheetMoves.h"

#include "lateSheetFixtures.h"
#include "messageCapture.h"
#include "shelfStandIn.h"

#include <gtest/gtest.h>

using namespace LateSheetFixtures;
using namespace SheetFixtures;

namespace {

using Group = PolygonNesting::PolygonGroup;

// The name is the same for every box, so an answer is tied to a part by its id alone. Callers pass
// ids that the engine was never given, or -1, to build bad answers.
Group engineBox(int id, double x, double y, double w, double h)
{
    return {box(x, y, w, h), {}, QStringLiteral("Part"), {}, id};
}

// Answers call k with `answers[k]` (nothing beyond the list) and records every request.
class AnswerEngine : public RequestEngine
{
public:
    // Indexed by call number, so the order of the lists is the order in which the trials are
    // expected to run.
    QList<QList<Group>> answers;
    QList<EngineRequest> requests;

    EngineCall run(const EngineRequest &request) override
    {
        EngineCall call;
        // The number of requests recorded so far is the index of this call, so the answer must be
        // read before the request is appended. Past the end of the list, value() gives an empty
        // list, which acts as an engine that placed nothing.
        call.groups = answers.value(requests.size());
        requests.append(request);
        // The placed ids are derived from the groups, so the two parts of an answer agree. A group
        // with a negative id stays in the groups but is not reported as placed.
        for (const Group &g : std::as_const(call.groups)) {
            if (g.id >= 0)
                call.placedIds.append(g.id);
        }
        return call;
    }
};

// An id that occurs several times in the pool is kept at its first position. The result therefore
// shows the order in which the parts were offered, which a set could not.
QList<int> distinctIds(const UnitLists &pool)
{
    QList<int> ids;
    for (int id : pool.ids) {
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// Receiver R with two 300 mm plates along the top; weakest sheet W with a 100 mm square (10)
// and a 200 x 150 frame with a hole (11).
QList<SheetNestResult> receiverAndWeakest()
{
    // Neighbours on both sheets stand 5 mm apart: plate 1 ends at x = 302.5 and plate 2 starts at
    // 307.5. The receiver is index 0 here, unlike in the pooled layout further down. Below y =
    // 302.5 it is empty, so both parts of W have room there.
    return {sheetOf("R", 1000, 1000,
                    {{1, QPointF(2.5, 2.5), 300, 300, {}}, {2, QPointF(307.5, 2.5), 300, 300, {}}}),
            sheetOf("W", 1000, 1000,
                    {{10, QPointF(2.5, 2.5), 100, 100, {}},
                     {11, QPointF(107.5, 2.5), 200, 150, {QRectF(50, 50, 100, 50)}}})};
}

} // namespace

// --- Placing items around fixed groups -------------------------------------------------------

TEST(LateSheetPlacement, refusesBeforeAnyEngineRun)
{
    struct Case {
        const char *name;
        QSet<int> ids;
        int engineCalls;
        int callsBase;
        qint64 clockMs;
        bool stop;
    };
    // Every row breaks one condition while the others hold. With 72 runs made, the base is 72 too,
    // so the count since the last accepted move is 0 and the total alone refuses. With 20 runs and
    // a base of 8 that count is 20 - 8 = 12, while the total is far below 72.
    const Case cases[] = {
        {"empty id set", {}, 0, 0, 0, false},
        {"an id missing from the id order", {10, 99}, 0, 0, 0, false},
        {"72 runs made", {10}, 72, 72, 0, false},
        {"12 runs since the last accepted move", {10}, 20, 8, 0, false},
        {"the pass's time is up", {10}, 0, 0, 400000, false},
        {"stop requested", {10}, 0, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelfStandIn engine(kSpacing);
        Search search(engine, receiverAndWeakest());
        search.engineCalls = c.engineCalls;
        search.callsBase = c.callsBase;
        search.clockMs = c.clockMs;
        search.worker.stopRequested = c.stop;
        // The list starts with a leftover group, so the emptiness check below proves that a
        // refusal clears the caller's list and does not just leave it alone.
        QList<PlacedGroup> out{PlacedGroup{}};
        EXPECT_FALSE(placeItemsAroundFixed(search.context, search.layout[0],
                                           search.layout[0].groups, c.ids, out));
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(engine.callCount(), 0);
        // A refusal must not be charged to the run budget, or repeated refusals would use up the
        // runs of later trials.
        EXPECT_EQ(search.engineCalls, c.engineCalls);
    }
}

TEST(LateSheetPlacement, semiFillPlacesExactlyTheItemsClearOfTheFixedGroups)
{
    ShelfStandIn engine(kSpacing);
    Search search(engine, receiverAndWeakest());
    const SheetNestResult &receiver = search.layout[0];
    QList<PlacedGroup> out;
    // The ids go in as a set, which has no order of its own. The order seen in the request must
    // therefore come from the search's id order, which keeps the trials repeatable.
    ASSERT_TRUE(placeItemsAroundFixed(search.context, receiver, receiver.groups, {11, 10}, out));

    EXPECT_EQ(groupIdSet(out), QSet<int>({10, 11}));
    expectClearAndCongruent(receiver.groups, out, search.sourceCache, receiver);
    // One run serves both items together. A run per item would use up the budget of 12 runs
    // between accepted moves much faster.
    ASSERT_EQ(engine.callCount(), 1);
    const ShelfStandIn::Call call = engine.calls().first();
    EXPECT_EQ(call.entry, EngineEntry::FillFreeSpaceSemi);
    EXPECT_EQ(call.container, QSizeF(1000, 1000));
    EXPECT_EQ(call.ids, QList<int>({10, 11})); // the id order, not the set's
    EXPECT_EQ(call.fixedGroups, 2);
    EXPECT_EQ(call.spacing, kSpacing);
    EXPECT_FALSE(call.settings.optimise);
    EXPECT_FALSE(call.settings.prePairing);
    EXPECT_EQ(call.settings.placementMode, -1); // the engine's own choice
    EXPECT_EQ(search.engineCalls, 1);
}

TEST(LateSheetPlacement, largestFirstRunsOnlyWhenAllowedAndTheFillFailed)
{
    struct Case {
        const char *name;
        bool allowLargestFirst;
        bool fillPlacesNothing;
        QList<EngineEntry> entries;
        bool placed;
    };
    // The second and third rows have the same failing fill and differ only in the permission, so
    // the extra engine entry can come from nothing else.
    const Case cases[] = {
        {"fill succeeds", true, false, {EngineEntry::FillFreeSpaceSemi}, true},
        {"fill fails, fallback allowed", true, true,
         {EngineEntry::FillFreeSpaceSemi, EngineEntry::PlaceLargestFirst}, true},
        {"fill fails, fallback not allowed", false, true, {EngineEntry::FillFreeSpaceSemi},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelfStandIn engine(kSpacing);
        // The refusal is tied to the fill entry alone. The largest-first entry still answers
        // normally, which is why the second row ends with the item placed.
        if (c.fillPlacesNothing)
            engine.refuse(EngineEntry::FillFreeSpaceSemi);
        Search search(engine, receiverAndWeakest());
        const SheetNestResult &receiver = search.layout[0];
        QList<PlacedGroup> out;
        EXPECT_EQ(placeItemsAroundFixed(search.context, receiver, receiver.groups, {10}, out,
                                        c.allowLargestFirst),
                  c.placed);
        QList<EngineEntry> entries;
        for (const ShelfStandIn::Call &call : engine.calls())
            entries.append(call.entry);
        EXPECT_EQ(entries, c.entries);
        // The failed fill is counted as well, so a placement that falls back costs two runs of the
        // budget.
        EXPECT_EQ(search.engineCalls, c.entries.size());
        if (c.placed)
            expectClearAndCongruent(receiver.groups, out, search.sourceCache, receiver);
        else
            EXPECT_TRUE(out.isEmpty());
    }
}

// The budget is the smaller of the cap and the time left until 400000 ms. At 399000 ms, 1000 ms
// are left and the cap of 1500 does not matter; at 0 ms the cap decides. At least 100 ms must be
// left: 399900 still runs with 100, while 399901 leaves 99 and makes no request.
TEST(LateSheetPlacement, deterministicRunGetsTheTimeLeftCappedAndCountsEvenWhenTooLate)
{
    struct Case {
        qint64 clockMs;
        int capMs;
        int budgetMs; // -1: no request
    };
    const Case cases[] = {{0, 1500, 1500}, {399000, 1500, 1000}, {399899, 5000, 101},
                          {399900, 1500, 100}, {399901, 1500, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clockMs);
        ShelfStandIn engine(kSpacing);
        Search search(engine, receiverAndWeakest());
        search.clockMs = c.clockMs;
        search.largestFirstCapMs = c.capMs;
        const SheetNestResult &receiver = search.layout[0];
        // Part 10 is a plain square with one loop, so a single id matches the loop list. The id
        // list runs parallel to the loops.
        const UnitLists input{search.sourceCache[10].loops, search.sourceCache[10].loopNames,
                              {10}};
        const QList<Group> placed = runLateSheetEngineTrial(
            search.context, box(0, 0, 1000, 1000), input, obstaclesOf(receiver.groups, true), true);
        // Checked before the branch because it holds for every row: the run is counted even at
        // 399901 ms, where the engine is never called.
        EXPECT_EQ(search.engineCalls, 1);
        if (c.budgetMs < 0) {
            EXPECT_TRUE(placed.isEmpty());
            EXPECT_EQ(engine.callCount(), 0);
            // Without a request there is nothing to inspect, and taking the first call of an empty
            // list would be invalid.
            continue;
        }
        ASSERT_EQ(engine.callCount(), 1);
        const ShelfStandIn::Call call = engine.calls().first();
        EXPECT_EQ(call.entry, EngineEntry::PlaceLargestFirst);
        EXPECT_EQ(call.settings.nfpTimeBudgetMs, c.budgetMs);
        EXPECT_EQ(call.settings.nfpCandidateLimit, 128);
        EXPECT_EQ(placed.size(), 1);
    }
}

TEST(LateSheetPlacement, faultyEngineAnswersAreDroppedWithAWarning)
{
    struct Case {
        const char *name;
        ShelfStandIn::Fault fault;
        int id;
        bool warns;
    };
    // An incomplete answer is an ordinary failure to fit and stays silent. The other three
    // contradict the request, through a repeated id, an id that is on neither sheet or a lost id,
    // and are reported.
    const Case cases[] = {
        {"a copy left out", ShelfStandIn::Fault::Drop, 10, false},
        {"a copy twice", ShelfStandIn::Fault::Repeat, 10, true},
        {"a copy never asked for", ShelfStandIn::Fault::Invent, 99, true},
        {"a copy without its id", ShelfStandIn::Fault::Negate, 10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelfStandIn engine(kSpacing);
        // The fault applies to call 0 only, the fill run that the placement starts with.
        engine.script(0, c.fault, c.id);
        Search search(engine, receiverAndWeakest());
        const SheetNestResult &receiver = search.layout[0];
        MessageCapture capture;
        QList<PlacedGroup> out;
        // The fallback is switched off by the last argument. Otherwise a second run without a
        // fault could place both items and hide that the first answer was dropped.
        EXPECT_FALSE(placeItemsAroundFixed(search.context, receiver, receiver.groups, {10, 11},
                                           out, false));
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(capture.linesStartingWith("Late-sheet: engine answer not used").size(),
                  c.warns ? 1 : 0);
    }
}

TEST(LateSheetPlacement, answerOnTopOfAFixedGroupIsDroppedAndTheFallbackTried)
{
    AnswerEngine engine;
    // The first box covers 10 to 110 mm both ways and so lies inside plate 1, which reaches from
    // 2.5 to 302.5. The second starts at (700, 700), clear of both plates, which end at x = 607.5
    // and y = 302.5.
    engine.answers = {{engineBox(10, 10, 10, 100, 100)}, {engineBox(10, 700, 700, 100, 100)}};
    Search search(engine, receiverAndWeakest());
    const SheetNestResult &receiver = search.layout[0];
    MessageCapture capture;
    QList<PlacedGroup> out;
    // No permission is passed here, so this also relies on the largest-first fallback being
    // allowed by default.
    ASSERT_TRUE(placeItemsAroundFixed(search.context, receiver, receiver.groups, {10}, out));
    EXPECT_EQ(capture.linesStartingWith("Late-sheet: engine answer not used").size(), 1);
    EXPECT_EQ(engine.requests.size(), 2);
    expectClearAndCongruent(receiver.groups, out, search.sourceCache, receiver);
}

TEST(LateSheetPlacement, takeExactPlacementWantsEveryIdOnce)
{
    struct Case {
        const char *name;
        QList<int> answerIds;
        bool exact;
    };
    // The wanted ids are 3 and 5. The duplicate, foreign and negative rows contain both of them,
    // so finding every wanted id is not enough: one group too many spoils the answer. The exact
    // row lists 5 first to show that order does not matter for acceptance.
    const Case cases[] = {
        {"exact", {5, 3}, true},
        {"duplicate", {3, 5, 3}, false},
        {"foreign", {3, 5, 8}, false},
        {"missing", {3}, false},
        {"negative", {3, 5, -1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<Group> groups;
        for (int id : c.answerIds) {
            Group g = engineBox(id, 10.0 * id, 0, 5, 5);
            // The 2 mm hole lies inside the 5 mm box, which gives the exact row a hole to compare
            // after the groups are converted.
            g.holes = {box(10.0 * id + 1, 1, 2, 2)};
            g.holeNames = {QStringLiteral("hole")};
            groups.append(g);
        }
        // Starts with a leftover group, so a size of 2 in the exact row shows that the list is
        // replaced and not appended to.
        QList<PlacedGroup> out{PlacedGroup{}};
        EXPECT_EQ(takeExactPlacement(groups, {3, 5}, out), c.exact);
        if (c.exact) {
            ASSERT_EQ(out.size(), 2);
            // The result keeps the order of the answer, 5 before 3, and does not sort by id.
            EXPECT_EQ(out[0].sourceItemId, 5);
            EXPECT_EQ(out[0].contour, groups[0].contour);
            EXPECT_EQ(out[0].holes, groups[0].holes);
        }
    }
}

// --- The pooled trial ------------------------------------------------------------------------

namespace {

// Weakest sheet W (donors 10 and 11 of the given sizes) before receiver R (a 300 mm plate, 1,
// and three 50 mm squares, 2 to 4), so that the id order puts the donors first.
QList<SheetNestResult> pooledLayout(QSizeF donor10, QSizeF donor11)
{
    // The receiver is index 1 here. Donor 11 starts at x = 300, so donor 10 may be up to 297.5 mm
    // wide before the two overlap; the tests use at most 100 mm.
    return {sheetOf("W", 1000, 1000,
                    {{10, QPointF(2.5, 2.5), donor10.width(), donor10.height(), {}},
                     {11, QPointF(300, 2.5), donor11.width(), donor11.height(), {}}}),
            sheetOf("R", 1000, 1000,
                    {{1, QPointF(2.5, 2.5), 300, 300, {}},
                     {2, QPointF(2.5, 310), 50, 50, {}},
                     {3, QPointF(60, 310), 50, 50, {}},
                     {4, QPointF(120, 310), 50, 50, {}}})};
}

// The answer placing `ids` of that layout: receivers where they are, donors in a row below.
QList<Group> pooledAnswer(const QList<SheetNestResult> &layout, const QList<int> &ids)
{
    QList<Group> groups;
    double x = 2.5;
    // The ids drive the outer loop, so the groups come out in the order asked for. An id that is
    // on neither sheet adds nothing.
    for (int id : ids) {
        for (const SheetNestResult &sheet : layout) {
            for (const PlacedGroup &g : sheet.groups) {
                if (g.sourceItemId != id)
                    continue;
                Group e{g.contour, g.holes, g.name, {}, id};
                // Donors are recognised by the sheet name "W", so renaming that sheet in the
                // layout would leave them at their old positions, on top of the receivers.
                if (sheet.name == "W") {
                    const QRectF b = g.contour.boundingRect();
                    // The translation puts the top left corner of the bounding box at (x, 600),
                    // well below the lowest receiver edge at 310 + 50 = 360. Just the contour is
                    // moved, which is enough because the donors have no holes.
                    e.contour.translate(QPointF(x, 600) - b.topLeft());
                    // Advancing by the width plus the spacing keeps neighbouring donors exactly
                    // the spacing apart, so accepted answers pass the clearance check.
                    x += b.width() + kSpacing;
                }
                groups.append(e);
            }
        }
    }
    return groups;
}

} // namespace

// Net material is the area of the donors placed minus the area of the receivers lost. It must be
// more than 0.002 of the sheet, 2000 mm² here, so a 40 x 50 donor with no loss is just refused.
// Losing plate 1 for a 100 mm square gives 10000 - 90000 = -80000. Pass 1 replaces an accepted
// pass 0 only by a clear margin: 10001 against 10000 is not enough, 10004 is.
TEST(LateSheetPooledTrial, judgesEachPassByTheMaterialItBrings)
{
    struct Case {
        const char *name;
        QSizeF donor10;
        QSizeF donor11;
        QSet<int> pool;
        QList<QList<int>> passes;
        bool accepted;
        QSet<int> outIds;
        int runs;
    };
    const QSet<int> receivers{1, 2, 3, 4};
    const QSizeF square(100, 100); // 10000 mm²
    // Where pass 0 places less than the whole pool or is refused, a second run is expected; the
    // row that places all five ids stops after one. In the row with a foreign copy, 11 does exist
    // on sheet W but is not in the pool, so knowing the id is not enough.
    const Case cases[] = {
        {"four receivers lost", square, square, {1, 2, 3, 4, 10}, {{10}, {10}}, false, {}, 2},
        {"no donor", square, square, {1, 2, 3, 4, 10}, {{1, 2, 3, 4}, {1, 2, 3, 4}}, false, {},
         2},
        {"net material exactly 0.002 of the sheet", QSizeF(40, 50), square, {1, 2, 3, 4, 10},
         {{1, 2, 3, 4, 10}, {1, 2, 3, 4, 10}}, false, {}, 2},
        {"a lost receiver outweighs the donor", square, square, {1, 2, 3, 4, 10},
         {{2, 3, 4, 10}, {2, 3, 4, 10}}, false, {}, 2},
        {"a copy that was not in the pool", square, square, {1, 2, 3, 4, 10},
         {{1, 2, 3, 4, 10, 11}, {1, 2, 3, 4, 10, 11}}, false, {}, 2},
        {"the whole pool in pass 0 ends the trial", square, square, {1, 2, 3, 4, 10},
         {{1, 2, 3, 4, 10}}, true, {1, 2, 3, 4, 10}, 1},
        {"pass 1 only 1 mm² better keeps pass 0", square, QSizeF(73, 137), // 10001 mm²
         {1, 2, 3, 4, 10, 11}, {{1, 2, 3, 4, 10}, {1, 2, 3, 4, 11}}, true, {1, 2, 3, 4, 10}, 2},
        {"pass 1 clearly better replaces pass 0", square, QSizeF(82, 122), // 10004 mm²
         {1, 2, 3, 4, 10, 11}, {{1, 2, 3, 4, 10}, {1, 2, 3, 4, 11}}, true, {1, 2, 3, 4, 11}, 2},
        {"a partial pass 0 is kept when pass 1 is not acceptable", square, square,
         {1, 2, 3, 4, 10, 11}, {{1, 2, 3, 4, 10}, {1, 2, 3, 4}}, true, {1, 2, 3, 4, 10}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AnswerEngine engine;
        Search search(engine, pooledLayout(c.donor10, c.donor11));
        // The scripted answers are built from the search's own layout, one for each expected pass,
        // before the trial starts.
        for (const QList<int> &ids : c.passes)
            engine.answers.append(pooledAnswer(search.layout, ids));
        MessageCapture capture;
        // Both outputs start with leftovers, a blank group here and the id 42 below, so the
        // refused rows show that the trial clears them.
        QList<PlacedGroup> groups{PlacedGroup{}};
        QSet<int> ids{42};
        EXPECT_EQ(lateSheetPooledTrial(search.context, search.layout[1], c.pool, receivers,
                                       groups, ids),
                  c.accepted);
        EXPECT_EQ(ids, c.outIds);
        EXPECT_EQ(groupIdSet(groups), c.outIds);
        EXPECT_EQ(int(engine.requests.size()), c.runs);
        EXPECT_EQ(search.engineCalls, c.runs);
        // Every run leaves one trace line, whether its answer is accepted or not.
        EXPECT_EQ(capture.linesStartingWith("Late-sheet pooled trial").size(), c.runs);
        // The fixed list is empty because the trial places the receivers anew together with the
        // donors, so all groups have to be clear of one another.
        if (c.accepted)
            expectClearAndCongruent({}, groups, search.sourceCache, search.layout[1]);
    }
}

// Sheet W comes first in the layout, so the plain id order would be 10, 11, 1, 2, 3, 4. The
// request must have the receivers moved to the front.
TEST(LateSheetPooledTrial, offersReceiversFirstAndMarksTheLargeOnesInPassOne)
{
    AnswerEngine engine;
    Search search(engine, pooledLayout({100, 100}, {100, 100}));
    // Pass 0 leaves out donor 11, so the pool is not complete and pass 1 has to run. Pass 1 also
    // loses receiver 4.
    engine.answers = {pooledAnswer(search.layout, {1, 2, 3, 4, 10}),
                      pooledAnswer(search.layout, {1, 2, 3, 10})};
    MessageCapture capture;
    QList<PlacedGroup> groups;
    QSet<int> ids;
    ASSERT_TRUE(lateSheetPooledTrial(search.context, search.layout[1], {1, 2, 3, 4, 10, 11},
                                     {1, 2, 3, 4}, groups, ids));
    ASSERT_EQ(engine.requests.size(), 2);
    // Both passes offer the same pool with nearly the same settings. They differ in the interlock
    // flag, set in pass 0, and in the rectangle ids, set in pass 1. Plate 1 covers 90000 of
    // 1000000 mm², or 9 %, while a donor covers 1 % and a small receiver 0.25 %.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const EngineRequest &r = engine.requests[pass];
        EXPECT_EQ(r.entry, EngineEntry::RunGA);
        EXPECT_EQ(distinctIds(r.pool), QList<int>({1, 2, 3, 4, 10, 11}));
        EXPECT_TRUE(r.fixedGroups.isEmpty());
        EXPECT_FALSE(r.settings.optimise);
        EXPECT_EQ(r.settings.placementMode, 1);
        EXPECT_EQ(r.settings.orderMode, 4);
        EXPECT_EQ(r.settings.placementBias, 0);
        EXPECT_EQ(r.settings.interlock, pass == 0);
        EXPECT_FALSE(r.settings.prePairing);
        EXPECT_TRUE(r.settings.skipInterlock);
        EXPECT_EQ(r.settings.rasterResolution, 2.0);
        // Only the 300 mm plate covers 8 % of the sheet.
        EXPECT_EQ(r.rectangleIds, pass == 1 ? QSet<int>{1} : QSet<int>{});
    }
    // Pass 0 brings one donor of 10000 mm² and loses nothing. Pass 1 brings the same donor but
    // loses a 50 mm square, so 10000 - 2500 = 7500.
    EXPECT_EQ(capture.linesStartingWith("Late-sheet pooled trial"),
              QStringList({"Late-sheet pooled trial 0 placed 5 / 6 missing receiver 0 donor 1 "
                           "net material 10000",
                           "Late-sheet pooled trial 1 placed 4 / 6 missing receiver 1 donor 1 "
                           "net material 7500"}));
    // The result of pass 0 survives the worse pass 1, so receiver 4 is still among the ids.
    EXPECT_EQ(ids, QSet<int>({1, 2, 3, 4, 10}));
}

TEST(LateSheetPooledTrial, refusesBeforeAnyEngineRun)
{
    struct Case {
        const char *name;
        QSet<int> pool;
        int engineCalls;
    };
    const Case cases[] = {{"empty pool", {}, 0},
                          {"an id missing from the id order", {1, 10, 77}, 0},
                          {"72 runs made", {1, 10}, 72}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AnswerEngine engine;
        Search search(engine, pooledLayout({100, 100}, {100, 100}));
        // The base is set to the same number, so the count since the last accepted move is 0 and
        // the total of 72 is the one limit that can refuse.
        search.engineCalls = search.callsBase = c.engineCalls;
        QList<PlacedGroup> groups;
        QSet<int> ids;
        EXPECT_FALSE(lateSheetPooledTrial(search.context, search.layout[1], c.pool, {1}, groups,
                                          ids));
        EXPECT_TRUE(engine.requests.isEmpty());
        EXPECT_EQ(search.engineCalls, c.engineCalls);
    }
}

// --- Blocker windows -------------------------------------------------------------------------

TEST(LateSheetBlockerWindows, collectsEachLightBlockerSetOnce)
{
    struct Case {
        const char *name;
        QList<Copy> copies;
        double area;
        QStringList keys; // in the order found
    };
    // A 100 x 50 sheet, spacing 0, a 50 x 50 item. Copy 1 fills the right half and only touches
    // the left window; copy 2 is a 10 mm square inside the left window.
    const QList<Copy> touching{{1, QPointF(50, 0), 50, 50, {}}, {2, QPointF(10, 10), 10, 10, {}}};
    // Four 5 mm squares inside the left window, 10 mm apart.
    const QList<Copy> four{{1, QPointF(5, 5), 5, 5, {}}, {2, QPointF(15, 5), 5, 5, {}},
                           {3, QPointF(25, 5), 5, 5, {}}, {4, QPointF(35, 5), 5, 5, {}}};
    // The sheet is as high as the item, so windows differ only in x, from 0 to 50. Copy 1 of the
    // first two rows weighs 2500 mm²: it passes against 3000 but not against 2500, so blockers
    // must be strictly lighter. In the third row the window at x = 0 meets all four squares and is
    // dropped; at x = 10 it meets 2, 3 and 4, at x = 20 it meets 3 and 4, and at x = 30 just 4.
    const Case cases[] = {
        {"a box that only touches does not block", touching, 3000, {"2", "1"}},
        {"a blocker as heavy as the item drops its windows", touching, 2500, {"2"}},
        {"four blockers drop the window", four, 3000, {"2,3,4", "3,4", "4"}},
        {"a window with no blockers yields nothing", {}, 3000, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SheetNestResult sheet = sheetOf("R", 100, 50, c.copies);
        // Created anew for each row, since keys left from an earlier row would suppress the same
        // sets here.
        QSet<QString> seen;
        QList<ScoredIdSet> out;
        collectBlockerWindows(sheet, 0.0, 50, 50, c.area, 0.0, seen, out);
        QStringList keys;
        for (const ScoredIdSet &set : std::as_const(out)) {
            // A set has no fixed order, so the ids are sorted before they are joined; otherwise
            // the same set could give "3,2,4" in one run and "2,3,4" in another.
            QList<int> ids(set.ids.cbegin(), set.ids.cend());
            std::sort(ids.begin(), ids.end());
            QStringList parts;
            for (int id : ids)
                parts.append(QString::number(id));
            keys.append(parts.join(','));
        }
        EXPECT_EQ(keys, c.keys);
        // The keys stored by the collector have the same form, sorted ids joined by commas.
        // Dropped windows leave no key behind, so the seen set matches the sets that were kept.
        EXPECT_EQ(seen, QSet<QString>(c.keys.cbegin(), c.keys.cend()));
    }
}

// At x = 0 the item ends at 50 and copy 1 starts at 54, a gap of exactly 4 mm, which counts as
// free. To the right of copy 1 the item would have to start at 100 + 4 = 104 and would end at 154,
// beyond the 150 mm sheet.
TEST(LateSheetBlockerWindows, spacingGrowsBothBoxesAndSeenKeysCarryOver)
{
    // Copy 1 keeps exactly the spacing (4 mm) from a 50 mm item at the left edge, so it does
    // not block there; at x = 54 it does.
    const SheetNestResult sheet = sheetOf("R", 150, 50, {{1, QPointF(54, 0), 46, 50, {}}});
    QSet<QString> seen;
    QList<ScoredIdSet> out;
    collectBlockerWindows(sheet, 4.0, 50, 50, 2500, 100, seen, out);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].ids, QSet<int>{1});
    // For a single blocker the score is its own area, 46 x 50 = 2300 mm², not the area of the box
    // grown by the spacing. That is also below the item's 2500, so the window is kept.
    EXPECT_DOUBLE_EQ(out[0].score, 46 * 50);
    // The caller's second call with the same lists adds nothing it has seen.
    collectBlockerWindows(sheet, 4.0, 50, 50, 2500, 100, seen, out);
    // The count stays at 1 for two reasons: the output list is appended to and not cleared, and
    // the key "1" is already in the seen set. Calls for several item orientations can therefore
    // share both lists.
    EXPECT_EQ(out.size(), 1);
}
