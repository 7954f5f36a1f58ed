// Saved-job lifecycle: creating, naming, copying and deleting jobs, and choosing the current
// one.
#include "nestingController.h"

#include "boundedFileRead.h"
#include "fileSync.h"
#include "jobStoreKeys.h"
#include "jobStoreRecord.h"
#include "jobStoreText.h"
#include "partImportController.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

namespace {

using namespace JobStoreKeys;

// Replaces whatever is at `target` by a copy of `source`, which must be a regular file of a
// job file's size: a copy of an endless device would never end, and one of a file no job can
// read would only fill the disk.
bool replaceWithCopy(const QString &source, const QString &target)
{
    if (!isRegularFile(source) || QFileInfo(source).size() > FileLimits::kJobFileBytes)
        return false;
    if (QFileInfo::exists(target))
        QFile::remove(target);
    return QFile::copy(source, target);
}

} // namespace

QString NestingController::uniqueJobName(const QString &base, int except) const
{
    auto taken = [this, except](const QString &candidate) {
        for (qsizetype i = 0; i < m_savedJobs.size(); ++i) {
            if (i != except && m_savedJobs.at(i).toMap().value(kKeyName).toString() == candidate)
                return true;
        }
        return false;
    };
    QString candidate = base;
    for (int n = 2; taken(candidate); ++n)
        candidate = QStringLiteral("%1 (%2)").arg(base).arg(n);
    return candidate;
}

QString NestingController::createSavedJob(const QString &requestedName)
{
    const QString jobId = createSavedJobWithError(requestedName, nullptr);
    return jobId.isEmpty() ? QString() : jobById(jobId).value(kKeyName).toString();
}

QString NestingController::createSavedJobWithError(const QString &requestedName, QString *error,
                                                   const QVariantMap &marks)
{
    if (m_parts.isEmpty()) {
        const QString message = QStringLiteral("Nothing to save — the parts list is empty.");
        if (error)
            *error = message;
        emit errorReported(message);
        return {};
    }
    // Nothing goes into a folder another process holds; what one wrote while the lock was gone
    // is taken in first, so that the new job's name is chosen among its jobs too.
    QString lockProblem;
    if (!holdsDataFolder(&lockProblem)) {
        if (error)
            *error = lockProblem;
        emit errorReported(QStringLiteral("Could not save job geometry: %1").arg(lockProblem));
        return {};
    }
    const QString trimmed = requestedName.trimmed();
    QString name;
    if (!trimmed.isEmpty()) {
        name = uniqueJobName(trimmed, -1);
    } else {
        for (int n = 1; name.isEmpty() || jobNameExists(name); ++n)
            name = QStringLiteral("Nest Job %1").arg(n);
    }

    const QString jobId = JobStoreText::newJobId();
    const QString now = JobStoreText::utcNow();
    QVariantMap entry{{kKeyJobId, jobId},
                      {kKeyName, name},
                      {QStringLiteral("status"), QStringLiteral("draft")},
                      {QStringLiteral("favorite"), false},
                      {QStringLiteral("createdAt"), now},
                      {QStringLiteral("modifiedAt"), now},
                      {QStringLiteral("spacing"), m_spacing},
                      {QStringLiteral("machineQty"), m_machineQuantity}};
    entry.insert(marks);

    QJsonObject job = jobToJson(m_parts, m_sheets, m_spacing, m_machineQuantity, currentEdgeMargins());
    const QJsonObject record = JobStoreRecord::fromEntry(entry);
    JobStoreRecord::applyTo(job, record);
    QString writeError;
    if (!writeDataFileAtomically(jobFilePath(jobId), QJsonDocument(job), &writeError,
                             QJsonDocument::Compact)) {
        if (error)
            *error = writeError;
        emit errorReported(QStringLiteral("Could not save job geometry: %1").arg(writeError));
        return {};
    }

    entry.insert(jobEntryFigures(m_parts, job));
    m_recordedJobs.insert(jobId, record);
    m_savedJobs.prepend(entry);
    saveJobsCatalogue();
    emit savedJobsChanged();
    return jobId;
}

QString NestingController::createSavedJob()
{
    return createSavedJob(QString());
}

QString NestingController::ensureCurrentJob(const QString &preferredName)
{
    return ensureCurrentJobWithError(preferredName, nullptr);
}

QString NestingController::ensureCurrentJobWithError(const QString &preferredName,
                                                     QString *error, const QVariantMap &marks)
{
    if (savedJobIndex(m_currentJobId) >= 0)
        return m_currentJobId;
    // The job is the one just made, wherever the list puts it: what another process wrote may
    // have been taken in before it.
    const QString jobId = createSavedJobWithError(preferredName, error, marks);
    if (jobId.isEmpty())
        return {};
    m_currentJobId = jobId;
    emit currentJobChanged();
    // The job holds the parts it was made of: later edits are judged against them by the rule
    // every job follows, however it became current.
    setBaselineToCurrentParts();
    return m_currentJobId;
}

QString NestingController::ensureCurrentJob()
{
    return ensureCurrentJob(QString());
}

QString NestingController::ensureJobForLoadedParts()
{
    return ensureJobForLoadedPartsWithError(nullptr);
}

QString NestingController::ensureJobForLoadedPartsWithError(QString *error,
                                                            const QVariantMap &marks)
{
    if (savedJobIndex(m_currentJobId) >= 0)
        return m_currentJobId;
    const bool anyOutline = std::any_of(m_parts.cbegin(), m_parts.cend(),
                                        [](const NestingPartEntry &part) {
                                            return !part.polygons.isEmpty();
                                        });
    return anyOutline ? ensureCurrentJobWithError(QString(), error, marks) : QString();
}

QString NestingController::adoptJobNamed(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {};
    for (const QVariant &element : std::as_const(m_savedJobs)) {
        const QVariantMap entry = element.toMap();
        if (entry.value(kKeyName).toString() != trimmed)
            continue;
        const QString jobId = entry.value(kKeyJobId).toString();
        if (jobId != m_currentJobId) {
            m_currentJobId = jobId;
            emit currentJobChanged();
        }
        setBaselineToCurrentParts();
        // The autosave's background write creates the missing parts file.
        const QString path = jobFilePath(jobId);
        if (!path.isEmpty() && !QFileInfo::exists(path))
            autosaveCurrentJob();
        return jobId;
    }

    const QString jobId = createSavedJobWithError(trimmed, nullptr);
    if (jobId.isEmpty())
        return {};
    if (jobId != m_currentJobId) {
        m_currentJobId = jobId;
        emit currentJobChanged();
    }
    setBaselineToCurrentParts();
    return jobId;
}

QString NestingController::adoptDemoJob(const QVariantMap &demo, const QDateTime &madeAt)
{
    const QString name = demo.value(kKeyName).toString().trimmed();
    if (name.isEmpty())
        return {};
    // A job of that name is the demo the user made their own before: it stays as it is.
    if (jobNameExists(name))
        return adoptJobNamed(name);

    QList<StockSheet> sheets;
    for (const QVariant &sheet : demo.value(QStringLiteral("sheets")).toList())
        sheets.append(sheetFromJson(QJsonObject::fromVariantMap(sheet.toMap())));
    if (!sheets.isEmpty()) {
        m_sheets = sheets;
        emit sheetsChanged();
    }
    const QVariant spacing = demo.value(QStringLiteral("spacing"));
    if (spacing.canConvert<double>() && spacing.toDouble() >= 0.0
        && !qFuzzyCompare(spacing.toDouble() + 1.0, m_spacing + 1.0)) {
        m_spacing = spacing.toDouble();
        emit spacingChanged();
    }

    // The new job is the demo as shipped, so it keeps the demo's date and says where it came
    // from; the first edit dates it anew.
    QVariantMap marks{{kKeyDemo, true}};
    if (madeAt.isValid())
        marks.insert(QStringLiteral("modifiedAt"), madeAt.toUTC().toString(Qt::ISODate));
    const QString jobId = createSavedJobWithError(name, nullptr, marks);
    if (jobId.isEmpty())
        return {};
    if (jobId != m_currentJobId) {
        m_currentJobId = jobId;
        emit currentJobChanged();
    }
    setBaselineToCurrentParts();
    // Its parts file was just written as it stands: the save the adoption armed has nothing
    // left to write.
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    m_editAwaitingSave = false;
    setSaveState(QStringLiteral("saved"), QString());
    return jobId;
}

void NestingController::renameSavedJobById(const QString &jobId, const QString &newName)
{
    // The name lives in the catalogue alone, so an entry whose id names no file is renamed
    // like any other.
    const int index = savedJobIndex(jobId);
    if (index < 0) {
        emit errorReported(QStringLiteral("No such job."));
        return;
    }
    const QString trimmed = newName.trimmed();
    if (trimmed.isEmpty()) {
        emit errorReported(QStringLiteral("Job name cannot be empty."));
        return;
    }
    QVariantMap entry = m_savedJobs.at(index).toMap();
    if (entry.value(kKeyName).toString() == trimmed)
        return;
    entry.insert(kKeyName, uniqueJobName(trimmed, index));
    entry.insert(QStringLiteral("modifiedAt"), JobStoreText::utcNow());
    m_savedJobs[index] = entry;
    saveJobsCatalogue();
    emit savedJobsChanged();
    if (jobId == m_currentJobId)
        emit currentJobChanged();
}

void NestingController::deleteSavedJobById(const QString &jobId)
{
    const int index = savedJobIndex(jobId);
    if (index < 0)
        return;
    // The open job is left first, as opening another one leaves it; a run of it is stopped,
    // and what it reports after this is stored for no job.
    const bool deletingOpenJob = jobId == m_currentJobId;
    if (deletingOpenJob && m_workerThread)
        cancelRun(CancelReason::DeletingJob);
    QString lockProblem;
    if (!holdsDataFolder(&lockProblem)) {
        emit errorReported(
            QStringLiteral("Could not delete the job's files: %1 — the job stays in the list.")
                .arg(lockProblem));
        return;
    }
    // No queued autosave may land after the files are gone.
    m_savePool.waitForDone();
    // The files go before the entry: the start lists every parts file that no entry names, so
    // a parts file left behind would bring the job back. An entry whose id names no file has
    // none to remove.
    if (isValidJobId(jobId)) {
        const QString partsPath = jobFilePath(jobId);
        QFile parts(partsPath);
        if (!parts.remove() && QFileInfo::exists(partsPath)) {
            emit errorReported(QStringLiteral("Could not delete the job's files: %1 — the job "
                                              "stays in the list.")
                                   .arg(parts.errorString()));
            return;
        }
        QFile::remove(resultFilePath(jobId));
        syncFolderOf(partsPath);
    }
    m_recordedJobs.remove(jobId);
    if (deletingOpenJob) {
        m_currentJobId.clear();
        dropBaseline();
        emit currentJobChanged();
        // Nothing of the job stays on show, so no later save can write it back as a new job:
        // the Parts Library holds the job's parts too, and closing the window would adopt them.
        m_forkDecisionPending = false;
        startPartList({});
        showNoResult();
        if (m_importController) {
            m_restoringLibrary = true;
            const auto restored = qScopeGuard([this] { m_restoringLibrary = false; });
            m_importController->clear();
        }
        if (m_autosaveTimer)
            m_autosaveTimer->stop();
        m_editAwaitingSave = false;
        // The edit that was waiting went with the job: nothing is left to save.
        setSaveState(QStringLiteral("saved"), QString());
    }
    // Confirming the lock may have taken in another process's list: the row is looked up anew.
    const int row = savedJobIndex(jobId);
    if (row >= 0)
        m_savedJobs.removeAt(row);
    saveJobsCatalogue();
    emit savedJobsChanged();
}

QString NestingController::duplicateSavedJob(const QString &jobId)
{
    if (!acceptJobId(jobId) || savedJobIndex(jobId) < 0) {
        emit errorReported(QStringLiteral("No such job."));
        return {};
    }
    // The copy is made of the job as the user sees it: an edit of it still waiting for its
    // save is written first, as opening another job writes it, and no queued write of it lands
    // after the copy. During a run the edit waits for the run, as every save of it does.
    if (jobId == m_currentJobId && !m_forkDecisionPending && !m_isRunning && !m_isConsolidating
        && ((m_autosaveTimer && m_autosaveTimer->isActive()) || m_editAwaitingSave)) {
        autosaveCurrentJob();
    }
    m_savePool.waitForDone();
    // The save reports back through the event queue; its figures belong in the copy too.
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
    const int index = savedJobIndex(jobId);
    if (index < 0)
        return {};
    QVariantMap entry = m_savedJobs.at(index).toMap();
    const QString oldName = entry.value(kKeyName).toString();
    QString name = oldName + QStringLiteral(" Copy");
    for (int n = 2; jobNameExists(name); ++n)
        name = QStringLiteral("%1 Copy %2").arg(oldName).arg(n);

    const QString newId = JobStoreText::newJobId();
    const QString now = JobStoreText::utcNow();
    const QString sourceParts = jobFilePath(jobId);
    QString lockProblem;
    if (!holdsDataFolder(&lockProblem)) {
        emit errorReported(QStringLiteral("Could not copy the job's parts: %1").arg(lockProblem));
        return {};
    }
    if (!QFileInfo::exists(sourceParts)) {
        emit errorReported(QStringLiteral("This job's parts are not saved yet, so it cannot be "
                                          "copied. Open it once, then try again."));
        return {};
    }
    if (!replaceWithCopy(sourceParts, jobFilePath(newId))) {
        emit errorReported(QStringLiteral("Could not copy the job's parts."));
        return {};
    }
    const QString sourceResult = resultFilePath(jobId);
    if (QFileInfo::exists(sourceResult))
        replaceWithCopy(sourceResult, resultFilePath(newId));
    syncFolderOf(sourceParts);

    entry.insert(kKeyJobId, newId);
    entry.insert(kKeyName, name);
    entry.insert(QStringLiteral("createdAt"), now);
    entry.insert(QStringLiteral("modifiedAt"), now);
    entry.insert(QStringLiteral("favorite"), false);
    // The copy has never run: a source that is running, or was cut off mid-run, must not make
    // the copy come up interrupted at the next start.
    entry.remove(QStringLiteral("runInProgress"));
    entry.remove(QStringLiteral("runStartedAt"));
    if (entry.value(kKeyStatus).toString() == QLatin1String("interrupted")) {
        entry.insert(kKeyStatus, entry.contains(kKeyLastResultAt) ? QStringLiteral("nested")
                                                                   : QStringLiteral("draft"));
    }
    // Nor has the copy been exported: its source's report and DXF are its source's.
    entry.remove(kKeyLastExportedAt);
    if (entry.value(kKeyStatus).toString() == QLatin1String("exported"))
        entry.insert(kKeyStatus, QStringLiteral("nested"));
    m_savedJobs.prepend(entry);
    saveJobsCatalogue();
    emit savedJobsChanged();
    return newId;
}
