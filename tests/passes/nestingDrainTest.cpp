// The stages that move parts off weak sheets after the consolidation: the cross-sheet drain, the
// sheet elimination and the resettle, driven by stand-in engines.
#include "nestingRun.h"
#include "nestingStages.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "postStageFakes.h"

#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QStringList drainLines(const MessageCapture &capture)
{
    return capture.linesStartingWith(QStringLiteral("Cross-sheet drain:"));
}

// Three 300 x 300 plates on sheet A; a frame with a hole and a small plate on sheet B.
QList<SheetNestResult> plateAndFrameSheets()
{
    return {workerSheet("A", 1000, 1000,
                        {boxGroup(0, 10, 10, 300, 300), boxGroup(1, 320, 10, 300, 300),
                         boxGroup(2, 630, 10, 300, 300)}),
            workerSheet("B", 1000, 1000, {frameGroup(3, 100, 100), boxGroup(4, 500, 100, 100, 100)})};
}

} // namespace

TEST(CrossSheetDrain, leastFilledSheetWithoutCopiesEndsTheDrainAtOnce)
{
    FreeBandEngine engine(kSpacing);
    const QList<SheetNestResult> before{
        workerSheet("A", 1000, 1000, {boxGroup(0, 0, 0, 300, 300), boxGroup(1, 400, 0, 100, 100)}),
        workerSheet("B", 1000, 1000, {})};
    Stage stage(engine, before);
    MessageCapture capture;
    ASSERT_TRUE(drainAllowed(stage.worker, stage.run));
    drainSheets(stage.worker, stage.run);

    EXPECT_TRUE(engine.calls.isEmpty());
    EXPECT_TRUE(drainLines(capture).isEmpty());
    expectSameSheets(stage.run.results, before);
}

TEST(CrossSheetDrain, donorThatFitsOnTheFullestSheetMovesThereAndIsRemoved)
{
    FreeBandEngine engine(kSpacing);
    Stage stage(engine, plateAndFrameSheets());
    MessageCapture capture;
    drainSheets(stage.worker, stage.run);

    EXPECT_EQ(drainLines(capture),
              (QStringList{"Cross-sheet drain: moved 2 parts from \"B\" to \"A\"",
                           "Cross-sheet drain: sheet \"B\" emptied — removed"}));
    ASSERT_EQ(stage.run.results.size(), 1);
    const SheetNestResult &sheet = stage.run.results[0];
    EXPECT_EQ(sheet.name, "A");
    EXPECT_EQ(sortedGroupIds(sheet), (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(sheet.placedCopies, 5);
    // The moved frame keeps its hole in the drawing lists (contours only lost it).
    EXPECT_EQ(sheet.flatPolygons.size(), 6);
    expectSoundLayout(stage.run.results, 5, kSpacing);
    // The donor was offered to the receiver once, as obstacles its compacted copy.
    ASSERT_EQ(engine.calls.size(), 1);
    EXPECT_EQ(engine.calls[0].offered, (QList<int>{3, 4}));
}

// Faulty answers never enter a sheet: a copy that was not offered, a copy's second group, a part
// laid over a part of the receiver.
TEST(CrossSheetDrain, faultyEngineAnswersAreNotCommitted)
{
    struct Case {
        const char *what;
        std::function<void(FreeBandEngine &, QList<PolygonNesting::PolygonGroup> &)> edit;
        QList<int> movedIds; // what reaches sheet A
    };
    const auto plateOf = [](QList<PolygonNesting::PolygonGroup> &groups) {
        return std::find_if(groups.begin(), groups.end(), [](const auto &g) { return g.id == 4; });
    };
    const QList<Case> cases{
        {"foreign ids only",
         [](FreeBandEngine &, QList<PolygonNesting::PolygonGroup> &groups) {
             for (auto &g : groups)
                 g.id += 90;
         },
         {}},
        {"a copy answered twice",
         [&](FreeBandEngine &, QList<PolygonNesting::PolygonGroup> &groups) {
             // The plate comes back twice, the frame not at all.
             const PolygonNesting::PolygonGroup plate = *plateOf(groups);
             groups = {plate, plate};
             groups[1].contour.translate(200, 0);
         },
         {4}},
        {"a part over a part of the receiver",
         [&](FreeBandEngine &engine, QList<PolygonNesting::PolygonGroup> &groups) {
             auto plate = plateOf(groups);
             plate->contour.translate(engine.lastObstacles[0].contour.boundingRect().topLeft()
                                      + QPointF(10, 10) - plate->contour.boundingRect().topLeft());
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FreeBandEngine engine(kSpacing);
        // The first answer is edited; later ones place nothing.
        engine.edit = [&](int call, QList<PolygonNesting::PolygonGroup> &groups) {
            if (call == 0)
                c.edit(engine, groups);
            else
                groups.clear();
        };
        const QList<SheetNestResult> before = plateAndFrameSheets();
        Stage stage(engine, before);
        MessageCapture capture;
        drainSheets(stage.worker, stage.run);

        if (c.movedIds.isEmpty()) {
            EXPECT_TRUE(drainLines(capture).isEmpty());
            expectSameSheets(stage.run.results, before);
            continue;
        }
        ASSERT_EQ(stage.run.results.size(), 2);
        EXPECT_EQ(drainLines(capture),
                  QStringList{"Cross-sheet drain: moved 1 parts from \"B\" to \"A\""});
        EXPECT_EQ(sortedGroupIds(stage.run.results[0]), (QList<int>{0, 1, 2, 4}));
        EXPECT_EQ(sortedGroupIds(stage.run.results[1]), (QList<int>{3}));
        expectSoundLayout(stage.run.results, 5, kSpacing);
    }
}

namespace {

// Sheet C holds `boxes` plates of 600 x `depth`; sheets R1 and R2 each hold one 990 x 500 plate
// at the bottom, with room above it for one of C's plates, no more.
QList<SheetNestResult> eliminationSheets(int boxes, double depth)
{
    QList<PlacedGroup> onC;
    for (int i = 0; i < boxes; ++i)
        onC.append(boxGroup(2 + i, 10, 10 + i * (depth + 10), 600, depth));
    return {workerSheet("R1", 1000, 1000, {boxGroup(0, 5, 495, 990, 500)}),
            workerSheet("C", 1000, 1000, onC),
            workerSheet("R2", 1000, 1000, {boxGroup(1, 5, 495, 990, 500)})};
}

const QRegularExpression kEliminationSummary(
    QStringLiteral("^Sheet elimination: (\\d+) sheet\\(s\\) removed in \\d+ ms$"));

} // namespace

TEST(SheetElimination, switchBudgetAndWholeSheetRule)
{
    struct Case {
        const char *eliminate;
        const char *budgetMs; // null: unset
        int boxes;
        double depth;
        bool slowEngine;      // every engine call takes a few milliseconds
        bool runs;
        int removed;
    };
    const Case cases[] = {
        {"2", nullptr, 2, 400, false, false, 0},
        {"1", nullptr, 2, 400, false, true, 1},
        // An unparsable budget is 1 ms: the first engine call already uses it up.
        {"1", "abc", 2, 400, true, true, 0},
        // The third plate fits nowhere: every move of the sheet is undone.
        {"1", nullptr, 3, 250, false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.eliminate << " / " << (c.budgetMs ? c.budgetMs : "unset")
                                        << " / " << c.boxes << " plates");
        qputenv("QUILLON_ELIMINATE", c.eliminate);
        if (c.budgetMs)
            qputenv("QUILLON_ELIMINATE_MS", c.budgetMs);
        else
            qunsetenv("QUILLON_ELIMINATE_MS");
        FreeBandEngine engine(kSpacing);
        if (c.slowEngine)
            engine.onCall = [] { QThread::msleep(3); };
        const QList<SheetNestResult> before = eliminationSheets(c.boxes, c.depth);
        Stage stage(engine, before);
        MessageCapture capture;
        ASSERT_EQ(eliminationAllowed(stage.worker, stage.run), c.runs);
        if (!c.runs)
            continue;
        eliminateSheets(stage.worker, stage.run);

        const QStringList lines = capture.linesStartingWith(QStringLiteral("Sheet elimination:"));
        ASSERT_FALSE(lines.isEmpty());
        const QRegularExpressionMatch summary = kEliminationSummary.match(lines.last());
        ASSERT_TRUE(summary.hasMatch()) << lines.last().toStdString();
        EXPECT_EQ(summary.captured(1).toInt(), c.removed);
        if (c.removed == 0) {
            EXPECT_EQ(lines.size(), 1);
            expectSameSheets(stage.run.results, before);
        } else {
            EXPECT_EQ(lines.first(), "Sheet elimination: drained a sheet completely -> 2 sheets");
            ASSERT_EQ(stage.run.results.size(), 2);
            EXPECT_EQ(stage.run.results[0].name, "R1");
            EXPECT_EQ(stage.run.results[1].name, "R2");
            expectSoundLayout(stage.run.results, 2 + c.boxes, kSpacing);
        }
        if (c.slowEngine) {
            EXPECT_LE(engine.calls.size(), 1);
        }
    }
    qunsetenv("QUILLON_ELIMINATE");
    qunsetenv("QUILLON_ELIMINATE_MS");
}

TEST(Resettle, fringeGroupMovesOnlyForMoreThanOneMillimetreAndOnlyToAFreePlace)
{
    struct Case {
        const char *what;
        QPointF answerAt; // where the engine lays the fringe plate (top-left)
        bool moves;
    };
    // Sheet S: a plate at the left and the fringe plate with its right edge at 600.
    const Case cases[] = {
        {"0.8 mm gain", {499.2, 0}, false},
        {"1.2 mm gain", {498.8, 0}, true},
        {"over the left plate", {50, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FreeBandEngine engine(kSpacing);
        engine.edit = [&](int call, QList<PolygonNesting::PolygonGroup> &groups) {
            groups.clear();
            if (call == 0)
                groups.append({rectRing(c.answerAt.x(), c.answerAt.y(), 100, 100), {}, "Box", {}, 0});
        };
        const QList<SheetNestResult> before{
            workerSheet("S", 1000, 1000, {boxGroup(0, 0, 0, 100, 100), boxGroup(1, 500, 0, 100, 100)})};
        Stage stage(engine, before);
        MessageCapture capture;
        resettleFringe(stage.worker, stage.run);

        // Only the fringe plate was offered, as one part of id 0, with the other plate fixed.
        ASSERT_GE(engine.calls.size(), 1);
        EXPECT_EQ(engine.calls[0].offered, QList<int>{0});
        const QStringList lines = capture.linesStartingWith(QStringLiteral("Resettle:"));
        if (!c.moves) {
            EXPECT_TRUE(lines.isEmpty());
            expectSameSheets(stage.run.results, before);
            continue;
        }
        EXPECT_EQ(lines, QStringList{"Resettle: \"S\" sweep 1 pulled right fringe inward"});
        const PlacedGroup &moved = stage.run.results[0].groups[1];
        EXPECT_EQ(moved.sourceItemId, 1);
        EXPECT_EQ(moved.name, "Box");
        EXPECT_EQ(moved.contour.boundingRect(), QRectF(498.8, 0, 100, 100));
        expectSoundLayout(stage.run.results, 2, kSpacing);
    }
}

TEST(Resettle, leastFilledSheetWithOneGroupIsLeftAlone)
{
    FreeBandEngine engine(kSpacing);
    const QList<SheetNestResult> before{
        workerSheet("Full", 1000, 1000, {boxGroup(0, 0, 0, 600, 600), boxGroup(1, 700, 0, 200, 200)}),
        workerSheet("Light", 1000, 1000, {boxGroup(2, 500, 0, 100, 100)})};
    Stage stage(engine, before);
    resettleFringe(stage.worker, stage.run);
    EXPECT_TRUE(engine.calls.isEmpty());
    expectSameSheets(stage.run.results, before);
}

namespace {

// A stand-in for the resettle's free-space fill: the offered part slides left along its row
// until its box is 5.01 mm from the nearest obstacle box on its left in that row (or at the
// sheet's edge), and stays where it is when that is not further left. Records the box of every
// part it was offered.
class SlideLeftEngine : public SheetEngine
{
public:
    QList<QRectF> offered;

    EngineCall place(const QPolygonF &, const UnitLists &, const AttemptSettings &,
                     const std::function<void(int, int, int)> &) override
    {
        return {};
    }

    EngineCall fillAround(const QPolygonF &, const UnitLists &pool,
                          const QList<PolygonNesting::PolygonGroup> &obstacles) override
    {
        const QRectF part = pool.polygons.first().boundingRect();
        offered.append(part);
        double x = 0.0;
        for (const auto &o : obstacles) {
            const QRectF box = o.contour.boundingRect();
            const bool sameRow = box.bottom() + kSpacing > part.top() && box.top() - kSpacing < part.bottom();
            if (sameRow && box.right() <= part.left())
                x = std::max(x, box.right() + kSpacing + 0.01);
        }
        x = std::min(x, part.left());
        EngineCall call;
        call.groups.append({pool.polygons.first().translated(x - part.left(), 0), {}, "Box", {},
                            pool.ids.first()});
        return call;
    }

    int callsFor(const QRectF &box) const { return int(offered.count(box)); }
};

// Plates of 100 x 100 (one 85 wide); gaps of 5 mm, exactly the spacing, leave no room to slide.
PlacedGroup plateAt(int id, double x, double y, double w = 100)
{
    return boxGroup(id, x, y, w, 100);
}

} // namespace

// A sweep that moved groups inside the nest but left the sheet as long as it was used to be
// followed by more sweeps of every fringe group. Now the next sweep's first trial, that of the
// rightmost group, is made alone: when it does not move that group the stage ends; when it
// does, the sweep runs and takes that answer without asking the engine again.
TEST(Resettle, sweepsAgainOnlyWhenTheNextSweepCanShortenTheSheet)
{
    struct Case {
        const char *what;
        QList<PlacedGroup> groups;
        QStringList lines;
        int calls;
        QList<std::pair<int, double>> leftEdges; // group index, its left edge afterwards
        int rightmostCalls;                       // engine calls for the rightmost plate
    };
    const Case cases[] = {
        // Row 0: a wide plate, a blocker and the rightmost plate, none with room. Row 1: two
        // plates, the right one held by the left one until that slides away.
        {"no sweep can shorten the sheet",
         {plateAt(0, 0, 0, 590), plateAt(1, 595, 0), plateAt(2, 700, 0), plateAt(3, 600, 200),
          plateAt(4, 705, 200, 85)},
         {"Resettle: \"S\" sweep 1 pulled right fringe inward"},
         5,
         {{2, 700}, {3, 0}, {4, 705}},
         2},
        // Row 0: the blocker slides away after the rightmost plate was tried, which then can
        // follow: the second sweep shortens the sheet.
        {"the rightmost plate can follow",
         {plateAt(0, 0, 0, 300), plateAt(1, 600, 0, 95), plateAt(2, 700, 0)},
         {"Resettle: \"S\" sweep 1 pulled right fringe inward",
          "Resettle: \"S\" sweep 2 pulled right fringe inward"},
         5,
         {{1, 305.01}, {2, 405.02}},
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SlideLeftEngine engine;
        Stage stage(engine, {workerSheet("S", 1000, 1000, c.groups)});
        MessageCapture capture;
        resettleFringe(stage.worker, stage.run);

        EXPECT_EQ(capture.linesStartingWith(QStringLiteral("Resettle:")), c.lines);
        EXPECT_EQ(engine.offered.size(), c.calls);
        EXPECT_EQ(engine.callsFor(c.groups[2].contour.boundingRect()), c.rightmostCalls);
        const SheetNestResult &sheet = stage.run.results[0];
        for (const auto &[index, left] : c.leftEdges)
            EXPECT_NEAR(sheet.groups[index].contour.boundingRect().left(), left, 1e-9) << index;
        expectSoundLayout(stage.run.results, int(c.groups.size()), kSpacing);
    }
}
