// The multi-page PDF nesting report written through the controller, read back with the poppler
// tools: the page order and numbers, the summary figures, the part information and nest pages,
// and failed writes that leave the job as it was.
#include "bracketExportFixture.h"
#include "fileSizeLimit.h"
#include "testClocks.h"
#include "nestingControllerFixture.h"
#include "pdfProbe.h"
#include "standInRun.h"

#include "nestingWorker.h"
#include "partImportController.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

PlacedGroup placedRect(const QString &name, double x, double y, double w, double h)
{
    PlacedGroup group;
    group.name = name;
    group.contour = QPolygonF(QRectF(x, y, w, h));
    return group;
}

// `count` copies of a 40 x 30 part in a row starting at (x, y).
QList<PlacedGroup> row(const QString &name, int count, double x, double y)
{
    QList<PlacedGroup> groups;
    for (int i = 0; i < count; ++i)
        groups.append(placedRect(name, x + i * 50, y, 40, 30));
    return groups;
}

SheetNestResult withCopies(SheetNestResult sheet)
{
    sheet.placedCopies = int(sheet.groups.size());
    return sheet;
}

// The demo parts and what they request: Rect 80×40 6, Rect 60×60 4, Hex r=35 5, Octagon r=25
// 8, Triangle r=30 4, Circle r=20 10, Rect 120×30 3 (40 in all).
const QString kR80 = QStringLiteral("Rect 80×40");
const QString kR60 = QStringLiteral("Rect 60×60");
const QString kHex = QStringLiteral("Hex r=35");
const QString kOct = QStringLiteral("Octagon r=25");
const QString kTri = QStringLiteral("Triangle r=30");
const QString kCircle = QStringLiteral("Circle r=20");
const QString kR120 = QStringLiteral("Rect 120×30");

// Five nests on seven usable-size "Steel" sheets (980 x 580); nest 1 is cut on sheets 1, 6 and 7.
//   nest 1 (x3): Circle x2, Hex x1, Rect 120 x1   nest 2: Hex x4, Octagon x5
//   nest 3: Circle x4, Rect 80 x4                 nest 4: Rect 60 x4     nest 5: Triangle x4
// Nested per name: Rect 80 4 (of 6), Rect 60 4 (of 4), Hex 7 (of 5), Octagon 5 (of 8),
// Triangle 4, Circle 10, Rect 120 3: 37 of the 40 requested.
QList<SheetNestResult> fiveNests()
{
    const auto steel = [](QList<PlacedGroup> groups) {
        return withCopies(looseSheet("Steel", 980, 580, std::move(groups)));
    };
    const SheetNestResult first = steel(row(kCircle, 2, 0, 0) + row(kHex, 1, 0, 100)
                                        + row(kR120, 1, 0, 200));
    return {first,
            steel(row(kHex, 4, 0, 0) + row(kOct, 5, 0, 100)),
            steel(row(kCircle, 4, 0, 0) + row(kR80, 4, 0, 100)),
            steel(row(kR60, 4, 0, 0)),
            steel(row(kTri, 4, 0, 0)),
            first,
            first};
}

// A generated result of `nests` distinct layouts and `names` part names, every name placed;
// `wideSheet` adds a last nest carrying 90 names of its own, more than fit under its drawing.
QList<SheetNestResult> generated(int nests, int names, bool wideSheet = false)
{
    QList<SheetNestResult> sheets;
    for (int k = 0; k < nests; ++k) {
        QList<PlacedGroup> groups;
        int slot = 0;
        for (int i = 0; i < std::max(names, nests); ++i) {
            if (i % nests != k)
                continue;
            groups.append(placedRect(QString("N%1").arg(i % names + 1, 2, 10, QChar('0')),
                                     (slot % 20) * 45.0, (slot / 20) * 35.0, 40, 30));
            ++slot;
        }
        sheets.append(withCopies(looseSheet("Gen", 1000 + k, 500, groups)));
    }
    if (wideSheet) {
        QList<PlacedGroup> groups;
        for (int i = 0; i < 90; ++i)
            groups.append(placedRect(QString("W%1").arg(i + 1, 2, 10, QChar('0')),
                                     (i % 30) * 95.0, (i / 30) * 60.0, 90, 50));
        sheets.append(withCopies(looseSheet("Wide", 3000, 1500, groups)));
    }
    return sheets;
}

class ReportExportTest : public BracketExportTest
{
protected:
    // Runs the demo parts of job "Bracket" on the 1000 x 600 mm stock sheet "Steel" (S355, 3 mm,
    // margins 10) and shows `sheets` as the result; `editParts` may change the parts first.
    void showResult(const QList<SheetNestResult> &sheets,
                    const std::function<void()> &editParts = {})
    {
        installStandInWorker();
        controller->seedDemoParts();
        if (editParts)
            editParts();
        useSteelStock();
        controller->setEdgeMargins(10, 10, 10, 10);
        showAsBracketResult(sheets);
    }

    QString status() const
    {
        return controller->jobById(controller->currentJobId()).value("status").toString();
    }

    // Exports the report into the output folder and returns the file's path.
    QString exportReport(const QString &name = "report.pdf")
    {
        const QString path = m_out.filePath(name);
        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        EXPECT_TRUE(controller->exportReport(QUrl::fromLocalFile(path).toString()));
        EXPECT_EQ(errors.count(), 0) << (errors.isEmpty() ? std::string()
                                            : errors.first().first().toString().toStdString());
        return path;
    }
};

// Checks that every page's footer names its own number and the file's page count, that each
// overview card's "p.N" is the page that opens its nest, and returns the texts of the pages.
QStringList checkPageNumbers(const PdfProbe &pdf, int nestCount)
{
    const int pages = pdf.pageCount();
    QStringList texts;
    for (int page = 1; page <= pages; ++page) {
        texts.append(pdf.pageText(page));
        EXPECT_TRUE(texts.last().contains(QString("Page %1 of %2").arg(page).arg(pages)))
            << "page " << page << ": " << texts.last().toStdString();
    }
    QList<int> cardNests;
    QList<int> cardPages;
    static const QRegularExpression nestTitle(QStringLiteral("\\bNest (\\d+)\\b"));
    static const QRegularExpression pageRef(QStringLiteral("\\bp\\.(\\d+)\\b"));
    for (const QString &text : texts) {
        if (text.contains("Nest No:") || text.startsWith("Part Info"))
            continue;
        for (const auto &m : nestTitle.globalMatch(text))
            cardNests.append(m.captured(1).toInt());
        for (const auto &m : pageRef.globalMatch(text))
            cardPages.append(m.captured(1).toInt());
    }
    EXPECT_EQ(cardNests.size(), nestCount);
    EXPECT_EQ(cardPages.size(), nestCount);
    for (qsizetype k = 0; k < std::min(cardNests.size(), cardPages.size()); ++k) {
        EXPECT_EQ(cardNests.at(k), k + 1);
        const int page = cardPages.at(k);
        const QString opening = QString("Nest No: %1 of %2").arg(k + 1).arg(nestCount);
        EXPECT_TRUE(page >= 1 && page <= pages) << page;
        if (page >= 1 && page <= pages) {
            EXPECT_TRUE(texts.at(page - 1).contains(opening))
                << "card " << k + 1 << " says p." << page;
        }
    }
    return texts;
}

const QString kNestTableHeader = QStringLiteral(
    "ID Preview Part Name Width Length Cut Length Area Qty in Nest Prod by Nest Total in Job");

} // namespace

TEST_F(ReportExportTest, theSevenPageReportOfFiveNests)
{
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    EXPECT_FALSE(controller->exportReport(m_out.filePath("none.pdf")));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toString(), "No nesting result yet — run the nest first.");
    EXPECT_FALSE(QFile::exists(m_out.filePath("none.pdf")));

    showResult(fiveNests());
    ASSERT_EQ(status(), "nested");
    const PdfProbe pdf(exportReport());
    ASSERT_EQ(pdf.pageCount(), 7);
    for (int page = 1; page <= 7; ++page) {
        EXPECT_NEAR(pdf.pageSize(page).width(), 1684, 1);
        EXPECT_NEAR(pdf.pageSize(page).height(), 1191, 1);
    }
    const QStringList texts = checkPageNumbers(pdf, 5);

    const QString &summary = texts.at(0);
    for (const char *piece :
         {"Nesting Report", "Bracket", "SHEETS USED", "PARTS NESTED", "MATERIAL YIELD", "SCRAP",
          "Plate Info", "Times estimated at 30 mm/s, contour cutting only", "Nest 1", "Nest 5",
          "p.3", "p.7", "PARTS REQUESTED", "EST. TIME @ 30 MM/S", "STOCK WEIGHT",
          "Contour cutting only; excludes piercing, travel, acceleration and handling.",
          "Charged weight excludes a remnant of 200 mm or more, returned to stock."})
        EXPECT_TRUE(summary.contains(QString::fromUtf8(piece))) << piece << "\n"
                                                                << summary.toStdString();
    // The card badge of the nest cut three times (the reader may drop the narrow space).
    EXPECT_TRUE(summary.contains(QRegularExpression("Nest 1 × ?3 Nest 2"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains("kg")) << "S355 sheets are weighed";
    EXPECT_FALSE(summary.contains("not weighed"));

    EXPECT_TRUE(texts.at(1).contains(
        "Part Info Bracket # Preview Part Name Size (mm) Requested Nested Remaining Nests"))
        << texts.at(1).toStdString();
    for (int page = 3; page <= 7; ++page) {
        EXPECT_TRUE(texts.at(page - 1).contains(QString("Nest No: %1 of 5").arg(page - 2)));
        EXPECT_TRUE(texts.at(page - 1).contains(kNestTableHeader));
    }
    // Nest 1 is cut on three sheets.
    EXPECT_TRUE(texts.at(2).contains("Quantity: 3"));
    EXPECT_TRUE(texts.at(2).contains("CUT 3x"));
    EXPECT_FALSE(texts.at(3).contains("CUT"));
    EXPECT_TRUE(texts.at(3).contains("Quantity: 1"));
    EXPECT_EQ(status(), "exported");
}

TEST_F(ReportExportTest, summaryAndPartInfoFiguresOfAShortfall)
{
    showResult(fiveNests());
    const PdfProbe pdf(exportReport());
    const QString summary = pdf.pageText(1);
    EXPECT_TRUE(summary.contains("3 of 40 parts could not be placed")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("SHEETS USED PARTS NESTED MATERIAL YIELD SCRAP 7 37"))
        << summary.toStdString();

    // Rows in collation order: "#", name, size (the part's own, whatever the stand-in layout
    // placed), requested, nested, remaining, nests.
    const QString info = pdf.pageText(2);
    for (const char *piece : {"1 Circle r=20 40 × 40 10 10 0 1, 3", "2 Hex r=35 60.62 × 70 5 7 -2 1, 2",
                              "3 Octagon r=25 50 × 50 8 5 3 2", "4 Rect 120×30 120 × 30 3 3 0 1",
                              "5 Rect 60×60 60 × 60 4 4 0 4", "6 Rect 80×40 80 × 40 6 4 2 3",
                              "7 Triangle r=30 51.96 × 45 4 4 0 5"})
        EXPECT_TRUE(info.contains(QString::fromUtf8(piece))) << piece << "\n"
                                                             << info.toStdString();
    EXPECT_FALSE(info.contains("Unknown"));

    // The red band sits at 120..140 pt under the page's top margin, right of its text.
    const QImage page = pdf.renderPage(1, 72);
    const QColor band = page.pixelColor(PdfProbe::pixelOf({kMargin + 1500, kMargin + 130}, 72));
    EXPECT_TRUE(colorNear(band, QColor(252, 233, 234), 6)) << band.name().toStdString();

    // Requested and nested are only compared through the colours, so look at the pixels of
    // "2" (danger) and "-2" (warning) in the Remaining column: some are red and some amber.
    const QImage info72 = pdf.renderPage(2, 144);
    bool red = false;
    bool amber = false;
    for (int y = 0; y < info72.height(); ++y)
        for (int x = int(info72.width() * 0.55); x < int(info72.width() * 0.90); ++x) {
            const QColor c = info72.pixelColor(x, y);
            red = red || colorNear(c, QColor(0xE5, 0x48, 0x4D), 30);
            amber = amber || colorNear(c, QColor(0xF5, 0x9E, 0x0B), 30);
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(amber);
}

// A part the nest turned is stated as the parts library states it, in the part information
// table and in the nest page's Width and Length columns, and the document carries the job's
// name as its title. Rect 80×40 lies turned (40 wide, 80 long), Rect 120×30 upright.
TEST_F(ReportExportTest, partSizesAreTheLibrarysAndTheTitleIsTheJobsName)
{
    QList<PlacedGroup> groups{placedRect(kR80, 0, 0, 40, 80), placedRect(kR120, 100, 0, 120, 30)};
    showResult({withCopies(looseSheet("Steel", 980, 580, groups))});
    const PdfProbe pdf(exportReport());
    EXPECT_EQ(pdf.title(), QStringLiteral("Bracket"));
    const QString info = pdf.pageText(2);
    EXPECT_TRUE(info.contains(QString::fromUtf8("Rect 80×40 80 × 40"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QString::fromUtf8("Rect 120×30 120 × 30"))) << info.toStdString();
    EXPECT_FALSE(info.contains(QString::fromUtf8("40 × 80"))) << info.toStdString();

    // Name, width, length, cut length, area.
    const QString nest = pdf.pageText(3);
    EXPECT_TRUE(nest.contains(QString::fromUtf8("Rect 80×40 80 40 240 3200"))) << nest.toStdString();
    EXPECT_TRUE(nest.contains(QString::fromUtf8("Rect 120×30 120 30 300 3600"))) << nest.toStdString();
}

// Regression: copies asked beyond what a job holds of a part were never nested, yet the report
// read "PARTS REQUESTED 9999" and said nothing of the rest.
TEST_F(ReportExportTest, copiesAJobCouldNotHoldAreSaidInTheBand)
{
    // 5000 × 3 = 15000 copies asked of the first part, of which a job holds 9999; the layout
    // places 37 copies.
    showResult(fiveNests(), [this] {
        controller->setPartQuantity(0, 5000);
        controller->setMachineQuantity(3);
    });
    ASSERT_EQ(controller->partEntries().first().qty, 9999);
    qint64 held = 0;
    for (const NestingPartEntry &part : controller->partEntries())
        held += part.qty;
    const PdfProbe pdf(exportReport());
    const QString summary = pdf.pageText(1).simplified();
    EXPECT_TRUE(summary.contains(QStringLiteral("%1 of %2 parts could not be placed · 5001 of the %3 "
                                                "copies asked were never nested: a job holds at most "
                                                "9999 of a part")
                                     .arg(held - 37)
                                     .arg(held)
                                     .arg(held + 5001)))
        << summary.toStdString();
}

TEST_F(ReportExportTest, everythingPlacedDrawsNoBand)
{
    // Ask for exactly what the result places.
    showResult(fiveNests(), [this] {
        controller->setPartQuantity(0, 4);
        controller->setPartQuantity(2, 7);
        controller->setPartQuantity(3, 5);
    });
    const PdfProbe pdf(exportReport());
    const QString summary = pdf.pageText(1);
    EXPECT_FALSE(summary.contains("could not be placed"));
    EXPECT_TRUE(summary.contains("PARTS REQUESTED")) << summary.toStdString();
    const QImage page = pdf.renderPage(1, 72);
    EXPECT_EQ(page.pixelColor(PdfProbe::pixelOf({kMargin + 1500, kMargin + 130}, 72)),
              QColor(Qt::white));
}

// Regression: a nest ending at 491.5 mm (its 10 mm margin included) on the 1000 mm sheet read
// "Nest Length: 492 mm" beside "Remnant: 509 mm", 1001 mm in all. The two add up to the sheet's
// length as printed.
TEST_F(ReportExportTest, nestLengthAndRemnantAddUpToTheSheet)
{
    showResult({withCopies(looseSheet("Steel", 980, 580, {placedRect(kR80, 441.5, 0, 40, 30)}))});
    const QString page = PdfProbe(exportReport()).pageText(3);
    EXPECT_TRUE(page.contains("Nest Length: 492 mm")) << page.toStdString();
    EXPECT_TRUE(page.contains("Remnant: 508 mm")) << page.toStdString();
}

TEST_F(ReportExportTest, unweighedSheetsAndUnmatchedNamesAreSaidSo)
{
    // Loose sheets keep no material, so none can be weighed; "Spare" is no part of the job, so
    // no requirement can be matched. The second sheet, taller than wide, is drawn turned.
    showResult({withCopies(looseSheet("Loose", 500, 400, row(kCircle, 3, 0, 0))),
                withCopies(looseSheet("Loose", 400, 900, row("Spare", 2, 0, 0)))});
    const PdfProbe pdf(exportReport());
    const QString summary = pdf.pageText(1);
    EXPECT_EQ(summary.count(QStringLiteral("—")), 4) << summary.toStdString();
    EXPECT_TRUE(summary.contains(
        "returned to stock. 2 sheet(s) not weighed: no density or thickness."))
        << summary.toStdString();
    const QString info = pdf.pageText(2);
    EXPECT_EQ(info.count("Unknown"), 4) << info.toStdString();
    EXPECT_TRUE(pdf.pageText(4).contains("Material: — Dims: 400 × 900 mm")) << pdf.pageText(4).toStdString();
    EXPECT_TRUE(info.contains("Some placed parts cannot be matched to one part of the job, so "
                              "what was requested is not known. Nested counts are exact."));
}

// Regression: a drawing of two outlines gives two parts, both named after the file; the report
// then merged them into one row of one size and read "Unknown" for the requested and remaining
// copies of every part. Each part keeps its own row, size and counts, told apart by its tag.
TEST_F(ReportExportTest, partsSharingANameKeepTheirOwnRowsSizesAndCounts)
{
    PartImportController library;
    controller->setPartImportController(&library);
    const auto stored = [](const QString &name, int qty, double w, double h) {
        return QVariantMap{{"name", name}, {"qty", qty}, {"checked", true}, {"valid", true},
                           {"polygons", QVariantList{QVariantList{0, 0, w, 0, w, h, 0, h}}}};
    };
    // Copies in run order: Gusset 0-2, Gusset 3-4, Bracket 5, Plate 6-7.
    library.restoreParts({stored("Gusset", 3, 80, 40), stored("Gusset", 2, 50, 50),
                          stored("Bracket", 1, 60, 30), stored("Plate", 2, 100, 20)},
                         1);
    ASSERT_EQ(controller->adoptImportedParts(), 4);
    installStandInWorker();
    useSteelStock();
    ASSERT_FALSE(controller->ensureCurrentJob("Bracket").isEmpty());
    startRun();
    QList<PlacedGroup> placed;
    const int ids[] = {0, 1, 3, 4, 5, 6, 7};
    for (int i = 0; i < int(std::size(ids)); ++i)
        placed.append(placedCopy(*controller, ids[i], 10 + i * 110, 10));
    emit worker->finished({withCopies(looseSheet("Steel", 980, 580, placed))}, 7, 8);
    waitForThreadEnd();

    const PdfProbe pdf(exportReport());
    // "#", name and tag, size, requested, nested, remaining, nests.
    const QString info = pdf.pageText(2);
    for (const char *piece : {"1 Bracket 60 × 30 1 1 0 1", "2 Gusset #1 80 × 40 3 2 1 1",
                              "3 Gusset #2 50 × 50 2 2 0 1", "4 Plate 100 × 20 2 2 0 1"})
        EXPECT_TRUE(info.contains(QString::fromUtf8(piece))) << piece << "\n"
                                                             << info.toStdString();
    EXPECT_FALSE(info.contains("Unknown")) << info.toStdString();

    // The nest page: name and tag, width, length, cut length, area, in nest, by nest, in job.
    const QString nest = pdf.pageText(3);
    for (const char *piece : {"Gusset #1 80 40 240 3200 2 2 2", "Gusset #2 50 50 200 2500 2 2 2",
                              "Bracket 60 30 180 1800 1 1 1"})
        EXPECT_TRUE(nest.contains(QString::fromUtf8(piece))) << piece << "\n"
                                                             << nest.toStdString();

    // The one-sheet summary lists them apart too: name and tag, quantity, size as placed.
    const QString summaryPath = m_out.filePath("sheet.pdf");
    ASSERT_TRUE(controller->exportSheetSummary(summaryPath, 0));
    const QString sheet = PdfProbe(summaryPath).pageText(1);
    for (const char *piece : {"Gusset #1 2 80 × 40", "Gusset #2 2 50 × 50"})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(piece))) << piece << "\n"
                                                              << sheet.toStdString();
}

TEST_F(ReportExportTest, failedWritesReportAndLeaveTheJobAsItWas)
{
    showResult(fiveNests());
    const QString missing = m_out.filePath("missing/report.pdf");
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    EXPECT_FALSE(controller->exportReport(QUrl::fromLocalFile(missing).toString()));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.takeFirst().first().toString(), "Could not open PDF for writing: " + missing);
    EXPECT_EQ(status(), "nested");

    const QString kept = m_out.filePath("kept.pdf");
    {
        QFile old(kept);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
    }
    {
        const FileSizeLimit limit(4096);
        EXPECT_FALSE(controller->exportReport(kept));
    }
    ASSERT_EQ(errors.count(), 1);
    const QString message = errors.first().first().toString();
    EXPECT_TRUE(message.startsWith("Could not write PDF: " + kept + " (")) << message.toStdString();
    QFile old(kept);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old bytes"));
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files), QStringList({"kept.pdf"}));
    EXPECT_EQ(status(), "nested");
}

TEST_F(ReportExportTest, pageNumbersHoldOverGeneratedResults)
{
    struct Case {
        int nests;
        int names;
        bool wideSheet;
        int partPages;
    };
    const Case cases[] = {{1, 7, false, 1}, {5, 40, false, 2}, {30, 7, false, 1},
                          {40, 80, true, 5}};
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.nests << " nests, " << c.names << " names");
        if (!first) {
            controller.reset();
            controller = std::make_unique<NestingController>();
        }
        first = false;
        showResult(generated(c.nests, c.names, c.wideSheet));
        const int nestCount = c.nests + (c.wideSheet ? 1 : 0);
        const PdfProbe pdf(exportReport(QString("gen-%1.pdf").arg(c.nests)));
        const QStringList texts = checkPageNumbers(pdf, nestCount);

        const int overviewPages = nestCount > 24 ? 2 : 1;
        int infoPages = 0;
        for (const QString &text : texts)
            infoPages += text.startsWith("Part Info") ? 1 : 0;
        EXPECT_EQ(infoPages, c.partPages);
        EXPECT_TRUE(texts.at(overviewPages).startsWith("Part Info"));
        if (c.nests == 30) {
            EXPECT_TRUE(texts.at(0).contains("Nest 24"));
            EXPECT_FALSE(texts.at(0).contains("Nest 25"));
            EXPECT_TRUE(texts.at(1).contains("Nest 25") && texts.at(1).contains("Nest 30"));
            EXPECT_TRUE(texts.at(1).contains("Plate Info"));
        }
        if (c.names == 40) {
            // 34 rows fit on a page: rows 35 to 40 go to the second.
            const QString &second = texts.at(overviewPages + 1);
            EXPECT_TRUE(second.contains("35 N35") && second.contains("40 N40"))
                << second.toStdString();
            EXPECT_FALSE(second.contains("34 N34"));
        }
        if (c.wideSheet) {
            // 29 of the wide nest's 90 rows fit under its drawing; the other 61 go to one
            // continuation page, which repeats the header row.
            const int last = int(texts.size());
            for (int page = last - 1; page <= last; ++page)
                EXPECT_TRUE(texts.at(page - 1).contains(kNestTableHeader)) << page;
            EXPECT_TRUE(texts.at(last - 2).contains(QString("Nest No: %1 of %1").arg(nestCount)));
            EXPECT_TRUE(texts.at(last - 2).contains("29 W29"));
            EXPECT_FALSE(texts.at(last - 2).contains("30 W30"));
            EXPECT_FALSE(texts.at(last - 1).contains("Nest No:"));
            EXPECT_TRUE(texts.at(last - 1).contains("30 W30") && texts.at(last - 1).contains("90 W90"));
        }
    }
}

TEST_F(NestingControllerTest, demoPartsNestedByTheRealWorkerExportAsTheFullReport)
{
    controller->seedDemoParts();
    controller->setSheetEnabled(0, true);
    ASSERT_NO_FATAL_FAILURE(nestWithRealWorker(60000));
    ASSERT_FALSE(controller->nestResultSheets().isEmpty());

    QHash<QString, int> mixCounts;
    for (const QVariant &sheet : controller->resultSheets())
        for (const QVariant &entry : sheet.toMap().value("partMix").toList())
            mixCounts[entry.toMap().value("name").toString()] +=
                entry.toMap().value("count").toInt();
    ASSERT_EQ(mixCounts.size(), 7);

    QTemporaryDir out;
    const QString path = out.filePath("demo.pdf");
    ASSERT_TRUE(controller->exportReport(path));
    const PdfProbe pdf(path);
    const int pages = pdf.pageCount();
    ASSERT_GE(pages, 3);
    const QString info = pdf.pageText(2);
    ASSERT_TRUE(info.startsWith("Part Info")) << info.toStdString();
    // In the C collation the names sort by their code units.
    QStringList names = mixCounts.keys();
    std::sort(names.begin(), names.end());
    qsizetype from = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int count = mixCounts.value(names.at(i));
        // "#", name, size (two numbers around "×"), requested, nested.
        const QRegularExpression line(
            QString("\\b%1 %2 [0-9.]+ × [0-9.]+ %3 %3 0\\b")
                .arg(i + 1)
                .arg(QRegularExpression::escape(names.at(i)))
                .arg(count));
        const QRegularExpressionMatch match = line.match(info, from);
        EXPECT_TRUE(match.hasMatch()) << names.at(i).toStdString() << " " << count << "\n"
                                      << info.toStdString();
        if (match.hasMatch())
            from = match.capturedEnd();
    }
}
