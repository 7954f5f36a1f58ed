// Stored nest results: the rounded flat outlines, the compact file and its catalogue figures,
// reading a result back in a new controller, the defaults and refusals of the reader, and
// discarding.
#include "jobStoreRecordsFixture.h"

#include <QFileInfo>
#include <QTransform>

#include <functional>

namespace {

// The tests compare modifiedAt with this old time to see that storing or discarding a result has
// renewed it.
const QString kOld = QStringLiteral("2020-01-01T00:00:00Z");

QByteArray compact(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Shoelace area, written here apart from the code under test.
double ringArea(const QPolygonF &ring)
{
    double twice = 0.0;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        const QPointF &a = ring.at(i);
        // The modulo pairs the last point with the first and so closes the ring. If the ring
        // already repeats its first point, that extra edge has no length and adds 0; an empty ring
        // never enters the loop.
        const QPointF &b = ring.at((i + 1) % ring.size());
        twice += a.x() * b.y() - b.x() * a.y();
    }
    // The sign depends on the direction of the ring, so it is dropped. A square of side 20 sums to
    // 800 and gives 400.
    return std::abs(twice) / 2.0;
}

double placedArea(const SheetNestResult &sheet)
{
    double area = 0.0;
    // Every ring area is positive whatever its direction, so holes are subtracted explicitly: a
    // square of 20 with a hole of 10 gives 400 - 100 = 300.
    for (const PlacedGroup &group : sheet.groups) {
        area += ringArea(group.contour);
        for (const QPolygonF &hole : group.holes)
            area -= ringArea(hole);
    }
    return area;
}

PlacedGroup squareWithHole(const QString &name, int id, double x, double y, double side,
                           double holeSide)
{
    PlacedGroup group = placedSquare(name, id, x, y, side);
    // Centres the hole, which must be smaller than the square. Side 20 with a hole of 5 gives an
    // inset of 7.5, so a square at (1, 2) has its hole from (8.5, 9.5) to (13.5, 14.5).
    const double inset = (side - holeSide) / 2.0;
    // QPolygonF made from a rectangle has five points, the last repeating the first, which is why
    // the stored outlines below hold ten numbers.
    group.holes.append(QPolygonF(QRectF(x + inset, y + inset, holeSide, holeSide)));
    return group;
}

} // namespace

TEST(StoredResultOutline, coordinatesAreRoundedToThreeDecimalsHalvesAwayFromZero)
{
    struct Case {
        double value;
        const char *written;
    };
    // 0.0625 has an exact binary form, so it is a true half at the third decimal: 62.5 thousandths
    // become 63, and the negative value becomes -63. The value -0.0004 must come out as plain 0
    // without a sign, and whole numbers are written without decimals.
    const Case cases[] = {{0.0625, "0.063"},    {-0.0625, "-0.063"}, {0.0004, "0"},
                          {-0.0004, "0"},       {12.3456, "12.346"}, {2.5, "2.5"},
                          {3000, "3000"}};
    for (const Case &c : cases) {
        const QJsonArray flat = NestingController::flatOutlineArray(QPolygonF{{c.value, 1.0}});
        // The comparison is made on text because as numbers -0 and 0 are equal, and a stray sign
        // would pass unnoticed.
        EXPECT_EQ(compact(flat), QByteArray("[") + c.written + ",1]") << c.value;
    }
}

TEST(StoredResultOutline, readingTakesPairsAndReadsNonNumbersAsZero)
{
    struct Case {
        const char *name;
        QJsonArray flat;
        QPolygonF outline;
    };
    // In the third row null and true both read as 0, so a boolean is not taken for 1, and the
    // pairs keep their places: the 2 after "a" remains a y value. A lone last number makes no
    // point.
    const Case cases[] = {
        {"pairs in order", QJsonArray{1, 2, 3.5, 4}, QPolygonF{{1, 2}, {3.5, 4}}},
        {"odd last number ignored", QJsonArray{1, 2, 3}, QPolygonF{{1, 2}}},
        {"non-numbers read 0", QJsonArray{"a", 2, QJsonValue(), true}, QPolygonF{{0, 2}, {0, 0}}},
        {"empty", QJsonArray{}, QPolygonF{}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NestingController::readFlatOutline(c.flat), c.outline) << c.name;
}

TEST_F(RunRecordsTest, storedFileIsCompactWithSortedKeys)
{
    startWith({savedEntry(kIdA, "A", "draft")});
    prepareRunOn("A");
    runToFinal({looseSheet("X 1", 300, 200, {squareWithHole("Plate", 3, 1, 2, 20, 5)})});
    const QByteArray bytes = readBytes(resultFile(kIdA));
    ASSERT_FALSE(bytes.isEmpty());
    // Sorted keys put "copyPartIds" first, and copy 0 comes first inside it, so the opening bytes
    // are known in advance.
    EXPECT_TRUE(bytes.startsWith("{\"copyPartIds\":{\"0\":")) << bytes.left(40).constData();
    EXPECT_FALSE(bytes.contains('\n'));
    // Writing the parsed document again in compact form sorts every object's keys, so equal
    // bytes mean the stored file was compact and sorted throughout.
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes);
    EXPECT_EQ(parsed.toJson(QJsonDocument::Compact), bytes);

    const QJsonObject stored = parsed.object();
    // The full list is compared, so a key added to the file format has to be added here as well.
    EXPECT_EQ(stored.keys(), QStringList({"copyPartIds", "jobId", "nestedMargins",
                                          "nestedSheets", "nestedSpacing", "partIdNames",
                                          "savedAt", "sheetH", "sheetW", "sheets", "summary",
                                          "unplacedCopies", "version"}));
    // 40 copies were asked for, one placed.
    EXPECT_EQ(stored.value("unplacedCopies").toInt(), 39);
    // No copy in this layout is stored as the move of another. A layout that holds such moves is
    // written as version 2, as the next test shows.
    EXPECT_EQ(stored.value("version").toInt(), 1);
    EXPECT_EQ(stored.value("jobId").toString(), kIdA);
    EXPECT_TRUE(stored.value("savedAt").toString().endsWith('Z'));
    EXPECT_EQ(stored.value("summary").toString(), controller->resultSummary());
    // The map covers all 40 copies asked for, also the 39 that found no place.
    EXPECT_EQ(stored.value("copyPartIds").toObject().size(), 40);
    const QJsonObject sheet = stored.value("sheets").toArray().first().toObject();
    EXPECT_EQ(sheet.value("margins").toArray(), QJsonArray({0, 0, 0, 0}));
    const QJsonObject group = sheet.value("groups").toArray().first().toObject();
    EXPECT_EQ(group.keys(), QStringList({"contour", "holes", "name", "sourceItemId"}));
    // Five points as x, y pairs: the plate at (1, 2) with side 20 runs to (21, 22) and returns to
    // its start.
    EXPECT_EQ(group.value("contour").toArray(), QJsonArray({1, 2, 21, 2, 21, 22, 1, 22, 1, 2}));
    // The hole is inset by (20 - 5) / 2 = 7.5, so it starts at 1 + 7.5 = 8.5 and 2 + 7.5 = 9.5.
    EXPECT_EQ(group.value("holes").toArray().first().toArray(),
              QJsonArray({8.5, 9.5, 13.5, 9.5, 13.5, 14.5, 8.5, 14.5, 8.5, 9.5}));
}

// A part of quantity N used to be stored N times over in the layout, every copy with all its
// points; a job of many copies of a large outline made files of hundreds of megabytes.
TEST_F(RunRecordsTest, copiesLyingTheSameWayAreStoredOnceAndReadBackToTheLastDigit)
{
    startWith({savedEntry(kIdA, "A", "draft")});
    prepareRunOn("A");
    PlacedGroup turned = squareWithHole("Plate", 3, 0, 0, 40, 10);
    QTransform quarter;
    // Qt applies the rotation first and the shift second, so (0, 0) goes to (200, 20) and (40, 0)
    // to (200, 60). The square then covers x 160 to 200 and y 20 to 60, but its points start at
    // another corner, so in order they are no plain shift of the first plate.
    quarter.translate(200, 20).rotate(90);
    turned.contour = quarter.map(turned.contour);
    turned.holes[0] = quarter.map(turned.holes[0]);
    PlacedGroup shifted = squareWithHole("Plate", 4, 0, 0, 40, 10);
    // A hole two micrometres off where the plate's pattern puts it.
    shifted.contour.translate(50.0006, 60.0004);
    // After rounding the contour starts at x = 50.001, and the pattern's inset of 15 would put the
    // hole at 65.001. It lies at 15 + 50.0026, rounded 65.003, so this copy cannot be stored as a
    // move.
    shifted.holes[0].translate(50.0026, 60.0004);
    // Without margins the usable area is the whole stock sheet, so the coordinates given below are
    // also those on the full sheet.
    controller->setEdgeMargins(0, 0, 0, 0);
    const StockSheet stock = controller->stockSheets().first();
    // The layout reaches x = 200 with the turned plate and y = 140 with the tab, so a stock sheet
    // of at least 300 by 200 holds it.
    ASSERT_GE(stock.width, 300);
    ASSERT_GE(stock.height, 200);
    // The tab has the contour of a plate but another name and no hole, so it must not be taken for
    // a copy of one. The positions have more than three decimals on purpose of the rounding check
    // further down.
    runToFinal({looseSheet(stock.name, stock.width, stock.height,
                           {squareWithHole("Plate", 0, 0.1234, 0.5678, 40, 10),
                            squareWithHole("Plate", 1, 50.0006, 0.0004, 40, 10),
                            squareWithHole("Plate", 2, 100.25, 50.75, 40, 10), turned, shifted,
                            placedSquare("Tab", 5, 0, 100, 40)}),
                looseSheet(stock.name + " (#2)", stock.width, stock.height,
                           {squareWithHole("Plate", 6, 10, 10, 40, 10)})});
    // Copied before the controller is reset, to have the layout as it was shown to compare with
    // the one read from the file.
    const QList<SheetNestResult> shown = controller->nestResultSheets();

    const QJsonObject stored = QJsonDocument::fromJson(readBytes(resultFile(kIdA))).object();
    // One copy stored as a move is enough to need the newer version.
    EXPECT_EQ(stored.value("version").toInt(), 2);
    QStringList forms;
    for (const QJsonValue &sheet : stored.value("sheets").toArray()) {
        // A group with a "like" key refers to an earlier copy and holds a move; one without it
        // holds its own contour. The list follows the order in the file, over both sheets.
        for (const QJsonValue &group : sheet.toObject().value("groups").toArray())
            forms.append(group.toObject().contains("like") ? "moved" : "own points");
    }
    // The first plate, the turned one, the one whose hole sits apart and the tab hold their
    // points; the others, the one on the second sheet too, are moves of the first.
    EXPECT_EQ(forms, QStringList({"own points", "moved", "moved", "own points", "own points",
                                  "own points", "moved"}));

    controller.reset();
    start();
    ASSERT_TRUE(controller->restoreStoredResult(kIdA));
    const QList<SheetNestResult> restored = controller->nestResultSheets();
    ASSERT_EQ(restored.size(), shown.size());
    // The sizes are asserted at each level first, because the loops index both lists with the same
    // numbers.
    for (qsizetype s = 0; s < shown.size(); ++s) {
        ASSERT_EQ(restored.at(s).groups.size(), shown.at(s).groups.size());
        for (qsizetype g = 0; g < shown.at(s).groups.size(); ++g) {
            SCOPED_TRACE(QStringLiteral("sheet %1, copy %2").arg(s).arg(g).toStdString());
            // Every point as a copy with its own points reads: rounded to 0.001 mm.
            const PlacedGroup &a = shown.at(s).groups.at(g);
            // The second plate shows the risk. Its x of 50.0006 rounds to 50.001 and the first
            // plate's 0.1234 to 0.123, a move of 49.878. Rounding the exact distance 49.8772 to
            // 49.877 instead would put the copy at 50.000, one thousandth off.
            const PlacedGroup &b = restored.at(s).groups.at(g);
            EXPECT_EQ(b.contour, NestingController::readFlatOutline(
                                     NestingController::flatOutlineArray(a.contour)));
            ASSERT_EQ(b.holes.size(), a.holes.size());
            for (qsizetype h = 0; h < a.holes.size(); ++h) {
                EXPECT_EQ(b.holes.at(h), NestingController::readFlatOutline(
                                             NestingController::flatOutlineArray(a.holes.at(h))));
            }
        }
    }
}

TEST_F(RunRecordsTest, catalogueFiguresFollowTheStoredSheets)
{
    // The last member is the number of different sheet sizes the catalogue should report.
    struct Case {
        const char *name;
        QList<SheetNestResult> sheets;
        int sizes;
    };
    const QList<PlacedGroup> one{placedSquare("a", 0, 0, 0, 100)};
    // In the first row 3000.4 and 3000.2 both round to 3000, and 1500.3 to 1500, while 3000.5
    // rounds up to 3001: three sheets, two sizes. A sheet of 0 by 0 counts as a size of its own.
    // In the last row a square of 400 lies on a sheet of 100, which takes that sheet over full.
    const Case cases[] = {
        {"sizes rounded to whole millimetres",
         {looseSheet("X1", 3000.4, 1500, one), looseSheet("X2", 3000.2, 1500.3, one),
          looseSheet("X3", 3000.5, 1500, one)},
         2},
        {"a zero sheet still counts",
         {looseSheet("X1", 0, 0, one), looseSheet("X2", 100, 100, {placedSquare("a", 1, 0, 0)})},
         2},
        {"only zero sheets", {looseSheet("X1", 0, 0, one)}, 1},
        {"holes and an overfull sheet",
         {looseSheet("X1", 100, 50, {squareWithHole("a", 0, 0, 0, 20, 10)}),
          looseSheet("X2", 10, 10, {placedSquare("b", 1, 0, 0, 20)})},
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        startWith({savedEntry(kIdA, "A", "draft")});
        prepareRunOn("A");
        runToFinal(c.sheets);

        double partArea = 0.0;
        double sheetArea = 0.0;
        QList<double> perSheet;
        // Works the figures out from the test's own input with the area helpers above, so they do
        // not depend on what the controller computed.
        for (const SheetNestResult &sheet : c.sheets) {
            const double area = sheet.width * sheet.height;
            partArea += placedArea(sheet);
            sheetArea += area;
            // One sheet's share is a fraction held between 0 and 1, and a sheet without area gets
            // 0 instead of a division by zero. The overfull sheet would give 400 / 100 = 4 and is
            // stored as 1.
            perSheet.append(area > 0 ? std::clamp(placedArea(sheet) / area, 0.0, 1.0) : 0.0);
        }
        const QVariantMap entry = job(kIdA);
        // The job's figure is a percentage of total part area over total sheet area, neither
        // clamped nor averaged over the sheets. In the last row that is (300 + 400) / (5000 +
        // 100), about 13.7 percent, although the sheets alone stand at 0.06 and 1.
        EXPECT_DOUBLE_EQ(entry.value("utilization").toDouble(),
                         sheetArea > 0 ? partArea / sheetArea * 100.0 : 0.0);
        EXPECT_EQ(entry.value("resultSheetCount").toInt(), c.sheets.size());
        EXPECT_EQ(entry.value("resultSheetSizes").toInt(), c.sizes);
        // Rounding serves only to count sizes; the size itself is kept as given, 3000.4 in the
        // first row.
        EXPECT_EQ(entry.value("resultSheetW").toDouble(), c.sheets.first().width);
        EXPECT_EQ(entry.value("resultSheetH").toDouble(), c.sheets.first().height);
        EXPECT_TRUE(entry.value("hasResult").toBool());
        EXPECT_NE(entry.value("modifiedAt").toString(), kOld);

        const QJsonArray stored =
            QJsonDocument::fromJson(readBytes(resultFile(kIdA))).object().value("sheets").toArray();
        // A wrong number of sheets has to stop the test here, before the loop indexes perSheet.
        ASSERT_EQ(stored.size(), perSheet.size());
        for (qsizetype i = 0; i < stored.size(); ++i)
            EXPECT_DOUBLE_EQ(stored.at(i).toObject().value("utilization").toDouble(),
                             perSheet.at(i))
                << "sheet " << i;
        // The checks above ask the controller; this one reads the catalogue file, so figures held
        // only in memory would fail.
        const QJsonObject onDisk =
            QJsonDocument::fromJson(readBytes(catalogue())).array().first().toObject();
        EXPECT_EQ(onDisk.value("resultSheetCount").toInt(), c.sheets.size());
    }
}

TEST_F(RunRecordsTest, storedResultIsReadBackAfterARestart)
{
    startWith({savedEntry(kIdA, "A", "draft")});
    prepareRunOn("A");
    // A different margin on every edge, so that left and right or top and bottom cannot be
    // mistaken for each other.
    controller->setEdgeMargins(7, 11, 3, 19);
    // Material and thickness are set so that the comparison after the restart has real values to
    // carry over.
    controller->setSheetMaterial(0, "S235");
    controller->setSheetThickness(0, 3);
    // A second row for the third sheet, which holds nothing.
    controller->addSheet();
    controller->setSheetName(1, "Offcut");
    // Less the margins of 10 across and 30 down this leaves 400.5 by 300, the usable size given
    // for the Offcut sheet below.
    controller->setSheetSize(1, 410.5, 330);
    const StockSheet stock = controller->stockSheets().first();
    // Left 7 and right 3 take 10 from the width; top 11 and bottom 19 take 30 from the height.
    const double usableW = stock.width - 10;
    const double usableH = stock.height - 30;
    // All positions here have an exact binary form and at most three decimals, so storing rounds
    // nothing away and the outlines can be compared for exact equality later.
    runToFinal({looseSheet(stock.name, usableW, usableH,
                           {squareWithHole("Plate", 0, 0.125, 0.25, 40, 10),
                            placedSquare("Tab", 7, 50.5, 0)}),
                looseSheet(stock.name + " (#2)", usableW, usableH,
                           {placedSquare("Tab", 8, 0, 0)}),
                looseSheet("Offcut", 400.5, 300, {})});
    const QList<SheetNestResult> shown = controller->nestResultSheets();
    const QHash<int, QString> copyPartIds = controller->resultCopyPartIds();
    const QHash<QString, QString> partIdNames = controller->resultPartIdNames();
    const QString summary = controller->resultSummary();
    // Checks that the margins reached the live result; otherwise the comparison after the restart
    // could pass with zeros on both sides.
    ASSERT_EQ(shown.first().marginLeft, 7);
    // The holed plate stands at (0.125, 0.25) of the usable area: its contour and its hole
    // move by (left, top) onto the full sheet.
    ASSERT_EQ(shown.first().groups.first().contour.boundingRect(), QRectF(7.125, 11.25, 40, 40));
    // The hole is inset by (40 - 10) / 2 = 15, so it starts at 0.125 + 15 + 7 = 22.125 and 0.25 +
    // 15 + 11 = 26.25.
    ASSERT_EQ(shown.first().groups.first().holes.first().boundingRect(),
              QRectF(22.125, 26.25, 10, 10));
    ASSERT_EQ(copyPartIds.size(), 40);

    // A new controller holds nothing of the run, so whatever it shows after restoring must come
    // from the files.
    controller.reset();
    start();
    // The spies are attached after the start, so they count only what restoring emits: each signal
    // once, not once per sheet.
    QSignalSpy results(controller.get(), &NestingController::resultChanged);
    QSignalSpy trend(controller.get(), &NestingController::utilizationTrendChanged);
    QSignalSpy progress(controller.get(), &NestingController::progressChanged);
    ASSERT_TRUE(controller->restoreStoredResult(kIdA));
    EXPECT_EQ(results.count(), 1);
    EXPECT_EQ(trend.count(), 1);
    EXPECT_EQ(progress.count(), 1);

    const QList<SheetNestResult> restored = controller->nestResultSheets();
    ASSERT_EQ(restored.size(), shown.size());
    for (qsizetype s = 0; s < shown.size(); ++s) {
        SCOPED_TRACE(s);
        const SheetNestResult &a = shown.at(s);
        const SheetNestResult &b = restored.at(s);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.width, a.width);
        EXPECT_EQ(b.height, a.height);
        EXPECT_EQ(b.material, a.material);
        EXPECT_EQ(b.thickness, a.thickness);
        EXPECT_EQ(b.edgeMargin, a.edgeMargin);
        // Compared in the order left, top, right, bottom. As the four values differ, two margins
        // swapped while writing or reading would show.
        EXPECT_EQ(QList<double>({b.marginLeft, b.marginTop, b.marginRight, b.marginBottom}),
                  QList<double>({a.marginLeft, a.marginTop, a.marginRight, a.marginBottom}));
        EXPECT_EQ(b.placedCopies, a.placedCopies);
        ASSERT_EQ(b.groups.size(), a.groups.size());
        for (qsizetype g = 0; g < a.groups.size(); ++g) {
            EXPECT_EQ(b.groups.at(g).contour, a.groups.at(g).contour);
            EXPECT_EQ(b.groups.at(g).holes, a.groups.at(g).holes);
            EXPECT_EQ(b.groups.at(g).name, a.groups.at(g).name);
            EXPECT_EQ(b.groups.at(g).sourceItemId, a.groups.at(g).sourceItemId);
        }
        // The drawing lists are rebuilt from the groups, as a live result has them.
        EXPECT_EQ(b.flatPolygons, a.flatPolygons);
        EXPECT_EQ(b.flatNames, a.flatNames);
    }
    EXPECT_EQ(controller->resultCopyPartIds(), copyPartIds);
    EXPECT_EQ(controller->resultPartIdNames(), partIdNames);
    EXPECT_EQ(controller->resultSummary(), summary);
    // The result's own sheet size is that of its first sheet.
    EXPECT_EQ(controller->resultSheetW(), shown.first().width);
    EXPECT_EQ(controller->resultSheetH(), shown.first().height);
    // The first sheet's outlines are every contour and hole, each named after its own part.
    QStringList outlineNames;
    for (const QVariant &outline : controller->resultPolygons())
        outlineNames.append(outline.toMap().value("name").toString());
    // The plate appears twice, once for its contour and once for its hole; the tab has no hole and
    // appears once.
    EXPECT_EQ(outlineNames, QStringList({"Plate", "Plate", "Tab"}));
    EXPECT_EQ(controller->resultSheets().first().toMap().value("placed").toInt(), 3);
    // Restoring writes nothing to the catalogue.
    EXPECT_EQ(job(kIdA).value("resultSheetCount").toInt(), 3);
}

TEST_F(RunRecordsTest, readerDefaultsAndRefusals)
{
    using Check = std::function<void(NestingController &)>;
    // One row is a stored file for job A with what restoring it should return, the warnings it
    // should log, whether the file is moved aside, and a check of the values read.
    struct Case {
        const char *name;
        QByteArray file; // empty: no file
        bool restored;
        QStringList warnings;
        // A file that is no nest of its job is moved aside, with a warning of its own.
        bool keptAside;
        Check check;
    };
    // For refused files, where the common checks in the loop say all there is to say.
    const Check nothing = [](NestingController &) {};
    const Case cases[] = {
        {"newer version", R"({"version":3,"sheets":[{"width":100,"height":50}]})", false,
         {QStringLiteral("Stored nest layout for %1 is version 3; this build reads up to 2.").arg(kIdA)},
         true, nothing},
        {"no version reads as 1",
         R"({"sheets":[{"width":100,"height":50,"placedCopies":1,)"
         R"("groups":[{"sourceItemId":0,"contour":[0,0,10,0,10,10]}]}]})",
         true, {}, false,
         [](NestingController &c) {
             // The group has no "name" key, which reads as an empty name and does not refuse the
             // file.
             const PlacedGroup &group = c.nestResultSheets().first().groups.first();
             EXPECT_EQ(group.name, QString());
             // The file gives no sheet size of its own, so both values are taken from the first
             // sheet.
             EXPECT_EQ(c.resultSheetW(), 100);
             EXPECT_EQ(c.resultSheetH(), 50);
             EXPECT_EQ(c.resultPolygons().size(), 1);
         }},
        // A placed group without its copy id cannot be told from another copy.
        {"a group without its copy id",
         R"({"sheets":[{"width":100,"height":50,"placedCopies":1,)"
         R"("groups":[{"contour":[0,0,10,0,10,10]}]}]})",
         false, {}, true, nothing},
        // A copy stored as the move of another names a copy stored with its own points before it.
        {"a copy naming no copy before it",
         R"({"version":2,"sheets":[{"width":100,"height":50,"placedCopies":1,)"
         R"("groups":[{"sourceItemId":0,"like":0,"move":[1,1]}]}]})",
         false, {}, true, nothing},
        {"a copy naming itself as its own pattern",
         R"({"version":2,"sheets":[{"width":100,"height":50,"placedCopies":2,"groups":[)"
         R"({"sourceItemId":0,"contour":[0,0,10,0,10,10]},)"
         R"({"sourceItemId":1,"like":1,"move":[20,0]}]}]})",
         false, {}, true, nothing},
        {"a move that is no move",
         R"({"version":2,"sheets":[{"width":100,"height":50,"placedCopies":2,"groups":[)"
         R"({"sourceItemId":0,"contour":[0,0,10,0,10,10]},)"
         R"({"sourceItemId":1,"like":0,"move":[20]}]}]})",
         false, {}, true, nothing},
        {"three margins take the edge margin",
         R"({"version":1,"sheets":[{"width":100,"height":50,"edgeMargin":7,"margins":[1,2,3],)"
         R"("placedCopies":1,"groups":[{"sourceItemId":0,"contour":[10,10,20,10,20,20]}]}]})",
         true, {}, false,
         [](NestingController &c) {
             // Three numbers cannot be assigned to four edges, so the list is dropped as a whole
             // and all four edges take the edgeMargin of 7.
             const SheetNestResult &sheet = c.nestResultSheets().first();
             EXPECT_EQ(QList<double>({sheet.marginLeft, sheet.marginTop, sheet.marginRight,
                                      sheet.marginBottom}),
                       QList<double>({7, 7, 7, 7}));
             EXPECT_EQ(sheet.placedCopies, 1);
         }},
        {"copy ids that are not whole numbers of 0 or more",
         R"({"copyPartIds":{"0":"p0","x":"p1","-1":"p3","2.5":"p4","12":"p2","5":3},)"
         R"("partIdNames":{"p1":"Plate"},"sheets":[{}]})",
         true,
         {QStringLiteral("Stored nest layout for %1: ignoring copy id \"-1\", which is not a "
                         "whole number of 0 or more.")
              .arg(kIdA),
          QStringLiteral("Stored nest layout for %1: ignoring copy id \"2.5\", which is not a "
                         "whole number of 0 or more.")
              .arg(kIdA),
          QStringLiteral("Stored nest layout for %1: ignoring copy id \"x\", which is not a "
                         "whole number of 0 or more.")
              .arg(kIdA)},
         false,
         [](NestingController &c) {
             // Ids "0", "12" and "5" are kept. The value of "5" is a number and not a string, so
             // it reads as an empty part id. The warnings come in the order "-1", "2.5", "x"
             // because a QJsonObject is walked in key order.
             EXPECT_EQ(c.resultCopyPartIds(),
                       (QHash<int, QString>{{0, "p0"}, {12, "p2"}, {5, ""}}));
             // The name of p1 stays although the copy id pointing to it was ignored, as the two
             // maps are read independently.
             EXPECT_EQ(c.resultPartIdNames(), (QHash<QString, QString>{{"p1", "Plate"}}));
         }},
        {"stored sheet size kept when positive",
         R"({"sheetW":10,"sheetH":-1,"sheets":[{"width":100,"height":50}]})",
         true, {}, false,
         [](NestingController &c) {
             // The width of 10 is positive and wins over the sheet's 100; the height of -1 is not,
             // so the first sheet's 50 takes its place.
             EXPECT_EQ(c.resultSheetW(), 10);
             EXPECT_EQ(c.resultSheetH(), 50);
         }},
        {"no sheets", R"({"version":1,"summary":"s","sheets":[]})", false, {}, true, nothing},
        {"not an object", "[]", false, {}, true, nothing},
        {"not JSON", "{\"sheets\":", false, {}, true, nothing},
        {"missing file", "", false, {}, false, nothing},
    };
    // A valid layout for job B, shown before every case, so that a refusal which left the old
    // result on screen would be noticed.
    const QByteArray shownFile =
        R"({"summary":"shown","sheets":[{"width":1,"height":1,"placedCopies":1,)"
        R"("groups":[{"sourceItemId":0,"contour":[0,0,1,0,1,1]}]}]})";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        // Emptied for every case, or a file moved aside in an earlier round would be counted in
        // this one.
        QDir(jobsFolder()).removeRecursively();
        QDir().mkpath(jobsFolder());
        if (!c.file.isEmpty())
            writeBytes(resultFile(kIdA), c.file);
        writeBytes(resultFile(kIdB), shownFile);
        startWith({savedEntry(kIdA, "A", "draft"), savedEntry(kIdB, "B", "nested")});
        ASSERT_TRUE(controller->restoreStoredResult(kIdB));

        // Capturing starts after job B is restored, so only messages from reading job A are
        // compared.
        MessageCapture capture;
        QSignalSpy results(controller.get(), &NestingController::resultChanged);
        EXPECT_EQ(controller->restoreStoredResult(kIdA), c.restored);
        // The signal has to come for a refused file as well, since the result shown until then is
        // cleared.
        EXPECT_GE(results.count(), 1);
        QStringList warnings = capture.lines(QtWarningMsg);
        // The warning about moving the file comes last. Only its beginning is checked, then it is
        // taken off so that the reader's own warnings can be compared in full.
        if (c.keptAside) {
            ASSERT_FALSE(warnings.isEmpty());
            EXPECT_TRUE(warnings.last().startsWith("The stored layout ")) << warnings.last().toStdString();
            warnings.removeLast();
        }
        EXPECT_EQ(warnings, c.warnings);
        if (!c.restored) {
            // Refused or unreadable: the shown result is cleared, not left as job B's.
            EXPECT_TRUE(controller->nestResultSheets().isEmpty());
            // Only the absence of job B's text is asked for; what the summary says after a refusal
            // is left open.
            EXPECT_NE(controller->resultSummary(), "shown");
            EXPECT_EQ(controller->resultSheetW(), 0);
            EXPECT_TRUE(controller->resultPolygons().isEmpty());
        }
        // The pattern needs a further suffix after ".json.", so it finds files that were moved
        // aside but not the stored result itself.
        const QStringList aside = QDir(jobsFolder()).entryList({kIdA + ".result.json.*"}, QDir::Files);
        if (c.keptAside) {
            EXPECT_FALSE(QFileInfo::exists(resultFile(kIdA)));
            ASSERT_EQ(aside.size(), 1);
            // Moving aside must keep the content byte for byte, including files that are not JSON
            // at all.
            EXPECT_EQ(readBytes(jobsFolder() + "/" + aside.first()), c.file);
        } else {
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_EQ(readBytes(resultFile(kIdA)), c.file);
        }
        // Runs last, while the controller still holds what it read from this row's file.
        c.check(*controller);
    }
}

TEST_F(RunRecordsTest, restoringDuringARunChangesNothing)
{
    // Job B has a readable result, so the refusals below can only be due to the run.
    writeBytes(resultFile(kIdB), R"({"sheets":[{"width":1,"height":1}]})");
    startWith({savedEntry(kIdA, "A", "draft"), savedEntry(kIdB, "B", "nested")});
    prepareRunOn("A");
    startRun();
    emit worker->liveResult({looseSheet("X", 300, 200, {placedSquare("a", 0, 0, 0)})});
    // Attached after the live result, whose own signal must not be counted.
    QSignalSpy results(controller.get(), &NestingController::resultChanged);
    EXPECT_FALSE(controller->restoreStoredResult(kIdB));
    EXPECT_EQ(results.count(), 0);
    ASSERT_EQ(controller->nestResultSheets().size(), 1);
    EXPECT_EQ(controller->nestResultSheets().first().name, "X");
    // The ids of the 40 copies belong to the run in progress; reading job B's file would have
    // replaced them with an empty map.
    EXPECT_EQ(controller->resultCopyPartIds().size(), 40);

    // Nor while the placed layout is being consolidated: the final store still needs the
    // run's copy ids and names.
    emit worker->preliminaryResult({looseSheet("Y", 300, 200, {placedSquare("a", 0, 0, 0)})}, 40,
                                   1);
    // Asserted because the second refusal is about this phase and would prove nothing outside it.
    ASSERT_TRUE(controller->isConsolidating());
    EXPECT_FALSE(controller->restoreStoredResult(kIdB));
    EXPECT_EQ(controller->nestResultSheets().first().name, "Y");
    EXPECT_EQ(controller->resultCopyPartIds().size(), 40);
    // Ends the run, and the wait lets its thread finish before the fixture takes the controller
    // down.
    emit worker->finished({}, 40, 0);
    waitForThreadEnd();
}

TEST_F(RunRecordsTest, writeFailureKeepsTheEntryAndSaysSo)
{
    startWith({savedEntry(kIdA, "A", "draft")});
    prepareRunOn("A");
    // A folder where the file should go makes the save file's final rename fail, even for root.
    ASSERT_TRUE(QDir().mkpath(resultFile(kIdA)));
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    runToFinal({looseSheet("X", 300, 200, {placedSquare("a", 0, 0, 0)})});
    // The failure is reported once. Asserting the count also protects the call to first() below,
    // which needs a non-empty list.
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.first().first().toString().startsWith("Could not save the nest layout: "))
        << errors.first().first().toString().toStdString();
    const QVariantMap entry = job(kIdA);
    // The figures go into the catalogue only with a stored file; otherwise the job would claim a
    // result that cannot be opened.
    EXPECT_FALSE(entry.value("hasResult").toBool());
    EXPECT_FALSE(entry.contains("resultSheetCount"));
    EXPECT_FALSE(entry.contains("utilization"));
}

TEST_F(RunRecordsTest, discardRemovesTheFileAndTheFigures)
{
    struct Case {
        const char *name;
        QString status;
        QString after;
    };
    // Every result figure is present at the start, along with "favorite", which has nothing to do
    // with the result and has to survive.
    const QJsonObject figures{{"utilization", 42.5},     {"resultSheetCount", 2},
                              {"resultSheetW", 3000},    {"resultSheetH", 1500},
                              {"resultSheetSizes", 1},   {"lastResultAt", "2021-01-01T10:00:00Z"},
                              {"lastExportedAt", "2021-01-02T10:00:00Z"}, {"hasResult", true},
                              {"favorite", true}};
    // The statuses nested and exported rest on a result and fall back to draft without one.
    // Interrupted does not, so it stays.
    const Case cases[] = {{"nested", "nested", "draft"},
                          {"exported", "exported", "draft"},
                          {"interrupted", "interrupted", "interrupted"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        // The content does not matter here, as the test only looks at whether the file is gone.
        writeBytes(resultFile(kIdA), "{}");
        startWith({savedEntry(kIdA, "A", c.status, figures)});
        QSignalSpy announced(controller.get(), &NestingController::savedJobsChanged);
        controller->discardJobResult(kIdA);
        EXPECT_FALSE(QFileInfo::exists(resultFile(kIdA)));
        const QVariantMap entry = job(kIdA);
        EXPECT_EQ(entry.value("status").toString(), c.after);
        EXPECT_FALSE(entry.value("hasResult").toBool());
        EXPECT_TRUE(entry.value("favorite").toBool());
        // The keys must be gone and not merely set to 0, since a count or utilization of 0 would
        // still read as a figure.
        for (const char *key : {"utilization", "resultSheetCount", "resultSheetW", "resultSheetH",
                                "resultSheetSizes", "lastResultAt", "lastExportedAt"})
            EXPECT_FALSE(entry.contains(key)) << key;
        EXPECT_NE(entry.value("modifiedAt").toString(), kOld);
        // One discard gives one signal, although it changes the status and removes several keys.
        EXPECT_EQ(announced.count(), 1);
    }
}

// The file is deleted by id alone, so a result left without a catalogue entry can still be
// removed.
TEST_F(RunRecordsTest, discardForAnUnknownJobStillDeletesTheFile)
{
    writeBytes(resultFile(kIdC), "{}");
    startWith({savedEntry(kIdA, "A", "draft")});
    // Read after the start, so that anything the start itself writes is already part of the
    // comparison.
    const QByteArray before = readBytes(catalogue());
    QSignalSpy announced(controller.get(), &NestingController::savedJobsChanged);
    controller->discardJobResult(kIdC);
    EXPECT_FALSE(QFileInfo::exists(resultFile(kIdC)));
    // No entry changed, so the job list has nothing to refresh, and the catalogue must stay the
    // same to the byte.
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(readBytes(catalogue()), before);
}
