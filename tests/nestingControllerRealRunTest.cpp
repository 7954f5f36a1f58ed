// A whole nest run of the demo parts through the real worker and engine: the signals the
// interface sees, the final summary, and a new run accepted once the thread has ended.
#include "nestingControllerFixture.h"

#include "nestingWorker.h"

#include <QPointer>

TEST_F(NestingControllerTest, demoPartsNestOnOneSheetInSignalOrder)
{
    QPointer<QThread> thread;
    controller->setWorkerStarter([&thread](QThread &t, NestingWorker &) {
        thread = &t;
        t.start();
    });
    controller->seedDemoParts();
    controller->setSheetEnabled(0, true);

    QStringList order;
    QObject::connect(controller.get(), &NestingController::isRunningChanged, [&] {
        order.append(controller->isRunning() ? "running" : "stopped");
    });
    QObject::connect(controller.get(), &NestingController::consolidatingChanged,
                     [&] { order.append("consolidating"); });
    QObject::connect(controller.get(), &NestingController::progressChanged, [&] {
        if (order.isEmpty() || order.last() != "progress")
            order.append("progress");
    });
    bool sawLive = false;
    QObject::connect(controller.get(), &NestingController::resultChanged, [&] {
        if (controller->isRunning() && !controller->nestResultSheets().isEmpty())
            sawLive = true;
    });

    controller->runNest();
    ASSERT_TRUE(thread);
    QSignalSpy gone(thread.data(), &QObject::destroyed);
    ASSERT_TRUE(gone.wait(60000));

    EXPECT_EQ(controller->resultSummary(), "Placed 40 / 40 parts across 1 sheet");
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(controller->isConsolidating());
    EXPECT_TRUE(sawLive);
    ASSERT_GE(order.size(), 3);
    // runNest resets the progress before it reports the run as started.
    const qsizetype running = order.indexOf("running");
    ASSERT_GE(running, 0);
    EXPECT_GT(order.indexOf("progress", running), running);
    const qsizetype stopped = order.indexOf("stopped");
    ASSERT_GT(stopped, running + 1);
    EXPECT_EQ(order.at(stopped - 1), "consolidating");
    EXPECT_EQ(controller->nestResultSheets().size(), 1);
    EXPECT_EQ(controller->nestResultSheets().first().width, 3000.0);

    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    controller->runNest();
    EXPECT_EQ(errors.count(), 0);
    EXPECT_TRUE(controller->isRunning());
}
