// Reading a job's parts file, for opening the job and for everything that looks into it
// without opening it (summaries, previews, records, the catalogue's rebuild).
#include "jobStorePartsFile.h"

#include "boundedFileRead.h"

#include <QJsonDocument>
#include <QJsonParseError>

PartsFileRead readPartsFile(const QString &path)
{
    PartsFileRead read;
    const BoundedRead file = readBoundedFile(path, FileLimits::kJobFileBytes);
    read.exists = file.exists;
    if (!read.exists)
        return read;
    if (!file.ok()) {
        read.openError = file.problem;
        return read;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        read.damage = QStringLiteral("it is not valid JSON: %1").arg(error.errorString());
    } else if (!document.isObject()) {
        read.damage = QStringLiteral("its top level is not a job");
    } else {
        read.isObject = true;
        read.job = document.object();
    }
    return read;
}
