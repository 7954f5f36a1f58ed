// Catalogue status marks: the statuses the user sets, the favourite star, the interrupted flag,
// the export marks and the run tracking of nest runs, including runs that end early and runs
// whose job stops being the current one.
#include "jobStoreRecordsFixture.h"

namespace {

// Lies far enough in the past that a stamp taken from the running clock differs from it, so a
// modifiedAt other than this one means that the entry was touched.
const QString kOld = QStringLiteral("2020-01-01T00:00:00Z");

} // namespace

// setJobStatus compares the status text exactly, capitals included, and checks it before it looks
// up the job. An unknown id with the status "done" is therefore reported for its status, while an
// unknown id with a valid status passes without a message.
TEST_F(RunRecordsTest, setJobStatusTakesOnlyTheFourExactStatuses)
{
    struct Case {
        const char *name;
        QString jobId;
        QString status;
        QString error;   // empty: no message
        QString after;   // job A's status afterwards
        // One flag stands for three effects that go together: one savedJobsChanged signal, a
        // changed catalogue file and a new modifiedAt.
        bool written;
    };
    const Case cases[] = {
        {"capitalised", kIdA, "Nested", "Unknown job status: Nested", "draft", false},
        {"unknown text before lookup", kIdC, "done", "Unknown job status: done", "draft", false},
        {"valid status, unknown id", kIdC, "nested", "", "draft", false},
        {"valid status", kIdA, "exported", "", "exported", true},
        {"interrupted is settable", kIdA, "interrupted", "", "interrupted", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        startWith({savedEntry(kIdA, "A", "draft")});
        // Taken after the start, so anything start-up itself writes does not count as a change.
        const QByteArray before = readBytes(catalogue());
        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        QSignalSpy announced(controller.get(), &NestingController::savedJobsChanged);
        controller->setJobStatus(c.jobId, c.status);
        if (c.error.isEmpty()) {
            EXPECT_EQ(errors.count(), 0);
        } else {
            ASSERT_EQ(errors.count(), 1);
            EXPECT_EQ(errors.first().first().toString(), c.error);
        }
        // Job A is checked even when the call names job C, so a status that lands on the wrong
        // entry is noticed.
        EXPECT_EQ(job(kIdA).value("status").toString(), c.after);
        EXPECT_EQ(announced.count(), c.written ? 1 : 0);
        EXPECT_EQ(readBytes(catalogue()) != before, c.written);
        EXPECT_EQ(job(kIdA).value("modifiedAt").toString() != kOld, c.written);
    }
}

// Setting the star counts as an edit: modifiedAt moves, one signal goes out, and the catalogue is
// on disk when the call returns.
TEST_F(RunRecordsTest, starringAJobTouchesIt)
{
    startWith({savedEntry(kIdA, "A", "nested")});
    QSignalSpy announced(controller.get(), &NestingController::savedJobsChanged);
    controller->setJobFavorite(kIdA, true);
    EXPECT_TRUE(job(kIdA).value("favorite").toBool());
    EXPECT_NE(job(kIdA).value("modifiedAt").toString(), kOld);
    EXPECT_EQ(announced.count(), 1);
    const QJsonArray onDisk = QJsonDocument::fromJson(readBytes(catalogue())).array();
    EXPECT_TRUE(onDisk.first().toObject().value("favorite").toBool());
}

// Clearing the flag removes runInProgress and changes the status only if it is "interrupted": to
// "nested" when the entry has a lastResultAt, otherwise to "draft". All rows have a result file on
// disk, yet the second ends as "draft", so the entry decides here and not the file.
TEST_F(RunRecordsTest, clearInterruptedFlagFallsBackByLastResult)
{
    struct Case {
        const char *name;
        QJsonObject extra;
        QString statusAfterStart; // set once the start-up read made the job "interrupted"
        QString after;
    };
    const QJsonObject running{{"runInProgress", true}, {"runStartedAt", "2021-02-02T10:00:00Z"}};
    // A Qt JSON object detaches when it is changed, so the insert below leaves the first one
    // without a result time.
    QJsonObject runningWithResult = running;
    runningWithResult.insert("lastResultAt", "2021-01-01T10:00:00Z");
    const Case cases[] = {
        {"interrupted with a result", runningWithResult, "", "nested"},
        {"interrupted without a result", running, "", "draft"},
        {"not interrupted", runningWithResult, "exported", "exported"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        writeBytes(resultFile(kIdA), "{}");
        startWith({savedEntry(kIdA, "A", "draft", c.extra)});
        ASSERT_EQ(job(kIdA).value("status").toString(), "interrupted");
        // Setting the status by hand leaves runInProgress in place, which gives an entry that is
        // "exported" and still marked as running.
        if (!c.statusAfterStart.isEmpty())
            controller->setJobStatus(kIdA, c.statusAfterStart);
        // The list follows the run mark, not the status: the third row is "exported" by now and is
        // listed all the same.
        ASSERT_EQ(controller->interruptedJobs().size(), 1);
        // Read just before the call, since setJobStatus in the third row has already moved the
        // stamp.
        const QString modifiedAt = job(kIdA).value("modifiedAt").toString();
        QSignalSpy announced(controller.get(), &NestingController::savedJobsChanged);
        controller->clearInterruptedFlag(kIdA);
        const QVariantMap entry = job(kIdA);
        EXPECT_EQ(entry.value("status").toString(), c.after);
        EXPECT_FALSE(entry.contains("runInProgress"));
        // The start time stays here, whereas a run that ends normally removes it together with
        // runInProgress.
        EXPECT_EQ(entry.value("runStartedAt").toString(), "2021-02-02T10:00:00Z");
        // Clearing the flag is not an edit of the job, so its modification time stays put.
        EXPECT_EQ(entry.value("modifiedAt").toString(), modifiedAt);
        EXPECT_EQ(announced.count(), 1);
        EXPECT_TRUE(controller->interruptedJobs().isEmpty());
        const QJsonObject onDisk =
            QJsonDocument::fromJson(readBytes(catalogue())).array().first().toObject();
        EXPECT_FALSE(onDisk.contains("runInProgress"));
        EXPECT_EQ(onDisk.value("status").toString(), c.after);
    }
}

// markJobExported takes no job id and works on the current job. Of the four statuses only "draft"
// is refused; "interrupted" also becomes "exported". A refusal is silent and leaves the entry, the
// file and the signal count alone.
TEST_F(RunRecordsTest, markJobExportedLeavesDraftsAlone)
{
    struct Case {
        QString status;
        bool marked;
    };
    const Case cases[] = {{"draft", false}, {"nested", true}, {"interrupted", true},
                          {"exported", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        controller.reset();
        // Each row has a result file, so it is the status that makes the draft refuse the mark,
        // not a missing layout.
        writeBytes(resultFile(kIdA), "{}");
        startWith({savedEntry(kIdA, "A", c.status)});
        controller->seedDemoParts();
        // Makes A the current job, which markJobExported needs.
        ASSERT_EQ(controller->adoptJobNamed("A"), kIdA);
        // Adopting the job may write the catalogue, so the snapshot has to come after it.
        const QByteArray before = readBytes(catalogue());
        QSignalSpy announced(controller.get(), &NestingController::savedJobsChanged);
        controller->markJobExported(NestingController::ExportKind::Report);
        const QVariantMap entry = job(kIdA);
        EXPECT_EQ(entry.value("status").toString(), c.marked ? "exported" : c.status);
        EXPECT_EQ(entry.contains("lastExportedAt"), c.marked);
        // For the draft row this also shows that adopting the job did not touch its modification
        // time.
        EXPECT_EQ(entry.value("modifiedAt").toString() != kOld, c.marked);
        EXPECT_EQ(announced.count(), c.marked ? 1 : 0);
        EXPECT_EQ(readBytes(catalogue()) != before, c.marked);
    }
}

// The catalogue holds a "nested" job that would accept the mark, but none is current, so it must
// not be picked in its place.
TEST_F(RunRecordsTest, markJobExportedWithoutCurrentJobWritesNothing)
{
    startWith({savedEntry(kIdA, "A", "nested")});
    const QByteArray before = readBytes(catalogue());
    QSignalSpy announced(controller.get(), &NestingController::savedJobsChanged);
    controller->markJobExported(NestingController::ExportKind::Report);
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(readBytes(catalogue()), before);
}

// Follows one run through its three steps: the start sets the run marks, the preliminary result
// stores the layout and the "nested" status, and the end of the run removes the marks while the
// layout stays.
TEST_F(RunRecordsTest, runNestMarksTheJobUntilTheRunEndsAndStoresThePlacedLayout)
{
    // An old layout without sheets, so that finding one sheet in the file later proves it was
    // replaced.
    writeBytes(resultFile(kIdA), "{}");
    startWith({savedEntry(kIdA, "A", "exported", {{"lastExportedAt", "2021-01-01T10:00:00Z"}})});
    prepareRunOn("A");
    startRun();
    QVariantMap entry = job(kIdA);
    EXPECT_TRUE(entry.value("runInProgress").toBool());
    EXPECT_TRUE(entry.value("runStartedAt").toString().endsWith('Z'));
    // Starting a run is not an edit, so the modification time is still the old one.
    EXPECT_EQ(entry.value("modifiedAt").toString(), kOld);
    // The mark has to be on disk as soon as the run starts, because after a crash the file is all
    // the next start can go by.
    QJsonObject onDisk = QJsonDocument::fromJson(readBytes(catalogue())).array().first().toObject();
    EXPECT_TRUE(onDisk.value("runInProgress").toBool());

    emit worker->preliminaryResult({looseSheet("X", 300, 200, {placedSquare("a", 0, 0, 0)})}, 40,
                                   1);
    // The window calls the nest finished: its layout is stored now, and the job stays marked
    // as running until the run ends, so a crash before then comes back "interrupted".
    entry = job(kIdA);
    EXPECT_TRUE(entry.value("runInProgress").toBool());
    EXPECT_TRUE(entry.value("runStartedAt").toString().endsWith('Z'));
    EXPECT_EQ(entry.value("status").toString(), "nested");
    EXPECT_TRUE(entry.value("lastResultAt").toString().endsWith('Z'));
    // The earlier export showed the layout that has just been replaced, so its time goes and the
    // status falls from "exported" to "nested".
    EXPECT_FALSE(entry.contains("lastExportedAt"));
    EXPECT_TRUE(entry.value("hasResult").toBool());
    const QJsonObject stored = QJsonDocument::fromJson(readBytes(resultFile(kIdA))).object();
    EXPECT_EQ(stored.value("sheets").toArray().size(), 1);
    onDisk = QJsonDocument::fromJson(readBytes(catalogue())).array().first().toObject();
    EXPECT_TRUE(onDisk.value("runInProgress").toBool());
    EXPECT_EQ(onDisk.value("status").toString(), "nested");

    emit worker->finished({looseSheet("X", 300, 200, {placedSquare("a", 0, 0, 0)})}, 40, 1);
    // The marks are checked once the thread has ended, not right after the final result.
    waitForThreadEnd();
    EXPECT_FALSE(job(kIdA).contains("runInProgress"));
    EXPECT_FALSE(job(kIdA).contains("runStartedAt"));
    EXPECT_TRUE(job(kIdA).value("hasResult").toBool());
    EXPECT_TRUE(QFileInfo::exists(resultFile(kIdA)));
}

// Regression: only the preliminary result used to end the run mark, so a run that never got
// that far left its job marked as running, to come up "interrupted" at the next start.
TEST_F(RunRecordsTest, everyEndOfARunClearsTheRunMark)
{
    // None of these endings sends a preliminary result first, so the final result or the end of
    // the thread has to do the clearing.
    enum class End { FinalWithSheets, FinalEmpty, ThreadOnly, CancelBeforeAnySheet };
    struct Case {
        const char *name;
        End end;
        QString status;
        // Covers the entry's lastResultAt and the result file, which must appear together or not
        // at all.
        bool stored;
    };
    const Case cases[] = {
        {"final result with sheets", End::FinalWithSheets, "nested", true},
        {"final result without sheets", End::FinalEmpty, "draft", false},
        {"thread ends without a result", End::ThreadOnly, "draft", false},
        {"cancelled before any sheet", End::CancelBeforeAnySheet, "draft", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        // A layout left by an earlier row would make the rows that store nothing fail.
        QFile::remove(resultFile(kIdA));
        startWith({savedEntry(kIdA, "A", "draft")});
        prepareRunOn("A");
        startRun();
        // Makes sure that there is a mark to clear; otherwise the checks below would pass for a
        // run that was never marked.
        ASSERT_TRUE(job(kIdA).value("runInProgress").toBool());
        switch (c.end) {
        case End::FinalWithSheets:
            emit worker->finished({looseSheet("X", 300, 200, {placedSquare("a", 0, 0, 0)})}, 40,
                                  1);
            break;
        case End::FinalEmpty:
            emit worker->finished({}, 40, 0);
            break;
        case End::ThreadOnly:
            // Ends the thread's event loop with no finished signal from the worker, so the
            // controller has just the end of the thread to go by.
            thread->quit();
            break;
        case End::CancelBeforeAnySheet:
            // The worker still reports after a cancel, here with no sheets, and that late report
            // must not store anything.
            controller->cancel();
            emit worker->finished({}, 40, 0);
            break;
        }
        waitForThreadEnd();
        const QVariantMap entry = job(kIdA);
        EXPECT_FALSE(entry.contains("runInProgress"));
        EXPECT_FALSE(entry.contains("runStartedAt"));
        EXPECT_EQ(entry.value("status").toString(), c.status);
        EXPECT_EQ(entry.contains("lastResultAt"), c.stored);
        EXPECT_EQ(QFileInfo::exists(resultFile(kIdA)), c.stored);
        EXPECT_TRUE(controller->interruptedJobs().isEmpty());
        const QJsonObject onDisk =
            QJsonDocument::fromJson(readBytes(catalogue())).array().first().toObject();
        EXPECT_FALSE(onDisk.contains("runInProgress"));
    }
}

// A layout newly shown takes the export time away in each row, but the status changes only from
// "exported" to "nested". "interrupted" stays, because a cancelled run stores no result that would
// settle it.
TEST_F(RunRecordsTest, newResultTakesTheExportedMarkAway)
{
    struct Case {
        const char *name;
        QString status;
        QJsonObject extra;
        QString after;
    };
    const QJsonObject exportedAt{{"lastExportedAt", "2021-01-01T10:00:00Z"}};
    const Case cases[] = {
        {"exported", "exported", exportedAt, "nested"},
        {"nested with an export time", "nested", exportedAt, "nested"},
        {"interrupted with an export time", "interrupted", exportedAt, "interrupted"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        writeBytes(resultFile(kIdA), "{}");
        startWith({savedEntry(kIdA, "A", c.status, c.extra)});
        prepareRunOn("A");
        startRun();
        // A cancel during placement keeps the live sheet shown but stores nothing; the shown
        // layout is new, so the old export no longer describes it.
        emit worker->liveResult({looseSheet("X", 300, 200, {placedSquare("a", 0, 0, 0)})});
        // The cancel comes after the live sheet and before the final report: the sheet is already
        // shown by then, and the empty report must not replace the stored file.
        controller->cancel();
        emit worker->finished({}, 40, 1);
        waitForThreadEnd();
        const QVariantMap entry = job(kIdA);
        EXPECT_EQ(entry.value("status").toString(), c.after);
        EXPECT_FALSE(entry.contains("lastExportedAt"));
        // The changed marks count as an edit even though no layout was written.
        EXPECT_NE(entry.value("modifiedAt").toString(), kOld);
        // The file still has its first content, which confirms that the cancelled run stored
        // nothing.
        EXPECT_EQ(readBytes(resultFile(kIdA)), "{}");
    }
}

// Regression: the marks and the stored layout followed whatever job was current when the run
// ended, so opening job B during a run of A wrote A's layout into B.
TEST_F(RunRecordsTest, resultGoesToTheJobCurrentAtRunStart)
{
    startWith({savedEntry(kIdA, "A", "draft"), savedEntry(kIdB, "B", "draft")});
    prepareRunOn("A");
    startRun();
    // Switches the current job while the run goes on. The run has to keep the id it started with,
    // since both results below arrive when B is current.
    ASSERT_EQ(controller->adoptJobNamed("B"), kIdB);
    emit worker->preliminaryResult({looseSheet("X", 300, 200, {placedSquare("a", 0, 0, 0)})}, 40,
                                   1);
    emit worker->finished({looseSheet("X", 300, 200, {placedSquare("a", 0, 0, 0)})}, 40, 1);
    waitForThreadEnd();

    const QVariantMap a = job(kIdA);
    EXPECT_EQ(a.value("status").toString(), "nested");
    EXPECT_FALSE(a.contains("runInProgress"));
    EXPECT_TRUE(a.value("hasResult").toBool());
    // The count comes from the one sheet that the worker sent.
    EXPECT_EQ(a.value("resultSheetCount").toInt(), 1);
    EXPECT_TRUE(QFileInfo::exists(resultFile(kIdA)));

    // B holds the parts now, so the autosave after placement may save them there; the layout
    // and the run's marks stay with A.
    const QVariantMap b = job(kIdB);
    EXPECT_EQ(b.value("status").toString(), "draft");
    EXPECT_FALSE(b.contains("lastResultAt"));
    EXPECT_FALSE(b.value("hasResult").toBool());
    EXPECT_FALSE(b.contains("resultSheetCount"));
    EXPECT_FALSE(QFileInfo::exists(resultFile(kIdB)));
}

// Results can arrive for a job that is no longer in the catalogue. They are dropped without an
// error, and they go neither to a new entry nor to the remaining job.
TEST_F(RunRecordsTest, runOfAJobDeletedMeanwhileStoresNothing)
{
    startWith({savedEntry(kIdA, "A", "draft"), savedEntry(kIdB, "B", "draft")});
    prepareRunOn("A");
    startRun();
    controller->deleteSavedJobById(kIdA);
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    emit worker->finished({looseSheet("X", 300, 200, {placedSquare("a", 0, 0, 0)})}, 40, 1);
    waitForThreadEnd();
    EXPECT_EQ(errors.count(), 0);
    // Writing the layout now would leave a file that no catalogue entry owns.
    EXPECT_FALSE(QFileInfo::exists(resultFile(kIdA)));
    EXPECT_EQ(controller->savedJobs().size(), 1);
    // B still has its first stamp, so the orphaned result did not touch it either.
    EXPECT_EQ(job(kIdB).value("modifiedAt").toString(), kOld);
}

// Destroying the controller during a run stands for an exit that cuts the run off: the mark stays
// in the catalogue, and the next start turns it into "interrupted".
TEST_F(RunRecordsTest, runCutOffByExitComesUpInterruptedUntilTheNextRunEnds)
{
    startWith({savedEntry(kIdA, "A", "draft")});
    prepareRunOn("A");
    startRun();
    controller.reset();

    // No entries are passed in, because this start has to read the catalogue that the cut-off run
    // left behind.
    startWithStandInWorker();
    EXPECT_EQ(job(kIdA).value("status").toString(), "interrupted");
    ASSERT_EQ(controller->interruptedJobs().size(), 1);

    prepareRunOn("A");
    // An empty final result ends the second run, which removes the marks of both runs without
    // storing a layout.
    runToFinal({});
    const QVariantMap entry = job(kIdA);
    EXPECT_FALSE(entry.contains("runInProgress"));
    EXPECT_FALSE(entry.contains("runStartedAt"));
    // A run without a result leaves the status; only the user or a result clears it.
    EXPECT_EQ(entry.value("status").toString(), "interrupted");
}
