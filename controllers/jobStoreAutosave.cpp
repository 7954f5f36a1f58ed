// Autosave of the current job: the debounce, the background write on the save thread, the
// save state and the fork decision.
#include "nestingController.h"

namespace {

// Answers save and fork requests with one shared message: the four request methods pass the text
// below to reportUnavailable, while the scheduling, timeout and baseline hooks return at once.
// Only job creation goes further, handed on to createSavedJob.
const QString kJobsUnavailable = QStringLiteral("Saved jobs are not available yet.");

} // namespace

void NestingController::scheduleAutosave() {}

void NestingController::autosaveAfterPlacement() {}

void NestingController::autosaveCurrentJob()
{
    reportUnavailable(kJobsUnavailable);
}

void NestingController::saveNow()
{
    reportUnavailable(kJobsUnavailable);
}

void NestingController::keepEditingCurrentJob()
{
    reportUnavailable(kJobsUnavailable);
}

void NestingController::forkIntoNewJob()
{
    reportUnavailable(kJobsUnavailable);
}

QString NestingController::partKey(const NestingPartEntry &)
{
    return {};
}

// Empty whatever the list holds, so it does not contain even the empty key that partKey gives for
// each part.
QSet<QString> NestingController::jobPartKeys(const QList<NestingPartEntry> &)
{
    return {};
}

void NestingController::setSaveState(const QString &, const QString &) {}

void NestingController::onAutosaveTimeout() {}

// The pointer is never touched: null is fine, and a caller's string keeps its earlier text when
// false comes back.
bool NestingController::forkCurrentJob(QString *)
{
    return false;
}

// The name goes on unchanged and the second argument stays unwritten, so callers have to judge by
// the returned string.
QString NestingController::createSavedJobWithError(const QString &requestedName, QString *)
{
    return createSavedJob(requestedName);
}

void NestingController::setBaselineToCurrentParts() {}

void NestingController::dropBaseline() {}

void NestingController::onAutosaveFinished(const QString &, const QString &, quint64, bool,
                                           const QString &, const QVariantMap &)
{
}
