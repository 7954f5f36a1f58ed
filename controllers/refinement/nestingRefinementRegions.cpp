// Feasible placement regions inside holes, from Minkowski sums of kernel paths, with a
// per-thread cache of finished sums and a per-search budget of point pairs.
#include "nestingRefinementKernel.h"

namespace NestingRefinement {

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Offsetting the sum by the spacing: round joins, 0.001 mm arc tolerance.
constexpr double kSumArcTolerance = 1000.0;
constexpr double kSumMiterLimit = 2.0;
constexpr quint64 kSumFixedCost = 280;

struct SumCache {
    std::unique_ptr<QHash<QByteArray, std::shared_ptr<const Paths>>> entries;
    quint64 totalCost = 0;
};

// One per thread, created on first insertion and released with the thread.
thread_local SumCache sumCache;

Paths translated(const Paths &paths, const IntPoint &by)
{
    Paths out = paths;
    for (Path &path : out) {
        for (IntPoint &p : path) {
            p.X += by.X;
            p.Y += by.Y;
        }
    }
    return out;
}

void appendRaw(QByteArray &key, const void *value)
{
    key.append(static_cast<const char *>(value), 8);
}

void appendInt64(QByteArray &key, qint64 value)
{
    appendRaw(key, &value);
}

// Ring count, then each ring's point count and points; false on a stop.
bool appendPaths(QByteArray &key, const Paths &paths, const StopPredicate &stop)
{
    appendInt64(key, static_cast<qint64>(paths.size()));
    for (const Path &path : paths) {
        if (stopRequested(stop))
            return false;
        appendInt64(key, static_cast<qint64>(path.size()));
        for (const IntPoint &p : path) {
            appendInt64(key, p.X);
            appendInt64(key, p.Y);
        }
    }
    return true;
}

bool sumKey(bool filled, double spacing, const Paths &a, const Paths &b, QByteArray &key,
            const StopPredicate &stop)
{
    key.append(filled ? 'M' : 'W');
    appendRaw(key, &spacing);
    return appendPaths(key, a, stop) && appendPaths(key, b, stop);
}

quint64 pointCount(const Paths &paths)
{
    quint64 n = 0;
    for (const Path &path : paths)
        n += path.size();
    return n;
}

// Takes nA·nB pairs from the budget, or nothing when the sum is too large or the budget short.
bool chargePairs(quint64 nA, quint64 nB, quint64 &pairBudget)
{
    if (nB == 0 || kMaxPairsPerSum / nB < nA || pairBudget < nA * nB)
        return false;
    pairBudget -= nA * nB;
    return true;
}

// One quad per pair of edges, edge j of a ring of a and edge i of a ring of nb: the band swept
// by the two boundaries. Each quad is oriented positively so the NonZero union fills it.
bool addEdgeQuads(ClipperLib::Clipper &clipper, const Paths &a, const Paths &nb, const StopPredicate &stop)
{
    Path quad(4);
    for (const Path &r : a) {
        if (r.empty())
            continue;
        for (const Path &s : nb) {
            if (s.empty())
                continue;
            for (size_t j = 0; j < r.size(); ++j) {
                if (stopRequested(stop))
                    return false;
                const IntPoint &r0 = r[j];
                const IntPoint &r1 = r[(j + 1) % r.size()];
                for (size_t i = 0; i < s.size(); ++i) {
                    if (i % 128 == 0 && stopRequested(stop))
                        return false;
                    const IntPoint &s0 = s[i];
                    const IntPoint &s1 = s[(i + 1) % s.size()];
                    quad[0] = IntPoint(r0.X + s0.X, r0.Y + s0.Y);
                    quad[1] = IntPoint(r1.X + s0.X, r1.Y + s0.Y);
                    quad[2] = IntPoint(r1.X + s1.X, r1.Y + s1.Y);
                    quad[3] = IntPoint(r0.X + s1.X, r0.Y + s1.Y);
                    if (!ClipperLib::Orientation(quad))
                        ClipperLib::ReversePath(quad);
                    // A degenerate quad (parallel edges) is refused by Clipper and adds nothing.
                    clipper.AddPath(quad, ClipperLib::ptSubject, true);
                }
            }
        }
    }
    return true;
}

void growBySpacing(Paths &sum, double spacing)
{
    if (spacing <= 0.0 || sum.empty())
        return;
    ClipperLib::ClipperOffset offset(kSumMiterLimit, kSumArcTolerance);
    offset.AddPaths(sum, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths grown;
    offset.Execute(grown, spacing * kKernelScale);
    sum = std::move(grown);
}

void cacheSum(const QByteArray &key, const Paths &sum)
{
    quint64 cost = static_cast<quint64>(key.size()) + kSumFixedCost;
    for (const Path &path : sum)
        cost += 16 * path.size() + 24;
    const qsizetype entries = sumCache.entries ? sumCache.entries->size() : 0;
    if (entries >= kCacheEntryLimit || cost > kCacheCostLimit || sumCache.totalCost + cost > kCacheCostLimit)
        return;
    if (!sumCache.entries)
        sumCache.entries = std::make_unique<QHash<QByteArray, std::shared_ptr<const Paths>>>();
    sumCache.entries->insert(key, std::make_shared<const Paths>(sum));
    sumCache.totalCost += cost;
}

} // namespace

bool minkowskiSum(const Paths &a, const Paths &b, double spacing, bool filled, quint64 &pairBudget,
                  const StopPredicate &stop, Paths &out)
{
    if (a.empty() || b.empty() || stopRequested(stop))
        return false;
    // The stationary shape is keyed at its origin, so one entry serves it at every position.
    IntPoint origin = a.front().empty() ? IntPoint(0, 0) : a.front().front();
    for (const IntPoint &p : a.front()) {
        origin.X = std::min(origin.X, p.X);
        origin.Y = std::min(origin.Y, p.Y);
    }
    const Paths normalised = translated(a, IntPoint(-origin.X, -origin.Y));
    QByteArray key;
    if (!sumKey(filled, spacing, normalised, b, key, stop))
        return false;
    if (sumCache.entries) {
        const auto hit = sumCache.entries->constFind(key);
        if (hit != sumCache.entries->constEnd()) {
            out = translated(**hit, origin);
            return !stopRequested(stop);
        }
    }
    if (!chargePairs(pointCount(normalised), pointCount(b), pairBudget))
        return false;

    Paths nb = b;
    for (Path &path : nb) {
        for (IntPoint &p : path)
            p = IntPoint(-p.X, -p.Y);
    }
    ClipperLib::Clipper clipper;
    if (!addEdgeQuads(clipper, normalised, nb, stop))
        return false;
    if (filled) {
        // The quads give only the band swept by the boundaries; a copy of each shape placed at
        // one point of the other fills the inside.
        const IntPoint nbFirst = nb.front().empty() ? IntPoint(0, 0) : nb.front().front();
        const IntPoint aFirst = normalised.front().empty() ? IntPoint(0, 0) : normalised.front().front();
        clipper.AddPaths(translated(normalised, nbFirst), ClipperLib::ptSubject, true);
        clipper.AddPaths(translated(nb, aFirst), ClipperLib::ptSubject, true);
    }
    if (stopRequested(stop))
        return false;
    Paths sum;
    if (!clipper.Execute(ClipperLib::ctUnion, sum, ClipperLib::pftNonZero, ClipperLib::pftNonZero)
        || stopRequested(stop))
        return false;
    growBySpacing(sum, spacing);
    if (stopRequested(stop))
        return false;
    cacheSum(key, sum);
    out = translated(sum, origin);
    return !stopRequested(stop);
}

bool subtractPaths(const Paths &subject, const Paths &clip, Paths &out, const StopPredicate &stop)
{
    if (stopRequested(stop))
        return false;
    if (subject.empty()) {
        out.clear();
        return true;
    }
    if (clip.empty()) {
        out = subject;
        return true;
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    Paths result;
    const bool done = clipper.Execute(ClipperLib::ctDifference, result, ClipperLib::pftNonZero,
                                      ClipperLib::pftNonZero);
    out = std::move(result);
    return done && !stopRequested(stop);
}

bool feasibleRegion(const PreparedRing &hole, const Prepared &moving, const QList<Prepared> &placed,
                    int ownerIndex, double spacing, quint64 &pairBudget, const StopPredicate &stop,
                    Paths &out)
{
    Paths band;
    if (!minkowskiSum({hole.path}, {moving.path}, spacing, false, pairBudget, stop, band))
        return false;
    // Translations that bring the moving outline's first vertex inside the hole, less those at
    // which the two boundaries come within the spacing.
    const IntPoint first = moving.path.front();
    const Paths start = translated({hole.path}, IntPoint(-first.X, -first.Y));
    if (!subtractPaths(start, band, out, stop))
        return false;
    const long double reach = static_cast<long double>(spacing) * spacing;
    for (qsizetype i = 0; i < placed.size(); ++i) {
        if (out.empty())
            break;
        if (stopRequested(stop))
            return false;
        if (i == ownerIndex || boxGapSquared(placed[i].bounds, hole.bounds) > reach)
            continue;
        Paths nfp;
        if (!minkowskiSum(placed[i].clipPaths, moving.clipPaths, spacing, true, pairBudget, stop, nfp))
            return false;
        Paths rest;
        if (!subtractPaths(out, nfp, rest, stop))
            return false;
        out = std::move(rest);
    }
    return !stopRequested(stop);
}

qsizetype sumCacheEntries()
{
    return sumCache.entries ? sumCache.entries->size() : 0;
}

quint64 sumCacheTotalCost()
{
    return sumCache.totalCost;
}

} // namespace NestingRefinement
