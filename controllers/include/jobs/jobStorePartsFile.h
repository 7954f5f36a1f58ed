// Reading a job's parts file: within the size limit of a job file, parsed as JSON, with a JSON
// object at its top level.
#pragma once

#include <QJsonObject>
#include <QString>

// A job's parts file as reading found it.
struct PartsFileRead {
    bool exists = false;
    // Why a file that is there cannot be read (permission, an I/O error, no regular file, a
    // size no job has).
    QString openError;
    // Why what it holds is no job's parts (not JSON, another top level).
    QString damage;
    // The file was read and holds an object, an empty one too.
    bool isObject = false;
    // The job; empty when the file is missing, unreadable or damaged, or holds an empty object.
    QJsonObject job;
};

// Reads the parts file at `path`; a link is followed. Any thread.
PartsFileRead readPartsFile(const QString &path);
