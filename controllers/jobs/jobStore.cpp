// The saved-job catalogue: where the data folder is, the atomic writes into it, the start-up
// read and repair of "jobs.json", and the lookups the controller and the interface use.
#include "nestingController.h"

#include "boundedFileRead.h"
#include "fileSync.h"
#include "instanceLock.h"
#include "jobStoreKeys.h"
#include "jobStoreMerge.h"
#include "jobStorePartsFile.h"
#include "jobStoreRecord.h"
#include "jobStoreRecovery.h"
#include "jobStoreText.h"
#include "dataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <unistd.h>

namespace {

using namespace JobStoreKeys;

const QString kDataFolderName = QStringLiteral("Varnisk-data");
const QString kKeyParts = QStringLiteral("parts");
const QString kKeySheets = QStringLiteral("sheets");

const QString kKeyModifiedAt = QStringLiteral("modifiedAt");

// Moves an old entry's inline parts and sheets into its own parts file. On failure the entry
// keeps them: they exist nowhere else.
bool migrateInlineJob(const NestingController &controller, QJsonObject &entry)
{
    const QJsonArray parts = entry.value(kKeyParts).toArray();
    const QJsonArray sheets = entry.value(kKeySheets).toArray();
    QJsonObject job;
    job.insert(kKeyParts, parts);
    job.insert(kKeySheets, sheets);
    const QJsonValue spacing = entry.value(QStringLiteral("spacing"));
    job.insert(QStringLiteral("spacing"), spacing.isDouble() ? spacing.toDouble() : 5.0);
    const QJsonValue machine = entry.value(QStringLiteral("machineQty"));
    job.insert(QStringLiteral("machineQty"), machine.isDouble() ? machine.toInt(1) : 1);

    QString error;
    const QString path = controller.jobFilePath(entry.value(kKeyJobId).toString());
    if (!NestingController::writeDataFileAtomically(path, QJsonDocument(job), &error,
                                                 QJsonDocument::Compact)) {
        qWarning().noquote() << "Job migration: could not write sidecar for"
                             << entry.value(kKeyName).toString() << error;
        return false;
    }
    qint64 partCount = 0;
    for (const QJsonValue &part : parts)
        partCount += std::max(part.toObject().value(QStringLiteral("qty")).toInt(1), 1);
    entry.insert(QStringLiteral("partTypeCount"), int(parts.size()));
    entry.insert(QStringLiteral("partCount"), partCount);
    entry.insert(QStringLiteral("sheetCount"), int(sheets.size()));
    entry.remove(kKeyParts);
    entry.remove(kKeySheets);
    return true;
}

// Whether the entry's job keeps its parts in a file of the jobs folder. Demo jobs, inline data
// still to be moved out and ids that name no file rely on none.
bool reliesOnPartsFile(const QJsonObject &entry)
{
    return !entry.value(QStringLiteral("isDemo")).toBool() && !entry.contains(kKeyParts)
        && !entry.contains(kKeySheets)
        && NestingController::isValidJobId(entry.value(kKeyJobId).toString());
}

bool partsFileExists(const QString &jobsFolder, const QJsonObject &entry)
{
    return QFileInfo::exists(
        QDir(jobsFolder).filePath(partsFileName(entry.value(kKeyJobId).toString())));
}

// Whether at least one entry that relies on a parts file in `jobsFolder` finds it there; with
// no such entry at all the answer is yes.
bool holdsAnyCataloguedPartsFile(const QString &jobsFolder, const QJsonArray &entries)
{
    bool anyExpected = false;
    for (const QJsonValue &element : entries) {
        const QJsonObject entry = element.toObject();
        if (!reliesOnPartsFile(entry))
            continue;
        anyExpected = true;
        if (partsFileExists(jobsFolder, entry))
            return true;
    }
    return !anyExpected;
}

} // namespace

QString resolveDataFolder()
{
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    if (!appImage.isEmpty())
        return QFileInfo(appImage).absolutePath() + QLatin1Char('/') + kDataFolderName;
    const QString portable =
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + kDataFolderName;
    if (QFileInfo(portable).isDir())
        return portable;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString NestingController::dataDirectory() const
{
    const QString folder = resolveDataFolder();
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("jobs.json"));
}

QString NestingController::jobsFolderPath() const
{
    // Not created here: a folder that only reading made would look, at the next start, like
    // a folder whose jobs are all gone. The writes make it when they need it.
    return QFileInfo(dataDirectory()).absolutePath() + QStringLiteral("/jobs");
}

bool NestingController::isValidJobId(const QString &jobId)
{
    static const QRegularExpression form(QStringLiteral(
        "^(?:[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"
        "|demo-[0-9]+)$"));
    return form.match(jobId).hasMatch();
}

bool NestingController::acceptJobId(const QString &jobId) const
{
    if (isValidJobId(jobId))
        return true;
    if (!jobId.isEmpty())
        qWarning().noquote() << QStringLiteral("Refusing job id \"%1\": not a valid job id.")
                                    .arg(jobId);
    return false;
}

QString NestingController::jobFilePath(const QString &jobId) const
{
    if (!acceptJobId(jobId))
        return {};
    return QDir(jobsFolderPath()).filePath(partsFileName(jobId));
}

QString NestingController::resultFilePath(const QString &jobId) const
{
    if (!acceptJobId(jobId))
        return {};
    return QDir(jobsFolderPath()).filePath(resultFileName(jobId));
}

bool NestingController::hasStoredResult(const QString &jobId)
{
    if (jobId.isEmpty())
        return false;
    const QString path = resultFilePath(jobId);
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool NestingController::writeDataFileAtomically(const QString &path,
                                                 const QJsonDocument &document, QString *error,
                                                 QJsonDocument::JsonFormat format)
{
    // The jobs folder is made by the first write into it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeJsonAtomically(path, document, error, format);
}

bool NestingController::writeDataBytesAtomically(const QString &path, const QByteArray &text,
                                                  QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeTextAtomically(path, text, error);
}

bool NestingController::writeJsonAtomically(const QString &path, const QJsonDocument &document,
                                             QString *error, QJsonDocument::JsonFormat format)
{
    return writeTextAtomically(path, document.toJson(format), error);
}

bool NestingController::writeTextAtomically(const QString &path, const QByteArray &text,
                                             QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // A link is written through, as an editor would, so the file it names is replaced.
    const QFileInfo target(path);
    const QString finalPath = target.isSymLink() ? target.symLinkTarget() : path;
    // Only a regular file is replaced: a device, a named pipe or a folder under the name is no
    // file of ours (as root, the rename would put a file in place of a device).
    if (const QString problem = notARegularFile(finalPath); !problem.isEmpty())
        return fail(QStringLiteral("%1 — %2").arg(QDir::toNativeSeparators(finalPath), problem));
    // The text goes to a temporary file beside the target under a name of our own, so that a
    // start after a kill can tell what is left of our writes from anything a person put there.
    QTemporaryFile file(finalPath + JobStoreRecovery::kPartialWriteMarker
                        + QStringLiteral("XXXXXX"));
    if (!file.open())
        return fail(file.errorString());
    // A short write (a full disk, a file size limit) shows in the count or in the flush; the
    // temporary file then goes and the old file stays.
    if (file.write(text) != text.size() || !file.flush())
        return fail(file.error() != QFileDevice::NoError
                        ? file.errorString()
                        : QStringLiteral("Only part of the file could be written."));
    if (::fsync(file.handle()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // The new file keeps the old one's permissions, but is always readable and writable by its
    // owner: a file written at mode 000 would be one the next start cannot read.
    const QFileInfo old(finalPath);
    constexpr QFileDevice::Permissions ownerReadWrite =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser;
    file.setPermissions(old.exists() ? old.permissions() | ownerReadWrite
                                     : ownerReadWrite | QFileDevice::ReadGroup
                                           | QFileDevice::ReadOther);
    // The rename replaces the old file in one step: a reader sees the old or the new text.
    if (::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(finalPath).constData())
        != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    file.setAutoRemove(false);
    // The new name lives in the folder's own entries, which a power cut can undo until they are
    // on the disk too; the old file would then come back.
    QString syncError;
    if (!syncFolderOf(finalPath, &syncError))
        return fail(QStringLiteral("The folder could not be synced: %1").arg(syncError));
    return true;
}

void NestingController::setInstanceLock(InstanceLock *lock)
{
    m_instanceLock = lock;
}

bool NestingController::catalogueMayBeWritten()
{
    if (!m_catalogueNotKeptAside)
        return true;
    // A catalogue the start could not keep aside is written over only once it is kept or gone:
    // whatever it holds would otherwise be lost with no copy anywhere.
    const QString path = dataDirectory();
    if (!QFileInfo::exists(path) || !JobStoreRecovery::keepAside(path).isEmpty()) {
        m_catalogueNotKeptAside = false;
        return true;
    }
    return false;
}

bool NestingController::holdsDataFolder(QString *problem)
{
    if (!m_instanceLock)
        return true;
    QString lockProblem;
    switch (m_instanceLock->confirm(&lockProblem)) {
    case InstanceLock::Confirmed::Held:
        m_lockLossReported = false;
        return true;
    case InstanceLock::Confirmed::WrittenAgain:
        m_lockLossReported = false;
        // With the lock gone, another process may have started on the folder, written the
        // catalogue and ended: what it wrote is taken in first, never written over.
        takeInCatalogueWrittenMeanwhile();
        return true;
    case InstanceLock::Confirmed::Lost:
        break;
    }
    if (problem)
        *problem = lockProblem;
    if (!m_lockLossReported) {
        m_lockLossReported = true;
        qWarning().noquote() << QStringLiteral("Nothing more is written into the data folder: %1")
                                    .arg(lockProblem);
    }
    return false;
}

bool NestingController::insideDataFolder(const QString &path) const
{
    const QString folder = QFileInfo(QFileInfo(dataDirectory()).absolutePath()).canonicalFilePath();
    QFileInfo info(path);
    // The file may not exist yet; its folder decides.
    QString where = info.exists() ? info.canonicalFilePath()
                                  : QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || where.isEmpty())
        return false;
    return where == folder || where.startsWith(folder + QLatin1Char('/'));
}

void NestingController::saveJobsCatalogue()
{
    // Another process that now holds the lock of the data folder writes the same files: this
    // one writes nothing more, not even a job's record.
    QString lockProblem;
    if (!holdsDataFolder(&lockProblem)) {
        reportCatalogueWriteFailure(lockProblem);
        return;
    }
    syncJobRecords();
    if (!catalogueMayBeWritten())
        return;
    QString error;
    const QJsonDocument document(QJsonArray::fromVariantList(m_savedJobs));
    if (!writeDataFileAtomically(dataDirectory(), document, &error, QJsonDocument::Indented)) {
        reportCatalogueWriteFailure(error);
        return;
    }
    m_catalogueBase = JobStoreMerge::byId(document.array());
}

void NestingController::takeInCatalogueWrittenMeanwhile()
{
    const QString path = dataDirectory();
    const BoundedRead read = readBoundedFile(path, FileLimits::kCatalogueBytes);
    if (!read.ok())
        return;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(read.bytes, &parseError);
    if (!document.isArray()) {
        // Nothing of it can be taken in; a second name keeps what it holds before the write.
        const QString keptAs = JobStoreRecovery::keepAside(path);
        qWarning().noquote() << QStringLiteral("The saved-job catalogue %1 was written while "
                                               "the lock was gone and does not read as a list "
                                               "of jobs; %2")
                                    .arg(QDir::toNativeSeparators(path),
                                         keptAs.isEmpty()
                                             ? QStringLiteral("it could not be kept aside.")
                                             : QStringLiteral("it is kept as %1.")
                                                   .arg(QDir::toNativeSeparators(keptAs)));
        return;
    }
    // An id the other process listed twice is settled as a start settles it, by the job file.
    const QJsonArray theirs = JobStoreRecovery::withoutRepeatedIds(
        document.array(), QFileInfo(path).absolutePath() + QStringLiteral("/jobs"));
    JobStoreMerge::Merged merged =
        JobStoreMerge::merge(m_savedJobs, m_catalogueBase, theirs, m_currentJobId);
    if (merged.added.isEmpty() && merged.changed.isEmpty() && merged.removed.isEmpty())
        return;
    m_savedJobs = merged.entries;
    // The other process's entries keep their names unless one of this process's has it.
    for (qsizetype i = 0; i < m_savedJobs.size(); ++i) {
        QVariantMap entry = m_savedJobs.at(i).toMap();
        const QString id = entry.value(kKeyJobId).toString();
        if (!merged.takenIds.contains(id))
            continue;
        const QString name = uniqueJobName(entry.value(kKeyName).toString(), int(i));
        if (name == entry.value(kKeyName).toString()) {
            // Its parts file records it as it is now.
            m_recordedJobs.insert(id, JobStoreRecord::fromEntry(entry));
            continue;
        }
        entry.insert(kKeyName, name);
        m_savedJobs[i] = entry;
    }
    const auto quoted = [this](const QStringList &ids) {
        QStringList list;
        for (const QString &id : ids)
            list.append(QStringLiteral("\"%1\"").arg(jobDisplayName(id)));
        return list.join(QStringLiteral(", "));
    };
    QStringList removed;
    for (const QString &name : std::as_const(merged.removed))
        removed.append(QStringLiteral("\"%1\"").arg(name));
    QStringList parts;
    if (!merged.added.isEmpty())
        parts.append(QStringLiteral("new %1").arg(quoted(merged.added)));
    if (!merged.changed.isEmpty())
        parts.append(QStringLiteral("changed %1").arg(quoted(merged.changed)));
    if (!merged.removed.isEmpty())
        parts.append(QStringLiteral("removed %1").arg(removed.join(QStringLiteral(", "))));
    const QString message =
        QStringLiteral("Another Orbelant used the data folder while the lock of this one was "
                       "gone; the job list keeps what it wrote: %1.")
            .arg(parts.join(QStringLiteral("; ")));
    qWarning().noquote() << message;
    emit savedJobsChanged();
    if (m_startingUp)
        m_startupNotices.append(message);
    else
        emit noticeReported(message);
}

void NestingController::reportCatalogueWriteFailure(const QString &error)
{
    const QString message = QStringLiteral("Could not write saved-jobs catalogue: %1").arg(error);
    // Nothing listens yet while the controller is being made; the interface asks for the
    // start-up notices once it is up.
    if (m_startingUp)
        m_startupNotices.append(message);
    else
        emit errorReported(message);
}

void NestingController::syncJobRecords()
{
    for (const QVariant &element : std::as_const(m_savedJobs)) {
        const QVariantMap entry = element.toMap();
        const QString jobId = entry.value(kKeyJobId).toString();
        if (!isValidJobId(jobId) || entry.value(QStringLiteral("isDemo")).toBool())
            continue;
        const QJsonObject record = JobStoreRecord::fromEntry(entry);
        const auto known = m_recordedJobs.constFind(jobId);
        if (known != m_recordedJobs.cend() && *known == record)
            continue;
        m_recordedJobs.insert(jobId, record);
        // On the save thread, after every write of the job queued before it. The record goes
        // as text made for the write alone, never as a copy of the object kept here.
        m_savePool.start([path = ownedCopy(jobFilePath(jobId)),
                          text = QJsonDocument(record).toJson(QJsonDocument::Compact)] {
            updateJobRecord(path, text);
        });
    }
}

void NestingController::updateJobRecord(const QString &path, const QByteArray &recordText)
{
    const PartsFileRead read = readPartsFile(path);
    // A file that is not a job's (damaged, or gone) is left as it is: the record goes with the
    // parts, never in place of them.
    if (!read.isObject)
        return;
    const QJsonObject record = QJsonDocument::fromJson(recordText).object();
    QJsonObject job = read.job;
    if (JobStoreRecord::fromPartsFile(job) == record)
        return;
    JobStoreRecord::applyTo(job, record);
    QString error;
    if (!writeDataFileAtomically(path, QJsonDocument(job), &error, QJsonDocument::Compact))
        qWarning().noquote() << QStringLiteral("Could not record the catalogue entry in %1: %2")
                                    .arg(QDir::toNativeSeparators(path), error);
}

void NestingController::loadSavedJobsFromDisk()
{
    const QString cataloguePath = dataDirectory();
    const QString dataFolder = QFileInfo(cataloguePath).absolutePath();
    const QString jobsFolder = dataFolder + QStringLiteral("/jobs");
    // Nothing of this process writes into the folder yet, and the instance lock keeps other
    // processes out, so a temporary copy found now belongs to a write that never finished.
    JobStoreRecovery::removeTemporaryCopies(dataFolder, jobsFolder);

    bool usedDefaults = false;
    const BoundedRead read = readBoundedFile(cataloguePath, FileLimits::kCatalogueBytes);
    const bool catalogueMissing = !read.exists;
    QByteArray text;
    // Why a catalogue that is there could not be read (permission, an I/O error, something
    // that is no file, a size no catalogue has); it is no damaged text and must not be treated
    // as one.
    QString unreadable;
    if (read.ok()) {
        text = read.bytes;
    } else if (!catalogueMissing) {
        unreadable = read.problem;
    } else if (JobStoreRecovery::hasJobFiles(jobsFolder)) {
        // The job files are the truth: a catalogue that is gone while they are there is
        // listed again from them, as a damaged one is.
        text = "[]";
        qWarning().noquote() << QStringLiteral("The saved-job catalogue %1 is missing; the job "
                                               "list is rebuilt from the job files.")
                                    .arg(QDir::toNativeSeparators(cataloguePath));
        m_startupNotices.append(QStringLiteral("The saved-jobs catalogue was missing — the job "
                                               "list was rebuilt from the job files."));
    } else {
        QFile file(QStringLiteral(":/defaults/jobs.json"));
        if (!file.open(QIODevice::ReadOnly))
            return;
        usedDefaults = true;
        text = file.readAll();
        file.close();
    }
    QJsonParseError parseError;
    const QJsonDocument document = unreadable.isEmpty()
                                       ? QJsonDocument::fromJson(text, &parseError)
                                       : QJsonDocument();
    const bool readable = unreadable.isEmpty() && parseError.error == QJsonParseError::NoError
                          && document.isArray();
    if (!readable && usedDefaults)
        return;
    JobStoreRecovery::Salvage salvage;
    if (readable)
        salvage.entries = document.array();
    else if (unreadable.isEmpty())
        salvage = JobStoreRecovery::salvageCatalogue(text);
    // Entries that name no job of their own leave the list: broken ones give their names back
    // to their jobs below, repeated ones would let an action on one card reach another job.
    JobStoreRecovery::Triage triage = JobStoreRecovery::triageEntries(salvage.entries, jobsFolder);
    salvage.entries = triage.listed;
    salvage.orphans = triage.orphans;
    // Every parts file that no entry names is listed from its own files: a kill between a
    // new job's parts file and its catalogue write, a catalogue write that failed, a
    // catalogue rebuilt while the jobs folder was away. With nothing to add the entries
    // keep their order.
    const QJsonArray withUnlisted = JobStoreRecovery::rebuildCatalogue(salvage, jobsFolder);
    const int found = int(withUnlisted.size() - salvage.entries.size());
    QSet<QString> rebuiltIds;
    for (const QJsonValue &element : withUnlisted)
        rebuiltIds.insert(element.toObject().value(kKeyJobId).toString());
    for (const QJsonValue &element : std::as_const(salvage.entries))
        rebuiltIds.remove(element.toObject().value(kKeyJobId).toString());

    QJsonArray elements = found > 0 || !readable ? withUnlisted : salvage.entries;
    bool changed = !readable || catalogueMissing || found > 0;
    if (!unreadable.isEmpty())
        catalogueNotRead(cataloguePath, unreadable, int(elements.size()));
    else if (!readable)
        recoverDamagedCatalogue(cataloguePath, int(elements.size()));
    else if (triage.broken > 0 || triage.repeated > 0)
        keepBrokenEntriesAside(cataloguePath, triage.broken, triage.repeated);
    if (readable && found > 0 && !catalogueMissing && triage.broken == 0) {
        qWarning().noquote()
            << QStringLiteral("%1 job(s) in %2 were in no entry of the saved-job catalogue; "
                              "they are listed again from their own files.")
                   .arg(found)
                   .arg(QDir::toNativeSeparators(jobsFolder));
        m_startupNotices.append(
            QStringLiteral("%1 job(s) missing from the saved-jobs catalogue were found in the "
                           "jobs folder — they are listed again from their own files.")
                .arg(found));
    }
    changed = changed || triage.broken > 0 || triage.repeated > 0;

    // A jobs folder that is gone as a whole (a removed drive, a permissions fault, a mount
    // point with nothing mounted) says nothing about single jobs: dropping entries or result
    // marks then would lose every job. A folder that holds none of the parts files the
    // catalogue names is taken for such a folder too.
    const QFileInfo jobsInfo(jobsFolder);
    bool jobsFolderUsable = jobsInfo.isDir() && jobsInfo.isReadable()
                            && QDir(jobsFolder).isReadable();
    if (!jobsFolderUsable) {
        qWarning().noquote()
            << QStringLiteral("The jobs folder %1 is missing or unreadable; the saved-job "
                              "catalogue is kept as it is.")
                   .arg(QDir::toNativeSeparators(jobsFolder));
    } else if (!holdsAnyCataloguedPartsFile(jobsFolder, elements)) {
        jobsFolderUsable = false;
        qWarning().noquote()
            << QStringLiteral("The jobs folder %1 holds none of the catalogued jobs' parts "
                              "files; the saved-job catalogue is kept as it is.")
                   .arg(QDir::toNativeSeparators(jobsFolder));
    }

    m_savedJobs.clear();
    const QString now = JobStoreText::utcNow();
    // Jobs whose parts files may still record the layout that went aside.
    QSet<QString> layoutsSetAside;
    for (qsizetype index = 0; index < elements.size(); ++index) {
        QJsonObject entry = elements.at(index).toObject();
        QString jobId = entry.value(kKeyJobId).toString();
        // An entry without an id gets one; it cannot have files under an id it never had.
        const bool newId = jobId.isEmpty();
        if (newId) {
            jobId = JobStoreText::newJobId();
            entry.insert(kKeyJobId, jobId);
            changed = true;
        }
        // An id that could lead a path out of the jobs folder is never used for a file; the
        // entry keeps it, so nothing of the job is lost or renamed behind the user's back.
        const bool usableId = isValidJobId(jobId);
        if (!usableId)
            qWarning().noquote()
                << QStringLiteral("Job \"%1\" keeps its id \"%2\", which is not a valid job "
                                  "id; no file is read or written for it.")
                       .arg(entry.value(kKeyName).toString(), jobId);

        bool keepsInlineData = false;
        if (entry.contains(kKeyParts) || entry.contains(kKeySheets)) {
            if (usableId && migrateInlineJob(*this, entry))
                changed = true;
            else
                keepsInlineData = true;
        }

        if (!entry.contains(kKeyStatus))
            entry.insert(kKeyStatus, QStringLiteral("draft"));
        if (!entry.contains(QStringLiteral("favorite")))
            entry.insert(QStringLiteral("favorite"), false);
        if (!entry.contains(QStringLiteral("createdAt")))
            entry.insert(QStringLiteral("createdAt"), now);
        if (!entry.contains(kKeyModifiedAt))
            entry.insert(kKeyModifiedAt, now);

        if (jobsFolderUsable && usableId) {
            const bool isDemo = entry.value(QStringLiteral("isDemo")).toBool();
            const bool partsFileMissing = !isDemo && !newId && !keepsInlineData
                                          && !QFileInfo::exists(jobFilePath(jobId));
            if (partsFileMissing) {
                // Files away for one start (a partly restored backup, a folder being copied)
                // must not cost the job: the entry and its result marks stay as they are, it
                // opens as soon as its files are back, and the user removes it if they never
                // come.
                qWarning("Keeping job \"%s\" although its parts file is missing; it opens again "
                         "once the file is back.",
                         qUtf8Printable(entry.value(kKeyName).toString()));
                m_savedJobs.append(entry.toVariantMap());
                continue;
            }
            // A stored result that is away (restored after the parts files, a folder still
            // being copied) keeps the entry's status, figures and export mark as they are, as
            // a missing parts file does: they come back with the file, or go when the user
            // discards them or nests again. Only the fact is written down.
            const bool resultExists = QFileInfo::exists(resultFilePath(jobId));
            // A layout this program set aside itself, after the layout the entry knows of was
            // stored, is no file that is away: the start that set it aside stopped before the
            // entry was written again.
            if (!resultExists && entryExpectsLayout(entry.toVariantMap())) {
                const QString keptAs = JobStoreRecovery::setAsideSince(
                    resultFilePath(jobId), {QStringLiteral("damaged"), QStringLiteral("newer")},
                    QDateTime::fromString(entry.value(kKeyLastResultAt).toString(), Qt::ISODate));
                if (!keptAs.isEmpty()) {
                    QVariantMap dropped = entry.toVariantMap();
                    dropResultFromEntry(dropped);
                    entry = QJsonObject::fromVariantMap(dropped);
                    layoutsSetAside.insert(jobId);
                    changed = true;
                    m_startupNotices.append(
                        QStringLiteral("The stored layout of \"%1\" %2 and set aside as %3 — the "
                                       "job reads as a draft.")
                            .arg(entry.value(kKeyName).toString(),
                                 keptAs.endsWith(QLatin1String(".newer"))
                                     ? QStringLiteral("was written by a newer version of Orbelant")
                                     : QStringLiteral("was damaged"),
                                 QDir::toNativeSeparators(keptAs)));
                }
            }
            const QJsonValue hasResult = entry.value(kKeyHasResult);
            if (!hasResult.isBool() || hasResult.toBool() != resultExists) {
                entry.insert(kKeyHasResult, resultExists);
                changed = true;
            }
        }
        m_savedJobs.append(entry.toVariantMap());
    }
    // The parts files hold these records already, except those of jobs listed again from
    // their files, which are written now.
    m_recordedJobs.clear();
    for (const QVariant &element : std::as_const(m_savedJobs)) {
        const QVariantMap entry = element.toMap();
        const QString jobId = entry.value(kKeyJobId).toString();
        if (!rebuiltIds.contains(jobId) && !layoutsSetAside.contains(jobId))
            m_recordedJobs.insert(jobId, JobStoreRecord::fromEntry(entry));
    }
    emit savedJobsChanged();
    // What the file holds, so that what another process writes over it later shows; a write
    // now replaces it.
    m_catalogueBase = JobStoreMerge::byId(read.ok() && document.isArray()
                                              ? document.array()
                                              : QJsonArray::fromVariantList(m_savedJobs));
    if (usedDefaults || changed)
        saveJobsCatalogue();
    else
        syncJobRecords();
}

void NestingController::catalogueNotRead(const QString &cataloguePath, const QString &reason,
                                        int listed)
{
    const QString path = QDir::toNativeSeparators(cataloguePath);
    // A second name of the file keeps what it holds even where this user cannot read it.
    const QString keptAs = JobStoreRecovery::keepAside(cataloguePath);
    m_catalogueNotKeptAside = keptAs.isEmpty();
    qWarning().noquote()
        << QStringLiteral("The saved-job catalogue %1 cannot be read (%2); %3 job(s) were listed "
                          "from the job files.%4")
               .arg(path, reason)
               .arg(listed)
               .arg(keptAs.isEmpty()
                        ? QStringLiteral(" It could not be kept aside, so it is not written over.")
                        : QStringLiteral(" It is kept as %1.")
                              .arg(QDir::toNativeSeparators(keptAs)));
    m_startupNotices.append(
        keptAs.isEmpty()
            ? QStringLiteral("The saved-jobs catalogue %1 cannot be read (%2) — the jobs are "
                             "listed from their own files, and nothing is written over the "
                             "catalogue until it can be read or is moved away.")
                  .arg(path, reason)
            : QStringLiteral("The saved-jobs catalogue %1 cannot be read (%2) — it was kept as "
                             "%3, and the job list was rebuilt from the job files.")
                  .arg(path, reason, QDir::toNativeSeparators(keptAs)));
}

void NestingController::recoverDamagedCatalogue(const QString &cataloguePath, int listed)
{
    // The damaged file is kept aside before anything is written, so no write can lose it.
    const QString keptAs = JobStoreRecovery::keepAside(cataloguePath);
    m_catalogueNotKeptAside = keptAs.isEmpty();
    const QString where = QDir::toNativeSeparators(keptAs);
    qWarning().noquote()
        << QStringLiteral("The saved-job catalogue %1 does not read as a list of jobs; %2 "
                          "job(s) were listed again from what was left of it and from the job "
                          "files.%3")
               .arg(QDir::toNativeSeparators(cataloguePath))
               .arg(listed)
               .arg(keptAs.isEmpty()
                        ? QStringLiteral(" It could not be kept aside, so it is not written over.")
                        : QStringLiteral(" It is kept as %1.").arg(where));
    m_startupNotices.append(
        keptAs.isEmpty()
            ? QStringLiteral("The saved-jobs catalogue could not be read — the job list was "
                             "rebuilt from the job files, but the damaged catalogue could not "
                             "be kept aside, so nothing is written over it.")
            : QStringLiteral("The saved-jobs catalogue could not be read — it was kept as %1, "
                             "and the job list was rebuilt from the job files.")
                  .arg(where));
}

void NestingController::keepBrokenEntriesAside(const QString &cataloguePath, int broken,
                                               int repeated)
{
    const QString keptAs = JobStoreRecovery::keepAside(cataloguePath);
    m_catalogueNotKeptAside = keptAs.isEmpty();
    const QString where = QDir::toNativeSeparators(keptAs);
    qWarning().noquote()
        << QStringLiteral("%1 entry(s) of the saved-job catalogue %2 have no usable job id and "
                          "%3 repeat the id of an earlier one; they leave the list, and every "
                          "job is listed once, from its job files where no entry names it.%4")
               .arg(broken)
               .arg(QDir::toNativeSeparators(cataloguePath))
               .arg(repeated)
               .arg(keptAs.isEmpty()
                        ? QStringLiteral(" The catalogue could not be kept aside, so it is not "
                                         "written over.")
                        : QStringLiteral(" The catalogue is kept as %1.").arg(where));
    const QString kept = keptAs.isEmpty()
                             ? QStringLiteral("the catalogue could not be kept aside, so nothing "
                                              "is written over it")
                             : QStringLiteral("the catalogue was kept as %1").arg(where);
    if (broken > 0) {
        m_startupNotices.append(
            QStringLiteral("%1 entry(s) of the saved-jobs catalogue could not be read — %2, and "
                           "their jobs were listed from the job files.")
                .arg(broken)
                .arg(kept));
    }
    if (repeated > 0) {
        m_startupNotices.append(
            QStringLiteral("%1 entry(s) of the saved-jobs catalogue repeated the id of another "
                           "job — %2, and each job is listed once.")
                .arg(repeated)
                .arg(kept));
    }
}

void NestingController::changeEachJob(const std::function<bool(QVariantMap &)> &change)
{
    bool changed = false;
    for (QVariant &element : m_savedJobs) {
        QVariantMap entry = element.toMap();
        if (!change(entry))
            continue;
        element = entry;
        changed = true;
    }
    if (!changed)
        return;
    saveJobsCatalogue();
    emit savedJobsChanged();
}

void NestingController::markInterruptedRuns()
{
    changeEachJob([](QVariantMap &entry) {
        // An entry marked by an earlier start is no change, and no reason to write.
        if (!entry.value(kKeyRunInProgress).toBool()
            || entry.value(kKeyStatus).toString() == QLatin1String("interrupted"))
            return false;
        entry.insert(kKeyStatus, QStringLiteral("interrupted"));
        return true;
    });
}

int NestingController::savedJobIndex(const QString &jobId) const
{
    if (jobId.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_savedJobs.size(); ++i) {
        if (m_savedJobs.at(i).toMap().value(kKeyJobId).toString() == jobId)
            return int(i);
    }
    return -1;
}

bool NestingController::jobNameExists(const QString &name) const
{
    return std::any_of(m_savedJobs.cbegin(), m_savedJobs.cend(), [&name](const QVariant &entry) {
        return entry.toMap().value(kKeyName).toString() == name;
    });
}

void NestingController::touchJobModified(int index)
{
    if (index < 0 || index >= m_savedJobs.size())
        return;
    QVariantMap entry = m_savedJobs.at(index).toMap();
    entry.insert(kKeyModifiedAt, JobStoreText::utcNow());
    m_savedJobs[index] = entry;
    saveJobsCatalogue();
    emit savedJobsChanged();
}

QString NestingController::currentJobName() const
{
    const int index = savedJobIndex(m_currentJobId);
    return index < 0 ? QString() : m_savedJobs.at(index).toMap().value(kKeyName).toString();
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

QStringList NestingController::takeStartupNotices()
{
    return std::exchange(m_startupNotices, {});
}

QVariantList NestingController::interruptedJobs() const
{
    QVariantList jobs;
    for (const QVariant &entry : m_savedJobs) {
        const QVariantMap job = entry.toMap();
        if (job.value(kKeyRunInProgress).toBool()
            || job.value(kKeyStatus).toString() == QLatin1String("interrupted")) {
            jobs.append(job);
        }
    }
    return jobs;
}
