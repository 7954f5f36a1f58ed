// The largest-first re-pack with the real engine on its pool of threads, and its place in a
// whole nest run.
#include "nestingPasses.h"
#include "nestingRun.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "postStageFakes.h"
#include "sheetReductionFixtures.h"

#include <gtest/gtest.h>

using SheetFixtures::Copy;
using SheetFixtures::sheetOf;

namespace {

constexpr double kGap = 5.0;

// Plates of four sizes strewn over a 1000 x 600 sheet with wide gaps, so that a fresh
// largest-first layout ends well left of where this one does.
QList<Copy> strewn(int firstId, int count, double xStep)
{
    QList<Copy> copies;
    for (int k = 0; k < count; ++k) {
        const double side = 60 + 25 * (k % 4);
        copies.append({firstId + k, QPointF(10 + xStep * (k / 3), 10 + 180 * (k % 3)), side,
                       side * 0.8, {}, QStringLiteral("Plate %1").arg(k % 4)});
    }
    return copies;
}

} // namespace

TEST(LargestFirstEngine, distinctSheetsArePackedOnThePoolAndStaySound)
{
    // Sheets A and C hold the same parts in the same order under other ids; B another set.
    QList<SheetNestResult> sheets{sheetOf("A", 1000, 600, strewn(0, 9, 300)),
                                  sheetOf("B", 1000, 600, strewn(9, 8, 320)),
                                  sheetOf("C", 1000, 600, strewn(17, 9, 300))};
    const QList<SheetNestResult> before = sheets;

    NestingWorker worker({}, {}, {}, {}, kGap);
    MessageCapture capture;
    worker.packSheetsLargestFirst(sheets);

    const QStringList summary = capture.linesStartingWith("LARGEST_FIRST_SUMMARY");
    ASSERT_EQ(summary.size(), 1);
    EXPECT_TRUE(summary[0].contains(" sheets=3 packed=2 committed=3 ")) << qPrintable(summary[0]);
    EXPECT_EQ(capture.linesStartingWith("LARGEST_FIRST sheet=").size(), 3);
    EXPECT_TRUE(capture.lines(QtWarningMsg).isEmpty())
        << qPrintable(capture.lines(QtWarningMsg).join('\n'));
    expectSoundLayout(sheets, 26, kGap);
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        EXPECT_LT(sheetRightExtent(sheets[i]), sheetRightExtent(before[i])) << i;
        EXPECT_EQ(sheets[i].sourceIds, before[i].sourceIds);
    }
    // The repeated sheet took the representative's layout under its own ids.
    ASSERT_EQ(sheets[2].groups.size(), sheets[0].groups.size());
    for (qsizetype g = 0; g < sheets[0].groups.size(); ++g)
        EXPECT_EQ(sheets[2].groups[g].contour, sheets[0].groups[g].contour);
}

TEST(LargestFirstEngine, aWholeRunPacksOnceBeforeTheFinalInvariant)
{
    EXPECT_TRUE(largestFirstEnabled());
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    for (int id = 0; id < 12; ++id) {
        const double side = 80 + 20 * (id % 3);
        polygons.append(SheetFixtures::box(0, 0, side, side * 0.7));
        names.append(QStringLiteral("Plate %1").arg(id % 3));
        ids.append(id);
    }
    NestingWorker worker(polygons, names, ids, {{QStringLiteral("Sheet"), 600, 400, 1, true}},
                         kGap);
    NestRun run;
    MessageCapture capture;
    runNestStages(worker, run, nestRunStages());
    EXPECT_EQ(capture.linesStartingWith("LARGEST_FIRST_SUMMARY").size(), 1);
    EXPECT_TRUE(capture.linesStartingWith("Final layout invariant failed").isEmpty());
    const QStringList lines = capture.lines(QtDebugMsg);
    const auto at = [&](const QString &prefix) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith(prefix))
                return i;
        }
        return qsizetype(-1);
    };
    EXPECT_LT(at("LARGEST_FIRST_SUMMARY"), at("FINAL_IDENTITY"));
}
