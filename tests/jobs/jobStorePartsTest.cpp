// The job parts file: what is written for the job's parts and sheets and how it reads back.
#include "jobStoreFixture.h"

#include <QRegularExpression>

// Checks the pure conversion between a job and its JSON form, with no controller instance, job
// store or file involved. The first test writes parts and sheets with jobToJson, passes the object
// through compact text and reads each entry back with partFromJson and sheetFromJson, so both
// directions have to agree. The other tests feed the readers hand-written or empty JSON, where
// unusable values must turn into defaults rather than errors. No state is shared between the
// tests.
TEST(JobPartsFile, roundTripKeepsTheJobButNotRunSelectionOrPositions)
{
    NestingPartEntry plate;
    plate.partId = "00112233445566778899aabbccddeeff";
    plate.name = "Plate";
    plate.valid = true;
    // A part without this key reads as checked, so false survives the round trip only if it is
    // really written.
    plate.checked = false;
    plate.qty = 0;
    plate.thickness = 2.5;
    plate.material = "S235";
    plate.bounds = QRectF(5, 7, 100.125, 50.1);
    // The first outline repeats its starting point and the second does not; both must come back
    // with the points they were given.
    plate.polygons = {QPolygonF({{0.1, 0.2}, {100.225, 0.2}, {100.225, 50.3}, {0.1, 0.2}}),
                      QPolygonF({{10, 10}, {20, 10}, {20, 20}})};
    NestingPartEntry noted = plate;
    noted.partId = "ffeeddccbbaa99887766554433221100";
    noted.name = "Noted";
    noted.qty = 7;
    noted.warning = true;
    noted.statusNote = "Open contour closed";
    StockSheet sheet;
    sheet.name = "Stock";
    sheet.width = 2500.5;
    sheet.height = 1250;
    sheet.thickness = 3;
    sheet.material = "Alu";
    sheet.quantity = 4;
    // False is the telling value here, because a missing autoQuantity reads as true.
    sheet.autoQuantity = false;
    sheet.enabled = true;
    sheet.isDefault = true;
    // Only a name and a size are set. Such a sheet is left out of the written job, and it stands
    // on both sides of the real one so that dropping it must not disturb its neighbour.
    StockSheet placeholder;
    placeholder.name = "Sheet 3";
    placeholder.width = 2000;
    placeholder.height = 1000;

    const QJsonObject job =
        NestingController::jobToJson({plate, noted}, {placeholder, sheet, placeholder}, 4.5, 3,
                                     QMarginsF(1, 2, 3, 4));
    // QJsonObject returns its keys sorted, hence the alphabetical list. The comparison is exact,
    // so a key added to the job format has to be added here too.
    EXPECT_EQ(job.keys(),
              QStringList({"edgeMargins", "machineQty", "parts", "sheets", "spacing"}));
    EXPECT_EQ(job.value("edgeMargins").toArray(), QJsonArray({1, 2, 3, 4}));
    EXPECT_EQ(job.value("spacing").toDouble(), 4.5);
    EXPECT_EQ(job.value("machineQty").toInt(), 3);
    const QJsonArray parts = job.value("parts").toArray();
    ASSERT_EQ(parts.size(), 2);
    // The quantity of 0 is already raised to 1 on writing, not only on reading.
    EXPECT_EQ(parts.at(0).toObject().value("qty").toInt(), 1);
    EXPECT_FALSE(parts.at(0).toObject().contains("statusNote"));
    // Outlines are written flat as x, y pairs: three points give six numbers, with no closing
    // point added.
    EXPECT_EQ(parts.at(0).toObject().value("polygons").toArray().at(1).toArray(),
              QJsonArray({10, 10, 20, 10, 20, 20}));
    EXPECT_EQ(job.value("sheets").toArray().size(), 1);

    // Through the compact file text, as the store writes it.
    const QJsonObject reread =
        QJsonDocument::fromJson(QJsonDocument(job).toJson(QJsonDocument::Compact)).object();
    const NestingPartEntry a = NestingController::partFromJson(reread["parts"][0].toObject());
    const NestingPartEntry b = NestingController::partFromJson(reread["parts"][1].toObject());
    EXPECT_EQ(a.partId, plate.partId);
    EXPECT_EQ(a.name, "Plate");
    EXPECT_EQ(a.qty, 1);
    EXPECT_FALSE(a.checked);
    EXPECT_TRUE(a.valid);
    EXPECT_EQ(a.thickness, 2.5);
    EXPECT_EQ(a.material, "S235");
    EXPECT_EQ(a.polygons, plate.polygons);
    // Only the size is kept: the position (5, 7) is gone, and the rectangle starts at the origin
    // although the outline itself starts at (0.1, 0.2).
    EXPECT_EQ(a.bounds, QRectF(0, 0, 100.125, 50.1));
    EXPECT_EQ(a.statusNote, QString());
    EXPECT_FALSE(a.warning);
    EXPECT_EQ(b.qty, 7);
    EXPECT_TRUE(b.warning);
    EXPECT_EQ(b.statusNote, "Open contour closed");

    const StockSheet s = NestingController::sheetFromJson(reread["sheets"][0].toObject());
    EXPECT_EQ(s.name, "Stock");
    EXPECT_EQ(s.width, 2500.5);
    EXPECT_EQ(s.height, 1250);
    EXPECT_EQ(s.thickness, 3);
    EXPECT_EQ(s.material, "Alu");
    EXPECT_EQ(s.quantity, 4);
    EXPECT_FALSE(s.autoQuantity);
    EXPECT_TRUE(s.isDefault);
    // The sheet went in enabled. Selection for a run is not part of the job, so it comes back off.
    EXPECT_FALSE(s.enabled);
}

TEST(JobPartsFile, onlyPlaceholderSheetsGiveAnEmptySheetList)
{
    StockSheet placeholder;
    placeholder.name = "Sheet 3";
    placeholder.width = 2000;
    placeholder.height = 1000;
    EXPECT_TRUE(NestingController::jobToJson({}, {placeholder}, 5, 1, QMarginsF())
                    .value("sheets").toArray().isEmpty());
}

// An unusable coordinate becomes 0 and its point stays, so in the object form the number of points
// equals the number of elements: the bare 7 gives (0, 0), and the text "1" is not converted to a
// number. In the flat form, five numbers make two points and the fifth is dropped.
TEST(JobPartsFile, readOutlineAcceptsBothForms)
{
    struct Case {
        const char *name;
        QByteArray json;
        QPolygonF expected;
    };
    const Case cases[] = {
        {"empty", "[]", {}},
        {"flat, odd last number ignored", "[0, 0, 10, 0, 10]", QPolygonF({{0, 0}, {10, 0}})},
        {"objects, missing coordinate 0", R"([{"x": 1, "y": 2}, {"y": 3}])",
         QPolygonF({{1, 2}, {0, 3}})},
        {"objects, non-numeric and non-object elements 0", R"([{"x": "1", "y": 2}, 7])",
         QPolygonF({{0, 2}, {0, 0}})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NestingController::readOutline(QJsonDocument::fromJson(c.json).array()),
                  c.expected)
            << c.name;
}

// A quantity that is no whole int falls back to 1 instead of being rounded or cut, so 2.5 does not
// become 2. Validity needs both sides: a stored false wins over a good outline, and a stored true
// does not help a part without outlines. With no stored flag, having an outline is enough, even
// one of a single point.
TEST(JobPartsFile, storedPartValuesOfTheWrongTypeReadAsDefaults)
{
    struct Case {
        const char *name;
        QByteArray json;
        int qty;
        double thickness;
        bool valid;
    };
    const Case cases[] = {
        {"fractional qty", R"({"qty": 2.5, "polygons": [[0,0,1,0,1,1]]})", 1, 0, true},
        {"qty beyond int", R"({"qty": 1e12, "polygons": [[0,0,1,0,1,1]]})", 1, 0, true},
        {"qty 0 in a hand-edited file", R"({"qty": 0, "polygons": [[0,0,1,0,1,1]]})", 1, 0, true},
        {"thickness as text", R"({"qty": 4, "thickness": "2", "polygons": [[0,0]]})", 4, 0, true},
        {"stored not valid", R"({"valid": false, "polygons": [[0,0,1,0,1,1]]})", 1, 0, false},
        {"valid without outlines", R"({"valid": true, "polygons": []})", 1, 0, false},
    };
    for (const Case &c : cases) {
        const NestingPartEntry part =
            NestingController::partFromJson(QJsonDocument::fromJson(c.json).object());
        EXPECT_EQ(part.qty, c.qty) << c.name;
        EXPECT_EQ(part.thickness, c.thickness) << c.name;
        EXPECT_EQ(part.valid, c.valid) << c.name;
        // None of the cases stores this key, so a part counts as checked unless its file says
        // otherwise.
        EXPECT_TRUE(part.checked) << c.name;
    }
}

TEST(JobPartsFile, missingValuesReadAsTheirDefaults)
{
    const NestingPartEntry first = NestingController::partFromJson({});
    const NestingPartEntry second = NestingController::partFromJson({});
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(first.partId).hasMatch());
    // A part without an id gets a fresh one on each read, so two such parts in a job stay
    // distinct.
    EXPECT_NE(first.partId, second.partId);
    EXPECT_FALSE(first.valid);
    EXPECT_TRUE(first.bounds.isNull());

    const StockSheet sheet = NestingController::sheetFromJson({});
    EXPECT_EQ(sheet.name, "Sheet");
    EXPECT_EQ(sheet.width, 1000);
    EXPECT_EQ(sheet.height, 600);
    EXPECT_EQ(sheet.quantity, 1);
    EXPECT_TRUE(sheet.autoQuantity);
    EXPECT_FALSE(sheet.enabled);
    EXPECT_FALSE(sheet.isDefault);
}
