// The R12 DXF export of the shown result: the exact bytes of a small drawing, the drawing as an
// independent reader sees it over fixtures that probe the sheet offsets, the skipped loops and
// the extents, the refusals and failures with what they leave on disk, and the job's mark.
#include "dxfReadBack.h"
#include "fileSizeLimit.h"
#include "jobStoreRecordsFixture.h"

#include <QDir>
#include <QLocale>
#include <QUrl>

namespace {

// Every part here is named "P", as the checks in this file look at outlines, files and job records
// and not at part names. Tests that need a hole pass it as a separate loop.
PlacedGroup group(const QPolygonF &contour, const QList<QPolygonF> &holes = {})
{
    PlacedGroup g;
    g.name = QStringLiteral("P");
    g.contour = contour;
    g.holes = holes;
    return g;
}

// The first corner is not repeated at the end, so the loop has four points. expectDrawing compares
// vertex counts, and a fifth, closing point would change the count it expects; the polyline is
// closed by its flag instead.
QPolygonF square(double x, double y, double side)
{
    return QPolygonF({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}

// The square of the expected file: (0,0) (100,0) (100,50) (0,50) on one 200 × 100 sheet.
QList<SheetNestResult> squareResult()
{
    // The outline is kept in sheet coordinates, where y runs from 0 to 50. The drawing negates y,
    // so its lowest edge lies at -50.
    return {looseSheet("S", 200, 100,
                       {group(QPolygonF({{0, 0}, {100, 0}, {100, 50}, {0, 50}}))})};
}

// Only loops of zero or one point: nothing to draw.
QList<SheetNestResult> singlePointResult()
{
    // The contour and the first hole have one point each and the second hole has none, which
    // covers both sizes below the two points that a written loop needs.
    return {looseSheet("S", 200, 100,
                       {group(QPolygonF({{5, 5}}), {QPolygonF({{7, 7}}), QPolygonF()})})};
}

// Two 3000 mm sheets and a narrower third, a part on each at the sheet's top edge.
QList<SheetNestResult> wideSheetsResult()
{
    // Each sheet starts 100 to the right of the one before it: 3000 + 100 = 3100, then 3100 + 3000
    // + 100 = 6200. The last part's x of 1250.5 therefore becomes 7450.5, a value with both
    // thousands and a fraction, which the locale test depends on.
    return {looseSheet("W", 3000, 1500, {group(square(0, 0, 40)), group(square(2950, 1450, 50))}),
            looseSheet("W", 3000, 1500, {group(square(10, 0, 40))}),
            looseSheet("N", 2000, 1000, {group(square(1250.5, 300, 20))})};
}

// A file that cannot be opened reads as empty, so a caller that compares two results has to make
// sure that at least one of them holds something.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder is fixed at compile time by joining the macro's string literal to the path. A missing
// reference file gives an empty array, which is why the first test asserts that it is not empty
// before it relies on the comparison.
QByteArray expectedSquareFile()
{
    return readAll(QStringLiteral(ORBELANT_TEST_DATA_DIR "/export/squareSheet.dxf"));
}

} // namespace

// Adds to the run records a folder for drawings and a way to bring a result on show through a
// whole run, so that an export finds both sheets to draw and a job to mark.
class DxfExportTest : public RunRecordsTest
{
protected:
    // `sheets` as the final result of a run on job "A", which the run marks "nested".
    void showResult(const QList<SheetNestResult> &sheets)
    {
        // The job has to be saved before a run can be prepared on it, and the run prepared before
        // its final result arrives. The closing status check fixes the starting point of the
        // export tests: "nested" is the state that a successful export turns into "exported".
        startWith({savedEntry(kIdA, "A", "draft")});
        prepareRunOn("A");
        runToFinal(sheets);
        ASSERT_EQ(controller->nestResultSheets().size(), sheets.size());
        ASSERT_EQ(job(kIdA).value("status").toString(), "nested");
    }

    QString target(const QString &name = QStringLiteral("nest.dxf")) const
    {
        return m_out.filePath(name);
    }

    // GoogleTest builds a new fixture for each test, so no drawing passes from one test to the
    // next. Cases looped inside one test do share this folder and have to clear it themselves.
    QTemporaryDir m_out;
};

TEST_F(DxfExportTest, squareSheetGivesTheExpectedBytesAndMarksTheJob)
{
    struct Case {
        const char *name;
        QList<SheetNestResult> sheets;
    };
    // Coordinates within half a micrometre of the square's, on both sides of zero, round to
    // the same six decimals, and a value that rounds to zero carries no sign.
    const Case cases[] = {
        {"the square", squareResult()},
        {"the square off by less than half a micrometre",
         {looseSheet("S", 200, 100,
                     {group(QPolygonF({{-2e-7, 3e-7}, {100.0000004, -1e-9}, {99.9999996, 50},
                                       {1e-7, 50.0000001}}))})}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The old controller goes first, so none is alive while its catalogue is deleted. Without
        // the clean catalogue and target, the job already marked "exported" and the drawing of the
        // previous case could satisfy the checks of this one.
        controller.reset();
        QFile::remove(catalogue());
        QFile::remove(target());
        showResult(c.sheets);
        // The spy can be made only after showResult, as the reset above left no controller to
        // watch.
        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        // The target is given as a file URL here, while the other tests pass a plain path; both
        // forms have to reach the same file.
        EXPECT_TRUE(controller->exportDxf(QUrl::fromLocalFile(target()).toString()));
        EXPECT_EQ(errors.count(), 0);

        const QByteArray bytes = readAll(target());
        const QByteArray expected = expectedSquareFile();
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(bytes, expected);
        // If the bytes match, these checks also apply to the reference file, and so catch one
        // replaced by a copy with CR LF line ends, non-ASCII text or no end marker.
        EXPECT_FALSE(bytes.contains('\r'));
        EXPECT_TRUE(
            std::all_of(bytes.begin(), bytes.end(), [](char ch) { return uchar(ch) < 0x80; }));
        EXPECT_TRUE(bytes.endsWith("\n0\nEOF\n"));

        const QVariantMap entry = job(kIdA);
        EXPECT_EQ(entry.value("status").toString(), "exported");
        EXPECT_TRUE(entry.value("lastExportedAt").toString().endsWith('Z'));
        // Nothing but the drawing is left in the folder.
        EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files), QStringList{"nest.dxf"});
    }
}

TEST_F(DxfExportTest, readerFindsEveryWrittenOutlineWhereItBelongs)
{
    // `expected` is the drawing in drawing coordinates: each sheet moved right by the
    // sheet offsets given, y negated.
    struct Case {
        const char *name;
        QList<SheetNestResult> sheets;
        // Written out by hand so that the test does not repeat the exporter's own sum. An empty
        // sheet still takes its room: the part after the empty 1200 sheet moves by 1200 + 100 =
        // 1300.
        QList<double> offsets;
        qsizetype polylines;
    };
    // Three points pass the two-point minimum, so this loop is drawn. It lies far from the square
    // ending at 60, so counting it in the extents would show.
    const QPolygonF coincident({{400, 300}, {400, 300}, {400, 300}});
    // In the single-point case the first part gives its contour and the square hole, and the
    // second gives only its two-point hole although its own contour is dropped: three polylines.
    const Case cases[] = {
        {"a part with two holes",
         {looseSheet("S", 500, 400,
                     {group(QPolygonF({{10.25, 10}, {210, 10}, {210, 110.5}, {10.25, 110.5}}),
                            {square(20, 20, 30), QPolygonF({{100, 20}, {180, 20}, {140, 90}})})})},
         {0},
         3},
        {"two 3000 mm sheets and a third", wideSheetsResult(), {0, 3100, 6200}, 4},
        {"an empty first sheet",
         {looseSheet("E", 1200, 600, {}), looseSheet("S", 800, 600, {group(square(0, 0, 50))})},
         {0, 1300},
         1},
        {"single-point loops",
         {looseSheet("S", 500, 400,
                     {group(square(0, 0, 100), {QPolygonF({{50, 50}}), square(10, 10, 20)}),
                      group(QPolygonF({{300, 300}}), {QPolygonF({{310, 310}, {320, 320}})})})},
         {0},
         3},
        {"an outline whose points all coincide",
         {looseSheet("S", 500, 400, {group(coincident), group(square(10, 10, 50))})},
         {0},
         2},
        {"only an outline whose points all coincide",
         {looseSheet("S", 500, 400, {group(coincident)})},
         {0},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        QFile::remove(catalogue());
        showResult(c.sheets);
        ASSERT_TRUE(controller->exportDxf(target()));

        QList<QPolygonF> expected;
        for (qsizetype s = 0; s < c.sheets.size(); ++s) {
            for (const PlacedGroup &g : c.sheets[s].groups) {
                // expectDrawing pairs polylines by index, so the order of sheets, then parts, then
                // contour before holes is itself under test.
                QList<QPolygonF> loops{g.contour};
                loops += g.holes;
                for (const QPolygonF &loop : loops) {
                    if (loop.size() < 2)
                        continue;
                    QPolygonF outline;
                    for (const QPointF &p : loop)
                        outline.append({p.x() + c.offsets[s], -p.y()});
                    expected.append(outline);
                }
            }
        }
        // The hand-written count guards the loop above: a mistake in its skip rule fails here
        // instead of shifting the expected outlines unnoticed.
        ASSERT_EQ(expected.size(), c.polylines);
        expectDrawing(readBackDxf(target()), expected);
    }
}

TEST_F(DxfExportTest, coincidentOutlineDoesNotWidenTheExtents)
{
    showResult({looseSheet("S", 500, 400,
                           {group(QPolygonF({{400, 300}, {400, 300}})), group(square(10, 10, 50))})});
    ASSERT_TRUE(controller->exportDxf(target()));
    const QJsonObject header = readBackDxf(target()).value("header").toObject();
    // The square covers 10 to 60 on both axes. Negating y swaps the ends, so the smallest y is -60
    // and the largest -10; counting the coincident loop would give 400 and -300 instead.
    EXPECT_EQ(readPoint(header.value("$EXTMIN")), QPointF(10, -60));
    EXPECT_EQ(readPoint(header.value("$EXTMAX")), QPointF(60, -10));
}

TEST_F(DxfExportTest, refusalsAndFailuresLeaveTheTargetAndTheJobAlone)
{
    enum class Result { None, Square, SinglePoints, ManySquares };
    struct Case {
        const char *name;
        Result result;
        bool missingFolder;
        QByteArray oldBytes;   // empty: no file at the target beforehand
        rlim_t sizeLimit;      // 0: no limit
        QString message;       // "%1" stands for the target's path
        bool withReason;       // the message ends with the system's reason in brackets
    };
    const QString cannotOpen = QStringLiteral("Could not open DXF for writing: %1");
    const QString cannotWrite = QStringLiteral("Could not write DXF: %1");
    // The missing folder wins over an empty drawing, so the target is opened before the loops are
    // found to be too short.
    const Case cases[] = {
        {"no result", Result::None, false, {}, 0,
         "No nesting result yet — run the nest first.", false},
        {"no result, existing file", Result::None, false, "old drawing\n", 0,
         "No nesting result yet — run the nest first.", false},
        {"missing folder", Result::Square, true, {}, 0, cannotOpen, false},
        {"missing folder, nothing to draw", Result::SinglePoints, true, {}, 0, cannotOpen, false},
        {"nothing to draw", Result::SinglePoints, false, "old drawing\n", 0,
         "Nothing placed — DXF would be empty.", false},
        {"commit under a size limit", Result::Square, false, "old drawing\n", 64, cannotWrite,
         true},
        {"size limit past the first buffer", Result::ManySquares, false, "old drawing\n", 40000,
         cannotWrite, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        QFile::remove(catalogue());
        // Clears the old target and any "missing" folder, then creates the same path again, which
        // m_out still refers to.
        QDir(m_out.path()).removeRecursively();
        QDir().mkpath(m_out.path());
        switch (c.result) {
        case Result::None:
            startWith({savedEntry(kIdA, "A", "draft")});
            prepareRunOn("A");
            break;
        case Result::Square:
            showResult(squareResult());
            break;
        case Result::SinglePoints:
            showResult(singlePointResult());
            break;
        case Result::ManySquares: {
            QList<PlacedGroup> groups;
            // Forty columns and ten rows at a pitch of 60: the last square starts at (2340, 540)
            // and ends at (2390, 590), well inside the sheet.
            for (int i = 0; i < 400; ++i)
                groups.append(group(square(60 * (i % 40), 60 * (i / 40), 50)));
            showResult({looseSheet("S", 3000, 1500, groups)});
            break;
        }
        }
        const QString path = c.missingFolder ? m_out.filePath("missing/nest.dxf") : target();
        if (!c.oldBytes.isEmpty())
            writeBytes(path, c.oldBytes);
        // Taken after the run, as the run itself changes the job's status.
        const QByteArray catalogueBefore = readBytes(catalogue());
        const QString statusBefore = job(kIdA).value("status").toString();

        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        bool exported = true;
        {
            // The limit object exists only around the export and is destroyed before the checks
            // and the next case's setup.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit = std::make_unique<FileSizeLimit>(c.sizeLimit);
            exported = controller->exportDxf(path);
        }
        EXPECT_FALSE(exported);
        // Stops here if nothing was reported, as first() below needs an entry.
        ASSERT_EQ(errors.count(), 1);
        const QString message = errors.first().first().toString();
        const QString head = c.message.contains("%1") ? c.message.arg(path) : c.message;
        EXPECT_EQ(message, c.withReason ? head + " (File too large)" : head);

        EXPECT_EQ(readBytes(catalogue()), catalogueBefore);
        EXPECT_FALSE(job(kIdA).contains("lastExportedAt"));
        EXPECT_EQ(job(kIdA).value("status").toString(), statusBefore);
        EXPECT_FALSE(QFileInfo::exists(m_out.filePath("missing")));
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // would be noticed.
        const QStringList left = QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden);
        if (c.oldBytes.isEmpty()) {
            EXPECT_EQ(left, QStringList());
        } else {
            EXPECT_EQ(left, QStringList{"nest.dxf"});
            EXPECT_EQ(readAll(path), c.oldBytes);
        }
    }
}

TEST_F(DxfExportTest, draftStaysADraftAfterAnExport)
{
    showResult(squareResult());
    // The run left the job "nested"; setting it back by hand shows that the drawing is written all
    // the same, but a draft gets neither the new status nor a time stamp.
    controller->setJobStatus(kIdA, "draft");
    EXPECT_TRUE(controller->exportDxf(target()));
    EXPECT_EQ(readAll(target()), expectedSquareFile());
    EXPECT_EQ(job(kIdA).value("status").toString(), "draft");
    EXPECT_FALSE(job(kIdA).contains("lastExportedAt"));
}

TEST_F(DxfExportTest, secondExportReplacesTheWholeFile)
{
    showResult(wideSheetsResult());
    ASSERT_TRUE(controller->exportDxf(target()));
    const qint64 firstSize = QFileInfo(target()).size();

    runToFinal(squareResult());
    ASSERT_TRUE(controller->exportDxf(target()));
    const QByteArray expected = expectedSquareFile();
    // Keeps the premise true: only a longer first file could leave a tail behind the second
    // drawing.
    ASSERT_GT(firstSize, expected.size());
    EXPECT_EQ(readAll(target()), expected);
    EXPECT_EQ(job(kIdA).value("status").toString(), "exported");
}

TEST_F(DxfExportTest, germanDefaultLocaleChangesNoByte)
{
    showResult(wideSheetsResult());
    ASSERT_TRUE(controller->exportDxf(target("c.dxf")));
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(QLocale().toString(1250.5, 'f', 1), "1.250,5");
    // Kept in variables and asserted after the default is restored, so a failed export does not
    // leave the German locale set for later tests.
    const bool exported = controller->exportDxf(target("de.dxf"));
    runToFinal(squareResult());
    const bool squareExported = controller->exportDxf(target("square.dxf"));
    QLocale::setDefault(before);

    ASSERT_TRUE(exported);
    ASSERT_TRUE(squareExported);
    const QByteArray bytes = readAll(target("de.dxf"));
    // Equality with the first file alone would not show that a number with thousands and a
    // fraction was written at all.
    EXPECT_TRUE(bytes.contains("\n7450.500000\n")) << "the third sheet's part at 6200 + 1250.5";
    EXPECT_EQ(bytes, readAll(target("c.dxf")));
    EXPECT_EQ(readAll(target("square.dxf")), expectedSquareFile());
}
