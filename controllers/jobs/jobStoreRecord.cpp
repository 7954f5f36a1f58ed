// The record of a job's catalogue entry that its parts file carries.
#include "jobStoreRecord.h"

#include "jobStoreKeys.h"

#include <QDateTime>
#include <QStringList>

namespace JobStoreRecord {

namespace {

using JobStoreKeys::kKeyLastExportedAt;
using JobStoreKeys::kKeyName;
using JobStoreKeys::kKeyStatus;

const QString kFavorite = QStringLiteral("favorite");
const QString kCreatedAt = QStringLiteral("createdAt");

const QStringList &recordKeys()
{
    static const QStringList keys = {kKeyName,   kKeyStatus,         kFavorite,
                                     kCreatedAt, kKeyLastExportedAt, JobStoreKeys::kKeyDemo};
    return keys;
}

bool isTimestamp(const QJsonValue &value)
{
    return value.isString() && QDateTime::fromString(value.toString(), Qt::ISODate).isValid();
}

} // namespace

QJsonObject fromEntry(const QVariantMap &entry)
{
    QJsonObject record;
    for (const QString &key : recordKeys()) {
        const auto it = entry.constFind(key);
        if (it != entry.cend())
            record.insert(key, QJsonValue::fromVariant(*it));
    }
    // A nest made a draft only while its job's edits leave it out of date is recorded as the
    // nest it is: opening the job judges it again, and an edit that comes and goes rewrites no
    // parts file.
    if (entry.value(JobStoreKeys::kKeyOutOfDateDraft).toBool()
        && entry.value(kKeyStatus).toString() == QLatin1String("draft")) {
        record.insert(kKeyStatus, JobStoreKeys::nestStatusOf(entry));
    }
    return record;
}

QJsonObject fromPartsFile(const QJsonObject &job)
{
    static const QStringList statuses = {QStringLiteral("draft"), QStringLiteral("nested"),
                                         QStringLiteral("exported"),
                                         QStringLiteral("interrupted")};
    QJsonObject record;
    const QJsonValue name = job.value(kKeyName);
    if (name.isString() && !name.toString().isEmpty())
        record.insert(kKeyName, name);
    const QJsonValue status = job.value(kKeyStatus);
    if (status.isString() && statuses.contains(status.toString()))
        record.insert(kKeyStatus, status);
    for (const QString &key : {kFavorite, JobStoreKeys::kKeyDemo}) {
        if (job.value(key).isBool())
            record.insert(key, job.value(key));
    }
    for (const QString &key : {kCreatedAt, kKeyLastExportedAt}) {
        if (isTimestamp(job.value(key)))
            record.insert(key, job.value(key));
    }
    return record;
}

void applyTo(QJsonObject &job, const QJsonObject &record)
{
    for (const QString &key : recordKeys()) {
        const auto it = record.constFind(key);
        if (it != record.constEnd())
            job.insert(key, *it);
        else
            job.remove(key);
    }
}

} // namespace JobStoreRecord
