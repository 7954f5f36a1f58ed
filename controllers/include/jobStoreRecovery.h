// Repairs of the data folder at start-up: a damaged catalogue kept aside and rebuilt from what
// is left of it and from the job files, and the temporary copies of interrupted writes removed.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QString>

namespace JobStoreRecovery {

// What can still be read from a catalogue text that does not parse as a whole.
struct Salvage {
    // The elements of the top-level list that parse on their own as objects, in file order.
    QJsonArray entries;
    // Of the elements that do not: job id -> name, where the element's own "jobId" and "name"
    // members can still be read as texts.
    QHash<QString, QString> namesById;
};

// Reads the damaged catalogue text element by element. A text that is not a list at all gives
// nothing; a list cut short gives what came before the cut, and the cut element counts as one
// that does not parse. Pure, any thread.
Salvage salvageCatalogue(const QByteArray &text);

// Keeps the catalogue at `path` also under "<path>.<UTC yyyyMMdd-hhmmss>.damaged", with "-2",
// "-3", ... before ".damaged" when that name is taken, so no earlier damaged file is ever
// replaced: a second name for the same file (a hard link), else a copy. The file stays at
// `path` until a catalogue is written over it. Returns the new path, or empty when neither
// could be made.
QString keepAside(const QString &path);

// The catalogue rebuilt from `salvage` and the parts files "<job id>.json" in `jobsFolder`:
// every salvaged entry, and for every parts file whose job no salvaged entry names, an entry
// with the job's id, the salvaged name (else "Recovered job", made unique), the status "nested"
// when the job's stored result file exists (else "draft"), dates from the job's files, and
// the counts and summaries of its parts file. Newest first by "createdAt".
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
