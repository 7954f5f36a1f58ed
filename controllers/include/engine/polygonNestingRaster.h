// Raster records of the semi-discrete placer: column spans, the obstacle raster, the four
// orientations of a shape cut into columns, footprints of placed groups and chain results.
#pragma once

#include "polygonNesting.h"
#include "polygonNestingGeometry.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace NestRaster {

using PolygonGroup = PolygonNesting::PolygonGroup;

// One y-interval of one column, measured from the owning record's reference y (mm).
struct Span {
    double lo = 0.0;
    double hi = 0.0;
};
using SpanList = std::vector<Span>;
using ColumnSpans = std::vector<SpanList>;

// Everything already on the sheet, per column. Spans are measured from the sheet box's top,
// sorted by lo, may overlap and are never merged. `usedColumns` is one past the right-most
// column reached so far. Kept by insertObstacleSpan for a raster set up by resetObstacleRaster:
// `reach[c][i]`, the largest hi of spans 0…i of column c, and `widestGap[c]`, the tallest free
// interval of column c between its spans and the sheet's top and bottom (`height`). A column
// whose reach list is not as long as its span list (spans written there directly) is searched
// span by span instead.
struct ObstacleRaster {
    ColumnSpans columns;
    std::vector<std::vector<double>> reach;
    std::vector<double> widestGap;
    double height = 0.0;
    int usedColumns = 0;
};

// One quarter turn of one shape, grown by half the spacing and cut into columns. Spans are
// measured from minY; column k covers x from minX + k × cell to minX + (k + 1) × cell.
struct Disc {
    double angle = 0.0;
    double minX = 0.0;
    double minY = 0.0;
    int columnCount = 0;
    double width = 0.0;
    double height = 0.0;
    double orientationPenalty = 0.0;
    ColumnSpans columns;
    bool valid = false;
};
using DiscArray = std::array<Disc, 4>;
using DiscArrayPtr = std::shared_ptr<const DiscArray>;

// The spans of a group that already stands at its sheet position.
struct Footprint {
    int firstColumn = 0;
    ColumnSpans columns;
    bool nonEmpty = false;
};

// The best position of one disc array on the current raster.
struct DiscFit {
    bool found = false;
    int column = 0;
    double offsetY = 0.0;
    int discIndex = 0;
    double gapSum = 0.0;
    double score = 0.0;
};

// Fit results keyed by disc array identity; valid only until the raster changes.
using FitMemo = std::unordered_map<const DiscArray *, DiscFit>;
inline constexpr std::size_t kFitMemoLimit = 512;

// The raster geometry one placement call fixes: sheet box, column width, column count and
// the half spacing every outline is grown by.
struct RasterGeometry {
    QRectF box;
    double cell = 2.0;
    int columnCount = 1;
    double halfSpacing = 0.0;
};

inline constexpr std::array<double, 4> kAngleTable{0.0, 90.0, 180.0, 270.0};

// Column width from the engine's resolution and spacing (mm): a positive resolution raised to
// at least 0.5, otherwise the spacing when above 2, else 2.
double cellWidthFor(double rasterResolution, double spacing);
// ceil(width / cell); anything below 2 (including non-finite quotients) gives 1.
int columnCountFor(double width, double cell);
RasterGeometry rasterGeometryFor(const QRectF &sheetBox, double rasterResolution, double spacing);

// The material of a grown outline less its shrunk holes, as Clipper paths at a fine scale,
// ready to be cut into vertical strips.
struct StripShape {
    ClipperLib::Paths material;
    ClipperLib::cInt minY = 0;
    ClipperLib::cInt maxY = 0;
};
StripShape makeStripShape(const QPolygonF &grownOutline, const QList<QPolygonF> &holes);
// The y-extents of the shape's material inside the strip x0 ≤ x ≤ x1, ascending by lo. Every
// point of material in the strip lies in one of the returned spans (pieces separated by a
// hole that crosses the whole strip stay separate spans), so fits tested on these spans are
// exact between columns rather than true only on one sample line.
SpanList stripSpans(const StripShape &shape, double x0, double x1);

// A column quotient as an int; values beyond the int range (huge or non-finite coordinates)
// become INT_MIN so that the callers' clamps reject them instead of wrapping.
int columnIndexOf(double quotient);
// Cache-key helpers: raw bytes in the machine's order; a loop is its point count (8 bytes)
// followed by every point's x and y (8-byte doubles).
void appendKeyDouble(QByteArray &key, double value);
void appendKeyCount(QByteArray &key, qint64 count);
void appendKeyLoop(QByteArray &key, const QPolygonF &loop);
// Holes with more than two points shrunk by the half spacing; those that vanish are dropped.
QList<QPolygonF> shrunkHoles(const QList<QPolygonF> &holes, double halfSpacing);

// Inserts after every span whose lo is at most s.lo, keeping the list sorted and equal keys in
// insertion order.
void insertSpanSorted(SpanList &column, const Span &s);
// An empty raster of `columnCount` columns on a sheet `height` tall, with its search lists.
void resetObstacleRaster(ObstacleRaster &raster, int columnCount, double height);
// insertSpanSorted into column `column` of the raster, keeping that column's reach list.
void insertObstacleSpan(ObstacleRaster &raster, std::size_t column, const Span &s);

// Both valid, same column count, same span counts per column, ends within 1e-6.
bool sameDisc(const Disc &a, const Disc &b);

// Contour area over its bounding-box area; 1 for a degenerate box.
double rectangleFill(const QPolygonF &contour);
// QUILLON_RECT_THRESHOLD when it parses to a value in (0, 1], else 0.8. Read once per process.
double rectangleThreshold();

// The key of the per-thread disc cache for one shape (untranslated coordinates).
QByteArray discCacheKey(const PolygonGroup &group, bool rectangleLike, double cell,
                        double sheetHeight, double spacing);
// Builds the four orientations of a group (angle table order), drops half-turn duplicates and
// sets the stacking penalties. Never fails: degenerate orientations stay invalid. `stop` is asked
// before each orientation and each column; when it answers true all four discs come back
// invalid (the shape fits nowhere), so a stopped build never passes for a finished one.
DiscArray buildDiscs(const PolygonGroup &group, bool rectangleLike, double cell,
                     double sheetHeight, double halfSpacing,
                     const NestGeometry::StopTest &stop = {});
// buildDiscs through the process's disc cache, which any thread may use (at most 512 entries
// and 64 MiB; a full cache is emptied before the next entry goes in). The returned array is
// immutable and shared. Threads that ask for a missing array together wait for the one that
// builds it. An array built while `stop` turned true is returned (to its builder) but neither
// cached nor handed to those waiting, who build their own.
DiscArrayPtr cachedDiscs(const PolygonGroup &group, bool rectangleLike, double cell,
                         double sheetHeight, double spacing,
                         const NestGeometry::StopTest &stop = {});
struct CacheUsage {
    std::size_t entries = 0;
    std::uint64_t bytes = 0;
};
// The disc cache, for diagnostics and tests.
CacheUsage discCacheUsage();
// Empties the disc cache.
void clearDiscCache();

// The spans of a group standing at its sheet position; nonEmpty false for a degenerate
// outline, one that leaves the sheet box by more than 1e-6, or when `stop` (asked before each
// column) answered true.
Footprint rasterFootprint(const RasterGeometry &geometry, const PolygonGroup &group,
                          const NestGeometry::StopTest &stop = {});
// Drops the fit memo, inserts the footprint's spans at their sorted places and raises
// usedColumns for every span longer than 1e-6. Every covered column must exist.
void addFootprint(ObstacleRaster &raster, FitMemo &memo, const Footprint &footprint);
// False for an empty footprint or one outside the raster; true when no span meets a raster
// span by more than a touch.
bool footprintFits(const ObstacleRaster &raster, const Footprint &footprint);
// True when either footprint is empty or some spans of a shared column overlap.
bool footprintsOverlap(const Footprint &a, const Footprint &b);

// Loops (contour first) as Clipper paths at `scale` units per mm: the contour grown by `delta`
// mm with mitred corners, the holes shrunk by it and cut out. A contour Clipper cannot grow is
// used as it is; holes that vanish are dropped.
ClipperLib::Paths grownMaterialPaths(const QList<QPolygonF> &loops, double delta, double scale);

// Two groups standing at their sheet positions that may share raster columns (members of an
// interlocked pair): true when their outlines grown by the half spacing (holes shrunk) meet.
// Footprints alone cannot tell, since column coverage is conservative across a column; the
// footprints serve as a quick test first.
bool membersOverlap(const PolygonGroup &a, const Footprint &fa, const PolygonGroup &b,
                    const Footprint &fb, double halfSpacing);

// The group turned by the disc's angle about the origin and moved so that the disc's box
// corner stands at column `column`, `offsetY` below the sheet box top.
PolygonGroup placedGroupAt(const RasterGeometry &geometry, const PolygonGroup &group,
                           int column, double offsetY, const Disc &disc);
// Contour followed by the holes.
QList<QPolygonF> groupLoops(const PolygonGroup &group);

// Signature of one loop relative to `origin`: point count, area and points at 0.01 mm.
QString loopSignature(const QPolygonF &loop, const QPointF &origin);
// Equal for groups of the same shape wherever they stand (same points in the same order).
QString shapeSignature(const PolygonGroup &group);

// How a second copy of a shape, turned by a half turn, nests against the first.
struct ChainResult {
    QPointF offset;
    QList<QPointF> alternatives;
    QRectF pairRect;
    bool found = false;
    double saving = 0.0;
    QPointF thirdOffset;
    bool thirdFound = false;
    double thirdSaving = 0.0;
    bool thirdSameOrientation = true;
};

// Memo key of a chain search: signature, angle × 10 and spacing × 100, rounded.
QString chainMemoKey(const QString &signature, double angle, double spacing);
// The chain search for a shape's loops (contour first) in one orientation, served from and
// stored in the process-wide memo (lock held only for lookups and insertions; at most
// kChainMemoLimit entries are stored, later results are computed but not kept). Any thread.
// When `stop` turns true the search ends early with found false and nothing is stored.
ChainResult chainSearch(const QString &signature, const QList<QPolygonF> &loops, double angle,
                        double spacing, const std::function<bool()> &stop = {});
inline constexpr int kChainMemoLimit = 4096;
// Number of stored memo entries and of searches actually run, for diagnostics and tests.
int chainMemoSize();
std::uint64_t chainSearchRuns();
// Empties the memo, so that a test that counts its entries starts from none.
void clearChainMemo();

} // namespace NestRaster
