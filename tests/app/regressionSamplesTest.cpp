// The regression mode end to end on the bundled sample drawings, run as the real program.
#include "regressionMode.h"
#include "regressionProgram.h"

#include "exactGeometry.h"
#include "layoutDumpCheck.h"
#include "nestingController.h"
#include "partImportController.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

const QString kSamples = QStringLiteral(ORBELANT_SOURCE_DIR "/samples");

// Copies asked for and net area in mm² of every drawing of a folder, read by the importer.
struct Demand {
    int copies = 0;
    double netArea = 0.0;
    // Rows that share a name are summed here, so the map can be compared directly with the
    // per-name counts gathered from the result's part mixes.
    QMap<QString, int> copiesByName;
};

// Reads the drawings in the test process, through the importer but without any nesting, so the
// tests get expected figures that do not come from the run they judge.
Demand demandOf(const QString &folder, int machineQuantity)
{
    PartImportController importer;
    for (const QString &path : listRegressionDrawings(folder))
        importer.importFile(path);
    // The quantity is set before the records are read, because the qty values summed below are
    // taken from those records.
    importer.setMachineQuantity(machineQuantity);
    Demand demand;
    for (const ImportedPart &part : importer.records()) {
        ExactCheck::Group group;
        // The first loop is the outer contour and the remaining ones are holes. value(0) and
        // mid(1) give an empty contour and an empty list for a part without loops, where at(0)
        // would assert.
        group.contour = part.loops.value(0);
        group.holes = part.loops.mid(1);
        demand.copies += part.qty;
        // The area of one copy is multiplied by its quantity: a part of 200 mm² asked for 3 times
        // adds 600 mm².
        demand.netArea += part.qty * ExactCheck::netArea(group);
        demand.copiesByName[part.name] += part.qty;
    }
    return demand;
}

// Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
// returns one. Output that does not parse gives an empty object, which callers then see as an
// empty sheet list.
QJsonObject summaryOf(const ProgramRun &run)
{
    EXPECT_TRUE(run.out.endsWith('\n'));
    EXPECT_EQ(run.out.count('\n'), 1) << "the summary is one line";
    return QJsonDocument::fromJson(run.out).object();
}

} // namespace

TEST(RegressionSamples, everyCopyIsPlacedOnceAndUtilisationMatchesNetArea)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const Demand demand = demandOf(kSamples, 1);
    const int files = int(listRegressionDrawings(kSamples).size());
    ASSERT_GT(demand.copies, 0);

    const ProgramRun run = runProgram(home, {QStringLiteral("--regression-dxf"), kSamples});
    ASSERT_EQ(run.exitCode, RegressionSheetsPlaced) << run.errorLines.join('\n').toStdString();
    // The first arg() fills both %1 places and the second fills %2, so with 3 drawings the line
    // must read "imported 3 part rows from 3 files; adopted 3". This holds only while each sample
    // drawing yields exactly one part row.
    EXPECT_TRUE(run.errorLines.contains(
        QStringLiteral("imported %1 part rows from %2 files; adopted %1").arg(files).arg(files)));

    const QJsonObject summary = summaryOf(run);
    const QJsonArray sheets = summary.value(QStringLiteral("sheets")).toArray();
    ASSERT_FALSE(sheets.isEmpty());
    int placed = 0;
    double placedNetArea = 0.0;
    QMap<QString, int> nestedByName;
    for (const QJsonValue &value : sheets) {
        const QJsonObject sheet = value.toObject();
        // No sheet size is passed on the command line, so 3000 by 1500 is what the run uses by
        // itself. The area sums below rely on the same two numbers.
        EXPECT_EQ(sheet.value(QStringLiteral("width")).toDouble(), 3000.0);
        EXPECT_EQ(sheet.value(QStringLiteral("height")).toDouble(), 1500.0);
        placed += sheet.value(QStringLiteral("parts")).toInt();
        // Utilisation is a fraction of the sheet, so multiplying by the sheet area turns it back
        // into mm²: 0.5 stands for 2,250,000 mm². Summed over the sheets it can be held against
        // the importer's net area.
        placedNetArea += sheet.value(QStringLiteral("utilization")).toDouble() * 3000.0 * 1500.0;
        // A drawing may be spread over several sheets, so its counts are added up under its name.
        for (const QJsonValue &mix : sheet.value(QStringLiteral("partMix")).toArray())
            nestedByName[mix.toObject().value(QStringLiteral("name")).toString()] +=
                mix.toObject().value(QStringLiteral("count")).toInt();
    }
    EXPECT_EQ(placed, demand.copies);
    // The total alone would still match if one drawing were placed once too often and another once
    // too few; the comparison by name catches that.
    EXPECT_EQ(nestedByName, demand.copiesByName);
    // Utilisation is the placed net area over the sheet area, holes excluded.
    EXPECT_NEAR(placedNetArea, demand.netArea, demand.netArea * 1e-3);
    // No fewer sheets than the area alone needs.
    EXPECT_GE(sheets.size(), qsizetype(std::ceil(demand.netArea / (3000.0 * 1500.0))));

    // The run made one job for the loose parts and stored its layout there.
    const QString data = home.filePath(QStringLiteral("Varnisk-data"));
    QFile catalogue(data + QStringLiteral("/jobs.json"));
    ASSERT_TRUE(catalogue.open(QIODevice::ReadOnly));
    const QJsonArray jobs = QJsonDocument::fromJson(catalogue.readAll()).array();
    // The home folder is new for this test, so the single entry can only come from this run.
    ASSERT_EQ(jobs.size(), 1);
    const QJsonObject job = jobs.at(0).toObject();
    const QString id = job.value(QStringLiteral("jobId")).toString();
    EXPECT_EQ(job.value(QStringLiteral("status")).toString(), QStringLiteral("nested"));
    EXPECT_TRUE(job.value(QStringLiteral("hasResult")).toBool());
    // The key must be absent altogether; a stored false would fail here too.
    EXPECT_FALSE(job.contains(QStringLiteral("runInProgress")));
    // partCount is the number of copies, not of part rows.
    EXPECT_EQ(job.value(QStringLiteral("partCount")).toInt(), demand.copies);
    EXPECT_EQ(job.value(QStringLiteral("resultSheetCount")).toInt(), sheets.size());
    // The job's id from the catalogue names both of its files: the job itself and its result.
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/jobs/") + id + QStringLiteral(".json")));
    EXPECT_TRUE(
        QFile::exists(data + QStringLiteral("/jobs/") + id + QStringLiteral(".result.json")));
}

// At spacing 0 the engine lays parts edge to edge, off by rounding by far less than 0.001 mm:
// the run's own checks and the independent one take them as touching.
TEST(RegressionSamples, touchingPartsAtSpacingZeroPassTheRunsChecksAndTheIndependentOne)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString dumpPath = home.filePath(QStringLiteral("layout.json"));
    // This changes the environment of the test process itself, so it has to be in place before the
    // program is started.
    qputenv("QUILLON_DUMP_LAYOUT", dumpPath.toLocal8Bit());
    const ProgramRun run = runProgram(home, {QStringLiteral("--regression-dxf"), kSamples,
                                             QStringLiteral("--spacing"), QStringLiteral("0")});
    // Unset before the first ASSERT after the run, since a failing ASSERT leaves the test at once
    // and the variable would stay set for later tests in this process.
    qunsetenv("QUILLON_DUMP_LAYOUT");
    ASSERT_EQ(run.exitCode, RegressionSheetsPlaced) << run.errorLines.join('\n').toStdString();

    EXPECT_TRUE(run.errorLines.filter(QStringLiteral("layout invariant failed")).isEmpty())
        << run.errorLines.join('\n').toStdString();
    EXPECT_TRUE(run.errorLines.filter(QStringLiteral("Known-good layout")).isEmpty())
        << run.errorLines.join('\n').toStdString();
    const QStringList identity = run.errorLines.filter(QStringLiteral("FINAL_IDENTITY"));
    // Must stop the test when the line is missing, because identity[0] is read next.
    ASSERT_EQ(identity.size(), 1);
    EXPECT_TRUE(identity[0].endsWith(QStringLiteral("valid=1"))) << identity[0].toStdString();

    const qsizetype sheets = summaryOf(run).value(QStringLiteral("sheets")).toArray().size();
    // The sheet count comes from the run's summary and the copy count from the importer, so the
    // dump is held against both. The last argument matches the spacing of 0 passed to the run.
    expectDumpPlacesEveryCopyOnceAndClear(dumpPath, sheets, demandOf(kSamples, 1).copies, 0.0);
}

// At the default spacing the parts of the samples need one sheet by area; the small parts join
// the big ones' sheet during placement, so that no sheet of fillers alone is made.
TEST(RegressionSamples, samplesEndOnOneSheetWithEveryCopyOnceAndClear)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString dumpPath = home.filePath(QStringLiteral("layout.json"));
    qputenv("QUILLON_DUMP_LAYOUT", dumpPath.toLocal8Bit());
    const ProgramRun run = runProgram(home, {QStringLiteral("--regression-dxf"), kSamples});
    qunsetenv("QUILLON_DUMP_LAYOUT");
    ASSERT_EQ(run.exitCode, RegressionSheetsPlaced) << run.errorLines.join('\n').toStdString();

    const int copies = demandOf(kSamples, 1).copies;
    EXPECT_TRUE(run.errorLines.filter(QStringLiteral("layout invariant failed")).isEmpty())
        << run.errorLines.join('\n').toStdString();
    // One arg() fills both places, so 40 copies give "total=40 unique=40 valid=1". Comparing whole
    // lists also demands that the line appears exactly once.
    EXPECT_EQ(run.errorLines.filter(QStringLiteral("FINAL_IDENTITY")),
              QStringList{QStringLiteral("FINAL_IDENTITY total=%1 unique=%1 valid=1").arg(copies)});
    const QStringList placement = run.errorLines.filter(
        QRegularExpression(QStringLiteral("^Multi-order pass 0 ")));
    ASSERT_EQ(placement.size(), 1) << run.errorLines.join('\n').toStdString();
    // The space after "sheets 1" is part of the match; without it a result of 10 sheets would pass
    // as well.
    EXPECT_TRUE(placement[0].startsWith(
        QStringLiteral("Multi-order pass 0 semi/area placed %1 sheets 1 ").arg(copies)))
        << placement[0].toStdString();
    const QStringList fills = run.errorLines.filter(
        QRegularExpression(QStringLiteral("^Repeat-aware fill: sheet ")));
    ASSERT_EQ(fills.size(), 1) << run.errorLines.join('\n').toStdString();
    // The space before the 0 matters: a line ending in "pool left 10" does not match.
    EXPECT_TRUE(fills[0].endsWith(QStringLiteral(" pool left 0"))) << fills[0].toStdString();
    EXPECT_EQ(summaryOf(run).value(QStringLiteral("sheets")).toArray().size(), 1);
    // The run gets no --spacing here, so the clearance to check is the default of 5 mm.
    expectDumpPlacesEveryCopyOnceAndClear(dumpPath, 1, copies, 5.0);
}
