// The controller's own imports: DXF and SVG drawings into the job's parts, images as
// rectangles, filler files, quantities from file names and the failure messages.
#include "nestingControllerFixture.h"
#include "standInRun.h"

#include "detailedOutlines.h"
#include "dxfDrawings.h"
#include "messageCapture.h"
#include "nestingImports.h"
#include "partLoops.h"

#include <QImage>
#include <QRegularExpression>
#include <QtEndian>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Stands alone for the bare open path and opens a longer message for the open polyline, where the
// place and size of the gap follow it. Both rows compare the full text, so a wording change in the
// importer must be repeated here.
const QString kOpenPathsMessage =
    QStringLiteral("This SVG has only OPEN paths. Varnisk needs CLOSED contours.");
const QString kNoGeometryMessage = QStringLiteral(
    "No supported geometry found. Varnisk reads <polygon>, <polyline>, <rect>, <circle>, "
    "<ellipse>, and <path> (M/L/H/V/Z + simple cubic/quadratic).");
const QString kImageNotice = QStringLiteral(
    "Image traced as bounding-box only. Real edge-tracing (image → polygon) is not yet "
    "implemented.");

// An open light-weight polyline through `points`.
QByteArray openPolyline(const QList<QPointF> &points)
{
    // Group 90 gives the vertex count and group 70 the flags. With 70 at 0 the closed bit is
    // clear, so a reader must judge by the distance between the end points whether this is a loop.
    QByteArray out = "0\nLWPOLYLINE\n8\n0\n90\n" + QByteArray::number(points.size()) + "\n70\n0\n";
    for (const QPointF &p : points)
        out += "10\n" + DxfDrawings::number(p.x()) + "\n20\n" + DxfDrawings::number(p.y()) + "\n";
    return out;
}

// A 50 mm square drawn as an open polyline whose last point stops `gap` short of the first.
QByteArray squareWithGap(double gap)
{
    // Five vertices: the four corners and a last one at (0, gap), so the distance left open to (0,
    // 0) is exactly `gap`. The callers use 0.6, which is left out, and 0.4, which is closed, so
    // the limit lies between them.
    return DxfDrawings::drawing(openPolyline({{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, gap}}));
}

QByteArray svgDocument(const QByteArray &body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>";
}

// Compares position and size one by one, with the tolerance itself still counting as near. A NaN
// in either rectangle makes a comparison false, so a broken bound cannot pass as equal.
bool near(const QRectF &a, const QRectF &b, double tolerance = 1e-6)
{
    return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.top() - b.top()) <= tolerance
           && std::abs(a.width() - b.width()) <= tolerance
           && std::abs(a.height() - b.height()) <= tolerance;
}

// Adds drawing files on disk and a wider signal log to the controller fixture. The files live in a
// temporary directory that goes away with the fixture, so a path stays good for the whole test but
// not beyond it.
class NestingImportTest : public NestingControllerTest
{
protected:
    // Uses EXPECT because a gtest ASSERT cannot return from a function with a result. After a
    // failed write the path still comes back, and the import that follows then fails as well.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_files.filePath(name);
        EXPECT_TRUE(DxfDrawings::write(path, content)) << name.toStdString();
        return path;
    }

    // A controller of its own for each case of a table.
    void freshController()
    {
        // The old controller is destroyed before the new one is built; plain assignment would have
        // both alive for a moment. Logs and spies on the old one belong to the loop pass that made
        // them, so call this at the start of a pass.
        controller.reset();
        controller = std::make_unique<NestingController>();
    }

    // The signal log, with the tab requests recorded too.
    std::unique_ptr<SignalLog> watch()
    {
        // Records from this call on, so take the log after the set-up calls; otherwise their
        // signals end up in the expected list.
        auto log = std::make_unique<SignalLog>(controller.get());
        // The log is the context object of the connection, so the connection ends when the log is
        // destroyed and the raw pointer in the lambda is not used after that. The unique_ptr
        // itself is about to be returned and cannot be captured by reference.
        QObject::connect(controller.get(), &NestingController::requestTabIndex, log.get(),
                         [raw = log.get()](int idx) {
                             raw->names.append(QStringLiteral("requestTabIndex(%1)").arg(idx));
                         });
        return log;
    }

    QTemporaryDir m_files;
};

class NestingImportRunTest : public WithStandInRun<NestingImportTest>
{
};

} // namespace

TEST(LeadingQuantity, readsTheLeadingWholeNumber)
{
    // No space is needed after the number (5plate), and spaces before it are skipped (12 x). Zero,
    // a number too large for an int and a name that does not begin with digits all give 1; the
    // oversized one is not cut to the largest int.
    const struct {
        const char *name;
        int quantity;
    } cases[] = {
        {"5plate", 5},      {"0plate", 1},    {"1 plate", 1},
        {"plate", 1},       {"2024 plate", 2024}, {"  12 x", 12},
        {"99999999999 plate", 1}, {"plate 7", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(leadingQuantity(QString::fromUtf8(c.name)), c.quantity) << c.name;
}

TEST_F(NestingImportTest, dxfPartsAreNamedSizedAndCountedFromTheFileName)
{
    // The placeholder sheet goes with the import, and only then is the sheet list announced.
    for (const bool withPlaceholder : {false, true}) {
        // Both passes need their own controller, since parts from the first would otherwise be
        // counted in the second.
        freshController();
        if (withPlaceholder) {
            // The added sheet sits at index 1, behind the one a new controller starts with. This
            // name and size make it the placeholder that the import removes, which is why one
            // sheet is left in both passes.
            controller->addSheet();
            controller->setSheetName(1, QStringLiteral("Sheet 3"));
            controller->setSheetSize(1, 2000, 1000);
        }
        // The file name asks for 4 and the machine quantity is 2, so each of the two parts gets 4
        // × 2 = 8 pieces and the job total is 16.
        controller->setMachineQuantity(2);
        // The larger square is drawn 200 mm to the right. Its bounds are expected at (0, 0) all
        // the same, which shows that each part is moved to its own origin.
        const QString path = write(QStringLiteral("4x plate.dxf"),
                                   DxfDrawings::drawing(DxfDrawings::rectangle(200, 0, 80, 80)
                                                        + DxfDrawings::rectangle(0, 0, 50, 50)));
        const auto log = watch();
        // ASSERT rather than EXPECT, because the loop below indexes two entries and must not run
        // with fewer.
        ASSERT_EQ(controller->importDxf(path), 2);

        const QStringList expected =
            withPlaceholder ? QStringList{"partsChanged", "totalQuantityChanged", "sheetsChanged",
                                          "partsImported(2)"}
                            : QStringList{"partsChanged", "totalQuantityChanged", "partsImported(2)"};
        // The order counts: listeners hear of the parts and the total before the sheet list, and
        // partsImported comes last, when all of these are settled.
        EXPECT_EQ(log->names, expected);
        EXPECT_EQ(controller->stockSheets().size(), 1);
        EXPECT_EQ(partNames(), (QStringList{"4x plate#1 (dxf)", "4x plate#2 (dxf)"}));
        EXPECT_EQ(quantities(), (QList<int>{8, 8}));
        // In the library reader's order: the largest part first.
        const double sides[] = {80, 50};
        for (int i = 0; i < 2; ++i) {
            const NestingPartEntry &part = controller->partEntries()[i];
            EXPECT_TRUE(near(part.bounds, QRectF(0, 0, sides[i], sides[i]))) << i;
            ASSERT_EQ(part.polygons.size(), 1);
            EXPECT_TRUE(near(part.polygons[0].boundingRect(), part.bounds)) << i;
            EXPECT_EQ(part.sequence, i);
            EXPECT_TRUE(part.valid && part.checked);
            EXPECT_EQ(part.partId.size(), 32);
        }
        EXPECT_EQ(controller->totalQuantity(), 16);
    }
}

TEST_F(NestingImportTest, dxfClosesSmallGapsAndLogsOpenOutlines)
{
    // The vertex count is left open, while the gap must be the 0.6 mm drawn. The spaces after the
    // equals signs come from QDebug, which separates the items it prints.
    const QRegularExpression skipped(QStringLiteral(
        "^\\[NEST-DEBUG\\] Skipped open polyline verts= \\d+ gap= 0.6 bbox= QRectF"));
    {
        const QString path = write(QStringLiteral("x.dxf"), squareWithGap(0.6));
        MessageCapture capture;
        const auto log = watch();
        EXPECT_EQ(controller->importDxf(path), 0);
        const QStringList lines = capture.lines(QtDebugMsg);
        EXPECT_EQ(lines.filter(skipped).size(), 1) << lines.join('\n').toStdString();
        // The place and size in the message are the bounding box of the open outline, and the gap
        // is measured from (0, 0.6) back to (0, 0). An import without any part ends in this single
        // error, with no partsChanged before it.
        EXPECT_EQ(log->names, QStringList{"error: DXF parsed but no closed polygons found in x.dxf. Outline not "
                                          "closed at 0, 0, 50 × 50 mm (ends 0.6 mm apart) — left out."});
        EXPECT_TRUE(controller->partEntries().isEmpty());
    }
    {
        const QString path = write(QStringLiteral("y.dxf"), squareWithGap(0.4));
        MessageCapture capture;
        ASSERT_EQ(controller->importDxf(path), 1);
        EXPECT_TRUE(capture.linesStartingWith("[NEST-DEBUG] Skipped").isEmpty());
        EXPECT_TRUE(capture.contains("[NEST-DEBUG] Part y raw polygons collected = 1"));
        const QPolygonF &outline = controller->partEntries()[0].polygons[0];
        // Exact equality, not nearness: the 0.4 mm gap has to be closed by a point identical to
        // the first, as other tests here also expect of imported outlines.
        EXPECT_EQ(outline.first(), outline.last());
        EXPECT_TRUE(near(outline.boundingRect(), QRectF(0, 0, 50, 50)));
    }
}

TEST_F(NestingImportTest, dxfDropsTheReferenceFrameInsideACircle)
{
    // Half the side of the square whose corners lie on the circle of radius 50: 50 / √2 ≈ 35.36.
    // The side is about 70.71 and the area 5000, the figure the log line must show.
    const double half = 50.0 / std::numbers::sqrt2;
    const QString path = write(
        QStringLiteral("disc.dxf"),
        DxfDrawings::drawing(DxfDrawings::circle(0, 0, 50)
                             + DxfDrawings::rectangle(-half, -half, 2 * half, 2 * half)));
    MessageCapture capture;
    ASSERT_EQ(controller->importDxf(path), 1);
    const QStringList dropped = capture.linesStartingWith("[NEST-DEBUG] Dropped");
    ASSERT_EQ(dropped.size(), 1);
    // Five vertices are the four corners plus the repeated first point. The circle's count depends
    // on how finely it is flattened, so the pattern asks just for two digits or more.
    EXPECT_TRUE(QRegularExpression(
                    "^\\[NEST-DEBUG\\] Dropped stray reference rectangle verts= 5 area= 5000 "
                    "bbox= QRectF\\(.+\\) inside detailed loop verts= \\d\\d+$")
                    .match(dropped.first())
                    .hasMatch())
        << dropped.first().toStdString();
    const NestingPartEntry &disc = controller->partEntries()[0];
    // A single polygon shows that the square was removed and not kept as a hole in the disc.
    EXPECT_EQ(disc.polygons.size(), 1);
    // The circle arrives as straight chords, whose extent can fall a little short of the true
    // diameter, hence the wider tolerance.
    EXPECT_TRUE(near(disc.bounds, QRectF(0, 0, 100, 100), 0.01));
}

// Every failure reports exactly one message, returns 0 and leaves the job as it was.
TEST_F(NestingImportTest, failuresReportOneMessageAndChangeNothing)
{
    const QString missing = m_files.filePath(QStringLiteral("gone.dxf"));
    // The name says PNG but the content is text, so the case passes the file-exists stage and
    // fails in the image reader.
    const QString notImage = write(QStringLiteral("photo.png"), "just some text\n");
    const QString open = write(QStringLiteral("open.svg"), svgDocument("<path d=\"M 0 0 L 100 0\"/>"));
    const QString empty = write(QStringLiteral("empty.svg"), svgDocument(""));
    // The ends (0, 0) and (0, 50) are 50 mm apart, the distance named in the expected message.
    // Filling such a shape would look closed, but for import it is an open outline.
    const QString openPolylineSvg =
        write(QStringLiteral("polyline.svg"), svgDocument("<polyline points=\"0,0 100,0 100,50 0,50\"/>"));
    // Numbers that overflow the drawing range refuse the drawing, as the library's reader does.
    const QString huge = write(QStringLiteral("huge.svg"),
                               svgDocument("<rect width=\"1e300\" height=\"10\"/>"
                                           "<path transform=\"scale(1e308)\" d=\"M0 0 L10 0 L10 10\"/>"));
    const QString noLoop = write(QStringLiteral("lines.dxf"),
                                 DxfDrawings::drawing(DxfDrawings::line(0, 0, 100, 0)));
    // Cut inside the hole: the plate before it once came in as a whole part.
    const QByteArray plate = DxfDrawings::drawing(DxfDrawings::rectangle(0, 0, 50, 50)
                                                  + DxfDrawings::circle(25, 25, 5));
    // Keeps six characters beyond the word CIRCLE, so the file ends inside that entity's data
    // while the rectangle before it is complete. A reader that kept what it had would return a
    // plate without its hole.
    const QString cutDxf = write(QStringLiteral("cut.dxf"), plate.left(plate.indexOf("CIRCLE") + 12));
    const QString cutSvg = write(QStringLiteral("cut.svg"),
                                 svgDocument("<rect width=\"40\" height=\"20\"/>\n<rect x=\"50\" width=\"9\"/>")
                                     .chopped(22));
    // Each row carries its own call, since the rows differ in importer and in how the path is
    // given. The lambdas hold the paths by reference, so those must stay declared before the
    // table.
    const struct {
        const char *name;
        std::function<int(NestingController &)> call;
        QString message;
    } cases[] = {
        {"missing dxf by url",
         [&](NestingController &c) { return c.importDxf(QUrl::fromLocalFile(missing).toString()); },
         "Could not open DXF: " + missing},
        {"missing svg",
         [&](NestingController &c) { return c.importSvg(missing + ".svg"); },
         "Could not open SVG: " + missing + ".svg"},
        {"text named png", [&](NestingController &c) { return c.importImage(notImage); },
         "Could not read image: " + notImage},
        {"open svg path", [&](NestingController &c) { return c.importSvg(open); }, kOpenPathsMessage},
        {"empty svg", [&](NestingController &c) { return c.importSvg(empty); }, kNoGeometryMessage},
        {"overflowing svg", [&](NestingController &c) { return c.importSvg(huge); },
         "SVG file huge.svg was not imported: Coordinate out of range (rect width: 1e+300 mm; at most 1e+09 mm)."},
        // A polyline is closed only where its ends meet, as everywhere else; where the outline
        // that did not close lies is said.
        {"open svg polyline", [&](NestingController &c) { return c.importSvg(openPolylineSvg); },
         kOpenPathsMessage + " Outline not closed at 0, 0, 100 × 50 mm (ends 50 mm apart) — left out."},
        {"dxf without loops", [&](NestingController &c) { return c.importDxf(noLoop); },
         "DXF parsed but no closed polygons found in lines.dxf."},
        {"dxf cut off", [&](NestingController &c) { return c.importDxf(cutDxf); },
         "DXF file cut.dxf is damaged or incomplete — nothing was imported."},
        {"svg cut off", [&](NestingController &c) { return c.importSvg(cutSvg); },
         "SVG file cut.svg is damaged or incomplete (XML error on line 2: Premature end of "
         "document) — nothing was imported."},
    };
    // All rows run on one controller without a reset, so a part left behind by one failure would
    // also show in the rows after it.
    for (const auto &c : cases) {
        const auto log = watch();
        QSignalSpy notices(controller.get(), &NestingController::noticeReported);
        EXPECT_EQ(c.call(*controller), 0) << c.name;
        // The whole log is compared, so a partsChanged or a second error beside the expected
        // message fails the row.
        EXPECT_EQ(log->names, QStringList{"error: " + c.message}) << c.name;
        EXPECT_EQ(notices.count(), 0) << c.name;
        EXPECT_TRUE(controller->partEntries().isEmpty()) << c.name;
    }
}

// A row holds at most 9999 pieces; what the file and machine quantity ask beyond that is kept
// as asked and told, and a lower machine quantity later scales from what was asked.
TEST_F(NestingImportTest, fileQuantityTimesMachineQuantityKeepsWhatItCuts)
{
    // `asked` is 0 when nothing had to be cut. For 5000 × 3 the row holds 9999 and remembers
    // 15000, so at machine quantity 1 it returns to 5000; scaling from 9999 would give 3333. For
    // 999999 × 9999 = 9998990001 the remembered number stops at the largest int, while the notice
    // still tells the full product.
    const struct {
        const char *file;
        const char *content;
        int machine;
        int qty;
        int asked;
        int atMachineOne;
        QString notice;
    } cases[] = {
        {"3 bracket.svg", "<rect width=\"10\" height=\"10\"/>", 2, 6, 0, 3, {}},
        {"bracket.svg", "<rect width=\"10\" height=\"10\"/>", 4, 4, 0, 1, {}},
        {"5000 bracket.svg", "<rect width=\"10\" height=\"10\"/>", 3, kMaxPartQuantity, 15000, 5000,
         QStringLiteral("Quantity set to 9999 for 1 part of 5000 bracket.svg (asked: 15000; a job holds 1 "
                        "to 9999).")},
        {"5000 tabs.svg",
         "<rect width=\"10\" height=\"10\"/><rect x=\"20\" width=\"10\" height=\"10\"/>", 2,
         kMaxPartQuantity, 10000, 5000,
         QStringLiteral("Quantity set to 9999 for 2 parts of 5000 tabs.svg (asked: 10000 each; a job holds "
                        "1 to 9999).")},
        {"999999 bracket.svg", "<rect width=\"10\" height=\"10\"/>", 9999, kMaxPartQuantity,
         std::numeric_limits<int>::max(), kMaxPartQuantity,
         QStringLiteral("Quantity set to 9999 for 1 part of 999999 bracket.svg (asked: 9998990001; a job "
                        "holds 1 to 9999).")},
    };
    for (const auto &c : cases) {
        freshController();
        controller->setMachineQuantity(c.machine);
        QSignalSpy notices(controller.get(), &NestingController::noticeReported);
        const QString path = write(c.file, svgDocument(c.content));
        // At least one, not exactly one, because the tabs file holds two separate rectangles and
        // so gives two parts.
        ASSERT_GE(controller->importSvg(path), 1) << c.file;
        for (const NestingPartEntry &part : controller->partEntries()) {
            EXPECT_EQ(part.qty, c.qty) << c.file;
            EXPECT_EQ(part.qtyAsked, c.asked) << c.file;
        }
        // Gathers the text of each notice, so that one notice per part instead of one per file, or
        // an unexpected one, makes the lists differ. It is done before the machine quantity
        // changes below, to keep to what the import itself reported.
        QStringList told;
        for (const QList<QVariant> &signal : notices)
            told.append(signal.at(0).toString());
        EXPECT_EQ(told, c.notice.isEmpty() ? QStringList() : QStringList{c.notice}) << c.file;
        // Changing the machine quantity after the import rescales rows that already exist. The
        // last row still asks for far more than 9999 pieces at 1, so it stays at the maximum.
        controller->setMachineQuantity(1);
        EXPECT_EQ(controller->partEntries().first().qty, c.atMachineOne) << c.file;
    }
}

TEST_F(NestingImportTest, svgGroupsHolesIntoTheirOuterContour)
{
    // Seven demo parts come first, so the imported ones must be appended from index 7 on and leave
    // the others in place.
    controller->seedDemoParts();
    const QString path = write(QStringLiteral("panel.svg"),
                               svgDocument("<rect x=\"10\" y=\"10\" width=\"100\" height=\"100\"/>"
                                           "<rect x=\"30\" y=\"30\" width=\"20\" height=\"20\"/>"
                                           "<circle cx=\"200\" cy=\"50\" r=\"10\"/>"));
    const auto log = watch();
    // Three outlines give two parts: the 20 mm square lies inside the 100 mm one and becomes its
    // hole, while the circle stands apart.
    ASSERT_EQ(controller->importSvg(path), 2);
    EXPECT_EQ(log->names,
              (QStringList{"partsChanged", "totalQuantityChanged", "partsImported(2)"}));
    EXPECT_EQ(partNames().mid(7), (QStringList{"panel#1 (svg)", "panel#2 (svg)"}));

    const NestingPartEntry &panel = controller->partEntries()[7];
    // The sequence carries on from the parts already in the job and does not restart for each
    // file, unlike the # number in the name.
    EXPECT_EQ(panel.sequence, 7);
    ASSERT_EQ(panel.polygons.size(), 2);
    EXPECT_TRUE(near(panel.polygons[0].boundingRect(), QRectF(0, 0, 100, 100)));
    // The hole moves with its outer contour. The part is shifted by (-10, -10), so a hole drawn at
    // (30, 30) ends up at (20, 20); giving it an origin of its own would put it in the wrong
    // place.
    EXPECT_TRUE(near(panel.polygons[1].boundingRect(), QRectF(20, 20, 20, 20)));

    const NestingPartEntry &disc = controller->partEntries()[8];
    ASSERT_EQ(disc.polygons.size(), 1);
    const QPolygonF &circle = disc.polygons[0];
    EXPECT_EQ(circle.first(), circle.last());
    // The circle begins at its rightmost point: (210, 50) in the drawing, which is (20, 10) once
    // the box corner (190, 40) has become the origin.
    EXPECT_NEAR(circle.first().x(), 20.0, 1e-9);
    EXPECT_NEAR(circle.first().y(), 10.0, 1e-9);
    // So tight a tolerance holds only if the flattened circle has vertices at its leftmost,
    // rightmost, top and bottom points.
    EXPECT_TRUE(near(disc.bounds, QRectF(0, 0, 20, 20), 1e-9));
}

TEST_F(NestingImportTest, svgShapesAndPathsBecomeTheOutlinesTheyDraw)
{
    // In the last row, z returns to (10, 10), so m20,20 starts the hole at (30, 30). The first
    // curve rises 3/4 × 5 = 3.75 above that height, and s mirrors the control point so that the
    // second falls 3.75 below it. The hole thus spans y 26.25 to 33.75, which after the shift by
    // 10 is 16.25 with a height of 7.5.
    const struct {
        const char *name;
        QByteArray body;
        // Bounding boxes of the part's outlines, outer contour first.
        QList<QRectF> outlines;
        // The area within the outer contour alone; holes are not subtracted. That is why the rows
        // with a 100 mm square and a hole expect the full 10000.
        double outerArea;
    } cases[] = {
        {"hole drawn first keeps the contour first",
         "<rect x=\"30\" y=\"30\" width=\"20\" height=\"20\"/>"
         "<polygon points=\"0,0 100,0 100,100 0,100\"/>",
         {QRectF(0, 0, 100, 100), QRectF(30, 30, 20, 20)}, 10000},
        {"polyline whose ends meet", "<polyline points=\"0,0 100,0 100,50 0,50 0,0.2\"/>",
         {QRectF(0, 0, 100, 50)}, 5000},
        {"circle from two arcs",
         "<path d=\"M 0 10 A 10 10 0 0 1 0 -10 A 10 10 0 0 1 0 10 Z\"/>",
         {QRectF(0, 0, 20, 20)}, 100 * std::numbers::pi},
        // Element names are read as SVG writes them, in lower case, as the library reads them.
        {"translated group",
         "<rect width=\"100\" height=\"100\"/>"
         "<g transform=\"translate(40,30)\"><rect width=\"20\" height=\"10\"/></g>",
         {QRectF(0, 0, 100, 100), QRectF(40, 30, 20, 10)}, 10000},
        {"path with relative moves and curves",
         "<path d=\"M10,10 h80 v80 h-80 z m20,20 c0,-5 10,-5 10,0 s-10,5 -10,0 z\"/>",
         {QRectF(0, 0, 80, 80), QRectF(20, 16.25, 10, 7.5)}, 6400},
    };
    for (const auto &c : cases) {
        freshController();
        const QString path = write(QStringLiteral("shape.svg"), svgDocument(c.body));
        ASSERT_EQ(controller->importSvg(path), 1) << c.name;
        const NestingPartEntry &part = controller->partEntries()[0];
        ASSERT_EQ(part.polygons.size(), c.outlines.size()) << c.name;
        for (qsizetype i = 0; i < c.outlines.size(); ++i) {
            // Boxes are in the part's own coordinates, after the shift to the origin. The 0.05 mm
            // leaves room for curves drawn as chords, and for nothing much coarser.
            EXPECT_TRUE(near(part.polygons[i].boundingRect(), c.outlines[i], 0.05))
                << c.name << " outline " << i;
            EXPECT_EQ(part.polygons[i].first(), part.polygons[i].last()) << c.name;
        }
        // Shoelace formula over the edges. The outline repeats its first point at the end, so
        // stopping at i + 1 covers the closing edge too, and the absolute value makes the drawing
        // direction irrelevant.
        const double area = std::abs([&] {
            double twice = 0.0;
            const QPolygonF &outer = part.polygons[0];
            for (qsizetype i = 0; i + 1 < outer.size(); ++i)
                twice += outer[i].x() * outer[i + 1].y() - outer[i + 1].x() * outer[i].y();
            return twice / 2.0;
        }());
        // Half a percent: the circle may miss 314.16 by about 1.57. A box check alone would accept
        // a diamond with the same extent, which has an area of 200.
        EXPECT_NEAR(area, c.outerArea, 0.005 * c.outerArea) << c.name;
    }
}

// A document the XML reader stops in once gave the shapes before the error as parts, after a
// mere warning.
TEST_F(NestingImportTest, malformedSvgImportsNothingAndSaysWhy)
{
    // The rect is complete before the mismatched tag, so there would be a part to import if the
    // reader's error were ignored.
    const QString path = write(QStringLiteral("tags.svg"),
                               "<svg><rect width=\"40\" height=\"20\"/><g></svg>");
    const auto log = watch();
    EXPECT_EQ(controller->importSvg(path), 0);
    // The words after the line number are those of Qt's XML reader, so a Qt release that words
    // them differently changes this expected text.
    EXPECT_EQ(log->names, QStringList{"error: SVG file tags.svg is damaged or incomplete (XML error on "
                                      "line 1: Opening and ending tag mismatch) — nothing was imported."});
    EXPECT_TRUE(controller->partEntries().isEmpty());
}

// Entities that expand into each other would grow to gigabytes; the reader's expansion limit
// stops the document instead.
TEST_F(NestingImportTest, nestedEntityExpansionEndsTheReading)
{
    QByteArray doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY e0 \"lolololololo\">\n";
    // Each entity consists of ten references to the one before, so e12 stands for 10 to the 12th
    // copies of e0. Declaring them costs little; the growth begins where e12 is used.
    for (int i = 1; i <= 12; ++i) {
        doc += "<!ENTITY e" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k)
            doc += "&e" + QByteArray::number(i - 1) + ";";
        doc += "\">\n";
    }
    doc += "]>\n<svg><rect width=\"10\" height=\"10\"/><text>&e12;</text>"
           "<rect x=\"50\" width=\"10\" height=\"10\"/></svg>";
    const QString path = write(QStringLiteral("bomb.svg"), doc);
    const auto log = watch();
    EXPECT_EQ(controller->importSvg(path), 0);
    EXPECT_EQ(log->names, QStringList{"error: SVG file bomb.svg is damaged or incomplete (XML error on "
                                      "line 17: Entity expands to more characters than the entity "
                                      "expansion limit) — nothing was imported."});
    EXPECT_TRUE(controller->partEntries().isEmpty());
}

// An outline with more points than the engine can prepare in time went to it as drawn; now it is
// simplified within the tolerance, or, when even that leaves too many, the file is refused.
TEST_F(NestingImportTest, outlinesTooDetailedToNestAreSimplifiedOrRefused)
{
    using namespace DetailedOutlines;
    const qsizetype limit = kMaxOutlineVertices;
    // Twice the allowed number of points on a smooth circle of radius 100, where neighbours lie so
    // nearly in line that many can go within 0.05 mm.
    const QList<QPointF> fineDisc = ringVertices(2 * limit, 100, {100, 100});
    // The 0.5 mm teeth are larger than the 0.05 mm tolerance, so simplifying cannot flatten them
    // and the outline keeps its limit + 100 points. That is the count the refusal must name.
    const QList<QPointF> sawEdge = ringVertices(limit + 100, 1000, {1000, 1000}, 0.5);
    const QString simplified = QStringLiteral(
        "Simplified 1 outline(s) of %1 within 0.05 mm — they had more points than nesting can use in time.");
    // Filled by chained arg calls, each replacing the lowest marker left. That works here because
    // the file names put in first contain no percent marker themselves.
    const QString refused = QStringLiteral("Outline too detailed to nest in %1 (%2 points after simplifying "
                                           "within 0.05 mm; at most %3) — nothing was imported.");
    const QStringList imported{"partsChanged", "totalQuantityChanged", "partsImported(1)"};
    // The saw drawings also hold a plain 10 mm square ahead of the toothed outline. It must not
    // come in either: one outline that is too detailed refuses the whole file.
    const struct {
        const char *file;
        QByteArray content;
        bool svg;
        QStringList log;
        QString notice;
    } cases[] = {
        {"disc.dxf", DxfDrawings::drawing(dxfOutline(fineDisc)), false, imported, simplified.arg("disc.dxf")},
        {"disc.svg", svgDrawing(svgOutline(fineDisc)), true, imported, simplified.arg("disc.svg")},
        {"saw.dxf", DxfDrawings::drawing(DxfDrawings::rectangle(0, 0, 10, 10) + dxfOutline(sawEdge)), false,
         {"error: " + refused.arg("saw.dxf").arg(limit + 100).arg(limit)}, {}},
        {"saw.svg", svgDrawing(svgRect(0, 0, 10, 10) + svgOutline(sawEdge)), true,
         {"error: " + refused.arg("saw.svg").arg(limit + 100).arg(limit)}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        freshController();
        const QString path = write(QString::fromLatin1(c.file), c.content);
        const auto log = watch();
        // The signal log does not record notices, so they need a spy of their own.
        QSignalSpy notices(controller.get(), &NestingController::noticeReported);
        const int added = c.svg ? controller->importSvg(path) : controller->importDxf(path);
        EXPECT_EQ(log->names, c.log);
        if (c.notice.isEmpty()) {
            EXPECT_EQ(notices.count(), 0);
        } else {
            ASSERT_EQ(notices.count(), 1);
            EXPECT_EQ(notices[0][0].toString(), c.notice);
        }
        // Refused files end here, since the checks below read the first part and there is none.
        if (c.log.first().startsWith("error: ")) {
            EXPECT_EQ(added, 0);
            EXPECT_TRUE(controller->partEntries().isEmpty());
            continue;
        }
        ASSERT_EQ(added, 1);
        const QPolygonF &outline = controller->partEntries()[0].polygons[0];
        // The limit counts distinct vertices, so the repeated closing point is taken off.
        EXPECT_LE(outline.size() - 1, limit);
        EXPECT_EQ(outline.first(), outline.last());
        // The width is the diameter, 2 × 100. Simplifying may shift it by no more than its own
        // tolerance.
        EXPECT_NEAR(controller->partEntries()[0].bounds.width(), 200, kSimplifyToleranceMm);
    }
}

TEST_F(NestingImportTest, partNamesKeepPercentSignsOfTheFileName)
{
    // Part names are put together from the file name and a number. Chained arg calls would take
    // the %1 and %2 of the file name for markers and fill them in.
    const QString path = write(QStringLiteral("%2 gear%1.svg"),
                               svgDocument("<rect width=\"10\" height=\"10\"/>"));
    ASSERT_EQ(controller->importSvg(path), 1);
    EXPECT_EQ(partNames(), QStringList{"%2 gear%1#1 (svg)"});
}

TEST_F(NestingImportTest, imageBecomesItsBoundingRectangle)
{
    controller->setMachineQuantity(3);
    // The second dot is deliberate for the check: the part is named after the text before the
    // first dot, so "big" does not appear.
    const QString path = m_files.filePath(QStringLiteral("logo.big.png"));
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(path, "PNG"));
    const auto log = watch();
    QSignalSpy notices(controller.get(), &NestingController::noticeReported);
    ASSERT_EQ(controller->importImage(QUrl::fromLocalFile(path).toString()), 1);
    // Unlike the DXF and SVG imports, an image does not announce partsImported.
    EXPECT_EQ(log->names, (QStringList{"partsChanged", "totalQuantityChanged"}));
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.first().first().toString(), kImageNotice);

    const NestingPartEntry &part = controller->partEntries()[0];
    EXPECT_EQ(part.name, "logo (image bbox)");
    EXPECT_EQ(part.qty, 3);
    EXPECT_EQ(part.statusNote, "bbox only");
    // The warning marks the part as a mere box, but it remains valid and can be nested.
    EXPECT_TRUE(part.warning && part.valid && part.checked);
    // 400 × 200 pixels become 100 × 50 mm, a quarter of a millimetre per pixel.
    EXPECT_EQ(part.bounds, QRectF(0, 0, 100, 50));
    ASSERT_EQ(part.polygons.size(), 1);
    EXPECT_EQ(part.polygons[0],
              QPolygonF({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}));
}

// The size comes from the header: a picture far beyond the decoder's memory limit still
// imports, since it is never decoded.
TEST_F(NestingImportTest, imageSizeIsReadFromTheHeaderOnly)
{
    // The checksum PNG puts after each chunk, computed bit by bit: it starts with all bits set and
    // is inverted at the end. Subtracting the low bit from zero gives a mask of all ones or all
    // zeros, which applies the polynomial without a branch.
    const auto crc32 = [](const QByteArray &data) {
        quint32 crc = 0xffffffffu;
        for (const char byte : data) {
            // The cast keeps bytes of 0x80 and above from being sign-extended, which would disturb
            // the upper bits of the checksum.
            crc ^= quint8(byte);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return crc ^ 0xffffffffu;
    };
    // PNG stores its lengths, sizes and checksums with the highest byte first, whatever the byte
    // order of the machine.
    const auto be32 = [](quint32 v) {
        QByteArray out(4, '\0');
        qToBigEndian(v, out.data());
        return out;
    };
    // Width and height 40000, 8-bit RGBA; no image data follows.
    const QByteArray ihdr = "IHDR" + be32(40000) + be32(40000) + QByteArray("\x08\x06\x00\x00\x00", 5);
    const auto chunk = [&](const QByteArray &typeAndData) {
        // The length field leaves out the four letters of the type, while the checksum covers type
        // and data. For the end marker the length is therefore 0.
        return be32(quint32(typeAndData.size() - 4)) + typeAndData + be32(crc32(typeAndData));
    };
    // The header is followed by the start of a data chunk and the end marker, so that the
    // header read finds where the pixels would begin.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk(ihdr)
                           + chunk(QByteArray("IDAT\x78\x9c\x03\x00", 8)) + chunk("IEND");
    const QString path = write(QStringLiteral("poster.png"), png);
    ASSERT_EQ(controller->importImage(path), 1);
    // The same quarter millimetre per pixel as for a small image: 40000 pixels give 10000 mm.
    EXPECT_EQ(controller->partEntries()[0].bounds, QRectF(0, 0, 10000, 10000));
}

TEST_F(NestingImportTest, fillerImportsGoToTheFillerList)
{
    // The upper-case extension shows that the importer is chosen without regard to case. Both
    // files hold a square and a circle that do not touch, so each gives two fillers.
    const struct {
        const char *file;
        QByteArray content;
    } cases[] = {
        {"2 spacer.SVG", svgDocument("<rect width=\"10\" height=\"10\"/>"
                                     "<circle cx=\"50\" cy=\"5\" r=\"5\"/>")},
        {"2 spacer.dxf", DxfDrawings::drawing(DxfDrawings::rectangle(0, 0, 10, 10)
                                              + DxfDrawings::circle(50, 5, 5))},
    };
    for (const auto &c : cases) {
        freshController();
        // With parts already in the job, a filler that strayed into the part list or the total
        // would show as a difference.
        controller->seedDemoParts();
        const QStringList jobParts = partNames();
        const int total = controller->totalQuantity();
        const QString path = write(c.file, c.content);
        const auto log = watch();
        controller->addFillerParts(path);

        EXPECT_EQ(partNames(), jobParts) << c.file;
        EXPECT_EQ(controller->totalQuantity(), total) << c.file;
        ASSERT_EQ(controller->fillerEntries().size(), 2) << c.file;
        for (const NestingPartEntry &filler : controller->fillerEntries()) {
            EXPECT_EQ(filler.partId.size(), 32) << c.file;
            EXPECT_EQ(filler.qty, 2) << c.file;
        }
        EXPECT_EQ(controller->fillerParts().size(), 2);
        EXPECT_FALSE(log->names.filter("partsImported").size()) << c.file;
        ASSERT_GE(log->names.size(), 2);
        // Just the last two entries are fixed: the filler list is announced first and then the tab
        // is requested, so the tab opens on a list that is up to date.
        EXPECT_EQ(log->names.mid(log->names.size() - 2),
                  (QStringList{"fillerPartsChanged", "requestTabIndex(3)"}))
            << c.file;

        // The flag is only held for the filler import itself.
        log->names.clear();
        // An ordinary import straight afterwards must go to the job again and announce itself,
        // leaving the two fillers as they are.
        ASSERT_EQ(controller->importSvg(write("again.svg", svgDocument("<rect width=\"5\" height=\"5\"/>"))),
                  1);
        EXPECT_EQ(log->names.last(), "partsImported(1)");
        EXPECT_EQ(controller->fillerEntries().size(), 2);
    }
}

TEST_F(NestingImportTest, failedFillerImportChangesNothing)
{
    controller->seedDemoParts();
    const auto log = watch();
    // The file was never written, and its extension leads to the SVG importer, whose message is
    // expected.
    controller->addFillerParts(m_files.filePath(QStringLiteral("none.svg")));
    // Nothing but the error: with no filler added there is neither a list change nor a request for
    // the tab.
    EXPECT_EQ(log->names, QStringList{"error: Could not open SVG: " + m_files.filePath("none.svg")});
    EXPECT_TRUE(controller->fillerEntries().isEmpty());
}

TEST_F(NestingImportRunTest, fillerImportWaitsForTheRun)
{
    installStandInWorker();
    controller->seedDemoParts();
    controller->setSheetEnabled(0, true);
    startRun();
    const QString path = write(QStringLiteral("spacer.svg"),
                               svgDocument("<rect width=\"10\" height=\"10\"/>"));
    // Taken after the start, so the signals of starting the run are not in the list. The file is
    // valid, which leaves the run as the sole reason for the refusal.
    const auto log = watch();
    controller->addFillerParts(path);
    EXPECT_EQ(log->names, QStringList{"error: Wait for the current run to finish."});
    EXPECT_TRUE(controller->fillerEntries().isEmpty());
    EXPECT_EQ(controller->partEntries().size(), 7);

    controller->cancel();
    emit worker->finished({}, 40, 0);
    waitForThreadEnd();
}
