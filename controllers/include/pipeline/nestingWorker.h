// The worker object that carries out one nest, refinement or fill job of the nesting controller
// on a thread of its own and reports back through queued signals.
#pragma once

#include "engineSlot.h"
#include "nestTypes.h"

#include <QList>
#include <QObject>
#include <QPolygonF>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <functional>

class PolygonNesting;
class SheetEngine;

// Life cycle: the controller constructs the worker (no parent), sets the mode members,
// `requestedTotal`, `inputLayout` and `engineSlot`, moves it to a fresh QThread and connects the
// thread's start to `run`. After that only `requestStop` may be called from another thread.
class NestingWorker : public QObject
{
    Q_OBJECT

public:
    // Takes the three parallel outline lists and the sheets over. Outlines are in mm, y down;
    // all outlines of one copy (its contour and its holes) carry the same copy id. An id of
    // 1,000,000 or more stands for two copies. Registers the queued argument types.
    NestingWorker(QList<QPolygonF> polygons, QList<QString> names, QList<int> ids,
                  QList<RunSheet> sheets, double spacing, QObject *parent = nullptr);
    ~NestingWorker() override;

    // Any thread. Sets the stop flag, then cancels the engine published in `engineSlot`, if any.
    // Every stage polls the flag; the job still ends with exactly one `finished`.
    void requestStop();

    bool isStopRequested() const { return stopRequested.load(); }

    // Worker thread. Runs `body(engine)` with the engine published in `engineSlot`, and
    // cancels the engine before the body starts when a stop is already requested; the slot is
    // cleared when the body returns or throws, before the caller can destroy the engine.
    template <typename Body>
    void runPublished(PolygonNesting &engine, Body &&body)
    {
        EnginePublication publication(engineSlot, engine);
        if (isStopRequested())
            cancelEngine(engine);
        body(engine);
    }

    // Progress callbacks to install on an engine (done, placed, engine total). The placement
    // relay emits `progress`(base + done, base + placed, total); the fill relay emits
    // `progress`(done, base + placed, total). The engine's own total is ignored. They emit on the
    // thread the engine runs on and must not outlive the worker.
    std::function<void(int, int, int)> placementProgressRelay(int base, int total);
    std::function<void(int, int, int)> fillProgressRelay(int base, int total);

    // Worker thread. Lays every sheet's own copies out again, largest net area first, in three
    // engine variants run on a pool local to the call (identical sheets once), and gives a
    // sheet the shortest variant that holds exactly its copies, seats no more than 1 mm² less
    // part area in holes and ends at most 6 mm further right. Writes a "LARGEST_FIRST" line
    // per packed sheet and a closing "LARGEST_FIRST_SUMMARY" line. A stop seen before or after
    // the trials changes nothing and writes nothing. `engine` null means the worker's own
    // engines, run side by side on up to the ideal thread count; an engine handed in is called
    // from one pool thread at a time, with the stop flag as `externalCancel`.
    void packSheetsLargestFirst(QList<SheetNestResult> &sheets, SheetEngine *engine = nullptr);

    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    QList<RunSheet> sheets;
    double spacing = 0.0;
    bool fillMode = false;
    bool refineMode = false;
    int requestedTotal = 0;
    std::atomic<bool> stopRequested{false};
    QList<SheetNestResult> inputLayout;
    EngineSlot *engineSlot = nullptr;

public slots:
    // The whole job on the worker's thread: the refinement when `refineMode` is set, else the
    // fill when `fillMode` is set, else a nest run. Emits `finished` exactly once.
    void run();

signals:
    void progress(int cur, int placed, int total);
    void preliminaryResult(QList<SheetNestResult> sheetResults, int totalRequested,
                           int totalPlaced);
    void finished(QList<SheetNestResult> sheetResults, int totalRequested, int totalPlaced);
    void liveResult(QList<SheetNestResult> sheetResults);
    void utilizationTrend(QVariantList points);
    void refinementStatus(QString status);

private:
    static void cancelEngine(PolygonNesting &engine);
    void runRefinement();
    void runFill();
    void runNest();
};
