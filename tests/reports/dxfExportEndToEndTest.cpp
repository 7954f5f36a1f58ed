// A real nest exported as DXF and read again: the demo parts and a framed part are nested by
// the worker and engine, the drawing is read back by ezdxf and imported once more through the
// parts library, where every placed part must come back closed with its holes and its area.
#include "dxfReadBack.h"
#include "nestingControllerFixture.h"

#include "nestingWorker.h"
#include "partImportController.h"

#include <algorithm>

namespace {

QVariantList flat(const QPolygonF &loop)
{
    QVariantList values;
    for (const QPointF &p : loop)
        values << p.x() << p.y();
    return values;
}

// Signed shoelace area of flat x, y numbers, made positive.
double flatArea(const QVariantList &xy)
{
    double twice = 0.0;
    const qsizetype n = xy.size() / 2;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype j = (i + 1) % n;
        twice += xy[2 * i].toDouble() * xy[2 * j + 1].toDouble()
               - xy[2 * j].toDouble() * xy[2 * i + 1].toDouble();
    }
    return std::abs(twice) / 2.0;
}

struct PartFigures {
    double netArea;
    int holes;
};

} // namespace

TEST_F(NestingControllerTest, realNestExportsAsADrawingThatImportsBackPartForPart)
{
    // The job: the demo parts and two frames of 300 × 200 with a 200 × 100 opening, taken
    // through the parts library as the interface does.
    controller->seedDemoParts();
    QVariantList stored;
    for (const NestingPartEntry &part : controller->partEntries()) {
        QVariantList polygons;
        for (const QPolygonF &loop : part.polygons)
            polygons.append(QVariant(flat(loop)));
        stored.append(QVariantMap{{"name", part.name}, {"qty", part.qty}, {"polygons", polygons}});
    }
    stored.append(QVariantMap{
        {"name", "Frame"},
        {"qty", 2},
        {"polygons", QVariantList{QVariant(flat(QPolygonF(QRectF(0, 0, 300, 200)))),
                                  QVariant(flat(QPolygonF(QRectF(50, 50, 200, 100))))}}});
    PartImportController library;
    ASSERT_EQ(library.restoreParts(stored), stored.size());
    controller->setPartImportController(&library);
    ASSERT_EQ(controller->adoptImportedParts(), stored.size());
    controller->setSheetEnabled(0, true);

    ASSERT_NO_FATAL_FAILURE(nestWithRealWorker(90000));
    ASSERT_FALSE(controller->nestResultSheets().isEmpty());

    // What the interface shows: every placed part's net area and hole count, and the number
    // of loops that make polylines.
    QList<PartFigures> placed;
    qsizetype loops = 0;
    for (const QVariant &sheet : controller->resultSheets()) {
        for (const QVariant &element : sheet.toMap().value("groups").toList()) {
            const QVariantMap group = element.toMap();
            const QVariantList holes = group.value("holes").toList();
            double area = flatArea(group.value("contour").toList());
            for (const QVariant &hole : holes)
                area -= flatArea(hole.toList());
            placed.append({area, int(holes.size())});
            loops += 1 + holes.size();
        }
    }
    ASSERT_EQ(placed.size(), 42);

    const QString path = m_home.filePath("nest.dxf");
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    ASSERT_TRUE(controller->exportDxf(path));
    EXPECT_EQ(errors.count(), 0);

    const QJsonObject drawing = readBackDxf(path);
    EXPECT_EQ(drawing.value("errors").toArray(), QJsonArray());
    const QJsonArray entities = drawing.value("entities").toArray();
    EXPECT_EQ(entities.size(), loops);
    EXPECT_TRUE(std::all_of(entities.begin(), entities.end(), [](const QJsonValue &e) {
        return e.toObject().value("type") == "POLYLINE" && e.toObject().value("closed").toBool();
    }));

    PartImportController reimport;
    ASSERT_EQ(reimport.importFile(path), placed.size());
    QList<PartFigures> imported;
    for (const ImportedPart &part : reimport.records()) {
        EXPECT_EQ(part.status, PartLoaded) << part.statusNote.toStdString();
        imported.append({part.netArea, part.holeCount});
    }
    const auto byArea = [](const PartFigures &a, const PartFigures &b) {
        return a.netArea < b.netArea;
    };
    std::sort(placed.begin(), placed.end(), byArea);
    std::sort(imported.begin(), imported.end(), byArea);
    for (qsizetype i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "part " << i << " of area " << placed[i].netArea);
        EXPECT_NEAR(imported[i].netArea, placed[i].netArea, 0.01);
        EXPECT_EQ(imported[i].holes, placed[i].holes);
    }
}
