// The engine hand-over between the worker thread and a thread that stops it.
#include "nestingWorker.h"

#include "polygonNesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

} // namespace

// Engines are published, run and destroyed one after another on a worker thread while another
// thread keeps cancelling; a cancel must only ever reach a live engine.
TEST(NestingWorkerThreads, stopsReachOnlyLiveEngines)
{
    NestingWorker worker({}, {}, {}, {}, 5.0);
    EngineSlot slot;
    worker.engineSlot = &slot;

    std::atomic<bool> done{false};
    std::atomic<int> cancelledRuns{0};
    std::thread runner([&] {
        for (int i = 0; i < 300; ++i) {
            auto engine = std::make_unique<PolygonNesting>(rect(0, 0, 100, 100), QList<QPolygonF>{},
                                                           QList<QString>{}, QList<int>{}, 30, 60,
                                                           0.15, 5.0);
            worker.runPublished(*engine, [&, i](PolygonNesting &e) {
                // The first engine waits for a cancel, so that at least one reaches a live
                // engine whatever the scheduling; the others give it a moment only.
                for (int spin = 0; (i == 0 || spin < 50) && !e.isCancelled(); ++spin)
                    std::this_thread::yield();
                if (e.isCancelled())
                    cancelledRuns.fetch_add(1);
            });
        }
        done.store(true);
    });
    while (!done.load()) {
        slot.cancelEngine();
        std::this_thread::yield();
    }
    runner.join();
    EXPECT_GE(cancelledRuns.load(), 1);
    EXPECT_TRUE(slot.isEmpty());
    EXPECT_FALSE(slot.cancelEngine());

    // Once the stop flag is up, every later engine starts cancelled.
    worker.requestStop();
    PolygonNesting engine(rect(0, 0, 100, 100), {}, {}, {}, 30, 60, 0.15, 5.0);
    bool startedCancelled = false;
    std::thread late([&] {
        worker.runPublished(engine, [&](PolygonNesting &e) { startedCancelled = e.isCancelled(); });
    });
    late.join();
    EXPECT_TRUE(startedCancelled);
}

