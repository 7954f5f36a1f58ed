// The engine hand-over between the worker thread and a thread that stops it, and the queued
// delivery of the worker's result to the thread that owns the receiver.
#include "nestingWorker.h"

#include "polygonNesting.h"

#include <QObject>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

// Receives the worker's `finished` on the thread it lives on and re-emits it for a spy there.
class FinishedRelay : public QObject
{
    Q_OBJECT
public:
    void take(const QList<SheetNestResult> &sheets, int requested, int placed)
    {
        this->sheets = sheets;
        this->requested = requested;
        this->placed = placed;
        emit received();
    }
    QList<SheetNestResult> sheets;
    int requested = -1;
    int placed = -1;
signals:
    void received();
};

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
            worker.runPublished(*engine, [&](PolygonNesting &e) {
                for (int spin = 0; spin < 50 && !e.isCancelled(); ++spin)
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

TEST(NestingWorkerThreads, finishedReachesTheReceiverThroughAQueuedConnection)
{
    QList<QPolygonF> polygons{rect(0, 0, 100, 100), rect(30, 30, 40, 40), rect(0, 0, 30, 30)};
    auto *worker = new NestingWorker(polygons, {"Plate", "Plate", "Tab"}, {5, 5, 7},
                                     {{QStringLiteral("S"), 1000, 500, 1, true}}, 5.0);
    QThread thread;
    worker->moveToThread(&thread);
    FinishedRelay relay;
    QObject::connect(&thread, &QThread::started, worker, &NestingWorker::run);
    QObject::connect(worker, &NestingWorker::finished, &relay, &FinishedRelay::take);
    QObject::connect(worker, &NestingWorker::finished, &thread, &QThread::quit);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);

    QSignalSpy received(&relay, &FinishedRelay::received);
    thread.start();
    ASSERT_TRUE(received.wait(10000));
    EXPECT_TRUE(thread.wait(10000));
    EXPECT_EQ(received.count(), 1);
    EXPECT_TRUE(relay.sheets.isEmpty());
    EXPECT_EQ(relay.requested, 2);
    EXPECT_EQ(relay.placed, 0);
}

#include "nestingWorkerThreadsTest.moc"
