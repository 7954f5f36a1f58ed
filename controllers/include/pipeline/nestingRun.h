// State and stage steps of one nest run: the per-copy tables built before placement, the
// material plan, the split into big and filler units, and the run state that crosses stages.
// Everything here lives on the worker thread for the length of one run.
#pragma once

#include "nestTypes.h"
#include "nestingIdentity.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>
#include <span>

class NestingWorker;
class SheetEngine;
struct RepeatCandidate;
struct RepeatContext;

// Copy ids at or above this mark a unit that stands for two copies.
inline constexpr int kDoubleCopyIdBase = 1000000;

// From this many copies a job counts as large: only bigger parts open sheets, the target
// assumes a denser fill, sheets may be planned structurally, and a sheet must be fuller to be
// repeated.
inline constexpr int kLargeJobCopies = 200;

// Per-copy tables of a run, keyed by copy id. A part type is a shape: copies with equal name
// and equal outlines relative to their bounds' top-left corner (to 0.001 mm) share one.
// A hole host has a hole some smaller copy fits into (with the spacing all round); a
// close-fit candidate fills some hole of a larger copy to at least 70 %.
struct RunTables {
    int copyCount = 0;
    QList<int> copyOrder;                    // copy ids in order of their first outline
    QHash<int, QList<int>> copyOutlines;     // ascending outline indices
    QHash<int, QRectF> copyBounds;
    QHash<int, double> copyNetArea;
    QHash<int, QList<QRectF>> copyHoleRects; // only copies that have holes
    QHash<int, int> copyPartType;
    QHash<int, QString> partTypeName;
    QHash<int, double> copyBoxArea;          // largest outline bounding-box area
    QSet<int> holeHosts;
    QSet<int> closeFitCandidates;
    double totalNetArea = 0.0;
    // Outline sets whose holes were tested point by point: copies of one shape (the same
    // outlines at the same offsets from their bounds, whatever their names) share one test.
    int holeTests = 0;
};

// Builds the tables from the worker's flat input (parallel lists; see NestingWorker). Pure;
// empty input gives empty tables. `spacing` in mm widens a part's box on every side for the
// hole-fit test. `stop` is asked between copies and within the hole tests (whose cost is the
// product of two outlines' point counts); once it answers true only `copyCount`, the copy
// outlines and the first bounds are sure to be complete, and the caller ends the run.
RunTables prepareRunTables(const QList<QPolygonF> &polygons, const QList<QString> &names,
                           const QList<int> &ids, double spacing,
                           const std::function<bool()> &stop = {});

// The close-fit rule of the tables: the box `insert`, widened by `spacing` on every side, fits
// the hole box `hole` (either way round, 1e-6 mm slack) and covers at least 70 % of its area.
// An insert or a hole without area never fits.
bool closeFit(const QRectF &insert, const QRectF &hole, double spacing);

// Flat outline lists in the worker's input form.
struct UnitLists {
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
};

// Takes the copies that fit on none of `sheets` (partFitsRunSheet on their copyBounds) out of
// `input`, and their net area out of `tables.totalNetArea`, so that the later stages plan and nest
// as if they had not been asked for; they stay in `copyCount` and count as not placed. Writes one
// warning per part type set aside, naming it and its size against the largest sheet by area.
// Returns the ids set aside, in first-seen order. When no sheet has room for any part (none,
// or none larger than the spacing) nothing is set aside.
QList<int> setAsideCopiesFittingNoSheet(UnitLists &input, RunTables &tables,
                                        const QList<RunSheet> &sheets, double spacing);

// The entries of `pool` whose id is (or, with `keep` false, is not) in `ids`, order kept.
UnitLists selectEntries(const UnitLists &pool, const QSet<int> &ids, bool keep);

// Splits `lists` by copy: the entries whose id is in `ids` are returned, the rest stay, both in
// their order.
UnitLists takeEntries(UnitLists &lists, const QSet<int> &ids);

// The sheet's source lists (the outlines, names and ids of the copies on it) as one list.
UnitLists sourceListsOf(const SheetNestResult &sheet);

// Replaces the sheet's source lists by `lists`.
void setSourceLists(SheetNestResult &sheet, const UnitLists &lists);

// Moves the entries of `pool` whose id is in `ids` to the end of the sheet's source lists, order
// kept.
void moveEntries(UnitLists &pool, const QSet<int> &ids, SheetNestResult &sheet);

// One placement order the run tries: engine placement mode, engine order mode, label.
struct OrderEntry {
    int placementMode = 1;
    int orderMode = 0;
    QString label;
};

struct MaterialPlan {
    int estimatedSheets = 1;
    int targetSheets = 1;
};

// Largest width x height among the sheets; 0 for none.
double largestSheetArea(const QList<RunSheet> &sheets);

// Copies whose box area reaches this open sheets of their own; the others fill gaps.
double bigPartThreshold(double maxSheetArea, int copyCount);

// Sheet estimate from the parts' net area; prints the "Global material plan:" debug line.
MaterialPlan planMaterial(double totalNetArea, double maxSheetArea, int copyCount);

// Splits the input into big units and filler units (every outline of a copy on the same side)
// and prints the "Two-phase split:" debug line.
void splitUnits(const QList<QPolygonF> &polygons, const QList<QString> &names,
                const QList<int> &ids, const RunTables &tables, double threshold,
                UnitLists &big, UnitLists &filler);

// Run state that crosses stages. Later stages add their own members here.
struct NestRun {
    QElapsedTimer jobTimer;
    QElapsedTimer orderTimer;
    QElapsedTimer placementTimer;
    qint64 prepareMs = 0;

    // The worker's input without the outlines refused at preparation (copy ids below 0).
    UnitLists input;
    RunTables tables;
    double maxSheetArea = 0.0;
    MaterialPlan plan;
    UnitLists bigUnits;
    UnitLists fillerUnits;
    QList<OrderEntry> orders;

    // The engine the placement runs; null means the worker's own PolygonNesting engines.
    SheetEngine *engine = nullptr;
    // How many engine calls the post-placement stages may run at once; 0 leaves it to them (the
    // ideal thread count for the worker's own engines, one for an engine handed in). An engine
    // handed in with more must take calls from several threads.
    int engineThreads = 0;
    // The repeat-candidate routine the filler fill of each sheet asks; empty means
    // repeatJointCandidate on the placement's engine.
    std::function<RepeatCandidate(RepeatContext &, int, const QHash<int, int> &)>
        repeatCandidate;

    // The working layout, with the worker-only source lists.
    QList<SheetNestResult> results;
    QVariantList trend;
    int totalPlaced = 0;
    qint64 placementMs = 0;
    qint64 initialCompactMs = 0;
    QElapsedTimer postTimer;

    // The layout as it stood when the post-placement work began, and its ids: the final
    // invariant falls back to it.
    QList<SheetNestResult> knownGood;
    bool haveKnownGood = false;
    bool knownGoodValid = false; // the exact check's verdict on the known-good copy
    QSet<int> baselineIds;
    SheetSetStats statsBefore;

    bool failed = false;       // a stage threw; only the finishing stages still run
    bool finishedSent = false; // `finished` went out; nothing more runs
};

// One stage of a nest run, as the run's stage table lists it.
struct NestStage {
    enum class OnStop {
        Continue, // the stage ends early itself or is gated; the run goes on
        EndRun,   // a stop seen after the stage ends the run with an empty result
    };
    const char *name;
    bool (*gate)(const NestingWorker &, const NestRun &); // null: always runs
    void (*body)(NestingWorker &, NestRun &);
    OnStop onStop;
    bool finishing; // still runs after a stage failed, to deliver the best layout
};

// The stages of a nest run in execution order.
std::span<const NestStage> nestRunStages();

// Walks the stages in order on the worker thread. An exception never leaves a stage: it is
// logged, the layout goes back to what it was before the stage, and only the finishing stages
// still run. Ends with exactly one `finished` of the worker, an empty one if no stage sent it.
void runNestStages(NestingWorker &worker, NestRun &run, std::span<const NestStage> stages);
