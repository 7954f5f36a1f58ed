// Optimise and fill runs of the controller carried out by the real worker, from a nest that a
// stand-in worker finished with a layout the test chooses: what the user then sees, what is
// stored, and how refusals and stops end.
#include "jobStoreRecordsFixture.h"

#include "nestingWorker.h"

#include "congruence.h"
#include "exactGeometry.h"
#include "messageCapture.h"

namespace {

constexpr double kLeft = 10;
constexpr double kTop = 5;

NestingPartEntry squareFiller(const QString &name, int qty, double side)
{
    NestingPartEntry part;
    part.name = name;
    part.qty = qty;
    part.valid = true;
    part.polygons = {QPolygonF(QRectF(0, 0, side, side))};
    part.bounds = QRectF(0, 0, side, side);
    return part;
}

class RealFollowUpTest : public RunRecordsTest
{
public:
    using RunRecordsTest::controller;

    void SetUp() override
    {
        RunRecordsTest::SetUp();
        startWith({savedEntry(kIdA, "A", "draft")});
        prepareRunOn("A");
        controller->setSheetName(0, "Sheet A");
        controller->setSheetSize(0, 1000, 500);
        controller->setEdgeMargins(kLeft, kTop, 10, 5);
        controller->setSpacing(5);
        // Nest runs stay stand-ins; optimise and fill runs do their real work.
        controller->setWorkerStarter([this](QThread &t, NestingWorker &w) {
            if (!w.refineMode && !w.fillMode) {
                QObject::disconnect(&t, &QThread::started, &w, &NestingWorker::run);
                worker = &w;
            } else {
                worker = nullptr;
            }
            thread = &t;
            t.start();
        });
    }

    // A finished nest on sheets of 980 x 490 usable mm named "Sheet A", "Sheet A (#2)", ...
    void nestOn(const QList<QList<PlacedGroup>> &sheets)
    {
        QList<SheetNestResult> nested;
        for (const QList<PlacedGroup> &groups : sheets) {
            const QString name = nested.isEmpty()
                ? QStringLiteral("Sheet A")
                : QStringLiteral("Sheet A (#%1)").arg(nested.size() + 1);
            nested.append(looseSheet(name, 980, 490, groups));
        }
        runToFinal(nested);
        ASSERT_EQ(controller->nestResultSheets().size(), sheets.size());
    }

    void waitForRealRun()
    {
        ASSERT_TRUE(thread);
        QSignalSpy gone(thread.data(), &QObject::destroyed);
        ASSERT_TRUE(gone.wait(60000));
    }

    // Every shown sheet passes the exact check on its usable area, each copy id comes once and
    // every copy is a square of its part's side.
    void expectSoundLayout(const QHash<QString, double> &sides) const
    {
        QSet<int> ids;
        for (const SheetNestResult &sheet : controller->nestResultSheets()) {
            QList<PolygonNesting::PolygonGroup> onUsable;
            for (const PlacedGroup &group : sheet.groups) {
                EXPECT_FALSE(ids.contains(group.sourceItemId)) << group.sourceItemId;
                ids.insert(group.sourceItemId);
                const double side = sides.value(group.name);
                EXPECT_EQ(Congruence::mismatch(
                              Congruence::shapeOfLoops({QPolygonF(QRectF(0, 0, side, side))}),
                              Congruence::shapeOf(group)),
                          QString())
                    << group.name.toStdString();
                PolygonNesting::PolygonGroup moved{group.contour, group.holes, group.name, {},
                                                   group.sourceItemId};
                moved.contour.translate(-kLeft, -kTop);
                onUsable.append(moved);
            }
            EXPECT_EQ(ExactCheck::layoutProblems(onUsable, 980, 490, 5.0), QStringList())
                << sheet.name.toStdString();
        }
    }

    int shownCopies() const
    {
        int copies = 0;
        for (const SheetNestResult &sheet : controller->nestResultSheets())
            copies += int(sheet.groups.size());
        return copies;
    }
};

} // namespace

// A real fill of a nest, then a real optimise of the filled layout: both layouts are sound, and
// the search takes the filled one as a valid start.
TEST_F(RealFollowUpTest, aFilledLayoutIsSoundAndItsOptimiseIsNotRefused)
{
    nestOn({{placedSquare("a", 0, 0, 0, 100), placedSquare("a", 1, 105, 0, 100),
             placedSquare("a", 2, 210, 0, 100)}});
    controller->appendFillerEntries({squareFiller("F", 6, 40)});
    controller->runFillFreeSpace();
    waitForRealRun();
    EXPECT_EQ(controller->resultSummary(), "Filled 6 part(s) into the free space.");
    EXPECT_FALSE(controller->isRunning());
    ASSERT_EQ(shownCopies(), 9);
    expectSoundLayout({{"a", 100}, {"F", 40}});

    MessageCapture capture;
    controller->optimizeNest();
    ASSERT_TRUE(controller->isRefining());
    waitForRealRun();
    const QStringList lines = capture.linesStartingWith("REFINEMENT");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(" baselineValid=1 ")) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().endsWith(" validated=1")) << lines.first().toStdString();
    EXPECT_FALSE(controller->consolidationStatus().startsWith("Optimisation skipped"))
        << controller->consolidationStatus().toStdString();
    EXPECT_FALSE(controller->isRefining());
    EXPECT_FALSE(controller->isConsolidating());
    EXPECT_EQ(shownCopies(), 9);
    expectSoundLayout({{"a", 100}, {"F", 40}});
}

// Two sheets that one holds: the search merges them, the merged layout is shown, stored and
// read back, and the export mark is cleared.
TEST_F(RealFollowUpTest, anImprovableTwoSheetLayoutIsImprovedAndStored)
{
    nestOn({{placedSquare("a", 0, 0, 0, 100)}, {placedSquare("a", 1, 0, 0, 100)}});
    controller->setJobStatus(kIdA, "exported");
    const QByteArray storedBefore = readBytes(resultFile(kIdA));
    controller->optimizeNest();
    waitForRealRun();

    ASSERT_EQ(controller->nestResultSheets().size(), 1);
    EXPECT_EQ(controller->nestResultSheets().first().name, "Sheet A");
    EXPECT_EQ(controller->nestResultSheets().first().marginLeft, kLeft);
    expectSoundLayout({{"a", 100}});
    EXPECT_EQ(shownCopies(), 2);
    EXPECT_TRUE(controller->consolidationStatus().endsWith(
        "Best validated layout kept. Regenerate the report/DXF for this result."))
        << controller->consolidationStatus().toStdString();
    EXPECT_TRUE(controller->resultSummary().startsWith("Placed 2 / 40 parts across 1 sheet"))
        << controller->resultSummary().toStdString();
    EXPECT_NE(readBytes(resultFile(kIdA)), storedBefore);
    EXPECT_EQ(job(kIdA).value("status").toString(), "nested");

    controller.reset();
    start();
    ASSERT_TRUE(controller->restoreStoredResult(kIdA));
    ASSERT_EQ(controller->nestResultSheets().size(), 1);
    EXPECT_EQ(shownCopies(), 2);
}

// Two squares that overlap: the search refuses the layout, which stays shown and stored as it
// was.
TEST_F(RealFollowUpTest, aLayoutTheSearchRefusesIsKeptAsItWas)
{
    nestOn({{placedSquare("a", 0, 0, 0, 100), placedSquare("a", 1, 50, 0, 100)},
            {placedSquare("a", 2, 0, 0, 100)}});
    controller->setJobStatus(kIdA, "exported");
    const QVariantList before = controller->resultSheets();
    const QByteArray storedBefore = readBytes(resultFile(kIdA));
    controller->optimizeNest();
    waitForRealRun();

    EXPECT_EQ(controller->consolidationStatus(),
              "Optimisation skipped: the current layout did not pass full geometry, spacing or "
              "identity validation. Original layout kept; verify it before cutting.");
    EXPECT_EQ(controller->resultSheets(), before);
    EXPECT_EQ(readBytes(resultFile(kIdA)), storedBefore);
    EXPECT_EQ(job(kIdA).value("status").toString(), "exported");
    EXPECT_FALSE(controller->isRefining());
}

// Stopped as soon as they start, both runs end idle with a sound layout of every copy: the
// optimise with the search's stop status, the fill with the layout unchanged.
TEST_F(RealFollowUpTest, stoppedRunsEndIdleWithASoundLayout)
{
    QList<QList<PlacedGroup>> sheets;
    for (int i = 0; i < 12; ++i)
        sheets.append({placedSquare("a", i, 0, 0, 100)});
    nestOn(sheets);
    controller->optimizeNest();
    controller->cancel();
    EXPECT_TRUE(controller->isCanceling());
    waitForRealRun();
    EXPECT_TRUE(controller->consolidationStatus().startsWith("Search stopped"))
        << controller->consolidationStatus().toStdString();
    EXPECT_FALSE(controller->isCanceling());
    EXPECT_FALSE(controller->isRefining());
    EXPECT_FALSE(controller->isConsolidating());
    EXPECT_EQ(shownCopies(), 12);
    expectSoundLayout({{"a", 100}});

    const QVariantList before = controller->resultSheets();
    controller->appendFillerEntries({squareFiller("F", 200, 20)});
    controller->runFillFreeSpace();
    ASSERT_TRUE(controller->isRunning());
    controller->cancel();
    waitForRealRun();
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(controller->isCanceling());
    EXPECT_EQ(controller->resultSheets(), before);
}
