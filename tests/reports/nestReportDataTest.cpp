// The report's data and page arithmetic: layout signatures, nest groups, copies and rows per
// part, and where a nest page puts its drawing and table.
#include "nestReport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The source id is left at its default; the test that tells parts apart by id sets it afterwards.
PlacedGroup group(const QString &name, QPolygonF contour, QList<QPolygonF> holes = {})
{
    PlacedGroup placed;
    placed.name = name;
    placed.contour = std::move(contour);
    placed.holes = std::move(holes);
    return placed;
}

// Four corners without a repeated first one. The expected cut lengths count the closing edge too,
// so a 10 × 10 rectangle gives 40 and not 30.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// The defaults give two sheets the same size, material and thickness, so a test changes only the
// property it is about.
SheetNestResult sheet(QList<PlacedGroup> groups, double w = 1000, double h = 500,
                      const QString &material = "S235", double thickness = 2.0)
{
    SheetNestResult result;
    result.name = "Sheet";
    result.width = w;
    result.height = h;
    result.material = material;
    result.thickness = thickness;
    result.groups = std::move(groups);
    // Counted from result.groups, as the parameter was moved from on the line above.
    result.placedCopies = int(result.groups.size());
    return result;
}

// The members are positions in the sheet list given to buildReportData, so {0, 2, 3} means the
// first, third and fourth sheets share a layout.
QList<QList<int>> memberLists(const ReportData &data)
{
    QList<QList<int>> lists;
    for (const NestGroup &g : data.groups)
        lists.append(g.members);
    return lists;
}

// Two holes and a plain part, so the signature sees hole order and part order.
const QPolygonF kHoleA = rect(10, 10, 5, 5);
// Same size as kHoleA and moved only in x, so swapping the two changes nothing but their order.
const QPolygonF kHoleB = rect(30, 10, 5, 5);

} // namespace

TEST(ReportDataTest, workedExampleHasItsCanonicalTextAndDigest)
{
    // The lengths are written in thousandths: 0.8 × 0.625 becomes 800x625 and a y of 0.05 becomes
    // 50. Bars part the size, the name, the contour and the hole, semicolons part points and a
    // comma parts x from y.
    const SheetNestResult example = sheet(
        {group("Bracket", QPolygonF({{0, 0}, {0.1, 0}, {0.1, 0.05}, {0, 0.05}}),
               {QPolygonF({{0.01, 0.01}, {0.02, 0.01}, {0.02, 0.02}})})},
        0.8, 0.625);
    EXPECT_EQ(layoutCanonicalText(example),
              "800x625|Bracket|0,0;100,0;100,50;0,50|10,10;20,10;20,20");
    // Computed once with sha256sum over the canonical text.
    EXPECT_EQ(layoutSignature(example),
              "db4c35f028d7e950aae902392914dcd36dfd4fd3384d0715788a78d224d9c1a6");
}

// The expected groups stand in the order in which their layouts first appear, with ascending
// members. A sheet's name and the order of parts and holes do not split a group, while material,
// compared with case, and thickness do.
TEST(ReportDataTest, sheetsGroupByLayoutMaterialAndThickness)
{
    const SheetNestResult a =
        sheet({group("P", rect(0, 0, 50, 40), {kHoleA, kHoleB}), group("Q", rect(60, 0, 20, 20))});
    SheetNestResult b = sheet({group("P", rect(0, 0, 50, 41))});
    // The variants below start as copies of `a` and change one property, so a split or a merge can
    // be traced to that property.
    SheetNestResult renamed = a;
    renamed.name = "Other name";
    const SheetNestResult reordered =
        sheet({group("Q", rect(60, 0, 20, 20)), group("P", rect(0, 0, 50, 40), {kHoleB, kHoleA})});
    // Moving the first corner to the end leaves the same rectangle, but its points now start at
    // 50,0 instead of 0,0. The expected split shows that the signature takes vertices in stored
    // order and does not look for a common starting point.
    QPolygonF shifted = rect(0, 0, 50, 40);
    shifted.append(shifted.takeFirst());
    const SheetNestResult secondVertex =
        sheet({group("P", shifted, {kHoleA, kHoleB}), group("Q", rect(60, 0, 20, 20))});
    SheetNestResult steel = a;
    steel.material = "Steel";
    SheetNestResult lowerSteel = a;
    lowerSteel.material = "steel";
    // 2.0004 is 2000.4 thousandths and rounds to 2000 like 2.0, while the 2.0006 below rounds to
    // 2001 and so forms a group of its own.
    SheetNestResult nearlyTwo = a;
    nearlyTwo.thickness = 2.0004;
    SheetNestResult overTwo = a;
    overTwo.thickness = 2.0006;

    struct Case {
        const char *what;
        QList<SheetNestResult> sheets;
        QList<QList<int>> groups;
    };
    const Case cases[] = {
        {"A, B, A, A, B", {a, b, a, a, b}, {{0, 2, 3}, {1, 4}}},
        {"one sheet", {a}, {{0}}},
        {"other name", {a, renamed}, {{0, 1}}},
        {"parts and holes in another order", {a, reordered}, {{0, 1}}},
        {"a contour starting at its second vertex", {a, secondVertex}, {{0}, {1}}},
        {"Steel and steel", {steel, lowerSteel}, {{0}, {1}}},
        {"thickness 2.0 and 2.0004", {a, nearlyTwo}, {{0, 1}}},
        {"thickness 2.0 and 2.0006", {a, overTwo}, {{0}, {1}}},
        {"empty sheets", {sheet({}), sheet({})}, {{0, 1}}},
    };
    for (const Case &c : cases) {
        const ReportData data = buildReportData(c.sheets);
        EXPECT_EQ(memberLists(data), c.groups) << c.what;
        // Group numbers count from 1, while the representative is a position in the sheet list
        // counted from 0: the first member of the group.
        for (qsizetype k = 0; k < data.groups.size(); ++k) {
            EXPECT_EQ(data.groups.at(k).number, k + 1) << c.what;
            EXPECT_EQ(data.groups.at(k).representative, data.groups.at(k).members.first());
        }
    }
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(layoutSignature(a)).hasMatch());
}

TEST(ReportDataTest, keyTextsRoundToThousandthsHalvesAwayFromZero)
{
    // 0.0005 is half a thousandth and becomes 1, and -0.0005 becomes -1; rounding halves to even
    // would give 0 for both.
    const std::pair<double, const char *> cases[] = {
        {2.0, "2000"}, {2.0004, "2000"}, {2.0006, "2001"}, {-0.0005, "-1"},
        {0.0004, "0"}, {0.0005, "1"},   {-2.5, "-2500"},  {0.0, "0"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(thousandthsText(value), text) << value;
}

TEST(ReportDataTest, figuresAndCopiesCountEveryPlacedPart)
{
    // Three Tabs, one with a 2 × 3 hole, and a part with an empty name whose right edge at 125 is
    // the farthest on the sheet.
    const SheetNestResult layout = sheet({group("Tab", rect(0, 0, 10, 10)),
                                          group("Tab", rect(20, 0, 10, 10)),
                                          group("Tab", rect(40, 0, 10, 10), {rect(42, 2, 2, 3)}),
                                          group("", rect(100, 0, 25, 10))},
                                         400, 100);
    // Without part data the copies are counted by name, the empty name included: three Tabs on
    // each of four equal sheets make 12.
    const ReportData data = buildReportData({layout, layout, layout, layout});
    ASSERT_EQ(data.groups.size(), 1);
    EXPECT_EQ(data.groups.first().members.size(), 4);
    EXPECT_EQ(data.copiesByPart.value("Tab"), 12);
    EXPECT_EQ(data.copiesByPart.value(""), 4);

    // The second sheet shares its group with the first and still has figures of its own, found by
    // its position in the result.
    const SheetFigures &f = data.sheetFigures.at(1);
    EXPECT_EQ(f.index, 1);
    // Three squares of 100, less the hole of 6, plus the 25 × 10 part: 544.
    EXPECT_DOUBLE_EQ(f.partArea, 300 - 6 + 250);
    // Three outlines of 40, the hole's 2 × (2 + 3) = 10 and the nameless part's 2 × (25 + 10) =
    // 70. Holes add to the cut length although they reduce the area.
    EXPECT_DOUBLE_EQ(f.cutLength, 3 * 40 + 10 + 70);
    EXPECT_DOUBLE_EQ(f.nestLength, 125);
    // The 400 width less the nest length of 125.
    EXPECT_DOUBLE_EQ(f.remnantLength, 275);
    EXPECT_DOUBLE_EQ(f.utilization, 544.0 / 40000 * 100);
    EXPECT_EQ(f.distinctParts, 2);
    EXPECT_EQ(data.totalPlacedCopies, 16);
    // All four sheets are equal, so the yield over the whole result is the 1.36 percent of one
    // sheet.
    EXPECT_DOUBLE_EQ(data.yieldPercent, f.utilization);

    // A sheet of zero height has no area to divide by; its utilization has to come out as 0, and
    // with nothing placed its whole width is remnant.
    const SheetFigures empty = buildReportData({sheet({}, 300, 0)}).sheetFigures.first();
    EXPECT_EQ(empty.utilization, 0);
    EXPECT_EQ(empty.remnantLength, 300);
    EXPECT_EQ(empty.distinctParts, 0);
    EXPECT_TRUE(buildReportData({}).groups.isEmpty());
}

// Regression: two parts of one drawing, both named after the file, merged into one row of one
// size whose counts were unknown. Copies are counted, sized and listed by their part, and the
// rows of one name follow each other by their tags.
TEST(ReportDataTest, partsSharingANameKeepTheirOwnRowsSizesAndCounts)
{
    // The copy's key is the id written into its source item: 1 and 2 are two "Gusset" parts.
    PlacedGroup small = group("Gusset", rect(0, 0, 20, 10));
    small.sourceItemId = 1;
    PlacedGroup large = group("Gusset", rect(40, 0, 60, 30));
    large.sourceItemId = 2;
    PlacedGroup bracket = group("Bracket", rect(120, 0, 10, 10));
    bracket.sourceItemId = 3;
    PlacedGroup stray = group("Spare", rect(140, 0, 10, 10));
    // No part is registered under key 9, so this copy takes its row's name and size from itself.
    stray.sourceItemId = 9;
    const QList<SheetNestResult> result = {sheet({small, large, small, bracket}),
                                           sheet({large, stray})};

    ReportParts parts;
    parts.keyOf = [](const PlacedGroup &g) { return QString::number(g.sourceItemId); };
    // The fields are name, tag, size and requested count. This part's size is 10 × 20 although its
    // copies lie as 20 × 10, which shows which of the two the row uses.
    parts.byKey.insert("1", {"Gusset", 1, QSizeF(10, 20), 5});
    parts.byKey.insert("2", {"Gusset", 2, QSizeF(60, 30), 2});
    // A default QSizeF is not a valid size, so the row falls back to the copy's own 10 × 10.
    parts.byKey.insert("3", {"Bracket", 0, QSizeF(), 1});

    const ReportData data = buildReportData(result, parts);
    EXPECT_EQ(data.copiesByPart, (QHash<QString, int>{{"1", 2}, {"2", 2}, {"3", 1}, {"9", 1}}));
    // Keys 1, 2 and 3. Counting by name would give two, as both Gussets would fall together.
    EXPECT_EQ(data.sheetFigures.at(0).distinctParts, 3);

    const QList<PartInfoRow> rows = collectPartInfoRows(data, parts);
    struct Row {
        QString name;
        int tag;
        QSizeF size;
        bool hasRequested;
        int requested;
        int nested;
    };
    // The part's own size where the job knows it (the first Gusset lies turned), else the copy's;
    // a copy of no part of the job has no requested count.
    const Row expected[] = {{"Bracket", 0, QSizeF(10, 10), true, 1, 1},
                            {"Gusset", 1, QSizeF(10, 20), true, 5, 2},
                            {"Gusset", 2, QSizeF(60, 30), true, 2, 2},
                            {"Spare", 0, QSizeF(10, 10), false, 0, 1}};
    ASSERT_EQ(rows.size(), std::size(expected));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.at(i).name, expected[i].name);
        EXPECT_EQ(rows.at(i).nameTag, expected[i].tag);
        EXPECT_EQ(QSizeF(rows.at(i).width, rows.at(i).height), expected[i].size);
        EXPECT_EQ(rows.at(i).hasRequested, expected[i].hasRequested);
        EXPECT_EQ(rows.at(i).requested, expected[i].requested);
        EXPECT_EQ(rows.at(i).nested, expected[i].nested);
    }
    // The large Gusset lies on both sheets, whose layouts differ, so it is listed under nest
    // groups 1 and 2.
    EXPECT_EQ(rows.at(2).nests, QList<int>({1, 2}));
}

// The drawing area of the report's A2 landscape page in points.
constexpr double kW = 1616.0;
constexpr double kH = 1123.0;

TEST(ReportPageLayoutTest, placesTheDrawingAndCountsTableRows)
{
    // The width sets the scale: 1616 / 3000 is about 0.5387, and the drawing, about 808 high,
    // still clears the table of seven rows and a header.
    const NestPageLayout wide = reportPageLayout(kW, kH, 3000, 1500, 7);
    EXPECT_FALSE(wide.rotated);
    EXPECT_NEAR(wide.scale, 0.5386, 1e-4);
    EXPECT_NEAR(wide.drawingWidth, kW, 1e-9);
    EXPECT_NEAR(wide.drawingX, 0, 1e-9);
    EXPECT_EQ(wide.drawingY, 54);
    EXPECT_EQ(wide.rowsOnFirstPage, 7);
    EXPECT_EQ(wide.rowsPerPage, 62);
    // The table sits at the foot of the page.
    EXPECT_DOUBLE_EQ(wide.tableTop, kH - 26 - 8 * 17);

    // A sheet taller than wide is turned, so its 3000 side runs across the page and its 1000 side
    // gives the drawn height.
    const NestPageLayout tall = reportPageLayout(kW, kH, 1000, 3000, 7);
    EXPECT_TRUE(tall.rotated);
    EXPECT_NEAR(tall.drawingHeight, 1000 * tall.scale, 1e-9);
    EXPECT_NEAR(tall.drawingWidth, 3000 * tall.scale, 1e-9);
    EXPECT_NEAR(tall.drawingX, (kW - tall.drawingWidth) / 2, 1e-9);

    // A sheet without size gives scale 0 instead of a division by zero, and the table still starts
    // at least 10 below the drawing's top at 54.
    const NestPageLayout none = reportPageLayout(kW, kH, 0, 0, 3);
    EXPECT_EQ(none.scale, 0);
    EXPECT_FALSE(none.rotated);
    EXPECT_GE(none.tableTop, 64);

    // 40 rows leave 1123 - 54 - (41 x 17 + 36) = 336 pt for the drawing, which shrinks to it;
    // the table starts 10 pt under it and fits on the page.
    const NestPageLayout crowded = reportPageLayout(kW, kH, 3000, 1500, 40);
    EXPECT_FALSE(crowded.rotated);
    EXPECT_NEAR(crowded.drawingHeight, kH - 54 - 733, 1e-9);
    // Limiting the height shrinks the width with it: 336 high and 672 wide. The table then starts
    // at 400, and its 41 lines of 17 end at 1097, 26 above the page's foot as in the first layout.
    EXPECT_NEAR(crowded.drawingWidth / crowded.drawingHeight, 2.0, 1e-9);
    EXPECT_NEAR(crowded.tableTop, crowded.drawingHeight + 64, 1e-9);
    EXPECT_EQ(crowded.rowsOnFirstPage, 40);
}

TEST(ReportPageLayoutTest, pagePlanCountsCardsPartPagesAndNestPages)
{
    QList<SheetNestResult> sheets;
    // Widths from 10 to 39 make 30 different layouts, so each sheet becomes a nest group of its
    // own.
    for (int i = 0; i < 30; ++i)
        sheets.append(sheet({group("P", rect(0, 0, 10 + i, 10))}));
    // One sheet with more distinct names than fit under its drawing.
    QList<PlacedGroup> many;
    // The parts are 10 wide at a pitch of 11; the last ends at 89 × 11 + 10 = 989, within the
    // sheet's 1000.
    for (int i = 0; i < 90; ++i)
        many.append(group(QString("N%1").arg(i), rect(i * 11.0, 0, 10, 10)));
    sheets.append(sheet(many));

    // Not const, as planning the pages writes each group's firstPage into it.
    ReportData data = buildReportData(sheets);
    // With 34 part rows to a page, 35 rows are the fewest that need a second one. The 31 cards
    // fill the first page's 24 places and leave 7 for one overview page.
    const ReportPagePlan plan = planReportPages(kW, kH, data, 35);
    EXPECT_EQ(plan.cardsOnFirstPage, 24);
    EXPECT_EQ(plan.cardsPerLaterPage, 33);
    EXPECT_EQ(plan.overviewPages, 1);
    EXPECT_EQ(plan.partPages, 2);
    ASSERT_EQ(data.groups.size(), 31);
    // One first page, one overview page and two part pages come before the nests. Thirty nests of
    // one page each then take pages 5 to 34.
    EXPECT_EQ(data.groups.first().firstPage, 5);
    EXPECT_EQ(data.groups.at(29).firstPage, 34);
    const NestPageLayout last = reportPageLayout(kW, kH, 1000, 500, 90);
    // Rows that do not fit under the drawing go on to further pages; adding rowsPerPage - 1 before
    // the integer division rounds that page count up.
    const int lastPages = 1 + (90 - last.rowsOnFirstPage + last.rowsPerPage - 1) / last.rowsPerPage;
    EXPECT_GT(lastPages, 1);
    EXPECT_EQ(data.groups.at(30).firstPage, 35);
    EXPECT_EQ(plan.pageCount, 34 + lastPages);
    EXPECT_EQ(partInfoRowsPerPage(kH), 34);
}
