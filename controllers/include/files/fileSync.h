// Making a file that was just renamed into place survive a power cut: its folder's entry is
// synced to the disk as well as its content.
#pragma once

#include <QString>

// Syncs the folder that holds `filePath` (the folder's own entry list, not the file), so that a
// rename or a new name made in it is on the disk when this returns true. A file system that
// cannot sync folders counts as synced. On failure `error`, when given, gets the system's text.
// Any thread.
bool syncFolderOf(const QString &filePath, QString *error = nullptr);
