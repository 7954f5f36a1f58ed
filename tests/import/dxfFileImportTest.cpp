// One DXF file to parts: reference frames, failure reasons, names, and split circles.
#include "dxfDrawings.h"
#include "dxfImport.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace DxfDrawings;

namespace {

constexpr double kPi = std::numbers::pi;

struct Imported {
    QList<ImportedPart> parts;
    QString reason;
};

// Writes the bytes to a temporary folder and imports them from there, so the real file path is
// exercised. The folder is deleted on return; only the parts and the reason outlive it. The write
// is checked with EXPECT because gtest's ASSERT macros need a function returning void.
Imported importDrawing(const QByteArray &content, const QString &fileName = QStringLiteral("drawing.dxf"))
{
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    EXPECT_TRUE(write(path, content));
    Imported out;
    out.parts = importDxfFile(nullptr, path, &out.reason);
    return out;
}

} // namespace

// The circle has radius 50, an area of about 7854. The 80 × 60 rectangle covers 4800 of it and its
// corners lie exactly on the circle (40² + 30² = 50²); dropping it must leave the full disc as net
// area.
TEST(DxfFileImport, quadrilateralInsideACurveIsAFrameOnlyWhenLarge)
{
    struct Case {
        const char *name;
        QByteArray inner;
        int holes;
        double netArea;
    } cases[] = {
        // 80 × 60 is 0.61 of the circle: a drawing frame, not a cut.
        {"large rectangle dropped", rectangle(-40, -30, 80, 60), 0, kPi * 2500},
        // 20 × 10 is 0.025 of it: a slot.
        {"small rectangle kept as a hole", rectangle(-10, -5, 20, 10), 1, kPi * 2500 - 200},
    };
    for (const Case &c : cases) {
        const Imported got = importDrawing(drawing(circle(0, 0, 50) + c.inner));
        ASSERT_EQ(got.parts.size(), 1) << c.name;
        EXPECT_EQ(got.parts[0].holeCount, c.holes) << c.name;
        // The tolerance is relative because a flattened circle encloses slightly less than πr². At
        // about 7.9 mm² it is still far below the slot's 200, so a hole that is counted but not
        // subtracted fails.
        EXPECT_NEAR(got.parts[0].netArea, c.netArea, 1e-3 * c.netArea) << c.name;
    }
}

TEST(DxfFileImport, rectangleInsideARectangleIsAHole)
{
    const Imported got = importDrawing(drawing(rectangle(0, 0, 100, 50) + rectangle(10, 10, 70, 30)));
    ASSERT_EQ(got.parts.size(), 1);
    EXPECT_EQ(got.parts[0].holeCount, 1);
    // Straight edges need no flattening, so the area is held to 1e-6 here.
    EXPECT_NEAR(got.parts[0].netArea, 5000 - 2100, 1e-6);
}

TEST(DxfFileImport, failureReasons)
{
    // In the open-lines case the first two segments meet at (10, 0) and form an L, while the third
    // starts 20 mm away, so nothing closes.
    struct Case {
        const char *name;
        QByteArray content;
        const char *reason;
    } cases[] = {
        {"geometry only in a block no insert places", drawing({}, block("LOOSE", circle(0, 0, 10))),
         "No drawing entities found"},
        {"open lines", drawing(line(0, 0, 10, 0) + line(10, 0, 10, 10) + line(30, 0, 40, 5)),
         "No closed contours found"},
        {"insert of a block never defined", drawing("0\nINSERT\n8\n0\n2\nGHOST\n10\n0\n20\n0\n"),
         "Block \"GHOST\" is inserted but never defined \u2014 its copies were left out"},
        {"not a drawing", "hello", "File is damaged or incomplete"},
        {"cut off before its end marker", drawing(circle(0, 0, 10)).chopped(4), "File is damaged or incomplete"},
    };
    for (const Case &c : cases) {
        const Imported got = importDrawing(c.content);
        EXPECT_TRUE(got.parts.isEmpty()) << c.name;
        EXPECT_EQ(got.reason, QString::fromUtf8(c.reason)) << c.name;
    }
    QString reason;
    EXPECT_TRUE(importDxfFile(nullptr, QStringLiteral("/nonexistent/x.dxf"), &reason).isEmpty());
    EXPECT_EQ(reason, QStringLiteral("File could not be opened"));
    // The reason pointer is optional: a failing import must cope with null.
    EXPECT_TRUE(importDxfFile(nullptr, QStringLiteral("/nonexistent/x.dxf"), nullptr).isEmpty());
}

// Copies an insert could not place are missing parts or holes: the rows say so as an issue, in
// their drawing's note.
TEST(DxfFileImport, insertsOfBlocksNeverDefinedAreIssuesOfTheRows)
{
    // Group 2 names the block to place, and groups 10 and 20 give the insertion point. The entity
    // is added twice below, yet the note mentions the block once.
    const QByteArray ghost = "0\nINSERT\n8\n0\n2\nGHOST\n10\n0\n20\n0\n";
    const Imported got = importDrawing(drawing(rectangle(0, 0, 40, 20) + ghost + ghost));
    ASSERT_EQ(got.parts.size(), 1);
    EXPECT_EQ(got.parts[0].status, PartIssues);
    EXPECT_EQ(got.parts[0].statusNote, QString());
    EXPECT_EQ(got.parts[0].fileNote,
              QStringLiteral("No unit in the drawing \u2014 read as millimetres \u00B7 Block \"GHOST\" is inserted but "
                             "never defined \u2014 its copies were left out"));
}

TEST(DxfFileImport, separateOutlinesBecomePartsNamedAfterTheFile)
{
    const Imported got = importDrawing(drawing(rectangle(0, 0, 40, 20) + circle(100, 0, 15)
                                               + rectangle(200, 0, 10, 10)),
                                       QStringLiteral("12x bracket.dxf"));
    ASSERT_EQ(got.parts.size(), 3);
    for (const ImportedPart &part : got.parts) {
        EXPECT_EQ(part.name, QStringLiteral("12x bracket"));
        EXPECT_EQ(part.status, PartLoaded);
        // Each part is moved to its own origin: the circle's box starts at (85, -15) in the
        // drawing.
        EXPECT_EQ(part.bounds.topLeft(), QPointF(0, 0));
    }
    EXPECT_TRUE(got.reason.isEmpty());
}

// Regression: a rim drawn as two half arcs, read apart, lost one half as a "duplicate".
TEST(DxfFileImport, circleOfTwoHalfArcsStaysClosed)
{
    // The small circle stands between the two halves, so they are not neighbours in the file. They
    // share the ends (50, 0) and (-50, 0); joined, they leave π(2500 − 100) as net area.
    const Imported got = importDrawing(drawing(arc(0, 0, 50, 0, 180) + circle(0, 0, 10) + arc(0, 0, 50, 180, 360)));
    ASSERT_EQ(got.parts.size(), 1);
    EXPECT_EQ(got.parts[0].holeCount, 1);
    EXPECT_EQ(got.parts[0].openPathsSkipped, 0);
    EXPECT_NEAR(got.parts[0].netArea, kPi * 2400, 1e-3 * kPi * 2400);
}

TEST(DxfFileImport, textInModelSpaceBecomesParts)
{
    const QByteArray text = "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n10\n1\nIL\n";
    const Imported got = importDrawing(drawing(text));
    EXPECT_EQ(got.parts.size(), 2);
}
