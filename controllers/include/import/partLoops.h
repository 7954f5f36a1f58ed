// Drawn outline paths to closed loops, with records of the outlines given up.
#pragma once

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>

// An outline that was not kept as drawn: an open path (ends more than 0.5 mm apart), a sliver
// (2 × area / perimeter below 0.1 mm), one with more vertices than the engine can take even
// when simplified, one that was simplified to bring it within that limit, or one that crossed or
// touched itself and was made simple (one record per outer loop it became), or one whose ends lay
// further apart than the clean-up joins (kJoinedEndsMm) and that was closed across that gap by a
// straight line. `box` is its bounding rectangle in drawing mm (for a closed gap, the rectangle of
// the gap's two ends); `vertices` is, for the too detailed and simplified kinds, the number of
// vertices it has after simplifying. An open path also keeps its flattened points and the gap
// between its ends, so that what it would have enclosed can be told; a closed gap keeps its width.
struct SkippedOutline {
    enum Kind : int { OpenPath = 0, Sliver = 1, TooDetailed = 2, Simplified = 3, Repaired = 4, GapClosed = 5 };
    int kind = OpenPath;
    QRectF box;
    qsizetype vertices = 0;
    QPolygonF outline{};
    double gap = 0.0;
};

// Ends further apart than this leave an outline open.
inline constexpr double kMaxClosingGapMm = 0.5;

// Ends this close are one point to the clean-up, which joins pieces across such gaps unsaid; an
// outline closed across a wider gap (up to kMaxClosingGapMm) is said.
inline constexpr double kJoinedEndsMm = 0.05;

// The most vertices one outline may bring to the nesting engine. Each engine call prepares the
// outline again, at about 70 µs per vertex for a part 400 mm across and three times that at
// 1400 mm (the raster work grows with the width), and a whole run of one part costs 2 to 3 ms
// per vertex up to this many, but twice that per vertex beyond it (outlinePointsBench).
inline constexpr qsizetype kMaxOutlineVertices = 8000;

// How far apart two outlines may run and still be taken as one (an outline traced again, what a
// part or an outline that did not close holds): the import's outline tolerance.
inline constexpr double kOutlineToleranceMm = 0.25;

// The smallest loop the import keeps: one under this in both directions is dropped.
inline constexpr double kMinLoopSizeMm = 0.05;

// How thin a loop or a region may be and still be kept, as 2 × area / perimeter (the width of a
// long strip): a thinner one is a sliver.
inline constexpr double kMinSliverWidthMm = 0.1;

// How far a simplified outline may depart from the drawn one: the import's smallest size that
// still counts (kMinLoopSizeMm), well inside a laser's kerf.
inline constexpr double kSimplifyToleranceMm = 0.05;

// The flattened points the outlines of one drawing may come to, all of them together. The
// import holds about 20 bytes per point until the parts are made and spends about 0.2 µs on
// each; a perforated plate of 100,000 round holes flattens to 13 million.
inline constexpr qsizetype kMaxDrawingPoints = 20'000'000;

// The work the repairs of one drawing's outlines may do together (in the units of RepairWork,
// about a nanosecond): a second's worth, and this much more per point flattened, so that a drawing
// of many small groups of outlines that cross (each repaired within kOutlineRepairWork) is
// repaired in time in proportion to its size.
inline constexpr qsizetype kRepairBaseWork = 1'000'000'000;
inline constexpr qsizetype kRepairWorkPerPoint = 1000;

// The points one drawing's outlines have flattened to so far, against kMaxDrawingPoints, and the
// work their repair has taken, against what the drawing's size allows.
class DrawingPoints
{
public:
    // Counts `points` more; false once the count is past the limit.
    bool add(qsizetype points);
    bool exceeded() const { return m_count > kMaxDrawingPoints || m_repair != Repair::Allowed; }
    qsizetype count() const { return m_count; }
    // What the repairs may still spend: kRepairBaseWork and kRepairWorkPerPoint per point counted
    // so far, less what they spent (spendRepair); below 0 once overspent.
    qsizetype repairWorkLeft() const { return kRepairBaseWork + kRepairWorkPerPoint * m_count - m_repairSpent; }
    void spendRepair(qsizetype work) { m_repairSpent += work; }
    // Marks the drawing refused because the repair of its outlines needed more work than the
    // drawing's size allows in all (see loopsToParts).
    void refuseRepair() { m_repair = Repair::DrawingOver; }
    // Marks the drawing refused because the repair of one outline crossing itself, or of one
    // group of outlines over one another, would take more than kOutlineRepairWork: its size
    // (`box`, drawing mm), its outlines (1 for an outline crossing itself) and points.
    void refuseRepair(const QRectF &box, qsizetype outlines, qsizetype points);
    // The refusal of a drawing past a limit, translated in the importer's context:
    // "Drawing too large to import (outlines: at least <count> points; at most <limit>)" for the
    // points (the flattening stops there, so the count is what was flattened by then), "(outline
    // crossing itself, <w> × <h> mm: <points> points cross too often to resolve)" for one
    // outline, "(outlines over one another, <w> × <h> mm: <n> outlines of <points> points meet
    // too often to resolve)" for one group, "(outlines over one another: <count> points need more
    // repair than a drawing of their size is given)" for the drawing as a whole.
    QString refusal() const;

private:
    enum class Repair { Allowed, DrawingOver, OutlineOver, GroupOver };
    qsizetype m_count = 0;
    qsizetype m_repairSpent = 0;
    Repair m_repair = Repair::Allowed;
    QRectF m_overBox;
    qsizetype m_overOutlines = 0;
    qsizetype m_overPoints = 0;
};

// What the loop rules make of one flattened outline.
enum class LoopCheck {
    Kept,         // closed and usable
    TooFewPoints, // under 3 points
    Unusable,     // a coordinate that is not finite or beyond the engine's range
    Open,         // ends more than kMaxClosingGapMm apart
    Tiny,         // under 0.05 mm in both directions
    Sliver,       // simple, and 2 × area / perimeter below 0.1 mm
    Simplified,   // usable once simplified within kSimplifyToleranceMm to kMaxOutlineVertices or fewer
    TooDetailed,  // more than kMaxOutlineVertices vertices even when simplified
};

// The subpath polygons of `path` (drawing mm), flattened a hundred times finer than Qt's own
// tolerance at millimetre scale, in subpath order. Thread-safe.
QList<QPolygonF> flattenOutline(const QPainterPath &path);

// The same polygons, counted into `points` as they are made; once the count is past the limit
// the flattening stops and what it gives is incomplete (`points.exceeded()`). A path of many
// elements is flattened a run of elements at a time, so that it stops early too. Thread-safe.
QList<QPolygonF> flattenOutline(const QPainterPath &path, DrawingPoints &points);

// Judges one flattened outline by the rules above, in that order. For `Kept`, `Tiny` and
// `Sliver` the explicitly closed outline (last point equals the first) is written to `loop`,
// for `Simplified` and `TooDetailed` its simplified form; `loop` is left alone otherwise.
// Thread-safe.
LoopCheck checkLoop(const QPolygonF &polygon, QPolygonF &loop);

// The vertices of an explicitly closed loop: its points less the repeated first one.
qsizetype loopVertices(const QPolygonF &loop);

// The explicitly closed `loop` without the vertices it can do without: every vertex left out
// lies within `tolerance` (mm) of the outline through the vertices kept, which keep their order
// and the first vertex. The loop is simplified in runs of a few thousand vertices, so the work
// grows nearly linearly with its length whatever its shape. Loops under 4 vertices come back
// unchanged. Thread-safe.
QPolygonF simplifiedLoop(const QPolygonF &loop, double tolerance);

// Flattens `path` (drawing mm) subpath by subpath and appends every kept loop to `loops`
// (explicitly closed: last point equals the first) and one record per open path, sliver,
// simplified, too detailed or repaired outline to `skipped`, in subpath order; a simplified loop is
// kept in its simplified form, a too detailed one is not kept. A loop that crosses or touches
// itself is kept as the simple loops of the region it encloses under the non-zero rule
// (`nonZeroLoops`). Neither list is cleared, so one pair collects a whole file. A straight line
// of two points is an open path. A single point, polygons with a coordinate that is not finite
// or beyond the engine's range, and loops under 0.05 mm in both directions vanish without a
// record. The points are counted into `points`: once
// the drawing is past the limit, nothing more is appended and the drawing is to be refused with
// `points.refusal()`. Thread-safe.
void pathToClosedLoops(const QPainterPath &path, QList<QPolygonF> &loops, QList<SkippedOutline> &skipped,
                       DrawingPoints &points);

// The same in two steps, for a drawing whose paths are all flattened, and counted against the
// limit, before any loop is checked: `flattenOutline(path, points)`, then this with its polygons.
// The repair of a loop crossing itself is weighed before it is done (selfRepairWork) and taken
// from the drawing's repair work in `points`; one that would cost more than kOutlineRepairWork,
// or than the drawing has left, refuses the drawing (`points.exceeded()`) and nothing more is
// appended.
void polygonsToClosedLoops(const QList<QPolygonF> &polygons, QList<QPolygonF> &loops, QList<SkippedOutline> &skipped,
                           DrawingPoints &points);

// Unsigned enclosed area in mm², either winding, open or explicitly closed; 0 below 3 points.
double loopArea(const QPolygonF &loop);

// Outline length in mm including the closing segment; 0 below 2 points.
double loopPerimeter(const QPolygonF &loop);

// The union of the loops' bounding rectangles, in their own coordinates; null for no loops.
QRectF loopsBounds(const QList<QPolygonF> &loops);
