// The main entry point's initial order, score and result lists, and largest-first placement.
#include "../../bench/mixedParts.h"
#include "messageCapture.h"
#include "polygonNesting.h"
#include "polygonNestingOrder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Group = PolygonNesting::PolygonGroup;

// Gives four corners from (x, y) without repeating the first as a closing point.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

// The contour starts at the origin and has no holes; tests that need holes or a shifted part
// change the group afterwards. An id of -1 stands for a group without a part id.
Group part(const QString &name, int id, double w, double h)
{
    Group g;
    g.name = name;
    g.id = id;
    g.contour = rect(0, 0, w, h);
    return g;
}

// The engine's flat input lists for the given groups.
using Job = MixedParts::EngineInput;

// Holds the lists that the engine's runGA fills through its reference parameters.
struct RunResult {
    QList<QPolygonF> solution;
    QList<QString> names;
    QList<double> fitness;
    QList<int> placements;
};

// Starts from empty lists, so what a test reads comes from this run. The test of an empty job
// calls the engine directly instead, because it needs lists that already hold something.
RunResult runGA(PolygonNesting &engine)
{
    RunResult r;
    engine.runGA(r.solution, r.names, r.fitness, r.placements);
    return r;
}

QStringList placedNames(const QList<Group> &groups)
{
    QStringList names;
    for (const Group &g : groups)
        names.append(g.name);
    return names;
}

} // namespace

TEST(InitialOrder, comparatorTable)
{
    using NestOrder::orderKey;
    const NestOrder::OrderKey square = orderKey(part("sq", 0, 10, 10));   // area 100, side 10
    const NestOrder::OrderKey wide = orderKey(part("wide", 1, 20, 5));    // area 100, side 20
    const NestOrder::OrderKey big = orderKey(part("big", 2, 12, 12));     // area 144, sum 24
    const NestOrder::OrderKey thin = orderKey(part("thin", 3, 40, 1));    // area 40, sum 41
    // The indexes are the input positions of a and b, passed apart from the keys; aFirst is the
    // expected answer.
    struct Case {
        const char *what;
        NestOrder::OrderKey a, b;
        int indexA, indexB, mode;
        bool aFirst;
    };
    // Where a is expected first by size, it has the higher index 1, so input order cannot explain
    // the result. For thin against big, area gives 40 to 144 but the longer side 40 to 12 and the
    // side sum 41 to 24, which is why the winner changes with the mode. A full tie answers false
    // even though a has the lower index, as a strict ordering for sorting must.
    const Case cases[] = {
        {"mode 0: equal areas, larger side first", wide, square, 1, 0, 0, true},
        {"mode 0: reverse pair", square, wide, 0, 1, 0, false},
        {"mode 2: equal areas fall back to larger area, then larger side", wide, square, 1, 0, 2, true},
        {"mode 7 behaves as mode 0", wide, square, 1, 0, 7, true},
        {"mode -1 behaves as mode 0", big, square, 1, 0, -1, true},
        {"mode 0: larger area first", big, thin, 1, 0, 0, true},
        {"mode 2: smaller area first", thin, big, 1, 0, 2, true},
        {"mode 1: larger side first", thin, big, 1, 0, 1, true},
        {"mode 3: larger side sum first", thin, big, 1, 0, 3, true},
        {"mode 4: input order only", thin, big, 0, 1, 4, true},
        {"mode 4: input order only, reversed", big, thin, 1, 0, 4, false},
        {"full tie: neither first", square, square, 0, 1, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NestOrder::compareInitialOrder(c.a, c.b, c.indexA, c.indexB, c.mode), c.aFirst) << c.what;
}

// The first placed group is named "<name>_1", so the names show the order the placer got.
TEST(InitialOrder, runGAPlacesInTheOrderOfItsMode)
{
    struct Case {
        int placementMode, orderMode;
        const char *first;
    };
    // The two areas are equal at 100 and square comes first in the input. So "wide_1" shows that
    // the longer side, 20 against 10, broke the tie, and "square_1" that order mode 4 kept the
    // input order, under either placer.
    const Case cases[] = {{0, 0, "wide_1"}, {0, 2, "wide_1"}, {0, 7, "wide_1"}, {0, 4, "square_1"},
                          {1, 0, "wide_1"}, {1, 4, "square_1"}};
    const Job job({part("square", 0, 10, 10), part("wide", 1, 20, 5)});
    for (const Case &c : cases) {
        PolygonNesting engine(rect(0, 0, 200, 100), job.loops, job.names, job.ids, 30, 60, 0.15, 2.0);
        engine.placementMode = c.placementMode;
        engine.orderMode = c.orderMode;
        const RunResult r = runGA(engine);
        // Stops here on a wrong count, since first() must not be called on an empty list.
        ASSERT_EQ(r.names.size(), 2) << c.placementMode << " " << c.orderMode;
        EXPECT_EQ(r.names.first(), c.first) << c.placementMode << " " << c.orderMode;
        EXPECT_EQ(engine.groupCount, 2);
    }
}

TEST(InitialOrder, secondCopyNamesFollowTheLoops)
{
    Group first = part("Plain", 1, 5, 5);
    Group p = part("P", 2, 50, 50);
    p.holes = {rect(5, 5, 10, 10), rect(30, 30, 10, 10)};
    // One name for two holes: the second must get a name made from its group's name and its hole
    // number, "P_hole2".
    p.holeNames = {"H"};
    EXPECT_EQ(NestOrder::loopNames({first, p}), QList<QString>({"Plain_1", "P_2", "H_2", "P_hole2_2"}));
    const QList<QPolygonF> loops = NestOrder::flattenGroups({first, p});
    // Each group gives its contour and then its holes, so Plain is loop 0, P is loop 1 and the
    // holes of P are loops 2 and 3. The names above keep the same order, which lets the two lists
    // be read side by side.
    ASSERT_EQ(loops.size(), 4);
    EXPECT_EQ(loops[2], p.holes[0]);
    EXPECT_EQ(loops[3], p.holes[1]);
}

// A group without a part id is placed and named like any other but is no part in placedIds.
TEST(InitialOrder, groupWithoutIdIsPlacedButNotListed)
{
    // Its 3600 mm² beat the 1600 of P, so it is placed first although it comes second in the
    // input.
    Group anonymous = part("Offcut", -1, 60, 60);
    Group p = part("P", 7, 40, 40);
    p.holes = {rect(5, 5, 10, 10)};
    p.holeNames = {"H"};
    const Job job({p, anonymous});
    for (int mode : {0, 1}) {
        PolygonNesting engine(rect(0, 0, 300, 200), job.loops, job.names, job.ids, 30, 60, 0.15, 2.0);
        engine.placementMode = mode;
        // A leftover id from earlier: the run must replace the list, not append to it.
        engine.placedIds = {99};
        const RunResult r = runGA(engine);
        // The number at the end is the position in the placing order, not the part id: P has id 7
        // but becomes "P_2", and its hole shares that number.
        EXPECT_EQ(r.names, QList<QString>({"Offcut_1", "P_2", "H_2"})) << mode;
        EXPECT_EQ(r.solution.size(), 3) << mode;
        EXPECT_EQ(engine.placedIds, QList<int>({7})) << mode;
        EXPECT_EQ(engine.placedGroups.size(), 2) << mode;
        ASSERT_EQ(r.fitness.size(), 1);
        // Counts groups, not loops: two here, while the solution holds three loops because the
        // hole has its own entry.
        EXPECT_EQ(r.placements, QList<int>({2}));
        // Placing every group gives 1000 by itself; the rest comes from the sheet left unused and
        // the utilisation.
        EXPECT_GT(r.fitness.first(), 1000.0);
    }
}

TEST(InitialOrder, noLoopsLogsAndLeavesResultsAlone)
{
    PolygonNesting engine(rect(0, 0, 100, 100), {}, {}, {}, 30, 60, 0.15, 2.0);
    // Seeds the engine with the state of an earlier run to show which fields an empty job resets:
    // placedIds and groupCount are cleared, placedGroups stays.
    engine.placedGroups = {part("earlier", 3, 1, 1)};
    engine.placedIds = {3};
    engine.groupCount = 5;
    int progressCalls = 0;
    engine.progressCallback = [&](int, int, int) { ++progressCalls; };
    RunResult r;
    // The caller's lists are filled beforehand, because empty ones could not show whether the run
    // had cleared them.
    r.names = {"kept"};
    r.solution = {rect(0, 0, 1, 1)};
    MessageCapture capture;
    engine.runGA(r.solution, r.names, r.fitness, r.placements);
    EXPECT_TRUE(capture.contains("No polygon groups to nest."));
    EXPECT_EQ(r.names, QList<QString>({"kept"}));
    EXPECT_EQ(r.solution.size(), 1);
    EXPECT_TRUE(r.fitness.isEmpty());
    EXPECT_TRUE(r.placements.isEmpty());
    EXPECT_EQ(engine.placedGroups.size(), 1);
    EXPECT_TRUE(engine.placedIds.isEmpty());
    EXPECT_EQ(engine.groupCount, 0);
    EXPECT_EQ(progressCalls, 0);
}

TEST(InitialOrder, runLinesAndProgressCalls)
{
    // The 500 x 500 part cannot fit the 200 x 100 sheet in any rotation, so the run ends with 2 of
    // 3 placed.
    const Job job({part("a", 0, 10, 10), part("b", 1, 20, 10), part("huge", 2, 500, 500)});
    PolygonNesting engine(rect(0, 0, 200, 100), job.loops, job.names, job.ids, 30, 60, 0.15, 2.0);
    engine.placementMode = 1;
    QList<QList<int>> calls;
    engine.progressCallback = [&](int done, int placed, int total) { calls.append({done, placed, total}); };
    // The variable changes the first log line even in placement mode 1, so a value from the
    // environment would break the check below.
    qunsetenv("QUILLON_NFP");
    MessageCapture capture;
    const RunResult r = runGA(engine);
    EXPECT_TRUE(capture.contains("Nesting: 3 groups (R-resolution semi-discrete)"));
    EXPECT_TRUE(capture.contains("Placing shapes (greedy baseline)..."));
    const QStringList done = capture.linesStartingWith("Nesting complete: placed 2 of 3 groups in ");
    ASSERT_EQ(done.size(), 1);
    EXPECT_TRUE(done.first().endsWith(" ms"));
    // Guards the index size() - 2 used below.
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ(calls.first(), QList<int>({0, 0, 3}));
    // The arguments are done, placed and total. The closing state is reported twice, and the part
    // that failed counts as done but not as placed.
    EXPECT_EQ(calls[calls.size() - 2], QList<int>({3, 2, 3}));
    EXPECT_EQ(calls.last(), QList<int>({3, 2, 3}));
    EXPECT_EQ(r.placements, QList<int>({2}));

    // An empty value still counts as set: being present is enough to change the line.
    qputenv("QUILLON_NFP", "");
    capture.clear();
    PolygonNesting again(rect(0, 0, 200, 100), job.loops, job.names, job.ids, 30, 60, 0.15, 2.0);
    again.placementMode = 1;
    runGA(again);
    // Removed before the check so that later tests in the same process do not inherit it.
    qunsetenv("QUILLON_NFP");
    EXPECT_TRUE(capture.contains("Nesting: 3 groups (deterministic NFP-based, largest-first)"));
}

// Placer choice: mode 1 the raster placer, mode 0 and (without QUILLON_SEMI) mode -1 the
// no-fit-polygon placer, which logs a "NFP: trying" line per group.
TEST(InitialOrder, placementModeChoosesThePlacer)
{
    const Job job({part("a", 0, 10, 10), part("b", 1, 20, 10)});
    for (int mode : {-1, 0, 1, 2}) {
        PolygonNesting engine(rect(0, 0, 200, 100), job.loops, job.names, job.ids, 30, 60, 0.15, 2.0);
        engine.placementMode = mode;
        MessageCapture capture;
        runGA(engine);
        // An empty list is expected for mode 1 alone, so mode 2 must also reach the no-fit-polygon
        // placer.
        EXPECT_EQ(capture.linesStartingWith("NFP: trying").isEmpty(), mode == 1) << mode;
        EXPECT_EQ(engine.placedIds.size(), 2) << mode;
    }
}

TEST(Fitness, workedExamples)
{
    Group plate = part("plate", 0, 20, 10);                  // net area 200
    Group frame = part("frame", 1, 20, 20);                  // 400 less a 10 x 10 hole: 300
    // Moves the frame to x 30 to 50, leaving a gap of 10 beside the plate; the hole below is given
    // in the same sheet coordinates.
    frame.contour.translate(30, 0);
    frame.holes = {rect(35, 5, 10, 10)};
    // The total is the number of groups asked for, which may exceed those in placement. Fitness is
    // 1000 times the placed share, plus 100 times the part of the sheet outside the common box,
    // plus the utilisation. In the first case that is 666.67 + 80 + 0.1, with utilisation 500 /
    // 5000.
    struct Case {
        const char *what;
        QList<Group> placement;
        qsizetype total;
        QPolygonF container;
        double utilisation, fitness;
    };
    // 100 x 50 sheet (5000 mm²): the two parts use the box 50 x 20, a fifth of it (bonus 0.8).
    const Case cases[] = {
        {"two of three placed", {plate, frame}, 3, rect(0, 0, 100, 50), 0.1,
         1000.0 * 2 / 3 + 80.0 + 0.1},
        {"box fills the sheet: no bonus", {plate, frame}, 2, rect(0, 0, 50, 20), 0.5, 1000.5},
        {"zero-area container", {plate, frame}, 4, rect(0, 0, 100, 0), 0.0, 500.0},
        {"nothing placed", {}, 3, rect(0, 0, 100, 50), 0.0, 0.0},
        {"no groups at all", {}, 0, rect(0, 0, 100, 50), 0.0, 0.0},
    };
    for (const Case &c : cases) {
        NestOrder::Arrangement a;
        a.placement = c.placement;
        // A container without area must give utilisation 0 and no bonus rather than a division by
        // zero, leaving 1000 * 2 / 4 = 500; a total of 0 must likewise give 0.
        NestOrder::scoreArrangement(a, c.total, c.container);
        EXPECT_EQ(a.placedCount, c.placement.size()) << c.what;
        EXPECT_NEAR(a.utilisation, c.utilisation, 1e-12) << c.what;
        EXPECT_NEAR(a.fitness, c.fitness, 1e-9) << c.what;
    }
}

TEST(LargestFirst, placesByBoxAreaKeepingGroupOrderOnTies)
{
    // The box areas are 60, 25, 100 and 100. Square and wide tie, and square goes first by its
    // input position although wide has the longer side, unlike order mode 0 of runGA.
    const Job job({part("thin", 4, 30, 2), part("small", 5, 5, 5), part("square", 6, 10, 10),
                   part("wide", -1, 20, 5)});
    PolygonNesting engine(rect(0, 0, 200, 100), job.loops, job.names, job.ids, 30, 60, 0.15, 2.0);
    MessageCapture capture;
    const QList<Group> placed = engine.placeLargestFirst(nullptr);
    EXPECT_EQ(placedNames(placed), QStringList({"square", "wide", "thin", "small"}));
    // The placer logs one line per group in the order it receives them.
    const QStringList tried = capture.linesStartingWith("NFP: trying");
    ASSERT_EQ(tried.size(), 4);
    EXPECT_EQ(placedNames(engine.placedGroups), placedNames(placed));
    // Follows the placing order; wide has id -1 and is left out.
    EXPECT_EQ(engine.placedIds, QList<int>({6, 4, 5}));
    // Stays 0 here, whereas runGA leaves the number of groups in it.
    EXPECT_EQ(engine.groupCount, 0);
}

TEST(LargestFirst, placesAroundFixedGroupsAndIgnoresAnEmptyJob)
{
    const Job job({part("a", 1, 60, 40), part("b", 2, 60, 40)});
    PolygonNesting engine(rect(0, 0, 200, 100), job.loops, job.names, job.ids, 30, 60, 0.15, 2.0);
    // Fills the left half of the sheet from edge to edge, so both parts must go to the right of
    // it, beyond x = 100 plus the spacing of 2. It is an obstacle and must not appear in the
    // returned list.
    const QList<Group> fixed = {part("fixed", 9, 100, 100)};
    const QList<Group> placed = engine.placeLargestFirst(&fixed);
    ASSERT_EQ(placed.size(), 2);
    for (const Group &g : placed)
        EXPECT_GE(g.contour.boundingRect().left(), 100.0 + 2.0 - 1e-6) << g.name.toStdString();

    PolygonNesting empty(rect(0, 0, 200, 100), {}, {}, {}, 30, 60, 0.15, 2.0);
    // With no groups the call leaves placedIds as it was, whereas runGA clears the list for an
    // empty job.
    empty.placedIds = {3};
    EXPECT_TRUE(empty.placeLargestFirst(nullptr).isEmpty());
    EXPECT_EQ(empty.placedIds, QList<int>({3}));
}
