// A whole nest run through the stage table with the shelf stand-in engine: the signals in
// order, the final lines, the layout dump, and what a stop delivers at either end of the run.
#include "nestingPlacement.h"
#include "nestingRun.h"
#include "nestingWorker.h"

#include "exactGeometry.h"
#include "layoutDumpCheck.h"
#include "messageCapture.h"
#include "sheetEngineFakes.h"
#include "shelfStandIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

// The spies connect when this is built, so it must exist before the run starts. QSignalSpy records
// during the emission itself, which lets a test read a count from inside an engine call while the
// run is still going.
struct Spies {
    explicit Spies(NestingWorker &w)
        : preliminary(&w, &NestingWorker::preliminaryResult)
        , finished(&w, &NestingWorker::finished)
        , live(&w, &NestingWorker::liveResult)
        , trend(&w, &NestingWorker::utilizationTrend)
    {
    }
    QSignalSpy preliminary, finished, live, trend;
};

// Reads argument 0, the sheet list, of emission `index`. For preliminaryResult and finished the
// tests also read argument 1 as the copies asked for and argument 2 as the copies placed. The
// emission must exist, so callers check the count first.
QList<SheetNestResult> sheetsOf(const QSignalSpy &spy, int index = 0)
{
    return spy.at(index).at(0).value<QList<SheetNestResult>>();
}

// The shelf packer, except that whenever copies 0 and 1 are both in its answer, copy 1 lies
// 10 mm into copy 0.
class OverlappingEngine : public ShelfEngine
{
public:
    using ShelfEngine::ShelfEngine;

    // Lets the shelf packer answer as usual and then spoils the groups, so the fault reaches the
    // run as an ordinary engine answer that only a check of the geometry can reject.
    EngineCall place(const QPolygonF &container, const UnitLists &pool, const AttemptSettings &s,
                     const std::function<void(int, int, int)> &progress) override
    {
        EngineCall call = ShelfEngine::place(container, pool, s, progress);
        const auto byId = [&](int id) {
            // Yields end() when the id is not in this answer. An answer holding copy 1 without
            // copy 0 is therefore left untouched, which is what lets a repair place copy 1 on a
            // sheet of its own.
            return std::find_if(call.groups.begin(), call.groups.end(),
                                [id](const PolygonNesting::PolygonGroup &g) { return g.id == id; });
        };
        const auto first = byId(0);
        const auto second = byId(1);
        if (first != call.groups.end() && second != call.groups.end()) {
            // Moves copy 1 so that its box starts 10 mm right of and 10 mm below the corner of
            // copy 0's box. With copy 0 at (0, 0) and copy 1 at (405, 0) the shift is (-395, 10),
            // and copy 1 ends at (10, 10).
            const QPointF shift = first->contour.boundingRect().topLeft() + QPointF(10, 10)
                - second->contour.boundingRect().topLeft();
            second->contour.translate(shift);
            // The holes take the same shift as the outline, so the part keeps its shape and only
            // its position is wrong.
            for (QPolygonF &hole : second->holes)
                hole.translate(shift);
        }
        return call;
    }
};

// The shelf packer, except that every group it returns is moved flush with the container's
// right edge and then 0.0004 mm past it, as a placer working in rounded units may leave a part
// at zero spacing; it does so on every call, the repair's too.
class PastTheEdgeEngine : public ShelfEngine
{
public:
    explicit PastTheEdgeEngine(double spacing) : ShelfEngine(spacing) { fills = true; }

    // Both engine entries overridden here end in pastTheEdge, so it makes no difference which of
    // them is asked again: the answer lies past the edge either way.
    EngineCall place(const QPolygonF &container, const UnitLists &pool, const AttemptSettings &s,
                     const std::function<void(int, int, int)> &progress) override
    {
        return pastTheEdge(container, ShelfEngine::place(container, pool, s, progress));
    }

    EngineCall fillAround(const QPolygonF &container, const UnitLists &pool,
                          const QList<PolygonNesting::PolygonGroup> &obstacles) override
    {
        return pastTheEdge(container, ShelfEngine::fillAround(container, pool, obstacles));
    }

private:
    // Shifts each group along x only. With a container ending at 1000, a 300 mm square that ended
    // at 300 moves by 700.0004 and then spans 700.0004 to 1000.0004. Several groups would all end
    // at that same x, so this suits a job of one part.
    static EngineCall pastTheEdge(const QPolygonF &container, EngineCall call)
    {
        const double right = container.boundingRect().right() + 0.0004;
        // The flat outline list is rebuilt from the moved groups, each contour followed by its
        // holes. Otherwise it would still show the places from before the shift.
        call.solution.clear();
        for (PolygonNesting::PolygonGroup &g : call.groups) {
            const QPointF shift(right - g.contour.boundingRect().right(), 0.0);
            g.contour.translate(shift);
            for (QPolygonF &hole : g.holes)
                hole.translate(shift);
            call.solution.append(g.contour);
            call.solution.append(g.holes);
        }
        return call;
    }
};

// Counts placements, not distinct ids, so a copy delivered twice would raise the number. It works
// on delivered results, whose source id lists are empty.
int groupCount(const QList<SheetNestResult> &sheets)
{
    int groups = 0;
    for (const SheetNestResult &sheet : sheets)
        groups += int(sheet.groups.size());
    return groups;
}

// `count` squares of 300 mm on 1000 x 1000 sheets (nine fit one sheet).
std::unique_ptr<NestingWorker> squaresJob(int count, double side = 300)
{
    // Each square is one outline with an id of its own. At 5 mm spacing three squares of 300 mm
    // take 3 * 300 + 2 * 5 = 910 mm of the 1000 mm side and a fourth would need 1215, hence nine
    // to a sheet. The last sheet field is true so that the run may open more sheets than the one
    // counted.
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    for (int id = 0; id < count; ++id) {
        polygons << rectRing(0, 0, side, side);
        names << "Square";
        ids << id;
    }
    return std::make_unique<NestingWorker>(polygons, names, ids,
                                           QList<RunSheet>{{"Sheet", 1000, 1000, 1, true}}, 5.0);
}

// Until the second preliminary result the stand-in places `perSheet` copies a call and fills
// no free space, so that placement leaves light sheets; from then on it packs in full.
void placeLightSheets(NestingWorker &worker, ShelfStandIn &engine, int perSheet)
{
    // With 12 squares and 4 a call, placement leaves three sheets where two would do. Free-space
    // filling has to be refused as well, or it could top those sheets up and leave the reduction
    // nothing to gain.
    engine.perCall = perSheet;
    engine.refuse(EngineEntry::FillFreeSpaceSemi);
    // The counter is shared because the connected handler outlives this function. The engine is
    // held by reference only, so it must live until the run is over.
    auto preliminaries = std::make_shared<int>(0);
    // The direct connection makes the switch inside the emission, before the run goes on to its
    // next engine call. The stages after the second preliminary result thus meet a packer without
    // limits.
    QObject::connect(&worker, &NestingWorker::preliminaryResult, &worker, [&engine, preliminaries] {
        if (++*preliminaries == 2) {
            engine.perCall = INT_MAX;
            engine.allow(EngineEntry::FillFreeSpaceSemi);
        }
    }, Qt::DirectConnection);
}

// The prefix, with its trailing space, matches both verdicts, "Consolidation kept" and
// "Consolidation discarded". A test can therefore ask for exactly one verdict, or for none after a
// stop.
QStringList consolidationLines(const MessageCapture &capture)
{
    QStringList lines;
    for (const QString &line : capture.lines(QtDebugMsg)) {
        if (line.startsWith("Consolidation "))
            lines.append(line);
    }
    return lines;
}

// Runs the stage table directly on the calling thread with the given engine, instead of going
// through the worker's own run(). Every signal has been emitted when this returns, so the tests
// need no event loop and no waiting.
void run(NestingWorker &worker, SheetEngine &engine)
{
    NestRun state;
    state.engine = &engine;
    runNestStages(worker, state, nestRunStages());
}

} // namespace

// The fault-free reference case: the job has 40 copies, all of them are placed, and no stage has a
// reason to warn.
TEST(NestRunFlow, completeRunReportsTwicePreliminaryThenOneFinalLayout)
{
    QTemporaryDir dir;
    const QString dumpPath = dir.filePath("dump.json");
    // The variable must be set before the run for the dump to be written. It belongs to the whole
    // process, so it is removed at the end to keep later tests from dumping too.
    qputenv("QUILLON_DUMP_LAYOUT", dumpPath.toLocal8Bit());
    auto worker = framesAndPlatesWorker(5.0);
    ShelfEngine engine(worker->spacing);
    Spies spies(*worker);
    MessageCapture capture;
    run(*worker, engine);

    ASSERT_EQ(spies.preliminary.count(), 2);
    ASSERT_EQ(spies.finished.count(), 1);
    const QList<SheetNestResult> sheets = sheetsOf(spies.finished);
    EXPECT_EQ(spies.finished.at(0).at(1).toInt(), 40);
    EXPECT_EQ(spies.finished.at(0).at(2).toInt(), 40);
    // Placement sends one live result for each sheet it commits. The count can equal the final
    // number of sheets only while no later stage adds or removes a sheet for this job.
    EXPECT_EQ(spies.live.count(), sheets.size());
    EXPECT_EQ(spies.trend.count(), sheets.size() + 1);
    // Every emission is looked at, not just the last, because each kind of result must go out
    // without the source lists that the run uses internally.
    for (const QSignalSpy *spy : {&spies.preliminary, &spies.finished, &spies.live}) {
        for (int i = 0; i < spy->count(); ++i) {
            for (const SheetNestResult &sheet : sheetsOf(*spy, i))
                EXPECT_TRUE(sheet.sourceIds.isEmpty() && sheet.sourcePolygons.isEmpty()
                            && sheet.sourceNames.isEmpty());
        }
    }

    // The total counts the delivered copies and unique counts their ids. Equal numbers of 40 mean
    // that no copy was lost and none was delivered twice.
    EXPECT_EQ(capture.linesStartingWith("FINAL_IDENTITY"),
              QStringList{"FINAL_IDENTITY total=40 unique=40 valid=1"});
    EXPECT_EQ(capture.linesStartingWith("FINAL_SHEET").size(), sheets.size());
    EXPECT_EQ(capture.linesStartingWith("Multi-order pass 0 semi/area placed 40 sheets ").size(), 1);
    const QStringList profile = capture.linesStartingWith("NEST_PROFILE phase=job totalMs=");
    ASSERT_EQ(profile.size(), 1);
    EXPECT_TRUE(profile[0].endsWith(QStringLiteral(" parts=40 sheets=%1 optimize=0").arg(sheets.size())))
        << qPrintable(profile[0]);
    // With a packer that answers correctly, a warning here would mean that a check refused a good
    // layout or that a stage failed.
    EXPECT_TRUE(capture.lines(QtWarningMsg).isEmpty())
        << qPrintable(capture.lines(QtWarningMsg).join(QLatin1Char('\n')));

    // The sheets come fullest first; each frame keeps its hole in the drawing lists.
    for (qsizetype i = 1; i < sheets.size(); ++i)
        EXPECT_GE(sheetNetFill(sheets[i - 1]), sheetNetFill(sheets[i]) - 1e-12);
    // The names follow the delivered order: the first sheet has the plain name and the next one
    // the number 2. The job must need at least two sheets for this to be readable.
    EXPECT_EQ(sheets[0].name, "Sheet");
    EXPECT_EQ(sheets[1].name, "Sheet (#2)");
    for (const SheetNestResult &sheet : sheets) {
        // A part adds its contour and one outline per hole. One frame with a single hole and three
        // plates make 2 + 3 = 5 entries in flatPolygons.
        int outlines = 0;
        for (const PlacedGroup &group : sheet.groups)
            outlines += 1 + int(group.holes.size());
        EXPECT_EQ(sheet.flatPolygons.size(), outlines);
    }

    // The dump, checked independently: every id once, inside its sheet, spacing kept.
    expectDumpPlacesEveryCopyOnceAndClear(dumpPath, sheets.size(), 40, 5.0);
    qunsetenv("QUILLON_DUMP_LAYOUT");
}

// The stop is raised from inside the first live result, while copies are still waiting. The
// receiver already holds that sheet by then, so the final result may be empty without the sheet
// being lost.
TEST(NestRunFlow, stopDuringPlacementEndsWithAnEmptyResultAfterTheLiveSheet)
{
    auto worker = framesAndPlatesWorker(5.0);
    ShelfEngine engine(worker->spacing);
    Spies spies(*worker);
    QList<int> order; // 1 live result, 2 finished
    QObject::connect(worker.get(), &NestingWorker::liveResult, worker.get(), [&] {
        order << 1;
        worker->requestStop();
    }, Qt::DirectConnection);
    // Direct connections write both marks at the moment of emission. A second live sheet after the
    // stop would show up as 1, 1, 2.
    QObject::connect(worker.get(), &NestingWorker::finished, worker.get(), [&] { order << 2; },
                     Qt::DirectConnection);
    run(*worker, engine);

    EXPECT_EQ(order, (QList<int>{1, 2}));
    EXPECT_EQ(spies.preliminary.count(), 0);
    ASSERT_EQ(spies.finished.count(), 1);
    EXPECT_TRUE(sheetsOf(spies.finished).isEmpty());
    // The total still names the whole job, while the placed count follows the empty final list and
    // not the copies on the live sheet.
    EXPECT_EQ(spies.finished.at(0).at(1).toInt(), 40);
    EXPECT_EQ(spies.finished.at(0).at(2).toInt(), 0);
}

TEST(NestRunFlow, stopAfterTheLastStageThatEndsARunStillDeliversTheLayout)
{
    auto worker = framesAndPlatesWorker(5.0);
    ShelfEngine engine(worker->spacing);
    Spies spies(*worker);
    // The stop comes right behind the final compaction.
    std::vector<NestStage> stages(nestRunStages().begin(), nestRunStages().end());
    // The string_view makes this a comparison of characters rather than of addresses.
    const auto compaction = std::find_if(stages.begin(), stages.end(), [](const NestStage &s) {
        return std::string_view(s.name) == "final compaction";
    });
    // If the stage were renamed, the search would give end(), and inserting behind that is
    // undefined. The assertion ends the test before it gets there.
    ASSERT_NE(compaction, stages.end());
    // The extra stage goes into a copy of the table, so the table the other tests run stays as it
    // is. A stop this late must no longer empty the result: the stages behind it still report and
    // deliver.
    stages.insert(compaction + 1, NestStage{"raise stop", nullptr,
                                            [](NestingWorker &w, NestRun &) { w.requestStop(); },
                                            NestStage::OnStop::Continue, false});
    MessageCapture capture;
    NestRun state;
    state.engine = &engine;
    runNestStages(*worker, state, stages);

    ASSERT_TRUE(worker->isStopRequested());
    ASSERT_EQ(spies.finished.count(), 1);
    // Zero is right here although 40 copies are delivered: this helper counts by the source lists,
    // which are gone from the result. The groups are counted below for that reason.
    EXPECT_EQ(countDistinctIds(sheetsOf(spies.finished)), 0) << "source lists stripped";
    int groups = 0;
    for (const SheetNestResult &sheet : sheetsOf(spies.finished))
        groups += int(sheet.groups.size());
    EXPECT_EQ(groups, 40);
    EXPECT_EQ(spies.finished.at(0).at(2).toInt(), 40);
    EXPECT_EQ(capture.linesStartingWith("FINAL_IDENTITY").size(), 1);
    EXPECT_FALSE(capture.linesStartingWith("FINAL_SHEET").isEmpty());
    EXPECT_EQ(capture.linesStartingWith("NEST_PROFILE phase=job ").size(), 1);
}

// Copies 0 and 1 overlap whenever the engine returns them together. The run must notice this in
// its own check, part them, and still deliver all 40 copies.
TEST(NestRunFlow, overlappingEngineAnswerIsRepairedBeforeItBecomesTheKnownGoodCopy)
{
    QTemporaryDir dir;
    const QString dumpPath = dir.filePath("dump.json");
    qputenv("QUILLON_DUMP_LAYOUT", dumpPath.toLocal8Bit());
    auto worker = framesAndPlatesWorker(5.0);
    OverlappingEngine engine(worker->spacing);
    Spies spies(*worker);
    MessageCapture capture;
    run(*worker, engine);
    // Removed straight after the run, so that an assertion failing below cannot leave the dump
    // switched on for later tests.
    qunsetenv("QUILLON_DUMP_LAYOUT");

    ASSERT_EQ(spies.finished.count(), 1);
    const QList<SheetNestResult> sheets = sheetsOf(spies.finished);
    EXPECT_EQ(spies.finished.at(0).at(2).toInt(), 40);
    // The sheet reduction meets the same faulty answers later and leaves them unused, saying so.
    const QStringList warnings = capture.lines(QtWarningMsg);
    // Two warnings belong to the repair. The third makes sure that the loop below has at least one
    // refused reduction answer to look at.
    ASSERT_GE(warnings.size(), 3) << qPrintable(warnings.join(QLatin1Char('\n')));
    EXPECT_EQ(warnings.mid(0, 2),
              (QStringList{"Known-good layout check failed — sheet 1 \"Sheet\" has parts closer than "
                           "the spacing; repairing: 1 part(s) taken out, 1 to be placed again",
                           "Known-good layout repaired — 0 part(s) placed again on their sheets, "
                           "1 on sheets of their own, 0 not placed"}));
    for (const QString &line : warnings.mid(2))
        EXPECT_EQ(line, "Sheet-reduction: engine answer not used — parts closer than the spacing");
    EXPECT_EQ(capture.linesStartingWith("FINAL_IDENTITY"),
              QStringList{"FINAL_IDENTITY total=40 unique=40 valid=1"});
    // The second preliminary result already shows the repaired layout.
    ASSERT_EQ(spies.preliminary.count(), 2);
    // Emission 1 is the second preliminary result. It must count all 40 copies, including the one
    // that was taken out and placed again.
    EXPECT_EQ(groupCount(sheetsOf(spies.preliminary, 1)), 40);
    EXPECT_EQ(spies.preliminary.at(1).at(2).toInt(), 40);
    expectDumpPlacesEveryCopyOnceAndClear(dumpPath, sheets.size(), 40, 5.0);
}

// Regression: a part the engine left a rounding unit past the sheet edge was taken out by the
// known-good check and given to the same engine again, which answered the same pose; with one
// sheet of stock the part ended unplaced. One square on one sheet at zero spacing.
TEST(NestRunFlow, partARoundingUnitPastTheSheetEdgeIsPlacedAgainInsideIt)
{
    // The last sheet field is false, so there is no second sheet to fall back on: the square has
    // to go back on the sheet it came from.
    NestingWorker worker({rectRing(0, 0, 300, 300)}, {"Square"}, {0},
                         {{"Sheet", 1000, 1000, 1, false}}, 0.0);
    PastTheEdgeEngine engine(worker.spacing);
    Spies spies(worker);
    MessageCapture capture;
    run(worker, engine);

    ASSERT_EQ(spies.finished.count(), 1);
    EXPECT_EQ(spies.finished.at(0).at(2).toInt(), 1);
    const QStringList warnings = capture.lines(QtWarningMsg);
    ASSERT_GE(warnings.size(), 2) << qPrintable(warnings.join(QLatin1Char('\n')));
    // The engine repeats its bad pose on every call, so "1 part(s) placed again" can hold only if
    // the repair does not take that pose as it stands.
    EXPECT_EQ(warnings.mid(0, 2),
              (QStringList{"Known-good layout check failed — sheet 1 \"Sheet\" has parts outside "
                           "the sheet; repairing: 1 part(s) taken out, 1 to be placed again",
                           "Known-good layout repaired — 1 part(s) placed again on their sheets, "
                           "0 on sheets of their own, 0 not placed"}));
    const QList<SheetNestResult> sheets = sheetsOf(spies.finished);
    ASSERT_EQ(sheets.size(), 1);
    ASSERT_EQ(sheets[0].groups.size(), 1);
    const PlacedGroup &square = sheets[0].groups[0];
    // The allowance of 1e-7 mm is 4000 times smaller than the engine's 0.0004 mm overshoot, so a
    // square left in the engine's pose would fail here.
    EXPECT_EQ(ExactCheck::layoutProblems({{square.contour, square.holes, square.name, {}, 0}},
                                         1000, 1000, 0.0, 1e-7),
              QStringList());
}

TEST(NestRunFlow, outlinesWithACopyIdBelowZeroAreRefusedAtPreparation)
{
    // The stray outline lies between two good ones, so leaving it out must not shift the names or
    // ids of the outlines behind it.
    const QList<QPolygonF> polygons{rectRing(0, 0, 400, 300), rectRing(0, 0, 50, 50),
                                    rectRing(0, 0, 400, 300)};
    NestingWorker worker(polygons, {"Plate", "Stray", "Plate"}, {0, -1, 1},
                         {{"Sheet", 1000, 1000, 1, true}}, 5.0);
    ShelfEngine engine(worker.spacing);
    // Before the refusal the stray outline was placed on sheet after sheet without end.
    engine.onPlace = [&] {
        // A bound for the failing case only: should the stray outline be nested again, the run
        // stops after 60 containers and the test fails instead of hanging.
        if (engine.containers.size() > 60)
            worker.requestStop();
    };
    Spies spies(worker);
    MessageCapture capture;
    run(worker, engine);

    EXPECT_EQ(capture.lines(QtWarningMsg),
              QStringList{"Nest run: outline 1 \"Stray\" has copy id -1 (below 0) and is left out"});
    ASSERT_EQ(spies.finished.count(), 1);
    // The refused outline does not count as a copy asked for, so the total is 2 of 2 and not 2 of
    // 3.
    EXPECT_EQ(spies.finished.at(0).at(1).toInt(), 2);
    EXPECT_EQ(spies.finished.at(0).at(2).toInt(), 2);
    const QList<SheetNestResult> sheets = sheetsOf(spies.finished);
    ASSERT_EQ(sheets.size(), 1);
    QList<int> ids;
    for (const PlacedGroup &group : sheets[0].groups)
        ids.append(group.sourceItemId);
    // The order of the groups on a sheet is not part of what is tested, so the ids are sorted
    // before they are compared.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{0, 1}));
    EXPECT_EQ(capture.linesStartingWith("FINAL_IDENTITY"),
              QStringList{"FINAL_IDENTITY total=2 unique=2 valid=1"});
}

// A copy that fits no sheet type, in either quarter turn and with the spacing kept, is set aside
// at once and named; the rest is nested as if it were not there. Before, such a copy failed
// every sheet type's fit test, so not even the parts that fit were placed.
TEST(NestRunFlow, copiesThatFitNoSheetAreSetAsideAndTheRestIsPlaced)
{
    struct Part {
        QString name;
        double w, h;
    };
    struct Case {
        const char *what;
        QList<Part> parts; // one copy each, ids in list order
        RunSheet sheet;
        QList<int> placed;
        QStringList warnings;
    };
    const RunSheet full{"Sheet", 3000, 1500, 1, true};
    // The limit is the sheet's side less one spacing: 3000 - 5 = 2995 and 1500 - 5 = 1495. A
    // length of 2996 is therefore refused although it is below 3000. The 1400 x 2900 part passes
    // when turned, as 2900 <= 2995 and 1400 <= 1495. Copies of the same part share one warning
    // with their number, as the two "Wide" bars do.
    const Case cases[] = {
        {"a bar longer than the sheet",
         {{"Bar", 4000, 100}, {"Plate", 1000, 500}},
         full,
         {1},
         {"Nest run: \"Bar\" (4000 x 100 mm, 1 copy) fits on no sheet and is left unplaced — "
          "the largest sheet, \"Sheet\" (3000 x 1500 mm usable), takes parts up to 2995 x 1495 mm "
          "with the spacing of 5 mm"}},
        {"a part that fits the sheet only without its margins",
         {{"Tall", 1400, 2900}, {"Tab", 100, 100}},
         {"Sheet", 2900, 1400, 1, true},
         {1},
         {"Nest run: \"Tall\" (1400 x 2900 mm, 1 copy) fits on no sheet and is left unplaced — "
          "the largest sheet, \"Sheet\" (2900 x 1400 mm usable), takes parts up to 2895 x 1395 mm "
          "with the spacing of 5 mm"}},
        {"a part that fits only without the spacing",
         {{"Wide", 2996, 100}, {"Plate", 1000, 500}, {"Wide", 2996, 100}},
         full,
         {1},
         {"Nest run: \"Wide\" (2996 x 100 mm, 2 copies) fits on no sheet and is left unplaced — "
          "the largest sheet, \"Sheet\" (3000 x 1500 mm usable), takes parts up to 2995 x 1495 mm "
          "with the spacing of 5 mm"}},
        {"a part that fits turned by a quarter",
         {{"Tall", 1400, 2900}, {"Tab", 100, 100}},
         full,
         {0, 1},
         {}},
    };
    for (const Case &c : cases) {
        QList<QPolygonF> polygons;
        QList<QString> names;
        QList<int> ids;
        for (const Part &part : c.parts) {
            // The size before the append is the new id, so ids run from 0 in list order and match
            // the numbers in `placed`.
            ids << int(ids.size());
            polygons << rectRing(0, 0, part.w, part.h);
            names << part.name;
        }
        NestingWorker worker(polygons, names, ids, {c.sheet}, 5.0);
        ShelfEngine engine(worker.spacing);
        Spies spies(worker);
        MessageCapture capture;
        run(worker, engine);

        ASSERT_EQ(spies.finished.count(), 1) << c.what;
        QList<int> placed;
        for (const SheetNestResult &sheet : sheetsOf(spies.finished)) {
            for (const PlacedGroup &group : sheet.groups)
                placed.append(group.sourceItemId);
        }
        std::sort(placed.begin(), placed.end());
        EXPECT_EQ(placed, c.placed) << c.what;
        // Copies set aside still count in the total, unlike outlines refused for a negative id.
        // The difference between total and placed tells the user that something was left over.
        EXPECT_EQ(spies.finished.at(0).at(1).toInt(), int(c.parts.size())) << c.what;
        EXPECT_EQ(spies.finished.at(0).at(2).toInt(), int(c.placed.size())) << c.what;
        // The whole list is compared, so the last case also proves that a part which fits only
        // when turned raises no warning.
        EXPECT_EQ(capture.lines(QtWarningMsg), c.warnings) << c.what;
    }
}

TEST(NestRunFlow, failureInsidePlacementKeepsTheSheetsCommittedSoFar)
{
    auto worker = framesAndPlatesWorker(5.0);
    ShelfEngine engine(worker->spacing);
    Spies spies(*worker);
    // Only the placement's call fails; the later stages may use the engine again.
    bool thrown = false;
    engine.onPlace = [&] {
        // Two live results mean two committed sheets, so the throw hits the first call made for
        // the third. The exchange is reached only then, and it returns false once, so later calls
        // go through.
        if (spies.live.count() == 2 && !std::exchange(thrown, true))
            throw std::runtime_error("engine gave up");
    };
    MessageCapture capture;
    run(*worker, engine);

    ASSERT_EQ(spies.live.count(), 2);
    // Each live result carries all the sheets committed up to then, so the second one holds
    // everything the run may still deliver after the failure.
    const int committed = groupCount(sheetsOf(spies.live, 1));
    ASSERT_GT(committed, 0);
    ASSERT_EQ(spies.finished.count(), 1);
    const QList<SheetNestResult> sheets = sheetsOf(spies.finished);
    EXPECT_EQ(sheets.size(), 2);
    EXPECT_EQ(groupCount(sheets), committed);
    EXPECT_EQ(spies.finished.at(0).at(1).toInt(), 40);
    EXPECT_EQ(spies.finished.at(0).at(2).toInt(), committed);
    EXPECT_EQ(capture.lines(QtWarningMsg),
              QStringList{QStringLiteral("Nest run stage \"per-sheet placement loop\" failed: "
                                         "engine gave up — placement ends with the 2 sheet(s) "
                                         "committed so far; %1 copies not placed")
                              .arg(40 - committed)});
    // This line counts the delivered copies, while the finished signal keeps the job's 40 as its
    // total. A partial layout is still valid as long as no id occurs twice. Both %1 marks are
    // filled by the one arg() call.
    EXPECT_EQ(capture.linesStartingWith("FINAL_IDENTITY"),
              QStringList{QStringLiteral("FINAL_IDENTITY total=%1 unique=%1 valid=1").arg(committed)});
}

TEST(NestRunFlow, consolidationKeepsAReductionOfLightSheets)
{
    // Four squares a call give three sheets. Packed in full, nine fit on one, so the 12 need only
    // two and the reduction has a real gain to keep.
    auto worker = squaresJob(12);
    ShelfStandIn engine(worker->spacing, &worker->stopRequested);
    placeLightSheets(*worker, engine, 4);
    Spies spies(*worker);
    MessageCapture capture;
    run(*worker, engine);

    ASSERT_EQ(spies.preliminary.count(), 2);
    // The second preliminary result goes out before the reduction, so it still shows the three
    // light sheets. The two sheets appear only in the final result.
    EXPECT_EQ(sheetsOf(spies.preliminary, 1).size(), 3);
    const QStringList lines = consolidationLines(capture);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("Consolidation kept — 3 -> 2 sheets, leading "))
        << qPrintable(lines[0]);
    EXPECT_EQ(capture.linesStartingWith("FINAL_IDENTITY"),
              QStringList{"FINAL_IDENTITY total=12 unique=12 valid=1"});
    ASSERT_EQ(spies.finished.count(), 1);
    EXPECT_EQ(sheetsOf(spies.finished).size(), 2);
    EXPECT_EQ(groupCount(sheetsOf(spies.finished)), 12);
}

TEST(NestRunFlow, consolidationDiscardsAReductionThatIsNoBetter)
{
    // One 600 mm plate per sheet: no two fit on one.
    auto worker = squaresJob(2, 600);
    ShelfStandIn engine(worker->spacing, &worker->stopRequested);
    Spies spies(*worker);
    MessageCapture capture;
    run(*worker, engine);

    const QStringList lines = consolidationLines(capture);
    ASSERT_EQ(lines.size(), 1);
    // "conserved true" says that no copy was lost in the attempt. It is dropped only because it is
    // no better, and the layout of two sheets stays.
    EXPECT_TRUE(lines[0].startsWith("Consolidation discarded — conserved true leading "))
        << qPrintable(lines[0]);
    ASSERT_EQ(spies.finished.count(), 1);
    EXPECT_EQ(sheetsOf(spies.finished).size(), 2);
}

TEST(NestRunFlow, stopDuringTheReductionEndsWithAnEmptyResult)
{
    // The same light sheets as in the kept case, so the reduction has work to do when the stop
    // arrives.
    auto worker = squaresJob(12);
    ShelfStandIn engine(worker->spacing, &worker->stopRequested);
    placeLightSheets(*worker, engine, 4);
    // The first engine call after the second preliminary result raises the stop flag.
    int preliminaries = 0;
    QObject::connect(worker.get(), &NestingWorker::preliminaryResult, worker.get(), [&] {
        // The number of calls made so far is the index of the next one, so the fault falls on the
        // first call of the stages that follow. This handler was connected after the one in
        // placeLightSheets, so the packer's limits are already lifted by then.
        if (++preliminaries == 2)
            engine.script(engine.callCount(), ShelfStandIn::Fault::RaiseStop);
    }, Qt::DirectConnection);
    Spies spies(*worker);
    MessageCapture capture;
    run(*worker, engine);

    ASSERT_TRUE(worker->isStopRequested());
    ASSERT_EQ(spies.finished.count(), 1);
    // The result is empty although two preliminary results had already shown a full layout: a stop
    // at this point does not deliver the last good copy as final.
    EXPECT_TRUE(sheetsOf(spies.finished).isEmpty());
    EXPECT_EQ(spies.finished.at(0).at(2).toInt(), 0);
    // Neither verdict and no profile line may appear, because the reduction was broken off before
    // it had a result to judge.
    EXPECT_TRUE(consolidationLines(capture).isEmpty());
    EXPECT_TRUE(capture.linesStartingWith("NEST_PROFILE phase=consolidation").isEmpty());
}
