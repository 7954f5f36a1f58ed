// The one-sheet PDF summary: refusals and failed writes, the texts of a written page read back
// with pdftotext, and colours at known places of its rendering.
#include "bracketExportFixture.h"
#include "fileSizeLimit.h"
#include "testClocks.h"
#include "nestingControllerFixture.h"
#include "pdfProbe.h"
#include "standInRun.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <cstdlib>

namespace {

PlacedGroup placedRect(const QString &name, double x, double y, double w, double h,
                       QList<QRectF> holes = {})
{
    PlacedGroup group;
    group.name = name;
    group.contour = QPolygonF(QRectF(x, y, w, h));
    for (const QRectF &hole : holes)
        group.holes.append(QPolygonF(hole));
    return group;
}

PlacedGroup placedPolygon(const QString &name, const QPolygonF &contour)
{
    PlacedGroup group;
    group.name = name;
    group.contour = contour;
    return group;
}

// The second sheet of the fixture, in usable-area millimetres. Its figures by hand:
//   Bracket-A x3: 50 x 40 with a 10 x 10 hole: area 1,900, cut 180 + 40 = 220 each;
//   Clip x3: 20 x 30: area 600, cut 100 each;
//   Gusset: right triangle with legs 30 and 40: area 600, cut 120;
//   two unnamed parts, 50 x 45 (area 2,250, cut 190) and 57 x 35 (area 1,995, cut 184).
// Used area 5,700 + 1,800 + 600 + 2,250 + 1,995 = 12,345 mm² of 600,000: remnant 587,655 mm²,
// yield 2.1%; cut length 660 + 300 + 120 + 190 + 184 = 1,454 mm; 9 parts, 4 distinct names.
QList<PlacedGroup> secondSheetGroups()
{
    return {
        placedPolygon("Gusset", QPolygonF({{400, 0}, {430, 0}, {400, 40}})),
        placedRect("Clip", 0, 100, 20, 30),
        placedRect("Bracket-A", 0, 0, 50, 40, {QRectF(20, 15, 10, 10)}),
        placedRect("", 300, 0, 50, 45),
        placedRect("Bracket-A", 60, 0, 50, 40, {QRectF(80, 15, 10, 10)}),
        placedRect("Clip", 30, 100, 20, 30),
        placedRect("", 300, 100, 57, 35),
        placedRect("Bracket-A", 120, 0, 50, 40, {QRectF(140, 15, 10, 10)}),
        placedRect("Clip", 60, 100, 20, 30),
    };
}

struct Margins {
    double left = 10, top = 10, right = 10, bottom = 10;
};

// A colour drawn with opacity `alpha` over white.
QColor overWhite(const QColor &color, double alpha)
{
    const auto mix = [alpha](int c) { return int(std::lround(255 * (1 - alpha) + c * alpha)); };
    return QColor(mix(color.red()), mix(color.green()), mix(color.blue()));
}

// The drawing area of the A2 landscape page (kMargin inside the page edge) is 1616 x 1123 pt.
constexpr double kW = 1616.0;
constexpr double kH = 1123.0;

class SheetSummaryTest : public BracketExportTest
{
protected:
    // Runs the demo job of job "Bracket" on the 1000 x 600 mm stock sheet "Steel" (S355, 3 mm)
    // with part spacing 5 and the given margins, and shows `sheets` as its result. Sheets named
    // "Steel" must come at the usable size; others keep their own size and no margins.
    void showResult(const QList<SheetNestResult> &sheets, Margins margins = {})
    {
        installStandInWorker();
        controller->seedDemoParts();
        useSteelStock();
        controller->setEdgeMargins(margins.left, margins.top, margins.right, margins.bottom);
        controller->setSpacing(5);
        showAsBracketResult(sheets);
    }

    // The three-sheet result of job "Bracket" with margins `margins`.
    void showBracketResult(Margins margins = {})
    {
        const double w = 1000 - margins.left - margins.right;
        const double h = 600 - margins.top - margins.bottom;
        const QString longName = QString("Long part name ").repeated(100).trimmed();
        showResult({looseSheet("Steel", w, h, {placedRect(longName, 0, 0, 20, 20)}),
                    looseSheet("Steel", w, h, secondSheetGroups()),
                    looseSheet("Steel", w, h, {})},
                   margins);
    }

    // Exports sheet `index` into the output folder and returns the file's path.
    QString exportSheet(int index, const QString &name = "summary.pdf")
    {
        const QString path = m_out.filePath(name);
        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        EXPECT_TRUE(controller->exportSheetSummary(QUrl::fromLocalFile(path).toString(), index));
        EXPECT_EQ(errors.count(), 0) << (errors.isEmpty() ? std::string()
                                            : errors.first().first().toString().toStdString());
        return path;
    }
};

// The rows of sheet 2 in table order: by quantity, then by name; the unnamed group is "Part".
const QStringList kSecondSheetRows = {
    QStringLiteral("Bracket-A 3 50 × 40 1,900 220 1"),
    QStringLiteral("Clip 3 20 × 30 600 100 0"),
    QStringLiteral("Part 2 50 × 45 2,250 190 0"),
    QStringLiteral("Gusset 1 30 × 40 600 120 0"),
};

} // namespace

TEST_F(SheetSummaryTest, refusalsAndFailedWritesReportAndLeaveNoNewFile)
{
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    EXPECT_FALSE(controller->exportSheetSummary(m_out.filePath("a.pdf"), 0));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.takeFirst().first().toString(), "No nesting result yet — run the nest first.");

    showBracketResult();
    const QString missing = m_out.filePath("missing/a.pdf");
    struct Case {
        int index;
        QString path;
        QString message;
    };
    const Case cases[] = {
        {3, m_out.filePath("a.pdf"), "Sheet 4 is not in this result."},
        {-1, m_out.filePath("a.pdf"), "Sheet 0 is not in this result."},
        {1, QUrl::fromLocalFile(missing).toString(), "Could not open PDF for writing: " + missing},
    };
    for (const Case &c : cases) {
        errors.clear();
        EXPECT_FALSE(controller->exportSheetSummary(c.path, c.index)) << c.message.toStdString();
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.first().first().toString(), c.message);
        EXPECT_TRUE(QDir(m_out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    const QString kept = m_out.filePath("kept.pdf");
    {
        QFile old(kept);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
    }
    errors.clear();
    {
        const FileSizeLimit limit(2048);
        EXPECT_FALSE(controller->exportSheetSummary(kept, 1));
    }
    ASSERT_EQ(errors.count(), 1);
    const QString message = errors.first().first().toString();
    EXPECT_TRUE(message.startsWith("Could not write PDF: " + kept + " (")) << message.toStdString();
    QFile old(kept);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old bytes"));
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files), QStringList({"kept.pdf"}));
}

TEST_F(SheetSummaryTest, aWrittenSummaryShowsTheSheetItsFiguresAndItsParts)
{
    showBracketResult();
    const QString jobId = controller->currentJobId();
    const QString statusBefore = controller->jobById(jobId).value("status").toString();
    QSignalSpy catalogue(controller.get(), &NestingController::savedJobsChanged);

    const PdfProbe pdf(exportSheet(1));
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_NEAR(pdf.pageSize(1).width(), 1684, 1);
    EXPECT_NEAR(pdf.pageSize(1).height(), 1191, 1);
    const QString text = pdf.pageText(1);
    const QStringList inOrder = QStringList{
        "Steel Bracket · Sheet 2 of 3",
        "1000 × 600 mm · S355 · 3.0 mm",
        "YIELD",
        "2.1%",
        "Parts on sheet 9",
        "Unique parts 4",
        "Used area 12,345 mm²",
        "Remnant 587,655 mm²",
        "Cut length 1,454 mm",
        "PARTS ON THIS SHEET",
        "PART NAME QTY SIZE (MM) AREA (MM²) CUT (MM) HOLES",
    } + kSecondSheetRows + QStringList{"Part spacing 5.00 mm · Edge margin 10.00 mm"};
    qsizetype from = 0;
    for (const QString &piece : inOrder) {
        const qsizetype at = text.indexOf(piece, from);
        EXPECT_GE(at, 0) << "missing or out of order: " << piece.toStdString() << "\nin: "
                         << text.toStdString();
        if (at >= 0)
            from = at + piece.size();
    }
    EXPECT_FALSE(text.contains("more — see the full report"));

    EXPECT_EQ(controller->jobById(jobId).value("status").toString(), statusBefore);
    EXPECT_EQ(catalogue.count(), 0);
}

TEST_F(SheetSummaryTest, unequalMarginsAreListedSideBySide)
{
    showBracketResult({10, 12, 10, 10});
    const QString text = PdfProbe(exportSheet(1)).pageText(1);
    EXPECT_TRUE(text.contains("Part spacing 5.00 mm · Edge margin T 12.0 · R 10.0 · B 10.0 · L 10.0 mm"))
        << text.toStdString();
}

// The footer says what the layout was cut with: a spacing set after the nest is the next run's.
TEST_F(SheetSummaryTest, theFooterGivesTheSpacingTheLayoutWasNestedWith)
{
    showBracketResult();
    controller->setSpacing(8);
    ASSERT_TRUE(controller->resultOutOfDate());
    const QString text = PdfProbe(exportSheet(1)).pageText(1);
    EXPECT_TRUE(text.contains("Part spacing 5.00 mm")) << text.toStdString();
    EXPECT_FALSE(text.contains("Part spacing 8.00 mm")) << text.toStdString();
}

TEST_F(SheetSummaryTest, longNamesAreElidedAndAnEmptySheetHasNoRows)
{
    showBracketResult();
    const QString first = PdfProbe(exportSheet(0, "first.pdf")).pageText(1);
    EXPECT_TRUE(first.contains(QStringLiteral("Long part name Long part name")));
    EXPECT_TRUE(first.contains(QStringLiteral("… 1 20 × 20 400 80 0"))) << first.toStdString();
    EXPECT_FALSE(first.contains(QString("Long part name ").repeated(100).trimmed()));

    const QString empty = PdfProbe(exportSheet(2, "empty.pdf")).pageText(1);
    for (const char *piece : {"0.0%", "Parts on sheet 0", "Used area 0 mm²", "Remnant 600,000 mm²",
                              "Cut length 0 mm",
                              "PARTS ON THIS SHEET PART NAME QTY SIZE (MM) AREA (MM²) CUT (MM) "
                              "HOLES Part spacing"})
        EXPECT_TRUE(empty.contains(QString::fromUtf8(piece))) << piece << "\n" << empty.toStdString();
}

TEST_F(SheetSummaryTest, rowsThatDoNotFitEndInANote)
{
    struct Case {
        int distinctParts;
        int rowsShown;
    };
    // With 44 names the table (13 x 44 + 44 = 616 pt) stays under 55% of the 1123 pt page and
    // every row fits. With 50 it is capped at 617.65 pt: the first baseline is at
    // 1123 - 617.65 + 38 = 543.35 and floor((1107 - 543.35) / 13) + 1 = 44 baselines remain, of
    // which the last takes the note.
    const Case cases[] = {{44, 44}, {50, 43}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distinctParts);
        controller.reset();
        SetUp();
        QList<PlacedGroup> groups;
        for (int i = 0; i < c.distinctParts; ++i) {
            groups.append(placedRect(QStringLiteral("P%1").arg(i + 1, 2, 10, QChar('0')),
                                     (i % 20) * 15, (i / 20) * 15, 10, 10));
        }
        showResult({looseSheet("Steel", 980, 580, groups)});
        const QString text = PdfProbe(exportSheet(0)).pageText(1);
        const QString last = QStringLiteral("P%1 1 10 × 10 100 40 0").arg(c.rowsShown, 2, 10, QChar('0'));
        const QString next = QStringLiteral("P%1 ").arg(c.rowsShown + 1, 2, 10, QChar('0'));
        EXPECT_TRUE(text.contains(last)) << text.toStdString();
        EXPECT_FALSE(text.contains(next)) << text.toStdString();
        const QString note = QStringLiteral("+ %1 more — see the full report")
                                 .arg(c.distinctParts - c.rowsShown);
        EXPECT_EQ(text.contains(note), c.rowsShown < c.distinctParts) << text.toStdString();
        EXPECT_EQ(text.contains("more — see the full report"), c.rowsShown < c.distinctParts);
    }
}

TEST_F(SheetSummaryTest, theYieldBarColourComesFromTheUnroundedYield)
{
    struct Case {
        double partWidth;
        QColor bar;
        const char *printed;
    };
    // On a 1000 x 1000 sheet a part 800 mm high and 937 mm wide gives 74.96%, printed 75.0%.
    const Case cases[] = {{937, QColor("#F59E0B"), "75.0%"}, {937.5, QColor("#19B563"), "75.0%"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.partWidth);
        controller.reset();
        SetUp();
        showResult({looseSheet("Probe", 1000, 1000, {placedRect("abc", 0, 0, c.partWidth, 800)})});
        const PdfProbe pdf(exportSheet(0));
        EXPECT_TRUE(pdf.pageText(1).contains(QString::fromLatin1(c.printed)));
        const QImage page = pdf.renderPage(1, 72);
        const double barLeft = kMargin + kW - 150;
        const double barMiddle = kMargin + 115;
        const QColor filled = page.pixelColor(PdfProbe::pixelOf({barLeft + 30, barMiddle}, 72));
        EXPECT_TRUE(colorNear(filled, c.bar, 4)) << filled.name().toStdString();
        // Three quarters of the bar are filled; the last part stays grey.
        const QColor rest = page.pixelColor(PdfProbe::pixelOf({barLeft + 140, barMiddle}, 72));
        EXPECT_TRUE(colorNear(rest, QColor("#F6F7FA"), 4)) << rest.name().toStdString();
    }
}

TEST_F(SheetSummaryTest, thePanelShowsThePartFillAndStaysWhiteForASheetWithoutSize)
{
    // One distinct part: the table is 57 pt high and the panel spans 1450 x 988 pt from y 58,
    // so its centre is the centre of the sheet, where the part lies.
    const QRectF panel(kMargin, kMargin + 58, kW - 166, kH - 58 - 57 - 20);
    struct Case {
        double sheetWidth;
        bool drawn;
    };
    const Case cases[] = {{1000, true}, {0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sheetWidth);
        controller.reset();
        SetUp();
        showResult({looseSheet("Probe", c.sheetWidth, 1000, {placedRect("abc", 250, 250, 500, 500)})});
        const QImage page = PdfProbe(exportSheet(0)).renderPage(1, 36);
        const QColor centre = page.pixelColor(PdfProbe::pixelOf(panel.center(), 36));
        if (c.drawn) {
            // "abc" has fill #577590, drawn at 22% opacity.
            EXPECT_TRUE(colorNear(centre, overWhite(QColor("#577590"), 0.22), 4))
                << centre.name().toStdString();
            continue;
        }
        const QRect inside = QRect(PdfProbe::pixelOf(panel.topLeft(), 36),
                                   PdfProbe::pixelOf(panel.bottomRight(), 36))
                                 .adjusted(3, 3, -3, -3);
        int coloured = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x)
                coloured += page.pixelColor(x, y) != QColor(Qt::white);
        }
        EXPECT_EQ(coloured, 0);
    }
}

TEST_F(SheetSummaryTest, textsIgnoreTheDefaultLocale)
{
    showBracketResult();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = PdfProbe(exportSheet(1)).pageText(1);
    QLocale::setDefault(QLocale::c());
    for (const char *piece : {"1000 × 600 mm · S355 · 3.0 mm", "Used area 12,345 mm²",
                              "Part 2 50 × 45 2,250 190 0", "Part spacing 5.00 mm"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece << "\n" << text.toStdString();
    static const QRegularExpression footer(QStringLiteral(
        "Orbelant · \\d{1,2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} \\d{2}:\\d{2}$"));
    EXPECT_TRUE(footer.match(text).hasMatch()) << text.toStdString();
}
