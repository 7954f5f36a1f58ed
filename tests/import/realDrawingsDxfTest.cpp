// Drawings as shops get them: a DXF part comes in at the size its drawing's unit gives and with
// the handedness it was drawn with, geometry on hidden layers or in paper space is no part, and a
// polyline bulge is the arc it stands for, through the parts library and the job's own import
// alike.
#include "dxfDrawings.h"
#include "nestingControllerFixture.h"

#include "nestingWorker.h"
#include "partImportController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

using namespace DxfDrawings;

namespace {

constexpr double kPi = std::numbers::pi;

QByteArray header(const QByteArray &variables)
{
    return "0\nSECTION\n2\nHEADER\n" + variables + "0\nENDSEC\n";
}

QByteArray integerVariable(const char *name, int value)
{
    return QByteArray("9\n") + name + "\n70\n" + QByteArray::number(value) + "\n";
}

QByteArray extents(QPointF min, QPointF max)
{
    return "9\n$EXTMIN\n10\n" + number(min.x()) + "\n20\n" + number(min.y()) + "\n30\n0\n9\n$EXTMAX\n10\n"
           + number(max.x()) + "\n20\n" + number(max.y()) + "\n30\n0\n";
}

// A layer table entry: colour 62 (negative while switched off) and flags 70 (1 frozen).
QByteArray layer(const char *name, int colour, int flags)
{
    return QByteArray("0\nLAYER\n2\n") + name + "\n70\n" + QByteArray::number(flags) + "\n62\n"
           + QByteArray::number(colour) + "\n6\nCONTINUOUS\n";
}

QByteArray layerTable(const QByteArray &layers)
{
    return "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n" + layers + "0\nENDTAB\n0\nENDSEC\n";
}

// The entity moved from layer "0" to `name`, and into paper space when asked.
QByteArray onLayer(QByteArray entity, const char *name, bool paperSpace = false)
{
    const qsizetype at = entity.indexOf("\n8\n0\n");
    EXPECT_GE(at, 0);
    entity.replace(at, 5, QByteArray("\n8\n") + name + "\n" + (paperSpace ? "67\n1\n" : ""));
    return entity;
}

// The 100 × 50 rectangle with bulge b on its bottom edge, from (0, 0) to (100, 0), drawn y up,
// so a positive bulge bows the edge out below the rectangle.
QList<double> bulgedRectangleBulges(double b) { return {b, 0, 0, 0}; }
const QList<QPointF> kRectangle{{0, 0}, {100, 0}, {100, 50}, {0, 50}};

QByteArray vertices(const QList<QPointF> &points, const QList<double> &bulges)
{
    QByteArray out;
    for (qsizetype i = 0; i < points.size(); ++i) {
        out += "10\n" + number(points[i].x()) + "\n20\n" + number(points[i].y()) + "\n";
        if (bulges.value(i) != 0.0)
            out += "42\n" + QByteArray::number(bulges[i], 'g', 17) + "\n";
    }
    return out;
}

// With its subclass markers, so that ezdxf reads it too.
QByteArray lwpolyline(const QList<QPointF> &points, const QList<double> &bulges = {})
{
    return "0\nLWPOLYLINE\n100\nAcDbEntity\n8\n0\n100\nAcDbPolyline\n90\n" + QByteArray::number(points.size())
           + "\n70\n1\n" + vertices(points, bulges);
}

// The same outline as an R12 POLYLINE with VERTEX records.
QByteArray polyline(const QList<QPointF> &points, const QList<double> &bulges)
{
    QByteArray out = "0\nPOLYLINE\n8\n0\n66\n1\n70\n1\n";
    for (qsizetype i = 0; i < points.size(); ++i) {
        out += "0\nVERTEX\n8\n0\n10\n" + number(points[i].x()) + "\n20\n" + number(points[i].y()) + "\n";
        if (bulges.value(i) != 0.0)
            out += "42\n" + QByteArray::number(bulges[i], 'g', 17) + "\n";
    }
    return out + "0\nSEQEND\n8\n0\n";
}

// A solid hatch whose one boundary is a closed polyline loop.
QByteArray hatch(const QList<QPointF> &points, const QList<double> &bulges)
{
    return "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n3\n72\n1\n73\n1\n93\n"
           + QByteArray::number(points.size()) + "\n" + vertices(points, bulges) + "97\n0\n75\n0\n76\n1\n98\n0\n";
}

// The area between a chord and the arc of bulge b over it.
double segmentArea(double chord, double b)
{
    const double theta = 4.0 * std::atan(std::abs(b));
    const double r = chord / (2.0 * std::sin(theta / 2.0));
    return r * r / 2.0 * (theta - std::sin(theta));
}

double shoelace(const QPolygonF &loop)
{
    double twice = 0.0;
    for (qsizetype i = 0; i < loop.size(); ++i) {
        const QPointF a = loop[i], b = loop[(i + 1) % loop.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2.0;
}

// What a part row shows of its geometry.
struct Figures {
    double width;
    double height;
    int holes;
    double netArea;
};

void expectFigures(QList<Figures> got, QList<Figures> want, const char *route)
{
    SCOPED_TRACE(route);
    const auto larger = [](const Figures &a, const Figures &b) { return a.netArea > b.netArea; };
    std::sort(got.begin(), got.end(), larger);
    std::sort(want.begin(), want.end(), larger);
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "part " << i);
        EXPECT_NEAR(got[i].width, want[i].width, 0.01 + 1e-4 * want[i].width);
        EXPECT_NEAR(got[i].height, want[i].height, 0.01 + 1e-4 * want[i].height);
        EXPECT_EQ(got[i].holes, want[i].holes);
        // Flattened curves lose a little area; a unit or a lost edge changes it by far more.
        EXPECT_NEAR(got[i].netArea, want[i].netArea, 2e-3 * want[i].netArea);
    }
}

const QString kNoUnitNote = QStringLiteral("No unit in the drawing \u2014 read as millimetres");

class RealDrawingsDxfTest : public NestingControllerTest
{
protected:
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_home.filePath(name);
        EXPECT_TRUE(DxfDrawings::write(path, content)) << name.toStdString();
        return path;
    }

    void freshController() { controller = std::make_unique<NestingController>(); }

    // Nests the job's parts on the first stock sheet with the real worker and exports the
    // result to `path`; fails when no layout comes back or the export fails.
    void nestAndExport(const QString &path)
    {
        controller->setSheetEnabled(0, true);
        ASSERT_NO_FATAL_FAILURE(nestWithRealWorker(120000));
        ASSERT_FALSE(controller->nestResultSheets().isEmpty());
        ASSERT_TRUE(controller->exportDxf(path));
    }
};

// The source outline against each exported one, by tests/support/outlineMatch.py.
QJsonObject matchOutlines(const QString &source, const QString &exported)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ORBELANT_SOURCE_DIR "/tests/support/outlineMatch.py"), source, exported});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "match script failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// A chiral part, drawn y up: an "F" 80 wide and 120 tall.
const QList<QPointF> kF{{0, 0}, {20, 0}, {20, 50}, {60, 50}, {60, 70}, {20, 70}, {20, 100}, {80, 100}, {80, 120}, {0, 120}};

// The points of `want` that are no vertex of `loop` and the vertices of `loop` that are not in
// `want`, counted together.
qsizetype unmatchedVertices(const QPolygonF &loop, const QList<QPointF> &want)
{
    auto near = [](QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6; };
    qsizetype unmatched = 0;
    for (const QPointF &p : want)
        unmatched += std::none_of(loop.begin(), loop.end(), [&](QPointF q) { return near(p, q); });
    for (const QPointF &q : loop)
        unmatched += std::none_of(want.begin(), want.end(), [&](QPointF p) { return near(p, q); });
    return unmatched;
}

} // namespace

TEST_F(RealDrawingsDxfTest, partsKeepTheirHandednessThroughImportNestAndExport)
{
    // The drawing's F turned y down and moved to the origin: what the sheet and the screen show.
    QList<QPointF> onSheet;
    for (const QPointF &p : kF)
        onSheet.append(QPointF(p.x(), 120 - p.y()));
    const QString source = write("F_part.dxf", header("9\n$ACADVER\n1\nAC1015\n" + integerVariable("$INSUNITS", 4))
                                                   + drawing(lwpolyline(kF)));

    for (const bool library : {true, false}) {
        SCOPED_TRACE(library ? "parts library" : "job's own import");
        freshController();
        PartImportController parts;
        if (library) {
            ASSERT_EQ(parts.importFile(source), 1);
            ASSERT_EQ(parts.records().first().status, PartLoaded) << parts.records().first().statusNote.toStdString();
            EXPECT_EQ(unmatchedVertices(parts.records().first().loops.first(), onSheet), 0);
            controller->setPartImportController(&parts);
            ASSERT_EQ(controller->adoptImportedParts(), 1);
        } else {
            ASSERT_EQ(controller->importDxf(source), 1);
            EXPECT_EQ(unmatchedVertices(controller->partEntries().first().polygons.first(), onSheet), 0);
        }
        const QString exported = m_home.filePath(library ? "library.dxf" : "job.dxf");
        ASSERT_NO_FATAL_FAILURE(nestAndExport(exported));

        // Turned and moved onto the exported outline, the source leaves nothing unshared; only
        // a mirror image would need reflecting.
        const QJsonObject match = matchOutlines(source, exported);
        const QJsonArray outlines = match.value("outlines").toArray();
        ASSERT_EQ(outlines.size(), 1);
        const QJsonObject outline = outlines.first().toObject();
        EXPECT_NEAR(outline.value("area").toDouble(), match.value("sourceArea").toDouble(), 0.01);
        EXPECT_LT(outline.value("turned").toDouble(1e9), 0.01);
        EXPECT_GT(outline.value("mirrored").toDouble(), 1000.0);
    }
}

TEST_F(RealDrawingsDxfTest, textOutlinesStayUpright)
{
    // An "L" of text: upright on the sheet (y down) its foot, the wide stroke, is at the bottom.
    const QString path = write("label.dxf", header(integerVariable("$INSUNITS", 4))
                                                + drawing("0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n50\n1\nL\n"));
    auto footAtTheBottom = [](const QPolygonF &outline) {
        const QRectF box = outline.boundingRect();
        double topLeft = box.right(), topRight = box.left(), bottomLeft = box.right(), bottomRight = box.left();
        for (const QPointF &p : outline) {
            if (p.y() < box.top() + 0.1 * box.height()) {
                topLeft = std::min(topLeft, p.x());
                topRight = std::max(topRight, p.x());
            } else if (p.y() > box.bottom() - 0.1 * box.height()) {
                bottomLeft = std::min(bottomLeft, p.x());
                bottomRight = std::max(bottomRight, p.x());
            }
        }
        return bottomRight - bottomLeft > 2.0 * (topRight - topLeft);
    };
    PartImportController parts;
    ASSERT_EQ(parts.importFile(path), 1);
    EXPECT_TRUE(footAtTheBottom(parts.records().first().loops.first()));
    ASSERT_EQ(controller->importDxf(path), 1);
    EXPECT_TRUE(footAtTheBottom(controller->partEntries().first().polygons.first()));
}

TEST_F(RealDrawingsDxfTest, eachDrawingImportsAtItsSizeWithTheGeometryItShows)
{
    // A 4 × 2 plate with a Ø1 hole, in the drawing's units.
    const QByteArray smallPlate = drawing(lwpolyline({{0, 0}, {4, 0}, {4, 2}, {0, 2}}) + circle(2, 1, 0.5));
    auto smallPlateIn = [](double mm) { return Figures{4 * mm, 2 * mm, 1, (8 - kPi / 4) * mm * mm}; };
    // A 200 × 100 plate with a Ø40 hole on layer "PART", and a 220 × 120 frame around it.
    const QByteArray plate = onLayer(lwpolyline({{0, 0}, {200, 0}, {200, 100}, {0, 100}}), "PART")
                             + onLayer(circle(100, 50, 20), "PART");
    const QByteArray frame = rectangle(-10, -10, 220, 120);
    const Figures plateFigures{200, 100, 1, 20000 - kPi * 400};
    const QByteArray frameLayers = header(integerVariable("$INSUNITS", 4))
                                   + layerTable(layer("0", 7, 0) + layer("PART", 7, 0) + layer("Frame", -7, 0)
                                                + layer("Frozen", 7, 1));
    const Figures straight{100, 50, 0, 5000};
    const Figures bowedOut{100, 75, 0, 5000 + segmentArea(100, 0.5)};
    const Figures bowedIn{100, 50, 0, 5000 - segmentArea(100, 0.5)};
    const QString bulgeRefused = QStringLiteral("Bad value in the drawing (%1: bulge %2 draws an arc beyond 1e+09 mm)");

    struct Case {
        std::string name;
        QByteArray content;
        QList<Figures> parts;
        bool noUnitNote = false;
        QString reason = {};  // the library's failed row, when the drawing is refused
        QString message = {}; // the job's import error then, %1 the file name
    };
    const QList<Case> cases{
        {"$INSUNITS 1 is inches", header(integerVariable("$INSUNITS", 1)) + smallPlate, {smallPlateIn(25.4)}},
        {"$INSUNITS 4 is millimetres", header(integerVariable("$INSUNITS", 4)) + smallPlate, {smallPlateIn(1)}},
        {"$INSUNITS 5 is centimetres", header(integerVariable("$INSUNITS", 5)) + smallPlate, {smallPlateIn(10)}},
        {"$INSUNITS 6 is metres", header(integerVariable("$INSUNITS", 6)) + smallPlate, {smallPlateIn(1000)}},
        // Only $INSUNITS states a unit: $MEASUREMENT chooses hatch patterns and line types, and
        // unitless millimetre drawings often carry $MEASUREMENT 0.
        {"$INSUNITS 1 with $MEASUREMENT 0 is inches",
         header(integerVariable("$INSUNITS", 1) + integerVariable("$MEASUREMENT", 0)) + smallPlate,
         {smallPlateIn(25.4)}},
        {"$INSUNITS 4 with $MEASUREMENT 0 is millimetres",
         header(integerVariable("$INSUNITS", 4) + integerVariable("$MEASUREMENT", 0)) + smallPlate,
         {smallPlateIn(1)}},
        {"$INSUNITS 0 with $MEASUREMENT 0: millimetres, and the row says so",
         header(integerVariable("$INSUNITS", 0) + integerVariable("$MEASUREMENT", 0)) + smallPlate,
         {smallPlateIn(1)}, true},
        {"$INSUNITS 0 with $MEASUREMENT 1: millimetres, and the row says so",
         header(integerVariable("$INSUNITS", 0) + integerVariable("$MEASUREMENT", 1)) + smallPlate,
         {smallPlateIn(1)}, true},
        {"$MEASUREMENT 0 alone: millimetres, and the row says so", header(integerVariable("$MEASUREMENT", 0)) + smallPlate,
         {smallPlateIn(1)}, true},
        {"$MEASUREMENT 1 alone: millimetres, and the row says so", header(integerVariable("$MEASUREMENT", 1)) + smallPlate,
         {smallPlateIn(1)}, true},
        {"a header naming neither: millimetres, and the row says so", header(extents({0, 0}, {40, 20})) + smallPlate,
         {smallPlateIn(1)}, true},
        {"no header: millimetres, and the row says so", smallPlate, {smallPlateIn(1)}, true},
        {"$INSUNITS 0: millimetres, and the row says so", header(integerVariable("$INSUNITS", 0)) + smallPlate,
         {smallPlateIn(1)}, true},
        // Small extents once made a drawing without a unit inches.
        {"extents alone give no unit", header(extents({0, 0}, {4, 2})) + smallPlate, {smallPlateIn(1)}, true},

        {"a frame on a layer that is off", frameLayers + drawing(plate + onLayer(frame, "FRAME")), {plateFigures}},
        {"a frame on a frozen layer", frameLayers + drawing(plate + onLayer(frame, "frozen")), {plateFigures}},
        {"a frame in paper space", frameLayers + drawing(plate + onLayer(frame, "0", true)), {plateFigures}},
        {"a frame inserted on a layer that is off",
         frameLayers + drawing(plate + onLayer("0\nINSERT\n8\n0\n2\nBORDER\n10\n0\n20\n0\n", "Frame"),
                               block("BORDER", frame)),
         {plateFigures}},
        {"a frame on a frozen layer inside a block",
         frameLayers + drawing(plate + "0\nINSERT\n8\n0\n2\nBORDER\n10\n0\n20\n0\n",
                               block("BORDER", onLayer(frame, "Frozen"))),
         {plateFigures}},
        {"only hidden geometry", frameLayers + drawing(onLayer(frame, "Frame") + onLayer(circle(0, 0, 5), "Frozen")),
         {}, false,
         QStringLiteral("Only hidden geometry (every outline is on a layer that is off or frozen, or in paper space)"),
         QStringLiteral("DXF file %1 has outlines only on layers that are off or frozen, or in paper space \u2014 "
                        "nothing was imported.")},
    };
    QList<Case> all = cases;
    // The same bulges on an LWPOLYLINE, in a HATCH boundary and on an R12 POLYLINE.
    // Conversions write about 1.2246e-16 for a straight segment; an unbounded arc has no figures.
    struct Bulge {
        double value;
        std::optional<Figures> figures;
    };
    const QList<Bulge> bulges{{0, straight},   {1.2246e-16, straight}, {1e-13, straight},     {1e-9, straight},
                              {0.5, bowedOut}, {-0.5, bowedIn},        {1e30, std::nullopt}, {1e308, std::nullopt}};
    for (const Bulge &bulge : bulges) {
        const QList<double> at = bulgedRectangleBulges(bulge.value);
        const struct {
            const char *entity;
            QByteArray content;
        } forms[] = {{"LWPOLYLINE", lwpolyline(kRectangle, at)},
                     {"HATCH", hatch(kRectangle, at)},
                     {"POLYLINE", polyline(kRectangle, at)}};
        for (const auto &form : forms) {
            Case c{QStringLiteral("bulge %1 on a %2").arg(bulge.value).arg(form.entity).toStdString(),
                   header(integerVariable("$INSUNITS", 4)) + drawing(form.content),
                   {}};
            if (bulge.figures) {
                c.parts = {*bulge.figures};
            } else {
                c.reason = bulgeRefused.arg(form.entity, QString::number(bulge.value, 'g', 3));
                c.message = QStringLiteral("DXF file %1 was not imported \u2014 ") + c.reason + u'.';
            }
            all.append(c);
        }
    }

    for (const Case &c : std::as_const(all)) {
        SCOPED_TRACE(c.name);
        const QString path = write("drawing.dxf", c.content);

        PartImportController parts;
        parts.importFile(path);
        QList<Figures> libraryFigures;
        for (const ImportedPart &part : parts.records()) {
            if (part.status == PartFailed) {
                EXPECT_EQ(part.statusNote, c.reason);
                continue;
            }
            // The library says it of the drawing, once for its rows; the part says nothing.
            EXPECT_EQ(part.fileNote, c.noUnitNote ? kNoUnitNote : QString());
            EXPECT_EQ(part.statusNote, QString());
            libraryFigures.append({part.bounds.width(), part.bounds.height(), part.holeCount, part.netArea});
        }
        expectFigures(libraryFigures, c.parts, "parts library");

        freshController();
        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        controller->importDxf(path);
        QList<Figures> jobFigures;
        for (const NestingPartEntry &part : controller->partEntries()) {
            EXPECT_EQ(part.statusNote, c.noUnitNote ? kNoUnitNote : QString());
            double net = shoelace(part.polygons.first());
            for (qsizetype i = 1; i < part.polygons.size(); ++i)
                net -= shoelace(part.polygons[i]);
            jobFigures.append({part.bounds.width(), part.bounds.height(), int(part.polygons.size()) - 1, net});
        }
        expectFigures(jobFigures, c.parts, "job's own import");
        if (c.message.isEmpty()) {
            EXPECT_EQ(errors.count(), 0);
        } else {
            EXPECT_EQ(errors.count(), 1);
            EXPECT_EQ(errors.value(0).value(0).toString(), c.message.arg("drawing.dxf"));
        }
    }
}
