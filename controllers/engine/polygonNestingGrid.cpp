// Grid candidates of the no-fit-polygon placer: regular grids of corner positions over the
// search windows, tried best score first.
#include "polygonNestingNfp.h"

#include <algorithm>
#include <cmath>

namespace NfpPlacer {

qint64 gridStep(const RotationVariant &variant, const IntRect &window, bool fineSampling)
{
    const double s = std::sqrt(std::abs(ClipperLib::Area(variant.outline)));
    const double budget = fineSampling ? 500.0 : 400.0;
    const double factor = fineSampling ? 0.015 : 0.03;
    const double floorUnits = fineSampling ? 500.0 : 1000.0;
    qint64 d = fineSampling ? 75 : 150;
    if (s * factor >= floorUnits)
        d = qint64(double(qint64(s * factor)) * 0.15);

    // Column and row counts by integer division; their product is taken in double because a
    // sheet-sized window and a tiny part could overflow 64 bits at the largest coordinates.
    const qint64 columns = (window.maxX - window.minX) / d;
    const qint64 rows = (window.maxY - window.minY) / d;
    const double estimate = double(columns) * double(rows);
    if (estimate > budget)
        d = qint64(double(d) / std::sqrt(budget / estimate));
    return std::max<qint64>(d, 1);
}

void gridCandidatesForGroup(GridGroupSearch &search)
{
    PlacementContext &context = search.context;
    const IntRect &c = context.state.containerBounds;
    QList<PlacementCandidate> candidates;
    for (const SearchWindow &window : search.searchWindows) {
        if (context.placementStopRequested())
            return;
        const RotationVariant &v = search.variants[window.variantIdx];
        const qint64 w = v.bounds.maxX - v.bounds.minX;
        const qint64 h = v.bounds.maxY - v.bounds.minY;
        const IntRect &box = window.bounds;
        if (box.maxX - box.minX < w || box.maxY - box.minY < h) {
            ++search.stats.skipSz;
            continue;
        }
        ++search.stats.tried;

        const qint64 d = gridStep(v, box, search.fineSampling);
        candidates.clear();
        for (qint64 y = box.maxY; y >= box.minY; y -= d) {
            for (qint64 x = box.minX; x <= box.maxX; x += d) {
                ++search.stats.grid;
                if (context.placementStopRequested())
                    return;
                if (x < c.minX || x + w > c.maxX || y < c.minY || y + h > c.maxY)
                    continue;
                candidates.append({x, y, context.candidateScore(v.bounds, x, y)});
            }
        }
        if (!takeFirstFeasibleCandidate(context, v, window.variantIdx, candidates,
                                        candidates.size(), search.best))
            return;
    }
}

} // namespace NfpPlacer
