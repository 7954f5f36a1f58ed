// The sheet stock list: row setters, adding, duplicating and removing sheets, the run
// selection and the pruning of legacy placeholder sheets.
#include "nestingControllerFixture.h"

#include <functional>
#include <limits>

namespace {

// Only name, size and the two flags are set here; a sheet's other fields keep whatever StockSheet
// starts them with. With both flags off by default, a table row that gives just a name and a size
// is neither enabled nor default.
StockSheet sheetOf(const char *name, double w, double h, bool enabled = false, bool isDefault = false)
{
    StockSheet sheet;
    sheet.name = QString::fromUtf8(name);
    sheet.width = w;
    sheet.height = h;
    sheet.enabled = enabled;
    sheet.isDefault = isDefault;
    return sheet;
}

} // namespace

TEST_F(NestingControllerTest, removeSheetsSkipsBadAndRepeatedRowsAndSignalsOnce)
{
    controller->addSheet();
    controller->addSheet();
    ASSERT_EQ(sheetNames(), QStringList({"Sheet 1", "Sheet 2", "Sheet 3"}));
    QSignalSpy spy(controller.get(), &NestingController::sheetsChanged);

    // Rows are those of the list before the call: of rows 0 to 2, rows 2 and 0 go and "Sheet 2"
    // stays. The second 2 must not take another sheet, and "abc" and 9 name no row. The whole
    // batch gives one signal.
    controller->removeSheets({2, 0, 2, "abc", 9});
    EXPECT_EQ(sheetNames(), QStringList({"Sheet 2"}));
    EXPECT_EQ(spy.count(), 1);
    // The "row" value follows the position in the list: "Sheet 2" was row 1 and is now row 0.
    EXPECT_EQ(controller->sheets().first().toMap().value("row").toInt(), 0);

    // One sheet is left, so 1 is just past the end. QVariant turns text such as "x" into 0 when
    // the result of the conversion goes unchecked, which would remove that last sheet.
    controller->removeSheets({-1, "x", 1});
    controller->removeSheet(5);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(NestingControllerTest, removingEverySheetThenAddingStartsOverAtSheet1)
{
    // The only sheet gets a material and is enabled, so a new sheet that still took its stock from
    // a removed one would show it.
    controller->setSheetMaterial(0, "Steel");
    controller->setSheetEnabled(0, true);
    controller->addSheet();
    // A row given as text counts like a number: "1" and 0 together empty the list.
    controller->removeSheets({"1", 0});
    EXPECT_TRUE(controller->stockSheets().isEmpty());

    controller->addSheet();
    ASSERT_EQ(controller->stockSheets().size(), 1);
    const StockSheet &sheet = controller->stockSheets().first();
    EXPECT_EQ(sheet.name, "Sheet 1");
    EXPECT_EQ(sheet.width, 0.0);
    EXPECT_EQ(sheet.height, 0.0);
    EXPECT_EQ(sheet.thickness, 0.0);
    EXPECT_TRUE(sheet.material.isEmpty());
    EXPECT_TRUE(sheet.enabled);
    // Even as the only sheet, an added one does not become the default, so a list without a
    // default is possible.
    EXPECT_FALSE(sheet.isDefault);
}

TEST_F(NestingControllerTest, addedSheetTakesStockFromDefaultEnabledSheetElseFirstEnabled)
{
    // Rows: 0 default (disabled at first), 1 "Alu" 2 mm, 2 "Steel" 3 mm.
    controller->setSheetMaterial(0, "Copper");
    controller->setSheetThickness(0, 1);
    controller->addSheet();
    controller->setSheetMaterial(1, "Alu");
    controller->setSheetThickness(1, 2);
    controller->addSheet();
    controller->setSheetMaterial(2, "Steel");
    controller->setSheetThickness(2, 3);

    struct Case {
        QVariantList enabledRows;
        const char *material;
        double thickness;
    };
    // With rows 0 to 2 enabled, the default row 0 gives its stock. With {2, 1} the default is off,
    // and the first enabled sheet in list order is row 1, though 2 is named first. With nothing
    // enabled, the new sheet has no material and thickness 0.
    const Case cases[] = {
        {{0, 1, 2}, "Copper", 1.0},
        {{2, 1}, "Alu", 2.0},
        {{}, "", 0.0},
    };
    for (const Case &c : cases) {
        controller->setRunSheetSelection(c.enabledRows);
        controller->addSheet();
        const StockSheet added = controller->stockSheets().last();
        EXPECT_EQ(added.material, QString::fromUtf8(c.material));
        EXPECT_EQ(added.thickness, c.thickness);
        // Takes the added sheet away again, so that each case starts from the same three rows.
        controller->removeSheet(int(controller->stockSheets().size()) - 1);
    }
}

TEST_F(NestingControllerTest, duplicateSheetsAppendsCopiesInRowOrder)
{
    controller->addSheet();
    controller->setSheetEnabled(1, true);
    controller->setSheetMaterial(1, "Steel");
    QSignalSpy spy(controller.get(), &NestingController::sheetsChanged);

    // 1 and "1" are the same row and give one copy. The copies follow list order, not the order
    // asked for, and go to the end, so rows 0 and 1 keep their places.
    controller->duplicateSheets({1, 0, "1"});
    ASSERT_EQ(sheetNames(),
              QStringList({"Sheet 1", "Sheet 2", "Sheet 1 (copy)", "Sheet 2 (copy)"}));
    EXPECT_EQ(spy.count(), 1);
    // A copy keeps size, material and the enabled flag but not the default flag, so duplicating
    // the default sheet does not make a second default.
    const StockSheet &defaultCopy = controller->stockSheets().at(2);
    EXPECT_FALSE(defaultCopy.isDefault);
    EXPECT_FALSE(defaultCopy.enabled);
    EXPECT_EQ(defaultCopy.width, 3000.0);
    const StockSheet &otherCopy = controller->stockSheets().at(3);
    EXPECT_TRUE(otherCopy.enabled);
    EXPECT_EQ(otherCopy.material, "Steel");
    EXPECT_TRUE(controller->stockSheets().at(0).isDefault);

    controller->duplicateSheet(3);
    EXPECT_EQ(sheetNames().last(), "Sheet 2 (copy) (copy)");
    // Neither entry names a row, so the count stays at 2: one signal for the batch above and one
    // for the single copy.
    controller->duplicateSheets({"two", 7});
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(NestingControllerTest, sheetSettersSignalOnlyOnRealChanges)
{
    struct Case {
        const char *what;
        std::function<void(NestingController &)> edit;
        int emits;
    };
    // The edits run in this order on one controller, so each meets what the earlier ones left.
    // Names are compared with their blanks, and thickness -3 becomes the 0 already stored, hence
    // no signal. Quantity 0 and choosing the same default again do signal. The list has one sheet,
    // so row 1 is out of range.
    const Case cases[] = {
        {"same name", [](NestingController &c) { c.setSheetName(0, "Sheet 1"); }, 0},
        {"name with a blank", [](NestingController &c) { c.setSheetName(0, "Sheet 1 "); }, 1},
        {"same material", [](NestingController &c) { c.setSheetMaterial(0, ""); }, 0},
        {"negative thickness on 0", [](NestingController &c) { c.setSheetThickness(0, -3); }, 0},
        {"same size", [](NestingController &c) { c.setSheetSize(0, 3000, 1500); }, 0},
        {"same auto quantity", [](NestingController &c) { c.setSheetAutoQuantity(0, true); }, 0},
        {"same enabled", [](NestingController &c) { c.setSheetEnabled(0, false); }, 0},
        {"quantity 0 on 1", [](NestingController &c) { c.setSheetQuantity(0, 0); }, 1},
        {"default again", [](NestingController &c) { c.setSheetDefault(0); }, 1},
        {"row out of range", [](NestingController &c) { c.setSheetEnabled(1, true); }, 0},
        {"negative row", [](NestingController &c) { c.setSheetDefault(-1); }, 0},
    };
    for (const Case &c : cases) {
        QSignalSpy spy(controller.get(), &NestingController::sheetsChanged);
        c.edit(*controller);
        EXPECT_EQ(spy.count(), c.emits) << c.what;
    }
    // The quantity 0 from the table was not stored: the sheet ends with 1.
    EXPECT_EQ(controller->stockSheets().first().quantity, 1);
}

TEST_F(NestingControllerTest, sheetSizeNotAboveZeroIsStoredAsZero)
{
    QSignalSpy spy(controller.get(), &NestingController::sheetsChanged);
    controller->setSheetSize(0, -1, 1250);
    EXPECT_EQ(controller->stockSheets().first().width, 0.0);
    EXPECT_EQ(controller->stockSheets().first().height, 1250.0);
    // NaN fails every comparison, so a check for "zero or less" would let it through; only "not
    // above zero" catches it. It becomes the 0 already stored, so there is no second signal.
    controller->setSheetSize(0, std::numeric_limits<double>::quiet_NaN(), 1250);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(controller->stockSheets().first().width, 0.0);
}

TEST_F(NestingControllerTest, runSheetSelectionEnablesExactlyTheListedRows)
{
    controller->addSheet();
    controller->addSheet();
    // Added sheets can start enabled, so all are switched off before the spy exists; the same
    // empty selection then changes nothing.
    controller->setRunSheetSelection({});
    QSignalSpy spy(controller.get(), &NestingController::sheetsChanged);

    controller->setRunSheetSelection({});
    EXPECT_EQ(spy.count(), 0);

    // "2" and 2 are one row and 7 is past the end, so rows 0 and 2 go on, with one signal for
    // both.
    controller->setRunSheetSelection({0, "2", 2, 7});
    EXPECT_EQ(spy.count(), 1);
    QList<bool> enabled;
    for (const StockSheet &sheet : controller->stockSheets())
        enabled.append(sheet.enabled);
    EXPECT_EQ(enabled, QList<bool>({true, false, true}));

    // The same rows in another order are the same selection, so no signal follows.
    controller->setRunSheetSelection({2, 0});
    EXPECT_EQ(spy.count(), 1);
}

TEST(LegacyPlaceholderSheet, recognisesOnlyTheTwoFixedDescriptions)
{
    struct Case {
        StockSheet sheet;
        bool placeholder;
    };
    // The name matches regardless of case and outer blanks, and the size within a small tolerance:
    // 0.0005 off passes, 0.002 does not. "Sheet 3" at 2000 x 1000 counts whatever its flags,
    // "Sheet 2" at 2500 x 1250 only while neither enabled nor default. Name and size must belong
    // together.
    const Case cases[] = {
        {sheetOf(" sheet 3 ", 2000.0005, 999.9995), true},
        {sheetOf("Sheet 3", 2000, 1000, true, true), true},
        {sheetOf("Sheet 3", 2000.002, 1000), false},
        {sheetOf("Sheet 2", 2500, 1250), true},
        {sheetOf("Sheet 2", 2500, 1250, true), false},
        {sheetOf("Sheet 2", 2500, 1250, false, true), false},
        {sheetOf("Sheet 2", 2000, 1000), false},
        {sheetOf("Sheet 1", 3000, 1500), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isLegacyPlaceholderSheet(c.sheet), c.placeholder)
            << c.sheet.name.toStdString() << " " << c.sheet.width << "x" << c.sheet.height;
}

TEST(PruneBuiltInSheets, removesPlaceholdersKeepsLastSheetAndOneDefault)
{
    // The placeholder holds the default flag, so its removal has to hand the flag to the sheet
    // that stays.
    QList<StockSheet> sheets{sheetOf("Sheet 3", 2000, 1000, false, true),
                             sheetOf("Stock", 1000, 500)};
    EXPECT_TRUE(pruneBuiltInSheets(sheets));
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets.first().name, "Stock");
    EXPECT_TRUE(sheets.first().isDefault);

    // A placeholder that is the only sheet stays, as pruning never empties the list. Nothing is
    // removed, so it is not made the default either.
    QList<StockSheet> onlyPlaceholder{sheetOf("Sheet 3", 2000, 1000)};
    EXPECT_FALSE(pruneBuiltInSheets(onlyPlaceholder));
    EXPECT_EQ(onlyPlaceholder.size(), 1);
    EXPECT_FALSE(onlyPlaceholder.first().isDefault);

    // Removing "Sheet 2" also settles the defaults: the first one, A, keeps the flag and B loses
    // it.
    QList<StockSheet> twoDefaults{sheetOf("A", 10, 10, true, true), sheetOf("Sheet 2", 2500, 1250),
                                  sheetOf("B", 10, 10, true, true)};
    EXPECT_TRUE(pruneBuiltInSheets(twoDefaults));
    ASSERT_EQ(twoDefaults.size(), 2);
    EXPECT_TRUE(twoDefaults.at(0).isDefault);
    EXPECT_FALSE(twoDefaults.at(1).isDefault);

    // Nothing removed: the flags stay as they were, two defaults included.
    QList<StockSheet> untouched{sheetOf("A", 10, 10, false, true), sheetOf("B", 10, 10, false, true)};
    EXPECT_FALSE(pruneBuiltInSheets(untouched));
    EXPECT_TRUE(untouched.at(1).isDefault);
}

TEST_F(NestingControllerTest, replacingThePartListPrunesPlaceholderSheets)
{
    controller->addSheet();
    controller->setSheetSize(1, 2500, 1250);
    // An enabled "Sheet 2" would not count as a placeholder and would survive; "Sheet 3" below
    // needs no such step.
    controller->setSheetEnabled(1, false);
    controller->addSheet();
    controller->setSheetSize(2, 2000, 1000);
    ASSERT_EQ(sheetNames(), QStringList({"Sheet 1", "Sheet 2", "Sheet 3"}));
    SignalLog log(controller.get());

    controller->seedDemoParts();
    EXPECT_EQ(sheetNames(), QStringList({"Sheet 1"}));
    EXPECT_EQ(log.names, QStringList({"partsChanged", "totalQuantityChanged", "sheetsChanged"}));

    log.names.clear();
    // The placeholders are already gone and "Sheet 1" is not one, so this second pruning has
    // nothing to report.
    controller->clearParts();
    EXPECT_FALSE(log.names.contains("sheetsChanged"));
}
