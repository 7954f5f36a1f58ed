// Creating, naming, renaming, copying and deleting saved jobs.
#include "jobStoreFixture.h"

#include <QTest>

#include <QFileInfo>

// A missing name and a blank one both give "Nest Job N" with the lowest N not in use. Three
// creates yield 1, 2 and 3, and once job 1 is deleted the next create gets 1 again, not 4. An
// empty parts list is refused first, with one error and an empty string returned.
TEST_F(JobStoreTest, emptyNamesTakeTheFirstFreeNestJobNumber)
{
    start();
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    EXPECT_EQ(controller->createSavedJob(), QString());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toString(), "Nothing to save — the parts list is empty.");

    controller->seedDemoParts();
    // createSavedJob returns the final name, not an id, so callers that need the id look it up by
    // name.
    for (const char *expected : {"Nest Job 1", "Nest Job 2", "Nest Job 3"})
        EXPECT_EQ(controller->createSavedJob("  "), expected);
    // The newest job comes first, so three creates in a row read back reversed. The checks below
    // rely on this when they take first() as "Nest Job 3".
    EXPECT_EQ(jobNames(), QStringList({"Nest Job 3", "Nest Job 2", "Nest Job 1"}));
    // Creating a saved job does not make it the current one; ensureCurrentJob and adoptJobNamed do
    // that.
    EXPECT_TRUE(controller->currentJobId().isEmpty());

    const QVariantMap newest = controller->savedJobs().first().toMap();
    const QString id = newest.value("jobId").toString();
    // The pattern is anchored at both ends and lower case, so an id with braces or capitals fails.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(id).hasMatch());
    EXPECT_EQ(newest.value("status").toString(), "draft");
    // A fresh entry must carry equal stamps; two separate clock readings could differ.
    EXPECT_EQ(newest.value("createdAt"), newest.value("modifiedAt"));
    EXPECT_EQ(newest.value("partTypeCount").toInt(), controller->partEntries().size());
    EXPECT_EQ(newest.value("partCount").toInt(), controller->totalQuantity());
    EXPECT_EQ(newest.value("configSheetW").toDouble(), 3000.0);
    EXPECT_TRUE(newest.contains("materialSummary"));
    EXPECT_TRUE(QFileInfo::exists(partsFile(id)));
    // The catalogue is one JSON array with an object per job, and it is already on disk when
    // createSavedJob returns: nothing here waits for a delayed save.
    EXPECT_EQ(QJsonDocument::fromJson(readBytes(catalogue())).array().size(), 3);

    controller->deleteSavedJobById(idOfName("Nest Job 1"));
    EXPECT_EQ(controller->createSavedJob(), "Nest Job 1");
}

// Names are trimmed before they are compared, and a taken one gets the first free number from 2
// up. "Bracket (2)" is free when asked for and is kept as typed, so "  Bracket " then finds both
// "Bracket" and "Bracket (2)" taken and becomes "Bracket (3)".
TEST_F(JobStoreTest, requestedNamesAreTrimmedAndNumbered)
{
    start();
    controller->addBlankPart();
    EXPECT_EQ(controller->createSavedJob("Bracket"), "Bracket");
    EXPECT_EQ(controller->createSavedJob("Bracket (2)"), "Bracket (2)");
    EXPECT_EQ(controller->createSavedJob("  Bracket "), "Bracket (3)");
}

// A job may enter the catalogue only once its parts file is written. When that write fails, the
// caller gets an empty name and one error, and no entry is left in memory or on disk that would
// point to missing parts.
TEST_F(JobStoreTest, createReportsAPartsFileThatCannotBeWritten)
{
    start();
    controller->addBlankPart();
    QDir(jobsFolder()).removeRecursively();
    // A plain file in place of the folder makes writes below it fail without relying on permission
    // bits, which a root user bypasses.
    writeBytes(jobsFolder(), "not a folder");
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    EXPECT_EQ(controller->createSavedJob("A"), QString());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.first().first().toString().startsWith("Could not save job geometry: "));
    EXPECT_TRUE(controller->savedJobs().isEmpty());
    // A failed create must not even leave an empty catalogue behind.
    EXPECT_FALSE(QFileInfo::exists(catalogue()));
}

// Renaming trims the name, reports an unknown id or a blank name, numbers a name that another job
// holds, and does nothing when the trimmed name is the job's own.
TEST_F(JobStoreTest, renameRules)
{
    start();
    controller->addBlankPart();
    controller->createSavedJob("A");
    controller->createSavedJob("B");
    const QString a = idOfName("A");
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    QSignalSpy changes(controller.get(), &NestingController::savedJobsChanged);

    controller->renameSavedJobById(kIdE, "X");
    controller->renameSavedJobById(a, "   ");
    // Trimmed, this is the name the job already has, so the three calls give two errors and no
    // change signal.
    controller->renameSavedJobById(a, "  A  ");
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors.at(0).first().toString(), "No such job.");
    EXPECT_EQ(errors.at(1).first().toString(), "Job name cannot be empty.");
    EXPECT_EQ(changes.count(), 0);

    // Trimmed to "B", this meets the other job's name and becomes "B (2)", with a single change
    // signal.
    controller->renameSavedJobById(a, " B ");
    EXPECT_EQ(controller->jobById(a).value("name").toString(), "B (2)");
    EXPECT_EQ(changes.count(), 1);
    // Its own name never counts as taken.
    controller->renameSavedJobById(a, "B (2) ");
    EXPECT_EQ(controller->jobById(a).value("name").toString(), "B (2)");
    EXPECT_EQ(changes.count(), 1);
}

// A copy takes over the parts, the layout and its figures under a new id, but not the star or the
// run marks. Names go "Frame Copy", "Frame Copy 2", "Frame Copy 3".
TEST_F(JobStoreTest, duplicateNamesCopiesFilesAndDropsRunMarks)
{
    // Job A gets both files, while job B below has a catalogue entry and no parts file, which is
    // what makes copying it fail later.
    writePartsFile(kIdA);
    writeBytes(resultFile(kIdA), R"({"version": 1})");
    writeCatalogue({QJsonObject{{"jobId", kIdA}, {"name", "Frame"}, {"status", "nested"},
                                {"hasResult", true}, {"favorite", true}, {"utilization", 64.0},
                                {"lastResultAt", "2024-05-01T08:30:00Z"},
                                {"runInProgress", true},
                                {"runStartedAt", "2024-05-01T08:40:00Z"}},
                    QJsonObject{{"jobId", kIdB}, {"name", "Unsaved"}, {"isDemo", true}}});
    start();
    // Start-up turned "nested" into "interrupted" because the entry still carried runInProgress.
    ASSERT_EQ(controller->jobById(kIdA).value("status").toString(), "interrupted");

    const QString copy = controller->duplicateSavedJob(kIdA);
    const QString second = controller->duplicateSavedJob(kIdA);
    // duplicateSavedJob returns the new job's id, unlike createSavedJob, which returns a name.
    EXPECT_EQ(second, idOfName("Frame Copy 2"));
    controller->duplicateSavedJob(kIdA);
    // Copying a copy appends another " Copy" instead of counting on: "Frame Copy" gives "Frame
    // Copy Copy", not "Frame Copy 4".
    controller->duplicateSavedJob(copy);
    EXPECT_EQ(jobNames(), QStringList({"Frame Copy Copy", "Frame Copy 3", "Frame Copy 2",
                                       "Frame Copy", "Frame", "Unsaved"}));

    const QVariantMap entry = controller->jobById(copy);
    EXPECT_EQ(entry.value("name").toString(), "Frame Copy");
    // The source is "interrupted" at this moment; the copy has a stored layout and no cut-off run
    // of its own, so it is "nested".
    EXPECT_EQ(entry.value("status").toString(), "nested");
    EXPECT_EQ(entry.value("utilization").toDouble(), 64.0);
    EXPECT_FALSE(entry.value("favorite").toBool());
    EXPECT_FALSE(entry.contains("runInProgress"));
    EXPECT_FALSE(entry.contains("runStartedAt"));
    // The copy holds the same parts; the record of its entry is its own.
    const QJsonObject copied = QJsonDocument::fromJson(readBytes(partsFile(copy))).object();
    const QJsonObject source = QJsonDocument::fromJson(readBytes(partsFile(kIdA))).object();
    EXPECT_EQ(copied.value("parts"), source.value("parts"));
    EXPECT_EQ(copied.value("sheets"), source.value("sheets"));
    EXPECT_EQ(readBytes(resultFile(copy)), readBytes(resultFile(kIdA)));
    EXPECT_TRUE(controller->hasStoredResult(copy));

    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    // The two failures differ: job B is in the catalogue but has no parts file, job C is not in
    // the catalogue at all. Both return an empty id.
    EXPECT_EQ(controller->duplicateSavedJob(kIdB), QString());
    EXPECT_EQ(controller->duplicateSavedJob(kIdC), QString());
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors.at(0).first().toString(),
              "This job's parts are not saved yet, so it cannot be copied. Open it once, then "
              "try again.");
    EXPECT_EQ(errors.at(1).first().toString(), "No such job.");

    // After a restart only the original comes up interrupted.
    controller.reset();
    start();
    // The source's runInProgress is still on disk and was not copied, so the new start marks one
    // job.
    EXPECT_EQ(controller->interruptedJobs().size(), 1);
    EXPECT_EQ(controller->jobById(copy).value("status").toString(), "nested");
}

// A copy has exported nothing yet: it comes up nested, with no export mark, now and after a
// restart, whatever its source wrote.
TEST_F(JobStoreTest, aDuplicateOfAnExportedJobIsNotExported)
{
    // The draft row shows that the export time is dropped by itself, not as a side effect of a
    // status change: the copy stays "draft" and still loses the mark.
    const struct {
        const char *status;
        bool exportMark;
        const char *copyStatus;
    } cases[] = {
        {"exported", true, "nested"},
        {"nested", false, "nested"},
        {"draft", true, "draft"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        // The previous row's controller has to go before the files are rewritten, or it could save
        // its own state over them.
        controller.reset();
        writePartsFile(kIdA);
        writeBytes(resultFile(kIdA), R"({"version": 1})");
        QJsonObject source{{"jobId", kIdA}, {"name", "Frame"}, {"status", c.status},
                           {"hasResult", true}, {"utilization", 64.0},
                           {"lastResultAt", "2024-05-01T08:30:00Z"}};
        if (c.exportMark)
            source.insert("lastExportedAt", "2024-05-02T09:00:00Z");
        writeCatalogue({source});
        start();
        const QString copy = controller->duplicateSavedJob(kIdA);
        ASSERT_FALSE(copy.isEmpty());
        EXPECT_EQ(controller->jobById(copy).value("status").toString(), c.copyStatus);
        EXPECT_FALSE(controller->jobById(copy).contains("lastExportedAt"));
        EXPECT_EQ(controller->jobById(kIdA).value("status").toString(), c.status);

        // A second start reads the entries back from disk, so a mark dropped in memory alone would
        // show up again here.
        controller.reset();
        start();
        EXPECT_EQ(controller->jobById(copy).value("status").toString(), c.copyStatus);
        EXPECT_FALSE(controller->jobById(copy).contains("lastExportedAt"));
        EXPECT_EQ(controller->jobById(kIdA).value("status").toString(), c.status);
    }
}

// Deleting the current job removes its entry, its parts file and its result file, and leaves no
// job current.
TEST_F(JobStoreTest, deletingTheCurrentJobLeavesNoFilesAndNoCurrentJob)
{
    start();
    controller->addBlankPart();
    const QString id = controller->ensureCurrentJob("Current");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(controller->currentJobName(), "Current");
    // With a job already current the requested name is ignored: the same id comes back and "Other"
    // is not created.
    EXPECT_EQ(controller->ensureCurrentJob("Other"), id);
    EXPECT_FALSE(controller->hasUnsavedParts());
    writeBytes(resultFile(id), "{}");

    QSignalSpy current(controller.get(), &NestingController::currentJobChanged);
    controller->deleteSavedJobById(id);
    EXPECT_EQ(current.count(), 1);
    EXPECT_TRUE(controller->currentJobId().isEmpty());
    // The job is left as a whole: no parts of it stay behind to be saved as a new job.
    EXPECT_FALSE(controller->hasUnsavedParts());
    EXPECT_FALSE(QFileInfo::exists(partsFile(id)));
    EXPECT_FALSE(QFileInfo::exists(resultFile(id)));
    EXPECT_TRUE(controller->savedJobs().isEmpty());
    // The catalogue is rewritten as an empty array, which Qt's indented JSON prints as "[", a line
    // break and "]"; the file itself is not removed.
    EXPECT_EQ(readBytes(catalogue()).trimmed(), "[\n]");
}

// Regression: deleting the open job kept its parts and layout on the nesting page, and the
// next autosave wrote them back as a new draft.
TEST_F(JobStoreTest, deletingTheOpenNestedJobLeavesItFirst)
{
    writePartsFile(kIdA);
    const QJsonObject group{{"name", "P"}, {"sourceItemId", 0},
                            {"contour", QJsonArray{0, 0, 10, 0, 10, 10}}};
    writeJson(resultFile(kIdA),
              QJsonDocument(QJsonObject{
                  {"version", 1}, {"jobId", kIdA},
                  {"sheets", QJsonArray{QJsonObject{{"name", "S1"}, {"width", 100},
                                                    {"height", 50}, {"placedCopies", 1},
                                                    {"groups", QJsonArray{group}}}}}}));
    writeCatalogue({QJsonObject{{"jobId", kIdA}, {"name", "Open"}, {"status", "nested"},
                                {"hasResult", true}}});
    start();
    ASSERT_TRUE(controller->loadSavedJobById(kIdA));
    // Without these two checks the emptiness tests after the delete would also pass if nothing had
    // been loaded.
    ASSERT_EQ(controller->resultSheets().size(), 1);
    ASSERT_FALSE(controller->parts().isEmpty());

    controller->deleteSavedJobById(kIdA);
    EXPECT_TRUE(controller->currentJobId().isEmpty());
    EXPECT_TRUE(controller->parts().isEmpty());
    EXPECT_TRUE(controller->resultSheets().isEmpty());
    EXPECT_TRUE(controller->savedJobs().isEmpty());
    // Nothing of it is written again: not by the autosave of an edit the page makes next (it
    // applies its stock settings), not at shut-down.
    controller->setSpacing(7.0);
    // qWait keeps the event loop running, so a delayed autosave gets its chance to fire; a plain
    // sleep would hold it back.
    QTest::qWait(1200);
    controller.reset();
    EXPECT_TRUE(QJsonDocument::fromJson(readBytes(catalogue())).array().isEmpty());
    // Files under any id are listed, because parts written back as a new draft would not carry the
    // deleted job's id.
    EXPECT_TRUE(QDir(jobsFolder()).entryList(QDir::Files).isEmpty())
        << QDir(jobsFolder()).entryList(QDir::Files).join(' ').toStdString();
}

// adoptJobNamed trims the name, then makes the job of that name current, creating it if there is
// none. A blank name returns an empty id and leaves the current job as it was.
TEST_F(JobStoreTest, adoptJobNamedFindsOrCreatesTheJob)
{
    start();
    controller->addBlankPart();
    controller->createSavedJob("Demo Frame");
    const QString existing = idOfName("Demo Frame");
    EXPECT_EQ(controller->adoptJobNamed(" Demo Frame "), existing);
    EXPECT_EQ(controller->currentJobId(), existing);

    const QString created = controller->adoptJobNamed("Brand new");
    EXPECT_EQ(created, idOfName("Brand new"));
    EXPECT_EQ(controller->currentJobId(), created);
    EXPECT_EQ(controller->adoptJobNamed("  "), QString());
    // The current job is still "Brand new" after the blank call, so the loaded parts already have
    // a job and no further one is made.
    EXPECT_EQ(controller->ensureJobForLoadedParts(), created);
}

// Regression: a duplicate made while the last edit of the job still waited for its save copied
// the job without that edit.
TEST_F(JobStoreTest, aDuplicateMadeWithinTheSaveDelayHoldsTheLastEdit)
{
    start();
    controller->seedDemoParts();
    const QString id = controller->ensureCurrentJob("Bracket");
    ASSERT_FALSE(id.isEmpty());
    controller->setPartMaterial(0, QStringLiteral("Edited just now"));
    // This proves that the save is still waiting; had the edit already been stored, the test would
    // pass without showing anything.
    ASSERT_EQ(controller->saveState(), "dirty");
    const QString copy = controller->duplicateSavedJob(id);
    ASSERT_FALSE(copy.isEmpty());
    // The source's file is checked too: the waiting edit has to be saved to the original, not
    // merely slipped into the copy.
    for (const QString &job : {id, copy}) {
        const QJsonObject stored = QJsonDocument::fromJson(readBytes(partsFile(job))).object();
        EXPECT_EQ(stored.value("parts").toArray().first().toObject().value("material").toString(),
                  "Edited just now");
    }
    EXPECT_EQ(controller->jobById(copy).value("materialSummary"),
              controller->jobById(id).value("materialSummary"));
}

// Regression: after deleting the open job with an edit waiting for its save, the save state
// read "Saving…" until the next save.
TEST_F(JobStoreTest, deletingTheOpenJobWithAnEditWaitingLeavesNothingToSave)
{
    start();
    controller->seedDemoParts();
    const QString id = controller->ensureCurrentJob("Bracket");
    ASSERT_FALSE(id.isEmpty());
    controller->setPartMaterial(0, QStringLiteral("Never saved"));
    ASSERT_EQ(controller->saveState(), "dirty");
    controller->deleteSavedJobById(id);
    // Deleting the job also drops its waiting save, so the state goes from "dirty" straight to
    // "saved" with no error.
    EXPECT_EQ(controller->saveState(), "saved");
    EXPECT_TRUE(controller->saveError().isEmpty());
}
