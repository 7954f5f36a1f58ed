// The job parts list: the parts and materials views, row edits, machine-quantity rescaling,
// clearing and adoption from the parts library.
#include "nestingControllerFixture.h"

#include "partImportController.h"

#include <QRegularExpression>

#include <functional>

namespace {

// Quantities of the seven demo rows, in row order. They add up to 40, the total that the other
// tests expect.
const QList<int> kDemoQuantities{6, 4, 5, 8, 4, 10, 3};

} // namespace

TEST_F(NestingControllerTest, partsViewCarriesExactlyTheRowKeys)
{
    controller->seedDemoParts();
    const QVariantList view = controller->parts();
    ASSERT_EQ(view.size(), 7);
    const QVariantMap hex = view.at(2).toMap();
    // A QVariantMap keeps its keys sorted, so the expected list has to be in alphabetical order,
    // and a key added to the view fails here until it is listed.
    const QStringList keys{"bboxH",  "bboxW",    "checked", "height", "material",
                           "name",   "partId",   "polygons", "qty",   "row",
                           "status", "thickness", "warning", "width"};
    EXPECT_EQ(hex.keys(), keys);
    EXPECT_EQ(hex.value("row").toInt(), 2);
    EXPECT_EQ(hex.value("name").toString(), "Hex r=35");
    EXPECT_EQ(hex.value("status").toString(), "OK");
    EXPECT_EQ(hex.value("width").toDouble(), hex.value("bboxW").toDouble());
    EXPECT_NEAR(hex.value("height").toDouble(), 70.0, 1e-9);
    const QVariantList outlines = hex.value("polygons").toList();
    ASSERT_EQ(outlines.size(), 1);
    const QVariantList points = outlines.first().toList();
    // Six corners and the first one again to close the outline. The points are relative to the
    // hexagon's centre: the first lies at y -35, and the height is 70, twice the 35 in the name.
    ASSERT_EQ(points.size(), 7);
    EXPECT_NEAR(points.first().toMap().value("x").toDouble(), 0.0, 1e-9);
    EXPECT_NEAR(points.first().toMap().value("y").toDouble(), -35.0, 1e-9);
}

TEST_F(NestingControllerTest, partIdsAreDistinct32DigitLowerCaseHex)
{
    controller->seedDemoParts();
    controller->addBlankPart();
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    QSet<QString> ids;
    for (const NestingPartEntry &part : controller->partEntries()) {
        EXPECT_TRUE(form.match(part.partId).hasMatch()) << part.partId.toStdString();
        ids.insert(part.partId);
    }
    EXPECT_EQ(ids.size(), 8);

    // Ids survive edits of other rows.
    const QString firstId = controller->partEntries().first().partId;
    controller->removePart(3);
    EXPECT_EQ(controller->partEntries().first().partId, firstId);
}

TEST_F(NestingControllerTest, machineQuantityRescalesDemoQuantitiesAndBack)
{
    controller->seedDemoParts();
    SignalLog log(controller.get());

    controller->setMachineQuantity(3);
    // Each demo quantity is multiplied by 3, 6 becoming 18 and 3 becoming 9, so the total goes
    // from 40 to 120. The whole rescale counts as one edit in the revision.
    EXPECT_EQ(quantities(), QList<int>({18, 12, 15, 24, 12, 30, 9}));
    EXPECT_EQ(controller->totalQuantity(), 120);
    EXPECT_EQ(controller->editRevision(), 1);
    EXPECT_EQ(log.names, QStringList({"machineQuantityChanged", "editRevisionChanged",
                                      "partsChanged", "totalQuantityChanged"}));

    controller->setMachineQuantity(1);
    EXPECT_EQ(quantities(), kDemoQuantities);
    EXPECT_EQ(controller->parts().at(0).toMap().value("qty").toInt(), 6);

    log.names.clear();
    // 0 is raised to 1, which is the present value, so neither call changes anything or emits a
    // signal.
    controller->setMachineQuantity(0);
    controller->setMachineQuantity(1);
    EXPECT_TRUE(log.names.isEmpty());
    controller->setMachineQuantity(12000);
    EXPECT_EQ(controller->machineQuantity(), 9999);
}

TEST_F(NestingControllerTest, machineQuantityRescalingRoundsHalvesUpFromTheLastSetQuantity)
{
    // A step applies its machine quantity before its quantity edit, so the edit is made at the new
    // number of sets. An expected value of 0 means that the step is not checked.
    struct Step {
        int setQuantityAtRow0;  // 0: no quantity edit in this step
        int machineQuantity;
        int expected;
    };
    struct Case {
        const char *what;
        QList<Step> steps;
    };
    // 3 pieces set at 2 sets are 1.5 per set, and 4.5 at 3 sets, which rounds to 5. One piece at 3
    // sets is 0.33 per set, which would round to 0 and is held at 1. 5000 at 3 sets asks 15000 and
    // is cut to 9999, yet 5000 comes back at one set. 5 pieces at 4 sets are 1.25 per set: 1 at a
    // single set and 10 at 8.
    const Case cases[] = {
        {"2 to 3 rounds 4.5 up", {{0, 2, 0}, {3, 2, 3}, {0, 3, 5}}},
        {"3 to 1 keeps at least one", {{0, 3, 0}, {1, 3, 1}, {0, 1, 1}}},
        // 4 pieces at 3 sets is 1.33 per set: one piece at a single set, and 4 again at 3
        // sets, because rescaling starts from the quantity as set, not from the rounded 1.
        {"round trip keeps the set quantity", {{0, 3, 0}, {4, 3, 4}, {0, 1, 1}, {0, 3, 4}}},
        {"cap does not lose the quantity", {{5000, 1, 5000}, {0, 3, 9999}, {0, 1, 5000}}},
        {"edit after rescale starts anew", {{2, 1, 2}, {0, 4, 8}, {5, 4, 5}, {0, 1, 1}, {0, 8, 10}}},
    };
    for (const Case &c : cases) {
        controller->loadTemplate("circles");
        for (const Step &step : c.steps) {
            controller->setMachineQuantity(step.machineQuantity);
            if (step.setQuantityAtRow0 > 0)
                controller->setPartQuantity(0, step.setQuantityAtRow0);
            if (step.expected > 0) {
                EXPECT_EQ(controller->partEntries().first().qty, step.expected)
                    << c.what << " at machine quantity " << step.machineQuantity;
            }
        }
    }
}

TEST_F(NestingControllerTest, partQuantityEditIsClampedAndRefreshesTheView)
{
    controller->seedDemoParts();
    ASSERT_EQ(controller->parts().at(1).toMap().value("qty").toInt(), 4);
    SignalLog log(controller.get());

    struct Case {
        int qty;
        int stored;
    };
    for (const Case &c : {Case{0, 1}, Case{-5, 1}, Case{20000, 9999}, Case{7, 7}}) {
        controller->setPartQuantity(1, c.qty);
        EXPECT_EQ(controller->partEntries().at(1).qty, c.stored) << c.qty;
        EXPECT_EQ(controller->parts().at(1).toMap().value("qty").toInt(), c.stored) << c.qty;
    }
    EXPECT_EQ(log.names.mid(0, 3),
              QStringList({"editRevisionChanged", "totalQuantityChanged", "partEdited(1)"}));
    // The view already holds the new quantity, but the change is told by partEdited for the one
    // row and not by partsChanged for the whole list.
    EXPECT_FALSE(log.names.contains("partsChanged"));
    // Four edits count four, including the -5, which stores 1 where 1 already stood.
    EXPECT_EQ(controller->editRevision(), 4);

    log.names.clear();
    controller->setPartQuantity(7, 3);
    controller->setPartQuantity(-1, 3);
    EXPECT_TRUE(log.names.isEmpty());
    // A row outside the list reads as quantity 1, the lowest a row can hold, rather than 0.
    EXPECT_EQ(controller->partQuantity(-1), 1);
    EXPECT_EQ(controller->partQuantity(7), 1);
    EXPECT_EQ(controller->partQuantity(1), 7);
}

TEST_F(NestingControllerTest, totalQuantityCountsCheckedRowsOnly)
{
    controller->seedDemoParts();
    EXPECT_EQ(controller->totalQuantity(), 40);
    QSignalSpy spy(controller.get(), &NestingController::totalQuantityChanged);
    controller->setPartChecked(0, false);
    // Row 0 holds 6 pieces, so unchecking it takes the total from 40 to 34 while the row stays in
    // the list.
    EXPECT_EQ(controller->totalQuantity(), 34);
    EXPECT_FALSE(controller->parts().first().toMap().value("checked").toBool());
    EXPECT_EQ(spy.count(), 1);
}

// Rows merge by trimmed name: "Steel" and "Steel " give 2 + 3 = 5 pieces, and the empty name and
// the single blank give 4 + 1 = 5 as unspecified, while "steel" stays apart. A merged entry shows
// the greater thickness, 2.0 over 1.5 and 3.0 over 0.0. The entries do not follow row order, since
// the unspecified one comes first.
TEST_F(NestingControllerTest, materialsMergeTrimmedNamesButKeepLetterCase)
{
    controller->loadTemplate("circles");
    struct Row {
        const char *material;
        int qty;
        double thickness;
    };
    const Row rows[] = {{"Steel", 2, 1.5}, {"Steel ", 3, 2.0}, {"steel", 1, 0.0},
                        {"", 4, 0.0},      {" ", 1, 3.0}};
    for (int row = 0; row < 5; ++row) {
        controller->setPartMaterial(row, QString::fromUtf8(rows[row].material));
        controller->setPartQuantity(row, rows[row].qty);
        controller->setPartThickness(row, rows[row].thickness);
    }
    const QVariantList expected{
        QVariantMap{{"name", "(unspecified)"}, {"count", 5}, {"thickness", 3.0}},
        QVariantMap{{"name", "Steel"}, {"count", 5}, {"thickness", 2.0}},
        QVariantMap{{"name", "steel"}, {"count", 1}, {"thickness", 0.0}},
    };
    EXPECT_EQ(controller->materials(), expected);
    // Materials are kept as entered.
    EXPECT_EQ(controller->partEntries().at(1).material, "Steel ");
}

TEST_F(NestingControllerTest, fillBlankPartStockFillsOnlyBlankFieldsInOnePass)
{
    controller->loadTemplate("circles");
    // A single blank counts as a material already entered, so the fill leaves it alone, although
    // the materials view lists such a row as unspecified.
    controller->setPartMaterial(1, " ");
    controller->setPartThickness(2, 3);
    SignalLog log(controller.get());

    // An empty material with a thickness of 0 or below offers nothing to fill in, so no signal
    // follows.
    controller->fillBlankPartStock("", 0);
    controller->fillBlankPartStock("", -2);
    EXPECT_TRUE(log.names.isEmpty());

    controller->fillBlankPartStock("Steel", 2);
    // Five rows change but each signal comes once, because the rows are filled in one pass.
    // editRevisionChanged is not among them.
    EXPECT_EQ(log.names, QStringList({"partsChanged", "totalQuantityChanged"}));
    QStringList materials;
    QList<double> thicknesses;
    for (const NestingPartEntry &part : controller->partEntries()) {
        materials.append(part.material);
        thicknesses.append(part.thickness);
    }
    EXPECT_EQ(materials, QStringList({"Steel", " ", "Steel", "Steel", "Steel"}));
    EXPECT_EQ(thicknesses, QList<double>({2, 2, 3, 2, 2}));
}

TEST_F(NestingControllerTest, rowEditsIgnoreRowsOutsideTheList)
{
    controller->seedDemoParts();
    SignalLog log(controller.get());
    // Seven rows make 0 to 6 the valid range, so 7 is the first row past the end. A call outside
    // the range has to leave the list alone and stay silent, which the empty log shows for all
    // five.
    const std::function<void(NestingController &)> edits[] = {
        [](NestingController &c) { c.removePart(7); },
        [](NestingController &c) { c.removePart(-1); },
        [](NestingController &c) { c.setPartChecked(7, false); },
        [](NestingController &c) { c.setPartMaterial(-1, "Steel"); },
        [](NestingController &c) { c.setPartThickness(99, 2); },
    };
    for (const auto &edit : edits)
        edit(*controller);
    EXPECT_TRUE(log.names.isEmpty());
    EXPECT_EQ(controller->partEntries().size(), 7);

    controller->removePart(0);
    EXPECT_EQ(partNames().first(), "Rect 60×60");
    EXPECT_EQ(controller->parts().first().toMap().value("row").toInt(), 0);
    controller->setPartThickness(0, -1);
    EXPECT_EQ(controller->partEntries().first().thickness, 0.0);
}

// Clearing takes the machine quantity back to 1 along with the parts, and its signal is in the log
// because 3 was set before. editRevisionChanged is not emitted, and the filler and the enabled
// sheet are left as they were.
TEST_F(NestingControllerTest, clearPartsEmptiesTheJobButKeepsFillersAndSheets)
{
    controller->seedDemoParts();
    controller->setMachineQuantity(3);
    controller->setSheetEnabled(0, true);
    NestingPartEntry filler;
    filler.name = "Washer";
    controller->appendFillerEntries({filler});
    SignalLog log(controller.get());

    controller->clearParts();
    EXPECT_TRUE(controller->partEntries().isEmpty());
    EXPECT_EQ(controller->machineQuantity(), 1);
    EXPECT_EQ(controller->totalQuantity(), 0);
    EXPECT_EQ(log.names,
              QStringList({"machineQuantityChanged", "partsChanged", "totalQuantityChanged"}));
    EXPECT_EQ(controller->fillerParts(), QStringList({"Washer"}));
    EXPECT_TRUE(controller->stockSheets().first().enabled);
    EXPECT_TRUE(controller->parts().isEmpty());
}

TEST_F(NestingControllerTest, adoptingWithoutAnImporterRefusesAndKeepsTheParts)
{
    controller->seedDemoParts();
    SignalLog log(controller.get());
    // -1 marks a refusal, as distinct from a count of adopted parts, and the reason goes out as a
    // reported error.
    EXPECT_EQ(controller->adoptImportedParts(), -1);
    EXPECT_EQ(log.names,
              QStringList({"error: No part importer is connected to the nesting engine."}));
    EXPECT_EQ(controller->partEntries().size(), 7);
}

namespace {

// A stored part map in the job parts file's form; `outline` empty means no geometry.
QVariantMap storedPart(const char *name, int qty, const QVariantList &outline, bool checked = true,
                       bool valid = true)
{
    QVariantMap part{{"name", name}, {"qty", qty}, {"checked", checked}, {"valid", valid}};
    // The outline is wrapped in a QVariant so that it becomes one element of the polygons list.
    // Braces around the bare list could copy it instead, giving loose numbers in place of one
    // outline.
    if (!outline.isEmpty())
        part.insert("polygons", QVariantList{QVariant(outline)});
    return part;
}

// Flat x and y pairs: five points, the last repeating the first to close a square of 50 by 50, the
// size the adopted bounds are checked against.
const QVariantList kSquare{0, 0, 50, 0, 50, 50, 0, 50, 0, 0};

} // namespace

// Of the four library rows the unselected one is left out and three are adopted. The two that
// cannot be nested come along unchecked and with a warning, so they show in the list but add
// nothing to the total.
TEST_F(NestingControllerTest, adoptionTakesSelectedLibraryRowsAndFailedRowsUnchecked)
{
    PartImportController library;
    controller->setPartImportController(&library);
    controller->seedDemoParts();
    library.restoreParts({storedPart("Bracket", 3, kSquare),
                          storedPart("Broken", 2, {}),
                          storedPart("Unselected", 5, kSquare, false),
                          storedPart("Stored invalid", 1, kSquare, true, false)},
                         2);
    // A library change with no saved job open leaves the job's parts alone.
    ASSERT_EQ(controller->partEntries().size(), 7);
    const QString bracketId = library.records().first().partId;
    SignalLog log(controller.get());

    EXPECT_EQ(controller->adoptImportedParts(), 3);
    EXPECT_EQ(partNames(), QStringList({"Bracket", "Broken", "Stored invalid"}));
    EXPECT_EQ(log.names, QStringList({"machineQuantityChanged", "partsChanged",
                                      "totalQuantityChanged"}));
    // The library's machine quantity is taken over; its quantities are not rescaled again.
    EXPECT_EQ(controller->machineQuantity(), 2);
    EXPECT_EQ(quantities(), QList<int>({3, 2, 1}));

    const NestingPartEntry &bracket = controller->partEntries().at(0);
    EXPECT_EQ(bracket.partId, bracketId);
    EXPECT_TRUE(bracket.valid && bracket.checked && !bracket.warning);
    EXPECT_EQ(bracket.polygons.size(), 1);
    EXPECT_EQ(bracket.bounds.size(), QSizeF(50, 50));

    // Row 1 came without an outline, row 2 with one but marked invalid. Both end up without
    // polygons, so the outline stored with an invalid row is not taken over.
    for (int row : {1, 2}) {
        const NestingPartEntry &failed = controller->partEntries().at(row);
        EXPECT_FALSE(failed.valid) << row;
        EXPECT_FALSE(failed.checked) << row;
        EXPECT_TRUE(failed.warning) << row;
        EXPECT_TRUE(failed.polygons.isEmpty()) << row;
        EXPECT_FALSE(failed.partId.isEmpty()) << row;
    }
    const QVariantMap brokenRow = controller->parts().at(1).toMap();
    EXPECT_EQ(brokenRow.value("status").toString(), "No geometry stored for this part.");
    EXPECT_FALSE(brokenRow.value("checked").toBool());
    EXPECT_EQ(controller->totalQuantity(), 3);
}

TEST_F(NestingControllerTest, adoptionFollowsTheConnectedImporter)
{
    PartImportController first;
    PartImportController second;
    first.restoreParts({storedPart("From first", 1, kSquare)}, 1);
    second.restoreParts({storedPart("From second", 1, kSquare), storedPart("Also", 1, kSquare)}, 1);

    controller->setPartImportController(&first);
    controller->setPartImportController(&first);
    EXPECT_EQ(controller->adoptImportedParts(), 1);
    controller->setPartImportController(&second);
    EXPECT_EQ(controller->adoptImportedParts(), 2);
    EXPECT_EQ(partNames(), QStringList({"From second", "Also"}));

    // With a null importer the controller is back to having none, so adoption is refused and the
    // two parts from the second library stay.
    controller->setPartImportController(nullptr);
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    EXPECT_EQ(controller->adoptImportedParts(), -1);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(controller->partEntries().size(), 2);
}

TEST_F(NestingControllerTest, adoptedQuantitiesAreCappedAndPlaceholderSheetsPruned)
{
    PartImportController library;
    library.restoreParts({storedPart("Many", 50000, kSquare)}, 1);
    controller->setPartImportController(&library);
    controller->addSheet();
    controller->setSheetSize(1, 2000, 1000);
    controller->setSheetName(1, "Sheet 3");
    SignalLog log(controller.get());

    EXPECT_EQ(controller->adoptImportedParts(), 1);
    EXPECT_EQ(quantities(), QList<int>({9999}));
    EXPECT_EQ(sheetNames(), QStringList({"Sheet 1"}));
    // The sheets are pruned after the parts have been taken over, so sheetsChanged comes last.
    EXPECT_EQ(log.names.last(), "sheetsChanged");
}

// A library row of 50,000 once went into the job as 9,999 without a word, and so did a machine
// quantity of a billion; each is told once, when it happens.
TEST_F(NestingControllerTest, quantitiesCutToTheJobRangeAreToldOnce)
{
    PartImportController library;
    library.restoreParts({storedPart("Many", 50000, kSquare), storedPart("Few", 3, kSquare)}, 1);
    controller->setPartImportController(&library);
    QSignalSpy notices(controller.get(), &NestingController::noticeReported);

    EXPECT_EQ(controller->adoptImportedParts(), 2);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(),
              QStringLiteral("Quantity set to 9999 for 1 part of the library (asked: 50000; a job holds 1 to 9999)"));
    // Adopting the same library again meets the same 50000, but that cut has been told already.
    controller->adoptImportedParts();
    EXPECT_EQ(notices.count(), 1);

    // Two notices follow, first for the machine quantity and then for the parts. Many is held at
    // 9999, so it asks 9999 x 9999 = 99980001 and not a multiple of 50000. Few asks 3 x 9999 =
    // 29997 and is cut as well.
    controller->setMachineQuantity(1000000000);
    ASSERT_EQ(notices.count(), 3);
    EXPECT_EQ(notices[1][0].toString(), QStringLiteral("Machine quantity set to 9999 (asked: 1000000000; 1 to 9999)"));
    EXPECT_EQ(notices[2][0].toString(),
              QStringLiteral("Quantity set to 9999 for 2 parts at machine quantity 9999 (asked: "
                             "up to 99980001; a job holds 1 to 9999)."));
    controller->setPartQuantity(1, 20000);
    ASSERT_EQ(notices.count(), 4);
    EXPECT_EQ(notices[3][0].toString(), QStringLiteral("Quantity of Few set to 9999 (asked: 20000; 1 to 9999)"));
    // Few, set to 1 at 9999 machines, rounds to 0 pieces and is held at 1, which is no cut;
    // Many still asks 9999 per machine.
    controller->setPartQuantity(1, 0);
    controller->setMachineQuantity(5);
    ASSERT_EQ(notices.count(), 5);
    EXPECT_EQ(notices[4][0].toString(),
              QStringLiteral("Quantity set to 9999 for 1 part at machine quantity 5 (asked: "
                             "49995; a job holds 1 to 9999)."));
}

// Regression: raising the machine quantity from 1 to 30 made a part of 500 pieces one of 9,999
// without a word, so 9,999 were nested of the 15,000 asked and Review counted the job as placed.
TEST_F(NestingControllerTest, aRescaleCutToTheJobRangeIsTold)
{
    PartImportController library;
    library.restoreParts({storedPart("Bracket", 500, kSquare), storedPart("Plate", 2, kSquare),
                          storedPart("Gusset", 400, kSquare)},
                         1);
    controller->setPartImportController(&library);
    ASSERT_EQ(controller->adoptImportedParts(), 3);
    QSignalSpy notices(controller.get(), &NestingController::noticeReported);

    // Bracket asks 500 x 20 = 10000, one more than a job holds, while Plate at 40 and Gusset at
    // 8000 stay within the range.
    controller->setMachineQuantity(20);
    EXPECT_EQ(quantities(), QList<int>({9999, 40, 8000}));
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(),
              QStringLiteral("Quantity set to 9999 for 1 part at machine quantity 20 (asked: "
                             "10000; a job holds 1 to 9999)."));

    // Now Bracket asks 15000 and Gusset 400 x 30 = 12000. One notice covers both and gives the
    // larger number after "up to".
    controller->setMachineQuantity(30);
    EXPECT_EQ(quantities(), QList<int>({9999, 60, 9999}));
    ASSERT_EQ(notices.count(), 2);
    EXPECT_EQ(notices[1][0].toString(),
              QStringLiteral("Quantity set to 9999 for 2 parts at machine quantity 30 (asked: up "
                             "to 15000; a job holds 1 to 9999)."));

    // Back within the range nothing is cut, and each part gets its own count per set again.
    controller->setMachineQuantity(10);
    // Bracket is 500 x 10 and Gusset 400 x 10 again, so the count per set outlived both cuts.
    // Starting from the held 9999 at 30 sets would give 3333 for each instead.
    EXPECT_EQ(quantities(), QList<int>({5000, 20, 4000}));
    EXPECT_EQ(notices.count(), 2);
}
