// Repairs of the data folder at start-up: the temporary copies of interrupted writes removed.
#pragma once

#include <QString>

namespace JobStoreRecovery {

// Removes the temporary copies that an atomic write leaves beside its target when the process
// ends before the commit (where the file system cannot hold a file without a name):
// "jobs.json.XXXXXX" in `dataFolder`, "<job id>.json.XXXXXX" and "<job id>.result.json.XXXXXX"
// in `jobsFolder`, each X a letter or digit. Only regular files of exactly these forms go.
void removeTemporaryCopies(const QString &dataFolder, const QString &jobsFolder);

} // namespace JobStoreRecovery
