// Built-in parts: the demo set, the named templates, the blank part and the filler list texts.
#include "nestingControllerFixture.h"

#include <cmath>

namespace {

// Adds up the qty of the entries without using the controller's own total, so comparing it with
// totalQuantity() is a real cross-check. An empty list gives 0.
int pieces(const QList<NestingPartEntry> &parts)
{
    int sum = 0;
    for (const NestingPartEntry &part : parts)
        sum += part.qty;
    return sum;
}

// Independent check of a regular polygon: n corners at distance r from the origin, the first
// straight above it (negative y), the outline closed.
void expectRegularPolygon(const QPolygonF &shape, int corners, double r, const QString &name)
{
    // Closing the outline repeats the first corner, so a hexagon has 7 points. A wrong size leaves
    // only this helper, before first() and last() are read; the calling test goes on.
    ASSERT_EQ(shape.size(), corners + 1) << name.toStdString();
    EXPECT_EQ(shape.first(), shape.last()) << name.toStdString();
    EXPECT_NEAR(shape.first().x(), 0.0, 1e-9) << name.toStdString();
    EXPECT_NEAR(shape.first().y(), -r, 1e-9) << name.toStdString();
    for (const QPointF &p : shape)
        EXPECT_NEAR(std::hypot(p.x(), p.y()), r, 1e-9) << name.toStdString();
}

} // namespace

TEST_F(NestingControllerTest, demoPartsAreSevenShapesOfFortyPieces)
{
    // Starting from 3 makes the reset to 1 visible as a change. The log is attached afterwards, so
    // this call's own signals stay out of it.
    controller->setMachineQuantity(3);
    SignalLog log(controller.get());
    controller->seedDemoParts();

    EXPECT_EQ(partNames(), QStringList({"Rect 80×40", "Rect 60×60", "Hex r=35", "Octagon r=25",
                                        "Triangle r=30", "Circle r=20", "Rect 120×30"}));
    // 6 + 4 + 5 + 8 + 4 + 10 + 3 = 40, the total expected below.
    EXPECT_EQ(quantities(), QList<int>({6, 4, 5, 8, 4, 10, 3}));
    EXPECT_EQ(pieces(controller->partEntries()), 40);
    EXPECT_EQ(controller->totalQuantity(), 40);
    EXPECT_EQ(controller->machineQuantity(), 1);
    // The whole list is compared, so order and repeats count too, and a partsImported signal would
    // fail here.
    EXPECT_EQ(log.names,
              QStringList({"machineQuantityChanged", "partsChanged", "totalQuantityChanged"}));
    // No saved job owns them yet.
    EXPECT_TRUE(controller->hasUnsavedParts());

    const auto &parts = controller->partEntries();
    expectRegularPolygon(parts.at(2).polygons.first(), 6, 35, parts.at(2).name);
    expectRegularPolygon(parts.at(3).polygons.first(), 8, 25, parts.at(3).name);
    expectRegularPolygon(parts.at(4).polygons.first(), 3, 30, parts.at(4).name);
    // The circle is a polygon of 48 corners, held to the same check as the others.
    expectRegularPolygon(parts.at(5).polygons.first(), 48, 20, parts.at(5).name);
    const QPolygonF rect80({{0, 0}, {80, 0}, {80, 40}, {0, 40}, {0, 0}});
    EXPECT_EQ(parts.at(0).polygons, QList<QPolygonF>({rect80}));
    EXPECT_EQ(parts.at(0).bounds, QRectF(0, 0, 80, 40));
    // A centred shape's bounds start left of and above the origin.
    EXPECT_NEAR(parts.at(2).bounds.top(), -35.0, 1e-9);
    // Only the sign is checked: with a corner at the top, the hexagon's leftmost corners lie at
    // -35 · sin 60°, about -30.3, not at -35.
    EXPECT_LT(parts.at(2).bounds.left(), 0.0);
    for (const NestingPartEntry &part : parts) {
        EXPECT_TRUE(part.valid && part.checked && !part.warning) << part.name.toStdString();
        EXPECT_TRUE(part.material.isEmpty() && part.statusNote.isEmpty());
        EXPECT_EQ(part.thickness, 0.0);
    }
}

TEST_F(NestingControllerTest, templatesLoadByCaseBlindName)
{
    struct Case {
        const char *name;
        int entries;
        const char *first;
        const char *last;
        int pieces;
        int outlinePoints;  // of the last entry
    };
    // The mixed spellings exercise the case-blind lookup. outlinePoints includes the closing
    // point: 49 for a 48-corner disc, 5 for a rectangle, 11 for ten corners.
    const Case cases[] = {
        {"CIRCLES", 5, "Disc r=15 mm", "Disc r=35 mm", 30, 49},
        {"rectangles", 9, "Rect 100×40 #1", "Strip 140×20 #2", 28, 5},
        {"Mosaic", 5, "Hex r=30", "Star-ish r=25", 25, 11},
        {"sheetmetal", 13, "Strip A 1", "Plate 3", 29, 5},
    };
    for (const Case &c : cases) {
        // Each round starts with seven other parts, so a template that was appended instead of
        // replacing them would show: circles would give 12 entries, not 5. The quantity is set
        // after seeding because seeding puts it back to 1.
        controller->seedDemoParts();
        controller->setMachineQuantity(2);
        QSignalSpy imported(controller.get(), &NestingController::partsImported);
        controller->loadTemplate(QString::fromUtf8(c.name));
        const auto &parts = controller->partEntries();
        ASSERT_EQ(parts.size(), c.entries) << c.name;
        EXPECT_EQ(parts.first().name, QString::fromUtf8(c.first)) << c.name;
        EXPECT_EQ(parts.last().name, QString::fromUtf8(c.last)) << c.name;
        EXPECT_EQ(pieces(parts), c.pieces) << c.name;
        EXPECT_EQ(parts.last().polygons.first().size(), c.outlinePoints) << c.name;
        EXPECT_EQ(controller->machineQuantity(), 1) << c.name;
        ASSERT_EQ(imported.count(), 1) << c.name;
        // The signal carries the number of entries, not of pieces: 5 for the circles, although
        // they make 30 pieces.
        EXPECT_EQ(imported.first().first().toInt(), c.entries) << c.name;
    }

    controller->loadTemplate("circles");
    expectRegularPolygon(controller->partEntries().at(2).polygons.first(), 48, 25, "Disc r=25 mm");
    controller->loadTemplate("mosaic");
    // Despite its name this part is a regular polygon, with all ten corners 25 from the origin.
    expectRegularPolygon(controller->partEntries().at(4).polygons.first(), 10, 25, "Star-ish r=25");
}

TEST_F(NestingControllerTest, emptyAndMixedTemplates)
{
    controller->seedDemoParts();
    controller->addBlankPart();
    controller->addBlankPart();
    controller->addBlankPart();
    // Created after the blank parts, since each of those sends partsImported as well.
    QSignalSpy imported(controller.get(), &NestingController::partsImported);

    controller->loadTemplate("empty");
    EXPECT_TRUE(controller->partEntries().isEmpty());
    // Loading the empty template still announces itself, with a count of 0.
    ASSERT_EQ(imported.count(), 1);
    EXPECT_EQ(imported.first().first().toInt(), 0);

    controller->loadTemplate("MIXED");
    EXPECT_EQ(controller->partEntries().size(), 7);
    // Still 1 from the empty template: the mixed one fills the list without sending partsImported.
    EXPECT_EQ(imported.count(), 1);
}

TEST_F(NestingControllerTest, unknownTemplateIsReportedAndLeavesTheJob)
{
    controller->seedDemoParts();
    controller->setMachineQuantity(2);
    SignalLog log(controller.get());

    // The name is not trimmed, so the leading space makes it unknown and shows up as the second
    // space in the message.
    controller->loadTemplate(" circles");
    EXPECT_EQ(log.names, QStringList({"error: Unknown template:  circles"}));
    EXPECT_EQ(controller->partEntries().size(), 7);
    EXPECT_EQ(controller->machineQuantity(), 2);

    log.names.clear();
    controller->loadTemplate("Hexagons");
    EXPECT_EQ(log.names, QStringList({"error: Unknown template: Hexagons"}));
}

TEST_F(NestingControllerTest, blankPartIsNumberedAfterTheListAndTakesTheMachineQuantity)
{
    controller->seedDemoParts();
    // The rest moves up after each removal, so index 0 twice drops both leading rectangles. Five
    // entries remain, hence "Part 6" below.
    controller->removePart(0);
    controller->removePart(0);
    controller->setMachineQuantity(3);
    SignalLog log(controller.get());

    controller->addBlankPart();
    const NestingPartEntry &part = controller->partEntries().last();
    EXPECT_EQ(part.name, "Part 6");
    EXPECT_EQ(part.qty, 3);
    EXPECT_EQ(part.bounds, QRectF(0, 0, 100, 100));
    EXPECT_EQ(part.polygons.first().size(), 5);
    EXPECT_FALSE(part.partId.isEmpty());
    EXPECT_EQ(log.names,
              QStringList({"partsChanged", "totalQuantityChanged", "partsImported(1)"}));

    // The blank part follows the machine quantity like any other part.
    controller->setMachineQuantity(1);
    EXPECT_EQ(controller->partEntries().last().qty, 1);
}

TEST_F(NestingControllerTest, fillerTextsShowQuantitiesAboveOne)
{
    NestingPartEntry a;
    a.name = "A";
    NestingPartEntry b;
    b.name = "B";
    b.qty = 4;
    QSignalSpy spy(controller.get(), &NestingController::fillerPartsChanged);
    controller->appendFillerEntries({a, b});
    // Appending nothing sends no signal, so the count stays at 1.
    controller->appendFillerEntries({});
    EXPECT_EQ(controller->fillerParts(), QStringList({"A", "B  (x4)"}));
    EXPECT_EQ(spy.count(), 1);

    controller->clearFillers();
    // Clearing a list that is already empty is silent too: one append and one effective clear make
    // 2.
    controller->clearFillers();
    EXPECT_TRUE(controller->fillerParts().isEmpty());
    EXPECT_EQ(spy.count(), 2);
}
