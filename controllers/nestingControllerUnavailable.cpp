// Controller members whose subsystems this build does not carry yet: each refuses through
// `errorReported` and returns its failure value, so no caller mistakes it for success.
#include "nestingController.h"

namespace {

const QString kRefineUnavailable =
    QStringLiteral("Optimising or filling a nest is not available yet.");
const QString kEditsUnavailable = QStringLiteral("Editing the nest result is not available yet.");

} // namespace

void NestingController::reportUnavailable(const QString &what)
{
    emit errorReported(what);
}

// Optimise runs are not in this build, so there is never one to stop.
void NestingController::discardRefinementOnEdit() {}

void NestingController::optimizeNest()
{
    reportUnavailable(kRefineUnavailable);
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
