// Records, working state and steps of the hole-first fill pass: fillers (the engine's own
// groups) are seated inside openings (holes of groups on the sheet that can take a filler's
// bounding box plus twice the spacing), and what is left goes to the raster placer.
#pragma once

#include "polygonNesting.h"
#include "polygonNestingHoleRegion.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPolygonF>
#include <QRectF>
#include <QSet>

#include <array>
#include <optional>
#include <vector>

namespace HoleFirst {

using PolygonGroup = PolygonNesting::PolygonGroup;

// One hole of a group on the sheet that can take at least one filler. Sheet coordinates, mm.
struct Opening {
    QPolygonF outline;
    QRectF bounds;
    double area = 0.0;   // unsigned, mm²; the sort key of the visit order
    int hostIndex = -1;  // index into the pass's working groups
    int holeIndex = -1;  // index into the host's holes
};

// One quarter turn of a shape class, built on first use and shared by the class's fillers.
struct RotatedSlot {
    PolygonGroup group;  // turned and moved so that its contour's box starts at (0, 0)
    QPolygonF outline;
    QRectF bounds;
    Region clearance;  // the contour grown by the spacing, mitred
    bool outlineReady = false;
    bool clearanceReady = false;
};

struct FillerShape {
    QRectF bounds;
    bool boundsReady = false;
    std::array<RotatedSlot, 4> rotatedSlots;  // slot k holds the turn by 90·k degrees
};

// A filler that fits an opening by bounding box, with the keys of the visit's try order.
struct FillerCandidate {
    int fillerIndex = -1;
    double fitRatio = 0.0;   // larger: the padded box fills the opening's box more tightly
    double areaRatio = 0.0;  // filler box area / opening box area (divisor at least 1)
};

// True when the filler box plus `spacing` on every side fits the hole box, upright or turned,
// with 0.01 mm slack.
bool admitsFiller(const QRectF &hole, const QRectF &filler, double spacing);

// The candidate record of a filler of box `filler` in an opening of box `opening`, or nothing
// when the padded box fits neither upright nor turned.
std::optional<FillerCandidate> fillerCandidate(int fillerIndex, const QRectF &filler,
                                               const QRectF &opening, double spacing);

// Preferred fillers (id in `preferred`) first, then the tighter fit (beyond 1e-9), then the
// larger area ratio; for a stable sort.
bool compareFillerCandidates(const FillerCandidate &a, const FillerCandidate &b,
                             const QList<PolygonGroup> &fillers, const QSet<int> &preferred);

// Preferred first, then the larger contour box area; for a stable sort.
bool compareLeftoverFillers(const PolygonGroup &a, const PolygonGroup &b, const QSet<int> &preferred);

// Cell size of the neighbour grid for a sheet box and spacing: max(longer side / 48, 8 s, 25).
double gridCellSize(const QRectF &sheet, double spacing);

// A uniform grid of rectangles registered by index. Cell ranges are clamped to a band of cells
// around `area`, the same way for registration and queries, so rectangles far outside it (or
// with non-finite sides) cost a bounded number of cells and still meet every rectangle they
// overlap.
class NeighbourGrid
{
public:
    NeighbourGrid(double cellSize, const QRectF &area);
    void insert(int index, const QRectF &rect);
    // Indices registered in the cells the rectangle covers, ascending, without repeats.
    QList<int> neighbours(const QRectF &rect) const;
    double cellSize() const { return m_cell; }

private:
    struct CellRange {
        qint32 x0, x1, y0, y1;
    };
    CellRange range(const QRectF &rect) const;
    static quint64 key(qint32 ix, qint32 iy)
    {
        return (quint64(quint32(ix)) << 32) | quint64(quint32(iy));
    }
    double m_cell;
    qint32 m_minX, m_maxX, m_minY, m_maxY;
    QHash<quint64, QList<int>> m_cells;
};

// Points relative to `origin` at 0.001 mm, as 64-bit integers: count, then x, y per point.
QByteArray loopKey(const QPolygonF &loop, const QPointF &origin);
// Equal for fillers whose contours have the same points in the same order relative to their
// first point and the same set of holes, at 0.001 mm; names and ids do not count.
QByteArray shapeSignature(const PolygonGroup &filler);

struct ShapeClasses {
    QList<int> fillerClass;          // class id per filler, numbered in order of first occurrence
    QList<int> shapeRepresentative;  // per filler, the first filler of its class
};
ShapeClasses classifyShapes(const QList<PolygonGroup> &fillers);

enum class Axis { X, Y };

// Candidate coordinates of a filler box corner along one axis, ascending: the ends, the
// middle, points 0.25 inside the ends, an even grid of step clamp(extent/4, 5, 25), and the
// positions that put the filler `spacing` + 0.25 from each neighbour's box; values outside
// [lo − 0.01, hi + 0.01] are dropped, values within 0.05 of the last kept one merged, and
// outside legacy mode the list is thinned to the process's sample limit. Appends to `out`.
void sampleAxisPositions(Axis axis, double lo, double hi, double extent,
                         const QList<PolygonGroup> &neighbours, double spacing, bool legacyMode,
                         QList<double> &out);

// QUILLON_HOLE_AXIS_SAMPLES: 64 when unset, else max(4, its int value). Read once per process.
int axisSampleLimit();

// Keeps `limit` evenly spread values of a sorted list (first and last included) when it has
// more; `limit` must be at least 2.
void thinSamples(QList<double> &values, int limit);

// Budgets of one pass, from QUILLON_HOLE_BUDGET_MS and QUILLON_HOLE_LEGACY (read per call).
qint64 holeBudgetFromEnvironment();
bool legacyModeFromEnvironment();
// Budget of one visit of an opening: holeBudget / max(2, openings + 1) in [1, 500]; unbounded in
// legacy mode.
qint64 openingBudgetMs(qint64 holeBudgetMs, qsizetype openingCount, bool legacyMode);
// End of one exact search, in milliseconds on the visit's clock.
qint64 exactDeadlineMs(qint64 openingBudgetMs, qint64 openingElapsedMs);

// Per-visit test context of one opening.
struct HoleTestContext {
    Region allowed;  // the opening shrunk by the spacing less 0.05 mm, mitred
    QPolygonF fillPolygon;  // the allowed region's loop, closed, when it is one loop; else empty
    QPolygonF cornerPolygon;
    int convexSign = 0;  // ±1 when the allowed region is convex (its turning direction), else 0
    QList<PolygonGroup> neighbours;
    // The groups a filler seated in the opening can come near, in sheet coordinates for the
    // exact validator: the host first, then every group whose box meets the opening's box
    // grown by the spacing. A place inside the opening keeps its distance from every other
    // group by construction, and preparing the whole sheet for each trial was most of a
    // visit's work.
    QList<PolygonGroup> nearby;
};

// Turning direction of a polygon that turns one way only (+1 or −1), else 0; in the way the
// pass tests its allowed region. Fills `corners` with the polygon less repeated closing points.
int convexTurnSign(const QPolygonF &polygon, QPolygonF &corners);

// One call of the pass. Lives on the calling thread for the call.
class HoleFirstPass
{
public:
    HoleFirstPass(PolygonNesting &engine, const QList<PolygonGroup> &fillers);

    // The seated fillers followed by the leftovers placed around them.
    QList<PolygonGroup> run(const QList<PolygonGroup> &placed);

    // Working set.
    const FillerShape &fillerBounds(int i);
    QList<Opening> collectOpenings(const QList<PolygonGroup> &placed);
    void buildWorkingSet(const QList<PolygonGroup> &placed);
    void appendWorkingGroup(const PolygonGroup &group);
    void seatFiller(int fillerIndex, const PolygonGroup &seat);

    // Visits.
    void runOpeningLoop();
    void visitOpening(const Opening &opening);
    QList<FillerCandidate> buildCandidates(const Opening &opening);
    bool exactAttempt(const HoleTestContext &context, const Opening &opening, int fillerIndex);
    void prepareContext(HoleTestContext &context, const Opening &opening);
    void collectNeighbours(HoleTestContext &context, const Opening &opening) const;
    bool evaluateHoleCandidate(HoleTestContext &context, const Opening &opening,
                               const FillerCandidate &candidate);
    bool containedAt(const HoleTestContext &context, const RotatedSlot &slot, double x, double y) const;
    bool clearAt(const Opening &opening, RotatedSlot &slot, double x, double y);
    bool openingTimeUp() const;
    bool stopRequested() const { return engine.isCancelled(); }
    void logSummary() const;
    QList<PolygonGroup> placeLeftovers();

    PolygonNesting &engine;
    const QList<PolygonGroup> fillers;
    const double spacing;
    const QRectF sheet;  // the container's bounding box
    std::vector<FillerShape> fillerShapes;
    ShapeClasses classes;
    QList<Opening> openings;
    qsizetype initialOpenings = 0;
    QList<PolygonGroup> workingGroups;
    QList<PolygonGroup> sheetGroups;  // the working groups in the container frame
    QList<Region> groupRegions;  // contour and holes of each working group
    QList<QRectF> groupBounds;
    NeighbourGrid grid;
    QList<PolygonGroup> seatedGroups;
    // Seated fillers by their index in `fillers`: ids may be missing (−1) or shared.
    std::vector<bool> seated;
    QSet<int> failedShapes;
    // Per opening (host index, hole index): the shape classes that found no place in it by
    // either search on an earlier visit. The opening only fills up while the pass runs, so they
    // are not searched there again; a search the budget cut short proves nothing and is not
    // kept. The exact search of a class that fails was most of the pass's time.
    QHash<QPair<int, int>, QSet<int>> openingFailures;
    int exactSearches = 0; // exact in-hole searches run, for callers that measure the pass

    qint64 holeBudgetMs = 2500;
    qint64 openingBudget = 500;
    bool legacyMode = false;
    bool initialOpening = true;
    QElapsedTimer passTimer;
    QElapsedTimer openingTimer;
    qint64 exactDeadline = 0;
    int visitedCount = 0;
    int exactCount = 0;
    // Work done, for the pass's callers and tests: region operations (offsets and booleans on
    // whole outlines) and positions that reached the tests.
    int regionOperations = 0;
    int positionsTested = 0;
};

} // namespace HoleFirst
