// A nest run whose geometry preparation is long, stopped from another thread: the run's own
// tables, the engine's grouping of outlines and its raster and offset preparation look at the
// stop flag between outlines and between small steps of work, so the run ends soon after a stop.
#include "testClocks.h"
#include "nestingWorker.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>

namespace {

QPolygonF circle(double cx, double cy, double radius, int points)
{
    QPolygonF ring;
    ring.reserve(points);
    for (int i = 0; i < points; ++i) {
        const double t = 2.0 * M_PI * i / points;
        ring.append(QPointF(cx + radius * std::cos(t), cy + radius * std::sin(t)));
    }
    return ring;
}

} // namespace

// One dense part, 1400 mm across in 25,000 points, on a 3000 x 1500 sheet with 2 mm spacing (a
// raster of 2 mm columns). With a hole of as many points, checking that the hole lies inside the
// contour takes seconds, in the run's tables and again in the engine's grouping; without one, the
// engine's four orientations of the disc take seconds, column after column. Each case stops the
// run in one of these and wants its end within a second of CPU time; before, each ran to its end
// first. The run's threads are the only ones at work (this one sleeps), so the process's CPU time
// from the stop to the end is the work the run did after the stop, whatever the machine's load.
TEST(NestRunStopThreads, longGeometryPreparationEndsWithinASecondOfTheStop)
{
    struct Case {
        const char *what;
        bool hole;
        bool afterEnginePublished; // else the stop comes 200 ms after the start
    };
    const Case cases[] = {
        {"while the run checks the hole against the contour", true, false},
        {"while the engine groups the outlines", true, true},
        {"while the engine cuts the disc into raster columns", false, true},
    };
    for (const Case &c : cases) {
        QList<QPolygonF> polygons{circle(700, 700, 700, 25000)};
        if (c.hole)
            polygons.append(circle(700, 700, 400, 25000));
        auto worker = std::make_unique<NestingWorker>(
            polygons, QList<QString>(polygons.size(), QStringLiteral("Disc")),
            QList<int>(polygons.size(), 0), QList<RunSheet>{{"Sheet", 3000, 1500, 1, true}}, 2.0);
        EngineSlot slot;
        worker->engineSlot = &slot;
        QThread thread;
        worker->moveToThread(&thread);
        QObject::connect(&thread, &QThread::started, worker.get(), &NestingWorker::run);
        QElapsedTimer clock;
        // The run's end is seen on the worker's thread: the handler keeps the first result and
        // only then publishes the time, so the test thread reads the result after it has seen
        // the time. A signal spy would be filled on the worker's thread while this one polls it.
        std::atomic<int> finishedCount{0};
        QList<SheetNestResult> firstResult;
        std::atomic<qint64> endedAt{-1};
        std::atomic<double> endedCpuMs{-1.0};
        QObject::connect(worker.get(), &NestingWorker::finished, worker.get(),
                         [&](const QList<SheetNestResult> &result) {
                             if (finishedCount.fetch_add(1) == 0) {
                                 firstResult = result;
                                 endedCpuMs.store(CpuClock::process().nowMs());
                                 endedAt.store(clock.elapsed());
                             }
                         },
                         Qt::DirectConnection);
        clock.start();
        thread.start();

        if (c.afterEnginePublished) {
            while (slot.isEmpty() && endedAt.load() < 0 && clock.elapsed() < 60000)
                QThread::msleep(5);
        }
        QThread::msleep(200);
        ASSERT_LT(endedAt.load(), 0) << c.what << ": the run ended before the stop";
        const double stopCpuMs = CpuClock::process().nowMs();
        worker->requestStop();
        while (endedAt.load() < 0 && clock.elapsed() < 600000)
            QThread::msleep(5);
        thread.quit();
        thread.wait();

        ASSERT_EQ(finishedCount.load(), 1) << c.what;
        EXPECT_LT(endedCpuMs.load() - stopCpuMs, 1000.0 * kCpuBudgetScale) << c.what;
        EXPECT_TRUE(firstResult.isEmpty()) << c.what;
    }
}
