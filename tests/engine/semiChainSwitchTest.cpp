// The third-copy search switch QUILLON_CHAIN_SEARCH is read once per process; every case runs
// in a process of its own and sets it before the first search.
#include "exactGeometry.h"
#include "messageCapture.h"
#include "polygonNestingSemi.h"
#include "semiShapes.h"

#include <gtest/gtest.h>

using namespace SemiShapes;

namespace {

// Ten copies of a shape whose pairs save under 8 %, placed in order with interlocking.
QStringList placedLines(QList<Group> &placed)
{
    QList<Group> parts;
    for (int i = 0; i < 10; ++i)
        parts.append(group(notchedParallelogram(100, 60, 15), i));
    PolygonNesting engine(rect(0, 0, 2000, 600), {}, {}, {}, 30, 60, 0.15, 2.0);
    engine.interlock = true;
    engine.skipInterlock = true;
    MessageCapture capture;
    placed = engine.semiDiscretePlacement(parts, identityOrder(parts.size()), nullptr);
    return capture.linesStartingWith(QStringLiteral("Interlock placed: "));
}

} // namespace

TEST(SemiChainSwitch, thirdCopiesExtendThePairIntoAChain)
{
    qputenv("QUILLON_CHAIN_SEARCH", "1");
    QList<Group> placed;
    const QStringList lines = placedLines(placed);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" chain=10 "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" chainGood=yes "))) << lines[0].toStdString();
    EXPECT_EQ(placed.size(), 10);
    EXPECT_EQ(ExactCheck::layoutProblems(placed, 2000, 600, 2.0), QStringList());
}

TEST(SemiChainSwitch, withoutTheSwitchPairsStayPairs)
{
    qunsetenv("QUILLON_CHAIN_SEARCH");
    QList<Group> placed;
    const QStringList lines = placedLines(placed);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines) {
        EXPECT_TRUE(line.contains(QStringLiteral(" chain=2 "))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QStringLiteral("chainGood=no step=(0.0,0.0) chainSaving=0.0%")))
            << line.toStdString();
    }
    EXPECT_EQ(placed.size(), 10);
    EXPECT_EQ(ExactCheck::layoutProblems(placed, 2000, 600, 2.0), QStringList());
}
