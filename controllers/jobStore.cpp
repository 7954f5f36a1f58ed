// The saved-job catalogue as the controller reads it: finding entries and the current job.
#include "nestingController.h"

int NestingController::savedJobIndex(const QString &jobId) const
{
    if (jobId.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_savedJobs.size(); ++i) {
        if (m_savedJobs.at(i).toMap().value(QStringLiteral("jobId")).toString() == jobId)
            return int(i);
    }
    return -1;
}

QString NestingController::currentJobName() const
{
    const int index = savedJobIndex(m_currentJobId);
    return index < 0 ? QString()
                     : m_savedJobs.at(index).toMap().value(QStringLiteral("name")).toString();
}

bool NestingController::hasUnsavedParts() const
{
    return !m_parts.isEmpty() && savedJobIndex(m_currentJobId) < 0;
}

QVariantMap NestingController::jobById(const QString &jobId) const
{
    const int index = savedJobIndex(jobId);
    return index < 0 ? QVariantMap() : m_savedJobs.at(index).toMap();
}

QVariantList NestingController::interruptedJobs() const
{
    QVariantList jobs;
    for (const QVariant &entry : m_savedJobs) {
        const QVariantMap job = entry.toMap();
        if (job.value(QStringLiteral("runInProgress")).toBool()
            || job.value(QStringLiteral("status")).toString() == QLatin1String("interrupted")) {
            jobs.append(job);
        }
    }
    return jobs;
}
