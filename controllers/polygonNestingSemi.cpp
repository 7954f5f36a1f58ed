// The semi-discrete raster placer: raster set-up from fixed groups, shape keys, the placement
// loops and the commits that write placements into the raster and the result.
#include "polygonNestingSemi.h"
#include "polygonNestingGeometry.h"

#include <QDebug>
#include <QRectF>

#include <algorithm>
#include <climits>
#include <cmath>

namespace NestRaster {

using namespace NestGeometry;

namespace {

// Places parts one after another on a sheet divided into columns along x, where each column lists
// the spans along y that are taken. The entry point checks the sheet, fills the raster with the
// fixed groups, indexes equal shapes and then walks the given order. For each part it fetches the
// discs, asks for the best fit and commits it, which writes the part's spans back so that the next
// part sees them. The raster of the fixed groups comes from a per-thread cache when the same
// set-up was built before. It must be in place before the first commit, since a cache hit replaces
// the whole raster.
constexpr std::uint64_t kRasterCacheByteLimit = 128ull * 1024 * 1024;
constexpr int kRasterCacheEntryLimit = 64;
// Beyond this the raster alone would take gigabytes; such a sheet is a unit mistake.
constexpr int kMaxColumns = 4000000;

// Finished starting rasters by key, with the running total of their estimated bytes. Nothing is
// evicted: once a limit is reached, further rasters are built but not stored.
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

QByteArray startingRasterKey(const RasterGeometry &geometry, double spacing,
                             const QList<PolygonGroup> &fixed)
{
    // Whatever changes the starting raster must be in this key, or a hit would return the raster
    // of another layout. The counts before the lists keep groupings of the same loops apart, such
    // as one contour with a hole and two contours without.
    QByteArray key("semi-obstacles-v1");
    appendKeyDouble(key, geometry.box.x());
    appendKeyDouble(key, geometry.box.y());
    appendKeyDouble(key, geometry.box.width());
    appendKeyDouble(key, geometry.box.height());
    appendKeyDouble(key, geometry.cell);
    appendKeyDouble(key, spacing);
    appendKeyCount(key, fixed.size());
    for (const PolygonGroup &group : fixed) {
        appendKeyLoop(key, group.contour);
        appendKeyCount(key, group.holes.size());
        for (const QPolygonF &hole : group.holes)
            appendKeyLoop(key, hole);
    }
    return key;
}

std::uint64_t rasterBytes(const ObstacleRaster &raster, const QByteArray &key)
{
    // An estimate for the cache budget, based on capacity because reserved memory counts too. A
    // key of 100 bytes, 10 columns and 5 spans in total give 160 + 100 + 240 + 80 = 580.
    std::uint64_t bytes = 160 + static_cast<std::uint64_t>(key.capacity())
        + raster.columns.capacity() * 24;
    for (const SpanList &column : raster.columns)
        bytes += column.capacity() * 16;
    return bytes;
}

// Spans of one fixed group, not clipped to the sheet box.
void rasteriseFixedGroup(ObstacleRaster &raster, const RasterGeometry &geometry,
                         const PolygonGroup &group)
{
    if (group.contour.size() <= 2)
        return;
    // The contour grows and the holes shrink by the same half spacing, so both take their
    // clearance out of the free room.
    const QPolygonF grown = offsetOutline(group.contour, geometry.halfSpacing);
    if (grown.size() <= 2)
        return;
    const QList<QPolygonF> holes = shrunkHoles(group.holes, geometry.halfSpacing);
    const QRectF box = grown.boundingRect();
    const QRectF &sheet = geometry.box;
    // Rounding outwards covers columns the outline merely touches. With the sheet at x 0 and a
    // cell of 1, an outline from 2.3 to 5.1 gives columns 2 to 6, then cut to the columns that
    // exist.
    const int first = std::max(0, columnIndexOf(std::floor((box.x() - sheet.x()) / geometry.cell)));
    const int last = std::min(columnIndexOf(std::ceil((box.right() - sheet.x()) / geometry.cell)),
                              geometry.columnCount - 1);
    if (last < first)
        return;
    const StripShape shape = makeStripShape(grown, holes);
    for (int i = first; i <= last; ++i) {
        const double x0 = sheet.x() + i * geometry.cell;
        for (const Span &s : stripSpans(shape, x0, x0 + geometry.cell)) {
            // Spans are stored relative to the sheet's top edge, the same frame in which
            // commitPlacement adds its offsets.
            insertSpanSorted(raster.columns[static_cast<size_t>(i)],
                             {s.lo - sheet.y(), s.hi - sheet.y()});
            // Spans no longer than 1e-6 are still stored but do not extend the used width.
            if (s.hi > s.lo + 1e-6)
                raster.usedColumns = std::max(raster.usedColumns, i + 1);
        }
    }
}

} // namespace

CacheUsage startingRasterCacheUsage()
{
    // Reports the calling thread's cache; other threads have their own.
    const StartingRasterCache &cache = threadRasterCache();
    return {static_cast<std::size_t>(cache.entries.size()), cache.bytes};
}

bool prePairingSwitch()
{
    // Read once per process, so later changes to the variable have no effect. Unset means on; a
    // value of 0, or one that is not a number, means off.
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
    const size_t n = static_cast<size_t>(positionCount);
    // The raster has one list per column, while the arrays below have one entry per position in
    // the order, which is not the same as a group index.
    raster.columns.assign(static_cast<size_t>(geometry.columnCount), SpanList());
    discSlots.assign(n, nullptr);
    partnerOf.assign(n, -1);
    reservedBy.assign(n, -1);
    pairWeight.assign(n, 1.0);
    pairBuilt.assign(n, false);
    pairDiscs.assign(n, DiscArray());
    pairOffsets.assign(n, std::array<QPointF, 4>());
    done.assign(n, false);
    remaining = positionCount;
}

int SemiPlacementRun::groupAt(int position) const
{
    if (position < 0 || position >= positionCount)
        return -1;
    // Turns a position into a group index, with -1 for anything out of range: with three groups
    // and the order 2, 7, position 0 gives 2 and position 1 gives -1.
    const int g = order[position];
    return g >= 0 && g < groups.size() ? g : -1;
}

bool SemiPlacementRun::rectangleLike(const PolygonGroup &group) const
{
    const bool allowed = engine.interlock || engine.rectangleIds.contains(group.id);
    return allowed && rectangleFill(group.contour) >= rectangleThreshold();
}

DiscArrayPtr SemiPlacementRun::shapeDiscs(int position)
{
    DiscArrayPtr &slot = discSlots[static_cast<size_t>(position)];
    if (!slot) {
        // The position must have a valid group, because a -1 from groupAt would be used as an
        // index; runInOrder checks this first. The discs are fetched on first use and kept in the
        // slot.
        const PolygonGroup &group = groups[groupAt(position)];
        slot = cachedDiscs(group, rectangleLike(group), geometry.cell, geometry.box.height(),
                           engine.spacing);
    }
    return slot;
}

void SemiPlacementRun::buildStartingRaster(const QList<PolygonGroup> &fixed)
{
    StartingRasterCache &cache = threadRasterCache();
    const QByteArray key = startingRasterKey(geometry, engine.spacing, fixed);
    if (!cache.entries.isEmpty()) {
        const auto hit = cache.entries.constFind(key);
        if (hit != cache.entries.constEnd()) {
            // The cached raster is copied over the current one, usedColumns included, so later
            // commits change the copy and not the cached entry.
            raster = *hit.value();
            return;
        }
    }
    for (const PolygonGroup &group : fixed)
        rasteriseFixedGroup(raster, geometry, group);
    auto stored = std::make_shared<const ObstacleRaster>(raster);
    const std::uint64_t bytes = rasterBytes(*stored, key);
    if (bytes <= kRasterCacheByteLimit && cache.entries.size() < kRasterCacheEntryLimit
        && cache.bytes + bytes <= kRasterCacheByteLimit) {
        cache.entries.insert(key, std::move(stored));
        cache.bytes += bytes;
    }
}

void SemiPlacementRun::buildShapeKeys()
{
    sameShapeKey.clear();
    sameShapeKey.reserve(groups.size());
    for (const PolygonGroup &group : groups)
        sameShapeKey.append(shapeSignature(group));
    for (int k = 0; k < positionCount; ++k) {
        const int g = groupAt(k);
        // Positions are added in ascending order under their shape's key, so equal shapes from
        // different groups share one list.
        if (g >= 0)
            sameShapeIndex[sameShapeKey[g]].append(k);
    }
}

void SemiPlacementRun::commitPlacement(const PolygonGroup &group, int column, double offsetY,
                                       const Disc &disc)
{
    // Remembered fits were found on the raster as it was before this part, so they must go before
    // its spans are added.
    fitMemo.clear();
    for (int i = 0; i < disc.columnCount; ++i) {
        // The caller must pass a column where the whole disc fits on the raster: a disc of 4
        // columns placed at 3 writes columns 3 to 6 and raises usedColumns to at least 7.
        SpanList &target = raster.columns[static_cast<size_t>(column + i)];
        for (const Span &s : disc.columns[static_cast<size_t>(i)])
            insertSpanSorted(target, {s.lo + offsetY, s.hi + offsetY});
    }
    raster.usedColumns = std::max(raster.usedColumns, column + disc.columnCount);
    result.append(placedGroupAt(geometry, group, column, offsetY, disc));
    ++placedCount;
}

void SemiPlacementRun::runInOrder()
{
    std::vector<bool> placed(static_cast<size_t>(positionCount), false);
    for (int k = 0; k < positionCount; ++k) {
        // A cancel keeps the parts committed so far.
        if (engine.isCancelled())
            return;
        const int g = groupAt(k);
        if (placed[static_cast<size_t>(k)] || g < 0)
            continue;
        const DiscArrayPtr discs = shapeDiscs(k);
        const DiscFit f = bestDiscFit(*discs);
        // A part without a fit is skipped, and the later ones still get their turn.
        if (!f.found)
            continue;
        commitPlacement(groups[g], f.column, f.offsetY, (*discs)[f.discIndex]);
        placed[static_cast<size_t>(k)] = true;
        if (engine.progressCallback)
            engine.progressCallback(k, placedCount, positionCount);
    }
}

} // namespace NestRaster

QList<PolygonNesting::PolygonGroup>
PolygonNesting::semiDiscretePlacement(const QList<PolygonGroup> &groups, const QList<int> &order,
                                      QList<PolygonGroup> *fixed)
{
    using namespace NestRaster;
    if (groups.isEmpty())
        return {};
    const QRectF box = container.boundingRect();
    // Negated comparisons also reject a NaN size.
    if (!(box.width() > 0.0) || !(box.height() > 0.0))
        return {};
    const RasterGeometry geometry = rasterGeometryFor(box, rasterResolution, spacing);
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
    run.runInOrder();
    // The result holds the parts placed by this run; the fixed groups just occupy the raster and
    // are not repeated in it.
    return run.result;
}
