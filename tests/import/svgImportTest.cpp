// The parts library's SVG reader: shapes, path data, transforms and failure reasons.
#include "addressSpaceLimit.h"
#include "testClocks.h"
#include "svgImport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineF>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>
#include <random>

namespace {

class SvgImport : public ::testing::Test
{
protected:
    // Reads `body` wrapped in an svg root element (or as written when `whole` is set).
    QList<ImportedPart> import(const QString &body, QString *reason = nullptr, bool whole = false)
    {
        const QString path = m_dir.filePath(QStringLiteral("drawing%1.svg").arg(++m_files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        const QString text = whole ? body
                                   : QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\">%1</svg>").arg(body);
        file.write(text.toUtf8());
        file.close();
        return importSvgFile(nullptr, path, reason);
    }

    QTemporaryDir m_dir;
    int m_files = 0;
};

QList<QPointF> elementPoints(const QPainterPath &path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.append(QPointF(path.elementAt(i)));
    return points;
}

void expectRect(const QRectF &actual, const QRectF &expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.left(), expected.left(), tolerance);
    EXPECT_NEAR(actual.top(), expected.top(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

TEST_F(SvgImport, shapesAndPathsBecomeParts)
{
    const struct {
        const char *name;
        const char *body;
        double width;
        double height;
    } cases[] = {
        {"relative path", "<path d=\"m 10 10 h 20 v 20 h -20 z\"/>", 20, 20},
        {"absolute lines", "<path d=\"M 0 0 L 100 0 L 100 50 L 0 50 Z\"/>", 100, 50},
        {"pairs after M are lines", "<path d=\"M0,0 100,0 100,50 0,50z\"/>", 100, 50},
        {"rect", "<rect x=\"5\" y=\"6\" width=\"30\" height=\"20\"/>", 30, 20},
        {"circle", "<circle cx=\"50\" cy=\"50\" r=\"10\"/>", 20, 20},
        {"ellipse", "<ellipse cx=\"0\" cy=\"0\" rx=\"15\" ry=\"5\"/>", 30, 10},
        {"polygon", "<polygon points=\"0,0 40,0 40 30\"/>", 40, 30},
        {"polyline closed by the gap rule", "<polyline points=\"0,0 100,0 100,50 0,50 0,0.3\"/>", 100, 50},
        {"namespaced element by local name",
         "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"><svg:rect width=\"8\" height=\"9\"/></svg:svg>", 8, 9},
        {"shapes inside groups, from definitions by use",
         "<g><defs><rect id=\"r\" width=\"12\" height=\"4\"/></defs><use href=\"#r\"/></g>", 12, 4},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        const bool whole = QByteArray(tc.body).startsWith("<svg:svg");
        const QList<ImportedPart> parts = import(QString::fromLatin1(tc.body), nullptr, whole);
        ASSERT_EQ(parts.size(), 1);
        EXPECT_NEAR(parts[0].bounds.width(), tc.width, 1e-3);
        EXPECT_NEAR(parts[0].bounds.height(), tc.height, 1e-3);
        EXPECT_EQ(parts[0].status, PartLoaded);
        EXPECT_EQ(parts[0].loops[0].boundingRect().topLeft(), QPointF(0, 0));
    }
}

TEST_F(SvgImport, failureReasons)
{
    const QString noGeometry = QStringLiteral("No supported geometry found");
    const QString openOnly = QStringLiteral("Only open paths found; closed contours are required");
    const struct {
        const char *name;
        const char *body;
        QString reason;
    } cases[] = {
        // Its ends are less than a quarter of its length apart: an outline that did not close.
        {"open polyline", "<polyline points=\"0,0 100,0 100,50 0,50\"/>",
         openOnly + QStringLiteral(" \u00B7 Outline not closed at 0, 0, 100 \u00D7 50 mm (ends 50 mm apart) \u2014 left out")},
        {"open path beside a sliver", "<path d=\"M 0 0 L 50 0 L 50 50\"/><path d=\"M 0 0 L 20 0 z\"/>", openOnly},
        {"nothing drawable", "<text x=\"1\" y=\"1\">plate</text>", noGeometry},
        {"flat path is a sliver", "<path d=\"M 0 0 L 20 0 z\"/>", noGeometry},
        {"width with a unit is not a number", "<rect width=\"100mm\" height=\"20\"/>",
         QStringLiteral("File is damaged or incomplete (rect width: \"100mm\" is not a number)")},
        {"upper-case element name", "<RECT width=\"100\" height=\"20\"/>", noGeometry},
        {"too few polygon points", "<polygon points=\"0,0 10,0 10\"/>", noGeometry},
        {"empty path data", "<path d=\"\"/>", noGeometry},
        {"coordinates beyond any sheet", "<rect transform=\"scale(1e200)\" width=\"10\" height=\"10\"/>",
         QStringLiteral("Coordinate out of range (rect: 1e+201 mm; at most 1e+09 mm)")},
        // Drawn untransformed, the rect would land somewhere else than the file says.
        {"transform list not closed", "<rect transform=\"translate(10,\" x=\"10\" y=\"10\" width=\"5\" height=\"5\"/>",
         QStringLiteral("File is damaged or incomplete (rect transform: \"translate(10,\" is not a transform list)")},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        QString reason;
        EXPECT_TRUE(import(QString::fromLatin1(tc.body), &reason).isEmpty());
        EXPECT_EQ(reason, tc.reason);
    }
    QString reason;
    EXPECT_TRUE(importSvgFile(nullptr, m_dir.filePath(QStringLiteral("missing.svg")), &reason).isEmpty());
    EXPECT_EQ(reason, QStringLiteral("File could not be opened"));
    EXPECT_TRUE(importSvgFile(nullptr, m_dir.filePath(QStringLiteral("missing.svg")), nullptr).isEmpty());
}

// The complete shapes before the cut were once imported as if they were the whole drawing.
TEST_F(SvgImport, cutOffDocumentGivesNoPart)
{
    QString reason;
    const QList<ImportedPart> parts = import(
        QStringLiteral("<svg><rect width=\"10\" height=\"10\"/><rect x=\"50\" width=\"20\" height=\"20\"/><rect x=\"9"),
        &reason, true);
    EXPECT_TRUE(parts.isEmpty());
    EXPECT_EQ(reason, QStringLiteral("File is damaged or incomplete (XML error on line 1: Premature end of document)"));
}

// An external entity is declared but never fetched (here it would read an endless device), so
// the document is neither refused nor slowed by it. Were it read, the limit would end the test.
TEST_F(SvgImport, externalEntitiesAreNeverRead)
{
    const AddressSpaceLimit memory;
    QString reason;
    const QList<ImportedPart> parts = import(
        QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE svg [ <!ENTITY xxe SYSTEM \"file:///dev/zero\"> ]>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>&xxe;</text><rect width=\"10\" height=\"10\"/></svg>"),
        &reason, true);
    ASSERT_EQ(parts.size(), 1) << reason.toStdString();
    EXPECT_EQ(parts[0].bounds, QRectF(0, 0, 10, 10));
}

TEST_F(SvgImport, skippedOutlinesAreCountedOnTheirPart)
{
    const QList<ImportedPart> parts =
        import(QStringLiteral("<rect width=\"100\" height=\"100\"/><polyline points=\"10,10 50,10 50,40\"/>"
                              "<rect x=\"20\" y=\"60\" width=\"30\" height=\"0.02\"/>"));
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].openPathsSkipped, 1);
    EXPECT_EQ(parts[0].sliversSkipped, 1);
}

TEST(SvgPathData, numberForms)
{
    EXPECT_EQ(elementPoints(svgPathData(QStringLiteral("M 1e3 -.5 L 1.5.5 L +5 7"))),
              (QList<QPointF>{{1000, -0.5}, {1.5, 0.5}, {5, 7}}));
    EXPECT_EQ(elementPoints(svgPathData(QStringLiteral("M10-5l2,3"))), (QList<QPointF>{{10, -5}, {12, -2}}));
    // Numbers before the first command belong to it.
    EXPECT_EQ(elementPoints(svgPathData(QStringLiteral("10 10 M 0 0 50 0"))),
              (QList<QPointF>{{10, 10}, {0, 0}, {50, 0}}));
    // The relative square starts at its drawn position.
    EXPECT_EQ(elementPoints(svgPathData(QStringLiteral("m 10 10 h 20 v 20 h -20 z"))).first(), QPointF(10, 10));
}

// Awkward path data against the same outline written plainly: one command letter per segment,
// blanks between plain numbers.
TEST(SvgPathData, awkwardDataReadsLikeItsPlainForm)
{
    const struct {
        const char *name;
        const char *data;
        const char *plain;
    } cases[] = {
        {"exponents", "M1e2,2E-1L-3.5e+1-.5", "M 100 0.2 L -35 -0.5"},
        {"exponent without digits", "M0,0L1e,2", "M 0 0 L 1 2"},
        {"signs start numbers", "M10-5l2-3+4+5", "M 10 -5 l 2 -3 l 4 5"},
        {"a second point starts a number", "M0 0L1.5.5.25.125", "M 0 0 L 1.5 0.5 L 0.25 0.125"},
        {"trailing points", "M1.,2.L3.", "M 1 2 L 3 0"},
        {"pairs after a move are lines", "m1 1 2 2 3 3", "m 1 1 l 2 2 l 3 3"},
        {"repeated curve", "M0 0C1 1 2 2 3 3 4 4 5 5 6 6", "M 0 0 C 1 1 2 2 3 3 C 4 4 5 5 6 6"},
        {"commas and white space", "M\t0 ,\n0,,L 10\r\n,10", "M 0 0 L 10 10"},
        {"numbers before the first command", "10 10 M0 0 50 0", "M 10 10 L 0 0 L 50 0"},
        {"numbers after a close", "M0 0L10 0L10 10z 5 5L0 10", "M 0 0 L 10 0 L 10 10 Z L 5 5 L 0 10"},
        {"other letters are passed over", "M0 0 X L5 5", "M 0 0 L 5 5"},
        {"compact arc flags", "M0 0a10 10 0 0120 0", "M 0 0 a 10 10 0 0 1 20 0"},
        {"arc flags run together", "M0 0A5,5,0,11,10,0", "M 0 0 A 5 5 0 1 1 10 0"},
        {"arc flag before a fraction", "M0,0A5 5 0 1.5 10 0", "M 0 0 A 5 5 0 1 1 10 0"},
        {"arc end after a sign", "M0 0A5 5 0 1 1-10 0", "M 0 0 A 5 5 0 1 1 -10 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(elementPoints(svgPathData(QString::fromLatin1(c.data))),
                  elementPoints(svgPathData(QString::fromLatin1(c.plain))));
    }
}

// The tokenizer against the pattern that path data was once scanned with, from every position of
// awkward texts and of random ones over the characters path data is made of.
TEST(SvgPathData, tokensAreThoseOfTheScanPattern)
{
    const QRegularExpression pattern(
        QStringLiteral("([MmLlHhVvCcQqSsTtAaZz])|(-?\\d*\\.?\\d+(?:[eE][-+]?\\d+)?)"));
    QStringList texts{QStringLiteral("M1e2,2E-1L-3.5e+1-.5"), QStringLiteral("1.5.5.e-3e+-1"),
                      QStringLiteral("--5-.-.5+-e5"), QStringLiteral("a10 10 0 0120 0z"),
                      QStringLiteral("\u00e9\u0663 4 \u00bd5"), QString()};
    const QString alphabet = QStringLiteral("0123456789.-+eE ,\tMmLlZzAaHhxX\u0663");
    std::mt19937 random(77);
    for (int i = 0; i < 3000; ++i) {
        QString text;
        for (int k = int(random() % 24); k > 0; --k)
            text += alphabet[qsizetype(random() % alphabet.size())];
        texts.append(text);
    }
    for (const QString &text : std::as_const(texts)) {
        for (qsizetype from = 0; from <= text.size(); ++from) {
            const QRegularExpressionMatch match = pattern.match(text, from);
            const SvgPathToken token = nextSvgPathToken(text, from);
            const std::string where = text.toStdString() + " from " + std::to_string(from);
            if (!match.hasMatch()) {
                EXPECT_EQ(token.kind, SvgPathToken::End) << where;
                continue;
            }
            EXPECT_EQ(token.kind, match.capturedLength(1) > 0 ? SvgPathToken::Command : SvgPathToken::Number)
                << where;
            EXPECT_EQ(token.start, match.capturedStart(0)) << where;
            EXPECT_EQ(token.end, match.capturedEnd(0)) << where;
        }
    }
}

// Path data was once scanned by a pattern match from each token over the rest of the text:
// 100,000 segments took about 100 s. Read in one pass they take under a tenth of a second of
// CPU; the bound is on this thread's CPU time, which the machine's load does not stretch.
TEST(SvgPathData, longPathDataReadsInLinearTime)
{
    QString d = QStringLiteral("M0,0");
    for (int i = 1; i <= 100000; ++i)
        d += QStringLiteral("L%1,%2").arg(i % 1000).arg((i * 7) % 500 + 0.25);
    const CpuStopwatch cpu;
    const QPainterPath path = svgPathData(d);
    EXPECT_LT(cpu.elapsedMs(), 1000 * kCpuBudgetScale);
    ASSERT_EQ(path.elementCount(), 100001);
    EXPECT_EQ(QPointF(path.elementAt(100000)), QPointF(0, (700000 % 500) + 0.25));
}

// Elliptical arcs were once drawn as a straight chord; they now follow the ellipse.
TEST(SvgPathData, arcsFollowTheEllipse)
{
    const QPainterPath half = svgPathData(QStringLiteral("M 0 0 A 10 10 0 0 1 20 0 z"));
    const QPolygonF flat = half.toSubpathPolygons(QTransform::fromScale(100, 100))[0];
    int onArc = 0;
    for (const QPointF &scaled : flat) {
        const QPointF p = scaled / 100;
        EXPECT_LE(p.y(), 1e-9) << "sweep 1 runs through negative y, as drawn on screen";
        if (p.y() < -1e-6) {
            EXPECT_NEAR(QLineF(p, QPointF(10, 0)).length(), 10, 0.01);
            ++onArc;
        }
    }
    EXPECT_GT(onArc, 8);

    // A quarter of an ellipse (radii 20 and 10) turned by 30 degrees about the origin, drawn
    // from its angle 0 to its angle 90: every point lies on that ellipse.
    const double phi = 30 * std::numbers::pi / 180;
    const QPointF start(20 * std::cos(phi), 20 * std::sin(phi));
    const QPointF end(-10 * std::sin(phi), 10 * std::cos(phi));
    const QPainterPath turned = svgPathData(QStringLiteral("M %1 %2 A 20 10 30 0 1 %3 %4")
                                                .arg(start.x(), 0, 'g', 17)
                                                .arg(start.y(), 0, 'g', 17)
                                                .arg(end.x(), 0, 'g', 17)
                                                .arg(end.y(), 0, 'g', 17));
    const QPolygonF turnedFlat = turned.toSubpathPolygons(QTransform::fromScale(100, 100)).value(0);
    ASSERT_GT(turnedFlat.size(), 8);
    for (const QPointF &scaled : turnedFlat) {
        const QPointF p = scaled / 100;
        const double u = (p.x() * std::cos(phi) + p.y() * std::sin(phi)) / 20;
        const double v = (-p.x() * std::sin(phi) + p.y() * std::cos(phi)) / 10;
        EXPECT_NEAR(u * u + v * v, 1.0, 1e-3);
        EXPECT_GE(u, -1e-9);
        EXPECT_GE(v, -1e-9);
    }

    // Compact flags ("0120" is flag 0, flag 1, then 20) and relative form draw the same arc.
    EXPECT_EQ(elementPoints(svgPathData(QStringLiteral("M0 0a10 10 0 0120 0"))),
              elementPoints(svgPathData(QStringLiteral("M 0 0 A 10 10 0 0 1 20 0"))));
    // Radii too small to reach the end point grow to a half ellipse through it.
    const QRectF grown = svgPathData(QStringLiteral("M 0 0 A 1 1 0 0 0 20 0")).boundingRect();
    expectRect(grown, QRectF(0, 0, 20, 10), 1e-3);
    // Zero radius is a straight line.
    EXPECT_EQ(elementPoints(svgPathData(QStringLiteral("M 0 0 A 0 5 0 0 0 20 0"))),
              (QList<QPointF>{{0, 0}, {20, 0}}));
}

TEST_F(SvgImport, arcOnlyPathIsAPart)
{
    const QList<ImportedPart> parts = import(QStringLiteral("<path d=\"M 0 0 A 10 10 0 0 1 20 0 z\"/>"));
    ASSERT_EQ(parts.size(), 1);
    EXPECT_NEAR(parts[0].bounds.width(), 20, 1e-3);
    EXPECT_NEAR(parts[0].bounds.height(), 10, 1e-3);
    EXPECT_NEAR(parts[0].contourArea, std::numbers::pi * 50, 0.05);
}

// Smooth curve commands once became straight lines; they now mirror the previous control point.
TEST(SvgPathData, smoothCurvesMirrorThePreviousControlPoint)
{
    const QList<QPointF> cubic = elementPoints(svgPathData(QStringLiteral("M 0 0 C 0 -10 20 -10 20 0 S 40 10 40 0")));
    ASSERT_EQ(cubic.size(), 7);
    EXPECT_EQ(cubic[4], QPointF(20, 10));
    EXPECT_EQ(cubic[6], QPointF(40, 0));
    // Without a cubic before it, the first control point is the current point.
    EXPECT_EQ(elementPoints(svgPathData(QStringLiteral("M 0 0 s 10 10 20 0")))[1], QPointF(0, 0));
    const QPainterPath quad = svgPathData(QStringLiteral("M 0 0 Q 10 -10 20 0 T 40 0"));
    const QPainterPath same = svgPathData(QStringLiteral("M 0 0 Q 10 -10 20 0 Q 30 10 40 0"));
    EXPECT_EQ(elementPoints(quad), elementPoints(same));
}

// Transforms on elements and groups were once ignored; shapes now land where a browser draws
// them. Each case places a shape inside a 100 mm frame, so its hole shows where it landed.
TEST_F(SvgImport, transformsPlaceShapesWhereTheyAreDrawn)
{
    const struct {
        const char *name;
        const char *body;
        QRectF hole;
    } cases[] = {
        {"rotate(90) on a path",
         "<rect x=\"-100\" width=\"100\" height=\"100\"/>"
         "<path transform=\"rotate(90)\" d=\"M 10 20 h 40 v 10 h -40 z\"/>",
         QRectF(70, 10, 10, 40)},
        {"translated group", "<rect width=\"100\" height=\"100\"/><g transform=\"translate(40,40)\"><rect width=\"20\" height=\"20\"/></g>",
         QRectF(40, 40, 20, 20)},
        {"nested groups compose",
         "<rect width=\"100\" height=\"100\"/><g transform=\"translate(40)\"><g transform=\"scale(2)\">"
         "<rect y=\"15\" width=\"10\" height=\"10\"/></g></g>",
         QRectF(40, 30, 20, 20)},
        {"list applies right to left",
         "<rect width=\"100\" height=\"100\"/><rect transform=\"translate(50,50) scale(2)\" width=\"10\" height=\"10\"/>",
         QRectF(50, 50, 20, 20)},
        {"rotate about a centre",
         "<rect width=\"100\" height=\"100\"/><rect transform=\"rotate(90 50 50)\" x=\"20\" y=\"45\" width=\"20\" height=\"10\"/>",
         QRectF(45, 20, 10, 20)},
        {"matrix", "<rect width=\"100\" height=\"100\"/><rect transform=\"matrix(1 0 0 1 30 60)\" width=\"5\" height=\"5\"/>",
         QRectF(30, 60, 5, 5)},
        {"group transform ends with the group",
         "<rect width=\"100\" height=\"100\"/><g transform=\"translate(500)\"/><rect x=\"10\" y=\"10\" width=\"5\" height=\"5\"/>",
         QRectF(10, 10, 5, 5)},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        const QList<ImportedPart> parts = import(QString::fromLatin1(tc.body));
        ASSERT_EQ(parts.size(), 1);
        ASSERT_EQ(parts[0].loops.size(), 2);
        EXPECT_EQ(parts[0].bounds, QRectF(0, 0, 100, 100));
        expectRect(parts[0].loops[1].boundingRect(), tc.hole, 1e-6);
    }
}

} // namespace
