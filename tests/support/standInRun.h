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

// Copy `id` of the run the controller started, placed as the worker places it: its part's
// outlines moved so that the contour's bounding box starts at (x, y), named after the part.
// An empty group when the run has no such copy.
inline PlacedGroup placedCopy(const NestingController &controller, int id, double x, double y)
{
    const QString partId = controller.resultCopyPartIds().value(id);
    for (const NestingPartEntry &part : controller.partEntries()) {
        if (part.partId != partId || part.polygons.isEmpty())
            continue;
        const QRectF box = part.polygons.first().boundingRect();
        const QPointF offset(x - box.left(), y - box.top());
        PlacedGroup group;
        group.name = part.name;
        group.sourceItemId = id;
        group.contour = part.polygons.first().translated(offset);
        for (qsizetype i = 1; i < part.polygons.size(); ++i)
            group.holes.append(part.polygons.at(i).translated(offset));
        return group;
    }
    return {};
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

// A worker sheet of the usable area of the job's first stock row: a sheet a stored layout of
// the job may hold.
inline SheetNestResult stockSheetOf(const NestingController &controller, QList<PlacedGroup> groups)
{
    const StockSheet stock = controller.stockSheets().first();
    const QVariantMap margins = controller.edgeMargins();
    return looseSheet(stock.name,
                      stock.width - margins.value("left").toDouble()
                          - margins.value("right").toDouble(),
                      stock.height - margins.value("top").toDouble()
                          - margins.value("bottom").toDouble(),
                      std::move(groups));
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
