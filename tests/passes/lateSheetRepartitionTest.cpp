// The late-sheet anchored repartition with the shelf stand-in: how classes, tails, receivers,
// anchors and quotas are formed, the leftovers and aborted trials, the quarter-turned frame,
// the budgets and the lines; and its pure measures.
#include "nestingLateSheet.h"
#include "nestingPasses.h"

#include "lateSheetFixtures.h"
#include "messageCapture.h"
#include "shelfStandIn.h"

#include <gtest/gtest.h>

#include <functional>

using namespace LateSheetFixtures;
using namespace SheetFixtures;

namespace {

using Group = PolygonNesting::PolygonGroup;

// Passes every request on to the stand-in, keeps a copy and runs `onCall` first.
class RecordingEngine : public RequestEngine
{
public:
    explicit RecordingEngine(SheetEngine &inner) : m_inner(inner) {}
    QList<EngineRequest> requests;
    std::function<void()> onCall;
    // Edits the answer of the call with this index.
    int editCall = -1;
    std::function<void(QList<Group> &)> edit;

    EngineCall run(const EngineRequest &request) override
    {
        if (onCall)
            onCall();
        requests.append(request);
        EngineCall call = m_inner.run(request);
        if (edit && requests.size() - 1 == editCall)
            edit(call.groups);
        return call;
    }

private:
    SheetEngine &m_inner;
};

// The repartition's inputs over `layout`, with the stand-in behind a recorder.
struct Step {
    explicit Step(const QList<SheetNestResult> &layout)
        : standIn(kSpacing), engine(standIn), search(engine, layout)
    {
        for (const SheetNestResult &sheet : layout) {
            for (const PlacedGroup &g : sheet.groups) {
                allIds.insert(g.sourceItemId);
                netArea += groupNetArea(g);
            }
        }
        standIn.perCall = INT_MAX;
    }
    void run()
    {
        lateSheetAnchoredRepartition(search.context, search.layout, allIds, netArea,
                                     improvements);
    }
    QStringList lines(const MessageCapture &capture, const QString &prefix) const
    {
        return capture.linesStartingWith(prefix);
    }

    ShelfStandIn standIn;
    RecordingEngine engine;
    Search search;
    QSet<int> allIds;
    double netArea = 0.0;
    int improvements = 0;
};

// Receivers of one trial, from its rollout lines.
QList<int> rolloutSheets(const MessageCapture &capture, int trial)
{
    QList<int> sheets;
    const QString prefix = QStringLiteral("Late-sheet anchored rollout %1 sheet ").arg(trial);
    for (const QString &line : capture.linesStartingWith(prefix))
        sheets.append(line.mid(prefix.size()).section(' ', 0, 0).toInt());
    return sheets;
}

// Three weak 1000 x 1000 sheets of 100 mm squares, 30 %, 30 % and 20 % full: all fits on one.
QList<SheetNestResult> threeWeakSheets()
{
    return {sheetOf("A", 1000, 1000, squareRows(idRange(0, 30), 100, kSpacing, 1000)),
            sheetOf("B", 1000, 1000, squareRows(idRange(30, 30), 100, kSpacing, 1000)),
            sheetOf("C", 1000, 1000, squareRows(idRange(60, 20), 100, kSpacing, 1000))};
}

} // namespace

// --- Pure measures ---------------------------------------------------------------------------

TEST(LateSheetRepartitionMeasures, itemShapeAndSheetStatistics)
{
    const ItemShape plate = itemShape({{box(0, 0, 120.0005, 35.5), box(10, 10, 5, 5)},
                                       {QStringLiteral("bracket"), QStringLiteral("bracket")}});
    EXPECT_EQ(plate.shapeKey, "bracket|120001x35500|2");
    EXPECT_DOUBLE_EQ(plate.maxSide, 120.0005);
    EXPECT_NEAR(plate.boxArea, 120.0005 * 35.5, 1e-9);
    const ItemShape none = itemShape({});
    EXPECT_EQ(none.shapeKey, "|0x0|0");
    EXPECT_EQ(none.boxArea, 0.0);

    struct Case {
        const char *name;
        QList<SheetNestResult> sheets;
        bool valid;
        QList<double> fills;
    };
    SheetNestResult noArea = sheetOf("Z", 0, 100, {});
    SheetNestResult overfull = sheetOf("O", 100, 100, {{1, QPointF(0, 0), 100, 100, {}},
                                                       {2, QPointF(0, 0), 10, 10, {}}});
    const Case cases[] = {
        {"fills ascending", {sheetOf("A", 100, 100, {{1, QPointF(0, 0), 100, 60, {}}}),
                             sheetOf("B", 100, 100, {{2, QPointF(0, 0), 100, 20, {}}})},
         true, {0.2, 0.6}},
        {"a sheet without area", {sheetOf("A", 100, 100, {}), noArea}, false, {}},
        {"a sheet fuller than full", {overfull}, false, {}},
        {"no sheets", {}, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SheetStatistics stats = sheetStatistics(c.sheets);
        EXPECT_EQ(stats.numSheets, c.sheets.size());
        EXPECT_EQ(stats.statsValid, c.valid);
        EXPECT_EQ(stats.fillsAscending, c.fills);
    }
}

TEST(LateSheetRepartitionMeasures, quarterTurnedFrame)
{
    // A 3000 x 1500 sheet is filled as 1500 x 3000; the engine's (100, 200) is the sheet's
    // (200, 1400), and the two directions undo each other.
    Group g{QPolygonF({QPointF(100, 200), QPointF(300, 200), QPointF(300, 250)}),
            {QPolygonF({QPointF(150, 210), QPointF(160, 210), QPointF(160, 220)})}, "p", {}, 1};
    const Group engineFrame = g;
    transformGroupFrame(g, 2, 3000, 1500, true);
    EXPECT_EQ(g.contour.first(), QPointF(200, 1400));
    EXPECT_EQ(g.holes.first().first(), QPointF(210, 1350));
    transformGroupFrame(g, 2, 3000, 1500, false);
    EXPECT_EQ(g.contour, engineFrame.contour);
    EXPECT_EQ(g.holes, engineFrame.holes);
    transformGroupFrame(g, 0, 3000, 1500, true);
    EXPECT_EQ(g.contour, engineFrame.contour);
}

TEST(LateSheetRepartitionMeasures, receiverOrders)
{
    const QList<double> fills{0.92, 0.90, 0.40, 0.90 + 1e-13};
    EXPECT_TRUE(receiverLess(0, 1, fills, 0));
    EXPECT_TRUE(receiverLess(1, 0, fills, 1));
    EXPECT_TRUE(receiverLess(1, 3, fills, 0)); // a tie: the lower index
    EXPECT_TRUE(receiverLess(1, 3, fills, 1));
    EXPECT_FALSE(receiverLess(3, 1, fills, 1));

    const QList<SheetNestResult> layout{sheetOf("A", 100, 100, {{1, QPointF(0, 0), 100, 50, {}}}),
                                        sheetOf("B", 100, 100, {{2, QPointF(0, 0), 100, 50, {}}}),
                                        sheetOf("C", 100, 100, {{3, QPointF(0, 0), 100, 20, {}}})};
    EXPECT_TRUE(spillReceiverLess(2, 0, layout));
    EXPECT_TRUE(spillReceiverLess(1, 0, layout)); // a tie: the higher index
    EXPECT_FALSE(spillReceiverLess(0, 1, layout));
}

// --- Classes, tails and receivers ------------------------------------------------------------

TEST(LateSheetRepartition, oneSheetIsLeftAloneWithoutALine)
{
    Step step({sheetOf("A", 1000, 1000, squareRows(idRange(0, 3), 100, kSpacing, 1000))});
    const QList<SheetNestResult> before = step.search.layout;
    MessageCapture capture;
    step.run();
    EXPECT_TRUE(capture.linesStartingWith("Late-sheet").isEmpty());
    EXPECT_EQ(step.search.layout.size(), 1);
    EXPECT_EQ(step.search.layout[0].sourceIds, before[0].sourceIds);
    EXPECT_EQ(step.engine.requests.size(), 0);
}

TEST(LateSheetRepartition, sheetsOfDifferentSizesFormNoClass)
{
    Step step({sheetOf("A", 1000, 1000, {{1, QPointF(2.5, 2.5), 100, 100, {}}}),
               sheetOf("B", 900, 1000, {{2, QPointF(2.5, 2.5), 100, 100, {}}}),
               sheetOf("C", 1000, 900, {{3, QPointF(2.5, 2.5), 100, 100, {}}})});
    MessageCapture capture;
    step.run();
    EXPECT_EQ(capture.linesStartingWith("Late-sheet anchored repartition"),
              QStringList({"Late-sheet anchored repartition: 5 complete of 5 trials, no "
                           "improvement"}));
    EXPECT_EQ(capture.linesStartingWith("Late-sheet anchored trial").size(), 5);
    EXPECT_EQ(step.search.layout.size(), 3);
    EXPECT_EQ(step.improvements, 0);
    EXPECT_EQ(step.engine.requests.size(), 0);
}

TEST(LateSheetRepartition, anEmptySheetOfItsOwnSizeIsDroppedByTheFirstTrial)
{
    Step step({sheetOf("A", 1000, 1000, {{1, QPointF(2.5, 2.5), 100, 100, {}}}),
               sheetOf("B", 700, 700, {}),
               sheetOf("C", 1000, 900, {{3, QPointF(2.5, 2.5), 100, 100, {}}})});
    MessageCapture capture;
    step.run();
    // Fills before 0, 0.01, 0.0111 (ascending), after 0.01, 0.0111.
    EXPECT_EQ(capture.linesStartingWith("Late-sheet anchored repartition"),
              QStringList({"Late-sheet anchored repartition kept: trials 1 / 1 weakest non-tail "
                           "0.01 -> 0.0111111 tail 0 -> 0.01 sheets 3 -> 2"}));
    EXPECT_EQ(step.improvements, 1);
    ASSERT_EQ(step.search.layout.size(), 2);
    EXPECT_EQ(step.search.layout[1].name, "C");
}

TEST(LateSheetRepartition, tailIsTheEmptiestAndReceiversFollowTheVariantsOrder)
{
    Step step(denseDenseTail());
    MessageCapture capture;
    step.run();
    // Nothing can empty a sheet: all five trials run and none is kept.
    EXPECT_EQ(capture.linesStartingWith("Late-sheet anchored repartition:"),
              QStringList({"Late-sheet anchored repartition: 5 complete of 5 trials, no "
                           "improvement"}));
    EXPECT_EQ(rolloutSheets(capture, 1), QList<int>({0, 1, 2})); // receiver order 0
    EXPECT_EQ(rolloutSheets(capture, 3), QList<int>({1, 0, 2})); // receiver order 1
    EXPECT_EQ(capture.linesStartingWith("Late-sheet allocation pool:").first(),
              "Late-sheet allocation pool: class sheets 3 dense gate 0.88 preserved structural "
              "2 released from weak sheets 2 movable total 2");
    EXPECT_EQ(capture.linesStartingWith("Late-sheet anchored trial 1 ").first(),
              "Late-sheet anchored trial 1 compact anchors false gravity 0 receiver order 0 "
              "priority 0 tiny slack 0 fills ascending \"40.00,90.00,92.00\"");
    EXPECT_EQ(step.search.layout.size(), 3);
    EXPECT_EQ(step.improvements, 0);
}

TEST(LateSheetRepartition, ofTwoEqualFillsTheEarlierSheetIsTheTail)
{
    Step step({sheetOf("A", 1000, 1000, {{1, QPointF(5, 5), 990, 990, {}}}),
               sheetOf("B", 1000, 1000, {{2, QPointF(2.5, 2.5), 500, 400, {}}}),
               sheetOf("C", 1000, 1000, {{3, QPointF(2.5, 2.5), 500, 400, {}}})});
    MessageCapture capture;
    step.run();
    EXPECT_EQ(rolloutSheets(capture, 1), QList<int>({0, 2, 1}));
}

TEST(LateSheetRepartition, classesAreVisitedInTheTextOrderOfTheirKeys)
{
    Step step({sheetOf("S1", 600, 400, {{1, QPointF(2.5, 2.5), 50, 50, {}}}),
               sheetOf("S2", 600, 400, {{2, QPointF(2.5, 2.5), 400, 300, {}}}),
               sheetOf("L1", 3000, 1500, {{3, QPointF(2.5, 2.5), 50, 50, {}}}),
               sheetOf("L2", 3000, 1500, {{4, QPointF(2.5, 2.5), 2000, 1400, {}}})});
    MessageCapture capture;
    step.run();
    // "3000000x1500000" sorts before "600000x400000".
    const QList<int> sheets = rolloutSheets(capture, 1);
    ASSERT_EQ(sheets.size(), 4);
    EXPECT_EQ(QSet<int>({sheets[0], sheets[1]}), QSet<int>({2, 3}));
    EXPECT_EQ(QSet<int>({sheets[2], sheets[3]}), QSet<int>({0, 1}));
}

// --- Anchors and quotas ----------------------------------------------------------------------

TEST(LateSheetRepartition, anchorsNeedMoreAreaInClassesOfSixteenSheets)
{
    // Dense 100 x 100 sheets: a 100 x 86 strip and a 30 x 10 tab (3 % of the sheet).
    for (int count : {15, 16}) {
        SCOPED_TRACE(count);
        QList<SheetNestResult> layout;
        for (int i = 0; i < count; ++i) {
            layout.append(sheetOf(QStringLiteral("S%1").arg(i), 100, 100,
                                  {{2 * i, QPointF(0, 0), 100, 86, {}},
                                   {2 * i + 1, QPointF(0, 88), 30, 10, {}}}));
        }
        Step step(layout);
        MessageCapture capture;
        step.run();
        const QString expected = count == 15
            ? "Late-sheet allocation pool: class sheets 15 dense gate 0.88 preserved structural "
              "30 released from weak sheets 0 movable total 0"
            : "Late-sheet allocation pool: class sheets 16 dense gate 0.88 preserved structural "
              "16 released from weak sheets 0 movable total 16";
        ASSERT_FALSE(capture.linesStartingWith("Late-sheet allocation pool:").isEmpty());
        EXPECT_EQ(capture.linesStartingWith("Late-sheet allocation pool:").first(), expected);
    }
}

TEST(LateSheetRepartition, tinyShapesAreSharedOutByQuota)
{
    // Two dense sheets with a 100 mm free strip each, and a weak tail holding a 700 mm plate,
    // ten tiny 20 mm squares and two 30 mm squares.
    QList<Copy> tail{{100, QPointF(2.5, 2.5), 700, 700, {}, QStringLiteral("Plate")}};
    for (int i = 0; i < 10; ++i)
        tail.append({110 + i, QPointF(710 + 25 * (i % 10), 2.5), 20, 20, {}, QStringLiteral("Tiny")});
    tail.append({130, QPointF(710, 30), 30, 30, {}, QStringLiteral("Small")});
    tail.append({131, QPointF(750, 30), 30, 30, {}, QStringLiteral("Small")});
    Step step({sheetOf("A", 1000, 1000, {{1, QPointF(2.5, 2.5), 895, 995, {}}}),
               sheetOf("B", 1000, 1000, {{2, QPointF(2.5, 2.5), 895, 995, {}}}),
               sheetOf("C", 1000, 1000, tail)});
    MessageCapture capture;
    step.run();
    // Trial 3 (tiny slack 1.15, emptiest first; A and B tie, so A first): four tiny and one
    // small square per receiver; the plate finds no room there.
    EXPECT_EQ(capture.linesStartingWith("Late-sheet anchored rollout 3 "),
              QStringList({"Late-sheet anchored rollout 3 sheet 0 anchors 1 placed 5 remaining "
                           "8 tiny slack 1.15",
                           "Late-sheet anchored rollout 3 sheet 1 anchors 1 placed 5 remaining "
                           "3 tiny slack 1.15",
                           "Late-sheet anchored rollout 3 sheet 2 anchors 0 placed 3 remaining "
                           "0 tiny slack 1.15"}));
}

// --- Leftovers and aborts --------------------------------------------------------------------

TEST(LateSheetRepartition, upToTwelveLeftoversSpillBackOneByOne)
{
    for (int leftovers : {12, 13}) {
        SCOPED_TRACE(leftovers);
        // Two weak sheets; the stand-in places one copy per call, so the receiver and the tail
        // take one each and the rest is left over.
        Step step({sheetOf("A", 1000, 1000, squareRows(idRange(0, leftovers + 1), 50, kSpacing, 1000)),
                   sheetOf("B", 1000, 1000, squareRows({100}, 50, kSpacing, 1000))});
        step.standIn.perCall = 1;
        // The search grants 12 runs after each accepted move; widened here so that the
        // spillback's own limits show.
        step.search.callsBase = 20;
        MessageCapture capture;
        step.run();
        const QStringList spills = capture.linesStartingWith("Late-sheet anchored spillback trial 1 ");
        if (leftovers == 13) {
            EXPECT_TRUE(spills.isEmpty());
            EXPECT_TRUE(capture.linesStartingWith("Late-sheet anchored trial 1 ").isEmpty());
            continue;
        }
        ASSERT_EQ(spills.size(), 12);
        // The receiver took copy 0 and the tail copy 1; the rest go in ascending ids onto the
        // only non-tail receiver.
        EXPECT_EQ(spills.first(),
                  "Late-sheet anchored spillback trial 1 part 2 receiver 0 remaining 11");
        EXPECT_EQ(spills.last(),
                  "Late-sheet anchored spillback trial 1 part 100 receiver 0 remaining 0");
        EXPECT_EQ(capture.linesStartingWith("Late-sheet anchored trial 1 ").size(), 1);
    }
}

TEST(LateSheetRepartition, faultyEngineAnswerAbortsTheTrialAndTheNextStartsAfresh)
{
    for (ShelfStandIn::Fault fault : {ShelfStandIn::Fault::Invent, ShelfStandIn::Fault::Repeat}) {
        Step step(threeWeakSheets());
        step.standIn.script(0, fault, fault == ShelfStandIn::Fault::Invent ? 999 : 0);
        MessageCapture capture;
        step.run();
        EXPECT_TRUE(capture.linesStartingWith("Late-sheet anchored trial 1 ").isEmpty());
        const QStringList kept = capture.linesStartingWith("Late-sheet anchored repartition kept:");
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(kept.first().startsWith("Late-sheet anchored repartition kept: trials 1 / 2 "))
            << qPrintable(kept.first());
        EXPECT_EQ(step.improvements, 1);
        expectEveryCopyOnce(step.search.layout, step.allIds, kSpacing);
        EXPECT_LT(step.search.layout.size(), 3);
    }
}

TEST(LateSheetRepartition, answerBreakingTheSpacingAbortsTheTrialWithAWarning)
{
    Step step(denseDenseTail());
    // Trial 1's third run refills the tail: its second plate is laid onto the first.
    step.engine.editCall = 2;
    step.engine.edit = [](QList<Group> &groups) {
        ASSERT_EQ(groups.size(), 2);
        groups[1].contour = groups[0].contour.translated(10, 10);
    };
    MessageCapture capture;
    step.run();
    EXPECT_EQ(capture.linesStartingWith("Late-sheet: engine answer not used").size(), 1);
    EXPECT_TRUE(capture.linesStartingWith("Late-sheet anchored trial 1 ").isEmpty());
    EXPECT_EQ(capture.linesStartingWith("Late-sheet anchored repartition:"),
              QStringList({"Late-sheet anchored repartition: 4 complete of 5 trials, no "
                           "improvement"}));
}

// --- Frame and budgets -----------------------------------------------------------------------

TEST(LateSheetRepartition, gravityTwoFillsTheQuarterTurnedSheet)
{
    // A dense 3000 x 1500 sheet with one large anchor and a weak one with a 200 mm square and a
    // 600 mm long bar that fit only on the weak sheet: trial 1 keeps the sheets, trial 2 turns
    // the frame and puts the long bar (600 >= 0.35 x 1500) first.
    Step step({sheetOf("A", 3000, 1500, {{1, QPointF(2.5, 2.5), 2900, 1400, {}}}),
               sheetOf("B", 3000, 1500, {{2, QPointF(2.5, 2.5), 200, 200, {}},
                                         {3, QPointF(207.5, 2.5), 600, 200, {}}})});
    MessageCapture capture;
    step.run();
    ASSERT_GE(step.engine.requests.size(), 4);
    const EngineRequest &turned = step.engine.requests[2]; // trial 2, the anchored sheet
    EXPECT_EQ(turned.container.boundingRect(), QRectF(0, 0, 1500, 3000));
    ASSERT_EQ(turned.fixedGroups.size(), 1);
    EXPECT_EQ(turned.fixedGroups.first().contour.boundingRect(), QRectF(97.5, 2.5, 1400, 2900));
    EXPECT_EQ(turned.preferredFillerIds, QSet<int>{3});
    EXPECT_EQ(capture.linesStartingWith("Late-sheet anchored trial 2 ").size(), 1);
    expectEveryCopyOnce(step.search.layout, step.allIds, kSpacing);
}

TEST(LateSheetRepartition, trialLoopKeepsWithinTheStepsRunCap)
{
    struct Case {
        int engineCalls;
        const char *line;
    };
    const Case cases[] = {
        {70, "Late-sheet anchored repartition: 0 complete of 0 trials, no improvement"},
        {69, "Late-sheet anchored repartition: 1 complete of 1 trials, no improvement"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.engineCalls);
        Step step(denseDenseTail());
        step.search.engineCalls = step.search.callsBase = c.engineCalls;
        MessageCapture capture;
        step.run();
        EXPECT_EQ(capture.linesStartingWith("Late-sheet anchored repartition:"),
                  QStringList({c.line}));
        EXPECT_LE(step.search.engineCalls, 72);
    }
}

TEST(LateSheetRepartition, deadlineGrowsAtSixteenSheets)
{
    for (int sheets : {15, 16}) {
        SCOPED_TRACE(sheets);
        // One class of two sheets with a 600 mm plate each (they cannot share a sheet), and
        // lone sheets of other sizes up to the count.
        QList<SheetNestResult> layout{
            sheetOf("A", 1000, 1000, {{1, QPointF(2.5, 2.5), 600, 600, {}}}),
            sheetOf("B", 1000, 1000, {{2, QPointF(2.5, 2.5), 600, 600, {}}})};
        for (int i = 2; i < sheets; ++i)
            layout.append(sheetOf(QStringLiteral("L%1").arg(i), 500 + i, 500,
                                  {{10 + i, QPointF(2.5, 2.5), 50, 50, {}}}));
        Step step(layout);
        // Every engine run takes 25 s of the pass clock.
        step.engine.onCall = [&step] { step.search.clockMs += 25000; };
        MessageCapture capture;
        step.run();
        EXPECT_EQ(capture.linesStartingWith("Late-sheet anchored repartition:"),
                  QStringList({sheets == 15
                                   ? "Late-sheet anchored repartition: 1 complete of 2 trials, "
                                     "no improvement"
                                   : "Late-sheet anchored repartition: 5 complete of 5 trials, "
                                     "no improvement"}));
    }
}
