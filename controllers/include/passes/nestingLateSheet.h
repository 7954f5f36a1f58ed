// The building blocks of the late-sheet search, which tries to empty the least filled sheets of
// a finished nest by moving part copies onto fuller sheets: the engine trials with the pass's
// run budget, the identity and fill measures of a layout with the rule that accepts a changed
// one, the write-back of one sheet's new groups, and the record of one receiver visit.
// Everything runs on the worker thread, on layouts the running search owns; nothing throws.
#pragma once

#include "nestTypes.h"
#include "nestingRun.h"
#include "polygonNesting.h"

#include <QHash>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QSet>
#include <QString>

#include <algorithm>
#include <functional>

class NestingWorker;
class SheetEngine;

// The source outlines of one item copy: its contour first, then its holes, in source
// coordinates, with one name per loop.
struct SourceLoops {
    QList<QPolygonF> loops;
    QList<QString> loopNames;
};

// Limits of one late-sheet pass: the pass's time, its engine runs, and the runs allowed after
// each accepted move.
inline constexpr qint64 kLateSheetPassMs = 400000;
inline constexpr int kLateSheetMaxEngineCalls = 72;
inline constexpr int kLateSheetCallsPerSuccess = 12;

// The search's state that its trials read and count against, all by reference: built once per
// pass and handed to every operation that runs the engine. `elapsedMs` reads the pass clock
// (milliseconds since the pass began) anew at every test; the search points it at its timer, a
// test at a value of its own. Every engine run goes through `engine`.
struct LateSheetTrialContext {
    NestingWorker &worker;
    SheetEngine &engine;
    std::function<qint64()> elapsedMs;
    int &engineCalls;        // runs made by the pass so far; raised before each run
    int &callsBase;          // `engineCalls` when the pass last accepted a move
    QHash<int, SourceLoops> &sourceCache;
    QList<int> &idOrder;     // every item id of the layout, in engine hand-over order
    int &largestFirstCapMs;  // upper bound of a deterministic run's time budget

    bool stopRequested() const;
    // Past the pass's time (more than 399,999 ms elapsed).
    bool overTime() const;
    // No run may start: stopped, over time, 72 runs made, or 12 since the last accepted move.
    bool runRefused() const;
};

// The item ids of the groups in one window's way, with their summed net area (mm²).
struct ScoredIdSet {
    QSet<int> ids;
    double score = 0.0;
};

// Fill measures of a layout (`sheetFillRatio` per sheet): the mean of every sheet but the
// emptiest, the emptiest one's, and the sum of the squares.
struct FillStats {
    double leading = 0.0;
    double tail = 0.0;
    double concentration = 0.0;
};

// --- Engine trials ---------------------------------------------------------------------------

// Appends the cached loops of `id` to the engine input, with their names and the id once per
// loop; false, appending nothing, when the id has no entry, no loops or not one name per loop.
bool appendItemGeometry(const QHash<int, SourceLoops> &sourceCache, int id, UnitLists &input);

// The engine input of `pool`: its ids in `receivers` first, then the others, each in the
// context's hand-over order. False when an id of the pool is not in that order or has no usable
// geometry.
bool receiversFirstInput(const LateSheetTrialContext &context, const QSet<int> &pool,
                         const QSet<int> &receivers, UnitLists &input);

// The engine's groups as placed groups in `out` (cleared first, hole names dropped). False on a
// negative or repeated id, or when the ids seen are not exactly `ids`.
bool takeExactPlacement(const QList<PolygonNesting::PolygonGroup> &groups, const QSet<int> &ids,
                        QList<PlacedGroup> &out);

// One engine run of `placeItemsAroundFixed`: the semi-discrete fill, or with `deterministic`
// the largest-first placement bounded by min(time left, `largestFirstCapMs`) and 128
// candidates, around `fixed`. Empty when the budget refuses the run (nothing counted), when a
// deterministic run would have less than 100 ms (counted, not started), or when a stop was seen.
QList<PolygonNesting::PolygonGroup>
runLateSheetEngineTrial(LateSheetTrialContext &context, const QPolygonF &container,
                        const UnitLists &input, const QList<PolygonNesting::PolygonGroup> &fixed,
                        bool deterministic);

// Places exactly the items `ids` on the sheet's rectangle around `fixed`, which stay where they
// are: a semi-discrete fill and, when that does not place them all and `allowLargestFirst` is
// set, a deterministic largest-first run. True when `out` holds one group per id, in the
// sheet's frame, clear of the fixed groups by the spacing; an answer with a foreign, repeated
// or negative id, or one that breaks the spacing, is dropped with a warning.
bool placeItemsAroundFixed(LateSheetTrialContext &context, const SheetNestResult &sheet,
                           const QList<PlacedGroup> &fixed, const QSet<int> &ids,
                           QList<PlacedGroup> &out, bool allowLargestFirst = true);

// What a new layout of a receiver sheet brings onto it: the receivers (the sheet's own item
// ids offered again) that it leaves out with the net area of their groups on `sheet`, and the
// donors (placed groups whose id is not a receiver) with their net area.
struct NetMaterial {
    int missingReceivers = 0;
    double lost = 0.0;
    int donors = 0;
    double gained = 0.0;
    double net() const { return gained - lost; }
};
NetMaterial netMaterial(const SheetNestResult &sheet, const QSet<int> &receivers,
                        const QSet<int> &placedIds, const QList<PlacedGroup> &placed);

// Lays the `pool` out afresh on an empty sheet of the receiver's size, the items now on it
// (`receivers`) first, and judges each of at most two passes by the net material it brings
// onto the receiver (donor area less the area of receivers it leaves out). True with the
// pass's groups and placed ids in the outs when a pass is acceptable: at most three receivers
// lost, a donor, more than 0.002 of the sheet area gained. Writes one "Late-sheet pooled trial"
// line per pass.
bool lateSheetPooledTrial(LateSheetTrialContext &context, const SheetNestResult &sheet,
                          const QSet<int> &pool, const QSet<int> &receivers,
                          QList<PlacedGroup> &outGroups, QSet<int> &outIds);

// The places on the sheet where a w x h item would fit if at most three groups, lighter
// together than `area` - `margin`, were taken out of its way: appends one {blockers, their net
// area} per new blocker set to `out` and its key to `seenKeys` (neither is cleared). A window
// that needs nothing moved yields nothing.
void collectBlockerWindows(const SheetNestResult &sheet, double spacing, double width,
                           double height, double area, double margin, QSet<QString> &seenKeys,
                           QList<ScoredIdSet> &out);

// --- Judging a layout ------------------------------------------------------------------------

// Every id in the sheets' `sourceIds`. `ok` is false when the three source lists of a sheet
// differ in length, an id is negative, an item's loops lie on two sheets, a sheet has a group
// with a negative or repeated id, a group id is also on another sheet, a sheet's group ids are
// not its source ids, or all group ids together are not the result.
QSet<int> collectLayoutIds(const QList<SheetNestResult> &layout, bool &ok);

// Three zeros for an empty layout; with one sheet leading equals tail.
FillStats fillStatistics(const QList<SheetNestResult> &layout);

// Replaces `current` by `candidate` when the candidate keeps exactly `allItemIds` and has fewer
// sheets, or as many with a clearly fuller leading part or emptier tail and higher
// concentration. On acceptance the candidate is moved (left empty), `improvementCount` grows
// by one, `callsBase` becomes `engineCalls` and the "Late-sheet LNS:" line is written; on
// refusal nothing changes.
bool acceptLnsMove(QList<SheetNestResult> &candidate, const QString &label, int part,
                   int blockers, const QSet<int> &allItemIds, QList<SheetNestResult> &current,
                   int &improvementCount, int &callsBase, int engineCalls);

// --- Orders ----------------------------------------------------------------------------------
// Some orders compare within a tolerance band and so are not strict weak orders;
// `lateSheetSort` uses a stable merge sort, which stays inside the range for any consistent
// comparison, where an introsort may not.

// Clearly lighter first (scores more than 1.0 apart); within 1.0, fewer ids first.
bool compareScoredSets(const ScoredIdSet &a, const ScoredIdSet &b);
// By value from `values`, greater first; a missing id has value 0.
bool compareIdsByValueDesc(int a, int b, const QHash<int, double> &values);
// By value from `values`, smaller first; a missing id has value 0.
bool compareIdsByValueAsc(int a, int b, const QHash<int, double> &values);
// By the first value, smaller first (exact); on a tie by the second value, greater first.
bool compareIdsByTwoValues(int a, int b, const QHash<int, double> &first,
                           const QHash<int, double> &second);
// Sheet indexes: emptier first (fills more than 1e-9 apart); within 1e-9, the higher index.
bool compareSheetsByFill(qsizetype a, qsizetype b, const QList<SheetNestResult> &layout);
// The same with fills more than `band` apart.
bool emptierSheetFirst(qsizetype a, qsizetype b, const QList<SheetNestResult> &layout,
                       double band);

template <typename Iterator, typename Less>
void lateSheetSort(Iterator first, Iterator last, Less less)
{
    std::stable_sort(first, last, less);
}

// --- Write-back and the receiver visit -------------------------------------------------------

// Replaces the sheet's groups by `newGroups` and rebuilds its drawing lists, its source lists
// (every expected id in `idOrder` order, all its cached loops) and `placedCopies`. Refuses,
// leaving the sheet as it was, when the groups' ids are negative, repeated or not exactly
// `expectedIds`, or when an expected id is missing from `idOrder` or has no usable cache entry
// (no loops, or loops and names of different lengths).
bool applySheetGroups(const QList<int> &idOrder, const QHash<int, SourceLoops> &sourceCache,
                      SheetNestResult &sheet, const QList<PlacedGroup> &newGroups,
                      const QSet<int> &expectedIds);
inline bool applySheetGroups(const LateSheetTrialContext &context, SheetNestResult &sheet,
                             const QList<PlacedGroup> &newGroups, const QSet<int> &expectedIds)
{
    return applySheetGroups(context.idOrder, context.sourceCache, sheet, newGroups, expectedIds);
}

// What the move stages share while they try to move material from the weakest sheet onto one
// receiver. The first four fields hold for a whole iteration of the search; the rest are set
// afresh for every visit by `beginReceiverVisit`.
struct LateSheetVisit {
    int w = -1;                          // weakest sheet's index in the current layout
    QHash<int, double> weakestNetArea;   // item id -> net area of its group there
    QList<int> weakestSortedIds;         // larger net area first, no repeats
    QList<int> candidateIds;             // up to 8 ids of the weakest sheet, the driver's choice
    int r = -1;                          // receiver's index in the current layout
    SheetNestResult R;                   // copies of the two sheets
    SheetNestResult W;
    QSet<int> receiverIds;               // R's and W's source ids
    QSet<int> weakestIds;
    double A = 0.0;                      // receiver area, mm²
    double H = 0.0;                      // net area that would bring the receiver to 89.5 % fill
    bool accepted = false;               // a stage of this visit had a move accepted
};

// Net area (mm², at least 0) that would bring the sheet to 89.5 % fill.
double receiverHeadroom(const SheetNestResult &sheet);

// Sets the iteration fields for the weakest sheet `w` of `layout` (not `candidateIds`).
void beginWeakestSheet(LateSheetVisit &visit, const QList<SheetNestResult> &layout, int w);

// Sets the visit fields for receiver `r` of `layout` (w must be set); `accepted` false.
void beginReceiverVisit(LateSheetVisit &visit, const QList<SheetNestResult> &layout, int r);

// Writes a move into `candidate`, a copy of `current` with receiver r and weakest sheet w
// rewritten by `applySheetGroups`, and sheet w removed when its new id set is empty. False for
// r equal to w, an index outside the layout, or a refused write-back; the candidate is then
// to be dropped. `current` is never changed.
bool applyPairMove(const LateSheetTrialContext &context, const QList<SheetNestResult> &current,
                   int r, int w, const QList<PlacedGroup> &receiverGroups,
                   const QSet<int> &receiverIds, const QList<PlacedGroup> &weakestGroups,
                   const QSet<int> &weakestIds, QList<SheetNestResult> &candidate);

// The groups whose copy id is not in `ids`, in their order.
QList<PlacedGroup> groupsWithoutIds(const QList<PlacedGroup> &groups, const QSet<int> &ids);

// `ids` with the ids of `more` added, and `ids` without those of `less`.
inline QSet<int> idsWith(QSet<int> ids, const QSet<int> &more)
{
    ids.unite(more);
    return ids;
}
inline QSet<int> idsWithout(QSet<int> ids, const QSet<int> &less)
{
    ids.subtract(less);
    return ids;
}

// A key shared by every copy of one part: the first loop name, "|", then the longer and the
// shorter side of the loops' united bounding box in hundredths of a mm, rounded half away from
// zero, joined by "x" (for example "bracket|12000x3550"). A missing id gives "|0x0".
QString itemSizeKey(const QHash<int, SourceLoops> &sourceCache, int id);

// --- Anchored repartition --------------------------------------------------------------------

// The measures of one item that the repartition sorts parts by: the loops' united bounding box
// (empty at the origin without loops), its area (0 when not positive), its longer side, and a
// key shared by copies of one shape: first loop name, "|", box width "x" height in micrometres
// (rounded half away from zero), "|", number of loops.
struct ItemShape {
    QRectF itemBox;
    double boxArea = 0.0;
    double maxSide = 0.0;
    QString shapeKey;
};
ItemShape itemShape(const SourceLoops &item);

// The sheet count, every sheet's fill (net area over width x height) in ascending order, and
// whether every sheet has a positive area and a fill within [-1e-9, 1.000001]; the fills stay
// empty when one does not.
struct SheetStatistics {
    int numSheets = 0;
    QList<double> fillsAscending;
    bool statsValid = true;
};
SheetStatistics sheetStatistics(const QList<SheetNestResult> &sheets);

// Turns an engine group between the sheet frame (width x height) and the quarter-turned frame
// (height x width) for `gravity` 2: into the turned frame (x, y) -> (height - y, x), back to the
// sheet frame (x, y) -> (y, height - x). Any other gravity leaves the group as it is.
void transformGroupFrame(PolygonNesting::PolygonGroup &group, int gravity, double width,
                         double height, bool toSheet);

// Non-tail receivers of a class by their input fills: for `receiverOrder` 0 the fuller first,
// for 1 the emptier; within 1e-12 the lower index first.
bool receiverLess(int a, int b, const QList<double> &fills, int receiverOrder);
// Spill receivers by their fill in `layout`: emptier first; within 1e-12 the higher index.
bool spillReceiverLess(int a, int b, const QList<SheetNestResult> &layout);

// Per class of equally sized sheets (two or more): keeps the large parts of the sheets filled
// to 88 % or more where they are, pools the rest and refills the class's sheets from the pool,
// the least filled one last, spilling up to 12 leftovers onto the other sheets. Up to five
// trial variants, each on a fresh copy of `layout`; the first that keeps every id of
// `allItemIds` once, the net area `totalNetArea` and uses fewer sheets replaces `layout` and
// raises `improvementCount`. Shares the context's engine runs and clock; its own limits are 60 s
// (390 s from 16 sheets) and min(72, runs + max(40, 2N + 6)) runs for N class sheets. Writes
// "Late-sheet" trace lines; a layout of fewer than two sheets or a stop returns at once.
void lateSheetAnchoredRepartition(LateSheetTrialContext &context,
                                  QList<SheetNestResult> &layout, const QSet<int> &allItemIds,
                                  double totalNetArea, int &improvementCount);

// --- The search ------------------------------------------------------------------------------

// The limits of the search's iterations: accepted moves, receivers and candidate ids.
inline constexpr int kLateSheetMaxAccepted = 8;
inline constexpr int kLateSheetMaxReceivers = 3;
inline constexpr int kLateSheetMaxCandidates = 8;

// Up to 8 ids of the weakest sheet to try moving, from its sorted ids: the first id of every
// size key (the largest of them last), then the other ids in order.
QList<int> lateSheetCandidateIds(const QList<int> &sortedIds,
                                 const QHash<int, SourceLoops> &sourceCache);

// The least filled sheet holding a group (the first of equal ones), or -1 when none holds one.
int lateSheetWeakestSheet(const QList<SheetNestResult> &layout);

// Up to three sheets before `w` of its size (within 1e-6 mm), not `excluded` and fuller by more
// than 1e-6, emptier first (fills within 1e-9: the later sheet first).
QList<int> lateSheetReceivers(const QList<SheetNestResult> &layout, int w,
                              const QList<bool> &excluded);

// The shared state of one search call that the move stages work on.
struct LateSheetSearchState {
    LateSheetTrialContext &context;
    QList<SheetNestResult> &layout;
    const QSet<int> &allItemIds;
    int &improvementCount;
};

// The corridor part of a visit: among the weakest sheet's sorted ids, the slenderest one (aspect
// at least 3) whose box covers 0.3 % to 2 % of the receiver and whose long side is at most half
// the receiver's short side; -1 when there is none.
int lateSheetCorridorPart(const LateSheetVisit &visit,
                          const QHash<int, SourceLoops> &sourceCache);

// Receiver ids that the eject moves may lift: at most 8, the lightest (and among equals the
// rightmost) six first, then by right edge.
QList<int> lateSheetBlockerIds(const SheetNestResult &receiver);
// One set per blocker, then pairs over the first six blockers, at most 18 sets.
QList<QSet<int>> lateSheetEjectSets(const QList<int> &blockerIds);

// --- Anchor refill and pooled proposals -----------------------------------------------------

// One engine set-up of the anchor refill: the interlock switch, the candidate scoring variant,
// the raster cell (mm) and the frame (0 the sheet's own, 2 quarter-turned).
struct RefillVariant {
    bool bbox;
    int orient;
    double rasterResolution;
    int gravity;
};
inline constexpr RefillVariant kRefillVariants[] = {{false, 2, 2.0, 0}, {false, 0, 2.0, 2}};

// Keeps `anchors` where they are on an empty copy of `receiver` and lets the engine place the
// `pool` around them, the receiver's own parts (`receivers`, a part of the pool) first, in up to
// two set-ups. A set-up is acceptable when it brings at least one donor (a pool id not in
// `receivers`), leaves at most 12 receivers and none of those larger than every donor out, and
// gains more than 0.002 of the sheet area in net material (donor area less the lost receivers'
// area); the second runs only when the first did not place the whole pool. True with the best
// set-up's new groups (in the receiver's frame, anchors not included) and ids in the outs; false
// with both empty. An answer with a foreign, repeated or negative id, or one that breaks the
// spacing, is never taken. Writes one "Late-sheet anchor refill" line per engine run.
bool lateSheetAnchorRefill(LateSheetTrialContext &context, const SheetNestResult &receiver,
                           const QList<PlacedGroup> &anchors, const QSet<int> &pool,
                           const QSet<int> &receivers, QList<PlacedGroup> &outGroups,
                           QSet<int> &outIds);

// The batch of the visit's weakest-sheet parts that the pooled stage offers the receiver, in the
// order taken: parts of at most 0.35 of the headroom and a long side of at most a third of the
// receiver's short side (+1 mm), the size keys taken in turn (the largest key last), each part
// only when it brings the total closer to the headroom; at most 12 parts or 98 % of it.
QList<int> lateSheetPooledBatch(const LateSheetVisit &visit,
                                const QHash<int, SourceLoops> &sourceCache);
// The proposals made of a batch: none for fewer than 2 parts or less than 55 % of the headroom;
// the batch without its smallest part first when that still holds 2 parts and 90 % of the
// headroom, then the whole batch.
QList<QSet<int>> lateSheetPooledProposals(const LateSheetVisit &visit, const QList<int> &batch);
// The receiver ids that stay in place in each anchor refill: with at most 4 middle-sized parts
// (box 3 % to 8 % of the sheet) the large ones (8 % or more) with all middle ones but one, for
// each middle one; then large and middle ones; then the large ones. Empty sets and sets already
// listed are left out.
QList<QSet<int>> lateSheetRefillVariants(const SheetNestResult &receiver);

// The move stages of one receiver visit, in their order; each returns at once when the visit
// already has an accepted move and sets `visit.accepted` when one of its moves is accepted.
void lateSheetCorridorSwap(LateSheetSearchState &state, LateSheetVisit &visit);
// Runs only while the receiver's headroom exceeds 1 % of its area, a run is left and time is.
void lateSheetPooledStage(LateSheetSearchState &state, LateSheetVisit &visit);
void lateSheetPartMoves(LateSheetSearchState &state, LateSheetVisit &visit);
// The three stages above in that order.
void lateSheetReceiverVisit(LateSheetSearchState &state, LateSheetVisit &visit);

// The late-sheet search over a finished layout of two or more sheets: one anchored
// repartition, then iterations that move material from the weakest sheet onto fuller sheets of
// its size before it, keeping a move only when `acceptLnsMove` takes it. Bounded by 400 s, 72
// engine runs, 12 runs without an accepted move and 8 accepted moves. A layout whose item
// identities are incomplete is left alone. Writes "Late-sheet LNS" trace lines. The first form
// runs the worker's engine on its own clock; the second takes the engine and a clock reading
// (milliseconds since the search began) of the caller's.
void lateSheetLns(NestingWorker &worker, QList<SheetNestResult> &layout);
void lateSheetLns(NestingWorker &worker, SheetEngine &engine,
                  const std::function<qint64()> &elapsedMs, QList<SheetNestResult> &layout);
