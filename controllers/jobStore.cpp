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
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>
#include <utility>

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

// For each entry, whether some entry after it (an older job: the catalogue runs from the newest
// to the oldest) still finds its parts file. A job deleted on its own, whose catalogue write
// did not land, leaves the files of older jobs behind; a jobs folder moved away, emptied or
// replaced keeps no file of a job older than the loss. So only the first case is evidence that
// a missing parts file is gone for good.
QList<bool> olderJobKeepsItsFile(const QString &jobsFolder, const QJsonArray &entries)
{
    QList<bool> older(entries.size(), false);
    bool found = false;
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        older[i] = found;
        const QJsonObject entry = entries.at(i).toObject();
        if (!found && reliesOnPartsFile(entry) && partsFileExists(jobsFolder, entry))
            found = true;
    }
    return older;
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
    QSaveFile file(path);
    // Unbuffered, so a short write shows in the count below and not only inside the commit,
    // which would not notice it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray text = document.toJson(format);
    // A short write (a full disk, a file size limit) is no error to the save file, which
    // would then commit a truncated document; it is cancelled here so the old file stays.
    if (file.write(text) != text.size()) {
        if (error)
            *error = file.error() != QFileDevice::NoError
                         ? file.errorString()
                         : QStringLiteral("Only part of the file could be written.");
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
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
    if (!file.open(QIODevice::ReadOnly)) {
        file.setFileName(QStringLiteral(":/defaults/jobs.json"));
        if (!file.open(QIODevice::ReadOnly))
            return;
        usedDefaults = true;
    }
    const QByteArray text = file.readAll();
    file.close();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    const bool readable = parseError.error == QJsonParseError::NoError && document.isArray();
    if (!readable && usedDefaults)
        return;
    const QJsonArray elements =
        readable ? document.array() : recoverDamagedCatalogue(cataloguePath, text);
    bool changed = !readable;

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
    const QList<bool> olderKeepsFile = olderJobKeepsItsFile(jobsFolder, elements);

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
            if (partsFileMissing && !olderKeepsFile.at(index)) {
                // As with a missing folder, nothing is known of this job's files: its entry
                // and its result marks stay as they are.
                qWarning("Keeping job \"%s\" although its parts file is missing: no older job "
                         "has its parts file either.",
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
            if (partsFileMissing) {
                qWarning("Dropping job \"%s\": its parts file is missing.",
                         qUtf8Printable(entry.value(kKeyName).toString()));
                QFile::remove(resultFilePath(jobId));
                changed = true;
                continue;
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
