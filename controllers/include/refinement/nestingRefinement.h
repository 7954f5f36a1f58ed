// Public interface of the layout refinement kernel: exact layout validators, the search for
// positions in holes and free sheet areas, the quantised geometry keys they share, and the
// refinement search that improves a finished multi-sheet layout.
#pragma once

#include "polygonNesting.h"

#include <QByteArray>
#include <QList>
#include <QPolygonF>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <functional>
#include <utility>

namespace NestingRefinement {

using PolygonGroup = PolygonNesting::PolygonGroup;

// Polled by long operations; an empty function never stops. A stop makes an operation return
// false or an empty result, never a partial one.
using StopPredicate = std::function<bool()>;

// One sheet of a multi-sheet layout, copied freely (the part list is implicitly shared).
struct Sheet {
    double width = 0.0;   // usable width, mm; finite and > 0
    double height = 0.0;  // usable height, mm; finite and > 0
    // Sheets with equal keys are interchangeable stock; parts only ever move between them.
    QString stockKey;
    // Identity of the sheet in the input layout: >= 0, unique in the list, kept while parts
    // move and sheets are dropped.
    int index = 0;
    // Placed parts in sheet coordinates; every id is >= 0 and unique over the whole layout.
    QList<PolygonGroup> parts;
};

// Budgets of one refinement search; values outside the ranges below are clamped into them.
struct Options {
    int timeBudgetMs = 8000; // time for the whole call, >= 0
    int maxTrials = 80;      // trials at most, >= 0
    int maxGroupSize = 8;    // parts one trial lifts from a sheet, 1..8
    int beamWidth = 3;       // layouts kept per step of a trial's beam search, 1..8
};

// Outcome of a refinement search, also handed to its progress callback.
struct Stats {
    int trials = 0;             // trials started
    int improvements = 0;       // trials whose layout was adopted
    bool timedOut = false;      // the time budget ran out
    bool cancelled = false;     // the cancel flag was seen set
    bool baselineValid = true;  // false: the input layout was rejected (not merely stopped)
    bool validated = false;     // the input layout passed the identity and geometry check
};

// Called after each adopted improvement with the new layout (read only) and the counters so far.
using RefineProgress = std::function<void(const QList<Sheet> &, const Stats &)>;

// Improves a finished layout within the time and trial budgets by lifting small groups of parts
// off a sheet and placing them again, on the same sheet or on other sheets of the same stock
// (parts turn by quarter turns only). A layout is adopted only when it scores strictly better
// (fewer sheets, less sheet area, shorter last sheet and sheets, tighter part boxes, more part
// area in holes) and passes the full identity and geometry check against the input; sheets left
// without parts are dropped from it, the others keep their order and `index`. `sheets` therefore
// always holds either the input, untouched, or the last adopted layout. `spacing` in mm, finite
// and >= 0. `cancel` may be null; another thread may set it to stop the search at its next
// poll. `progress` may be empty; it runs synchronously on the calling thread. Bad input is
// reported through the flags, never thrown; an exception from `progress` or an allocation
// failure passes out, with `sheets` still holding the last adopted layout.
Stats refine(QList<Sheet> &sheets, double spacing, Options options, const std::atomic<bool> *cancel,
             RefineProgress progress);

// --- Layout validators -----------------------------------------------------------------------
// All three read only `contour` and `holes` (absolute sheet coordinates, mm; the sheet's usable
// rectangle runs from (0, 0) to (sheet.width, sheet.height)). Sheet sides must be finite and in
// (0, 1e8], the spacing finite and in [0, 1e8]. A group that cannot be prepared (degenerate,
// self-touching or self-crossing ring, hole outside the outline, touching or nested holes)
// makes the answer false, and so does a stop request, also for a legal layout: callers that
// must tell a stop from a rejection test their own flag. Any thread may call them; prepared
// shapes come from one cache for the process, whose lookups and insertions take its lock.
// Standard exceptions raised inside are caught and give false.

// True when `part` lies inside the sheet (1e-7 mm slack) and keeps spacing − 1e-7 mm to every
// group of `placed`, and every placed group can be prepared and lies inside the sheet. The
// placed groups are not tested against each other.
bool validateSheetPlacements(const PolygonGroup &part, const QList<PolygonGroup> &placed,
                             const QSizeF &sheet, double spacing, const StopPredicate &stop);

// True when every group lies inside the sheet (1e-7 mm slack) and keeps spacing − 0.001 mm to
// every earlier group of the list; below a spacing of 0.001 mm, groups may meet up to
// 0.001 mm − spacing deep (touching parts off by rounding). An empty list is legal.
bool validatePlacementList(const QList<PolygonGroup> &parts, const QSizeF &sheet, double spacing,
                           const StopPredicate &stop);

// True when `part` lies inside the sheet (1e-7 mm slack) and keeps spacing − 0.001 mm to every
// group of `placed`, the tolerance `validatePlacementList` allows between the groups of a list;
// for one new group against groups that stay where they are. The placed groups are neither
// tested against the sheet nor against each other, but one that cannot be prepared makes the
// answer false.
bool validateGroupPlacement(const PolygonGroup &part, const QList<PolygonGroup> &placed,
                            const QSizeF &sheet, double spacing, const StopPredicate &stop);

// The groups `validatePlacementList` objects to, as ascending indices into `parts`: walking the
// list in order, each group is tested as that validator tests it, against the groups kept so
// far, and kept when it passes; the groups left out are the answer, and the kept ones form a
// list the validator accepts. A group that cannot be prepared is left out. Every index on an
// invalid sheet size or spacing, and every index not yet kept on a stop request.
QList<int> placementListConflicts(const QList<PolygonGroup> &parts, const QSizeF &sheet,
                                  double spacing, const StopPredicate &stop);

// What makes a group fail the placement checks.
enum class PlacementFault {
    None,
    Unreadable,   // an outline the checks cannot take: it crosses itself, or a hole lies outside it
    OutsideSheet, // its bounds leave the sheet
    TooClose,     // nearer than the spacing to a group kept before it
};

// The fault of each group `placementListConflicts` leaves out, walking the list the same way:
// pairs of its index and fault, in ascending index order. A stop request or an invalid sheet or
// spacing leaves out every group still to come as TooClose.
QList<std::pair<int, PlacementFault>> placementListFaults(const QList<PolygonGroup> &parts, const QSizeF &sheet,
                                                          double spacing, const StopPredicate &stop);

// Names what the faults are, for a log line: "parts outside the sheet", "parts closer than the
// spacing", "an outline the layout check cannot take (crossing itself or a hole outside it)",
// several joined by ", " and " and ", in that order; empty for none.
QString placementFaultsText(const QList<PlacementFault> &faults);

// The text of what makes `validatePlacementList` refuse the list (`placementFaultsText` of the
// faults of the groups it leaves out); empty when it accepts it or on a stop request.
QString placementListFault(const QList<PolygonGroup> &parts, const QSizeF &sheet, double spacing,
                           const StopPredicate &stop);

// True when `part`'s outline lies inside one of the host's holes (the first hole whose bounds
// take the part's bounds and whose ring contains the outline decides) and the part keeps
// spacing − 1e-7 mm to the host's material. False for a host without holes.
bool partNestedInHole(const PolygonGroup &part, const PolygonGroup &host, double spacing,
                      const StopPredicate &stop);

// --- Candidate search ------------------------------------------------------------------------

struct CandidateRequest {
    int maxCandidates = 1;  // > 0; at most min(maxCandidates, 64) positions are returned
    int samples = 24;       // > 0; clamped to [4, 256], sets the sampling density
    bool holesOnly = true;  // true: never search the open sheet
    int partIndex = -1;     // >= -1: only holes of this placed group; -1 every placed group
    int holeIndex = -1;     // >= -1: only this hole of partIndex; needs partIndex != -1
};

// Copies of `part`, turned by a quarter-turn count and moved, at each position found where it
// lies inside the sheet and keeps spacing − 1e-7 mm to every placed group: inside holes of the
// placed groups (smallest hole first) and, unless `request.holesOnly` or a hole is named, on the
// open sheet last; best first. The part's own position does not matter; name, hole names and
// id are carried over. `placed` are the groups on the sheet in sheet coordinates (mm). Empty on
// invalid sheet size, spacing or request, on a part or placed group that cannot be prepared, on
// a placed group outside the sheet by more than 1e-7 mm, and on a stop request at any point.
// Runs on the calling thread; thread-safe.
QList<PolygonGroup> findHoleCandidates(const PolygonGroup &part, const QList<PolygonGroup> &placed,
                                       const QSizeF &sheet, double spacing,
                                       const CandidateRequest &request, const StopPredicate &stop);

// A copy turned by `turns` quarter-turns ((x, y) → (−y, x) per turn; any integer, taken modulo
// 4) and moved so that its contour's bounding rectangle starts at (0, 0).
PolygonGroup quarterTurnCopy(const PolygonGroup &group, int turns);

// --- Geometry keys ---------------------------------------------------------------------------
// Byte keys of coordinates quantised to 1e-6 mm (half away from zero), each number written as
// its 8 native little-endian bytes. Equal keys mean equal geometry at that resolution.

// 16 bytes: the quantised x, then y.
QByteArray pointKey(double x, double y);

// Independent of the ring's start vertex, direction and closing point; consecutive vertices
// that quantise to one point count once. Empty for an empty ring.
QByteArray ringKey(const QPolygonF &ring);

// Contour and holes (in any order); name, hole names and id are not part of the key.
QByteArray groupKey(const PolygonGroup &group);

} // namespace NestingRefinement
