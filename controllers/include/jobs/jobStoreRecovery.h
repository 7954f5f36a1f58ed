// Repairs of the data folder at start-up: a damaged catalogue kept aside and rebuilt from what
// is left of it and from the job files, and the temporary copies of interrupted writes removed.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace JobStoreRecovery {

// What can still be read from a catalogue text that does not parse as a whole.
struct Salvage {
    // The elements of the top-level list that parse on their own as objects, in file order.
    QJsonArray entries;
    // Of the elements that do not: job id -> name, where the element's own "jobId" and "name"
    // members can still be read as texts.
    QHash<QString, QString> namesById;
    // Entries taken out of the list because they name no job by a usable id (an id that is no
    // text, or a text cut short from the id of a job no other entry names). Each gives its name
    // and marks back to the job it belonged to when that job can be told without doubt: by the
    // id it was cut from, by the name the job's own parts file carries, or as the only broken
    // entry beside the only job without an entry.
    QList<QJsonObject> orphans;
};

// The entries of a catalogue that reads, sorted out for the start-up. An element that is no
// object, and an object whose "jobId" is there but is no text, is broken: it leaves the list
// (objects among them become orphans). An id text that is no job id stays listed as it is,
// unless it is the start of the id of exactly one job in `jobsFolder` that no entry names: then
// it is that job's entry cut short, and an orphan. Of entries that share one id only one stays
// listed: the one whose name the job's parts file records (the file knows its own job), else
// the first; the others leave the list too. Order is kept.
struct Triage {
    QJsonArray listed;
    QList<QJsonObject> orphans;
    int broken = 0;
    int repeated = 0;
};
Triage triageEntries(const QJsonArray &elements, const QString &jobsFolder);

// `elements` with one entry of each id that several share, chosen as `triageEntries` chooses
// it (the one whose name the job's parts file records, else the first); order is kept. For a
// catalogue another process wrote, so that its repeated ids are settled by the start-up's rule.
QJsonArray withoutRepeatedIds(const QJsonArray &elements, const QString &jobsFolder);

// Reads the damaged catalogue text element by element. A text that is not a list at all gives
// nothing; a list cut short gives what came before the cut, and the cut element counts as one
// that does not parse. Pure, any thread.
Salvage salvageCatalogue(const QByteArray &text);

// Keeps the catalogue at `path` also under "<path>.<UTC yyyyMMdd-hhmmss>.damaged", with "-2",
// "-3", ... before ".damaged" when that name is taken, so no earlier damaged file is ever
// replaced: a second name for the same file (a hard link), else a copy. A link at `path` keeps
// the content of the file it names. The file stays at `path` until a catalogue is written over
// it. Returns the new path, or empty when neither could be made.
QString keepAside(const QString &path);

// Moves the file at `path` to "<path>.<UTC yyyyMMdd-hhmmss>.<kind>" ("-2", "-3", ... before the
// kind when that name is taken), never replacing anything, and syncs its folder. Returns the
// new path, or empty when the file could not be moved (it then stays where it was).
QString setAside(const QString &path, const QString &kind);

// A copy `setAside` made of the file at `path` as one of `kinds`, named no earlier than `since`
// (to the second; any such copy when `since` is not a valid time): the newest by its name's
// time, empty when there is none. A regular file only.
QString setAsideSince(const QString &path, const QStringList &kinds, const QDateTime &since);

// The catalogue rebuilt from `salvage` and the parts files "<job id>.json" in `jobsFolder`:
// every salvaged entry, and for every parts file whose job no salvaged entry names, an entry
// with the job's id, dates from the job's files and the counts and summaries of its parts
// file; its name, status, favourite star, creation date and export mark come from the orphan
// it is paired with, else from what the parts file records of them, else the salvaged name
// (else "Recovered job"), the status "nested" when the job's stored result file exists (else
// "draft") and no star. Names are made unique. Newest first by "createdAt".
QJsonArray rebuildCatalogue(const Salvage &salvage, const QString &jobsFolder);

// Whether `jobsFolder` holds at least one parts file "<job id>.json".
bool hasJobFiles(const QString &jobsFolder);

// What the atomic writes of the data folder put between a target's name and the random
// letters of their temporary file: "<target>.orbelant-partial-XXXXXX".
inline const QString kPartialWriteMarker = QStringLiteral(".orbelant-partial-");

// Removes what atomic writes of the data folder leave when the process ends before the rename:
// "jobs.json<marker>XXXXXX" in `dataFolder`, "<job id>.json<marker>XXXXXX" and
// "<job id>.result.json<marker>XXXXXX" in `jobsFolder`, each X a letter or digit. Nothing
// without the marker goes, however much it looks like a temporary copy: a person may have
// named it so.
void removeTemporaryCopies(const QString &dataFolder, const QString &jobsFolder);

} // namespace JobStoreRecovery
