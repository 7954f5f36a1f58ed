// The hole-first fill pass: seats the engine's groups inside the holes of groups on the
// sheet, smallest opening first and one filler per visit, under a time budget, then places the
// rest around them with the raster placer.
#include "nestingRefinement.h"
#include "polygonNestingGeometry.h"
#include "polygonNestingHoleFirst.h"

#include <QDebug>
#include <QSizeF>

#include <algorithm>

namespace HoleFirst {

using NestGeometry::translateGroup;

QList<PolygonGroup> HoleFirstPass::run(const QList<PolygonGroup> &placed)
{
    openings = collectOpenings(placed);
    std::stable_sort(openings.begin(), openings.end(),
                     [](const Opening &a, const Opening &b) { return a.area < b.area; });
    buildWorkingSet(placed);
    classes = classifyShapes(fillers);
    // Taken before the loop starts, because visitOpening appends revisits; entries from this index
    // on are second or later turns.
    initialOpenings = openings.size();

    passTimer.start();
    holeBudgetMs = holeBudgetFromEnvironment();
    legacyMode = legacyModeFromEnvironment();
    openingBudget = openingBudgetMs(holeBudgetMs, initialOpenings, legacyMode);

    runOpeningLoop();
    logSummary();

    QList<PolygonGroup> result = seatedGroups;
    result.append(placeLeftovers());
    return result;
}

// Outside legacy mode every original opening gets its visit even when the pass budget is spent,
// unless a stop is requested; only revisits depend on that budget. With three openings, a seat in
// the first queues it again as entry 3, behind the other two.
void HoleFirstPass::runOpeningLoop()
{
    for (qsizetype i = 0; i < openings.size(); ++i) {
        const Opening opening = openings[i];  // the list grows while the entry is visited
        initialOpening = i < initialOpenings;
        if ((legacyMode || !initialOpening) && passTimer.elapsed() >= holeBudgetMs)
            return;
        if (stopRequested())
            return;
        ++visitedCount;
        visitOpening(opening);
    }
}

// The opening's own budget applies in every case. The pass budget is added for revisits and in
// legacy mode, matching the check in runOpeningLoop.
bool HoleFirstPass::openingTimeUp() const
{
    if (openingTimer.elapsed() >= openingBudget)
        return true;
    if (!legacyMode && initialOpening)
        return false;
    return passTimer.elapsed() >= holeBudgetMs;
}

// Considers only fillers not yet seated and drops those for which fillerCandidate returns nothing.
// The stable sort keeps equal candidates in filler order, so runs stay repeatable.
QList<FillerCandidate> HoleFirstPass::buildCandidates(const Opening &opening)
{
    QList<FillerCandidate> candidates;
    for (qsizetype f = 0; f < fillers.size(); ++f) {
        if (seated[size_t(f)])
            continue;
        if (const auto candidate = fillerCandidate(int(f), fillerBounds(int(f)).bounds, opening.bounds, spacing))
            candidates.append(*candidate);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const FillerCandidate &a, const FillerCandidate &b) {
                         return compareFillerCandidates(a, b, fillers, engine.preferredFillerIds);
                     });
    return candidates;
}

// Outside legacy mode a visit ends after one seat and the opening is queued again. In legacy mode
// the loop stays here until a round seats nothing or time runs out.
void HoleFirstPass::visitOpening(const Opening &opening)
{
    HoleTestContext context;
    prepareContext(context, opening);
    openingTimer.restart();
    // Keyed by host and hole, so the record survives until the opening's next turn. Seats only
    // take room away, so a shape that failed once need not be tried again.
    QSet<int> &provenFailures = openingFailures[{opening.hostIndex, opening.holeIndex}];
    for (;;) {
        if (openingTimeUp() || stopRequested())
            return;
        // A working copy for this round, to which evaluateHoleCandidate adds its failures.
        failedShapes = legacyMode ? QSet<int>() : provenFailures;
        collectNeighbours(context, opening);
        const QList<FillerCandidate> candidates = buildCandidates(opening);
        // The exact search addresses a hole by its index in the host, so an opening without valid
        // indices is left to the sampled search.
        const bool hostKnown = opening.hostIndex >= 0 && opening.hostIndex < workingGroups.size()
            && opening.holeIndex >= 0
            && opening.holeIndex < workingGroups[opening.hostIndex].holes.size();
        bool seat = false;
        for (const FillerCandidate &candidate : candidates) {
            // Checked per candidate so that a stop request ends the pass within milliseconds.
            if (stopRequested())
                return;
            // Fillers of equal shape fail alike: with ten copies of one part, a single failed
            // search rules out the other nine.
            if (!legacyMode && failedShapes.contains(classes.fillerClass[candidate.fillerIndex]))
                continue;
            // The exact search goes first; sampled positions are the fallback when it finds
            // nothing.
            if (!legacyMode && !openingTimeUp() && hostKnown
                && exactAttempt(context, opening, candidate.fillerIndex)) {
                seat = true;
                break;
            }
            if (evaluateHoleCandidate(context, opening, candidate)) {
                seat = true;
                break;
            }
            // A search cut short proves nothing, so the shape is recorded only while both the
            // clock and the stop request still allow work.
            if (!legacyMode && !openingTimeUp() && !stopRequested())
                provenFailures.insert(classes.fillerClass[candidate.fillerIndex]);
        }
        // No candidate could be seated, so the opening is not queued again.
        if (!seat)
            return;
        if (!legacyMode) {
            // Back to the end of the queue: every opening gets a turn before any gets a second.
            openings.append(opening);
            return;
        }
    }
}

// Asks for a single position in the host's hole and seats it. The search works relative to the
// sheet's corner, so the filler is shifted by minus the sheet origin going in and the result is
// shifted back.
bool HoleFirstPass::exactAttempt(const HoleTestContext &context, const Opening &opening,
                                 int fillerIndex)
{
    ++exactSearches;
    // Measured on the opening's clock, which keeps running, so the time spent here is taken from
    // the sampled search that may follow.
    exactDeadline = exactDeadlineMs(openingBudget, openingTimer.elapsed());
    const NestingRefinement::StopPredicate exactSearchStop = [this] {
        return stopRequested() || openingTimer.elapsed() >= exactDeadline || openingTimeUp();
    };
    NestingRefinement::CandidateRequest request;
    request.maxCandidates = 1;
    request.samples = 24;
    request.holesOnly = true;
    // The host leads the nearby groups.
    request.partIndex = 0;
    request.holeIndex = opening.holeIndex;
    const QList<PolygonGroup> found = NestingRefinement::findHoleCandidates(
        translateGroup(fillers[fillerIndex], -sheet.left(), -sheet.top()), context.nearby,
        sheet.size(), spacing, request, exactSearchStop);
    if (found.isEmpty())
        return false;
    // The kernel may hand back a quarter-turned copy; it is seated as returned.
    seatFiller(fillerIndex, translateGroup(found.first(), sheet.left(), sheet.top()));
    ++exactCount;
    return true;
}

void HoleFirstPass::logSummary() const
{
    if (openings.isEmpty())
        return;
    // The opening count includes revisits, so it can exceed the number of holes; fewer visits than
    // entries means the loop ended early.
    qDebug() << "Hole-first pass: openings" << openings.size() << "visited" << visitedCount
             << "seated" << seatedGroups.size() << "exact" << exactCount << "of" << fillers.size()
             << "fillers" << (visitedCount < openings.size() ? "BUDGET-CUT" : "complete");
}

QList<PolygonGroup> HoleFirstPass::placeLeftovers()
{
    QList<PolygonGroup> leftovers;
    for (qsizetype f = 0; f < fillers.size(); ++f) {
        if (!seated[size_t(f)])
            leftovers.append(fillers[f]);
    }
    // Holds indices into leftovers, not into fillers; sorting them leaves the groups themselves in
    // place.
    QList<int> order;
    for (qsizetype i = 0; i < leftovers.size(); ++i)
        order.append(int(i));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compareLeftoverFillers(leftovers[a], leftovers[b], engine.preferredFillerIds);
    });
    return engine.semiDiscretePlacement(leftovers, order, &workingGroups);
}

} // namespace HoleFirst

QList<PolygonNesting::PolygonGroup> PolygonNesting::fillFreeSpaceSemi(const QList<PolygonGroup> &placed)
{
    // Without fillers the function returns before the pass, and placedGroups and placedIds keep
    // their previous contents.
    const QList<PolygonGroup> fillers = groupPolygons(polygons, names, ids);
    if (fillers.isEmpty())
        return {};
    HoleFirst::HoleFirstPass pass(*this, fillers);
    const QList<PolygonGroup> result = pass.run(placed);
    placedGroups = result;
    // Rebuilt from the result so that it matches placedGroups; groups with a negative id are left
    // out.
    placedIds.clear();
    for (const PolygonGroup &group : result) {
        if (group.id >= 0)
            placedIds.append(group.id);
    }
    return result;
}
