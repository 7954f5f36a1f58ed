// Three lists of one catalogue, entry by entry: the last one both processes saw, this
// process's, and the other's.
#include "jobStoreMerge.h"

#include "jobStoreKeys.h"

#include <QJsonValue>
#include <QList>

namespace JobStoreMerge {

using JobStoreKeys::kKeyHasResult;
using JobStoreKeys::kKeyJobId;
using JobStoreKeys::kKeyName;

namespace {

// An entry as two processes compare it: without the fact each start writes down again from
// the job's files.
QJsonObject comparable(QJsonObject entry)
{
    entry.remove(kKeyHasResult);
    return entry;
}

} // namespace

QHash<QString, QJsonObject> byId(const QJsonArray &entries)
{
    QHash<QString, QJsonObject> index;
    index.reserve(entries.size());
    for (const QJsonValue &element : entries) {
        const QJsonObject entry = element.toObject();
        const QString id = entry.value(kKeyJobId).toString();
        if (!id.isEmpty() && !index.contains(id))
            index.insert(id, entry);
    }
    return index;
}

Merged merge(const QVariantList &ours, const QHash<QString, QJsonObject> &base,
             const QJsonArray &onDisk, const QString &keepId)
{
    QHash<QString, QJsonObject> theirs;
    QList<QJsonObject> theirsInOrder;
    for (const QJsonValue &value : onDisk) {
        const QJsonObject entry = value.toObject();
        const QString id = entry.value(kKeyJobId).toString();
        if (id.isEmpty() || theirs.contains(id))
            continue;
        theirs.insert(id, entry);
        theirsInOrder.append(entry);
    }

    Merged merged;
    QSet<QString> mine;
    for (const QVariant &element : ours)
        mine.insert(element.toMap().value(kKeyJobId).toString());
    // The other's new jobs lead, as a job made last does in one process's own list.
    for (const QJsonObject &entry : std::as_const(theirsInOrder)) {
        const QString id = entry.value(kKeyJobId).toString();
        if (base.contains(id) || mine.contains(id))
            continue;
        merged.entries.append(entry.toVariantMap());
        merged.takenIds.insert(id);
        merged.added.append(id);
    }
    QSet<QString> listed;
    for (const QVariant &element : ours) {
        const QString id = element.toMap().value(kKeyJobId).toString();
        if (id.isEmpty() || listed.contains(id)) {
            merged.entries.append(element);
            continue;
        }
        listed.insert(id);
        const auto was = base.constFind(id);
        const bool changedHere = was == base.cend()
            || comparable(*was) != comparable(QJsonObject::fromVariantMap(element.toMap()));
        const auto there = theirs.constFind(id);
        if (there == theirs.cend()) {
            // Removed there: it goes unless this process still has a use for it.
            if (!changedHere && id != keepId) {
                merged.removed.append(was->value(kKeyName).toString());
                continue;
            }
            merged.entries.append(element);
            continue;
        }
        if (!changedHere && comparable(*there) != comparable(*was)) {
            merged.entries.append(there->toVariantMap());
            merged.takenIds.insert(id);
            merged.changed.append(id);
            continue;
        }
        merged.entries.append(element);
    }
    return merged;
}

} // namespace JobStoreMerge
