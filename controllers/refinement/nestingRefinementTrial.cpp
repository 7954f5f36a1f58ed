// One trial of the refinement search: lift a group of parts, place them again with a small beam
// search over candidate positions, and adopt the result only when it is strictly better and
// passes the identity check.
#include "nestingRefinementKernel.h"

#include <algorithm>
#include <limits>

namespace NestingRefinement {

namespace {

// Candidate positions asked per beam state and target sheet, and the sampling density.
constexpr int kMinCandidates = 4;
constexpr int kCandidateSamples = 64;

// The trial's deadline on top of the refine stop test; reaching it sets no flag.
StopPredicate trialStopTest(const RefineRun &run, qint64 deadlineMs)
{
    return [&run, deadlineMs] { return stopRequested(run.stop) || run.timer.elapsed() >= deadlineMs; };
}

void recordTrial(RefineRun &run, int source, int target, const QList<int> &fromSource,
                 const QList<int> &fromTarget, int order, bool holesOnly)
{
    if (!run.trace)
        return;
    run.trace->trials.append(TrialRecord{run.sweep, run.pass, run.windowStart, source, target, fromSource,
                                         fromTarget, order, holesOnly, false});
}

// Inserts `state` into `next` before the first state it precedes in the beam order (equal states
// keep their arrival order) and keeps at most `width` states.
void insertIntoBeam(QList<BeamState> &next, BeamState &&state, int width)
{
    qsizetype at = 0;
    while (at < next.size() && !beamOrderBefore(state.score, next[at].score))
        ++at;
    if (at >= width)
        return;
    next.insert(at, std::move(state));
    if (next.size() > width)
        next.removeLast();
}

// Places the moved parts one by one; on success `layout` is the best full layout the beam found.
bool beamSearch(const RefineRun &run, const QList<Sheet> &working, const QList<MovedPart> &moved,
                const QList<int> &targets, bool holesOnly, const StopPredicate &stop, QList<Sheet> &layout)
{
    const int width = run.options.beamWidth;
    const CandidateRequest request{std::max(kMinCandidates, 2 * width), kCandidateSamples, holesOnly, -1, -1};
    QList<BeamState> beam{BeamState{working, RefineScore{}}};
    for (const MovedPart &part : moved) {
        if (stopRequested(stop))
            return false;
        QList<BeamState> next;
        for (const BeamState &state : beam) {
            for (int t : targets) {
                if (stopRequested(stop))
                    return false;
                const Sheet &sheet = state.sheets[t];
                const QList<PolygonGroup> candidates = findHoleCandidates(
                    part.group, sheet.parts, QSizeF(sheet.width, sheet.height), run.spacing, request, stop);
                for (const PolygonGroup &candidate : candidates) {
                    if (stopRequested(stop))
                        return false;
                    BeamState placed{state.sheets, RefineScore{}};
                    placed.sheets[t].parts.append(candidate);
                    if (!computeRefineScore(placed.sheets, placed.score, stop))
                        return false;
                    insertIntoBeam(next, std::move(placed), width);
                }
            }
        }
        if (stopRequested(stop))
            return false;
        if (next.isEmpty())
            return false;
        beam = std::move(next);
    }
    layout = std::move(beam.first().sheets);
    return true;
}

// Drops every sheet without parts, last position first.
bool dropEmptySheets(QList<Sheet> &layout, const StopPredicate &stop)
{
    for (qsizetype i = layout.size() - 1; i >= 0; --i) {
        if (stopRequested(stop))
            return false;
        if (layout[i].parts.isEmpty())
            layout.removeAt(i);
    }
    return true;
}

// The acceptance steps, cheapest first; on true `score` holds all six fields of `layout`.
bool acceptable(const RefineRun &run, const QList<Sheet> &layout, RefineScore &score)
{
    if (!computeRefineScore(layout, score, run.stop))
        return false;
    // Whatever its nested area, a candidate that cannot beat the best now never will.
    RefineScore optimistic = score;
    optimistic.nestedHoleArea = std::numeric_limits<double>::infinity();
    if (!compareRefineScore(optimistic, run.best))
        return false;
    if (!nestedHoleArea(layout, score, run.spacing, run.stop) || !compareRefineScore(score, run.best))
        return false;
    if (!validateAgainstBaseline(layout, run.spacing, run.baselineSheets, run.baselineParts, run.stop))
        return false;
    return !stopRequested(run.stop);
}

} // namespace

int trialSliceMs(int timeBudgetMs, int sheetCount)
{
    const int shares = std::clamp(4 * std::max(sheetCount, 0), 8, 400);
    return std::clamp(std::max(timeBudgetMs, 0) / shares, 10, 500);
}

bool takeGroups(QList<Sheet> &working, int sheet, const QList<int> &parts, QList<MovedPart> &out,
                const StopPredicate &stop)
{
    if (sheet < 0 || sheet >= working.size())
        return false;
    QList<int> positions = parts;
    std::sort(positions.begin(), positions.end(), std::greater<int>());
    QList<PolygonGroup> &onSheet = working[sheet].parts;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        if (stopRequested(stop))
            return false;
        const int at = positions[i];
        if (at < 0 || at >= onSheet.size() || (i > 0 && positions[i - 1] == at))
            return false;
        const QRectF box = onSheet[at].contour.boundingRect();
        out.append(MovedPart{onSheet[at], sheet, box.width() * box.height()});
        onSheet.removeAt(at);
    }
    return true;
}

void sortMovedParts(QList<MovedPart> &moved, int order, int source)
{
    const auto largestFirst = [](const MovedPart &a, const MovedPart &b) {
        if (a.sizeKey > b.sizeKey)
            return true;
        return a.sizeKey == b.sizeKey && a.group.id < b.group.id;
    };
    std::stable_sort(moved.begin(), moved.end(), [&](const MovedPart &a, const MovedPart &b) {
        switch (order) {
        case 1: {
            const bool aFromSource = a.sourceSheet == source;
            if (aFromSource != (b.sourceSheet == source))
                return aFromSource;
            return largestFirst(a, b);
        }
        case 2:
            if (a.sizeKey < b.sizeKey)
                return true;
            return a.sizeKey == b.sizeKey && a.group.id < b.group.id;
        default:
            return largestFirst(a, b);
        }
    });
}

QList<int> trialTargets(const QList<Sheet> &sheets, int source, int target, const StopPredicate &stop)
{
    if (source < 0 || source >= sheets.size() || target < 0 || target >= sheets.size())
        return {};
    QList<int> targets{target};
    if (source == target)
        return targets;
    for (int i = 0; i < sheets.size(); ++i) {
        if (stopRequested(stop))
            return {};
        if (i != source && i != target && !sheets[i].parts.isEmpty() && sheets[i].stockKey == sheets[source].stockKey)
            targets.append(i);
    }
    return targets;
}

bool tryGroupMove(RefineRun &run, int source, int target, const QList<int> &fromSource,
                  const QList<int> &fromTarget, int order, bool holesOnly)
{
    if (run.stats.trials >= run.options.maxTrials || stopRequested(run.stop) || fromSource.isEmpty())
        return false;
    ++run.stats.trials;
    recordTrial(run, source, target, fromSource, source == target ? QList<int>() : fromTarget, order, holesOnly);
    const qint64 deadline =
        run.timer.elapsed() + trialSliceMs(run.options.timeBudgetMs, int(run.sheets->size()));
    const StopPredicate stop = trialStopTest(run, deadline);
    if (stopRequested(stop))
        return false;

    QList<Sheet> working = *run.sheets;
    QList<MovedPart> moved;
    if (!takeGroups(working, source, fromSource, moved, stop))
        return false;
    if (source != target && !takeGroups(working, target, fromTarget, moved, stop))
        return false;
    sortMovedParts(moved, order, source);
    const QList<int> targets = trialTargets(working, source, target, stop);
    if (targets.isEmpty())
        return false;

    QList<Sheet> candidate;
    if (!beamSearch(run, working, moved, targets, holesOnly, stop, candidate) || !dropEmptySheets(candidate, stop))
        return false;
    RefineScore score;
    if (!acceptable(run, candidate, score))
        return false;

    // Commit only after every check, by move, so that an exception from the callback leaves
    // the caller with this adopted layout.
    *run.sheets = std::move(candidate);
    run.best = score;
    ++run.stats.improvements;
    if (run.trace)
        run.trace->trials.last().accepted = true;
    if (run.progress)
        run.progress(*run.sheets, run.stats);
    return true;
}

} // namespace NestingRefinement
