// The post-optimisation stages whose engine calls run side by side: with several threads they
// take the decisions they take with one, for an engine that answers a request the same way
// every time, also where one move changes what the next call sees.
#include "nestingHoleAffinity.h"
#include "nestingRun.h"
#include "nestingStages.h"
#include "nestingWorker.h"

#include "holeAffinityFixtures.h"
#include "messageCapture.h"
#include "sheetReductionFixtures.h"
#include "shelfStandIn.h"

#include <gtest/gtest.h>

using SheetFixtures::Copy;
using SheetFixtures::sheetOf;

namespace {

constexpr double kSpacing = 5.0;

struct StageRun {
    QList<SheetNestResult> sheets;
    QStringList lines;
    int calls = 0;
    bool allPooled = true; // every engine call polled the stop flag (none was published)
};

// Runs `body` on `layout` with the shelf stand-in and `threads` engine threads; keeps the
// debug lines that start with `prefix`.
template <typename Body>
StageRun runStage(const QList<SheetNestResult> &layout, int threads, const QString &prefix,
                  Body body, int stopOnCall = -1)
{
    NestingWorker worker({}, {}, {}, {{"Sheet", 1000, 1000, 1, true}}, kSpacing);
    ShelfStandIn engine(kSpacing, &worker.stopRequested);
    if (stopOnCall >= 0)
        engine.script(stopOnCall, ShelfStandIn::Fault::RaiseStop, 0);
    NestRun run;
    run.engine = &engine;
    run.engineThreads = threads;
    run.results = layout;
    MessageCapture capture;
    body(worker, run);
    StageRun out;
    out.sheets = run.results;
    out.lines = capture.linesStartingWith(prefix);
    const QList<ShelfStandIn::Call> calls = engine.calls();
    out.calls = int(calls.size());
    for (const ShelfStandIn::Call &call : calls)
        out.allPooled = out.allPooled && call.external;
    return out;
}

void expectSameLayouts(const QList<SheetNestResult> &actual, const QList<SheetNestResult> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype s = 0; s < expected.size(); ++s) {
        EXPECT_EQ(actual[s].name, expected[s].name);
        EXPECT_EQ(actual[s].sourceIds, expected[s].sourceIds);
        ASSERT_EQ(actual[s].groups.size(), expected[s].groups.size()) << s;
        for (qsizetype g = 0; g < expected[s].groups.size(); ++g) {
            EXPECT_EQ(actual[s].groups[g].sourceItemId, expected[s].groups[g].sourceItemId);
            EXPECT_EQ(actual[s].groups[g].contour, expected[s].groups[g].contour) << s << "/" << g;
        }
        EXPECT_EQ(actual[s].flatPolygons, expected[s].flatPolygons);
    }
}

Copy square(int id, double x, double y, double side = 100)
{
    return {id, QPointF(x, y), side, side, {}, QStringLiteral("Box")};
}

} // namespace

// The stand-in lays a fringe plate at the lowest, then leftmost free place. On the light sheet
// the plate ending at 1000 moves to x = 107.5 first; the next one must then go beside it, not to
// the place it would have taken with the first one still at the right.
TEST(PostStagesThreads, resettleTakesTheMovesOfOneThread)
{
    const QList<SheetNestResult> layouts[] = {
        {sheetOf("Full", 1000, 1000, {square(9, 2.5, 2.5, 900)}),
         sheetOf("Light", 1000, 1000,
                 {square(0, 2.5, 2.5), square(1, 600, 2.5), square(2, 750, 2.5),
                  square(3, 895, 2.5), square(4, 895, 200), square(5, 800, 400)})},
        // Nothing moves: the plates already sit as far left as the stand-in would lay them.
        {sheetOf("Row", 1000, 1000, {square(0, 2.5, 2.5), square(1, 107.5, 2.5),
                                     square(2, 212.5, 2.5)})},
    };
    for (const QList<SheetNestResult> &layout : layouts) {
        SCOPED_TRACE(qPrintable(layout.last().name));
        const auto resettle = [](NestingWorker &w, NestRun &r) { resettleFringe(w, r); };
        const StageRun one = runStage(layout, 1, "Resettle:", resettle);
        const StageRun many = runStage(layout, 4, "Resettle:", resettle);
        EXPECT_EQ(many.lines, one.lines);
        expectSameLayouts(many.sheets, one.sheets);
        EXPECT_TRUE(many.allPooled);
        EXPECT_GE(many.calls, one.calls);
    }
    // The first layout does move plates, in more than one sweep.
    const StageRun one = runStage(layouts[0], 1, "Resettle:",
                                  [](NestingWorker &w, NestRun &r) { resettleFringe(w, r); });
    EXPECT_GE(one.lines.size(), 1);
    EXPECT_NE(one.sheets[1].groups[3].contour, layouts[0][1].groups[3].contour);
}

// The light sheet's six squares go four to the fullest sheet and the other two to the next one;
// the second offer must be of what is left after the first, and the emptied sheet goes.
TEST(PostStagesThreads, drainOffersEachReceiverWhatTheDonorStillHolds)
{
    QList<Copy> squares;
    for (int i = 0; i < 6; ++i)
        squares.append(square(10 + i, 2.5 + (i % 3) * 205, 2.5 + (i / 3) * 205, 200));
    const QList<SheetNestResult> layouts[] = {
        {sheetOf("D", 1000, 1000, squares),
         sheetOf("R2", 1000, 1000, {{1, QPointF(2.5, 2.5), 990, 600, {}, QStringLiteral("Plate")}}),
         sheetOf("R1", 1000, 1000, {{2, QPointF(2.5, 2.5), 990, 700, {}, QStringLiteral("Plate")}})},
        // No receiver has room: nothing moves, no line.
        {sheetOf("D", 1000, 1000, squares),
         sheetOf("R", 1000, 1000, {{1, QPointF(2.5, 2.5), 990, 990, {}, QStringLiteral("Plate")}})},
    };
    const auto drain = [](NestingWorker &w, NestRun &r) { drainSheets(w, r); };
    for (const QList<SheetNestResult> &layout : layouts) {
        SCOPED_TRACE(layout.size());
        const StageRun one = runStage(layout, 1, "Cross-sheet drain:", drain);
        const StageRun many = runStage(layout, 4, "Cross-sheet drain:", drain);
        EXPECT_EQ(many.lines, one.lines);
        expectSameLayouts(many.sheets, one.sheets);
        EXPECT_TRUE(many.allPooled);
    }
    const StageRun one = runStage(layouts[0], 1, "Cross-sheet drain:", drain);
    EXPECT_EQ(one.lines, (QStringList{"Cross-sheet drain: moved 4 parts from \"D\" to \"R1\"",
                                      "Cross-sheet drain: moved 2 parts from \"D\" to \"R2\"",
                                      "Cross-sheet drain: sheet \"D\" emptied — removed"}));
}

// Frames with round holes (a 128-gon of radius 68.636 mm) on the first sheet; on the second,
// tabs that fit by their box, the 96 and 95 mm ones not by their corners, the 86 and 85 mm
// ones with room to spare. Per hole the tightest fits come first: the two large tabs fail, and
// an 86 mm tab moves while there is one, then an 85 mm one; eight tabs move in all.
TEST(PostStagesThreads, holeAffinityMovesWhatOneThreadMoves)
{
    QList<SheetNestResult> layout = framesAndTabs();
    for (PlacedGroup &frame : layout[0].groups) {
        const QPointF centre = frame.contour.boundingRect().center();
        QPolygonF round;
        for (int k = 0; k < 128; ++k) {
            const double a = 2.0 * M_PI * k / 128.0;
            round << centre + QPointF(68.636 * std::cos(a), 68.636 * std::sin(a));
        }
        frame.holes = {round};
    }
    layout[0] = workerSheet(layout[0].name, 1600, 700, layout[0].groups);
    const double sides[] = {96, 95, 86, 86, 86, 86, 85, 85, 85, 85};
    QList<PlacedGroup> tabs;
    for (int i = 0; i < 10; ++i)
        tabs.append(tabAt(100.0 * i, 0, 10 + i, sides[i]));
    layout[1] = workerSheet(layout[1].name, 1600, 700, tabs);

    const auto seatWith = [&](int threads, int &moved) {
        QList<SheetNestResult> sheets = layout;
        moved = seatPartsInHoles(sheets, kSpacing, 60000, {}, threads);
        return sheets;
    };
    int movedOne = 0;
    int movedMany = 0;
    const QList<SheetNestResult> one = seatWith(1, movedOne);
    const QList<SheetNestResult> many = seatWith(4, movedMany);
    EXPECT_EQ(movedOne, 8);
    EXPECT_EQ(movedMany, movedOne);
    expectSameLayouts(many, one);
    EXPECT_TRUE(sameSheets(many, one));
}
