// The sheet-by-sheet placement of a nest run: the choice of stock sheet, the engine attempts per
// sheet and the compact-and-refill rounds, behind a small engine interface so that the loop's
// own rules can be exercised with a scripted engine.
#pragma once

#include "nestingRun.h"
#include "polygonNesting.h"

#include <QList>
#include <QPolygonF>
#include <QSet>
#include <QVariantList>

#include <atomic>
#include <functional>

// Engine settings of one call, shared by the placement loop, the later pipeline stages and the
// post-optimisation passes. The first four are the placement loop's attempt table; the rest
// default to what that loop has always run with (the semi-discrete placer, no order search, the
// engine's own defaults otherwise). Names are the engine's own, except `placementBias`, which
// the engine calls `orientationPreference`. `swapAxes` is the caller's business: it nests on the
// sheet turned by a quarter (H x W container) and maps the result back itself.
struct AttemptSettings {
    int orderMode = 0;
    int placementBias = 0;
    bool interlock = false;
    bool swapAxes = false;
    bool optimise = false;
    int placementMode = 1; // 0 the no-fit-polygon placer, 1 the semi-discrete placer
    bool prePairing = true;
    bool skipInterlock = false;
    bool minimiseUsedLength = false;
    int nfpTimeBudgetMs = 0;
    int nfpCandidateLimit = 400;
    double rasterResolution = 0.0; // mm; 0 lets the engine choose
};

// The engine entry a request runs.
enum class EngineEntry {
    RunGA,             // places the pool into the empty container (fixed groups unused)
    FillFreeSpaceSemi, // hole-first then free-space fill around the fixed groups
    PlaceLargestFirst, // deterministic largest-first placement around the fixed groups
};

// One engine call in full: what a fresh engine is built from, how it is set up and which entry
// it runs. The id sets belong to the pool's ids, so they travel with the request rather than
// with the settings. `externalCancel`, when set, is polled by the engine besides its own flag;
// a call that sets it is not published in the worker's engine slot, which is how calls from
// pool threads are made (they point it at the worker's stop flag).
struct EngineRequest {
    EngineEntry entry = EngineEntry::RunGA;
    QPolygonF container;
    UnitLists pool;
    double spacing = 0.0; // mm
    AttemptSettings settings;
    QSet<int> rectangleIds;
    QSet<int> preferredFillerIds;
    QList<PolygonNesting::PolygonGroup> fixedGroups;
    const std::atomic<bool> *externalCancel = nullptr;
    std::function<void(int, int, int)> progress; // may be empty
};

// What one engine call left: the flat solution lists and the placed groups, in the coordinates
// of the container it was given; `placedIds` the ids (0 or more) of the placed groups. `stopped`
// tells that a stop (the worker's flag or the request's `externalCancel`) was seen by the time
// the call returned; such a call answers what it had placed by then, which is not the answer
// to the request: only the sheet a stop interrupts may keep it, after the checks of a kept
// sheet.
struct EngineCall {
    QList<QPolygonF> solution;
    QList<QString> solutionNames;
    QList<PolygonNesting::PolygonGroup> groups;
    bool stopped = false;
    QList<int> placedIds;
};

// The engine services of a nest run. Implementations build one engine per call and make it
// visible to `requestStop`; `place` and `fillAround` run on the worker thread with the run's
// spacing, `run` also on pool threads when the request carries `externalCancel`.
class SheetEngine
{
public:
    virtual ~SheetEngine() = default;

    // Any entry with any settings. The default serves RunGA through `place` and the two
    // fixed-group entries through `fillAround`, with the request's container, pool and fixed
    // groups (other fields unused), and fills `placedIds` from the groups; engines that honour
    // the whole request override it.
    virtual EngineCall run(const EngineRequest &request);

    // Places as much of `pool` as fits into `container` (runGA). `progress` may be empty.
    virtual EngineCall place(const QPolygonF &container, const UnitLists &pool,
                             const AttemptSettings &settings,
                             const std::function<void(int, int, int)> &progress) = 0;

    // Places parts of `pool` around the fixed `obstacles` (free-space fill); returns only the
    // newly placed groups.
    virtual EngineCall fillAround(const QPolygonF &container, const UnitLists &pool,
                                  const QList<PolygonNesting::PolygonGroup> &obstacles) = 0;
};

// The free-space fill that `WorkerSheetEngine::fillAround` runs (the engine's untouched
// defaults, the worker's spacing), as a request; with `pooled` it polls the worker's stop flag
// as `externalCancel`, so that it may run on a pool thread.
EngineRequest freeSpaceFillRequest(const QPolygonF &container, const UnitLists &pool,
                                   const QList<PolygonNesting::PolygonGroup> &obstacles,
                                   const NestingWorker &worker, bool pooled);

// The production engine: a fresh PolygonNesting per call, tuning values 30, 60 and 0.15,
// published in the worker's engine slot for the length of the call (on the worker thread), or,
// for a request with `externalCancel`, polling that flag instead (any thread). Holds no state
// of its own, so pool tasks may share one instance.
class WorkerSheetEngine final : public SheetEngine
{
public:
    explicit WorkerSheetEngine(NestingWorker &worker) : m_worker(worker) {}
    EngineCall run(const EngineRequest &request) override;
    EngineCall place(const QPolygonF &container, const UnitLists &pool,
                     const AttemptSettings &settings,
                     const std::function<void(int, int, int)> &progress) override;
    EngineCall fillAround(const QPolygonF &container, const UnitLists &pool,
                          const QList<PolygonNesting::PolygonGroup> &obstacles) override;

private:
    NestingWorker &m_worker;
};

// --- Stock choice ----------------------------------------------------------------------------

// The big copies still waiting for a sheet, with the running total of their bounding-box areas.
struct RemainingWork {
    QList<int> ids;       // first-seen order
    QSet<int> idSet;
    double boxArea = 0.0; // mm², sum of copyBounds areas, kept incrementally
    double startBoxArea = 0.0;

    // Starts from the distinct ids of `pool` in order.
    void reset(const UnitLists &pool, const RunTables &tables);
    // Takes the placed copies out of the waiting list and the area total.
    void dropPlacedCopies(const QSet<int> &placed, const RunTables &tables);
    // True when the waiting copies' box area reaches `capacity` (mm²). A comparison too close to
    // call in floating point is settled by summing the united outline boxes of `pool` afresh.
    bool remainingBoxAreaAtLeast(double capacity, const UnitLists &pool, int copyCount) const;
};

// What the placement loop keeps from sheet to sheet.
struct PlacementState {
    UnitLists bigPool;
    UnitLists fillerPool;
    RemainingWork work;
    QList<RunSheet> types;
    QList<int> useCounts;
    QSet<int> excluded;
    QSet<int> fillerExcluded;
    // Keys of lane recipes that left a sheet without part of its skeleton; cleared when a sheet
    // is committed.
    QSet<QString> triedRecipeKeys;
    // Sheets discarded since the last committed one, by any structural retry.
    int structuralRetries = 0;
};

// Structural retries, of either kind, allowed since the last committed sheet; after that a
// sheet is kept as it came.
inline constexpr int kMaxStructuralRetries = 24;

// Sheet types sorted by area, largest first.
QList<RunSheet> sortedSheetTypes(const QList<RunSheet> &sheets);

// Index into `types` of the type for the next sheet, or -1 when none can take every waiting
// copy: the largest type on which every waiting copy fits (turned by 90 degrees if need be,
// within W - spacing by H - spacing) while the waiting work fills at least 2.5 such sheets,
// else the smallest type that fits them all. Excluded types and types whose fixed quantity is
// used up are skipped.
int chooseSheetType(const QList<RunSheet> &types, const QList<int> &useCounts,
                    const QSet<int> &excluded, const RemainingWork &work, const UnitLists &pool,
                    const RunTables &tables, double spacing);

// Name of a sheet of a stock type: the bare name for the first sheet of the type, then
// " (#n)" with n the type's use count including this sheet.
QString sheetCopyName(const QString &base, int useCountBefore, int useCountAfter);

// Utilisation trend: net fill of every sheet of positive area, ascending, as maps
// {"t": 1-based ordinal, "u": fill}, both doubles.
QVariantList utilisationTrend(const QList<SheetNestResult> &sheets);

// --- Engine attempts -------------------------------------------------------------------------

// The kept result of the best-of-K attempts on one empty sheet, in sheet coordinates.
struct BestAttempt {
    QList<QPolygonF> solution;
    QList<QString> solutionNames;
    QList<PlacedGroup> groups;
    double area = -1.0;
    double extent = 1e18;
    int attempt = -1;
    // The stop flag ended the attempts; the run must end. The kept attempt is then the best of
    // the finished attempts and what the interrupted one had placed.
    bool stopped = false;
};

// True when an attempt of net `area` and right `extent` beats the kept one: clearly more
// material (by more than 1 mm²), or about as much and a shorter layout.
bool attemptBeats(double area, double extent, double bestArea, double bestExtent);

// Why the groups a stop left on a W x H sheet (mm) may not be kept, or null: a group without a
// copy id, a copy twice, a copy not among `waiting`, or parts outside the sheet or closer than
// `spacing` by the exact placement check. No groups, no fault. Any thread.
const char *stoppedLayoutFault(const QList<PlacedGroup> &groups, const QSet<int> &waiting,
                               double width, double height, double spacing);

// Up to five engine runs on the W x H sheet with the table of settings (the last one on the
// sheet turned by a quarter, mapped back), keeping the best. Stops early at 86 % fill or when
// the first run took longer than 3 s, and at a stop (see `BestAttempt::stopped`): what the
// interrupted run had placed competes only when it passes `stoppedLayoutFault` with the pool's
// copies and the worker's spacing; otherwise it is left out with a warning. `sheetNumber` is
// 1-based, for the winner line.
// With `structural` set (a lane recipe) every attempt keeps the given order on the plain
// outline placer, and with `recipeOrders` attempt K gets the pool in order min(K, orders - 1),
// the quarter-turned attempt order 0.
BestAttempt runAttempts(NestingWorker &worker, SheetEngine &engine, double width, double height,
                        const UnitLists &pool, int sheetNumber,
                        const std::function<void(int, int, int)> &firstProgress,
                        bool structural = false, const QList<QList<int>> &recipeOrders = {});

// Rounds of compaction and free-space fill on a built sheet, with the waiting copies of
// `rest`; landed copies join the sheet's groups and source lists and leave `rest`. At most 8
// rounds; a stop only ends the rounds. The sheet's drawing lists are rebuilt from its groups.
void compactAndRefill(NestingWorker &worker, SheetEngine &engine, SheetNestResult &sheet,
                      UnitLists &rest, int sheetNumber);

// --- The loop --------------------------------------------------------------------------------

// Places the run's big units sheet by sheet, each sheet topped up with waiting fillers by the
// repeat-aware fill (`run.repeatCandidate`, empty for repeatJointCandidate), then up to 50
// filler-only sheets for the fillers left, into `run.results` (full records with source lists);
// emits the trend and live results per sheet.
// Returns early, with the stop flag set, when a stop was requested; the caller ends the run.
// The sheet a stop interrupts (in its attempts, the oracle, the filler fill or the refill) is
// committed as it stood, unless it fails the checks of a kept sheet: every group a copy of
// the waiting pools, each once, and the exact placement check at the spacing; a failing sheet
// is dropped with a warning. Nothing is placed after the stop.
void runPlacementLoop(NestingWorker &worker, NestRun &run, SheetEngine &engine);
