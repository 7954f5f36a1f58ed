// The controller object: construction and teardown, the nesting settings and the members the
// property and method dispatch computes directly.
#include "nestingController.h"

#include "nestingWorker.h"
#include "processEnd.h"
#include "threadEndOrder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QEvent>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <limits>

namespace {

// How long the destructor waits for a run thread that was asked to stop.
constexpr int kWorkerStopWaitMs = 10000;

// Two doubles are the same setting when the smaller magnitude is at least 1e12 times their
// difference; two zeros are equal.
bool sameSetting(double a, double b)
{
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

// Margins are compared absolutely: they are typed in whole or tenth millimetres.
bool sameMargin(double a, double b)
{
    return std::abs(a - b) <= 1e-9;
}

using JobRecords::positiveOrZero;

} // namespace

NestingController::NestingController(QObject *parent)
    : QObject(parent)
{
    connect(this, &NestingController::partsChanged, this,
            [this] { m_partsViewStale = true; }, Qt::DirectConnection);

    StockSheet defaultSheet;
    defaultSheet.name = QStringLiteral("Sheet 1");
    defaultSheet.width = 3000.0;
    defaultSheet.height = 1500.0;
    defaultSheet.enabled = false;
    defaultSheet.isDefault = true;
    m_sheets.append(defaultSheet);

    m_startingUp = true;
    loadSavedJobsFromDisk();
    backfillJobSummaries();

    connect(this, &NestingController::partsChanged, this,
            &NestingController::discardRefinementOnEdit);
    connect(this, &NestingController::sheetsChanged, this,
            &NestingController::discardRefinementOnEdit);
    connect(this, &NestingController::spacingChanged, this,
            &NestingController::discardRefinementOnEdit);
    connect(this, &NestingController::edgeMarginChanged, this,
            &NestingController::discardRefinementOnEdit);

    // A shown result is checked against its job whenever either changes.
    for (auto signal : {&NestingController::partsChanged, &NestingController::totalQuantityChanged,
                        &NestingController::editRevisionChanged,
                        &NestingController::sheetsChanged, &NestingController::spacingChanged,
                        &NestingController::edgeMarginChanged, &NestingController::resultChanged}) {
        connect(this, signal, this, &NestingController::refreshResultOutOfDate);
    }

    markInterruptedRuns();
    m_startingUp = false;
}

NestingController::~NestingController()
{
    m_destroying = true;
    // An open fork question is answered as the fork answers it: the job keeps what it had and
    // the added parts go to a new job, so neither is lost.
    if (m_forkDecisionPending)
        forkIntoNewJob();
    keepLayoutOfUnfinishedConsolidation();
    // A pending edit is written before the save thread is drained: also one whose debounce
    // already expired without reaching a save (deferred by a run, or its timeout not yet
    // delivered).
    if ((m_autosaveTimer && m_autosaveTimer->isActive()) || m_editAwaitingSave) {
        if (m_autosaveTimer)
            m_autosaveTimer->stop();
        autosaveCurrentJob();
    }
    m_savePool.waitForDone();
    joinSummaryBackfill();
    // The save task reports back through a queued call on the application object; delivering
    // it now lets this object record the outcome while it still exists.
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);

    if (m_workerThread) {
        if (m_worker)
            m_worker->requestStop();
        m_activeEngine.cancelEngine();
        m_workerThread->quit();
        if (!m_workerThread->wait(QDeadlineTimer(kWorkerStopWaitMs, Qt::PreciseTimer))) {
            // QThread::terminate cannot end it: cancellation here waits for a cancellation point,
            // which a computing thread may never reach, and one reached inside the worker's
            // catch-all handlers would abort the process. Nor can this object go while the worker
            // still uses its engine slot. The autosave is written and the save pool drained, so
            // the process ends here.
            qWarning("Nest run thread did not stop within 10 s; ending the process without it.");
            endProcessNow();
        }
        acquireThreadEnd(*m_workerThread);
        // The thread has ended; its finished handler will not run for a destroyed controller.
        delete m_worker;
    }
}

QString NestingController::toLocalFilePath(const QString &text)
{
    if (text.startsWith(QLatin1String("file://")))
        return QUrl(text, QUrl::TolerantMode).toLocalFile();
    return text;
}

int NestingController::totalQuantity() const
{
    qint64 sum = 0;
    for (const NestingPartEntry &part : m_parts) {
        if (part.checked && part.valid)
            sum += std::max(part.qty, 1);
    }
    return int(std::min<qint64>(sum, std::numeric_limits<int>::max()));
}

double NestingController::edgeMargin() const
{
    return std::max({m_marginLeft, m_marginTop, m_marginRight, m_marginBottom});
}

QVariantMap NestingController::edgeMargins() const
{
    return {{QStringLiteral("left"), m_marginLeft},
            {QStringLiteral("top"), m_marginTop},
            {QStringLiteral("right"), m_marginRight},
            {QStringLiteral("bottom"), m_marginBottom}};
}

int NestingController::quantityCut() const
{
    qint64 cut = 0;
    for (const NestingPartEntry &part : m_parts) {
        if (isNestablePart(part) && part.qtyAsked > part.qty)
            cut += part.qtyAsked - part.qty;
    }
    return int(std::min<qint64>(cut, std::numeric_limits<int>::max()));
}

int NestingController::partQuantity(int row) const
{
    return isPartRow(row) ? std::max(m_parts.at(row).qty, 1) : 1;
}

qlonglong NestingController::runElapsedMs() const
{
    return m_runClock.isValid() ? m_runClock.elapsed() : m_lastRunElapsedMs;
}

void NestingController::setSpacing(double mm)
{
    // Compared with the argument as given, so a negative value while 0 is stored still
    // counts as a change and is reported again.
    if (sameSetting(m_spacing, mm))
        return;
    m_spacing = positiveOrZero(mm);
    emit spacingChanged();
    scheduleAutosave();
}

void NestingController::setEdgeMargin(double mm)
{
    setEdgeMargins(mm, mm, mm, mm);
}

void NestingController::setEdgeMargins(double left, double top, double right, double bottom)
{
    left = positiveOrZero(left);
    top = positiveOrZero(top);
    right = positiveOrZero(right);
    bottom = positiveOrZero(bottom);
    if (sameMargin(m_marginLeft, left) && sameMargin(m_marginTop, top)
        && sameMargin(m_marginRight, right) && sameMargin(m_marginBottom, bottom)) {
        return;
    }
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
    emit edgeMarginChanged();
    // The job's parts file keeps its margins.
    scheduleAutosave();
}

void NestingController::setMinReusableRemnant(double mm)
{
    const double value = positiveOrZero(mm);
    // Offset by 1 so that values near 0 compare sensibly under the relative test.
    if (sameSetting(m_minReusableRemnant + 1.0, value + 1.0))
        return;
    m_minReusableRemnant = value;
    emit minReusableRemnantChanged();
    markResultListsStale();
    emit resultChanged();
}

void NestingController::restoreMachineQuantity(int qty)
{
    const int value = std::clamp(qty, kMinMachineQuantity, kMaxMachineQuantity);
    if (value == m_machineQuantity)
        return;
    m_machineQuantity = value;
    emit machineQuantityChanged();
}

QStringList NestingController::fillerParts() const
{
    QStringList texts;
    texts.reserve(m_fillers.size());
    for (const NestingPartEntry &filler : m_fillers) {
        texts.append(filler.qty > 1 ? QStringLiteral("%1  (x%2)").arg(filler.name).arg(filler.qty)
                                    : filler.name);
    }
    return texts;
}

void NestingController::appendFillerEntries(const QList<NestingPartEntry> &entries)
{
    if (entries.isEmpty())
        return;
    m_fillers.append(entries);
    emit fillerPartsChanged();
}

void NestingController::clearFillers()
{
    if (m_fillers.isEmpty())
        return;
    m_fillers.clear();
    emit fillerPartsChanged();
}

bool NestingController::rotateResultPart(int sheet, int groupIndex)
{
    return rotateResultPart(sheet, groupIndex, 90.0);
}

void NestingController::goToTab(int idx)
{
    emit requestTabIndex(idx);
}
