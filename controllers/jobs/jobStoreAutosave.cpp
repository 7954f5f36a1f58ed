// Autosave of the current job: the debounce, the background write on the save thread, the
// save state and the fork decision between saving in place and starting an edited copy.
#include "nestingController.h"

#include "jobStoreKeys.h"
#include "jobStoreRecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>
#include <utility>

namespace {

using namespace JobStoreKeys;

constexpr int kAutosaveDelayMs = 900;

const QString kStateSaved = QStringLiteral("saved");
const QString kStateDirty = QStringLiteral("dirty");
const QString kStateSaving = QStringLiteral("saving");
const QString kStateFailed = QStringLiteral("failed");

// Half away from zero; a size that is not finite counts as 0.
qint64 hundredths(double mm)
{
    const double scaled = mm * 100.0;
    return std::isfinite(scaled) ? std::llround(scaled) : 0;
}

// A failed save is tried again this long after it failed, for as long as it fails.
constexpr int kSaveRetryDelayMs = 5000;

} // namespace

QString NestingController::partKey(const NestingPartEntry &part)
{
    return QStringLiteral("%1|%2x%3|%4")
        .arg(part.name)
        .arg(hundredths(part.bounds.width()))
        .arg(hundredths(part.bounds.height()))
        .arg(part.polygons.size());
}

QSet<QString> NestingController::jobPartKeys(const QList<NestingPartEntry> &parts)
{
    QSet<QString> keys;
    keys.reserve(parts.size());
    for (const NestingPartEntry &part : parts)
        keys.insert(partKey(part));
    return keys;
}

void NestingController::setBaselineToCurrentParts()
{
    m_baselinePartKeys = jobPartKeys(m_parts);
    m_baselineValid = true;
}

void NestingController::dropBaseline()
{
    m_baselinePartKeys.clear();
    m_baselineValid = false;
}

void NestingController::setSaveState(const QString &state, const QString &error)
{
    const QString time = state == kStateSaved
        ? QDateTime::currentDateTime().toString(QStringLiteral("HH:mm"))
        : m_lastSavedAt;
    if (state == m_saveState && error == m_saveError && time == m_lastSavedAt)
        return;
    m_saveState = state;
    m_saveError = error;
    m_lastSavedAt = time;
    emit saveStateChanged();
}

void NestingController::scheduleAutosave()
{
    if (m_parts.isEmpty() && m_currentJobId.isEmpty())
        return;
    // Edits while parts are being placed wait for the save at the end of placement; one is
    // still remembered so that closing the program mid-run writes it.
    m_editAwaitingSave = true;
    if (m_isRunning)
        return;
    setSaveState(kStateDirty, QString());
    if (!m_autosaveTimer) {
        m_autosaveTimer = new QTimer(this);
        m_autosaveTimer->setSingleShot(true);
        m_autosaveTimer->setInterval(kAutosaveDelayMs);
        connect(m_autosaveTimer, &QTimer::timeout, this, &NestingController::onAutosaveTimeout);
    }
    m_autosaveTimer->start();
}

void NestingController::onAutosaveTimeout()
{
    // The save waits, in debounce steps, until the run and its consolidation are over.
    if (m_isRunning || m_isConsolidating) {
        m_autosaveTimer->start();
        return;
    }
    autosaveCurrentJob();
}

void NestingController::autosaveCurrentJob()
{
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    if (m_forkDecisionPending)
        return;

    const int index = savedJobIndex(m_currentJobId);
    if (m_baselineValid && !m_parts.isEmpty() && index >= 0) {
        const QSet<QString> keys = jobPartKeys(m_parts);
        if (keys != m_baselinePartKeys) {
            const QVariantMap entry = m_savedJobs.at(index).toMap();
            const QString status = entry.value(kKeyStatus).toString();
            // A draft only while the edit puts its nest out of date has a layout all the same.
            if (status == QLatin1String("nested") || status == QLatin1String("exported")
                || entry.value(kKeyOutOfDateDraft).toBool()) {
                // A job with a layout keeps its parts; the edited parts become a new job.
                forkCurrentJob();
                return;
            }
            const QSet<QString> added = keys - m_baselinePartKeys;
            if (!added.isEmpty()) {
                m_forkDecisionPending = true;
                emit forkDecisionRequested(entry.value(kKeyName).toString(),
                                           int(added.size()));
                return;
            }
            m_baselinePartKeys = keys;
        }
    }

    if (index >= 0) {
        // Nothing is written into a folder another process holds; the edit stays unsaved.
        QString lockProblem;
        if (!holdsDataFolder(&lockProblem)) {
            m_editAwaitingSave = true;
            reportSaveFailure(lockProblem);
            return;
        }
        // Confirming the lock may have taken in another process's list, which moves rows.
        const int row = savedJobIndex(m_currentJobId);
        if (row < 0)
            return;
        m_editAwaitingSave = false;
        m_storedNestCurrent = shownNestCurrentForJob();
        setSaveState(kStateSaving, QString());
        // The file's text is made here: the save thread gets bytes of its own, never lists it
        // would share with the job model (see SaveThread).
        const QJsonObject record = JobStoreRecord::fromEntry(m_savedJobs.at(row).toMap());
        m_recordedJobs.insert(m_currentJobId, record);
        QJsonObject job = jobToJson(m_parts, m_sheets, m_spacing, m_machineQuantity,
                                    currentEdgeMargins());
        JobStoreRecord::applyTo(job, record);
        QVariantMap summary = jobEntryFigures(m_parts, job);
        summary.insert(QStringLiteral("spacing"), m_spacing);
        summary.insert(QStringLiteral("machineQty"), m_machineQuantity);
        const quint64 sequence = ++m_saveSequence;
        m_saveSummaries.insert(sequence, summary);
        m_savePool.start([controller = QPointer<NestingController>(this),
                          jobId = ownedCopy(m_currentJobId),
                          path = ownedCopy(jobFilePath(m_currentJobId)), sequence,
                          text = QJsonDocument(job).toJson(QJsonDocument::Compact)] {
            QString error;
            const bool ok = writeDataBytesAtomically(path, text, &error);
            QCoreApplication *app = QCoreApplication::instance();
            if (!app)
                return;
            QMetaObject::invokeMethod(
                app,
                [controller, jobId, path, sequence, ok, error] {
                    if (controller)
                        controller->onAutosaveFinished(jobId, path, sequence, ok, error);
                },
                Qt::QueuedConnection);
        });
        return;
    }

    saveLoosePartsAsJob({});
}

void NestingController::saveLoosePartsAsJob(const QVariantMap &marks)
{
    // No parts and no job: nothing is left to save.
    if (m_parts.isEmpty()) {
        m_editAwaitingSave = false;
        return;
    }
    // Loose parts: a new job is made for them and its parts file written right here. Rows
    // without outlines make no job; nothing is then left to write.
    m_editAwaitingSave = false;
    QString error;
    if (ensureJobForLoadedPartsWithError(&error, marks).isEmpty() && !error.isEmpty()) {
        m_editAwaitingSave = true;
        reportSaveFailure(error, true);
    } else
        setSaveState(kStateSaved, QString());
}

void NestingController::reportSaveFailure(const QString &error, bool said)
{
    // A retry that fails as the last one did says nothing new; the state still says it.
    const bool repeated = m_saveRetrying && error == m_lastSaveFailure;
    m_saveRetrying = false;
    m_lastSaveFailure = error;
    if (!said && !repeated)
        emit errorReported(QStringLiteral("Autosave failed: %1").arg(error));
    setSaveState(kStateFailed, error);
    // The edit is kept and tried again until it is written (or another save takes it up).
    if (!m_saveRetryTimer) {
        m_saveRetryTimer = new QTimer(this);
        m_saveRetryTimer->setSingleShot(true);
        m_saveRetryTimer->setInterval(kSaveRetryDelayMs);
        connect(m_saveRetryTimer, &QTimer::timeout, this, [this] {
            if (m_saveState != kStateFailed || m_destroying)
                return;
            if (m_isRunning || m_isConsolidating) {
                m_saveRetryTimer->start();
                return;
            }
            m_saveRetrying = true;
            autosaveCurrentJob();
        });
    }
    m_saveRetryTimer->start();
}

bool NestingController::editLeftUnsaved() const
{
    return m_editAwaitingSave || m_saveState == kStateFailed || m_forkDecisionPending
        || (m_autosaveTimer && m_autosaveTimer->isActive());
}

bool NestingController::saveAndWait()
{
    if (m_forkDecisionPending) {
        // Nobody answers a question about a job that is no longer shown; while it stood open no
        // autosave wrote, so the draft is kept in place as "keep editing" would.
        m_forkDecisionPending = false;
        setBaselineToCurrentParts();
        autosaveCurrentJob();
    } else if (editLeftUnsaved()) {
        autosaveCurrentJob();
    }
    m_savePool.waitForDone();
    // The save reports back through the event queue: its outcome is known once it is delivered.
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
    return !editLeftUnsaved();
}

bool NestingController::saveBeforeClose()
{
    if (m_isRunning)
        return true;
    return saveAndWait();
}

void NestingController::onAutosaveFinished(const QString &jobId, const QString &path,
                                           quint64 sequence, bool ok, const QString &error)
{
    const bool latest = sequence == m_saveSequence;
    const bool newerEditWaiting = m_autosaveTimer && m_autosaveTimer->isActive();
    const QVariantMap summary = m_saveSummaries.take(sequence);
    if (!ok) {
        if (latest) {
            // What this write held is still to be written: the job is the one shown.
            if (jobId == m_currentJobId)
                m_editAwaitingSave = true;
            reportSaveFailure(error);
        } else {
            emit errorReported(QStringLiteral("Autosave failed: %1").arg(error));
        }
        return;
    }
    m_saveRetrying = false;
    m_lastSaveFailure.clear();
    const int index = savedJobIndex(jobId);
    if (index < 0) {
        // The job was deleted while this write was on its way: no orphan file stays behind,
        // and nothing of that job is left to save.
        QFile::remove(path);
        if (latest && !newerEditWaiting)
            setSaveState(kStateSaved, QString());
        return;
    }
    QVariantMap entry = m_savedJobs.at(index).toMap();
    entry.insert(summary);
    markEntryOutOfDate(jobId, entry);
    m_savedJobs[index] = entry;
    touchJobModified(index);
    if (latest && !newerEditWaiting)
        setSaveState(kStateSaved, QString());
}

void NestingController::saveNow()
{
    // Asked for: a failure is said again, also when it is the one the last try met.
    m_saveRetrying = false;
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    autosaveCurrentJob();
}

void NestingController::keepEditingCurrentJob()
{
    m_forkDecisionPending = false;
    setBaselineToCurrentParts();
    scheduleAutosave();
}

void NestingController::forkIntoNewJob()
{
    m_forkDecisionPending = false;
    if (savedJobIndex(m_currentJobId) < 0) {
        scheduleAutosave();
        return;
    }
    forkCurrentJob();
}

void NestingController::forkCurrentJob()
{
    static const QRegularExpression editedSuffix(QStringLiteral("\\s+Edited(?:\\s+\\d+)?$"));
    const int index = savedJobIndex(m_currentJobId);
    if (index < 0)
        return;
    m_editAwaitingSave = false;
    const QString keptId = m_currentJobId;
    const QString old = m_savedJobs.at(index).toMap().value(kKeyName).toString();
    QString base = QString(old).remove(editedSuffix).trimmed();
    if (base.isEmpty())
        base = old;
    QString candidate = base + QStringLiteral(" Edited");
    for (int n = 2; jobNameExists(candidate); ++n)
        candidate = QStringLiteral("%1 Edited %2").arg(base).arg(n);

    QString error;
    const QString newId = createSavedJobWithError(candidate, &error);
    if (newId.isEmpty()) {
        m_editAwaitingSave = true;
        reportSaveFailure(error, true);
        return;
    }
    const QVariantMap created = jobById(newId);
    // The job left keeps what its parts file holds, the edit that forked it left out: its nest
    // is as current as it was for that file, but for what its sheet preset may have changed since.
    const bool keptCurrent = m_storedNestCurrent;
    changeJobEntry(
        keptId,
        [keptCurrent](QVariantMap &entry) {
            QVariantMap nested = entry.value(kKeyNestPreset).toMap();
            if (!nested.isEmpty()) {
                nested.insert(QStringLiteral("restCurrent"), keptCurrent);
                entry.insert(kKeyNestPreset, nested);
            }
            if (keptCurrent)
                return clearOutOfDateDraft(entry) || !nested.isEmpty();
            return markOutOfDateDraft(entry) || !nested.isEmpty();
        },
        false);
    if (!newId.isEmpty()) {
        m_currentJobId = newId;
        emit currentJobChanged();
        setBaselineToCurrentParts();
        judgeClosedJobsByPresets();
        emit jobForked(newId, created.value(kKeyName).toString());
    }
    setSaveState(kStateSaved, QString());
}

bool NestingController::settleEditBeforeRun()
{
    // The run's layout is stored into the job current now, so that job's parts file must hold
    // the parts the run nests: a fork after placement would leave the layout with old parts.
    const bool editWaiting =
        m_editAwaitingSave || (m_autosaveTimer && m_autosaveTimer->isActive());
    if (editWaiting && !m_forkDecisionPending && savedJobIndex(m_currentJobId) >= 0)
        autosaveCurrentJob();
    if (!m_forkDecisionPending)
        return true;
    emit errorReported(QStringLiteral("Answer the open question about the edited job first."));
    return false;
}

void NestingController::autosaveAfterPlacement()
{
    // A run of parts that no job owns gets a job now, for its layout. That job carries the
    // run's mark from its first catalogue write on, so that a kill at any later point leaves it
    // "interrupted", with the layout once the layout's file is committed.
    if (savedJobIndex(m_runJobId) < 0 && savedJobIndex(m_currentJobId) < 0) {
        if (m_autosaveTimer)
            m_autosaveTimer->stop();
        saveLoosePartsAsJob({{kKeyRunInProgress, true},
                             {QStringLiteral("runStartedAt"), m_runStartedAt}});
    } else {
        autosaveCurrentJob();
    }
    // A run of parts that no job owned (or whose job was deleted meanwhile) has just had a
    // job made for them: that job is the run's, and it holds the layout.
    if (savedJobIndex(m_runJobId) < 0 && savedJobIndex(m_currentJobId) >= 0) {
        m_runJobId = m_currentJobId;
        m_runMarksSet = true;
    }
}
