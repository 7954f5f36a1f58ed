// Repeat candidates with scripted engines: which copies a candidate takes, what the joint trials
// and the anchor repair ask the engine, the compact-and-refill budget and the score.
#include "nestingPasses.h"
#include "nestingPlacement.h"
#include "nestingSheetMoves.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "postStageFakes.h"
#include "sheetReductionFixtures.h"
#include "shelfStandIn.h"

#include <gtest/gtest.h>

#include <functional>

using SheetFixtures::box;
using SheetFixtures::Copy;
using SheetFixtures::sheetOf;

namespace {

using Group = PolygonNesting::PolygonGroup;

constexpr double kGap = 5.0;

// Answers request k with `answer(request, k)`; records every request. Worker thread only.
class ScriptEngine : public SheetEngine
{
public:
    std::function<QList<Group>(const EngineRequest &, int)> answer;
    QList<EngineRequest> requests;

    EngineCall run(const EngineRequest &request) override
    {
        requests.append(request);
        EngineCall call;
        if (answer)
            call.groups = answer(request, int(requests.size()) - 1);
        for (const Group &g : std::as_const(call.groups))
            call.placedIds.append(g.id);
        return call;
    }
    EngineCall place(const QPolygonF &, const UnitLists &, const AttemptSettings &,
                     const std::function<void(int, int, int)> &) override
    {
        return {};
    }
    EngineCall fillAround(const QPolygonF &, const UnitLists &, const QList<Group> &) override
    {
        return {};
    }
};

// The pool's groups of `ids` with their box corners at `corners` (same order).
QList<Group> groupsAt(const UnitLists &pool, const QList<int> &ids, const QList<QPointF> &corners)
{
    QList<Group> out;
    const QList<Group> all = groupsOf(pool);
    for (qsizetype k = 0; k < ids.size(); ++k) {
        for (Group g : all) {
            if (g.id != ids[k])
                continue;
            const QPointF shift = corners[k] - g.contour.boundingRect().topLeft();
            g.contour.translate(shift);
            for (QPolygonF &hole : g.holes)
                hole.translate(shift);
            out.append(g);
        }
    }
    return out;
}

// A 1000 x 1000 sheet holding `anchors`, a pool of 100 x 100 copies of one type (type 50), and
// 10 copies of that type still to place over 4 sheets.
struct Fixture {
    explicit Fixture(const QList<Copy> &anchors = {}, int poolCopies = 10)
        : worker({}, {}, {}, {}, kGap)
    {
        const SheetNestResult sheet = sheetOf("S", 1000, 1000, anchors);
        ctx.worker = &worker;
        ctx.anchorSheet = sheet;
        ctx.sheetObstacles = obstaclesOf(sheet.groups, true);
        for (const Copy &a : anchors)
            ctx.sheetAnchorIds.insert(a.id);
        ctx.sheetOutline = box(0, 0, 1000, 1000);
        ctx.sheetWidth = 1000;
        ctx.sheetHeight = 1000;
        ctx.sheetArea = 1e6;
        ctx.largestStockArea = 1e6;
        ctx.sheetsLeft = 4;
        for (int k = 0; k < poolCopies; ++k)
            addPoolCopy(100 + k, 50, 100);
        ctx.remainingByType.insert(50, poolCopies);
    }
    void addPoolCopy(int id, int type, double side)
    {
        ctx.poolIds.append(id);
        ctx.poolPolygons.append(box(0, 0, side, side));
        ctx.poolNames.append(QStringLiteral("Tile"));
        ctx.typeOf.insert(id, type);
        ctx.itemArea.insert(id, side * side);
    }
    RepeatCandidate run(int e, const QHash<int, int> &quota = {})
    {
        ctx.engine = &engine;
        return repeatJointCandidate(ctx, e, quota);
    }
    NestingWorker worker;
    ShelfStandIn engine{kGap, &worker.stopRequested};
    RepeatContext ctx;
};

QList<int> distinct(const QList<int> &ids)
{
    QList<int> out;
    for (int id : ids) {
        if (!out.contains(id))
            out.append(id);
    }
    return out;
}

} // namespace

TEST(RepeatCandidate, theQuotaTakesABalancedShareOfEachType)
{
    struct Case {
        const char *name;
        int e;
        double itemArea; // of every pool copy
        QHash<int, int> quota;
        QHash<int, int> onSheet;
        int taken;
    };
    const Case cases[] = {
        {"one cut without quota takes every copy but the excluded", 1, 10000, {}, {}, 9},
        {"one cut with a quota takes up to it", 1, 10000, {{50, 3}}, {{50, 1}}, 2},
        {"three cuts of ten take at most three", 3, 10000, {}, {}, 3},
        {"two cuts over four sheets: ceil(10 x 1.3 / 4) for a small part", 2, 4999, {}, {}, 4},
        {"two cuts over four sheets: ceil(10 / 4) for a part of 0.5 %", 2, 5000, {}, {}, 3},
        {"copies already on the sheet count", 2, 5000, {}, {{50, 2}}, 1},
        {"a quota caps the share", 2, 4999, {{50, 2}}, {}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.ctx.excludedIds = {104};
        for (int id : f.ctx.poolIds)
            f.ctx.itemArea[id] = c.itemArea;
        f.ctx.onSheetByType = c.onSheet;
        f.ctx.refillClock.aheadMs = 5000; // no compaction: only the fill asks the engine
        const RepeatCandidate candidate = f.run(c.e, c.quota);
        const QList<ShelfStandIn::Call> calls = f.engine.calls();
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(calls[0].entry, EngineEntry::FillFreeSpaceSemi);
        EXPECT_EQ(calls[0].ids.size(), c.taken);
        EXPECT_FALSE(calls[0].ids.contains(104));
        EXPECT_EQ(candidate.addedIds.size(), c.taken);
        EXPECT_EQ(candidate.filledGroups.size(), c.taken);
        if (c.e < 2) {
            EXPECT_TRUE(candidate.layout.isEmpty());
            EXPECT_TRUE(candidate.accepted);
            EXPECT_EQ(calls.size(), 1);
        }
    }
}

// Anchors 0 (a 600 x 500 plate, large) and 1 (a 100 x 100 tile); a quota for the target count
// starts the joint trials. The engine answers only trial 5, on the turned sheet.
TEST(RepeatCandidate, jointTrialsAskTheSixVariantsAndTurnTheLastOneBack)
{
    Fixture f({{0, QPointF(2.5, 2.5), 600, 500, {}, QStringLiteral("Plate")},
               {1, QPointF(610, 2.5), 100, 100, {}, QStringLiteral("Tile")}},
              4);
    f.ctx.itemArea.insert(0, 600 * 500);
    f.ctx.itemArea.insert(1, 100 * 100);
    f.ctx.primaryRepeat = 2;
    f.ctx.sheetsLeft = 2; // two of the four tiles
    f.ctx.refillClock.aheadMs = 5000;
    ScriptEngine engine;
    // Trial 5 (request 6) on the 1000 (H) x 1000 (W) container: the plate at (10, 20) and the
    // tiles in a row below it.
    engine.answer = [](const EngineRequest &r, int k) -> QList<Group> {
        if (k != 6)
            return {};
        return groupsAt(r.pool, {0, 1, 100, 101},
                        {QPointF(10, 20), QPointF(10, 700), QPointF(200, 700), QPointF(400, 700)});
    };
    f.ctx.engine = &engine;
    MessageCapture capture;
    const RepeatCandidate candidate = repeatJointCandidate(f.ctx, 2, {{50, 2}});

    ASSERT_EQ(engine.requests.size(), 7);
    EXPECT_EQ(engine.requests[0].entry, EngineEntry::FillFreeSpaceSemi);
    EXPECT_EQ(engine.requests[0].settings.rasterResolution, 2.0);
    struct Expected {
        int orderMode;
        int bias;
        bool interlock;
        bool large;
    };
    const Expected table[6] = {{0, 0, true, false},  {1, 1, true, false}, {0, 0, false, true},
                               {0, 1, false, true}, {0, 2, false, true}, {0, 0, false, true}};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const EngineRequest &r = engine.requests[k + 1];
        EXPECT_EQ(r.entry, EngineEntry::RunGA);
        EXPECT_EQ(r.settings.orderMode, table[k].orderMode);
        EXPECT_EQ(r.settings.placementBias, table[k].bias);
        EXPECT_EQ(r.settings.interlock, table[k].interlock);
        EXPECT_EQ(r.rectangleIds, table[k].large ? QSet<int>{0} : QSet<int>{});
        EXPECT_FALSE(r.settings.optimise);
        EXPECT_EQ(r.settings.placementMode, 1);
        EXPECT_TRUE(r.settings.skipInterlock);
        EXPECT_EQ(r.settings.rasterResolution, 2.0);
        EXPECT_EQ(distinct(r.pool.ids), (QList<int>{0, 1, 100, 101}));
        EXPECT_EQ(r.container.boundingRect(), QRectF(0, 0, 1000, 1000));
    }
    // (x, y) -> (y, H - x): the plate's corner (10, 20) .. (610, 520) comes back at (20, 390).
    ASSERT_EQ(candidate.layout.size(), 4);
    EXPECT_EQ(candidate.layout[0].sourceItemId, 0);
    EXPECT_EQ(candidate.layout[0].contour.boundingRect(), QRectF(20, 390, 500, 600));
    EXPECT_EQ(candidate.addedIds, (QSet<int>{100, 101}));
    EXPECT_EQ(capture.linesStartingWith("Repeat joint candidate: try 5").value(0),
              "Repeat joint candidate: try 5 axis-swapped/outline placed 4 missing anchors 0");
}

// A turned sheet: the trial container is H x W.
TEST(RepeatCandidate, theTurnedTrialRunsOnTheQuarterTurnedSheet)
{
    Fixture f({{0, QPointF(2.5, 2.5), 100, 100, {}, QStringLiteral("Tile")}}, 2);
    f.ctx.sheetOutline = box(0, 0, 1000, 400);
    f.ctx.sheetWidth = 1000;
    f.ctx.sheetHeight = 400;
    f.ctx.primaryRepeat = 2;
    f.ctx.refillClock.aheadMs = 5000;
    ScriptEngine engine;
    f.ctx.engine = &engine;
    repeatJointCandidate(f.ctx, 2, {{50, 1}});
    ASSERT_EQ(engine.requests.size(), 7);
    EXPECT_EQ(engine.requests[5].container.boundingRect(), QRectF(0, 0, 1000, 400));
    EXPECT_EQ(engine.requests[6].container.boundingRect(), QRectF(0, 0, 400, 1000));
}

// Joint trial 0 loses anchor 1; the fillers 100 (200 x 200), 101 (150 x 150) and 102 (100 x 100)
// rank by area. The repairs run in their order, and the largest repaired layout wins: every
// single lift succeeds, and lifting the smallest filler keeps the most material.
TEST(RepeatCandidate, aLostAnchorIsRepairedInOrderAndTheLargestRepairWins)
{
    Fixture f({{0, QPointF(2.5, 2.5), 300, 300, {}, QStringLiteral("Plate")},
               {1, QPointF(310, 2.5), 250, 250, {}, QStringLiteral("Lid")}},
              0);
    f.addPoolCopy(100, 60, 200);
    f.addPoolCopy(101, 61, 150);
    f.addPoolCopy(102, 62, 100);
    for (int t : {60, 61, 62})
        f.ctx.remainingByType.insert(t, 2);
    f.ctx.primaryRepeat = 2;
    f.ctx.refillClock.aheadMs = 5000;
    ScriptEngine engine;
    const auto isRepair = [](const EngineRequest &r) {
        return r.entry != EngineEntry::RunGA && distinct(r.pool.ids) == QList<int>{1};
    };
    engine.answer = [&](const EngineRequest &r, int k) -> QList<Group> {
        if (k == 1) // joint trial 0: everything but anchor 1
            return groupsAt(r.pool, {0, 100, 101, 102},
                            {QPointF(2.5, 2.5), QPointF(2.5, 400), QPointF(300, 400),
                             QPointF(500, 400)});
        if (isRepair(r) && r.fixedGroups.size() == 3) // every single lift succeeds
            return groupsAt(r.pool, {1}, {QPointF(700, 700)});
        return {};
    };
    f.ctx.engine = &engine;
    MessageCapture capture;
    const RepeatCandidate candidate = repeatJointCandidate(f.ctx, 2, {{60, 1}, {61, 1}, {62, 1}});

    QList<QPair<EngineEntry, QList<int>>> repairs; // entry, ids kept as obstacles
    for (const EngineRequest &r : std::as_const(engine.requests)) {
        if (!isRepair(r))
            continue;
        QList<int> kept;
        for (const Group &g : r.fixedGroups)
            kept.append(g.id);
        std::sort(kept.begin(), kept.end());
        repairs.append({r.entry, kept});
    }
    using E = EngineEntry;
    const QList<QPair<EngineEntry, QList<int>>> expected{
        {E::FillFreeSpaceSemi, {0, 100, 101, 102}}, // as it stands
        {E::FillFreeSpaceSemi, {0, 101, 102}},      // lift 100
        {E::FillFreeSpaceSemi, {0, 100, 102}},      // lift 101
        {E::FillFreeSpaceSemi, {0, 100, 101}},      // lift 102
        {E::FillFreeSpaceSemi, {0, 102}},           // lift 100, 101
        {E::FillFreeSpaceSemi, {0, 101}},           // lift 100, 102
        {E::FillFreeSpaceSemi, {0, 100}},           // lift 101, 102
        {E::PlaceLargestFirst, {0, 100, 101, 102}}, // exact
    };
    EXPECT_EQ(repairs, expected);
    const EngineRequest &exact = *std::find_if(
        engine.requests.cbegin(), engine.requests.cend(),
        [](const EngineRequest &r) { return r.entry == EngineEntry::PlaceLargestFirst; });
    EXPECT_EQ(exact.settings.nfpCandidateLimit, 128);
    EXPECT_GE(exact.settings.nfpTimeBudgetMs, 100);
    EXPECT_LE(exact.settings.nfpTimeBudgetMs, 1200);

    QList<int> ids;
    for (const PlacedGroup &g : candidate.layout)
        ids.append(g.sourceItemId);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{0, 1, 100, 101}));
    EXPECT_EQ(candidate.addedIds, (QSet<int>{100, 101}));
    EXPECT_EQ(capture.linesStartingWith("Repeat anchor repair: semi lifted 1").size(), 3);

    // With the repair clock past its budget no repair is tried.
    f.ctx.repairClockAheadMs = 5000;
    engine.requests.clear();
    repeatJointCandidate(f.ctx, 2, {{60, 1}, {61, 1}, {62, 1}});
    EXPECT_TRUE(std::none_of(engine.requests.cbegin(), engine.requests.cend(), isRepair));
}

TEST(RepeatCandidate, compactAndRefillKeepToTheirLimitsButTheCandidateIsScored)
{
    struct Case {
        const char *name;
        int anchors;
        qint64 clockAhead;
        bool refills;
    };
    const Case cases[] = {
        {"within the limits", 96, 0, true},
        {"97 groups", 97, 0, false},
        {"the sheet's refill clock past 2 s", 10, 2000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<Copy> anchors;
        for (int k = 0; k < c.anchors; ++k)
            anchors.append({k, QPointF(2.5 + 20 * (k % 40), 2.5 + 20 * (k / 40)), 10, 10, {},
                            QStringLiteral("Chip")});
        Fixture f(anchors, 4);
        f.ctx.refillClock.aheadMs = c.clockAhead;
        ScriptEngine engine;
        f.ctx.engine = &engine;
        MessageCapture capture;
        const RepeatCandidate candidate = repeatJointCandidate(f.ctx, 2, {});
        const qsizetype fills = std::count_if(engine.requests.cbegin(), engine.requests.cend(),
                                              [](const EngineRequest &r) {
                                                  return r.entry == EngineEntry::FillFreeSpaceSemi;
                                              });
        // The first fill is step 2's; a refill asks once more (and the exact refill after it).
        EXPECT_EQ(fills > 1, c.refills);
        EXPECT_EQ(capture.linesStartingWith("Repeat compact/refill:").size(), c.refills ? 1 : 0);
        EXPECT_EQ(candidate.layout.size(), c.anchors);
        EXPECT_NEAR(candidate.fill, c.anchors * 100 / 1e6, 1e-12);
        EXPECT_TRUE(f.ctx.refillClock.started);
    }
}

// A refill clock started by the first candidate of a sheet stops later ones refilling.
TEST(RepeatCandidate, theRefillClockIsSharedByTheCandidatesOfASheet)
{
    Fixture f({{0, QPointF(2.5, 2.5), 10, 10, {}, QStringLiteral("Chip")}}, 4);
    ScriptEngine engine;
    f.ctx.engine = &engine;
    repeatJointCandidate(f.ctx, 2, {});
    ASSERT_TRUE(f.ctx.refillClock.started);
    f.ctx.refillClock.aheadMs = 2000;
    engine.requests.clear();
    MessageCapture capture;
    repeatJointCandidate(f.ctx, 3, {});
    EXPECT_EQ(engine.requests.size(), 1); // step 2's fill only
    EXPECT_TRUE(capture.linesStartingWith("Repeat compact/refill:").isEmpty());
}

TEST(RepeatCandidate, scoreAndAcceptance)
{
    struct Case {
        const char *name;
        double anchorHeight; // of a 100 mm wide anchor on a sheet of 10,000 mm²
        int remaining;       // of the anchor's type, one copy on the sheet
        int e;
        int repeatCount;
        bool accepted;
    };
    const Case cases[] = {
        {"fill 0.84 cut e times", 84.0, 2, 2, 2, true},
        {"fill 0.839", 83.9, 2, 2, 2, false},
        {"fill 0.84 cut fewer than e times", 84.0, 1, 2, 1, false},
        {"one cut is always accepted", 10.0, 0, 1, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f({{0, QPointF(0, 0), 100, c.anchorHeight, {}, QStringLiteral("Plate")}}, 0);
        f.ctx.typeOf.insert(0, 7);
        f.ctx.onSheetByType = {{7, 1}};
        f.ctx.remainingByType = {{7, c.remaining}};
        f.ctx.sheetArea = 10000;
        f.ctx.refillClock.aheadMs = 5000;
        const RepeatCandidate candidate = f.run(c.e);
        EXPECT_EQ(candidate.repeatTarget, c.e);
        EXPECT_EQ(candidate.repeatCount, c.repeatCount);
        EXPECT_DOUBLE_EQ(candidate.fill, c.anchorHeight / 100);
        EXPECT_DOUBLE_EQ(candidate.score,
                         std::min(std::max(c.repeatCount, 1), 4) * candidate.fill * candidate.fill);
        EXPECT_EQ(candidate.accepted, c.accepted);
    }
}

// Answers that repeat or invent a copy never become a candidate's copies.
TEST(RepeatCandidate, unsoundFillAnswersAreNotUsed)
{
    using F = ShelfStandIn::Fault;
    for (const F fault : {F::Repeat, F::Invent, F::Negate}) {
        SCOPED_TRACE(int(fault));
        Fixture f;
        f.engine.script(0, fault, fault == F::Invent ? 5 : 100);
        f.ctx.refillClock.aheadMs = 5000;
        MessageCapture capture;
        const RepeatCandidate candidate = f.run(1);
        EXPECT_TRUE(candidate.filledGroups.isEmpty());
        EXPECT_TRUE(candidate.addedIds.isEmpty());
        EXPECT_EQ(capture.linesStartingWith("Repeat joint candidate: fill answer not used").size(),
                  1);
    }
}

// Regression: a stop during the fill around the anchors threw away the copies the stopped
// engine call had placed, so a Stop kept the sheet without any filler. An anchor of 300 x 300
// and the target count's quota, which would start the joint trials.
TEST(RepeatCandidate, aStopDuringTheFillKeepsWhatTheStoppedCallPlacedOnceItPassesTheChecks)
{
    struct Case {
        const char *name;
        QList<QPointF> corners; // of tiles 100 and 101 in the stopped call's answer
        QSet<int> kept;
        int warnings;
    };
    const Case cases[] = {
        {"two tiles beside the anchor", {QPointF(400, 0), QPointF(510, 0)}, {100, 101}, 0},
        {"a tile on the anchor: none", {QPointF(400, 0), QPointF(100, 100)}, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f({{0, QPointF(0, 0), 300, 300, {}, QStringLiteral("Plate")}}, 4);
        f.ctx.primaryRepeat = 2;
        f.ctx.sheetsLeft = 2; // two of the four tiles
        ScriptEngine engine;
        engine.answer = [&](const EngineRequest &r, int) {
            f.worker.requestStop();
            return groupsAt(r.pool, {100, 101}, c.corners);
        };
        f.ctx.engine = &engine;
        MessageCapture capture;
        const RepeatCandidate candidate = repeatJointCandidate(f.ctx, 2, {{50, 2}});

        EXPECT_EQ(engine.requests.size(), 1) << "no engine work after the stop";
        EXPECT_EQ(candidate.addedIds, c.kept);
        QSet<int> filled;
        for (const Group &g : candidate.filledGroups)
            filled.insert(g.id);
        EXPECT_EQ(filled, c.kept);
        EXPECT_EQ(capture.lines(QtWarningMsg).size(), c.warnings);
    }
}
