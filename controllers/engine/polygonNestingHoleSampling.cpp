// Sample positions along one axis of an opening, the try order of the fillers of an opening
// and of the leftovers, and the budgets of the hole-first pass.
#include "polygonNestingHoleFirst.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace HoleFirst {

// Reads the environment on the first call only, so a later change of the variable has no effect. A
// set value below 4, or text that doesn't parse and so converts to 0, gives 4.
int axisSampleLimit()
{
    static const int limit = qEnvironmentVariableIsSet("QUILLON_HOLE_AXIS_SAMPLES")
        ? std::max(4, qEnvironmentVariableIntValue("QUILLON_HOLE_AXIS_SAMPLES"))
        : 64;
    return limit;
}

// Picks entries evenly by index, keeping the first and the last. Nine values with limit 5 give q =
// 8 / 4 = 2 and indexes 0, 2, 4, 6, 8. The early return also keeps limit 1 from dividing by zero.
void thinSamples(QList<double> &values, int limit)
{
    const qsizetype count = values.size();
    if (limit < 2 || count <= limit)
        return;
    const double q = double(count - 1) / double(limit - 1);
    QList<double> kept;
    kept.reserve(limit);
    for (int i = 0; i < limit; ++i) {
        const qint64 index = std::clamp<qint64>(std::llround(i * q), 0, count - 1);
        kept.append(values[index]);
    }
    values = kept;
}

// Appends ascending positions for a part of size extent to out, leaving entries already there
// untouched. An empty range (lo above hi) adds nothing.
void sampleAxisPositions(Axis axis, double lo, double hi, double extent,
                         const QList<PolygonGroup> &neighbours, double spacing, bool legacyMode,
                         QList<double> &out)
{
    if (lo > hi)
        return;
    const int limit = axisSampleLimit();

    QList<double> values = {lo, hi, (lo + hi) * 0.5};
    if (hi - lo > 0.5) {
        values.append(lo + 0.25);
        values.append(hi - 0.25);
    }
    // A quarter of the part's size, held between 5 and 25: extent 60 steps by 15, 200 by 25 and 8
    // by 5.
    const double step = extent * 0.25 > 25.0 ? 25.0 : std::max(extent * 0.25, 5.0);
    for (double v = lo; v <= hi + 0.01; v += step)
        values.append(std::min(v, hi));
    for (const PolygonGroup &g : neighbours) {
        const QRectF r = g.contour.boundingRect();
        const double start = axis == Axis::X ? r.left() : r.top();
        const double size = axis == Axis::X ? r.width() : r.height();
        // Positions that put the part just past or just before the neighbour, with the spacing and
        // 0.25 of extra clearance between them.
        values.append(start + size + spacing + 0.25);
        values.append(start - extent - spacing - 0.25);
    }
    values.erase(std::remove_if(values.begin(), values.end(),
                                [&](double v) { return v < lo - 0.01 || v > hi + 0.01; }),
                 values.end());
    std::sort(values.begin(), values.end());

    const qsizetype first = out.size();
    for (double v : std::as_const(values)) {
        // Compares only with values added by this call; the first one goes in unchecked, because
        // out.last() could belong to an earlier call.
        if (out.size() == first || std::abs(v - out.last()) >= 0.05)
            out.append(v);
    }
    // Only this call's tail is thinned. Legacy mode keeps every sample.
    if (!legacyMode && out.size() - first > limit) {
        QList<double> mine = out.mid(first);
        thinSamples(mine, limit);
        out.resize(first);
        out.append(mine);
    }
}

// Tries the filler upright and turned by a quarter, padded by the spacing on both sides. A 40 x 20
// filler with spacing 5 in a 60 x 30 opening pads to 50 x 30: only upright fits, fit is max(30/30,
// 50/60) = 1 and the area ratio is 800/1800.
std::optional<FillerCandidate> fillerCandidate(int fillerIndex, const QRectF &filler,
                                               const QRectF &opening, double spacing)
{
    const double w = filler.width(), h = filler.height();
    const double W = opening.width(), H = opening.height();
    const double pw = w + 2.0 * spacing, ph = h + 2.0 * spacing;
    const auto ratio = [](double padded, double side) { return side > 1.0 ? padded / side : padded; };
    const bool upright = pw <= W + 0.01 && ph <= H + 0.01;
    const bool turned = ph <= W + 0.01 && pw <= H + 0.01;
    if (!upright && !turned)
        return std::nullopt;
    double fit = -std::numeric_limits<double>::infinity();
    if (upright)
        fit = std::max(ratio(ph, H), ratio(pw, W));
    if (turned)
        fit = std::max(fit, std::max(ratio(pw, H), ratio(ph, W)));
    return FillerCandidate{fillerIndex, fit, (w * h) / std::max(W * H, 1.0)};
}

// Orders preferred ids first, then the tighter fit, then the larger area share.
bool compareFillerCandidates(const FillerCandidate &a, const FillerCandidate &b,
                             const QList<PolygonGroup> &fillers, const QSet<int> &preferred)
{
    const bool aPreferred = preferred.contains(fillers[a.fillerIndex].id);
    const bool bPreferred = preferred.contains(fillers[b.fillerIndex].id);
    if (aPreferred != bPreferred)
        return aPreferred;
    if (std::abs(a.fitRatio - b.fitRatio) > 1e-9)
        return a.fitRatio > b.fitRatio;
    return a.areaRatio > b.areaRatio;
}

bool compareLeftoverFillers(const PolygonGroup &a, const PolygonGroup &b, const QSet<int> &preferred)
{
    const bool aPreferred = preferred.contains(a.id);
    const bool bPreferred = preferred.contains(b.id);
    if (aPreferred != bPreferred)
        return aPreferred;
    const QRectF ra = a.contour.boundingRect(), rb = b.contour.boundingRect();
    return ra.width() * ra.height() > rb.width() * rb.height();
}

qint64 holeBudgetFromEnvironment()
{
    if (!qEnvironmentVariableIsSet("QUILLON_HOLE_BUDGET_MS"))
        return 2500;
    return std::max<qint64>(1, qEnvironmentVariableIntValue("QUILLON_HOLE_BUDGET_MS"));
}

bool legacyModeFromEnvironment()
{
    return qEnvironmentVariableIntValue("QUILLON_HOLE_LEGACY") == 1;
}

// Shares the budget among the openings plus one, at least two shares: 2500 over 9 openings gives
// 250 each, while a single opening gets 1250, cut to 500.
qint64 openingBudgetMs(qint64 holeBudgetMs, qsizetype openingCount, bool legacyMode)
{
    if (legacyMode)
        return std::numeric_limits<qint64>::max();
    const qint64 share = holeBudgetMs / std::max<qint64>(2, qint64(openingCount) + 1);
    return std::clamp<qint64>(share, 1, 500);
}

// The slice counts from the time already spent, but ends at least 1 ms before the opening's budget
// does. With budget 100 the slice is 50: elapsed 30 gives 80, elapsed 70 gives 99 instead of 120.
qint64 exactDeadlineMs(qint64 openingBudgetMs, qint64 openingElapsedMs)
{
    qint64 slice = 5;
    if (openingBudgetMs > 201)
        slice = 100;
    else if (openingBudgetMs >= 12)
        slice = openingBudgetMs / 2;
    return std::min(std::max<qint64>(openingBudgetMs - 1, 0), openingElapsedMs + slice);
}

} // namespace HoleFirst
