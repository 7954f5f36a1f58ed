// What a job's parts file records of its catalogue entry (name, status, favourite star,
// creation date, export mark and the mark of a job made from a demo), so that a catalogue rebuilt from the job files gives every
// job back as the user left it.
#pragma once

#include <QJsonObject>
#include <QVariantMap>

namespace JobStoreRecord {

// The record of a catalogue entry: "name", "status", "favorite", "createdAt" and "demo" as the
// entry holds them (absent ones left out), and "lastExportedAt" when the entry has it; a draft that is
// one only while its nest is out of date is recorded with the nest's status. Pure, any thread.
QJsonObject fromEntry(const QVariantMap &entry);

// The record a parts-file object carries, each field only when it has the type and form an
// entry gives it (a known status, a readable timestamp); files written before records existed
// give an empty record. Pure, any thread.
QJsonObject fromPartsFile(const QJsonObject &job);

// Replaces the record in the parts-file object `job` by `record`: every record field of `job`
// that `record` lacks goes. Pure, any thread.
void applyTo(QJsonObject &job, const QJsonObject &record);

} // namespace JobStoreRecord
