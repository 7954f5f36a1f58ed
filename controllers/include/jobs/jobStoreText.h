// Small texts every job-store file writes the same way: timestamps and new job ids.
#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace JobStoreText {

// Now, in UTC, as ISO 8601 with seconds and a trailing "Z" (2024-05-01T08:30:00Z).
inline QString utcNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// A random UUID, 36 characters, lower-case, hyphenated, no braces.
inline QString newJobId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace JobStoreText
