// The late-sheet placement trial with the real engine: one part into the only gap that the
// groups staying on the sheet leave.
#include "nestingLateSheet.h"
#include "nestingPlacement.h"

#include "lateSheetFixtures.h"
#include "messageCapture.h"

#include <gtest/gtest.h>

using namespace LateSheetFixtures;
using namespace SheetFixtures;

TEST(LateSheetEngine, placesOnePartIntoTheGapBetweenFixedGroups)
{
    // Two 140 mm wide plates leave a 115 mm gap in the middle of a 400 x 200 sheet; the 80 mm
    // square of the other sheet fits nowhere else.
    const QList<SheetNestResult> layout{
        sheetOf("R", 400, 200,
                {{1, QPointF(2.5, 2.5), 140, 195, {}}, {2, QPointF(257.5, 2.5), 140, 195, {}}}),
        sheetOf("W", 400, 200, {{10, QPointF(2.5, 2.5), 80, 80, {}}})};
    Search search(layout);

    MessageCapture capture;
    QList<PlacedGroup> out;
    ASSERT_TRUE(placeItemsAroundFixed(search.context, layout[0], layout[0].groups, {10}, out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].sourceItemId, 10);
    const QRectF placed = out[0].contour.boundingRect();
    EXPECT_GE(placed.left(), 142.5 + kSpacing - 1e-6);
    EXPECT_LE(placed.right(), 257.5 - kSpacing + 1e-6);
    expectClearAndCongruent(layout[0].groups, out, search.sourceCache, layout[0]);
    EXPECT_EQ(search.engineCalls, 1);
    EXPECT_TRUE(capture.lines(QtWarningMsg).isEmpty())
        << qPrintable(capture.lines(QtWarningMsg).join('\n'));
}
