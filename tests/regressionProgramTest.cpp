// The regression mode run as the real program: streams, exit codes and what it leaves behind.
#include "regressionMode.h"
#include "regressionProgram.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The line after `line`, or "" when there is none.
QString lineAfter(const QStringList &lines, const QString &line)
{
    const qsizetype at = lines.indexOf(line);
    return at >= 0 && at + 1 < lines.size() ? lines.at(at + 1) : QString();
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
