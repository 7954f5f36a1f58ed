// Saves around a nest run: the run's job holds the parts the run nests, an edit made while
// parts are placed is still written when the run stops early, a finished placement survives
// closing the program before the sheets are consolidated, and a refused run leaves the shown
// result as it was.
#include "jobStoreRecordsFixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

class RunSavesTest : public RunRecordsTest
{
protected:
    // Demo parts on the first sheet in draft A, current, with its parts file written.
    void openSavedDraft()
    {
        startWith({savedEntry(kIdA, "A", "draft")});
        prepareRunOn("A");
        controller->saveNow();
        ASSERT_TRUE(waitForState("saved"));
    }

    QJsonObject storedJson(const QString &path) const
    {
        return QJsonDocument::fromJson(readBytes(path)).object();
    }

    QSet<QString> partIdsOfPartsFile(const QString &id) const
    {
        QSet<QString> ids;
        for (const QJsonValue &part : storedJson(partsFile(id)).value("parts").toArray())
            ids.insert(part.toObject().value("partId").toString());
        return ids;
    }

    // The parts a stored layout was nested from.
    QSet<QString> partIdsOfStoredResult(const QString &id) const
    {
        const QJsonObject names = storedJson(resultFile(id)).value("partIdNames").toObject();
        const QStringList keys = names.keys();
        return QSet<QString>(keys.cbegin(), keys.cend());
    }

    // One sheet holding the given copies of the run that was just started, named after their
    // parts as the worker names them.
    QList<SheetNestResult> sheetOfCopies(const QList<int> &copies, double x0 = 0.0) const
    {
        QList<PlacedGroup> groups;
        double x = x0;
        for (int copy : copies) {
            groups.append(placedCopy(*controller, copy, x, 0));
            x += groups.last().contour.boundingRect().width() + 10.0;
        }
        return {stockSheetOf(*controller, groups)};
    }

    // The part key of every placed group of the shown result, sheet by sheet.
    QStringList shownPartKeys() const
    {
        QStringList keys;
        for (const QVariant &sheet : controller->resultSheets()) {
            for (const QVariant &group : sheet.toMap().value("groups").toList())
                keys.append(group.toMap().value("key").toString());
        }
        return keys;
    }
};

} // namespace

// Regression: a run started within the autosave delay of an edit left that edit to the save
// after placement, which by then saw a "nested" job with other parts and forked it, so the
// layout went into a job whose parts file still held the old parts.
TEST_F(RunSavesTest, anEditStillInItsDelayIsSettledBeforeTheRunStarts)
{
    openSavedDraft();
    const int partRows = int(controller->partEntries().size());
    controller->removePart(0);
    ASSERT_EQ(controller->saveState(), "dirty");
    QSignalSpy forks(controller.get(), &NestingController::jobForked);
    QSignalSpy questions(controller.get(), &NestingController::forkDecisionRequested);
    startRun();

    emit worker->preliminaryResult(sheetOfCopies({0, 1}), 40, 2);
    emit worker->preliminaryResult(sheetOfCopies({0, 1}, 50), 40, 2);
    emit worker->finished(sheetOfCopies({0, 1}, 100), 40, 2);
    waitForThreadEnd();
    ASSERT_TRUE(waitForState("saved"));

    // A part removed from a draft is saved in place: nothing forks and no question is asked.
    EXPECT_EQ(forks.count(), 0);
    EXPECT_EQ(questions.count(), 0);
    EXPECT_EQ(jobNames(), QStringList({"A"}));
    EXPECT_EQ(controller->currentJobId(), kIdA);
    EXPECT_EQ(job(kIdA).value("status").toString(), "nested");
    // The layout and the parts file of its job describe the same parts.
    ASSERT_TRUE(QFileInfo::exists(resultFile(kIdA)));
    EXPECT_EQ(partIdsOfStoredResult(kIdA), partIdsOfPartsFile(kIdA));
    EXPECT_EQ(partIdsOfPartsFile(kIdA).size(), partRows - 1);
}

TEST_F(RunSavesTest, aRunWaitsForTheAnswerToTheForkQuestion)
{
    openSavedDraft();
    const QByteArray partsBefore = readBytes(partsFile(kIdA));
    const QByteArray catalogueBefore = readBytes(catalogue());
    QSignalSpy questions(controller.get(), &NestingController::forkDecisionRequested);
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    // A new part type in a draft, still within the autosave delay: the save asks first.
    controller->addBlankPart();
    controller->runNest();
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(worker);
    ASSERT_EQ(questions.count(), 1);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toString(),
              "Answer the open question about the edited job first.");
    // Asked again while the question is open, the run is refused again without a new question.
    controller->runNest();
    EXPECT_FALSE(controller->isRunning());
    EXPECT_EQ(questions.count(), 1);
    EXPECT_EQ(errors.count(), 2);
    EXPECT_EQ(readBytes(partsFile(kIdA)), partsBefore);
    EXPECT_EQ(readBytes(catalogue()), catalogueBefore);

    // Once answered, the run goes to the job that now holds the parts.
    controller->forkIntoNewJob();
    const QString edited = idOfName("A Edited");
    ASSERT_FALSE(edited.isEmpty());
    startRun();
    EXPECT_TRUE(job(edited).value("runInProgress").toBool());
    EXPECT_FALSE(job(kIdA).contains("runInProgress"));
}

// Regression: a run stopped during placement ended without the save after placement, and
// nothing armed another one, so an edit made while placing stayed unsaved under a "saved" chip.
TEST_F(RunSavesTest, anEditWhilePlacingIsSavedWhenTheRunStopsEarly)
{
    openSavedDraft();
    startRun();
    controller->setPartMaterial(0, "Zinc");
    controller->cancel();
    emit worker->finished({}, 40, 0);
    waitForThreadEnd();
    EXPECT_EQ(controller->saveState(), "dirty");
    ASSERT_TRUE(waitForState("saved"));
    const QJsonArray parts = storedJson(partsFile(kIdA)).value("parts").toArray();
    EXPECT_EQ(parts.at(0).toObject().value("material"), "Zinc");
}

// Regression: closing the program while the worker tried to use fewer sheets lost the finished
// placement, which is stored only with the final result.
TEST_F(RunSavesTest, closingWhileSheetsAreConsolidatedKeepsTheFinishedPlacement)
{
    for (bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "stopped, then closed" : "closed");
        controller.reset();
        QFile::remove(resultFile(kIdA));
        openSavedDraft();
        startRun();
        emit worker->preliminaryResult(sheetOfCopies({0, 1, 2}), 40, 3);
        const QList<SheetNestResult> compacted = sheetOfCopies({0, 1, 2}, 7.5);
        emit worker->preliminaryResult(compacted, 40, 3);
        ASSERT_TRUE(controller->isConsolidating());
        if (stopFirst)
            controller->cancel();
        controller.reset();

        start();
        EXPECT_EQ(job(kIdA).value("status").toString(), "nested");
        EXPECT_TRUE(job(kIdA).value("hasResult").toBool());
        EXPECT_TRUE(controller->interruptedJobs().isEmpty());
        ASSERT_TRUE(controller->restoreStoredResult(kIdA));
        const QList<SheetNestResult> restored = controller->nestResultSheets();
        ASSERT_EQ(restored.size(), 1);
        ASSERT_EQ(restored.first().groups.size(), compacted.first().groups.size());
        for (qsizetype g = 0; g < restored.first().groups.size(); ++g) {
            const PlacedGroup &group = restored.first().groups.at(g);
            EXPECT_EQ(group.contour, compacted.first().groups.at(g).contour);
            EXPECT_EQ(group.sourceItemId, compacted.first().groups.at(g).sourceItemId);
        }
        EXPECT_EQ(partIdsOfStoredResult(kIdA), partIdsOfPartsFile(kIdA));
    }
}

// Regression: the copy-id tables behind the shown result were rebuilt from the current parts
// before the last refusals, so a refused run changed the part keys of a layout it never replaced.
TEST_F(RunSavesTest, aRefusedRunLeavesThePartKeysOfTheShownResult)
{
    struct Case {
        const char *name;
        std::function<void(NestingController &)> refuse;
        QString error;
    };
    const Case cases[] = {
        {"no usable sheet",
         [](NestingController &c) { c.setSheetSize(0, 0, 0); },
         "No usable sheet with positive dimensions."},
        {"fork question open",
         [](NestingController &c) {
             c.setJobStatus(kIdA, "draft");
             c.addBlankPart();
         },
         "Answer the open question about the edited job first."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        QFile::remove(resultFile(kIdA));
        openSavedDraft();
        startRun();
        const QList<SheetNestResult> sheets = sheetOfCopies({0, 1, 7, 20});
        emit worker->finished(sheets, 40, 4);
        waitForThreadEnd();
        const QHash<int, QString> copyPartIds = controller->resultCopyPartIds();
        const QHash<QString, QString> partIdNames = controller->resultPartIdNames();
        const QStringList keys = shownPartKeys();
        ASSERT_EQ(keys.size(), 4);
        ASSERT_FALSE(keys.first().startsWith("name:"));

        // The first part leaves the job, so a rebuilt table would number the copies anew.
        controller->removePart(0);
        c.refuse(*controller);
        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        controller->runNest();
        EXPECT_FALSE(controller->isRunning());
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.first().first().toString(), c.error);
        EXPECT_EQ(controller->resultCopyPartIds(), copyPartIds);
        EXPECT_EQ(controller->resultPartIdNames(), partIdNames);
        EXPECT_EQ(shownPartKeys(), keys);
    }
}

// Regression: a Stop while the worker was still packing a sheet threw away the sheet it then
// committed, so the cancelled run showed no layout at all.
TEST_F(RunSavesTest, aStopDuringPlacementKeepsThePlacedSheetShownAndStoresNothing)
{
    for (bool sheetBeforeStop : {true, false}) {
        SCOPED_TRACE(sheetBeforeStop ? "sheet shown before Stop" : "sheet committed on Stop");
        controller.reset();
        QFile::remove(resultFile(kIdA));
        openSavedDraft();
        startRun();
        emit worker->finished(sheetOfCopies({0, 1}), 40, 2);
        waitForThreadEnd();
        const QByteArray stored = readBytes(resultFile(kIdA));
        ASSERT_FALSE(stored.isEmpty());

        startRun();
        const QList<SheetNestResult> placed = sheetOfCopies({0, 1, 2}, 40.0);
        if (sheetBeforeStop)
            emit worker->liveResult(placed);
        controller->cancel();
        if (!sheetBeforeStop)
            emit worker->liveResult(placed);
        emit worker->finished({}, 40, 0);
        waitForThreadEnd();

        EXPECT_FALSE(controller->isRunning());
        EXPECT_EQ(controller->resultSummary(), "Nest cancelled.");
        ASSERT_EQ(controller->nestResultSheets().size(), 1);
        EXPECT_EQ(controller->nestResultSheets().first().groups.size(), 3);
        EXPECT_EQ(readBytes(resultFile(kIdA)), stored);
        EXPECT_FALSE(job(kIdA).contains("runInProgress"));
    }
}

// Regression: deleting the open job while its run was placing let the sheet the stopped run then
// committed back onto the emptied view, as "Nest cancelled." with a layout that could be
// exported; a Stop keeps what was placed, a delete keeps nothing.
TEST_F(RunSavesTest, deletingTheOpenJobDuringItsRunShowsNothingOfTheRun)
{
    struct Case {
        const char *name;
        bool stopFirst;
        bool sheetBeforeDelete;
        bool placementDone;
    } const cases[] = {
        {"sheet committed after the delete", false, false, false},
        {"sheet shown before the delete", false, true, false},
        {"a Stop, then the delete", true, false, false},
        {"consolidating", false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        openSavedDraft();
        startRun();
        const QList<SheetNestResult> placed = sheetOfCopies({0, 1, 2});
        if (c.placementDone)
            emit worker->preliminaryResult(placed, 40, 3);
        else if (c.sheetBeforeDelete)
            emit worker->liveResult(placed);
        if (c.stopFirst)
            controller->cancel();
        controller->deleteSavedJobById(kIdA);
        emit worker->liveResult(placed);
        emit worker->finished(placed, 40, 3);
        waitForThreadEnd();

        EXPECT_FALSE(controller->isRunning());
        EXPECT_FALSE(controller->isConsolidating());
        EXPECT_TRUE(controller->nestResultSheets().isEmpty());
        EXPECT_TRUE(controller->resultSheets().isEmpty());
        EXPECT_EQ(controller->resultSummary(), "");
        EXPECT_EQ(controller->consolidationStatus(), "");
        EXPECT_FALSE(controller->resultPartial());
        const QString dxf = dataFolder() + "/deleted.dxf";
        EXPECT_FALSE(controller->exportDxf(dxf));
        EXPECT_FALSE(QFileInfo::exists(dxf));
        EXPECT_FALSE(QFileInfo::exists(resultFile(kIdA)));
        EXPECT_FALSE(QFileInfo::exists(partsFile(kIdA)));
        EXPECT_TRUE(controller->savedJobs().isEmpty());
    }
}

// Regression: a layout a Stop kept opened again, or came back from an optimise run, as a
// finished nest, so Review called it complete and blamed the unplaced parts on a lack of room.
TEST_F(RunSavesTest, aStoppedLayoutStoredByAHandEditOpensAgainAsStopped)
{
    openSavedDraft();
    startRun();
    controller->cancel();
    emit worker->liveResult(sheetOfCopies({0, 1}));
    emit worker->finished({}, 40, 0);
    waitForThreadEnd();
    ASSERT_TRUE(controller->resultPartial());
    ASSERT_TRUE(controller->moveResultPart(0, 1, 0, 60, 50));
    ASSERT_TRUE(controller->resultPartial());

    ASSERT_TRUE(controller->loadSavedJobById(kIdA));
    ASSERT_EQ(controller->nestResultSheets().size(), 1);
    EXPECT_TRUE(controller->resultPartial());

    // Optimising it rearranges the parts it holds; the parts the Stop left out stay out.
    controller->optimizeNest();
    ASSERT_TRUE(worker && worker->refineMode);
    emit worker->finished(worker->inputLayout, 40, 2);
    waitForThreadEnd();
    EXPECT_TRUE(controller->resultPartial());

    // A finished run of the job stores a layout that opens as finished.
    controller->setSheetEnabled(0, true);
    startRun();
    emit worker->finished(sheetOfCopies({0, 1, 2}), 40, 3);
    waitForThreadEnd();
    EXPECT_FALSE(controller->resultPartial());
    ASSERT_TRUE(controller->loadSavedJobById(kIdA));
    EXPECT_FALSE(controller->resultPartial());
}

// Regression: opening another job kept the run status, the consolidation text and the elapsed
// clock of the run of the job shown before.
TEST_F(RunSavesTest, anOpenedJobShowsNoTextOfAnotherJobsRun)
{
    startWith({savedEntry(kIdA, "A", "draft"), savedEntry(kIdB, "B", "draft")});
    prepareRunOn("A");
    startRun();
    emit worker->preliminaryResult(sheetOfCopies({0, 1, 2}), 40, 3);
    QTest::qWait(20);
    emit worker->finished(sheetOfCopies({0, 1, 2}), 40, 3);
    waitForThreadEnd();
    ASSERT_FALSE(controller->consolidationStatus().isEmpty());
    ASSERT_GT(controller->runElapsedMs(), 0);
    const QString summaryOfA = controller->resultSummary();
    ASSERT_FALSE(summaryOfA.isEmpty());

    ASSERT_TRUE(controller->loadSavedJobById(kIdB));
    EXPECT_TRUE(controller->nestResultSheets().isEmpty());
    EXPECT_EQ(controller->resultSummary(), "");
    EXPECT_EQ(controller->consolidationStatus(), "");
    EXPECT_EQ(controller->runElapsedMs(), 0);

    // A job opened with its stored layout shows that layout's own summary, nothing of the run.
    ASSERT_TRUE(controller->loadSavedJobById(kIdA));
    EXPECT_EQ(controller->resultSummary(), summaryOfA);
    EXPECT_EQ(controller->consolidationStatus(), "");
    EXPECT_EQ(controller->runElapsedMs(), 0);
}
