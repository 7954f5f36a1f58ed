// Test frame for the run records: saved jobs laid out before start-up with an old "modifiedAt",
// and nest runs driven by a stand-in worker whose signals the test emits.
#pragma once

#include "jobStoreFixture.h"
#include "nestingWorker.h"

#include <QPointer>
#include <QThread>

// A catalogue entry as the start-up read keeps it, stamped long ago so a touch shows.
inline QJsonObject savedEntry(const QString &id, const QString &name, const QString &status,
                              const QJsonObject &extra = {})
{
    QJsonObject entry{{"jobId", id},
                      {"name", name},
                      {"status", status},
                      {"favorite", false},
                      {"createdAt", "2020-01-01T00:00:00Z"},
                      {"modifiedAt", "2020-01-01T00:00:00Z"},
                      {"hasResult", false}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        entry.insert(it.key(), it.value());
    return entry;
}

inline PlacedGroup placedSquare(const QString &name, int id, double x, double y,
                                double side = 10.0)
{
    PlacedGroup group;
    group.name = name;
    group.sourceItemId = id;
    group.contour = QPolygonF(QRectF(x, y, side, side));
    return group;
}

// A worker sheet that matches no run sheet, so the controller keeps its size as given.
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

class RunRecordsTest : public JobStoreTest
{
protected:
    // The given catalogue, each job with a small parts file.
    void startWith(const QJsonArray &entries)
    {
        for (const QJsonValue &entry : entries)
            writePartsFile(entry.toObject().value("jobId").toString());
        writeCatalogue(entries);
        startWithStandInWorker();
    }

    // A controller on the data folder as it is, whose runs start a thread that waits for the
    // signals the test emits instead of nesting.
    void startWithStandInWorker()
    {
        start();
        controller->setWorkerStarter([this](QThread &thread, NestingWorker &worker) {
            QObject::disconnect(&thread, &QThread::started, &worker, &NestingWorker::run);
            this->thread = &thread;
            this->worker = &worker;
            thread.start();
        });
    }

    // Demo parts on the first sheet, with the named job current.
    void prepareRunOn(const QString &jobName)
    {
        controller->seedDemoParts();
        controller->setSheetEnabled(0, true);
        ASSERT_FALSE(controller->adoptJobNamed(jobName).isEmpty());
    }

    void startRun()
    {
        controller->runNest();
        ASSERT_TRUE(controller->isRunning());
        ASSERT_TRUE(worker);
    }

    void waitForThreadEnd()
    {
        if (!thread)
            return;
        QSignalSpy gone(thread.data(), &QObject::destroyed);
        ASSERT_TRUE(gone.wait(5000));
    }

    // A whole run on the current job that ends with `sheets` as its final result.
    void runToFinal(const QList<SheetNestResult> &sheets)
    {
        startRun();
        emit worker->finished(sheets, 40, 40);
        waitForThreadEnd();
    }

    QVariantMap job(const QString &id) const { return controller->jobById(id); }

    QPointer<QThread> thread;
    QPointer<NestingWorker> worker;
};
