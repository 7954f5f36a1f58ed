// The job store's records of a run: catalogue status marks, run tracking and the stored nest
// result of a job.
#include "nestingController.h"

namespace {

// Answers requests on saved jobs while the job store is unavailable: each goes through
// reportUnavailable with one shared message and alters no job. The run and export marks do nothing
// and report nothing, and the two outline converters return empty values whatever they are given.
const QString kJobsUnavailable = QStringLiteral("Saved jobs are not available yet.");

} // namespace

void NestingController::markRunStarted() {}

void NestingController::markRunFinished(bool) {}

void NestingController::clearExportedMark() {}

void NestingController::markJobExported() {}

void NestingController::storeNestResult() {}

QJsonArray NestingController::flatOutlineArray(const QPolygonF &)
{
    return {};
}

QPolygonF NestingController::readFlatOutline(const QJsonArray &)
{
    return {};
}

// The false result, besides the reported message, tells the caller that no stored result was
// restored.
bool NestingController::restoreStoredResult(const QString &)
{
    reportUnavailable(kJobsUnavailable);
    return false;
}

void NestingController::discardJobResult(const QString &)
{
    reportUnavailable(kJobsUnavailable);
}

void NestingController::setJobStatus(const QString &, const QString &)
{
    reportUnavailable(kJobsUnavailable);
}

void NestingController::setJobFavorite(const QString &, bool)
{
    reportUnavailable(kJobsUnavailable);
}

void NestingController::clearInterruptedFlag(const QString &)
{
    reportUnavailable(kJobsUnavailable);
}
