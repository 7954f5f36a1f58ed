// Opening a saved job: its parts, sheets and settings from its parts file, its stored layout,
// the Parts Library refilled from the same parts, and a fresh autosave baseline; also the
// read-only geometry of a job and loading it into the Parts Library alone.
#include "nestingController.h"

#include "jobStoreKeys.h"
#include "jobStorePartsFile.h"
#include "jobStoreRecovery.h"
#include "partImportController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonValue>
#include <QScopeGuard>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

namespace {

using namespace JobStoreKeys;

// Writes one "[open]" step line with the milliseconds since the previous one.
class OpenSteps
{
public:
    OpenSteps() { m_clock.start(); }

    void step(const QString &name)
    {
        const qint64 now = m_clock.elapsed();
        qInfo().noquote() << QStringLiteral("[open] %1: %2 ms").arg(name).arg(now - m_last);
        m_last = now;
    }

    void total() const
    {
        qInfo().noquote()
            << QStringLiteral("[open] total in engine: %1 ms").arg(m_clock.elapsed());
    }

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
};

} // namespace

bool NestingController::refuseOpenDuringRun()
{
    if (!m_workerThread)
        return false;
    // A thread whose run has ended (cancelled, or past its final result) is only winding down.
    const bool windingDown = m_isCanceling || (!m_isRunning && !m_isConsolidating);
    emit errorReported(windingDown
                           ? QStringLiteral("Previous run is still stopping — please wait a "
                                            "moment.")
                           : QStringLiteral("Stop the running nest before opening another job."));
    return true;
}

bool NestingController::settleJobBeingLeft()
{
    return saveAndWait();
}

void NestingController::readEdgeMarginsOfJob(const QJsonObject &job)
{
    QMarginsF margins = currentEdgeMargins();
    // A file written before jobs kept their margins had those of the preset in use.
    if (!marginsFromJson(job.value(QStringLiteral("edgeMargins")), &margins)) {
        for (const SheetPreset &preset : std::as_const(m_sheetPresets)) {
            if (preset.isDefault)
                margins = preset.margins;
        }
    }
    m_marginLeft = margins.left();
    m_marginTop = margins.top();
    m_marginRight = margins.right();
    m_marginBottom = margins.bottom();
}

bool NestingController::loadSavedJob(const QString &name)
{
    for (const QVariant &element : std::as_const(m_savedJobs)) {
        const QVariantMap entry = element.toMap();
        if (entry.value(kKeyName).toString() == name)
            return openSavedJob(entry.value(kKeyJobId).toString(), name);
    }
    emit errorReported(QStringLiteral("Saved job not found: %1").arg(name));
    return false;
}

bool NestingController::loadSavedJobById(const QString &jobId)
{
    const int index = savedJobIndex(jobId);
    if (index < 0) {
        emit errorReported(QStringLiteral("No such job."));
        return false;
    }
    return openSavedJob(jobId, m_savedJobs.at(index).toMap().value(kKeyName).toString());
}

bool NestingController::openSavedJob(const QString &jobId, const QString &name)
{
    // Parts and sheets must not change under a running nest, whose result would then be
    // shown and stored against the wrong job.
    if (refuseOpenDuringRun())
        return false;

    OpenSteps steps;
    // The job being left is written first; one whose edit cannot be written stays open with
    // the edit, which opening another job would drop.
    if (!settleJobBeingLeft()) {
        emit errorReported(
            QStringLiteral("The last changes to \"%1\" could not be saved (%2) — it stays open "
                           "with them; \"%3\" opens once they are saved.")
                .arg(jobDisplayName(m_currentJobId), m_saveError, name));
        return false;
    }
    steps.step(QStringLiteral("flush previous job's pending save"));

    const QString partsPath = jobFilePath(jobId);
    const PartsFileRead read = readPartsFile(partsPath);
    const QJsonObject &job = read.job;
    steps.step(QStringLiteral("read + parse job file"));
    const bool layoutThere = hasStoredResult(jobId);
    // A damaged parts file goes aside before anything can be written over it (an autosave of
    // the job opened without its parts would be); the job's layout is still shown.
    QString partsNotice;
    if (!read.damage.isEmpty()) {
        QString lockProblem;
        const QString keptAs = holdsDataFolder(&lockProblem)
            ? JobStoreRecovery::setAside(partsPath, QStringLiteral("damaged"))
            : QString();
        const QString where = keptAs.isEmpty()
            ? QStringLiteral("it could not be moved aside")
            : QStringLiteral("it was kept as %1").arg(QDir::toNativeSeparators(keptAs));
        qWarning().noquote() << QStringLiteral("The parts file %1 is damaged (%2); %3.")
                                    .arg(QDir::toNativeSeparators(partsPath), read.damage, where);
        partsNotice = layoutThere
            ? QStringLiteral("The parts file of \"%1\" is damaged (%2) — %3, and the job's "
                             "stored layout is shown without its parts.")
                  .arg(name, read.damage, where)
            : QStringLiteral("The parts file of \"%1\" is damaged (%2) — %3, and the job has "
                             "no stored layout to show.")
                  .arg(name, read.damage, where);
    } else if (!read.openError.isEmpty()) {
        emit errorReported(QStringLiteral("The parts file %1 of \"%2\" cannot be read (%3).")
                               .arg(QDir::toNativeSeparators(partsPath), name, read.openError));
        return false;
    } else if (job.isEmpty() && layoutThere) {
        partsNotice = QStringLiteral("The parts file of \"%1\" is missing — the job's stored "
                                     "layout is shown without its parts.")
                          .arg(name);
    }
    if (job.isEmpty() && !layoutThere) {
        emit errorReported(partsNotice.isEmpty()
                               ? QStringLiteral("Job data missing for: %1").arg(name)
                               : partsNotice);
        return false;
    }

    m_parts.clear();
    m_sheets.clear();
    const QJsonValue spacing = job.value(QStringLiteral("spacing"));
    // A negative clearance would let cut parts overlap; it is read as 0, as the setter does.
    m_spacing = spacing.isDouble() ? std::max(spacing.toDouble(), 0.0) : 5.0;
    const QJsonArray storedParts = job.value(QStringLiteral("parts")).toArray();
    for (const QJsonValue &part : storedParts)
        m_parts.append(partFromJson(part.toObject()));
    for (const QJsonValue &sheet : job.value(QStringLiteral("sheets")).toArray())
        m_sheets.append(sheetFromJson(sheet.toObject()));
    pruneBuiltInSheets(m_sheets);
    readEdgeMarginsOfJob(job);
    const int machineQty = job.value(QStringLiteral("machineQty")).toInt(1);
    restoreMachineQuantity(machineQty);
    if (jobId != m_currentJobId) {
        m_currentJobId = jobId;
        emit currentJobChanged();
    }
    steps.step(QStringLiteral("build job model"));

    // The job opened shows its own stored figures, never the run of the job it replaces.
    forgetRunOutcome();
    if (!partsNotice.isEmpty())
        emit errorReported(partsNotice);
    restoreStoredResult(jobId);
    // A layout that is away (restored after the parts files, a copy not finished) costs the
    // job none of its marks; it is shown again once the file is back.
    if (!layoutThere && entryExpectsLayout(jobById(jobId))) {
        emit noticeReported(QStringLiteral("The stored layout of \"%1\" is missing — the job "
                                           "keeps its status and figures until the file is "
                                           "back.")
                                .arg(name));
    }
    steps.step(QStringLiteral("restore stored layout"));

    if (m_importController) {
        QVariantList libraryParts;
        libraryParts.reserve(storedParts.size());
        for (const QJsonValue &part : storedParts)
            libraryParts.append(part.toObject().toVariantMap());
        m_restoringLibrary = true;
        const auto restored = qScopeGuard([this] { m_restoringLibrary = false; });
        m_importController->restoreParts(libraryParts, machineQty);
        steps.step(QStringLiteral("restore Parts Library"));
    }

    setBaselineToCurrentParts();

    emit partsChanged();
    emit totalQuantityChanged();
    emit sheetsChanged();
    emit spacingChanged();
    emit edgeMarginChanged();
    emit partsImported(int(m_parts.size()));
    // The job is exactly what its file holds: nothing is left to save.
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    m_editAwaitingSave = false;
    setSaveState(QStringLiteral("saved"), QString());
    m_storedNestCurrent = shownNestCurrentForJob();
    // What its preset gives now: an edit made while the job was closed reaches it here, as an
    // edit of the job that is saved and judged against its nest.
    takeValuesOfJobPreset();
    // Judged against the job as it opened: the job lists show whether its nest still holds.
    settleStatusOfShownJob();
    steps.step(QStringLiteral("notify views"));
    steps.total();
    return true;
}

QVariantMap NestingController::jobGeometry(const QString &jobId)
{
    const int index = savedJobIndex(jobId);
    if (index < 0)
        return {};
    const PartsFileRead read = readPartsFile(jobFilePath(jobId));
    if (!read.isObject)
        return {};
    QVariantMap geometry = read.job.toVariantMap();
    geometry.insert(kKeyName, m_savedJobs.at(index).toMap().value(kKeyName));
    return geometry;
}

int NestingController::loadJobPartsIntoLibrary(const QString &jobId)
{
    if (!m_importController)
        return 0;
    const QVariantMap geometry = jobGeometry(jobId);
    if (!geometry.contains(QStringLiteral("parts")))
        return 0;
    // Into the library only: the current job keeps its own parts.
    m_restoringLibrary = true;
    const auto restored = qScopeGuard([this] { m_restoringLibrary = false; });
    return m_importController->loadDemoJob(geometry);
}
