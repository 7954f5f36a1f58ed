// What a drawing shows is what the library gets: shapes that are never drawn are no outlines,
// and a value that cannot be read refuses the file with a reason naming it, the same reason in
// the DXF and the SVG reader.
#include "addressSpaceLimit.h"
#include "dxfDrawings.h"
#include "partImportController.h"

#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace DxfDrawings;

namespace {

// The plate every case is built around: 200 × 100 with one Ø40 hole.
const char *const kPlate = "<rect width=\"200\" height=\"100\"/><circle cx=\"100\" cy=\"50\" r=\"20\"/>";

// The page is given in millimetres with a viewBox of the same numbers: a user unit is a
// millimetre, as the drawing says.
QByteArray svg(const QByteArray &body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"1000mm\" "
           "height=\"1000mm\" viewBox=\"0 0 1000 1000\">"
           + body + "</svg>";
}

QByteArray svgPlate(const QByteArray &around) { return svg(around + kPlate); }

QByteArray dxfPlate(const QByteArray &entity, const QByteArray &header = {})
{
    return header + drawing(rectangle(0, 0, 200, 100) + entity);
}

QByteArray dxfHeader(const QByteArray &variables)
{
    return "0\nSECTION\n2\nHEADER\n" + variables + "0\nENDSEC\n";
}

// The line on which the entity that `marker` starts stands: the "0" before its type name.
qsizetype lineOf(const QByteArray &content, const QByteArray &marker)
{
    const qsizetype at = content.indexOf("0\n" + marker + "\n");
    EXPECT_GE(at, 0) << marker.constData();
    return content.left(at).count('\n') + 1;
}

struct Case {
    const char *name;
    const char *fileName;
    QByteArray content;
    int rows;
    int holes; // of the first row
    const char *status;
    QString note;
};

QString damaged(const QString &detail)
{
    return QStringLiteral("File is damaged or incomplete (%1)").arg(detail);
}

} // namespace

TEST(DrawnGeometryCases, aDrawingImportsAsDrawnOrIsRefusedWithTheElement)
{
    // Coordinates of 1e12 mm and inserts scaled by 1e10 ask for vast flattenings unless they are
    // refused first; under the limit a lost check fails here instead of taking the machine.
    const AddressSpaceLimit memory;
    const QByteArray circleWithoutRadius = dxfPlate("0\nCIRCLE\n8\n0\n10\n100\n20\n50\n");
    const QByteArray nanRadius = dxfPlate("0\nCIRCLE\n8\n0\n10\n100\n20\n50\n40\nNaN\n");
    const QByteArray binaryNanRadius = binaryDrawing(nanRadius);
    const QByteArray arcWithoutRadius = dxfPlate("0\nARC\n8\n0\n10\n100\n20\n50\n50\n0\n51\n180\n");
    const QByteArray hugeRadius = dxfPlate("0\nCIRCLE\n8\n0\n10\n100\n20\n50\n40\n1e400\n");
    const QByteArray typoRadius = dxfPlate("0\nCIRCLE\n8\n0\n10\n100\n20\n50\n40\n2O\n");
    const QByteArray farCircle = dxfPlate(circle(1e12, 50, 20));
    const QByteArray scaledInsert = drawing(rectangle(0, 0, 200, 100)
                                                + "0\nINSERT\n8\n0\n2\nHOLE\n10\n0\n20\n0\n41\n1e10\n42\n1e10\n",
                                            block("HOLE", circle(100, 50, 20)));
    const QByteArray unitsAsReal = dxfPlate(circle(100, 50, 20), dxfHeader("9\n$INSUNITS\n40\n1e300\n"));
    const auto dxfPlace = [](const QByteArray &content, const char *entity) {
        return QStringLiteral("%1 on line %2").arg(QLatin1StringView(entity)).arg(lineOf(content, entity));
    };
    // A binary file places an entity by the byte its (0, type) group starts at.
    const auto binaryPlace = [](const QByteArray &content, const char *entity) {
        const qsizetype at = content.indexOf(QByteArray(2, '\0') + entity + '\0');
        EXPECT_GE(at, 0) << entity;
        return QStringLiteral("%1 at byte %2").arg(QLatin1StringView(entity)).arg(at);
    };
    // Outside <defs> too, the content of these elements is only referred to, never drawn: drawn,
    // the 320 × 320 square would become a part holding the plate as a hole.
    const auto undrawn = [](const char *element) {
        return svgPlate(QByteArray("<") + element + " id=\"u\"><rect x=\"-10\" y=\"-10\" width=\"320\" "
                        "height=\"320\"/></" + element + ">");
    };

    const Case cases[] = {
        // Drawing programs write clip paths into ordinary exports; its rectangle once became a
        // 320 × 320 part holding the plate as a hole.
        {"clip path around the plate", "clip.svg",
         svg("<defs><clipPath id=\"c\"><rect x=\"-10\" y=\"-10\" width=\"320\" height=\"320\"/></clipPath></defs>"
             "<g clip-path=\"url(#c)\">" + QByteArray(kPlate) + "</g>"),
         1, 1, "loaded", {}},
        {"rectangle styled display:none", "hidden.svg",
         svgPlate("<rect x=\"-10\" y=\"-10\" width=\"320\" height=\"320\" style=\"fill:none; display : none\"/>"), 1, 1,
         "loaded", {}},
        {"display none is not undone below", "group.svg",
         svgPlate("<g display=\"none\"><rect x=\"-10\" y=\"-10\" width=\"320\" height=\"320\" visibility=\"visible\"/></g>"),
         1, 1, "loaded", {}},
        {"hidden group with a visible child", "visibility.svg",
         svg("<rect width=\"200\" height=\"100\"/><g visibility=\"hidden\"><rect x=\"-10\" y=\"-10\" width=\"320\" "
             "height=\"320\"/><circle cx=\"100\" cy=\"50\" r=\"20\" style=\"visibility:visible\"/></g>"),
         1, 1, "loaded", {}},
        {"clipPath outside defs", "clipPath.svg", undrawn("clipPath"), 1, 1, "loaded", {}},
        {"mask outside defs", "mask.svg", undrawn("mask"), 1, 1, "loaded", {}},
        {"symbol outside defs", "symbol.svg", undrawn("symbol"), 1, 1, "loaded", {}},
        {"marker outside defs", "marker.svg", undrawn("marker"), 1, 1, "loaded", {}},
        {"pattern outside defs", "pattern.svg", undrawn("pattern"), 1, 1, "loaded", {}},
        {"mask, marker and pattern content", "paint.svg",
         svgPlate("<mask id=\"m\"><rect width=\"320\" height=\"320\"/></mask><marker id=\"k\"><circle r=\"300\"/></marker>"
                  "<pattern id=\"p\"><rect width=\"500\" height=\"5\"/></pattern>"),
         1, 1, "loaded", {}},
        {"shapes only inside defs", "defs.svg", svg("<defs>" + QByteArray(kPlate) + "</defs>"), 1, 0, "failed",
         QStringLiteral("No supported geometry found")},
        {"a use draws a symbol where it stands", "use.svg",
         svg("<defs><symbol id=\"plate\">" + QByteArray(kPlate) + "</symbol></defs>"
             "<use xlink:href=\"#plate\" x=\"500\"/><use href=\"#plate\" transform=\"translate(0 300)\"/>"),
         2, 1, "loaded", {}},
        {"a use of a missing element", "dangling.svg", svgPlate("<use href=\"#nothing\"/>"), 1, 0, "failed",
         damaged(QStringLiteral("use: \"#nothing\" is missing"))},
        {"a use that draws itself", "loop.svg", svgPlate("<g id=\"g\"><use href=\"#g\"/></g>"), 1, 0, "failed",
         damaged(QStringLiteral("use: \"#g\" refers back to itself"))},

        // A value that cannot be read once dropped the hole and left the plate "loaded".
        {"SVG radius NaN", "nan.svg", svg("<rect width=\"200\" height=\"100\"/><circle cx=\"100\" cy=\"50\" r=\"NaN\"/>"),
         1, 0, "failed", damaged(QStringLiteral("circle r: \"NaN\" is not a number"))},
        {"DXF radius NaN", "nan.dxf", nanRadius, 1, 0, "failed",
         damaged(dxfPlace(nanRadius, "CIRCLE") + QStringLiteral(", group 40: \"NaN\" is not a number"))},
        // A binary file holds the NaN itself rather than its text; it is refused all the same.
        {"binary DXF radius NaN", "binary.dxf", binaryNanRadius, 1, 0, "failed",
         damaged(binaryPlace(binaryNanRadius, "CIRCLE") + QStringLiteral(", group 40: \"nan\" is not a number"))},
        {"SVG radius missing", "missing.svg", svg("<rect width=\"200\" height=\"100\"/><circle cx=\"100\" cy=\"50\"/>"),
         1, 0, "failed", damaged(QStringLiteral("circle: r is missing"))},
        {"SVG ellipse without rx", "ellipse.svg",
         svg("<rect width=\"200\" height=\"100\"/><ellipse cx=\"100\" cy=\"50\" ry=\"20\"/>"), 1, 0, "failed",
         damaged(QStringLiteral("ellipse: rx is missing"))},
        {"DXF radius group missing", "missing.dxf", circleWithoutRadius, 1, 0, "failed",
         damaged(dxfPlace(circleWithoutRadius, "CIRCLE") + QStringLiteral(": group 40 is missing"))},
        {"DXF arc without its radius", "arc.dxf", arcWithoutRadius, 1, 0, "failed",
         damaged(dxfPlace(arcWithoutRadius, "ARC") + QStringLiteral(": group 40 is missing"))},
        {"SVG radius with a letter O", "typo.svg", svg("<rect width=\"200\" height=\"100\"/><circle cx=\"100\" cy=\"50\" r=\"2O\"/>"),
         1, 0, "failed", damaged(QStringLiteral("circle r: \"2O\" is not a number"))},
        {"DXF radius with a letter O", "typo.dxf", typoRadius, 1, 0, "failed",
         damaged(dxfPlace(typoRadius, "CIRCLE") + QStringLiteral(", group 40: \"2O\" is not a number"))},
        {"SVG width with a unit", "unit.svg", svg("<rect width=\"200mm\" height=\"100\"/>"), 1, 0, "failed",
         damaged(QStringLiteral("rect width: \"200mm\" is not a number"))},
        {"SVG path beyond a double", "overflow.svg", svgPlate("<path d=\"M0 0 H1e400 V10 H0 z\"/>"), 1, 0, "failed",
         damaged(QStringLiteral("path d: \"1e400\" is not a number"))},
        {"DXF radius beyond a double", "overflow.dxf", hugeRadius, 1, 0, "failed",
         damaged(dxfPlace(hugeRadius, "CIRCLE") + QStringLiteral(", group 40: \"1e400\" is not a number"))},
        {"SVG scale beyond a double", "scale.svg", svg("<g transform=\"scale(1e400)\">" + QByteArray(kPlate) + "</g>"),
         1, 0, "failed", damaged(QStringLiteral("g transform: \"1e400\" is not a number"))},
        {"SVG arc from beyond a double", "arc.svg", svgPlate("<path d=\"M1e999 0A1 1 0 0 0 1 1\"/>"), 1, 0, "failed",
         damaged(QStringLiteral("path d: \"1e999\" is not a number"))},
        {"SVG arc from the edge of the range", "edge.svg", svgPlate("<path d=\"M1e300 0A1 1 0 0 0 1 1z\"/>"), 1, 0,
         "failed", QStringLiteral("Coordinate out of range (path d: 1e+300 mm; at most 1e+09 mm)")},
        {"SVG coordinate of 1e12", "far.svg", svgPlate("<circle cx=\"1e12\" cy=\"50\" r=\"20\"/>"), 1, 0, "failed",
         QStringLiteral("Coordinate out of range (circle cx: 1e+12 mm; at most 1e+09 mm)")},
        {"SVG transform beyond the range", "stretched.svg",
         svg("<rect width=\"200\" height=\"100\"/><circle transform=\"scale(1e10)\" cx=\"100\" cy=\"50\" r=\"20\"/>"),
         1, 0, "failed", QStringLiteral("Coordinate out of range (circle: 1.2e+12 mm; at most 1e+09 mm)")},
        {"DXF coordinate of 1e12", "far.dxf", farCircle, 1, 0, "failed",
         QStringLiteral("Coordinate out of range (%1: 1e+12 mm; at most 1e+09 mm)").arg(dxfPlace(farCircle, "CIRCLE"))},
        {"DXF insert scaled out of range", "scaled.dxf", scaledInsert, 1, 0, "failed",
         QStringLiteral("Coordinate out of range (INSERT of block \"HOLE\": 1.2e+12 mm; at most 1e+09 mm)")},
        // Written as a real, the units code was converted to an integer it cannot be; it names
        // no unit then.
        {"DXF units as a huge real", "units.dxf", unitsAsReal, 1, 1, "loaded",
         QStringLiteral("No unit in the drawing \u2014 read as millimetres")},
    };

    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.fileName));
        ASSERT_TRUE(write(path, c.content));
        PartImportController controller;
        controller.importFile(path);
        const QVariantList rows = controller.parts();
        EXPECT_EQ(rows.size(), c.rows);
        if (rows.isEmpty())
            continue;
        const QVariantMap first = rows[0].toMap();
        EXPECT_EQ(first[QStringLiteral("holeCount")].toInt(), c.holes);
        EXPECT_EQ(first[QStringLiteral("partStatus")].toString(), QLatin1StringView(c.status));
        // A failed row says why on its own; a loaded one's reading notes are its drawing's.
        const QString note = first[QStringLiteral("statusNote")].toString();
        const QString fileNote = first[QStringLiteral("fileNote")].toString();
        EXPECT_EQ(note.isEmpty() ? fileNote : fileNote.isEmpty() ? note : note + QStringLiteral(" \u00B7 ") + fileNote, c.note);
        if (QByteArray(c.status) == "loaded") {
            for (const QVariant &row : rows) {
                EXPECT_NEAR(row.toMap()[QStringLiteral("widthMm")].toDouble(), 200.0, 1e-6);
                EXPECT_NEAR(row.toMap()[QStringLiteral("heightMm")].toDouble(), 100.0, 1e-6);
            }
        }
    }
}
