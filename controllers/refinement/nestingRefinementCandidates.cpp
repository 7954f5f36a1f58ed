// The hole and free-region candidate search: where on a sheet, in which quarter-turn, one more
// part can go, holes of placed parts smallest first and the open sheet last.
#include "nestingRefinementKernel.h"

#include <algorithm>
#include <exception>

namespace NestingRefinement {

namespace {

// Searches for legal positions of one more part by trying translations in four quarter-turns and
// keeping those that pass an exact geometric test. The public entry point checks the request,
// fills one Search object and runs the steps in a fixed order: prepare shapes, collect regions,
// test points, rank. These steps pass results to one another through that object, so limits,
// counters and seen keys carry over from region to region. A stop request or a failed step gives
// an empty list, never a partial one.
constexpr int kMaxResults = 64;
// Slack for the bounding-box tests alone: it lets a near fit through to the exact test and makes
// nothing legal by itself.
constexpr double kFitSlack = 1e-7;
// Subtracted from the spacing in the exact test. With spacing 2 a gap of 1.9999999 still passes;
// with spacing 0 parts may share a band up to 1e-7 thick.
constexpr double kPlacementTolerance = 1e-7;

struct Candidate {
    PolygonGroup group;
    double score = 0.0;
    int regionIndex = 0;
    int rotation = 0;
};

// Run state of one call; it owns everything the search builds.
struct Search {
    const PolygonGroup &part;
    const QList<PolygonGroup> &placed;
    QSizeF sheet;
    double spacing = 0.0;
    const CandidateRequest &request;
    const StopPredicate &stop;
    SearchLimits limits;
    Prepared partShape;
    // Regions point at rings stored in here, so this list must stay unchanged once collectRegions
    // has run.
    QList<Prepared> placedShapes;
    QList<CandidateRegion> regions;
    quint64 pairBudget = kSearchPairBudget;
    // Counts tested points over all regions and turns, and is not reset between them.
    int evaluated = 0;
    QList<Candidate> candidates;
    QSet<QByteArray> seenGroups;
};

bool validRequest(const QSizeF &sheet, double spacing, const CandidateRequest &request)
{
    if (!sheetAndSpacingValid(sheet, spacing))
        return false;
    if (request.maxCandidates <= 0 || request.samples <= 0)
        return false;
    if (request.partIndex < -1 || request.holeIndex < -1)
        return false;
    // A hole index has meaning only within a given part, so holeIndex 2 with partIndex -1 is
    // refused. An index of -1 means no filter.
    return request.holeIndex == -1 || request.partIndex != -1;
}

} // namespace

SearchLimits searchLimits(const CandidateRequest &request)
{
    SearchLimits limits;
    limits.samples = std::clamp(request.samples, 4, 256);
    limits.maxOut = std::min(request.maxCandidates, kMaxResults);
    // The square of the samples, kept in range: 10 samples give 100, raised to 128; 100 samples
    // give 10000, cut to 8192.
    limits.perTurn = std::clamp(limits.samples * limits.samples, 128, 8192);
    // Four full turns' worth for the whole call, so a first region that uses every turn up to its
    // cap leaves nothing for later regions.
    limits.evaluations = 4 * limits.perTurn;
    return limits;
}

namespace {

bool prepareInputs(Search &search)
{
    if (!prepareShape(search.part, search.partShape, search.stop))
        return false;
    search.placedShapes.reserve(search.placed.size());
    // One placed part that can't be prepared or lies off the sheet ends the search, since skipping
    // it would allow positions on top of it. It also keeps indices equal to those of the caller's
    // list, which partIndex relies on.
    for (const PolygonGroup &group : search.placed) {
        Prepared shape;
        if (!prepareShape(group, shape, search.stop) || !boundsInsideSheet(shape.bounds, search.sheet))
            return false;
        search.placedShapes.append(std::move(shape));
    }
    return true;
}

// The hole takes the part's bounding box plus the spacing on every side, in either
// orientation.
bool holeFits(const QRectF &hole, const QRectF &part, double spacing)
{
    // A cheap filter that ignores the real outline. A 30 x 10 part with spacing 2 needs 34 x 14,
    // so a 14 x 34 hole passes through the swapped comparison.
    const double pw = part.width() + 2 * spacing;
    const double ph = part.height() + 2 * spacing;
    return (hole.width() + kFitSlack >= pw && hole.height() + kFitSlack >= ph)
        || (hole.width() + kFitSlack >= ph && hole.height() + kFitSlack >= pw);
}

// Holes large enough for the part, smallest bounding box first, then the open sheet when
// allowed. False on a stop.
bool collectRegions(Search &search)
{
    const CandidateRequest &request = search.request;
    for (qsizetype i = 0; i < search.placedShapes.size(); ++i) {
        if (request.partIndex >= 0 && i != request.partIndex)
            continue;
        const QList<PreparedRing> &holes = search.placedShapes[i].holes;
        for (qsizetype j = 0; j < holes.size(); ++j) {
            if (request.holeIndex >= 0 && j != request.holeIndex)
                continue;
            if (stopRequested(search.stop))
                return false;
            const PreparedRing &ring = holes[j];
            if (!holeFits(ring.bounds, search.partShape.bounds, search.spacing))
                continue;
            ClipperLib::Path outline = ring.path;
            // The winding is set on a copy, so the negative offset below works inward from a
            // positively oriented outline while ring.path stays as it was.
            if (!ClipperLib::Orientation(outline))
                ClipperLib::ReversePath(outline);
            const QPolygonF samples =
                offsetSamplePoints({outline}, -search.spacing, search.limits.samples, search.stop);
            search.regions.append(
                CandidateRegion{&ring, ring.bounds, samples, static_cast<int>(i), static_cast<int>(j)});
        }
    }
    const auto area = [](const CandidateRegion &r) { return r.bounds.width() * r.bounds.height(); };
    std::stable_sort(search.regions.begin(), search.regions.end(),
                     [&area](const CandidateRegion &a, const CandidateRegion &b) { return area(a) < area(b); });
    // Appended after the sort, so the sheet stays last whatever its area. The null ring marks it
    // as having no hole boundary to test.
    if (!request.holesOnly && request.partIndex < 0 && request.holeIndex < 0)
        search.regions.append(CandidateRegion{nullptr, QRectF(QPointF(0, 0), search.sheet), {}, -1, -1});
    return true;
}

// The exact test of one translation; true when the moved copy is a legal placement.
bool acceptable(const Search &search, const CandidateRegion &region, const PolygonGroup &moved)
{
    Prepared shape;
    // False can also mean that a stop cut the test short; evaluateTurn asks for the stop again
    // before it reports a finished turn.
    if (!buildPrepared(moved, shape, search.stop, true))
        return false;
    if (region.ring && !outlineInsideRing(shape, *region.ring, search.stop))
        return false;
    return checkPlacement(shape, search.placedShapes, search.sheet, search.spacing, search.stop,
                          kPlacementTolerance, EdgeScan::Full);
}

// Tries the translations of one region and turn in order. False on a stop.
bool evaluateTurn(Search &search, int regionIndex, int turn, const QPolygonF &anchors)
{
    const CandidateRegion &region = search.regions[regionIndex];
    const PolygonGroup turned = quarterTurnCopy(search.part, turn);
    const QRectF box = turned.contour.boundingRect();
    const double margin = region.ring ? search.spacing : 0.0;
    const QRectF &b = region.bounds;
    // The turned copy has its box corner at the origin, so a translation is also the placed
    // top-left corner. For a hole from x = 100 with width 50, spacing 2 and a box 30 wide, x runs
    // from 102 to 118.
    const double xMin = b.left() + margin;
    const double yMin = b.top() + margin;
    const double xMax = b.left() + b.width() - margin - box.width();
    const double yMax = b.top() + b.height() - margin - box.height();
    // This turn does not fit, which is no stop: true lets the next turn be tried.
    if (xMin - kFitSlack > xMax || yMin - kFitSlack > yMax)
        return true;
    const QList<QPointF> points =
        candidatePoints(turned, region, xMin, xMax, yMin, yMax, anchors, search.placedShapes, search.spacing,
                        search.limits.samples, search.limits.perTurn, search.pairBudget, search.stop);
    const int turnStart = search.evaluated;
    int accepted = 0;
    for (const QPointF &p : points) {
        if (stopRequested(search.stop))
            return false;
        if (search.evaluated >= search.limits.evaluations || search.evaluated - turnStart >= search.limits.perTurn)
            break;
        // Counted before the test, so rejected points use up the budget too.
        ++search.evaluated;
        PolygonGroup moved = turned;
        moved.contour.translate(p);
        for (QPolygonF &hole : moved.holes)
            hole.translate(p);
        if (!acceptable(search, region, moved))
            continue;
        if (stopRequested(search.stop))
            return false;
        ++accepted;
        // The same final geometry reached from another turn or point counts as accepted but
        // is returned once.
        QByteArray key = groupKey(moved);
        if (!search.seenGroups.contains(key)) {
            search.seenGroups.insert(std::move(key));
            // Near the region's left edge first, then (a quarter as strongly) near its far edge.
            const double score = (p.x() - b.left()) + 0.25 * (b.top() + b.height() - p.y() - box.height());
            search.candidates.append(Candidate{std::move(moved), score, regionIndex, turn});
        }
        if (accepted >= search.limits.maxOut)
            break;
    }
    return !stopRequested(search.stop);
}

bool searchRegions(Search &search)
{
    for (int r = 0; r < search.regions.size(); ++r) {
        if (stopRequested(search.stop))
            return false;
        // Computed once per region and shared by its turns.
        const QPolygonF anchors =
            regionAnchors(search.regions[r], search.placedShapes, search.spacing, search.limits.samples, search.stop);
        for (int turn = 0; turn < 4 && search.evaluated < search.limits.evaluations; ++turn) {
            if (stopRequested(search.stop) || !evaluateTurn(search, r, turn, anchors))
                return false;
        }
        // Checked after the turns, so that rotations compete by score. Later regions would rank
        // behind these candidates anyway, so stopping here loses no better result.
        if (search.candidates.size() >= search.limits.maxOut || search.evaluated >= search.limits.evaluations)
            break;
    }
    return true;
}

// Smaller holes first; within a region by score; ties keep the order found.
QList<PolygonGroup> rankedResults(Search &search, SearchTrace *trace)
{
    if (stopRequested(search.stop))
        return {};
    std::stable_sort(search.candidates.begin(), search.candidates.end(), [](const Candidate &a, const Candidate &b) {
        if (a.regionIndex != b.regionIndex)
            return a.regionIndex < b.regionIndex;
        return a.score < b.score;
    });
    QList<PolygonGroup> results;
    const qsizetype count = std::min<qsizetype>(search.limits.maxOut, search.candidates.size());
    results.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        if (stopRequested(search.stop))
            return {};
        results.append(search.candidates[i].group);
        // Kept parallel to results: entry i is the turn of result i.
        if (trace)
            trace->rotations.append(search.candidates[i].rotation);
    }
    if (stopRequested(search.stop))
        return {};
    return results;
}

QList<PolygonGroup> runSearch(Search &search, SearchTrace *trace)
{
    // The order matters: regions need the prepared shapes, and a false from one step skips the
    // rest.
    const bool searched = prepareInputs(search) && collectRegions(search) && searchRegions(search);
    // Filled in before the early return, so the trace shows how far a stopped search got.
    if (trace) {
        trace->regions = static_cast<int>(search.regions.size());
        trace->evaluated = search.evaluated;
        trace->pairsLeft = search.pairBudget;
    }
    if (!searched)
        return {};
    QList<PolygonGroup> results = rankedResults(search, trace);
    // A stop during ranking may have left rotations behind without their results.
    if (results.isEmpty() && trace)
        trace->rotations.clear();
    return results;
}

} // namespace

PolygonGroup quarterTurnCopy(const PolygonGroup &group, int turns)
{
    // Brings negative turns into 0 to 3: -1 becomes 3.
    const int t = ((turns % 4) + 4) % 4;
    const auto turn = [t](QPolygonF &ring) {
        for (QPointF &p : ring) {
            const double x = p.x();
            const double y = p.y();
            switch (t) {
            case 1: p = QPointF(-y, x); break;
            case 2: p = QPointF(-x, -y); break;
            case 3: p = QPointF(y, -x); break;
            default: break;
            }
        }
    };
    PolygonGroup out = group;
    turn(out.contour);
    for (QPolygonF &hole : out.holes)
        turn(hole);
    // Measured once, after turning, and applied to the holes as well so they keep their place in
    // the contour. A 30 x 10 box at the origin turns to x from -10 to 0, and the shift of 10
    // brings it back.
    const QPointF corner = out.contour.boundingRect().topLeft();
    out.contour.translate(-corner);
    for (QPolygonF &hole : out.holes)
        hole.translate(-corner);
    return out;
}

QList<PolygonGroup> findHoleCandidates(const PolygonGroup &part, const QList<PolygonGroup> &placed,
                                       const QSizeF &sheet, double spacing, const CandidateRequest &request,
                                       const StopPredicate &stop, SearchTrace *trace)
{
    // Reset first, so a refused request does not leave figures from an earlier call.
    if (trace)
        *trace = SearchTrace{};
    if (!validRequest(sheet, spacing, request) || stopRequested(stop))
        return {};
    // Aggregate initialisation: the values must follow the field order of Search.
    Search search{part, placed, sheet, spacing, request, stop, searchLimits(request), {}, {}, {},
                  kSearchPairBudget, 0, {}, {}};
    try {
        return runSearch(search, trace);
    } catch (const std::exception &) {
        // An allocation or Clipper range failure: no position is shown legal.
        if (trace)
            trace->rotations.clear();
        return {};
    }
}

QList<PolygonGroup> findHoleCandidates(const PolygonGroup &part, const QList<PolygonGroup> &placed,
                                       const QSizeF &sheet, double spacing, const CandidateRequest &request,
                                       const StopPredicate &stop)
{
    return findHoleCandidates(part, placed, sheet, spacing, request, stop, nullptr);
}

} // namespace NestingRefinement
