// The placement loop's own rules, driven by stand-in engines: stock choice, sheet names,
// quantity limits, the trend, filler-only sheets, the best-of-K attempts with the quarter-turned
// sheet, the refill's drawing lists, and what a stop leaves of the sheet being built.
#include "nestingIdentity.h"
#include "nestingPasses.h"
#include "nestingPlacement.h"
#include "nestingWorker.h"

#include "exactGeometry.h"
#include "messageCapture.h"
#include "sheetEngineFakes.h"

#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Outlines of `count` plain rectangular copies named `name`, ids from `firstId`.
void addCopies(QList<QPolygonF> &polygons, QList<QString> &names, QList<int> &ids, int count,
               double w, double h, const QString &name, int firstId)
{
    for (int i = 0; i < count; ++i) {
        // Each copy starts at the origin, because only its size matters before placement. The
        // three lists grow in step, so index i describes the same outline in each of them.
        polygons.append(rectRing(0, 0, w, h));
        names.append(name);
        ids.append(firstId + i);
    }
}

// Input for one worker. The first three lists run in parallel, one entry per outline. The default
// spacing of 5 is what leaves 2995 x 1495 usable on a 3000 x 1500 sheet.
struct Job {
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    QList<RunSheet> sheets;
    double spacing = 5.0;
};

// Square "Big" parts (ids from 0) and square "Tab" fillers (ids from `firstTabId`) on one
// stock of 3000 x 1500 that may be used `quantity` times, or as often as needed.
Job bigsAndTabs(int bigs, double bigSide, int tabs, double tabSide, int firstTabId,
                int quantity = 1, bool autoQuantity = true)
{
    Job job;
    addCopies(job.polygons, job.names, job.ids, bigs, bigSide, bigSide, QStringLiteral("Big"), 0);
    // `firstTabId` has to lie above the last "Big" id, or two copies would share an id. With 20
    // plates and `firstTabId` 20, the plates are 0 to 19 and 30 tabs are 20 to 49.
    addCopies(job.polygons, job.names, job.ids, tabs, tabSide, tabSide, QStringLiteral("Tab"),
              firstTabId);
    // The fields are name, width, height, quantity and autoQuantity. With autoQuantity on, the
    // quantity does not limit the run: quantity 1 still gives five sheets in the naming test.
    job.sheets = {{QStringLiteral("S"), 3000, 1500, quantity, autoQuantity}};
    return job;
}

// The run state the placement loop starts from, built by the run's own preparation steps.
NestRun preparedRun(const NestingWorker &worker)
{
    NestRun run;
    // The tables and the largest sheet area have to be ready before the split, since the threshold
    // between big parts and fillers is worked out from the copy count and that area.
    run.tables = prepareRunTables(worker.polygons, worker.names, worker.ids, worker.spacing);
    run.maxSheetArea = largestSheetArea(worker.sheets);
    // Sorts the units into `bigUnits` and `fillerUnits`. Several tests assert the size of one of
    // these lists first, because their expected sheet counts hold only if the parts land on the
    // intended side.
    splitUnits(worker.polygons, worker.names, worker.ids, run.tables,
               bigPartThreshold(run.maxSheetArea, run.tables.copyCount), run.bigUnits,
               run.fillerUnits);
    return run;
}

NestingWorker makeWorker(const Job &job)
{
    return NestingWorker(job.polygons, job.names, job.ids, job.sheets, job.spacing);
}

QStringList sheetNames(const QList<SheetNestResult> &sheets)
{
    QStringList names;
    for (const SheetNestResult &sheet : sheets)
        names.append(sheet.name);
    return names;
}

// Copy bounds and a pool of plain boxes for the stock-choice rule.
struct Work {
    RunTables tables;
    UnitLists pool;
    RemainingWork remaining;
    // Box i becomes copy i, so ids equal list positions. The bounds carry no spacing; the rule
    // under test gets the spacing as its own argument.
    explicit Work(const QList<QSizeF> &boxes)
    {
        for (int id = 0; id < boxes.size(); ++id) {
            tables.copyBounds.insert(id, QRectF(QPointF(0, 0), boxes[id]));
            pool.polygons.append(rectRing(0, 0, boxes[id].width(), boxes[id].height()));
            pool.names.append(QStringLiteral("P"));
            pool.ids.append(id);
        }
        tables.copyCount = int(boxes.size());
        // Comes last because it reads both the finished pool and the finished tables.
        remaining.reset(pool, tables);
    }
};

// Listed smallest first on purpose, so a test that finds "Large" in front shows that the sorting
// did it.
const QList<RunSheet> kTwoStocks{{QStringLiteral("Small"), 2000, 1000, 1, true},
                                 {QStringLiteral("Large"), 3000, 1500, 1, true}};

// One rectangular part of an engine answer.
struct Piece {
    int id;
    double x, y, w, h;
};

QList<PolygonNesting::PolygonGroup> answerOf(const QList<Piece> &pieces)
{
    QList<PolygonNesting::PolygonGroup> groups;
    // The id is what ties an answer back to a waiting copy. The name is a fixed "P" whatever the
    // job calls its parts, so tests that use these answers compare ids.
    for (const Piece &p : pieces)
        groups.append({rectRing(p.x, p.y, p.w, p.h), {}, QStringLiteral("P"), {}, p.id});
    return groups;
}

// Plates of 500 x 500 in a row from the sheet's corner, 10 mm apart, ids from 0.
QList<Piece> platesInARow(int count)
{
    QList<Piece> pieces;
    // The pitch of 510 leaves a 10 mm gap, more than the spacing of 5. Five plates end at 4 * 510
    // + 500 = 2540, still inside the 3000 mm sheet, so a row of up to five passes the layout
    // checks.
    for (int i = 0; i < count; ++i)
        pieces.append({i, 510.0 * i, 0, 500, 500});
    return pieces;
}

// Answers `answers[k]` on the k-th place call and `fillAnswer` on every fill call. The call
// named by `stopAtPlace` or `stopAtFill` raises the worker's stop while it places and reports
// itself stopped, answering what it had placed by then, as the engine does.
class StoppingEngine : public SheetEngine
{
public:
    explicit StoppingEngine(NestingWorker &worker) : m_worker(worker) {}

    QList<QList<PolygonNesting::PolygonGroup>> answers;
    QList<PolygonNesting::PolygonGroup> fillAnswer;
    // Counted from 0, like the index into `answers`. The default -1 matches no call, so such a
    // case is stopped elsewhere.
    int stopAtPlace = -1;
    bool stopAtFill = false;
    QList<AttemptSettings> settings;
    int fillCalls = 0;

    EngineCall place(const QPolygonF &, const UnitLists &, const AttemptSettings &s,
                     const std::function<void(int, int, int)> &) override
    {
        EngineCall call;
        // `settings` doubles as the call counter: its size before the append is the number of this
        // call. Both this lookup and the stop test must therefore come before the append. A call
        // past the end of the script gets an empty answer from value().
        call.groups = answers.value(settings.size());
        call.stopped = interrupt(settings.size() == stopAtPlace);
        settings.append(s);
        return call;
    }

    EngineCall fillAround(const QPolygonF &, const UnitLists &,
                          const QList<PolygonNesting::PolygonGroup> &) override
    {
        ++fillCalls;
        EngineCall call;
        call.groups = fillAnswer;
        call.stopped = interrupt(stopAtFill);
        return call;
    }

private:
    // Raises the stop on the worker and hands the same flag back for `call.stopped`, so the
    // worker's state and the engine's report agree. The groups set before it stay in the answer,
    // which is how a cut-short call still delivers copies.
    bool interrupt(bool now)
    {
        if (now)
            m_worker.requestStop();
        return now;
    }

    NestingWorker &m_worker;
};

// The shelf packer that reports its progress as an engine does, one report per copy placed,
// through whatever progress callback the call carries. While it reports, `ownCopies` is what
// the running call holds: the copies it placed so far and, for a fill, the copies it fills
// around.
class ReportingShelfEngine : public ShelfEngine
{
public:
    explicit ReportingShelfEngine(double spacing) : ShelfEngine(spacing) { fills = true; }

    // Read by the progress test from inside the callback. It is 0 between calls, so a report sent
    // outside a running call may count committed sheets only.
    int ownCopies = 0;
    bool inFill = false;

    // Splits by entry: RunGA goes to place(), which reports by itself, and any other entry is
    // handled as a fill, which is reported here. The fill packs first and reports afterwards, one
    // report per copy.
    EngineCall run(const EngineRequest &request) override
    {
        if (request.entry == EngineEntry::RunGA)
            return place(request.container, request.pool, request.settings, request.progress);
        EngineCall call = fillAround(request.container, request.pool, request.fixedGroups);
        // Counts the copies already on the sheet. Fixed groups with a negative id are no copies of
        // the job and are left out.
        int around = 0;
        for (const PolygonNesting::PolygonGroup &group : request.fixedGroups)
            around += group.id >= 0 ? 1 : 0;
        // Raised only around the fill's reports, so the test can tell them from those of a place
        // call.
        inFill = true;
        report(call, around, request.progress);
        inFill = false;
        for (const PolygonNesting::PolygonGroup &group : std::as_const(call.groups))
            call.placedIds.append(group.id);
        return call;
    }

    EngineCall place(const QPolygonF &container, const UnitLists &pool, const AttemptSettings &s,
                     const std::function<void(int, int, int)> &progress) override
    {
        EngineCall call = ShelfEngine::place(container, pool, s, progress);
        report(call, 0, progress);
        return call;
    }

private:
    void report(const EngineCall &call, int around,
                const std::function<void(int, int, int)> &progress)
    {
        const int n = int(call.groups.size());
        // An empty callback ends the loop at once. With 10 copies around and 3 new ones,
        // `ownCopies` runs 11, 12, 13 while the callback hears 1, 2, 3.
        for (int i = 0; i < n && progress; ++i) {
            // Set before the callback, because the listener compares the count it receives with
            // this value during the call.
            ownCopies = around + i + 1;
            progress(i, i + 1, n);
        }
        ownCopies = 0;
    }
};

// Repeated ids are kept, so a copy placed twice shows up as a difference from the expected list.
QList<int> sortedIds(const QList<PlacedGroup> &groups)
{
    QList<int> ids;
    for (const PlacedGroup &group : groups)
        ids.append(group.sourceItemId);
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

TEST(SheetChoice, largeStockWhileTwoAndAHalfSheetsRemainElseSmallestThatFits)
{
    const QList<RunSheet> types = sortedSheetTypes(kTwoStocks);
    // The cases below address stocks by index: 0 is "Large" and 1 is "Small" in `useCounts`,
    // `excluded` and `fixedLarge`. If the order were different they would test the wrong stock, so
    // the test ends here.
    ASSERT_EQ(types.first().name, QStringLiteral("Large"));
    // One usable large sheet (spacing 5) is 2995 x 1495.
    const double largeUsable = 2995.0 * 1495.0;
    struct Case {
        const char *what;
        QList<QSizeF> boxes;
        QSet<int> excluded;
        QList<int> useCounts;
        QList<RunSheet> types;
        QString expected; // empty: no type
    };
    // One usable sheet is 4,477,525 mm² and one box 810,000 mm². Rounding up gives 23 boxes, about
    // 4.2 sheets of work and well above the limit of 2.5. Rounding down gives 5 boxes, about 0.9
    // of a sheet and well below it.
    const int fourSheets = int(std::ceil(4 * largeUsable / (900.0 * 900.0)));
    const int oneSheet = int(largeUsable / (900.0 * 900.0));
    QList<RunSheet> fixedLarge = types;
    // With two sheets allowed and a use count of 2, the large stock is used up although the
    // remaining work would call for it.
    fixedLarge[0].autoQuantity = false;
    fixedLarge[0].quantity = 2;
    // The size cases turn on the usable area. The small stock offers 1995 x 995, so 900 x 1900
    // fits it turned, while 2000 x 998 fits the bare sheet but not with the spacing taken off.
    // That last case passes only the small stock, so that the large one cannot be chosen in its
    // place.
    const Case cases[] = {
        {"work worth four large sheets", QList<QSizeF>(fourSheets, QSizeF(900, 900)), {}, {0, 0},
         types, QStringLiteral("Large")},
        {"work worth one large sheet, fits the small one", QList<QSizeF>(oneSheet, QSizeF(900, 900)),
         {}, {0, 0}, types, QStringLiteral("Small")},
        {"one copy too wide for the small stock", {QSizeF(2500, 400)}, {}, {0, 0}, types,
         QStringLiteral("Large")},
        {"a copy that fits the small stock only turned", {QSizeF(900, 1900)}, {}, {0, 0}, types,
         QStringLiteral("Small")},
        {"large stock excluded after an empty sheet",
         QList<QSizeF>(fourSheets, QSizeF(900, 900)), {0}, {0, 0}, types, QStringLiteral("Small")},
        {"fixed quantity of the large stock used up",
         QList<QSizeF>(fourSheets, QSizeF(900, 900)), {}, {2, 0}, fixedLarge,
         QStringLiteral("Small")},
        {"a copy that fits no stock", {QSizeF(3100, 100)}, {}, {0, 0}, types, QString()},
        {"a copy that fits only without the spacing", {QSizeF(2000, 998)}, {}, {0, 0},
         QList<RunSheet>{types[1]}, QString()},
    };
    for (const Case &c : cases) {
        Work work(c.boxes);
        const int chosen = chooseSheetType(c.types, c.useCounts, c.excluded, work.remaining,
                                           work.pool, work.tables, 5.0);
        // A negative index means no stock qualifies. It is turned into an empty name first, so the
        // list is not indexed with it.
        EXPECT_EQ(chosen < 0 ? QString() : c.types[chosen].name, c.expected) << c.what;
    }
}

TEST(SheetChoice, closeCallOnTheRemainingAreaIsSettledFromThePool)
{
    // 2.5 sheets of 1000 x 1000 exactly; the running total is nudged by rounding drift.
    Work work({QSizeF(1000, 1000), QSizeF(1000, 1000), QSizeF(500, 1000)});
    // The factor puts the total one representable step below 2.5e6, so a plain comparison would
    // say no. The pool's boxes add up to 1,000,000 + 1,000,000 + 500,000, exactly the limit, and
    // that decides.
    work.remaining.boxArea = 2.5e6 * (1 - 1e-16);
    EXPECT_TRUE(work.remaining.remainingBoxAreaAtLeast(2.5e6, work.pool, 3));
    // Now the total is 0.0025 mm² short, far more than rounding explains. The answer is no
    // although the pool would still add up to the limit, which shows that the pool is consulted
    // only for a close call.
    work.remaining.boxArea = 2.5e6 * (1 - 1e-9);
    EXPECT_FALSE(work.remaining.remainingBoxAreaAtLeast(2.5e6, work.pool, 3));
    work.remaining.dropPlacedCopies({2}, work.tables);
    EXPECT_EQ(work.remaining.ids, (QList<int>{0, 1}));
}

TEST(PlacementLoop, namesSheetsOfOneStockAndHonoursFixedQuantities)
{
    struct Case {
        const char *what;
        int quantity;
        bool autoQuantity;
        int fillers;
        QStringList expected;
    };
    // In the first row five big parts at one per sheet need five sheets. With a fixed quantity of
    // 2 the other three stay unplaced, and the six fillers of the last row get no third sheet
    // either.
    const Case cases[] = {
        {"as many as needed", 1, true, 0,
         {"S", "S (#2)", "S (#3)", "S (#4)", "S (#5)"}},
        {"two sheets at most", 2, false, 0, {"S", "S (#2)"}},
        {"two sheets at most, filler-only sheets included", 2, false, 6, {"S", "S (#2)"}},
    };
    for (const Case &c : cases) {
        const Job job = bigsAndTabs(5, 1000, c.fillers, 50, 100, c.quantity, c.autoQuantity);
        NestingWorker worker = makeWorker(job);
        NestRun run = preparedRun(worker);
        ShelfEngine engine(job.spacing);
        // Caps each call at one copy. Two parts of 1000 x 1000 would fit on a sheet side by side,
        // so without the cap the sheet count would not equal the part count.
        engine.perCall = 1;
        runPlacementLoop(worker, run, engine);
        EXPECT_EQ(sheetNames(run.results), c.expected) << c.what;
    }
}

TEST(PlacementLoop, stockWithAnEmptySheetIsNotChosenAgainAndItsCountIsGivenBack)
{
    Job job;
    // 20 copies of 900 x 900 are worth more than 2.5 large sheets.
    addCopies(job.polygons, job.names, job.ids, 20, 900, 900, QStringLiteral("Big"), 0);
    job.sheets = kTwoStocks;
    NestingWorker worker = makeWorker(job);
    NestRun run = preparedRun(worker);
    ShelfEngine engine(job.spacing);
    engine.perCall = 2;
    // The limit lies between the two stocks, 2.0e6 and 4.5e6 mm². It goes by area, so it also
    // refuses the large sheet when an attempt turns it to 1500 x 3000.
    engine.refuses = [](const QSizeF &size) { return size.width() * size.height() > 2.1e6; };
    runPlacementLoop(worker, run, engine);

    // The first committed sheet has no number in its name, although a sheet of the large stock was
    // tried and dropped before it.
    EXPECT_EQ(sheetNames(run.results).first(), QStringLiteral("Small"));
    // At two copies per call, the 20 copies take ten small sheets.
    EXPECT_EQ(run.results.size(), 10);
    const auto largeCalls = std::count_if(engine.containers.cbegin(), engine.containers.cend(),
                                          [](const QSizeF &s) { return s.width() * s.height() > 2.1e6; });
    EXPECT_EQ(largeCalls, 5) << "one sheet's five attempts on the large stock, then never again";
}

TEST(PlacementLoop, sheetHoldingNoCopyOfThePoolCountsAsEmpty)
{
    Job job;
    addCopies(job.polygons, job.names, job.ids, 2, 1000, 1000, QStringLiteral("Big"), 0);
    job.sheets = {{QStringLiteral("S"), 3000, 1500, 1, true}};
    NestingWorker worker = makeWorker(job);
    NestRun run = preparedRun(worker);
    // Both parts have to count as big, so that the attempts handle them and not the filler-only
    // sheets.
    ASSERT_EQ(run.bigUnits.ids.size(), 2);
    QSignalSpy live(&worker, &NestingWorker::liveResult);
    // Every answer is a part that is no copy of the pool: an id nobody asked for, or none.
    ScriptedEngine engine;
    // Far more answers than the five calls expected, so if the stock were tried again the engine
    // would still have something to offer and the call count would show it.
    for (int k = 0; k < 40; ++k)
        engine.answers.append({{rectRing(0, 0, 1000, 1000), {}, QStringLiteral("Big"), {},
                                k % 2 == 0 ? 77 : -1}});
    runPlacementLoop(worker, run, engine);

    EXPECT_TRUE(run.results.isEmpty());
    // No sheet is committed, so none may be shown either.
    EXPECT_EQ(live.count(), 0);
    EXPECT_EQ(engine.containers.size(), 5) << "one sheet's attempts, then the stock is excluded";
}

// Regression: a Stop while the first sheet was being packed threw the sheet away, so the
// cancelled run showed no layout. The sheet in hand at the stop is committed, checked first,
// and nothing more is placed.
TEST(PlacementLoop, aStopWhileASheetIsBuiltCommitsWhatItHoldsOnceItPassesTheChecks)
{
    enum class JobKind {
        Plates,        // 20 plates of 500 x 500, ids 0 to 19, nothing else
        PlatesAndTabs, // the plates and 30 tabs of 50 x 50 that fill the sheets
        LaneRecipe,    // two large plate types in a 2 + 2 lane recipe (ids 0, 1 and 8, 9)
    };
    // A case sets one of the three stop points: a place call, the refill or a filler candidate.
    // The other two stay at -1 or false.
    struct Case {
        const char *what;
        JobKind job;
        QList<QList<Piece>> answers;
        int stopAtPlace;
        QList<Piece> fillAnswer;
        bool stopAtFill;
        // The filler fill's candidates in turn; the one numbered `stopAtCandidate` raises the
        // stop while it places and answers what it had placed by then.
        QList<QList<Piece>> candidateFills;
        int stopAtCandidate;
        qsizetype placeCalls; // none after the one the stop interrupted
        QList<int> kept;      // the one committed sheet's copies; empty: no sheet
        // Expected warning lines. It is 1 where an answer is turned down by the checks, whether or
        // not an earlier sheet is left to fall back on.
        int warnings;
    };
    // Tabs of 50 x 50 in a row below the plates, ids from 20.
    const auto tabs = [](int count) {
        QList<Piece> pieces;
        // The plates end at y = 500 and the tabs start at 600. A pitch of 60 for 50 mm tabs leaves
        // 10 mm, so a row of tabs breaks no rule by itself.
        for (int i = 0; i < count; ++i)
            pieces.append({20 + i, 60.0 * i, 600, 50, 50});
        return pieces;
    };
    // Id 20 is a waiting tab, so its position inside plate 0 is the only thing wrong with this
    // fill.
    const QList<Piece> tabOnAPlate{{20, 100, 100, 50, 50}};
    // A stop in place call k expects k + 1 place calls. The filler and refill cases expect 5: two
    // plates cover only about 11 percent of the sheet, so all five attempts run first. In the
    // turned case the plate at (100, 2400) maps to x 2400 to 2900 and y 900 to 1400, inside the
    // 3000 x 1500 sheet.
    const Case cases[] = {
        {"inside the first attempt: the copies placed so far", JobKind::Plates,
         {platesInARow(3)}, 0, {}, false, {}, -1, 1, {0, 1, 2}, 0},
        {"inside a later attempt that had placed less: the earlier attempt", JobKind::Plates,
         {platesInARow(4), platesInARow(1)}, 1, {}, false, {}, -1, 2, {0, 1, 2, 3}, 0},
        {"inside a later attempt that had placed more: its copies", JobKind::Plates,
         {platesInARow(2), platesInARow(5)}, 1, {}, false, {}, -1, 2, {0, 1, 2, 3, 4}, 0},
        {"before a later attempt placed anything: the earlier attempt", JobKind::Plates,
         {platesInARow(2), {}}, 1, {}, false, {}, -1, 2, {0, 1}, 0},
        // More material than the finished attempt, but it fails the checks of a kept sheet.
        {"inside a later attempt whose larger answer overlaps: the earlier attempt",
         JobKind::Plates,
         {platesInARow(2), platesInARow(3) + QList<Piece>{{3, 100, 100, 500, 500}}}, 1, {}, false,
         {}, -1, 2, {0, 1}, 1},
        // On the 1500 x 3000 container; unmapped, the plate would lie below the sheet.
        {"inside the quarter-turned attempt: its copy mapped back", JobKind::Plates,
         {{}, {}, {}, {}, {{0, 100, 2400, 500, 500}}}, 4, {}, false, {}, -1, 5, {0}, 0},
        {"inside the exact-order oracle: the attempts' sheet, no retry", JobKind::LaneRecipe,
         {{{0, 0, 0, 1400, 600}}, {{0, 0, 0, 1400, 600}}, {{0, 0, 0, 1400, 600}},
          {{0, 0, 0, 1400, 600}}, {{0, 0, 0, 1400, 600}}, {}},
         5, {}, false, {}, -1, 6, {0}, 0},
        {"inside the exact-order oracle, its larger run overlapping: the attempts' sheet",
         JobKind::LaneRecipe,
         {{{0, 0, 0, 1400, 600}}, {{0, 0, 0, 1400, 600}}, {{0, 0, 0, 1400, 600}},
          {{0, 0, 0, 1400, 600}}, {{0, 0, 0, 1400, 600}},
          {{0, 0, 0, 1400, 600}, {1, 100, 100, 1400, 600}}},
         5, {}, false, {}, -1, 6, {0}, 1},
        {"inside the filler fill before it placed a tab: the sheet as it stood",
         JobKind::PlatesAndTabs, {platesInARow(2)}, -1, {}, false, {}, 0, 5, {0, 1}, 0},
        {"inside the filler fill: the plates and the tabs placed so far", JobKind::PlatesAndTabs,
         {platesInARow(2)}, -1, {}, false, {tabs(3)}, 0, 5, {0, 1, 20, 21, 22}, 0},
        {"inside a later fill candidate: the larger of the finished and the cut-short fill",
         JobKind::PlatesAndTabs, {platesInARow(2)}, -1, {}, false, {tabs(2), tabs(4)}, 1, 5,
         {0, 1, 20, 21, 22, 23}, 0},
        {"inside the filler fill, a tab on a plate: the sheet as it stood before the fill",
         JobKind::PlatesAndTabs, {platesInARow(2)}, -1, {}, false, {tabOnAPlate}, 0, 5, {0, 1},
         1},
        {"inside the filler fill, a tab twice: the sheet as it stood before the fill",
         JobKind::PlatesAndTabs, {platesInARow(2)}, -1, {}, false,
         {tabs(2) + QList<Piece>{{21, 500, 700, 50, 50}}}, 0, 5, {0, 1}, 1},
        {"inside a later fill candidate whose larger fill overlaps: the finished fill",
         JobKind::PlatesAndTabs, {platesInARow(2)}, -1, {}, false,
         {tabs(1), tabs(4) + QList<Piece>{{25, 100, 100, 50, 50}}}, 1, 5,
         {0, 1, 20}, 1},
        {"inside the refill: the sheet as it stood", JobKind::Plates, {platesInARow(2)}, -1,
         {{2, 1100, 0, 500, 500}}, true, {}, -1, 5, {0, 1}, 0},
        {"a copy twice: no sheet", JobKind::Plates,
         {platesInARow(2) + QList<Piece>{{1, 1100, 0, 500, 500}}}, 0, {}, false, {}, -1, 1, {},
         1},
        {"a copy that is not waiting: no sheet", JobKind::Plates,
         {platesInARow(2) + QList<Piece>{{99, 1100, 0, 500, 500}}}, 0, {}, false, {}, -1, 1, {},
         1},
        {"two copies overlapping: no sheet", JobKind::Plates,
         {{{0, 0, 0, 500, 500}, {1, 100, 100, 500, 500}}}, 0, {}, false, {}, -1, 1, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        if (c.job == JobKind::LaneRecipe) {
            const RectJob lanes = laneRecipeJob();
            job.polygons = lanes.polygons;
            job.names = lanes.names;
            job.ids = lanes.ids;
            job.sheets = {{QStringLiteral("S"), 3000, 1500, 1, true}};
        } else {
            // Only the tab count differs between the two plate jobs. Without tabs, ids 0 to 19 are
            // all that is waiting, which makes 99 a stranger in its case.
            job = bigsAndTabs(20, 500, c.job == JobKind::PlatesAndTabs ? 30 : 0, 50, 20);
        }
        NestingWorker worker = makeWorker(job);
        NestRun run = preparedRun(worker);
        StoppingEngine engine(worker);
        for (const QList<Piece> &answer : c.answers)
            engine.answers.append(answerOf(answer));
        engine.stopAtPlace = c.stopAtPlace;
        engine.fillAnswer = answerOf(c.fillAnswer);
        engine.stopAtFill = c.stopAtFill;
        int fillerCandidates = 0;
        if (c.stopAtCandidate >= 0) {
            // Replaces the run's own maker of fill candidates, so each fill is scripted and the
            // stop falls in a known one. The lambda captures by reference and relies on the
            // counter, the case and the worker outliving the loop.
            run.repeatCandidate = [&](RepeatContext &context, int e, const QHash<int, int> &) {
                RepeatCandidate fill;
                fill.repeatTarget = e;
                // Past the end of the script this is an empty fill, which stands for a stop before
                // the first tab was placed.
                const QList<Piece> pieces = c.candidateFills.value(fillerCandidates);
                fill.filledGroups = answerOf(pieces);
                // `addedIds` holds an id once, however often it was placed. In the case with tab
                // 21 twice it has two entries against three groups, so the repeat is visible only
                // in `filledGroups`.
                for (const PolygonNesting::PolygonGroup &group : std::as_const(fill.filledGroups))
                    fill.addedIds.insert(group.id);
                // Scored as a made candidate is: the part area on the sheet over its area.
                double area = groupsNetArea(context.anchorSheet.groups);
                for (const Piece &piece : pieces)
                    area += piece.w * piece.h;
                // The score has to follow the material, because the larger fill is expected to
                // win: two plates with two tabs make 505,000 mm², with four tabs 510,000 mm².
                fill.fill = area / context.sheetArea;
                // Compares this candidate's number and then counts it, so afterwards the counter
                // holds how many candidates were asked for.
                if (fillerCandidates++ == c.stopAtCandidate)
                    worker.requestStop();
                return fill;
            };
        }
        // The spy and the message capture must be in place before the loop runs, since both record
        // only what happens while they exist.
        QSignalSpy live(&worker, &NestingWorker::liveResult);
        MessageCapture capture;
        runPlacementLoop(worker, run, engine);

        // If the stop was not raised, the run finished normally and the expectations below would
        // mean nothing.
        ASSERT_TRUE(worker.isStopRequested());
        EXPECT_EQ(engine.settings.size(), c.placeCalls);
        // One refill call where the stop falls in it, and none elsewhere: a stop in an attempt or
        // a filler candidate must not be followed by a refill.
        EXPECT_EQ(engine.fillCalls, c.stopAtFill ? 1 : 0);
        if (c.stopAtCandidate >= 0) {
            EXPECT_EQ(fillerCandidates, c.stopAtCandidate + 1) << "none after the stop";
        }
        EXPECT_EQ(capture.lines(QtWarningMsg).size(), c.warnings)
            << qPrintable(capture.lines(QtWarningMsg).join(QLatin1Char('\n')));
        if (c.kept.isEmpty()) {
            EXPECT_TRUE(run.results.isEmpty());
            EXPECT_EQ(live.count(), 0);
            continue;
        }
        // Expected and then tested again, rather than asserted, so that a wrong count skips this
        // case and the remaining ones still run.
        EXPECT_EQ(run.results.size(), 1);
        if (run.results.size() != 1)
            continue;
        const SheetNestResult &sheet = run.results.first();
        EXPECT_EQ(sortedIds(sheet.groups), c.kept);
        // These parts have no holes, so each copy brings exactly one source outline and the list
        // equals the kept ids once sorted.
        QList<int> sources = sheet.sourceIds;
        std::sort(sources.begin(), sources.end());
        EXPECT_EQ(sources, c.kept);
        EXPECT_EQ(sheet.placedCopies, c.kept.size());
        // Rebuilds the groups in the engine's form so that the exact checker can judge the
        // committed sheet, spacing included, apart from the checks the loop makes itself.
        QList<PolygonNesting::PolygonGroup> placed;
        for (const PlacedGroup &group : sheet.groups)
            placed.append({group.contour, group.holes, group.name, {}, group.sourceItemId});
        EXPECT_EQ(ExactCheck::layoutProblems(placed, sheet.width, sheet.height, job.spacing),
                  QStringList());
        EXPECT_EQ(live.count(), 1);
        // The layout is the signal's first argument. The guard is needed because the count check
        // above does not end the test when nothing was emitted.
        const auto shown = live.isEmpty() ? QList<SheetNestResult>()
                                          : live.first().first().value<QList<SheetNestResult>>();
        EXPECT_EQ(shown.size(), 1);
        if (!shown.isEmpty()) {
            EXPECT_EQ(sortedIds(shown.first().groups), c.kept);
        }
    }
}

// Regression: "291 of 296 parts placed" was shown while the first sheet held two parts, the
// count taking every waiting filler as placed. 20 plates (10 to a sheet) and 30 tabs that fill
// the first sheet: no report may count more than the committed sheets and the running call
// hold, and the fill's own reports raise the count as tabs land.
TEST(PlacementLoop, progressCountsOnlyCommittedSheetsAndWhatTheRunningCallHolds)
{
    const Job job = bigsAndTabs(20, 500, 30, 50, 20);
    NestingWorker worker = makeWorker(job);
    NestRun run = preparedRun(worker);
    // All 30 tabs have to be waiting as fillers, since those are the copies that must not be
    // counted early.
    ASSERT_EQ(run.fillerUnits.ids.size(), 30);
    ReportingShelfEngine engine(job.spacing);
    QStringList overcounts;
    int fillReportsAboveTheSheet = 0;
    int reports = 0;
    // The worker and the test share a thread, so the slot runs inside the emit and sees
    // `ownCopies` and the committed results as they are at that moment.
    QObject::connect(&worker, &NestingWorker::progress, &worker,
                     [&](int cur, int placed, int total) {
                         ++reports;
                         const int committed = countDistinctIds(run.results);
                         // The upper limit is what the committed sheets and the running call hold
                         // together. The total stays at 50, the 20 plates and 30 tabs, through the
                         // whole run.
                         if (placed > committed + engine.ownCopies || cur > total || total != 50)
                             overcounts.append(QStringLiteral("%1 (%2) of %3 with %4 + %5")
                                                   .arg(placed)
                                                   .arg(cur)
                                                   .arg(total)
                                                   .arg(committed)
                                                   .arg(engine.ownCopies));
                         // A sheet takes two rows of five plates, so a count above committed + 10
                         // during a fill can only come from tabs already placed.
                         if (engine.inFill && placed > committed + 10)
                             ++fillReportsAboveTheSheet;
                     });
    runPlacementLoop(worker, run, engine);

    // The tabs go into the gaps beside the plates; a third sheet would mean they had been given
    // one of their own.
    ASSERT_EQ(run.results.size(), 2);
    EXPECT_EQ(countDistinctIds(run.results), 50);
    EXPECT_GT(reports, 0);
    EXPECT_EQ(overcounts, QStringList());
    EXPECT_GT(fillReportsAboveTheSheet, 0) << "the fill reports the tabs it places";
}

TEST(PlacementLoop, atMostFiftyFillerOnlySheetsWithoutLiveResults)
{
    const Job job = bigsAndTabs(1, 1000, 60, 100, 100);
    NestingWorker worker = makeWorker(job);
    NestRun run = preparedRun(worker);
    // If the tabs counted as big parts, the limit on filler-only sheets would not apply to them.
    ASSERT_EQ(run.fillerUnits.ids.size(), 60);
    QSignalSpy live(&worker, &NestingWorker::liveResult);
    ShelfEngine engine(job.spacing);
    engine.perCall = 1;
    runPlacementLoop(worker, run, engine);

    // One sheet for the big part and fifty with fillers only. At one tab each these cannot take
    // all 60, so the limit ends the run and not a lack of parts.
    ASSERT_EQ(run.results.size(), 51);
    // The one live result belongs to the sheet with the big part; the fifty filler-only sheets
    // send none.
    EXPECT_EQ(live.count(), 1);
    EXPECT_EQ(run.results.last().name, QStringLiteral("S (#51)"));
    EXPECT_EQ(run.results.last().flatPolygons.size(), 1);
    EXPECT_EQ(run.results.last().sourceIds.size(), 1);
}

TEST(PlacementLoop, trendRunsFromTheEmptiestSheetToTheFullest)
{
    QList<SheetNestResult> sheets;
    for (double fill : {0.9, 0.5, 0.7}) {
        SheetNestResult sheet;
        sheet.width = 1000;
        sheet.height = 1000;
        // On a sheet of 1000 x 1000, a part 1000 wide and 1000 * fill high covers exactly that
        // share.
        sheet.groups.append({rectRing(0, 0, 1000, 1000 * fill), {}, QStringLiteral("P"), 1});
        sheets.append(sheet);
    }
    // This sheet gets no width or height, so there is no area to divide by. It must drop out of
    // the trend: four sheets give three points.
    SheetNestResult noArea;
    noArea.groups.append({rectRing(0, 0, 10, 10), {}, QStringLiteral("P"), 2});
    sheets.append(noArea);

    const QVariantList trend = utilisationTrend(sheets);
    ASSERT_EQ(trend.size(), 3);
    const double expected[] = {0.5, 0.7, 0.9};
    for (int i = 0; i < 3; ++i) {
        const QVariantMap point = trend[i].toMap();
        EXPECT_EQ(point.keys(), (QStringList{"t", "u"}));
        // The position has to be stored as a double, not as an int. It is the rank after sorting,
        // counted from 1, and not the sheet's number in the run.
        EXPECT_EQ(point.value("t").typeId(), QMetaType::Double);
        EXPECT_DOUBLE_EQ(point.value("t").toDouble(), i + 1);
        EXPECT_NEAR(point.value("u").toDouble(), expected[i], 1e-12);
    }
}

TEST(BestOfK, winnerNeedsOneSquareMillimetreMoreOrAShorterLayout)
{
    struct Case {
        double area, extent, bestArea, bestExtent;
        bool beats;
    };
    // In the second row 1.5 mm² less material loses despite the shorter layout, and in the third
    // 1.5 mm² more wins despite the longer one. The extent decides only within the tolerance, as
    // with the 0.4 mm² of the first row.
    const Case cases[] = {
        {1000.0, 700, 1000.4, 800, true},   // within 1 mm², shorter
        {1000.0, 700, 1001.5, 800, false},  // clearly less material
        {1001.5, 900, 1000.0, 700, true},   // clearly more material
        {1000.0, 800, 1000.0, 800, false},  // a tie keeps the earlier attempt
        {0.0, 0.0, -1.0, 1e18, true},       // an empty attempt beats the start values
    };
    for (const Case &c : cases)
        EXPECT_EQ(attemptBeats(c.area, c.extent, c.bestArea, c.bestExtent), c.beats)
            << c.area << " " << c.extent << " vs " << c.bestArea << " " << c.bestExtent;
}

TEST(BestOfK, firstAttemptAtEightySixPercentEndsTheAttempts)
{
    struct Case {
        double fill;
        int calls;
    };
    // Brackets the limit for stopping early: 86 percent on the first attempt ends the series after
    // one call, while 85 percent lets all five run.
    for (const Case c : {Case{0.86, 1}, Case{0.85, 5}}) {
        NestingWorker worker = makeWorker(Job{});
        ScriptedEngine engine;
        engine.answers = {{{rectRing(0, 0, 1000, 1000 * c.fill), {}, QStringLiteral("P"), {}, 1}}};
        // The pool is empty and the answer still counts, so runAttempts takes the engine's groups
        // without matching ids. Turning strangers away is left to the placement loop.
        const BestAttempt best = runAttempts(worker, engine, 1000, 1000, UnitLists{}, 1, {});
        EXPECT_EQ(engine.containers.size(), c.calls) << c.fill;
        EXPECT_EQ(best.attempt, 0);
    }
}

TEST(BestOfK, quarterTurnedAttemptIsMappedBackOntoTheSheet)
{
    NestingWorker worker = makeWorker(Job{});
    ScriptedEngine engine;
    // Attempts 0 to 3 place nothing; attempt 4 places a frame with a corner at (100, 200).
    engine.answers = {{}, {}, {}, {},
                      {{rectRing(100, 200, 300, 100), {rectRing(150, 220, 50, 50)},
                        QStringLiteral("Frame"), {}, 7}}};
    MessageCapture capture;
    const BestAttempt best = runAttempts(worker, engine, 3000, 1500, UnitLists{}, 3, {});

    // The first four attempts use the sheet as it is; only the fifth swaps its sides.
    const QList<QSizeF> expectedContainers{QSizeF(3000, 1500), QSizeF(3000, 1500),
                                           QSizeF(3000, 1500), QSizeF(3000, 1500),
                                           QSizeF(1500, 3000)};
    EXPECT_EQ(engine.containers, expectedContainers);
    // Entry k of each array belongs to attempt k. Attempt 3 repeats the order and bias of attempt
    // 0, so those two differ in the interlock flag.
    const int orderModes[] = {0, 1, 3, 0, 1};
    const int biases[] = {0, 1, 2, 0, 0};
    const bool interlock[] = {true, true, true, false, false};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(engine.settings[k].orderMode, orderModes[k]) << k;
        EXPECT_EQ(engine.settings[k].placementBias, biases[k]) << k;
        EXPECT_EQ(engine.settings[k].interlock, interlock[k]) << k;
    }
    ASSERT_EQ(best.attempt, 4);
    ASSERT_EQ(best.groups.size(), 1);
    // A point (x, y) on the turned sheet maps to (y, 1500 - x), so (100, 200) becomes (200, 1400).
    // The hole corner (150, 220) follows the same rule to (220, 1350) and so stays inside its
    // frame.
    EXPECT_EQ(best.groups[0].contour[0], QPointF(200, 1400));
    EXPECT_EQ(best.groups[0].sourceItemId, 7);
    EXPECT_EQ(best.groups[0].holes[0][0], QPointF(220, 1350));
    // The plain outline list has to be mapped as well, or it would disagree with the groups.
    EXPECT_EQ(best.solution[0][0], QPointF(200, 1400));
    EXPECT_GT(best.area, 0.0);
    // Material is the net area, 300 * 100 - 50 * 50 = 27500. The extent of 300 is the right edge
    // of the mapped frame, which spans x 200 to 300.
    EXPECT_TRUE(capture.contains(
        QStringLiteral("Best-of-K winner: sheet 3 axis-swapped/outline try 4 material 27500 extent 300")));
}

TEST(CompactAndRefill, landedPartsBringTheirHolesIntoTheDrawingLists)
{
    NestingWorker worker = makeWorker(Job{});
    SheetNestResult sheet;
    sheet.width = 1000;
    sheet.height = 500;
    sheet.groups.append({rectRing(0, 0, 100, 100), {}, QStringLiteral("Plate"), 1});
    sheet.sourcePolygons = {rectRing(0, 0, 100, 100)};
    sheet.sourceNames = {QStringLiteral("Plate")};
    sheet.sourceIds = {1};
    // The flat lists are derived from the groups, so the sheet starts with one flat outline and
    // the later count of 3 measures what the refill added.
    rebuildFlatLists(sheet);
    UnitLists rest;
    // The frame takes two entries under id 2, its contour and its hole, while the tab takes one.
    // When copy 2 lands, both entries have to leave the list together.
    rest.polygons = {rectRing(0, 0, 300, 300), rectRing(50, 50, 200, 200), rectRing(0, 0, 90, 90)};
    rest.names = {QStringLiteral("Frame"), QStringLiteral("Frame"), QStringLiteral("Tab")};
    rest.ids = {2, 2, 3};

    ScriptedEngine engine;
    engine.fillAnswer = {{rectRing(200, 0, 300, 300), {rectRing(250, 50, 200, 200)},
                          QStringLiteral("Frame"), {}, 2}};
    MessageCapture capture;
    compactAndRefill(worker, engine, sheet, rest, 1);

    ASSERT_EQ(sheet.groups.size(), 2);
    EXPECT_EQ(sheet.flatPolygons.size(), 3) << "contour, landed contour and its hole";
    // The hole comes directly after the contour of its own group.
    EXPECT_EQ(sheet.flatPolygons[2], sheet.groups[1].holes[0]);
    EXPECT_DOUBLE_EQ(polygonArea(sheet.flatPolygons[2]), 200.0 * 200.0);
    // Source lists count outlines and `placedCopies` counts copies: the frame adds id 2 twice here
    // but only one copy to the total.
    EXPECT_EQ(sheet.sourceIds, (QList<int>{1, 2, 2}));
    EXPECT_EQ(sheet.sourceNames.size(), 3);
    EXPECT_EQ(sheet.placedCopies, 2);
    EXPECT_EQ(rest.ids, (QList<int>{3}));
    EXPECT_TRUE(capture.contains(QStringLiteral("Compact-and-refill: sheet 1 round 1 landed 1 more parts")));
    EXPECT_EQ(capture.linesStartingWith(QStringLiteral("Compact-and-refill")).size(), 1)
        << "the second round lands nothing and prints no line";
}
