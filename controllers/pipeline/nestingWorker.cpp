// The worker object: construction, the stop request and the dispatch of a job by its mode.
#include "nestingWorker.h"

#include "nestingFill.h"
#include "nestingRefinementRun.h"
#include "polygonNesting.h"

#include <QDebug>

#include <algorithm>

// Takes over a job's input lists and dispatches run() by two mode flags, with refinement taking
// precedence over fill. A stop request travels by two routes, the stopRequested flag and the
// engine slot, which cancels an engine in mid-run. The relays turn an engine's local counts into
// progress signals for the whole job.
NestingWorker::NestingWorker(QList<QPolygonF> polygons, QList<QString> names, QList<int> ids,
                             QList<RunSheet> sheets, double spacing, QObject *parent)
    : QObject(parent)
    , polygons(std::move(polygons))
    , names(std::move(names))
    , ids(std::move(ids))
    , sheets(std::move(sheets))
    , spacing(spacing)
{
    registerNestMetaTypes();
}

NestingWorker::~NestingWorker() = default;

void NestingWorker::requestStop()
{
    // Raised before the slot is read: if no engine is published at that moment, the flag alone
    // carries the request.
    stopRequested.exchange(true);
    if (engineSlot)
        engineSlot->cancelEngine();
}

void NestingWorker::cancelEngine(PolygonNesting &engine)
{
    engine.cancelFlag.exchange(true);
}

std::function<void(int, int, int)> NestingWorker::placementProgressRelay(int base, int total)
{
    return [this, base, total](int done, int placed, int) {
        // Base 10, done 3 and placed 2 give progress(13, 12, total).
        emit progress(base + done, base + placed, total);
    };
}

std::function<void(int, int, int)> NestingWorker::fillProgressRelay(int base, int total)
{
    return [this, base, total](int done, int placed, int) {
        // Here `done` passes through without the base: base 10, done 3 and placed 2 give
        // progress(3, 12, total).
        emit progress(done, base + placed, total);
    };
}

void NestingWorker::run()
{
    if (refineMode)
        runRefinement();
    else if (fillMode)
        runFill();
    else
        runNest();
}

void NestingWorker::runRefinement()
{
    runRefinementJob(*this, [](QList<NestingRefinement::Sheet> &sheets, double spacing,
                               NestingRefinement::Options options,
                               const std::atomic<bool> *cancel,
                               NestingRefinement::RefineProgress progress) {
        return NestingRefinement::refine(sheets, spacing, options, cancel, std::move(progress));
    });
}

void NestingWorker::runFill()
{
    WorkerFillEngine engine(*this);
    runFillJob(*this, engine);
}
