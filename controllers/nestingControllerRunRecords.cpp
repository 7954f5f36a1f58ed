// The job store's records of a run: catalogue run marks, the stored result and the autosave
// after placement. This build has no job store yet, so a run's result lives in memory only and
// these record nothing.
#include "nestingController.h"

void NestingController::markRunStarted() {}

void NestingController::markRunFinished(bool) {}

void NestingController::clearExportedMark() {}

void NestingController::storeNestResult() {}

void NestingController::autosaveAfterPlacement() {}
