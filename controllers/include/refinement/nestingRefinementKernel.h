// Internal records and steps of the layout refinement kernel, shared by its source files and
// its tests; callers outside the kernel use nestingRefinement.h.
#pragma once

#include "nestingRefinement.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSet>

#include <clipper.hpp>

#include <cmath>
#include <memory>

namespace NestingRefinement {

// Kernel integer geometry: 1 Clipper unit = 1e-6 mm. Every conversion goes through these.
inline constexpr double kKernelScale = 1.0e6;
// Largest coordinate magnitude (mm) a prepared shape accepts.
inline constexpr double kMaxKernelCoordinate = 1.0e8;

inline ClipperLib::cInt toKernelUnits(double mm)
{
    return static_cast<ClipperLib::cInt>(std::llround(mm * kKernelScale));
}
inline ClipperLib::IntPoint toKernelPoint(const QPointF &p)
{
    return ClipperLib::IntPoint(toKernelUnits(p.x()), toKernelUnits(p.y()));
}
inline QPointF fromKernelPoint(const ClipperLib::IntPoint &p)
{
    return QPointF(static_cast<double>(p.X) / kKernelScale, static_cast<double>(p.Y) / kKernelScale);
}

inline bool stopRequested(const StopPredicate &stop)
{
    return stop && stop();
}

// Loops over outline points poll the stop test before points 0, 256, 512, ...
inline bool stopAtPoint(qsizetype i, const StopPredicate &stop)
{
    return i % 256 == 0 && stopRequested(stop);
}

// --- Prepared shapes ---------------------------------------------------------------------------

// One directed edge of a ring; `box` is its normalised bounding rectangle.
struct PreparedEdge {
    QPointF p1;
    QPointF p2;
    QRectF box;
};

// One closed ring: at least 3 cleaned vertices (not closed), the same ring in kernel units
// (no consecutive duplicates, not closed), its bounds and one edge per vertex.
struct PreparedRing {
    QPolygonF points;
    ClipperLib::Path path;
    QRectF bounds;
    QList<PreparedEdge> edges;
};

// One part: the outline's ring fields, its holes, the material as a NonZero path set (outline
// positive, holes negative orientation) and every edge, outline first.
struct Prepared {
    QPolygonF points;
    ClipperLib::Path path;
    QRectF bounds;
    QList<PreparedEdge> edges;
    QList<PreparedRing> holes;
    ClipperLib::Paths clipPaths;
    QList<PreparedEdge> allEdges;

    PreparedRing outline() const { return PreparedRing{points, path, bounds, edges}; }
};

// Builds one ring into an empty `out`. Rejects fewer than 3 distinct points, coordinates that
// are not finite or beyond 1e8 mm, zero area and, unless `trusted`, spikes and rings that touch
// or cross themselves.
bool prepareRing(const QPolygonF &polygon, PreparedRing &out, const StopPredicate &stop, bool trusted);

// Builds the whole shape into an empty `out`. Unless `trusted`, holes must lie strictly inside
// the outline and apart from each other.
bool buildPrepared(const PolygonGroup &group, Prepared &out, const StopPredicate &stop, bool trusted);

// Fully validated shape, from the process's shape cache when the group's coordinates are
// bit-identical to a cached one. `out` must be empty.
bool prepareShape(const PolygonGroup &group, Prepared &out, const StopPredicate &stop);

// The cache key of a group: the raw bytes of its point counts and coordinates.
bool shapeCacheKey(const PolygonGroup &group, QByteArray &key, const StopPredicate &stop);
// Estimated bytes a cached shape costs.
quint64 shapeCacheCost(qsizetype keyLength, const Prepared &shape);
// The process's shape cache, shared by all threads (at most kShapeCacheEntryLimit entries and
// kShapeCacheCostLimit of estimated cost; a full cache is emptied before the next entry goes
// in): entries, their cost total, and emptying it.
qsizetype shapeCacheEntries();
quint64 shapeCacheTotalCost();
void clearShapeCache();
inline constexpr qsizetype kShapeCacheEntryLimit = 1024;
inline constexpr quint64 kShapeCacheCostLimit = 32ull * 1024 * 1024;

// Bounds of each thread's Minkowski-sum cache.
inline constexpr qsizetype kCacheEntryLimit = 256;
inline constexpr quint64 kCacheCostLimit = 33554432;

// --- Exact predicates (extended precision) ----------------------------------------------------

bool segmentsCross(const PreparedEdge &e, const PreparedEdge &f);
long double boxGapSquared(const QRectF &r, const QRectF &s);
long double pointSegmentDistanceSquared(const QPointF &p, const PreparedEdge &e);
long double segmentDistanceSquared(const PreparedEdge &e, const PreparedEdge &f);
// 1 inside, 0 on the boundary (within 1e-10 mm), -1 outside; even-odd rule.
int pointInRing(const QPointF &p, const PreparedRing &r);
// No edge of one crosses or comes within 1e-10 mm of an edge of the other.
bool ringsApart(const PreparedRing &r, const PreparedRing &s, const StopPredicate &stop);

// --- Clearance and containment -----------------------------------------------------------------

// How the clearance test walks the edge pairs of two shapes; both give the same answers. Near
// leaves out, once per pair of shapes, the edges of b too far from all of a's; Full tries every
// edge of a near b against every edge of b. The hole search's exact test uses Full: its searches
// end on the clock, so the seats they find depend on this test's pace, and they are kept as
// they are.
enum class EdgeScan { Near, Full };
// a and b share no area and all their boundary edges are at least spacing − tolerance apart.
// When spacing − tolerance is below zero, a and b may instead share material in a band at most
// tolerance − spacing thick (parts laid edge to edge, off by rounding, count as touching).
bool shapeClearance(const Prepared &a, const Prepared &b, double spacing, const StopPredicate &stop,
                    double tolerance, EdgeScan scan = EdgeScan::Near);
// part inside the sheet (1e-7 mm slack) and clear of every shape of placed.
bool checkPlacement(const Prepared &part, const QList<Prepared> &placed, const QSizeF &sheet,
                    double spacing, const StopPredicate &stop, double tolerance,
                    EdgeScan scan = EdgeScan::Near);
// part's outline inside ring, boundary contact allowed.
bool outlineInsideRing(const Prepared &part, const PreparedRing &ring, const StopPredicate &stop);

// Sheet sides finite and in (0, 1e8] mm, spacing finite and in [0, 1e8] mm.
bool sheetAndSpacingValid(const QSizeF &sheet, double spacing);

// Bounds inside the sheet rectangle with 1e-7 mm slack; NaN fails.
bool boundsInsideSheet(const QRectF &bounds, const QSizeF &sheet);

// --- Feasible regions from Minkowski sums --------------------------------------------------------

// Translations t at which b + t meets a (filled) or their boundaries meet (not filled), grown by
// the spacing; in a's coordinates. Costs nA·nB pairs of `pairBudget` unless cached.
bool minkowskiSum(const ClipperLib::Paths &a, const ClipperLib::Paths &b, double spacing, bool filled,
                  quint64 &pairBudget, const StopPredicate &stop, ClipperLib::Paths &out);
bool subtractPaths(const ClipperLib::Paths &subject, const ClipperLib::Paths &clip, ClipperLib::Paths &out,
                   const StopPredicate &stop);
// Translations of `moving` (bounding box at the origin) that keep it inside `hole` and clear of
// the placed shapes near the hole, except the hole's owner `ownerIndex`.
bool feasibleRegion(const PreparedRing &hole, const Prepared &moving, const QList<Prepared> &placed,
                    int ownerIndex, double spacing, quint64 &pairBudget, const StopPredicate &stop,
                    ClipperLib::Paths &out);
// The calling thread's sum cache: entries and running cost total.
qsizetype sumCacheEntries();
quint64 sumCacheTotalCost();

inline constexpr quint64 kSearchPairBudget = 131072;
inline constexpr quint64 kMaxPairsPerSum = 32768;

// --- Candidate points ------------------------------------------------------------------------------

// One searched region: a hole of a placed shape, or the whole sheet (ring null).
struct CandidateRegion {
    const PreparedRing *ring = nullptr;
    QRectF bounds;
    QPolygonF samplePoints;
    int partIndex = -1;
    int holeIndex = -1;
};

// Translations inside [xMin, xMax] × [yMin, yMax] (1e-7 mm slack), deduplicated by point key,
// at most 2·limit.
class PointCollector
{
public:
    PointCollector(double xMin, double xMax, double yMin, double yMax, int limit);
    void add(double x, double y);
    const QList<QPointF> &points() const { return m_points; }
    const QSet<QByteArray> &seen() const { return m_seen; }

private:
    double m_xMin;
    double m_xMax;
    double m_yMin;
    double m_yMax;
    int m_limit;
    QList<QPointF> m_points;
    QSet<QByteArray> m_seen;
};

QPolygonF samplePolygon(const QPolygonF &points, int k);
QPolygonF offsetSamplePoints(const ClipperLib::Paths &paths, double delta, int n, const StopPredicate &stop);
void thinAxisValues(QList<double> &values, int n);
QList<QPointF> sampleFeasibleRegion(const ClipperLib::Paths &region, int limit, const StopPredicate &stop);
QPolygonF regionAnchors(const CandidateRegion &region, const QList<Prepared> &placed, double spacing, int n,
                        const StopPredicate &stop);
QList<QPointF> candidatePoints(const PolygonGroup &turned, const CandidateRegion &region, double xMin,
                               double xMax, double yMin, double yMax, const QPolygonF &anchors,
                               const QList<Prepared> &placed, double spacing, int n, int m,
                               quint64 &pairBudget, const StopPredicate &stop);

// --- Candidate search ------------------------------------------------------------------------

// Limits of one search, derived from its request.
struct SearchLimits {
    int samples = 4;       // N: samples and anchors per region, clamp(samples, 4, 256)
    int maxOut = 1;        // positions returned at most, min(maxCandidates, 64)
    int perTurn = 128;     // M: translations tried per region and turn, clamp(N², 128, 8192)
    int evaluations = 512; // translations tried over the whole call, 4·M
};
SearchLimits searchLimits(const CandidateRequest &request);

// What one search did, for callers that tune or test it.
struct SearchTrace {
    int regions = 0;          // regions searched, the open sheet included
    int evaluated = 0;        // translations tested exactly
    quint64 pairsLeft = 0;    // Minkowski pair budget left at the end
    QList<int> rotations;     // quarter-turns of the returned positions, in result order
};

// findHoleCandidates, filling `trace` (may be null) as it goes.
QList<PolygonGroup> findHoleCandidates(const PolygonGroup &part, const QList<PolygonGroup> &placed,
                                       const QSizeF &sheet, double spacing, const CandidateRequest &request,
                                       const StopPredicate &stop, SearchTrace *trace);

// --- Layout score ------------------------------------------------------------------------------
// Whole multi-sheet layouts are ranked by one record. Smaller is better for the first five
// fields, larger for `nestedHoleArea`. Only contour points count for extents and boxes.

struct RefineScore {
    int usedSheets = 0;           // sheets holding at least one part
    double usedArea = 0.0;        // width × height summed over the used sheets, mm²
    double lastSheetExtent = 0.0; // largest contour x on the used sheet of greatest index
    double totalExtent = 0.0;     // largest contour x of each used sheet, summed
    double boundingArea = 0.0;    // box of all contour points of each used sheet, summed, mm²
    double nestedHoleArea = 0.0;  // net area of parts seated in a hole of another part, mm²
};

// Fills the first five fields and sets `nestedHoleArea` to 0. False on a stop, when a used
// sheet has no contour point at all, or when a sum is not finite; `score` is then not to be used.
// Works on the outline points directly: cheap enough to run for every beam candidate.
bool computeRefineScore(const QList<Sheet> &sheets, RefineScore &score, const StopPredicate &stop);

// Sets `score.nestedHoleArea` only: the net area (outline less holes, clamped at 0) of each part
// that lies in a hole of another part of its sheet at the spacing, counted once per part. A
// part's contour box must fit a hole box (1e-7 mm slack) before the exact check is asked.
// False on a stop or a result that is not finite.
bool nestedHoleArea(const QList<Sheet> &sheets, RefineScore &score, double spacing, const StopPredicate &stop);

// |shoelace sum| / 2 of the closed ring (the last point joins the first); false on a stop.
// Polls the stop test once per 256 points.
bool outlineArea(const QPolygonF &ring, const StopPredicate &stop, double &area);

// Shoelace area of the outline less those of the holes, 0 when that is not positive (holes that
// exceed their outline add nothing). False on a stop.
bool partNetArea(const PolygonGroup &group, const StopPredicate &stop, double &area);

// Acceptance: true when `a` is strictly better than `b`. Sheet count and sheet area are compared
// exactly (fewer sheets with more area is not better); the extents and the bounding area must
// gain more than 0.1 to win and lose once worse by more than 1e-7; the nested area must gain more
// than 0.1. NaN in any field gives false.
bool compareRefineScore(const RefineScore &a, const RefineScore &b);

// The beam's strict order on the first five fields: x before y when x is smaller in the first
// field where they differ; no tolerance; NaN never puts x first.
bool beamOrderBefore(const RefineScore &x, const RefineScore &y);

// --- Baseline identity ----------------------------------------------------------------------------

// One part of the input layout and the stock of the sheet it stood on.
struct BaselinePart {
    PolygonGroup group;
    QString stockKey;
};

// The input layout as the refinement search found it: sheets by `index`, parts by `id`.
using BaselineSheets = QHash<int, Sheet>;
using BaselineParts = QHash<int, BaselinePart>;

enum class BaselineBuild {
    Built,    // every sheet and part recorded
    Invalid,  // a repeated or negative index, a side not finite or not > 0, a repeated or negative id
    Stopped,  // the stop test fired before the checks were done
};

// Records `sheets` into the two maps (which must be empty), checking each sheet's index and
// sides and each part's id in list order. On Invalid or Stopped the maps hold what was recorded
// so far and are not to be used.
BaselineBuild buildBaseline(const QList<Sheet> &sheets, BaselineSheets &baselineSheets,
                            BaselineParts &baselineParts, const StopPredicate &stop);

// The size equality of the identity check: within 1e-12 of an exact 0, otherwise equal to one
// part in 1e12 of the smaller magnitude.
bool sameSize(double a, double b);

// True when `sheets` may stand in for the baseline: every sheet known, unresized, on its own
// stock and listed once; every part present once, on its own stock, with its name, hole names
// and point counts, and equal point by point to its baseline under one quarter turn
// ((x, y) → (−y, x) per turn) and a move, without a change of start vertex; every sheet passes
// `validatePlacementList` at the spacing. Sheets may have gone; parts may not. A stop gives false.
bool validateAgainstBaseline(const QList<Sheet> &sheets, double spacing, const BaselineSheets &baselineSheets,
                             const BaselineParts &baselineParts, const StopPredicate &stop);

// --- Part and target selection ------------------------------------------------------------------

inline constexpr int kPickedParts = 8;
inline constexpr int kPickWindow = 16;
inline constexpr int kRankedTargets = 8;

// Up to 8 part positions of the sheet, best first. windowStart < 0 looks at every part; otherwise
// at min(partCount, 16) parts from windowStart on, wrapping round. Orders, each with ties broken
// by ascending position: 0 box area ascending; 1 contour maxX descending, then box area
// descending; any other box area descending. A part without contour points has box area +∞ and
// maxX −∞. Empty on a stop.
QList<int> pickSheetParts(const Sheet &sheet, int order, const StopPredicate &stop, int windowStart);

// True when a part box w × h fits a hole box hw × hh at spacing s, upright or turned.
bool fitsHoleBox(double w, double h, double hw, double hh, double s);

// Up to 8 sheet positions other than `source`, with parts and the source's stock: the most
// (hole, source part) pairs whose boxes fit first, then the most free area, then ascending
// position. Empty on a stop.
QList<int> rankTargetSheets(const QList<Sheet> &sheets, int source, const QList<int> &sourceParts,
                            double spacing, const StopPredicate &stop);

// Up to `limit` part positions of the sheet that would fit a hole of another of its parts by their
// boxes but do not stand in a hole of that part yet: the positions of `picked` first, then the
// others in ascending order. Empty on a stop.
QList<int> pickHoleFillParts(const Sheet &sheet, const QList<int> &picked, int limit, double spacing,
                             const StopPredicate &stop);

// --- Refinement search ------------------------------------------------------------------------

// The options as the search uses them: budgets >= 0, group size and beam width in 1..8.
Options effectiveOptions(Options options);
// Parts the cross-sheet passes lift from the source: half the group size from 4 parts up, else 1.
int liftedGroupStep(int maxGroupSize);
// Sweeps of the schedule: the most ⌈parts / 8⌉ over the sheets, at least 1.
int scheduleSweeps(const QList<Sheet> &sheets);
// Time one trial may take, ms: the budget shared out by the sheet count, within 10..500 ms.
int trialSliceMs(int timeBudgetMs, int sheetCount);

// One lifted part.
struct MovedPart {
    PolygonGroup group;   // as it stood on its sheet
    int sourceSheet = 0;  // list position of that sheet
    double sizeKey = 0.0; // width × height of its contour's box
};

// One partial layout of a trial's beam; `score` has the first five fields only.
struct BeamState {
    QList<Sheet> sheets;
    RefineScore score;
};

// Lifts the parts at `parts` (positions, valid and distinct) off sheet `sheet` of `working`,
// appending them to `out`, highest position first. False on a stop or a bad position.
bool takeGroups(QList<Sheet> &working, int sheet, const QList<int> &parts, QList<MovedPart> &out,
                const StopPredicate &stop);

// Placing order of the lifted parts: 1 the source sheet's parts first, then largest box first;
// 2 smallest box first; any other largest box first; ties by ascending id. Stable.
void sortMovedParts(QList<MovedPart> &moved, int order, int source);

// Sheets a trial may place on: the target, then (when it is not the source) every other sheet
// with parts and the source's stock, in list order. Empty on a stop.
QList<int> trialTargets(const QList<Sheet> &sheets, int source, int target, const StopPredicate &stop);

// One trial as the search ran it, for tests and tuning.
struct TrialRecord {
    int sweep = 0;
    int pass = 0;
    int windowStart = -1; // -1: every part of the source was considered
    int source = 0;
    int target = 0;
    QList<int> fromSource;
    QList<int> fromTarget;
    int order = 0;
    bool holesOnly = false;
    bool accepted = false;
};

struct RefineTrace {
    QList<TrialRecord> trials;
};

// The state of one refine call, shared by the schedule and its trials.
struct RefineRun {
    QList<Sheet> *sheets = nullptr;  // the caller's layout
    Stats stats;
    Options options;                 // effective
    double spacing = 0.0;
    StopPredicate stop;              // sets the stats' flags
    QElapsedTimer timer;             // started at entry
    RefineScore best;                // of *sheets, all six fields
    BaselineSheets baselineSheets;
    BaselineParts baselineParts;
    RefineProgress progress;
    RefineTrace *trace = nullptr;
    int sweep = 0;                   // where the schedule is, for the trace
    int pass = 0;
    int windowStart = -1;
};

// The refine stop test on `run`'s flags: raises `cancelled` when the flag reads true and
// `timedOut` once the budget is spent, and answers whether either is set.
StopPredicate refineStopTest(RefineRun &run, const std::atomic<bool> *cancel);

// One trial: lifts `fromSource` off sheet `source` and `fromTarget` off `target` (ignored when
// they are the same sheet), places them again one by one with a beam search over candidate
// positions on the target and, for a cross-sheet move, the other sheets of the source's stock,
// and adopts the best layout when it scores strictly better than `run.best` and passes the
// identity check. True when adopted: `*run.sheets` and `run.best` are replaced, `improvements`
// counted and the progress callback called. A trial that passes its entry checks is counted.
bool tryGroupMove(RefineRun &run, int source, int target, const QList<int> &fromSource,
                  const QList<int> &fromTarget, int order, bool holesOnly);

// refine, recording every counted trial in `trace` (may be null).
Stats refine(QList<Sheet> &sheets, double spacing, Options options, const std::atomic<bool> *cancel,
             RefineProgress progress, RefineTrace *trace);

} // namespace NestingRefinement
