// Test frame for the run records: saved jobs laid out before start-up with an old "modifiedAt",
// and nest runs driven by a stand-in worker.
#pragma once

#include "jobStoreFixture.h"
#include "standInRun.h"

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

class RunRecordsTest : public WithStandInRun<JobStoreTest>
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

    // A controller on the data folder as it is, whose runs wait for the signals the test
    // emits instead of nesting.
    void startWithStandInWorker()
    {
        start();
        installStandInWorker();
    }

    // Demo parts on the first sheet, with the named job current.
    void prepareRunOn(const QString &jobName)
    {
        controller->seedDemoParts();
        controller->setSheetEnabled(0, true);
        ASSERT_FALSE(controller->adoptJobNamed(jobName).isEmpty());
    }

    // A whole run on the current job that ends with `sheets` as its final result, of the 40
    // copies of the demo parts; the worker counts the copies it placed.
    void runToFinal(const QList<SheetNestResult> &sheets)
    {
        startRun();
        int placed = 0;
        for (const SheetNestResult &sheet : sheets)
            placed += int(sheet.groups.size());
        emit worker->finished(sheets, 40, placed);
        waitForThreadEnd();
    }

    QVariantMap job(const QString &id) const { return controller->jobById(id); }
};
