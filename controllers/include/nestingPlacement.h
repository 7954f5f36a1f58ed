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

#include <functional>

// Engine settings of one placement call, with the order search always off. `swapAxes` tells
// that the call nests on the sheet turned by a quarter (H x W container). The fields after it
// default to the engine's own values (the placer to the semi-discrete one), so a record that
// sets only the first four places as the engine would.
struct AttemptSettings {
    int orderMode = 0;
    int placementBias = 0;
    bool interlock = false;
    bool swapAxes = false;
    int placementMode = 1; // 0 the no-fit-polygon placer, 1 the semi-discrete placer
    bool prePairing = true;
    bool skipInterlock = false;
    bool minimiseUsedLength = false;
    int nfpTimeBudgetMs = 0;
    int nfpCandidateLimit = 400;
    double rasterResolution = 0.0; // mm; 0 is the engine's default cell
};

// What one engine call left: the flat solution lists and the placed groups, in the coordinates
// of the container it was given. `stopped` tells that the worker's stop flag was set when the
// call returned.
struct EngineCall {
    QList<QPolygonF> solution;
    QList<QString> solutionNames;
    QList<PolygonNesting::PolygonGroup> groups;
    bool stopped = false;
};

// The two engine services the placement uses. Implementations run on the worker thread, build
// one engine per call with the run's spacing and make it visible to `requestStop`.
class SheetEngine
{
public:
    virtual ~SheetEngine() = default;

    // Places as much of `pool` as fits into `container` (runGA). `progress` may be empty.
    virtual EngineCall place(const QPolygonF &container, const UnitLists &pool,
                             const AttemptSettings &settings,
                             const std::function<void(int, int, int)> &progress) = 0;

    // Places parts of `pool` around the fixed `obstacles` (free-space fill); returns only the
    // newly placed groups.
    virtual EngineCall fillAround(const QPolygonF &container, const UnitLists &pool,
                                  const QList<PolygonNesting::PolygonGroup> &obstacles) = 0;
};

// The production engine: a fresh PolygonNesting per call, tuning values 30, 60 and 0.15,
// published in the worker's engine slot for the length of the call.
class WorkerSheetEngine final : public SheetEngine
{
public:
    explicit WorkerSheetEngine(NestingWorker &worker) : m_worker(worker) {}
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
    bool stopped = false; // the stop flag ended the attempts; the run must end
};

// True when an attempt of net `area` and right `extent` beats the kept one: clearly more
// material (by more than 1 mm²), or about as much and a shorter layout.
bool attemptBeats(double area, double extent, double bestArea, double bestExtent);

// Up to five engine runs on the W x H sheet with the table of settings (the last one on the
// sheet turned by a quarter, mapped back), keeping the best. Stops early at 86 % fill or when
// the first run took longer than 3 s. `sheetNumber` is 1-based, for the winner line.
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

// Places the run's big units sheet by sheet, then up to 50 filler-only sheets, into
// `run.results` (full records with source lists); emits the trend and live results per sheet.
// Returns early, with the stop flag set, when a stop was requested; the caller ends the run.
void runPlacementLoop(NestingWorker &worker, NestRun &run, SheetEngine &engine);
