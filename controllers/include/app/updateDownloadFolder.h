// Where the updater keeps a downloaded installer, and how it opens that file safely.
#pragma once

#include <QFile>
#include <QString>
#include <QUrl>

namespace UpdateFiles {

// "Orbelant-update" in the current user's cache location (the application's own cache folder,
// which derives from the organisation and application names). Empty when the platform names
// no cache location.
QString defaultDownloadFolder();

// The installer's file name: the last component of the URL's path, fully decoded, when it ends
// in ".exe" (any letter case), else "Orbelant_v<version>.exe". Slashes, backslashes, NUL and
// other control characters are dropped, so the result is always one path component.
QString installerFileName(const QUrl &url, const QString &version);

// Makes `folder` (and its missing parents) and checks that it is fit to hold an installer that
// will be run: a real folder, not a link, owned by the current user and closed to everybody
// else (created with mode 0700 on POSIX systems). An existing folder that fails any of these
// is refused, never repaired. False when the folder is refused or cannot be made.
bool preparePrivateFolder(const QString &folder);

// Opens `path` for writing, emptied, creating it with mode 0600; refuses a link in its place
// and anything but a regular file of the current user. `file` gets the open handle.
bool openForWriting(QFile &file, const QString &path);

// Opens the existing regular file `path` for reading without following a link in its place.
// Never blocks on a special file.
bool openForReading(QFile &file, const QString &path);

} // namespace UpdateFiles
