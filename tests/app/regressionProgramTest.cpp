// The regression mode run as the real program: streams, exit codes and what it leaves behind.
#include "regressionMode.h"
#include "regressionProgram.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The line after `line`, or "" when there is none.
QString lineAfter(const QStringList &lines, const QString &line)
{
    const qsizetype at = lines.indexOf(line);
    return at >= 0 && at + 1 < lines.size() ? lines.at(at + 1) : QString();
}

// A folder "drawings" in `home` with one SVG rectangle of w x h mm per name.
struct Rectangle {
    const char *name;
    double w, h;
};
QString drawingsOf(const QTemporaryDir &home, std::initializer_list<Rectangle> rectangles)
{
    QDir(home.path()).mkdir(QStringLiteral("drawings"));
    const QString folder = home.filePath(QStringLiteral("drawings"));
    for (const Rectangle &r : rectangles) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(r.name) + QStringLiteral(".svg"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1mm\" "
                                  "height=\"%2mm\" viewBox=\"0 0 %1 %2\"><path d=\"M 0 0 L %1 0 "
                                  "L %1 %2 L 0 %2 Z\" fill=\"none\" stroke=\"black\"/></svg>\n")
                       .arg(r.w)
                       .arg(r.h)
                       .toUtf8());
    }
    return folder;
}

} // namespace

TEST(RegressionProgram, refusedRunOnAnEmptyFolderEndsAtOnceWithThree)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("drawings")));
    const ProgramRun run = runProgram(
        home, {QStringLiteral("--regression-dxf"), home.filePath(QStringLiteral("drawings"))});
    EXPECT_EQ(run.exitCode, RegressionNotStarted);
    const QString importLine = QStringLiteral("imported 0 part rows from 0 files; adopted 0");
    ASSERT_TRUE(run.errorLines.contains(importLine)) << run.errorLines.join('\n').toStdString();
    EXPECT_FALSE(lineAfter(run.errorLines, importLine).isEmpty());
    EXPECT_TRUE(run.out.isEmpty());
}

TEST(RegressionProgram, folderIsTheArgumentAfterTheFirstSwitch)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The second folder holds a drawing; only the first, missing one is read.
    QDir(home.path()).mkdir(QStringLiteral("second"));
    QFile drawing(home.filePath(QStringLiteral("second/part.svg")));
    ASSERT_TRUE(drawing.open(QIODevice::WriteOnly));
    drawing.close();
    const ProgramRun run = runProgram(
        home, {QStringLiteral("--regression-dxf"), home.filePath(QStringLiteral("first")),
               QStringLiteral("--regression-dxf"), home.filePath(QStringLiteral("second"))});
    EXPECT_EQ(run.exitCode, RegressionNotStarted);
    EXPECT_TRUE(run.errorLines.contains(
        QStringLiteral("imported 0 part rows from 0 files; adopted 0")));
}

// The bar is longer than the 3000 x 1500 sheet: it used to stop the placement of the plate too,
// so the run ended without a sheet (exit 4) and without a word about the bar.
TEST(RegressionProgram, partLargerThanTheSheetIsNamedAndTheOthersAreNested)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = drawingsOf(home, {{"bar", 4000, 100}, {"plate", 1000, 500}});
    const ProgramRun run = runProgram(home, {QStringLiteral("--regression-dxf"), folder});

    EXPECT_EQ(run.exitCode, RegressionSheetsPlaced);
    const QJsonArray sheets = QJsonDocument::fromJson(run.out).object().value("sheets").toArray();
    ASSERT_EQ(sheets.size(), 1) << run.out.toStdString();
    const QJsonArray mix = sheets.at(0).toObject().value("partMix").toArray();
    ASSERT_EQ(mix.size(), 1);
    EXPECT_EQ(mix.at(0).toObject().value("name").toString(), QStringLiteral("plate"));
    EXPECT_EQ(sheets.at(0).toObject().value("parts").toInt(), 1);
    EXPECT_TRUE(run.errorLines.contains(QStringLiteral(
        "Nest run: \"bar\" (4000 x 100 mm, 1 copy) fits on no sheet and is left unplaced — the "
        "largest sheet, \"Sheet 1\" (3000 x 1500 mm usable), takes parts up to 2995 x 1495 mm "
        "with the spacing of 5 mm")))
        << run.errorLines.join('\n').toStdString();
}

// A margin of 800 mm leaves nothing of the 1500 mm sheet height: the sheet used to be nested edge
// to edge, into the band that was to stay clear, and reported as a success.
TEST(RegressionProgram, sheetWithoutRoomInsideItsMarginIsRefused)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = drawingsOf(home, {{"plate", 1000, 500}});
    const ProgramRun run = runProgram(
        home, {QStringLiteral("--regression-dxf"), folder, QStringLiteral("--margin"),
               QStringLiteral("800")});

    EXPECT_EQ(run.exitCode, RegressionNotStarted);
    EXPECT_TRUE(run.out.isEmpty());
    const QString refusal = QStringLiteral("Sheet \"Sheet 1\" (3000 × 1500 mm) is left out of this "
                                           "run — its edge margin of 800 mm leaves no room for "
                                           "parts.");
    ASSERT_TRUE(run.errorLines.contains(refusal)) << run.errorLines.join('\n').toStdString();
    EXPECT_EQ(lineAfter(run.errorLines, refusal),
              QStringLiteral("No usable sheet with positive dimensions."));
}
