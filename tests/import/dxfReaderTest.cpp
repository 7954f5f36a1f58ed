// The DXF reader: the three file forms, header values, blocks, polylines, text, splines, hatches
// and object coordinate systems.
#include "dxfReader.h"
#include "dxfRecorder.h"

#include <QFile>
#include <QMap>
#include <QPointF>
#include <QTextStream>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Reads fixture drawings from disk through readFile(), or small hand-written ones from memory
// through readText(), and checks what the reader hands to a DxfRecorder. Comparisons between file
// forms use the recorder's text lines, while detailed checks use the entities it keeps.
// Hand-written drawings are put together from header() and entities(), in that order, since only
// the latter writes the end of the file.
QString fixture(const char *name) { return QStringLiteral(ORBELANT_TEST_DATA_DIR "/dxf/") + name; }

// With applyExt false the coordinates stay as stored in the file; with true they are converted by
// the entity's extrusion.
DxfRecorder readFile(const char *name, bool applyExt = true)
{
    DxfRecorder rec;
    dxfRW reader(QFile::encodeName(fixture(name)).constData());
    EXPECT_TRUE(reader.read(&rec, applyExt)) << name;
    return rec;
}

// A caller that passes no ok pointer does not learn whether the read succeeded, and has to judge
// by the records.
DxfRecorder readText(const QByteArray &text, bool *ok = nullptr)
{
    DxfRecorder rec;
    const bool result = dxfRW::readData(text, &rec, true);
    if (ok)
        *ok = result;
    return rec;
}

// Entities and blocks the user drew; the writer's own empty layout blocks are left out.
QStringList drawnRecords(const DxfRecorder &rec)
{
    QStringList out;
    // Remembers across lines that the current block is a layout block, because "ENDBLK" carries no
    // name of its own.
    bool layoutBlock = false;
    for (const QString &line : rec.lines) {
        if (line.startsWith("BLOCK "))
            layoutBlock = line.startsWith("BLOCK *") || line.startsWith("BLOCK $");
        const bool boundary = line.startsWith("BLOCK ") || line == "ENDBLK";
        // Only the two boundary lines of a layout block are dropped; entities inside it are kept.
        // "BLOCK *X 0,0,0", "LINE ...", "ENDBLK" leaves just the LINE.
        if (!layoutBlock || !boundary)
            out << line;
        // Cleared only after the line was judged. Done earlier, the closing "ENDBLK" of a layout
        // block would slip into the result.
        if (line == "ENDBLK")
            layoutBlock = false;
    }
    return out;
}

TEST(DxfReader, asciiAndBothBinaryFormsYieldTheSameRecords)
{
    const DxfRecorder ascii = readFile("classic_r2010_ascii.dxf");
    const DxfRecorder binR12 = readFile("classic_r12_binary.dxf");
    const DxfRecorder bin2010 = readFile("classic_r2010_binary.dxf");
    const DxfRecorder asciiR12 = readFile("classic_r12_ascii.dxf");
    // Without a minimum, readers that all delivered nothing would compare as equal.
    ASSERT_GT(ascii.lines.size(), 10);
    EXPECT_EQ(drawnRecords(asciiR12), drawnRecords(ascii));
    EXPECT_EQ(drawnRecords(binR12), drawnRecords(ascii));
    EXPECT_EQ(drawnRecords(bin2010), drawnRecords(ascii));

    const DxfRecorder modernAscii = readFile("modern_ascii.dxf");
    const DxfRecorder modernBinary = readFile("modern_binary.dxf");
    ASSERT_GT(modernAscii.lines.size(), 5);
    // Compared unfiltered, so here the layout blocks have to agree as well.
    EXPECT_EQ(modernBinary.lines, modernAscii.lines);
    ASSERT_EQ(modernBinary.hatches.size(), 1u);
    // The text lines of hatches and splines hold only counts (and a spline's degree), so the kept
    // entities are compared to cover their coordinates.
    EXPECT_EQ(modernBinary.hatches, modernAscii.hatches);
    EXPECT_EQ(modernBinary.splines, modernAscii.splines);
}

TEST(DxfReader, headerValuesOfEveryForm)
{
    struct Case {
        const char *name;
        bool hasUnits; // R12 has no $INSUNITS or $MEASUREMENT
    };
    for (const Case &c : {Case{"classic_r2010_ascii.dxf", true}, Case{"classic_r12_binary.dxf", false},
                          Case{"classic_r12_ascii.dxf", false},
                          Case{"classic_r2010_binary.dxf", true}}) {
        SCOPED_TRACE(c.name);
        const DxfRecorder rec = readFile(c.name);
        EXPECT_EQ(rec.headers, 1);
        // The zeros matter: where a variable is absent, the checks below expect the failed lookup
        // to have left them untouched.
        std::int64_t units = 0, measurement = 0;
        DRW_Coord extMin, extMax;
        std::string codePage;
        EXPECT_EQ(rec.header.getInteger("$INSUNITS", &units), c.hasUnits);
        EXPECT_EQ(rec.header.getInteger("$MEASUREMENT", &measurement), c.hasUnits);
        EXPECT_TRUE(rec.header.getCoord("$EXTMIN", &extMin));
        EXPECT_TRUE(rec.header.getCoord("$EXTMAX", &extMax));
        EXPECT_TRUE(rec.header.getString("$DWGCODEPAGE", &codePage));
        EXPECT_EQ(units, c.hasUnits ? 4 : 0);
        EXPECT_EQ(measurement, c.hasUnits ? 1 : 0);
        // The writer marks unknown extents this way.
        EXPECT_EQ(extMin, DRW_Coord(1e20, 1e20, 1e20));
        EXPECT_EQ(extMax, DRW_Coord(-1e20, -1e20, -1e20));
        EXPECT_EQ(codePage, "ANSI_1252");
    }
    // $EXTMIN has no group 30, so its z must become 0, and it must not pick up the 3 that belongs
    // to $EXTMAX after it.
    const DxfRecorder rec = readText("0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n-5.5\n20\n-2\n"
                                     "9\n$EXTMAX\n10\n120\n20\n80.25\n30\n3\n9\n$INSUNITS\n70\n6\n"
                                     "0\nENDSEC\n0\nEOF\n");
    DRW_Coord extMin, extMax;
    std::int64_t units = 0;
    ASSERT_TRUE(rec.header.getCoord("$EXTMIN", &extMin));
    ASSERT_TRUE(rec.header.getCoord("$EXTMAX", &extMax));
    ASSERT_TRUE(rec.header.getInteger("$INSUNITS", &units));
    EXPECT_EQ(extMin, DRW_Coord(-5.5, -2, 0));
    EXPECT_EQ(extMax, DRW_Coord(120, 80.25, 3));
    EXPECT_EQ(units, 6);
}

TEST(DxfReader, classicDrawingContent)
{
    const DxfRecorder rec = readFile("classic_r12_binary.dxf");
    const QStringList lines = drawnRecords(rec);
    // The block's entities arrive between its boundaries, with its base point.
    const qsizetype open = lines.indexOf("BLOCK BOLT 1,2,0");
    // indexOf gives -1 when the block is missing. Stopping here keeps the index arithmetic below
    // in range, and the message shows all the lines that did arrive.
    ASSERT_GE(open, 0) << lines.join('\n').toStdString();
    // Only the start is compared, because the recorder appends the extrusion after the radius.
    EXPECT_TRUE(lines[open + 1].startsWith("CIRCLE 1,2,0 3"));
    EXPECT_EQ(lines[open + 2], "LINE 1,2,0 4,2,0");
    EXPECT_EQ(lines[open + 3], "ENDBLK");

    ASSERT_EQ(rec.polylines.size(), 1u);
    const DRW_Polyline &pl = rec.polylines[0];
    // Bit 1 of the flags marks a closed polyline.
    EXPECT_EQ(pl.flags & 1, 1);
    ASSERT_EQ(pl.vertlist.size(), 4u);
    EXPECT_EQ(pl.vertlist[1].basePoint, DRW_Coord(10, 40, 0));
    // A bulge belongs to the vertex its segment starts from and is the tangent of a quarter of the
    // arc's angle. 0.5 therefore bends the segment from vertex 1 to vertex 2 by 4 * atan(0.5),
    // about 106 degrees.
    EXPECT_DOUBLE_EQ(pl.vertlist[1].bulge, 0.5);
    EXPECT_DOUBLE_EQ(pl.vertlist[0].bulge, 0.0);

    ASSERT_EQ(rec.texts.size(), 2u);
    EXPECT_EQ(QString::fromStdString(rec.texts[0].text), QString::fromUtf8("Plate \u00d8 8"));
    EXPECT_EQ(QString::fromStdString(rec.texts[1].text), QString::fromUtf8("D\u2300x"));
    // DXF stores these angles in degrees and the reader delivers radians, so 15 degrees arrive as
    // about 0.262. The same holds for the insert and the arc below.
    EXPECT_NEAR(rec.texts[1].angle, 15 * std::numbers::pi / 180, 1e-12);

    ASSERT_EQ(rec.inserts.size(), 1u);
    EXPECT_EQ(rec.inserts[0].name, "BOLT");
    EXPECT_NEAR(rec.inserts[0].angle, std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(rec.inserts[0].xscale, 2.0);
    ASSERT_EQ(rec.arcs.size(), 1u);
    EXPECT_NEAR(rec.arcs[0].staangle, 30 * std::numbers::pi / 180, 1e-12);
    EXPECT_NEAR(rec.arcs[0].endangle, 200 * std::numbers::pi / 180, 1e-12);
    // The corners stay in stored order, which for a SOLID zigzags: the third lies above the first
    // and the fourth above the second, not in the order of a walk round the outline.
    EXPECT_TRUE(lines.contains("SOLID 60,40,0 70,40,0 60,45,0 70,45,0"));
}

TEST(DxfReader, modernDrawingContent)
{
    const DxfRecorder rec = readFile("modern_ascii.dxf");
    ASSERT_EQ(rec.mtexts.size(), 1u);
    // DXF splits MTEXT content beyond 250 characters over several groups, so 260 letters prove
    // that the pieces are joined in order. The paragraph code \P is passed on undecoded.
    EXPECT_EQ(rec.mtexts[0].text, std::string(260, 'A') + "\\PZ");

    ASSERT_EQ(rec.splines.size(), 2u);
    EXPECT_TRUE(rec.splines[0].weightlist.empty());
    EXPECT_EQ(rec.splines[0].controllist.size(), 5u);
    // A clamped or open B-spline has control points + degree + 1 knots; for a cubic with 5 control
    // points that is 5 + 3 + 1 = 9.
    EXPECT_EQ(rec.splines[0].knotslist.size(), 9u);
    EXPECT_EQ(rec.splines[1].weightlist, (std::vector<double>{1, 2, 1}));
    EXPECT_EQ(rec.splines[1].degree, 2);

    ASSERT_EQ(rec.lwpolylines.size(), 1u);
    EXPECT_EQ(rec.lwpolylines[0].flags & 1, 1);
    EXPECT_EQ(rec.lwpolylines[0].vertlist.size(), 3u);
    // A bulge of 1 is a half circle, as 4 * atan(1) is 180 degrees.
    EXPECT_DOUBLE_EQ(rec.lwpolylines[0].vertlist[0].bulge, 1.0);

    ASSERT_EQ(rec.ellipses.size(), 2u);
    // Ellipse parameters are radians in the file already, so no conversion from degrees may be
    // applied to them.
    EXPECT_DOUBLE_EQ(rec.ellipses[0].endparam, std::numbers::pi);
    EXPECT_DOUBLE_EQ(rec.ellipses[1].ratio, 0.25);

    ASSERT_EQ(rec.hatches.size(), 1u);
    const DRW_Hatch &h = rec.hatches[0];
    ASSERT_EQ(h.looplist.size(), 2u);
    const DRW_HatchLoop &poly = h.looplist[0];
    // Bit 2 marks a loop given as a polyline. Its vertices are in polyline, whereas other loops
    // list their edges in objlist.
    EXPECT_TRUE(poly.type & 2);
    EXPECT_EQ(poly.polyline.flags, 1);
    ASSERT_EQ(poly.polyline.vertlist.size(), 3u);
    EXPECT_DOUBLE_EQ(poly.polyline.vertlist[0].bulge, 0.5);
    EXPECT_DOUBLE_EQ(poly.polyline.vertlist[2].y, 30.0);
    const DRW_HatchLoop &edges = h.looplist[1];
    ASSERT_EQ(edges.objlist.size(), 5u);
    // Edge types as DXF numbers them: 1 line, 2 circular arc, 3 elliptical arc, 4 spline.
    const int types[] = {1, 2, 1, 3, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(edges.objlist[i].type, types[i]) << i;
    EXPECT_EQ(edges.objlist[0].secPoint, DRW_Coord(30, 20, 0));
    EXPECT_DOUBLE_EQ(edges.objlist[1].radious, 5.0);
    // The negative angle is kept as it is and not moved into the range from 0 to 2 pi.
    EXPECT_NEAR(edges.objlist[1].staangle, -std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(edges.objlist[3].endangle, 1.5 * std::numbers::pi, 1e-12);
    // For an elliptical edge this field holds the ratio of the minor to the major axis, not a
    // length.
    EXPECT_DOUBLE_EQ(edges.objlist[3].radious, 0.4);
    EXPECT_EQ(edges.objlist[4].spline.controllist.size(), 4u);
    EXPECT_EQ(edges.objlist[4].spline.knotslist.size(), 8u);
}

void expectNear(const QPointF &got, const QPointF &want, const char *what)
{
    EXPECT_NEAR(got.x(), want.x(), 1e-9) << what;
    EXPECT_NEAR(got.y(), want.y(), 1e-9) << what;
}

TEST(DxfReader, extrusionMapsEveryEntityKindToWorldCoordinates)
{
    const auto expected = ezdxfWorldPoints();
    // An unreadable list of expected points comes back as an empty map. Looking up a kind in it
    // would give an empty list, and [0] on that would be out of range.
    ASSERT_FALSE(expected.isEmpty());
    const DxfRecorder rec = readFile("ocs.dxf", true);
    ASSERT_EQ(rec.circles.size(), 1u);
    expectNear({rec.circles[0].basePoint.x, rec.circles[0].basePoint.y}, expected["circle"][0], "circle");

    ASSERT_EQ(rec.arcs.size(), 1u);
    const DRW_Arc &a = rec.arcs[0];
    expectNear({a.basePoint.x, a.basePoint.y}, expected["arc"][0], "arc centre");
    // The world arc runs counter-clockwise from its start to its end; its ends are the OCS arc's.
    const QPointF start(a.basePoint.x + a.radious * std::cos(a.staangle), a.basePoint.y + a.radious * std::sin(a.staangle));
    const QPointF end(a.basePoint.x + a.radious * std::cos(a.endangle), a.basePoint.y + a.radious * std::sin(a.endangle));
    // Mirroring reverses the sense of rotation, so start and end trade places to keep the arc
    // counter-clockwise. With x negated, an arc from 0 to 90 degrees becomes one from 90 to 180,
    // and its new start is the old end. Hence index 2 is expected at the start and index 1 at the
    // end.
    expectNear(start, expected["arc"][2], "arc start");
    expectNear(end, expected["arc"][1], "arc end");

    ASSERT_EQ(rec.lwpolylines.size(), 1u);
    ASSERT_EQ(rec.polylines.size(), 1u);
    for (int i = 0; i < 3; ++i) {
        const DRW_Vertex2D &v = rec.lwpolylines[0].vertlist[i];
        expectNear({v.x, v.y}, expected["lwpolyline"][i], "lwpolyline");
        const DRW_Coord &p = rec.polylines[0].vertlist[i].basePoint;
        expectNear({p.x, p.y}, expected["polyline"][i], "polyline");
    }
    // Mirrored, the arcs of the bulges turn the other way.
    EXPECT_DOUBLE_EQ(rec.lwpolylines[0].vertlist[0].bulge, -0.5);
    EXPECT_DOUBLE_EQ(rec.polylines[0].vertlist[0].bulge, -0.5);

    // The same drawing without the conversion: centre and bulge must come out as stored, which
    // also shows that the values above were changed by applyExt and not by the file.
    const DxfRecorder stored = readFile("ocs.dxf", false);
    ASSERT_EQ(stored.circles.size(), 1u);
    EXPECT_EQ(stored.circles[0].basePoint, DRW_Coord(10, 5, 0));
    EXPECT_DOUBLE_EQ(stored.lwpolylines[0].vertlist[0].bulge, 0.5);
}

// The version is needed along with the code page because files from AC1021 on hold UTF-8, whatever
// code page they name.
QByteArray header(const QByteArray &version, const QByteArray &codePage)
{
    return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" + version + "\n9\n$DWGCODEPAGE\n3\n" + codePage
           + "\n0\nENDSEC\n";
}

QByteArray entities(const QByteArray &body) { return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n"; }

TEST(DxfReader, decodesTextByCodePageAndEscapes)
{
    struct Case {
        const char *name;
        QByteArray version, codePage, raw;
        QString expected;
    };
    // Byte 0x80 is the euro sign in windows-1252 but a control character in Latin-1, so the two
    // cannot be confused. In the Shift-JIS case the last byte, 0x7b, is also an ASCII brace and
    // must be taken as the second half of a character. An escape needs four hex digits, so "\U+12"
    // stays as text.
    const Case cases[] = {
        {"windows-1252", "AC1009", "ANSI_1252", "\xd8 12 \x80", QString::fromUtf8("\u00d8 12 \u20ac")},
        {"windows-1251", "AC1015", "ANSI_1251", "\xcf\xeb\xe0\xf1\xf2\xe8\xed\xe0", QString::fromUtf8("\u041f\u043b\u0430\u0441\u0442\u0438\u043d\u0430")},
        {"shift-jis", "AC1018", "ANSI_932", "\x93\xfa\x96\x7b", QString::fromUtf8("\u65e5\u672c")},
        {"utf-8 file ignores the code page", "AC1027", "ANSI_1252", "\xc3\x98", QString::fromUtf8("\u00d8")},
        {"escape", "AC1009", "ANSI_1252", "M\\U+00B1\\U+2300.", QString::fromUtf8("M\u00b1\u2300.")},
        {"broken escape kept", "AC1009", "ANSI_1252", "\\U+12", QStringLiteral("\\U+12")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DxfRecorder rec = readText(header(c.version, c.codePage)
                                         + entities("0\nTEXT\n10\n0\n20\n0\n40\n1\n1\n" + c.raw + "\n"));
        ASSERT_EQ(rec.texts.size(), 1u);
        EXPECT_EQ(QString::fromStdString(rec.texts[0].text), c.expected);
    }
}

TEST(DxfReader, windowsLineEndsAndIndentedCodes)
{
    QByteArray text = entities("  0\nLINE\n  8\nCUT\n 10\n1.5\n 20\n2\n 11\n3\n 21\n4\n");
    // Codes and values alike now end in a carriage return, which must not become part of a number
    // or a name.
    text.replace("\n", "\r\n");
    bool ok = false;
    const DxfRecorder rec = readText(text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(rec.lines, QStringList{"LINE 1.5,2,0 3,4,0"});
}

TEST(DxfReader, polylineWithoutSeqendEndsAtTheNextEntity)
{
    const DxfRecorder rec = readText(entities("0\nPOLYLINE\n66\n1\n70\n0\n"
                                              "0\nVERTEX\n10\n1\n20\n2\n"
                                              "0\nVERTEX\n10\n3\n20\n4\n"
                                              "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n"));
    // The pending polyline has to be delivered before the LINE that ends it, or the drawing order
    // would change. In "1,2,0b0" the part before the b is x, y and z, and the part after it is the
    // bulge.
    EXPECT_EQ(rec.lines, (QStringList{"POLYLINE 0 1,2,0b0 3,4,0b0", "LINE 0,0,0 1,1,0"}));
}

}
