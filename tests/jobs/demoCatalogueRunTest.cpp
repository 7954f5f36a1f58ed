// The first demo job nested by the real worker and engine, as a user who opens it and runs
// the nest gets it: every copy placed, every sheet free of overlaps and spacing faults.
#include "nestingControllerFixture.h"

#include "nestingWorker.h"
#include "partImportController.h"

#include "exactGeometry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

// Takes the first demo job from the compiled-in JSON through the parts library and the controller
// to a finished nest, then checks the layout itself. The library must be attached to the
// controller before its parts are adopted, and sheet and spacing must be set before the run. The
// result is judged twice: by the summary text, and by counting placed groups and checking each
// sheet's geometry.
TEST_F(NestingControllerTest, firstDemoJobNestsEveryCopyWithoutFaults)
{
    QFile file(QStringLiteral(":/data/demo-jobs.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QVariantList jobs = QJsonDocument::fromJson(file.readAll()).array().toVariantList();
    ASSERT_EQ(jobs.size(), 2);

    PartImportController library;
    controller->setPartImportController(&library);
    ASSERT_EQ(library.loadDemoJob(jobs.first()), 7);
    ASSERT_EQ(controller->adoptImportedParts(), 7);
    controller->setSpacing(5);
    controller->setSheetSize(0, 3000, 1500);
    controller->setSheetAutoQuantity(0, true);
    controller->setSheetEnabled(0, true);

    QElapsedTimer clock;
    clock.start();
    // A fatal failure inside the helper only returns from the helper; the macro ends the test here
    // too.
    ASSERT_NO_FATAL_FAILURE(nestWithRealWorker(600000));
    std::printf("demo 1 nest: %lld ms\n", static_cast<long long>(clock.elapsed()));

    const QList<SheetNestResult> sheets = controller->nestResultSheets();
    ASSERT_FALSE(sheets.isEmpty());
    EXPECT_TRUE(controller->resultSummary().startsWith("Placed 225 / 225 parts"))
        << controller->resultSummary().toStdString();
    int placed = 0;
    for (const SheetNestResult &sheet : sheets) {
        QList<PolygonNesting::PolygonGroup> groups;
        for (const PlacedGroup &group : sheet.groups) {
            PolygonNesting::PolygonGroup moved{group.contour, group.holes, group.name, {},
                                               group.sourceItemId};
            // The checker gets the area inside the margins as its sheet, so shapes shift to that
            // area's origin. With margins of 10, a contour at x = 10 moves to 0 and a 3000 wide
            // sheet counts as 2980.
            moved.contour.translate(-sheet.marginLeft, -sheet.marginTop);
            for (QPolygonF &hole : moved.holes)
                hole.translate(-sheet.marginLeft, -sheet.marginTop);
            groups.append(moved);
        }
        placed += int(sheet.groups.size());
        EXPECT_EQ(ExactCheck::layoutProblems(
                      groups, sheet.width - sheet.marginLeft - sheet.marginRight,
                      sheet.height - sheet.marginTop - sheet.marginBottom, 5.0),
                  QStringList());
    }
    EXPECT_EQ(placed, 225);
    // The library is a local of this test and the fixture's controller outlives it, so the link is
    // cut first.
    controller->setPartImportController(nullptr);
}
