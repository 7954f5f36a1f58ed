// The sheet post-optimisation passes that a nest run calls over its finished multi-sheet layout,
// and the sheet measures they all count areas and fill with.
#pragma once

#include "nestTypes.h"
#include "polygonNesting.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPolygonF>
#include <QSet>
#include <QString>

#include <atomic>

class NestingWorker;
class SheetEngine;

// --- Sheet measures --------------------------------------------------------------------------
// Pure functions of their arguments, in mm² (the fill ratio is a fraction); any thread. They
// differ on purpose from sheetNetFill/groupsNetArea (nestingIdentity.h): every group's net area
// is clamped at 0 and a sheet without area has fill 0, not 1.

// Absolute shoelace area of the ring; 0 for fewer than three points, either winding.
double shoelaceArea(const QPolygonF &outline);

// Contour area less the hole areas, never below 0.
double groupNetArea(const PlacedGroup &group);

// Width x height less the groups' net areas, never below 0 (overlapping groups give 0).
double sheetFreeArea(const SheetNestResult &sheet);

// The groups' net areas over width x height; 0 for a sheet without positive area. Not clamped
// at 1.
double sheetFillRatio(const SheetNestResult &sheet);

// The smallest net area of one part copy of a flat list (polygon i has id i; a copy's first
// outline is its contour, later ones its holes); 0 for an empty id list. `polygons` must hold at
// least as many entries as `ids`.
double smallestPartNetArea(const QList<QPolygonF> &polygons, const QList<int> &ids);

// --- Sheet reduction -------------------------------------------------------------------------

// Tries to use fewer sheets: moves the copies of the sheets with the fewest parts into the
// others' free space, then drains the least filled sheet into the fullest ones, then packs the
// two emptiest sheets of equal size onto one. Changes `sheets` in place and keeps every copy
// exactly once; engine answers that repeat, drop, invent or negate an id, or do not pass the exact
// placement check, are not used (with a warning). Bounded by 45 s, 200 fill attempts and 32
// re-pack steps per merge. Writes "Sheet-reduction"/"Concentration" debug lines and one
// "NEST_PROFILE phase=consolidation" info line. A stop returns at once, with the step in flight
// undone and, outside a merge's re-pack steps, without the closing lines. `engine` null means the
// worker's own engines. Worker thread. `threads` is how many engine calls may run at once (0:
// the ideal thread count for the worker's own engines, one for an engine handed in); with more
// than one, the targets of a walk are tried side by side and blank-sheet re-packs are reused,
// with the decisions, counters and lines of one thread for an engine that answers a request the
// same way every time.
void reduceSheets(NestingWorker &worker, QList<SheetNestResult> &sheets,
                  SheetEngine *engine = nullptr, int threads = 0);

// --- Largest-first re-pack (NestingWorker::packSheetsLargestFirst) ---------------------------

// The switch QUILLON_LARGEST_FIRST, read once per process: unset means on; set, on when its
// integer value is non-zero (a value that is not a number is off).
bool largestFirstEnabled();

// The part area (mm², net of the parts' own holes) of the groups that lie inside a hole of
// another group: the group's box within the hole's box widened by 0.01 mm and one contour point
// inside the hole. Each group counts once. Pure; any thread.
double areaSeatedInHoles(const QList<PlacedGroup> &groups);

// The first bytes of a sheet's signature: width "x" height "#" outline count, the sizes with 17
// significant digits ("3000x1500#12").
QByteArray largestFirstSignatureHeader(double width, double height, int outlines);

// --- Sheet tidy-up trial -----------------------------------------------------------------------

// One tidy-up trial of a sheet: its source outlines packed afresh into `container` in engine
// variant `trialIndex` (0 to 2: placement bias 0 to 2; 3 or more: interlocking with pre-pairing).
// The lists are implicitly shared, so a pool task may take the input by value.
struct TidyTrialInput {
    QPolygonF container;      // the inset sheet rectangle
    QList<QPolygonF> polygons; // contours and holes as separate entries
    QList<QString> names;      // one per outline
    QList<int> ids;            // one per outline; a contour and its holes share it
    double spacing = 0.0;      // mm
    const std::atomic<bool> *cancel = nullptr; // the worker's stop flag; never null
    int trialIndex = 0;
};

// A trial's outcome; without `ok`, `extent` is 0 and the lists are empty.
struct TidyTrialResult {
    bool ok = false;
    double extent = 0.0; // mm: largest right edge of the placed contours' boxes; 0 for none
    QList<PlacedGroup> groups;
    QList<QPolygonF> solution;
    QList<QString> solutionNames;
};

// Runs one trial through `engine` (any thread: the request carries the stop flag as its
// `externalCancel`, so it is not published in the worker's engine slot). `ok` only when the
// run was not stopped and the engine placed exactly one group for every input id and none with a
// negative or foreign id; the geometry is left to the checks of whoever takes the result. A flag
// raised before the start sends no request.
TidyTrialResult runTidyTrial(const TidyTrialInput &input, SheetEngine &engine);

// --- Repeat candidates -----------------------------------------------------------------------

// A budget clock that a test can put ahead: every reading adds `aheadMs`.
struct RepeatClock {
    QElapsedTimer timer;
    bool started = false;
    qint64 aheadMs = 0;

    void start()
    {
        timer.start();
        started = true;
    }
    qint64 elapsedMs() const { return (started ? timer.elapsed() : 0) + aheadMs; }
};

// The small-part rule that the repeat fill's quotas and the repeat candidate's balanced share
// both apply: a copy whose box area (`RepeatContext::itemArea`) is below this share of the
// largest stock area is small, and its balanced share of the sheets left is this much larger.
inline constexpr double kSmallPartShare = 0.005;
inline constexpr double kSmallPartBoost = 1.3;

// What the placement loop knows about the sheet it is building when it asks for repeat
// candidates; shared by all calls for one sheet. Only `refillClock` is written by a call.
struct RepeatContext {
    QList<int> poolIds;           // one per flat pool entry; a copy's contour and holes share it
    QList<QPolygonF> poolPolygons;
    QList<QString> poolNames;
    QSet<int> excludedIds;        // never taken
    QHash<int, int> typeOf;       // part type of a copy id; an id without entry is its own type
    QHash<int, int> remainingByType;
    QHash<int, double> itemArea;  // mm², the run table's box area of a copy
    double largestStockArea = 0.0; // mm²
    int sheetsLeft = 1;           // planned physical sheets still to make, at least 1
    QHash<int, int> onSheetByType;
    QPolygonF sheetOutline;
    NestingWorker *worker = nullptr; // spacing, stop flag, engine slot; never null
    SheetEngine *engine = nullptr;   // null: the worker's own engines
    QList<PolygonNesting::PolygonGroup> sheetObstacles; // the sheet's groups as engine groups
    int primaryRepeat = 1;        // the sheet's target repeat count
    SheetNestResult anchorSheet;  // the sheet so far: groups and source lists
    QSet<int> sheetAnchorIds;     // copies already on the sheet that every candidate keeps
    double sheetArea = 0.0;       // mm²
    double sheetWidth = 0.0;      // mm
    double sheetHeight = 0.0;     // mm
    RepeatClock refillClock;      // compact-and-refill budget, started by the first call
    qint64 repairClockAheadMs = 0; // added to every anchor repair's fresh clock
    // The run's progress: copies on its committed sheets, and all its copies; with none, the
    // fill reports no progress.
    int committedCopies = 0;
    int runCopies = 0;
};

struct RepeatCandidate {
    QList<PolygonNesting::PolygonGroup> filledGroups; // placed by the free-space fill
    QList<PlacedGroup> layout; // the whole sheet; empty for a repeat count below 2
    QSet<int> addedIds;        // non-anchor copies the candidate puts on the sheet
    int repeatTarget = 0;
    int repeatCount = 0;       // cuts the remaining quantities allow
    double fill = 0.0;         // net part area / sheet area
    double score = 0.0;        // min(max(repeatCount, 1), 4) x fill²
    bool accepted = false;     // target below 2, or fill of 0.84 or more and the count reached
};

// Builds and scores one repeat candidate of the sheet for `repeatCount` cuts: the copies a
// balanced share allows (capped per type by `quota`, type -> copies on the sheet, when given),
// filled around the anchors; for the sheet's target count with a quota, six joint engine trials
// of anchors and copies with a repair of a trial that lost one anchor; for counts of 2 or more,
// compaction and refill within 2 s per sheet. Engine answers that repeat, invent or negate a
// copy, or do not pass the exact placement check, are not used (with a warning). A stop ends
// the engine work early; what the stopped call had placed is used like any answer, and the
// candidate is still scored. The fill and the refill report the worker's `progress` (with
// `runCopies` set): the committed copies, the copies they place around and their own count as
// placed. Worker thread.
RepeatCandidate repeatJointCandidate(RepeatContext &context, int repeatCount,
                                     const QHash<int, int> &quota);
