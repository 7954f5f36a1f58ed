// The worker's fill job: copy grouping and ids, the sheet walk and its stop rules, the exact
// check of every new group, and a fill with the real engine.
#include "nestingFill.h"
#include "nestingWorker.h"

#include "congruence.h"
#include "exactGeometry.h"
#include "messageCapture.h"
#include "sheetEngineFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using Group = PolygonNesting::PolygonGroup;

SheetNestResult sheetOf(const QString &name, double w, double h, QList<PlacedGroup> groups)
{
    SheetNestResult sheet;
    sheet.name = name;
    sheet.width = w;
    sheet.height = h;
    sheet.material = QStringLiteral("Steel");
    sheet.groups = std::move(groups);
    // The flat lists are derived from the groups, so they are rebuilt only after the groups are in
    // place.
    rebuildFlatLists(sheet);
    return sheet;
}

PlacedGroup square(int id, double x, double y, double side = 100)
{
    return {rectRing(x, y, side, side), {}, QStringLiteral("Block"), id};
}

// The engine's form of a placed filler. Its default side matches that of `squares`, so a scripted
// answer has the size of the copy it stands for.
Group squareGroup(int id, double x, double y, double side = 50)
{
    return {rectRing(x, y, side, side), {}, QStringLiteral("Filler"), {}, id};
}

// Parallel lists with one entry per outline. Outlines that share an id belong to the same copy, so
// the number of copies can be smaller than the number of outlines.
struct Fillers {
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
};

// `count` squares of `side` mm with the ids first, first + 1, ...
Fillers squares(int count, int first, double side = 50)
{
    Fillers f;
    for (int i = 0; i < count; ++i) {
        f.polygons.append(rectRing(0, 0, side, side));
        f.names.append(QStringLiteral("Filler"));
        f.ids.append(first + i);
    }
    return f;
}

// The run sheet list stays empty because a fill takes its sheets from `inputLayout`. Both fields
// must be set before the job starts.
std::unique_ptr<NestingWorker> fillWorker(const Fillers &fillers, QList<SheetNestResult> layout,
                                          double spacing = 5.0)
{
    auto worker = std::make_unique<NestingWorker>(fillers.polygons, fillers.names, fillers.ids,
                                                  QList<RunSheet>{}, spacing);
    worker->fillMode = true;
    worker->inputLayout = std::move(layout);
    return worker;
}

// Answers each call with `script(call, pool)`, and records the pools and containers.
class ScriptedFillEngine : public FillEngine
{
public:
    std::function<QList<Group>(int, const UnitLists &)> script;
    QList<UnitLists> pools;
    QList<QSizeF> containers;
    QList<int> obstacleCounts;

    EngineCall placeAround(const QPolygonF &container, const UnitLists &pool,
                           const QList<Group> &obstacles,
                           const std::function<void(int, int, int)> &progress) override
    {
        // The call number is read before the pool is recorded, so the first call gets 0.
        const int call = int(pools.size());
        pools.append(pool);
        containers.append(container.boundingRect().size());
        obstacleCounts.append(int(obstacles.size()));
        // The total of 99 matches no test's filler count, so the progress checks can tell whether
        // the job puts in its own total instead of passing this one on.
        if (progress)
            progress(1, 1, 99);
        EngineCall answer;
        // Calling an empty `std::function` would throw, so an engine without a script answers with
        // no groups.
        if (script)
            answer.groups = script(call, pool);
        return answer;
    }
};

// The counts start at -1 so that a missing signal cannot be mistaken for a job that requested or
// placed nothing.
struct Finished {
    QList<SheetNestResult> sheets;
    int requested = -1;
    int placed = -1;
};

Finished onlyFinished(const QSignalSpy &spy)
{
    EXPECT_EQ(spy.count(), 1);
    // The expectation above does not end the function, so this return keeps the code below from
    // reading a signal that was not recorded. The caller then sees the -1 defaults.
    if (spy.count() != 1)
        return {};
    return {spy.first()[0].value<QList<SheetNestResult>>(), spy.first()[1].toInt(),
            spy.first()[2].toInt()};
}

QList<int> idsOn(const SheetNestResult &sheet)
{
    QList<int> ids;
    for (const PlacedGroup &group : sheet.groups)
        ids.append(group.sourceItemId);
    return ids;
}

// Turns the placed groups, holes included, back into the engine's type, which the exact check
// takes.
QList<Group> engineGroups(const SheetNestResult &sheet)
{
    QList<Group> groups;
    for (const PlacedGroup &g : sheet.groups)
        groups.append({g.contour, g.holes, g.name, {}, g.sourceItemId});
    return groups;
}

} // namespace

TEST(FillUnits, groupingByIdsWithShiftAndFreshIds)
{
    // The highest id in this layout is 7, so ids that have to be moved or made up start at 8.
    const QList<SheetNestResult> layoutWith0And7{
        sheetOf("S", 1000, 500, {square(0, 0, 0), square(7, 200, 0)})};
    struct Case {
        const char *label;
        int outlines;
        QList<int> ids;
        QList<SheetNestResult> layout;
        QList<int> unitIds;
        QList<int> outlineCounts;
    };
    // In the second case id 7 is taken, so all ids shift by the same amount: 7 becomes 8 and 9
    // becomes 10, which keeps their distance. The two outlines with id 7 stay one copy although
    // another lies between them. In the last case id 1 is free and stays, and the outline without
    // an id gets 8, above both lists.
    const Case cases[] = {
        {"ids unused by the layout are kept", 2, {5, 6}, layoutWith0And7, {5, 6}, {1, 1}},
        {"one used id moves them all past the layout", 3, {7, 9, 7}, layoutWith0And7, {8, 10},
         {2, 1}},
        {"an empty layout keeps every id", 2, {0, 1}, {}, {0, 1}, {1, 1}},
        {"an outline without an id is a copy of its own", 3, {1}, {}, {1, 2, 3}, {1, 1, 1}},
        {"fresh ids lie above the layout too", 2, {1}, layoutWith0And7, {1, 8}, {1, 1}},
    };
    for (const Case &c : cases) {
        const Fillers f = squares(c.outlines, 0);
        // The ids come from the case and not from `squares`, because some cases pass fewer ids
        // than outlines.
        const QList<FillUnit> units = groupFillUnits(f.polygons, f.names, c.ids, c.layout);
        QList<int> ids;
        QList<int> counts;
        for (const FillUnit &unit : units) {
            ids.append(unit.id);
            counts.append(int(unit.outlines.size()));
            EXPECT_EQ(unit.name, QStringLiteral("Filler")) << c.label;
        }
        EXPECT_EQ(ids, c.unitIds) << c.label;
        EXPECT_EQ(counts, c.outlineCounts) << c.label;
    }
}

// The layout's copy 0 and fillers numbered 0-2: the fillers land as copies 1-3 beside it.
TEST(FillJob, realEngineFillsAroundTheLayoutWithFreshIds)
{
    const SheetNestResult original = sheetOf("S", 1000, 500, {square(0, 0, 0)});
    auto worker = fillWorker(squares(3, 0), {original});
    // The spies must exist before the run, since they record only what is emitted after they are
    // connected.
    QSignalSpy finished(worker.get(), &NestingWorker::finished);
    QSignalSpy progress(worker.get(), &NestingWorker::progress);
    worker->run();

    const Finished result = onlyFinished(finished);
    EXPECT_EQ(result.requested, 3);
    EXPECT_EQ(result.placed, 3);
    ASSERT_EQ(result.sheets.size(), 1);
    const SheetNestResult &sheet = result.sheets.first();
    ASSERT_EQ(sheet.groups.size(), 4);
    EXPECT_EQ(sheet.groups.first().contour, original.groups.first().contour);
    QList<int> ids = idsOn(sheet);
    // The layout's own copy has to stay in front, so only the new ids are sorted. The order in
    // which the real engine returns them is not part of the test.
    std::sort(ids.begin() + 1, ids.end());
    EXPECT_EQ(ids, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(sheet.placedCopies, 4);
    EXPECT_EQ(sheet.flatPolygons.size(), 4);
    EXPECT_EQ(sheet.name, QStringLiteral("S"));
    EXPECT_EQ(sheet.material, QStringLiteral("Steel"));
    ASSERT_GE(progress.count(), 1);
    EXPECT_EQ(progress.last(), (QList<QVariant>{3, 3, 3}));

    EXPECT_EQ(ExactCheck::layoutProblems(engineGroups(sheet), 1000, 500, 5.0), QStringList{});
    const auto source = Congruence::shapeOfLoops({rectRing(0, 0, 50, 50)});
    // Starts at 1 to skip the layout's 100 mm block. The engine may move the 50 mm fillers but
    // must not change their shape.
    for (qsizetype g = 1; g < sheet.groups.size(); ++g)
        EXPECT_EQ(Congruence::mismatch(source, Congruence::shapeOf(sheet.groups[g])), QString());
}

TEST(FillJob, contourAndHoleArePlacedAsOneCopy)
{
    Fillers plate;
    plate.polygons = {rectRing(0, 0, 100, 100), rectRing(30, 30, 40, 40)};
    plate.names = {QStringLiteral("Frame"), QStringLiteral("Frame")};
    plate.ids = {4, 4};
    auto worker = fillWorker(plate, {sheetOf("S", 400, 300, {})});
    QSignalSpy finished(worker.get(), &NestingWorker::finished);
    worker->run();

    const Finished result = onlyFinished(finished);
    // Requested and placed count copies, not outlines, so the contour and its hole count as 1.
    EXPECT_EQ(result.requested, 1);
    EXPECT_EQ(result.placed, 1);
    ASSERT_EQ(result.sheets.size(), 1);
    ASSERT_EQ(result.sheets.first().groups.size(), 1);
    EXPECT_EQ(result.sheets.first().groups.first().holes.size(), 1);
    // The sheet is empty, so id 4 is free and the copy keeps it.
    EXPECT_EQ(result.sheets.first().groups.first().sourceItemId, 4);
    EXPECT_TRUE(result.sheets.first().sourceIds.isEmpty());
}

// Copy 10 lands on the first sheet, copy 11 only on the third; the zero-size sheet in between
// sees no engine, and the last sheet stays untouched once nothing waits.
TEST(FillJob, leftoverCopiesGoOnAndLaterSheetsStayUntouched)
{
    const SheetNestResult last = sheetOf("D", 600, 300, {square(0, 0, 0)});
    auto worker = fillWorker(squares(2, 10),
                             {sheetOf("A", 600, 300, {}), sheetOf("Z", 0, 300, {}),
                              sheetOf("B", 500, 300, {square(1, 0, 0)}), last});
    ScriptedFillEngine engine;
    // Places just the first waiting copy per call, which leaves copy 11 over after sheet A. On
    // sheet B it lands at x = 200, clear of the block that fills 0 to 100.
    engine.script = [](int call, const UnitLists &pool) {
        return QList<Group>{squareGroup(pool.ids.first(), call == 0 ? 0 : 200, 0)};
    };
    QSignalSpy finished(worker.get(), &NestingWorker::finished);
    QSignalSpy progress(worker.get(), &NestingWorker::progress);
    runFillJob(*worker, engine);

    const Finished result = onlyFinished(finished);
    EXPECT_EQ(result.requested, 2);
    EXPECT_EQ(result.placed, 2);
    ASSERT_EQ(engine.pools.size(), 2);
    EXPECT_EQ(engine.pools[0].ids, (QList<int>{10, 11}));
    EXPECT_EQ(engine.pools[1].ids, (QList<int>{11}));
    // Sheet B is narrower than A, so the recorded sizes show which sheets were offered. The
    // zero-width sheet and the last one are absent.
    EXPECT_EQ(engine.containers, (QList<QSizeF>{{600, 300}, {500, 300}}));
    EXPECT_EQ(engine.obstacleCounts, (QList<int>{0, 1}));
    ASSERT_EQ(result.sheets.size(), 4);
    EXPECT_EQ(idsOn(result.sheets[0]), (QList<int>{10}));
    EXPECT_TRUE(result.sheets[1].groups.isEmpty());
    EXPECT_EQ(idsOn(result.sheets[2]), (QList<int>{1, 11}));
    EXPECT_EQ(result.sheets[2].placedCopies, 2);
    EXPECT_EQ(idsOn(result.sheets[3]), idsOn(last));
    // The engine's reports offset by the copies placed before; one report after each sheet.
    EXPECT_EQ(progress.count(), 4);
    // The engine reports (1, 1, 99) each time. On A nothing was placed before, so this becomes 1,
    // 1, 2. On B the second value is raised by the one copy placed on A, which gives 1, 2, 2. The
    // reports after the sheets carry the requested count first, then the placed count: 2, 1, 2 and
    // 2, 2, 2. The zero-width sheet sends none.
    EXPECT_EQ(progress[0], (QList<QVariant>{1, 1, 2}));
    EXPECT_EQ(progress[1], (QList<QVariant>{2, 1, 2}));
    EXPECT_EQ(progress[2], (QList<QVariant>{1, 2, 2}));
    EXPECT_EQ(progress[3], (QList<QVariant>{2, 2, 2}));
}

TEST(FillJob, nothingToFillAndStopsBeforeOrDuringASheet)
{
    const QList<SheetNestResult> layout{sheetOf("A", 600, 300, {square(0, 0, 0)}),
                                        sheetOf("B", 600, 300, {square(1, 0, 0)})};
    struct Case {
        const char *label;
        int fillers;
        bool stopFirst;
        int stopInCall; // -1: none
        int engineCalls;
        int placed;
        QList<int> idsOnA;
    };
    // The layout uses ids 0 and 1, so the fillers 0 and 1 become 2 and 3. In the third case copy 2
    // lands on A, then the stop arrives while the engine works on B and its answer with copy 3 is
    // discarded, leaving one placed copy.
    const Case cases[] = {
        {"empty input", 0, false, -1, 0, 0, {0}},
        {"stopped before the first sheet", 2, true, -1, 0, 0, {0}},
        {"stop during the second sheet drops its groups", 2, false, 1, 2, 1, {0, 2}},
        {"stop during the first sheet", 2, false, 0, 1, 0, {0}},
    };
    for (const Case &c : cases) {
        auto worker = fillWorker(squares(c.fillers, 0), layout);
        ScriptedFillEngine engine;
        engine.script = [&](int call, const UnitLists &pool) {
            // The stop is raised before the answer is returned, so the job receives a valid group
            // and still must not use it.
            if (call == c.stopInCall)
                worker->requestStop();
            // At x = 200 the group is clear of the block on either sheet, so only the stop can be
            // the reason for a missing copy.
            return QList<Group>{squareGroup(pool.ids.first(), 200, 0)};
        };
        if (c.stopFirst)
            worker->requestStop();
        QSignalSpy finished(worker.get(), &NestingWorker::finished);
        runFillJob(*worker, engine);

        const Finished result = onlyFinished(finished);
        EXPECT_EQ(engine.pools.size(), c.engineCalls) << c.label;
        // The requested count stays the full number of fillers even when a stop keeps some from
        // being tried.
        EXPECT_EQ(result.requested, c.fillers) << c.label;
        EXPECT_EQ(result.placed, c.placed) << c.label;
        ASSERT_EQ(result.sheets.size(), 2) << c.label;
        EXPECT_EQ(idsOn(result.sheets[0]), c.idsOnA) << c.label;
        EXPECT_EQ(idsOn(result.sheets[1]), QList<int>{1}) << c.label;
    }
}

// The engine's groups are checked against the sheet, the spacing less 0.001 mm and the ids
// waiting; a rejected copy is offered again on the next sheet.
TEST(FillJob, groupsThatBreakTheLayoutAreDroppedAndTheirCopiesGoOn)
{
    // The fixed block ends at x = 100; spacing 5.
    struct Case {
        const char *label;
        Group group;
        bool kept;
    };
    // The limit is 5 - 0.001 = 4.999 mm. A start at 104.9995 leaves 4.9995 mm and passes, while
    // 104.998 leaves 4.998 mm and fails. A start at 560 ends at 610, past the 600 mm edge. Id 42
    // is not among the waiting copies.
    const Case cases[] = {
        {"exactly the spacing", squareGroup(5, 105, 0), true},
        {"within the 0.001 mm tolerance", squareGroup(5, 104.9995, 0), true},
        {"closer than the tolerance", squareGroup(5, 104.998, 0), false},
        {"overlapping the fixed block", squareGroup(5, 80, 0), false},
        {"leaving the sheet", squareGroup(5, 560, 0), false},
        {"a foreign id", squareGroup(42, 300, 0), false},
    };
    for (const Case &c : cases) {
        auto worker = fillWorker(squares(1, 5), {sheetOf("A", 600, 300, {square(0, 0, 0)}),
                                                 sheetOf("B", 600, 300, {})});
        ScriptedFillEngine engine;
        engine.script = [&](int call, const UnitLists &) {
            // The second call answers with nothing, so a rejected copy stays unplaced and the
            // second sheet shows only in the number of calls.
            return call == 0 ? QList<Group>{c.group} : QList<Group>{};
        };
        MessageCapture capture;
        QSignalSpy finished(worker.get(), &NestingWorker::finished);
        runFillJob(*worker, engine);

        const Finished result = onlyFinished(finished);
        EXPECT_EQ(result.placed, c.kept ? 1 : 0) << c.label;
        ASSERT_EQ(result.sheets.size(), 2) << c.label;
        EXPECT_EQ(result.sheets[0].groups.size(), c.kept ? 2 : 1) << c.label;
        // A kept copy leaves nothing waiting, so sheet B is not offered to the engine. A rejected
        // one is still waiting and causes a second call.
        EXPECT_EQ(engine.pools.size(), c.kept ? 1 : 2) << c.label;
        EXPECT_EQ(capture.lines(QtWarningMsg).size(), c.kept ? 0 : 1) << c.label;
    }

    // Of two placements of one copy, and of two new groups that overlap, the first is kept.
    auto worker = fillWorker(squares(2, 5), {sheetOf("A", 600, 300, {})});
    ScriptedFillEngine engine;
    // The second placement of copy 5 is clear of the first but its id no longer waits. Copy 6
    // covers 20 to 70 in both directions and overlaps the kept square from 0 to 50. Each of the
    // two drops logs its own warning.
    engine.script = [](int, const UnitLists &) {
        return QList<Group>{squareGroup(5, 0, 0), squareGroup(5, 300, 0), squareGroup(6, 20, 20)};
    };
    MessageCapture capture;
    QSignalSpy finished(worker.get(), &NestingWorker::finished);
    runFillJob(*worker, engine);
    const Finished result = onlyFinished(finished);
    EXPECT_EQ(result.placed, 1);
    ASSERT_EQ(result.sheets.size(), 1);
    EXPECT_EQ(idsOn(result.sheets[0]), QList<int>{5});
    EXPECT_EQ(capture.lines(QtWarningMsg).size(), 2);
}

TEST(FillJob, aThrowingEngineEndsWithTheSheetsFilledBefore)
{
    auto worker = fillWorker(squares(2, 0), {sheetOf("A", 600, 300, {}), sheetOf("B", 600, 300, {})});
    ScriptedFillEngine engine;
    engine.script = [](int call, const UnitLists &pool) {
        // The first call succeeds, so copy 0 is already on sheet A when the second call throws.
        if (call == 1)
            throw std::runtime_error("clipper failure");
        return QList<Group>{squareGroup(pool.ids.first(), 0, 0)};
    };
    MessageCapture capture;
    QSignalSpy finished(worker.get(), &NestingWorker::finished);
    // The exception has to be caught inside the job, which must still emit `finished` with the
    // counts and sheets reached so far.
    EXPECT_NO_THROW(runFillJob(*worker, engine));

    const Finished result = onlyFinished(finished);
    EXPECT_EQ(result.requested, 2);
    EXPECT_EQ(result.placed, 1);
    ASSERT_EQ(result.sheets.size(), 2);
    EXPECT_EQ(idsOn(result.sheets[0]), QList<int>{0});
    EXPECT_TRUE(result.sheets[1].groups.isEmpty());
    // Comparing the whole list checks that the exception's text is passed on and that no other
    // warning is logged.
    EXPECT_EQ(capture.lines(QtWarningMsg),
              QStringList{"Free-space fill failed: clipper failure; the sheets filled before are "
                          "kept."});
}
