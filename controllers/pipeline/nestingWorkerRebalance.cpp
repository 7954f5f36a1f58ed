// The last post-optimisation stages before the final ones: the pair rebalance, which re-nests
// the two least-filled sheets together, the late-sheet gate, and the final compaction of every
// sheet. Also the one reader of the sheet optimisation switch.
#include "nestingCompaction.h"
#include "nestingIdentity.h"
#include "nestingSheetMoves.h"
#include "nestingStages.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSet>

#include <optional>

namespace {

// One timer covers all iterations of a rebalancePairs run. It is read before each iteration and
// before each attempt, so an attempt already under way is not cut short by it.
constexpr qint64 kRebalanceBudgetMs = 120000;
constexpr int kRebalanceAttempts = 4;
// Upper bound only: refilling ends earlier once nothing is left over or a round places nothing.
constexpr int kRefillRounds = 4;
// An attempt must beat the best score by more than this, so rounding differences between equal
// layouts do not count as progress.
constexpr double kScoreGain = 1e-6;
constexpr qint64 kFinalCompactionBudgetMs = 30000;

bool legacyPairRebalanceOn()
{
    // Read once, at the first call: changing the variable later has no effect in a running
    // process. Unset or non-numeric text reads as 0 and leaves the switch off.
    static const bool on = qEnvironmentVariableIntValue("QUILLON_LEGACY_PAIR_REBALANCE") == 1;
    return on;
}

bool lateSheetSwitchOn()
{
    static const bool on = qEnvironmentVariableIntValue("QUILLON_LATE_SHEET") == 1;
    return on;
}

double fillOn(const QList<PlacedGroup> &groups, const SheetNestResult &sheet)
{
    // A sheet without area counts as empty instead of dividing by zero.
    const double area = sheet.width * sheet.height;
    return area > 0.0 ? groupsNetArea(groups) / area : 0.0;
}

// A scratch sheet of `like`'s size holding `groups`.
SheetNestResult scratchSheet(const SheetNestResult &like, QList<PlacedGroup> groups)
{
    // Only size and groups are filled in, which suits compaction and placement checks. Result
    // sheets are changed through takeLayout instead, which also sets the source lists.
    SheetNestResult sheet;
    sheet.width = like.width;
    sheet.height = like.height;
    sheet.groups = std::move(groups);
    return sheet;
}

struct PairLayout {
    QList<PlacedGroup> onB;
    QList<PlacedGroup> onA; // empty: sheet a is emptied
    double score = 0.0;
};

// One re-nest of the pool: the genetic search into b's inset, refills around what it placed,
// then the rest into a's inset. No layout when a stop came, when a's layout cannot take every
// copy left over, or when either layout fails the exact placement check.
std::optional<PairLayout> renestPair(NestingWorker &worker, SheetEngine &engine,
                                     const SheetNestResult &a, const SheetNestResult &b,
                                     const UnitLists &pool, int attempt)
{
    // Attempts 0, 1 and 2 differ only in placement bias; attempt 3 keeps the default bias and
    // turns interlock on.
    AttemptSettings settings;
    if (attempt < 3)
        settings.placementBias = attempt;
    else
        settings.interlock = true;
    const double spacing = worker.spacing;
    const QPolygonF insideB = insetSheetRectangle(b.width, b.height, spacing);

    const EngineCall call = engine.place(insideB, pool, settings, {});
    if (call.stopped || worker.isStopRequested())
        return std::nullopt;
    SheetNestResult onB = scratchSheet(b, offeredCopies(call.groups, pool));
    // The leftover is derived from what b really holds, so a copy is never offered to both sheets.
    UnitLists leftover = selectEntries(pool, idsOf(onB.groups), false);
    for (int round = 0; round < kRefillRounds; ++round) {
        if (leftover.ids.isEmpty() || worker.isStopRequested())
            break;
        // Compaction comes before each refill because the obstacles below are taken from the
        // groups where it leaves them.
        compactSheetLayout(onB, spacing);
        const EngineCall fill = engine.fillAround(insideB, leftover,
                                                  obstaclesOf(onB.groups, true));
        if (fill.stopped || worker.isStopRequested())
            return std::nullopt;
        const QList<PlacedGroup> landed = offeredCopies(fill.groups, leftover);
        if (landed.isEmpty())
            break;
        onB.groups.append(landed);
        // Landed copies must leave the list, or the next round would place them a second time.
        leftover = selectEntries(leftover, idsOf(landed), false);
    }
    // The loop can also end through a stop; a half-refilled layout is not scored.
    if (worker.isStopRequested())
        return std::nullopt;

    PairLayout layout;
    layout.onB = onB.groups;
    if (!leftover.ids.isEmpty()) {
        const EngineCall rest = engine.place(insetSheetRectangle(a.width, a.height, spacing),
                                             leftover, settings, {});
        if (rest.stopped || worker.isStopRequested())
            return std::nullopt;
        layout.onA = offeredCopies(rest.groups, leftover);
        // All or nothing: one copy without a place discards the whole layout, since it would
        // otherwise vanish from the result.
        if (idsOf(layout.onA) != QSet<int>(leftover.ids.cbegin(), leftover.ids.cend()))
            return std::nullopt;
    }
    const double fillB = fillOn(layout.onB, b);
    const double fillA = fillOn(layout.onA, a);
    // Squaring rewards concentration at equal total fill: 0.5 and 0.5 score 0.5, 0.8 and 0.2 score
    // 0.68, and 1.0 with an emptied sheet scores 1.0.
    layout.score = fillB * fillB + fillA * fillA;
    return layout;
}

bool layoutsValid(const PairLayout &layout, const SheetNestResult &a, const SheetNestResult &b,
                  double spacing)
{
    return sheetPlacementValid(scratchSheet(b, layout.onB), spacing)
        && sheetPlacementValid(scratchSheet(a, layout.onA), spacing);
}

void takeLayout(SheetNestResult &sheet, const QList<PlacedGroup> &groups, const UnitLists &pool)
{
    // The lists are picked from the pool of both sheets because a copy may have changed sheets.
    // The drawing is refreshed last, once groups and lists agree.
    sheet.groups = groups;
    setSourceLists(sheet, selectEntries(pool, idsOf(groups), true));
    refreshSheetDrawing(sheet);
}

bool acceptable(const QList<SheetNestResult> &proposed, const QList<SheetNestResult> &current)
{
    bool parallel = false;
    bool owners = false;
    const QSet<int> ids = checkResultIdentity(proposed, &parallel, &owners);
    // The copies must be exactly those of the current list, none lost and none added.
    if (!parallel || !owners || ids != checkResultIdentity(current))
        return false;
    // Fewer sheets win without comparing statistics; an equal count needs better statistics, and a
    // higher count is refused.
    if (proposed.size() < current.size())
        return true;
    return proposed.size() == current.size()
        && isBetterSheetSet(computeSheetSetStats(proposed), computeSheetSetStats(current));
}

// One iteration of the rebalance on the two least-filled sheets; true when the list changed.
bool rebalanceOnce(NestingWorker &worker, SheetEngine &engine, QList<SheetNestResult> &sheets,
                   const QElapsedTimer &timer)
{
    // Needs at least two sheets, which the loop in rebalancePairs checks before each call.
    const QList<int> order = sheetsOrderedBy(sheets, sheetNetFill);
    const int ai = order[0];
    const int bi = order[1];
    const SheetNestResult &a = sheets[ai];
    const SheetNestResult &b = sheets[bi];
    UnitLists pool = sourceListsOf(b);
    pool.polygons.append(a.sourcePolygons);
    pool.names.append(a.sourceNames);
    pool.ids.append(a.sourceIds);
    const double q0 = sheetNetFill(b) * sheetNetFill(b) + sheetNetFill(a) * sheetNetFill(a);

    double best = q0;
    std::optional<PairLayout> candidate;
    for (int attempt = 0; attempt < kRebalanceAttempts; ++attempt) {
        if (timer.elapsed() >= kRebalanceBudgetMs || worker.isStopRequested())
            break;
        std::optional<PairLayout> layout = renestPair(worker, engine, a, b, pool, attempt);
        // The cheap score test runs before the exact placement check. A layout failing either
        // leaves the best score as it was, so it cannot shut out a later valid one.
        if (!layout || !(layout->score > best + kScoreGain)
            || !layoutsValid(*layout, a, b, worker.spacing))
            continue;
        best = layout->score;
        candidate = std::move(layout);
    }
    if (!candidate || worker.isStopRequested())
        return false;

    QList<SheetNestResult> proposed = sheets;
    // Sheet b is updated before a is removed, because removal shifts later positions: with a at 1
    // and b at 3, b would move to 2.
    takeLayout(proposed[bi], candidate->onB, pool);
    const bool emptied = candidate->onA.isEmpty();
    if (emptied)
        proposed.removeAt(ai);
    else
        takeLayout(proposed[ai], candidate->onA, pool);
    if (!acceptable(proposed, sheets))
        return false;
    sheets = std::move(proposed);
    if (emptied)
        qDebug() << "Rebalance: pair re-nest EMPTIED a sheet ->" << sheets.size() << "sheets";
    else
        qDebug() << "Rebalance: globally concentrated" << q0 << "->" << best;
    return true;
}

} // namespace

bool sheetOptimisationEnabled()
{
    // On by default: only a variable that is set and reads as 0 turns it off, which includes
    // non-numeric text.
    static const bool on = !qEnvironmentVariableIsSet("QUILLON_SE_OPT")
        || qEnvironmentVariableIntValue("QUILLON_SE_OPT") != 0;
    return on;
}

bool pairRebalanceAllowed(const NestingWorker &worker, const NestRun &run)
{
    return legacyPairRebalanceOn() && sheetOptimisationEnabled() && run.results.size() > 1
        && !worker.isStopRequested();
}

void rebalancePairs(NestingWorker &worker, NestRun &run)
{
    QElapsedTimer timer;
    timer.start();
    withRunEngine(worker, run, [&](SheetEngine &engine) {
        while (timer.elapsed() < kRebalanceBudgetMs && run.results.size() > 1
               && !worker.isStopRequested()) {
            // A failed iteration leaves the sheets unchanged, so the next one would pick the same
            // pair again; the run ends instead.
            if (!rebalanceOnce(worker, engine, run.results, timer))
                return;
        }
    });
}

bool lateSheetSearchAllowed(const NestingWorker &worker, const NestRun &run)
{
    return lateSheetSwitchOn() && sheetOptimisationEnabled() && run.results.size() > 1
        && !worker.isStopRequested();
}

void compactFinally(NestingWorker &worker, NestRun &run)
{
    // A stop ends the run here; the stage table sends the empty result.
    compactSheets(worker, run.results, kFinalCompactionBudgetMs);
}
