// The sheet measures the post-optimisation passes count areas and fill with.
#include "nestingPasses.h"

#include "sheetReductionFixtures.h"

#include <gtest/gtest.h>

using SheetFixtures::box;

namespace {

PlacedGroup group(QPolygonF contour, QList<QPolygonF> holes = {})
{
    return {std::move(contour), std::move(holes), QStringLiteral("P"), 0};
}

SheetNestResult sheet(double w, double h, QList<PlacedGroup> groups)
{
    SheetNestResult s;
    s.width = w;
    s.height = h;
    s.groups = std::move(groups);
    return s;
}

} // namespace

TEST(SheetMeasures, outlineAndGroupAreas)
{
    const QPolygonF triangle({QPointF(0, 0), QPointF(10, 0), QPointF(0, 10)});
    QPolygonF clockwise = triangle;
    std::reverse(clockwise.begin(), clockwise.end());
    EXPECT_DOUBLE_EQ(shoelaceArea(triangle), 50.0);
    EXPECT_DOUBLE_EQ(shoelaceArea(clockwise), 50.0);
    EXPECT_DOUBLE_EQ(shoelaceArea(QPolygonF()), 0.0);
    EXPECT_DOUBLE_EQ(shoelaceArea(QPolygonF({QPointF(0, 0), QPointF(5, 5)})), 0.0);

    EXPECT_DOUBLE_EQ(groupNetArea(group(box(0, 0, 10, 10), {box(2, 2, 4, 4)})), 84.0);
    // Holes that add up to more than the contour: 0, not a negative area.
    EXPECT_DOUBLE_EQ(groupNetArea(group(box(0, 0, 10, 10), {box(0, 0, 8, 8), box(1, 1, 8, 8)})),
                     0.0);
}

TEST(SheetMeasures, freeAreaAndFillOfSheets)
{
    struct Case {
        const char *label;
        SheetNestResult sheet;
        double free;
        double fill;
    };
    const Case cases[] = {
        {"no groups", sheet(100, 50, {}), 5000.0, 0.0},
        {"one plate with a hole", sheet(100, 50, {group(box(0, 0, 10, 10), {box(2, 2, 4, 4)})}),
         5000.0 - 84.0, 84.0 / 5000.0},
        // Overlapping groups count twice: no free area, and a fill above 1 stays as it is.
        {"overlapping groups", sheet(10, 10, {group(box(0, 0, 10, 10)), group(box(0, 0, 10, 10))}),
         0.0, 2.0},
        // A group with too large holes counts 0 instead of lowering the fill.
        {"holes larger than the contour",
         sheet(100, 100, {group(box(0, 0, 50, 50)), group(box(0, 0, 10, 10), {box(0, 0, 20, 20)})}),
         7500.0, 0.25},
        {"width 0", sheet(0, 100, {group(box(0, 0, 10, 10))}), 0.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_DOUBLE_EQ(sheetFreeArea(c.sheet), c.free);
        EXPECT_DOUBLE_EQ(sheetFillRatio(c.sheet), c.fill);
    }
}

TEST(SheetMeasures, smallestPartNetAreaOfAFlatList)
{
    const QList<QPolygonF> framed{box(0, 0, 10, 10), box(3, 3, 4, 4)};
    EXPECT_DOUBLE_EQ(smallestPartNetArea(framed, {7, 7}), 84.0);
    EXPECT_DOUBLE_EQ(smallestPartNetArea(framed + QList<QPolygonF>{box(0, 0, 20, 20)}, {7, 7, 8}),
                     84.0);
    // A copy's later outlines are holes wherever they stand in the list.
    EXPECT_DOUBLE_EQ(smallestPartNetArea({box(0, 0, 10, 10), box(0, 0, 20, 20), box(3, 3, 4, 4)},
                                         {7, 8, 7}),
                     84.0);
    EXPECT_DOUBLE_EQ(smallestPartNetArea({}, {}), 0.0);
}
