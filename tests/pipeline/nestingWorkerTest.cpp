// The worker object: its records, the stop request, the engine hand-over and the job dispatch.
#include "nestingRun.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "polygonNesting.h"

#include <QMetaMethod>
#include <QMetaType>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Four corners starting at (x, y), going along x first, with no repeated closing point. Later
// checks compare these polygons point by point, so the starting corner and the order matter.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

// Copy 5 is a 100 x 100 plate with a 40 x 40 hole; copy 7 a plain 30 x 30 square.
struct TwoCopies {
    // The three lists are parallel by index, and rings that share an id form one copy. Ids 5, 5, 7
    // therefore make two copies out of three polygons, which is the requested total of 2 expected
    // further down.
    QList<QPolygonF> polygons{rect(0, 0, 100, 100), rect(30, 30, 40, 40), rect(0, 0, 30, 30)};
    QList<QString> names{QStringLiteral("Plate"), QStringLiteral("Plate"), QStringLiteral("Tab")};
    QList<int> ids{5, 5, 7};
};

std::unique_ptr<NestingWorker> makeWorker(const TwoCopies &input = {})
{
    return std::make_unique<NestingWorker>(input.polygons, input.names, input.ids,
                                           QList<RunSheet>{{QStringLiteral("S"), 1000, 500, 1, true}},
                                           5.0);
}

// Spies on all six signals of a worker.
struct SignalSpies {
    // A spy records from its construction onwards, so this has to be built before run() or
    // requestStop() is called on the worker.
    explicit SignalSpies(NestingWorker &w)
        : progress(&w, &NestingWorker::progress)
        , preliminary(&w, &NestingWorker::preliminaryResult)
        , finished(&w, &NestingWorker::finished)
        , live(&w, &NestingWorker::liveResult)
        , trend(&w, &NestingWorker::utilizationTrend)
        , status(&w, &NestingWorker::refinementStatus)
    {
    }
    int othersThanFinished() const
    {
        return int(progress.count() + preliminary.count() + live.count() + trend.count()
                   + status.count());
    }
    QSignalSpy progress, preliminary, finished, live, trend, status;
};

// Builds a filled sheet: copy i is a 30 x 30 square at x = 10 + 40 * i with id 20 + i, so two
// copies sit at x = 10 and x = 50 with a gap of 10. The source lists are filled as well, so that
// tests can see whether they get stripped.
SheetNestResult sheetWithSources(const QString &name, int copies)
{
    SheetNestResult sheet;
    sheet.name = name;
    sheet.width = 1000;
    sheet.height = 500;
    for (int i = 0; i < copies; ++i) {
        sheet.groups.append({rect(10 + 40 * i, 10, 30, 30), {}, QStringLiteral("Tab"), 20 + i});
        sheet.sourcePolygons.append(rect(0, 0, 30, 30));
        sheet.sourceNames.append(QStringLiteral("Tab"));
        sheet.sourceIds.append(20 + i);
    }
    // Has to follow the loop: the flat lists and placedCopies are derived from the finished
    // groups.
    rebuildFlatLists(sheet);
    return sheet;
}

} // namespace

TEST(NestingWorker, stoppedBeforeRunEmitsOnlyAnEmptyFinished)
{
    auto worker = makeWorker();
    SignalSpies spies(*worker);
    worker->requestStop();
    worker->run();

    // ASSERT leaves the test on a mismatch, so first() below is not reached with an empty spy.
    ASSERT_EQ(spies.finished.count(), 1);
    const QList<QVariant> args = spies.finished.first();
    EXPECT_TRUE(args[0].value<QList<SheetNestResult>>().isEmpty());
    // The arguments are layout, requested copies and placed copies. Even a run stopped at the
    // start reports the two copies it was asked for.
    EXPECT_EQ(args[1].toInt(), 2);
    EXPECT_EQ(args[2].toInt(), 0);
    EXPECT_EQ(spies.othersThanFinished(), 0);
}

TEST(NestingWorker, requestStopCancelsOnlyAPublishedEngine)
{
    auto worker = makeWorker();
    EngineSlot slot;
    worker->engineSlot = &slot;
    PolygonNesting engine(rect(0, 0, 100, 100), {}, {}, {}, 30, 60, 0.15, 5.0);

    slot.publish(&engine);
    slot.clear(nullptr); // clearing another engine leaves the published one alone
    worker->requestStop();
    EXPECT_TRUE(worker->isStopRequested());
    EXPECT_TRUE(engine.cancelFlag.load());

    PolygonNesting later(rect(0, 0, 100, 100), {}, {}, {}, 30, 60, 0.15, 5.0);
    // Passing the published engine empties the slot. The second stop then has no engine to reach,
    // and `later`, which was not published, keeps its flag down.
    slot.clear(&engine);
    worker->requestStop();
    EXPECT_FALSE(later.cancelFlag.load());
    EXPECT_TRUE(slot.isEmpty());
}

TEST(NestingWorker, publishedEngineIsCancelledAtOnceAfterAnEarlierStop)
{
    auto worker = makeWorker();
    EngineSlot slot;
    worker->engineSlot = &slot;
    PolygonNesting engine(rect(0, 0, 100, 100), {}, {}, {}, 30, 60, 0.15, 5.0);

    bool running = false;
    // The callback runs inside the call, between publishing and clearing: the slot is filled while
    // it executes and empty again once runPublished returns.
    worker->runPublished(engine, [&](PolygonNesting &e) {
        running = true;
        EXPECT_FALSE(slot.isEmpty());
        EXPECT_FALSE(e.cancelFlag.load());
    });
    EXPECT_TRUE(running);
    EXPECT_TRUE(slot.isEmpty());

    // The slot is empty at this moment, so this stop cannot reach the engine directly.
    // runPublished has to pass the earlier stop on before it calls the callback; otherwise an
    // engine started just after a stop would run uncancelled.
    worker->requestStop();
    // The exception must reach the caller unchanged in type; runPublished cleans up but does not
    // swallow it.
    EXPECT_THROW(worker->runPublished(engine,
                                      [](PolygonNesting &e) {
                                          EXPECT_TRUE(e.isCancelled());
                                          throw std::runtime_error("placement failed");
                                      }),
                 std::runtime_error);
    // The slot must not outlive the engine's run, even when the run throws.
    EXPECT_TRUE(slot.isEmpty());
}

TEST(NestingWorker, freshWorkerHasNoModesAndRegistersTheQueuedTypes)
{
    auto worker = makeWorker();
    EXPECT_FALSE(worker->fillMode);
    EXPECT_FALSE(worker->refineMode);
    EXPECT_FALSE(worker->isStopRequested());
    EXPECT_EQ(worker->requestedTotal, 0);
    EXPECT_TRUE(worker->inputLayout.isEmpty());
    EXPECT_EQ(worker->engineSlot, nullptr);
    // Qt refuses to move an object that has a parent to another thread, so the worker must be
    // created without one.
    EXPECT_EQ(worker->parent(), nullptr);
    EXPECT_EQ(worker->ids, (QList<int>{5, 5, 7}));
    EXPECT_STREQ(worker->metaObject()->className(), "NestingWorker");

    // The controller connects by these names; the order is the meta-method order.
    const QMetaObject *meta = worker->metaObject();
    // moc numbers signals before slots, which puts run last. Reordering the signal declarations
    // changes this list.
    const char *methods[] = {"progress",         "preliminaryResult", "finished", "liveResult",
                             "utilizationTrend", "refinementStatus",  "run"};
    // methodOffset() skips what is inherited from QObject, leaving six signals and one slot. A
    // further signal, slot or invokable method in the class makes this count fail.
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), 7);
    for (int i = 0; i < 7; ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + i);
        EXPECT_EQ(method.name(), QByteArray(methods[i]));
        EXPECT_EQ(method.methodType(), i < 6 ? QMetaMethod::Signal : QMetaMethod::Slot);
    }

    // Queued connections copy their arguments through the meta-type system, so these names must
    // resolve at run time.
    for (const char *name : {"SheetNestResult", "QVector<SheetNestResult>", "QVector<QPolygonF>",
                             "QVector<QString>"})
        EXPECT_TRUE(QMetaType::fromName(name).isValid()) << name;
    // QVector is an alias of QList in Qt 6; both spellings have to lead to the same meta-type.
    EXPECT_EQ(QMetaType::fromName("QVector<SheetNestResult>"),
              QMetaType::fromType<QList<SheetNestResult>>());

    // There are no braces here, so the zeros checked below must come from the record's own member
    // initialisers.
    const SheetNestResult blank;
    EXPECT_TRUE(blank.name.isEmpty());
    EXPECT_EQ(blank.width, 0.0);
    EXPECT_EQ(blank.marginBottom, 0.0);
    EXPECT_EQ(blank.placedCopies, 0);
    EXPECT_TRUE(blank.groups.isEmpty() && blank.sourceIds.isEmpty());
}

// A stop is set before each job so that every mode ends at its first stop test; the payload and
// the totals tell which job ran.
TEST(NestingWorker, dispatchPrefersRefinementThenFillThenNest)
{
    struct Case {
        const char *label;
        bool refine;
        bool fill;
        int expectedSheets;
        int expectedRequested;
        int expectedPlaced;
    };
    // Refinement hands back the two input sheets, takes the requested total 9 from requestedTotal
    // and counts the 2 + 1 copies already on them. Fill returns the same sheets but reports the
    // worker's own two copies as requested and none placed. The nest run ignores the input layout
    // and ends with no sheets.
    const Case cases[] = {
        {"refinement wins over fill", true, true, 2, 9, 3},
        {"fill", false, true, 2, 2, 0},
        {"nest run", false, false, 0, 2, 0},
    };
    for (const Case &c : cases) {
        auto worker = makeWorker();
        worker->refineMode = c.refine;
        worker->fillMode = c.fill;
        worker->requestedTotal = 9;
        worker->inputLayout = {sheetWithSources(QStringLiteral("S"), 2),
                               sheetWithSources(QStringLiteral("S (#2)"), 1)};
        SignalSpies spies(*worker);
        MessageCapture capture;
        worker->requestStop();
        worker->run();

        ASSERT_EQ(spies.finished.count(), 1) << c.label;
        const QList<QVariant> args = spies.finished.first();
        const auto sheets = args[0].value<QList<SheetNestResult>>();
        EXPECT_EQ(sheets.size(), c.expectedSheets) << c.label;
        EXPECT_EQ(args[1].toInt(), c.expectedRequested) << c.label;
        EXPECT_EQ(args[2].toInt(), c.expectedPlaced) << c.label;
        // The input sheets carried source lists, so finding them empty shows that they were
        // stripped before the signal, while the groups survived. For the nest run the list is
        // empty and the loop does not execute.
        for (const SheetNestResult &sheet : sheets) {
            EXPECT_TRUE(sheet.sourcePolygons.isEmpty() && sheet.sourceNames.isEmpty()
                        && sheet.sourceIds.isEmpty())
                << c.label;
            EXPECT_FALSE(sheet.groups.isEmpty()) << c.label;
        }
    }
}

TEST(NestingWorker, nestRunPrintsPlanAndSplitAndEndsWithOneFinished)
{
    // Two 500 x 250 plates on a 1000 x 500 sheet: 250000 mm² of parts.
    QList<QPolygonF> polygons{rect(0, 0, 500, 250), rect(0, 0, 500, 250)};
    // Equal names do not merge parts: the ids 0 and 1 differ, so these are two copies. Their area
    // is half of the 500000 mm² sheet, hence the one sheet in the expected plan.
    NestingWorker worker(polygons, {QStringLiteral("P"), QStringLiteral("P")}, {0, 1},
                         {{QStringLiteral("S"), 1000, 500, 1, true}}, 5.0);
    SignalSpies spies(worker);
    MessageCapture capture;
    worker.run();

    // Only the first two debug lines are pinned; whatever the run prints after them is left open.
    // The blanks before the comma and the bracket belong to the expected text.
    const QStringList debug = capture.lines(QtDebugMsg).mid(0, 2);
    EXPECT_EQ(debug, (QStringList{
                         QStringLiteral("Global material plan: 250000 mm2, estimated 1 target 1 physical sheets"),
                         QStringLiteral("Two-phase split: big 2 filler 0 units (hole hosts 0 , close-fit candidates 0 )"),
                     }));
    ASSERT_EQ(spies.finished.count(), 1);
    EXPECT_EQ(spies.finished.first()[1].toInt(), 2);
}

TEST(NestingWorker, progressRelaysOffsetTheEngineCountsAndIgnoreItsTotal)
{
    auto worker = makeWorker();
    QSignalSpy progress(worker.get(), &NestingWorker::progress);
    // With offset 10 and total 40, the engine's (3, 2, 7) becomes (13, 12, 40) for placement. The
    // fill relay shifts just the second count and gives (3, 12, 40). The engine's own total 7
    // appears in neither.
    worker->placementProgressRelay(10, 40)(3, 2, 7);
    worker->fillProgressRelay(10, 40)(3, 2, 7);
    ASSERT_EQ(progress.count(), 2);
    EXPECT_EQ(progress[0], (QList<QVariant>{13, 12, 40}));
    EXPECT_EQ(progress[1], (QList<QVariant>{3, 12, 40}));
}

TEST(NestResultRecords, flatListsAndPathFollowTheGroups)
{
    SheetNestResult sheet;
    sheet.groups = {{rect(0, 0, 100, 100), {rect(20, 20, 10, 10), rect(60, 60, 10, 10)},
                     QStringLiteral("Frame"), 1},
                    {rect(200, 0, 30, 30), {}, QStringLiteral("Tab"), 2}};
    // Stale values are planted so that a rebuild which appended to the old lists or kept the old
    // count would be noticed.
    sheet.flatNames = {QStringLiteral("stale")};
    sheet.placedCopies = 7;
    rebuildFlatLists(sheet);

    // Each outer ring is followed by its holes, giving 1 + 2 + 1 polygons but one name per group.
    // The two flat lists therefore cannot be matched by index.
    EXPECT_EQ(sheet.flatPolygons,
              (QList<QPolygonF>{rect(0, 0, 100, 100), rect(20, 20, 10, 10), rect(60, 60, 10, 10),
                                rect(200, 0, 30, 30)}));
    EXPECT_EQ(sheet.flatNames, (QList<QString>{QStringLiteral("Frame"), QStringLiteral("Tab")}));
    EXPECT_EQ(sheet.placedCopies, 2);

    const QPainterPath path = groupPath(sheet.groups.first());
    // Under the odd-even rule a point within both the outer ring and a hole is enclosed twice and
    // counts as outside, so the holes need no particular winding direction.
    EXPECT_EQ(path.fillRule(), Qt::OddEvenFill);
    EXPECT_TRUE(path.contains(QPointF(50, 50)));
    EXPECT_FALSE(path.contains(QPointF(25, 25))); // inside a hole
    EXPECT_TRUE(groupPath(PlacedGroup{}).isEmpty());
}

namespace {

void countCopies(NestingWorker &, NestRun &run)
{
    run.tables.copyCount = 2;
}

void addSheet(NestingWorker &, NestRun &run)
{
    run.results.append(sheetWithSources(QStringLiteral("S"), 1));
}

// The sheet is appended before the throw on purpose: the runner has to take this half-done change
// back.
void addSheetThenThrow(NestingWorker &w, NestRun &run)
{
    addSheet(w, run);
    throw std::runtime_error("coordinate outside allowed range");
}

void throwUnknown(NestingWorker &, NestRun &)
{
    // An int is not a std::exception, so this exercises the path that has no message text to
    // report.
    throw 42;
}

void deliver(NestingWorker &w, NestRun &run)
{
    // Tells the runner that the final signal is taken care of. A delivery that throws before this
    // point leaves it unset, and the job must still end with one `finished`.
    run.finishedSent = true;
    emit w.finished(stripWorkerLists(run.results), run.tables.copyCount, run.totalPlaced);
}

} // namespace

// A stage that throws leaves the layout as it found it; the stages after it are skipped except
// the finishing ones, and the job still ends with one `finished`.
TEST(NestRunStages, aThrowingStageEndsTheRunWithTheLastValidLayout)
{
    using OnStop = NestStage::OnStop;
    struct Case {
        const char *label;
        QList<NestStage> stages;
        int expectedSheets;
        QString warning;
    };
    // In the first case "second" adds a sheet and throws, so the layout falls back to the one from
    // "first"; "third" is skipped, and "deliver" still runs because its last field is true. In the
    // second case delivery itself throws, and the closing signal carries an empty layout but still
    // the copy count 2.
    const Case cases[] = {
        {"failure after a valid layout",
         {{"count", nullptr, countCopies, OnStop::EndRun, false},
          {"first", nullptr, addSheet, OnStop::Continue, false},
          {"second", nullptr, addSheetThenThrow, OnStop::Continue, false},
          {"third", nullptr, addSheet, OnStop::Continue, false},
          {"deliver", nullptr, deliver, OnStop::Continue, true}},
         1, "Nest run stage \"second\" failed: coordinate outside allowed range"},
        {"delivery itself fails",
         {{"count", nullptr, countCopies, OnStop::EndRun, false},
          {"first", nullptr, addSheet, OnStop::Continue, false},
          {"deliver", nullptr, throwUnknown, OnStop::Continue, true}},
         0, "Nest run stage \"deliver\" failed with an unknown error"},
    };
    for (const Case &c : cases) {
        auto worker = makeWorker();
        SignalSpies spies(*worker);
        MessageCapture capture;
        NestRun run;
        runNestStages(*worker, run, c.stages);

        ASSERT_EQ(spies.finished.count(), 1) << c.label;
        const QList<QVariant> args = spies.finished.first();
        EXPECT_EQ(args[0].value<QList<SheetNestResult>>().size(), c.expectedSheets) << c.label;
        EXPECT_EQ(args[1].toInt(), 2) << c.label;
        EXPECT_EQ(capture.lines(QtWarningMsg), QStringList{c.warning}) << c.label;
    }
}

TEST(NestRunStages, gatesSkipStagesAndAStopEndsTheRunAfterAnEndingStage)
{
    using OnStop = NestStage::OnStop;
    // A null gate lets a stage run; one that returns false skips it without ending the run.
    const auto never = [](const NestingWorker &, const NestRun &) { return false; };
    const QList<NestStage> stages{{"count", nullptr, countCopies, OnStop::Continue, false},
                                  {"gated", never, addSheet, OnStop::Continue, false},
                                  {"first", nullptr, addSheet, OnStop::EndRun, false},
                                  {"second", nullptr, addSheet, OnStop::Continue, false},
                                  {"deliver", nullptr, deliver, OnStop::Continue, true}};
    // Without a stop, "first" and "second" add one sheet each and "gated" adds none, giving 2.
    // With a stop, the EndRun on "first" ends the job with an empty layout, yet the count of 2 set
    // by "count" is still reported.
    for (const bool stop : {false, true}) {
        auto worker = makeWorker();
        SignalSpies spies(*worker);
        if (stop)
            worker->requestStop();
        NestRun run;
        runNestStages(*worker, run, stages);
        ASSERT_EQ(spies.finished.count(), 1) << stop;
        const auto sheets = spies.finished.first()[0].value<QList<SheetNestResult>>();
        EXPECT_EQ(sheets.size(), stop ? 0 : 2) << stop;
        EXPECT_EQ(spies.finished.first()[1].toInt(), 2) << stop;
    }
}
