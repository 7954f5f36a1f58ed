// Nest runs of the controller: starting a worker thread from the job's parts and sheets,
// stopping it, the run time limit, the end of the run's thread and clearing a result.
#include "nestingController.h"

#include "nestingRun.h"
#include "nestingWorker.h"
#include "threadEndOrder.h"

#include <QDebug>
#include <QMetaType>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Copy ids from kDoubleCopyIdBase up mean a pair of copies to the worker, so one run numbers
// fewer copies than that.
constexpr qint64 kMaxRunCopies = kDoubleCopyIdBase - 1;

bool isEligible(const NestingPartEntry &part)
{
    return part.checked && part.valid;
}

void startWithInheritedPriority(QThread &thread, NestingWorker &)
{
    thread.start(QThread::InheritPriority);
}

// The notice for the parts of a run that fit on none of its sheets (the worker sets their copies
// aside by the same rule), or empty when every part fits somewhere.
QString partsFittingNoSheetNotice(const QList<NestingPartEntry> &parts,
                                  const QList<RunSheet> &sheets, double spacing)
{
    QStringList named;
    for (const NestingPartEntry &part : parts) {
        if (!NestingController::isNestablePart(part))
            continue;
        // The worker measures a copy by its outlines, whatever box the part record carries.
        QRectF box;
        for (const QPolygonF &polygon : part.polygons)
            box = box.united(polygon.boundingRect());
        const bool fits = std::any_of(sheets.cbegin(), sheets.cend(), [&](const RunSheet &sheet) {
            return partFitsRunSheet(box.width(), box.height(), sheet, spacing);
        });
        if (!fits) {
            named.append(QStringLiteral("\"%1\" (%2 × %3 mm)")
                             .arg(part.name, millimetreText(box.width()),
                                  millimetreText(box.height())));
        }
    }
    if (named.isEmpty() || sheets.isEmpty())
        return {};
    const RunSheet &largest = largestRunSheet(sheets);
    const QString against =
        QStringLiteral(" — the largest sheet, \"%1\", takes parts up to %2 × %3 mm inside its "
                       "margins and the %4 mm spacing.")
            .arg(largest.name, millimetreText(std::max(0.0, largest.width - spacing)),
                 millimetreText(std::max(0.0, largest.height - spacing)), millimetreText(spacing));
    if (named.size() == 1)
        return QStringLiteral("Part %1 fits on no sheet and stays unplaced").arg(named.first())
            + against;
    return QStringLiteral("%1 parts fit on no sheet and stay unplaced: %2")
               .arg(QString::number(named.size()), named.join(QStringLiteral(", ")))
        + against;
}

} // namespace

bool NestingController::isNestablePart(const NestingPartEntry &part)
{
    return isEligible(part) && part.bounds.width() > 0.0 && part.bounds.height() > 0.0;
}

QString NestingController::copyLimitRefusal(qint64 copies, qint64 firstId)
{
    const qint64 atMost = std::max<qint64>(kMaxRunCopies - firstId, 0);
    if (copies <= atMost)
        return {};
    return QStringLiteral("Too many pieces for one run: %1 requested, at most %2 can be nested "
                          "at once.")
        .arg(copies)
        .arg(atMost);
}

int NestingController::appendPartCopies(const NestingPartEntry &part, int nextId,
                                        QList<QPolygonF> &polygons, QList<QString> &names,
                                        QList<int> &ids)
{
    const int copies = std::max(part.qty, 1);
    for (int i = 0; i < copies; ++i) {
        for (const QPolygonF &polygon : part.polygons) {
            polygons.append(polygon);
            names.append(part.name);
            ids.append(nextId + i);
        }
    }
    return copies;
}

void NestingController::setWorkerStarter(WorkerStarter starter)
{
    m_workerStarter = std::move(starter);
}

void NestingController::runNest()
{
    if (m_isRunning)
        return;
    if (m_workerThread) {
        emit errorReported(QStringLiteral("Previous run is still stopping — please wait a moment."));
        return;
    }
    if (m_isConsolidating) {
        emit errorReported(
            QStringLiteral("Sheet optimisation is still finishing — please wait a moment."));
        return;
    }
    if (m_isCanceling) {
        m_isCanceling = false;
        emit cancelingChanged();
    }
    const QString nothingToRun = QStringLiteral("No enabled parts/sheets to run on.");
    if (std::none_of(m_parts.cbegin(), m_parts.cend(), isEligible)
        || std::none_of(m_sheets.cbegin(), m_sheets.cend(),
                        [](const StockSheet &sheet) { return sheet.enabled; })) {
        emit errorReported(nothingToRun);
        return;
    }
    if (!m_fillers.isEmpty()) {
        m_fillers.clear();
        emit fillerPartsChanged();
    }
    ensurePartIds();

    // Counted before any outline is built, so an oversized job costs nothing.
    qint64 copies = 0;
    for (const NestingPartEntry &part : m_parts) {
        if (isNestablePart(part))
            copies += std::max(part.qty, 1);
    }
    if (const QString refusal = copyLimitRefusal(copies, 0); !refusal.isEmpty()) {
        emit errorReported(refusal);
        return;
    }

    // The tables behind the shown result are replaced only once the run is sure to start.
    QHash<int, QString> copyPartIds;
    QHash<QString, QString> partIdNames;
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    int copy = 0;
    for (const NestingPartEntry &part : m_parts) {
        if (!isNestablePart(part))
            continue;
        partIdNames.insert(part.partId, part.name);
        const int added = appendPartCopies(part, copy, polygons, names, ids);
        for (int i = 0; i < added; ++i)
            copyPartIds.insert(copy + i, part.partId);
        copy += added;
    }
    if (polygons.isEmpty()) {
        emit errorReported(QStringLiteral("No enabled parts after filtering."));
        return;
    }

    // The default sheet goes first: the worker fills its sheets in list order.
    m_runSheetSources.clear();
    QList<RunSheet> runSheets;
    auto first = std::find_if(m_sheets.cbegin(), m_sheets.cend(), [](const StockSheet &sheet) {
        return sheet.isDefault && sheet.enabled;
    });
    if (first == m_sheets.cend()) {
        first = std::find_if(m_sheets.cbegin(), m_sheets.cend(),
                             [](const StockSheet &sheet) { return sheet.enabled; });
    }
    addRunSheet(*first, runSheets);
    for (auto it = m_sheets.cbegin(); it != m_sheets.cend(); ++it) {
        if (it != first)
            addRunSheet(*it, runSheets);
    }
    if (runSheets.isEmpty()) {
        emit errorReported(QStringLiteral("No usable sheet with positive dimensions."));
        return;
    }
    if (!settleEditBeforeRun())
        return;

    m_copyPartIds = std::move(copyPartIds);
    m_partIdNames = std::move(partIdNames);
    noteResultBasis();
    m_runQuantityCut = quantityCut();
    // The layouts of earlier runs are no seed for anything this run leaves behind.
    m_lastCompleteResults.clear();
    markRunStarted();

    m_progressCur = 0;
    m_progressTot = copy;
    m_progressPlaced = 0;
    emit progressChanged();

    showEmptyResult(runSheets.first().width, runSheets.first().height);
    startRunClock();
    registerNestMetaTypes();

    if (const QString notice = partsFittingNoSheetNotice(m_parts, runSheets, m_spacing);
        !notice.isEmpty()) {
        emit noticeReported(notice);
    }

    m_workerThread = new QThread(this);
    m_worker = new NestingWorker(std::move(polygons), std::move(names), std::move(ids),
                                 std::move(runSheets), m_spacing);
    m_worker->engineSlot = &m_activeEngine;
    m_worker->moveToThread(m_workerThread);

    connect(m_workerThread, &QThread::started, m_worker, &NestingWorker::run);
    connect(m_worker, &NestingWorker::progress, this, &NestingController::onWorkerProgress);
    connect(m_worker, &NestingWorker::preliminaryResult, this,
            &NestingController::onWorkerPreliminary);
    connect(m_worker, &NestingWorker::utilizationTrend, this,
            &NestingController::onUtilizationTrend);
    connect(m_worker, &NestingWorker::liveResult, this, &NestingController::onLiveResult);
    connect(m_worker, &NestingWorker::finished, this, &NestingController::onWorkerFinished);
    connect(m_worker, &NestingWorker::finished, m_workerThread, &QThread::quit);
    // The worker and the thread are deleted by the finished handler, not by deferred deletes
    // tied to the thread's own signal: that would let them go before the handler runs, and
    // `cancel` or the destructor would then reach freed objects through these pointers.
    connect(m_workerThread, &QThread::finished, this, &NestingController::onNestThreadFinished);

    m_isRunning = true;
    emit isRunningChanged();
    startWorkerThread();
}

void NestingController::startWorkerThread()
{
    // Every run has made its own connections to the thread's end by now, and the starter is
    // the last thing before the thread runs.
    releaseAtThreadEnd(*m_workerThread);
    if (m_workerStarter)
        m_workerStarter(*m_workerThread, *m_worker);
    else
        startWithInheritedPriority(*m_workerThread, *m_worker);
}

QString NestingController::sheetTooSmallForMarginsMessage(const StockSheet &sheet) const
{
    const QString head = QStringLiteral("Sheet \"%1\" (%2 × %3 mm) is left out of this run — ")
                             .arg(sheet.name, millimetreText(sheet.width),
                                  millimetreText(sheet.height));
    if (m_marginLeft == m_marginTop && m_marginLeft == m_marginRight
        && m_marginLeft == m_marginBottom) {
        return head
            + QStringLiteral("its edge margin of %1 mm leaves no room for parts.")
                  .arg(millimetreText(m_marginLeft));
    }
    return head
        + QStringLiteral("its edge margins (left %1, top %2, right %3, bottom %4 mm) leave no room "
                         "for parts.")
              .arg(millimetreText(m_marginLeft), millimetreText(m_marginTop),
                   millimetreText(m_marginRight), millimetreText(m_marginBottom));
}

void NestingController::addRunSheet(const StockSheet &sheet, QList<RunSheet> &runSheets)
{
    if (!sheet.enabled || !(sheet.width > 0.0) || !(sheet.height > 0.0))
        return;
    // A sheet too small for the margins is refused: nesting it edge to edge would put parts into
    // the band the user keeps clear.
    if (!(sheet.width > m_marginLeft + m_marginRight)
        || !(sheet.height > m_marginTop + m_marginBottom)) {
        emit errorReported(sheetTooSmallForMarginsMessage(sheet));
        return;
    }
    RunSheetSource source;
    source.name = sheet.name;
    source.fullWidth = sheet.width;
    source.fullHeight = sheet.height;
    source.left = m_marginLeft;
    source.top = m_marginTop;
    source.right = m_marginRight;
    source.bottom = m_marginBottom;
    source.material = sheet.material;
    source.thickness = sheet.thickness;

    RunSheet run;
    run.name = sheet.name;
    run.width = sheet.width - source.left - source.right;
    run.height = sheet.height - source.top - source.bottom;
    run.quantity = std::max(sheet.quantity, 1);
    run.autoQuantity = sheet.autoQuantity;
    runSheets.append(run);
    m_runSheetSources.append(source);
}

void NestingController::stopWorker()
{
    if (m_worker)
        m_worker->requestStop();
    m_activeEngine.cancelEngine();
}

void NestingController::cancel()
{
    cancelRun(CancelReason::UserStop);
}

bool NestingController::cancelDropsLayout() const
{
    return m_cancelReason == CancelReason::LeavingJob || m_cancelReason == CancelReason::DeletingJob;
}

void NestingController::cancelRun(CancelReason reason)
{
    const bool drops = reason == CancelReason::LeavingJob || reason == CancelReason::DeletingJob;
    if (drops && m_workerThread) {
        // Also after a Stop: the layout that Stop would keep belongs to the job that goes.
        m_cancelReason = reason;
        m_lastCompleteResults.clear();
        if (m_isRefining) {
            m_refineDiscarded = true;
            m_refineCleared = true;
        }
    }
    // Nothing to stop, or a stop already under way.
    if ((!m_isRunning && !m_isConsolidating) || m_isCanceling)
        return;
    const bool running = m_isRunning;
    const bool refining = m_isRefining;
    if (m_cancelReason == CancelReason::None)
        m_cancelReason = reason;
    m_isCanceling = true;
    emit cancelingChanged();
    if (!refining) {
        emit progressChanged();
        // A limit stop keeps the summary the run will end with; a dropped run shows none.
        if (running && reason == CancelReason::UserStop) {
            m_resultSummary = QStringLiteral("Cancelling nest...");
            markResultChanged();
        }
        stopWorker();
        return;
    }
    if (!drops) {
        m_consolidationStatus =
            QStringLiteral("Stopping search; keeping the best validated layout.");
        emit consolidatingChanged();
    }
    if (m_worker)
        m_worker->requestStop();
}

void NestingController::clearResult()
{
    if (m_isRunning)
        return;
    if (m_isConsolidating && m_worker) {
        // The run's outcome is dropped: the result it works on is gone.
        m_cancelReason = CancelReason::LeavingJob;
        m_lastCompleteResults.clear();
        if (m_isRefining) {
            m_refineDiscarded = true;
            m_refineCleared = true;
        }
        m_isCanceling = true;
        emit cancelingChanged();
        stopWorker();
    }
    showNoResult();
    if (!m_currentJobId.isEmpty())
        discardJobResult(m_currentJobId);
}

void NestingController::showNoResult()
{
    showEmptyResult(0.0, 0.0);
    m_progressCur = 0;
    m_progressTot = 0;
    m_progressPlaced = 0;
    emit progressChanged();
    // The run's time goes with its result, also when a stopped consolidation reports late.
    forgetRunOutcome();
}

void NestingController::forgetRunOutcome()
{
    m_runClock.invalidate();
    m_lastRunElapsedMs = 0;
    if (!m_consolidationStatus.isEmpty()) {
        m_consolidationStatus.clear();
        emit consolidatingChanged();
    }
}

void NestingController::showEmptyResult(double sheetW, double sheetH)
{
    clearShownResult(sheetW, sheetH);
    markResultChanged();
    m_utilizationTrend.clear();
    emit utilizationTrendChanged();
    if (m_isConsolidating || !m_consolidationStatus.isEmpty()) {
        m_isConsolidating = false;
        m_consolidationStatus.clear();
        emit consolidatingChanged();
    }
}

void NestingController::setRunTimeLimitMinutes(int minutes)
{
    m_runTimeLimitConfigured = true;
    minutes = std::max(minutes, 0);
    if (minutes == m_runTimeLimitMinutes)
        return;
    m_runTimeLimitMinutes = minutes;
    // The new limit applies to the run in progress, counted from its start.
    if (m_isRunning || m_isConsolidating)
        armRunLimitTimer();
}

void NestingController::armRunLimitTimer()
{
    if (m_runTimeLimitMinutes < 1) {
        if (m_runLimitTimer)
            m_runLimitTimer->stop();
        return;
    }
    if (!m_runLimitTimer) {
        m_runLimitTimer = new QTimer(this);
        m_runLimitTimer->setSingleShot(true);
        connect(m_runLimitTimer, &QTimer::timeout, this, &NestingController::onRunLimitTimeout);
    }
    const qint64 elapsed = m_runClock.isValid() ? m_runClock.elapsed() : 0;
    const qint64 remaining = qint64(m_runTimeLimitMinutes) * 60000 - elapsed;
    m_runLimitTimer->start(int(std::clamp<qint64>(remaining, 0, std::numeric_limits<int>::max())));
}

void NestingController::startRunClock()
{
    m_runLimitReached = false;
    m_placementLimitNoticed = false;
    m_runClock.start();
    armRunLimitTimer();
}

void NestingController::stopRunClock()
{
    if (m_runLimitTimer)
        m_runLimitTimer->stop();
    if (m_runClock.isValid()) {
        m_lastRunElapsedMs = m_runClock.elapsed();
        m_runClock.invalidate();
    }
}

void NestingController::onRunLimitTimeout()
{
    bool stop = false;
    if (m_isRunning) {
        if (m_isRefining)
            return;
        if (m_isConsolidating) {
            stop = true;
        } else if (!m_placementLimitNoticed) {
            // Placement is never cut short: the preliminary result ends the run instead.
            m_placementLimitNoticed = true;
            qInfo("Fixed run limit of %d min reached during placement — finishing placement "
                  "first.",
                  m_runTimeLimitMinutes);
            emit noticeReported(QStringLiteral("Run time limit reached (%1 min) — finishing "
                                               "placement of the remaining parts, then stopping.")
                                    .arg(m_runTimeLimitMinutes));
        }
    } else {
        stop = m_isConsolidating && !m_isRefining;
    }
    if (!stop)
        return;
    qInfo("Fixed run limit of %d min reached — stopping.", m_runTimeLimitMinutes);
    emit noticeReported(
        QStringLiteral("Run time limit reached (%1 min) — keeping the best layout found so far.")
            .arg(m_runTimeLimitMinutes));
    m_runLimitReached = true;
    cancelRun(CancelReason::TimeLimit);
}

void NestingController::releaseWorkerThread()
{
    QThread *thread = std::exchange(m_workerThread, nullptr);
    NestingWorker *worker = std::exchange(m_worker, nullptr);
    m_activeEngine.reset();
    m_cancelReason = CancelReason::None;
    if (thread) {
        // The thread has ended, so its worker handles no more events and may go from here.
        thread->wait();
        acquireThreadEnd(*thread);
        delete worker;
        thread->deleteLater();
    }
}

void NestingController::onNestThreadFinished()
{
    releaseWorkerThread();
    if (m_isRunning) {
        m_isRunning = false;
        if (m_isCanceling) {
            m_isCanceling = false;
            emit cancelingChanged();
        }
        emit isRunningChanged();
    } else if (m_isCanceling) {
        m_isCanceling = false;
        emit cancelingChanged();
    }
    // A worker that ended without any result leaves no job marked as running.
    if (m_runMarksSet)
        markRunFinished(false);
    // An edit made while parts were placed waits for the save after placement; a run that
    // stopped before it still owes that save.
    if (m_editAwaitingSave && !(m_autosaveTimer && m_autosaveTimer->isActive()))
        scheduleAutosave();
}
