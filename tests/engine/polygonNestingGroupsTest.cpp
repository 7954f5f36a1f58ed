// Grouping of flat loop lists into part groups.
#include "messageCapture.h"
#include "polygonNesting.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

// What one resulting group should look like. The length of holeNames also serves as the expected
// number of holes.
struct Expected {
    QString name;
    int id;
    QList<QString> holeNames;
};

// loops, names and ids are parallel lists read by index. names may be shorter than loops, which
// makes the engine fall back to generated names.
struct Case {
    const char *name;
    QList<QPolygonF> loops;
    QList<QString> names;
    QList<int> ids;
    QList<Expected> groups;
};

// Builds a new engine for each call, so anything remembered from one grouping to the next cannot
// live in the engine object.
QList<PolygonNesting::PolygonGroup> group(const Case &c)
{
    PolygonNesting engine({}, {}, {}, {}, 30, 60, 0.15, 0);
    return engine.groupPolygons(c.loops, c.names, c.ids);
}

// Groups are compared by position, so their order is part of what is tested. The fatal size check
// returns early and keeps the loop from indexing past the shorter list.
void expectGroups(const Case &c)
{
    const auto groups = group(c);
    ASSERT_EQ(groups.size(), c.groups.size()) << c.name;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].name, c.groups[i].name) << c.name;
        EXPECT_EQ(groups[i].id, c.groups[i].id) << c.name;
        EXPECT_EQ(groups[i].holeNames, c.groups[i].holeNames) << c.name;
        EXPECT_EQ(groups[i].holes.size(), c.groups[i].holeNames.size()) << c.name;
    }
}

} // namespace

TEST(PartGroups, groupingTable)
{
    const QPolygonF outer = rect(0, 0, 100, 100);
    const QPolygonF inner = rect(10, 10, 20, 20);
    const QPolygonF inner2 = rect(50, 50, 20, 20);
    const QPolygonF island = rect(15, 15, 5, 5);
    // A contour without a name is called "Contour" plus its index in the input, so the second part
    // of the different-ids case is "Contour 1". Loops are matched by id first: one that lies
    // inside a contour of another id stays a part of its own. A hole may precede its contour in
    // the list, and a loop nested in a hole becomes a further hole of the same contour, not a new
    // part.
    const Case cases[] = {
        {"one square, no names", {outer}, {}, {7}, {{"Contour 0", 7, {}}}},
        {"square with a hole, two names", {outer, inner}, {"Plate", "Bore"}, {1, 1},
         {{"Plate", 1, {"Bore"}}}},
        {"square with a hole, one name", {outer, inner}, {"Plate"}, {1, 1},
         {{"Plate", 1, {"Hole 1"}}}},
        {"different ids: two parts", {outer, inner}, {}, {1, 2},
         {{"Contour 0", 1, {}}, {"Contour 1", 2, {}}}},
        {"two holes keep input order", {outer, inner2, inner}, {"P", "B", "A"}, {1, 1, 1},
         {{"P", 1, {"B", "A"}}}},
        {"hole listed first", {inner, outer}, {"H", "P"}, {4, 4}, {{"P", 4, {"H"}}}},
        {"island inside a hole becomes a second hole", {outer, inner, island}, {}, {1, 1, 1},
         {{"Contour 0", 1, {"Hole 1", "Hole 2"}}}},
        {"loop of id 3 inside contour of id 4", {outer, inner}, {}, {4, 3},
         {{"Contour 0", 4, {}}, {"Contour 1", 3, {}}}},
        {"no loops", {}, {}, {}, {}},
    };
    for (const Case &c : cases)
        expectGroups(c);
}

// How the loops of a copy group is kept for the whole process and shared by every job. Each case
// groups a plate with a hole and then the same copy with one of its loops changed; the second
// grouping must follow the changed loops.
TEST(PartGroups, copiesThatDifferInOneLoopAreGroupedByTheirOwnLoops)
{
    const QPolygonF outer = rect(0, 0, 100, 100);
    const QPolygonF inner = rect(10, 10, 20, 20);
    struct Shape {
        QPolygonF contour;
        QList<QPolygonF> holes;
    };
    // The expected groups carry the loops themselves, not just names, because a stale answer could
    // have the right number of groups and still hold the previous outline.
    struct Case {
        const char *what;
        QList<QPolygonF> loops;
        QList<Shape> groups;
    } const cases[] = {
        {"the hole moved out of the contour", {outer, rect(110, 10, 20, 20)},
         {{outer, {}}, {rect(110, 10, 20, 20), {}}}},
        {"the contour shrunk off the hole", {rect(40, 40, 60, 60), inner},
         {{rect(40, 40, 60, 60), {}}, {inner, {}}}},
        {"the loops listed the other way round", {inner, outer}, {{outer, {inner}}}},
        {"a second hole", {outer, inner, rect(50, 50, 20, 20)}, {{outer, {inner, rect(50, 50, 20, 20)}}}},
        {"a second contour", {outer, inner, rect(200, 0, 50, 50)}, {{outer, {inner}}, {rect(200, 0, 50, 50), {}}}},
    };
    PolygonNesting engine({}, {}, {}, {}, 30, 60, 0.15, 0);
    for (const Case &c : cases) {
        // Grouping the plain plate before each case puts its answer in place again, so the changed
        // copy that follows meets a remembered grouping that differs from it in one respect.
        const auto plate = engine.groupPolygons({outer, inner}, {}, {1, 1});
        ASSERT_EQ(plate.size(), 1) << c.what;
        EXPECT_EQ(plate[0].holes, QList<QPolygonF>{inner}) << c.what;
        // All the loops get id 1, the plate's own id, so the changed geometry has to be noticed
        // from the loops and not from a new id.
        const auto groups = engine.groupPolygons(c.loops, {}, QList<int>(c.loops.size(), 1));
        ASSERT_EQ(groups.size(), c.groups.size()) << c.what;
        for (qsizetype i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].contour, c.groups[i].contour) << c.what << ", group " << i;
            EXPECT_EQ(groups[i].holes, c.groups[i].holes) << c.what << ", group " << i;
        }
    }
}

TEST(PartGroups, holeGoesToTheSmallestContainingContour)
{
    // Two overlapping contours of one id, neither containing the other, both contain the
    // loop; `mid` has the smaller area.
    const QPolygonF large({QPointF(0, 0), QPointF(200, 0), QPointF(200, 100), QPointF(0, 100)});
    // mid covers 100 x 140 = 14000 against 20000 for large, and it reaches 20 beyond large at both
    // ends in y, so neither holds the other and both count as outer contours.
    const QPolygonF mid({QPointF(50, -20), QPointF(150, -20), QPointF(150, 120), QPointF(50, 120)});
    const QPolygonF loop = rect(90, 40, 10, 10);
    PolygonNesting engine({}, {}, {}, {}, 30, 60, 0.15, 0);
    const auto groups = engine.groupPolygons({large, mid, loop}, {"L", "M", "h"}, {1, 1, 1});
    ASSERT_EQ(groups.size(), 2);
    // Contours keep their input order, so index 0 is large and index 1 is mid. Taking the first
    // container found would put the hole in the wrong group.
    EXPECT_TRUE(groups[0].holes.isEmpty());
    ASSERT_EQ(groups[1].holes.size(), 1);
    EXPECT_EQ(groups[1].holeNames, QList<QString>{"h"});
}

TEST(PartGroups, logsTheGroupCount)
{
    // The capture has to exist before the engine logs. It collects across calls, hence the clear()
    // further down, without which the first count would still be among the lines.
    MessageCapture capture;
    PolygonNesting engine({}, {}, {}, {}, 30, 60, 0.15, 0);
    engine.groupPolygons({rect(0, 0, 10, 10)}, {}, {0});
    EXPECT_TRUE(capture.lines(QtDebugMsg).contains("Found 1 polygon groups:"));
    capture.clear();
    engine.groupPolygons({}, {}, {});
    EXPECT_TRUE(capture.lines(QtDebugMsg).contains("Found 0 polygon groups:"));
}

TEST(PartGroups, coincidentLoopsOfOnePartAreDroppedWithAWarning)
{
    // Two copies of the same loop contain each other, so neither is an outer contour.
    MessageCapture capture;
    PolygonNesting engine({}, {}, {}, {}, 30, 60, 0.15, 0);
    // An outer contour is one that no other loop of its id contains. Equal loops contain each
    // other, so neither qualifies and no group is left to take them as holes, which gives one
    // warning per loop.
    const auto groups = engine.groupPolygons({rect(0, 0, 10, 10), rect(0, 0, 10, 10)}, {"Tab", "Tab"}, {5, 5});
    EXPECT_TRUE(groups.isEmpty());
    const QStringList warnings = capture.lines(QtWarningMsg);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0], "Part grouping: loop 0 of part \"Tab\" (id 5) was dropped: no outer contour of that id contains it.");
}

TEST(PartGroups, loopsWithBadCoordinatesAreDroppedWithAWarning)
{
    MessageCapture capture;
    PolygonNesting engine({}, {}, {}, {}, 30, 60, 0.15, 0);
    QPolygonF broken = rect(0, 0, 10, 10);
    // One bad corner is enough to drop the whole loop; the three good ones are not used to repair
    // it.
    broken[2].setX(std::numeric_limits<double>::quiet_NaN());
    // The three loops have different ids, so losing the first and the last leaves the middle part
    // untouched. The width of 3e9 mm exceeds the coordinate limit of 1e9 mm.
    const auto groups = engine.groupPolygons({broken, rect(20, 0, 5, 5), rect(0, 0, 3e9, 1)},
                                             {"Bad", "Good", "Huge"}, {1, 2, 3});
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].name, "Good");
    const QStringList warnings = capture.lines(QtWarningMsg);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0], "Part grouping: loop 0 of part \"Bad\" (id 1) was dropped. The outline has a coordinate that is not a finite number.");
    // The number in the warning is the loop's index in the caller's list. It stays 2 although loop
    // 0 was dropped before it.
    EXPECT_EQ(warnings[1], "Part grouping: loop 2 of part \"Huge\" (id 3) was dropped. The outline has a coordinate beyond 1e+09 mm.");
}

TEST(PartGroups, loopsWithoutAnIdAreDroppedNotReadPastTheEnd)
{
    MessageCapture capture;
    PolygonNesting engine({}, {}, {}, {}, 30, 60, 0.15, 0);
    // Two loops but one id: index 1 lies past the end of the id list, so the loop is dropped with
    // a warning, and the part that has an id is still grouped.
    const auto groups = engine.groupPolygons({rect(0, 0, 10, 10), rect(20, 0, 10, 10)}, {}, {1});
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(capture.lines(QtWarningMsg),
              QStringList{"Part grouping: loop 1 has no part id and was dropped."});
}

TEST(PartGroups, copiesOfOneShapeShareAnAnswerOnlyWhereTheirLoopsAgree)
{
    // One engine call after another, as a run makes them: copies of one shape come again under
    // other ids, in other places of the list, and a changed copy must be grouped afresh.
    const QPolygonF outer = rect(500, 0, 100, 100);
    const QPolygonF bore = rect(510, 10, 20, 20);
    // Starts at x = 650, 50 beyond the right edge of outer at 600, while bore and island are
    // nested inside it.
    const QPolygonF outside = rect(650, 10, 20, 20);
    const QPolygonF island = rect(515, 15, 5, 5);
    // The order of the calls matters, as each may meet answers left by the ones before. Names and
    // ids must come from the current call even where the shape is known, and the loop indices
    // differ as well: part A owns loops 0 and 2 of the first call. The last entry repeats the
    // first to show that the changed copies in between have not disturbed its answer.
    const Case calls[] = {
        {"two copies interleaved", {outer, outer, bore, bore}, {"A", "B", "a", "b"}, {1, 2, 1, 2},
         {{"A", 1, {"a"}}, {"B", 2, {"b"}}}},
        {"the same shape under new ids, behind another part", {rect(0, 0, 5, 5), outer, bore},
         {"S", "C", "c"}, {9, 3, 3}, {{"S", 9, {}}, {"C", 3, {"c"}}}},
        {"its hole listed first", {bore, outer}, {"h", "D"}, {4, 4}, {{"D", 4, {"h"}}}},
        {"its hole moved out of the contour", {outer, outside}, {"E", "e"}, {5, 5},
         {{"E", 5, {}}, {"e", 5, {}}}},
        {"an island in its hole", {outer, bore, island}, {"F", "f", "g"}, {6, 6, 6},
         {{"F", 6, {"f", "g"}}}},
        {"the first call again", {outer, outer, bore, bore}, {"A", "B", "a", "b"}, {1, 2, 1, 2},
         {{"A", 1, {"a"}}, {"B", 2, {"b"}}}},
    };
    for (const Case &c : calls)
        expectGroups(c);
}
