// Result identity check, sheet-set statistics and their comparison.
#include "nestingIdentity.h"

#include <gtest/gtest.h>

namespace {

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

// A 1000 x 1000 sheet holding one plate of the given width and full height, plus source ids.
SheetNestResult sheet(double plateWidth, QList<int> sourceIds = {}, double width = 1000)
{
    // On the default width the net fill is plateWidth / 1000 and the extent is plateWidth. The
    // source ids do not depend on the plate, whose group always has id 0, so identity and fill can
    // be tested apart.
    SheetNestResult s;
    s.width = width;
    s.height = 1000;
    // A width of 0 gives a sheet with no groups at all.
    if (plateWidth > 0)
        s.groups.append({rect(0, 0, plateWidth, 1000), {}, QStringLiteral("P"), 0});
    for (int id : sourceIds) {
        s.sourcePolygons.append(rect(0, 0, 10, 10));
        s.sourceNames.append(QStringLiteral("P"));
        s.sourceIds.append(id);
    }
    return s;
}

} // namespace

TEST(ResultIdentity, idSetParallelListsAndOwners)
{
    struct Case {
        const char *label;
        QList<SheetNestResult> sheets;
        QSet<int> ids;
        bool parallel;
        bool owners;
    };
    SheetNestResult ragged = sheet(100, {1, 2});
    // One name is missing for the second id. The lists are no longer parallel, yet both ids must
    // still be found.
    ragged.sourceNames.removeLast();
    // Ownership is counted per sheet: three outlines of id 4 on one sheet are a single owner,
    // while id 6 on two sheets breaks the rule.
    const Case cases[] = {
        {"empty list", {}, {}, true, true},
        {"one id three times on one sheet", {sheet(100, {4, 4, 4}), sheet(100, {5})}, {4, 5}, true, true},
        {"one id on two sheets", {sheet(100, {4, 6}), sheet(100, {6})}, {4, 6}, true, false},
        {"a zero-width sheet still counts", {sheet(100, {1}, 0), sheet(100, {2})}, {1, 2}, true, true},
        {"source lists of unequal length", {ragged}, {1, 2}, false, true},
    };
    for (const Case &c : cases) {
        // Both flags start with the opposite of the expected value, so a flag that the check fails
        // to write makes the case fail.
        bool parallel = !c.parallel;
        bool owners = !c.owners;
        EXPECT_EQ(checkResultIdentity(c.sheets, &parallel, &owners), c.ids) << c.label;
        EXPECT_EQ(parallel, c.parallel) << c.label;
        EXPECT_EQ(owners, c.owners) << c.label;
        EXPECT_EQ(checkResultIdentity(c.sheets), c.ids) << c.label;
        EXPECT_EQ(countDistinctIds(c.sheets), c.ids.size()) << c.label;
    }
}

TEST(SheetSetStatistics, leadingAndTailFills)
{
    struct Case {
        const char *label;
        QList<SheetNestResult> sheets;
        SheetSetStats expected;
    };
    QList<SheetNestResult> equalFills{sheet(500), sheet(500)};
    // The second sheet now reaches 800 instead of 500 at the same fill of 0.5. The expected tail
    // extent of 500 shows that a tie makes the first sheet the tail.
    equalFills[1].groups[0].contour.translate(300, 0); // same fill, longer extent
    // The tail is the least filled sheet, and the leading fill is the mean of the others: for 0.9,
    // 0.2 and 0.7 that is (0.9 + 0.7) / 2 = 0.8. With a single sheet there are no others and it is
    // 0. The last value sums the squares of all fills, so it grows as material gathers on fewer
    // sheets.
    const Case cases[] = {
        {"one sheet", {sheet(600)}, {0.0, 0.6, 600, 0.36}},
        {"the first of two equal sheets is the tail", equalFills, {0.5, 0.5, 500, 0.5}},
        {"the least filled sheet is the tail", {sheet(900), sheet(200), sheet(700)},
         {0.8, 0.2, 200, 0.81 + 0.04 + 0.49}},
        {"a zero-width sheet is ignored", {sheet(100, {}, 0), sheet(400)}, {0.0, 0.4, 400, 0.16}},
        {"no sheet of positive area", {sheet(100, {}, 0)}, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        const SheetSetStats s = computeSheetSetStats(c.sheets);
        EXPECT_NEAR(s.leadingFill, c.expected.leadingFill, 1e-12) << c.label;
        EXPECT_NEAR(s.tailFill, c.expected.tailFill, 1e-12) << c.label;
        EXPECT_NEAR(s.tailExtent, c.expected.tailExtent, 1e-9) << c.label;
        EXPECT_NEAR(s.fillSquareSum, c.expected.fillSquareSum, 1e-12) << c.label;
    }
}

TEST(SheetSetStatistics, betterSetRulesApplyInOrder)
{
    const SheetSetStats base{0.80, 0.30, 500, 1.0};
    struct Case {
        const char *label;
        SheetSetStats after;
        bool better;
    };
    // The later values often point the other way, to prove that the first clear difference
    // decides. A higher leading fill wins, then a lower tail fill, then a shorter tail, then a
    // larger square sum. Small differences pass to the next rule: 0.002 in leading fill decides
    // but 0.0005 does not, and 1.5 mm of extent decides but 0.5 mm does not.
    const Case cases[] = {
        {"equal statistics", base, false},
        {"leading fill up", {0.802, 0.40, 900, 0.0}, true},
        {"leading fill down", {0.798, 0.10, 100, 9.0}, false},
        {"a leading gain of 0.0005 defers to the tail fill", {0.8005, 0.25, 900, 0.0}, true},
        {"fuller tail", {0.80, 0.302, 100, 9.0}, false},
        {"shorter tail", {0.80, 0.30, 498.5, 0.0}, true},
        {"longer tail", {0.80, 0.30, 501.5, 9.0}, false},
        {"0.5 mm shorter defers to concentration", {0.80, 0.30, 499.5, 0.999}, false},
        {"more concentrated", {0.80, 0.30, 500, 1.00001}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isBetterSheetSet(c.after, base), c.better) << c.label;
}

TEST(SheetSetStatistics, netFillIsNotClampedAndDefaultsToFullForNoArea)
{
    SheetNestResult s = sheet(0);
    // The hole of 40000 mm² is larger than its contour of 10000 mm², so the fill comes out at
    // -0.03 and must not be raised to 0.
    s.groups.append({rect(0, 0, 100, 100), {rect(-50, -50, 200, 200)}, QStringLiteral("Odd"), 1});
    EXPECT_DOUBLE_EQ(sheetNetFill(s), (10000.0 - 40000.0) / 1e6);
    EXPECT_DOUBLE_EQ(sheetNetFill(sheet(100, {}, 0)), 1.0);
    // An empty contour has no area, so the group leaves the fill as it was.
    s.groups.append({QPolygonF(), {}, QString(), 2});
    EXPECT_DOUBLE_EQ(sheetNetFill(s), (10000.0 - 40000.0) / 1e6);
}
