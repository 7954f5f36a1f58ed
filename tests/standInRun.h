// Nest runs with a stand-in worker: the run's thread starts, but the worker's own job is
// disconnected and the test emits its signals, so the controller's wiring, state and records
// are exercised without the nesting engine. A mixin over any fixture with a `controller`.
#pragma once

#include "nestingController.h"
#include "testClocks.h"
#include "nestingWorker.h"

#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

inline PlacedGroup placedSquare(const QString &name, int id, double x, double y,
                                double side = 10.0)
{
    PlacedGroup group;
    group.name = name;
    group.sourceItemId = id;
    group.contour = QPolygonF(QRectF(x, y, side, side));
    return group;
}

// A worker sheet as the worker reports it, with its drawing lists built.
inline SheetNestResult looseSheet(const QString &name, double w, double h,
                                  QList<PlacedGroup> groups)
{
    SheetNestResult sheet;
    sheet.name = name;
    sheet.width = w;
    sheet.height = h;
    sheet.groups = std::move(groups);
    rebuildFlatLists(sheet);
    return sheet;
}

template <typename Fixture>
class WithStandInRun : public Fixture
{
public:
    void installStandInWorker()
    {
        this->controller->setWorkerStarter([this](QThread &thread, NestingWorker &worker) {
            QObject::disconnect(&thread, &QThread::started, &worker, &NestingWorker::run);
            this->thread = &thread;
            this->worker = &worker;
            thread.start();
        });
    }

    void startRun()
    {
        this->controller->runNest();
        ASSERT_TRUE(this->controller->isRunning());
        ASSERT_TRUE(worker);
    }

    void waitForThreadEnd()
    {
        if (!thread)
            return;
        QSignalSpy gone(thread.data(), &QObject::destroyed);
        ASSERT_TRUE(gone.wait(kEventuallyMs));
    }

    QPointer<QThread> thread;
    QPointer<NestingWorker> worker;
};
