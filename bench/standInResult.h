// Benchmarks that need a shown result: a nest run whose worker is a stand-in hands the
// controller a prepared layout, as a finished run would.
#pragma once

#include "nestingController.h"
#include "nestingWorker.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <cstdlib>

// Starts a nest run on `controller` (parts and a sheet enabled), ends it with `sheets` and
// returns once the run's thread is gone. Aborts when the run does not start.
inline void showStandInResult(NestingController &controller, const QList<SheetNestResult> &sheets,
                              int requested, int placed)
{
    QPointer<QThread> thread;
    QPointer<NestingWorker> worker;
    controller.setWorkerStarter([&](QThread &t, NestingWorker &w) {
        QObject::disconnect(&t, &QThread::started, &w, &NestingWorker::run);
        thread = &t;
        worker = &w;
        t.start();
    });
    controller.runNest();
    if (!worker)
        qFatal("the stand-in nest run did not start");
    emit worker->finished(sheets, requested, placed);
    while (thread)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
