// Controller members whose subsystems this build does not carry yet: each refuses through
// `errorReported` and returns its failure value, so no caller mistakes it for success.
#include "nestingController.h"

namespace {

const QString kRunsUnavailable = QStringLiteral("Nest runs are not available yet.");
const QString kRefineUnavailable =
    QStringLiteral("Optimising or filling a nest is not available yet.");
const QString kEditsUnavailable = QStringLiteral("Editing the nest result is not available yet.");
const QString kJobsUnavailable = QStringLiteral("Saved jobs are not available yet.");
const QString kJobFilesUnavailable = QStringLiteral("Job files are not available yet.");
const QString kExportsUnavailable = QStringLiteral("Exports are not available yet.");
const QString kImportsUnavailable =
    QStringLiteral("Importing drawings into the job is not available yet.");
const QString kDensitiesUnavailable = QStringLiteral("Material densities are not available yet.");

} // namespace

void NestingController::reportUnavailable(const QString &what)
{
    emit errorReported(what);
}

// Edits are kept in memory only until the job store exists.
void NestingController::scheduleAutosave() {}

// No worker is started in this build, so no result reaches these slots.
void NestingController::onWorkerProgress(int, int, int) {}
void NestingController::onWorkerPreliminary(const QList<SheetNestResult> &, int, int) {}
void NestingController::onWorkerFinished(const QList<SheetNestResult> &, int, int) {}
void NestingController::onLiveResult(const QList<SheetNestResult> &) {}
void NestingController::onUtilizationTrend(const QVariantList &) {}
void NestingController::onRefinementStatus(const QString &) {}

// No optimise run can be under way without the run pipeline, so there is nothing to stop.
void NestingController::discardRefinementOnEdit() {}

double NestingController::materialDensity(const QString &)
{
    reportUnavailable(kDensitiesUnavailable);
    return 0.0;
}

double NestingController::defaultMaterialDensity(const QString &)
{
    reportUnavailable(kDensitiesUnavailable);
    return 0.0;
}

void NestingController::setMaterialDensity(const QString &, double)
{
    reportUnavailable(kDensitiesUnavailable);
}

void NestingController::clearResult()
{
    reportUnavailable(kRunsUnavailable);
}

int NestingController::importSvg(const QString &)
{
    reportUnavailable(kImportsUnavailable);
    return 0;
}

int NestingController::importDxf(const QString &)
{
    reportUnavailable(kImportsUnavailable);
    return 0;
}

int NestingController::importImage(const QString &)
{
    reportUnavailable(kImportsUnavailable);
    return 0;
}

bool NestingController::saveJob(const QString &)
{
    reportUnavailable(kJobFilesUnavailable);
    return false;
}

bool NestingController::loadJob(const QString &)
{
    reportUnavailable(kJobFilesUnavailable);
    return false;
}

QVariantMap NestingController::jobGeometry(const QString &)
{
    reportUnavailable(kJobsUnavailable);
    return {};
}

QVariantMap NestingController::jobPreview(const QString &)
{
    reportUnavailable(kJobsUnavailable);
    return {};
}

int NestingController::loadJobPartsIntoLibrary(const QString &)
{
    reportUnavailable(kJobsUnavailable);
    return 0;
}

bool NestingController::loadSavedJob(const QString &)
{
    reportUnavailable(kJobsUnavailable);
    return false;
}

bool NestingController::loadSavedJobById(const QString &)
{
    reportUnavailable(kJobsUnavailable);
    return false;
}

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

void NestingController::setRunTimeLimitMinutes(int)
{
    reportUnavailable(kRunsUnavailable);
}

void NestingController::runNest()
{
    reportUnavailable(kRunsUnavailable);
}

void NestingController::cancel()
{
    reportUnavailable(kRunsUnavailable);
}

void NestingController::optimizeNest()
{
    reportUnavailable(kRefineUnavailable);
}

void NestingController::addFillerParts(const QString &)
{
    reportUnavailable(kImportsUnavailable);
}

void NestingController::runFillFreeSpace()
{
    reportUnavailable(kRefineUnavailable);
}

bool NestingController::moveResultPart(int, int, int, double, double)
{
    reportUnavailable(kEditsUnavailable);
    return false;
}

bool NestingController::rotateResultPart(int, int, double)
{
    reportUnavailable(kEditsUnavailable);
    return false;
}

bool NestingController::exportReport(const QString &)
{
    reportUnavailable(kExportsUnavailable);
    return false;
}

bool NestingController::exportSheetSummary(const QString &, int)
{
    reportUnavailable(kExportsUnavailable);
    return false;
}

bool NestingController::exportDxf(const QString &)
{
    reportUnavailable(kExportsUnavailable);
    return false;
}
