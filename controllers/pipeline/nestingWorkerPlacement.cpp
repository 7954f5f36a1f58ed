// The sheet-by-sheet placement loop of a nest run: stock choice, sheet set-up, the filler fill and
// commit, the pool bookkeeping between sheets, and the filler-only sheets at the end.
#include "nestingPlacement.h"
#include "nestingRepeatFill.h"
#include "nestingSheetMoves.h"
#include "nestingStructural.h"
#include "nestingWorker.h"

#include <QDebug>
#include <QHash>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxFillerOnlySheets = 50;

double boxArea(const QRectF &box)
{
    return box.width() * box.height();
}

bool typeQuantityLeft(const RunSheet &type, int useCount)
{
    return type.autoQuantity || useCount < std::max(1, type.quantity);
}

// The groups that are copies of `pool`, the first group of each copy, in order. Anything else
// an engine answers (no copy id, an id not waiting, a copy's second group) is not placed.
QList<PlacedGroup> copiesOfPool(const QList<PlacedGroup> &groups, const UnitLists &pool)
{
    const QSet<int> waiting(pool.ids.cbegin(), pool.ids.cend());
    QSet<int> seen;
    QList<PlacedGroup> copies;
    for (const PlacedGroup &group : groups) {
        if (!waiting.contains(group.sourceItemId) || seen.contains(group.sourceItemId))
            continue;
        seen.insert(group.sourceItemId);
        copies.append(group);
    }
    return copies;
}

// The copy ids of the groups, without the -1 of a group that has none: on a stop,
// `attemptSheet` takes the engine's groups unfiltered.
QSet<int> copyIdsOf(const QList<PlacedGroup> &groups)
{
    QSet<int> ids;
    for (const PlacedGroup &group : groups) {
        if (group.sourceItemId >= 0)
            ids.insert(group.sourceItemId);
    }
    return ids;
}

// Appends the sheet, reports the trend over all sheets so far and the live layout.
void commitSheet(NestingWorker &worker, NestRun &run, SheetNestResult sheet)
{
    // The drawing lists are always derived from the groups, so that holes of refilled parts
    // are drawn too.
    rebuildFlatLists(sheet);
    run.results.append(std::move(sheet));
    run.trend = utilisationTrend(run.results);
    emit worker.utilizationTrend(run.trend);
    emit worker.liveResult(stripWorkerLists(run.results));
}

// Why the sheet in hand at a stop may not be kept, or null: each group a copy that the sheet's
// source lists took from the pools, every such copy on it once, and the exact placement check.
const char *interruptedSheetFault(const SheetNestResult &sheet, double spacing)
{
    const QSet<int> sources(sheet.sourceIds.cbegin(), sheet.sourceIds.cend());
    if (const char *fault = stoppedLayoutFault(sheet.groups, sources, sheet.width, sheet.height,
                                               spacing))
        return fault;
    return groupsMatchSources(sheet) ? nullptr : "a copy of its source lists is not on it";
}

// The sheet in hand when a stop came. No later stage checks it before the cancelled run shows
// it, so it is checked here (interruptedSheetFault). A sheet that fails is left out with a
// warning, or, given `before` (the sheet as it stood before the step the stop cut short),
// replaced by that. A sheet without groups is left out without a word.
void commitInterruptedSheet(NestingWorker &worker, NestRun &run, SheetNestResult sheet,
                            int sheetNumber, const SheetNestResult *before = nullptr)
{
    if (sheet.groups.isEmpty())
        return;
    if (const char *fault = interruptedSheetFault(sheet, worker.spacing)) {
        const QString what = before
            ? QStringLiteral("the fillers placed on sheet %1 before the stop are left out")
            : QStringLiteral("sheet %1, which was being placed, is left out");
        qWarning().noquote() << QStringLiteral("Nest run stopped: %1 — %2")
                                    .arg(what.arg(sheetNumber), QLatin1String(fault));
        if (before)
            commitInterruptedSheet(worker, run, *before, sheetNumber);
        return;
    }
    commitSheet(worker, run, std::move(sheet));
}

// The sheet of `type` an attempt makes: the type's name (with its use number after the first),
// size, the groups and the entries of `pool` they are copies of.
SheetNestResult attemptSheet(const RunSheet &type, int countBefore, QList<PlacedGroup> groups,
                             const UnitLists &pool)
{
    SheetNestResult sheet;
    sheet.name = sheetCopyName(type.name, countBefore, countBefore + 1);
    sheet.width = type.width;
    sheet.height = type.height;
    sheet.groups = std::move(groups);
    const QSet<int> placed = copyIdsOf(sheet.groups);
    sheet.placedCopies = int(placed.size());
    setSourceLists(sheet, selectEntries(pool, placed, true));
    return sheet;
}

// Large jobs (kLargeJobCopies) with more than kStructuralMinWaiting big copies waiting plan
// their sheets structurally before the attempts.
constexpr qsizetype kStructuralMinWaiting = 8;

// One sheet of the big-unit loop. Returns false when the chosen type gave an empty sheet or the
// sheet was discarded for another try.
bool placeOneSheet(NestingWorker &worker, NestRun &run, SheetEngine &engine,
                   PlacementState &state, int typeIndex)
{
    const RunSheet &type = state.types[typeIndex];
    const int countBefore = state.useCounts[typeIndex]++;
    const int sheetNumber = int(run.results.size()) + 1;
    const int copyCount = run.tables.copyCount;
    // Only copies on committed sheets and those the running call placed count as placed.
    const auto relay = worker.placementProgressRelay(countDistinctIds(run.results), copyCount);

    StructuralPlan plan;
    if (copyCount >= kLargeJobCopies && state.work.idSet.size() >= kStructuralMinWaiting)
        plan = planStructure(state.bigPool, run.tables,
                             {type.width, type.height, worker.spacing}, state.triedRecipeKeys);
    const UnitLists attemptPool = offeredPool(state.bigPool, plan);
    BestAttempt best = runAttempts(worker, engine, type.width, type.height, attemptPool,
                                   sheetNumber, relay, plan.structural, plan.recipeOrders);
    if (!best.stopped && plan.structural
        && copyIdsOf(copiesOfPool(best.groups, state.bigPool)) != plan.plannedSet)
        exactOrderOracle(worker, engine, type.width, type.height, state.bigPool, plan, best);
    // Whatever the engine answered goes to the checks unfiltered: a stray group fails them.
    if (best.stopped || worker.isStopRequested()) {
        commitInterruptedSheet(worker, run,
                               attemptSheet(type, countBefore, best.groups, state.bigPool),
                               sheetNumber);
        return true;
    }
    // A sheet that holds no copy of the pool is empty, whatever else the engine put on it.
    QList<PlacedGroup> copies = copiesOfPool(best.groups, state.bigPool);
    if (copies.isEmpty()) {
        state.useCounts[typeIndex] = countBefore;
        state.excluded.insert(typeIndex);
        return false;
    }

    SheetNestResult sheet = attemptSheet(type, countBefore, std::move(copies), state.bigPool);
    sheet.flatPolygons = best.solution;
    sheet.flatNames = best.solutionNames;
    const QSet<int> placed = copyIdsOf(sheet.groups);
    if (checkPartialSkeleton(plan, placed, state)) {
        state.useCounts[typeIndex] = countBefore;
        return false;
    }

    // Waiting fillers are offered to every sheet of big parts, in a mix the pools can repeat.
    RepeatFillOutcome fill;
    if (!state.fillerPool.ids.isEmpty()) {
        const SheetNestResult beforeFill = sheet;
        fill = repeatAwareFill(worker, run, state, engine, plan, sheet, sheetNumber,
                               run.repeatCandidate);
        if (fill.stopped) {
            commitInterruptedSheet(worker, run, std::move(sheet), sheetNumber, &beforeFill);
            return true;
        }
        if (fill.retry) {
            state.useCounts[typeIndex] = countBefore;
            return false;
        }
    }
    // A sheet meant to be cut several times keeps the layout its repeats are counted on.
    if (fill.repeatCount == 1 && !worker.isStopRequested()) {
        UnitLists rest = selectEntries(state.bigPool, placed, false);
        compactAndRefill(worker, engine, sheet, rest, sheetNumber);
    }
    if (worker.isStopRequested()) {
        commitInterruptedSheet(worker, run, std::move(sheet), sheetNumber);
        return true;
    }

    const QSet<int> onSheet(sheet.sourceIds.cbegin(), sheet.sourceIds.cend());
    commitSheet(worker, run, std::move(sheet));
    state.bigPool = selectEntries(state.bigPool, onSheet, false);
    if (!onSheet.isEmpty())
        state.work.dropPlacedCopies(onSheet, run.tables);
    state.triedRecipeKeys.clear();
    stampRepeats(worker, run, state, typeIndex);
    state.structuralRetries = 0;
    return true;
}

// Filler copies left after the big units get sheets of their own: one engine run per sheet,
// no compaction, refill, trend or live result.
void placeFillerOnlySheets(NestingWorker &worker, NestRun &run, SheetEngine &engine,
                           PlacementState &state)
{
    for (int pass = 0; pass < kMaxFillerOnlySheets && !state.fillerPool.ids.isEmpty(); ++pass) {
        if (worker.isStopRequested())
            return;
        int typeIndex = -1;
        for (int t = 0; t < state.types.size(); ++t) {
            if (!state.fillerExcluded.contains(t)
                && typeQuantityLeft(state.types[t], state.useCounts[t])) {
                typeIndex = t;
                break;
            }
        }
        if (typeIndex < 0)
            return;
        const RunSheet &type = state.types[typeIndex];
        EngineCall call = engine.place(sheetRectangle(type.width, type.height), state.fillerPool,
                                       AttemptSettings{}, {});
        if (call.stopped || worker.isStopRequested())
            return;
        SheetNestResult sheet;
        QList<PlacedGroup> answered;
        for (const PolygonNesting::PolygonGroup &group : std::as_const(call.groups))
            answered.append({group.contour, group.holes, group.name, group.id});
        sheet.groups = copiesOfPool(answered, state.fillerPool);
        const QSet<int> placed = copyIdsOf(sheet.groups);
        if (placed.isEmpty()) {
            state.fillerExcluded.insert(typeIndex);
            continue;
        }
        const int countBefore = state.useCounts[typeIndex]++;
        sheet.name = sheetCopyName(type.name, countBefore, countBefore + 1);
        sheet.width = type.width;
        sheet.height = type.height;
        setSourceLists(sheet, selectEntries(state.fillerPool, placed, true));
        rebuildFlatLists(sheet);
        sheet.placedCopies = int(placed.size());
        run.results.append(std::move(sheet));
        state.fillerPool = selectEntries(state.fillerPool, placed, false);
    }
}

} // namespace

void RemainingWork::reset(const UnitLists &pool, const RunTables &tables)
{
    ids.clear();
    idSet.clear();
    boxArea = 0.0;
    for (int id : pool.ids) {
        if (idSet.contains(id))
            continue;
        idSet.insert(id);
        ids.append(id);
        boxArea += ::boxArea(tables.copyBounds.value(id));
    }
    startBoxArea = boxArea;
}

void RemainingWork::dropPlacedCopies(const QSet<int> &placed, const RunTables &tables)
{
    ids.removeIf([&](int id) { return placed.contains(id); });
    for (int id : placed) {
        if (idSet.remove(id))
            boxArea -= ::boxArea(tables.copyBounds.value(id));
    }
}

bool RemainingWork::remainingBoxAreaAtLeast(double capacity, const UnitLists &pool,
                                            int copyCount) const
{
    // The running total drifts by rounding with every subtraction; within that drift the
    // answer is recomputed from the pool itself.
    const double scale = std::max({1.0, std::abs(capacity), std::abs(boxArea),
                                   std::abs(startBoxArea)});
    if (std::abs(boxArea - capacity) > scale * (copyCount + 1) * std::ldexp(1.0, -48))
        return capacity <= boxArea;
    QHash<int, QRectF> united;
    for (qsizetype i = 0; i < pool.ids.size(); ++i) {
        const QRectF box = pool.polygons[i].boundingRect();
        auto it = united.find(pool.ids[i]);
        if (it == united.end())
            united.insert(pool.ids[i], box);
        else
            *it = it->united(box);
    }
    double sum = 0.0;
    for (const QRectF &box : std::as_const(united))
        sum += ::boxArea(box);
    return capacity <= sum;
}

QList<RunSheet> sortedSheetTypes(const QList<RunSheet> &sheets)
{
    QList<RunSheet> types = sheets;
    std::stable_sort(types.begin(), types.end(), [](const RunSheet &a, const RunSheet &b) {
        return a.width * a.height > b.width * b.height;
    });
    return types;
}

int chooseSheetType(const QList<RunSheet> &types, const QList<int> &useCounts,
                    const QSet<int> &excluded, const RemainingWork &work, const UnitLists &pool,
                    const RunTables &tables, double spacing)
{
    int candidate = -1;
    for (int t = 0; t < types.size(); ++t) {
        const RunSheet &type = types[t];
        if (excluded.contains(t) || !typeQuantityLeft(type, useCounts.value(t)))
            continue;
        const double w = type.width - spacing;
        const double h = type.height - spacing;
        if (!(w > 0.0 && h > 0.0))
            continue;
        const bool allFit = std::all_of(work.ids.cbegin(), work.ids.cend(), [&](int id) {
            const QRectF box = tables.copyBounds.value(id);
            return partFitsRunSheet(box.width(), box.height(), type, spacing);
        });
        if (!allFit)
            continue;
        candidate = t;
        if (work.remainingBoxAreaAtLeast(2.5 * w * h, pool, tables.copyCount))
            return t;
    }
    return candidate;
}

QString sheetCopyName(const QString &base, int useCountBefore, int useCountAfter)
{
    if (useCountBefore <= 0)
        return base;
    return base + QStringLiteral(" (#%1)").arg(useCountAfter);
}

QVariantList utilisationTrend(const QList<SheetNestResult> &sheets)
{
    QList<double> fills;
    for (const SheetNestResult &sheet : sheets) {
        const double area = sheet.width * sheet.height;
        if (area > 0.0)
            fills.append(sheetNetArea(sheet) / area);
    }
    std::sort(fills.begin(), fills.end());
    QVariantList points;
    for (qsizetype i = 0; i < fills.size(); ++i)
        points.append(QVariantMap{{QStringLiteral("t"), double(i + 1)},
                                  {QStringLiteral("u"), fills[i]}});
    return points;
}

void runPlacementLoop(NestingWorker &worker, NestRun &run, SheetEngine &engine)
{
    PlacementState state;
    state.bigPool = run.bigUnits;
    state.fillerPool = run.fillerUnits;
    state.types = sortedSheetTypes(worker.sheets);
    state.useCounts = QList<int>(state.types.size(), 0);
    state.work.reset(state.bigPool, run.tables);
    run.results.clear();

    while (!state.bigPool.ids.isEmpty()) {
        if (worker.isStopRequested())
            return;
        const int typeIndex = chooseSheetType(state.types, state.useCounts, state.excluded,
                                              state.work, state.bigPool, run.tables,
                                              worker.spacing);
        if (typeIndex < 0)
            break;
        placeOneSheet(worker, run, engine, state, typeIndex);
    }
    if (!worker.isStopRequested())
        placeFillerOnlySheets(worker, run, engine, state);
}

UnitLists selectEntries(const UnitLists &pool, const QSet<int> &ids, bool keep)
{
    UnitLists out;
    for (qsizetype i = 0; i < pool.ids.size(); ++i) {
        if (ids.contains(pool.ids[i]) != keep)
            continue;
        out.polygons.append(pool.polygons[i]);
        out.names.append(pool.names[i]);
        out.ids.append(pool.ids[i]);
    }
    return out;
}

UnitLists takeEntries(UnitLists &lists, const QSet<int> &ids)
{
    UnitLists taken;
    UnitLists rest;
    for (qsizetype i = 0; i < lists.ids.size(); ++i) {
        UnitLists &side = ids.contains(lists.ids[i]) ? taken : rest;
        side.polygons.append(lists.polygons[i]);
        side.names.append(lists.names[i]);
        side.ids.append(lists.ids[i]);
    }
    lists = std::move(rest);
    return taken;
}

UnitLists sourceListsOf(const SheetNestResult &sheet)
{
    return {sheet.sourcePolygons, sheet.sourceNames, sheet.sourceIds};
}

void setSourceLists(SheetNestResult &sheet, const UnitLists &lists)
{
    sheet.sourcePolygons = lists.polygons;
    sheet.sourceNames = lists.names;
    sheet.sourceIds = lists.ids;
}

void moveEntries(UnitLists &pool, const QSet<int> &ids, SheetNestResult &sheet)
{
    const UnitLists moved = takeEntries(pool, ids);
    sheet.sourcePolygons += moved.polygons;
    sheet.sourceNames += moved.names;
    sheet.sourceIds += moved.ids;
}
