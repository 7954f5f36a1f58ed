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
//   "loose-made", "loose-stored": a run of parts no job owns (as after an import) has placed its
//              copies from x = 0 mm, and the job made for them has just been written to the
//              catalogue for the first time, or its layout has just been stored; the program
//              stops right there, before anything else is written.
// The job is named "Run job" ("Nest Job 1" for the loose runs); its part is a 10 mm square, three
// copies, placed one every 20 mm.
#include "nestingController.h"
#include "nestingWorker.h"
#include "partImportController.h"

#include <QGuiApplication>
#include <QPointer>
#include <QThread>

#include <cstdio>

#include <unistd.h>

namespace {

QList<SheetNestResult> placedCopies(const NestingController &controller, double x0)
{
    // The usable area of the job's first stock row, as the worker reports a sheet.
    const StockSheet stock = controller.stockSheets().first();
    const QVariantMap margins = controller.edgeMargins();
    SheetNestResult sheet;
    sheet.name = stock.name;
    sheet.width = stock.width - margins.value("left").toDouble() - margins.value("right").toDouble();
    sheet.height = stock.height - margins.value("top").toDouble() - margins.value("bottom").toDouble();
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
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return controller.saveState() == QLatin1String("saved");
}

[[noreturn]] void stopHere(const QString &point)
{
    std::printf("%s\n", qPrintable(point));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString point = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool loose = point.startsWith(QLatin1String("loose-"));
    if (point != QLatin1String("consolidating") && point != QLatin1String("placing")
        && point != QLatin1String("placed") && point != QLatin1String("loose-made")
        && point != QLatin1String("loose-stored"))
        return 2;

    PartImportController library;
    NestingController controller;
    controller.setPartImportController(&library);
    QPointer<QThread> thread;
    QPointer<NestingWorker> worker;
    controller.setWorkerStarter([&](QThread &t, NestingWorker &w) {
        QObject::disconnect(&t, &QThread::started, &w, &NestingWorker::run);
        thread = &t;
        worker = &w;
        t.start();
    });
    const QVariantList square{0, 0, 10, 0, 10, 10, 0, 10};
    library.restoreParts({QVariantMap{{"name", QStringLiteral("Square")},
                                      {"qty", 3},
                                      {"checked", true},
                                      {"valid", true},
                                      {"bboxW", 10},
                                      {"bboxH", 10},
                                      {"polygons", QVariantList{QVariant(square)}}}},
                         1);
    controller.adoptImportedParts();
    controller.setSheetEnabled(0, true);
    if (loose) {
        // Stops at the catalogue write that the point names, from inside it.
        QObject::connect(&controller, &NestingController::savedJobsChanged, &controller, [&] {
            if (controller.savedJobs().isEmpty())
                return;
            const QVariantMap job = controller.savedJobs().first().toMap();
            if (point == QLatin1String("loose-made") || job.value("hasResult").toBool())
                stopHere(point);
        });
    } else {
        if (controller.adoptJobNamed(QStringLiteral("Run job")).isEmpty())
            return 1;
        controller.saveNow();
        if (!waitUntilSaved(controller))
            return 1;
    }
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
    if (loose)
        return 3;
    stopHere(point);
}
