// Result view lists and sheet weights: the sheet map keys, nest grouping, the built-in density
// table and the weight figures with the reusable-remnant rule.
#include "nestingControllerFixture.h"
#include "standInRun.h"

#include "congruence.h"
#include "partImportController.h"

#include <QMap>

namespace {

// The 500 × 400 size is fixed here because the tests count on it: a nest reaching to x = 10 leaves
// a remnant of 490.
SheetNestResult sheetOf(QList<PlacedGroup> groups)
{
    return looseSheet("Stock", 500, 400, std::move(groups));
}

class ResultListsTest : public WithStandInRun<NestingControllerTest>
{
protected:
    // Shows `sheets` as the final result of a run over the demo parts.
    void showFinalResult(const QList<SheetNestResult> &sheets)
    {
        installStandInWorker();
        // Parts and an enabled sheet must be there before startRun, since runNest refuses a run
        // that lacks either.
        controller->seedDemoParts();
        controller->setSheetEnabled(0, true);
        startRun();
        // The two counts are those of the whole demo job, 40 requested and 40 placed, however few
        // groups `sheets` holds.
        emit worker->finished(sheets, 40, 40);
        waitForThreadEnd();
    }
};

} // namespace

TEST_F(ResultListsTest, sheetMapsCarryExactlyTheirKeys)
{
    // One square of side 10 at the origin gives the figures below: area 100, cut length 4 × 10 =
    // 40, extent 10 and remnant 500 − 10 = 490.
    showFinalResult({sheetOf({placedSquare("Demo", 0, 0, 0)})});
    const QVariantList sheets = controller->resultSheets();
    ASSERT_EQ(sheets.size(), 1);
    QStringList keys{"index", "name", "width", "height", "material", "thickness", "parts",
                     "placed", "utilization", "nestExtent", "partArea", "marginLeft",
                     "marginTop", "marginRight", "marginBottom", "cutLength", "density",
                     "weightKnown", "sheetWeight", "partWeight", "scrapWeight", "remnantWeight",
                     "chargedWeight", "remnantKept", "estSeconds", "remnant", "nestEfficiency",
                     "partMix", "groups", "nestNo", "nestQty", "nestCount", "nestFirst"};
    // QVariantMap returns its keys in ascending order, so the expected list is sorted to match.
    // The comparison fails on an extra key as well as on a missing one, so a key added to the
    // sheet map has to be added here too.
    keys.sort();
    const QVariantMap map = sheets.first().toMap();
    EXPECT_EQ(map.keys(), keys);
    EXPECT_EQ(map.value("partArea").toDouble(), 100.0);
    EXPECT_EQ(map.value("cutLength").toDouble(), 40.0);
    EXPECT_EQ(map.value("nestExtent").toDouble(), 10.0);
    EXPECT_EQ(map.value("remnant").toDouble(), 490.0);
    EXPECT_EQ(map.value("weightKnown").toBool(), false);
    // In the map an unknown weight is -1, while sheetWeights leaves its field at 0 and tells the
    // two apart by `known`.
    EXPECT_EQ(map.value("sheetWeight").toDouble(), -1.0);
    const QVariantMap group = map.value("groups").toList().first().toMap();
    // This list and the part-mix one are not sorted by the test, so their literals must stay in
    // alphabetical order.
    EXPECT_EQ(group.keys(),
              QStringList({"contour", "holes", "key", "name", "nameTag", "sourceItemId"}));
    const QVariantMap mix = map.value("partMix").toList().first().toMap();
    EXPECT_EQ(mix.keys(),
              QStringList({"count", "key", "name", "nameTag", "nested", "partId", "requested"}));
    // A name that matches no recorded part name gets a name key, and nothing is requested.
    EXPECT_EQ(mix.value("key").toString(), "name:Demo");
    EXPECT_EQ(mix.value("partId").toString(), QString());
    EXPECT_EQ(mix.value("requested").toInt(), -1);
}

// The cut runs round every contour and every hole: a bracket with its bore and a plate with two
// holes, against the perimeters summed here.
TEST_F(ResultListsTest, cutLengthCountsEveryHolePerimeter)
{
    // The modulo joins the last point back to the first. A ring that already repeats its first
    // point only gains a segment of length 0.
    const auto perimeter = [](const QPolygonF &ring) {
        double length = 0.0;
        for (qsizetype i = 0; i < ring.size(); ++i)
            length += QLineF(ring[i], ring[(i + 1) % ring.size()]).length();
        return length;
    };
    const Congruence::Shape bracket = Congruence::lBracket(120, 70, 25);
    PlacedGroup plate = placedSquare("Plate", 1, 200, 0, 100);
    // The holes are in sheet coordinates like the contour, so they start at x = 210 and 250 inside
    // a plate that spans 200 to 300.
    plate.holes = {QPolygonF(QRectF(210, 10, 20, 30)), QPolygonF(QRectF(250, 50, 40, 10))};
    const PlacedGroup bracketGroup{bracket.contour, bracket.holes, "Bracket", 0};
    showFinalResult({sheetOf({bracketGroup, plate})});

    const double bore = perimeter(bracket.holes[0]);
    // With a bore of length 0 the sum would come out the same whether or not the bracket's hole
    // was counted.
    ASSERT_GT(bore, 0.0);
    // The L outline is 120 + 25 + (120 − 25) + (70 − 25) + 25 + 70 = 380, the plate's contour 4 ×
    // 100, and its holes 2 × (20 + 30) and 2 × (40 + 10).
    const double expected = (120 + 25 + 95 + 45 + 25 + 70) + bore + 400 + 100 + 100;
    const QVariantMap map = controller->resultSheets().first().toMap();
    EXPECT_NEAR(map.value("cutLength").toDouble(), expected, 1e-9);
    // The time is the cut length divided by 30 and nothing else: the five separate rings add no
    // time of their own.
    EXPECT_NEAR(map.value("estSeconds").toDouble(), expected / 30.0, 1e-9);
}

// The requested copies of the result views are the job's, part by part: parts that share a
// name keep their own, each told by its tag. One placed copy that matches no checked part of
// the job makes every figure unknown rather than one of them wrong.
TEST_F(ResultListsTest, requestedCountsArePerPartAndAllOrNothing)
{
    struct Case {
        const char *what;
        // A copy the run never made (its id names no part), placed beside the run's own.
        const char *strayName;
        bool uncheckPlate;
        // "name #tag" -> requested, for every part-mix entry.
        QMap<QString, int> requested;
    };
    // A stray "Plate" can only belong to the one part of that name, so the figures stand. A stray
    // "Gusset" could belong to either of two parts, so it gets an entry without a tag and every
    // figure becomes -1, even that of the plate.
    const Case cases[] = {
        {"parts of one name", nullptr, false, {{"Gusset #1", 3}, {"Gusset #2", 2}, {"Plate", 1}}},
        {"a placed part unchecked since", nullptr, true,
         {{"Gusset #1", -1}, {"Gusset #2", -1}, {"Plate", -1}}},
        {"a stray copy of a name of its own", "Plate", false,
         {{"Gusset #1", 3}, {"Gusset #2", 2}, {"Plate", 1}}},
        {"a stray copy of a shared name", "Gusset", false,
         {{"Gusset", -1}, {"Gusset #1", -1}, {"Gusset #2", -1}, {"Plate", -1}}},
    };
    // Each part is a rectangle `w` wide and 20 high, given as alternating x and y values. The
    // widths differ, so the two gussets share a name but not a shape.
    const auto stored = [](const QString &name, int qty, double w) {
        return QVariantMap{{"name", name}, {"qty", qty}, {"checked", true}, {"valid", true},
                           {"polygons", QVariantList{QVariantList{0, 0, w, 0, w, 20, 0, 20}}}};
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh controller for each case keeps the earlier parts, result and unchecked row out
        // of the next one.
        controller = std::make_unique<NestingController>();
        PartImportController library;
        controller->setPartImportController(&library);
        // Copies in run order: Gusset 0-2, Gusset 3-4, Plate 5.
        library.restoreParts({stored("Gusset", 3, 40), stored("Gusset", 2, 60),
                              stored("Plate", 1, 80)},
                             1);
        ASSERT_EQ(controller->adoptImportedParts(), 3);
        installStandInWorker();
        controller->setSheetEnabled(0, true);
        startRun();
        // Ids 0, 3 and 5 are the first copy of each of the three parts, so every part has exactly
        // one genuine copy on the sheet.
        QList<PlacedGroup> placed{placedCopy(*controller, 0, 0, 0),
                                  placedCopy(*controller, 3, 100, 0),
                                  placedCopy(*controller, 5, 200, 0)};
        if (c.strayName)
            placed.append(placedSquare(c.strayName, 99, 300, 0));
        emit worker->finished({sheetOf(placed)}, int(placed.size()), 6);
        waitForThreadEnd();
        // The plate, row 2, is unchecked after the run has ended and before the maps are read: the
        // requested figures follow the job as it is now, not as it was when the run started.
        if (c.uncheckPlate)
            controller->setPartChecked(2, false);

        QMap<QString, int> requested;
        for (const QVariant &entry :
             controller->resultSheets().first().toMap().value("partMix").toList()) {
            const QVariantMap mix = entry.toMap();
            const int tag = mix.value("nameTag").toInt();
            // A tag of 0 means the entry has none, and its label is the bare name. That keeps the
            // stray "Gusset" apart from "Gusset #1" and "Gusset #2" in the map.
            requested.insert(mix.value("name").toString()
                                 + (tag > 0 ? QString(" #%1").arg(tag) : QString()),
                             mix.value("requested").toInt());
        }
        EXPECT_EQ(requested, c.requested);
    }
}

TEST_F(ResultListsTest, identicalLayoutsShareANestNumber)
{
    const SheetNestResult a = sheetOf({placedSquare("p", 0, 0, 0), placedSquare("q", 1, 20, 0)});
    // The same layout with its groups in the other order is the same nest.
    const SheetNestResult aSwapped = sheetOf({placedSquare("q", 1, 20, 0), placedSquare("p", 0, 0, 0)});
    const SheetNestResult b = sheetOf({placedSquare("p", 0, 0, 0)});
    // Only the material differs from `a`; that alone must make it a nest of its own.
    SheetNestResult c = a;
    c.material = "Aluminium";
    showFinalResult({a, b, aSwapped, c, b});
    const QVariantList sheets = controller->resultSheets();
    ASSERT_EQ(sheets.size(), 5);
    QList<int> nestNo, nestQty;
    QList<bool> nestFirst;
    for (const QVariant &sheet : sheets) {
        nestNo.append(sheet.toMap().value("nestNo").toInt());
        nestQty.append(sheet.toMap().value("nestQty").toInt());
        nestFirst.append(sheet.toMap().value("nestFirst").toBool());
        // Each sheet carries the number of distinct nests in the whole result, here 3 for 5
        // sheets.
        EXPECT_EQ(sheet.toMap().value("nestCount").toLongLong(), 3);
    }
    // Numbers are given in order of first appearance: a is 1, b is 2, the swapped a is 1 again, c
    // is 3 and the last b is 2. The quantity is how many sheets share the number, and only the
    // first of them is flagged as first.
    EXPECT_EQ(nestNo, QList<int>({1, 2, 1, 3, 2}));
    EXPECT_EQ(nestQty, QList<int>({2, 2, 2, 1, 2}));
    EXPECT_EQ(nestFirst, QList<bool>({true, true, false, true, false}));
}

TEST_F(NestingControllerTest, builtInDensitiesFollowTheKeywordTable)
{
    struct Case {
        const char *material;
        double density;
    };
    // A density of 0 means the material is not recognised. Some rows pin how the text is split and
    // which rule wins: "S355 J2" is steel but "S355J2" is unknown, "ss304" and "AL6061" work
    // without a space, and "Brass 3040" takes 7.93 where "Brass" alone takes 8.5.
    const Case cases[] = {
        {"", 0},          {"   ", 0},       {"wood", 0},         {"S355J2", 0},
        {"S355", 7.85},   {"S355 J2", 7.85}, {"SS 316L", 7.98},   {"430 Stainless", 7.7},
        {"Stainless Steel", 7.93}, {"ss304", 7.93}, {"Inox", 7.93}, {"Aluminium 5052-H32", 2.68},
        {"Aluminium", 2.7}, {"AL6061", 2.7}, {"Ti-6Al-4V", 4.51}, {"CU-ETP", 8.96},
        {"CR4", 7.85},    {"HR", 7.85},     {"MS", 7.85},        {"GI sheet", 7.85},
        {"Brass 3040", 7.93}, {"Brass", 8.5}, {"MDF", 0.75},     {"Perspex", 1.19},
    };
    for (const Case &c : cases)
        EXPECT_EQ(controller->defaultMaterialDensity(c.material), c.density) << c.material;
}

TEST_F(NestingControllerTest, densityOverridesAreKeyedTrimmedAndCaseBlind)
{
    QSignalSpy changed(controller.get(), &NestingController::materialDensitiesChanged);
    QSignalSpy results(controller.get(), &NestingController::resultChanged);
    controller->setMaterialDensity("mild steel", 8.0);
    EXPECT_EQ(controller->materialDensity(" MILD steel "), 8.0);
    EXPECT_EQ(changed.count(), 1);
    // Weights in the result views depend on the density, so an override must also announce the
    // result as changed.
    EXPECT_EQ(results.count(), 1);
    // None of these three calls may signal: the same value under another spelling, a blank
    // material name, and a density of 0 for a material that has no override.
    controller->setMaterialDensity("Mild Steel", 8.0);
    controller->setMaterialDensity("  ", 3.0);
    controller->setMaterialDensity("Copper", 0);
    EXPECT_EQ(changed.count(), 1);
    // A density that is not positive removes the override, so the built-in 7.85 returns. That is a
    // real change and signals once more.
    controller->setMaterialDensity("mild steel", -1);
    EXPECT_EQ(controller->materialDensity("Mild Steel"), 7.85);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(NestingControllerTest, sheetWeightsOfTheWorkedExample)
{
    SheetNestResult sheet;
    sheet.width = 3000;
    sheet.height = 1500;
    sheet.thickness = 2;
    sheet.material = "Mild Steel";
    // 2,000,000 mm² of parts ending at x = 2400; the holed part adds nothing.
    PlacedGroup big;
    big.contour = QPolygonF(QRectF(0, 0, 2000, 1000));
    PlacedGroup holed;
    holed.contour = QPolygonF(QRectF(2300, 0, 100, 100));
    // The hole, 40,000 mm², is larger than its 10,000 mm² contour. The negative net area must
    // count as 0, since subtracting 30,000 would lower the part weight from 31.4 to about 30.93.
    // The contour still carries the nest's extent from 2000 to 2400.
    holed.holes = {QPolygonF(QRectF(2200, 0, 200, 200))};
    sheet.groups = {big, holed};

    struct Case {
        double minRemnant;
        bool kept;
        double remnant, charged;
    };
    // The strip beyond x = 2400 is 600 wide. With a minimum of 500 it is kept, weighs 600 × 1500 ×
    // 2 × 7.85e-6 = 14.13, and comes off the charge: 70.65 − 14.13 = 56.52. With a minimum of 700
    // it is not kept and the full sheet is charged.
    const Case cases[] = {{500, true, 14.13, 56.52}, {700, false, 0, 70.65}};
    for (const Case &c : cases) {
        controller->setMinReusableRemnant(c.minRemnant);
        const SheetWeights w = controller->sheetWeights(sheet);
        ASSERT_TRUE(w.known);
        EXPECT_EQ(w.density, 7.85);
        EXPECT_NEAR(w.sheetWeight, 70.65, 1e-9);
        EXPECT_NEAR(w.partWeight, 31.4, 1e-9);
        // Scrap is the sheet less its parts, 70.65 − 31.4, and stays the same whether or not the
        // remnant is kept.
        EXPECT_NEAR(w.scrapWeight, 39.25, 1e-9);
        EXPECT_EQ(w.remnantKept, c.kept) << c.minRemnant;
        EXPECT_NEAR(w.remnantWeight, c.remnant, 1e-9) << c.minRemnant;
        EXPECT_NEAR(w.chargedWeight, c.charged, 1e-9) << c.minRemnant;
    }

    SheetNestResult empty = sheet;
    empty.groups.clear();
    controller->setMinReusableRemnant(500);
    // With no parts the remnant is the full 3000 width, so the whole sheet is kept and nothing is
    // charged.
    EXPECT_NEAR(controller->sheetWeights(empty).chargedWeight, 0.0, 1e-9);
    SheetNestResult thin = sheet;
    thin.thickness = 0;
    const SheetWeights unknown = controller->sheetWeights(thin);
    EXPECT_FALSE(unknown.known);
    // Without a thickness no weight can be worked out, but the density found for the material is
    // still reported.
    EXPECT_EQ(unknown.density, 7.85);
    EXPECT_EQ(unknown.sheetWeight, 0.0);
}
