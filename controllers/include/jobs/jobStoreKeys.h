// Catalogue keys and job file names that more than one job-store file reads or writes.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace JobStoreKeys {

inline const QString kKeyJobId = QStringLiteral("jobId");
inline const QString kKeyName = QStringLiteral("name");
inline const QString kKeyStatus = QStringLiteral("status");
inline const QString kKeyRunInProgress = QStringLiteral("runInProgress");
// Whether the job's stored layout is there; every start writes it down again from the files.
inline const QString kKeyHasResult = QStringLiteral("hasResult");
// When the job's layout was made, and when a report or DXF of it was last written.
inline const QString kKeyLastResultAt = QStringLiteral("lastResultAt");
inline const QString kKeyLastExportedAt = QStringLiteral("lastExportedAt");
// Set on a job made from one of the shipped demo jobs.
inline const QString kKeyDemo = QStringLiteral("demo");
// Set on a draft that was "nested" or "exported" until its result went out of date.
inline const QString kKeyOutOfDateDraft = QStringLiteral("outOfDateDraft");
// What a job's nest took from the sheet preset the job uses, and whether it was current apart
// from those values, kept so that an edit of the preset is judged while the job is closed.
inline const QString kKeyNestPreset = QStringLiteral("nestPreset");

// The names, in the jobs folder, of a job's parts file and of its stored layout.
inline QString partsFileName(const QString &jobId)
{
    return jobId + QStringLiteral(".json");
}
inline QString resultFileName(const QString &jobId)
{
    return jobId + QStringLiteral(".result.json");
}

// The keys that describe a stored result; they go together when the result is discarded or
// its file is gone.
inline const QStringList &resultKeys()
{
    static const QStringList keys = {
        QStringLiteral("utilization"),      QStringLiteral("resultSheetCount"),
        QStringLiteral("resultSheetW"),     QStringLiteral("resultSheetH"),
        QStringLiteral("resultSheetSizes"), kKeyLastResultAt,
        kKeyLastExportedAt,                 kKeyNestPreset};
    return keys;
}

// Whether the entry says its job has a stored layout: its status or its result figures.
inline bool entryExpectsLayout(const QVariantMap &entry)
{
    const QString status = entry.value(kKeyStatus).toString();
    return status == QLatin1String("nested") || status == QLatin1String("exported")
        || entry.contains(QStringLiteral("resultSheetCount"));
}

// The status the nest of the entry's job stands for: "exported" once a report or DXF of it was
// written, else "nested".
inline QString nestStatusOf(const QVariantMap &entry)
{
    return entry.contains(kKeyLastExportedAt) ? QStringLiteral("exported")
                                              : QStringLiteral("nested");
}

// An entry whose layout is gone: its result figures go, and a nested or exported job reads
// draft again, since nothing of its nest can be shown; nor is it an out-of-date nest any more.
inline void dropResultFromEntry(QVariantMap &entry)
{
    for (const QString &key : resultKeys())
        entry.remove(key);
    entry.remove(kKeyOutOfDateDraft);
    entry.insert(kKeyHasResult, false);
    const QString status = entry.value(kKeyStatus).toString();
    if (status == QLatin1String("nested") || status == QLatin1String("exported"))
        entry.insert(kKeyStatus, QStringLiteral("draft"));
}

} // namespace JobStoreKeys
