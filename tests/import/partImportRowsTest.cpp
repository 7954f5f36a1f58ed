// Row maps of the parts library, their caching and the outline previews they carry.
#include "partImportController.h"

#include "partImportFixtures.h"

#include <gtest/gtest.h>

#include <QLineF>
#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

using namespace PartImportFixtures;

namespace {

// Exercises the path from stored parts to the row maps a list shows, at three levels. The thinning
// tests call thinLoopForRow directly, the preview tests call outlinePreviewForRow directly, and
// the controller tests restore parts through restoreParts, edit them and read them back through
// parts(), part() and rowValues(). Each test builds its own controller, so no library state passes
// between tests, but within a test the steps build on each other. Cached rows are told from
// rebuilt ones by comparing buffer addresses.
QPolygonF circlePoints(int n, double radius)
{
    QPolygonF loop;
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 puts the last point at a full turn, back on the first to within
        // rounding, so n points give n - 1 distinct corners. It needs n of at least 2. Adding the
        // radius as centre keeps the circle between 0 and twice the radius on both axes.
        const double a = 2 * std::numbers::pi * i / (n - 1);
        loop.append(QPointF(radius + radius * std::cos(a), radius + radius * std::sin(a)));
    }
    return loop;
}

// A straight run rather than a loop: neighbours lie 0.001 apart, so any tolerance near 1 would
// merge them all and only the point-count rule can save them.
QPolygonF closePoints(int n)
{
    QPolygonF loop;
    for (int i = 0; i < n; ++i)
        loop.append(QPointF(i * 0.001, 0));
    return loop;
}

TEST(PartImportRows, thinningPassesSmallLoopsAndCapsLargeOnes)
{
    const QPolygonF eight = closePoints(8);
    EXPECT_EQ(thinLoopForRow(eight, true, 1.0), eight) << "8 points pass even when closer than the tolerance";
    // One point more and thinning applies: the nine points span only 0.008, so nothing between the
    // ends is 1.0 away from the first, and just the two ends remain.
    EXPECT_EQ(thinLoopForRow(closePoints(9), true, 1.0), (QPolygonF{{0, 0}, {0.008, 0}}));

    struct Case {
        const char *name;
        QPolygonF loop;
        bool outer;
        double tolerance;
        // The caps are 240 sampled points for a contour and 64 for a hole, plus one because the
        // last point is added when the sampling misses it.
        qsizetype maxPoints;
    };
    // The circle of radius 50 has a point about every 0.157 mm. A tolerance of 0.25 keeps roughly
    // every second one, about 1000, so the cap must still act; a tolerance of 5 leaves about 60
    // and the cap has nothing to do. Radius 0 puts all 1000 points in one spot, where a zero
    // tolerance drops none.
    const Case cases[] = {
        {"2000-point circle of 100 mm, outer", circlePoints(2000, 50), true, 0.25, 241},
        {"same circle as a hole", circlePoints(2000, 50), false, 0.25, 65},
        {"zero tolerance still capped", circlePoints(1000, 0.0), true, 0.0, 241},
        {"thinning alone is enough", circlePoints(2000, 50), true, 5.0, 240},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPolygonF thin = thinLoopForRow(c.loop, c.outer, c.tolerance);
        EXPECT_LE(thin.size(), c.maxPoints);
        EXPECT_GT(thin.size(), 8);
        EXPECT_EQ(thin.first(), c.loop.first());
        EXPECT_EQ(thin.last(), c.loop.last());
        // The loop stops before the final segment, since the last point is kept however close it
        // lies to the one before it.
        for (qsizetype i = 1; i + 1 < thin.size(); ++i)
            EXPECT_GE(QLineF(thin[i - 1], thin[i]).length(), c.tolerance);
    }
    // 480 kept points sample every second one: the cap plus the last point, exactly.
    EXPECT_EQ(thinLoopForRow(circlePoints(480, 50), true, 0.0).size(), 241);
    // For a hole, 128 points against a cap of 64 also means every second one: indexes 0 to 126
    // give 64 points, and index 127 is added as the last.
    EXPECT_EQ(thinLoopForRow(circlePoints(128, 50), false, 0.0).size(), 65);
}

TEST(PartImportRows, thinningDropsPointsThatAreNotNumbers)
{
    QPolygonF loop = closePoints(12);
    // Spreads the points to 1 mm apart, twice the tolerance used below, so that spacing removes
    // none of them and the count of 11 can only come from the point that is not a number.
    for (QPointF &p : loop)
        p.rx() *= 1000;
    loop[5] = QPointF(std::numeric_limits<double>::quiet_NaN(), 0);
    const QPolygonF thin = thinLoopForRow(loop, false, 0.5);
    EXPECT_EQ(thin.size(), 11);
    for (const QPointF &p : thin)
        EXPECT_FALSE(std::isnan(p.x()));
}

TEST(PartImportRows, rowMapCarriesEveryField)
{
    PartImportController c;
    EXPECT_TRUE(c.parts().isEmpty());
    QVariantMap stored = storedSquare(QStringLiteral("plate"), 3, 100);
    stored[QStringLiteral("partId")] = QStringLiteral("0123456789abcdef0123456789abcdef");
    stored[QStringLiteral("material")] = QStringLiteral("S235");
    stored[QStringLiteral("thickness")] = 2.0;
    stored[QStringLiteral("polygons")] = QVariantList{flatSquare(0, 0, 100), flatSquare(40, 40, 20)};
    c.restoreParts({stored, storedFailed(QStringLiteral("bad"))});

    const QVariantList rows = c.parts();
    ASSERT_EQ(rows.size(), 2);
    const QVariantMap row = rows[0].toMap();
    // QMap hands out its keys sorted, so this list has to stay in alphabetical order, and a key
    // added to the row map must be added here too.
    EXPECT_EQ(row.keys(), (QStringList{"contourArea", "contourCut", "fileName", "fileNote", "filePath", "heightMm",
                                       "holeArea", "holeCount", "holeCut", "loopCount", "material", "name",
                                       "nameTag", "netArea", "openPathsSkipped", "partId", "partStatus", "previewHeight",
                                       "previewPath", "previewWidth", "qty",
                                       "row", "selected", "sliversSkipped", "statusNote", "thickness",
                                       "totalCut", "widthMm"}));
    EXPECT_EQ(row["partId"].toString(), QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(row["partStatus"].toString(), QStringLiteral("loaded"));
    EXPECT_EQ(row["thickness"].toString(), QStringLiteral("2 mm"));
    EXPECT_EQ(row["qty"].toInt(), 3);
    EXPECT_EQ(row["widthMm"].toDouble(), 100.0);
    // The 100 mm square less the 20 mm one: 10000 - 400 = 9600. The cut length adds both outlines:
    // 400 + 80 = 480.
    EXPECT_EQ(row["netArea"].toDouble(), 9600.0);
    EXPECT_EQ(row["totalCut"].toDouble(), 480.0);
    EXPECT_EQ(row["loopCount"].typeId(), QMetaType::LongLong);
    EXPECT_EQ(row["loopCount"].toLongLong(), 2);
    EXPECT_TRUE(row["selected"].toBool());
    // The 100 mm contour fills the 1000-unit box; the hole keeps its place in it.
    EXPECT_EQ(row["previewPath"].toString(),
              QStringLiteral("M0 0 L1000 0 L1000 1000 L0 1000 L0 0 Z "
                             "M400 400 L600 400 L600 600 L400 600 L400 400 Z"));
    EXPECT_EQ(row["previewWidth"].toDouble(), 1000.0);
    EXPECT_EQ(row["previewHeight"].toDouble(), 1000.0);

    const QVariantMap failed = rows[1].toMap();
    EXPECT_EQ(failed["partStatus"].toString(), QStringLiteral("failed"));
    EXPECT_EQ(failed["row"].toInt(), 1);
    EXPECT_TRUE(failed["previewPath"].toString().isEmpty());
    EXPECT_TRUE(failed["thickness"].toString().isEmpty());
}

// Each edit says which rows and keys it changed, and the rows it hands out afterwards, whole or
// one at a time, are those a fresh reading of the library gives.
TEST(PartImportRows, anEditNamesItsRowsAndLeavesRowsAsAFreshReadingGivesThem)
{
    PartImportController c;
    // Rows 0 and 1 have their stock; the last two have none.
    QVariantMap a = storedSquare("a", 2);
    QVariantMap b = storedSquare("b");
    for (QVariantMap *stocked : {&a, &b}) {
        stocked->insert(QStringLiteral("material"), QStringLiteral("S235JR"));
        stocked->insert(QStringLiteral("thickness"), 2.0);
    }
    c.restoreParts({a, b, storedSquare("c"), storedFailed("bad")});
    // Reads the rows once before the first edit, so that the edits meet rows already built and a
    // stale one would show up in the comparison below.
    c.parts();
    QSignalSpy edited(&c, &PartImportController::rowsEdited);
    QSignalSpy changed(&c, &PartImportController::partsChanged);
    // The cases run in order on one library, each starting from what the previous ones left. Row 1
    // takes the name "a" before row 0 gives it up, and select all has ticks to change only because
    // the two cases before it cleared some. Moving a case can change the range it should report.
    const struct {
        const char *name;
        std::function<void()> edit;
        int first;
        int last;
        QStringList keys;
    } cases[] = {
        {"quantity", [&] { c.setQuantity(1, 9); }, 1, 1, {"qty"}},
        {"name", [&] { c.setName(2, " Bracket "); }, 2, 2, {"name", "nameTag"}},
        // Rows that share a name are told apart by their tags, which the edit changes too.
        {"a name another row carries", [&] { c.setName(1, "a"); }, 0, 1, {"name", "nameTag"}},
        {"a shared name left", [&] { c.setName(0, "Lid"); }, 0, 1, {"name", "nameTag"}},
        {"material", [&] { c.setMaterial(0, "S355"); }, 0, 0, {"material"}},
        {"thickness", [&] { c.setThickness(1, "3 mm"); }, 1, 1, {"thickness"}},
        {"tick", [&] { c.setSelected(0, false); }, 0, 0, {"selected"}},
        {"ticks", [&] { c.setSelectedRows(QVariantList{2, 1}, false); }, 1, 2, {"selected"}},
        {"select all", [&] { c.setAllSelected(true); }, 0, 3, {"selected"}},
        {"machine quantity", [&] { c.setMachineQuantity(3); }, 0, 3, {"qty"}},
        {"blank stock", [&] { c.fillBlankStock("S235", 2); }, 2, 3, {"material", "thickness"}},
    };
    for (const auto &t : cases) {
        edited.clear();
        changed.clear();
        t.edit();
        // Asserted rather than expected, because first() below needs a recorded signal to read.
        ASSERT_EQ(edited.count(), 1) << t.name;
        EXPECT_EQ(edited.first().at(0).toInt(), t.first) << t.name;
        EXPECT_EQ(edited.first().at(1).toInt(), t.last) << t.name;
        EXPECT_EQ(edited.first().at(2).toStringList(), t.keys) << t.name;
        EXPECT_EQ(changed.count(), 1) << t.name;
        const QVariantList rows = c.parts();
        ASSERT_EQ(rows.size(), 4);
        for (const QString &key : rows.first().toMap().keys()) {
            // rowValues serves as the reference: every key of every row is compared with it, not
            // just the edited ones, both in the full list and in the single row.
            const QVariantList fresh = c.rowValues(key);
            for (int r = 0; r < 4; ++r) {
                EXPECT_EQ(rows[r].toMap().value(key), fresh[r]) << t.name << ", row " << r << ", " << qPrintable(key);
                EXPECT_EQ(c.part(r).value(key), fresh[r]) << t.name << ", row " << r << ", " << qPrintable(key);
            }
        }
    }
    edited.clear();
    // Sets the quantity the row already has; the next call names row 7 of a library with four
    // rows. Neither may emit a signal.
    c.setQuantity(1, c.records()[1].qty);
    c.setSelectedRows(QVariantList{7}, true);
    EXPECT_EQ(edited.count(), 0) << "an edit that changes nothing tells nothing";
    // Index 4 is one past the last row and yields an empty map.
    EXPECT_TRUE(c.part(4).isEmpty());
}

// Rows of one name keep the name as the drawing gave it and carry their place among that name's
// rows as a tag; a name of its own carries none.
TEST(PartImportRows, rowsSharingANameCarryTheirTagsInLibraryOrder)
{
    PartImportController c;
    c.restoreParts({storedSquare("Gusset"), storedSquare("Plate"), storedSquare("Gusset"),
                    storedSquare("gusset")});
    // Tags count from 1 in library order and 0 stands for no tag. The comparison is
    // case-sensitive, so "gusset" does not join the two "Gusset" rows.
    EXPECT_EQ(c.rowValues("nameTag"), (QVariantList{1, 0, 2, 0}));
    EXPECT_EQ(c.rowValues("name"), (QVariantList{"Gusset", "Plate", "Gusset", "gusset"}));
    c.removePart(0);
    // With the first "Gusset" gone the other is alone and loses its tag; renaming "Plate" below
    // makes a pair again, numbered by position and not by which row had the name first.
    EXPECT_EQ(c.rowValues("nameTag"), (QVariantList{0, 0, 0}));
    c.setName(0, "Gusset");
    EXPECT_EQ(c.rowValues("nameTag"), (QVariantList{1, 2, 0}));
    EXPECT_EQ(c.part(1).value("nameTag").toInt(), 2);
}

// The previews are the expensive part of a row; edits that keep the geometry reuse them.
TEST(PartImportRows, editsReusePreviewsAndRemovalRebuildsThem)
{
    PartImportController c;
    c.restoreParts({storedSquare("a"), storedSquare("b"), storedSquare("c")});
    // Held to the end of the test on purpose: it keeps the old buffers alive, so a rebuilt string
    // cannot land on the same address and pass for a reused one.
    const QVariantList first = c.parts();
    // Gives the address of the preview text, not its content. QString copies share their buffer,
    // so equal addresses mean the preview was carried over and not built again.
    const auto loopsData = [](const QVariantList &rows, int r) {
        return rows[r].toMap()[QStringLiteral("previewPath")].toString().constData();
    };
    EXPECT_EQ(c.parts().constData(), first.constData()) << "no change, no rebuild";

    c.setQuantity(1, 9);
    const QVariantList edited = c.parts();
    EXPECT_NE(edited.constData(), first.constData());
    EXPECT_EQ(edited[1].toMap()["qty"].toInt(), 9);
    EXPECT_EQ(loopsData(edited, 2), loopsData(first, 2));

    c.removePart(0);
    const QVariantList removed = c.parts();
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[0].toMap()["name"].toString(), QStringLiteral("b"));
    EXPECT_EQ(removed[0].toMap()["row"].toInt(), 0);
    EXPECT_EQ(removed[1].toMap()["row"].toInt(), 1);
    // The part at index 2 has moved to index 1, and its preview text now sits in a new buffer.
    EXPECT_NE(loopsData(removed, 1), loopsData(first, 2));
}


// The 1000-unit box and the fit follow the contour: a hole reaching past it does not widen the
// box, and a landscape contour gives a landscape box.
TEST(PartImportRows, previewFitsTheContourIntoItsBox)
{
    // The contour measures 200 by 50 and starts at (10, 20), so the scale is 1000 / 200 = 5 and
    // the height 250. The hole corner (20, 30) lands on ((20 - 10) * 5, (30 - 20) * 5) = (50, 50).
    const QList<QPolygonF> loops{
        QPolygonF{{10, 20}, {210, 20}, {210, 70}, {10, 70}, {10, 20}},
        QPolygonF{{20, 30}, {30, 30}, {30, 40}, {20, 40}, {20, 30}},
    };
    const OutlinePreview p = outlinePreviewForRow(loops);
    EXPECT_EQ(p.width, 1000.0);
    EXPECT_EQ(p.height, 250.0);
    EXPECT_EQ(p.holesShown, 1);
    EXPECT_EQ(p.path, QStringLiteral("M0 0 L1000 0 L1000 250 L0 250 L0 0 Z M50 50 L100 50 L100 100 L50 100 L50 50 Z"));
}

TEST(PartImportRows, noPreviewWithoutAUsableContour)
{
    struct Case {
        const char *name;
        QList<QPolygonF> loops;
    };
    const Case cases[] = {
        {"no loop", {}},
        {"two points", {QPolygonF{{0, 0}, {10, 10}}}},
        {"no extent", {QPolygonF{{5, 5}, {5, 5}, {5, 5}, {5, 5}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OutlinePreview p = outlinePreviewForRow(c.loops);
        EXPECT_TRUE(p.path.isEmpty());
        EXPECT_EQ(p.width, 0.0);
        EXPECT_EQ(p.holesShown, 0);
    }
}

// A plate of many round holes: every hole drawn while the budget allows, each with fewer
// points as they grow many; past the budget the holes left over are not drawn, and the path
// never holds more than the contour's cap and the budget.
TEST(PartImportRows, previewOfManyHolesStaysWithinItsBudget)
{
    const auto plate = [](int holes, double radius) {
        QList<QPolygonF> loops{QPolygonF{{0, 0}, {1500, 0}, {1500, 750}, {0, 750}, {0, 0}}};
        for (int i = 0; i < holes; ++i) {
            // 64 distinct points and the closing one; the radius steps through seven values so
            // that neighbouring holes differ.
            QPolygonF hole = circlePoints(65, radius + (i % 7) * 0.1);
            // Lays the holes out 200 to a row, 7 mm apart. With a radius of 20 they overlap, which
            // does not matter here, as only the counts are checked.
            hole.translate(5 + (i % 200) * 7.0, 5 + (i / 200) * 7.0);
            loops.append(hole);
        }
        return loops;
    };
    const auto pointsIn = [](const QString &path) {
        // Each point in the path is written with one M or L, while Z carries none, so the letters
        // count the points.
        return path.count(u'M') + path.count(u'L');
    };
    struct Case {
        const char *name;
        int holes;
        int shown;
        // Includes the repeated closing point: 65 is the hole as drawn, 5 is four distinct points
        // and the return to the first.
        qsizetype mostPerHole;
    };
    const Case cases[] = {
        {"a few holes keep their shape", 10, 10, 65},
        {"5,000 holes, four distinct points each", 5000, 5000, 5},
        {"past the budget", 7000, 6000, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OutlinePreview p = outlinePreviewForRow(plate(c.holes, 20.0));
        EXPECT_EQ(p.holesShown, c.shown);
        // One Z for the contour and one for each hole drawn.
        EXPECT_EQ(p.path.count(u'Z'), 1 + c.shown);
        // The leading 5 is the rectangular contour with its closing point; 5000 holes may thus
        // take at most 5 + 25000 points.
        EXPECT_LE(pointsIn(p.path), 5 + c.shown * c.mostPerHole);
        // Each subpath repeats its first point to close.
        EXPECT_LE(pointsIn(p.path), 241 + kOutlinePreviewHoleBudget + c.shown);
    }
}

} // namespace
