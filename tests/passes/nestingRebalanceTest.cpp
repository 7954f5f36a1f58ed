// The pair rebalance and the end of the post-optimisation stages: which pair is re-nested and
// when it is taken, and what a stop does around the final compaction of a whole run.
#include "nestingRun.h"
#include "nestingStages.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "postStageFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Sheet A holds one small plate of `w` x `h`, sheet B a 100 x 100 plate, sheet C a 990 x 990
// plate that leaves room for nothing else. On 1000 x 1000 sheets the pair (A, B) scores
// 2 * (w * h / 1e6) * 0.01 more when B takes A's plate.
QList<SheetNestResult> pairSheets(double w, double h)
{
    return {workerSheet("C", 1000, 1000, {boxGroup(0, 5, 5, 990, 990)}),
            workerSheet("B", 1000, 1000, {boxGroup(1, 300, 300, 100, 100)}),
            workerSheet("A", 1000, 1000, {boxGroup(2, 600, 600, w, h)})};
}

} // namespace

TEST(PairRebalance, pairIsReNestedOnlyForAScoreGainAboveTheDeadBandAndAValidLayout)
{
    struct Case {
        const char *what;
        QSizeF plate;
        bool overlapAnswer; // every re-nest lays A's plate over B's
        bool emptied;
    };
    const Case cases[] = {
        {"gain 1e-7", {1, 5}, false, false},
        {"gain 2e-6", {10, 10}, false, true},
        {"gain 2e-6, overlapping answer", {10, 10}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FreeBandEngine engine(kSpacing);
        if (c.overlapAnswer) {
            engine.edit = [](int, QList<PolygonNesting::PolygonGroup> &groups) {
                if (groups.size() == 2)
                    groups[1].contour.translate(groups[0].contour.boundingRect().topLeft()
                                                - groups[1].contour.boundingRect().topLeft());
            };
        }
        const QList<SheetNestResult> before = pairSheets(c.plate.width(), c.plate.height());
        Stage stage(engine, before);
        MessageCapture capture;
        rebalancePairs(stage.worker, stage.run);

        const QStringList lines = capture.linesStartingWith(QStringLiteral("Rebalance:"));
        if (!c.emptied) {
            EXPECT_TRUE(lines.isEmpty());
            expectSameSheets(stage.run.results, before);
            // Four re-nests of the pool (B's parts, then A's) in B's inset: placement bias 0, 1
            // and 2 without interlock, then the default bias with it.
            ASSERT_EQ(engine.calls.size(), 4);
            for (int k = 0; k < 4; ++k) {
                EXPECT_FALSE(engine.calls[k].fill);
                EXPECT_EQ(engine.calls[k].container, QRectF(5, 5, 990, 990));
                EXPECT_EQ(engine.calls[k].offered, (QList<int>{1, 2}));
                EXPECT_EQ(engine.calls[k].settings.placementBias, k < 3 ? k : 0);
                EXPECT_EQ(engine.calls[k].settings.interlock, k == 3);
            }
            continue;
        }
        EXPECT_EQ(lines, QStringList{"Rebalance: pair re-nest EMPTIED a sheet -> 2 sheets"});
        ASSERT_EQ(stage.run.results.size(), 2);
        EXPECT_EQ(stage.run.results[0].name, "C");
        EXPECT_EQ(stage.run.results[1].name, "B");
        EXPECT_EQ(sortedGroupIds(stage.run.results[1]), (QList<int>{1, 2}));
        expectSoundLayout(stage.run.results, 3, kSpacing);
    }
}

TEST(NestRunPostStages, stopDuringTheDrainEndsTheRunWithOneEmptyResult)
{
    auto worker = framesAndPlatesWorker(kSpacing);
    FreeBandEngine engine(kSpacing);
    int preliminaries = 0;
    QObject::connect(worker.get(), &NestingWorker::preliminaryResult, worker.get(),
                     [&] { ++preliminaries; }, Qt::DirectConnection);
    int callsAtStop = -1;
    MessageCapture capture;
    // The first free-space fill after the consolidation's verdict is the drain's.
    engine.edit = [&](int call, QList<PolygonNesting::PolygonGroup> &) {
        const bool consolidated = !capture.linesStartingWith(QStringLiteral("Consolidation")).isEmpty();
        if (preliminaries == 2 && consolidated && callsAtStop < 0 && engine.calls[call].fill) {
            worker->requestStop();
            callsAtStop = int(engine.calls.size());
        }
    };
    QSignalSpy finished(worker.get(), &NestingWorker::finished);
    NestRun run;
    run.engine = &engine;
    runNestStages(*worker, run, nestRunStages());

    ASSERT_GT(callsAtStop, 0) << "the drain ran";
    EXPECT_EQ(engine.calls.size(), callsAtStop) << "no engine call after the stop";
    EXPECT_TRUE(capture.linesStartingWith(QStringLiteral("Cross-sheet drain:")).isEmpty());
    EXPECT_TRUE(capture.linesStartingWith(QStringLiteral("FINAL_IDENTITY")).isEmpty());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).value<QList<SheetNestResult>>().isEmpty());
    EXPECT_EQ(finished.at(0).at(1).toInt(), 40);
    EXPECT_EQ(finished.at(0).at(2).toInt(), 0);
}

// Around the final compaction a stop decides between the empty result and the layout.
TEST(NestRunPostStages, stopJustBeforeTheFinalCompactionEndsTheRunEmpty)
{
    auto worker = framesAndPlatesWorker(kSpacing);
    FreeBandEngine engine(kSpacing);
    std::vector<NestStage> stages(nestRunStages().begin(), nestRunStages().end());
    const auto at = std::find_if(stages.begin(), stages.end(), [](const NestStage &s) {
        return std::string_view(s.name) == "final compaction";
    });
    ASSERT_NE(at, stages.end());
    stages.insert(at, NestStage{"raise stop", nullptr,
                                [](NestingWorker &w, NestRun &) { w.requestStop(); },
                                NestStage::OnStop::Continue, false});
    QSignalSpy finished(worker.get(), &NestingWorker::finished);
    NestRun run;
    run.engine = &engine;
    runNestStages(*worker, run, stages);

    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).value<QList<SheetNestResult>>().isEmpty());
    EXPECT_EQ(finished.at(0).at(2).toInt(), 0);
}
