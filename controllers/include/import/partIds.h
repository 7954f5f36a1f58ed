// Fresh part ids, shared by the parts library, the job's parts list and the job files.
#pragma once

#include <QString>
#include <QUuid>

// 32 lower-case hexadecimal digits from a random UUID. Any thread.
inline QString newPartId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}
