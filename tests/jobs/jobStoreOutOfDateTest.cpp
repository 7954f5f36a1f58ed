// A nest whose job changed after it was made: which edits of the parts and the stock make the
// shown result out of date, what that does to the job's status, and that the stored layout is
// kept all the same.
#include "jobStoreRecordsFixture.h"

#include <functional>

namespace {

class OutOfDateTest : public RunRecordsTest
{
protected:
    // Demo parts on the first sheet in draft A, nested once (with the given edge margin) and
    // saved: A is "nested".
    void nestJobA(double margin = 0.0)
    {
        startWith({savedEntry(kIdA, "A", "draft")});
        prepareRunOn("A");
        controller->setEdgeMargin(margin);
        startRun();
        QList<PlacedGroup> groups;
        for (int copy : {0, 6, 10})
            groups.append(placedCopy(*controller, copy, 20.0 + 50.0 * copy, 20));
        emit worker->finished({looseSheet("Sheet 1", 3000, 1500, groups)}, 40, 3);
        waitForThreadEnd();
        controller->saveNow();
        ASSERT_TRUE(waitForState("saved"));
        ASSERT_EQ(job(kIdA).value("status").toString(), "nested");
        ASSERT_FALSE(controller->resultOutOfDate());
    }

    // The job's entry in the catalogue file.
    QJsonObject catalogueEntry(const QString &id) const
    {
        for (const QJsonValue &entry : QJsonDocument::fromJson(readBytes(catalogue())).array()) {
            if (entry.toObject().value("jobId").toString() == id)
                return entry.toObject();
        }
        return {};
    }

    // The placed outlines of the shown result, sheet by sheet.
    QList<QList<QPolygonF>> shownLayout() const
    {
        QList<QList<QPolygonF>> layout;
        for (const SheetNestResult &sheet : controller->nestResultSheets())
            layout.append(sheet.flatPolygons);
        return layout;
    }
};

} // namespace

// Regression: after a nest, a changed quantity left the job "nested" and the result shown as
// current, so Review claimed success over a layout with the old quantities.
TEST_F(OutOfDateTest, editsOfWhatWasNestedMakeTheResultOutOfDate)
{
    struct Case {
        const char *name;
        std::function<void(NestingController &)> edit;
        bool outOfDate;
        // The status of A once the edit is saved, and the job then current.
        const char *status;
        const char *currentJob;
    };
    const Case cases[] = {
        {"quantity", [](NestingController &c) { c.setPartQuantity(1, 9); }, true, "draft", "A"},
        {"machine quantity", [](NestingController &c) { c.setMachineQuantity(3); }, true,
         "draft", "A"},
        {"part left out", [](NestingController &c) { c.setPartChecked(2, false); }, true,
         "draft", "A"},
        {"sheet size", [](NestingController &c) { c.setSheetSize(0, 2000, 1000); }, true,
         "draft", "A"},
        {"sheet quantity", [](NestingController &c) { c.setSheetQuantity(0, 4); }, true,
         "draft", "A"},
        // The layout keeps the spacing it was nested at, whatever the report then prints.
        {"spacing", [](NestingController &c) { c.setSpacing(c.spacing() + 3.0); }, true,
         "draft", "A"},
        // A part gone changes the job's part set: the nested job keeps its parts and layout,
        // and the edit becomes a job of its own.
        {"part removed", [](NestingController &c) { c.removePart(0); }, true, "nested",
         "A Edited"},
        {"part material", [](NestingController &c) { c.setPartMaterial(0, "Alu"); }, false,
         "nested", "A"},
        {"run sheet selection", [](NestingController &c) { c.setSheetEnabled(0, false); },
         false, "nested", "A"},
        {"quantity put back",
         [](NestingController &c) {
             const int qty = c.partEntries().at(1).qty;
             c.setPartQuantity(1, qty + 1);
             c.setPartQuantity(1, qty);
         },
         false, "nested", "A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        nestJobA();
        const QByteArray storedLayout = readBytes(resultFile(kIdA));
        ASSERT_FALSE(storedLayout.isEmpty());
        const QList<QList<QPolygonF>> shown = shownLayout();
        QSignalSpy changed(controller.get(), &NestingController::resultOutOfDateChanged);

        c.edit(*controller);
        EXPECT_EQ(controller->resultOutOfDate(), c.outOfDate);
        if (c.outOfDate) {
            EXPECT_EQ(changed.count(), 1);
        }
        controller->saveNow();
        ASSERT_TRUE(waitForState("saved"));

        EXPECT_EQ(job(kIdA).value("status").toString(), c.status);
        EXPECT_EQ(controller->currentJobName(), c.currentJob);
        // The layout is still the last one made: shown, stored and counted as before.
        EXPECT_EQ(shownLayout(), shown);
        EXPECT_EQ(readBytes(resultFile(kIdA)), storedLayout);
        EXPECT_TRUE(job(kIdA).value("hasResult").toBool());
        EXPECT_EQ(controller->resultOutOfDate(), c.outOfDate);
    }
}

// A new run's result is current again, and so is a stored layout opened with the parts it was
// nested from; one whose job's quantities were changed in place before is opened out of date.
TEST_F(OutOfDateTest, aNewResultAndAMatchingStoredOneAreCurrent)
{
    nestJobA();
    controller->setPartQuantity(1, 9);
    ASSERT_TRUE(controller->resultOutOfDate());
    controller->saveNow();
    ASSERT_TRUE(waitForState("saved"));
    startRun();
    EXPECT_FALSE(controller->resultOutOfDate());
    emit worker->finished({looseSheet("Sheet 1", 3000, 1500, {placedCopy(*controller, 0, 20, 20)})},
                          40, 1);
    waitForThreadEnd();
    EXPECT_FALSE(controller->resultOutOfDate());
    controller->saveNow();
    ASSERT_TRUE(waitForState("saved"));
    EXPECT_EQ(job(kIdA).value("status").toString(), "nested");

    ASSERT_TRUE(controller->loadSavedJobById(kIdA));
    ASSERT_FALSE(controller->nestResultSheets().isEmpty());
    EXPECT_FALSE(controller->resultOutOfDate());

    // The parts file as an earlier build left it: a quantity saved over a nested job.
    QJsonObject parts = QJsonDocument::fromJson(readBytes(partsFile(kIdA))).object();
    QJsonArray rows = parts.value("parts").toArray();
    QJsonObject row = rows.at(0).toObject();
    row.insert("qty", row.value("qty").toInt() + 5);
    rows.replace(0, row);
    parts.insert("parts", rows);
    writeJson(partsFile(kIdA), QJsonDocument(parts));
    ASSERT_TRUE(controller->loadSavedJobById(kIdA));
    ASSERT_FALSE(controller->nestResultSheets().isEmpty());
    EXPECT_TRUE(controller->resultOutOfDate());
}

// Regression: the stored layout did not say what it was nested with, so opening the job again,
// or starting the program again, took the job's edited spacing and stock as its basis and
// showed the old layout as current; an edge margin never counted at all. Each input counts
// alone, to the tenth of a millimetre: one side's margin, the stock's thickness, 0.2 mm of
// spacing, 0.4 mm of sheet width.
TEST_F(OutOfDateTest, outOfDateSurvivesReopeningAndRestarting)
{
    constexpr double kNestedMargin = 10.0;
    const QMarginsF nestedMargins(kNestedMargin, kNestedMargin, kNestedMargin, kNestedMargin);
    const auto sides = [](double left, double top, double right, double bottom) {
        return [=](NestingController &c) { c.setEdgeMargins(left, top, right, bottom); };
    };
    struct Case {
        const char *name;
        std::function<void(NestingController &)> edit;
        // The edge margins (left, top, right, bottom) the interface pushes from the sheet
        // preset after a restart.
        QMarginsF marginsAfterRestart;
        bool outOfDate;
    };
    const Case cases[] = {
        {"spacing", [](NestingController &c) { c.setSpacing(c.spacing() + 3.0); }, nestedMargins,
         true},
        {"spacing by 0.2 mm", [](NestingController &c) { c.setSpacing(c.spacing() + 0.2); },
         nestedMargins, true},
        {"sheet size", [](NestingController &c) { c.setSheetSize(0, 2000, 1000); }, nestedMargins,
         true},
        {"sheet width by 0.4 mm",
         [](NestingController &c) {
             const StockSheet sheet = c.stockSheets().at(0);
             c.setSheetSize(0, sheet.width + 0.4, sheet.height);
         },
         nestedMargins, true},
        {"sheet thickness",
         [](NestingController &c) {
             c.setSheetThickness(0, c.stockSheets().at(0).thickness + 1.0);
         },
         nestedMargins, true},
        {"sheet quantity", [](NestingController &c) { c.setSheetQuantity(0, 4); }, nestedMargins,
         true},
        {"edge margin", [](NestingController &c) { c.setEdgeMargin(60.0); },
         QMarginsF(60, 60, 60, 60), true},
        {"left margin", sides(25, 10, 10, 10), QMarginsF(25, 10, 10, 10), true},
        {"top margin", sides(10, 25, 10, 10), QMarginsF(10, 25, 10, 10), true},
        {"right margin", sides(10, 10, 25, 10), QMarginsF(10, 10, 25, 10), true},
        {"bottom margin", sides(10, 10, 10, 25), QMarginsF(10, 10, 10, 25), true},
        // The run toolbar pushes the preset's margins on every visit of the Nesting page.
        {"same margin pushed again", sides(10, 10, 10, 10), nestedMargins, false},
        {"nothing", [](NestingController &) {}, nestedMargins, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        nestJobA(kNestedMargin);
        c.edit(*controller);
        controller->saveNow();
        ASSERT_TRUE(waitForState("saved"));
        EXPECT_EQ(controller->resultOutOfDate(), c.outOfDate) << "before reopening";

        ASSERT_TRUE(controller->loadSavedJobById(kIdA));
        ASSERT_FALSE(controller->nestResultSheets().isEmpty());
        EXPECT_EQ(controller->resultOutOfDate(), c.outOfDate) << "after reopening";

        // The status as a job list left it: opening the job settles it again.
        controller->setJobStatus(kIdA, "nested");
        controller.reset();
        startWithStandInWorker();
        const QMarginsF &m = c.marginsAfterRestart;
        controller->setEdgeMargins(m.left(), m.top(), m.right(), m.bottom());
        ASSERT_TRUE(controller->loadSavedJobById(kIdA));
        ASSERT_FALSE(controller->nestResultSheets().isEmpty());
        EXPECT_EQ(controller->resultOutOfDate(), c.outOfDate) << "after a restart";
        EXPECT_EQ(job(kIdA).value("status").toString(), c.outOfDate ? "draft" : "nested");
    }
}

// A part moved by hand on an out-of-date layout makes a new layout of the same nest: it keeps
// the spacing, margins and stock that nest was made with. Stored with today's instead, the job
// would open again with the old layout shown as current.
TEST_F(OutOfDateTest, aHandEditOfAnOutOfDateLayoutKeepsWhatItWasNestedWith)
{
    struct Case {
        const char *name;
        std::function<void(NestingController &)> edit;
    };
    const Case cases[] = {
        {"spacing", [](NestingController &c) { c.setSpacing(c.spacing() + 0.2); }},
        {"edge margin", [](NestingController &c) { c.setEdgeMargin(25.0); }},
        {"sheet thickness",
         [](NestingController &c) {
             c.setSheetThickness(0, c.stockSheets().at(0).thickness + 1.0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        nestJobA(10.0);
        const double nestedSpacing = controller->spacing();
        const QJsonObject nested = QJsonDocument::fromJson(readBytes(resultFile(kIdA))).object();
        c.edit(*controller);
        ASSERT_TRUE(controller->resultOutOfDate());

        const QByteArray before = readBytes(resultFile(kIdA));
        ASSERT_TRUE(controller->moveResultPart(0, 0, 0, 100, 0));
        const QByteArray after = readBytes(resultFile(kIdA));
        ASSERT_NE(after, before) << "the edited layout is stored";
        const QJsonObject stored = QJsonDocument::fromJson(after).object();
        EXPECT_EQ(stored.value("nestedSpacing").toDouble(), nestedSpacing);
        for (const char *key : {"nestedSpacing", "nestedMargins", "nestedSheets"})
            EXPECT_EQ(stored.value(key), nested.value(key)) << key;
        EXPECT_TRUE(controller->resultOutOfDate()) << "after the edit";
        controller->saveNow();
        ASSERT_TRUE(waitForState("saved"));
        EXPECT_EQ(job(kIdA).value("status").toString(), "draft");

        ASSERT_TRUE(controller->loadSavedJobById(kIdA));
        ASSERT_FALSE(controller->nestResultSheets().isEmpty());
        EXPECT_TRUE(controller->resultOutOfDate()) << "after reopening";
        EXPECT_EQ(job(kIdA).value("status").toString(), "draft");
    }
}

// A layout stored by an earlier build records none of its inputs, and its parts file no edge
// margins: it opens as current and is judged against the job as opened from then on, and that is
// the basis every page reads, not the margins its sheets record.
TEST_F(OutOfDateTest, aLayoutStoredWithoutItsInputsOpensAsCurrent)
{
    nestJobA(10.0);
    QJsonObject stored = QJsonDocument::fromJson(readBytes(resultFile(kIdA))).object();
    ASSERT_TRUE(stored.contains("nestedSpacing"));
    for (const char *key : {"nestedSheets", "nestedSpacing", "nestedMargins"})
        stored.remove(key);
    writeJson(resultFile(kIdA), QJsonDocument(stored));
    controller->setSpacing(controller->spacing() + 3.0);
    controller->saveNow();
    ASSERT_TRUE(waitForState("saved"));
    const double savedSpacing = controller->spacing();
    QJsonObject parts = QJsonDocument::fromJson(readBytes(partsFile(kIdA))).object();
    ASSERT_TRUE(parts.contains("edgeMargins"));
    parts.remove("edgeMargins");
    writeJson(partsFile(kIdA), QJsonDocument(parts));

    controller.reset();
    startWithStandInWorker();
    controller->setEdgeMargin(60.0);
    ASSERT_TRUE(controller->loadSavedJobById(kIdA));
    ASSERT_FALSE(controller->nestResultSheets().isEmpty());
    EXPECT_FALSE(controller->resultOutOfDate());
    const NestBasis &basis = controller->resultBasis();
    EXPECT_EQ(basis.margins, QMarginsF(60, 60, 60, 60));
    EXPECT_EQ(basis.spacing, savedSpacing);
    const QVariantMap shown = controller->resultBasisView().value("margins").toMap();
    EXPECT_EQ(shown.value("top").toDouble(), 60.0);
    EXPECT_EQ(shown.value("left").toDouble(), 60.0);

    controller->setEdgeMargin(10.0);
    EXPECT_TRUE(controller->resultOutOfDate());
}

// Regression: the out-of-date verdict changed with every edit while the job lists learnt of it
// only at the next save, opening or margin change, so they called a job nested whose nest every
// page called out of date. The catalogue takes each change of the verdict at once.
TEST_F(OutOfDateTest, theJobListsTakeEveryChangeOfTheVerdictAtOnce)
{
    struct Case {
        const char *name;
        std::function<void(NestingController &)> edit;
        std::function<void(NestingController &)> undo;
    };
    int nestedQty = 0;
    double nestedWidth = 0.0;
    const Case cases[] = {
        {"quantity", [&](NestingController &c) { c.setPartQuantity(1, nestedQty + 4); },
         [&](NestingController &c) { c.setPartQuantity(1, nestedQty); }},
        {"spacing", [](NestingController &c) { c.setSpacing(c.spacing() + 2.0); },
         [](NestingController &c) { c.setSpacing(c.spacing() - 2.0); }},
        {"sheet size",
         [&](NestingController &c) { c.setSheetSize(0, nestedWidth + 500.0, 1500.0); },
         [&](NestingController &c) { c.setSheetSize(0, nestedWidth, 1500.0); }},
        {"part unchecked", [](NestingController &c) { c.setPartChecked(1, false); },
         [](NestingController &c) { c.setPartChecked(1, true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        nestJobA();
        nestedQty = controller->partEntries().at(1).qty;
        nestedWidth = controller->stockSheets().at(0).width;

        c.edit(*controller);
        ASSERT_TRUE(controller->resultOutOfDate());
        EXPECT_EQ(job(kIdA).value("status").toString(), "draft");
        EXPECT_EQ(catalogueEntry(kIdA).value("status").toString(), "draft");

        c.undo(*controller);
        ASSERT_FALSE(controller->resultOutOfDate());
        EXPECT_EQ(job(kIdA).value("status").toString(), "nested");
        EXPECT_EQ(catalogueEntry(kIdA).value("status").toString(), "nested");
    }
}

// Regression: with every part of a nested job left out of it (the whole library deselected), the
// job list kept "nested" while the job, opened, read out of date.
TEST_F(OutOfDateTest, aNestWhoseJobLostEveryPartIsOutOfDateInTheJobList)
{
    nestJobA();
    while (!controller->partEntries().isEmpty())
        controller->removePart(0);
    EXPECT_TRUE(controller->resultOutOfDate());
    EXPECT_EQ(job(kIdA).value("status").toString(), "draft");
    EXPECT_EQ(catalogueEntry(kIdA).value("status").toString(), "draft");

    // Saved so, then given a part again: the edit goes to a new job, and the job left behind
    // still holds no part of its nest.
    controller->saveNow();
    ASSERT_TRUE(waitForState("saved"));
    controller->addBlankPart();
    controller->saveNow();
    ASSERT_TRUE(waitForState("saved"));
    EXPECT_NE(controller->currentJobId(), kIdA);
    EXPECT_EQ(job(kIdA).value("status").toString(), "draft");
    EXPECT_EQ(catalogueEntry(kIdA).value("status").toString(), "draft");
}

// Regression: undoing the edit that made a nest out of date made it current again, but the job
// stayed a draft in the job lists.
TEST_F(OutOfDateTest, undoingTheEditGivesTheJobItsStatusBack)
{
    struct Case {
        const char *name;
        std::function<void(NestingController &)> edit;
        std::function<void(NestingController &)> undo;
    };
    int nestedQty = 0;
    const Case cases[] = {
        {"quantity", [&](NestingController &c) { c.setPartQuantity(1, nestedQty + 4); },
         [&](NestingController &c) { c.setPartQuantity(1, nestedQty); }},
        // A margin is no part of the parts file: no save follows it.
        {"edge margin", [](NestingController &c) { c.setEdgeMargin(60.0); },
         [](NestingController &c) { c.setEdgeMargin(10.0); }},
    };
    for (const Case &c : cases) {
        for (const char *status : {"nested", "exported"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + status);
            TearDown();
            SetUp();
            nestJobA(10.0);
            nestedQty = controller->partEntries().at(1).qty;
            if (QLatin1String(status) == QLatin1String("exported")) {
                controller->markJobExported(NestingController::ExportKind::Report);
                ASSERT_EQ(job(kIdA).value("status").toString(), "exported");
            }

            c.edit(*controller);
            controller->saveNow();
            ASSERT_TRUE(waitForState("saved"));
            ASSERT_TRUE(controller->resultOutOfDate());
            EXPECT_EQ(job(kIdA).value("status").toString(), "draft");

            c.undo(*controller);
            controller->saveNow();
            ASSERT_TRUE(waitForState("saved"));
            EXPECT_FALSE(controller->resultOutOfDate());
            EXPECT_EQ(job(kIdA).value("status").toString(), status);
        }
    }
}

// Regression: Optimize ran on a nest its job no longer matched and stored the outcome as the
// job's current nest.
TEST_F(OutOfDateTest, noFollowUpRunStartsFromAnOutOfDateNest)
{
    nestJobA();
    const QByteArray storedLayout = readBytes(resultFile(kIdA));
    controller->setPartQuantity(1, controller->partEntries().at(1).qty + 2);
    ASSERT_TRUE(controller->resultOutOfDate());
    QSignalSpy errors(controller.get(), &NestingController::errorReported);

    controller->optimizeNest();
    EXPECT_FALSE(controller->isConsolidating());
    controller->runFillFreeSpace();
    EXPECT_FALSE(controller->isRunning());
    ASSERT_EQ(errors.count(), 2);
    for (const QList<QVariant> &error : errors)
        EXPECT_TRUE(error.first().toString().contains("nest again")) << error.first().toString().toStdString();
    EXPECT_TRUE(controller->resultOutOfDate());
    EXPECT_EQ(readBytes(resultFile(kIdA)), storedLayout);
}

// Regression: clearing a nest while it was out of date left the job marked as an out-of-date
// nest, so its parts file recorded it as nested and the next added part forked it into an
// edited copy without asking, as if it still had a layout.
TEST_F(OutOfDateTest, aClearedOutOfDateNestLeavesAPlainDraft)
{
    nestJobA();
    controller->setPartQuantity(1, controller->partEntries().at(1).qty + 2);
    controller->saveNow();
    ASSERT_TRUE(waitForState("saved"));
    ASSERT_TRUE(controller->resultOutOfDate());

    controller->clearResult();
    controller->saveNow();
    ASSERT_TRUE(waitForState("saved"));
    EXPECT_EQ(job(kIdA).value("status").toString(), "draft");
    EXPECT_FALSE(job(kIdA).contains("outOfDateDraft"));
    EXPECT_FALSE(catalogueEntry(kIdA).contains("outOfDateDraft"));
    const QJsonObject record = QJsonDocument::fromJson(readBytes(partsFile(kIdA))).object();
    EXPECT_EQ(record.value("status").toString(), "draft");

    // A draft without a layout asks before its edited parts become a job of their own.
    QSignalSpy questions(controller.get(), &NestingController::forkDecisionRequested);
    QSignalSpy forks(controller.get(), &NestingController::jobForked);
    controller->addBlankPart();
    controller->saveNow();
    EXPECT_EQ(questions.count(), 1);
    EXPECT_EQ(forks.count(), 0);
    EXPECT_EQ(controller->currentJobId(), kIdA);
}
