// Runs of the controller that start from a finished result: the optimise run, which refines the
// shown layout, and the fill run, which places filler copies into its free space.
#include "nestingController.h"

#include "nestingWorker.h"

#include <QDebug>

#include <algorithm>

namespace {

// The largest copy id the result and its copy table use, or -1 when there is none.
int largestCopyId(const QList<SheetNestResult> &sheets, const QHash<int, QString> &copyPartIds)
{
    // Starting at -1 makes the first new id 0 when nothing is in use.
    int largest = -1;
    for (const SheetNestResult &sheet : sheets) {
        for (const PlacedGroup &group : sheet.groups)
            largest = std::max(largest, group.sourceItemId);
    }
    // Ids that appear only in the table count too, since a filler given one of them would be read
    // as a copy of that part.
    for (auto it = copyPartIds.cbegin(); it != copyPartIds.cend(); ++it)
        largest = std::max(largest, it.key());
    return largest;
}

// Used both when counting copies and when building them, so the progress total and the copies
// handed to the worker cover the same fillers.
bool usableFiller(const NestingPartEntry &filler)
{
    return filler.valid && !filler.polygons.isEmpty();
}

} // namespace

// Starts the refinement in a worker thread and returns at once; the shown result stays in place
// while it runs. The run is marked by m_isConsolidating and m_isRefining, not by m_isRunning.
void NestingController::optimizeNest()
{
    // The thread is tested as well as the flags, because a run that is still winding down owns
    // m_worker and m_workerThread, which are assigned anew below.
    if (m_isRunning || m_isConsolidating || m_isCanceling || m_workerThread)
        return;
    if (m_nestResults.isEmpty()) {
        emit errorReported(QStringLiteral("Run nesting first, then optimise the result."));
        return;
    }
    // Its outcome would be stored as the job's current nest.
    if (m_resultOutOfDate) {
        emit errorReported(QStringLiteral("This nest no longer matches the job's parts, sheets "
                                          "or settings — nest again before optimising it."));
        return;
    }
    m_refineHadLiveResult = false;
    m_isRefining = true;
    m_refineDiscarded = false;
    m_refineCleared = false;
    m_lastCompleteResults.clear();

    int placed = 0;
    for (const SheetNestResult &sheet : std::as_const(m_nestResults))
        placed += sheet.placedCopies;
    int requested = 0;
    for (const NestingPartEntry &part : std::as_const(m_parts)) {
        if (part.checked && part.valid)
            requested += std::max(part.qty, 1);
    }
    m_preliminarySheetCount = int(m_nestResults.size());
    m_runQuantityCut = quantityCut();
    m_consolidationStatus = QStringLiteral("Searching hole positions and group rearrangements. "
                                           "The current result remains available.");
    m_isConsolidating = true;
    // The larger figure is taken so that the placed count cannot exceed the total: 40 requested
    // with 42 already on the sheets gives 42 of 42.
    m_progressTot = std::max(requested, placed);
    m_progressPlaced = placed;
    emit consolidatingChanged();

    registerNestMetaTypes();
    // The part lists stay empty because a refinement works from the layout in inputLayout. The
    // worker's fields are all set before the thread starts, so run does not read them while they
    // are being written.
    m_worker = new NestingWorker({}, {}, {}, {}, m_spacing);
    m_worker->refineMode = true;
    m_worker->inputLayout = seedWorkerWithResult(m_nestResults);
    m_worker->requestedTotal = m_progressTot;
    m_workerThread = new QThread(this);
    // The worker is created without a parent, as Qt does not move an object that has one to
    // another thread.
    m_worker->moveToThread(m_workerThread);

    connect(m_workerThread, &QThread::started, m_worker, &NestingWorker::run);
    connect(m_worker, &NestingWorker::liveResult, this, &NestingController::onLiveResult);
    connect(m_worker, &NestingWorker::refinementStatus, this,
            &NestingController::onRefinementStatus);
    connect(m_worker, &NestingWorker::utilizationTrend, this,
            &NestingController::onUtilizationTrend);
    // Connected before quit. Both receivers live in the controller's thread, so for a signal from
    // the worker thread the result is handled first and the thread is told to end afterwards.
    connect(m_worker, &NestingWorker::finished, this, &NestingController::onWorkerFinished);
    connect(m_worker, &NestingWorker::finished, m_workerThread, &QThread::quit);
    // Deleted by the handler, as a nest run's worker is (see runNest).
    connect(m_workerThread, &QThread::finished, this,
            &NestingController::onOptimiseThreadFinished);

    // An optimise run has no time limit of its own: only the clock runs.
    m_runClock.start();
    startWorkerThread();
}

void NestingController::runFillFreeSpace()
{
    if (m_isRunning)
        return;
    if (m_isConsolidating) {
        emit errorReported(
            QStringLiteral("Sheet optimisation is still finishing — please wait a moment."));
        return;
    }
    if (m_nestResults.isEmpty()) {
        emit errorReported(QStringLiteral("Run a nest first, then fill its free space."));
        return;
    }
    if (m_resultOutOfDate) {
        emit errorReported(QStringLiteral("This nest no longer matches the job's parts, sheets "
                                          "or settings — nest again before filling its free "
                                          "space."));
        return;
    }
    if (m_fillers.isEmpty()) {
        emit errorReported(QStringLiteral("Add parts to fill the free space first."));
        return;
    }
    // Summed in 64 bits so that large filler quantities reach the limit check below without
    // overflowing.
    qint64 copies = 0;
    for (const NestingPartEntry &filler : std::as_const(m_fillers)) {
        if (usableFiller(filler))
            copies += std::max(filler.qty, 1);
    }
    if (copies == 0) {
        emit errorReported(QStringLiteral("No usable filler geometry."));
        return;
    }
    // The fill starts from the layout shown, whose copy table is the one the controller holds;
    // any other layout would be read through the wrong table.
    const QList<SheetNestResult> &seedSource = m_nestResults;
    // Filler copies are numbered past every copy of the result, so that no sheet ever holds
    // two copies with one id.
    const int firstId = largestCopyId(seedSource, m_copyPartIds) + 1;
    // Checked before any copy is built, and before the count is narrowed to an int for the
    // progress total.
    if (const QString refusal = copyLimitRefusal(copies, firstId); !refusal.isEmpty()) {
        emit errorReported(refusal);
        return;
    }
    if (m_workerThread) {
        emit errorReported(QStringLiteral("Previous run is still stopping — please wait a moment."));
        return;
    }

    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    int nextId = firstId;
    for (const NestingPartEntry &filler : std::as_const(m_fillers)) {
        // Each filler's ids follow on from the last one's: with 57 as the largest id in use, a
        // first filler of 3 copies takes 58 to 60 and the next starts at 61.
        if (usableFiller(filler))
            nextId += appendPartCopies(filler, nextId, polygons, names, ids);
    }

    m_progressCur = 0;
    m_progressTot = int(copies);
    m_progressPlaced = 0;
    emit progressChanged();
    registerNestMetaTypes();
    m_fillRunActive = true;
    m_lastCompleteResults.clear();

    m_workerThread = new QThread(this);
    // The three lists run in parallel, one entry per copy, and are moved into the worker, so they
    // must not be used after this.
    m_worker = new NestingWorker(std::move(polygons), std::move(names), std::move(ids), {},
                                 m_spacing);
    m_worker->inputLayout = seedWorkerWithResult(seedSource);
    m_worker->fillMode = true;
    // The worker gets the address of a controller member, so the controller has to outlive the
    // run.
    m_worker->engineSlot = &m_activeEngine;
    m_worker->moveToThread(m_workerThread);

    connect(m_workerThread, &QThread::started, m_worker, &NestingWorker::run);
    connect(m_worker, &NestingWorker::progress, this, &NestingController::onWorkerProgress);
    connect(m_worker, &NestingWorker::finished, this, &NestingController::onWorkerFinished);
    connect(m_worker, &NestingWorker::finished, m_workerThread, &QThread::quit);
    connect(m_workerThread, &QThread::finished, this, &NestingController::onFillThreadFinished);

    m_runClock.start();
    // Set before the thread starts, so that a second call is turned away from here on. It is
    // cleared in onFillThreadFinished, when the thread has ended, and not when the result arrives.
    m_isRunning = true;
    emit isRunningChanged();
    startWorkerThread();
}

// Marks a running refinement as discarded and asks it to stop. Without a refinement, or on a
// second edit during the same one, it does nothing.
void NestingController::discardRefinementOnEdit()
{
    if (!m_isRefining || m_refineDiscarded)
        return;
    m_refineDiscarded = true;
    // A direct call and not a queued one: while run is busy the worker's thread handles no events,
    // so a queued stop would wait for the very run it should end.
    if (m_worker)
        m_worker->requestStop();
}

void NestingController::onOptimiseThreadFinished()
{
    releaseWorkerThread();
    if (m_isCanceling) {
        m_isCanceling = false;
        emit cancelingChanged();
    }
}

void NestingController::onFillThreadFinished()
{
    // The thread is released before the signals go out, so that a slot which answers by starting
    // another run does not meet the old one.
    releaseWorkerThread();
    if (m_isCanceling) {
        m_isCanceling = false;
        emit cancelingChanged();
    }
    m_isRunning = false;
    emit isRunningChanged();
}
