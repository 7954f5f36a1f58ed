// The hole-first fill pass end to end: seats in holes, summary and trace lines, leftovers,
// stop requests and fillers without distinct ids.
#include "exactGeometry.h"
#include "holeFirstFixtures.h"
#include "messageCapture.h"
#include "polygonNesting.h"
#include "polygonNestingGeometry.h"
#include "polygonNestingHoleFirst.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>


using namespace HoleFirstFixtures;

namespace {

bool insideRect(const Group &g, const QRectF &r)
{
    return r.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(g.contour.boundingRect());
}

QStringList namesOf(const QList<Group> &groups)
{
    QStringList names;
    for (const Group &g : groups)
        names.append(g.name);
    return names;
}

// Switches read at every call, reset whatever a test did.
class HoleFirstPass : public ::testing::Test
{
protected:
    void TearDown() override
    {
        qunsetenv("QUILLON_HOLE_BUDGET_MS");
        qunsetenv("QUILLON_HOLE_LEGACY");
        qunsetenv("QUILLON_HOLE_TRACE");
    }
};

} // namespace

TEST_F(HoleFirstPass, noFillersReturnsNothingAndLogsNothing)
{
    PolygonNesting engine(rectangle(0, 0, 500, 500), {}, {}, {}, 30, 60, 0.15, 5);
    engine.placedGroups = {plate("earlier", 4, 0, 0, 1, 1)};
    engine.placedIds = {4};
    MessageCapture capture;
    EXPECT_TRUE(engine.fillFreeSpaceSemi({frame("f", 1, 0, 0, 300, 200)}).isEmpty());
    EXPECT_TRUE(capture.linesStartingWith("Hole-first").isEmpty());
    EXPECT_EQ(engine.placedGroups.size(), 1);
    EXPECT_EQ(engine.placedIds, QList<int>({4}));
}

TEST_F(HoleFirstPass, withoutOpeningsEverythingGoesToTheRasterPlacer)
{
    const QList<Group> placed = {plate("solid", 1, 0, 0, 200, 200)};
    const QList<Group> fillers = {plate("small", 2, 0, 0, 30, 30), plate("large", 3, 0, 0, 80, 60),
                                  plate("mid", 4, 0, 0, 50, 50)};
    auto engine = engineFor(fillers, 600, 400, 5);
    MessageCapture capture;
    const QList<Group> result = engine->fillFreeSpaceSemi(placed);
    EXPECT_TRUE(capture.linesStartingWith("Hole-first pass:").isEmpty());

    // The same placer on the same fillers, largest box first, around the placed group.
    auto reference = engineFor(fillers, 600, 400, 5);
    QList<Group> fixed = placed;
    const QList<Group> expected = reference->semiDiscretePlacement({fillers[1], fillers[2], fillers[0]},
                                                                   {0, 1, 2}, &fixed);
    ASSERT_EQ(result.size(), expected.size());
    for (qsizetype i = 0; i < result.size(); ++i) {
        EXPECT_EQ(result[i].name, expected[i].name);
        EXPECT_EQ(result[i].contour, expected[i].contour);
    }
    EXPECT_EQ(engine->placedIds, QList<int>({3, 4, 2}));
}

// Two tabs for one hole: the first seat re-queues the opening, the second visit seats the
// other tab, the third finds no filler left.
TEST_F(HoleFirstPass, seatsOnePerVisitAndRequeuesTheOpening)
{
    const QList<Group> placed = {frame("frame", 1, 0, 0, 300, 200)};
    const QList<Group> fillers = {plate("tab a", 2, 0, 0, 90, 90), plate("tab b", 3, 0, 0, 90, 90)};
    auto engine = engineFor(fillers, 600, 400, 5);
    MessageCapture capture;
    const QList<Group> result = engine->fillFreeSpaceSemi(placed);
    EXPECT_EQ(capture.linesStartingWith("Hole-first pass:"),
              QStringList({"Hole-first pass: openings 3 visited 3 seated 2 exact 2 of 2 fillers complete"}));
    ASSERT_EQ(result.size(), 2);
    const QRectF hole = placed[0].holes[0].boundingRect();
    for (const Group &g : result)
        EXPECT_TRUE(insideRect(g, hole)) << g.name.toStdString();
    EXPECT_TRUE(ExactCheck::layoutProblems(placed + result, 600, 400, 5).isEmpty());
    EXPECT_EQ(engine->placedIds, QList<int>({2, 3}));
}

// In legacy mode the kernel search is not used, the same opening takes filler after filler
// within one visit, and the full containment test decides.
TEST_F(HoleFirstPass, legacyModeFillsOneOpeningInOneVisit)
{
    qputenv("QUILLON_HOLE_LEGACY", "1");
    const QList<Group> placed = {frame("frame", 1, 0, 0, 300, 200)};
    const QList<Group> fillers = {plate("tab a", 2, 0, 0, 90, 90), plate("tab b", 3, 0, 0, 90, 90)};
    auto engine = engineFor(fillers, 600, 400, 5);
    MessageCapture capture;
    const QList<Group> result = engine->fillFreeSpaceSemi(placed);
    EXPECT_EQ(capture.linesStartingWith("Hole-first pass:"),
              QStringList({"Hole-first pass: openings 1 visited 1 seated 2 exact 0 of 2 fillers complete"}));
    ASSERT_EQ(result.size(), 2);
    EXPECT_TRUE(ExactCheck::layoutProblems(placed + result, 600, 400, 5).isEmpty());
}

// A filler without an id, or sharing one, used to be seated again and again (its id never
// marks it as seated) or lost with its twin: each must come back exactly once.
TEST_F(HoleFirstPass, fillersWithoutDistinctIdsArePlacedOnce)
{
    const QList<Group> placed = {frame("frame", 1, 0, 0, 300, 200)};
    // Drawn apart: coincident loops of one id would be taken for a contour and its hole.
    const QList<Group> fillers = {plate("anon a", -1, 0, 0, 60, 60), plate("anon b", -1, 100, 0, 60, 60),
                                  plate("shared a", 7, 200, 0, 60, 60), plate("shared b", 7, 300, 0, 60, 60),
                                  plate("anon c", -1, 400, 0, 60, 60)};
    auto engine = engineFor(fillers, 900, 400, 5);
    const QList<Group> result = engine->fillFreeSpaceSemi(placed);
    QStringList names = namesOf(result);
    names.sort();
    EXPECT_EQ(names, QStringList({"anon a", "anon b", "anon c", "shared a", "shared b"}));
    EXPECT_TRUE(ExactCheck::layoutProblems(placed + result, 900, 400, 5).isEmpty());
    int inHole = 0;
    for (const Group &g : result)
        inHole += insideRect(g, placed[0].holes[0].boundingRect()) ? 1 : 0;
    EXPECT_GE(inHole, 2);
    EXPECT_EQ(engine->placedIds, QList<int>({7, 7}));
}

TEST_F(HoleFirstPass, stopRequestedBeforehandVisitsNothing)
{
    qputenv("QUILLON_HOLE_LEGACY", "1");
    qputenv("QUILLON_HOLE_BUDGET_MS", "100000");
    const QList<Group> placed = {frame("frame", 1, 0, 0, 300, 200)};
    const QList<Group> fillers = {plate("tab", 2, 0, 0, 90, 90)};
    auto engine = engineFor(fillers, 600, 400, 5);
    engine->cancelFlag = true;
    MessageCapture capture;
    const QList<Group> result = engine->fillFreeSpaceSemi(placed);
    EXPECT_EQ(capture.linesStartingWith("Hole-first pass:"),
              QStringList({"Hole-first pass: openings 1 visited 0 seated 0 exact 0 of 1 fillers BUDGET-CUT"}));
    EXPECT_TRUE(result.isEmpty());
}

// With a pass budget of 1 ms the initial openings are still visited, each in its own share,
// while re-queued entries are refused once the millisecond has passed.
TEST_F(HoleFirstPass, budgetCutDropsRequeuedEntries)
{
    qputenv("QUILLON_HOLE_BUDGET_MS", "1");
    QList<Group> placed, fillers;
    for (int i = 0; i < 6; ++i) {
        placed.append(frame(QStringLiteral("frame %1").arg(i), i, 310.0 * i, 0, 300, 200));
        fillers.append(plate(QStringLiteral("tab %1").arg(i), 100 + i, 0, 0, 90, 90));
        fillers.append(plate(QStringLiteral("tab %1b").arg(i), 200 + i, 0, 0, 90, 90));
    }
    auto engine = engineFor(fillers, 1900, 600, 5);
    MessageCapture capture;
    const QList<Group> result = engine->fillFreeSpaceSemi(placed);
    const QStringList summary = capture.linesStartingWith("Hole-first pass:");
    ASSERT_EQ(summary.size(), 1);
    // How many visits fit into 1 ms depends on the machine; the line's form and its last word
    // do not: "BUDGET-CUT" exactly when entries were left unvisited. A 1 ms visit budget leaves
    // the kernel search a deadline of 0, so nothing is seated through it.
    const QRegularExpressionMatch m = QRegularExpression(
        "^Hole-first pass: openings (\\d+) visited (\\d+) seated (\\d+) exact 0 of 12 fillers (BUDGET-CUT|complete)$")
        .match(summary.first());
    ASSERT_TRUE(m.hasMatch()) << summary.first().toStdString();
    EXPECT_GE(m.captured(2).toInt(), 6);  // every initial opening is visited
    EXPECT_EQ(m.captured(4) == "BUDGET-CUT", m.captured(2).toInt() < m.captured(1).toInt());
    EXPECT_EQ(result.size(), 12);
    EXPECT_TRUE(ExactCheck::layoutProblems(placed + result, 1900, 600, 5).isEmpty());
}

// A filler 0.005 mm too wide for the opening passes the box rule but has no sample positions:
// one trace line per angle with zero counters.
TEST_F(HoleFirstPass, traceLinesOfAFillerWithoutPositions)
{
    qputenv("QUILLON_HOLE_TRACE", "1");
    const QList<Group> placed = {frame("frame", 1, 0, 0, 200, 100)};
    const QList<Group> fillers = {plate("tab", 2, 0, 0, 90.005, 90)};
    auto engine = engineFor(fillers, 600, 400, 5);
    MessageCapture capture;
    engine->fillFreeSpaceSemi(placed);
    const QStringList trace = capture.linesStartingWith("Hole-first \"tab\" angle");
    ASSERT_EQ(trace.size(), 4);
    const char *angles[] = {"0", "90", "180", "270"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(trace[k].startsWith(QStringLiteral("Hole-first \"tab\" angle %1 opening QRectF(50,50 100x100) part QRectF(0,0 ")
                                            .arg(angles[k])))
            << trace[k].toStdString();
        EXPECT_TRUE(trace[k].contains(" tested 0 contained 0 clear 0 elapsed ")) << trace[k].toStdString();
    }
    EXPECT_EQ(capture.linesStartingWith("Hole-first pass:"),
              QStringList({"Hole-first pass: openings 1 visited 1 seated 0 exact 0 of 1 fillers complete"}));
}

// Frames, plates and tabs on one sheet: the frames are nested first, then the pass seats the
// tabs in the frames' holes and places the plates around.
TEST_F(HoleFirstPass, framesPlatesAndTabsEndToEnd)
{
    QList<Group> frames, fillers;
    for (int i = 0; i < 10; ++i)
        frames.append(frame(QStringLiteral("frame %1").arg(i), i, 0, 0, 300, 200));
    for (int i = 0; i < 40; ++i)
        fillers.append(plate(QStringLiteral("plate %1").arg(i), 100 + i, 0, 0, 200, 100));
    for (int i = 0; i < 10; ++i)
        fillers.append(plate(QStringLiteral("tab %1").arg(i), 200 + i, 0, 0, 90, 90));

    auto frameEngine = engineFor(frames, 3000, 1500, 5);
    QList<QPolygonF> solution;
    QList<QString> names;
    QList<double> fitness;
    QList<int> placements;
    frameEngine->runGA(solution, names, fitness, placements);
    const QList<Group> placed = frameEngine->placedGroups;
    ASSERT_EQ(placed.size(), 10);

    auto engine = engineFor(fillers, 3000, 1500, 5);
    const QList<Group> result = engine->fillFreeSpaceSemi(placed);
    QList<int> ids = engine->placedIds;
    std::sort(ids.begin(), ids.end());
    QList<int> expected;
    for (const Group &g : fillers)
        expected.append(g.id);
    EXPECT_EQ(ids, expected);

    QList<QRectF> holes;
    for (const Group &f : placed)
        holes.append(f.holes.first().boundingRect());
    for (const Group &g : result) {
        if (!g.name.startsWith("tab"))
            continue;
        bool seatedInHole = false;
        for (const QRectF &h : holes)
            seatedInHole = seatedInHole || insideRect(g, h);
        EXPECT_TRUE(seatedInHole) << g.name.toStdString();
    }
    EXPECT_EQ(ExactCheck::layoutProblems(placed + result, 3000, 1500, 5), QStringList());
}

// Detailed outlines used to make every tested position cost path booleans over whole outlines
// (minutes for a few panels with ornament cut-outs): the regions an opening offers and a filler
// keeps clear are now made once per visit and once per turned shape, however many positions
// are tested against them.
TEST_F(HoleFirstPass, detailedOutlinesCostRegionOperationsPerVisitNotPerPosition)
{
    const QList<Group> placed = {ornamentPanel("panel a", 1, 0, 0), ornamentPanel("panel b", 2, 160, 0)};
    QList<Group> fillers;
    for (int i = 0; i < 4; ++i)
        fillers.append(flower(QStringLiteral("flower %1").arg(i), 10 + i, 30.0 * i, 150));
    auto engine = engineFor(fillers, 600, 300, 3);
    HoleFirst::HoleFirstPass pass(*engine, fillers);
    const QList<Group> result = pass.run(placed);

    ASSERT_EQ(result.size(), 4);
    EXPECT_TRUE(ExactCheck::layoutProblems(placed + result, 600, 300, 3).isEmpty());
    int inRosette = 0;
    for (const Group &g : result)
        inRosette += insideRect(g, placed[0].holes[0].boundingRect())
                || insideRect(g, placed[1].holes[0].boundingRect());
    EXPECT_GE(inRosette, 2);
    // One allowed region per visit, one clearance region per quarter turn of the one shape.
    const int bound = pass.visitedCount + 4;
    EXPECT_LE(pass.regionOperations, bound);
    EXPECT_GT(pass.positionsTested, 4 * bound) << "the fixture must test many positions";
}

// Regression: a shape that found no place in an opening was searched there again, exact search
// and all, on every later visit of that opening while smaller fillers went on filling it, and a
// laser job's large openings ran out of budget half empty. A frame with a cross-shaped opening:
// the 110 mm squares fit its box and area but no arm, the 30 mm tabs fill the arms.
TEST_F(HoleFirstPass, aShapeThatFoundNoPlaceInAnOpeningIsNotSearchedThereAgain)
{
    Group host = plate("cross frame", 100, 0, 0, 300, 300);
    const double c = 150, a = 100, w = 20;
    host.holes = {QPolygonF({QPointF(c - w, c - a), QPointF(c + w, c - a), QPointF(c + w, c - w),
                             QPointF(c + a, c - w), QPointF(c + a, c + w), QPointF(c + w, c + w),
                             QPointF(c + w, c + a), QPointF(c - w, c + a), QPointF(c - w, c + w),
                             QPointF(c - a, c + w), QPointF(c - a, c - w), QPointF(c - w, c - w)})};
    host.holeNames = {"cross"};
    QList<Group> fillers;
    for (int i = 0; i < 2; ++i)
        fillers.append(plate(QStringLiteral("square %1").arg(i), i, 0, 0, 110, 110));
    for (int i = 0; i < 8; ++i)
        fillers.append(plate(QStringLiteral("tab %1").arg(i), 10 + i, 0, 0, 30, 30));
    auto engine = engineFor(fillers, 1000, 400, 5);
    HoleFirst::HoleFirstPass pass(*engine, fillers);
    const QList<Group> result = pass.run({host});

    EXPECT_EQ(ExactCheck::layoutProblems(QList<Group>{host} + result, 1000, 400, 5), QStringList());
    int tabsInside = 0;
    for (const Group &g : result)
        tabsInside += g.name.startsWith("tab") && insideRect(g, host.holes[0].boundingRect());
    ASSERT_GE(tabsInside, 3) << "the fixture must seat several tabs";
    // Each seat costs at most one exact search, and each shape fails in the opening once.
    EXPECT_LE(pass.exactSearches, tabsInside + 2) << tabsInside << " tabs seated";
}
