// The worker's fill job: filler copies placed into the free space of finished result sheets,
// sheet after sheet, without moving anything already placed and without opening new sheets.
// The engine sits behind a small interface so that the job's own rules can be driven by a
// scripted engine.
#pragma once

#include "nestingPlacement.h"
#include "polygonNesting.h"

#include <QList>
#include <QPolygonF>
#include <QString>

#include <functional>

class NestingWorker;

// One filler copy: every input outline with its id (contour and holes), in input order, and the
// name of its first outline.
struct FillUnit {
    int id = 0;
    QList<QPolygonF> outlines;
    QString name;
};

// Groups the outlines into copies by their ids, in order of first appearance. Ids that the
// layout already uses are moved, all by one amount, to just above the layout's largest id; an
// outline without an id becomes a copy of its own with a fresh id above every other one.
QList<FillUnit> groupFillUnits(const QList<QPolygonF> &polygons, const QList<QString> &names,
                               const QList<int> &ids, const QList<SheetNestResult> &layout);

// Places copies around groups that stay where they are.
class FillEngine
{
public:
    virtual ~FillEngine() = default;

    // Places as much of `pool` as fits into `container` around the fixed `obstacles`, largest
    // first, and returns only the newly placed groups. `progress` may be empty.
    virtual EngineCall placeAround(const QPolygonF &container, const UnitLists &pool,
                                   const QList<PolygonNesting::PolygonGroup> &obstacles,
                                   const std::function<void(int, int, int)> &progress) = 0;
};

// The production engine: a fresh PolygonNesting per call with the worker's spacing, published in
// the worker's engine slot for the length of the call.
class WorkerFillEngine final : public FillEngine
{
public:
    explicit WorkerFillEngine(NestingWorker &worker) : m_worker(worker) {}
    EngineCall placeAround(const QPolygonF &container, const UnitLists &pool,
                           const QList<PolygonNesting::PolygonGroup> &obstacles,
                           const std::function<void(int, int, int)> &progress) override;

private:
    NestingWorker &m_worker;
};

// The whole fill job on the worker's `inputLayout` with the worker's outlines as filler copies.
// Every new group is checked against the sheet and the spacing before it is kept; one that
// fails is dropped with a warning and its copy is offered to the next sheet. Emits `progress`
// per engine report and after each sheet, and ends with exactly one `finished`, also when the
// engine throws (then with the sheets completed before).
void runFillJob(NestingWorker &worker, FillEngine &engine);
