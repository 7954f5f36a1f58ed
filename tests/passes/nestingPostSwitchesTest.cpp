// The gates of the pair rebalance and the late-sheet search. Their switches are read once per
// process, so each setting is its own test program (see nestPostStages.cmake); the program tells
// through SWITCHES_ALLOW whether its environment lets both stages run, and names its own test
// suite (SWITCH_SUITE).
#include "nestingRun.h"
#include "nestingStages.h"
#include "nestingTidyUp.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "postStageFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// `count` sheets of 1000 x 1000 named S0, S1, ..., sheet i holding one 100 x 100 box, copy i.
QList<SheetNestResult> boxSheets(int count)
{
    QList<SheetNestResult> sheets;
    for (int i = 0; i < count; ++i)
        sheets.append(workerSheet(QStringLiteral("S%1").arg(i), 1000, 1000,
                                  {boxGroup(i, 10, 10, 100, 100)}));
    return sheets;
}

} // namespace

TEST(SWITCH_SUITE, rebalanceAndLateSheetRunOnlyWhenAllowedWithSeveralSheetsAndNoStop)
{
    struct Case {
        int sheets;
        bool stop;
    };
    const Case cases[] = {{1, false}, {2, false}, {3, false}, {1, true}, {2, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sheets << " sheet(s), stop " << c.stop);
        NestingWorker worker({}, {}, {}, {{"Sheet", 1000, 1000, 1, true}}, 5.0);
        NestRun run;
        run.results = boxSheets(c.sheets);
        if (c.stop)
            worker.requestStop();
        const bool expected = SWITCHES_ALLOW && c.sheets > 1 && !c.stop;
        EXPECT_EQ(pairRebalanceAllowed(worker, run), expected);
        EXPECT_EQ(lateSheetSearchAllowed(worker, run), expected);
    }
}

TEST(SWITCH_SUITE, switchesAreReadOncePerProcess)
{
    NestingWorker worker({}, {}, {}, {{"Sheet", 1000, 1000, 1, true}}, 5.0);
    NestRun run;
    run.results = {workerSheet("A", 1000, 1000, {boxGroup(0, 10, 10, 100, 100)}),
                   workerSheet("B", 1000, 1000, {boxGroup(1, 10, 10, 100, 100)})};
    const bool optimisation = sheetOptimisationEnabled();
    const bool rebalance = pairRebalanceAllowed(worker, run);
    const bool late = lateSheetSearchAllowed(worker, run);
    EXPECT_EQ(rebalance, bool(SWITCHES_ALLOW));
    EXPECT_EQ(optimisation, bool(SE_OPT_ON));

    // Turned the other way round, the switches are not read again.
    qputenv("QUILLON_SE_OPT", optimisation ? "0" : "1");
    qputenv("QUILLON_LEGACY_PAIR_REBALANCE", rebalance ? "0" : "1");
    qputenv("QUILLON_LATE_SHEET", late ? "0" : "1");
    EXPECT_EQ(sheetOptimisationEnabled(), optimisation);
    EXPECT_EQ(pairRebalanceAllowed(worker, run), rebalance);
    EXPECT_EQ(lateSheetSearchAllowed(worker, run), late);
}

TEST(SWITCH_SUITE, tidyUpRunsOnlyWithTheOptimisationSwitchSheetsAndNoStop)
{
    struct Case {
        int sheets;
        bool stop;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, false}, {1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sheets << " sheet(s), stop " << c.stop);
        NestingWorker worker({}, {}, {}, {{"Sheet", 1000, 1000, 1, true}}, 5.0);
        NestRun run;
        run.results = boxSheets(c.sheets);
        if (c.stop)
            worker.requestStop();
        EXPECT_EQ(tidyUpAllowed(worker, run), SE_OPT_ON && c.sheets > 0 && !c.stop);
    }
}

namespace {

// What the marks around the late-sheet row saw (stage bodies are plain functions).
MessageCapture *g_capture = nullptr;
qsizetype g_linesBefore = -1;
qsizetype g_linesAfter = -1;
qsizetype g_sheetsBefore = -1;

qsizetype lateSheetLines()
{
    return g_capture->linesStartingWith(QStringLiteral("Late-sheet LNS")).size();
}

} // namespace

TEST(SWITCH_SUITE, lateSheetSearchRunsInItsPlaceBeforeTheFinalCompaction)
{
    // Thirty 400 x 300 plates nest on several 1000 x 1000 sheets. Marks on both sides of the
    // search's row count its lines; the run still ends with its final identity line.
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    for (int id = 0; id < 30; ++id) {
        polygons << rectRing(0, 0, 400, 300);
        names << "Plate";
        ids << id;
    }
    NestingWorker worker(polygons, names, ids, {{"Sheet", 1000, 1000, 1, true}}, 5.0);
    FreeBandEngine engine(5.0);

    std::vector<NestStage> stages(nestRunStages().begin(), nestRunStages().end());
    const auto at = std::find_if(stages.begin(), stages.end(), [](const NestStage &s) {
        return std::string_view(s.name) == "late-sheet search";
    });
    ASSERT_NE(at, stages.end());
    ASSERT_NE(at, stages.begin());
    EXPECT_EQ(std::string_view((at - 1)->name), "pair rebalance");
    EXPECT_EQ(std::string_view((at + 1)->name), "final compaction");

    MessageCapture capture;
    g_capture = &capture;
    const qsizetype index = at - stages.begin();
    stages.insert(stages.begin() + index + 1,
                  NestStage{"mark after", nullptr,
                            [](NestingWorker &, NestRun &) { g_linesAfter = lateSheetLines(); },
                            NestStage::OnStop::Continue, false});
    stages.insert(stages.begin() + index,
                  NestStage{"mark before", nullptr,
                            [](NestingWorker &, NestRun &run) {
                                g_linesBefore = lateSheetLines();
                                g_sheetsBefore = run.results.size();
                            },
                            NestStage::OnStop::Continue, false});
    NestRun run;
    run.engine = &engine;
    runNestStages(worker, run, stages);
    g_capture = nullptr;

    EXPECT_GT(g_sheetsBefore, 1);
    EXPECT_EQ(g_linesBefore, 0);
    EXPECT_EQ(g_linesAfter, capture.linesStartingWith(QStringLiteral("Late-sheet LNS")).size());
    EXPECT_EQ(capture.linesStartingWith(QStringLiteral("Late-sheet LNS finished:")).size(),
              SWITCHES_ALLOW ? 1 : 0);
    EXPECT_EQ(capture.linesStartingWith(QStringLiteral("FINAL_IDENTITY")).size(), 1);
}
