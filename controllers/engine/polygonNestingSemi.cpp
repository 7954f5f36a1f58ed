// The semi-discrete raster placer: raster set-up from fixed groups, shape keys, the placement
// loops and the commits that write placements into the raster and the result.
#include "polygonNestingSemi.h"
#include "polygonNestingGeometry.h"
#include "sharedCache.h"

#include <QDebug>
#include <QRectF>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace NestRaster {

using namespace NestGeometry;

namespace {

// Places polygon groups on a rectangular sheet cut into vertical columns, each holding a list of
// occupied height spans. semiDiscretePlacement sets up a SemiPlacementRun, loads the fixed groups
// into its raster, builds the shape keys, may reserve same-shape pairs, and then runs the batch
// loop or the in-order loop. Both loops take a column and an offset from bestDiscFit and commit
// them, so that each placement becomes an obstacle for the next. Two caches defined here outlive a
// run: whole starting rasters per thread, and spans of single fixed groups per process.
constexpr std::uint64_t kRasterCacheByteLimit = 32ull * 1024 * 1024;
constexpr int kRasterCacheEntryLimit = 64;
// Beyond this the raster alone would take gigabytes; such a sheet is a unit mistake.
constexpr int kMaxColumns = 4000000;

// Nothing is evicted: once a limit is reached, new rasters are not stored, while the stored ones
// go on serving hits. `bytes` is the sum of rasterBytes over the entries and has to grow with
// every insert.
struct StartingRasterCache {
    QHash<QByteArray, std::shared_ptr<const ObstacleRaster>> entries;
    std::uint64_t bytes = 0;
};

// Created on first use by a thread and destroyed when that thread ends.
StartingRasterCache &threadRasterCache()
{
    thread_local StartingRasterCache cache;
    return cache;
}

// The sheet box and the column width, as every raster key begins.
void appendRasterKey(QByteArray &key, const RasterGeometry &geometry)
{
    appendKeyDouble(key, geometry.box.x());
    appendKeyDouble(key, geometry.box.y());
    appendKeyDouble(key, geometry.box.width());
    appendKeyDouble(key, geometry.box.height());
    appendKeyDouble(key, geometry.cell);
}

// Built from outline coordinates, not group ids, so equal outlines share a raster whatever they
// are called. The order of the groups counts: the same groups listed differently make another key.
QByteArray startingRasterKey(const RasterGeometry &geometry, double spacing,
                             const QList<PolygonGroup> &fixed)
{
    QByteArray key("semi-obstacles-v1");
    appendRasterKey(key, geometry);
    appendKeyDouble(key, spacing);
    appendKeyCount(key, fixed.size());
    for (const PolygonGroup &group : fixed) {
        appendKeyLoop(key, group.contour);
        // The count shows where the holes of one group end; without it a hole could read as the
        // contour of the next group.
        appendKeyCount(key, group.holes.size());
        for (const QPolygonF &hole : group.holes)
            appendKeyLoop(key, hole);
    }
    return key;
}

// An estimate from reserved capacity, not from used length. A raster with room for 1000 columns of
// 4 spans each counts 160 + 24000 + 64000 bytes plus its key.
std::uint64_t rasterBytes(const ObstacleRaster &raster, const QByteArray &key)
{
    std::uint64_t bytes = 160 + static_cast<std::uint64_t>(key.capacity())
        + raster.columns.capacity() * 24;
    for (const SpanList &column : raster.columns)
        bytes += column.capacity() * 16;
    return bytes;
}

// The spans of one fixed group, column by column, in sheet-box coordinates.
struct FixedSpans {
    struct Column {
        int index;
        SpanList spans;
    };
    // Ascending by index and limited to raster columns the grown outline may reach; a column may
    // hold no span.
    std::vector<Column> columns;
};
using FixedSpansPtr = std::shared_ptr<const FixedSpans>;

constexpr std::uint64_t kFixedSpanCacheByteLimit = 16ull * 1024 * 1024;
constexpr int kFixedSpanCacheEntryLimit = 4096;

// One cache for the process: the engine calls of a pass set the same groups on the sheet again
// and again (each fill or resettle call differs from the last by a group or two), on threads of
// their own.
SharedCache<FixedSpans> &fixedSpanCache()
{
    // Initialised once, even when several threads arrive here together.
    static SharedCache<FixedSpans> cache(kFixedSpanCacheEntryLimit, kFixedSpanCacheByteLimit);
    return cache;
}

// The column count and the half spacing belong in the key because buildFixedSpans cuts off columns
// at the first and grows the outline by the second.
QByteArray fixedSpanKey(const RasterGeometry &geometry, const PolygonGroup &group)
{
    QByteArray key("semi-fixed-v1");
    appendRasterKey(key, geometry);
    appendKeyCount(key, geometry.columnCount);
    appendKeyDouble(key, geometry.halfSpacing);
    appendKeyLoop(key, group.contour);
    appendKeyCount(key, group.holes.size());
    for (const QPolygonF &hole : group.holes)
        appendKeyLoop(key, hole);
    return key;
}

// Spans of one fixed group, not clipped to the sheet box; nothing when `stop` turned true
// while they were cut.
FixedSpansPtr buildFixedSpans(const RasterGeometry &geometry, const PolygonGroup &group,
                              const StopTest &stop)
{
    // An empty result and a null one differ: empty means the group covers no column, being
    // degenerate or beside the sheet, and is a valid answer to keep; null means the cut was
    // stopped.
    auto out = std::make_shared<FixedSpans>();
    if (group.contour.size() <= 2)
        return out;
    // Each side carries half of the spacing: fixed outlines grow by it here, and buildPairDiscs
    // grows the moving outlines by the same amount. Holes shrink for the same reason.
    const QPolygonF grown = offsetOutline(group.contour, geometry.halfSpacing);
    if (grown.size() <= 2)
        return out;
    const QList<QPolygonF> holes = shrunkHoles(group.holes, geometry.halfSpacing);
    const QRectF box = grown.boundingRect();
    const QRectF &sheet = geometry.box;
    // Rounds outwards, then clamps to the raster. With the sheet at x = 10, a cell of 2 and a box
    // from 15 to 20.5, the columns run from floor(2.5) = 2 to ceil(5.25) = 6.
    const int first = std::max(0, columnIndexOf(std::floor((box.x() - sheet.x()) / geometry.cell)));
    const int last = std::min(columnIndexOf(std::ceil((box.right() - sheet.x()) / geometry.cell)),
                              geometry.columnCount - 1);
    // The group lies wholly left or right of the raster columns.
    if (last < first)
        return out;
    const StripShape shape = makeStripShape(grown, holes);
    for (int i = first; i <= last; ++i) {
        if (stopRequested(stop))
            return nullptr;
        const double x0 = sheet.x() + i * geometry.cell;
        FixedSpans::Column column{i, {}};
        for (const Span &s : stripSpans(shape, x0, x0 + geometry.cell))
            column.spans.push_back({s.lo - sheet.y(), s.hi - sheet.y()});
        out->columns.push_back(std::move(column));
    }
    return out;
}

FixedSpansPtr cachedFixedSpans(const RasterGeometry &geometry, const PolygonGroup &group,
                               const StopTest &stop)
{
    const QByteArray key = fixedSpanKey(geometry, group);
    return fixedSpanCache().findOrMake(
        key,
        [&]() -> FixedSpansPtr {
            FixedSpansPtr spans = buildFixedSpans(geometry, group, stop);
            // Asks once more after the cut, so spans finished while the stop came in are dropped
            // too.
            return spans && !stopRequested(stop) ? spans : nullptr;
        },
        [&key](const FixedSpans &spans) {
            std::uint64_t bytes = 96 + static_cast<std::uint64_t>(key.capacity())
                + spans.columns.capacity() * sizeof(FixedSpans::Column);
            for (const FixedSpans::Column &column : spans.columns)
                bytes += column.spans.capacity() * sizeof(Span);
            return bytes;
        });
}

// Writes the spans of one fixed group into the raster. A stop leaves the group partly or not
// at all rasterised, and the caller drops the raster.
void rasteriseFixedGroup(ObstacleRaster &raster, const RasterGeometry &geometry,
                         const PolygonGroup &group, const StopTest &stop)
{
    const FixedSpansPtr spans = cachedFixedSpans(geometry, group, stop);
    if (!spans)
        return;
    for (const FixedSpans::Column &column : spans->columns) {
        for (const Span &s : column.spans) {
            insertObstacleSpan(raster, static_cast<size_t>(column.index), s);
            // Spans of practically no height do not count as used length. bestDiscFit measures
            // that length in columns, so a span in column 7 makes it at least 8.
            if (s.hi > s.lo + 1e-6)
                raster.usedColumns = std::max(raster.usedColumns, column.index + 1);
        }
    }
}

QList<int> identityPositions(int count)
{
    QList<int> positions;
    positions.reserve(count);
    for (int i = 0; i < count; ++i)
        positions.append(i);
    return positions;
}

} // namespace

// Covers the calling thread's cache only; other threads hold their own.
CacheUsage startingRasterCacheUsage()
{
    const StartingRasterCache &cache = threadRasterCache();
    return {static_cast<std::size_t>(cache.entries.size()), cache.bytes};
}

// Starting rasters kept by threads stay, so a repeated call on the same thread can still find its
// whole raster without cutting any spans.
void clearFixedSpanCache()
{
    fixedSpanCache().clear();
}

// The batch loop searches many shapes for every placement, so it is kept to small jobs: 700
// positions still use it, 701 go in order.
bool usesBestOfBatch(const PolygonNesting &engine, int positionCount)
{
    return engine.interlock && positionCount <= 700 && !engine.skipInterlock;
}

// The first number is how many of the largest shapes enter a batch, the second the size of the
// whole batch, filled up with the smallest. 200 positions give 16 large and up to 16 small ones,
// 201 give 8 and 8.
std::pair<int, int> batchSizes(int positionCount)
{
    return positionCount <= 200 ? std::pair{16, 32} : std::pair{8, 16};
}

// Read once per process, so later changes to the variable have no effect. Unset means on; 0 or
// text that is no number means off.
bool prePairingSwitch()
{
    static const bool on = [] {
        if (!qEnvironmentVariableIsSet("QUILLON_PREPAIR"))
            return true;
        return qEnvironmentVariableIntValue("QUILLON_PREPAIR") != 0;
    }();
    return on;
}

SemiPlacementRun::SemiPlacementRun(const PolygonNesting &engine, const QList<PolygonGroup> &groups,
                                   const QList<int> &order, const RasterGeometry &geometry)
    : engine(engine)
    , groups(groups)
    , order(order)
    , geometry(geometry)
    , positionCount(static_cast<int>(order.size()))
{
    // These arrays are indexed by position in `order`, not by group index, so a group listed twice
    // has two independent entries.
    const size_t n = static_cast<size_t>(positionCount);
    resetObstacleRaster(raster, geometry.columnCount, geometry.box.height());
    discSlots.assign(n, nullptr);
    // partnerOf and reservedBy are the two ends of one reservation: partnerOf[2] = 5 goes with
    // reservedBy[5] = 2, and -1 means none. Clear both together, since a leftover reservedBy keeps
    // its position out of the batches.
    partnerOf.assign(n, -1);
    reservedBy.assign(n, -1);
    pairWeight.assign(n, 1.0);
    pairBuilt.assign(n, false);
    pairDiscs.assign(n, DiscArray());
    pairOffsets.assign(n, std::array<QPointF, 4>());
    done.assign(n, false);
    remaining = positionCount;
}

// Gives -1 for a position out of range and for an entry of `order` that names no group; check for
// it before indexing `groups`.
int SemiPlacementRun::groupAt(int position) const
{
    if (position < 0 || position >= positionCount)
        return -1;
    const int g = order[position];
    return g >= 0 && g < groups.size() ? g : -1;
}

// The returned test holds the address of this run and must not be kept beyond it.
StopTest SemiPlacementRun::stopTest() const
{
    return [this] { return engine.isCancelled(); };
}

// With interlock on any group may qualify, otherwise only those listed in rectangleIds; the
// contour must still fill enough of its rectangle.
bool SemiPlacementRun::rectangleLike(const PolygonGroup &group) const
{
    const bool allowed = engine.interlock || engine.rectangleIds.contains(group.id);
    return allowed && rectangleFill(group.contour) >= rectangleThreshold();
}

// Discs are fetched on first request and then held for the whole run. bestDiscFit remembers fits
// by the address of the array, so that address has to stay put. The position must name a real
// group.
DiscArrayPtr SemiPlacementRun::shapeDiscs(int position)
{
    DiscArrayPtr &slot = discSlots[static_cast<size_t>(position)];
    if (!slot) {
        const PolygonGroup &group = groups[groupAt(position)];
        slot = cachedDiscs(group, rectangleLike(group), geometry.cell, geometry.box.height(),
                           engine.spacing, stopTest());
    }
    return slot;
}

// Call this before the first search or placement: a cache hit replaces the whole raster, used
// columns included, and remembered fits are not cleared here.
void SemiPlacementRun::buildStartingRaster(const QList<PolygonGroup> &fixed)
{
    StartingRasterCache &cache = threadRasterCache();
    const QByteArray key = startingRasterKey(geometry, engine.spacing, fixed);
    if (!cache.entries.isEmpty()) {
        const auto hit = cache.entries.constFind(key);
        if (hit != cache.entries.constEnd()) {
            raster = *hit.value();
            return;
        }
    }
    const StopTest stop = stopTest();
    for (const PolygonGroup &group : fixed) {
        if (stopRequested(stop))
            break;
        rasteriseFixedGroup(raster, geometry, group, stop);
    }
    // A raster that misses obstacles must never be found again; the stopped call places
    // nothing that is used.
    if (stopRequested(stop))
        return;
    // Copied before any placement is written, so the cached raster holds the fixed groups alone.
    auto stored = std::make_shared<const ObstacleRaster>(raster);
    const std::uint64_t bytes = rasterBytes(*stored, key);
    // Not storing is harmless, as this run already has its raster. With 30 MiB held, a raster of 3
    // MiB is left out even if the entry count allows it.
    if (bytes <= kRasterCacheByteLimit && cache.entries.size() < kRasterCacheEntryLimit
        && cache.bytes + bytes <= kRasterCacheByteLimit) {
        cache.entries.insert(key, std::move(stored));
        cache.bytes += bytes;
    }
}

// Call once per run, because sameShapeIndex is only added to. Positions are listed in ascending
// order: with order {0, 2, 1} and groups 0 and 1 alike, their key lists positions 0 and 2.
void SemiPlacementRun::buildShapeKeys()
{
    sameShapeKey.clear();
    sameShapeKey.reserve(groups.size());
    for (const PolygonGroup &group : groups)
        sameShapeKey.append(shapeSignature(group));
    for (int k = 0; k < positionCount; ++k) {
        const int g = groupAt(k);
        if (g >= 0)
            sameShapeIndex[sameShapeKey[g]].append(k);
    }
}

// Does not test for overlap: column and offset must come from a fit of this disc against the
// current raster. Marking the position as placed is left to the caller.
void SemiPlacementRun::commitPlacement(const PolygonGroup &group, int column, double offsetY,
                                       const Disc &disc)
{
    // Remembered fits belong to the raster as it was; kept any longer, they could offer space that
    // is now taken.
    fitMemo.clear();
    for (int i = 0; i < disc.columnCount; ++i) {
        // Disc spans count from the disc's own top: a span from 2 to 10 at offset 30 blocks 32 to
        // 40.
        for (const Span &s : disc.columns[static_cast<size_t>(i)])
            insertObstacleSpan(raster, static_cast<size_t>(column + i), {s.lo + offsetY, s.hi + offsetY});
    }
    raster.usedColumns = std::max(raster.usedColumns, column + disc.columnCount);
    result.append(placedGroupAt(geometry, group, column, offsetY, disc));
    ++placedCount;
}

// Gives each position one try in the given order. The raster only fills up, so a shape that finds
// no fit is not tried again.
void SemiPlacementRun::runInOrder()
{
    std::vector<bool> placed(static_cast<size_t>(positionCount), false);
    int left = positionCount;
    for (int k = 0; k < positionCount; ++k) {
        if (engine.isCancelled())
            return;
        const int g = groupAt(k);
        // A position can already be marked here when interlockPass placed it together with an
        // earlier one.
        if (placed[static_cast<size_t>(k)] || g < 0)
            continue;
        const DiscArrayPtr discs = shapeDiscs(k);
        const DiscFit f = bestDiscFit(*discs);
        if (!f.found)
            continue;
        // True means interlockPass has made the placement and updated `placed` and `left` itself,
        // so committing again would place the shape twice.
        if (!interlockPass(k, f.column, f.offsetY, f.discIndex, placed, left)) {
            commitPlacement(groups[g], f.column, f.offsetY, (*discs)[f.discIndex]);
            placed[static_cast<size_t>(k)] = true;
            --left;
        }
        if (engine.progressCallback)
            engine.progressCallback(k, placedCount, positionCount);
    }
}

// Only reserves; runBestOfBatch places the pairs later. Neighbours in each same-shape list are
// joined, so positions 0, 3, 4, 7, 9 give 0 with 3 and 4 with 7, while 9 stays single. One shape
// is tested for the whole list, since all share a signature.
void SemiPlacementRun::prePair()
{
    const double sheetWidth = geometry.box.width();
    const double sheetHeight = geometry.box.height();
    for (auto it = sameShapeIndex.cbegin(); it != sameShapeIndex.cend(); ++it) {
        const QList<int> &positions = it.value();
        if (positions.size() < 2)
            continue;
        const PolygonGroup &g = groups[groupAt(positions.front())];
        // Only concave outlines and outlines with a large void nest into a turned copy.
        if (irregularityReason(g, sheetWidth, sheetHeight).isEmpty())
            continue;
        if (rectangleFill(g.contour) < rectangleThreshold())
            continue;
        const ChainResult r = chainSearch(it.key(), groupLoops(g), 0.0, engine.spacing,
                                          [this] { return engine.isCancelled(); });
        if (!pairCapable(r))
            continue;
        // Scales the single shape's box area when a pair is scored against other candidates. A
        // saving of 0.25 gives 1.5; from 0.5 upwards the weight stays at 1.
        const double weight = std::max(1.0, 2.0 * (1.0 - r.saving));
        for (qsizetype j = 1; j < positions.size(); j += 2) {
            const int first = positions[j - 1];
            const int second = positions[j];
            partnerOf[static_cast<size_t>(first)] = second;
            reservedBy[static_cast<size_t>(second)] = first;
            pairWeight[static_cast<size_t>(first)] = weight;
            ++prePairStats.reservedPairs;
        }
    }
}

// Expects `sorted` by falling area. Takes the largest waiting shapes from the front, then the
// smallest from the back; with 40 waiting and sizes 16 and 32, the middle 8 sit out. Reserved
// second positions are left out because they come in through their partner.
QList<int> SemiPlacementRun::nextBatch(const QList<int> &sorted, int big, int batchMax) const
{
    QList<int> batch;
    std::vector<bool> inBatch(static_cast<size_t>(positionCount), false);
    const auto waiting = [this](int p) {
        return !done[static_cast<size_t>(p)] && reservedBy[static_cast<size_t>(p)] < 0;
    };
    for (qsizetype i = 0; i < sorted.size() && batch.size() < big; ++i) {
        const int p = sorted[i];
        if (waiting(p)) {
            batch.append(p);
            inBatch[static_cast<size_t>(p)] = true;
        }
    }
    for (qsizetype i = sorted.size() - 1; i >= 0 && batch.size() < batchMax; --i) {
        const int p = sorted[i];
        // With few shapes waiting the two passes meet, and without this test a shape would enter
        // the batch twice.
        if (waiting(p) && !inBatch[static_cast<size_t>(p)]) {
            batch.append(p);
            inBatch[static_cast<size_t>(p)] = true;
        }
    }
    return batch;
}

// The disc index must refer to shapeDiscs(position), not to the pair discs, and the fit must be
// against the current raster.
void SemiPlacementRun::placeSingle(int position, int column, double offsetY, int discIndex)
{
    if (interlockPass(position, column, offsetY, discIndex, done, remaining))
        return;
    // Placed alone: its reserved partner becomes an ordinary waiting position.
    releaseReservation(position);
    commitPlacement(groups[groupAt(position)], column, offsetY, (*shapeDiscs(position))[discIndex]);
    done[static_cast<size_t>(position)] = true;
    --remaining;
}

// Every round searches a batch afresh, since the last placement changed the raster, and places the
// best candidate. A round that places nothing must release a reservation or end the loop,
// otherwise it would repeat forever.
void SemiPlacementRun::runBestOfBatch()
{
    QList<int> sorted = identityPositions(positionCount);
    std::vector<double> area(static_cast<size_t>(positionCount), 0.0);
    for (int p = 0; p < positionCount; ++p) {
        const int g = groupAt(p);
        // Positions without a group keep area 0 and sort to the end; semiCandidateSearch marks
        // them done and lowers `remaining`.
        if (g >= 0) {
            const QRectF box = groups[g].contour.boundingRect();
            area[static_cast<size_t>(p)] = box.width() * box.height();
        }
    }
    std::sort(sorted.begin(), sorted.end(), [&area](int a, int b) {
        return area[static_cast<size_t>(a)] > area[static_cast<size_t>(b)];
    });
    const auto [big, batchMax] = batchSizes(positionCount);

    while (remaining > 0 && !engine.isCancelled()) {
        const QList<int> batch = nextBatch(sorted, big, batchMax);
        SemiCandidate pick = semiCandidateSearch(batch);
        // A batch without a fit proves nothing about the shapes left out of it, so all unreserved
        // ones are searched before giving up. If the batch already held everything, a second
        // search would find the same.
        if (!pick.found && remaining > batch.size()) {
            QList<int> everyone;
            for (int p = 0; p < positionCount; ++p) {
                if (!done[static_cast<size_t>(p)] && reservedBy[static_cast<size_t>(p)] < 0)
                    everyone.append(p);
            }
            pick = semiCandidateSearch(everyone);
        }
        if (!pick.found) {
            // Reserved second positions never wait in a batch; free them before giving up.
            int released = 0;
            for (int i = 0; i < positionCount; ++i) {
                const int first = reservedBy[static_cast<size_t>(i)];
                if (!done[static_cast<size_t>(i)] && first >= 0) {
                    partnerOf[static_cast<size_t>(first)] = -1;
                    reservedBy[static_cast<size_t>(i)] = -1;
                    ++prePairStats.releasedPairs;
                    ++released;
                }
            }
            // With no reservation left to free, another round would search the same shapes on the
            // same raster. Whatever remains is missing from the result.
            if (released == 0)
                break;
            continue;
        }
        const int p = pick.position;
        if (!pick.pair) {
            placeSingle(p, pick.column, pick.offsetY, pick.discIndex);
        } else {
            const int q = partnerOf[static_cast<size_t>(p)];
            // The search treats a pair as one solid box, while commitPair tests the real
            // footprints, so a pair that was picked can still be refused.
            if (q >= 0 && !done[static_cast<size_t>(q)]
                && commitPair(p, q, pick.column, pick.offsetY, pick.discIndex)) {
                done[static_cast<size_t>(p)] = true;
                done[static_cast<size_t>(q)] = true;
                remaining -= 2;
                reservedBy[static_cast<size_t>(q)] = -1;
                partnerOf[static_cast<size_t>(p)] = -1;
                ++prePairStats.placedPrePairs;
            } else {
                // Released first, so that the next search treats this position as a single shape
                // and the refused pair does not come up again.
                releaseReservation(p);
                ++prePairStats.releasedPairs;
                // The picked column belonged to the pair disc, so the single shape needs a fit of
                // its own. A refused pair has left the raster unchanged.
                const DiscFit f = bestDiscFit(*shapeDiscs(p));
                if (!f.found)
                    continue;
                placeSingle(p, f.column, f.offsetY, f.discIndex);
            }
        }
        if (engine.progressCallback)
            engine.progressCallback(placedCount, placedCount, positionCount);
    }
}

// Changes nothing unless it returns true. The caller then marks both positions done and lowers
// `remaining`.
bool SemiPlacementRun::commitPair(int position, int partnerPosition, int column, double offsetY,
                                  int discIndex)
{
    const int g1 = groupAt(position);
    const int g2 = groupAt(partnerPosition);
    if (g1 < 0 || g2 < 0 || discIndex < 0 || discIndex > 3)
        return false;
    const Disc &d = pairDiscs[static_cast<size_t>(position)][discIndex];
    if (!d.valid)
        return false;
    // d.minX and d.minY are the corner of the grown pair's common box, which lands on the column
    // start. With the sheet at 0, column 10, a cell of 2 and minX = -3, the shift is 23 and the
    // box begins at 20.
    const PolygonGroup first = translateGroup(rotateGroup(groups[g1], d.angle),
                                              geometry.box.x() + column * geometry.cell - d.minX,
                                              geometry.box.y() + offsetY - d.minY);
    const QPointF shift = pairOffsets[static_cast<size_t>(position)][discIndex];
    const QPointF centre = first.contour.boundingRect().center();
    PolygonGroup second = groups[g2];
    // The second outline is made from the first, already moved one, so the offset found in
    // buildPairDiscs still holds; groups[g2] supplies the other fields. Holes turn about the
    // contour's centre, not their own, to keep their place in the shape.
    second.contour = rotate180About(first.contour, centre).translated(shift);
    second.holes.clear();
    for (const QPolygonF &hole : first.holes)
        second.holes.append(rotate180About(hole, centre).translated(shift));
    const Footprint f1 = rasterFootprint(geometry, first, stopTest());
    const Footprint f2 = rasterFootprint(geometry, second, stopTest());
    // Both footprints are tested before either is written, so a refusal needs no undoing. The
    // raster does not yet show one to the other, hence the separate overlap test.
    if (!footprintFits(raster, f1) || !footprintFits(raster, f2)
        || membersOverlap(first, f1, second, f2, geometry.halfSpacing))
        return false;
    addFootprint(raster, fitMemo, f1);
    addFootprint(raster, fitMemo, f2);
    result.append(first);
    result.append(second);
    placedCount += 2;
    return true;
}

// Takes the first position of a pair; for a second or unpaired position it does nothing. Pair
// discs already built stay but are no longer searched, as the search needs a partner.
void SemiPlacementRun::releaseReservation(int position)
{
    if (position < 0 || position >= positionCount)
        return;
    const int partner = partnerOf[static_cast<size_t>(position)];
    if (partner < 0)
        return;
    reservedBy[static_cast<size_t>(partner)] = -1;
    partnerOf[static_cast<size_t>(position)] = -1;
}

void SemiPlacementRun::writeSummary() const
{
    const InterlockStats &s = interlockStats;
    const PrePairStats &pp = prePairStats;
    if (s.irregularCandidates <= 0 && pp.reservedPairs <= 0)
        return;
    qDebug().noquote()
        << QStringLiteral("Interlock summary: %1 placed, %2 attempts, %3 irregular candidates, "
                          "%4 no partner, %5 no useful offset, %6 fit rejected;")
               .arg(s.placedPairs).arg(s.attempts).arg(s.irregularCandidates).arg(s.noPartner)
               .arg(s.noUsefulOffset).arg(s.fitRejected)
        << QStringLiteral("prepair %1 reserved, %2 pairs placed, %3 released")
               .arg(pp.reservedPairs).arg(pp.placedPrePairs).arg(pp.releasedPairs);
}

} // namespace NestRaster

// Returns placed groups only: shapes that found no room are absent, and fixed groups are not
// repeated. After a stop it returns the placements made so far.
QList<PolygonNesting::PolygonGroup>
PolygonNesting::semiDiscretePlacement(const QList<PolygonGroup> &groups, const QList<int> &order,
                                      QList<PolygonGroup> *fixed)
{
    using namespace NestRaster;
    if (groups.isEmpty())
        return {};
    const QRectF box = container.boundingRect();
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes.
    if (!(box.width() > 0.0) || !(box.height() > 0.0))
        return {};
    const RasterGeometry geometry = rasterGeometryFor(box, rasterResolution, spacing);
    // Tested before the run is created, because its constructor already sets up the raster with
    // this many columns.
    if (geometry.columnCount > kMaxColumns) {
        qWarning().noquote() << QStringLiteral("Semi-discrete placement: the sheet is %1 mm wide, "
                                               "%2 raster columns; nothing was placed.")
                                    .arg(box.width()).arg(geometry.columnCount);
        return {};
    }
    rectangleThreshold();

    SemiPlacementRun run(*this, groups, order, geometry);
    if (fixed && !fixed->isEmpty())
        run.buildStartingRaster(*fixed);
    run.buildShapeKeys();
    const bool bestOfBatch = usesBestOfBatch(*this, static_cast<int>(order.size()));
    // Reservations are only understood by the batch loop, and pairs are reserved only on a sheet
    // without fixed groups.
    run.prePairingOn = bestOfBatch && prePairingSwitch() && prePairing && (!fixed || fixed->isEmpty());
    if (run.prePairingOn)
        run.prePair();
    if (bestOfBatch)
        run.runBestOfBatch();
    else
        run.runInOrder();
    run.writeSummary();
    return run.result;
}
