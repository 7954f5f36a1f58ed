// A program for the crash tests of nest runs: in the data folder its environment names it takes
// a job through nest runs whose worker is a stand-in, up to the point its argument names, then
// prints that point and waits to be killed.
//   "placed": the run's placement is done (the first preliminary result, copies 0 to 2 placed
//             from x = 0 mm) and nothing after it has come yet.
//   "consolidating": the run's placement is done and its first compaction reported (the second
//                    preliminary result, copies 0 to 2 placed from x = 7.5 mm); the final result
//                    never comes.
//   "placing": a first run ended with copies 0 to 2 placed from x = 100 mm; a second run of the
//              same job is placing parts.
// The job is named "Run job"; every placed copy is a 10 mm square, one every 20 mm.
#include "nestingController.h"
#include "nestingWorker.h"

#include <QGuiApplication>
#include <QPointer>
#include <QThread>

#include <cstdio>

namespace {

QList<SheetNestResult> placedCopies(const NestingController &controller, double x0)
{
    SheetNestResult sheet;
    sheet.name = QStringLiteral("X");
    sheet.width = 300;
    sheet.height = 200;
    for (int copy = 0; copy < 3; ++copy) {
        PlacedGroup group;
        group.name = controller.resultPartIdNames().value(controller.resultCopyPartIds().value(copy));
        group.sourceItemId = copy;
        group.contour = QPolygonF(QRectF(x0 + 20.0 * copy, 0, 10, 10));
        sheet.groups.append(group);
    }
    rebuildFlatLists(sheet);
    return {sheet};
}

bool waitUntilSaved(NestingController &controller)
{
    while (controller.saveState() == QLatin1String("dirty")
           || controller.saveState() == QLatin1String("saving"))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return controller.saveState() == QLatin1String("saved");
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString point = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (point != QLatin1String("consolidating") && point != QLatin1String("placing")
        && point != QLatin1String("placed"))
        return 2;

    NestingController controller;
    QPointer<QThread> thread;
    QPointer<NestingWorker> worker;
    controller.setWorkerStarter([&](QThread &t, NestingWorker &w) {
        QObject::disconnect(&t, &QThread::started, &w, &NestingWorker::run);
        thread = &t;
        worker = &w;
        t.start();
    });
    controller.seedDemoParts();
    controller.setSheetEnabled(0, true);
    if (controller.adoptJobNamed(QStringLiteral("Run job")).isEmpty())
        return 1;
    controller.saveNow();
    if (!waitUntilSaved(controller))
        return 1;
    const int requested = controller.totalQuantity();

    if (point == QLatin1String("placing")) {
        controller.runNest();
        if (!worker)
            return 1;
        emit worker->finished(placedCopies(controller, 100.0), requested, 3);
        while (thread)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!waitUntilSaved(controller))
            return 1;
    }
    controller.runNest();
    if (!worker)
        return 1;
    if (point != QLatin1String("placing")) {
        emit worker->preliminaryResult(placedCopies(controller, 0.0), requested, 3);
        if (!waitUntilSaved(controller))
            return 1;
    }
    if (point == QLatin1String("consolidating"))
        emit worker->preliminaryResult(placedCopies(controller, 7.5), requested, 3);
    std::printf("%s\n", qPrintable(point));
    std::fflush(stdout);
    for (;;)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
