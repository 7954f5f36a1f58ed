// Raster records of the semi-discrete placer: column coverage of outlines, the shared disc
// cache, footprints of placed groups and shape signatures.
#include "polygonNestingRaster.h"
#include "polygonNestingGeometry.h"
#include "sharedCache.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace NestRaster {

using namespace NestGeometry;

namespace {

// Strip clipping runs at a finer scale than the engine's Clipper units so that the column
// coverage adds no rounding of its own to outlines that are already at 0.001 mm.
constexpr double kStripScale = 1.0e6;
// A shape wider than this many columns cannot stand on any sheet the engine accepts.
constexpr double kMaxDiscColumns = 1.0e6;

// This limit is held against the figures from discArrayBytes, which are an estimate and not
// measured memory.
constexpr std::uint64_t kDiscCacheByteLimit = 64ull * 1024 * 1024;
constexpr int kDiscCacheEntryLimit = 512;

// One cache for the process: the trials of a pass run on threads of their own and lay out the
// same shapes, so a shape cut into columns by one is found by the others.
SharedCache<DiscArray> &sharedDiscCache()
{
    // A function-local static is built on first use, and the language makes that safe when several
    // threads arrive at once.
    static SharedCache<DiscArray> cache(kDiscCacheEntryLimit, kDiscCacheByteLimit);
    return cache;
}

// One millimetre is a million units, so 12.5 becomes 12500000. Rounding to the nearest unit keeps
// the error within half a unit either way.
ClipperLib::cInt toStripUnits(double mm)
{
    return static_cast<ClipperLib::cInt>(std::llround(mm * kStripScale));
}

ClipperLib::Path toStripPath(const QPolygonF &polygon)
{
    ClipperLib::Path path;
    path.reserve(static_cast<size_t>(polygon.size()));
    for (const QPointF &p : polygon)
        path.emplace_back(toStripUnits(p.x()), toStripUnits(p.y()));
    return path;
}

// Smallest stacking area wins; a clearly worse orientation is charged the difference so that
// the candidate score prefers the orientation that stacks well over the sheet height.
void setStackingPenalties(DiscArray &discs, double cell, double sheetHeight)
{
    struct Stacked {
        int index;
        int copies;
        double area;
    };
    std::vector<Stacked> stacked;
    for (int j = 0; j < 4; ++j) {
        const Disc &d = discs[j];
        // Orientations that are unusable, almost flat or taller than the sheet cannot stack. The
        // negated comparison also drops a NaN height before it reaches the division.
        if (!d.valid || !(d.height > 1e-6) || d.height > sheetHeight)
            continue;
        const int copies = std::max(1, static_cast<int>(std::floor(sheetHeight / d.height)));
        // The area is the width times the sheet height each copy takes up, waste included. With a
        // sheet height of 1000 and a shape 300 high, 3 copies fit and each is charged 333.3; at 10
        // columns of 2 that makes about 6667.
        stacked.push_back({j, copies, d.columnCount * cell * (sheetHeight / copies)});
    }
    if (stacked.empty())
        return;
    const Stacked *best = &stacked.front();
    double maxArea = 0.0;
    for (const Stacked &s : stacked) {
        if (s.area < best->area)
            best = &s;
        maxArea = std::max(maxArea, s.area);
    }
    // Nothing is charged unless the best orientation stacks at least two copies and the worst
    // needs at least a tenth more. Once that holds, each listed orientation pays its own
    // difference, which is zero for the best one.
    if (best->copies > 1 && maxArea > 1e-9 && (maxArea - best->area) / maxArea >= 0.1) {
        for (const Stacked &s : stacked)
            discs[s.index].orientationPenalty = s.area - best->area;
    }
}

// Counts capacity rather than size, because spare room in the vectors occupies memory too. The key
// is included since the cache has to hold it as well.
std::uint64_t discArrayBytes(const DiscArray &discs, const QByteArray &key)
{
    std::uint64_t bytes = 448 + static_cast<std::uint64_t>(key.capacity());
    for (const Disc &d : discs) {
        bytes += d.columns.capacity() * 24;
        for (const SpanList &column : d.columns)
            bytes += column.capacity() * 16;
    }
    return bytes;
}

} // namespace

// Casting a double outside the int range is undefined, so such values and non-finite ones come
// back as INT_MIN.
int columnIndexOf(double quotient)
{
    if (!std::isfinite(quotient) || quotient < double(INT_MIN) || quotient > double(INT_MAX))
        return INT_MIN;
    return static_cast<int>(quotient);
}

// The raw bytes are stored, so keys match on bit-identical values: 0.0 and -0.0 give different
// keys, and no rounding merges nearby shapes.
void appendKeyDouble(QByteArray &key, double value)
{
    key.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void appendKeyCount(QByteArray &key, qint64 count)
{
    key.append(reinterpret_cast<const char *>(&count), sizeof count);
}

// The leading count fixes where the loop ends, so points cannot be read as part of the next loop.
void appendKeyLoop(QByteArray &key, const QPolygonF &loop)
{
    appendKeyCount(key, loop.size());
    for (const QPointF &p : loop) {
        appendKeyDouble(key, p.x());
        appendKeyDouble(key, p.y());
    }
}

// Holes shrink by the same half spacing by which outlines grow. A hole that closes up in the
// process is dropped and so counts as solid material: a slot 3 wide vanishes at a half spacing of
// 2.
QList<QPolygonF> shrunkHoles(const QList<QPolygonF> &holes, double halfSpacing)
{
    QList<QPolygonF> kept;
    for (const QPolygonF &hole : holes) {
        if (hole.size() <= 2)
            continue;
        QPolygonF shrunk = offsetOutline(hole, -halfSpacing);
        if (shrunk.size() > 2)
            kept.append(shrunk);
    }
    return kept;
}

// A requested resolution wins but is held to at least 0.5; otherwise the spacing is used, with 2
// as the floor. So 0.1 becomes 0.5, and without a request spacing 5 gives 5 and spacing 1 gives 2.
double cellWidthFor(double rasterResolution, double spacing)
{
    if (rasterResolution > 0.0)
        return std::max(rasterResolution, 0.5);
    return spacing > 2.0 ? spacing : 2.0;
}

// Rounds up, so the last column may reach past the edge: width 101 with cells of 2 gives 51
// columns. The negated test sends NaN and tiny widths to 1, and huge quotients are capped before
// the cast.
int columnCountFor(double width, double cell)
{
    const double quotient = std::ceil(width / cell);
    if (!(quotient >= 2.0))
        return 1;
    return quotient >= double(INT_MAX) ? INT_MAX : static_cast<int>(quotient);
}

// Each part is grown by half the spacing, so two grown parts that touch stand a full spacing
// apart.
RasterGeometry rasterGeometryFor(const QRectF &sheetBox, double rasterResolution, double spacing)
{
    RasterGeometry g;
    g.box = sheetBox;
    g.cell = cellWidthFor(rasterResolution, spacing);
    g.columnCount = columnCountFor(sheetBox.width(), g.cell);
    g.halfSpacing = spacing * 0.5;
    return g;
}

// Cuts the holes out of the outline once, so that stripSpans can clip the result for many columns.
// The vertical extent is kept in strip units for building those strips. Fewer than three points
// leave the material empty, and stripSpans then returns no spans.
StripShape makeStripShape(const QPolygonF &grownOutline, const QList<QPolygonF> &holes)
{
    StripShape shape;
    if (grownOutline.size() < 3)
        return shape;
    ClipperLib::Clipper clipper;
    clipper.AddPath(toStripPath(grownOutline), ClipperLib::ptSubject, true);
    for (const QPolygonF &hole : holes)
        clipper.AddPath(toStripPath(hole), ClipperLib::ptClip, true);
    clipper.Execute(ClipperLib::ctDifference, shape.material, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    // The first point seeds both extremes, so the defaults of minY and maxY have no influence.
    bool first = true;
    for (const ClipperLib::Path &path : shape.material) {
        for (const ClipperLib::IntPoint &p : path) {
            shape.minY = first ? p.Y : std::min(shape.minY, p.Y);
            shape.maxY = first ? p.Y : std::max(shape.maxY, p.Y);
            first = false;
        }
    }
    return shape;
}

// Cuts the material with the vertical strip from x0 to x1 and records the height range of each
// outer piece. A slanted edge is thus covered by its full range within the column, which errs
// towards too much material. Results keep the coordinates of the shape; callers subtract their own
// origin.
SpanList stripSpans(const StripShape &shape, double x0, double x1)
{
    SpanList spans;
    if (shape.material.empty())
        return spans;
    const ClipperLib::cInt left = toStripUnits(x0);
    const ClipperLib::cInt right = toStripUnits(x1);
    // A strip narrower than one unit collapses after rounding and has no area to clip with.
    if (right <= left)
        return spans;
    // The strip extends one unit above and below the material, so its horizontal edges do not
    // coincide with edges of the shape.
    const ClipperLib::Path strip{{left, shape.minY - 1}, {right, shape.minY - 1},
                                 {right, shape.maxY + 1}, {left, shape.maxY + 1}};
    ClipperLib::Clipper clipper;
    clipper.AddPaths(shape.material, ClipperLib::ptSubject, true);
    clipper.AddPath(strip, ClipperLib::ptClip, true);
    ClipperLib::Paths pieces;
    clipper.Execute(ClipperLib::ctIntersection, pieces, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    for (const ClipperLib::Path &piece : pieces) {
        // Holes of a piece lie inside its outer loop, so their extents add nothing.
        if (piece.empty() || !ClipperLib::Orientation(piece))
            continue;
        ClipperLib::cInt lo = piece.front().Y;
        ClipperLib::cInt hi = lo;
        for (const ClipperLib::IntPoint &p : piece) {
            lo = std::min(lo, p.Y);
            hi = std::max(hi, p.Y);
        }
        spans.push_back({lo / kStripScale, hi / kStripScale});
    }
    // Pieces come out of the clipper in no useful order, while the searches over obstacle columns
    // rely on spans sorted by their lower end.
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) {
        return a.lo < b.lo || (a.lo == b.lo && a.hi < b.hi);
    });
    return spans;
}

// A span whose lower end equals existing ones goes after them, which keeps the column sorted.
void insertSpanSorted(SpanList &column, const Span &s)
{
    const auto at = std::upper_bound(column.begin(), column.end(), s.lo,
                                     [](double lo, const Span &e) { return lo < e.lo; });
    column.insert(at, s);
}

namespace {

// Free intervals reach a little past the sheet's edges, so that a span a slide may leave a hair
// outside the sheet is never taken for one that cannot stand there.
constexpr double kGapWallSlack = 1e-3;

// Sweeps spans sorted by lower end and tracks how far the column is covered. At height 100 with
// spans 20 to 50 and 60 to 70, the gaps are 20.001, 10 and 30.001, so the result is 30.001.
// Overlapping spans give a negative difference, which the maximum ignores.
double widestGapOf(const SpanList &spans, double height)
{
    double covered = -kGapWallSlack;
    double widest = 0.0;
    for (const Span &s : spans) {
        // A reversed or NaN span makes the sweep meaningless. Infinity then keeps the column from
        // being ruled out on the strength of its gap.
        if (!(s.lo <= s.hi))
            return std::numeric_limits<double>::infinity();
        widest = std::max(widest, s.lo - covered);
        covered = std::max(covered, s.hi);
    }
    return std::max(widest, height + kGapWallSlack - covered);
}

} // namespace

// Sizes the three per-column lists together, as insertObstacleSpan expects. An empty column starts
// with a gap of the height plus the slack at both ends, 100.002 for a height of 100; a negative
// count gives no columns.
void resetObstacleRaster(ObstacleRaster &raster, int columnCount, double height)
{
    const size_t count = static_cast<size_t>(std::max(0, columnCount));
    raster.columns.assign(count, SpanList());
    raster.reach.assign(count, std::vector<double>());
    raster.height = height;
    raster.widestGap.assign(count, widestGapOf({}, height));
    raster.usedColumns = 0;
}

// Keeps three records of a column in step: the spans sorted by lower end, the running maximum of
// their upper ends in reach, and the widest free gap. The column index is not checked here, so it
// must lie inside the raster.
void insertObstacleSpan(ObstacleRaster &raster, std::size_t column, const Span &s)
{
    SpanList &spans = raster.columns[column];
    const auto at = std::upper_bound(spans.begin(), spans.end(), s.lo,
                                     [](double lo, const Span &e) { return lo < e.lo; });
    const size_t index = static_cast<size_t>(at - spans.begin());
    spans.insert(at, s);
    // A raster whose side lists were not sized along with its columns gets the span alone.
    if (raster.reach.size() != raster.columns.size()
        || raster.widestGap.size() != raster.columns.size())
        return;
    std::vector<double> &reach = raster.reach[column];
    // After the insertion reach should be exactly one entry short. If it is not, its maxima cannot
    // be extended, so it is emptied and stays empty until the raster is reset.
    if (reach.size() + 1 != spans.size()) {
        reach.clear();
        return;
    }
    reach.insert(reach.begin() + static_cast<std::ptrdiff_t>(index), 0.0);
    // Entries before the new span are unaffected. With spans 0 to 50 and 20 to 30, reach is 50,
    // 50; inserting 10 to 60 between them makes it 50, 60, 60.
    for (size_t i = index; i < spans.size(); ++i)
        reach[i] = i == 0 ? spans[0].hi : std::max(reach[i - 1], spans[i].hi);
    raster.widestGap[column] = widestGapOf(spans, raster.height);
}

// Compares the column pattern within 1e-6 and ignores angle and position. An unusable orientation
// equals nothing, not even another unusable one.
bool sameDisc(const Disc &a, const Disc &b)
{
    if (!a.valid || !b.valid || a.columnCount != b.columnCount
        || a.columns.size() != b.columns.size())
        return false;
    for (size_t k = 0; k < a.columns.size(); ++k) {
        const SpanList &x = a.columns[k];
        const SpanList &y = b.columns[k];
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i) {
            if (std::abs(x[i].lo - y[i].lo) > 1e-6 || std::abs(x[i].hi - y[i].hi) > 1e-6)
                return false;
        }
    }
    return true;
}

// Gives the share of its bounding box that the contour fills, holes ignored: a right triangle
// along two box sides gives 0.5. A box with practically no area counts as full, which avoids the
// division.
double rectangleFill(const QPolygonF &contour)
{
    const QRectF box = contour.boundingRect();
    const double boxArea = box.width() * box.height();
    if (boxArea <= 1e-6)
        return 1.0;
    return polygonArea(contour) / boxArea;
}

// Read once per process. A missing, unreadable or out-of-range value falls back to 0.8; accepted
// values lie above 0 and up to 1.
double rectangleThreshold()
{
    static const double threshold = [] {
        bool ok = false;
        const double value = qEnvironmentVariable("QUILLON_RECT_THRESHOLD").toDouble(&ok);
        return ok && value > 0.0 && value <= 1.0 ? value : 0.8;
    }();
    return threshold;
}

// The key must hold every input that shapes the result of buildDiscs, or a cached array would be
// returned for a different request. Coordinates go in as they stand, because minX and minY of a
// disc depend on where the group lies. The angle is absent since one array holds all four
// orientations.
QByteArray discCacheKey(const PolygonGroup &group, bool rectangleLike, double cell,
                        double sheetHeight, double spacing)
{
    QByteArray key("semi-disc-absolute-v2");
    key.append(static_cast<char>(rectangleLike ? 1 : 0));
    appendKeyDouble(key, cell);
    appendKeyDouble(key, sheetHeight);
    appendKeyDouble(key, spacing);
    appendKeyLoop(key, group.contour);
    appendKeyCount(key, group.holes.size());
    for (const QPolygonF &hole : group.holes)
        appendKeyLoop(key, hole);
    return key;
}

// Builds the column pattern of the group for each of the four angles. An orientation that cannot
// be used is skipped and the others go on. A stop returns a blank array rather than a partly
// filled one.
DiscArray buildDiscs(const PolygonGroup &group, bool rectangleLike, double cell,
                     double sheetHeight, double halfSpacing, const StopTest &stop)
{
    DiscArray discs;
    for (int j = 0; j < 4; ++j) {
        if (stopRequested(stop))
            return DiscArray{};
        Disc &d = discs[j];
        d.angle = kAngleTable[j];
        const PolygonGroup turned = rotateGroup(group, d.angle);
        if (turned.contour.size() < 3)
            continue;
        const QPolygonF grown = offsetOutline(turned.contour, halfSpacing);
        if (grown.size() < 3)
            continue;
        // The grown outline is rounded to Clipper units; at zero spacing its box can fall
        // inside the outline's own by half a unit, and a pose flush with the sheet edge would
        // leave the sheet by the exact check's measure. The box covers both.
        const QRectF box = grown.boundingRect().united(turned.contour.boundingRect());
        const double columns = std::ceil(box.width() / cell);
        // Written as a negation so that a NaN width is rejected too; past this point the cast to
        // int is in range.
        if (!(columns <= kMaxDiscColumns))
            continue;
        d.minX = box.x();
        d.minY = box.y();
        d.width = box.width();
        d.height = box.height();
        d.columnCount = std::max(1, static_cast<int>(columns));
        d.columns.assign(static_cast<size_t>(d.columnCount), SpanList());
        // A nearly rectangular part is treated as its full box: every column is solid from top to
        // bottom, its holes are ignored and no clipping is needed.
        if (rectangleLike) {
            for (SpanList &column : d.columns)
                column.push_back({0.0, d.height});
        } else {
            const StripShape shape = makeStripShape(grown, shrunkHoles(turned.holes, halfSpacing));
            for (int k = 0; k < d.columnCount; ++k) {
                if (stopRequested(stop))
                    return DiscArray{};
                // Columns are counted from the left edge of the shape's own box and spans from its
                // top, so a pattern can be slid over the sheet without being cut again.
                const double x0 = box.x() + k * cell;
                for (const Span &s : stripSpans(shape, x0, x0 + cell))
                    d.columns[k].push_back({s.lo - d.minY, s.hi - d.minY});
            }
        }
        // Set last, so that each early continue above leaves the orientation unmarked.
        d.valid = true;
    }
    // Shapes that look the same after a half turn keep only two orientations.
    if (sameDisc(discs[2], discs[0]))
        discs[2].valid = false;
    if (sameDisc(discs[3], discs[1]))
        discs[3].valid = false;
    // Runs after the duplicates have been dropped, so they take no part in the comparison.
    setStackingPenalties(discs, cell, sheetHeight);
    return discs;
}

// The key takes the full spacing while the build gets half of it; both describe the same growth.
DiscArrayPtr cachedDiscs(const PolygonGroup &group, bool rectangleLike, double cell,
                         double sheetHeight, double spacing, const StopTest &stop)
{
    const QByteArray key = discCacheKey(group, rectangleLike, cell, sheetHeight, spacing);
    // The parallel trials of a pass ask for the discs of the same parts at the same moment;
    // one of them builds each array and the others wait for it.
    DiscArrayPtr built;
    // The stop test belongs to the calling trial and is not part of the key, so an interrupted
    // build must not be offered to others as finished.
    const DiscArrayPtr discs = sharedDiscCache().findOrMake(
        key,
        [&]() -> DiscArrayPtr {
            // Kept in the outer variable as well, so this call still has its own array to return
            // when the maker hands back null.
            built = std::make_shared<const DiscArray>(
                buildDiscs(group, rectangleLike, cell, sheetHeight, spacing * 0.5, stop));
            // The flag only ever turns on, so a build that saw it is caught here.
            return stopRequested(stop) ? nullptr : built;
        },
        [&key](const DiscArray &made) { return discArrayBytes(made, key); });
    // When the lookup yields nothing, the caller gets what it built itself, which may be blank
    // after a stop, or null if its maker did not run.
    return discs ? discs : built;
}

CacheUsage discCacheUsage()
{
    SharedCache<DiscArray> &cache = sharedDiscCache();
    return {static_cast<std::size_t>(cache.entries()), cache.bytes()};
}

// Arrays already handed out live on through their shared pointers.
void clearDiscCache()
{
    sharedDiscCache().clear();
}

// Rasterises a group that already stands at its sheet position, with spans measured from the
// sheet's top edge. A degenerate outline, a stop or a grown outline that leaves the sheet gives a
// footprint with nonEmpty unset, which footprintFits refuses and footprintsOverlap treats as a
// collision.
Footprint rasterFootprint(const RasterGeometry &geometry, const PolygonGroup &group,
                          const StopTest &stop)
{
    Footprint result;
    if (group.contour.size() <= 2 || stopRequested(stop))
        return result;
    const QPolygonF grown = offsetOutline(group.contour, geometry.halfSpacing);
    if (grown.size() <= 2)
        return result;
    const QRectF &sheet = geometry.box;
    const QRectF box = grown.boundingRect();
    // The test is made on the outline grown by half the spacing, with 1e-6 of tolerance. The
    // negated comparisons also reject NaN coordinates.
    if (!(box.x() >= sheet.x() - 1e-6) || !(box.right() <= sheet.right() + 1e-6)
        || !(box.y() >= sheet.y() - 1e-6) || !(box.bottom() <= sheet.bottom() + 1e-6))
        return result;
    // Rounds outwards on both sides so that partly covered columns count. With cells of 2, a sheet
    // starting at 0 and a box from 3 to 7, the first column is 1 and the last is 4 - 1 = 3.
    const int first = std::max(0, columnIndexOf(std::floor((box.x() - sheet.x()) / geometry.cell)));
    const int last = std::min(columnIndexOf(std::ceil((box.right() - sheet.x()) / geometry.cell)),
                              geometry.columnCount) - 1;
    if (last < first)
        return result;
    result.firstColumn = first;
    result.columns.assign(static_cast<size_t>(last - first + 1), SpanList());
    const StripShape shape = makeStripShape(grown, shrunkHoles(group.holes, geometry.halfSpacing));
    const double height = sheet.height();
    for (int i = first; i <= last; ++i) {
        // A partial footprint would show its unfinished columns as free, so it is thrown away
        // whole.
        if (stopRequested(stop))
            return Footprint{};
        const double x0 = sheet.x() + i * geometry.cell;
        for (const Span &s : stripSpans(shape, x0, x0 + geometry.cell)) {
            // Spans are cut to the sheet, because the tolerance above lets them stick out
            // slightly. What remains must be thicker than 1e-6 to count.
            const double lo = s.lo - sheet.y();
            const double hi = std::min(s.hi - sheet.y(), height);
            if (hi > std::max(lo, 0.0) + 1e-6) {
                result.columns[i - first].push_back({std::max(lo, 0.0), hi});
                result.nonEmpty = true;
            }
        }
    }
    return result;
}

// Enters a footprint into the obstacles. Its columns must lie inside the raster; footprintFits
// makes that check, this method does not.
void addFootprint(ObstacleRaster &raster, FitMemo &memo, const Footprint &footprint)
{
    // Remembered fits refer to the obstacles as they were before this call.
    memo.clear();
    for (size_t i = 0; i < footprint.columns.size(); ++i) {
        const int k = footprint.firstColumn + static_cast<int>(i);
        for (const Span &s : footprint.columns[i]) {
            insertObstacleSpan(raster, static_cast<size_t>(k), s);
            // Holds one past the last occupied column, so a span in column 4 raises it to 5.
            if (s.hi > s.lo + 1e-6)
                raster.usedColumns = std::max(raster.usedColumns, k + 1);
        }
    }
}

// Tells whether the footprint stands clear of all obstacles. Spans that merely touch do not
// collide, since the spacing is already part of both.
bool footprintFits(const ObstacleRaster &raster, const Footprint &footprint)
{
    if (!footprint.nonEmpty)
        return false;
    if (footprint.columns.empty())
        return true;
    if (footprint.firstColumn < 0)
        return false;
    for (size_t k = 0; k < footprint.columns.size(); ++k) {
        const size_t i = static_cast<size_t>(footprint.firstColumn) + k;
        if (i >= raster.columns.size())
            return false;
        const SpanList &column = raster.columns[i];
        for (const Span &s : footprint.columns[k]) {
            // Obstacles starting at or above the span's upper end cannot meet it, and the sorting
            // lets the search cut them off. Those before the cut are all checked, because upper
            // ends are not in order: a long early span may reach past later ones.
            const auto end = std::lower_bound(column.begin(), column.end(), s.hi,
                                              [](const Span &e, double v) { return e.lo < v; });
            for (auto it = column.begin(); it != end; ++it) {
                if (it->hi > s.lo)
                    return false;
            }
        }
    }
    return true;
}

// A footprint that could not be built says nothing about where the part lies, so the answer is the
// cautious one, that they overlap.
bool footprintsOverlap(const Footprint &a, const Footprint &b)
{
    if (!a.nonEmpty || !b.nonEmpty)
        return true;
    // The range common to both; when the parts share no column it is empty and the loop does not
    // run.
    const int from = std::max(a.firstColumn, b.firstColumn);
    const int to = std::min(a.firstColumn + static_cast<int>(a.columns.size()),
                            b.firstColumn + static_cast<int>(b.columns.size()));
    for (int i = from; i < to; ++i) {
        for (const Span &sa : a.columns[static_cast<size_t>(i - a.firstColumn)]) {
            for (const Span &sb : b.columns[static_cast<size_t>(i - b.firstColumn)]) {
                if (sb.hi > sa.lo && sa.hi > sb.lo)
                    return true;
            }
        }
    }
    return false;
}

// Expects the contour as the first loop and holes after it. The contour grows by delta, each hole
// shrinks by it, and the holes are then cut out. The result is in units of the given scale, so
// paths from two calls can be compared when both use the same scale.
ClipperLib::Paths grownMaterialPaths(const QList<QPolygonF> &loops, double delta, double scale)
{
    if (loops.isEmpty())
        return {};
    const auto toPath = [scale](const QPolygonF &polygon) {
        ClipperLib::Path path;
        path.reserve(static_cast<size_t>(polygon.size()));
        for (const QPointF &p : polygon)
            path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x() * scale)),
                              static_cast<ClipperLib::cInt>(std::llround(p.y() * scale)));
        return path;
    };
    // The arc tolerance only matters for round joins; mitred corners contain the round offset.
    const double arcTolerance = 0.25 * scale / kClipperScale;
    ClipperLib::Paths grown;
    {
        ClipperLib::ClipperOffset offset(2.0, arcTolerance);
        offset.AddPath(toPath(loops.front()), ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        offset.Execute(grown, delta * scale);
    }
    // If the offset yields nothing, the contour is used ungrown, so that the part does not
    // disappear from the test.
    if (grown.empty())
        grown.push_back(toPath(loops.front()));
    ClipperLib::Paths holes;
    for (qsizetype i = 1; i < loops.size(); ++i) {
        if (loops[i].size() <= 2)
            continue;
        ClipperLib::ClipperOffset offset(2.0, arcTolerance);
        offset.AddPath(toPath(loops[i]), ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths shrunk;
        offset.Execute(shrunk, -delta * scale);
        // A hole may split into several pieces when it shrinks, or close up and yield none.
        for (ClipperLib::Path &p : shrunk) {
            if (p.size() > 2)
                holes.push_back(std::move(p));
        }
    }
    if (holes.empty())
        return grown;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(grown, ClipperLib::ptSubject, true);
    clipper.AddPaths(holes, ClipperLib::ptClip, true);
    ClipperLib::Paths material;
    clipper.Execute(ClipperLib::ctDifference, material, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    // Should the holes consume all the material, the solid outline is returned, so the part still
    // counts as an obstacle.
    return material.empty() ? grown : material;
}

// Decides in two stages. The column footprints settle the clear cases without polygon work, and
// pairs whose columns collide are clipped against each other as outlines. Both are grown by half
// the spacing, so parts closer than the spacing show up as a shared area. An unusable footprint
// counts as an overlap.
bool membersOverlap(const PolygonGroup &a, const Footprint &fa, const PolygonGroup &b,
                    const Footprint &fb, double halfSpacing)
{
    if (!fa.nonEmpty || !fb.nonEmpty)
        return true;
    if (!footprintsOverlap(fa, fb))
        return false;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(grownMaterialPaths(groupLoops(a), halfSpacing, kStripScale), ClipperLib::ptSubject, true);
    clipper.AddPaths(grownMaterialPaths(groupLoops(b), halfSpacing, kStripScale), ClipperLib::ptClip, true);
    ClipperLib::Paths common;
    clipper.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return !common.empty();
}

// The turn comes first, because minX and minY were measured on the turned outline; the disc must
// therefore stem from this same group. With column 3, cells of 2, a sheet starting at x 10 and
// minX of -5, the shift is 6 + 10 + 5 = 21, which puts the box's left edge at 16.
PolygonGroup placedGroupAt(const RasterGeometry &geometry, const PolygonGroup &group,
                           int column, double offsetY, const Disc &disc)
{
    return translateGroup(rotateGroup(group, disc.angle),
                          column * geometry.cell + geometry.box.x() - disc.minX,
                          offsetY + geometry.box.y() - disc.minY);
}

// The contour has to come first: grownMaterialPaths grows the first loop and treats the rest as
// holes.
QList<QPolygonF> groupLoops(const PolygonGroup &group)
{
    QList<QPolygonF> loops;
    loops.reserve(group.holes.size() + 1);
    loops.append(group.contour);
    loops.append(group.holes);
    return loops;
}

QString loopSignature(const QPolygonF &loop, const QPointF &origin)
{
    // Written digit by digit: the placer keys every group of every call by these, and a loop
    // of a lettered or ornamented part has hundreds of points.
    const QPolygonF open = withoutClosingPoint(loop);
    QByteArray text;
    text.reserve(24 + 24 * open.size());
    // The longest value, a negative 64-bit number, takes 20 characters, so the conversion cannot
    // run out of room and its error code need not be checked.
    char digits[24];
    const auto append = [&](long long value) {
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        text.append(digits, end - digits);
    };
    // The text holds the point count, the area and the points, with lengths in hundredths. A 10 by
    // 5 rectangle with its origin at the first corner starts with 4:5000:0,0;1000,0.
    append(open.size());
    text.append(':');
    append(std::llround(polygonArea(loop) * 100.0));
    text.append(':');
    for (qsizetype i = 0; i < open.size(); ++i) {
        if (i > 0)
            text.append(';');
        append(std::llround((open[i].x() - origin.x()) * 100.0));
        text.append(',');
        append(std::llround((open[i].y() - origin.y()) * 100.0));
    }
    return QString::fromLatin1(text);
}

// Offsets are taken from the top left corner of the contour's box, so copies at different places
// share a signature while holes keep their position within the part. A turned copy, or one listed
// from another start point, is a different shape here.
QString shapeSignature(const PolygonGroup &group)
{
    const QPointF origin = group.contour.boundingRect().topLeft();
    QStringList holes;
    for (const QPolygonF &hole : group.holes)
        holes.append(loopSignature(hole, origin));
    // Sorted so that the order in which holes are listed does not matter.
    holes.sort(Qt::CaseSensitive);
    return loopSignature(group.contour, origin) + QLatin1Char('|') + holes.join(QLatin1Char('|'));
}

} // namespace NestRaster
