// The late-sheet search's pooled stage: a batch of weakest-sheet parts that together fill about a
// receiver's headroom, brought onto the receiver either by refilling everything but the
// receiver's large parts around those (the anchor refill) or by repacking the receiver afresh;
// receiver parts that no longer fit go back to the weakest sheet.
#include "nestingLateSheet.h"

#include "nestingPasses.h"
#include "nestingPlacement.h"
#include "nestingRefinement.h"
#include "nestingSheetMoves.h"
#include "nestingWorker.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

using Group = PolygonNesting::PolygonGroup;

// Moves several parts at once from the weakest sheet to a receiver that has room.
// lateSheetPooledBatch picks parts that add up to about the headroom, and lateSheetPooledProposals
// turns them into one or two sets. For each set the stage tries anchor refills with different
// receiver parts kept in place, offers the best result to acceptLnsMove, and falls back to a full
// repack if that fails. The first accepted move ends the stage, as does a spent budget. The visit
// must already hold both sheets, the headroom and the weakest sheet's sorted ids and areas.
constexpr int kMaxLostReceivers = 12;
constexpr double kMinNetShare = 0.002;
constexpr double kBetterBy = 1.0; // mm²
constexpr double kLargerThanDonorsBy = 1.0; // mm²

constexpr double kPooledHeadroomShare = 0.01;
constexpr int kMaxBatch = 12;
constexpr double kBatchFull = 0.98;
constexpr double kBatchUsable = 0.55;
constexpr double kTrimmedBatchUsable = 0.9;
constexpr double kMaxPartShare = 0.35;
constexpr double kAnchorShare = 0.08;
constexpr double kMiddleShare = 0.03;
constexpr int kMaxLeaveOneOut = 4;

double boxArea(const QRectF &box)
{
    return box.width() * box.height();
}

// The id that names a move of several parts in the log: the smallest, so that runs read alike.
int namingId(const QSet<int> &ids)
{
    return ids.isEmpty() ? -1 : *std::min_element(ids.cbegin(), ids.cend());
}

double netAreaOf(const LateSheetVisit &visit, const QSet<int> &ids)
{
    double sum = 0.0;
    for (int id : ids)
        sum += visit.weakestNetArea.value(id, 0.0);
    return sum;
}

bool pooledBudgetLeft(const LateSheetTrialContext &context)
{
    // True while at least one more engine call fits under the limit.
    return !context.overTime() && context.engineCalls <= kLateSheetMaxEngineCalls - 1;
}

// The weakest sheet after `moved` left it and the receiver's parts `left` came back to it:
// false when `left` finds no place around the parts that stay.
bool weakestSheetAfter(LateSheetTrialContext &context, const LateSheetVisit &visit,
                       const QSet<int> &moved, const QSet<int> &left, QList<PlacedGroup> &groups,
                       QSet<int> &ids)
{
    // Moved parts are taken out first, so the space they free is open to the returning ones. On
    // failure the outputs are already set but lack the returning parts, so the caller must drop
    // them.
    groups = groupsWithoutIds(visit.W.groups, moved);
    ids = idsWithout(visit.weakestIds, moved);
    if (left.isEmpty())
        return true;
    QList<PlacedGroup> placed;
    if (!placeItemsAroundFixed(context, visit.W, groups, left, placed))
        return false;
    groups += placed;
    ids.unite(left);
    return true;
}

} // namespace

// --- Anchor refill ---------------------------------------------------------------------------

bool lateSheetAnchorRefill(LateSheetTrialContext &context, const SheetNestResult &receiver,
                           const QList<PlacedGroup> &anchors, const QSet<int> &pool,
                           const QSet<int> &receivers, QList<PlacedGroup> &outGroups,
                           QSet<int> &outIds)
{
    // Cleared at once and filled only at the end, so a false result always comes with empty
    // outputs.
    outGroups.clear();
    outIds.clear();
    if (pool.isEmpty() || receivers.isEmpty() || context.stopRequested() || context.overTime()
        || context.engineCalls > kLateSheetMaxEngineCalls - 1)
        return false;

    // The receiver's own parts first, then the donors.
    UnitLists input;
    if (!receiversFirstInput(context, pool, receivers, input))
        return false;

    // A receiver part counts as large when its box exceeds the largest donor box by more than 1
    // mm². With donor boxes of 400 and 900, a receiver box of 950 is large and one of 901 is not.
    // Donors are the pool ids that are not in `receivers`.
    double largestDonorBox = 0.0;
    for (int id : pool) {
        if (!receivers.contains(id))
            largestDonorBox = std::max(largestDonorBox,
                                       boxArea(itemShape(context.sourceCache.value(id)).itemBox));
    }
    // Receivers no donor can stand in for: placed first, and never to be left out.
    QSet<int> largeReceivers;
    for (const PlacedGroup &g : receiver.groups) {
        if (receivers.contains(g.sourceItemId)
            && boxArea(g.contour.boundingRect()) > largestDonorBox + kLargerThanDonorsBy)
            largeReceivers.insert(g.sourceItemId);
    }

    const double w = receiver.width;
    const double h = receiver.height;
    // A negative value means no answer has been kept yet; any kept answer has a net above the
    // positive minimum share.
    double bestNet = -1.0;
    QList<PlacedGroup> bestGroups;
    QSet<int> bestIds;
    for (const RefillVariant &variant : kRefillVariants) {
        if (context.runRefused())
            break;
        // Counted before the run, so a run that is stopped or gives nothing usable still uses up
        // budget.
        ++context.engineCalls;

        EngineRequest request;
        request.entry = EngineEntry::FillFreeSpaceSemi;
        // For gravity 2 the engine works on a sheet with its sides swapped. The fixed groups are
        // taken into that frame before the run and the placed ones brought back after it, so both
        // transforms must use the same gravity, width and height.
        request.container = variant.gravity == 2 ? sheetRectangle(h, w) : sheetRectangle(w, h);
        request.pool = input;
        request.spacing = context.worker.spacing;
        request.settings.optimise = false;
        request.settings.placementMode = 1;
        request.settings.placementBias = variant.orient;
        request.settings.interlock = variant.bbox;
        request.settings.prePairing = false;
        request.settings.skipInterlock = true;
        request.settings.rasterResolution = variant.rasterResolution;
        request.preferredFillerIds = largeReceivers;
        request.fixedGroups = obstaclesOf(anchors, true);
        for (Group &g : request.fixedGroups)
            transformGroupFrame(g, variant.gravity, w, h, false);
        const EngineCall call = context.engine.run(request);
        // What a stopped run placed is not used.
        if (call.stopped || context.stopRequested())
            break;

        bool bad = false;
        QList<PlacedGroup> placed;
        QSet<int> placedIds;
        for (Group g : call.groups) {
            // A negative, repeated or foreign id makes the whole answer unusable. The loop stops
            // there, but the refusal waits until the attempt has been logged.
            if (g.id < 0 || placedIds.contains(g.id) || !pool.contains(g.id)) {
                bad = true;
                break;
            }
            transformGroupFrame(g, variant.gravity, w, h, true);
            placed.append({g.contour, g.holes, g.name, g.id});
            placedIds.insert(g.id);
        }

        const NetMaterial material = netMaterial(receiver, receivers, placedIds, placed);
        const int missing = material.missingReceivers;
        const int donors = material.donors;
        const double net = material.net();
        qDebug() << "Late-sheet anchor refill" << "fixed" << anchors.size() << "bbox"
                 << variant.bbox << "orient" << variant.orient << "R"
                 << variant.rasterResolution << "gravity" << variant.gravity << "placed"
                 << placedIds.size() << "/" << pool.size() << "missing receiver" << missing
                 << "donor" << donors << "net material" << net;

        // Naming the large receivers as preferred fillers does not guarantee that they are placed,
        // so an answer missing one is refused here.
        if (!placedIds.contains(largeReceivers))
            continue;
        // A usable answer brings in at least one donor, loses at most 12 receiver parts and gains
        // more than 0.2 % of the sheet, which is 4,000 mm² on 1000 by 2000. Written as a negated
        // comparison, the test also refuses a net that is not a number.
        if (bad || missing > kMaxLostReceivers || donors < 1 || !(net > kMinNetShare * w * h))
            continue;
        // The same callback goes to the validator and the fault report. After a stop the failure
        // may come from the stop and not from the layout, so no warning is logged then.
        const auto stop = [&context] { return context.stopRequested(); };
        if (!NestingRefinement::validatePlacementList(obstaclesOf(anchors + placed, true),
                                                      QSizeF(w, h), context.worker.spacing,
                                                      stop)) {
            const QString fault = NestingRefinement::placementListFault(
                obstaclesOf(anchors + placed, true), QSizeF(w, h), context.worker.spacing, stop);
            if (!context.stopRequested() && !fault.isEmpty())
                qWarning().noquote() << QStringLiteral("Late-sheet: engine answer not used — %1").arg(fault);
            continue;
        }
        // Gains of 1 mm² or less do not replace the kept answer, so near ties stay with the
        // earlier variant.
        if (net > bestNet + kBetterBy) {
            bestNet = net;
            bestGroups = placed;
            bestIds = placedIds;
        }
        // The whole pool is on the sheet, so a further variant could not bring in more parts.
        if (bestIds == pool)
            break;
    }
    if (bestNet < 0.0)
        return false;
    outGroups = bestGroups;
    outIds = bestIds;
    return true;
}

// --- Pooled proposals ------------------------------------------------------------------------

QList<int> lateSheetPooledBatch(const LateSheetVisit &visit,
                                const QHash<int, SourceLoops> &sourceCache)
{
    // Parts of one name and size form a group. The cursor only moves forward, so an id once taken
    // or passed over is not looked at again.
    struct SizeGroup {
        QList<int> ids;
        qsizetype cursor = 0;
    };
    QList<QString> keys;
    QHash<QString, SizeGroup> groups;
    for (int id : visit.weakestSortedIds) {
        const QString key = itemSizeKey(sourceCache, id);
        if (!groups.contains(key))
            keys.append(key);
        groups[key].ids.append(id);
    }
    // Ids arrive largest net area first, so the first key is the kind holding the largest part. It
    // goes to the end of the rotation: A, B, C becomes B, C, A, and A gets its turn last in each
    // round.
    if (keys.size() >= 2)
        keys.append(keys.takeFirst());

    const double headroom = visit.H;
    // Limits a part's longer side to a third of the receiver's shorter side plus 1, about 334.3 on
    // a 1000 by 2000 sheet.
    const double longestSide = std::min(visit.R.width, visit.R.height) / 3.0 + 1.0;
    const auto eligible = [&](int id, const QList<int> &batch) {
        // One part may take at most 35 % of the headroom, so a batch that nearly fills it needs at
        // least three parts.
        if (batch.contains(id) || visit.weakestNetArea.value(id, 0.0) > kMaxPartShare * headroom)
            return false;
        const QRectF box = itemShape(sourceCache.value(id)).itemBox;
        return std::max(box.width(), box.height()) <= longestSide;
    };

    QList<int> batch;
    double total = 0.0;
    // With no headroom this holds from the start, and the batch comes back empty.
    const auto complete = [&] {
        return batch.size() >= kMaxBatch || total >= kBatchFull * headroom;
    };
    // Each round takes at most one part of each kind, which mixes sizes instead of using up one
    // kind first. A round that takes nothing ends the loop.
    while (!complete()) {
        bool took = false;
        for (const QString &key : std::as_const(keys)) {
            SizeGroup &group = groups[key];
            while (group.cursor < group.ids.size() && !eligible(group.ids[group.cursor], batch))
                ++group.cursor;
            if (group.cursor >= group.ids.size())
                continue;
            const int id = group.ids[group.cursor++];
            const double a = visit.weakestNetArea.value(id, 0.0);
            // A part is taken only if it brings the total closer to the headroom, so a small
            // overshoot is allowed. With headroom 100 and total 90, a part of 15 leaves a gap of 5
            // and is taken, while one of 20 leaves 10, no better than before, and is passed over.
            // The first part has no total to compare with and skips the test.
            if (total > 0.0 && std::abs(headroom - total - a) >= std::abs(headroom - total))
                continue;
            batch.append(id);
            total += a;
            took = true;
            if (complete())
                return batch;
        }
        if (!took)
            break;
    }
    return batch;
}

QList<QSet<int>> lateSheetPooledProposals(const LateSheetVisit &visit, const QList<int> &batch)
{
    double total = 0.0;
    for (int id : batch)
        total += visit.weakestNetArea.value(id, 0.0);
    // Too few parts or less than 55 % of the headroom is not worth an engine run; an empty list
    // makes the stage do nothing.
    if (batch.size() < 2 || total < kBatchUsable * visit.H)
        return {};
    QList<int> smallFirst = batch;
    lateSheetSort(smallFirst.begin(), smallFirst.end(), [&visit](int a, int b) {
        return compareIdsByValueAsc(a, b, visit.weakestNetArea);
    });
    const QSet<int> whole(batch.cbegin(), batch.cend());
    // The batch without its smallest part, which is easier to place. With headroom 100, areas 35,
    // 32, 25 and 6 leave 92 after trimming, so the trimmed set is tried first and the whole one
    // second. Areas 30, 25, 23 and 20 leave 78, under the 90 needed, so just the whole batch is
    // proposed. Skipping the first element is valid because the batch has at least two.
    const QSet<int> trimmed(smallFirst.cbegin() + 1, smallFirst.cend());
    const double trimmedTotal = total - visit.weakestNetArea.value(smallFirst.first(), 0.0);
    if (trimmed.size() >= 2 && trimmedTotal >= kTrimmedBatchUsable * visit.H)
        return {trimmed, whole};
    return {whole};
}

QList<QSet<int>> lateSheetRefillVariants(const SheetNestResult &receiver)
{
    const double area = receiver.width * receiver.height;
    QSet<int> anchors;
    QSet<int> middles;
    QList<int> middleOrder;
    for (const PlacedGroup &g : receiver.groups) {
        const double a = boxArea(g.contour.boundingRect());
        // Sizes are judged by box area against the sheet. On 1000 by 2000 an anchor starts at
        // 160,000 mm² and a middle part at 60,000; smaller parts are in no kept set and are always
        // placed anew.
        if (a >= kAnchorShare * area) {
            anchors.insert(g.sourceItemId);
        } else if (a >= kMiddleShare * area && !middles.contains(g.sourceItemId)) {
            middles.insert(g.sourceItemId);
            middleOrder.append(g.sourceItemId);
        }
    }
    QList<QSet<int>> variants;
    // A kept set tried before would only repeat an engine run that cannot do better.
    const auto add = [&variants](const QSet<int> &kept) {
        if (!kept.isEmpty() && !variants.contains(kept))
            variants.append(kept);
    };
    const QSet<int> both = idsWith(anchors, middles);
    if (middles.size() <= kMaxLeaveOneOut) {
        // Walks the ordered list because the iteration order of a QSet is not fixed, and the order
        // of variants decides which ones run before the budget ends. Anchor A with middles M and N
        // gives {A, N}, {A, M}, {A, M, N} and {A}. With more than four middles the leave-one-out
        // sets are skipped.
        for (int m : std::as_const(middleOrder))
            add(idsWithout(both, {m}));
    }
    add(both);
    add(anchors);
    return variants;
}

void lateSheetPooledStage(LateSheetSearchState &state, LateSheetVisit &visit)
{
    LateSheetTrialContext &context = state.context;
    // Headroom must exceed 1 % of the sheet's area, or 20,000 mm² on 1000 by 2000.
    if (visit.accepted || !(visit.H > kPooledHeadroomShare * visit.A) || !pooledBudgetLeft(context))
        return;
    const QList<QSet<int>> proposals = lateSheetPooledProposals(
        visit, lateSheetPooledBatch(visit, context.sourceCache));
    // Computed once for all proposals. This holds because the layout changes only through an
    // accepted move, and the stage returns right after one. A receiver with no part of middle size
    // or larger gives no variants and goes straight to the repack.
    const QList<QSet<int>> variants = lateSheetRefillVariants(visit.R);

    for (const QSet<int> &proposal : proposals) {
        if (visit.accepted || !pooledBudgetLeft(context))
            return;
        qDebug() << "Late-sheet pooled proposal:" << "receiver" << visit.r + 1 << "batch"
                 << proposal.size() << "material" << netAreaOf(visit, proposal) << "headroom"
                 << visit.H;

        // Anchor refill: each kept set stays, the rest of the receiver and the proposal are
        // placed around it.
        double bestScore = -1.0;
        QList<SheetNestResult> best;
        QSet<int> bestMoved;
        int bestKept = 0;
        for (const QSet<int> &kept : variants) {
            if (!pooledBudgetLeft(context))
                break;
            // The displaced parts and the proposal share one pool, so displaced parts compete with
            // donors for the space around the kept ones.
            const QSet<int> displaced = idsWithout(visit.receiverIds, kept);
            const QList<PlacedGroup> keptGroups = groupsWithoutIds(visit.R.groups, displaced);
            QList<PlacedGroup> outGroups;
            QSet<int> outIds;
            if (!lateSheetAnchorRefill(context, visit.R, keptGroups,
                                       idsWith(displaced, proposal), displaced, outGroups,
                                       outIds))
                continue;
            // What was placed beyond the displaced parts came from the weakest sheet. Without such
            // a part the refill has merely rearranged the receiver.
            const QSet<int> moved = idsWithout(outIds, displaced);
            if (moved.isEmpty())
                continue;
            // Displaced parts the engine left out must find a place on the weakest sheet, or the
            // variant is dropped; otherwise they would vanish from the layout.
            const QSet<int> left = idsWithout(displaced, outIds);
            QList<PlacedGroup> weakestGroups;
            QSet<int> weakestIds;
            if (!weakestSheetAfter(context, visit, moved, left, weakestGroups, weakestIds))
                continue;
            QList<SheetNestResult> candidate;
            if (!applyPairMove(context, state.layout, visit.r, visit.w, keptGroups + outGroups,
                               idsWith(kept, outIds), weakestGroups, weakestIds, candidate))
                continue;
            // Net area brought in less net area sent back: 50,000 mm² of donors against 12,000 of
            // returned parts scores 38,000.
            double score = netAreaOf(visit, moved);
            for (const PlacedGroup &g : visit.R.groups) {
                if (left.contains(g.sourceItemId))
                    score -= groupNetArea(g);
            }
            if (score > bestScore + kBetterBy) {
                bestScore = score;
                best = std::move(candidate);
                bestMoved = moved;
                bestKept = int(kept.size());
            }
        }
        // The best score starts at -1 and must be beaten by more than 1, so a stored candidate
        // always scores above 0. Only that one is offered per proposal, and if it is refused the
        // repack below still gets its turn.
        if (bestScore > 0.0
            && acceptLnsMove(best, QStringLiteral("anchor/refill"), namingId(bestMoved),
                             bestKept, state.allItemIds, state.layout, state.improvementCount,
                             context.callsBase, context.engineCalls)) {
            visit.accepted = true;
            return;
        }

        // Pooled repack: the whole receiver and the proposal laid out afresh.
        QList<PlacedGroup> outGroups;
        QSet<int> outIds;
        // Nothing is held fixed here, so receiver parts of any size may be left out and have to
        // fit back on the weakest sheet. A failed step moves on to the next proposal.
        if (!lateSheetPooledTrial(context, visit.R, idsWith(visit.receiverIds, proposal),
                                  visit.receiverIds, outGroups, outIds))
            continue;
        const QSet<int> moved = idsWithout(outIds, visit.receiverIds);
        if (moved.isEmpty())
            continue;
        const QSet<int> left = idsWithout(visit.receiverIds, outIds);
        QList<PlacedGroup> weakestGroups;
        QSet<int> weakestIds;
        if (!weakestSheetAfter(context, visit, moved, left, weakestGroups, weakestIds))
            continue;
        QList<SheetNestResult> candidate;
        if (!applyPairMove(context, state.layout, visit.r, visit.w, outGroups, outIds,
                           weakestGroups, weakestIds, candidate))
            continue;
        if (acceptLnsMove(candidate, QStringLiteral("pooled/repack"), namingId(moved),
                          int(moved.size()), state.allItemIds, state.layout,
                          state.improvementCount, context.callsBase, context.engineCalls)) {
            // The accepted layout may have lost a sheet, and the visit's copies and indexes
            // describe the old one, so the stage must end here.
            visit.accepted = true;
            return;
        }
    }
}
