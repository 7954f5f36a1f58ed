// A whole nest run of the demo parts through the real worker and engine: the signals the
// interface sees, the final summary, and a new run accepted once the thread has ended.
#include "nestingControllerFixture.h"

#include "nestingWorker.h"
#include "partImportController.h"

#include "congruence.h"
#include "exactGeometry.h"

TEST_F(NestingControllerTest, demoPartsNestOnOneSheetInSignalOrder)
{
    controller->seedDemoParts();
    controller->setSheetEnabled(0, true);

    QStringList order;
    QObject::connect(controller.get(), &NestingController::isRunningChanged, [&] {
        order.append(controller->isRunning() ? "running" : "stopped");
    });
    QObject::connect(controller.get(), &NestingController::consolidatingChanged,
                     [&] { order.append("consolidating"); });
    QObject::connect(controller.get(), &NestingController::progressChanged, [&] {
        if (order.isEmpty() || order.last() != "progress")
            order.append("progress");
    });
    bool sawLive = false;
    QObject::connect(controller.get(), &NestingController::resultChanged, [&] {
        if (controller->isRunning() && !controller->nestResultSheets().isEmpty())
            sawLive = true;
    });

    ASSERT_NO_FATAL_FAILURE(nestWithRealWorker(60000));

    EXPECT_EQ(controller->resultSummary(), "Placed 40 / 40 parts across 1 sheet");
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(controller->isConsolidating());
    EXPECT_TRUE(sawLive);
    ASSERT_GE(order.size(), 3);
    // runNest resets the progress before it reports the run as started.
    const qsizetype running = order.indexOf("running");
    ASSERT_GE(running, 0);
    EXPECT_GT(order.indexOf("progress", running), running);
    const qsizetype stopped = order.indexOf("stopped");
    ASSERT_GT(stopped, running + 1);
    EXPECT_EQ(order.at(stopped - 1), "consolidating");
    EXPECT_EQ(controller->nestResultSheets().size(), 1);
    EXPECT_EQ(controller->nestResultSheets().first().width, 3000.0);

    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    controller->runNest();
    EXPECT_EQ(errors.count(), 0);
    EXPECT_TRUE(controller->isRunning());
}

namespace {

// Every part of the result lies in the usable area of its full sheet and is its job part
// turned and moved; the counts per part name are as requested.
void expectShownPartsAreTheirParts(const QList<SheetNestResult> &sheets,
                                   const QHash<QString, Congruence::Shape> &parts, int copies,
                                   double left, double top, double right, double bottom)
{
    QHash<QString, int> counts;
    for (const SheetNestResult &sheet : sheets) {
        EXPECT_EQ(QList<double>({sheet.marginLeft, sheet.marginTop, sheet.marginRight,
                                 sheet.marginBottom}),
                  QList<double>({left, top, right, bottom}));
        const QRectF usable(QPointF(left, top),
                            QPointF(sheet.width - right, sheet.height - bottom));
        QList<PolygonNesting::PolygonGroup> onUsable;
        for (const PlacedGroup &group : sheet.groups) {
            ++counts[group.name];
            EXPECT_EQ(Congruence::mismatch(parts.value(group.name), Congruence::shapeOf(group)),
                      QString())
                << group.name.toStdString() << " copy " << group.sourceItemId;
            PolygonNesting::PolygonGroup moved{group.contour, group.holes, group.name, {},
                                               group.sourceItemId};
            moved.contour.translate(-left, -top);
            for (QPolygonF &hole : moved.holes)
                hole.translate(-left, -top);
            onUsable.append(moved);
        }
        EXPECT_EQ(ExactCheck::layoutProblems(onUsable, usable.width(), usable.height(), 5.0),
                  QStringList());
    }
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        EXPECT_EQ(counts.value(it.key()), copies) << it.key().toStdString();
}

} // namespace

// Brackets and plates with an off-centre hole, nested by the real worker on a sheet with a
// different margin on every edge: the shown result and the one read back from the job store
// after a restart hold every copy as its part turned and moved, inside the usable area.
TEST_F(NestingControllerTest, chiralPartsNestedByTheWorkerAndRestoredAreTheirParts)
{
    const QHash<QString, Congruence::Shape> parts{
        {"Bracket", Congruence::lBracket()}, {"Plate", Congruence::offsetHolePlate()}};
    PartImportController library;
    controller->setPartImportController(&library);
    QVariantList stored;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        stored.append(QVariantMap{{"name", it.key()}, {"qty", 6}, {"checked", true},
                                  {"valid", true},
                                  {"polygons", Congruence::storedPolygons(it.value())}});
    library.restoreParts(stored, 1);
    ASSERT_EQ(controller->adoptImportedParts(), 2);
    controller->setSheetSize(0, 400, 300);
    controller->setSheetEnabled(0, true);
    controller->setEdgeMargins(7, 11, 3, 19);
    // The parts are run while no job owns them: the job is then made, and its file written, on
    // this thread when placement ends. A job that existed before the run would instead be saved
    // by the save thread at that point, while the run thread still posts its later results here;
    // two threads posting to this thread look unordered to ThreadSanitizer inside Qt's own event
    // queue. So the run thread stays the only one posting here until it has ended.
    ASSERT_TRUE(controller->currentJobId().isEmpty());

    ASSERT_NO_FATAL_FAILURE(nestWithRealWorker(60000));
    ASSERT_EQ(controller->resultSummary(), "Placed 12 / 12 parts across 1 sheet");
    const QString jobId = controller->currentJobId();
    ASSERT_FALSE(jobId.isEmpty());
    {
        SCOPED_TRACE("shown");
        expectShownPartsAreTheirParts(controller->nestResultSheets(), parts, 6, 7, 11, 3, 19);
    }

    controller->setPartImportController(nullptr);
    controller.reset();
    controller = std::make_unique<NestingController>();
    ASSERT_TRUE(controller->restoreStoredResult(jobId));
    SCOPED_TRACE("restored");
    expectShownPartsAreTheirParts(controller->nestResultSheets(), parts, 6, 7, 11, 3, 19);
}
