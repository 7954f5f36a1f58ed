// Best-of-batch placement, pre-pairing and interlocking of same-shape pairs.
#include "exactGeometry.h"
#include "messageCapture.h"
#include "polygonNestingSemi.h"
#include "semiShapes.h"

#include <gtest/gtest.h>

using namespace NestRaster;
using namespace SemiShapes;

namespace {

// Each copy's id equals its index in the list. Together with identityOrder this makes list index,
// order position and id the same number, which the position checks below count on.
QList<Group> copies(const QPolygonF &outline, int count)
{
    QList<Group> parts;
    for (int i = 0; i < count; ++i)
        parts.append(group(outline, i));
    return parts;
}

// Takes the rightmost bounding-box edge over the placed contours. The sheets here start at x = 0,
// so that edge is the sheet length consumed; an empty layout gives 0.
double usedLength(const QList<Group> &placed)
{
    double right = 0.0;
    for (const Group &g : placed)
        right = std::max(right, g.contour.boundingRect().right());
    return right;
}

// Holds the engine, the parts and an identity order for one run, so that a test can call single
// steps of the placer and look at its state between them. The sheet starts at (0, 0) and
// interlocking is on.
struct RunFixture {
    RunFixture(double w, double h, double spacing, const QList<Group> &parts)
        : engine(rect(0, 0, w, h), {}, {}, {}, 30, 60, 0.15, spacing)
        , groups(parts)
        , order(identityOrder(parts.size()))
    {
        engine.interlock = true;
    }
    SemiPlacementRun run()
    {
        // A resolution of 0.0 leaves the cell width to the spacing: a spacing of 2.0 gives columns
        // 2 wide.
        SemiPlacementRun r(engine, groups, order,
                           rasterGeometryFor(engine.container.boundingRect(), 0.0, engine.spacing));
        // The tests enter the run at a step of their choice, such as prePair or nextBatch, so the
        // shape keys are built before the run is handed out.
        r.buildShapeKeys();
        return r;
    }
    PolygonNesting engine;
    QList<Group> groups;
    QList<int> order;
};

} // namespace

TEST(SemiInterlock, modeChoiceAndBatchSizes)
{
    PolygonNesting engine(rect(0, 0, 100, 100), {}, {}, {}, 30, 60, 0.15, 2.0);
    // 700 positions is the last count that still uses best-of-batch and 701 the first that does
    // not. The cases with 10 positions are well under that limit, so there the flags alone decide:
    // skipInterlock wins over interlock, and without interlock the mode is off.
    struct Case {
        bool interlock;
        bool skip;
        int positions;
        bool bestOfBatch;
    } const cases[] = {{true, false, 700, true}, {true, false, 701, false}, {true, true, 10, false},
                       {false, false, 10, false}};
    for (const Case &c : cases) {
        engine.interlock = c.interlock;
        engine.skipInterlock = c.skip;
        EXPECT_EQ(usesBestOfBatch(engine, c.positions), c.bestOfBatch) << c.positions;
    }
    // The first number is how many positions come from the front of the sorted list, the second is
    // the size of the whole batch. Longer orders get batches half as large.
    EXPECT_EQ(batchSizes(50), std::make_pair(16, 32));
    EXPECT_EQ(batchSizes(200), std::make_pair(16, 32));
    EXPECT_EQ(batchSizes(300), std::make_pair(8, 16));
}

TEST(SemiInterlock, batchTakesTheLargestThenTheSmallestWaitingPositions)
{
    RunFixture f(1000, 1000, 2.0, copies(rect(0, 0, 10, 10), 50));
    SemiPlacementRun run = f.run();
    const QList<int> sorted = identityOrder(50); // pretend: largest first
    // With position 0 done and position 1 reserved, 48 of the 50 positions are waiting: 2 to 49.
    run.done[0] = true;
    run.reservedBy[1] = 7; // a reserved second position waits for its first
    const QList<int> batch = run.nextBatch(sorted, 16, 32);
    ASSERT_EQ(batch.size(), 32);
    EXPECT_EQ(batch.mid(0, 3), QList<int>({2, 3, 4}));
    // The front share is 16 positions, 2 to 17. The other 16 are taken from the back, walking
    // inwards from 49, so the last one is 49 - 15 = 34.
    EXPECT_EQ(batch[15], 17);
    EXPECT_EQ(batch[16], 49);
    EXPECT_EQ(batch[31], 34);
    // With fewer waiting positions than the front share, the batch is simply all of them, and none
    // is taken a second time from the back.
    const QList<int> few = run.nextBatch({2, 3, 4}, 16, 32);
    EXPECT_EQ(few, QList<int>({2, 3, 4}));
}

TEST(SemiInterlock, prePairingReservesConcaveCopiesTwoByTwo)
{
    RunFixture f(2000, 1000, 2.0, copies(notchedParallelogram(100, 60, 15), 5));
    SemiPlacementRun run = f.run();
    // Set by hand, so that the outcome does not depend on the process-wide pre-pairing switch.
    run.prePairingOn = true;
    run.prePair();
    EXPECT_EQ(run.prePairStats.reservedPairs, 2);
    // partnerOf leads from the first member to the second, reservedBy from the second back to the
    // first, and -1 means none. Five copies give the pairs 0-1 and 2-3; position 4 is left over
    // and stays free.
    EXPECT_EQ(run.partnerOf, std::vector<int>({1, -1, 3, -1, -1}));
    EXPECT_EQ(run.reservedBy, std::vector<int>({-1, 0, -1, 2, -1}));
    const ChainResult r = chainSearch(run.sameShapeKey[0], groupLoops(f.groups[0]), 0.0, 2.0);
    ASSERT_TRUE(pairCapable(r));
    // The first member carries the weight of the pair, reduced by what interlocking saves but
    // never under one part: a saving of 0.2 gives 1.6, a saving of 0.6 gives 0.8 and is raised to
    // 1.0. The second member keeps the plain weight.
    EXPECT_DOUBLE_EQ(run.pairWeight[0], std::max(1.0, 2.0 * (1.0 - r.saving)));
    EXPECT_DOUBLE_EQ(run.pairWeight[1], 1.0);

    // Convex, or concave but filling too little of its box: never reserved.
    for (const QPolygonF &outline :
         {QPolygonF({QPointF(0, 0), QPointF(100, 0), QPointF(130, 60), QPointF(30, 60)}),
          uShape(100, 60, 60, 45)}) {
        // Sheet, spacing and number of copies are the same as above, so only the outline can be
        // the reason that nothing is reserved.
        RunFixture other(2000, 1000, 2.0, copies(outline, 5));
        SemiPlacementRun otherRun = other.run();
        otherRun.prePairingOn = true;
        otherRun.prePair();
        EXPECT_EQ(otherRun.prePairStats.reservedPairs, 0);
    }
}

TEST(SemiInterlock, reservedPairsArePlacedTogether)
{
    RunFixture f(2000, 1000, 2.0, copies(notchedParallelogram(100, 60, 15), 6));
    MessageCapture capture;
    // The full placement call takes pre-pairing from the process switch QUILLON_PREPAIR, which is
    // on when unset. The three reservations expected below need it on.
    const QList<Group> placed = f.engine.semiDiscretePlacement(f.groups, f.order, nullptr);
    EXPECT_EQ(placed.size(), 6);
    EXPECT_EQ(ExactCheck::layoutProblems(placed, 2000, 1000, 2.0), QStringList());
    const QStringList summary = capture.linesStartingWith(QStringLiteral("Interlock summary:"));
    ASSERT_EQ(summary.size(), 1);
    EXPECT_TRUE(summary[0].endsWith(QStringLiteral("prepair 3 reserved, 3 pairs placed, 0 released")))
        << summary[0].toStdString();
}

TEST(SemiInterlock, failedPairCommitPlacesTheFirstAloneAndCountsARelease)
{
    RunFixture f(1000, 500, 2.0, copies(notchedParallelogram(100, 60, 15), 2));
    SemiPlacementRun run = f.run();
    run.prePairingOn = true;
    // The reservation is written directly in the form prePair would leave it, both directions
    // included.
    run.partnerOf[0] = 1;
    run.reservedBy[1] = 0;
    // A pair disc whose partner offset is zero: the second member lands on the first.
    run.pairBuilt[0] = true;
    run.pairDiscs[0][0] = (*run.shapeDiscs(0))[0];
    run.pairOffsets[0][0] = QPointF(0, 0);
    // A refused pair must leave nothing behind: neither member may stay in the result, and no
    // column may count as used.
    EXPECT_FALSE(run.commitPair(0, 1, 10, 100.0, 0));
    EXPECT_TRUE(run.result.isEmpty());
    EXPECT_EQ(run.raster.usedColumns, 0);

    // The planted pair is still reserved, so the batch run meets it, gives it up and places both
    // parts singly. The layout check would fail if the zero offset had been used.
    run.runBestOfBatch();
    EXPECT_EQ(run.result.size(), 2);
    EXPECT_EQ(run.prePairStats.releasedPairs, 1);
    EXPECT_EQ(run.prePairStats.placedPrePairs, 0);
    EXPECT_EQ(ExactCheck::layoutProblems(run.result, 1000, 500, 2.0), QStringList());
}

TEST(SemiInterlock, loneConcavePartReportsNoPartner)
{
    PolygonNesting engine(rect(0, 0, 500, 300), {}, {}, {}, 30, 60, 0.15, 2.0);
    engine.interlock = true;
    MessageCapture capture;
    const QList<Group> placed = engine.semiDiscretePlacement({group(lShape(80, 60), 0)}, {0}, nullptr);
    EXPECT_EQ(placed.size(), 1);
    // The whole list is compared, so an additional line or a different order of the two lines
    // fails as well.
    EXPECT_EQ(capture.linesStartingWith(QStringLiteral("Interlock")),
              QStringList({QStringLiteral("Interlock skip: P0 has no unplaced same-shape partner"),
                           QStringLiteral("Interlock summary: 0 placed, 0 attempts, 1 irregular candidates, "
                                          "1 no partner, 0 no useful offset, 0 fit rejected; prepair 0 "
                                          "reserved, 0 pairs placed, 0 released")}));

    // Regular parts write nothing at all.
    capture.clear();
    // The two rectangles have the same shape, so a partner is available; the silence, which
    // includes the summary, comes from their being regular.
    engine.semiDiscretePlacement({group(rect(0, 0, 80, 60), 0), group(rect(0, 0, 80, 60), 1)}, {0, 1}, nullptr);
    EXPECT_TRUE(capture.linesStartingWith(QStringLiteral("Interlock")).isEmpty());
}

TEST(SemiInterlock, pairNeedsAThreePercentSaving)
{
    // The limit of 0.03 is inclusive, and a large saving counts for nothing when the search found
    // no chain.
    struct Case {
        bool found;
        double saving;
        bool capable;
    } const cases[] = {{true, 0.03, true}, {true, 0.029, false}, {false, 0.5, false}};
    for (const Case &c : cases) {
        ChainResult r;
        r.found = c.found;
        r.saving = c.saving;
        EXPECT_EQ(pairCapable(r), c.capable) << c.saving;
    }
}

TEST(SemiInterlock, nearlyRectangularCopiesFindNoUsefulOffset)
{
    // A plate with a small notch is concave, but a turned copy saves nothing.
    const QPolygonF plate({QPointF(0, 0), QPointF(45, 0), QPointF(45, 4), QPointF(55, 4), QPointF(55, 0),
                           QPointF(100, 0), QPointF(100, 50), QPointF(0, 50)});
    PolygonNesting engine(rect(0, 0, 1000, 500), {}, {}, {}, 30, 60, 0.15, 2.0);
    engine.interlock = true;
    MessageCapture capture;
    const QList<Group> placed = engine.semiDiscretePlacement(copies(plate, 2), {0, 1}, nullptr);
    EXPECT_EQ(placed.size(), 2);
    const QStringList skips = capture.linesStartingWith(QStringLiteral("Interlock skip: P0"));
    ASSERT_FALSE(skips.isEmpty());
    // Only the text around the saving is compared, so the exact percentage may change without
    // failing the test.
    EXPECT_TRUE(skips[0].startsWith(QStringLiteral("Interlock skip: P0 -> same part, no useful 180deg offset (saving ")));
    EXPECT_TRUE(skips[0].endsWith(QStringLiteral("%)")));
    const QStringList summary = capture.linesStartingWith(QStringLiteral("Interlock summary:"));
    ASSERT_EQ(summary.size(), 1);
    EXPECT_TRUE(summary[0].contains(QStringLiteral("1 no useful offset, 1 fit rejected;"))) << summary[0].toStdString();
}

TEST(SemiInterlock, combCopiesInterlockAndKeepSpacing)
{
    const QList<Group> parts = copies(comb(3, 12, 20, 80, 20), 40);
    // In order: no interlocking, best-of-batch (40 positions are under its limit), and
    // interlocking with best-of-batch switched off. The indices into lengths below follow this
    // order.
    struct Mode {
        bool interlock;
        bool skip;
    } const modes[] = {{false, false}, {true, false}, {true, true}};
    std::vector<double> lengths;
    for (const Mode &m : modes) {
        PolygonNesting engine(rect(0, 0, 3000, 400), {}, {}, {}, 30, 60, 0.15, 3.0);
        engine.interlock = m.interlock;
        engine.skipInterlock = m.skip;
        MessageCapture capture;
        const QList<Group> placed = engine.semiDiscretePlacement(parts, identityOrder(parts.size()), nullptr);
        EXPECT_EQ(placed.size(), 40) << m.interlock << m.skip;
        EXPECT_EQ(ExactCheck::layoutProblems(placed, 3000, 400, 3.0), QStringList()) << m.interlock << m.skip;
        const bool interlocked = !capture.linesStartingWith(QStringLiteral("Interlock placed: trigger ")).isEmpty();
        EXPECT_EQ(interlocked, m.interlock) << m.skip;
        // Some twenty pairs, but the trace stops at twelve lines per call.
        const qsizetype traces = capture.linesStartingWith(QStringLiteral("Interlock placed: ")).size()
            + capture.linesStartingWith(QStringLiteral("Interlock skip: ")).size();
        // Placed and skip lines share the one limit of twelve, hence the sum of both.
        EXPECT_EQ(traces, m.interlock ? 12 : 0) << m.skip;
        lengths.push_back(usedLength(placed));
    }
    RecordProperty("lengthInterlockOff", QString::number(lengths[0], 'f', 1).toStdString());
    RecordProperty("lengthBestOfBatch", QString::number(lengths[1], 'f', 1).toStdString());
    RecordProperty("lengthInOrderInterlock", QString::number(lengths[2], 'f', 1).toStdString());
    // Only best-of-batch is required to beat the plain layout. The length of the in-order mode is
    // recorded as a test property but not checked.
    EXPECT_LT(lengths[1], lengths[0]);
}
