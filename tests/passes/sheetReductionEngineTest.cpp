// Sheet reduction with the real engine on a small layout that plainly fits one sheet.
#include "nestingPasses.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "sheetReductionFixtures.h"

#include <gtest/gtest.h>

using namespace SheetFixtures;

// Forty 100 mm squares cover 0.4 of one sheet's area. Even plain rows at a 105 mm pitch hold nine
// across, so five rows take them all and one sheet is reachable without clever packing.
TEST(SheetReductionEngine, fortySquaresOnThreeSheetsEndOnOne)
{
    constexpr double spacing = 5.0;
    QList<SheetNestResult> sheets{
        sheetOf("A", 1000, 1000, squareRows(idRange(0, 14), 100, spacing, 1000)),
        sheetOf("B", 1000, 1000, squareRows(idRange(14, 13), 100, spacing, 1000)),
        sheetOf("C", 1000, 1000, squareRows(idRange(27, 13), 100, spacing, 1000))};
    NestingWorker worker({}, {}, {}, {}, spacing);
    MessageCapture capture;
    reduceSheets(worker, sheets);

    ASSERT_EQ(sheets.size(), 1);
    expectEveryCopyOnce(sheets, idSet(0, 40),
                        spacing);
    // The reduction warns when it does not use an engine answer, so a silent run means none was
    // turned down.
    EXPECT_TRUE(capture.lines(QtWarningMsg).isEmpty())
        << qPrintable(capture.lines(QtWarningMsg).join('\n'));
}
