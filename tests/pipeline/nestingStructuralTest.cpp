// Structural planning of large jobs and the stamping of repeated sheets: the recipe arithmetic
// by table, the attempts and the exact-order replay with a scripted engine that records every
// call, the partial-skeleton retry inside the placement loop, and stamps of a committed sheet.
#include "nestingStructural.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "sheetEngineFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Expected length for a box that rowStackLength cannot lay on the sheet. EXPECT_EQ can compare it
// directly, because infinity equals itself.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The worker gets empty lists for parts and sheets, since the functions under test take their
// pools and sheet sizes as arguments. It still serves for the stop request and the live signal.
NestingWorker idleWorker(double spacing = 5.0)
{
    return NestingWorker({}, {}, {}, {}, spacing);
}

// Tables for plain box copies: `boxes[i]` and `netAreas[i]` describe copy i of type `types[i]`.
RunTables boxTables(const QList<QSizeF> &boxes, const QList<double> &netAreas,
                    const QList<int> &types)
{
    // A copy's id is its index in the lists, so all three must have the same length and ids run
    // from 0 without gaps.
    RunTables tables;
    for (int id = 0; id < boxes.size(); ++id) {
        tables.copyBounds.insert(id, QRectF(QPointF(0, 0), boxes[id]));
        tables.copyNetArea.insert(id, netAreas[id]);
        tables.copyPartType.insert(id, types[id]);
        // Runs once per copy, so a type's name is written again with the same text. Tests that
        // check printed names replace the map afterwards.
        tables.partTypeName.insert(types[id], QStringLiteral("T%1").arg(types[id]));
    }
    tables.copyCount = int(boxes.size());
    return tables;
}

// `count` copies of one type with a box and net area, appended to the three lists.
struct TypedCopies {
    QList<QSizeF> boxes;
    QList<double> netAreas;
    QList<int> types;
    QList<int> ids;

    TypedCopies &add(int type, int count, QSizeF box, double netArea)
    {
        for (int i = 0; i < count; ++i) {
            // The id is read before the box is appended, so numbering goes on across calls: add(0,
            // 8, ...) followed by add(1, 8, ...) gives type 0 the ids 0 to 7 and type 1 the ids 8
            // to 15. Expected id sets below rely on this.
            ids.append(int(boxes.size()));
            boxes.append(box);
            netAreas.append(netArea);
            types.append(type);
        }
        return *this;
    }
    RunTables tables() const { return boxTables(boxes, netAreas, types); }
};

// The outlines are 100 x 100 unless a size is given, even where the tables describe boxes of 1400
// x 600. Plans expected below follow the boxes and net areas of the tables, so the two need not
// agree here.
UnitLists poolOf(const QList<int> &ids, double w = 100, double h = 100)
{
    UnitLists pool;
    for (int id : ids) {
        pool.polygons.append(rectRing(0, 0, w, h));
        pool.names.append(QStringLiteral("P"));
        pool.ids.append(id);
    }
    return pool;
}

PolygonNesting::PolygonGroup placedBox(int id, double x, double y, double w = 100,
                                       double h = 100)
{
    return {rectRing(x, y, w, h), {}, QStringLiteral("P"), {}, id};
}

// Rows run along the first number, they stack along the second, and the third is the gap between
// boxes.
const RecipeSheet kSquareSheet{1000, 1000, 10};

} // namespace

TEST(RecipeArithmetic, rowStackLength)
{
    struct Case {
        const char *what;
        RecipeSheet sheet;
        double w, h;
        int count;
        double expected;
    };
    // The first case needs the 1.2 % slack on the row: 4 x 245 + 3 x 10 = 1010, over 1000 but
    // within 1012. Turned, 8 boxes take 8 x 100 + 7 x 10 = 870 of one row, which is 245 deep, so
    // 210 wins. One box per row gives 3 x 300 + 2 x 10 = 920. A box of 1013 misses the limit by 1
    // mm in both directions.
    const Case cases[] = {
        // Upright 4 a row, 2 rows: 2 x 100 + 10; turned one row of 245.
        {"rows of boxes, upright shorter", kSquareSheet, 245, 100, 8, 210},
        {"the same box given turned", kSquareSheet, 100, 245, 8, 210},
        {"one box per row, the sheet's slack used", kSquareSheet, 1010, 300, 3, 920},
        {"fits only turned", {1000, 2000, 10}, 1500, 100, 1, 1500},
        {"box of width 0", kSquareSheet, 0, 100, 1, kInf},
        {"box of negative height", kSquareSheet, 100, -1, 1, kInf},
        {"wider than 1.012 W both ways", kSquareSheet, 1013, 1013, 1, kInf},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rowStackLength(c.sheet, c.w, c.h, c.count, true), c.expected) << c.what;
}

TEST(RecipeArithmetic, recipeKeyJoinsTypeAndCountPairs)
{
    // The pairs stay in the order given, with type 12 ahead of type 7, so the key is not sorted by
    // type. Tried recipes are recognised by this exact text.
    EXPECT_EQ(recipeKey(12, 4, 7, 6), QStringLiteral("12:4|7:6"));
}

TEST(RecipeArithmetic, laneOrdersAreDistinctOrdersOfExactlyThePlannedCopies)
{
    struct Case {
        const char *what;
        QList<int> x, y;
        QList<QList<int>> expected;
    };
    // The three orders are x then y, the two lanes interleaved, and the first of x followed by all
    // of y and then the rest of x. With {1, 2} and {3} the last two both come to 1, 3, 2, so one
    // of them is dropped.
    const Case cases[] = {
        {"the third order repeats the second", {1, 2}, {3}, {{1, 2, 3}, {1, 3, 2}}},
        {"longer lane's tail last", {1, 2, 3}, {4, 5},
         {{1, 2, 3, 4, 5}, {1, 4, 2, 5, 3}, {1, 4, 5, 2, 3}}},
    };
    for (const Case &c : cases) {
        const QSet<int> planned = QSet<int>(c.x.cbegin(), c.x.cend())
            + QSet<int>(c.y.cbegin(), c.y.cend());
        QList<QList<int>> orders;
        addLaneOrders(orders, planned, c.x, c.y);
        EXPECT_EQ(orders, c.expected) << c.what;
    }

    QList<QList<int>> orders;
    const QSet<int> planned{1, 2, 3};
    // Each order breaks a different rule. A length check alone would let {1, 2, 2} and {1, 2, 4}
    // through, and a check that all planned ids occur would let {1, 2, 3, 3} through.
    for (const QList<int> &order : QList<QList<int>>{{1, 2}, {1, 2, 2}, {1, 2, 4}, {1, 2, 3, 3}})
        addRecipeOrder(orders, planned, order);
    EXPECT_TRUE(orders.isEmpty()) << "short, repeated, foreign or too long orders are refused";
}

TEST(RecipeArithmetic, lanePairFillBoundsTiesAndTriedKeys)
{
    // Boxes 1000 x 480 stack two lanes of one copy each in 970 mm of the 1000 mm sheet; four
    // copies a type give one copy per type at P = 4.
    const QSizeF lane(1000, 480);
    struct Case {
        const char *what;
        QList<double> netAreas; // per type
        QSet<QString> tried;
        QString expected; // key of the chosen pair, empty for none
    };
    // With one copy per type the fill is the sum of two net areas over 1,000,000: 2 x 475000 gives
    // 0.95, 2 x 480000 gives 0.96 and 2 x 289000 gives 0.578. Three types of 400000 make every
    // pair score alike, so the result shows the search order, and marking the first key as tried
    // moves the choice on to types 0 and 2.
    const Case cases[] = {
        {"fill 0.95 is allowed", {475000, 475000}, {}, QStringLiteral("0:1|1:1")},
        {"fill 0.96 is never chosen", {480000, 480000}, {}, QString()},
        {"fill below 0.58 is never chosen", {289000, 289000}, {}, QString()},
        {"equal scores: the first pair found stays", {400000, 400000, 400000},
         {}, QStringLiteral("0:1|1:1")},
        {"a tried key is skipped", {400000, 400000, 400000},
         {QStringLiteral("0:1|1:1")}, QStringLiteral("0:1|2:1")},
    };
    for (const Case &c : cases) {
        TypedCopies copies;
        // All types share the count and the box, which leaves net area and the tried keys as the
        // only things that can decide a case.
        for (int type = 0; type < c.netAreas.size(); ++type)
            copies.add(type, 4, lane, c.netAreas[type]);
        const RunTables tables = copies.tables();
        const LanePair pair = searchLanePair(copiesByType(copies.ids, tables.copyPartType), 4,
                                             kSquareSheet, tables, c.tried);
        const QString key = pair.found()
            ? recipeKey(pair.typeA, pair.countA, pair.typeB, pair.countB)
            : QString();
        EXPECT_EQ(key, c.expected) << c.what;
    }
}

TEST(RecipeArithmetic, lanePairSkipsTypesBelowFifteenPercentOfTheSheet)
{
    // Types 1 and 2 have the same net area, so either one gives a fill of 0.61 beside type 0,
    // above the lower bound of 0.58. The boxes make the difference: 500 x 299 is 149500, just
    // under 15 % of the sheet, while 1000 x 300 is 30 %.
    TypedCopies copies;
    copies.add(0, 4, QSizeF(1000, 480), 470000).add(1, 4, QSizeF(500, 299), 140000)
        .add(2, 4, QSizeF(1000, 300), 140000);
    const RunTables tables = copies.tables();
    const LanePair pair = searchLanePair(copiesByType(copies.ids, tables.copyPartType), 4,
                                         kSquareSheet, tables, {});
    ASSERT_TRUE(pair.found());
    EXPECT_EQ(pair.typeB, 2) << "type 1's box covers 14.95 % of the sheet";
}

TEST(RecipeArithmetic, templateTakesEachTypesShareOfCopies)
{
    struct Case {
        const char *what;
        QList<int> copiesPerType;
        double netArea; // per copy
        int planned;
        QList<int> expectedPerType; // planned copies of each type; empty: no template
    };
    // A type's share is its copy count divided by P and rounded down: 7, 3 and 16 give 1, 0 and 4
    // at P = 4, and 2, 1 and 5 at P = 3. In the fourth case 1 + 2 copies cover 1.8 sheets, so it
    // is the count that fails. The last two cases differ by 8 mm² in total: 8 x 131250 = 1,050,000
    // against 1,049,992.
    const Case cases[] = {
        {"7 copies give 1 at P = 4, 3 give none", {7, 3, 16}, 300000, 4, {1, 0, 4}},
        {"3 copies give one at P = 3", {7, 3, 16}, 300000, 3, {2, 1, 5}},
        {"a single type is no template", {16, 3}, 300000, 4, {}},
        {"three copies are too few", {4, 8}, 600000, 4, {}},
        {"1.05 sheets of area is enough", {8, 8}, 131250, 2, {4, 4}},
        {"just under 1.05 sheets is not", {8, 8}, 131249, 2, {}},
    };
    for (const Case &c : cases) {
        TypedCopies copies;
        for (int type = 0; type < c.copiesPerType.size(); ++type)
            copies.add(type, c.copiesPerType[type], QSizeF(100, 100), c.netArea);
        const RunTables tables = copies.tables();
        const QSet<int> planned = singleTypeTemplate(
            copiesByType(copies.ids, tables.copyPartType), c.planned, kSquareSheet, tables);
        QSet<int> expected;
        // Id of the current type's first copy. The template is expected to take the lowest ids of
        // a type, so the first case gives {0, 10, 11, 12, 13}: type 0 owns 0 to 6, type 1 owns 7
        // to 9 and type 2 starts at 10.
        int first = 0;
        for (int type = 0; type < c.copiesPerType.size(); ++type) {
            // value() returns 0 past the end of the list, so an empty expectation turns into an
            // empty set, which stands for no template.
            for (int i = 0; i < c.expectedPerType.value(type); ++i)
                expected.insert(first + i);
            first += c.copiesPerType[type];
        }
        EXPECT_EQ(planned, expected) << c.what;
    }
}

TEST(RecipePlan, laneRecipePlansBothLanesAndPrintsItsLine)
{
    // Two large plate types on 3000 x 1500: two of each stack as two lanes.
    TypedCopies copies;
    // At P = 4 eight copies give two per type. Side by side they take 2 x 1400 + 5 = 2805 and 2 x
    // 1450 + 5 = 2905 of the 3000 mm, and the lanes stack to 600 + 5 + 580 = 1185 of the 1500 mm.
    copies.add(0, 8, QSizeF(1400, 600), 840000).add(1, 8, QSizeF(1450, 580), 841000);
    RunTables tables = copies.tables();
    tables.partTypeName = {{0, QStringLiteral("Wide")}, {1, QStringLiteral("Long")}};
    MessageCapture capture;
    const StructuralPlan plan = planStructure(poolOf(copies.ids), tables, {3000, 1500, 5}, {});

    ASSERT_TRUE(plan.structural);
    EXPECT_EQ(plan.key, QStringLiteral("0:2|1:2"));
    EXPECT_EQ(plan.planned, 4);
    EXPECT_EQ(plan.plannedSet, (QSet<int>{0, 1, 8, 9}));
    // The 600 mm lane has the wider short side and goes first.
    const QList<QList<int>> orders{{0, 1, 8, 9}, {0, 8, 1, 9}, {0, 8, 9, 1},
                                   {8, 9, 0, 1}, {8, 0, 9, 1}, {8, 0, 1, 9}};
    EXPECT_EQ(plan.recipeOrders, orders);
    EXPECT_EQ(plan.plannedIds, orders.first());
    // The score is not the bare fill, which would be 3,362,000 / 4,500,000 = 0.747111. A change to
    // the scoring therefore shows up in this line even when the chosen pair stays the same.
    EXPECT_EQ(capture.lines(),
              QStringList{"Structural lane recipe: planned copies 4 counts 2 + 2 types \"Wide\" + "
                          "\"Long\" score 0.748611"});

    // Dropping the recipe line leaves the offer's own line as the whole capture in the check
    // below.
    capture.clear();
    const UnitLists offered = offeredPool(poolOf(copies.ids), plan);
    EXPECT_EQ(offered.ids, orders.first());
    EXPECT_EQ(capture.lines(),
              QStringList{"Structural template offer: planned copies 4 offered 4 of 16 large units"});
}

TEST(RecipePlan, templateOfferKeepsPoolOrder)
{
    // Boxes too small for lanes; five waiting copies of each type plan too few copies at P = 4
    // and 3.
    TypedCopies copies;
    // The net area is far larger than the box on purpose: the template goes by area, while the box
    // keeps lanes out. With five copies waiting, P = 4 and P = 3 plan 1 + 1, too few, and P = 2
    // plans 2 + 2, which covers 1.2 sheets.
    copies.add(0, 8, QSizeF(100, 100), 300000).add(1, 8, QSizeF(100, 100), 300000);
    // Interleaved pool: the offer keeps this order, not the order of the planned ids.
    const QList<int> poolIds{8, 0, 9, 1, 10, 2, 11, 3, 12, 4};
    const RunTables tables = copies.tables();
    MessageCapture capture;
    const StructuralPlan plan = planStructure(poolOf(poolIds), tables, kSquareSheet, {});
    // A template is not structural and carries no key. The partial-skeleton check relies on that
    // to leave template sheets alone.
    ASSERT_FALSE(plan.structural);
    EXPECT_TRUE(plan.key.isEmpty());
    EXPECT_EQ(plan.planned, 2);
    EXPECT_EQ(plan.plannedSet, (QSet<int>{8, 9, 0, 1}));
    EXPECT_EQ(offeredPool(poolOf(poolIds), plan).ids, (QList<int>{8, 0, 9, 1}));
    EXPECT_EQ(capture.lines(),
              QStringList{"Structural template offer: planned copies 2 offered 4 of 10 large units"});
}

TEST(StructuralAttempts, keepTheRecipeOrderOnThePlainOutlinePlacer)
{
    NestingWorker worker = idleWorker();
    ScriptedEngine engine; // places nothing, so all five attempts run
    // The pool's own order matches neither recipe order, so the pools recorded by the engine prove
    // that the units were rearranged before the call.
    const UnitLists pool = poolOf({1, 2, 3, 4});
    const QList<QList<int>> orders{{4, 3, 2, 1}, {2, 1, 4, 3}};
    runAttempts(worker, engine, 3000, 1500, pool, 1, {}, true, orders);

    ASSERT_EQ(engine.settings.size(), 5);
    const int biases[] = {0, 1, 2, 0, 0};
    // The second order serves three attempts in a row, and the fifth goes back to the first order
    // on the sheet turned to 1500 x 3000.
    const QList<int> poolOrders[] = {orders[0], orders[1], orders[1], orders[1], orders[0]};
    for (int k = 0; k < 5; ++k) {
        const AttemptSettings &s = engine.settings[k];
        EXPECT_EQ(s.orderMode, 4) << k;
        EXPECT_EQ(s.placementMode, 1) << k;
        EXPECT_EQ(s.placementBias, biases[k]) << k;
        EXPECT_FALSE(s.interlock) << k;
        EXPECT_FALSE(s.prePairing) << k;
        EXPECT_TRUE(s.skipInterlock) << k;
        EXPECT_FALSE(s.minimiseUsedLength) << k;
        EXPECT_EQ(engine.pools[k], poolOrders[k]) << k;
    }
    EXPECT_EQ(engine.containers[3], QSizeF(3000, 1500));
    EXPECT_EQ(engine.containers[4], QSizeF(1500, 3000));
}

TEST(ExactOrderOracle, replaysThreeOrdersOnEachGravityWithTheNoFitPolygonPlacer)
{
    NestingWorker worker = idleWorker();
    StructuralPlan plan;
    plan.structural = true;
    plan.plannedSet = {1, 2};
    // The fourth order must not reach the engine, as the replay stops at three per sheet
    // direction. The last two entries repeat a copy just to be distinguishable; addRecipeOrder
    // would refuse them, but here the list is filled directly.
    plan.recipeOrders = {{1, 2}, {2, 1}, {1, 2, 2}, {2, 2, 1}};
    plan.plannedIds = plan.recipeOrders.first();
    // Copy 3 is waiting but not planned. The pools checked below must not contain it.
    const UnitLists pool = poolOf({2, 1, 3});
    ScriptedEngine engine;
    // The third answer has the right number of copies but the wrong ids: 7 stands in for 2.
    // Comparing counts alone would take it as a success. The turned runs find the script used up
    // and place nothing.
    engine.answers = {{placedBox(1, 0, 0)}, {}, {placedBox(1, 0, 0), placedBox(7, 200, 0)}};
    BestAttempt best;
    // An earlier result for the replay to leave alone. Its attempt number and single group are
    // checked at the end, so a failed replay that overwrites it is noticed.
    best.groups = {PlacedGroup{rectRing(0, 0, 100, 100), {}, QStringLiteral("P"), 1}};
    best.attempt = 2;
    MessageCapture capture;
    exactOrderOracle(worker, engine, 3000, 1500, pool, plan, best);

    const QList<QSizeF> containers{QSizeF(3000, 1500), QSizeF(3000, 1500), QSizeF(3000, 1500),
                                   QSizeF(1500, 3000), QSizeF(1500, 3000), QSizeF(1500, 3000)};
    EXPECT_EQ(engine.containers, containers);
    for (int call = 0; call < engine.settings.size(); ++call) {
        const AttemptSettings &s = engine.settings[call];
        EXPECT_EQ(s.placementMode, 0) << call;
        EXPECT_EQ(s.orderMode, 4) << call;
        EXPECT_FALSE(s.interlock) << call;
        EXPECT_FALSE(s.prePairing) << call;
        EXPECT_TRUE(s.skipInterlock) << call;
        EXPECT_EQ(s.nfpTimeBudgetMs, 4000) << call;
        EXPECT_EQ(s.nfpCandidateLimit, 256) << call;
        // Both sheet directions go through the same three orders, so calls 3 to 5 repeat the pools
        // of calls 0 to 2.
        EXPECT_EQ(engine.pools[call], plan.recipeOrders[call % 3]) << call;
    }
    EXPECT_EQ(capture.lines(),
              (QStringList{"Structural exact-order oracle gravity 0 order 0 placed 1 of 2",
                           "Structural exact-order oracle gravity 0 order 1 placed 0 of 2",
                           "Structural exact-order oracle gravity 0 order 2 placed 2 of 2",
                           "Structural exact-order oracle gravity 2 order 0 placed 0 of 2",
                           "Structural exact-order oracle gravity 2 order 1 placed 0 of 2",
                           "Structural exact-order oracle gravity 2 order 2 placed 0 of 2",
                           "Structural exact-order oracle: best 2 of 2"}))
        << "a run with a foreign copy is no success";
    EXPECT_EQ(best.attempt, 2);
    EXPECT_EQ(best.groups.size(), 1) << "the attempts' best stays";
}

TEST(ExactOrderOracle, successOnTheTurnedSheetIsMappedBack)
{
    NestingWorker worker = idleWorker();
    StructuralPlan plan;
    plan.structural = true;
    plan.plannedSet = {1, 2};
    // A single order makes two calls at most, one per direction. The first answer is empty, so
    // success can come only from the turned sheet.
    plan.recipeOrders = {{1, 2}};
    const UnitLists pool = poolOf({1, 2});
    ScriptedEngine engine;
    engine.answers = {{}, {placedBox(1, 100, 200, 300, 100), placedBox(2, 100, 400)}};
    // The hole checks that inner rings are mapped together with their contour and are taken off
    // the area.
    engine.answers[1][0].holes = {rectRing(150, 220, 50, 50)};
    BestAttempt best;
    MessageCapture capture;
    exactOrderOracle(worker, engine, 3000, 1500, pool, plan, best);

    ASSERT_EQ(engine.containers, (QList<QSizeF>{QSizeF(3000, 1500), QSizeF(1500, 3000)}));
    ASSERT_EQ(best.groups.size(), 2);
    // A point (x, y) on the turned sheet goes to (y, 1500 - x): the contour's (100, 200) becomes
    // (200, 1400) and the hole's (150, 220) becomes (220, 1350).
    EXPECT_EQ(best.groups[0].contour[0], QPointF(200, 1400));
    EXPECT_EQ(best.groups[0].holes[0][0], QPointF(220, 1350));
    EXPECT_EQ(best.groups[0].sourceItemId, 1);
    EXPECT_EQ(best.solution.size(), 3) << "contour, hole, contour";
    // Names go by group and not by ring, so this list is shorter than the solution as soon as a
    // group has a hole.
    EXPECT_EQ(best.solutionNames.size(), 2);
    EXPECT_DOUBLE_EQ(best.area, 30000 - 2500 + 10000);
    // The closing "best" line belongs to a replay that failed. After a success the run's own line
    // is the last one.
    EXPECT_EQ(capture.lines(),
              (QStringList{"Structural exact-order oracle gravity 0 order 0 placed 0 of 2",
                           "Structural exact-order oracle gravity 2 order 0 placed 2 of 2"}));
}

TEST(ExactOrderOracle, stopEndsTheReplay)
{
    // The run the stop cuts short places copy 1 only. What it placed competes with the kept
    // attempt as any attempt would: the sheet keeps the better of the two.
    struct Case {
        const char *what;
        QList<PolygonNesting::PolygonGroup> kept;
        QList<int> expected;
    };
    const Case cases[] = {
        {"over an empty attempt the cut-short run is taken", {}, {1}},
        {"an attempt holding more is kept", {placedBox(1, 0, 0), placedBox(2, 200, 0)}, {1, 2}},
    };
    for (const Case &c : cases) {
        // A new worker for each case, since the previous one has already been asked to stop.
        NestingWorker worker = idleWorker();
        StructuralPlan plan;
        plan.structural = true;
        plan.plannedSet = {1, 2};
        plan.recipeOrders = {{1, 2}, {2, 1}};
        ScriptedEngine engine;
        engine.answers = {{placedBox(1, 500, 0)}};
        // The stop arrives during the first call, which still returns its answer. Without it, two
        // orders in two directions could take up to four calls.
        engine.onPlace = [&] { worker.requestStop(); };
        BestAttempt best;
        for (const PolygonNesting::PolygonGroup &g : c.kept)
            best.groups.append({g.contour, g.holes, g.name, g.id});
        // The kept attempt needs its area and extent filled in from its groups, or the comparison
        // with the cut-short run would work on values that do not describe it.
        best.area = groupsNetArea(best.groups);
        best.extent = groupsRightExtent(best.groups);
        MessageCapture capture;
        exactOrderOracle(worker, engine, 3000, 1500, poolOf({1, 2}), plan, best);

        EXPECT_EQ(engine.containers.size(), 1) << c.what;
        EXPECT_TRUE(best.stopped) << c.what;
        QList<int> ids;
        for (const PlacedGroup &g : std::as_const(best.groups))
            ids.append(g.sourceItemId);
        EXPECT_EQ(ids, c.expected) << c.what;
        // Even the run that did place something prints nothing once the stop is in.
        EXPECT_TRUE(capture.lines().isEmpty()) << c.what;
    }
}

TEST(PartialSkeleton, discardsUntilTwentyFourInARow)
{
    StructuralPlan lane;
    lane.structural = true;
    lane.plannedSet = {1, 2, 3};
    lane.key = QStringLiteral("0:2|1:1");
    // Same planned copies without a key, as a template has it. This separates the effect of the
    // key from that of the missing copy.
    StructuralPlan withoutKey = lane;
    withoutKey.key.clear();
    struct Case {
        const char *what;
        StructuralPlan plan;
        QSet<int> placed;
        int retries;
        bool discarded;
    };
    // The limit is checked before counting: a state with 23 discards allows one more and ends at
    // 24, and a state already at 24 keeps the sheet although copy 3 is missing.
    const Case cases[] = {
        {"planned copies all placed", lane, {1, 2, 3}, 0, false},
        {"one planned copy missing", lane, {1, 2}, 0, true},
        {"the 24th discard in a row", lane, {1, 2}, 23, true},
        {"after 24 discards the sheet is kept", lane, {1, 2}, 24, false},
        {"a template has no key", withoutKey, {1, 2}, 0, false},
        {"no plan", StructuralPlan{}, {1, 2}, 0, false},
    };
    for (const Case &c : cases) {
        PlacementState state;
        state.structuralRetries = c.retries;
        MessageCapture capture;
        // A discard has three effects that belong together: the count goes up by one, the key
        // joins the tried ones and one line is printed. When the sheet is kept, none of them may
        // happen, so the count stays as it was.
        EXPECT_EQ(checkPartialSkeleton(c.plan, c.placed, state), c.discarded) << c.what;
        EXPECT_EQ(state.structuralRetries, c.retries + (c.discarded ? 1 : 0)) << c.what;
        EXPECT_EQ(state.triedRecipeKeys.contains(lane.key), c.discarded) << c.what;
        EXPECT_EQ(capture.lines(),
                  c.discarded ? QStringList{"Structural recipe retry: partial skeleton "
                                            "\"0:2|1:1\" placed 2 of 3"}
                              : QStringList())
            << c.what;
    }
}

// A large job whose lane recipe cannot be placed whole: the engine stand-in shelves at most
// three copies a call, one short of the planned four.
TEST(PartialSkeleton, discardedSheetUsesNoQuantityAndItsRecipeIsNotPlannedAgain)
{
    const RectJob job = laneRecipeJob();
    NestingWorker worker(job.polygons, job.names, job.ids,
                         {{QStringLiteral("S"), 3000, 1500, 2, false}}, 5.0);
    NestRun run;
    // The order of these steps matters: the threshold for large parts needs both the largest sheet
    // area and the copy count from the tables, and the split uses that threshold to fill the two
    // pools.
    run.tables = prepareRunTables(job.polygons, job.names, job.ids, 5.0);
    run.maxSheetArea = largestSheetArea(worker.sheets);
    splitUnits(job.polygons, job.names, job.ids, run.tables,
               bigPartThreshold(run.maxSheetArea, run.tables.copyCount), run.bigUnits,
               run.fillerUnits);
    ASSERT_EQ(run.bigUnits.ids.size(), 16);
    ShelfEngine engine(5.0);
    // Three copies a call leave every attempt and every replay one short of the planned four, so
    // the lane recipe fails on both sheets.
    engine.perCall = 3;
    MessageCapture capture;
    runPlacementLoop(worker, run, engine);

    // Each sheet plans the 2 + 2 lane recipe first (on the second at P = 2, as only five copies
    // of "Wide" wait), loses it to the partial skeleton and is started again with the
    // template, since the key is not planned again.
    QStringList planning;
    // The colon after "oracle" lets the summary line through and leaves out the lines of single
    // runs, which go on with "gravity" instead.
    for (const QString &line : capture.lines()) {
        if (line.startsWith("Structural lane") || line.startsWith("Structural recipe retry")
            || line.startsWith("Structural template") || line.startsWith("Structural exact-order oracle:"))
            planning.append(line);
    }
    const QString lane = QStringLiteral(
        "Structural lane recipe: planned copies %1 counts 2 + 2 types \"Wide\" + \"Long\" score "
        "0.748611");
    const QString retry = QStringLiteral(
        "Structural recipe retry: partial skeleton \"0:2|1:2\" placed 3 of 4");
    const QString oracle = QStringLiteral("Structural exact-order oracle: best 3 of 4");
    const QString offer = QStringLiteral(
        "Structural template offer: planned copies %1 offered %2 of %3 large units");
    // Sixteen copies less the three on the first sheet leave 13. The templates at P = 2 offer 4 +
    // 4 = 8 at first, then 2 + 4 = 6 from five "Wide" and eight "Long". The same key is planned
    // afresh on the second sheet, so a tried recipe is barred for the current sheet and not for
    // the whole job.
    EXPECT_EQ(planning, (QStringList{lane.arg(4), offer.arg(4).arg(4).arg(16), oracle, retry,
                                     offer.arg(2).arg(8).arg(16),
                                     lane.arg(2), offer.arg(2).arg(4).arg(13), oracle, retry,
                                     offer.arg(2).arg(6).arg(13)}));
    // Placement mode 0 marks the replay's calls, as the ordinary attempts use mode 1. Two sheets
    // with three orders in two directions make 12; the template restarts add none.
    const auto oracleCalls = std::count_if(engine.settings.cbegin(), engine.settings.cend(),
                                           [](const AttemptSettings &s) {
                                               return s.placementMode == 0;
                                           });
    EXPECT_EQ(oracleCalls, 12);
    // The fixed quantity is 2 and two layouts were thrown away. Had those counted as used, no
    // second sheet could follow.
    ASSERT_EQ(run.results.size(), 2) << "the discarded sheet gave its use back";
    EXPECT_EQ(run.results[0].name, QStringLiteral("S"));
    EXPECT_EQ(run.results[1].name, QStringLiteral("S (#2)"));
}

namespace {

// A committed sheet of `types.size()` copies (ids from `firstId`, their part types from
// `types`) filling `fill` of a 1000 x 1000 sheet, as the last result of a run, with pools of
// the copies still waiting.
struct StampFixture {
    NestingWorker worker = idleWorker();
    NestRun run;
    PlacementState state;

    // copyCount is the size of the whole job and is set apart from the few copies created here,
    // because the fill needed for stamping depends on it.
    StampFixture(int copyCount, double fill, const QList<int> &types, int firstId = 0)
    {
        run.tables.copyCount = copyCount;
        SheetNestResult sheet;
        sheet.name = QStringLiteral("Steel");
        sheet.width = 1000;
        sheet.height = 1000;
        // Splits the wanted area evenly over strips 100 mm high: fill 0.9 with five copies gives
        // 900,000 / 5 / 100 = 1800 mm each. The strips may run past the sheet's edge; they just
        // have to add up to the right area.
        const double width = fill * 1e6 / types.size() / 100.0;
        for (int i = 0; i < types.size(); ++i) {
            const int id = firstId + i;
            run.tables.copyPartType.insert(id, types[i]);
            sheet.groups.append({rectRing(i * width, 0, width, 100), {}, QStringLiteral("P"), id});
            sheet.sourcePolygons.append(rectRing(0, 0, width, 100));
            sheet.sourceNames.append(QStringLiteral("P"));
            sheet.sourceIds.append(id);
        }
        rebuildFlatLists(sheet);
        run.results.append(sheet);
        // The type starts with automatic quantity and one use, which is the committed sheet
        // itself. Stamp names and the remaining fixed quantity count on from there.
        state.types = {{QStringLiteral("Steel"), 1000, 1000, 1, true}};
        state.useCounts = {1};
    }

    // Waiting copies `ids` of part type `type`, in the big or the filler pool.
    void wait(const QList<int> &ids, int type, bool filler = false)
    {
        UnitLists &pool = filler ? state.fillerPool : state.bigPool;
        for (int id : ids) {
            run.tables.copyPartType.insert(id, type);
            run.tables.copyBounds.insert(id, QRectF(0, 0, 10, 10));
            pool.polygons.append(rectRing(0, 0, 10, 10));
            pool.names.append(QStringLiteral("P"));
            pool.ids.append(id);
        }
        // The work list is rebuilt from the big pool alone, after the tables know the new copies.
        // Filler copies therefore do not show up in it.
        state.work.reset(state.bigPool, run.tables);
    }
};

QList<int> idRange(int first, int count)
{
    QList<int> ids;
    for (int i = 0; i < count; ++i)
        ids.append(first + i);
    return ids;
}

} // namespace

TEST(Stamping, stampsWhileFillQuantityAndCopiesLast)
{
    struct Case {
        const char *what;
        int copyCount;
        double fill;
        QList<int> templateTypes;
        QList<int> waitingPerType; // big-pool copies per type of the template, in type order
        int quantity;              // 0: automatic quantity
        int expectedStamps;
    };
    // The scarcest type sets the number of stamps: 8 / 3 gives 2 and 3 / 2 gives 1, so one stamp
    // is made. With a fixed quantity of 3 and one use, two are left although ten copies wait. Fill
    // 0.80 is enough in the smaller job but not in the larger one, where 0.86 is.
    const Case cases[] = {
        {"fill 0.80 in a 150-copy job", 150, 0.80, {7}, {4}, 0, 4},
        {"fill 0.80 in a 250-copy job", 250, 0.80, {7}, {4}, 0, 0},
        {"fill 0.86 in a 250-copy job", 250, 0.86, {7}, {4}, 0, 4},
        {"3 x type 7 + 2 x type 9 with 8 and 3 left", 150, 0.9, {7, 7, 7, 9, 9}, {8, 3}, 0, 1},
        {"fixed quantity 3, used once", 150, 0.9, {7}, {10}, 3, 2},
    };
    for (const Case &c : cases) {
        StampFixture f(c.copyCount, c.fill, c.templateTypes);
        // Distinct types in order of first appearance, so that index t means the same type here
        // and in waitingPerType.
        QList<int> typeOrder;
        for (int type : c.templateTypes) {
            if (!typeOrder.contains(type))
                typeOrder.append(type);
        }
        // Waiting ids start at 100 and move up by 100 per type, which keeps them clear of each
        // other and of the template's ids from 0.
        int next = 100;
        for (int t = 0; t < typeOrder.size(); ++t) {
            f.wait(idRange(next, c.waitingPerType[t]), typeOrder[t]);
            next += 100;
        }
        if (c.quantity > 0)
            f.state.types[0] = {QStringLiteral("Steel"), 1000, 1000, c.quantity, false};
        const int waitingBefore = int(f.state.work.ids.size());
        // The signal is expected once for the whole batch of stamps, not once per sheet, and not
        // at all when nothing was stamped.
        QSignalSpy live(&f.worker, &NestingWorker::liveResult);
        EXPECT_EQ(stampRepeats(f.worker, f.run, f.state, 0), c.expectedStamps) << c.what;
        EXPECT_EQ(f.run.results.size(), 1 + c.expectedStamps) << c.what;
        EXPECT_EQ(live.count(), c.expectedStamps > 0 ? 1 : 0) << c.what;
        EXPECT_EQ(f.state.useCounts[0], 1 + c.expectedStamps) << c.what;
        // Stamped copies must leave both the big pool and the work list. If one of them kept a
        // copy, it could be placed a second time.
        const int stampedCopies = c.expectedStamps * int(c.templateTypes.size());
        EXPECT_EQ(f.state.bigPool.ids.size(), waitingBefore - stampedCopies) << c.what;
        EXPECT_EQ(f.state.work.ids.size(), waitingBefore - stampedCopies) << c.what;
    }
}

TEST(Stamping, stampsAreTheTemplateWithCopiesOfTheSameTypes)
{
    // Template: copies 0, 1 of type 7 and copy 2 of type 9. Type 7 waits as big copies 10, 11
    // and filler copy 20; type 9 as big copies 30, 31.
    StampFixture f(150, 0.8, {7, 7, 9});
    f.wait({10, 11}, 7);
    f.wait({20}, 7, true);
    f.wait({30, 31}, 9);
    MessageCapture capture;
    ASSERT_EQ(stampRepeats(f.worker, f.run, f.state, 0), 1) << "type 7 runs out after one stamp";

    const SheetNestResult &stamp = f.run.results[1];
    const SheetNestResult &original = f.run.results[0];
    EXPECT_EQ(stamp.name, QStringLiteral("Steel (#2)"));
    // Within the big pool the last waiting copy of a type is taken first, so 11 and 31 go and 10
    // and 30 stay. A second stamp would need two copies of type 7, and one is left.
    EXPECT_EQ(stamp.sourceIds, (QList<int>{20, 11, 31})) << "the filler copy goes first";
    ASSERT_EQ(stamp.groups.size(), original.groups.size());
    for (int i = 0; i < stamp.groups.size(); ++i) {
        // The waiting copies have 10 x 10 outlines in the pool, so equal contours show that the
        // geometry comes from the template and that the pool supplies nothing but ids.
        EXPECT_EQ(stamp.groups[i].contour, original.groups[i].contour);
        EXPECT_EQ(stamp.groups[i].sourceItemId, stamp.sourceIds[i]);
    }
    EXPECT_EQ(stamp.flatPolygons, original.flatPolygons);
    EXPECT_EQ(stamp.sourcePolygons, original.sourcePolygons);
    EXPECT_EQ(stamp.placedCopies, original.placedCopies);
    EXPECT_EQ(original.sourceIds, (QList<int>{0, 1, 2}));
    EXPECT_EQ(f.state.bigPool.ids, (QList<int>{10, 30}));
    EXPECT_TRUE(f.state.fillerPool.ids.isEmpty());
    EXPECT_EQ(f.state.work.ids, (QList<int>{10, 30}));
    EXPECT_EQ(capture.lines(),
              QStringList{"Nest multiplicity: stamped 1 extra copy of \"Steel\" (fill \"80.0\" %)"});
}

TEST(Stamping, secondStampOfASheetTypeUsedOnceIsNumberThree)
{
    StampFixture f(150, 0.8, {7});
    f.wait({10, 11}, 7);
    MessageCapture capture;
    // Two stamps in one call must get different numbers, so the numbering moves on with each
    // stamp. The printed line covers both and switches to the plural.
    ASSERT_EQ(stampRepeats(f.worker, f.run, f.state, 0), 2);
    EXPECT_EQ(f.run.results[1].name, QStringLiteral("Steel (#2)"));
    EXPECT_EQ(f.run.results[2].name, QStringLiteral("Steel (#3)"));
    EXPECT_EQ(capture.lines(),
              QStringList{"Nest multiplicity: stamped 2 extra copies of \"Steel\" (fill \"80.0\" %)"});
}
