// With QUILLON_LARGEST_FIRST=0 (set for this test program) a nest run leaves the largest-first
// re-pack out.
#include "nestingPasses.h"
#include "nestingRun.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "sheetReductionFixtures.h"

#include <gtest/gtest.h>

// Runs the stages from nestRunStages() on six equal plates and judges the switch by the captured
// log lines alone.
TEST(LargestFirstSwitch, offMeansAWholeRunWritesNoLargestFirstLine)
{
    // Stops here when the variable is not set, since the checks below would then fail
    // misleadingly.
    ASSERT_EQ(qgetenv("QUILLON_LARGEST_FIRST"), QByteArray("0"));
    EXPECT_FALSE(largestFirstEnabled());
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    for (int id = 0; id < 6; ++id) {
        polygons.append(SheetFixtures::box(0, 0, 100, 70));
        names.append(QStringLiteral("Plate"));
        ids.append(id);
    }
    NestingWorker worker(polygons, names, ids, {{QStringLiteral("Sheet"), 600, 400, 1, true}},
                         5.0);
    NestRun run;
    MessageCapture capture;
    runNestStages(worker, run, nestRunStages());
    EXPECT_TRUE(capture.linesStartingWith("LARGEST_FIRST").isEmpty());
    // A line from elsewhere in the run must be present, otherwise a run that logged nothing would
    // also pass the check above.
    EXPECT_FALSE(capture.linesStartingWith("FINAL_IDENTITY").isEmpty());
}
