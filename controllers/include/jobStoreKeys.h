// Catalogue keys that more than one job-store file reads or writes.
#pragma once

#include <QString>
#include <QStringList>

namespace JobStoreKeys {

inline const QString kKeyJobId = QStringLiteral("jobId");
inline const QString kKeyName = QStringLiteral("name");
inline const QString kKeyStatus = QStringLiteral("status");
inline const QString kKeyRunInProgress = QStringLiteral("runInProgress");
// Set on a job made from one of the shipped demo jobs.
inline const QString kKeyDemo = QStringLiteral("demo");
// Set on a draft that was "nested" or "exported" until its result went out of date.
inline const QString kKeyOutOfDateDraft = QStringLiteral("outOfDateDraft");
// What a job's nest took from the sheet preset the job uses, and whether it was current apart
// from those values, kept so that an edit of the preset is judged while the job is closed.
inline const QString kKeyNestPreset = QStringLiteral("nestPreset");

// The keys that describe a stored result; they go together when the result is discarded or
// its file is gone.
inline const QStringList &resultKeys()
{
    static const QStringList keys = {
        QStringLiteral("utilization"),      QStringLiteral("resultSheetCount"),
        QStringLiteral("resultSheetW"),     QStringLiteral("resultSheetH"),
        QStringLiteral("resultSheetSizes"), QStringLiteral("lastResultAt"),
        QStringLiteral("lastExportedAt"),   kKeyNestPreset};
    return keys;
}

} // namespace JobStoreKeys
