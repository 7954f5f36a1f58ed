// Optimise and fill runs of the controller from a finished nest, driven by a stand-in worker:
// their refusals, the worker they start, the seed in worker form, the discard on an edit and
// where their outcomes are stored.
#include "jobStoreRecordsFixture.h"

#include "nestingWorker.h"

namespace {

// Builds a filler row with a 20 by 20 outline. The flags make the two kinds of row a fill can't
// use: one marked invalid, and one with no outline though its bounds still read 20 by 20.
NestingPartEntry filler(const QString &name, int qty, bool valid = true, bool withOutline = true)
{
    NestingPartEntry part;
    part.name = name;
    part.qty = qty;
    part.valid = valid;
    if (withOutline)
        part.polygons = {QPolygonF(QRectF(0, 0, 20, 20))};
    part.bounds = QRectF(0, 0, 20, 20);
    return part;
}

// The tests play the worker's part: they emit its signals, and the sheets passed to finished are
// what the controller takes as the run's outcome. Jobs A and B both start as drafts, with a run
// prepared on A.
class FollowUpRunTest : public RunRecordsTest
{
public:
    using RunRecordsTest::controller;

    // Loops over cases call TearDown and SetUp by hand for a fresh start, so whatever a test
    // relies on at its beginning has to be arranged here.
    void SetUp() override
    {
        RunRecordsTest::SetUp();
        startWith({savedEntry(kIdA, "A", "draft"), savedEntry(kIdB, "B", "draft")});
        prepareRunOn("A");
    }

    // A finished nest of `count` sheets, two copies of the job's parts each, on the current job.
    void nestSheets(int count, const QString &name = QStringLiteral("Sheet 1"))
    {
        startRun();
        QList<SheetNestResult> sheets;
        for (int i = 0; i < count; ++i) {
            const QString sheetName = i == 0 ? name : QStringLiteral("%1 (#%2)").arg(name).arg(i + 1);
            // Sheet i holds copies 2i and 2i + 1, so no id appears twice in the nest: five sheets
            // carry copies 0 to 9.
            sheets.append(looseSheet(sheetName, 3000, 1500,
                                     {placedCopy(*controller, 2 * i, 20, 20),
                                      placedCopy(*controller, 2 * i + 1, 120, 20)}));
        }
        emit worker->finished(sheets, 40, 2 * count);
        // An optimise or a fill is turned down while the previous worker's thread is still ending,
        // so the helper returns only once that thread has gone.
        waitForThreadEnd();
        ASSERT_EQ(controller->nestResultSheets().size(), count);
    }

    void startOptimise()
    {
        controller->optimizeNest();
        ASSERT_TRUE(worker);
        ASSERT_TRUE(worker->refineMode);
    }

    // One sheet holding the given copies of the run just started, each named after the part
    // the run's copy table gives it, as the worker names them.
    QList<SheetNestResult> sheetOfCopies(const QString &name, double w, double h,
                                         const QList<int> &copies) const
    {
        QList<PlacedGroup> groups;
        double x = 20.0;
        for (int copy : copies) {
            // The lookup goes through the controller's present copy table, so the helper has to be
            // called after startRun of the run it is meant for. An id that the table lacks gives
            // an empty part id.
            const QString partId = controller->resultCopyPartIds().value(copy);
            groups.append(placedSquare(controller->resultPartIdNames().value(partId), copy, x, 20));
            x += 50.0;
        }
        return {looseSheet(name, w, h, groups)};
    }

    // Ends the stand-in run with `sheets` and waits for its thread.
    void finishWith(const QList<SheetNestResult> &sheets, int requested, int placed)
    {
        emit worker->finished(sheets, requested, placed);
        waitForThreadEnd();
    }
};

} // namespace

// An optimise needs a shown result, starts from it and keeps it available. The test covers the
// refusal without a result, the state while refining, and the silent refusals until the worker's
// thread has ended.
TEST_F(FollowUpRunTest, optimiseStartsFromTheShownResult)
{
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    controller->optimizeNest();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toString(), "Run nesting first, then optimise the result.");
    EXPECT_FALSE(controller->isRefining());

    nestSheets(5);
    QSignalSpy progress(controller.get(), &NestingController::progressChanged);
    QSignalSpy consolidating(controller.get(), &NestingController::consolidatingChanged);
    startOptimise();
    EXPECT_EQ(controller->consolidationStatus(),
              "Searching hole positions and group rearrangements. The current result remains "
              "available.");
    EXPECT_TRUE(controller->isConsolidating());
    EXPECT_TRUE(controller->isRefining());
    EXPECT_FALSE(controller->isRunning());
    EXPECT_EQ(consolidating.count(), 1);
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(controller->progressPlaced(), 10);
    // The demo job asks for more copies than the stand-in nest placed.
    EXPECT_EQ(controller->progressTot(), std::max(controller->totalQuantity(), 10));
    EXPECT_EQ(worker->requestedTotal, controller->progressTot());
    EXPECT_EQ(worker->inputLayout.size(), 5);
    EXPECT_TRUE(worker->polygons.isEmpty());
    EXPECT_FALSE(worker->fillMode);
    EXPECT_EQ(worker->engineSlot, nullptr);

    // Nothing starts while it refines, cancels or winds down.
    NestingWorker *first = worker;
    controller->optimizeNest();
    controller->cancel();
    EXPECT_TRUE(controller->isCanceling());
    controller->optimizeNest();
    // The outcome has arrived, but the thread lives on until the wait below, so the optimizeNest
    // call after this line meets a worker that is still winding down.
    emit worker->finished(worker->inputLayout, 10, 10);
    controller->optimizeNest();
    EXPECT_EQ(worker.data(), first);
    EXPECT_EQ(errors.count(), 1);
    waitForThreadEnd();
    EXPECT_FALSE(controller->isCanceling());
    EXPECT_FALSE(controller->isConsolidating());
}

// Sheets nested with margins 10/5/10/5 go to the worker on their usable area, at the
// coordinates the worker nested them at, whatever the controller's margins are now; handed
// straight back they show as before.
TEST_F(FollowUpRunTest, theSeedIsInWorkerFormAndComesBackUnchanged)
{
    controller->setSheetName(0, "Sheet A");
    controller->setSheetSize(0, 1000, 500);
    // Margins of 10 at the left and right and 5 at the top and bottom leave 980 by 490 of the 1000
    // by 500 sheet, which is the size the nested sheets below are given.
    controller->setEdgeMargins(10, 5, 10, 5);
    startRun();
    // Halves and quarters are exact in a double, so a coordinate moved by a margin and back, such
    // as 0.5 to 10.5 to 0.5, comes out equal and the contours can be compared without a tolerance.
    QList<SheetNestResult> nested;
    for (const char *name : {"Sheet A", "Sheet A (#2)", "Sheet A (#3)"})
        nested.append(looseSheet(name, 980, 490,
                                 {placedSquare("a", int(nested.size()), 0.5, 0),
                                  placedSquare("b", 10 + int(nested.size()), 200, 477.25, 12.5)}));
    emit worker->finished(nested, 6, 6);
    waitForThreadEnd();
    const QVariantList before = controller->resultSheets();
    // Other margins now would make the nest out of date, and an out-of-date nest is not
    // optimised: the seed's margins come from its sheets alone.
    startOptimise();
    ASSERT_EQ(worker->inputLayout.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        const SheetNestResult &seed = worker->inputLayout[i];
        EXPECT_EQ(seed.width, 980.0) << i;
        EXPECT_EQ(seed.height, 490.0) << i;
        // The seed's width and height already leave the margins out, so all four margins and the
        // edge margin have to be 0, or they would count twice.
        EXPECT_EQ(QList<double>({seed.marginLeft, seed.marginTop, seed.marginRight,
                                 seed.marginBottom, seed.edgeMargin}),
                  QList<double>(5, 0.0))
            << i;
        EXPECT_EQ(seed.groups[1].contour, nested[i].groups[1].contour) << i;
        EXPECT_EQ(seed.flatPolygons, nested[i].flatPolygons) << i;
    }
    finishWith(worker->inputLayout, 6, 6);
    EXPECT_EQ(controller->resultSheets(), before);
    EXPECT_EQ(controller->nestResultSheets().first().marginLeft, 10.0);
}

// A stored result whose margins are negative (a file written by another tool or by hand) goes
// to the worker as if they were 0: the whole sheet, the coordinates unchanged.
TEST_F(FollowUpRunTest, negativeStoredMarginsCountAsZeroInTheSeed)
{
    nestSheets(1);
    QJsonObject stored = QJsonDocument::fromJson(readBytes(resultFile(kIdA))).object();
    // JSON arrays and objects are values here: toArray and toObject give copies, so the changed
    // sheet has to go back into the array, and the array into the object, before the file is
    // written.
    QJsonArray sheets = stored.value("sheets").toArray();
    QJsonObject sheet = sheets.first().toObject();
    sheet.insert("margins", QJsonArray{-5, -2, 0, -1});
    sheets.replace(0, sheet);
    stored.insert("sheets", sheets);
    QFile file(resultFile(kIdA));
    // Truncate drops the old content, so a shorter new text leaves no tail of the old one. The
    // close below writes out the buffer before the controller reads the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(stored).toJson());
    file.close();
    ASSERT_TRUE(controller->restoreStoredResult(kIdA));
    const SheetNestResult shown = controller->nestResultSheets().first();
    ASSERT_EQ(shown.marginLeft, -5.0);

    startOptimise();
    ASSERT_EQ(worker->inputLayout.size(), 1);
    const SheetNestResult &seed = worker->inputLayout.first();
    // Taking the left margin of -5 off as it stands would make the seed at least 5 wider than the
    // sheet, since width - (-5) = width + 5. Counted as 0 it leaves the width alone.
    EXPECT_EQ(seed.width, shown.width);
    EXPECT_EQ(seed.height, shown.height);
    EXPECT_EQ(QList<double>({seed.marginLeft, seed.marginTop, seed.marginRight,
                             seed.marginBottom}),
              QList<double>(4, 0.0));
    ASSERT_EQ(seed.groups.size(), shown.groups.size());
    EXPECT_EQ(seed.groups.first().contour, shown.groups.first().contour);
    finishWith(worker->inputLayout, 2, 2);
}

// An edit of the spacing, margins, sheets or parts asks the worker to stop, and from then on
// nothing it sends may reach the view, the status or the stored file. The edit is made twice, and
// the repeat must not count as a second discard.
TEST_F(FollowUpRunTest, anEditDiscardsTheRunningOptimiseOnce)
{
    struct Case {
        const char *label;
        std::function<void(NestingController &)> edit;
    };
    const Case cases[] = {
        {"spacing", [](NestingController &c) { c.setSpacing(7); }},
        {"margin", [](NestingController &c) { c.setEdgeMargins(3, 3, 3, 3); }},
        {"sheet", [](NestingController &c) { c.setSheetSize(0, 2000, 1000); }},
        {"part", [](NestingController &c) { c.setPartChecked(0, false); }},
    };
    for (const Case &c : cases) {
        // The framework has already run SetUp once, so each pass first tears that down; what the
        // last pass sets up is left to the framework's own TearDown.
        TearDown();
        SetUp();
        nestSheets(1);
        const QVariantList before = controller->resultSheets();
        const QByteArray stored = readBytes(resultFile(kIdA));
        ASSERT_FALSE(stored.isEmpty()) << c.label;
        startOptimise();
        c.edit(*controller);
        EXPECT_TRUE(worker->isStopRequested()) << c.label;
        // Made after the first edit, so a second discard, or a late message that revives the
        // optimise, would show as a count above 0.
        QSignalSpy consolidating(controller.get(), &NestingController::consolidatingChanged);
        c.edit(*controller);
        emit worker->refinementStatus("Trial 4");
        emit worker->liveResult({looseSheet("Sheet 1", 3000, 1500, {placedSquare("a", 0, 0, 0)})});
        EXPECT_EQ(consolidating.count(), 0) << c.label;
        // This late outcome holds one copy where the shown nest has two, so adopting it would
        // change both the view and the stored file.
        finishWith({looseSheet("Sheet 1", 3000, 1500, {placedSquare("a", 0, 0, 0)})}, 2, 1);
        EXPECT_EQ(controller->consolidationStatus(),
                  "Optimisation discarded: the parts, sheets or spacing changed.")
            << c.label;
        EXPECT_FALSE(controller->isRefining()) << c.label;
        EXPECT_EQ(controller->resultSheets(), before) << c.label;
        EXPECT_EQ(readBytes(resultFile(kIdA)), stored) << c.label;
    }
}

// Regression: a cleared result came back with the optimise run's final layout, which was
// stored again in place of the result file just deleted.
TEST_F(FollowUpRunTest, clearingTheResultDropsTheRunningOptimise)
{
    nestSheets(2);
    startOptimise();
    // Clearing asks the worker to stop and deletes the stored file at once, before the worker has
    // answered. The file is looked for again after finished, since storing the outcome would bring
    // it back.
    controller->clearResult();
    EXPECT_TRUE(worker->isStopRequested());
    EXPECT_FALSE(QFileInfo::exists(resultFile(kIdA)));
    emit worker->refinementStatus("Trial 9");
    finishWith({looseSheet("Sheet 1", 3000, 1500, {placedSquare("a", 0, 0, 0)})}, 4, 1);
    EXPECT_TRUE(controller->nestResultSheets().isEmpty());
    EXPECT_TRUE(controller->resultSheets().isEmpty());
    EXPECT_EQ(controller->consolidationStatus(), QString());
    EXPECT_FALSE(controller->isRefining());
    EXPECT_FALSE(controller->isCanceling());
    EXPECT_FALSE(QFileInfo::exists(resultFile(kIdA)));
}

// Each case meets one refusal of runFillFreeSpace. In the running case no nest has finished
// either, yet the call is refused silently instead of asking for a nest, so the check for a run
// has to come before the check for a result.
TEST_F(FollowUpRunTest, fillRefusesInOrder)
{
    struct Case {
        const char *label;
        std::function<void(FollowUpRunTest &)> arrange;
        QString text; // empty: a silent refusal
    };
    // The lambdas can use t.controller because the fixture class redeclares it as public. C++ does
    // not let a test body, whose class derives from the fixture, reach a protected member through
    // a reference to the fixture.
    const auto withFillers = [](FollowUpRunTest &t) {
        t.controller->appendFillerEntries({filler("F", 2)});
    };
    const Case cases[] = {
        {"running",
         [&](FollowUpRunTest &t) {
             withFillers(t);
             t.startRun();
         },
         ""},
        {"consolidating",
         [&](FollowUpRunTest &t) {
             withFillers(t);
             t.startRun();
             emit t.worker->preliminaryResult(
                 {looseSheet("Sheet 1", 3000, 1500, {placedSquare("a", 0, 0, 0)})}, 2, 1);
         },
         "Sheet optimisation is still finishing — please wait a moment."},
        {"no result", withFillers, "Run a nest first, then fill its free space."},
        {"no fillers", [](FollowUpRunTest &t) { t.nestSheets(1); },
         "Add parts to fill the free space first."},
        {"no usable filler",
         [](FollowUpRunTest &t) {
             t.nestSheets(1);
             // Each row fails one condition: the first has an outline but is not valid, the second
             // is valid but has no outline. A filler list that is not empty is therefore not
             // enough to start.
             t.controller->appendFillerEntries(
                 {filler("invalid", 1, false), filler("empty", 3, true, false)});
         },
         "No usable filler geometry."},
        {"previous worker winding down",
         [&](FollowUpRunTest &t) {
             t.nestSheets(1);
             t.startOptimise();
             // No wait follows, so the thread is still there when the fill is asked for. A result
             // and a usable filler are in place, which leaves the ending worker as the reason to
             // refuse.
             emit t.worker->finished(t.worker->inputLayout, 2, 2);
             withFillers(t);
         },
         "Previous run is still stopping — please wait a moment."},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        c.arrange(*this);
        NestingWorker *before = worker;
        const bool wasRunning = controller->isRunning();
        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        controller->runFillFreeSpace();
        EXPECT_EQ(errors.count(), c.text.isEmpty() ? 0 : 1) << c.label;
        if (!c.text.isEmpty() && !errors.isEmpty()) {
            EXPECT_EQ(errors.first().first().toString(), c.text) << c.label;
        }
        EXPECT_EQ(controller->isRunning(), wasRunning) << c.label;
        EXPECT_EQ(worker.data(), before) << c.label;
        // The first two cases leave a run open, which has to be finished before the wait. In the
        // last case finished was already emitted, so only the wait remains.
        if (controller->isRunning() || controller->isConsolidating())
            emit worker->finished({}, 2, 0);
        waitForThreadEnd();
    }
}

// Fillers are numbered past every copy id of the result and of its copy table, so a filled
// sheet never holds one id twice.
TEST_F(FollowUpRunTest, fillNumbersItsCopiesPastTheResultAndEndsWithItsSummary)
{
    struct Case {
        const char *label;
        int placed;
        QString summary;
    };
    const Case cases[] = {
        {"placed", 3, "Filled 3 part(s) into the free space."},
        {"no room", 0, "No room left on the sheet(s) for those parts."},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        nestSheets(2);
        // Two sheets of two copies use ids 0 to 3, so the search starts at 3 and rises with the
        // copy table, whose keys may run beyond the placed copies.
        int largest = 3;
        for (auto it = controller->resultCopyPartIds().cbegin();
             it != controller->resultCopyPartIds().cend(); ++it)
            largest = std::max(largest, it.key());
        controller->setJobStatus(kIdA, "exported");
        controller->appendFillerEntries({filler("F", 2), filler("G", 1)});
        QSignalSpy progress(controller.get(), &NestingController::progressChanged);
        controller->runFillFreeSpace();
        ASSERT_TRUE(worker) << c.label;
        EXPECT_TRUE(controller->isRunning()) << c.label;
        EXPECT_EQ(progress.count(), 1) << c.label;
        EXPECT_EQ(controller->progressTot(), 3) << c.label;
        EXPECT_TRUE(worker->fillMode) << c.label;
        EXPECT_FALSE(worker->refineMode) << c.label;
        EXPECT_NE(worker->engineSlot, nullptr) << c.label;
        // F asks for 2 copies and G for 1, giving three ids in a row in filler order. With 39 as
        // the largest id in use they would be 40, 41 and 42.
        EXPECT_EQ(worker->ids, (QList<int>{largest + 1, largest + 2, largest + 3})) << c.label;
        EXPECT_EQ(worker->names, (QList<QString>{"F", "F", "G"})) << c.label;
        EXPECT_EQ(worker->inputLayout.size(), 2) << c.label;

        QList<SheetNestResult> filled = worker->inputLayout;
        for (int i = 0; i < c.placed; ++i)
            filled[0].groups.append(placedSquare("F", largest + 1 + i, 200 + 50 * i, 0));
        rebuildFlatLists(filled[0]);
        const QByteArray storedBefore = readBytes(resultFile(kIdA));
        finishWith(filled, 3, c.placed);
        EXPECT_EQ(controller->resultSummary(), c.summary) << c.label;
        // A finished fill uses up the filler list and writes the result file again, even when none
        // of the fillers found room.
        EXPECT_TRUE(controller->fillerParts().isEmpty()) << c.label;
        EXPECT_EQ(controller->nestResultSheets().first().groups.size(), 2 + c.placed) << c.label;
        EXPECT_NE(readBytes(resultFile(kIdA)), storedBefore) << c.label;
        // Only a fill that placed parts makes an export stale.
        EXPECT_EQ(job(kIdA).value("status").toString(), c.placed ? "nested" : "exported")
            << c.label;
        EXPECT_FALSE(controller->isRunning()) << c.label;
        EXPECT_FALSE(controller->isCanceling()) << c.label;
    }
}

TEST_F(FollowUpRunTest, aCancelledFillEndsIdleAndAFillAfterAnOptimiseStartsFromItsLayout)
{
    nestSheets(2);
    startOptimise();
    const QList<SheetNestResult> improved{looseSheet(
        "Sheet 1", 3000, 1500,
        {placedSquare("a", 0, 0, 0), placedSquare("a", 1, 50, 0), placedSquare("a", 2, 100, 0),
         placedSquare("a", 3, 150, 0)})};
    emit worker->liveResult(improved);
    finishWith(improved, 4, 4);
    ASSERT_EQ(controller->nestResultSheets().size(), 1);

    controller->appendFillerEntries({filler("F", 1)});
    controller->runFillFreeSpace();
    ASSERT_TRUE(worker);
    ASSERT_EQ(worker->inputLayout.size(), 1);
    EXPECT_EQ(worker->inputLayout.first().groups.size(), 4);
    // Placed ids 0 to 3 make 4 the lowest possible start. A copy table of n entries numbered from
    // 0 makes it n, so the larger of the two is the first free id.
    EXPECT_EQ(worker->ids, QList<int>{std::max(4, int(controller->resultCopyPartIds().size()))});
    controller->cancel();
    EXPECT_TRUE(worker->isStopRequested());
    finishWith(worker->inputLayout, 1, 0);
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(controller->isCanceling());
    EXPECT_EQ(controller->nestResultSheets().size(), 1);
}

// Regression: after opening another job, optimise, fill and edit outcomes were stored into the
// job of the last nest run.
TEST_F(FollowUpRunTest, outcomesGoToTheJobWhoseLayoutIsShown)
{
    // B is nested first and A second, so A is the job of the last run when B is opened again. The
    // edit, the fill and the optimise below each have to change B's file and leave A's alone.
    ASSERT_FALSE(controller->adoptJobNamed("B").isEmpty());
    nestSheets(1, "Sheet B");
    ASSERT_FALSE(controller->adoptJobNamed("A").isEmpty());
    nestSheets(1);
    const QByteArray storedA = readBytes(resultFile(kIdA));
    ASSERT_FALSE(storedA.isEmpty());
    ASSERT_TRUE(controller->loadSavedJobById(kIdB));
    ASSERT_EQ(controller->nestResultSheets().first().name, "Sheet B");

    QByteArray storedB = readBytes(resultFile(kIdB));
    ASSERT_TRUE(controller->moveResultPart(0, 1, 0, 20, 0));
    EXPECT_NE(readBytes(resultFile(kIdB)), storedB);

    // Read again before the next step, so the comparison after it shows that this very step wrote
    // the file.
    storedB = readBytes(resultFile(kIdB));
    controller->appendFillerEntries({filler("F", 1)});
    controller->runFillFreeSpace();
    ASSERT_TRUE(worker);
    QList<SheetNestResult> filled = worker->inputLayout;
    filled[0].groups.append(placedSquare("F", worker->ids.first(), 500, 0));
    rebuildFlatLists(filled[0]);
    finishWith(filled, 1, 1);
    EXPECT_NE(readBytes(resultFile(kIdB)), storedB);

    storedB = readBytes(resultFile(kIdB));
    startOptimise();
    QList<SheetNestResult> improved = worker->inputLayout;
    improved[0].groups[0].contour.translate(0, 30);
    rebuildFlatLists(improved[0]);
    emit worker->liveResult(improved);
    finishWith(improved, 3, 3);
    EXPECT_NE(readBytes(resultFile(kIdB)), storedB);
    EXPECT_EQ(readBytes(resultFile(kIdA)), storedA);
}

// Regression: a fill after a run cancelled during placement started from the run before it, on
// a sheet no longer in the stock, and read its copy ids through the cancelled run's table.
TEST_F(FollowUpRunTest, aFillStartsFromTheShownLayoutWithItsOwnCopyTable)
{
    startRun();
    emit worker->finished(sheetOfCopies("Sheet 1", 3000, 1500, {0, 6, 10}), 40, 3);
    waitForThreadEnd();

    // Twice the copies per part, so the second run numbers every part's copies anew.
    controller->setSheetName(0, "Sheet B");
    controller->setSheetSize(0, 2000, 1000);
    controller->setMachineQuantity(2);
    startRun();
    const QList<SheetNestResult> partial = sheetOfCopies("Sheet B", 2000, 1000, {0, 13, 21});
    emit worker->liveResult(partial);
    controller->cancel();
    // The run ends without sheets, so the one sheet shown afterwards can only be the layout that
    // liveResult brought before the cancel.
    finishWith({}, 80, 3);
    ASSERT_EQ(controller->resultSummary(), "Nest cancelled.");
    ASSERT_EQ(controller->nestResultSheets().size(), 1);

    controller->appendFillerEntries({filler("F", 1)});
    controller->runFillFreeSpace();
    ASSERT_TRUE(worker);
    ASSERT_EQ(worker->inputLayout.size(), 1);
    const SheetNestResult &seed = worker->inputLayout.first();
    EXPECT_EQ(seed.name, "Sheet B");
    EXPECT_EQ(QSizeF(seed.width, seed.height), QSizeF(2000, 1000));
    ASSERT_EQ(seed.groups.size(), partial.first().groups.size());
    // Each copy id is read through the controller's table and has to lead to the name the group
    // was given from the second run's table. Through the first run's table an id such as 13 could
    // name another part.
    for (const PlacedGroup &group : seed.groups) {
        const QString partId = controller->resultCopyPartIds().value(group.sourceItemId);
        EXPECT_EQ(controller->resultPartIdNames().value(partId), group.name)
            << "copy " << group.sourceItemId;
    }
    finishWith(worker->inputLayout, 1, 0);
    EXPECT_EQ(controller->nestResultSheets().first().name, "Sheet B");
}
