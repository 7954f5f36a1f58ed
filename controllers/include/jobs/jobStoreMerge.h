// The job list of this process taken together with one another process wrote into the same
// catalogue while this one's lock of the data folder was gone.
#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace JobStoreMerge {

struct Merged {
    // The job list to write: this process's entries in their order, the other's new ones first.
    QVariantList entries;
    // Ids whose entry now is the other process's, as its parts file records it.
    QSet<QString> takenIds;
    // For a message: the ids of the jobs the other process made and changed, in list order,
    // and the names of those it removed.
    QStringList added;
    QStringList changed;
    QStringList removed;
};

// Takes `onDisk` (the catalogue as the other process left it) into `ours` (this process's job
// list), entry by entry by job id, against `base` (each entry as the catalogue held it when
// this process last read or wrote it):
// Entries are compared as the catalogue's text holds them, less "hasResult", which every start
// writes down again.
// - an entry only the other process changed is taken as it wrote it, one this process changed
//   stays this process's (also when both changed it);
// - an entry the other made is added; one it removed goes, unless this process changed it or
//   it is the entry of `keepId` (the job shown);
// - one this process removed stays removed, one it made stays.
// Entries on disk without an id, or with an id listed before, are left out. Pure, any thread.
Merged merge(const QVariantList &ours, const QHash<QString, QJsonObject> &base,
             const QJsonArray &onDisk, const QString &keepId);

// Each entry of `entries` (a catalogue's list as its text holds it) by its job id, the first of
// each id. Pure, any thread.
QHash<QString, QJsonObject> byId(const QJsonArray &entries);

} // namespace JobStoreMerge
