// Refilling the parts library from saved parts and from demo jobs.
#include "partImportController.h"

#include "partImportFixtures.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace PartImportFixtures;

namespace {

// Takes the map by value, so the caller's map stays as it was and calls can be nested to change
// several keys. A key that already exists is replaced.
QVariantMap with(QVariantMap map, const QString &key, const QVariant &value)
{
    map[key] = value;
    return map;
}

TEST(PartImportRestore, decodesPointMapsAndFlatNumbers)
{
    const auto point = [](double x, double y) { return QVariantMap{{"x", x}, {"y", y}}; };
    // A point map without "y" still counts as a point and reads 0 there, so the last entry becomes
    // (5, 0).
    EXPECT_EQ(decodeStoredLoop({point(1, 2), point(3, 4), QVariantMap{{"x", 5}}}),
              (QPolygonF{{1, 2}, {3, 4}, {5, 0}}));
    // Flat values are read in pairs and numeric text converts, so "4" completes (3, 4). The
    // trailing 5 has no partner and is dropped.
    EXPECT_EQ(decodeStoredLoop({1, 2, 3, "4", 5}), (QPolygonF{{1, 2}, {3, 4}}));
    // Unreadable text becomes 0 in its own slot. Skipping it instead would shift the pairs that
    // follow.
    EXPECT_EQ(decodeStoredLoop({1, "x", 3, 4}), (QPolygonF{{1, 0}, {3, 4}}));
    EXPECT_TRUE(decodeStoredLoop({}).isEmpty());
}

TEST(PartImportRestore, emptyListEmptiesLibraryAndFollowsMachineQuantity)
{
    PartImportController c;
    c.restoreParts({storedSquare("a")});
    // The spies are attached after the first fill, so they count only what the emptying call
    // emits.
    QSignalSpy rows(&c, &PartImportController::partsChanged);
    QSignalSpy finished(&c, &PartImportController::importFinished);
    EXPECT_EQ(c.restoreParts({}, 5), 0);
    EXPECT_EQ(c.count(), 0);
    EXPECT_EQ(c.machineQuantity(), 5);
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(finished.count(), 0);

    // Out-of-range machine quantities move to the nearest limit, 1 or 9999, and 12 passes
    // unchanged.
    const struct {
        int given;
        int expected;
    } clamps[] = {{0, 1}, {20000, 9999}, {-4, 1}, {12, 12}};
    for (const auto &clamp : clamps) {
        c.restoreParts({storedSquare("a", 2)}, clamp.given);
        EXPECT_EQ(c.machineQuantity(), clamp.expected);
        EXPECT_EQ(c.records()[0].qty, 2) << "quantities are not rescaled";
    }
    // The loop left the machine quantity at 12. A call without the second argument sets it to 1
    // instead of keeping that value.
    c.restoreParts({storedSquare("a")});
    EXPECT_EQ(c.machineQuantity(), 1);
}

TEST(PartImportRestore, storedPartCases)
{
    const QVariantMap square = storedSquare(QStringLiteral("p"));
    const QString defaultNote = QStringLiteral("No geometry stored for this part.");
    const struct {
        const char *name;
        QVariant stored;
        int status;
        QString note;
        // Loops and size are checked separately: a part stored as not valid keeps its one loop but
        // reports width 0. The five numbers 0, 0, 5, 0, 5 give only the points (0, 0) and (5, 0),
        // too few for an outline, so no loop remains.
        int loops;
        double width;
        // Selection follows "checked" alone and defaults to true, so failed rows come back
        // selected too.
        bool selected;
    } cases[] = {
        {"plain", square, PartLoaded, QString(), 1, 10, true},
        // A loaded row keeps what its import said of it when the job is opened again.
        {"note without warning is kept", with(square, "statusNote", "No unit in the drawing — read as millimetres"),
         PartLoaded, QStringLiteral("No unit in the drawing — read as millimetres"), 1, 10, true},
        {"warning keeps its note", with(with(square, "warning", true), "statusNote", "2 open paths"), PartIssues,
         QStringLiteral("2 open paths"), 1, 10, true},
        {"not valid keeps loops, zero size", with(square, "valid", false), PartFailed, defaultNote, 1, 0, true},
        {"no polygons", storedFailed("p"), PartFailed, defaultNote, 0, 0, true},
        {"no polygons, own note", with(storedFailed("p"), "statusNote", "Lost."), PartFailed, QStringLiteral("Lost."),
         0, 0, true},
        {"five numbers: two points, dropped", with(square, "polygons", QVariantList{QVariantList{0, 0, 5, 0, 5}}),
         PartFailed, defaultNote, 0, 0, true},
        {"unchecked", with(square, "checked", false), PartLoaded, QString(), 1, 10, false},
        {"not a map", QVariant(42), PartFailed, defaultNote, 0, 0, true},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        PartImportController c;
        EXPECT_EQ(c.restoreParts({tc.stored}), 1);
        const ImportedPart &p = c.records()[0];
        EXPECT_EQ(p.status, tc.status);
        EXPECT_EQ(p.statusNote, tc.note);
        EXPECT_EQ(p.loops.size(), tc.loops);
        EXPECT_EQ(p.bounds.width(), tc.width);
        // Each outline here is a square, so one width covers the area as well: 10 gives 100, and a
        // failed row gives 0.
        EXPECT_EQ(p.contourArea, tc.width * tc.width);
        EXPECT_EQ(c.selectedFlags()[0], tc.selected);
        // None of these stored maps has a "partId", so the 32 characters come from an id made
        // during the restore.
        EXPECT_EQ(p.partId.size(), 32);
        EXPECT_TRUE(p.filePath.isEmpty());
    }
}

TEST(PartImportRestore, storedCoordinatesStayAndFieldsAreRead)
{
    const auto point = [](double x, double y) { return QVariantMap{{"x", x}, {"y", y}}; };
    // Each field has its own repair: quantity 0 rises to 1, thickness -2 becomes 0 and the
    // material is trimmed, while the name keeps its spaces.
    const QVariantMap stored{
        {"partId", "00112233445566778899aabbccddeeff"},
        {"name", " spaced "},
        {"qty", 0},
        {"material", " Steel "},
        {"thickness", -2},
        {"polygons", QVariantList{QVariantList{point(50, 50), point(150, 50), point(150, 90), point(50, 90)},
                                  flatSquare(60, 60, 10)}},
    };
    PartImportController c;
    c.restoreParts({stored});
    const ImportedPart &p = c.records()[0];
    EXPECT_EQ(p.partId, QStringLiteral("00112233445566778899aabbccddeeff"));
    EXPECT_EQ(p.name, QStringLiteral(" spaced "));
    EXPECT_EQ(p.fileName, p.name);
    EXPECT_EQ(p.qty, 1);
    EXPECT_EQ(p.material, QStringLiteral("Steel"));
    EXPECT_EQ(p.thickness, 0.0);
    EXPECT_EQ(p.loops[0].first(), QPointF(50, 50)) << "restored loops are not moved";
    // Bounds hold the size placed at the origin, not the stored position: x 50 to 150 and y 50 to
    // 90 give 100 by 40.
    EXPECT_EQ(p.bounds, QRectF(0, 0, 100, 40));
    // The 10 by 10 square lies inside the outline, so it counts as a hole and its 100 is taken
    // from 100 × 40 = 4000.
    EXPECT_EQ(p.netArea, 4000.0 - 100.0);
    EXPECT_EQ(p.holeCount, 1);
}

TEST(PartImportRestore, demoJobWithoutPartsChangesNothing)
{
    PartImportController c;
    // Quantity 3 differs from both the default 1 and the job's 7, so a reset or a partial load
    // would show.
    c.restoreParts({storedSquare("kept")}, 3);
    QSignalSpy rows(&c, &PartImportController::partsChanged);
    QSignalSpy machine(&c, &PartImportController::machineQuantityChanged);
    QSignalSpy finished(&c, &PartImportController::importFinished);
    // A missing list, an empty list and a value that is no map all return 0 before anything
    // changes, even when the job carries a machine quantity.
    EXPECT_EQ(c.loadDemoJob(QVariantMap{{"name", "Demo"}, {"machineQty", 7}}), 0);
    EXPECT_EQ(c.loadDemoJob(QVariantMap{{"parts", QVariantList{}}, {"machineQty", 7}}), 0);
    EXPECT_EQ(c.loadDemoJob(QVariant(QStringLiteral("nonsense"))), 0);
    EXPECT_EQ(c.count(), 1);
    EXPECT_EQ(c.machineQuantity(), 3);
    EXPECT_EQ(rows.count() + machine.count() + finished.count(), 0);
}

TEST(PartImportRestore, demoJobRebuildsPartsFromOutlines)
{
    PartImportController c;
    c.restoreParts({storedSquare("old")});
    // Separate spies can't show the order between two signals, so both handlers write to one list.
    // It also proves that each signal fires once.
    QStringList order;
    QObject::connect(&c, &PartImportController::machineQuantityChanged, [&] { order << "machine"; });
    QObject::connect(&c, &PartImportController::partsChanged, [&] { order << "parts"; });
    QSignalSpy finished(&c, &PartImportController::importFinished);

    // The 10 square lies inside the 50 square and becomes its hole, the 30 square stands apart,
    // and the single point is dropped. This one entry therefore yields two rows.
    const QVariantMap twoOuters{
        {"partId", "ffeeddccbbaa99887766554433221100"},
        {"name", "Flange"},
        {"qty", 4},
        {"material", " Alu "},
        {"thickness", 3},
        {"polygons", QVariantList{flatSquare(100, 100, 30), flatSquare(0, 0, 50), flatSquare(10, 10, 10),
                                  QVariantList{1, 2}}},
    };
    // The rows add up as 2 + 0 + 0 + 1 = 3. Unlike a restore, a demo load leaves no failed row for
    // an entry without geometry or one that is no map.
    const QVariantMap job{
        {"name", "Demo job"},
        {"machineQty", 2},
        {"parts", QVariantList{twoOuters, QVariantMap{{"name", "empty"}}, 17,
                               QVariantMap{{"name", "Plain"}, {"polygons", QVariantList{flatSquare(5, 5, 20)}}}}},
    };
    EXPECT_EQ(c.loadDemoJob(job), 3);
    EXPECT_EQ(order, (QStringList{"machine", "parts"}));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished[0][0].toInt(), 3);
    // The second argument stays 0 although two entries gave no row.
    EXPECT_EQ(finished[0][1].toInt(), 0);

    const QList<ImportedPart> &rows = c.records();
    // The 50 square comes first although it is stored second, and it keeps the stored id. The
    // other row needs an id of its own.
    EXPECT_EQ(rows[0].partId, QStringLiteral("ffeeddccbbaa99887766554433221100"));
    EXPECT_EQ(rows[0].bounds, QRectF(0, 0, 50, 50));
    EXPECT_EQ(rows[0].holeCount, 1);
    EXPECT_EQ(rows[1].bounds, QRectF(0, 0, 30, 30));
    EXPECT_EQ(rows[1].loops[0].boundingRect().topLeft(), QPointF(0, 0)) << "demo loops move to the origin";
    EXPECT_NE(rows[1].partId, rows[0].partId);
    EXPECT_EQ(rows[1].partId.size(), 32);
    // Both rows from the split entry carry its full data; the quantity 4 is repeated, not shared
    // out.
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(rows[r].name, QStringLiteral("Flange"));
        EXPECT_EQ(rows[r].qty, 4);
        EXPECT_EQ(rows[r].material, QStringLiteral("Alu"));
        EXPECT_EQ(rows[r].thickness, 3.0);
    }
    for (const ImportedPart &p : rows) {
        EXPECT_EQ(p.fileName, QStringLiteral("Demo job"));
        EXPECT_TRUE(p.filePath.isEmpty());
        EXPECT_EQ(p.status, PartLoaded);
    }
    EXPECT_EQ(rows[2].name, QStringLiteral("Plain"));
    EXPECT_EQ(rows[2].qty, 1);
    EXPECT_EQ(c.selectedCount(), 3);
    EXPECT_EQ(c.machineQuantity(), 2);
    EXPECT_EQ(rows[0].qty, 4) << "quantities are not rescaled";
}

} // namespace
