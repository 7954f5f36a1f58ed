// The late-sheet search's engine work with the real engine: one part into the only gap that the
// groups staying on the sheet leave, the anchored repartition of a weak class of sheets, the
// anchor refill around a kept part, and a whole search over three sheets.
#include "nestingLateSheet.h"
#include "nestingPasses.h"
#include "nestingPlacement.h"

#include "lateSheetFixtures.h"
#include "messageCapture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace LateSheetFixtures;
using namespace SheetFixtures;

TEST(LateSheetEngine, placesOnePartIntoTheGapBetweenFixedGroups)
{
    // Two 140 mm wide plates leave a 115 mm gap in the middle of a 400 x 200 sheet; the 80 mm
    // square of the other sheet fits nowhere else.
    const QList<SheetNestResult> layout{
        sheetOf("R", 400, 200,
                {{1, QPointF(2.5, 2.5), 140, 195, {}}, {2, QPointF(257.5, 2.5), 140, 195, {}}}),
        sheetOf("W", 400, 200, {{10, QPointF(2.5, 2.5), 80, 80, {}}})};
    Search search(layout);

    MessageCapture capture;
    QList<PlacedGroup> out;
    ASSERT_TRUE(placeItemsAroundFixed(search.context, layout[0], layout[0].groups, {10}, out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].sourceItemId, 10);
    const QRectF placed = out[0].contour.boundingRect();
    EXPECT_GE(placed.left(), 142.5 + kSpacing - 1e-6);
    EXPECT_LE(placed.right(), 257.5 - kSpacing + 1e-6);
    expectClearAndCongruent(layout[0].groups, out, search.sourceCache, layout[0]);
    EXPECT_EQ(search.engineCalls, 1);
    EXPECT_TRUE(capture.lines(QtWarningMsg).isEmpty())
        << qPrintable(capture.lines(QtWarningMsg).join('\n'));
}

namespace {

// `count` plates of 200 x 125 mm in rows of four from the top-left corner, ids from `first`.
QList<Copy> plateRows(int first, int count)
{
    QList<Copy> copies;
    for (int i = 0; i < count; ++i) {
        copies.append({first + i, QPointF(2.5 + 205 * (i % 4), 2.5 + 130 * (i / 4)), 200, 125,
                       {}, QStringLiteral("Plate")});
    }
    return copies;
}

} // namespace

TEST(LateSheetEngine, anchoredRepartitionEmptiesTheTailOfAWeakClass)
{
    // Fills 0.5, 0.45 and 0.2, all below the dense gate: everything is pooled, and two sheets
    // hold it.
    const QList<SheetNestResult> layout{sheetOf("A", 1000, 1000, plateRows(0, 20)),
                                        sheetOf("B", 1000, 1000, plateRows(20, 18)),
                                        sheetOf("C", 1000, 1000, plateRows(38, 8))};
    Search search(layout);
    const QSet<int> all = idSet(0, 46);
    const double netArea = 46 * 200 * 125;
    int improvements = 0;
    MessageCapture capture;
    lateSheetAnchoredRepartition(search.context, search.layout, all, netArea, improvements);

    EXPECT_EQ(improvements, 1);
    ASSERT_EQ(search.layout.size(), 2);
    expectEveryCopyOnce(search.layout, all, kSpacing);
    double placed = 0.0;
    for (const SheetNestResult &sheet : std::as_const(search.layout)) {
        for (const PlacedGroup &g : sheet.groups) {
            placed += groupNetArea(g);
            EXPECT_EQ(Congruence::mismatch(
                          Congruence::shapeOfLoops(search.sourceCache.value(g.sourceItemId).loops),
                          Congruence::shapeOf(g)),
                      QString());
        }
    }
    EXPECT_NEAR(placed, netArea, 1e-6);
    const QStringList kept = capture.linesStartingWith("Late-sheet anchored repartition kept:");
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept.first().endsWith("sheets 3 -> 2")) << qPrintable(kept.first());
    EXPECT_TRUE(capture.lines(QtWarningMsg).isEmpty())
        << qPrintable(capture.lines(QtWarningMsg).join('\n'));
}

TEST(LateSheetEngine, anchorRefillPlacesDonorsAroundTheAnchorsInBothFrames)
{
    // A 995 x 560 anchor across the top; the receiver's 200 mm plate and the weakest sheet's four
    // 210 mm squares are to go into the band below it.
    const QList<SheetNestResult> layout{
        sheetOf("R", 1000, 1000,
                {{1, QPointF(2.5, 2.5), 995, 560, {}}, {2, QPointF(2.5, 567.5), 200, 200, {}}}),
        sheetOf("W", 1000, 1000,
                {{30, QPointF(2.5, 2.5), 210, 210, {}}, {31, QPointF(217.5, 2.5), 210, 210, {}},
                 {32, QPointF(432.5, 2.5), 210, 210, {}},
                 {33, QPointF(647.5, 2.5), 210, 210, {}}})};
    Search search(layout);
    const SheetNestResult &receiver = search.layout[0];
    const QList<PlacedGroup> anchors{receiver.groups.first()};
    QList<PlacedGroup> outGroups;
    QSet<int> outIds;
    MessageCapture capture;
    ASSERT_TRUE(lateSheetAnchorRefill(search.context, receiver, anchors, {2, 30, 31, 32, 33}, {2},
                                      outGroups, outIds))
        << qPrintable(capture.lines().join('\n'));
    EXPECT_GE(outIds.size(), 2);
    EXPECT_TRUE(outIds.contains(2)) << "the large receiver part is never left out";
    EXPECT_EQ(groupIdSet(outGroups), outIds);
    expectClearAndCongruent(anchors, outGroups, search.sourceCache, receiver);
    EXPECT_LE(search.engineCalls, 2);
    EXPECT_TRUE(capture.lines(QtWarningMsg).isEmpty())
        << qPrintable(capture.lines(QtWarningMsg).join('\n'));
}

TEST(LateSheetEngine, searchMovesTheWeakestSheetsPartsIntoTheOthersHeadroom)
{
    // Two sheets with a large plate and room below it, and a third with six 150 mm squares that
    // fit into that room.
    QList<SheetNestResult> layout{
        sheetOf("A", 1000, 1000, {{1, QPointF(2.5, 2.5), 995, 600, {}}}),
        sheetOf("B", 1000, 1000, {{2, QPointF(2.5, 2.5), 995, 550, {}}}),
        sheetOf("C", 1000, 1000, squareRows(idRange(10, 6), 150, kSpacing, 1000))};
    QHash<int, SourceLoops> cache;
    QList<int> order;
    cacheSources(layout, cache, order);
    const QSet<int> all = QSet<int>{1, 2} | idSet(10, 6);
    NestingWorker worker({}, {}, {}, {}, kSpacing);
    MessageCapture capture;
    lateSheetLns(worker, layout);

    const QStringList finish = capture.linesStartingWith("Late-sheet LNS finished:");
    ASSERT_EQ(finish.size(), 1) << qPrintable(capture.lines().join('\n'));
    static const QRegularExpression counts(
        QStringLiteral("^Late-sheet LNS finished: (\\d+) accepted, (\\d+) engine calls, \\d+ ms$"));
    const QRegularExpressionMatch m = counts.match(finish.first());
    ASSERT_TRUE(m.hasMatch()) << qPrintable(finish.first());
    EXPECT_GE(m.captured(1).toInt(), 1);
    EXPECT_LE(m.captured(2).toInt(), 72);
    EXPECT_LT(layout.size(), 3);
    expectEveryCopyOnce(layout, all, kSpacing);
    for (const SheetNestResult &sheet : std::as_const(layout))
        expectClearAndCongruent({}, sheet.groups, cache, sheet);
    EXPECT_TRUE(capture.lines(QtWarningMsg).isEmpty())
        << qPrintable(capture.lines(QtWarningMsg).join('\n'));
}
