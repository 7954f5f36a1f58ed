// No-fit polygons: Minkowski sums through Clipper with a per-thread cache, and the NFP
// candidate search of one group.
#include "polygonNestingNfp.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

// NFP: the set of corner positions at which the moving part meets a committed part. It is the
// Minkowski sum of the committed outline with the moving outline reflected about its corner.

namespace NfpPlacer {

namespace {

// Per-thread store of sums, keyed on both paths moved to start at (0, 0), so every copy of a
// pair anywhere on the sheet hits one entry. Bounded, never evicted; the thread_local instance
// releases everything when its thread ends.
struct NfpCache {
    // Values are sums at the normalised origin. When the requested offset is zero the stored
    // object itself goes out to the caller, so results have to be treated as read-only.
    QHash<QByteArray, std::shared_ptr<ClipperLib::Paths>> entries;
    // Sum of entrySize() over the stored entries. It only grows, because no entry is removed while
    // the thread lives.
    qint64 bytes = 0;
};

// Each thread gets its own instance on first use, so lookups and inserts need no lock.
NfpCache &threadCache()
{
    thread_local NfpCache cache;
    return cache;
}

void appendInt64(QByteArray &key, qint64 value)
{
    key.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// The point count goes in first so that the border between the two paths of a key is unambiguous.
// Without it, 3 points followed by 5 could give the same bytes as 4 followed by 4. The starting
// vertex matters: the same loop begun at another vertex produces another key.
void appendNormalised(QByteArray &key, const ClipperLib::Path &path,
                      const ClipperLib::IntPoint &origin)
{
    appendInt64(key, qint64(path.size()));
    for (const ClipperLib::IntPoint &p : path) {
        appendInt64(key, p.X - origin.X);
        appendInt64(key, p.Y - origin.Y);
    }
}

QByteArray cacheKey(const ClipperLib::Path &pattern, const ClipperLib::IntPoint &p0,
                    const ClipperLib::Path &path, const ClipperLib::IntPoint &q0)
{
    QByteArray key;
    // Exact length: 4 bytes of version, two 8-byte counts and 16 bytes per point. A triangle with
    // a square takes 20 + 16 * 7 = 132 bytes.
    key.reserve(int(20 + 16 * (pattern.size() + path.size())));
    const qint32 version = 1;
    key.append(reinterpret_cast<const char *>(&version), sizeof version);
    appendNormalised(key, pattern, p0);
    appendNormalised(key, path, q0);
    return key;
}

// Estimates the memory of one entry: the key, a fixed overhead, 16 bytes per point and 24 per
// path. A 148-byte key with one 8-point path counts as 148 + 152 + 128 + 24 = 452.
qint64 entrySize(const QByteArray &key, const ClipperLib::Paths &sum)
{
    qint64 size = key.size() + 152;
    for (const ClipperLib::Path &p : sum)
        size += 16 * qint64(p.size()) + 24;
    return size;
}

ClipperLib::Path normalised(const ClipperLib::Path &path, const ClipperLib::IntPoint &origin)
{
    return translatePath(path, -origin.X, -origin.Y);
}

} // namespace

bool nfpCacheAccepts(int entries, qint64 bytes, qint64 entrySize)
{
    // Testing the entry alone first bounds the addition in the last test. An entry that fills the
    // byte budget exactly is still accepted. Once a limit is reached, new sums are simply
    // recomputed at each request.
    return entrySize <= kNfpCacheMaxBytes && entries < kNfpCacheMaxEntries
        && bytes + entrySize <= kNfpCacheMaxBytes;
}

// Reports the cache of the calling thread only; a call from another thread shows that thread's own
// figures.
NfpCacheUsage nfpCacheUsage()
{
    const NfpCache &cache = threadCache();
    return {int(cache.entries.size()), cache.bytes};
}

std::shared_ptr<ClipperLib::Paths> translatePaths(const std::shared_ptr<ClipperLib::Paths> &paths,
                                                  ClipperLib::IntPoint offset)
{
    // No copy for a zero offset: the caller then shares the object with the cache and must not
    // change it.
    if (offset.X == 0 && offset.Y == 0)
        return paths;
    auto moved = std::make_shared<ClipperLib::Paths>();
    moved->reserve(paths->size());
    for (const ClipperLib::Path &p : *paths)
        moved->push_back(translatePath(p, offset.X, offset.Y));
    return moved;
}

// Moving either input moves the sum by the same amount, so the sum is made or looked up with both
// paths starting at (0, 0) and then shifted by p0 + q0. With p0 = (100, 50) and q0 = (300, 20) the
// shift is (400, 70). The optional flag is set to false on a cache hit and to true on a miss.
std::shared_ptr<ClipperLib::Paths> minkowskiNfp(const ClipperLib::Path &pattern,
                                                const ClipperLib::Path &path, bool *computed)
{
    // front() is undefined on an empty path, so such a path gets the origin (0, 0).
    const ClipperLib::IntPoint p0 = pattern.empty() ? ClipperLib::IntPoint(0, 0) : pattern.front();
    const ClipperLib::IntPoint q0 = path.empty() ? ClipperLib::IntPoint(0, 0) : path.front();
    const ClipperLib::IntPoint offset(p0.X + q0.X, p0.Y + q0.Y);

    NfpCache &cache = threadCache();
    const QByteArray key = cacheKey(pattern, p0, path, q0);
    const auto hit = cache.entries.constFind(key);
    if (hit != cache.entries.constEnd()) {
        if (computed)
            *computed = false;
        return translatePaths(hit.value(), offset);
    }

    auto sum = std::make_shared<ClipperLib::Paths>();
    // An empty input leaves the sum empty, and that empty result is cached like others. The last
    // argument says that the path is closed.
    if (!pattern.empty() && !path.empty())
        ClipperLib::MinkowskiSum(normalised(pattern, p0), normalised(path, q0), *sum, true);
    if (computed)
        *computed = true;

    const qint64 size = entrySize(key, *sum);
    // A refused sum is still returned below; refusal costs only the time of computing it again.
    if (nfpCacheAccepts(int(cache.entries.size()), cache.bytes, size)) {
        cache.entries.insert(key, sum);
        cache.bytes += size;
    }
    return translatePaths(sum, offset);
}

namespace {

// Coordinates are thousandths of a millimetre; this conversion serves the log output.
double mm(qint64 units)
{
    return double(units) / 1000.0;
}

// Class key of a shape key (group index times 4 plus rotation), -1 for none.
qint64 classKey(int shapeKey, const QList<int> &shapeClass)
{
    if (shapeKey < 0)
        return -1;
    // Groups with equal shapeClass share a key per rotation. Shape key 13 is group 3, rotation 1;
    // if that group has class 2, the result is 2 * 4 + 1 = 9.
    return qint64(shapeClass[shapeKey / 4]) * 4 + shapeKey % 4;
}

// The moving outline reflected about the variant's corner: each point a becomes corner - a.
ClipperLib::Path reflectedMovingOutline(const RotationVariant &v)
{
    // Takes the first usable outline: the one meant for NFPs if it has at least 3 points, then the
    // grown one, then the plain one.
    const ClipperLib::Path &source = v.nfpOutline.size() > 2 ? v.nfpOutline
        : (!v.inflatedOutline.empty() ? v.inflatedOutline : v.outline);
    ClipperLib::Path reflected;
    reflected.reserve(source.size());
    for (const ClipperLib::IntPoint &a : source)
        reflected.emplace_back(v.bounds.minX - a.X, v.bounds.minY - a.Y);
    return reflected;
}

// Tells whether a part of size w by h could link this committed box to a free region. The box is
// widened by w and h on both sides: a box ending at x = 100 with w = 30 still matters to a region
// starting at 120. With no free boxes given, nothing is filtered out.
bool isRelevant(const IntRect &box, const QList<IntRect> &freeBoxes, qint64 w, qint64 h)
{
    if (freeBoxes.isEmpty())
        return true;
    for (const IntRect &f : freeBoxes) {
        if (f.minX <= box.maxX + w && f.maxX >= box.minX - w && f.minY <= box.maxY + h
            && f.maxY >= box.minY - h)
            return true;
    }
    return false;
}

void appendMoved(ClipperLib::Paths &out, const ClipperLib::Paths &paths, qint64 dx, qint64 dy)
{
    for (const ClipperLib::Path &p : paths)
        out.push_back(translatePath(p, dx, dy));
}

// Collects the NFPs of the committed parts that can meet the variant in a free region.
// Returns false when a stop was requested.
bool collectNfps(NfpGroupSearch &search, const RotationVariant &v, const ClipperLib::Path &reflected,
                 qint64 movingClass, ClipperLib::Paths &nfps)
{
    const NfpPlacementState &state = search.context.state;
    const qint64 w = v.bounds.maxX - v.bounds.minX;
    const qint64 h = v.bounds.maxY - v.bounds.minY;
    // The committed NFP outlines, bounds, shape keys and offsets are parallel lists, so j must
    // name the same part in all of them.
    for (size_t j = 0; j < state.committedNfpOutlines.size(); ++j) {
        if (search.context.placementStopRequested())
            return false;
        if (!isRelevant(state.committedNfpBounds[qsizetype(j)], search.freeRegionBounds, w, h))
            continue;
        const int k = state.committedShapeKeys[qsizetype(j)];
        const auto [ox, oy] = state.committedOffsets[qsizetype(j)];
        if (movingClass >= 0 && k >= 0) {
            // Copies of one class may come from loops drawn at different places, so the memo
            // holds the sum for the committed outline moved to put its variant's corner at
            // (0, 0); each use moves it to that part's own corner.
            const RotationVariant &committed = search.variantsByGroup[k / 4][k % 4];
            // The committed class fills the low 32 bits and the moving class the bits above, which
            // needs class keys that are not negative and fit in 32 bits. Committed 9 and moving 4
            // give 4 * 2^32 + 9.
            const qint64 memoKey = classKey(k, search.shapeClass) | (movingClass << 32);
            auto memo = search.nfpMemo.constFind(memoKey);
            if (memo == search.nfpMemo.constEnd()) {
                std::shared_ptr<ClipperLib::Paths> value;
                if (committed.nfpOutline.size() > 2) {
                    bool computed = false;
                    value = minkowskiNfp(reflected,
                                         translatePath(committed.nfpOutline, -committed.bounds.minX,
                                                       -committed.bounds.minY),
                                         &computed);
                    // Counts sums really computed; hits in the per-thread cache are left out.
                    if (computed)
                        ++search.stats.minkCalls;
                } else {
                    // An empty sum is memoised as a marker: later copies of this class skip the
                    // attempt and go straight to the direct sum below.
                    value = std::make_shared<ClipperLib::Paths>();
                }
                memo = search.nfpMemo.insert(memoKey, value);
            }
            if (!memo.value()->empty()) {
                // The committed offset is the placed corner minus bounds.min, so adding the two
                // restores the placed corner. With minX = 10 and an offset of 90, the sum moves by
                // 100.
                appendMoved(nfps, *memo.value(), committed.bounds.minX + ox, committed.bounds.minY + oy);
                continue;
            }
        }
        bool computed = false;
        // Reached by parts without a shape key, such as fixed ones, and by pairs whose memoised
        // sum is empty. This outline is already in sheet coordinates, so the result needs no
        // further move.
        const auto direct = minkowskiNfp(reflected, state.committedNfpOutlines[j], &computed);
        if (computed)
            ++search.stats.minkCalls;
        nfps.insert(nfps.end(), direct->begin(), direct->end());
    }
    return true;
}

// Grid step as 3 % of the square root of the area, or 1.5 % when sampling finely, with floors of 1
// mm and 0.5 mm. A 100 x 100 mm part gives 3000 units; a 20 x 20 mm part would give 600 and is
// raised to 1000. The area is signed by orientation, hence the abs.
qint64 nfpSamplingStep(const RotationVariant &v, bool fineSampling)
{
    const double s = std::sqrt(std::abs(ClipperLib::Area(v.outline)));
    if (!fineSampling)
        return s * 0.03 >= 1000.0 ? qint64(s * 0.03) : 1000;
    return s * 0.015 >= 500.0 ? qint64(s * 0.015) : 500;
}

bool insideInnerFit(qint64 x, qint64 y, qint64 w, qint64 h, const IntRect &c)
{
    return x >= c.minX && x + w <= c.maxX && y >= c.minY && y + h <= c.maxY;
}

// Vertices of every free path and a coarse grid inside it. Returns false on a stop request.
bool sampleCandidates(NfpGroupSearch &search, const RotationVariant &v, const ClipperLib::Paths &free,
                      QList<PlacementCandidate> &candidates)
{
    PlacementContext &context = search.context;
    const IntRect &c = context.state.containerBounds;
    const qint64 w = v.bounds.maxX - v.bounds.minX;
    const qint64 h = v.bounds.maxY - v.bounds.minY;
    const qint64 step = std::max<qint64>(nfpSamplingStep(v, search.fineSampling), 1);
    for (const ClipperLib::Path &path : free) {
        if (path.size() <= 2)
            continue;
        if (context.placementStopRequested())
            return false;
        // Vertices of the free area are corner positions where the part meets neighbours or the
        // container, so they tend to score high on contact.
        for (const ClipperLib::IntPoint &p : path) {
            if (context.placementStopRequested())
                return false;
            if (insideInnerFit(p.X, p.Y, w, h, c))
                candidates.append({p.X, p.Y, context.candidateScore(v.bounds, p.X, p.Y)});
        }
        const IntRect box = pathBounds(path);
        // A tenth of the extent keeps the grid coarse on large paths, and the step keeps it from
        // getting too dense on small ones. With a step of 3000, a width of 50000 gives columns
        // 5000 apart, while a width of 20000 uses 3000 and gives 7 columns. Both steps must stay
        // positive or the loops would not end.
        const qint64 stepX = std::max((box.maxX - box.minX) / 10, step);
        const qint64 stepY = std::max((box.maxY - box.minY) / 10, step);
        for (qint64 y = box.maxY; y >= box.minY; y -= stepY) {
            if (context.placementStopRequested())
                return false;
            for (qint64 x = box.minX; x <= box.maxX; x += stepX) {
                if (context.placementStopRequested())
                    return false;
                // PointInPolygon returns -1 on the boundary, which counts as inside here. Only
                // this path is tested, not holes within it, so the later trial has the last word.
                if (insideInnerFit(x, y, w, h, c)
                    && ClipperLib::PointInPolygon(ClipperLib::IntPoint(x, y), path) != 0)
                    candidates.append({x, y, context.candidateScore(v.bounds, x, y)});
            }
        }
    }
    return true;
}

} // namespace

// Works through the variants one by one: sums, union, subtraction from the allowed corner
// positions, sampling, then trials in score order. search.best carries over between variants, so
// it ends with the best-scoring one. A stop returns early and leaves there what earlier variants
// found.
void nfpCandidatesForGroup(NfpGroupSearch &search)
{
    PlacementContext &context = search.context;
    const IntRect &c = context.state.containerBounds;
    const qint64 cw = c.maxX - c.minX;
    const qint64 ch = c.maxY - c.minY;
    qDebug() << "NFP: trying" << search.variants.size() << "rotation variants for group"
             << search.groupIndex << search.groups[search.groupIndex].name << "container:"
             << mm(cw) << "x" << mm(ch);

    for (int i = 0; i < search.variants.size(); ++i) {
        if (context.placementStopRequested())
            return;
        const RotationVariant &v = search.variants[i];
        const qint64 w = v.bounds.maxX - v.bounds.minX;
        const qint64 h = v.bounds.maxY - v.bounds.minY;
        qDebug() << "  Variant" << i << "rotation=" << v.rotation << "size:" << mm(w) << "x"
                 << mm(h) << "container:" << mm(cw) << "x" << mm(ch);
        // Also guards the inner-fit rectangle below, whose sides would turn negative for a part
        // larger than the container.
        if (cw < w || ch < h) {
            qDebug() << "    SKIPPED: too large for container";
            continue;
        }
        const ClipperLib::Path reflected = reflectedMovingOutline(v);
        if (reflected.size() <= 2)
            continue;
        search.stats.reflVerts = int(reflected.size());
        const qint64 movingClass = classKey(v.shapeKey, search.shapeClass);

        QElapsedTimer timer;
        timer.start();
        ClipperLib::Paths nfps;
        if (!collectNfps(search, v, reflected, movingClass, nfps))
            return;
        // restart() returns the elapsed time and resets the timer, so each phase is measured on
        // its own and added up over the variants.
        search.stats.minkMs += timer.restart();
        search.stats.unionInputs += int(nfps.size());

        ClipperLib::Paths unionPaths;
        if (!nfps.empty()) {
            ClipperLib::Clipper merger;
            merger.AddPaths(nfps, ClipperLib::ptSubject, true);
            // Overlapping NFPs merge into one forbidden area. With no NFPs the union stays empty
            // and the whole inner-fit rectangle is free.
            merger.Execute(ClipperLib::ctUnion, unionPaths, ClipperLib::pftNonZero,
                           ClipperLib::pftNonZero);
        }
        search.stats.unionMs += timer.restart();

        // Corner positions that keep the part's box inside the container's box. In a container
        // 1000 wide, a part 300 wide may have its corner from minX to minX + 700.
        ClipperLib::Path innerFit{{c.minX, c.minY}, {c.maxX - w, c.minY},
                                  {c.maxX - w, c.maxY - h}, {c.minX, c.maxY - h}};
        ClipperLib::Clipper cutter;
        cutter.AddPath(innerFit, ClipperLib::ptSubject, true);
        if (!unionPaths.empty())
            cutter.AddPaths(unionPaths, ClipperLib::ptClip, true);
        ClipperLib::Paths free;
        cutter.Execute(ClipperLib::ctDifference, free, ClipperLib::pftNonZero,
                       ClipperLib::pftNonZero);
        search.stats.diffMs += timer.restart();
        if (free.empty())
            continue;

        QList<PlacementCandidate> candidates;
        if (!sampleCandidates(search, v, free, candidates))
            return;
        if (candidates.isEmpty())
            continue;
        // False means a stop, not a failed search: a variant for which no candidate fits still
        // returns true and the loop goes on. At least one candidate is tried even if the limit is
        // zero or negative.
        if (!takeFirstFeasibleCandidate(context, v, i, candidates,
                                        std::max(1, search.candidateLimit), search.best))
            return;
        search.stats.sampleMs += timer.elapsed();
    }
}

} // namespace NfpPlacer
