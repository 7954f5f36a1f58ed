// Reading the files the program keeps and opens (the catalogue, job files, stored layouts, job
// documents, the instance lock): regular files only, each within a size limit, so that a link to
// a device, a named pipe or a file far larger than any job can neither hang the program nor take
// its memory.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace FileLimits {

// A job's parts file, its stored layout and a job document: 20 million points, the most one
// drawing may have, take about 400 MB in the flat form.
inline constexpr qint64 kJobFileBytes = qint64(512) * 1024 * 1024;
// The catalogue holds a few hundred bytes per job, so this lists over a hundred thousand jobs.
inline constexpr qint64 kCatalogueBytes = qint64(64) * 1024 * 1024;
// The instance lock holds a process id, a program name and a host name.
inline constexpr qint64 kLockBytes = qint64(64) * 1024;

} // namespace FileLimits

// What reading one file gave.
struct BoundedRead {
    // Something has the name: a file, a folder, a device, ... (a link that leads nowhere does
    // not count).
    bool exists = false;
    // Why its content was not read, as a clause ("it is a device, not a file", "it is 700 MB,
    // more than the 512 MB such a file may be", "Permission denied"); empty when it was.
    QString problem;
    QByteArray bytes;

    bool ok() const { return exists && problem.isEmpty(); }
};

// Reads the whole file at `path` (a link is followed) when it is a regular file of at most
// `limit` bytes; anything else is refused unread, and a named pipe is never waited on. A file
// that grows past the limit while it is read is refused too. Any thread.
BoundedRead readBoundedFile(const QString &path, qint64 limit);

// Why `path` may not be replaced by a file of ours, as a clause ("it is a device, not a file");
// empty when nothing is there or it is a regular file. A link is followed: one that leads to a
// regular file, or nowhere, may be written through. Any thread.
QString notARegularFile(const QString &path);

// Whether `path` names a regular file (a link is followed). Any thread.
bool isRegularFile(const QString &path);

// "700 MB" or "12 KB": a size for a message, rounded down.
QString sizeText(qint64 bytes);
