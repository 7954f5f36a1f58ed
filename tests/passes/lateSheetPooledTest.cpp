// The late-sheet search's anchor refill and pooled stage on small hand-built layouts with the
// shelf stand-in engine: which engine runs are made, which answers are taken, how the batch and
// its proposals are chosen, and the moves the stage leaves in the layout.
#include "nestingLateSheet.h"
#include "nestingPasses.h"

#include "lateSheetFixtures.h"
#include "messageCapture.h"
#include "shelfStandIn.h"

#include <climits>

#include <gtest/gtest.h>

using namespace LateSheetFixtures;
using namespace SheetFixtures;

namespace {

// A 995 x 300 anchor (id 1) across the top of a 1000 x 1000 receiver, with `below` under it.
SheetNestResult anchoredReceiver(const QList<Copy> &below)
{
    return sheetOf("R", 1000, 1000, QList<Copy>{{1, QPointF(2.5, 2.5), 995, 300, {}}} + below);
}

// `count` squares of `side`, ids from `first`, in a row from (x, y), the spacing apart.
QList<Copy> squares(int first, int count, double side, double x, double y)
{
    QList<Copy> copies;
    for (int i = 0; i < count; ++i)
        copies.append({first + i, QPointF(x + i * (side + kSpacing), y), side, side, {}});
    return copies;
}

QSet<int> idsOfCopies(const QList<Copy> &copies)
{
    QSet<int> ids;
    for (const Copy &c : copies)
        ids.insert(c.id);
    return ids;
}

// Every copy of `all` once on the layout, every sheet passes the exact check, every group is its
// part turned and moved.
void expectSoundLayout(const QList<SheetNestResult> &layout, const QSet<int> &all,
                       const QHash<int, SourceLoops> &cache)
{
    expectEveryCopyOnce(layout, all, kSpacing);
    for (const SheetNestResult &sheet : layout)
        expectClearAndCongruent({}, sheet.groups, cache, sheet);
}

// A receiver with a 995 x 560 anchor, one middle part (id 2) and two small plates, a weakest
// sheet of four 210 mm squares (ids 30-33) that fit under the anchor once the receiver's other
// parts are lifted and placed again with them, and a full sheet behind.
QList<SheetNestResult> refillLayout()
{
    const QList<Copy> receiverParts{{1, QPointF(2.5, 2.5), 995, 560, {}},
                                    {2, QPointF(2.5, 567.5), 200, 200, {}},
                                    {3, QPointF(207.5, 567.5), 50, 50, {}},
                                    {4, QPointF(262.5, 567.5), 50, 50, {}}};
    return {sheetOf("R", 1000, 1000, receiverParts),
            sheetOf("W", 1000, 1000, squares(30, 4, 210, 2.5, 2.5)),
            sheetOf("X", 1000, 1000, {{50, QPointF(2.5, 2.5), 900, 900, {}}})};
}

// A receiver whose free band under a 995 x 600 plate holds three 40 mm blockers, and a weakest
// sheet with a slender 300 x 50 part (id 40) and two 300 mm squares.
QList<SheetNestResult> corridorLayout()
{
    return {sheetOf("R", 1000, 1000,
                    {{1, QPointF(2.5, 2.5), 995, 600, {}},
                     {2, QPointF(2.5, 607.5), 40, 40, {}},
                     {3, QPointF(400, 607.5), 40, 40, {}},
                     {4, QPointF(800, 607.5), 40, 40, {}}}),
            sheetOf("W", 1000, 1000,
                    {{41, QPointF(2.5, 2.5), 300, 300, {}},
                     {42, QPointF(307.5, 2.5), 300, 300, {}},
                     {40, QPointF(2.5, 307.5), 300, 50, {}}})};
}

QSet<int> layoutIds(const QList<SheetNestResult> &layout)
{
    QSet<int> ids;
    for (const SheetNestResult &sheet : layout)
        ids.unite(groupIdSet(sheet.groups));
    return ids;
}

// A 1000 x 1000 receiver with one full-width plate filling `fill` of it.
SheetNestResult receiverAt(double fill)
{
    return sheetOf("R", 1000, 1000, {{1, QPointF(2.5, 2.5), 995, fill * 1e6 / 995, {}}});
}

} // namespace

// --- Anchor refill ---------------------------------------------------------------------------

TEST(LateSheetAnchorRefill, refusesWithoutAnEngineRun)
{
    struct Case {
        const char *name;
        QSet<int> pool;
        QSet<int> receivers;
        int engineCalls;
    };
    const Case cases[] = {
        {"no receivers", {2, 3}, {}, 0},
        {"an id outside the hand-over order", {2, 3, 99}, {2}, 0},
        {"twelve runs since the last accepted move", {2, 3}, {2}, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelfStandIn standIn(kSpacing);
        Search search(standIn, {anchoredReceiver({{2, QPointF(2.5, 307.5), 100, 100, {}}}),
                                sheetOf("W", 1000, 1000, {{3, QPointF(2.5, 2.5), 100, 100, {}}})});
        search.engineCalls = c.engineCalls;
        QList<PlacedGroup> outGroups{search.layout[0].groups.first()};
        QSet<int> outIds{7};
        EXPECT_FALSE(lateSheetAnchorRefill(search.context, search.layout[0],
                                           {search.layout[0].groups.first()}, c.pool,
                                           c.receivers, outGroups, outIds));
        EXPECT_TRUE(outGroups.isEmpty());
        EXPECT_TRUE(outIds.isEmpty());
        EXPECT_EQ(standIn.callCount(), 0);
        EXPECT_EQ(search.engineCalls, c.engineCalls);
    }
}

TEST(LateSheetAnchorRefill, withoutDonorsNothingIsAcceptable)
{
    // The pool is the receiver's own two parts: every one of them counts as large (there is no
    // donor box to compare with) and goes first, and no set-up brings a donor.
    ShelfStandIn standIn(kSpacing);
    Search search(standIn, {anchoredReceiver({{2, QPointF(2.5, 307.5), 100, 100, {}},
                                              {4, QPointF(107.5, 307.5), 1, 1.5, {}}}),
                            sheetOf("W", 1000, 1000, {{3, QPointF(2.5, 2.5), 100, 100, {}}})});
    QList<PlacedGroup> outGroups;
    QSet<int> outIds;
    MessageCapture capture;
    EXPECT_FALSE(lateSheetAnchorRefill(search.context, search.layout[0],
                                       {search.layout[0].groups.first()}, {2, 4}, {2, 4},
                                       outGroups, outIds));
    EXPECT_TRUE(outGroups.isEmpty());
    ASSERT_EQ(standIn.callCount(), 2);
    for (const ShelfStandIn::Call &call : standIn.calls())
        EXPECT_EQ(call.preferredFillerIds, (QSet<int>{2, 4}));
    EXPECT_EQ(capture.linesStartingWith("Late-sheet anchor refill").size(), 2);
    EXPECT_EQ(search.engineCalls, 2);
}

TEST(LateSheetAnchorRefill, takesTheFirstSetUpThatPlacesTheWholePool)
{
    // A 300 mm receiver part under the anchor, larger than every 290 mm donor: it goes first and
    // may not be left out. Left out, the four donors' material does not save the set-up.
    struct Case {
        const char *name;
        bool dropLargeReceiver;
        bool accepted;
        int runs;
    };
    const Case cases[] = {{"whole pool placed", false, true, 1},
                          {"large receiver left out", true, false, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelfStandIn standIn(kSpacing);
        if (c.dropLargeReceiver) {
            standIn.script(0, ShelfStandIn::Fault::Drop, 2);
            standIn.script(1, ShelfStandIn::Fault::Drop, 2);
        }
        const QList<Copy> donors = squareRows(idRange(30, 4), 290, kSpacing, 1000);
        Search search(standIn, {anchoredReceiver({{2, QPointF(2.5, 307.5), 300, 300, {}}}),
                                sheetOf("W", 1000, 1000, donors)});
        const SheetNestResult &receiver = search.layout[0];
        const QList<PlacedGroup> anchors{receiver.groups.first()};
        const QSet<int> pool = idsOfCopies(donors) | QSet<int>{2};
        QList<PlacedGroup> outGroups;
        QSet<int> outIds;
        MessageCapture capture;
        EXPECT_EQ(lateSheetAnchorRefill(search.context, receiver, anchors, pool, {2}, outGroups,
                                        outIds),
                  c.accepted);
        EXPECT_EQ(standIn.callCount(), c.runs);
        EXPECT_EQ(search.engineCalls, c.runs);
        for (const ShelfStandIn::Call &call : standIn.calls())
            EXPECT_EQ(call.preferredFillerIds, QSet<int>{2});
        const QStringList lines = capture.linesStartingWith("Late-sheet anchor refill");
        ASSERT_EQ(lines.size(), c.runs);
        if (c.accepted) {
            EXPECT_EQ(lines.first(), "Late-sheet anchor refill fixed 1 bbox false orient 2 R 2 "
                                     "gravity 0 placed 5 / 5 missing receiver 0 donor 4 net "
                                     "material 336400");
            EXPECT_EQ(outIds, pool);
            EXPECT_EQ(groupIdSet(outGroups), pool);
            expectClearAndCongruent(anchors, outGroups, search.sourceCache, receiver);
        } else {
            EXPECT_TRUE(lines.last().contains("missing receiver 1 donor 4"));
            EXPECT_TRUE(outGroups.isEmpty());
            EXPECT_TRUE(outIds.isEmpty());
        }
    }
}

TEST(LateSheetAnchorRefill, neverTakesAFaultyAnswer)
{
    // Both set-ups answer with a fault; the same layout is taken when the answers are sound (see
    // above).
    struct Case {
        const char *name;
        ShelfStandIn::Fault fault;
        int id;
    };
    const Case cases[] = {
        {"a copy placed twice", ShelfStandIn::Fault::Repeat, 30},
        {"a copy without its id", ShelfStandIn::Fault::Negate, 30},
        {"a copy that was not offered", ShelfStandIn::Fault::Invent, 999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelfStandIn standIn(kSpacing);
        standIn.script(0, c.fault, c.id);
        standIn.script(1, c.fault, c.id);
        const QList<Copy> donors = squareRows(idRange(30, 4), 290, kSpacing, 1000);
        Search search(standIn, {anchoredReceiver({{2, QPointF(2.5, 307.5), 300, 300, {}}}),
                                sheetOf("W", 1000, 1000, donors)});
        const SheetNestResult &receiver = search.layout[0];
        QList<PlacedGroup> outGroups;
        QSet<int> outIds;
        EXPECT_FALSE(lateSheetAnchorRefill(search.context, receiver, {receiver.groups.first()},
                                           idsOfCopies(donors) | QSet<int>{2}, {2}, outGroups,
                                           outIds));
        EXPECT_EQ(standIn.callCount(), 2);
        EXPECT_TRUE(outGroups.isEmpty());
        EXPECT_TRUE(outIds.isEmpty());
    }
}

TEST(LateSheetAnchorRefill, leavesAtMostTwelveReceiversOut)
{
    // Thirteen small receiver parts and two 200 mm donors; the stand-in places the donors first
    // and then as many receivers as its limit allows.
    struct Case {
        int perCall;
        int missing;
        bool accepted;
    };
    const Case cases[] = {{3, 12, true}, {2, 13, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.missing);
        ShelfStandIn standIn(kSpacing);
        standIn.perCall = c.perCall;
        const QList<Copy> receivers = squares(10, 13, 20, 2.5, 307.5);
        const QList<Copy> donors = squares(30, 2, 200, 2.5, 2.5);
        Search search(standIn, {anchoredReceiver(receivers), sheetOf("W", 1000, 1000, donors)});
        const SheetNestResult &receiver = search.layout[0];
        const QSet<int> q = idsOfCopies(receivers);
        QList<PlacedGroup> outGroups;
        QSet<int> outIds;
        MessageCapture capture;
        EXPECT_EQ(lateSheetAnchorRefill(search.context, receiver, {receiver.groups.first()},
                                        q | idsOfCopies(donors), q, outGroups, outIds),
                  c.accepted);
        const QStringList lines = capture.linesStartingWith("Late-sheet anchor refill");
        ASSERT_EQ(lines.size(), 2) << "the pool was never placed whole";
        EXPECT_TRUE(lines.first().contains(QStringLiteral("missing receiver %1 donor 2")
                                               .arg(c.missing)))
            << qPrintable(lines.first());
        EXPECT_TRUE(standIn.calls().first().preferredFillerIds.isEmpty());
        if (c.accepted) {
            EXPECT_EQ(outIds.size(), 3);
        }
    }
}

TEST(LateSheetAnchorRefill, theSecondSetUpWinsOnlyByMoreThanOneSquareMillimetre)
{
    // The first set-up leaves the small donor out, the second places it: taken only when the
    // donor brings more than 1 mm².
    struct Case {
        double smallDonorHeight; // 1 mm wide
        bool secondTaken;
    };
    const Case cases[] = {{0.9, false}, {1.5, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.smallDonorHeight);
        ShelfStandIn standIn(kSpacing);
        standIn.script(0, ShelfStandIn::Fault::Drop, 31);
        Search search(standIn,
                      {anchoredReceiver({{2, QPointF(2.5, 307.5), 50, 50, {}}}),
                       sheetOf("W", 1000, 1000,
                               {{30, QPointF(2.5, 2.5), 60, 60, {}},
                                {31, QPointF(70, 2.5), 1, c.smallDonorHeight, {}}})});
        const SheetNestResult &receiver = search.layout[0];
        QList<PlacedGroup> outGroups;
        QSet<int> outIds;
        ASSERT_TRUE(lateSheetAnchorRefill(search.context, receiver, {receiver.groups.first()},
                                          {2, 30, 31}, {2}, outGroups, outIds));
        EXPECT_EQ(standIn.callCount(), 2);
        EXPECT_EQ(outIds.contains(31), c.secondTaken);
        EXPECT_EQ(groupIdSet(outGroups), outIds);
        expectClearAndCongruent({receiver.groups.first()}, outGroups, search.sourceCache,
                                receiver);
    }
}

namespace {

// Answers nothing on its first run; on the second it records the fixed groups and places copy
// 30 (200 x 200) at the given spot of the container it was handed.
class TurnedFrameEngine : public RequestEngine
{
public:
    QList<QSizeF> containers;
    QList<PolygonNesting::PolygonGroup> fixed;
    QRectF answer;

    EngineCall run(const EngineRequest &request) override
    {
        containers.append(request.container.boundingRect().size());
        EngineCall call;
        if (containers.size() == 2) {
            fixed = request.fixedGroups;
            call.groups.append({box(answer.x(), answer.y(), answer.width(), answer.height()),
                                {}, QStringLiteral("Part"), {}, 30});
            call.placedIds.append(30);
        }
        return call;
    }
};

} // namespace

TEST(LateSheetAnchorRefill, theQuarterTurnedSetUpTurnsAnchorsInAndAnswersBack)
{
    // 3000 x 1500: the turned container is 1500 wide and 3000 high; a point (x, y) goes in as
    // (1500 - y, x) and comes back from (x, y) as (y, 1500 - x).
    TurnedFrameEngine engine;
    engine.answer = QRectF(1200, 1000, 200, 200);
    Search search(engine,
                  {sheetOf("R", 3000, 1500,
                           {{1, QPointF(100, 200), 200, 200, {}},
                            {2, QPointF(2500, 1000), 40, 40, {}}}),
                   sheetOf("W", 3000, 1500, {{30, QPointF(2.5, 2.5), 200, 200, {}}})});
    const SheetNestResult &receiver = search.layout[0];
    QList<PlacedGroup> outGroups;
    QSet<int> outIds;
    ASSERT_TRUE(lateSheetAnchorRefill(search.context, receiver, {receiver.groups.first()},
                                      {2, 30}, {2}, outGroups, outIds));
    ASSERT_EQ(engine.containers, (QList<QSizeF>{QSizeF(3000, 1500), QSizeF(1500, 3000)}));
    ASSERT_EQ(engine.fixed.size(), 1);
    EXPECT_EQ(engine.fixed.first().contour.first(), QPointF(1300, 100)); // from (100, 200)
    ASSERT_EQ(outGroups.size(), 1);
    // The engine's corner (1200, 1000) is (1000, 300) on the sheet; its box lies at x 1000..1200,
    // y 100..300.
    EXPECT_EQ(outGroups.first().contour.first(), QPointF(1000, 300));
    EXPECT_EQ(outGroups.first().contour.boundingRect(), QRectF(1000, 100, 200, 200));
    EXPECT_EQ(outIds, QSet<int>{30});
}

// --- Batch, proposals and kept sets ------------------------------------------------------------

TEST(LateSheetPooledChoice, batchTakesOnlyPartsThatFitTheHeadroomAndTheReceiver)
{
    // Headroom 100000 mm² on a 1000 x 1000 receiver: a part may carry 35000 mm² and a long side
    // of 1000 / 3 + 1 mm.
    struct Case {
        const char *name;
        double w;
        double h;
        bool taken;
    };
    const Case cases[] = {
        {"net area just below the limit", 174.9, 200, true},
        {"net area over the limit", 175.1, 200, false},
        {"long side at the limit", 334.3, 10, true},
        {"long side over the limit", 334.4, 10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SheetNestResult> layout{
            receiverAt(0.5), sheetOf("W", 1000, 1000, {{7, QPointF(2.5, 2.5), c.w, c.h, {}}})};
        QHash<int, SourceLoops> cache;
        QList<int> order;
        cacheSources(layout, cache, order);
        LateSheetVisit visit = visitOf(layout, 1, 0, {});
        visit.H = 100000;
        EXPECT_EQ(lateSheetPooledBatch(visit, cache), c.taken ? QList<int>{7} : QList<int>());
    }
}

TEST(LateSheetPooledChoice, batchTakesTheSizeKeysInTurnTheLargestKeyLast)
{
    // Two keys, 300 x 110 (ids 11-14, 33000 mm²) and 100 x 100 (15, 16), and 100000 mm² of
    // headroom. Each pass takes one part per key, the smaller key first: 15, 11, then 16, 12
    // (86000 mm²). The next 300 x 110 would overshoot by more than the 14000 still missing, so
    // it is passed over, and a pass that took nothing ends the batch.
    const QList<Copy> parts{{11, QPointF(2.5, 2.5), 300, 110, {}},
                            {12, QPointF(307.5, 2.5), 300, 110, {}},
                            {13, QPointF(612.5, 2.5), 300, 110, {}},
                            {14, QPointF(2.5, 117.5), 300, 110, {}},
                            {15, QPointF(307.5, 117.5), 100, 100, {}},
                            {16, QPointF(412.5, 117.5), 100, 100, {}}};
    const QList<SheetNestResult> layout{receiverAt(0.5), sheetOf("W", 1000, 1000, parts)};
    QHash<int, SourceLoops> cache;
    QList<int> order;
    cacheSources(layout, cache, order);
    LateSheetVisit visit = visitOf(layout, 1, 0, {});
    ASSERT_EQ(visit.weakestSortedIds, QList<int>({11, 12, 13, 14, 15, 16}));
    visit.H = 100000;
    EXPECT_EQ(lateSheetPooledBatch(visit, cache), QList<int>({15, 11, 16, 12}));
}

TEST(LateSheetPooledChoice, proposalsNeedTwoPartsAndMoreThanHalfTheHeadroom)
{
    struct Case {
        const char *name;
        QList<double> areas; // of ids 1, 2, ...
        QList<QSet<int>> proposals;
    };
    const Case cases[] = {
        {"one part", {60000}, {}},
        {"below 55 % of the headroom", {30000, 24999}, {}},
        {"just above 55 %", {30000, 25001}, {{1, 2}}},
        {"without the smallest below 90 %", {40000, 40000, 15000}, {{1, 2, 3}}},
        {"without the smallest at 90 %", {40000, 30000, 20000, 10000},
         {{1, 2, 3}, {1, 2, 3, 4}}},
        {"without the smallest only one part", {90000, 10000}, {{1, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LateSheetVisit visit;
        visit.H = 100000;
        QList<int> batch;
        for (qsizetype i = 0; i < c.areas.size(); ++i) {
            batch.append(int(i) + 1);
            visit.weakestNetArea.insert(int(i) + 1, c.areas[i]);
        }
        EXPECT_EQ(lateSheetPooledProposals(visit, batch), c.proposals);
    }
}

TEST(LateSheetPooledChoice, keptSetsByPartSize)
{
    // On 1000 x 1000: an anchor needs a box of 80000 mm², a middle part 30000.
    const Copy anchor{1, QPointF(2.5, 2.5), 400, 200, {}};
    const auto middle = [](int id) {
        return Copy{id, QPointF(2.5 + 180 * (id - 10), 300), 175, 175, {}};
    };
    const Copy small{20, QPointF(2.5, 600), 170, 170, {}};
    struct Case {
        const char *name;
        QList<Copy> parts;
        QList<QSet<int>> variants;
    };
    const Case cases[] = {
        {"two middle parts",
         {anchor, middle(10), middle(11), small},
         {{1, 11}, {1, 10}, {1, 10, 11}, {1}}},
        {"five middle parts",
         {anchor, middle(10), middle(11), middle(12), middle(13), middle(14)},
         {{1, 10, 11, 12, 13, 14}, {1}}},
        {"one middle part, no anchor", {middle(10), small}, {{10}}},
        {"anchors only", {anchor, small}, {{1}}},
        {"nothing of 3 %", {small}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lateSheetRefillVariants(sheetOf("R", 1000, 1000, c.parts)), c.variants);
    }
}

// --- The pooled stage ------------------------------------------------------------------------

TEST(LateSheetPooledStage, runsOnlyAboveOnePercentOfHeadroom)
{
    // Eleven 30 mm squares (9900 mm²) make a batch for a headroom of about 1 % of the sheet.
    struct Case {
        double headroomShare;
        bool runs;
    };
    const Case cases[] = {{0.0099, false}, {0.0101, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.headroomShare);
        ShelfStandIn standIn(kSpacing);
        standIn.perCall = 0;
        Search search(standIn, {receiverAt(0.895 - c.headroomShare),
                                sheetOf("W", 1000, 1000, squares(10, 11, 30, 2.5, 2.5))});
        const QSet<int> all = idSet(10, 11) | QSet<int>{1};
        int improvements = 0;
        LateSheetSearchState state{search.context, search.layout, all, improvements};
        LateSheetVisit visit = visitOf(search.layout, 1, 0, {});
        ASSERT_NEAR(visit.H, c.headroomShare * 1e6, 1e-3);
        MessageCapture capture;
        lateSheetPooledStage(state, visit);
        EXPECT_EQ(capture.linesStartingWith("Late-sheet pooled proposal:").isEmpty(), !c.runs);
        EXPECT_EQ(standIn.callCount() > 0, c.runs);
        EXPECT_FALSE(visit.accepted);
    }
}

TEST(LateSheetPooledStage, anchorRefillBringsTheBatchOntoTheReceiver)
{
    ShelfStandIn standIn(kSpacing);
    Search search(standIn, refillLayout());
    const QSet<int> all = layoutIds(search.layout);
    int improvements = 0;
    LateSheetSearchState state{search.context, search.layout, all, improvements};
    LateSheetVisit visit = visitOf(search.layout, 1, 0, {});
    MessageCapture capture;
    lateSheetPooledStage(state, visit);

    ASSERT_TRUE(visit.accepted) << qPrintable(capture.lines().join('\n'));
    EXPECT_EQ(improvements, 1);
    EXPECT_EQ(search.callsBase, search.engineCalls);
    const QStringList moves = capture.linesStartingWith("Late-sheet LNS:");
    ASSERT_EQ(moves.size(), 1);
    EXPECT_TRUE(moves.first().startsWith("Late-sheet LNS: \"anchor/refill\" part 30 blockers 1 "))
        << qPrintable(moves.first());
    // The weakest sheet was emptied and left the layout; the sheet behind it stays.
    ASSERT_EQ(search.layout.size(), 2);
    EXPECT_EQ(search.layout[1].name, "X");
    expectSoundLayout(search.layout, all, search.sourceCache);
    EXPECT_EQ(capture.linesStartingWith("Late-sheet pooled trial").size(), 0);
}

TEST(LateSheetPooledStage, withoutPartsOfThreePercentOnlyTheRepackRuns)
{
    // The receiver's fifteen 170 mm squares are each below 3 % of the sheet, so no kept set
    // exists: the first run of the stage is the pooled repack, which lays the receiver and the
    // batch of three 300 mm squares out afresh and empties the weakest sheet.
    ShelfStandIn standIn(kSpacing);
    const QList<Copy> receiverParts = squareRows(idRange(1, 15), 170, kSpacing, 1000);
    const QList<Copy> donors = squareRows(idRange(30, 3), 300, kSpacing, 1000);
    Search search(standIn, {sheetOf("R", 1000, 1000, receiverParts),
                            sheetOf("W", 1000, 1000, donors)});
    const QSet<int> all = idsOfCopies(receiverParts) | idsOfCopies(donors);
    int improvements = 0;
    LateSheetSearchState state{search.context, search.layout, all, improvements};
    LateSheetVisit visit = visitOf(search.layout, 1, 0, {});
    MessageCapture capture;
    lateSheetPooledStage(state, visit);

    ASSERT_FALSE(standIn.calls().isEmpty());
    EXPECT_EQ(standIn.calls().first().entry, EngineEntry::RunGA);
    EXPECT_TRUE(capture.linesStartingWith("Late-sheet anchor refill").isEmpty());
    ASSERT_TRUE(visit.accepted) << qPrintable(capture.lines().join('\n'));
    const QStringList moves = capture.linesStartingWith("Late-sheet LNS:");
    ASSERT_EQ(moves.size(), 1);
    EXPECT_TRUE(moves.first().startsWith("Late-sheet LNS: \"pooled/repack\" ")) << qPrintable(
        moves.first());
    ASSERT_EQ(search.layout.size(), 1);
    ASSERT_EQ(search.layout.size(), 1);
    expectSoundLayout(search.layout, all, search.sourceCache);
}

// --- The receiver visit ----------------------------------------------------------------------

TEST(LateSheetReceiverVisit, aMoveAcceptedInTheCorridorOrPooledStageEndsTheVisit)
{
    // In both layouts the later stages would find moves of their own (the weakest sheet's parts
    // fit onto the receiver as it stands); after the accepted move the visit makes no further
    // engine run.
    using Stage = void (*)(LateSheetSearchState &, LateSheetVisit &);
    struct Case {
        const char *name;
        QList<SheetNestResult> layout;
        Stage stage;
        const char *label;
    };
    const Case cases[] = {
        {"corridor swap", corridorLayout(), lateSheetCorridorSwap, "spatial/corridor-swap"},
        {"pooled stage", refillLayout(), lateSheetPooledStage, "anchor/refill"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QSet<int> all = layoutIds(c.layout);
        ShelfStandIn alone(kSpacing);
        ShelfStandIn whole(kSpacing);
        Search stageOnly(alone, c.layout);
        Search visitAll(whole, c.layout);
        int improvementsAlone = 0;
        int improvements = 0;
        LateSheetSearchState stateAlone{stageOnly.context, stageOnly.layout, all,
                                        improvementsAlone};
        LateSheetSearchState state{visitAll.context, visitAll.layout, all, improvements};
        const auto visitFor = [](const Search &search) {
            LateSheetVisit visit;
            beginWeakestSheet(visit, search.layout, 1);
            visit.candidateIds = lateSheetCandidateIds(visit.weakestSortedIds, search.sourceCache);
            beginReceiverVisit(visit, search.layout, 0);
            return visit;
        };
        LateSheetVisit visitAlone = visitFor(stageOnly);
        LateSheetVisit visit = visitFor(visitAll);
        ASSERT_FALSE(visit.candidateIds.isEmpty());
        c.stage(stateAlone, visitAlone);
        MessageCapture capture;
        lateSheetReceiverVisit(state, visit);

        ASSERT_TRUE(visit.accepted) << qPrintable(capture.lines().join('\n'));
        const QStringList moves = capture.linesStartingWith("Late-sheet LNS:");
        ASSERT_EQ(moves.size(), 1);
        EXPECT_TRUE(moves.first().startsWith(QStringLiteral("Late-sheet LNS: \"%1\" ")
                                                 .arg(QLatin1String(c.label))))
            << qPrintable(moves.first());
        EXPECT_EQ(whole.callCount(), alone.callCount());
        ASSERT_EQ(visitAll.layout.size(), stageOnly.layout.size());
        for (qsizetype i = 0; i < visitAll.layout.size(); ++i)
            EXPECT_EQ(groupIdSet(visitAll.layout[i].groups),
                      groupIdSet(stageOnly.layout[i].groups));
        expectSoundLayout(visitAll.layout, all, visitAll.sourceCache);
    }
}
