// The late-sheet search: its driver, which picks the weakest sheet and its receivers iteration
// after iteration, the nest run's stage that calls it, and the move stages that shift single
// parts, or a part against one or two small receiver parts, between a receiver and the weakest
// sheet.
#include "nestingLateSheet.h"

#include "nestingPasses.h"
#include "nestingPlacement.h"
#include "nestingSheetMoves.h"
#include "nestingStages.h"
#include "nestingWorker.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cmath>

namespace {

// The three checks before every option of the part moves: no stop, time left, a run left.
bool partMoveBudgetLeft(const LateSheetTrialContext &context)
{
    return !context.stopRequested() && !context.overTime()
        && context.engineCalls <= kLateSheetMaxEngineCalls - 1;
}

QRectF itemBox(const QHash<int, SourceLoops> &sourceCache, int id)
{
    // An id that is not in the cache yields a null rectangle, since value() then returns an entry
    // without loops.
    QRectF box;
    for (const QPolygonF &loop : sourceCache.value(id).loops)
        box = box.isNull() ? loop.boundingRect() : box.united(loop.boundingRect());
    return box;
}

// Writes the move into a fresh copy of the layout and offers it to the accept rule; marks the
// visit on acceptance.
bool offerMove(LateSheetSearchState &state, LateSheetVisit &visit,
               const QList<PlacedGroup> &receiverGroups, const QSet<int> &receiverIds,
               const QList<PlacedGroup> &weakestGroups, const QSet<int> &weakestIds,
               const QString &label, int part, int count)
{
    QList<SheetNestResult> candidate;
    // The receiver and the weakest sheet are changed together in the candidate, so if either fails
    // the current layout stays as it was.
    if (!applyPairMove(state.context, state.layout, visit.r, visit.w, receiverGroups,
                       receiverIds, weakestGroups, weakestIds, candidate))
        return false;
    if (!acceptLnsMove(candidate, label, part, count, state.allItemIds, state.layout,
                       state.improvementCount, state.context.callsBase,
                       state.context.engineCalls))
        return false;
    // From here on the sheets copied into the visit may no longer match the layout, so callers
    // must stop offering moves from this visit.
    visit.accepted = true;
    return true;
}

} // namespace

// --- Choosing the sheets and parts -----------------------------------------------------------

QList<int> lateSheetCandidateIds(const QList<int> &sortedIds,
                                 const QHash<int, SourceLoops> &sourceCache)
{
    // Puts one part of each size in front, so that the limited number of attempts covers different
    // sizes before it repeats one.
    QList<int> representatives;
    QSet<QString> keys;
    for (int id : sortedIds) {
        const QString key = itemSizeKey(sourceCache, id);
        if (!keys.contains(key)) {
            keys.insert(key);
            representatives.append(id);
        }
    }
    // The first size moves behind the other sizes. With ids 5, 6, 7, 8 and sizes a, a, b, c the
    // representatives become 7, 8, 5, and 6 follows from the full list.
    if (representatives.size() >= 2)
        representatives.append(representatives.takeFirst());
    QList<int> candidates;
    for (int id : representatives + sortedIds) {
        if (candidates.size() >= kLateSheetMaxCandidates)
            break;
        if (!candidates.contains(id))
            candidates.append(id);
    }
    return candidates;
}

// Returns the index of the least filled sheet that holds groups, or -1 if there is none. On equal
// fills the earlier sheet is kept.
int lateSheetWeakestSheet(const QList<SheetNestResult> &layout)
{
    int weakest = -1;
    double lowest = 0.0;
    for (int i = 0; i < layout.size(); ++i) {
        // An empty sheet would win with a fill of zero although it has no part to give away.
        if (layout[i].groups.isEmpty())
            continue;
        const double fill = sheetFillRatio(layout[i]);
        if (weakest < 0 || fill < lowest) {
            weakest = i;
            lowest = fill;
        }
    }
    return weakest;
}

QList<int> lateSheetReceivers(const QList<SheetNestResult> &layout, int w,
                              const QList<bool> &excluded)
{
    QList<int> receivers;
    // Covers the -1 that lateSheetWeakestSheet() returns for a layout without filled sheets.
    if (w < 0 || w >= layout.size())
        return receivers;
    const SheetNestResult &weakest = layout[w];
    const double weakestFill = sheetFillRatio(weakest);
    // Only sheets in front of the weakest one may receive. The driver depends on this: removing
    // sheet w then leaves the index of the receiver unchanged.
    for (int i = 0; i < w; ++i) {
        const SheetNestResult &sheet = layout[i];
        if (excluded.value(i, false))
            continue;
        // Receiver and weakest sheet must have the same size, within a small tolerance for
        // rounding.
        if (std::abs(sheet.width - weakest.width) > 1e-6
            || std::abs(sheet.height - weakest.height) > 1e-6)
            continue;
        // A receiver has to be clearly fuller, so that parts flow from the emptier sheet to the
        // fuller one and two equal sheets do not trade parts back and forth.
        if (sheetFillRatio(sheet) - weakestFill > 1e-6)
            receivers.append(i);
    }
    lateSheetSort(receivers.begin(), receivers.end(),
                  [&layout](int a, int b) { return compareSheetsByFill(a, b, layout); });
    // Cut only after sorting, so the receivers that are dropped are the last in the order.
    if (receivers.size() > kLateSheetMaxReceivers)
        receivers.resize(kLateSheetMaxReceivers);
    return receivers;
}

// --- Corridor swap ---------------------------------------------------------------------------

int lateSheetCorridorPart(const LateSheetVisit &visit,
                          const QHash<int, SourceLoops> &sourceCache)
{
    // Looks for a slender part of moderate size that might fit a narrow strip. With visit.A at
    // 4500000 the box must lie between 13500 and 90000; a 300 x 60 part has 18000 and an aspect of
    // 5, so it qualifies if the receiver's short side is at least 600.
    const double receiverShort = std::min(visit.R.width, visit.R.height);
    int best = -1;
    double bestAspect = 0.0;
    for (int id : visit.weakestSortedIds) {
        const QRectF box = itemBox(sourceCache, id);
        const double bw = box.width();
        const double bh = box.height();
        const double s = std::min(bw, bh);
        const double l = std::max(bw, bh);
        // The first test also protects the division below from a part without width.
        if (s <= 1e-6 || bw * bh < 0.003 * visit.A || bw * bh > 0.02 * visit.A
            || l > 0.5 * receiverShort)
            continue;
        const double aspect = l / s;
        if (best < 0 || aspect > bestAspect) {
            best = id;
            bestAspect = aspect;
        }
    }
    // A part less than three times as long as it is wide is left to the other stages; -1 tells the
    // caller to skip this one.
    return best >= 0 && bestAspect >= 3.0 ? best : -1;
}

void lateSheetCorridorSwap(LateSheetSearchState &state, LateSheetVisit &visit)
{
    LateSheetTrialContext &context = state.context;
    if (visit.accepted)
        return;
    const int part = lateSheetCorridorPart(visit, context.sourceCache);
    // Tested before the windows are collected, so that no geometry work is done when no engine
    // call could follow.
    if (part < 0 || context.engineCalls >= kLateSheetMaxEngineCalls || context.overTime())
        return;

    const QRectF box = itemBox(context.sourceCache, part);
    const double partArea = visit.weakestNetArea.value(part, 0.0);
    QSet<QString> seenKeys;
    QList<ScoredIdSet> sets;
    // Called for the part lying and standing, with the sides swapped the second time. Both calls
    // add to the same list and share seenKeys, so the results are ranked together.
    collectBlockerWindows(visit.R, context.worker.spacing, box.width(), box.height(), partArea,
                          0.002 * visit.A, seenKeys, sets);
    collectBlockerWindows(visit.R, context.worker.spacing, box.height(), box.width(), partArea,
                          0.002 * visit.A, seenKeys, sets);
    lateSheetSort(sets.begin(), sets.end(), compareScoredSets);
    // At most six sets are tried, because each can cost placements on two sheets.
    if (sets.size() > 6)
        sets.resize(6);

    const QSet<int> moved{part};
    for (const ScoredIdSet &set : sets) {
        if (context.overTime() || context.engineCalls > kLateSheetMaxEngineCalls - 1)
            return;
        qDebug() << "Late-sheet spatial corridor:" << "receiver" << visit.r + 1 << "donor"
                 << part << "blockers" << set.ids.size() << "net" << partArea - set.score;
        const QList<PlacedGroup> receiverKept = groupsWithoutIds(visit.R.groups, set.ids);
        QList<PlacedGroup> intoReceiver;
        // The receiver is tried first: if the part does not fit even with the blockers gone, there
        // is no point in looking for room for them on the weakest sheet.
        if (!placeItemsAroundFixed(context, visit.R, receiverKept, moved, intoReceiver))
            continue;
        const QList<PlacedGroup> weakestKept = groupsWithoutIds(visit.W.groups, moved);
        QList<PlacedGroup> intoWeakest;
        // The blockers must all fit on the weakest sheet with the part already taken off;
        // otherwise they would have nowhere to go and the set is skipped.
        if (!placeItemsAroundFixed(context, visit.W, weakestKept, set.ids, intoWeakest))
            continue;
        // The id sets mirror the groups: the part changes over to the receiver and the blockers to
        // the weakest sheet, so the total stays the same.
        if (offerMove(state, visit, receiverKept + intoReceiver,
                      idsWith(idsWithout(visit.receiverIds, set.ids), moved),
                      weakestKept + intoWeakest,
                      idsWith(idsWithout(visit.weakestIds, moved), set.ids),
                      QStringLiteral("spatial/corridor-swap"), part, int(set.ids.size())))
            return;
    }
}

// --- Single-part moves -----------------------------------------------------------------------

QList<int> lateSheetBlockerIds(const SheetNestResult &receiver)
{
    QHash<int, double> netArea;
    QHash<int, double> rightEdge;
    QList<int> ids;
    for (const PlacedGroup &g : receiver.groups) {
        // The first group of an id supplies its area and right edge; further groups with the same
        // id are ignored, so each id is listed once.
        if (netArea.contains(g.sourceItemId))
            continue;
        netArea.insert(g.sourceItemId, groupNetArea(g));
        rightEdge.insert(g.sourceItemId, g.contour.boundingRect().right());
        ids.append(g.sourceItemId);
    }
    QList<int> lightFirst = ids;
    lateSheetSort(lightFirst.begin(), lightFirst.end(), [&](int a, int b) {
        return compareIdsByTwoValues(a, b, netArea, rightEdge);
    });
    QList<int> rightFirst = ids;
    lateSheetSort(rightFirst.begin(), rightFirst.end(),
                  [&](int a, int b) { return compareIdsByValueDesc(a, b, rightEdge); });

    QList<int> blockers;
    // Six ids at most come from the first order and the second fills up to eight. Ids found in
    // both are taken once, so a receiver with eight or fewer valid ids has all of them listed.
    for (int id : lightFirst.mid(0, 6) + rightFirst) {
        if (blockers.size() >= 8)
            break;
        if (id >= 0 && !blockers.contains(id))
            blockers.append(id);
    }
    return blockers;
}

QList<QSet<int>> lateSheetEjectSets(const QList<int> &blockerIds)
{
    constexpr qsizetype kMaxSets = 18;
    QList<QSet<int>> sets;
    // Single parts come before pairs, so the smaller disturbance is tried first and survives if
    // the limit is reached.
    for (int id : blockerIds) {
        if (sets.size() >= kMaxSets)
            return sets;
        sets.append(QSet<int>{id});
    }
    // Pairs are limited to the first six blockers. Eight blockers give 8 single sets and then 10
    // of the 15 possible pairs, which reaches 18; three blockers give 3 + 3 = 6.
    const qsizetype pairable = std::min<qsizetype>(blockerIds.size(), 6);
    for (qsizetype i = 0; i < pairable; ++i) {
        for (qsizetype j = i + 1; j < pairable; ++j) {
            if (sets.size() >= kMaxSets)
                return sets;
            sets.append(QSet<int>{blockerIds[i], blockerIds[j]});
        }
    }
    return sets;
}

// Goes from the cheapest change to the most involved. All candidates first get one plain attempt;
// only then does each get the wider attempt and the eject sets. The function returns as soon as a
// move is accepted, because the sheets in the visit are then out of date.
void lateSheetPartMoves(LateSheetSearchState &state, LateSheetVisit &visit)
{
    LateSheetTrialContext &context = state.context;
    if (visit.accepted)
        return;

    QHash<int, double> receiverNetArea;
    for (const PlacedGroup &g : visit.R.groups)
        receiverNetArea.insert(g.sourceItemId, groupNetArea(g));
    // Computed once for all candidates, which holds because the receiver does not change until a
    // move is accepted and the function ends.
    const QList<QSet<int>> ejectSets = lateSheetEjectSets(lateSheetBlockerIds(visit.R));

    // A candidate moved onto the receiver as it stands, nothing lifted.
    const auto direct = [&](int c, bool allowLargestFirst, const QString &label) {
        // The receiver's groups are passed as they are, so success means that the candidate fits
        // into free space and the weakest sheet simply loses it.
        const QSet<int> moved{c};
        QList<PlacedGroup> placed;
        if (!placeItemsAroundFixed(context, visit.R, visit.R.groups, moved, placed,
                                   allowLargestFirst))
            return false;
        return offerMove(state, visit, visit.R.groups + placed,
                         idsWith(visit.receiverIds, moved),
                         groupsWithoutIds(visit.W.groups, moved),
                         idsWithout(visit.weakestIds, moved), label, c, 0);
    };

    // This pass leaves allowLargestFirst off and goes through all candidates before the expensive
    // options can use up the engine calls. Leaving the loop for lack of budget ends in the same
    // check of the next loop.
    for (int c : visit.candidateIds) {
        if (!partMoveBudgetLeft(context))
            break;
        if (direct(c, false, QStringLiteral("direct/semi")))
            return;
    }

    for (int c : visit.candidateIds) {
        if (!partMoveBudgetLeft(context))
            return;
        // The same move again, this time with allowLargestFirst on, for candidates that the first
        // pass could not place.
        if (direct(c, true, QStringLiteral("direct")))
            return;
        const QSet<int> moved{c};
        for (const QSet<int> &eject : ejectSets) {
            // Leaves only the inner loop; the same check at the top of the outer loop then ends
            // the function.
            if (!partMoveBudgetLeft(context))
                break;
            const QList<PlacedGroup> receiverKept = groupsWithoutIds(visit.R.groups, eject);
            const QList<PlacedGroup> weakestKept = groupsWithoutIds(visit.W.groups, moved);

            // Eject and reinsert: lift the set and place it again together with the candidate.
            QList<PlacedGroup> placed;
            // The lifted parts return to the receiver, so its id set gains just the candidate and
            // the weakest sheet gets nothing back. This is why it is tried before the swap.
            if (placeItemsAroundFixed(context, visit.R, receiverKept, idsWith(eject, moved),
                                      placed)
                && offerMove(state, visit, receiverKept + placed,
                             idsWith(visit.receiverIds, moved), weakestKept,
                             idsWithout(visit.weakestIds, moved),
                             QStringLiteral("eject/reinsert"), c, int(eject.size())))
                return;

            // Swap: the candidate takes the set's place, the set goes to the weakest sheet; only
            // worth it when the candidate is clearly the heavier.
            double ejected = 0.0;
            // Sums the net area that would go back to the weakest sheet. With a candidate of 5000,
            // an ejected set of 4998 passes and one of 4999.5 does not, so every swap adds net
            // area to the receiver.
            for (int id : eject)
                ejected += receiverNetArea.value(id, 0.0);
            if (!visit.weakestNetArea.contains(c)
                || !(visit.weakestNetArea.value(c) > ejected + 1.0))
                continue;
            QList<PlacedGroup> intoReceiver;
            // Tried without the ejected parts this time; they failed to fit beside the candidate
            // or that move was turned down.
            if (!placeItemsAroundFixed(context, visit.R, receiverKept, moved, intoReceiver))
                continue;
            QList<PlacedGroup> intoWeakest;
            // Uses the weakest sheet without the candidate, so the space it leaves is available to
            // the ejected parts.
            if (!placeItemsAroundFixed(context, visit.W, weakestKept, eject, intoWeakest))
                continue;
            if (offerMove(state, visit, receiverKept + intoReceiver,
                          idsWith(idsWithout(visit.receiverIds, eject), moved),
                          weakestKept + intoWeakest,
                          idsWith(idsWithout(visit.weakestIds, moved), eject),
                          QStringLiteral("swap"), c, int(eject.size())))
                return;
        }
    }
}

// --- The driver ------------------------------------------------------------------------------

void lateSheetReceiverVisit(LateSheetSearchState &state, LateSheetVisit &visit)
{
    // The stages run in a fixed order on the same visit. The first and the last return at once if
    // the visit is already marked as accepted, so no move is built from outdated sheets.
    lateSheetCorridorSwap(state, visit);
    lateSheetPooledStage(state, visit);
    lateSheetPartMoves(state, visit);
}


void lateSheetLns(NestingWorker &worker, QList<SheetNestResult> &layout)
{
    // The clock and the engine live on this stack frame and the lambda refers to the clock, which
    // works because the search is finished when the call returns.
    QElapsedTimer clock;
    clock.start();
    WorkerSheetEngine engine(worker);
    lateSheetLns(worker, engine, [&clock] { return clock.elapsed(); }, layout);
}

// Works with the engine and clock it is given. Each round picks the weakest sheet, offers its
// parts to fuller sheets and starts over after one accepted move. It ends when a round brings no
// move or a limit is reached.
void lateSheetLns(NestingWorker &worker, SheetEngine &engine,
                  const std::function<qint64()> &elapsedMs, QList<SheetNestResult> &layout)
{
    if (layout.size() < 2 || worker.isStopRequested())
        return;
    // The loop reads these counters directly, so the context built from them below has to refer to
    // these variables and not to copies.
    int engineCalls = 0;
    int callsBase = 0;
    int improvementCount = 0;
    int largestFirstCapMs = 1500;

    bool ok = false;
    const QSet<int> allItemIds = collectLayoutIds(layout, ok);
    // Without a complete set of ids a lost or doubled part could not be noticed later, so the
    // layout is left as it is.
    if (!ok || allItemIds.isEmpty()) {
        qDebug() << "Late-sheet LNS skipped: incomplete source-item identity";
        return;
    }

    double totalNetArea = 0.0;
    QHash<int, SourceLoops> sourceCache;
    QList<int> idOrder;
    QSet<int> seen;
    for (const SheetNestResult &sheet : layout) {
        for (const PlacedGroup &g : sheet.groups)
            totalNetArea += groupNetArea(g);
        // The three source lists run in parallel, one entry per loop. An id that occurs several
        // times collects all its loops in one cache entry.
        for (qsizetype i = 0; i < sheet.sourceIds.size(); ++i) {
            const int id = sheet.sourceIds[i];
            // Each id enters idOrder once, at its first appearance. That order later fixes the
            // sequence in which parts are handed to the engine.
            if (!seen.contains(id)) {
                seen.insert(id);
                idOrder.append(id);
            }
            SourceLoops &entry = sourceCache[id];
            entry.loops.append(sheet.sourcePolygons.value(i));
            entry.loopNames.append(sheet.sourceNames.value(i));
        }
    }
    // Every placed part needs its source loops, since a move builds its engine input from the
    // cache.
    if (seen != allItemIds) {
        qDebug() << "Late-sheet LNS skipped: source cache mismatch";
        return;
    }

    LateSheetTrialContext context{worker,      engine,  elapsedMs,
                                  engineCalls, callsBase, sourceCache,
                                  idOrder,     largestFirstCapMs};
    // Has to come before the marks are created, because it may drop sheets and the list of marks
    // must match the layout's size.
    lateSheetAnchoredRepartition(context, layout, allItemIds, totalNetArea, improvementCount);

    // One mark per sheet of the current layout: it took a move and may not receive again.
    QList<bool> excluded(layout.size(), false);
    LateSheetSearchState state{context, layout, allItemIds, improvementCount};
    for (;;) {
        if (improvementCount >= kLateSheetMaxAccepted
            || engineCalls >= kLateSheetMaxEngineCalls || elapsedMs() >= kLateSheetPassMs
            || worker.isStopRequested())
            break;
        // Ends a search that has stopped paying off, even if the overall limits would allow more
        // calls.
        if (engineCalls - callsBase >= kLateSheetCallsPerSuccess) {
            qDebug() << "Late-sheet LNS: stopping —" << engineCalls - callsBase
                     << "engine calls since the last accepted move";
            break;
        }
        const int w = lateSheetWeakestSheet(layout);
        // Index 0 has no sheet in front of it that could receive, and -1 means that no sheet holds
        // parts.
        if (w <= 0)
            break;
        const QList<int> receivers = lateSheetReceivers(layout, w, excluded);
        if (receivers.isEmpty())
            break;

        // Built anew in each round, since an accepted move changes the sheets and may change which
        // one is weakest. beginWeakestSheet() comes first because the candidates are derived from
        // weakestSortedIds.
        LateSheetVisit visit;
        beginWeakestSheet(visit, layout, w);
        visit.candidateIds = lateSheetCandidateIds(visit.weakestSortedIds, sourceCache);

        bool moved = false;
        for (int r : receivers) {
            if (worker.isStopRequested() || elapsedMs() >= kLateSheetPassMs
                || engineCalls >= kLateSheetMaxEngineCalls)
                break;
            // Noted before the visit, as an accepted move can remove the emptied sheet from the
            // layout.
            const qsizetype sheetsBefore = layout.size();
            beginReceiverVisit(visit, layout, r);
            lateSheetReceiverVisit(state, visit);
            if (visit.accepted) {
                // The receiver's index is below w, so it is still right after a removal at w.
                excluded[r] = true;
                // Keeps the marks in step with the layout. With five sheets and w = 3, the old
                // sheet 4 moves to index 3 and its mark must move with it.
                if (layout.size() < sheetsBefore)
                    excluded.removeAt(w);
                moved = true;
                break;
            }
        }
        // No receiver took anything, and another round would start from the same layout, so the
        // search ends.
        if (!moved)
            break;
    }
    qDebug() << "Late-sheet LNS finished:" << improvementCount << "accepted," << engineCalls
             << "engine calls," << elapsedMs() << "ms";
}

void searchLateSheets(NestingWorker &worker, NestRun &run)
{
    withRunEngine(worker, run, [&](SheetEngine &engine) {
        // Started inside the callback, so the time needed to provide the engine does not count
        // against the limits of the search. The results of the run are changed in place.
        QElapsedTimer clock;
        clock.start();
        lateSheetLns(worker, engine, [&clock] { return clock.elapsed(); }, run.results);
    });
}
