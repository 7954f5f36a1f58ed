// Candidate search of the semi-discrete placer: the best raster position of a shape, its
// score, pair discs of reserved same-shape pairs and the choice of the next shape to place.
#include "polygonNestingSemi.h"
#include "polygonNestingGeometry.h"

#include <algorithm>
#include <cmath>

namespace NestRaster {

using namespace NestGeometry;

namespace {

constexpr int kSlideRounds = 100000;
// How often the slide asks the stop test; one round is cheap, so asking every round would
// cost more than the slide itself.
constexpr int kSlideStopInterval = 1024;

bool betterFit(const DiscFit &candidate, int width, const DiscFit &best, int bestWidth,
               bool minimiseUsedLength)
{
    if (!minimiseUsedLength)
        return candidate.score > best.score;
    if (width != bestWidth)
        return width < bestWidth;
    if (candidate.column != best.column)
        return candidate.column < best.column;
    if (std::abs(candidate.offsetY - best.offsetY) > 1e-6)
        return candidate.offsetY > best.offsetY;
    if (std::abs(candidate.gapSum - best.gapSum) > 1e-6)
        return candidate.gapSum < best.gapSum;
    return candidate.score > best.score;
}

// True when some column of the disc holds a span taller than every free interval of the raster
// column it would stand in: no slide can clear it there. Spans and intervals are compared with a
// margin far above the rounding of a slide's sums.
bool cannotStandIn(const ObstacleRaster &raster, const Disc &disc, int column, double sheetHeight)
{
    if (raster.widestGap.size() != raster.columns.size() || !(sheetHeight <= raster.height))
        return false;
    // The free intervals are those of the spans the reach list was kept for.
    for (int k = 0; k < disc.columnCount; ++k) {
        const size_t c = static_cast<size_t>(column + k);
        if (c >= raster.widestGap.size() || c >= raster.reach.size()
            || raster.reach[c].size() != raster.columns[c].size())
            return false;
        double tallest = 0.0;
        for (const Span &s : disc.columns[static_cast<size_t>(k)])
            tallest = std::max(tallest, s.hi - s.lo);
        if (raster.widestGap[c] < tallest - 1e-6)
            return true;
    }
    return false;
}

} // namespace

std::optional<double> slideDisc(const ObstacleRaster &raster, const Disc &disc, int column,
                                double sheetHeight, double cell, const PolygonNesting &engine)
{
    double f = sheetHeight - disc.height;
    if (f < -NestGeometry::kSheetEdgeSlack)
        return std::nullopt;
    if (cannotStandIn(raster, disc, column, sheetHeight))
        return std::nullopt;
    for (int round = 0; round < kSlideRounds; ++round) {
        if (round > 0 && round % kSlideStopInterval == 0 && engine.isCancelled())
            return std::nullopt;
        double jump = f;
        bool collided = false;
        for (int k = 0; k < disc.columnCount; ++k) {
            const size_t c = static_cast<size_t>(column + k);
            const SpanList &obstacles = raster.columns[c];
            const std::vector<double> *reach =
                c < raster.reach.size() && raster.reach[c].size() == obstacles.size()
                ? &raster.reach[c] : nullptr;
            for (const Span &s : disc.columns[static_cast<size_t>(k)]) {
                const double bottom = s.hi + f;
                if (reach) {
                    // Spans are sorted by lo, so of the spans met the first one reaching below
                    // the disc span's top gives the lowest jump; the reach list finds it.
                    const auto first = std::upper_bound(reach->begin(), reach->end(), s.lo + f);
                    const auto it = obstacles.begin() + (first - reach->begin());
                    if (it != obstacles.end() && it->lo < bottom) {
                        collided = true;
                        jump = std::min(jump, it->lo - s.hi);
                    }
                    continue;
                }
                const auto end = std::lower_bound(obstacles.begin(), obstacles.end(), bottom,
                                                  [](const Span &e, double v) { return e.lo < v; });
                for (auto it = obstacles.begin(); it != end; ++it) {
                    if (it->hi > s.lo + f) {
                        collided = true;
                        jump = std::min(jump, it->lo - s.hi);
                    }
                }
            }
        }
        if (!collided)
            return f;
        // Jump to just clear of the lowest blocking span; a jump that gains nothing steps.
        f = jump < f ? jump : f - 0.5 * cell;
        if (f < -NestGeometry::kSheetEdgeSlack)
            return std::nullopt;
    }
    return std::nullopt;
}

std::pair<double, double> SemiPlacementRun::scoreDiscPosition(const Disc &disc, int column,
                                                               double offsetY) const
{
    const double sheetHeight = geometry.box.height();
    int tight = 0;
    double gapSum = 0.0;
    for (int i = 0; i < disc.columnCount; ++i) {
        const SpanList &own = disc.columns[static_cast<size_t>(i)];
        if (own.empty())
            continue;
        double top = own.front().hi + offsetY;
        for (const Span &s : own)
            top = std::max(top, s.hi + offsetY);
        const SpanList &obstacles = raster.columns[static_cast<size_t>(column + i)];
        const auto next = std::lower_bound(obstacles.begin(), obstacles.end(), top - 1e-6,
                                           [](const Span &e, double v) { return e.lo < v; });
        const double limit = next == obstacles.end() ? sheetHeight : std::min(sheetHeight, next->lo);
        const double gap = std::max(0.0, limit - top);
        if (gap < 0.5 * geometry.cell)
            ++tight;
        gapSum += gap;
    }
    double bonus = 0.0;
    if (engine.orientationPreference != 0) {
        const bool tall = disc.height > disc.columnCount * geometry.cell;
        bonus = (engine.orientationPreference == 1) == tall ? 1500.0 : -1500.0;
    }
    const double score = 10.0 * tight - 100.0 * column + offsetY - 2.0 * gapSum
        - 0.01 * disc.orientationPenalty + bonus;
    return {score, gapSum};
}

DiscFit SemiPlacementRun::bestDiscFit(const DiscArray &discs)
{
    if (engine.isCancelled())
        return {};
    if (!fitMemo.empty()) {
        const auto hit = fitMemo.find(&discs);
        if (hit != fitMemo.end())
            return hit->second;
    }
    const double sheetHeight = geometry.box.height();
    const double sheetWidth = geometry.box.width();
    DiscFit best;
    int bestWidth = 0;
    for (int j = 0; j < 4; ++j) {
        const Disc &disc = discs[j];
        if (!disc.valid || disc.columnCount > geometry.columnCount)
            continue;
        for (int c = 0; c + disc.columnCount <= geometry.columnCount; ++c) {
            if (engine.isCancelled())
                return {};
            // The last column may reach past the sheet's right edge; the shape itself may not.
            if (c * geometry.cell + disc.width > sheetWidth + NestGeometry::kSheetEdgeSlack)
                break;
            const int width = std::max(raster.usedColumns, c + disc.columnCount);
            // When the used length decides, the width only grows with the column and a wider
            // fit, or an equally wide one further right, never wins: the columns of this
            // orientation further right need no slide.
            if (engine.minimiseUsedLength && best.found
                && (width > bestWidth || (width == bestWidth && c > best.column)))
                break;
            const std::optional<double> f = slideDisc(raster, disc, c, sheetHeight, geometry.cell, engine);
            if (!f)
                continue;
            const auto [score, gapSum] = scoreDiscPosition(disc, c, *f);
            const DiscFit candidate{true, c, *f, j, gapSum, score};
            if (!best.found || betterFit(candidate, width, best, bestWidth, engine.minimiseUsedLength)) {
                best = candidate;
                bestWidth = width;
            }
        }
    }
    if (engine.isCancelled())
        return {};
    if (fitMemo.size() < kFitMemoLimit)
        fitMemo.emplace(&discs, best);
    return best;
}

void SemiPlacementRun::buildPairDiscs(int position)
{
    const int g = groupAt(position);
    const DiscArrayPtr singles = shapeDiscs(position);
    DiscArray &pair = pairDiscs[static_cast<size_t>(position)];
    for (int j = 0; j < 4; ++j) {
        const Disc &single = (*singles)[j];
        if (!single.valid)
            continue;
        const PolygonGroup rotated = rotateGroup(groups[g], single.angle);
        const ChainResult r = chainSearch(sameShapeKey[g], groupLoops(rotated), single.angle,
                                          engine.spacing, [this] { return engine.isCancelled(); });
        if (!r.found || r.saving < 0.03)
            continue;
        const QPolygonF first = offsetOutline(rotated.contour, geometry.halfSpacing);
        if (first.size() <= 2)
            continue;
        QPolygonF second = rotate180About(rotated.contour, rotated.contour.boundingRect().center());
        second.translate(r.offset);
        second = offsetOutline(second, geometry.halfSpacing);
        if (second.size() <= 2)
            continue;
        const QRectF u = first.boundingRect().united(second.boundingRect());
        const double columns = std::ceil(u.width() / geometry.cell);
        if (!(columns <= geometry.columnCount))
            continue;
        Disc &d = pair[j];
        d.angle = single.angle;
        d.minX = u.left();
        d.minY = u.top();
        d.width = u.width();
        d.height = u.height();
        d.columnCount = std::max(1, static_cast<int>(columns));
        d.orientationPenalty = 0.0;
        d.columns.assign(static_cast<size_t>(d.columnCount), SpanList{{0.0, u.height()}});
        d.valid = true;
        pairOffsets[static_cast<size_t>(position)][j] = r.offset;
    }
    pairBuilt[static_cast<size_t>(position)] = true;
}

SemiCandidate SemiPlacementRun::semiCandidateSearch(const QList<int> &waiting)
{
    SemiCandidate best;
    double bestMerit = 0.0;
    for (int p : waiting) {
        if (engine.isCancelled())
            return {};
        const int g = groupAt(p);
        if (g < 0) {
            if (p >= 0 && p < positionCount && !done[static_cast<size_t>(p)]) {
                done[static_cast<size_t>(p)] = true;
                --remaining;
            }
            continue;
        }
        const QRectF box = groups[g].contour.boundingRect();
        double area = box.width() * box.height();
        DiscFit f;
        bool pair = false;
        const int partner = partnerOf[static_cast<size_t>(p)];
        if (prePairingOn && partner >= 0 && !done[static_cast<size_t>(partner)]) {
            if (!pairBuilt[static_cast<size_t>(p)])
                buildPairDiscs(p);
            f = bestDiscFit(pairDiscs[static_cast<size_t>(p)]);
            if (f.found) {
                area *= pairWeight[static_cast<size_t>(p)];
                pair = true;
            }
        }
        if (!f.found) {
            f = bestDiscFit(*shapeDiscs(p));
            if (!f.found)
                continue;
        }
        // The gap sum dominates: the shape that leaves the least free height behind it wins.
        const double merit = std::min(0.3 * area, 600000.0) - 1000000.0 * f.gapSum + f.score;
        if (!best.found || merit > bestMerit) {
            best = {true, p, f.column, f.offsetY, f.discIndex, pair};
            bestMerit = merit;
        }
    }
    return best;
}

} // namespace NestRaster
