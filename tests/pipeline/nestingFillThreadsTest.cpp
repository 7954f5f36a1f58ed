// A fill with the real engine on a thread of its own, stopped from another thread while the
// engine places.
#include "nestingWorker.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

} // namespace

// The worker runs on its own thread while the test thread polls the slot until an engine can be
// cancelled, then asks the worker to stop and joins it before checking what came out.
TEST(FillJobThreads, aStopCancelsThePublishedEngineAndDropsTheSheet)
{
    // Enough small L-shapes that the engine is still placing when the stop comes.
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    for (int i = 0; i < 400; ++i) {
        polygons.append(QPolygonF({QPointF(0, 0), QPointF(40, 0), QPointF(40, 12), QPointF(12, 12),
                                   QPointF(12, 30), QPointF(0, 30)}));
        names.append(QStringLiteral("Angle"));
        ids.append(i);
    }
    NestingWorker worker(polygons, names, ids, {}, 2.0);
    SheetNestResult sheet;
    sheet.name = QStringLiteral("S");
    sheet.width = 1500;
    sheet.height = 1000;
    // The Block group is the sheet's content before the fill, so it is the one group that must
    // survive the stop.
    sheet.groups = {{rect(0, 0, 200, 200), {}, QStringLiteral("Block"), 0}};
    rebuildFlatLists(sheet);
    worker.fillMode = true;
    worker.inputLayout = {sheet};
    EngineSlot slot;
    worker.engineSlot = &slot;
    QSignalSpy finished(&worker, &NestingWorker::finished);

    std::atomic<bool> done{false};
    std::thread runner([&] {
        worker.run();
        done.store(true);
    });
    bool reachedLiveEngine = false;
    // cancelEngine() gives true once it has reached an engine in the slot. Testing done as well
    // ends the loop if the run finishes first, which then shows as a failed expectation and not as
    // a hang.
    while (!done.load() && !reachedLiveEngine) {
        reachedLiveEngine = slot.cancelEngine();
        std::this_thread::yield();
    }
    worker.requestStop();
    // The spy and the slot are read only after the join, because until then the runner may still
    // be changing them.
    runner.join();

    EXPECT_TRUE(reachedLiveEngine);
    EXPECT_TRUE(slot.isEmpty());
    ASSERT_EQ(finished.count(), 1);
    const auto sheets = finished.first()[0].value<QList<SheetNestResult>>();
    ASSERT_EQ(sheets.size(), 1);
    // One group means that just the Block is left: Angles placed before the stop are not
    // delivered.
    EXPECT_EQ(sheets.first().groups.size(), 1);
    EXPECT_EQ(finished.first()[1].toInt(), 400);
    EXPECT_EQ(finished.first()[2].toInt(), 0);
}
