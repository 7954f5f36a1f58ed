// The repeat-aware filler fill of a sheet of big parts: hole-host reservation, kit and quotas,
// the candidate fills, the winner and its checked application.
#include "nestingRepeatFill.h"

#include "nestingIdentity.h"
#include "nestingRefinement.h"
#include "nestingSheetMoves.h"
#include "nestingWorker.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Fills the free space of a sheet that already holds big parts with waiting fillers, preferring
// layouts whose set of parts the pools can supply several times. repeatAwareFill drives it:
// planRepeatFill derives the repeat count, the held-back inserts and the quotas,
// makeRepeatCandidates asks for one fill per repeat target, and repeatWinner picks among them.
// Within these functions only applyRepeatWinner writes to the sheet and the filler pool, and it
// relies on repeatWinnerFault having passed the candidate against their state before the change. A
// stop request skips the choice by score and keeps the fullest candidate that passes the same
// check.
constexpr int kMinPrimaryRepeat = 4;
// The budgets are aims, not ceilings: topUpSmallTypes may end slightly above one when that lands
// nearer to it than staying below. On a sheet of 100 by 100 a large job aims at a net area of
// 9150.
constexpr double kLargeJobBudget = 0.915; // of the sheet area the top-up aims at
constexpr double kSmallJobBudget = 0.893;
constexpr int kMaxTopUps = 256;
// Used twice: makeRepeatCandidates skips the unrestricted fill once an accepted candidate reaches
// this, and repeatWinner takes it as the eligibility threshold for jobs below kLargeJobCopies.
constexpr double kWellFilled = 0.87;      // an accepted candidate this full spares the unrestricted
constexpr double kLargeJobEligible = 0.86;
constexpr double kFillTolerance = 0.015;  // a target candidate this close to the unrestricted fill
constexpr double kScoreMargin = 1e-9;
constexpr double kRepeatFill = 0.75;      // least fill for a sheet meant to be cut several times

// A copy without an entry in the table counts as a type of its own, under its own id.
int typeOf(int id, const QHash<int, int> &copyPartType)
{
    return copyPartType.value(id, id);
}

int ceilDiv(double numerator, int denominator)
{
    return int(std::ceil(numerator / std::max(1, denominator)));
}

// Target quota and balanced quota of every filler type (steps of the plan with a repeat count
// above 1).
void fixQuotas(const RepeatFillInputs &in, RepeatFillPlan &plan)
{
    // The caller returns before this point when the repeat is 1 or less, so the division by r
    // below cannot meet a zero.
    const int r = plan.primaryRepeat;
    const int t = plan.sheetsLeft;
    const double m = std::min(in.sheet.width, in.sheet.height);
    for (int type : std::as_const(plan.fillerTypes)) {
        const int rep = plan.representative.value(type);
        const int n = plan.remainingByType.value(type, 0);
        // Rounded down: the most copies each of r identical sheets can get. 10 remaining copies at
        // a repeat of 4 give 2, and the other 2 stay out of the repeated kit.
        const int share = n / r;
        // Small is judged by the bounding box of one representative copy, not by net area, so a
        // large frame with a big opening does not count as small.
        const bool small
            = in.tables.copyBoxArea.value(rep, 0.0) < kSmallPartShare * in.largestStockArea;
        // a is the even share over the sheets left, rounded up; b is the same with the boost for
        // small types. For the other types a and b are equal.
        const int a = ceilDiv(n, t);
        const int b = ceilDiv(n * (small ? kSmallPartBoost : 1.0), t);
        const int k = plan.onSheetByType.value(type, 0);
        // Never below k, because the copies already on the sheet cannot be taken off by a quota.
        // With n 40, r 4, t 5 and k 0 a type that is not small gets min(8, 10) = 8.
        const int target = std::max(std::min(b, share), k);
        plan.targetQuota.insert(type, target);

        int q = k;
        if (small) {
            // Small types stay at the count already on the sheet here; topUpSmallTypes raises them
            // later to close the remaining area gap.
            plan.smallTypes.append(type);
        } else {
            // Copies still wanted beyond those on the sheet. With n 40, r 4, t 5 and k 0 this is
            // min(10, 8) = 8: a compact part then gets 8, a thin strip ceil(6.4) = 7 and a long
            // part ceil(3.2) = 4.
            const int extra = std::max(0, std::min(share, a) - k);
            const QRectF box = in.tables.copyBounds.value(rep);
            // The limits scale with the shorter sheet side. At m 1500 a part is long above 501,
            // and a thin strip when its longer side is 499 to 501 and its shorter side is under
            // 60.
            const double longer = std::max(box.width(), box.height());
            const double shorter = std::min(box.width(), box.height());
            // Long parts and thin strips leave room for less of the even share than compact
            // parts of the same type count.
            if (longer > m / 3.0 + 1.0)
                q = k + std::max(1, int(std::ceil(0.4 * extra)));
            else if (m / 3.0 - 1.0 <= longer && shorter < 0.04 * m)
                q = k + std::max(1, int(std::ceil(0.8 * extra)));
            else
                q = k + extra;
        }
        // The cap also undoes the minimum of one extra copy in the long and thin cases: with extra
        // at 0 they give k + 1, while the target is k.
        plan.balancedQuota.insert(type, std::min(q, target));
    }
}

// Net area of the sheet if the balanced quotas were met in full. Copies already on the sheet are
// in the groups' area, so only the quota beyond them is added; before the top-up small types
// therefore add nothing.
double plannedNetArea(const RepeatFillInputs &in, const RepeatFillPlan &plan)
{
    double area = groupsNetArea(in.sheet.groups);
    for (auto it = plan.balancedQuota.cbegin(); it != plan.balancedQuota.cend(); ++it) {
        const int more = std::max(0, it.value() - plan.onSheetByType.value(it.key(), 0));
        area += more * in.tables.copyNetArea.value(plan.representative.value(it.key()), 0.0);
    }
    return area;
}

QSet<int> idSet(const QList<int> &ids)
{
    return QSet<int>(ids.cbegin(), ids.cend());
}

// Ends a candidate line begun by the caller.
void printCandidate(QDebug line, const RepeatCandidate &c, bool withValidity)
{
    line << "placed" << c.addedIds.size() << "fill" << fillText(c.fill) << "repeat-cap"
         << c.repeatCount;
    if (withValidity)
        line << "valid" << c.accepted;
}

} // namespace

// Compares the bounding box of the insert with each hole rectangle, and one close fit is enough. A
// host without hole entries simply never matches.
bool closeFitsHoleOf(int insertId, const QSet<int> &hosts, const RunTables &tables,
                     double spacing)
{
    const QRectF insert = tables.copyBounds.value(insertId);
    for (int host : hosts) {
        for (const QRectF &hole : tables.copyHoleRects.value(host)) {
            if (closeFit(insert, hole, spacing))
                return true;
        }
    }
    return false;
}

QSet<int> hostsAmong(const QList<int> &ids, const RunTables &tables)
{
    QSet<int> hosts;
    for (int id : ids) {
        if (tables.copyHoleRects.contains(id))
            hosts.insert(id);
    }
    return hosts;
}

// An insert is held back only if it closely fits an opening of a host still waiting and none of a
// host on this sheet. One that fits both stays available, since it can be used here at once. The
// returned ids end up in the plan's excludedIds, which repeatWinnerFault enforces.
QSet<int> holeHostReservation(const UnitLists &fillerPool, const QSet<int> &hostsHere,
                              const QSet<int> &pendingHosts, const RunTables &tables,
                              double spacing)
{
    QSet<int> reserved;
    if (pendingHosts.isEmpty())
        return reserved;
    // The pool may list a copy id more than once; each id needs only one test against the holes.
    QSet<int> seen;
    for (int id : fillerPool.ids) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        if (!closeFitsHoleOf(id, hostsHere, tables, spacing)
            && closeFitsHoleOf(id, pendingHosts, tables, spacing))
            reserved.insert(id);
    }
    if (!reserved.isEmpty())
        qDebug() << "Hole-host reservation: holding" << reserved.size()
                 << "insert(s) for pending frame openings";
    return reserved;
}

// Counts distinct copy ids, with one seen set across all the lists, so an id repeated within a
// list or present in two of them adds one copy and not two.
QHash<int, int> copiesPerType(const QList<QList<int>> &idLists,
                              const QHash<int, int> &copyPartType)
{
    QHash<int, int> counts;
    QSet<int> seen;
    for (const QList<int> &ids : idLists) {
        for (int id : ids) {
            if (seen.contains(id))
                continue;
            seen.insert(id);
            ++counts[typeOf(id, copyPartType)];
        }
    }
    return counts;
}

// How many times the pools can supply the whole kit; the scarcest type decides. A kit of 2 A and 1
// B against 9 A and 3 B gives min(9 / 2, 3 / 1) = min(4, 3) = 3. A kit type absent from the pools
// gives 0, an empty kit gives 1.
int kitRepeatCap(const QHash<int, int> &kit, const QHash<int, int> &poolCounts)
{
    int cap = -1;
    for (auto it = kit.cbegin(); it != kit.cend(); ++it) {
        if (it.value() <= 0)
            continue;
        const int c = poolCounts.value(it.key(), 0) / it.value();
        cap = cap < 0 ? c : std::min(cap, c);
    }
    return cap < 0 ? 1 : cap;
}

// Small jobs aim at repeats on their first sheet only. Otherwise the planned count is raised to at
// least 4 and then limited by the kit: planned 2 with a kit cap of 10 gives 4, planned 6 with a
// cap of 5 gives 5, and a cap of 0 still gives 1.
int primaryRepeatFor(bool largeJob, bool firstSheet, int planned, int kitCap)
{
    if (!largeJob && !firstSheet)
        return 1;
    return std::max(1, std::min(std::max(kMinPrimaryRepeat, planned), kitCap));
}

// Steps build on each other: the kit cap needs both counts by type, the repeat needs the cap, the
// quotas need the repeat and the sheets left, and the top-up needs the area those quotas add up
// to.
RepeatFillPlan planRepeatFill(const RepeatFillInputs &in)
{
    RepeatFillPlan plan;
    const QSet<int> onSheet = idSet(in.sheet.sourceIds);
    // Copies with holes that still wait in the big pool. Ids already on this sheet are left out,
    // as their openings can be filled now.
    QSet<int> pending;
    for (int id : in.bigPool.ids) {
        if (!onSheet.contains(id) && in.tables.copyHoleRects.contains(id))
            pending.insert(id);
    }
    plan.excludedIds = holeHostReservation(in.fillerPool, hostsAmong(in.sheet.sourceIds, in.tables),
                                           pending, in.tables, in.spacing);

    const QHash<int, int> &types = in.tables.copyPartType;
    plan.remainingByType = copiesPerType({in.bigPool.ids, in.fillerPool.ids}, types);
    plan.onSheetByType = copiesPerType({in.sheet.sourceIds}, types);
    // The first pool entry of a type stands for its size and area in all quota work. fillerTypes
    // keeps the pool order, which also settles near-equal gains in the top-up.
    for (int id : in.fillerPool.ids) {
        const int type = typeOf(id, types);
        if (!plan.representative.contains(type)) {
            plan.representative.insert(type, id);
            plan.fillerTypes.append(type);
        }
    }
    plan.kitCap = kitRepeatCap(plan.onSheetByType, plan.remainingByType);
    // Held at 1 or more, as the run may need more sheets than planned and the quotas divide by
    // this.
    plan.sheetsLeft = std::max(1, in.targetSheets - in.sheetsFinished);
    const bool largeJob = in.tables.copyCount >= kLargeJobCopies;
    plan.primaryRepeat = primaryRepeatFor(largeJob, in.sheetsFinished == 0, in.planned,
                                          plan.kitCap);
    // Without a repeat the quotas stay empty, and makeRepeatCandidates then asks for the
    // unrestricted fill alone.
    if (plan.primaryRepeat <= 1)
        return plan;

    fixQuotas(in, plan);
    const double budget
        = (largeJob ? kLargeJobBudget : kSmallJobBudget) * in.sheet.width * in.sheet.height;
    topUpSmallTypes(plan, plannedNetArea(in, plan), budget, in.tables);
    return plan;
}

// Greedy: each round adds one copy of the small type that brings the planned area closest to the
// budget, until no type improves it, the targets are reached or 256 copies are added. With a gap
// of 100 and areas 30 and 60 it adds 60, then 30, and stops at a gap of 10, as another 30 would
// miss by 20. Returns the number of copies added.
int topUpSmallTypes(RepeatFillPlan &plan, double plannedArea, double budget,
                    const RunTables &tables)
{
    int additions = 0;
    for (; additions < kMaxTopUps; ++additions) {
        const double gap = budget - plannedArea;
        int winner = -1;
        double best = 0.0;
        double winnerArea = 0.0;
        for (int type : std::as_const(plan.smallTypes)) {
            const double a = tables.copyNetArea.value(plan.representative.value(type), 0.0);
            if (plan.balancedQuota.value(type, 0) >= plan.targetQuota.value(type, 0) || !(a > 0.0))
                continue;
            // Positive only when the copy reduces the distance to the budget. A gap of 40 and an
            // area of 60 gain 20 although they overshoot; once the budget is exceeded each further
            // copy has a negative gain.
            const double gain = std::abs(gap) - std::abs(gap - a);
            if (gain > best + 1e-6) {
                best = gain;
                winner = type;
                winnerArea = a;
            }
        }
        if (winner < 0)
            break;
        ++plan.balancedQuota[winner];
        plannedArea += winnerArea;
    }
    return additions;
}

// Sorted by type key because QHash has no fixed order, so equal quotas give equal log lines.
QString quotaText(const QHash<int, int> &quota, const QHash<int, QString> &partTypeName)
{
    QList<int> types = quota.keys();
    std::sort(types.begin(), types.end());
    QStringList entries;
    for (int type : std::as_const(types))
        entries.append(partTypeName.value(type) + QLatin1Char('=')
                       + QString::number(quota.value(type)));
    return entries.join(QStringLiteral(", "));
}

QString fillText(double fill)
{
    return QString::number(fill * 100.0, 'f', 2) + QLatin1Char('%');
}

// Collects what a candidate function needs. The quotas are not part of it, since they differ from
// one candidate to the next and are passed separately. The context points to the worker and the
// engine without owning them, so both must outlive it.
RepeatContext repeatContextFor(const RepeatFillInputs &in, const RepeatFillPlan &plan,
                               NestingWorker &worker, SheetEngine *engine)
{
    RepeatContext c;
    c.poolIds = in.fillerPool.ids;
    c.poolPolygons = in.fillerPool.polygons;
    c.poolNames = in.fillerPool.names;
    c.excludedIds = plan.excludedIds;
    c.typeOf = in.tables.copyPartType;
    c.remainingByType = plan.remainingByType;
    // The routine's small-part rule reads the same box area as the quotas, so that both sides
    // agree on which parts are small.
    c.itemArea = in.tables.copyBoxArea;
    c.largestStockArea = in.largestStockArea;
    c.sheetsLeft = plan.sheetsLeft;
    c.onSheetByType = plan.onSheetByType;
    c.sheetOutline = sheetRectangle(in.sheet.width, in.sheet.height);
    c.worker = &worker;
    c.engine = engine;
    c.sheetObstacles = obstaclesOf(in.sheet.groups, true);
    c.primaryRepeat = plan.primaryRepeat;
    c.anchorSheet = in.sheet;
    c.sheetAnchorIds = idSet(in.sheet.sourceIds);
    c.sheetArea = in.sheet.width * in.sheet.height;
    c.sheetWidth = in.sheet.width;
    c.sheetHeight = in.sheet.height;
    return c;
}

// At a repeat of 4 the order is balanced at 4, then targets 4, 3 and 2 without quotas, then the
// unrestricted fill if no accepted one reached 87%. At a repeat of 1 only the unrestricted fill is
// made. Unless a stop ends it early, the list holds at least one candidate, whatever its validity.
RepeatCandidates makeRepeatCandidates(RepeatContext &context, const RepeatFillPlan &plan,
                                      const QHash<int, QString> &partTypeName,
                                      const RepeatCandidateFn &candidate,
                                      const std::function<bool()> &stopRequested)
{
    RepeatCandidates out;
    // The candidate a stop interrupted is the last one made.
    const auto stopped = [&] {
        out.stopped = stopRequested();
        return out.stopped;
    };
    const int r = plan.primaryRepeat;
    if (r > 1) {
        const RepeatCandidate balanced = candidate(context, r, plan.balancedQuota);
        printCandidate(qDebug() << "Repeat candidate: balanced target" << r << "quota"
                                << quotaText(plan.balancedQuota, partTypeName),
                       balanced, true);
        out.list.append(balanced);
        if (stopped())
            return out;
        for (int e = r; e >= 2; --e) {
            const RepeatCandidate target = candidate(context, e, {});
            printCandidate(qDebug() << "Repeat candidate: target" << e, target, true);
            out.list.append(target);
            if (stopped())
                return out;
        }
    }
    double bestValidFill = 0.0;
    for (const RepeatCandidate &c : std::as_const(out.list)) {
        if (c.accepted)
            bestValidFill = std::max(bestValidFill, c.fill);
    }
    if (out.list.isEmpty() || bestValidFill < kWellFilled) {
        const RepeatCandidate unrestricted = candidate(context, 1, {});
        printCandidate(qDebug() << "Repeat candidate: unrestricted", unrestricted, false);
        // Taken before the append, so it is the index the unrestricted candidate is about to get.
        // repeatWinner reads a negative value as not made.
        out.unrestricted = int(out.list.size());
        out.list.append(unrestricted);
        // Called for its side effect on out.stopped, so that the caller also learns of a stop
        // during the last candidate.
        stopped();
    }
    return out;
}

// The unrestricted candidate, when made, starts as winner; an accepted candidate aimed at more
// than one sheet replaces it when it scores higher and is either well filled or about as full
// (repeating a slightly emptier sheet beats one full sheet). Without it, the accepted candidate
// of the highest score wins. Ties keep the earlier candidate; with no winner yet, the first
// accepted candidate, else the first.
int repeatWinner(const RepeatCandidates &candidates, int copyCount)
{
    const QList<RepeatCandidate> &list = candidates.list;
    int winner = -1;
    if (candidates.unrestricted >= 0) {
        const RepeatCandidate &u = list[candidates.unrestricted];
        const double threshold = copyCount >= kLargeJobCopies ? kLargeJobEligible : kWellFilled;
        winner = candidates.unrestricted;
        for (int i = 0; i < list.size(); ++i) {
            const RepeatCandidate &c = list[i];
            if (!c.accepted || c.repeatTarget <= 1)
                continue;
            // With the unrestricted fill at 85%, a repeat candidate at 84% qualifies, since 84 +
            // 1.5 is at least 85, while one at 83% does not. Qualifying is not enough: its score
            // must also beat the current winner's.
            const bool eligible = c.fill >= threshold || c.fill + kFillTolerance >= u.fill;
            if (eligible && c.score > list[winner].score + kScoreMargin)
                winner = i;
        }
    } else {
        for (int i = 0; i < list.size(); ++i) {
            const RepeatCandidate &c = list[i];
            if (!c.accepted || c.repeatTarget <= 1)
                continue;
            if (winner < 0 || c.score > list[winner].score + kScoreMargin)
                winner = i;
        }
    }
    if (winner >= 0)
        return winner;
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].accepted)
            return i;
    }
    // The caller indexes the list with this, so the list must not be empty.
    return 0;
}

// Times the sheet may be cut. A winner aimed at 3 with a repeat count of 3 gives 3 at 80% fill but
// 1 at 70%, because repeating a poorly filled sheet multiplies its waste.
int winnerRepeatCount(const RepeatCandidate &winner)
{
    if (winner.repeatTarget > 1 && winner.fill >= kRepeatFill)
        return std::max(1, winner.repeatCount);
    return 1;
}

// Asks for another structural recipe when the winner repeats nothing although the plan counted on
// several sheets. State changes only when the answer is true: the retry is counted, which bounds
// the retries, and the recipe key is recorded as tried.
bool noRepeatableKitRetry(const RepeatCandidate &winner, const StructuralPlan &plan,
                          PlacementState &state)
{
    if (winner.repeatTarget > 1 || !plan.structural || plan.planned <= 1 || plan.key.isEmpty()
        || state.structuralRetries >= kMaxStructuralRetries)
        return false;
    ++state.structuralRetries;
    state.triedRecipeKeys.insert(plan.key);
    qDebug() << "Structural recipe retry: no repeatable kit" << plan.key << "fill"
             << fillText(winner.fill);
    return true;
}

// Returns the first reason against applying the candidate, or an empty string. It must run before
// applyRepeatWinner, because it compares with the sheet and the pool as they are before the
// change.
QString repeatWinnerFault(const SheetNestResult &sheet, const RepeatCandidate &winner,
                          const UnitLists &fillerPool, const QSet<int> &excludedIds,
                          double spacing)
{
    QList<PlacedGroup> layout = winner.layout;
    // A full layout replaces the groups of the sheet; without one the filled groups are added to
    // them. This mirrors applyRepeatWinner, and the two must stay alike or the check would cover
    // another layout than the one applied.
    if (layout.isEmpty()) {
        layout = sheet.groups;
        for (const PolygonNesting::PolygonGroup &g : winner.filledGroups)
            layout.append({g.contour, g.holes, g.name, g.id});
    }
    const QSet<int> anchors = idSet(sheet.sourceIds);
    const QSet<int> offered = idSet(fillerPool.ids);
    QSet<int> seen;
    for (const PlacedGroup &g : std::as_const(layout)) {
        const int id = g.sourceItemId;
        if (id < 0)
            return QStringLiteral("a part without a copy id");
        if (seen.contains(id))
            return QStringLiteral("copy %1 placed twice").arg(id);
        seen.insert(id);
        if (anchors.contains(id))
            continue;
        if (!winner.addedIds.contains(id))
            return QStringLiteral("copy %1 is neither on the sheet nor among the added").arg(id);
    }
    // The loop above shows that the layout holds nothing but sheet copies and added copies, each
    // once. This loop and the next show the reverse, so no copy is lost and none is taken from the
    // pool without being placed.
    for (int id : anchors) {
        if (!seen.contains(id))
            return QStringLiteral("copy %1 of the sheet is missing").arg(id);
    }
    for (int id : winner.addedIds) {
        if (!seen.contains(id) || anchors.contains(id))
            return QStringLiteral("added copy %1 is not in the layout as an addition").arg(id);
        if (!offered.contains(id))
            return QStringLiteral("added copy %1 is no waiting filler").arg(id);
        if (excludedIds.contains(id))
            return QStringLiteral("added copy %1 is held for a pending host").arg(id);
    }
    // Geometry is checked only if the candidate changes the sheet. An unchanged layout that still
    // names added ids has already failed above.
    const bool changed = !winner.layout.isEmpty() || !winner.filledGroups.isEmpty();
    if (changed)
        return NestingRefinement::placementListFault(obstaclesOf(layout, true), QSizeF(sheet.width, sheet.height),
                                                     spacing, {});
    return {};
}

// Does not check anything itself. A candidate with neither a layout nor filled groups leaves both
// sheet and pool untouched.
void applyRepeatWinner(SheetNestResult &sheet, UnitLists &fillerPool,
                       const RepeatCandidate &winner)
{
    if (winner.layout.isEmpty() && winner.filledGroups.isEmpty())
        return;
    if (!winner.layout.isEmpty()) {
        sheet.groups = winner.layout;
    } else {
        for (const PolygonNesting::PolygonGroup &g : winner.filledGroups)
            sheet.groups.append({g.contour, g.holes, g.name, g.id});
    }
    moveEntries(fillerPool, winner.addedIds, sheet);
    // Holes of the added parts are drawn too.
    refreshSheetDrawing(sheet);
}

namespace {

// After a stop no sheet is cut several times, so the candidates, the one the stop cut short
// among them, compete by the part area they lay onto the sheet alone. The largest whose
// application passes repeatWinnerFault goes onto the sheet; each larger one that fails is
// passed over with a warning, and with none left the sheet keeps its layout.
void applyStoppedFill(SheetNestResult &sheet, UnitLists &fillerPool,
                      const RepeatCandidates &candidates, const QSet<int> &excludedIds,
                      double spacing, int sheetNumber)
{
    const QList<RepeatCandidate> &list = candidates.list;
    // A candidate's fill is the part area it lays onto this sheet, over the sheet's area.
    QList<int> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    // Works on indices, so the candidates stay in place; the stable sort lets the earlier one go
    // first at equal fill.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return list[a].fill > list[b].fill; });
    for (int i : std::as_const(order)) {
        const RepeatCandidate &candidate = list[i];
        // A candidate that lays nothing new has nothing to keep, and the next smaller one may
        // still be usable.
        if (candidate.layout.isEmpty() && candidate.filledGroups.isEmpty())
            continue;
        const QString fault = repeatWinnerFault(sheet, candidate, fillerPool, excludedIds, spacing);
        if (fault.isEmpty()) {
            applyRepeatWinner(sheet, fillerPool, candidate);
            qDebug() << "Repeat-aware fill: sheet" << sheetNumber << "stopped, keeps"
                     << candidate.addedIds.size() << "fillers, fill"
                     << fillText(candidate.fill);
            return;
        }
        qWarning().noquote() << QStringLiteral("Nest run stopped: a filler fill of sheet %1 is "
                                               "not kept — %2")
                                    .arg(sheetNumber)
                                    .arg(fault);
    }
}

} // namespace

// Ends in one of three ways: stopped, with the best usable partial fill kept; retry, with no fill
// applied; or finished, with repeatCount set if the winner was applied. A winner that fails the
// check costs only the fill, as the sheet then keeps its layout.
RepeatFillOutcome repeatAwareFill(NestingWorker &worker, const NestRun &run,
                                  PlacementState &state, SheetEngine &engine,
                                  const StructuralPlan &plan, SheetNestResult &sheet,
                                  int sheetNumber, const RepeatCandidateFn &candidate)
{
    RepeatFillOutcome outcome;
    const RepeatFillInputs in{sheet,
                              state.bigPool,
                              state.fillerPool,
                              run.tables,
                              worker.spacing,
                              run.maxSheetArea,
                              int(run.results.size()),
                              run.plan.targetSheets,
                              plan.planned};
    const RepeatFillPlan fillPlan = planRepeatFill(in);
    RepeatContext context = repeatContextFor(in, fillPlan, worker, &engine);
    context.committedCopies = countDistinctIds(run.results);
    context.runCopies = run.tables.copyCount;
    // An empty function selects repeatJointCandidate, so callers can pass their own candidate
    // maker or none.
    const RepeatCandidateFn ask = candidate ? candidate : RepeatCandidateFn(repeatJointCandidate);
    const RepeatCandidates candidates
        = makeRepeatCandidates(context, fillPlan, run.tables.partTypeName, ask,
                               [&worker] { return worker.isStopRequested(); });
    // The worker is asked again because a stop may arrive after the last check in
    // makeRepeatCandidates. Past this point the list is known to hold a candidate.
    if (candidates.stopped || worker.isStopRequested()) {
        applyStoppedFill(sheet, state.fillerPool, candidates, fillPlan.excludedIds,
                         worker.spacing, sheetNumber);
        outcome.stopped = true;
        return outcome;
    }
    const RepeatCandidate &winner = candidates.list[repeatWinner(candidates, run.tables.copyCount)];
    // Decided before anything is applied, so the fillers of the rejected candidate are still in
    // the pool for the next recipe.
    if (noRepeatableKitRetry(winner, plan, state)) {
        outcome.retry = true;
        return outcome;
    }

    const QString fault
        = repeatWinnerFault(sheet, winner, state.fillerPool, fillPlan.excludedIds, worker.spacing);
    int placed = 0;
    double fill = winner.fill;
    if (fault.isEmpty()) {
        // Set only together with the application, since the count holds for the winner's layout
        // and not for the sheet as it was.
        outcome.repeatCount = winnerRepeatCount(winner);
        applyRepeatWinner(sheet, state.fillerPool, winner);
        placed = int(winner.addedIds.size());
    } else {
        qWarning().noquote() << QStringLiteral(
            "Repeat-aware fill: sheet %1 keeps its layout, the winning fill is not used — %2")
                                    .arg(sheetNumber)
                                    .arg(fault);
        // The rejected winner's fill would be misleading in the log line below, so the fill of the
        // unchanged sheet is reported.
        fill = sheetNetFillOrZero(sheet);
    }
    qDebug() << "Repeat-aware fill: sheet" << sheetNumber << "target" << winner.repeatTarget
             << "repeat-cap" << winner.repeatCount << "fill" << fillText(fill) << "placed"
             << placed << "pool left" << state.fillerPool.ids.size();
    return outcome;
}
