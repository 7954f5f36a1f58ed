// Autosave of the current job: the debounce, the save state, writes that fail, the fork
// decision and its naming, and no pending edit lost when the controller goes away.
#include "jobStoreFixture.h"

#include "nestingWorker.h"
#include "partImportController.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <unistd.h>

namespace {

class AutosaveTest : public JobStoreTest
{
protected:
    // `count` blank parts in a new saved job of that name, current, saved and settled.
    QString openNewJob(const QString &name, int count)
    {
        for (int i = 0; i < count; ++i)
            controller->addBlankPart();
        const QString id = controller->adoptJobNamed(name);
        controller->saveNow();
        EXPECT_TRUE(waitForState("saved"));
        return id;
    }

    QJsonObject storedJob(const QString &id) const
    {
        return QJsonDocument::fromJson(readBytes(partsFile(id))).object();
    }

    QString storedMaterial(const QString &id, int row) const
    {
        return storedJob(id)["parts"].toArray().at(row).toObject()["material"].toString();
    }

    // A catalogue entry with a parts file and a stored result file, so that its status
    // survives the start-up check.
    void writeJobWithResult(const QString &id, const QString &name, const QString &status)
    {
        writeCatalogue(QJsonArray{QJsonObject{
            {"jobId", id}, {"name", name}, {"status", status}, {"hasResult", true}}});
        writePartsFile(id);
        writeBytes(resultFile(id), "{}");
    }
};

} // namespace

TEST_F(AutosaveTest, aBurstOfEditsBecomesOneWriteAfterTheLastEdit)
{
    start();
    const QString id = openNewJob("Cover", 1);
    QStringList states;
    QObject::connect(controller.get(), &NestingController::saveStateChanged, controller.get(),
            [&] { states.append(controller->saveState()); });

    QElapsedTimer sinceLastEdit;
    for (int i = 0; i < 10; ++i) {
        controller->setPartMaterial(0, QStringLiteral("S%1").arg(i));
        sinceLastEdit.start();
        QTest::qWait(100);
    }
    qint64 delay = -1;
    QObject::connect(controller.get(), &NestingController::saveStateChanged, controller.get(), [&] {
        if (controller->saveState() == "saving" && delay < 0)
            delay = sinceLastEdit.elapsed();
    });
    ASSERT_TRUE(waitForState("saved"));

    EXPECT_EQ(states.count("saving"), 1);
    EXPECT_EQ(states.first(), "dirty");
    EXPECT_EQ(states.mid(states.size() - 2), QStringList({"saving", "saved"}));
    // Qt's coarse timers may fire up to 5 % early.
    EXPECT_GE(delay, 850);
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d$").match(controller->lastSavedAt()).hasMatch());
    EXPECT_EQ(storedMaterial(id, 0), "S9");
}

TEST_F(AutosaveTest, editsWithoutAJobOrPartsLeaveTheStateAlone)
{
    start();
    QSignalSpy changed(controller.get(), &NestingController::saveStateChanged);
    controller->addSheet();
    controller->setSpacing(3);
    EXPECT_EQ(controller->saveState(), "saved");
    EXPECT_EQ(changed.count(), 0);
}

// Quantity and spacing edits are saved like every other edit of the job.
TEST_F(AutosaveTest, quantityAndSpacingEditsAreSaved)
{
    start();
    const QString id = openNewJob("Cover", 1);
    controller->setPartQuantity(0, 7);
    EXPECT_EQ(controller->saveState(), "dirty");
    ASSERT_TRUE(waitForState("saved"));
    EXPECT_EQ(storedJob(id)["parts"].toArray().at(0).toObject()["qty"].toInt(), 7);

    controller->setSpacing(2.5);
    EXPECT_EQ(controller->saveState(), "dirty");
    ASSERT_TRUE(waitForState("saved"));
    EXPECT_EQ(storedJob(id)["spacing"].toDouble(), 2.5);
    EXPECT_EQ(controller->jobById(id)["spacing"].toDouble(), 2.5);
}

TEST_F(AutosaveTest, theCatalogueEntryTakesTheSummaryOfWhatWasWritten)
{
    start();
    const QString id = openNewJob("Cover", 2);
    controller->setPartQuantity(1, 4);
    controller->setPartMaterial(0, "Alu");
    controller->setPartMaterial(1, "Alu");
    controller->setMachineQuantity(2);
    controller->saveNow();
    ASSERT_TRUE(waitForState("saved"));
    const QVariantMap entry = controller->jobById(id);
    EXPECT_EQ(entry["partTypeCount"].toInt(), 2);
    EXPECT_EQ(entry["partCount"].toInt(), storedJob(id)["parts"].toArray().at(0).toObject()["qty"].toInt()
                                              + storedJob(id)["parts"].toArray().at(1).toObject()["qty"].toInt());
    EXPECT_EQ(entry["machineQty"].toInt(), 2);
    EXPECT_EQ(entry["materialSummary"].toString(), "Alu");
    // The catalogue on disk holds the same figures.
    const QJsonArray onDisk = QJsonDocument::fromJson(readBytes(catalogue())).array();
    ASSERT_EQ(onDisk.size(), 1);
    EXPECT_EQ(onDisk.at(0).toObject()["partTypeCount"].toInt(), 2);
}

TEST_F(AutosaveTest, aFailedWriteKeepsTheOldFileAndReportsIt)
{
    struct Case {
        const char *name;
        bool needsNonRoot;
        // Given the jobs folder and the job's parts file.
        std::function<void(const QString &, const QString &)> breakIt;
    };
    const Case cases[] = {
        {"read-only jobs folder", true,
         [](const QString &folder, const QString &) {
             QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
         }},
        // A folder in the place of the parts file cannot be replaced, even by root.
        {"parts file replaced by a folder", false,
         [](const QString &, const QString &file) {
             QFile::remove(file);
             QDir().mkpath(file);
         }},
    };
    for (const Case &c : cases) {
        if (c.needsNonRoot && geteuid() == 0)
            continue;
        SCOPED_TRACE(c.name);
        controller.reset();
        QDir(jobsFolder()).removeRecursively();
        QFile::remove(catalogue());
        QDir().mkpath(jobsFolder());
        start();
        const QString id = openNewJob("Cover", 1);
        const QByteArray before = readBytes(partsFile(id));
        const QVariantMap entryBefore = controller->jobById(id);
        c.breakIt(jobsFolder(), partsFile(id));

        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        controller->setPartMaterial(0, "Brass");
        controller->saveNow();
        ASSERT_TRUE(waitForState("failed"));
        ASSERT_EQ(errors.count(), 1);
        EXPECT_FALSE(controller->saveError().isEmpty());
        EXPECT_EQ(errors.first().first().toString(),
                  QStringLiteral("Autosave failed: %1").arg(controller->saveError()));
        EXPECT_EQ(controller->jobById(id), entryBefore);
        if (QFileInfo(partsFile(id)).isFile()) {
            EXPECT_EQ(readBytes(partsFile(id)), before);
        }

        // It stays failed until the next attempt.
        QTest::qWait(50);
        EXPECT_EQ(controller->saveState(), "failed");
        QFile::setPermissions(jobsFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST_F(AutosaveTest, partKeysUseNameRoundedSizeAndOutlineCount)
{
    struct Case {
        QString name;
        double w, h;
        int outlines;
        QString key;
    };
    const Case cases[] = {
        {"Plate", 120.004, 80.5, 3, "Plate|12000x8050|3"},
        {"Tab", 0.125, 2.0, 1, "Tab|13x200|1"},
        {"", 10.0, 10.0, 0, "|1000x1000|0"},
    };
    for (const Case &c : cases) {
        NestingPartEntry part;
        part.name = c.name;
        part.bounds = QRectF(5, 5, c.w, c.h);
        part.polygons = QList<QPolygonF>(c.outlines, QPolygonF(QRectF(0, 0, 1, 1)));
        part.qty = 9;
        part.material = "ignored";
        EXPECT_EQ(NestingController::partKey(part), c.key) << c.name.toStdString();
    }
}

TEST_F(AutosaveTest, aNewPartTypeInADraftAsksFirstAndKeepingItSavesInPlace)
{
    start();
    const QString id = openNewJob("Cover", 1);
    QSignalSpy questions(controller.get(), &NestingController::forkDecisionRequested);
    QSignalSpy states(controller.get(), &NestingController::saveStateChanged);
    controller->addBlankPart();
    controller->saveNow();
    ASSERT_EQ(questions.count(), 1);
    EXPECT_EQ(questions.first().at(0).toString(), "Cover");
    EXPECT_EQ(questions.first().at(1).toInt(), 1);
    EXPECT_EQ(controller->saveState(), "dirty");
    EXPECT_EQ(storedJob(id)["parts"].toArray().size(), 1);

    // No write while the question is open, however often the autosave comes.
    controller->setPartMaterial(0, "Alu");
    controller->saveNow();
    EXPECT_EQ(questions.count(), 1);
    EXPECT_EQ(storedJob(id)["parts"].toArray().size(), 1);

    controller->keepEditingCurrentJob();
    ASSERT_TRUE(waitForState("saved"));
    EXPECT_EQ(controller->currentJobId(), id);
    EXPECT_EQ(storedJob(id)["parts"].toArray().size(), 2);
    EXPECT_EQ(controller->savedJobs().size(), 1);
}

TEST_F(AutosaveTest, forkingADraftOnRequestMakesAnEditedJobAndLeavesTheDraft)
{
    start();
    const QString id = openNewJob("Bracket", 1);
    const QByteArray draftBefore = readBytes(partsFile(id));
    controller->addBlankPart();
    controller->addBlankPart();
    QSignalSpy questions(controller.get(), &NestingController::forkDecisionRequested);
    QSignalSpy forks(controller.get(), &NestingController::jobForked);
    controller->saveNow();
    ASSERT_EQ(questions.count(), 1);
    EXPECT_EQ(questions.first().at(1).toInt(), 2);

    controller->forkIntoNewJob();
    EXPECT_EQ(controller->saveState(), "saved");
    ASSERT_EQ(forks.count(), 1);
    const QString newId = forks.first().at(0).toString();
    EXPECT_EQ(forks.first().at(1).toString(), "Bracket Edited");
    EXPECT_EQ(controller->currentJobId(), newId);
    EXPECT_EQ(controller->jobById(newId)["status"].toString(), "draft");
    EXPECT_EQ(storedJob(newId)["parts"].toArray().size(), 3);
    EXPECT_EQ(readBytes(partsFile(id)), draftBefore);

    // The fork is the new baseline: its next edit saves in place.
    controller->setPartMaterial(0, "Alu");
    controller->saveNow();
    ASSERT_TRUE(waitForState("saved"));
    EXPECT_EQ(controller->savedJobs().size(), 2);
    EXPECT_EQ(storedMaterial(newId, 0), "Alu");
}

// A job with a layout, nested or exported, keeps its parts: changed parts go to a new job.
TEST_F(AutosaveTest, changedPartsOfAJobWithALayoutForkWithoutAskingAndNamesCountOn)
{
    for (const QString &status : {QStringLiteral("nested"), QStringLiteral("exported")}) {
        SCOPED_TRACE(status.toStdString());
        TearDown();
        QDir(jobsFolder()).removeRecursively();
        QDir().mkpath(jobsFolder());
        writeJobWithResult(kIdA, "Cover Edited", status);
        start();
        controller->addBlankPart();
        controller->addBlankPart();
        ASSERT_EQ(controller->adoptJobNamed("Cover Edited"), kIdA);
        controller->saveNow();
        ASSERT_TRUE(waitForState("saved"));
        const QByteArray partsBefore = readBytes(partsFile(kIdA));

        QSignalSpy questions(controller.get(), &NestingController::forkDecisionRequested);
        QSignalSpy forks(controller.get(), &NestingController::jobForked);
        controller->removePart(0);
        controller->saveNow();
        EXPECT_EQ(questions.count(), 0);
        ASSERT_EQ(forks.count(), 1);
        // "Cover Edited" itself takes the first candidate, so the count goes on.
        EXPECT_EQ(forks.first().at(1).toString(), "Cover Edited 2");
        EXPECT_EQ(controller->saveState(), "saved");
        EXPECT_EQ(readBytes(partsFile(kIdA)), partsBefore);
        EXPECT_EQ(controller->jobById(kIdA)["status"].toString(), status);
        EXPECT_TRUE(QFileInfo::exists(resultFile(kIdA)));
    }
}

TEST_F(AutosaveTest, materialAndCheckedEditsOfANestedJobSaveInPlace)
{
    writeJobWithResult(kIdA, "Cover", "nested");
    start();
    controller->addBlankPart();
    ASSERT_EQ(controller->adoptJobNamed("Cover"), kIdA);
    QSignalSpy forks(controller.get(), &NestingController::jobForked);
    controller->setPartMaterial(0, "Alu");
    controller->setPartChecked(0, false);
    controller->setPartThickness(0, 3);
    controller->saveNow();
    ASSERT_TRUE(waitForState("saved"));
    EXPECT_EQ(forks.count(), 0);
    EXPECT_EQ(storedMaterial(kIdA, 0), "Alu");
}

// A fork whose job cannot be written must not read as saved.
TEST_F(AutosaveTest, aForkThatCannotBeWrittenEndsFailed)
{
    writeJobWithResult(kIdA, "Cover", "nested");
    start();
    controller->addBlankPart();
    controller->addBlankPart();
    ASSERT_EQ(controller->adoptJobNamed("Cover"), kIdA);
    // No new job file can be made under a plain file where the jobs folder was.
    QDir(jobsFolder()).removeRecursively();
    writeBytes(jobsFolder(), "not a folder");

    QSignalSpy forks(controller.get(), &NestingController::jobForked);
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    controller->removePart(0);
    controller->saveNow();
    EXPECT_EQ(controller->saveState(), "failed");
    EXPECT_FALSE(controller->saveError().isEmpty());
    EXPECT_EQ(forks.count(), 0);
    EXPECT_EQ(controller->currentJobId(), kIdA);
    ASSERT_GE(errors.count(), 1);
    EXPECT_EQ(errors.last().first().toString(),
              QStringLiteral("Could not save job geometry: %1").arg(controller->saveError()));
    EXPECT_EQ(controller->savedJobs().size(), 1);
}

TEST_F(AutosaveTest, looseLoadedPartsGetAJobThatEndsSaved)
{
    start();
    QSignalSpy jobChanges(controller.get(), &NestingController::currentJobChanged);
    controller->addBlankPart();
    EXPECT_EQ(controller->saveState(), "dirty");
    ASSERT_TRUE(waitForState("saved"));
    ASSERT_EQ(controller->savedJobs().size(), 1);
    const QString id = controller->currentJobId();
    EXPECT_EQ(controller->jobById(id)["name"].toString(), "Nest Job 1");
    EXPECT_EQ(storedJob(id)["parts"].toArray().size(), 1);
    EXPECT_EQ(jobChanges.count(), 1);
    // Its parts are its baseline from then on, as for a job opened from the list: a new part
    // type asks whether it belongs to this draft.
    QSignalSpy questions(controller.get(), &NestingController::forkDecisionRequested);
    controller->addBlankPart();
    controller->saveNow();
    ASSERT_EQ(questions.count(), 1);
    EXPECT_EQ(questions.first().at(0).toString(), "Nest Job 1");
    controller->keepEditingCurrentJob();
    ASSERT_TRUE(waitForState("saved"));
    EXPECT_EQ(storedJob(id)["parts"].toArray().size(), 2);
}

// Regression: a job made since the program started had no baseline, so a part renamed after
// its export was saved into it in place, silently, putting its exported nest out of date; the
// same rename in a job opened from the list forks it into "… Edited". Every job forks alike.
TEST_F(AutosaveTest, aPartRenamedInAJobMadeSinceTheStartForksItLikeAListedJob)
{
    start();
    PartImportController library;
    controller->setPartImportController(&library);
    const QVariantList square{0, 0, 40, 0, 40, 40, 0, 40};
    library.restoreParts({QVariantMap{{"name", "Tab"}, {"qty", 2}, {"polygons", QVariantList{square}}},
                          QVariantMap{{"name", "Lid"}, {"qty", 1}, {"polygons", QVariantList{square}}}},
                         1);
    ASSERT_EQ(controller->adoptImportedParts(), 2);
    controller->saveNow();
    ASSERT_TRUE(waitForState("saved"));
    const QString id = controller->currentJobId();
    ASSERT_FALSE(id.isEmpty());
    controller->setJobStatus(id, "exported");
    // The status reaches the job's own file through the save thread: take the file once it has.
    QElapsedTimer clock;
    clock.start();
    while (!readBytes(partsFile(id)).contains("\"status\":\"exported\"") && clock.elapsed() < kEventuallyMs)
        QTest::qWait(20);
    const QByteArray exportedParts = readBytes(partsFile(id));
    ASSERT_TRUE(exportedParts.contains("\"status\":\"exported\""));

    QSignalSpy forks(controller.get(), &NestingController::jobForked);
    QSignalSpy questions(controller.get(), &NestingController::forkDecisionRequested);
    library.setName(0, "Tab 2 mm");
    controller->saveNow();
    ASSERT_TRUE(waitForState("saved"));
    EXPECT_EQ(questions.count(), 0);
    ASSERT_EQ(forks.count(), 1);
    EXPECT_EQ(forks.first().at(1).toString(), "Nest Job 1 Edited");
    EXPECT_EQ(controller->currentJobId(), forks.first().at(0).toString());
    EXPECT_EQ(readBytes(partsFile(id)), exportedParts);
    EXPECT_EQ(controller->jobById(id)["status"].toString(), "exported");
    EXPECT_EQ(storedJob(controller->currentJobId())["parts"].toArray().at(0).toObject()["name"],
              "Tab 2 mm");
}

TEST_F(AutosaveTest, aWriteThatLandsAfterItsJobWasDeletedLeavesNoFile)
{
    start();
    const QString id = openNewJob("Cover", 1);
    controller->setPartMaterial(0, "Alu");
    controller->saveNow();
    EXPECT_EQ(controller->saveState(), "saving");
    controller->deleteSavedJobById(id);
    ASSERT_TRUE(waitForState("saved"));
    EXPECT_FALSE(QFileInfo::exists(partsFile(id)));
    EXPECT_TRUE(controller->savedJobs().isEmpty());
}

TEST_F(AutosaveTest, closingWritesAnEditStillInItsDebounce)
{
    start();
    const QString id = openNewJob("Cover", 1);
    controller->setPartMaterial(0, "Copper");
    controller.reset();
    EXPECT_EQ(storedMaterial(id, 0), "Copper");
    const QJsonArray onDisk = QJsonDocument::fromJson(readBytes(catalogue())).array();
    ASSERT_EQ(onDisk.size(), 1);
    EXPECT_EQ(onDisk.at(0).toObject()["materialSummary"].toString(), "Copper");
}

// Regression: the flush at exit returned while the fork question was open, so the parts added
// since the draft was opened were lost.
TEST_F(AutosaveTest, closingWithTheForkQuestionOpenPutsTheAddedPartsIntoANewJob)
{
    start();
    const QString id = openNewJob("Bracket", 1);
    const QByteArray draftBefore = readBytes(partsFile(id));
    controller->addBlankPart();
    QSignalSpy questions(controller.get(), &NestingController::forkDecisionRequested);
    controller->saveNow();
    ASSERT_EQ(questions.count(), 1);
    controller.reset();

    start();
    EXPECT_EQ(jobNames(), QStringList({"Bracket Edited", "Bracket"}));
    const QString edited = idOfName("Bracket Edited");
    EXPECT_EQ(storedJob(edited)["parts"].toArray().size(), 2);
    EXPECT_EQ(controller->jobById(edited)["status"].toString(), "draft");
    EXPECT_EQ(readBytes(partsFile(id)), draftBefore);
    EXPECT_EQ(controller->jobById(id)["status"].toString(), "draft");
}

// An edit made while a run places parts arms no debounce; closing the program before the run
// ends must still write it.
TEST_F(AutosaveTest, closingDuringARunWritesAnEditMadeWhilePlacing)
{
    start();
    const QString id = openNewJob("Cover", 1);
    controller->setWorkerStarter([](QThread &, NestingWorker &) {});
    controller->setSheetEnabled(0, true);
    ASSERT_TRUE(waitForState("saved"));
    controller->runNest();
    ASSERT_TRUE(controller->isRunning());
    QSignalSpy states(controller.get(), &NestingController::saveStateChanged);
    controller->setPartMaterial(0, "Zinc");
    EXPECT_EQ(states.count(), 0);
    controller.reset();
    EXPECT_EQ(storedMaterial(id, 0), "Zinc");
}

// Rows without an outline are never made into a job; the save state must not stay "dirty".
TEST_F(AutosaveTest, partsWithoutOutlinesMakeNoJobAndEndSaved)
{
    start();
    PartImportController library;
    controller->setPartImportController(&library);
    library.restoreParts({QVariantMap{{"name", "Broken"}, {"qty", 1}}}, 1);
    ASSERT_EQ(controller->adoptImportedParts(), 1);
    EXPECT_EQ(controller->saveState(), "dirty");
    ASSERT_TRUE(waitForState("saved"));
    EXPECT_TRUE(controller->savedJobs().isEmpty());
    EXPECT_TRUE(controller->currentJobId().isEmpty());
}

// Regression: with the jobs folder unwritable for a few seconds, the failed save was forgotten:
// once the folder could be written again, opening another job read "saved" and dropped the
// edit, and closing the window lost it without a word.
TEST_F(AutosaveTest, aFailedSaveIsTriedAgainAndNeitherASwitchNorACloseDropsIt)
{
    writeCatalogue(QJsonArray{QJsonObject{{"jobId", kIdA}, {"name", "Cover"}, {"status", "draft"}},
                              QJsonObject{{"jobId", kIdB}, {"name", "Lid"}, {"status", "draft"}}});
    writePartsFile(kIdA);
    writePartsFile(kIdB);
    start();
    ASSERT_TRUE(controller->loadSavedJobById(kIdA));
    // A plain file where the jobs folder was: nothing can be written into it.
    const QString away = jobsFolder() + ".away";
    ASSERT_TRUE(QDir().rename(jobsFolder(), away));
    writeBytes(jobsFolder(), "not a folder");

    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    controller->setMachineQuantity(3);
    controller->saveNow();
    ASSERT_TRUE(waitForState("failed"));
    ASSERT_GE(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toString(), "Autosave failed: " + controller->saveError());

    // Another job does not open over the edit, and a close is told it is not written.
    EXPECT_FALSE(controller->loadSavedJobById(kIdB));
    EXPECT_EQ(controller->currentJobId(), kIdA);
    EXPECT_EQ(controller->saveState(), "failed");
    EXPECT_EQ(errors.last().first().toString(),
              QStringLiteral("The last changes to \"Cover\" could not be saved (%1) — it stays "
                             "open with them; \"Lid\" opens once they are saved.")
                  .arg(controller->saveError()));
    EXPECT_FALSE(controller->saveBeforeClose());
    EXPECT_EQ(controller->saveState(), "failed");

    // The folder back: the edit is written by the next try, unasked and said once.
    const qsizetype said = errors.count();
    ASSERT_TRUE(QFile::remove(jobsFolder()));
    ASSERT_TRUE(QDir().rename(away, jobsFolder()));
    ASSERT_TRUE(waitForState("saved"));
    EXPECT_EQ(errors.count(), said);
    EXPECT_EQ(storedJob(kIdA)["machineQty"].toInt(), 3);
    EXPECT_TRUE(controller->saveBeforeClose());
    EXPECT_TRUE(controller->loadSavedJobById(kIdB));
}
