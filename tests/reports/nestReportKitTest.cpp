// The report kit: its texts and measures, the font choice, the palette slots, and documents
// drawn with its footer and part information pages, read back through poppler.
#include "fileSizeLimit.h"
#include "nestReportKit.h"
#include "pdfProbe.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file fails a comparison with
// the expected bytes just as a changed one does.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ReportKitTexts, numberTextIsAnIntegerOrTwoDecimals)
{
    struct Case {
        double value;
        const char *text;
    };
    // 2.9999999999999996 is the double just below 3 and must still read as whole, while 0.0000001
    // is too far from 0 for that and gets decimals. 3000000000 is whole but above the 32-bit int
    // maximum of 2147483647, and its expected text has the two decimals.
    const Case cases[] = {
        {3.0, "3"},          {2.9999999999999996, "3"}, {2.5, "2.50"},
        {0.0000001, "0.00"}, {-0.3, "-0.30"},           {0.0, "0"},
        {-12.0, "-12"},      {3000000000.0, "3000000000.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numberText(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(ReportKitTexts, cutTimeTextCountsTenthsOfASecondAtThirtyMillimetresPerSecond)
{
    struct Case {
        double lengthMm;
        const char *text;
    };
    // The time is the length divided by 30 mm/s: 1950 mm takes 65 s, so "1min 5.0s". Negative and
    // NaN lengths count as no cut at all, and 0.1 mm takes about 0.003 s, which rounds to zero
    // tenths. The hour part appears only from 3600 s on: 107997 mm is 3599.9 s and still shows
    // minutes alone.
    const Case cases[] = {
        {0.0, "0min 0.0s"},         {-5.0, "0min 0.0s"},
        {std::nan(""), "0min 0.0s"}, {0.1, "0min 0.0s"},
        {1500.0, "0min 50.0s"},     {1950.0, "1min 5.0s"},
        // One tenth of a second short of an hour, one hour, two hours.
        {107997.0, "59min 59.9s"},  {108000.0, "1h 0min 0.0s"},
        {216000.0, "2h 0min 0.0s"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cutTimeText(c.lengthMm), QString::fromLatin1(c.text)) << c.lengthMm;
}

TEST(ReportKitTexts, groupedIntegerTextShowsACommaEveryThreeDigits)
{
    struct Case {
        double value;
        const char *text;
    };
    // Rounding comes before grouping, so 999.5 becomes 1000 and gains a comma. Halves round away
    // from zero on both sides: -2500.5 gives -2,501.
    const Case cases[] = {
        {12345.0, "12,345"}, {1234567.4, "1,234,567"}, {999.5, "1,000"},
        {0.0, "0"},          {-2500.5, "-2,501"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(groupedIntegerText(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(ReportKitTexts, textsIgnoreTheDefaultLocale)
{
    // German writes a decimal comma and groups with dots, so any text formatted through the
    // default locale would come out as "2,50" or "12.345".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(numberText(2.5), "2.50");
    EXPECT_EQ(groupedIntegerText(12345), "12,345");
    EXPECT_EQ(cutTimeText(1950), "1min 5.0s");
    // The default locale belongs to the whole process, so tests run after this one would otherwise
    // inherit German. The EXPECT checks above carry on after a failure, so this line is still
    // reached.
    QLocale::setDefault(QLocale::c());
}

TEST(ReportKitColours, partColorSlotHashesTheNameOrThePartNumber)
{
    // h("abc") = (97 * 31 + 98) * 31 + 99 = 96354, and 96354 mod 24 = 18.
    EXPECT_EQ(partColorSlot("abc", 7), 18);
    EXPECT_EQ(partStrokeColor(18), QColor("#344656"));
    EXPECT_EQ(partFillColor(18), QColor("#577590"));
    // An empty name is replaced by "part-" and the part number before hashing. With a name present
    // the number plays no part, as the 7 above shows.
    EXPECT_EQ(partColorSlot("", 3), partColorSlot("part-3", 0));
    // The two substitute names differ only in their last character, so their hashes are one apart
    // and fall in neighbouring slots.
    EXPECT_NE(partColorSlot("", 3), partColorSlot("", 4));
    // A name long enough to wrap the hash many times still lands in range.
    const int slot = partColorSlot(QString(500, QChar(0xFFFF)), 0);
    // The lower bound matters as much as the upper one: in C++ the remainder of a negative number
    // is negative, so a hash that wrapped in a signed type could give a slot below zero.
    EXPECT_GE(slot, 0);
    EXPECT_LT(slot, kReportPartSlots);
}

TEST(ReportKitColours, utilizationColorIsATrafficLight)
{
    const QColor success("#19B563"), warning("#F59E0B"), danger("#E5484D");
    EXPECT_EQ(utilizationColor(100), success);
    EXPECT_EQ(utilizationColor(75), success);
    // The limits 75 and 50 belong to the better colour, and the value is compared unrounded: 74.96
    // would print as 75.0 yet is still a warning.
    EXPECT_EQ(utilizationColor(74.96), warning);
    EXPECT_EQ(utilizationColor(50), warning);
    EXPECT_EQ(utilizationColor(49.99), danger);
    EXPECT_EQ(utilizationColor(0), danger);
    // NaN fails every comparison, so it has to end in the last branch, danger, and not pass for a
    // good yield.
    EXPECT_EQ(utilizationColor(std::numeric_limits<double>::quiet_NaN()), danger);
}

TEST(ReportKitColours, paletteIsOpaqueWithTheNamedColoursAfterThePartColours)
{
    for (const QRgb entry : reportPalette())
        EXPECT_EQ(qAlpha(entry), 255);
    EXPECT_EQ(reportColor(ReportColor::Danger), QColor("#E5484D"));
    EXPECT_EQ(reportColor(ReportColor::Primary), QColor("#0877FF"));
    EXPECT_EQ(QColor::fromRgb(reportPalette()[0]), QColor("#1A3D72"));
    // The 24 part slots have a stroke and a fill colour each, which makes 48 entries, so index 47
    // is the last part colour.
    EXPECT_EQ(QColor::fromRgb(reportPalette()[47]), QColor("#E76F51"));
}

TEST(ReportKitMeasures, outlineAreaIgnoresWindingAndARepeatedClosingPoint)
{
    const QPolygonF anticlockwise({{0, 0}, {40, 0}, {40, 30}, {0, 30}});
    const QPolygonF clockwise({{0, 0}, {0, 30}, {40, 30}, {40, 0}});
    // Repeating the first point adds an edge of length zero, which must change neither the area of
    // 40 × 30 = 1200 nor the perimeter of 2 × (40 + 30) = 140.
    QPolygonF closed = anticlockwise;
    closed.append(closed.first());
    EXPECT_DOUBLE_EQ(outlineArea(anticlockwise), 1200.0);
    EXPECT_DOUBLE_EQ(outlineArea(clockwise), 1200.0);
    EXPECT_DOUBLE_EQ(outlineArea(closed), 1200.0);
    EXPECT_DOUBLE_EQ(outlineArea(QPolygonF()), 0.0);
    EXPECT_DOUBLE_EQ(outlinePerimeter(anticlockwise), 140.0);
    EXPECT_DOUBLE_EQ(outlinePerimeter(closed), 140.0);
}

TEST(ReportKitMeasures, outlinePerimeterOfOneAndTwoPoints)
{
    EXPECT_DOUBLE_EQ(outlinePerimeter(QPolygonF()), 0.0);
    EXPECT_DOUBLE_EQ(outlinePerimeter(QPolygonF({{5, 5}})), 0.0);
    // The outline is closed implicitly, so two points count the way there and back: 5 + 5 = 10.
    EXPECT_DOUBLE_EQ(outlinePerimeter(QPolygonF({{0, 0}, {3, 4}})), 10.0);
}

TEST(ReportKitFonts, theFirstPrefixMatchInListOrderWins)
{
    struct Case {
        const char *name;
        QStringList families;
        const char *body;
        const char *display;
    };
    // Body takes the first family starting with "Inter", display the first starting with
    // "Montserrat". Without a Montserrat, display falls back to whatever body became; without an
    // Inter, body becomes Arial even if the list does not hold it. Reordering a list here
    // therefore changes the expected result.
    const Case cases[] = {
        {"display cut listed first", {"Arial", "Inter Display", "Inter", "Montserrat"},
         "Inter Display", "Montserrat"},
        {"plain family first", {"Inter", "Inter Display", "Montserrat Alternates", "Montserrat"},
         "Inter", "Montserrat Alternates"},
        {"prefix is case-sensitive", {"inter", "montserrat", "DejaVu Sans"}, "Arial", "Arial"},
        {"no Inter", {"DejaVu Sans", "Montserrat"}, "Arial", "Montserrat"},
        {"no Montserrat", {"DejaVu Sans", "Inter"}, "Inter", "Inter"},
        {"empty list", {}, "Arial", "Arial"},
    };
    for (const Case &c : cases) {
        const ReportFamilies chosen = chooseReportFamilies(c.families);
        EXPECT_EQ(chosen.body, QString::fromLatin1(c.body)) << c.name;
        EXPECT_EQ(chosen.display, QString::fromLatin1(c.display)) << c.name;
    }
}

class ReportDocumentTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to a folder
    // that could not be created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // GoogleTest builds a new fixture for each test, so each gets an empty folder of its own,
    // removed with the fixture.
    QTemporaryDir m_dir;
};

TEST_F(ReportDocumentTest, writesOneA2LandscapePageWithTheDrawingAreaInsideTheMargins)
{
    const QString file = path("one.pdf");
    ReportDocument document;
    QString error;
    ASSERT_TRUE(document.open(file, &error)) << error.toStdString();
    // 594 x 420 mm less 12 mm all round, in whole points.
    EXPECT_EQ(document.pageSize(), QSizeF(1616, 1123));
    document.painter().fillRect(QRectF(0, 0, 20, 20), Qt::black);
    ASSERT_TRUE(document.finish(&error)) << error.toStdString();

    const PdfProbe pdf(file);
    EXPECT_EQ(pdf.pageCount(), 1);
    const QSizeF size = pdf.pageSize(1);
    EXPECT_NEAR(size.width(), 1684, 1);
    EXPECT_NEAR(size.height(), 1191, 1);
    // The origin is the top-left corner inside the 12 mm (34 pt) margins.
    const QImage page = pdf.renderPage(1, 72);
    // At 72 dpi one pixel is one point. The 20 pt square drawn at the origin covers 34 to 54 pt of
    // the page, so 44 is its centre and 30 lies in the margin.
    EXPECT_EQ(page.pixelColor(PdfProbe::pixelOf({44, 44}, 72)), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(PdfProbe::pixelOf({30, 30}, 72)), QColor(Qt::white));
}

TEST_F(ReportDocumentTest, aMissingFolderIsRefusedAtOpen)
{
    const QString file = path("missing/report.pdf");
    ReportDocument document;
    QString error;
    EXPECT_FALSE(document.open(file, &error));
    EXPECT_EQ(error, "Could not open PDF for writing: " + file);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ReportDocumentTest, aFailedWriteReportsFalseAndKeepsTheOldFile)
{
    const QString file = path("kept.pdf");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
    }
    QString error;
    {
        // Declared before the document, the limit is destroyed after it, so it also covers
        // whatever the document's destructor writes. It is lifted before the old file is read
        // back.
        const FileSizeLimit limit(512);
        ReportDocument document;
        // Opening must succeed under the limit; the failure is expected only from finish().
        ASSERT_TRUE(document.open(file, &error)) << error.toStdString();
        document.painter().setFont(reportFont(reportBodyFamily(), 10));
        document.painter().drawText(QPointF(0, 20), "More than the limit lets through");
        EXPECT_FALSE(document.finish(&error));
    }
    EXPECT_TRUE(error.startsWith("Could not write PDF: " + file + " (")) << error.toStdString();
    EXPECT_TRUE(error.endsWith(")"));
    // "Unknown error" is the text Qt gives when a device has recorded no error, so the message
    // must carry the real cause.
    EXPECT_FALSE(error.contains("Unknown error")) << error.toStdString();
    EXPECT_EQ(readBytes(file), QByteArray("old bytes"));
    // The old file is the only one left, so the failed write leaves no partial or temporary file
    // beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"kept.pdf"}));
}

TEST_F(ReportDocumentTest, anUnfinishedDocumentLeavesTheOldFile)
{
    const QString file = path("kept.pdf");
    {
        // The inner block closes the file, which flushes the old bytes to disk before the document
        // opens the same path.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
    }
    {
        // The document goes out of scope without finish(), and that must discard the page drawn
        // instead of replacing the file.
        ReportDocument document;
        ASSERT_TRUE(document.open(file, nullptr));
        document.painter().fillRect(QRectF(0, 0, 20, 20), Qt::black);
    }
    EXPECT_EQ(readBytes(file), QByteArray("old bytes"));
}

// Page 1 carries a plate heading and its own footer; pages 2 and 3 are part information pages
// started with the kit, the first of them with the footer of page 1 already drawn.
TEST_F(ReportDocumentTest, footersAndPartInfoPagesNumberThePagesOnce)
{
    const QString file = path("three.pdf");
    ReportDocument document;
    ASSERT_TRUE(document.open(file, nullptr));
    QPainter &painter = document.painter();
    const double w = document.pageSize().width();
    const QString body = reportBodyFamily();

    EXPECT_EQ(drawPlateInfoHeading(painter, 4, body, "Nest 1 of 2", w), 24.0);
    drawPageFooter(painter, document.writer(), 1, 3);

    PartInfoPageContext context;
    // The context keeps bare pointers to the document's painter and writer, so the document must
    // outlive it.
    context.painter = &painter;
    context.writer = &document.writer();
    // Says that page 1 already has its footer, so the first beginPartInfoPage() must not draw
    // another before it turns the page.
    context.footerDone = true;
    context.pageNumber = 1;
    context.pageCount = 3;
    context.rightText = "Bracket";
    context.bodyFamily = body;
    context.rightEdge = w;
    context.columnTitles = {"PART", "QTY", "AREA"};
    context.columnWidths = {300, 100, 100};
    context.leftAlignedColumns = {0};
    beginPartInfoPage(context);
    // The flag is cleared for the new page, so the next call draws the footer of page 2 itself.
    EXPECT_FALSE(context.footerDone);
    EXPECT_EQ(context.pageNumber, 2);
    EXPECT_EQ(context.y, 45.0);
    beginPartInfoPage(context);
    EXPECT_EQ(context.pageNumber, 3);
    // A footer is otherwise drawn when the following page begins; nothing follows page 3, so the
    // caller has to draw this one.
    drawPageFooter(painter, document.writer(), context.pageNumber, context.pageCount);
    ASSERT_TRUE(document.finish(nullptr));

    const PdfProbe pdf(file);
    ASSERT_EQ(pdf.pageCount(), 3);
    const QString first = pdf.pageText(1);
    EXPECT_TRUE(first.contains("Plate Info")) << first.toStdString();
    EXPECT_TRUE(first.contains("Times estimated at 30 mm/s, contour cutting only"));
    EXPECT_TRUE(first.contains("Nest 1 of 2"));
    // A footer drawn twice would show up here as a count of 2.
    EXPECT_EQ(first.count("Page "), 1) << first.toStdString();
    EXPECT_TRUE(first.contains("Page 1 of 3"));
    for (int page : {2, 3}) {
        const QString text = pdf.pageText(page);
        EXPECT_TRUE(text.contains("Part Info")) << page;
        EXPECT_TRUE(text.contains("Bracket")) << page;
        EXPECT_TRUE(text.contains("PART QTY AREA")) << text.toStdString();
        EXPECT_EQ(text.count("Page "), 1) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of 3").arg(page))) << text.toStdString();
    }
}

TEST_F(ReportDocumentTest, aFooterWithoutPageCountShowsOnlyTheDate)
{
    const QString file = path("dated.pdf");
    ReportDocument document;
    ASSERT_TRUE(document.open(file, nullptr));
    // A page count of 0 means the total is not known, and the page number is then left out as
    // well.
    drawPageFooter(document.painter(), document.writer(), 1, 0);
    ASSERT_TRUE(document.finish(nullptr));

    const QString text = PdfProbe(file).pageText(1);
    // Anchored at both ends, so any text besides the date and time, such as a page number, makes
    // the match fail.
    static const QRegularExpression stamp(
        QStringLiteral("^\\d{2}-\\d{2}-\\d{4} \\d{2}:\\d{2}:\\d{2}$"));
    EXPECT_TRUE(stamp.match(text).hasMatch()) << text.toStdString();
}
