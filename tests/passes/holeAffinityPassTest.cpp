// The final hole-affinity pass on hand-built layouts: its switches, the donor and never-move
// rules, moves within and across sheets with their source entries, the overlap restore, and the
// stage in the run's table up to the final layout check.
#include "nestingHoleAffinity.h"
#include "nestingIdentity.h"
#include "nestingRun.h"
#include "nestingWorker.h"

#include "exactGeometry.h"
#include "holeAffinityFixtures.h"
#include "messageCapture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr double kSpacing = 5.0;

const NestStage &stageNamed(const char *name)
{
    for (const NestStage &stage : nestRunStages()) {
        if (std::strcmp(stage.name, name) == 0)
            return stage;
    }
    throw std::runtime_error(name);
}

// Runs one stage of the table the way the run does: its gate, then its body.
void runStageOf(const char *name, NestingWorker &worker, NestRun &run)
{
    const NestStage &stage = stageNamed(name);
    if (!stage.gate || stage.gate(worker, run))
        stage.body(worker, run);
}

NestRun runOver(const QList<SheetNestResult> &sheets)
{
    NestRun run;
    run.results = sheets;
    run.knownGood = sheets;
    run.haveKnownGood = true;
    run.knownGoodValid = true;
    run.baselineIds = checkResultIdentity(sheets);
    return run;
}

int seat(QList<SheetNestResult> &sheets, const std::function<bool()> &stop = {})
{
    return seatPartsInHoles(sheets, kSpacing, 3000, stop);
}

void setOrUnset(const char *name, const char *value)
{
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
}

const QRegularExpression kMovedLine(QStringLiteral("^Final hole-affinity pass moved (\\d+) "
                                                   "part\\(s\\) in \\d+ ms$"));

int movedInLine(const MessageCapture &capture)
{
    const QStringList lines = capture.linesStartingWith("Final hole-affinity pass moved");
    if (lines.size() != 1)
        return -1;
    const QRegularExpressionMatch match = kMovedLine.match(lines.first());
    return match.hasMatch() ? match.captured(1).toInt() : -2;
}

bool seatedInSomeHole(const SheetNestResult &sheet, int groupIndex)
{
    SeatedCache cache;
    return isSeatedInHole({sheet}, 0, groupIndex, cache);
}

} // namespace

TEST(HoleAffinitySwitches, theGateAndTheBudgetFollowTheEnvironment)
{
    const struct {
        const char *value;
        bool runs;
    } gates[] = {{nullptr, true}, {"1", true}, {"7", true}, {"0", false}, {"abc", false}};
    NestingWorker worker({}, {}, {}, {}, kSpacing);
    for (const auto &c : gates) {
        setOrUnset("QUILLON_HOLE_AFFINITY", c.value);
        NestRun run = runOver(framesAndTabs());
        MessageCapture capture;
        runStageOf("final hole-affinity pass", worker, run);
        const std::string label = c.value ? c.value : "unset";
        EXPECT_EQ(capture.linesStartingWith("Hole affinity: mean fill").size(), c.runs ? 1 : 0)
            << label;
        EXPECT_EQ(movedInLine(capture), c.runs ? 10 : -1) << label;
        EXPECT_EQ(run.results.size(), c.runs ? 1 : 2) << label;
    }
    qunsetenv("QUILLON_HOLE_AFFINITY");

    const struct {
        const char *value;
        qint64 budget;
    } budgets[] = {{nullptr, 3000}, {"250", 250}, {"0", 1}, {"-5", 1}, {"abc", 1}};
    for (const auto &c : budgets) {
        setOrUnset("QUILLON_HOLE_AFFINITY_MS", c.value);
        EXPECT_EQ(holeAffinityBudgetMs(), c.budget) << (c.value ? c.value : "unset");
    }
    qunsetenv("QUILLON_HOLE_AFFINITY_MS");
}

TEST(HoleAffinitySwitches, noPassOnAStoppedRunOrWithoutSheets)
{
    NestingWorker worker({}, {}, {}, {}, kSpacing);
    NestRun empty = runOver({});
    MessageCapture capture;
    runStageOf("final hole-affinity pass", worker, empty);
    worker.requestStop();
    NestRun stopped = runOver(framesAndTabs());
    runStageOf("final hole-affinity pass", worker, stopped);
    EXPECT_EQ(capture.lines(), QStringList());
    EXPECT_TRUE(sameSheets(stopped.results, framesAndTabs()));
}

// The tabs of the emptier second sheet go into the frames of the first, one per hole and sweep;
// the second sheet goes, and the tabs' ids and source entries are on the first, after its own.
TEST(HoleAffinityPass, tabsFromALaterSheetFillTheFramesAndTheirSheetGoes)
{
    const QList<SheetNestResult> before = framesAndTabs();
    QList<SheetNestResult> sheets = before;
    MessageCapture capture;
    EXPECT_EQ(seat(sheets), 10);

    EXPECT_EQ(capture.linesStartingWith("Hole affinity: mean fill"),
              QStringList{"Hole affinity: mean fill 0.259375 - donor sheets allowed: 1 of 2"});
    EXPECT_EQ(movedInLine(capture), 10);
    ASSERT_EQ(sheets.size(), 1);
    const SheetNestResult &sheet = sheets[0];
    ASSERT_EQ(sheet.groups.size(), 20);
    for (int g = 10; g < 20; ++g) {
        EXPECT_EQ(sheet.groups[g].name, "Tab");
        EXPECT_TRUE(seatedInSomeHole(sheet, g)) << g;
    }
    EXPECT_EQ(sheet.sourceIds.mid(0, 20), before[0].sourceIds);
    QList<int> tabIds = sheet.sourceIds.mid(20);
    std::sort(tabIds.begin(), tabIds.end());
    EXPECT_EQ(tabIds, before[1].sourceIds);
    for (qsizetype e = 20; e < sheet.sourceIds.size(); ++e) {
        const qsizetype was = before[1].sourceIds.indexOf(sheet.sourceIds[e]);
        EXPECT_EQ(sheet.sourcePolygons[e], before[1].sourcePolygons[was]);
        EXPECT_EQ(sheet.sourceNames[e], "Tab");
    }
    EXPECT_EQ(sheet.flatPolygons.size(), 30);
    EXPECT_EQ(sheet.placedCopies, 20);
    EXPECT_EQ(ExactCheck::layoutProblems(engineGroupsOf(sheet), sheet.width, sheet.height,
                                         kSpacing),
              QStringList());
}

// Five frames of the first sheet have a round hole (a 128-gon) that takes a 90 x 90 tab with
// 4.996 mm to spare at the corners: inside the search's own clearance of 4.99 mm, short of the
// spacing. Through the run's table, the pass and then the final layout check: the tabs that
// moved keep the full spacing, so the check keeps the moved layout instead of falling back.
TEST(HoleAffinityPass, movedLayoutPassesTheFinalLayoutCheck)
{
    QList<SheetNestResult> sheets = framesAndTabs();
    for (int i = 5; i < 10; ++i) {
        PlacedGroup &frame = sheets[0].groups[i];
        const QPointF centre = frame.contour.boundingRect().center();
        QPolygonF round;
        for (int k = 0; k < 128; ++k) {
            const double a = 2.0 * M_PI * k / 128.0;
            round << centre + QPointF(68.636 * std::cos(a), 68.636 * std::sin(a));
        }
        frame.holes = {round};
        frame.name = "Ring";
    }
    sheets[0] = workerSheet(sheets[0].name, sheets[0].width, sheets[0].height, sheets[0].groups);
    NestingWorker worker({}, {}, {}, {}, kSpacing);
    NestRun run = runOver(sheets);
    MessageCapture capture;
    runStageOf("final hole-affinity pass", worker, run);
    runStageOf("final layout invariant", worker, run);
    EXPECT_EQ(movedInLine(capture), 5);
    EXPECT_EQ(capture.linesStartingWith("FINAL_IDENTITY"),
              QStringList{"FINAL_IDENTITY total=20 unique=20 valid=1"});
    EXPECT_EQ(capture.linesStartingWith("Final layout invariant failed"), QStringList());
    ASSERT_EQ(run.results.size(), 2);
    EXPECT_EQ(run.results[0].groups.size(), 15);
    EXPECT_EQ(run.results[1].groups.size(), 5);
    EXPECT_EQ(ExactCheck::layoutProblems(engineGroupsOf(run.results[0]), 1600, 700, kSpacing,
                                         1e-6),
              QStringList());
}

TEST(HoleAffinityPass, aPartMovesIntoAHoleOfItsOwnSheetInPlace)
{
    QList<SheetNestResult> sheets{
        workerSheet("S", 1000, 1000, {frameAt(0, 0, 0), tabAt(400, 0, 1)})};
    const QList<int> ids = sheets[0].sourceIds;
    EXPECT_EQ(seat(sheets), 1);
    ASSERT_EQ(sheets[0].groups.size(), 2);
    EXPECT_EQ(sheets[0].groups[1].sourceItemId, 1);
    EXPECT_TRUE(seatedInSomeHole(sheets[0], 1));
    EXPECT_EQ(sheets[0].sourceIds, ids);
    EXPECT_EQ(sheets[0].flatPolygons[2], sheets[0].groups[1].contour);
}

// Layouts in which nothing may move; each would move a part if its rule were missing.
TEST(HoleAffinityPass, partsTheRulesKeepInPlaceNeverMove)
{
    // Three sheets for the donor rules: the frames' sheet (fill 0.2), an almost empty sheet
    // with a plate no hole takes (0.01), and the tabs' sheet, given by its size.
    const auto donorLayout = [](double tabSheetSide) {
        QList<PlacedGroup> tabs;
        for (int i = 0; i < 4; ++i)
            tabs.append(tabAt(95.0 * (i % 2), 95.0 * (i / 2), 10 + i));
        return QList<SheetNestResult>{
            workerSheet("S", 1000, 1000, {frameAt(0, 0, 0), frameAt(310, 0, 1), frameAt(620, 0, 2),
                                        frameAt(0, 310, 3)}),
            workerSheet("S (#2)", 1000, 1000, {plateAt(0, 0, 20, 250, 40)}),
            workerSheet("S (#3)", tabSheetSide, tabSheetSide, tabs)};
    };
    const struct {
        const char *name;
        QList<SheetNestResult> sheets;
        const char *donors;
    } cases[] = {
        // Fill 0.15 on the tabs' sheet: above the mean (0.12), so no donor by default.
        {"donor fuller than the mean", donorLayout(465), nullptr},
        // "all" lifts the mean rule only: at 0.81 the tabs' sheet is fuller than the host.
        {"donor fuller than the host", donorLayout(200), "all"},
        {"hole on a later sheet", {workerSheet("S", 1000, 1000, {tabAt(0, 0, 1)}),
                                   workerSheet("S (#2)", 1000, 1000, {frameAt(0, 0, 0)})}, "all"},
        {"part owning a usable hole",
         {workerSheet("S", 1500, 1000, {frameAt(0, 0, 0, 600, 400), frameAt(700, 0, 1)})}, nullptr},
        {"part seated already",
         {workerSheet("S", 1000, 1000, {frameAt(0, 0, 0), tabAt(100, 100, 1), frameAt(400, 0, 2)})},
         nullptr},
    };
    for (const auto &c : cases) {
        setOrUnset("QUILLON_HOLE_DONORS", c.donors);
        QList<SheetNestResult> sheets = c.sheets;
        MessageCapture capture;
        EXPECT_EQ(seat(sheets), 0) << c.name;
        EXPECT_EQ(movedInLine(capture), 0) << c.name;
        EXPECT_TRUE(sameSheets(sheets, c.sheets)) << c.name;
    }
    // The control: with every sheet a donor, the tabs at fill 0.15 do move.
    qputenv("QUILLON_HOLE_DONORS", "all");
    QList<SheetNestResult> sheets = donorLayout(465);
    EXPECT_EQ(seat(sheets), 4);
    EXPECT_EQ(sheets.size(), 2);
    qunsetenv("QUILLON_HOLE_DONORS");
}

// Holes no wider than twice the clearance take nothing: no sweep, no overlap check (the
// overlapping plates stay as they are and nothing is restored).
TEST(HoleAffinityPass, withoutUsableHolesNothingIsTriedOrChecked)
{
    const PlacedGroup slotted{rectRing(0, 0, 100, 100), {rectRing(10, 10, 9.98, 80)}, "F", 0};
    const QList<SheetNestResult> before{workerSheet(
        "S", 1000, 1000,
        {slotted, plateAt(200, 0, 1, 100, 100), plateAt(250, 50, 2, 100, 100),
         tabAt(500, 0, 3, 1)})};
    QList<SheetNestResult> sheets = before;
    MessageCapture capture;
    EXPECT_EQ(seat(sheets), 0);
    EXPECT_EQ(movedInLine(capture), 0);
    EXPECT_EQ(capture.linesStartingWith("Final hole-affinity pass produced"), QStringList());
    EXPECT_TRUE(sameSheets(sheets, before));
}

// Two plates overlap on the frames' sheet; the tab's move is made, its sheet removed, and then
// the whole pass is undone, the removed sheet included.
TEST(HoleAffinityPass, anOverlapAfterTheMovesRestoresTheLayout)
{
    const QList<SheetNestResult> before{
        workerSheet("S", 1000, 1000,
                  {frameAt(0, 0, 0), plateAt(400, 0, 1, 100, 100), plateAt(490, 90, 2, 100, 100)}),
        workerSheet("S (#2)", 1000, 1000, {tabAt(0, 0, 3)})};
    QList<SheetNestResult> sheets = before;
    MessageCapture capture;
    EXPECT_EQ(seat(sheets), 0);
    EXPECT_EQ(movedInLine(capture), 1);
    EXPECT_EQ(capture.linesStartingWith("Final hole-affinity pass produced"),
              QStringList{"Final hole-affinity pass produced overlapping parts — discarded, "
                          "layout restored"});
    EXPECT_TRUE(sameSheets(sheets, before));
}

// A stop after the first move ends the pass: that move stays, the rest of the tabs and their
// sheet too.
TEST(HoleAffinityPass, aStopKeepsTheMovesMadeSoFar)
{
    QList<SheetNestResult> sheets = framesAndTabs();
    MessageCapture capture;
    EXPECT_EQ(seat(sheets, [&sheets] { return sheets[0].groups.size() > 10; }), 1);
    EXPECT_EQ(movedInLine(capture), 1);
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].groups.size(), 11);
    EXPECT_EQ(sheets[1].groups.size(), 9);
    EXPECT_EQ(sheets[0].sourceIds.size(), 21);
    EXPECT_EQ(sheets[1].sourceIds.size(), 9);
    EXPECT_EQ(stageNamed("final hole-affinity pass").onStop, NestStage::OnStop::Continue);
}

// Regression: after every move the pass forgot what had failed in every hole of the sheet and
// searched each part shape in each hole again, sweep after sweep; with detailed outlines that
// took minutes. Ten frames with a cross-shaped opening: 110 mm squares fit its box and area but
// not its arms, 30 mm tabs fit an arm each. A square is searched once per hole; every later
// search seats a tab or is its shape's first in a hole.
TEST(HoleAffinity, aShapeThatFoundNoPlaceIsNotSearchedAgainUntilSomethingNearChanges)
{
    const auto crossAt = [](double cx, double cy) {
        const double a = 100, w = 20; // half the span and half the arm width
        return QPolygonF({QPointF(cx - w, cy - a), QPointF(cx + w, cy - a), QPointF(cx + w, cy - w),
                          QPointF(cx + a, cy - w), QPointF(cx + a, cy + w), QPointF(cx + w, cy + w),
                          QPointF(cx + w, cy + a), QPointF(cx - w, cy + a), QPointF(cx - w, cy + w),
                          QPointF(cx - a, cy + w), QPointF(cx - a, cy - w), QPointF(cx - w, cy - w)});
    };
    QList<PlacedGroup> groups;
    int id = 0;
    for (int i = 0; i < 10; ++i, ++id) {
        const double x = 310.0 * i;
        groups.append({rectRing(x, 0, 300, 300), {crossAt(x + 150, 150)}, "Frame", id});
    }
    for (int i = 0; i < 5; ++i, ++id)
        groups.append(plateAt(130.0 * i, 400, id, 110, 110));
    for (int i = 0; i < 15; ++i, ++id)
        groups.append(tabAt(40.0 * i, 600, id, 30));
    QList<SheetNestResult> sheets{workerSheet("Sheet", 3200, 700, groups)};

    HoleAffinityCounts counts;
    const int moved = seatPartsInHoles(sheets, kSpacing, 60000, {}, 1, &counts);

    EXPECT_GT(moved, 0);
    // Ten holes, two shapes: each shape's first try in each hole, and one try per move.
    EXPECT_LE(counts.searches, 10 * 2 + moved) << moved << " moved";
    QList<PolygonNesting::PolygonGroup> placed = engineGroupsOf(sheets[0]);
    EXPECT_EQ(ExactCheck::layoutProblems(placed, 3200, 700, kSpacing), QStringList());
}

