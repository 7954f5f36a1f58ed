// Engine work on one sheet of a nest run: the best-of-K placement attempts on an empty sheet,
// the compact-and-refill rounds that top a built sheet up, and the production engine calls.
#include "nestingCompaction.h"
#include "nestingIdentity.h"
#include "nestingPlacement.h"
#include "nestingSheetMoves.h"
#include "nestingStructural.h"
#include "nestingWorker.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>

namespace {

// Fills a sheet by running a placement engine several times with different settings and keeping
// the attempt with the most net material or, at near equal material, the shortest extent. An
// EngineRequest goes in, an EngineCall comes back, and attemptOf() turns it into a BestAttempt in
// sheet coordinates, so that turned and unturned attempts compare alike. On a built sheet,
// compaction and refilling alternate until nothing more lands. The oracle replays lane recipes and
// accepts a finished replay only if it places exactly the planned set. The loops watch the
// worker's stop request, and an interrupted result must pass a layout check before it competes.
constexpr int kAttempts = 5;
// Share of the sheet area at which no further attempt is made: a 1000 x 500 sheet is done once
// 430000 of net area is placed.
constexpr double kGoodEnoughFill = 0.86;
// A first attempt slower than this ends the search, so that a heavy sheet does not cost five slow
// runs.
constexpr qint64 kSlowFirstAttemptMs = 3000;
constexpr int kRefillRounds = 8;

// The exact-order replay of a lane recipe: the first three orders, each run of the no-fit-polygon
// placer bounded in time and in candidate positions.
constexpr qsizetype kOracleOrders = 3;
constexpr int kOracleBudgetMs = 4000;
constexpr int kOracleCandidateLimit = 256;

struct AttemptRow {
    const char *label;
    AttemptSettings settings;
};

// The order modes: 0 area, 1 largest dimension, 3 width + height, all descending.
constexpr AttemptRow kAttemptTable[kAttempts] = {
    {"bbox+interlock", {0, 0, true, false}},
    {"bbox+interlock", {1, 1, true, false}},
    {"bbox+interlock", {3, 2, true, false}},
    {"true-outline", {0, 0, false, false}},
    {"axis-swapped/outline", {1, 0, false, true}},
};

// A lane recipe's attempts keep the planned order and place plain outlines, without the
// placer's pairing of like parts, which would break the lanes up.
AttemptSettings structuralSettings(int attempt)
{
    AttemptSettings settings;
    settings.orderMode = 4;
    // Attempts 0, 1 and 2 get biases 0, 1 and 2; attempts 3 and 4 go back to 0.
    settings.placementBias = attempt < 3 ? attempt : 0;
    settings.interlock = false;
    // Read from the table because recipeOrderFor() decides by the same column; only the last
    // attempt is turned.
    settings.swapAxes = kAttemptTable[attempt].settings.swapAxes;
    settings.prePairing = false;
    settings.skipInterlock = true;
    return settings;
}

// The recipe order attempt K places: order K while there are that many, the last one after,
// and the first for the quarter-turned attempt.
int recipeOrderFor(int attempt, int orders)
{
    if (kAttemptTable[attempt].settings.swapAxes)
        return 0;
    // With two orders, attempts 0 to 3 use orders 0, 1, 1 and 1. `orders` must be at least 1, or
    // the index becomes -1; runAttempts() asks only when the list is not empty.
    return std::min(attempt, orders - 1);
}

PlacedGroup toPlacedGroup(const PolygonNesting::PolygonGroup &group)
{
    return {group.contour, group.holes, group.name, group.id};
}

// What an engine call placed, as an attempt on the W x H sheet: from the quarter-turned
// container (`turned`) it is mapped back first. Numbered `attempt` for the winner line.
BestAttempt attemptOf(EngineCall &call, bool turned, double height, int attempt)
{
    BestAttempt out;
    out.groups.reserve(call.groups.size());
    for (const PolygonNesting::PolygonGroup &group : std::as_const(call.groups))
        out.groups.append(toPlacedGroup(group));
    // Groups and drawn rings are both mapped back, or the drawing would show another layout than
    // the groups describe.
    if (turned) {
        for (PlacedGroup &group : out.groups)
            turnBack(group, height);
        for (QPolygonF &ring : call.solution)
            ring = turnedBack(ring, height);
    }
    // The drawing is moved out of `call`, so the caller must not read it there afterwards.
    out.solution = std::move(call.solution);
    out.solutionNames = std::move(call.solutionNames);
    // Measured after the mapping, so that the extent runs along the real sheet for turned attempts
    // too.
    out.area = groupsNetArea(out.groups);
    out.extent = groupsRightExtent(out.groups);
    out.attempt = attempt;
    return out;
}

// What a stopped run placed from `offered`, checked before it competes with the kept attempt:
// a partial that fails the checks of a kept sheet never replaces a finished attempt. Marks
// `best` stopped.
void keepStoppedPartial(BestAttempt &best, BestAttempt &&partial, const UnitLists &offered,
                        double width, double height, double spacing)
{
    // Set before the checks, so that the caller learns of the stop even when the partial is turned
    // down.
    best.stopped = true;
    const QSet<int> waiting(offered.ids.cbegin(), offered.ids.cend());
    if (const char *fault = stoppedLayoutFault(partial.groups, waiting, width, height, spacing)) {
        qWarning().noquote() << QStringLiteral("Nest run stopped: what the interrupted engine "
                                               "run had placed is not kept — %1")
                                    .arg(QLatin1String(fault));
        return;
    }
    if (!attemptBeats(partial.area, partial.extent, best.area, best.extent))
        return;
    best = std::move(partial);
    // The move overwrote the flag, and attemptOf() does not set it, so it is raised again.
    best.stopped = true;
}

QList<int> idsOfGroups(const QList<PolygonNesting::PolygonGroup> &groups)
{
    QList<int> ids;
    for (const PolygonNesting::PolygonGroup &group : groups) {
        if (group.id >= 0)
            ids.append(group.id);
    }
    return ids;
}

void configure(PolygonNesting &engine, const EngineRequest &request)
{
    const AttemptSettings &settings = request.settings;
    engine.optimise = settings.optimise;
    engine.placementMode = settings.placementMode;
    engine.orderMode = settings.orderMode;
    engine.orientationPreference = settings.placementBias;
    engine.interlock = settings.interlock;
    engine.prePairing = settings.prePairing;
    engine.skipInterlock = settings.skipInterlock;
    engine.minimiseUsedLength = settings.minimiseUsedLength;
    engine.nfpTimeBudgetMs = settings.nfpTimeBudgetMs;
    engine.nfpCandidateLimit = settings.nfpCandidateLimit;
    engine.rasterResolution = settings.rasterResolution;
    engine.rectangleIds = request.rectangleIds;
    engine.preferredFillerIds = request.preferredFillerIds;
    // An empty function is not passed on; the engine then keeps the callback it was built with.
    if (request.progress)
        engine.progressCallback = request.progress;
}

void enterEngine(PolygonNesting &engine, const EngineRequest &request, EngineCall &call)
{
    switch (request.entry) {
    case EngineEntry::RunGA: {
        QList<double> fitnessProgress;
        QList<int> placementProgress;
        // This entry reports its placed ids itself. The two others answer groups only, so their
        // ids are derived from those after the switch.
        engine.runGA(call.solution, call.solutionNames, fitnessProgress, placementProgress);
        call.groups = engine.placedGroups;
        call.placedIds = engine.placedIds;
        return;
    }
    case EngineEntry::FillFreeSpaceSemi:
        call.groups = engine.fillFreeSpaceSemi(request.fixedGroups);
        break;
    case EngineEntry::PlaceLargestFirst:
        call.groups = engine.placeLargestFirst(&request.fixedGroups);
        break;
    }
    call.placedIds = idsOfGroups(call.groups);
}

} // namespace

EngineCall SheetEngine::run(const EngineRequest &request)
{
    // Maps a request onto the two simpler calls. Anything but RunGA goes to fillAround(), which
    // receives neither settings nor progress. WorkerSheetEngine works the other way round: its
    // place() and fillAround() build a request for its own run().
    EngineCall call = request.entry == EngineEntry::RunGA
        ? place(request.container, request.pool, request.settings, request.progress)
        : fillAround(request.container, request.pool, request.fixedGroups);
    if (call.placedIds.isEmpty())
        call.placedIds = idsOfGroups(call.groups);
    return call;
}

EngineCall WorkerSheetEngine::run(const EngineRequest &request)
{
    PolygonNesting engine(request.container, request.pool.polygons, request.pool.names,
                          request.pool.ids, 30, 60, 0.15, request.spacing);
    configure(engine, request);
    EngineCall call;
    // With an external flag the engine is not published through the worker but given that flag to
    // watch. Without one, runPublished() wraps the call, and the lambda must finish before
    // `request` and `call` leave scope.
    if (request.externalCancel) {
        engine.externalCancel = request.externalCancel;
        enterEngine(engine, request, call);
    } else {
        m_worker.runPublished(engine,
                              [&](PolygonNesting &e) { enterEngine(e, request, call); });
    }
    // A run that ended by itself still counts as stopped if the request has arrived by now, so
    // callers treat its result as a partial one.
    call.stopped = m_worker.isStopRequested()
        || (request.externalCancel && request.externalCancel->load(std::memory_order_acquire));
    return call;
}

EngineCall WorkerSheetEngine::place(const QPolygonF &container, const UnitLists &pool,
                                    const AttemptSettings &settings,
                                    const std::function<void(int, int, int)> &progress)
{
    EngineRequest request;
    request.container = container;
    request.pool = pool;
    request.spacing = m_worker.spacing;
    request.settings = settings;
    request.progress = progress;
    return run(request);
}

EngineRequest freeSpaceFillRequest(const QPolygonF &container, const UnitLists &pool,
                                   const QList<PolygonNesting::PolygonGroup> &obstacles,
                                   const NestingWorker &worker, bool pooled)
{
    // The free-space fill has always run on the engine's untouched defaults.
    EngineRequest request;
    request.entry = EngineEntry::FillFreeSpaceSemi;
    request.container = container;
    request.pool = pool;
    request.spacing = worker.spacing;
    request.settings.placementMode = -1;
    request.fixedGroups = obstacles;
    // The request then points at the worker's own stop flag, so it must not outlive the worker,
    // and run() will not publish its engine.
    if (pooled)
        request.externalCancel = &worker.stopRequested;
    return request;
}

EngineCall WorkerSheetEngine::fillAround(const QPolygonF &container, const UnitLists &pool,
                                         const QList<PolygonNesting::PolygonGroup> &obstacles)
{
    return run(freeSpaceFillRequest(container, pool, obstacles, m_worker, false));
}

bool attemptBeats(double area, double extent, double bestArea, double bestExtent)
{
    // More than 1.0 of extra area wins outright; within 1.0 either way the shorter extent decides.
    // Against area 5000 and extent 900, an attempt with 5000.5 and 800 wins, while one with 4998
    // and 800 loses.
    return area > bestArea + 1.0 || (area > bestArea - 1.0 && extent < bestExtent - 1e-6);
}

// Answers nullptr for an acceptable layout, otherwise a string literal that needs no freeing. The
// id checks come first because they are cheap; the geometry is tested last, on a temporary sheet.
// `waiting` holds the ids that were offered to the engine.
const char *stoppedLayoutFault(const QList<PlacedGroup> &groups, const QSet<int> &waiting,
                               double width, double height, double spacing)
{
    QSet<int> seen;
    for (const PlacedGroup &group : groups) {
        if (group.sourceItemId < 0)
            return "a part without a copy id";
        if (seen.contains(group.sourceItemId))
            return "a copy placed twice";
        if (!waiting.contains(group.sourceItemId))
            return "a copy that is not waiting";
        seen.insert(group.sourceItemId);
    }
    SheetNestResult sheet;
    sheet.width = width;
    sheet.height = height;
    sheet.groups = groups;
    if (!sheetPlacementValid(sheet, spacing))
        return "parts outside the sheet or closer than the spacing";
    return nullptr;
}

BestAttempt runAttempts(NestingWorker &worker, SheetEngine &engine, double width, double height,
                        const UnitLists &pool, int sheetNumber,
                        const std::function<void(int, int, int)> &firstProgress,
                        bool structural, const QList<QList<int>> &recipeOrders)
{
    BestAttempt best;
    const double sheetArea = width * height;
    QElapsedTimer timer;
    timer.start();
    qint64 firstAttemptMs = 0;
    for (int k = 0; k < kAttempts; ++k) {
        // The first attempt runs unconditionally, even with a stop already requested. The limits
        // apply from the second on, when there is a result and a time to judge.
        if (k >= 1) {
            // The area test avoids a division by zero on a sheet without area.
            if (sheetArea > 0.0 && best.area / sheetArea >= kGoodEnoughFill)
                break;
            if (firstAttemptMs > kSlowFirstAttemptMs)
                break;
            if (worker.isStopRequested()) {
                best.stopped = true;
                return best;
            }
        }
        const AttemptRow &row = kAttemptTable[k];
        const AttemptSettings settings = structural ? structuralSettings(k) : row.settings;
        // A 2000 x 1000 sheet becomes a 1000 x 2000 container when the axes are swapped;
        // attemptOf() later undoes the turn using the sheet's height.
        const double cw = settings.swapAxes ? height : width;
        const double ch = settings.swapAxes ? width : height;
        const QPolygonF container = sheetRectangle(cw, ch);
        const UnitLists attemptPool = structural && !recipeOrders.isEmpty()
            ? entriesInIdOrder(pool, recipeOrders[recipeOrderFor(k, int(recipeOrders.size()))])
            : pool;
        // Only the first attempt reports progress, so that the counts do not start over with each
        // later one.
        EngineCall call = engine.place(container, attemptPool, settings,
                                       k == 0 ? firstProgress : std::function<void(int, int, int)>());
        if (k == 0)
            firstAttemptMs = timer.elapsed();
        // A stopped call answers what it had placed by then; once checked, that competes like
        // an attempt.
        if (call.stopped || worker.isStopRequested()) {
            // Checked against the pool this attempt was offered, which for a recipe is the
            // reordered one, not `pool`.
            keepStoppedPartial(best, attemptOf(call, settings.swapAxes, height, k), attemptPool,
                               width, height, worker.spacing);
            return best;
        }
        BestAttempt finished = attemptOf(call, settings.swapAxes, height, k);
        if (attemptBeats(finished.area, finished.extent, best.area, best.extent))
            best = std::move(finished);
    }
    // Guards the table index for the case that no attempt has beaten the initial `best`.
    if (best.attempt >= 0)
        qDebug() << "Best-of-K winner: sheet" << sheetNumber << kAttemptTable[best.attempt].label
                 << "try" << best.attempt << "material" << best.area << "extent" << best.extent;
    return best;
}

// Each round compacts first, because the room gained by the slides is what the fill then uses. It
// ends when nothing is left to place, a stop is requested, a round lands nothing, or the rounds
// run out. `sheet` and `rest` change together, so that a copy is either placed or still waiting.
void compactAndRefill(NestingWorker &worker, SheetEngine &engine, SheetNestResult &sheet,
                      UnitLists &rest, int sheetNumber)
{
    // The refill works on the sheet itself, never on the quarter-turned container.
    const QPolygonF container = sheetRectangle(sheet.width, sheet.height);
    for (int round = 1; round <= kRefillRounds; ++round) {
        if (rest.ids.isEmpty() || worker.isStopRequested())
            break;
        // These slides stay on the sheet even if the fill after them lands nothing.
        compactSheetLayout(sheet, worker.spacing);

        const EngineCall call = engine.fillAround(container, rest, obstaclesOf(sheet.groups, false));
        // A stopped fill is dropped whole. Nothing has been appended yet, so `sheet` and `rest`
        // still agree.
        if (call.groups.isEmpty() || call.stopped || worker.isStopRequested())
            break;

        QSet<int> landed;
        for (const PolygonNesting::PolygonGroup &group : call.groups) {
            // Groups without an id, with an id that is not waiting, or repeating one from this
            // round are skipped; appending them would put a copy on the sheet twice or leave
            // `rest` out of step.
            if (group.id < 0 || !rest.ids.contains(group.id) || landed.contains(group.id))
                continue;
            landed.insert(group.id);
            sheet.groups.append(toPlacedGroup(group));
        }
        if (landed.isEmpty())
            break;
        // Done after the loop, because the loop still checks ids against `rest`.
        moveEntries(rest, landed, sheet);
        // Rebuilt from the groups so that the holes of landed parts are drawn as well.
        refreshSheetDrawing(sheet);
        qDebug() << "Compact-and-refill: sheet" << sheetNumber << "round" << round << "landed"
                 << landed.size() << "more parts";
    }
}

// Makes at most six engine runs: up to three orders on the sheet as it lies, then the same orders
// on the turned container. With 4000 ms budgeted for each, that is up to 24 seconds of budget. The
// first complete replay ends the search; if none is complete, `best` stays as it was.
void exactOrderOracle(NestingWorker &worker, SheetEngine &engine, double width, double height,
                      const UnitLists &bigPool, const StructuralPlan &plan, BestAttempt &best)
{
    const qsizetype orders = std::min<qsizetype>(plan.recipeOrders.size(), kOracleOrders);
    qsizetype bestCount = 0;
    for (const int gravity : {0, 2}) {
        // The gravity value itself is not handed to the engine; it selects the container and
        // appears in the log.
        const bool turned = gravity == 2;
        const double cw = turned ? height : width;
        const double ch = turned ? width : height;
        const QPolygonF container = sheetRectangle(cw, ch);
        for (qsizetype j = 0; j < orders; ++j) {
            if (worker.isStopRequested()) {
                best.stopped = true;
                return;
            }
            // The lane attempts' settings, on the no-fit-polygon placer.
            AttemptSettings settings = structuralSettings(0);
            settings.placementMode = 0;
            settings.swapAxes = turned;
            settings.nfpTimeBudgetMs = kOracleBudgetMs;
            settings.nfpCandidateLimit = kOracleCandidateLimit;
            const UnitLists replayPool = entriesInIdOrder(bigPool, plan.recipeOrders[j]);
            EngineCall call = engine.place(container, replayPool, settings, {});
            if (call.stopped || worker.isStopRequested()) {
                // The partial takes over the number of the attempt it competes with, since a
                // replay has no row of its own in the attempt table.
                keepStoppedPartial(best, attemptOf(call, turned, height, best.attempt),
                                   replayPool, width, height, worker.spacing);
                return;
            }
            QSet<int> placed;
            for (const PolygonNesting::PolygonGroup &group : std::as_const(call.groups)) {
                if (group.id >= 0)
                    placed.insert(group.id);
            }
            // Kept for the closing log line only; it does not influence the choice.
            bestCount = std::max(bestCount, placed.size());
            qDebug() << "Structural exact-order oracle" << "gravity" << gravity << "order" << j
                     << "placed" << placed.size() << "of" << plan.plannedSet.size();
            // Compares the sets, not their sizes: a replay with the right number of parts but one
            // of them swapped for another is passed over.
            if (placed != plan.plannedSet)
                continue;
            BestAttempt replay;
            for (const PolygonNesting::PolygonGroup &group : std::as_const(call.groups)) {
                PlacedGroup placedGroup = toPlacedGroup(group);
                if (turned)
                    turnBack(placedGroup, height);
                // The drawing is built from the groups already turned back, contour first and then
                // its holes, rather than taken from the call.
                replay.solution.append(placedGroup.contour);
                replay.solution.append(placedGroup.holes);
                replay.solutionNames.append(placedGroup.name);
                replay.groups.append(std::move(placedGroup));
            }
            replay.area = groupsNetArea(replay.groups);
            replay.extent = groupsRightExtent(replay.groups);
            replay.attempt = best.attempt;
            // Replaces the earlier attempt without attemptBeats(): placing the whole plan counts
            // for more than area or extent.
            best = std::move(replay);
            return;
        }
    }
    qDebug() << "Structural exact-order oracle: best" << bestCount << "of"
             << plan.plannedSet.size();
}
