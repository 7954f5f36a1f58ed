// The late-sheet search's engine trials: placing given items around groups that stay, laying a
// pool out afresh on a receiver-sized sheet, and finding the windows that a few small groups
// block, all within the pass's run budget.
#include "nestingLateSheet.h"
#include "nestingPasses.h"
#include "nestingPlacement.h"
#include "nestingRefinement.h"
#include "nestingSheetMoves.h"
#include "nestingWorker.h"

#include <QDebug>
#include <QRectF>
#include <QStringList>

#include <algorithm>

namespace {

using Group = PolygonNesting::PolygonGroup;

// Tries out sheet layouts by calling the engine, and accepts an answer only after its ids and
// geometry pass the checks here. placeItemsAroundFixed leaves given groups where they are and
// demands every item asked for, while lateSheetPooledTrial lays a whole pool out afresh and may
// settle for a partial layout that nets enough material. collectBlockerWindows runs no engine; it
// lists small sets of groups that stand in the way of a window of a given size. The engine trials
// draw on the clock, stop flag and call counters of the LateSheetTrialContext passed in, which are
// read before each run.
constexpr qint64 kMinDeterministicMs = 100;
constexpr int kDeterministicCandidates = 128;
constexpr double kLargeReceiverShare = 0.08;
// Share of the sheet area that a pooled layout must exceed in net material: on a 3000 x 1500 mm
// sheet, 0.002 x 4,500,000 = 9000 mm².
constexpr double kMinNetShare = 0.002;
constexpr int kMaxLostReceivers = 3;
constexpr double kBetterBy = 1.0; // mm²
constexpr double kEdgeSlack = 1e-6;

// Why an engine answer cannot be used at all (empty when it can): a group without a copy id,
// one that was not asked for, one placed twice, or parts that leave the sheet or come closer
// than the spacing to each other or to `fixed`. A missing copy is not a fault here.
QString answerFault(const LateSheetTrialContext &context, const QList<Group> &groups,
                    const QSet<int> &asked, const QList<Group> &fixed,
                    const SheetNestResult &sheet)
{
    const QString idFault = answerIdFault(groups, asked);
    // An empty answer is passed on without a fault. Callers have to notice it themselves, as
    // takeExactPlacement does by comparing the ids.
    if (!idFault.isEmpty() || groups.isEmpty())
        return idFault;
    const auto stop = [&context] { return context.stopRequested(); };
    return NestingRefinement::placementListFault(fixed + groups, QSizeF(sheet.width, sheet.height),
                                                 context.worker.spacing, stop);
}

void warnUnused(const QString &fault)
{
    qWarning().noquote() << QStringLiteral("Late-sheet: engine answer not used — %1").arg(fault);
}

// The copy ids whose loops, united, cover a bounding box of at least 8 % of the sheet.
QSet<int> largeReceivers(const LateSheetTrialContext &context, const QSet<int> &receivers,
                         double sheetArea)
{
    QSet<int> large;
    for (int id : receivers) {
        const auto it = context.sourceCache.constFind(id);
        if (it == context.sourceCache.cend() || it->loops.isEmpty())
            continue;
        // A null box marks that no loop has been added yet. On a 1000 x 1000 mm sheet the
        // threshold is 80,000 mm², so a 400 x 200 mm box just counts as large.
        QRectF box;
        for (const QPolygonF &loop : it->loops)
            box = box.isNull() ? loop.boundingRect() : box.united(loop.boundingRect());
        if (box.width() * box.height() >= kLargeReceiverShare * sheetArea)
            large.insert(id);
    }
    return large;
}

} // namespace

// Appends all loops of one copy or nothing: the checks come before the first append, so a false
// return leaves the input as it was. The id is repeated for each loop to keep the three lists
// parallel.
bool appendItemGeometry(const QHash<int, SourceLoops> &sourceCache, int id, UnitLists &input)
{
    const auto it = sourceCache.constFind(id);
    if (it == sourceCache.cend() || it->loops.isEmpty() || it->loops.size() != it->loopNames.size())
        return false;
    input.polygons.append(it->loops);
    input.names.append(it->loopNames);
    for (qsizetype i = 0; i < it->loops.size(); ++i)
        input.ids.append(id);
    return true;
}

// Walks idOrder twice, first for the pool's receivers and then for the rest, so each part keeps
// the run's order. Receivers outside the pool are ignored. False means that a pool id is not in
// idOrder or has no usable geometry; the input may then be partly filled and must not be used.
bool receiversFirstInput(const LateSheetTrialContext &context, const QSet<int> &pool,
                         const QSet<int> &receivers, UnitLists &input)
{
    QSet<int> collected;
    for (int pass = 0; pass < 2; ++pass) {
        for (int id : std::as_const(context.idOrder)) {
            if (pool.contains(id) && receivers.contains(id) == (pass == 0)
                && !collected.contains(id) && appendItemGeometry(context.sourceCache, id, input))
                collected.insert(id);
        }
    }
    return collected == pool;
}

// Weighs a new layout against the old sheet. A receiver left out adds its old net area to lost,
// and a placed copy that is no receiver adds its area to gained; receivers placed again count on
// neither side. Losing a 500 mm² receiver for donors of 300 and 400 mm² gives lost 500, gained
// 700.
NetMaterial netMaterial(const SheetNestResult &sheet, const QSet<int> &receivers,
                        const QSet<int> &placedIds, const QList<PlacedGroup> &placed)
{
    NetMaterial material;
    for (int id : receivers) {
        if (placedIds.contains(id))
            continue;
        ++material.missingReceivers;
        const auto it = std::find_if(sheet.groups.cbegin(), sheet.groups.cend(),
                                     [id](const PlacedGroup &g) { return g.sourceItemId == id; });
        // A receiver with no group on the old sheet still counts as missing, but has no area to
        // add to the loss.
        if (it != sheet.groups.cend())
            material.lost += groupNetArea(*it);
    }
    for (const PlacedGroup &g : placed) {
        if (!receivers.contains(g.sourceItemId)) {
            ++material.donors;
            material.gained += groupNetArea(g);
        }
    }
    return material;
}

bool LateSheetTrialContext::stopRequested() const
{
    return worker.isStopRequested();
}

bool LateSheetTrialContext::overTime() const
{
    return elapsedMs() > kLateSheetPassMs - 1;
}

// Two call limits apply: one on the total, and one on the calls made since callsBase. Whichever is
// reached first refuses the run.
bool LateSheetTrialContext::runRefused() const
{
    return stopRequested() || overTime() || engineCalls > kLateSheetMaxEngineCalls - 1
        || engineCalls - callsBase > kLateSheetCallsPerSuccess - 1;
}

// Succeeds only when the groups carry exactly the wanted ids, once each. On failure the output may
// hold some groups already, so the caller has to clear it.
bool takeExactPlacement(const QList<Group> &groups, const QSet<int> &ids, QList<PlacedGroup> &out)
{
    out.clear();
    QSet<int> seen;
    for (const Group &g : groups) {
        if (g.id < 0 || seen.contains(g.id))
            return false;
        seen.insert(g.id);
        out.append({g.contour, g.holes, g.name, g.id});
    }
    return seen == ids;
}

// Makes one budgeted engine run around the fixed groups. A refused, stopped or fruitless run comes
// back as an empty list, so the caller cannot tell these cases apart.
QList<Group> runLateSheetEngineTrial(LateSheetTrialContext &context, const QPolygonF &container,
                                     const UnitLists &input, const QList<Group> &fixed,
                                     bool deterministic)
{
    if (context.runRefused())
        return {};
    // Counted before the engine starts, so a run that is stopped or yields nothing still uses up
    // budget.
    ++context.engineCalls;

    EngineRequest request;
    request.entry = deterministic ? EngineEntry::PlaceLargestFirst
                                  : EngineEntry::FillFreeSpaceSemi;
    request.container = container;
    request.pool = input;
    request.spacing = context.worker.spacing;
    request.fixedGroups = fixed;
    // The engine's own defaults, but for the order search and the pairing of like parts.
    request.settings.placementMode = -1;
    request.settings.optimise = false;
    request.settings.prePairing = false;
    if (deterministic) {
        const qint64 remaining = kLateSheetPassMs - context.elapsedMs();
        if (remaining < kMinDeterministicMs)
            return {};
        request.settings.nfpCandidateLimit = kDeterministicCandidates;
        // The run gets the smaller of the time left and its own cap: with 5000 ms left and a cap
        // of 2000 it gets 2000, with 900 ms left it gets 900.
        request.settings.nfpTimeBudgetMs = int(std::min<qint64>(remaining,
                                                                context.largestFirstCapMs));
    }
    const EngineCall call = context.engine.run(request);
    if (call.stopped || context.stopRequested())
        return {};
    return call.groups;
}

// Tries the free-space fill first and, if allowed, a largest-first run when that fails, so it can
// cost two engine calls. True means that every id was placed and the output holds just those
// groups, without the fixed ones.
bool placeItemsAroundFixed(LateSheetTrialContext &context, const SheetNestResult &sheet,
                           const QList<PlacedGroup> &fixed, const QSet<int> &ids,
                           QList<PlacedGroup> &out, bool allowLargestFirst)
{
    out.clear();
    // An early exit before any input is built. The limit on calls since callsBase is not tested
    // here but by runRefused inside each trial.
    if (ids.isEmpty() || context.stopRequested() || context.overTime()
        || context.engineCalls > kLateSheetMaxEngineCalls - 1)
        return false;

    UnitLists input;
    QSet<int> collected;
    for (int id : std::as_const(context.idOrder)) {
        if (ids.contains(id) && !collected.contains(id)
            && appendItemGeometry(context.sourceCache, id, input))
            collected.insert(id);
    }
    // An item without geometry could never make the placement complete, so no engine call is spent
    // on it.
    if (collected != ids)
        return false;

    const QPolygonF container = sheetRectangle(sheet.width, sheet.height);
    const QList<Group> fixedGroups = obstaclesOf(fixed, true);
    const auto attempt = [&](bool deterministic) {
        const QList<Group> groups = runLateSheetEngineTrial(context, container, input,
                                                            fixedGroups, deterministic);
        const QString fault = answerFault(context, groups, ids, fixedGroups, sheet);
        if (!fault.isEmpty()) {
            warnUnused(fault);
            out.clear();
            return false;
        }
        // An empty answer gets past the fault check but fails here, because the wanted ids are
        // known not to be empty.
        return takeExactPlacement(groups, ids, out);
    };
    bool placed = attempt(false);
    if (!placed && allowLargestFirst && !context.stopRequested() && !context.overTime())
        placed = attempt(true);
    // A stop that arrives after a successful attempt still discards its groups.
    if (!placed || context.stopRequested())
        out.clear();
    return placed && !context.stopRequested();
}

// Lays the pool out on an empty sheet in up to two passes, with interlock and then without it but
// with the large receivers named in rectangleIds. A layout holding the whole pool is returned at
// once; otherwise the acceptable partial layout with the best net material is used. The outputs
// are filled only when it returns true.
bool lateSheetPooledTrial(LateSheetTrialContext &context, const SheetNestResult &sheet,
                          const QSet<int> &pool, const QSet<int> &receivers,
                          QList<PlacedGroup> &outGroups, QSet<int> &outIds)
{
    outGroups.clear();
    outIds.clear();
    if (pool.isEmpty() || context.stopRequested() || context.overTime()
        || context.engineCalls > kLateSheetMaxEngineCalls - 1)
        return false;

    // The receivers staying in play go first, so that the single placement in the given order
    // gives them the sheet before the donors.
    UnitLists input;
    if (!receiversFirstInput(context, pool, receivers, input))
        return false;

    const double sheetArea = sheet.width * sheet.height;
    const QSet<int> large = largeReceivers(context, receivers, sheetArea);
    double bestNet = -1.0;
    QList<PlacedGroup> bestGroups;
    QSet<int> bestIds;
    for (int pass = 0; pass < 2; ++pass) {
        // Leaves the loop rather than the method, so an acceptable layout from the first pass is
        // still returned when the budget runs out before the second.
        if (context.runRefused())
            break;
        ++context.engineCalls;

        EngineRequest request;
        request.entry = EngineEntry::RunGA;
        request.container = sheetRectangle(sheet.width, sheet.height);
        request.pool = input;
        request.spacing = context.worker.spacing;
        request.settings.optimise = false;
        request.settings.placementMode = 1;
        request.settings.orderMode = 4;
        request.settings.placementBias = 0;
        request.settings.interlock = pass == 0;
        request.settings.prePairing = false;
        request.settings.skipInterlock = true;
        request.settings.rasterResolution = 2.0;
        if (pass == 1)
            request.rectangleIds = large;
        const EngineCall call = context.engine.run(request);
        if (call.stopped || context.stopRequested())
            return false;

        const QSet<int> placed(call.placedIds.cbegin(), call.placedIds.cend());
        QList<PlacedGroup> passGroups;
        QSet<int> passIds;
        for (const Group &g : call.groups) {
            passGroups.append({g.contour, g.holes, g.name, g.id});
            passIds.insert(g.id);
        }

        const NetMaterial material = netMaterial(sheet, receivers, placed, passGroups);
        const int missing = material.missingReceivers;
        const int donors = material.donors;
        const double net = material.net();
        qDebug() << "Late-sheet pooled trial" << pass << "placed" << placed.size() << "/"
                 << pool.size() << "missing receiver" << missing << "donor" << donors
                 << "net material" << net;

        // The ids reported as placed must match the groups, and equal counts rule out duplicates:
        // groups 4, 4, 7 make three groups but two ids. Beyond that, at most three receivers may
        // be missing and at least one donor must be in.
        bool acceptable = passIds == placed && passGroups.size() == placed.size()
            && missing <= kMaxLostReceivers && donors >= 1 && net > kMinNetShare * sheetArea;
        if (acceptable) {
            // The sheet is laid out afresh, so there are no fixed groups to check against, and the
            // whole pool counts as asked for.
            const QString fault = answerFault(context, call.groups, pool, {}, sheet);
            if (!fault.isEmpty()) {
                warnUnused(fault);
                acceptable = false;
            }
        }
        if (!acceptable)
            continue;
        // The second pass must win by more than 1 mm²: 12,000.6 does not replace 12,000.0. The
        // start value of -1 lets through any net above zero.
        if (net > bestNet + kBetterBy) {
            bestNet = net;
            bestGroups = passGroups;
            bestIds = placed;
        }
        if (placed == pool) {
            outGroups = passGroups;
            outIds = placed;
            return true;
        }
    }
    if (bestNet > 0.0) {
        outGroups = bestGroups;
        outIds = bestIds;
        return true;
    }
    return false;
}

// Tests window positions in the sheet's corners and one spacing away from the groups' bounding
// boxes. Each distinct set of one to three blockers with a summed net area below area less margin
// is appended to the output; the window's position is not recorded.
void collectBlockerWindows(const SheetNestResult &sheet, double spacing, double width,
                           double height, double area, double margin, QSet<QString> &seenKeys,
                           QList<ScoredIdSet> &out)
{
    const double s = spacing;
    const double limit = area - margin;
    // A window wider than the sheet gets position 0 here and then fails the range check in the
    // loop.
    QList<double> xs{0.0, std::max(0.0, sheet.width - width)};
    QList<double> ys{0.0, std::max(0.0, sheet.height - height)};
    QList<QRectF> grown;
    QList<double> netAreas;
    for (const PlacedGroup &g : sheet.groups) {
        const QRectF box = g.contour.boundingRect();
        // Puts the window just right or just left of the group. For a box from 100 to 300, a width
        // of 150 and a spacing of 5, the positions are 305 and -55, and the range check drops the
        // second.
        xs << box.x() + box.width() + s << box.x() - width - s;
        ys << box.y() + box.height() + s << box.y() - height - s;
        // Kept in the order of sheet.groups, as are the net areas, because one index is used for
        // all three below.
        grown.append(box.adjusted(-s / 2, -s / 2, s / 2, s / 2));
        netAreas.append(groupNetArea(g));
    }

    for (double x : std::as_const(xs)) {
        if (x < -kEdgeSlack || x + width > sheet.width + kEdgeSlack)
            continue;
        for (double y : std::as_const(ys)) {
            if (y < -kEdgeSlack || y + height > sheet.height + kEdgeSlack)
                continue;
            // Growing both rectangles by half the spacing turns the gap rule into an overlap test.
            // With spacing 5 and a group ending at 100, a window at 105 only touches it (both at
            // 102.5), while one at 104 overlaps by 1 and is blocked.
            const QRectF window(x - s / 2, y - s / 2, width + s, height + s);
            QSet<int> blockers;
            double sum = 0.0;
            bool dropped = false;
            for (qsizetype i = 0; i < grown.size() && !dropped; ++i) {
                const QRectF &b = grown[i];
                // Rectangles that only touch share no area and do not block.
                const double overlapW = std::min(window.right(), b.right())
                    - std::max(window.left(), b.left());
                const double overlapH = std::min(window.bottom(), b.bottom())
                    - std::max(window.top(), b.top());
                if (overlapW <= 0.0 || overlapH <= 0.0)
                    continue;
                const double n = netAreas[i];
                if (n >= limit) {
                    dropped = true;
                    break;
                }
                blockers.insert(sheet.groups[i].sourceItemId);
                sum += n;
                // With area 10,000 and margin 500 the limit is 9500: blockers of 4000 and 5000
                // pass, and a third of 600 makes 9600 and drops the window.
                dropped = blockers.size() > 3 || sum >= limit;
            }
            if (dropped || blockers.isEmpty())
                continue;
            QList<int> sorted(blockers.cbegin(), blockers.cend());
            // A QSet has no fixed order, so sorting gives the same blockers the same key, here
            // "3,7" for 7 and 3.
            std::sort(sorted.begin(), sorted.end());
            QStringList parts;
            for (int id : std::as_const(sorted))
                parts.append(QString::number(id));
            const QString key = parts.join(QLatin1Char(','));
            if (seenKeys.contains(key))
                continue;
            // The key holds only ids, not the window size, so a set of keys reused for a further
            // call also suppresses sets found earlier.
            seenKeys.insert(key);
            out.append({blockers, sum});
        }
    }
}
