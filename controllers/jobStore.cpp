// The saved-job catalogue: where the data folder is, the atomic writes into it, the start-up
// read and repair of "jobs.json", and the lookups the controller and the interface use.
#include "nestingController.h"

#include "jobStoreKeys.h"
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
const QString kKeyHasResult = QStringLiteral("hasResult");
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
        QDir(jobsFolder).filePath(entry.value(kKeyJobId).toString() + QStringLiteral(".json")));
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
    return QDir(jobsFolderPath()).filePath(jobId + QStringLiteral(".json"));
}

QString NestingController::resultFilePath(const QString &jobId) const
{
    if (!acceptJobId(jobId))
        return {};
    return QDir(jobsFolderPath()).filePath(jobId + QStringLiteral(".result.json"));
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

bool NestingController::writeJsonAtomically(const QString &path, const QJsonDocument &document,
                                             QString *error, QJsonDocument::JsonFormat format)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // A link is written through, as an editor would, so the file it names is replaced.
    const QFileInfo target(path);
    const QString finalPath = target.isSymLink() ? target.symLinkTarget() : path;
    // The text goes to a temporary file beside the target under a name of our own, so that a
    // start after a kill can tell what is left of our writes from anything a person put there.
    QTemporaryFile file(finalPath + JobStoreRecovery::kPartialWriteMarker
                        + QStringLiteral("XXXXXX"));
    if (!file.open())
        return fail(file.errorString());
    const QByteArray text = document.toJson(format);
    // A short write (a full disk, a file size limit) shows in the count or in the flush; the
    // temporary file then goes and the old file stays.
    if (file.write(text) != text.size() || !file.flush())
        return fail(file.error() != QFileDevice::NoError
                        ? file.errorString()
                        : QStringLiteral("Only part of the file could be written."));
    if (::fsync(file.handle()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const QFileInfo old(finalPath);
    file.setPermissions(old.exists() ? old.permissions()
                                     : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ReadUser | QFileDevice::WriteUser
                                           | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The rename replaces the old file in one step: a reader sees the old or the new text.
    if (::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(finalPath).constData())
        != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    file.setAutoRemove(false);
    return true;
}

void NestingController::saveJobsCatalogue()
{
    QString error;
    const QJsonDocument document(QJsonArray::fromVariantList(m_savedJobs));
    if (!writeDataFileAtomically(dataDirectory(), document, &error, QJsonDocument::Indented))
        emit errorReported(QStringLiteral("Could not write saved-jobs catalogue: %1").arg(error));
}

void NestingController::loadSavedJobsFromDisk()
{
    const QString cataloguePath = dataDirectory();
    const QString dataFolder = QFileInfo(cataloguePath).absolutePath();
    const QString jobsFolder = dataFolder + QStringLiteral("/jobs");
    // Nothing of this process writes into the folder yet, and the instance lock keeps other
    // processes out, so a temporary copy found now belongs to a write that never finished.
    JobStoreRecovery::removeTemporaryCopies(dataFolder, jobsFolder);

    QFile file(cataloguePath);
    bool usedDefaults = false;
    const bool catalogueMissing = !QFileInfo::exists(cataloguePath);
    QByteArray text;
    if (file.open(QIODevice::ReadOnly)) {
        text = file.readAll();
        file.close();
    } else if (catalogueMissing && JobStoreRecovery::hasJobFiles(jobsFolder)) {
        // The job files are the truth: a catalogue that is gone while they are there is
        // listed again from them, as a damaged one is.
        text = "[]";
        qWarning().noquote() << QStringLiteral("The saved-job catalogue %1 is missing; the job "
                                               "list is rebuilt from the job files.")
                                    .arg(QDir::toNativeSeparators(cataloguePath));
        m_startupNotices.append(QStringLiteral("The saved-jobs catalogue was missing — the job "
                                               "list was rebuilt from the job files."));
    } else if (catalogueMissing) {
        file.setFileName(QStringLiteral(":/defaults/jobs.json"));
        if (!file.open(QIODevice::ReadOnly))
            return;
        usedDefaults = true;
        text = file.readAll();
        file.close();
    }
    // A catalogue that is there but cannot be opened reads as damaged: it is kept aside, not
    // written over.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    const bool readable = parseError.error == QJsonParseError::NoError && document.isArray();
    if (!readable && usedDefaults)
        return;
    QJsonArray elements =
        readable ? document.array() : recoverDamagedCatalogue(cataloguePath, text);
    bool changed = !readable || catalogueMissing;
    if (readable) {
        // An entry whose id is no text at all (a number, null) cannot be told apart from a new
        // job, and listing it under a fresh id would leave its files to no entry: the file as
        // it is is kept aside, the entry leaves the list, and its job is listed below from its
        // own files.
        const qsizetype before = elements.size();
        for (qsizetype i = elements.size() - 1; i >= 0; --i) {
            const QJsonValue id = elements.at(i).toObject().value(kKeyJobId);
            if (!id.isUndefined() && !id.isString())
                elements.removeAt(i);
        }
        if (elements.size() != before) {
            keepBrokenEntriesAside(cataloguePath, int(before - elements.size()));
            changed = true;
        }
        // Every parts file that no entry names is listed from its own files: a kill between a
        // new job's parts file and its catalogue write, a catalogue write that failed, a
        // catalogue rebuilt while the jobs folder was away. With nothing to add the entries
        // keep their order.
        const QJsonArray withUnlisted =
            JobStoreRecovery::rebuildCatalogue({elements, {}}, jobsFolder);
        const int found = int(withUnlisted.size() - elements.size());
        if (found > 0) {
            elements = withUnlisted;
            changed = true;
            if (!catalogueMissing) {
                qWarning().noquote()
                    << QStringLiteral("%1 job(s) in %2 were in no entry of the saved-job "
                                      "catalogue; they are listed again from their own files.")
                           .arg(found)
                           .arg(QDir::toNativeSeparators(jobsFolder));
                m_startupNotices.append(
                    QStringLiteral("%1 job(s) missing from the saved-jobs catalogue were found "
                                   "in the jobs folder — they are listed again from their own "
                                   "files.")
                        .arg(found));
            }
        }
    }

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
            const bool resultExists = QFileInfo::exists(resultFilePath(jobId));
            const QJsonValue hasResult = entry.value(kKeyHasResult);
            if (!hasResult.isBool() || hasResult.toBool() != resultExists) {
                entry.insert(kKeyHasResult, resultExists);
                changed = true;
            }
            if (!resultExists) {
                const QString status = entry.value(kKeyStatus).toString();
                if (status == QLatin1String("nested") || status == QLatin1String("exported")) {
                    entry.insert(kKeyStatus, QStringLiteral("draft"));
                    changed = true;
                }
                for (const QString &key : JobStoreKeys::resultKeys()) {
                    if (entry.contains(key)) {
                        entry.remove(key);
                        changed = true;
                    }
                }
            }
        }
        m_savedJobs.append(entry.toVariantMap());
    }
    emit savedJobsChanged();
    if (usedDefaults || changed)
        saveJobsCatalogue();
}

QJsonArray NestingController::recoverDamagedCatalogue(const QString &cataloguePath,
                                                     const QByteArray &text)
{
    const QString jobsFolder = QFileInfo(cataloguePath).absolutePath() + QStringLiteral("/jobs");
    const QJsonArray rebuilt = JobStoreRecovery::rebuildCatalogue(
        JobStoreRecovery::salvageCatalogue(text), jobsFolder);
    // The damaged file is kept aside before anything is written, so no write can lose it.
    const QString keptAs = JobStoreRecovery::keepAside(cataloguePath);
    const QString where = QDir::toNativeSeparators(keptAs);
    qWarning().noquote()
        << QStringLiteral("The saved-job catalogue %1 does not read as a list of jobs; %2 "
                          "job(s) were listed again from what was left of it and from the job "
                          "files.%3")
               .arg(QDir::toNativeSeparators(cataloguePath))
               .arg(rebuilt.size())
               .arg(keptAs.isEmpty() ? QStringLiteral(" It could not be kept aside.")
                                     : QStringLiteral(" It is kept as %1.").arg(where));
    m_startupNotices.append(
        keptAs.isEmpty()
            ? QStringLiteral("The saved-jobs catalogue could not be read — the job list was "
                             "rebuilt from the job files, but the damaged catalogue could not "
                             "be kept aside.")
            : QStringLiteral("The saved-jobs catalogue could not be read — it was kept as %1, "
                             "and the job list was rebuilt from the job files.")
                  .arg(where));
    return rebuilt;
}

void NestingController::keepBrokenEntriesAside(const QString &cataloguePath, int count)
{
    const QString keptAs = JobStoreRecovery::keepAside(cataloguePath);
    const QString where = QDir::toNativeSeparators(keptAs);
    qWarning().noquote()
        << QStringLiteral("%1 entry(s) of the saved-job catalogue %2 have no usable job id; "
                          "they leave the list, and their jobs are listed from the job "
                          "files.%3")
               .arg(count)
               .arg(QDir::toNativeSeparators(cataloguePath),
                    keptAs.isEmpty() ? QStringLiteral(" The catalogue could not be kept aside.")
                                     : QStringLiteral(" The catalogue is kept as %1.").arg(where));
    m_startupNotices.append(
        keptAs.isEmpty()
            ? QStringLiteral("%1 entry(s) of the saved-jobs catalogue could not be read — their "
                             "jobs were listed from the job files, but the catalogue could not "
                             "be kept aside.")
                  .arg(count)
            : QStringLiteral("%1 entry(s) of the saved-jobs catalogue could not be read — the "
                             "catalogue was kept as %2, and their jobs were listed from the "
                             "job files.")
                  .arg(count)
                  .arg(where));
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
