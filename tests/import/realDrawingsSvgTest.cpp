// SVG drawings as drawing programs write them: document units, fitted viewBoxes, rounded rects,
// nested svg elements, style-sheet hiding and outlines drawn as separate open pieces. Each
// drawing goes through the parts library's reader and the nesting controller's alike, and every
// part is compared with its size, holes and net area worked out from SVG's own rules.
#include "nestingControllerFixture.h"
#include "addressSpaceLimit.h"

#include "svgImport.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// What one part should measure: mm and mm².
struct Expected {
    double width;
    double height;
    int holes;
    double netArea;
};

// A measured part, from either reader.
struct Measured {
    double width = 0.0;
    double height = 0.0;
    int holes = 0;
    double netArea = 0.0;
};

double shoelaceArea(const QPolygonF &loop)
{
    double twice = 0.0;
    for (qsizetype i = 0; i + 1 < loop.size(); ++i)
        twice += loop[i].x() * loop[i + 1].y() - loop[i + 1].x() * loop[i].y();
    return std::abs(twice) / 2.0;
}

QByteArray document(const QByteArray &rootAttributes, const QByteArray &body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\"" + (rootAttributes.isEmpty() ? "" : " " + rootAttributes)
           + ">" + body + "</svg>";
}

// A plate of w × h user units with a round hole of radius r in its middle.
QByteArray plate(double w, double h, double r)
{
    return QStringLiteral("<rect width=\"%1\" height=\"%2\"/><circle cx=\"%3\" cy=\"%4\" r=\"%5\"/>")
        .arg(w)
        .arg(h)
        .arg(w / 2)
        .arg(h / 2)
        .arg(r)
        .toUtf8();
}

Expected plateMm(double w, double h, double r)
{
    return {w, h, 1, w * h - kPi * r * r};
}

// The area an SVG rounded rect loses at its four corners, each a quarter ellipse rx × ry.
double cornerLoss(double rx, double ry)
{
    return (4.0 - kPi) * rx * ry;
}

constexpr double kIn = 25.4;
constexpr double kPx = 25.4 / 96.0;
constexpr double kOldInkscapePx = 25.4 / 90.0;

const char *const kInkscapeNamespace = "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" ";

struct DrawingCase {
    const char *name;
    QByteArray svg;
    QList<Expected> parts; // largest net area first
};

QList<DrawingCase> drawingCases()
{
    return {
        {"unit-less size without viewBox: a user unit is a px, 96 per inch",
         document("width=\"960\" height=\"480\"", plate(960, 480, 96)),
         {plateMm(960 * kPx, 480 * kPx, 96 * kPx)}},
        {"px size with viewBox", document("width=\"960px\" height=\"480px\" viewBox=\"0 0 960 480\"", plate(960, 480, 96)),
         {plateMm(254, 127, 25.4)}},
        {"mm size with viewBox, two user units per mm",
         document("width=\"200mm\" height=\"100mm\" viewBox=\"0 0 400 200\"", plate(400, 200, 40)),
         {plateMm(200, 100, 20)}},
        {"in size with viewBox, one user unit per inch",
         document("width=\"4in\" height=\"2in\" viewBox=\"0 0 4 2\"", plate(4, 2, 0.5)),
         {plateMm(4 * kIn, 2 * kIn, 0.5 * kIn)}},
        {"pt and pc sizes", document("width=\"72pt\" height=\"6pc\" viewBox=\"0 0 10 10\"", plate(10, 10, 2)),
         {plateMm(kIn, kIn, 0.2 * kIn)}},
        {"cm size, viewBox with an origin",
         document("width=\"20cm\" height=\"10cm\" viewBox=\"-50 -25 100 50\"",
                  "<rect x=\"-50\" y=\"-25\" width=\"100\" height=\"50\"/><circle r=\"10\"/>"),
         {plateMm(200, 100, 20)}},
        {"Inkscape 0.91 px are 90 per inch",
         document(QByteArray(kInkscapeNamespace) + "inkscape:version=\"0.91 r13725\" width=\"360\" height=\"180\"",
                  plate(360, 180, 45)),
         {plateMm(360 * kOldInkscapePx, 180 * kOldInkscapePx, 45 * kOldInkscapePx)}},
        {"Inkscape 0.92 px are 96 per inch",
         document(QByteArray(kInkscapeNamespace)
                      + "inkscape:version=\"0.92.4 (5da689c313, 2019-01-14)\" width=\"360\" height=\"180\"",
                  plate(360, 180, 45)),
         {plateMm(360 * kPx, 180 * kPx, 45 * kPx)}},
        {"Inkscape 1.2.2 px are 96 per inch",
         document(QByteArray(kInkscapeNamespace)
                      + "inkscape:version=\"1.2.2 (b0a8486541, 2022-12-01)\" width=\"360\" height=\"180\"",
                  plate(360, 180, 45)),
         {plateMm(360 * kPx, 180 * kPx, 45 * kPx)}},
        {"Inkscape 0.48 mm size with viewBox",
         document(QByteArray(kInkscapeNamespace)
                      + "inkscape:version=\"0.48.4 r9939\" width=\"100mm\" height=\"50mm\" viewBox=\"0 0 200 100\"",
                  plate(200, 100, 20)),
         {plateMm(100, 50, 10)}},
        // A 200 × 200 viewBox in a 100 × 50 mm viewport: ½ mm per unit across, ¼ mm down.
        {"viewBox fitted inside by default (meet)",
         document("width=\"100mm\" height=\"50mm\" viewBox=\"0 0 200 200\"", plate(200, 200, 40)),
         {plateMm(50, 50, 10)}},
        {"viewBox fitted to cover (slice)",
         document("width=\"100mm\" height=\"50mm\" viewBox=\"0 0 200 200\" preserveAspectRatio=\"xMinYMax slice\"",
                  plate(200, 200, 40)),
         {plateMm(100, 100, 20)}},
        {"viewBox stretched (none) turns the hole into an ellipse",
         document("width=\"100mm\" height=\"50mm\" viewBox=\"0 0 200 200\" preserveAspectRatio=\"none\"",
                  plate(200, 200, 40)),
         {{100, 50, 1, 5000 - kPi * 20 * 10}}},
        {"root without width and height: user units are mm, the viewBox is not applied",
         document("viewBox=\"0 0 10 10\"", plate(100, 50, 10)), {plateMm(100, 50, 10)}},
        {"root with a width only: the height follows from the viewBox",
         document("width=\"50mm\" viewBox=\"0 0 100 50\"", plate(100, 50, 10)), {plateMm(50, 25, 5)}},
        {"root with percentages keeps user units as mm",
         document("width=\"100%\" height=\"100%\" viewBox=\"0 0 10 10\"", plate(100, 50, 10)),
         {plateMm(100, 50, 10)}},

        {"rect with rx only: ry follows it", document({}, "<rect width=\"80\" height=\"40\" rx=\"5\"/>"),
         {{80, 40, 0, 3200 - cornerLoss(5, 5)}}},
        {"rect with ry only: rx follows it", document({}, "<rect width=\"80\" height=\"40\" ry=\"5\"/>"),
         {{80, 40, 0, 3200 - cornerLoss(5, 5)}}},
        {"rect with rx and ry", document({}, "<rect width=\"80\" height=\"40\" rx=\"10\" ry=\"5\"/>"),
         {{80, 40, 0, 3200 - cornerLoss(10, 5)}}},
        {"rect radii clamped to half the sides: an ellipse",
         document({}, "<rect width=\"80\" height=\"40\" rx=\"60\" ry=\"30\"/>"), {{80, 40, 0, kPi * 40 * 20}}},
        {"rect with ry 0 keeps square corners", document({}, "<rect width=\"80\" height=\"40\" rx=\"5\" ry=\"0\"/>"),
         {{80, 40, 0, 3200}}},
        {"rounded slot as a hole, in a px document",
         document("width=\"960\" height=\"480\"",
                  "<rect width=\"960\" height=\"480\"/><rect x=\"100\" y=\"100\" width=\"400\" height=\"48\" rx=\"24\"/>"),
         {{254, 127, 1, 254 * 127 - (400 * 48 - cornerLoss(24, 24)) * kPx * kPx}}},

        {"nested svg elements placed by their x, y, width, height and viewBox",
         document({}, "<rect width=\"200\" height=\"100\"/>"
                      "<svg x=\"20\" y=\"30\" width=\"40\" height=\"20\" viewBox=\"0 0 4 2\"><rect width=\"4\" height=\"2\"/></svg>"
                      "<svg x=\"300\" y=\"0\" width=\"50\" height=\"50\" viewBox=\"0 0 10 10\">"
                      "<circle cx=\"5\" cy=\"5\" r=\"5\"/></svg>"),
         {{200, 100, 1, 20000 - 800}, {50, 50, 0, kPi * 25 * 25}}},
        // The nested viewBox starts at (50, 50): what lies there is drawn at the viewport's corner.
        {"nested svg whose viewBox has an origin",
         document({}, "<rect width=\"200\" height=\"100\"/>"
                      "<svg x=\"20\" y=\"30\" width=\"40\" height=\"20\" viewBox=\"50 50 4 2\">"
                      "<rect x=\"50\" y=\"50\" width=\"4\" height=\"2\"/></svg>"),
         {{200, 100, 1, 20000 - 800}}},
        // A symbol's viewBox is fitted into the use's width and height, 100 % of the parent's
        // viewport when the use gives none.
        {"symbols drawn by uses, sized by them",
         document("width=\"200mm\" height=\"100mm\" viewBox=\"0 0 200 100\"",
                  "<symbol id=\"s\" viewBox=\"0 0 10 5\"><rect width=\"10\" height=\"5\"/></symbol>"
                  "<use href=\"#s\" width=\"40\" height=\"20\"/><use href=\"#s\" x=\"100\" y=\"0\" width=\"20\"/>"
                  "<use href=\"#s\" y=\"50\" width=\"20\" height=\"50\" />"),
         {{40, 20, 0, 800}, {20, 10, 0, 200}, {20, 10, 0, 200}}},
        {"nested svg in a mm document, sized in percent of its parent",
         document("width=\"200mm\" height=\"100mm\" viewBox=\"0 0 200 100\"",
                  "<rect width=\"200\" height=\"100\"/>"
                  "<svg x=\"25%\" y=\"25%\" width=\"50%\" height=\"50%\" viewBox=\"0 0 10 5\">"
                  "<rect width=\"10\" height=\"5\"/></svg>"),
         {{200, 100, 1, 20000 - 5000}}},

        {"style-sheet class and id rules hide a guide and a frame",
         document({}, "<defs><style type=\"text/css\"><![CDATA[\n"
                      "  /* construction lines */ .guide, .note { display : none }\n"
                      "  #frame{visibility:hidden}\n]]></style></defs>"
                      "<rect class=\"cut guide\" x=\"-10\" y=\"-10\" width=\"220\" height=\"120\"/>"
                      "<rect id=\"frame\" x=\"-20\" y=\"-20\" width=\"240\" height=\"140\"/>"
                      + plate(200, 100, 20)),
         {plateMm(200, 100, 20)}},
        {"inline style wins over the sheet, a hidden group hides its shapes",
         document({}, "<style>.hide { display: none } .ghost { visibility: hidden }</style>"
                      "<rect class=\"hide\" style=\"display:inline\" width=\"200\" height=\"100\"/>"
                      "<g class=\"hide\"><circle cx=\"50\" cy=\"50\" r=\"20\"/></g>"
                      "<circle class=\"ghost\" cx=\"150\" cy=\"50\" r=\"20\"/>"),
         {{200, 100, 0, 20000}}},

        {"rectangle drawn as four lines, a hole inside",
         document({}, "<line x1=\"100\" y1=\"0\" x2=\"100\" y2=\"50\"/>"
                      "<line x1=\"0\" y1=\"0\" x2=\"100\" y2=\"0\"/>"
                      "<circle cx=\"50\" cy=\"25\" r=\"10\"/>"
                      "<line x1=\"0\" y1=\"50\" x2=\"0\" y2=\"0\"/>"
                      "<line x1=\"0\" y1=\"50\" x2=\"100\" y2=\"50\"/>"),
         {plateMm(100, 50, 10)}},
        {"outline drawn as a polyline, a line and an open path",
         document({}, "<polyline points=\"0,0 100,0 100,50\"/>"
                      "<line x1=\"100\" y1=\"50\" x2=\"0\" y2=\"50\"/>"
                      "<path d=\"M 0 0 V 50\"/>"),
         {{100, 50, 0, 5000}}},
    };
}

QList<Measured> largestFirst(QList<Measured> parts)
{
    std::sort(parts.begin(), parts.end(), [](const Measured &a, const Measured &b) { return a.netArea > b.netArea; });
    return parts;
}

// `areaShare`: how far the net area may miss, as a share of it: the controller draws circles as
// 64-gons, 0.16 % short of the circle.
void expectParts(const QList<Measured> &measured, const QList<Expected> &expected, double areaShare)
{
    ASSERT_EQ(measured.size(), expected.size());
    const QList<Measured> sorted = largestFirst(measured);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "part " << i);
        EXPECT_NEAR(sorted[i].width, expected[i].width, 1e-3 + 1e-5 * expected[i].width);
        EXPECT_NEAR(sorted[i].height, expected[i].height, 1e-3 + 1e-5 * expected[i].height);
        EXPECT_EQ(sorted[i].holes, expected[i].holes);
        EXPECT_NEAR(sorted[i].netArea, expected[i].netArea, 1e-3 + areaShare * expected[i].netArea);
    }
}

class RealSvgDrawings : public NestingControllerTest
{
protected:
    QString write(const QByteArray &content)
    {
        const QString path = m_files.filePath(QStringLiteral("drawing%1.svg").arg(++m_count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QList<Measured> libraryParts(const QString &path, QString *reason)
    {
        QList<Measured> out;
        for (const ImportedPart &part : importSvgFile(nullptr, path, reason))
            out.append({part.bounds.width(), part.bounds.height(), part.holeCount, part.netArea});
        return out;
    }

    QList<Measured> controllerParts(const QString &path)
    {
        const qsizetype before = controller->partEntries().size();
        controller->importSvg(path);
        QList<Measured> out;
        for (const NestingPartEntry &entry : controller->partEntries().mid(before)) {
            Measured m;
            const QRectF box = entry.polygons.value(0).boundingRect();
            m.width = box.width();
            m.height = box.height();
            m.holes = int(entry.polygons.size()) - 1;
            m.netArea = shoelaceArea(entry.polygons.value(0));
            for (qsizetype k = 1; k < entry.polygons.size(); ++k)
                m.netArea -= shoelaceArea(entry.polygons[k]);
            out.append(m);
        }
        return out;
    }

    QTemporaryDir m_files;
    int m_count = 0;
};

TEST_F(RealSvgDrawings, partsMeasureWhatTheDrawingShows)
{
    for (const DrawingCase &c : drawingCases()) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.svg);
        {
            SCOPED_TRACE("parts library");
            QString reason;
            const QList<Measured> parts = libraryParts(path, &reason);
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
            expectParts(parts, c.parts, 1e-3);
        }
        {
            SCOPED_TRACE("nesting controller");
            expectParts(controllerParts(path), c.parts, 2e-3);
        }
    }
}

// Pieces whose ends miss each other by more than the join distance are not joined: a rectangle
// of four lines whose last corner is 1 mm short is refused as open, and the row says where the
// outline that did not close lies (before, lines were not read at all and the drawing had no
// geometry).
TEST_F(RealSvgDrawings, piecesThatDoNotMeetStayOpen)
{
    const QString path = write(document({}, "<line x1=\"0\" y1=\"0\" x2=\"100\" y2=\"0\"/>"
                                            "<line x1=\"100\" y1=\"0\" x2=\"100\" y2=\"50\"/>"
                                            "<line x1=\"100\" y1=\"50\" x2=\"0\" y2=\"50\"/>"
                                            "<line x1=\"0\" y1=\"50\" x2=\"0\" y2=\"1\"/>"));
    QString reason;
    EXPECT_TRUE(libraryParts(path, &reason).isEmpty());
    EXPECT_EQ(reason, QStringLiteral("Only open paths found; closed contours are required \u00B7 Outline not closed at "
                                     "0, 0, 100 \u00D7 50 mm (ends 1 mm apart) \u2014 left out"));
    EXPECT_TRUE(controllerParts(path).isEmpty());
}

// The controller once closed every polyline that joined no other piece, and so cut a part the
// library left out; it reads the drawing with the library's reader now: the polyline is an
// outline that did not close, said on the row of the part beside it.
TEST_F(RealSvgDrawings, controllerLeavesAPolylineThatJoinsNothingOpenAsTheLibraryDoes)
{
    const QString path = write(document({}, "<polyline points=\"0,0 100,0 100,50 0,50\"/>"
                                            "<rect x=\"200\" width=\"10\" height=\"10\"/>"));
    const qsizetype before = controller->partEntries().size();
    const QList<Measured> parts = controllerParts(path);
    ASSERT_EQ(parts.size(), 1);
    EXPECT_NEAR(parts[0].netArea, 100, 1e-9);
    const NestingPartEntry &plate = controller->partEntries()[before];
    EXPECT_TRUE(plate.warning);
    EXPECT_EQ(plate.statusNote.toStdString(),
              "No size in the drawing \u2014 read as millimetres \u00B7 Outline not closed at 0, 0, 100 \u00D7 50 mm "
              "(ends 50 mm apart) \u2014 left out");
}

TEST_F(RealSvgDrawings, viewportValuesThatDoNotReadRefuseTheDrawing)
{
    const struct {
        const char *name;
        QByteArray svg;
        const char *reason;
    } cases[] = {
        {"unknown unit", document("width=\"10em\" height=\"5mm\"", plate(10, 5, 1)),
         "File is damaged or incomplete (svg width: \"10em\" is not a number)"},
        {"viewBox of three numbers", document("width=\"10mm\" height=\"5mm\" viewBox=\"0 0 10\"", plate(10, 5, 1)),
         "File is damaged or incomplete (svg viewBox: \"0 0 10\" is not a number)"},
        {"nested percentage of an unknown viewport",
         document({}, plate(10, 5, 1) + "<svg x=\"50%\" viewBox=\"0 0 1 1\"><rect width=\"1\" height=\"1\"/></svg>"),
         "File is damaged or incomplete (svg x: the size of the viewport its percentage refers to is missing)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString reason;
        EXPECT_TRUE(libraryParts(write(c.svg), &reason).isEmpty());
        EXPECT_EQ(reason.toStdString(), c.reason);
    }
}

// How a document was read shows in its drawing's note where the drawing leaves it open (no size:
// user units read as millimetres) or where its viewports hide some of a shape: what lies beyond a
// nested svg element's or a symbol's viewport is cut away, as SVG shows it, and said.
TEST_F(RealSvgDrawings, rowsSayHowTheDocumentWasRead)
{
    const QString noSize = QStringLiteral("No size in the drawing \u2014 read as millimetres");
    const QString clipped = QStringLiteral("1 shape(s) cut to the viewport of their symbol or svg element, as the "
                                           "drawing shows them");
    const QByteArray sized("width=\"200mm\" height=\"100mm\" viewBox=\"0 0 200 100\"");
    const QByteArray sliced("<svg width=\"40\" height=\"20\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"xMidYMid slice\">"
                            "<rect width=\"10\" height=\"10\"/></svg>");
    const QByteArray wideSymbol("<symbol id=\"s\" viewBox=\"0 0 100 100\"><rect width=\"200\" height=\"100\"/></symbol>");
    const struct {
        const char *name;
        QByteArray svg;
        int status;
        QString note;
        QSizeF size = {}; // of the one part, when given
    } cases[] = {
        {"viewBox without a size", document("width=\"100%\" viewBox=\"0 0 200 100\"", plate(200, 100, 20)),
         PartLoaded, noSize},
        {"neither size nor viewBox", document({}, plate(200, 100, 20)), PartLoaded, noSize},
        {"a size in millimetres", document(sized, plate(200, 100, 20)), PartLoaded, QString()},
        {"nested viewport sliced", document(sized, sliced), PartLoaded, clipped, {40, 20}},
        {"nested viewport sliced to its own proportions",
         document(sized, "<svg width=\"40\" height=\"40\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"xMidYMid "
                         "slice\"><rect width=\"10\" height=\"10\"/></svg>"),
         PartLoaded, QString(), {40, 40}},
        {"symbol sliced by the use that draws it",
         document(sized, "<symbol id=\"s\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"xMinYMin slice\">"
                         "<rect width=\"10\" height=\"10\"/></symbol><use href=\"#s\" width=\"40\" height=\"20\"/>"),
         PartLoaded, clipped, {40, 20}},
        // A 100 x 100 use of a symbol holding a rectangle twice as wide as its viewBox.
        {"symbol overflowing its viewBox", document(sized, wideSymbol + "<use href=\"#s\" width=\"100\" height=\"100\"/>"),
         PartLoaded, clipped, {100, 100}},
        {"nested svg overflowing its viewport",
         document(sized, "<svg width=\"50\" height=\"50\"><circle cx=\"50\" cy=\"25\" r=\"20\"/></svg>"), PartLoaded,
         clipped, {20, 40}},
        {"an overflow that is visible clips nothing",
         document(sized, "<svg width=\"50\" height=\"50\" overflow=\"visible\"><circle cx=\"50\" cy=\"25\" r=\"20\"/>"
                         "</svg>"),
         PartLoaded, QString(), {40, 40}},
        {"a shape inside its viewport is left as drawn",
         document(sized, "<svg width=\"50\" height=\"50\"><circle cx=\"25\" cy=\"25\" r=\"20\"/></svg>"), PartLoaded,
         QString(), {40, 40}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString reason;
        const QList<ImportedPart> parts = importSvgFile(nullptr, write(c.svg), &reason);
        ASSERT_FALSE(parts.isEmpty()) << reason.toStdString();
        for (const ImportedPart &part : parts) {
            EXPECT_EQ(part.status, c.status);
            EXPECT_EQ(part.statusNote.toStdString(), "");
            EXPECT_EQ(part.fileNote.toStdString(), c.note.toStdString());
        }
        if (!c.size.isEmpty()) {
            ASSERT_EQ(parts.size(), 1);
            EXPECT_NEAR(parts[0].bounds.width(), c.size.width(), 1e-3);
            EXPECT_NEAR(parts[0].bounds.height(), c.size.height(), 1e-3);
        }
    }
}

// Open strokes are cut to the viewport that shows them as SVG shows them: a stroke across it
// keeps the piece inside, one wholly outside goes, and the closed part beside them is unchanged.
TEST_F(RealSvgDrawings, openStrokesAreCutToTheirViewport)
{
    const QByteArray svg = document("width=\"200mm\" height=\"100mm\" viewBox=\"0 0 200 100\"",
                                    "<svg width=\"50\" height=\"50\"><rect x=\"5\" y=\"5\" width=\"30\" height=\"30\"/>"
                                    "<path d=\"M10 40 L80 40\"/><path d=\"M60 10 L90 10\"/></svg>");
    QString reason;
    const QList<ImportedPart> parts = importSvgFile(nullptr, write(svg), &reason);
    ASSERT_EQ(parts.size(), 1) << reason.toStdString();
    EXPECT_NEAR(parts[0].bounds.width(), 30, 1e-6);
    // The stroke from x 10 to 80 is cut at the viewport's edge (x 50): it lies below the square
    // and in none of it, so it is an open line outside the parts; the one beyond the edge is gone.
    // Both strokes are said to be cut.
    EXPECT_EQ(parts[0].openLinesOutside, 1);
    EXPECT_NE(parts[0].fileNote.indexOf(QStringLiteral("2 shape(s) cut to the viewport")), -1);
}

// A few megabytes of path data can hold millions of open pieces, each held until the drawing is
// read; past the limit the drawing is refused instead.
TEST_F(RealSvgDrawings, tooManyOpenPiecesRefuseTheDrawing)
{
    QByteArray d;
    const qsizetype pieces = SvgOpenPieces::kMaxPieces + 1;
    d.reserve(pieces * 7);
    for (qsizetype i = 0; i < pieces; ++i)
        d += "M0 0h1 ";
    const QString path = write(document({}, "<path d=\"" + d + "\"/>"));
    d.clear();

    bool refused = false;
    QString reason;
    {
        const auto memory = AddressSpaceLimit::above(std::size_t(3) << 30);
        refused = libraryParts(path, &reason).isEmpty();
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(reason.toStdString(), "Drawing too large to import (path: 1000001 open outlines; at most 1000000)");
}

} // namespace
