// The no-fit-polygon placer end to end: log lines, shape memory, fixed parts and layouts
// checked by the independent exact geometry.
#include "../../bench/mixedParts.h"
#include "congruence.h"
#include "exactGeometry.h"
#include "messageCapture.h"
#include "polygonNestingGeometry.h"
#include "polygonNestingNfp.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace NfpPlacer;
using MixedParts::rectangle;

namespace {

PolygonGroup part(const QPolygonF &contour, const QString &name, int id,
                  const QList<QPolygonF> &holes = {})
{
    PolygonGroup g;
    g.contour = contour;
    g.name = name;
    g.id = id;
    g.holes = holes;
    for (qsizetype i = 0; i < holes.size(); ++i)
        g.holeNames.append(QStringLiteral("Hole"));
    return g;
}

QList<int> inputOrder(qsizetype n)
{
    QList<int> order;
    for (int i = 0; i < n; ++i)
        order.append(i);
    return order;
}

QRectF boundsOf(const PolygonGroup &g)
{
    return g.contour.boundingRect();
}

QStringList placementLines(const MessageCapture &log)
{
    QStringList lines = log.lines(QtDebugMsg);
    lines.removeIf([](const QString &l) { return l.startsWith(QStringLiteral("Group ")); });
    return lines;
}

} // namespace

TEST(NfpPlacement, emptyOrderWritesOnlyTheVariantLines)
{
    PolygonNesting engine(rectangle(0, 0, 1000, 500), {}, {}, {}, 30, 60, 0.15, 2.0);
    const QList<PolygonGroup> groups{part(rectangle(0, 0, 100, 50), QStringLiteral("Plate"), 1),
                                     part(rectangle(0, 0, 30, 30), QStringLiteral("Tab"), 2)};
    MessageCapture log;
    EXPECT_TRUE(engine.nfpPlacement(groups, {}, nullptr).isEmpty());
    EXPECT_EQ(log.lines(QtDebugMsg),
              (QStringList{QStringLiteral("Group 0 \"Plate\" variants: 4 bounds at 0deg: 100 x 50 bounds at 90deg: 50 x 100"),
                           QStringLiteral("Group 1 \"Tab\" variants: 4 bounds at 0deg: 30 x 30 bounds at 90deg: 30 x 30")}));
}

TEST(NfpPlacement, outOfRangeEntriesAreSkippedAndProgressCountsOrderPositions)
{
    PolygonNesting engine(rectangle(0, 0, 1000, 500), {}, {}, {}, 30, 60, 0.15, 2.0);
    const QList<PolygonGroup> groups{part(rectangle(0, 0, 100, 50), QStringLiteral("A"), 1),
                                     part(rectangle(0, 0, 60, 40), QStringLiteral("B"), 2),
                                     part(rectangle(0, 0, 30, 80), QStringLiteral("C"), 3)};
    QList<std::array<int, 3>> calls;
    engine.progressCallback = [&](int done, int placed, int total) { calls.append({done, placed, total}); };

    const QList<PolygonGroup> placed = engine.nfpPlacement(groups, {-1, 0, 3, 1, 2}, nullptr);
    ASSERT_EQ(placed.size(), 3);
    EXPECT_EQ(calls, (QList<std::array<int, 3>>{{1, 0, 5}, {3, 1, 5}, {4, 2, 5}}));

    calls.clear();
    PolygonNesting again(rectangle(0, 0, 1000, 500), {}, {}, {}, 30, 60, 0.15, 2.0);
    again.progressCallback = engine.progressCallback;
    again.nfpPlacement(groups, inputOrder(3), nullptr);
    EXPECT_EQ(calls, (QList<std::array<int, 3>>{{0, 0, 3}, {1, 1, 3}, {2, 2, 3}}));
}

// A part larger than the sheet gets the container windows only and fails; its later copies are
// skipped without a search or a line.
TEST(NfpPlacement, partLargerThanTheSheetFailsOnceAndCopiesAreSkippedSilently)
{
    PolygonNesting engine(rectangle(0, 0, 1000, 500), {}, {}, {}, 30, 60, 0.15, 2.0);
    QList<PolygonGroup> groups;
    for (int i = 0; i < 3; ++i)
        groups.append(part(rectangle(0, 0, 1200, 600), QStringLiteral("Big"), 10 + i));
    MessageCapture log;
    EXPECT_TRUE(engine.nfpPlacement(groups, inputOrder(3), nullptr).isEmpty());
    const QStringList lines = placementLines(log);
    EXPECT_EQ(lines.count(QStringLiteral("FAILED group 0 \"Big\" sz: 1200 x 600 holes: 0 gaps: 4 tried: 0 skipSz: 4 grid: 0 placed: 0 free: 1 | boundsF: 0 collisionF: 0 containF: 0")), 1)
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Best candidate for group 0 : variantIdx= -1 score= -1 \"NONE\"")));
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("group 1")) || line.contains(QStringLiteral("group 2")))
            << line.toStdString();
}

// The second copy goes first one part height plus twice the spacing below the first, in the
// same rotation, without a search; the slide then closes the gap to exactly the spacing.
TEST(NfpPlacement, repeatedShapeIsPlacedBelowThePreviousCopyWithoutSearch)
{
    PolygonNesting engine(rectangle(0, 0, 1000, 500), {}, {}, {}, 30, 60, 0.15, 2.0);
    const QList<PolygonGroup> groups{part(rectangle(0, 0, 100, 50), QStringLiteral("Plate"), 1),
                                     part(rectangle(0, 0, 100, 50), QStringLiteral("Plate"), 2)};
    MessageCapture log;
    const QList<PolygonGroup> placed = engine.nfpPlacement(groups, inputOrder(2), nullptr);
    ASSERT_EQ(placed.size(), 2);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("NFP: trying")).size(), 1);
    EXPECT_EQ(boundsOf(placed[0]), QRectF(0, 450, 100, 50));
    EXPECT_EQ(boundsOf(placed[1]), QRectF(0, 398, 100, 50));
    const QStringList best = log.linesStartingWith(QStringLiteral("Best candidate for group 1 :"));
    ASSERT_EQ(best.size(), 1);
    EXPECT_TRUE(best[0].startsWith(QStringLiteral("Best candidate for group 1 : variantIdx= 0 score=")));
    EXPECT_TRUE(best[0].endsWith(QStringLiteral("\"rotation=0\"")));
    EXPECT_TRUE(ExactCheck::layoutProblems(placed, 1000, 500, 2.0).isEmpty());
}

// A sheet that the frame nearly fills: the only room for the block is the frame's window.
TEST(NfpPlacement, partGoesIntoTheHoleOfAFixedFrame)
{
    PolygonNesting engine(rectangle(0, 0, 500, 450), {}, {}, {}, 30, 60, 0.15, 5.0);
    QList<PolygonGroup> fixed{part(rectangle(0, 0, 400, 400), QStringLiteral("Frame"), 1,
                                         {rectangle(50, 50, 300, 300)})};
    const QList<PolygonGroup> groups{part(rectangle(0, 0, 200, 200), QStringLiteral("Block"), 2)};
    const QList<PolygonGroup> placed = engine.nfpPlacement(groups, {0}, &fixed);
    ASSERT_EQ(placed.size(), 1);
    EXPECT_TRUE(QRectF(50, 50, 300, 300).contains(boundsOf(placed[0])));
    EXPECT_TRUE(ExactCheck::layoutProblems(fixed + placed, 500, 450, 5.0).isEmpty());
}

TEST(NfpPlacement, nullAndEmptyFixedListsPlaceAlike)
{
    const QList<PolygonGroup> groups{part(rectangle(0, 0, 100, 50), QStringLiteral("A"), 1),
                                     part(MixedParts::disc(40, 40, 40, 24), QStringLiteral("B"), 2)};
    QList<PolygonGroup> none;
    PolygonNesting first(rectangle(0, 0, 400, 300), {}, {}, {}, 30, 60, 0.15, 2.0);
    PolygonNesting second(rectangle(0, 0, 400, 300), {}, {}, {}, 30, 60, 0.15, 2.0);
    const QList<PolygonGroup> a = first.nfpPlacement(groups, inputOrder(2), nullptr);
    const QList<PolygonGroup> b = second.nfpPlacement(groups, inputOrder(2), &none);
    ASSERT_EQ(a.size(), 2);
    ASSERT_EQ(b.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(a[i].contour, b[i].contour);
}

// Regression: a mirror image has the same point count, area and box as its original. When the
// original found no place, the mirror image must still be searched.
TEST(NfpPlacement, mirrorImageIsNotSkippedAfterItsOriginalFailed)
{
    const QPolygonF shape({QPointF(0, 0), QPointF(100, 0), QPointF(100, 20), QPointF(30, 20),
                           QPointF(30, 60), QPointF(0, 60)});
    QPolygonF mirrored;
    for (const QPointF &p : shape)
        mirrored.append(QPointF(100 - p.x(), p.y()));
    // The sheet is the mirror image grown by 1 mm: only the mirror image fits in it.
    const QPolygonF sheet = NestGeometry::offsetOutline(mirrored, 1.0);
    PolygonNesting engine(sheet, {}, {}, {}, 30, 60, 0.15, 0.0);
    const QList<PolygonGroup> groups{part(shape, QStringLiteral("Bracket"), 1),
                                     part(mirrored, QStringLiteral("Bracket mirrored"), 2)};
    const QList<int> classes = shapeClasses(groups);
    EXPECT_NE(classes[0], classes[1]);
    const QList<PolygonGroup> placed = engine.nfpPlacement(groups, inputOrder(2), nullptr);
    ASSERT_EQ(placed.size(), 1);
    EXPECT_EQ(placed[0].id, 2);
}

TEST(ShapeClasses, onlyTranslatedCopiesShareAClass)
{
    const QPolygonF shape({QPointF(0, 0), QPointF(100, 0), QPointF(100, 20), QPointF(0, 20)});
    const QList<PolygonGroup> groups{
        part(shape, QStringLiteral("A"), 1),
        part(shape.translated(250, -40), QStringLiteral("A moved"), 2),
        part(shape, QStringLiteral("A with hole"), 3, {rectangle(10, 5, 10, 10)}),
        part(QPolygonF({QPointF(0, 0), QPointF(100, 0), QPointF(100, 20), QPointF(0, 20)}).translated(0.5, 0), QStringLiteral("A again"), 4),
    };
    EXPECT_EQ(shapeClasses(groups), (QList<int>{0, 0, 1, 0}));
}

TEST(NfpPlacement, stopBeforeTheCallPlacesNothing)
{
    PolygonNesting engine(rectangle(0, 0, 1000, 500), {}, {}, {}, 30, 60, 0.15, 2.0);
    engine.cancelFlag = true;
    MessageCapture log;
    const QList<PolygonGroup> groups{part(rectangle(0, 0, 100, 50), QStringLiteral("A"), 1)};
    EXPECT_TRUE(engine.nfpPlacement(groups, {0}, nullptr).isEmpty());
    EXPECT_TRUE(placementLines(log).isEmpty());
}

TEST(NfpPlacement, degenerateContainerHasNoFreeRegion)
{
    PolygonNesting engine(QPolygonF({QPointF(0, 0), QPointF(100, 0)}), {}, {}, {}, 30, 60, 0.15, 2.0);
    MessageCapture log;
    const QList<PolygonGroup> groups{part(rectangle(0, 0, 10, 10), QStringLiteral("A"), 1)};
    EXPECT_TRUE(engine.nfpPlacement(groups, {0}, nullptr).isEmpty());
    EXPECT_TRUE(placementLines(log).isEmpty());
}

// A search slower than the threshold counts; after the fourth slow group the grid search runs
// first, so the NFP search no longer runs for groups the grid can place.
TEST(NfpPlacement, fourthSlowShapeSwitchesToGridFirst)
{
    PolygonNesting engine(rectangle(0, 0, 3000, 1500), {}, {}, {}, 30, 60, 0.15, 2.0);
    QList<PolygonGroup> groups;
    for (int i = 0; i < 6; ++i)
        groups.append(part(rectangle(0, 0, 100 + 10 * i, 50), QStringLiteral("P%1").arg(i), i));
    PlacerTuning everySearchIsSlow;
    everySearchIsSlow.slowShapeMs = -1;
    MessageCapture log;
    const QList<PolygonGroup> placed = runNfpPlacement(engine, groups, inputOrder(6), nullptr, everySearchIsSlow);
    EXPECT_EQ(placed.size(), 6);
    const QStringList slow = log.linesStartingWith(QStringLiteral("Slow NFP shape #"));
    ASSERT_EQ(slow.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(slow[i].startsWith(QStringLiteral("Slow NFP shape # %1 ( ").arg(i + 1))) << slow[i].toStdString();
        EXPECT_TRUE(slow[i].contains(QStringLiteral("ms) | NFP phases ms: mink= "))) << slow[i].toStdString();
        EXPECT_TRUE(slow[i].contains(QStringLiteral("| collisionChecks= "))) << slow[i].toStdString();
    }
    const QStringList lines = log.lines(QtDebugMsg);
    const qsizetype disabling = lines.indexOf(QStringLiteral("Disabling NFP — switching to grid-first for remaining shapes"));
    ASSERT_GE(disabling, 0);
    EXPECT_EQ(lines.indexOf(slow[3]) + 1, disabling);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("NFP: trying")).size(), 4);
    EXPECT_TRUE(ExactCheck::layoutProblems(placed, 3000, 1500, 2.0).isEmpty());

    PolygonNesting normal(rectangle(0, 0, 3000, 1500), {}, {}, {}, 30, 60, 0.15, 2.0);
    log.clear();
    normal.nfpPlacement(groups, inputOrder(6), nullptr);
    EXPECT_TRUE(log.linesStartingWith(QStringLiteral("Slow NFP shape #")).isEmpty());
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("NFP: trying")).size(), 6);
}

// Sixty parts of every kind, sloped and curved edges included, on one sheet: every part is
// placed once, inside the sheet and at least the spacing from every other, by an exact check
// that shares no code with the placer.
TEST(NfpPlacement, mixedJobKeepsSheetAndSpacing)
{
    const QList<PolygonGroup> groups = MixedParts::parts(60);
    PolygonNesting engine(rectangle(0, 0, 3000, 1500), {}, {}, {}, 30, 60, 0.15, 3.0);
    engine.nfpCandidateLimit = 128;
    const QList<PolygonGroup> placed = engine.nfpPlacement(groups, inputOrder(groups.size()), nullptr);
    ASSERT_EQ(placed.size(), groups.size());
    EXPECT_EQ(ExactCheck::layoutProblems(placed, 3000, 1500, 3.0), QStringList());
    QSet<int> ids;
    for (const PolygonGroup &g : placed) {
        ids.insert(g.id);
        EXPECT_NEAR(ExactCheck::netArea(g), ExactCheck::netArea(groups[g.id]), 0.5) << g.name.toStdString();
        EXPECT_EQ(g.holes.size(), groups[g.id].holes.size());
        EXPECT_EQ(Congruence::mismatch(Congruence::shapeOf(groups[g.id]), Congruence::shapeOf(g)),
                  QString())
            << g.name.toStdString();
    }
    EXPECT_EQ(ids.size(), groups.size());
}

// The search's best place here is the far corner at the high-y edge (contact with the sheet
// beats contact with the fixed part, whose grown box is 2 mm away); the slide then moves the
// part left until it stands exactly the spacing from the fixed part, without moving it in y.
TEST(NfpPlacement, slideMovesAPartAtTheHighEdgeOnlyInX)
{
    PolygonNesting engine(rectangle(0, 0, 1000, 500), {}, {}, {}, 30, 60, 0.15, 4.0);
    QList<PolygonGroup> fixed{part(rectangle(0, 0, 200, 500), QStringLiteral("Fixed"), 1)};
    const QList<PolygonGroup> groups{part(rectangle(0, 0, 100, 50), QStringLiteral("Tab"), 2)};
    const QList<PolygonGroup> placed = engine.nfpPlacement(groups, {0}, &fixed);
    ASSERT_EQ(placed.size(), 1);
    EXPECT_EQ(boundsOf(placed[0]), QRectF(204, 450, 100, 50));
}

// A stopped call answers what it had placed: the worker keeps that on a sheet a stop
// interrupts.
TEST(NfpPlacement, stopDuringTheRunReturnsThePlacementsSoFar)
{
    const QList<PolygonGroup> groups = MixedParts::parts(60);
    PolygonNesting engine(rectangle(0, 0, 3000, 1500), {}, {}, {}, 30, 60, 0.15, 3.0);
    engine.nfpCandidateLimit = 128;
    engine.progressCallback = [&](int, int placed, int) {
        if (placed == 10)
            engine.cancelFlag = true;
    };
    const QList<PolygonGroup> placed = engine.nfpPlacement(groups, inputOrder(groups.size()), nullptr);
    EXPECT_GE(placed.size(), 10);
    EXPECT_LT(placed.size(), groups.size());
    EXPECT_EQ(ExactCheck::layoutProblems(placed, 3000, 1500, 3.0), QStringList());
}

TEST(NfpPlacement, exhaustedTimeBudgetReturnsTheValidPartialLayout)
{
    const QList<PolygonGroup> groups = MixedParts::parts(60);
    PolygonNesting engine(rectangle(0, 0, 3000, 1500), {}, {}, {}, 30, 60, 0.15, 3.0);
    engine.nfpTimeBudgetMs = 1;
    const QList<PolygonGroup> placed = engine.nfpPlacement(groups, inputOrder(groups.size()), nullptr);
    EXPECT_LT(placed.size(), groups.size());
    EXPECT_EQ(ExactCheck::layoutProblems(placed, 3000, 1500, 3.0), QStringList());
}
