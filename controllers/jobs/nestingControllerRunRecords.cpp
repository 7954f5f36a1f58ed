// The job store's status marks on catalogue entries: run tracking, the result and export marks,
// the status the user sets and the favourite star.
#include "nestingController.h"

#include "jobStoreKeys.h"
#include "jobStoreText.h"

#include <QCryptographicHash>

namespace {

using namespace JobStoreKeys;

// Keeps the run, result, export and favourite marks on a job's catalogue entry. The mark methods
// pass a small edit to changeJobEntry, which finds the job, applies the edit to a copy and stores
// it only when the edit agrees. A run's marks go to m_runJobId, fixed when the run starts, so they
// reach the right entry even if another job is shown by then. markRunStarted comes first,
// markPlacementResult may follow while the run goes on, and markRunFinished closes it.
const QString kKeyRunStartedAt = QStringLiteral("runStartedAt");

const QString kDraft = QStringLiteral("draft");
const QString kNested = QStringLiteral("nested");
const QString kExported = QStringLiteral("exported");
const QString kInterrupted = QStringLiteral("interrupted");

} // namespace

// Returns false, with nothing saved or announced, when the job is unknown or the change declines.
// The change works on a copy, so an edit it makes before declining is lost. With touch set,
// touchJobModified takes over after the store; otherwise the catalogue is saved and the signal
// sent here.
bool NestingController::changeJobEntry(const QString &jobId,
                                       const std::function<bool(QVariantMap &)> &change,
                                       bool touch)
{
    const int index = savedJobIndex(jobId);
    if (index < 0)
        return false;
    QVariantMap entry = m_savedJobs.at(index).toMap();
    if (!change(entry))
        return false;
    m_savedJobs[index] = entry;
    if (touch) {
        touchJobModified(index);
    } else {
        saveJobsCatalogue();
        emit savedJobsChanged();
    }
    return true;
}

void NestingController::noteNestOfShownJob(QVariantMap &entry) const
{
    // What the new nest took from the job's preset, for when the job is closed.
    if (m_runJobId == m_currentJobId)
        noteNestPreset(entry);
}

void NestingController::markRunStarted()
{
    m_runJobId = m_currentJobId;
    // While this stays set, onNestThreadFinished calls markRunFinished(false), so a run that ends
    // without a result still loses its in-progress mark.
    m_runMarksSet = true;
    m_runStartedAt = JobStoreText::utcNow();
    changeJobEntry(
        m_runJobId,
        [this](QVariantMap &entry) {
            entry.insert(kKeyRunInProgress, true);
            entry.insert(kKeyRunStartedAt, m_runStartedAt);
            return true;
        },
        false);
}

void NestingController::markRunFinished(bool withResult)
{
    m_runMarksSet = false;
    changeJobEntry(
        m_runJobId,
        [this, withResult](QVariantMap &entry) {
            entry.remove(kKeyRunInProgress);
            entry.remove(kKeyRunStartedAt);
            // Without a result the status and the earlier result and export times stay as they
            // were before the run.
            if (withResult) {
                entry.insert(kKeyStatus, kNested);
                entry.remove(kKeyOutOfDateDraft);
                entry.insert(kKeyLastResultAt, JobStoreText::utcNow());
                // An export time describes the previous layout, so it goes when a new result
                // arrives.
                entry.remove(kKeyLastExportedAt);
                noteNestOfShownJob(entry);
            }
            return true;
        },
        false);
}

// Unlike markRunFinished, this leaves the entry marked as running, because the run continues after
// placement. With layoutStored false only the run marks are written.
void NestingController::markPlacementResult(bool layoutStored)
{
    // A job made for the run's loose parts after placement carries the marks from here on.
    m_runMarksSet = true;
    changeJobEntry(
        m_runJobId,
        [this, layoutStored](QVariantMap &entry) {
            if (layoutStored) {
                entry.insert(kKeyStatus, kNested);
                entry.insert(kKeyLastResultAt, JobStoreText::utcNow());
                entry.remove(kKeyLastExportedAt);
                noteNestOfShownJob(entry);
            }
            entry.insert(kKeyRunInProgress, true);
            // A job marked at the start of the run keeps that start time; one that first gets its
            // marks here counts from now.
            if (!entry.contains(kKeyRunStartedAt))
                entry.insert(kKeyRunStartedAt, JobStoreText::utcNow());
            return true;
        },
        false);
}

void NestingController::clearExportedMark()
{
    changeJobEntry(
        m_runJobId,
        [](QVariantMap &entry) {
            const bool exported = entry.value(kKeyStatus).toString() == kExported;
            // Declining here spares a save and a new modified time when there is no export mark to
            // clear.
            if (!exported && !entry.contains(kKeyLastExportedAt))
                return false;
            // Only "exported" falls back to "nested". A draft that still has an export time stays
            // a draft and just loses the time.
            if (exported)
                entry.insert(kKeyStatus, kNested);
            entry.remove(kKeyLastExportedAt);
            return true;
        },
        true);
}

// Two layouts give the same digest only if sheets, groups and points come in the same order.
// Sizes, group names, contours and holes count; rounding hides tiny differences, so 12.3456 and
// 12.3459 mm both hash as 12346.
QByteArray NestingController::layoutDigest(const QList<SheetNestResult> &sheets)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto addNumber = [&hash](double value) {
        // Whole micrometres: a layout read back from its file is the layout written.
        const qint64 micrometres = qRound64(value * 1000.0);
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&micrometres),
                                    sizeof micrometres));
    };
    const auto addOutline = [&addNumber](const QPolygonF &outline) {
        // The point count goes in before the points, so a point moved from one outline to the next
        // changes the digest.
        addNumber(double(outline.size()));
        for (const QPointF &point : outline) {
            addNumber(point.x());
            addNumber(point.y());
        }
    };
    addNumber(double(sheets.size()));
    for (const SheetNestResult &sheet : sheets) {
        addNumber(sheet.width);
        addNumber(sheet.height);
        addNumber(double(sheet.groups.size()));
        for (const PlacedGroup &group : sheet.groups) {
            hash.addData(group.name.toUtf8());
            addOutline(group.contour);
            addNumber(double(group.holes.size()));
            for (const QPolygonF &hole : group.holes)
                addOutline(hole);
        }
    }
    return hash.result();
}

void NestingController::markJobExported(ExportKind kind)
{
    ExportedLayout &exported = kind == ExportKind::Report ? m_exportedReport : m_exportedDxf;
    // The digest is kept per kind of export and is recorded even when the entry below declines its
    // change.
    exported = {m_currentJobId, layoutDigest(m_nestResults)};
    sayWhetherSavedExportIsCurrent(m_currentJobId);
    changeJobEntry(
        m_currentJobId,
        [](QVariantMap &entry) {
            // A draft keeps its status and gets no export time, although its layout was written
            // out.
            if (entry.value(kKeyStatus).toString() == kDraft)
                return false;
            entry.insert(kKeyStatus, kExported);
            entry.insert(kKeyLastExportedAt, JobStoreText::utcNow());
            return true;
        },
        true);
}

void NestingController::setJobStatus(const QString &jobId, const QString &status)
{
    // An unknown status is reported and leaves the entry untouched.
    if (status != kDraft && status != kNested && status != kExported && status != kInterrupted) {
        emit errorReported(QStringLiteral("Unknown job status: %1").arg(status));
        return;
    }
    changeJobEntry(
        jobId,
        [&status](QVariantMap &entry) {
            entry.insert(kKeyStatus, status);
            // The user's choice stands over the one an out-of-date result made.
            entry.remove(kKeyOutOfDateDraft);
            return true;
        },
        true);
}

void NestingController::setJobFavorite(const QString &jobId, bool favorite)
{
    changeJobEntry(
        jobId,
        [favorite](QVariantMap &entry) {
            entry.insert(QStringLiteral("favorite"), favorite);
            return true;
        },
        true);
}

void NestingController::clearInterruptedFlag(const QString &jobId)
{
    changeJobEntry(
        jobId,
        [](QVariantMap &entry) {
            entry.remove(kKeyRunInProgress);
            // The status is rebuilt from what the entry still holds: with a last result time it
            // becomes "nested", without one "draft". Other statuses stay.
            if (entry.value(kKeyStatus).toString() == kInterrupted)
                entry.insert(kKeyStatus, entry.contains(kKeyLastResultAt) ? kNested : kDraft);
            return true;
        },
        false);
}
