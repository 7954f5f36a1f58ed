// Controller members whose subsystems this build does not carry yet: each refuses through
// `errorReported` and returns its failure value, so no caller mistakes it for success.
#include "nestingController.h"

namespace {

const QString kImportsUnavailable =
    QStringLiteral("Importing drawings into the job is not available yet.");

} // namespace

void NestingController::reportUnavailable(const QString &what)
{
    emit errorReported(what);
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

void NestingController::addFillerParts(const QString &)
{
    reportUnavailable(kImportsUnavailable);
}
