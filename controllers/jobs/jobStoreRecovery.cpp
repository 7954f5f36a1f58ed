// Start-up repairs of the data folder: reading what is left of a damaged catalogue, keeping it
// aside, rebuilding the job list from the job files, and removing temporary copies of writes
// that never finished.
#include "jobStoreRecovery.h"

#include "boundedFileRead.h"
#include "fileSync.h"
#include "jobStoreKeys.h"
#include "jobStorePartsFile.h"
#include "jobStoreRecord.h"
#include "nestingController.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace JobStoreRecovery {

namespace {

using namespace JobStoreKeys;

const QString kRecoveredName = QStringLiteral("Recovered job");
// The UTC time in the name of a file set aside, written by asideName and read by setAsideSince.
const QString kAsideStampFormat = QStringLiteral("yyyyMMdd-hhmmss");

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qsizetype skipSpace(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && isJsonSpace(text[at]))
        ++at;
    return at;
}

// One past the closing quote of the string whose opening quote is at `at`; -1 when the text
// ends inside the string.
qsizetype stringEnd(QByteArrayView text, qsizetype at)
{
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return -1;
}

// The text of a quoted JSON string, escapes resolved; nothing when it is not a valid string.
std::optional<QString> decodedString(QByteArrayView quoted)
{
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson('[' + quoted.toByteArray() + ']', &error);
    if (error.error != QJsonParseError::NoError || !document.array().at(0).isString())
        return std::nullopt;
    return document.array().at(0).toString();
}

// The texts of the elements of the list that `text` begins with, told apart by nesting alone
// (brackets inside strings do not count), so that one bad element does not hide the others.
// When the list is cut short, the last element runs to the end of the text.
QList<QByteArrayView> listElements(QByteArrayView text)
{
    QList<QByteArrayView> elements;
    qsizetype i = skipSpace(text, 0);
    if (i == text.size() || text[i] != '[')
        return elements;
    qsizetype start = -1;
    int depth = 0;
    for (++i; i < text.size(); ++i) {
        const char c = text[i];
        if (start < 0 && !isJsonSpace(c) && c != ',' && !(depth == 0 && c == ']'))
            start = i;
        if (c == '"') {
            const qsizetype end = stringEnd(text, i);
            if (end < 0)
                break;
            i = end - 1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        } else if ((c == ',' || c == ']') && depth == 0) {
            if (start >= 0)
                elements.append(text.sliced(start, i - start));
            start = -1;
            if (c == ']')
                return elements;
        }
    }
    if (start >= 0)
        elements.append(text.sliced(start));
    return elements;
}

// The members of the object whose text `object` is (it begins with its opening brace) that
// hold texts, by key: only the object's own members, not those of objects inside it. Reading
// stops where the text stops making sense, keeping what came before.
QHash<QString, QString> ownTextMembers(QByteArrayView object)
{
    QHash<QString, QString> members;
    int depth = 0;
    bool expectKey = false;
    for (qsizetype i = 0; i < object.size(); ++i) {
        const char c = object[i];
        if (c == '{' || c == '[') {
            ++depth;
            expectKey = c == '{' && depth == 1;
            continue;
        }
        if (c == '}' || c == ']') {
            --depth;
            expectKey = false;
            continue;
        }
        if (c == ',') {
            expectKey = depth == 1;
            continue;
        }
        if (c != '"')
            continue;
        const qsizetype keyStart = i;
        const qsizetype keyEnd = stringEnd(object, keyStart);
        if (keyEnd < 0)
            break;
        i = keyEnd - 1;
        if (!std::exchange(expectKey, false) || depth != 1)
            continue;
        qsizetype at = skipSpace(object, keyEnd);
        if (at == object.size() || object[at] != ':')
            continue;
        at = skipSpace(object, at + 1);
        if (at == object.size() || object[at] != '"') {
            // Not a text: the value is read on like any other part of the object.
            i = at - 1;
            continue;
        }
        const qsizetype valueEnd = stringEnd(object, at);
        if (valueEnd < 0)
            break;
        const std::optional<QString> key = decodedString(object.sliced(keyStart, keyEnd - keyStart));
        const std::optional<QString> value = decodedString(object.sliced(at, valueEnd - at));
        if (key && value)
            members.insert(*key, *value);
        i = valueEnd - 1;
    }
    return members;
}

// "<path>.<UTC yyyyMMdd-hhmmss>.<kind>", with "-<n>" before the kind from the second try on.
QString asideName(const QString &path, int n, const QString &kind)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(kAsideStampFormat);
    return n == 1 ? QStringLiteral("%1.%2.%3").arg(path, stamp, kind)
                  : QStringLiteral("%1.%2-%3.%4").arg(path, stamp).arg(n).arg(kind);
}

// Whether the regular files `a` and `b` hold the same bytes.
bool sameContent(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    if (!isRegularFile(a) || !isRegularFile(b) || !first.open(QIODevice::ReadOnly)
        || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    constexpr qint64 kChunk = 1 << 16;
    while (!first.atEnd()) {
        const QByteArray left = first.read(kChunk);
        if (left.isEmpty() || left != second.read(kChunk))
            return false;
    }
    return second.atEnd();
}

// Which of the files already kept aside for `path` as `kind` ("<path>.<stamp>.<kind>") is the
// file `source` under a second name or holds what it holds; empty when none does.
QString keptAlready(const QString &path, const QString &source, const QString &kind)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    struct stat sourceInfo {};
    if (::stat(QFile::encodeName(source).constData(), &sourceInfo) != 0)
        return {};
    const QStringList kept = folder.entryList(
        {QStringLiteral("%1.*.%2").arg(info.fileName(), kind)}, QDir::Files | QDir::Hidden);
    for (const QString &name : kept) {
        const QString candidate = folder.filePath(name);
        struct stat keptInfo {};
        if (::lstat(QFile::encodeName(candidate).constData(), &keptInfo) != 0
            || !S_ISREG(keptInfo.st_mode))
            continue;
        if ((keptInfo.st_dev == sourceInfo.st_dev && keptInfo.st_ino == sourceInfo.st_ino)
            || (keptInfo.st_size == sourceInfo.st_size && sameContent(source, candidate)))
            return candidate;
    }
    return {};
}

QString utcText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODate);
}

// Sort key of an entry's "createdAt": later is larger; an entry without a readable one counts
// as the newest.
qint64 createdKey(const QJsonObject &entry)
{
    const QDateTime created =
        QDateTime::fromString(entry.value(QStringLiteral("createdAt")).toString(), Qt::ISODate);
    return created.isValid() ? created.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
}

// A catalogue entry for the job whose parts file is `partsFile`, from what its own files say:
// the record the parts file carries, else what its files show.
QJsonObject entryFromJobFiles(const QString &jobId, const QFileInfo &partsFile,
                              const QFileInfo &resultFile)
{
    const QDateTime born = partsFile.birthTime();
    QJsonObject entry{{kKeyJobId, jobId},
                      {kKeyStatus, resultFile.exists() ? QStringLiteral("nested")
                                                       : QStringLiteral("draft")},
                      {QStringLiteral("favorite"), false},
                      {QStringLiteral("createdAt"),
                       utcText(born.isValid() ? born : partsFile.lastModified())},
                      {QStringLiteral("modifiedAt"), utcText(partsFile.lastModified())}};
    if (resultFile.exists())
        entry.insert(kKeyLastResultAt, utcText(resultFile.lastModified()));
    // The counts and summaries the job lists show, as a save of the job would record them.
    const PartsFileRead read = readPartsFile(partsFile.filePath());
    if (read.isObject) {
        const QJsonObject &job = read.job;
        QList<NestingPartEntry> parts;
        for (const QJsonValue &part : job.value(QStringLiteral("parts")).toArray())
            parts.append(NestingController::partFromJson(part.toObject()));
        const QVariantMap figures = NestingController::jobEntryFigures(parts, job);
        for (auto it = figures.cbegin(); it != figures.cend(); ++it)
            entry.insert(it.key(), QJsonValue::fromVariant(it.value()));
        const QJsonObject record = JobStoreRecord::fromPartsFile(job);
        for (auto it = record.constBegin(); it != record.constEnd(); ++it)
            entry.insert(it.key(), it.value());
    }
    return entry;
}

// The ids of the jobs in `jobsFolder` that have a parts file, in folder order.
QStringList partsFileIds(const QString &jobsFolder)
{
    const QString suffix = QStringLiteral(".json");
    QStringList ids;
    for (const QString &file :
         QDir(jobsFolder).entryList({QStringLiteral("*.json")}, QDir::Files)) {
        const QString jobId = file.chopped(suffix.size());
        // "<id>.result.json" names no job id, so stored results are passed over here.
        if (NestingController::isValidJobId(jobId))
            ids.append(jobId);
    }
    return ids;
}

// The name the parts file of job `jobId` records for its job; empty when it records none.
QString recordedName(const QString &jobsFolder, const QString &jobId)
{
    // What is no object records no name.
    const PartsFileRead read = readPartsFile(QDir(jobsFolder).filePath(partsFileName(jobId)));
    return JobStoreRecord::fromPartsFile(read.job).value(kKeyName).toString();
}

// For each id that more than one of `elements` carry: the position of the entry to keep, the
// one whose name the job's parts file records, else the first.
QHash<QString, qsizetype> entriesToKeep(const QJsonArray &elements, const QString &jobsFolder)
{
    QHash<QString, QList<qsizetype>> positions;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QJsonValue id = elements.at(i).toObject().value(kKeyJobId);
        if (id.isString() && !id.toString().isEmpty())
            positions[id.toString()].append(i);
    }
    QHash<QString, qsizetype> keep;
    for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
        if (it->size() < 2)
            continue;
        const QString named = NestingController::isValidJobId(it.key())
                                  ? recordedName(jobsFolder, it.key())
                                  : QString();
        qsizetype chosen = it->first();
        for (const qsizetype i : *it) {
            if (!named.isEmpty() && elements.at(i).toObject().value(kKeyName).toString() == named) {
                chosen = i;
                break;
            }
        }
        keep.insert(it.key(), chosen);
    }
    return keep;
}

// One job rebuilt from its files, and the orphan entry that belonged to it, if any.
struct RebuiltJob {
    QJsonObject entry;
    const QJsonObject *orphan = nullptr;
};

// Pairs each orphan with the one job it can only have belonged to; see Salvage::orphans.
void pairOrphans(const QList<QJsonObject> &orphans, QList<RebuiltJob> &jobs)
{
    QList<const QJsonObject *> left;
    for (const QJsonObject &orphan : orphans)
        left.append(&orphan);
    const auto pairWhere = [&](const auto &belongs) {
        for (qsizetype i = left.size() - 1; i >= 0; --i) {
            RebuiltJob *match = nullptr;
            int matches = 0;
            for (RebuiltJob &job : jobs) {
                if (!job.orphan && belongs(*left[i], job.entry)) {
                    match = &job;
                    ++matches;
                }
            }
            if (matches == 1) {
                match->orphan = left[i];
                left.removeAt(i);
            }
        }
    };
    pairWhere([](const QJsonObject &orphan, const QJsonObject &entry) {
        const QString cut = orphan.value(kKeyJobId).toString();
        return !cut.isEmpty()
            && entry.value(kKeyJobId).toString().startsWith(cut, Qt::CaseInsensitive);
    });
    pairWhere([](const QJsonObject &orphan, const QJsonObject &entry) {
        const QString name = orphan.value(kKeyName).toString();
        return !name.isEmpty() && entry.value(kKeyName).toString() == name;
    });
    const qsizetype unpaired = std::count_if(jobs.cbegin(), jobs.cend(),
                                             [](const RebuiltJob &job) { return !job.orphan; });
    if (left.size() == 1 && unpaired == 1) {
        for (RebuiltJob &job : jobs) {
            if (!job.orphan)
                job.orphan = left.constFirst();
        }
    }
}

} // namespace

QJsonArray withoutRepeatedIds(const QJsonArray &elements, const QString &jobsFolder)
{
    const QHash<QString, qsizetype> keep = entriesToKeep(elements, jobsFolder);
    if (keep.isEmpty())
        return elements;
    QJsonArray kept;
    for (qsizetype index = 0; index < elements.size(); ++index) {
        const QJsonValue id = elements.at(index).toObject().value(kKeyJobId);
        const auto chosen = keep.constFind(id.toString());
        if (chosen == keep.cend() || *chosen == index)
            kept.append(elements.at(index));
    }
    return kept;
}

Triage triageEntries(const QJsonArray &elements, const QString &jobsFolder)
{
    QSet<QString> named;
    for (const QJsonValue &element : elements) {
        const QString jobId = element.toObject().value(kKeyJobId).toString();
        if (NestingController::isValidJobId(jobId))
            named.insert(jobId);
    }
    QStringList unnamed = partsFileIds(jobsFolder);
    unnamed.removeIf([&named](const QString &jobId) { return named.contains(jobId); });
    const auto cutFromOneUnnamed = [&unnamed](const QString &text) {
        return std::count_if(unnamed.cbegin(), unnamed.cend(), [&text](const QString &jobId) {
                   return jobId.startsWith(text, Qt::CaseInsensitive);
               })
            == 1;
    };

    const QHash<QString, qsizetype> keep = entriesToKeep(elements, jobsFolder);
    Triage triage;
    for (qsizetype index = 0; index < elements.size(); ++index) {
        const QJsonValue element = elements.at(index);
        if (!element.isObject()) {
            ++triage.broken;
            continue;
        }
        const QJsonObject entry = element.toObject();
        const QJsonValue id = entry.value(kKeyJobId);
        const QString text = id.toString();
        const bool noText = !id.isUndefined() && !id.isString();
        const bool cutShort =
            id.isString() && !text.isEmpty() && !NestingController::isValidJobId(text)
            && cutFromOneUnnamed(text);
        if (noText || cutShort) {
            ++triage.broken;
            triage.orphans.append(entry);
            continue;
        }
        if (const auto kept = keep.constFind(text); kept != keep.cend() && *kept != index) {
            ++triage.repeated;
            continue;
        }
        triage.listed.append(entry);
    }
    return triage;
}

Salvage salvageCatalogue(const QByteArray &text)
{
    Salvage salvage;
    for (const QByteArrayView element : listElements(text)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(element.toByteArray(), &error);
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            salvage.entries.append(document.object());
            continue;
        }
        if (!element.startsWith('{'))
            continue;
        const QHash<QString, QString> members = ownTextMembers(element);
        const QString jobId = members.value(kKeyJobId);
        if (!jobId.isEmpty() && members.contains(kKeyName))
            salvage.namesById.insert(jobId, members.value(kKeyName));
    }
    return salvage;
}

QString keepAside(const QString &path)
{
    // A catalogue that is a link is written through to the file it names, so that file's
    // content is what must be kept: a second name for the link itself would show the rebuilt
    // catalogue once it is written.
    const QFileInfo info(path);
    const QString source = info.isSymLink() ? info.canonicalFilePath() : path;
    // Only a file's content can be kept: a device or a named pipe has none of its own, and a
    // copy of an endless one would fill the disk.
    if (source.isEmpty() || !isRegularFile(source))
        return {};
    // What an earlier start kept already (the file could not be written over since, or came
    // back as it was) is not kept a second time.
    if (const QString kept = keptAlready(path, source, QStringLiteral("damaged")); !kept.isEmpty())
        return kept;
    const QByteArray from = QFile::encodeName(source);
    for (int n = 1; n <= 1000; ++n) {
        const QString target = asideName(path, n, QStringLiteral("damaged"));
        // A second name for the same file needs no room on the disk, and the damaged file stays
        // where it is until a rebuilt catalogue has been written over it; should that write
        // fail, the next start still finds it. Where the file system has no such names, a copy.
        if (::link(from.constData(), QFile::encodeName(target).constData()) == 0) {
            syncFolderOf(target);
            return target;
        }
        if (errno == EEXIST)
            continue;
        const QFileInfo taken(target);
        if (taken.exists() || taken.isSymLink())
            continue;
        if (!QFile::copy(source, target))
            return {};
        syncFolderOf(target);
        return target;
    }
    return {};
}

QString setAside(const QString &path, const QString &kind)
{
    const QByteArray from = QFile::encodeName(path);
    // The same content set aside before needs no second name: the file goes, the earlier one
    // keeps what it held.
    if (const QString kept = keptAlready(path, path, kind); !kept.isEmpty()) {
        if (::unlink(from.constData()) != 0)
            return {};
        syncFolderOf(kept);
        return kept;
    }
    for (int n = 1; n <= 1000; ++n) {
        const QString target = asideName(path, n, kind);
        const QByteArray to = QFile::encodeName(target);
        // The new name is made before the old one goes, so nothing that is already there under
        // that name is ever replaced.
        if (::link(from.constData(), to.constData()) == 0) {
            if (::unlink(from.constData()) != 0) {
                const int error = errno;
                ::unlink(to.constData());
                errno = error;
                return {};
            }
            syncFolderOf(target);
            return target;
        }
        if (errno == EEXIST)
            continue;
        // A file system without second names: a rename to a name that is still free.
        const QFileInfo taken(target);
        if (taken.exists() || taken.isSymLink())
            continue;
        if (::rename(from.constData(), to.constData()) != 0)
            return {};
        syncFolderOf(target);
        return target;
    }
    return {};
}

QString setAsideSince(const QString &path, const QStringList &kinds, const QDateTime &since)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    // "<name>.<yyyyMMdd-hhmmss>[-n].<kind>", as asideName makes them.
    static const QRegularExpression stamped(
        QStringLiteral("^\\.(\\d{8}-\\d{6})(?:-\\d+)?\\.([a-z]+)$"));
    QString newest;
    QDateTime newestAt;
    for (const QString &name : folder.entryList({info.fileName() + QStringLiteral(".*")},
                                                QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = stamped.match(name.mid(info.fileName().size()));
        if (!match.hasMatch() || !kinds.contains(match.captured(2)))
            continue;
        QDateTime at = QDateTime::fromString(match.captured(1), kAsideStampFormat);
        at.setTimeZone(QTimeZone::utc());
        const QString candidate = folder.filePath(name);
        if (!at.isValid() || (since.isValid() && at < since) || !isRegularFile(candidate))
            continue;
        if (newest.isEmpty() || at >= newestAt) {
            newest = candidate;
            newestAt = at;
        }
    }
    return newest;
}

QJsonArray rebuildCatalogue(const Salvage &salvage, const QString &jobsFolder)
{
    QList<QJsonObject> entries;
    QSet<QString> listedIds;
    QSet<QString> names;
    for (const QJsonValue &value : salvage.entries) {
        const QJsonObject entry = value.toObject();
        entries.append(entry);
        listedIds.insert(entry.value(kKeyJobId).toString());
        names.insert(entry.value(kKeyName).toString());
    }

    QList<RebuiltJob> rebuilt;
    const QDir folder(jobsFolder);
    for (const QString &jobId : partsFileIds(jobsFolder)) {
        if (listedIds.contains(jobId))
            continue;
        rebuilt.append({entryFromJobFiles(jobId, QFileInfo(folder.filePath(partsFileName(jobId))),
                                          QFileInfo(folder.filePath(resultFileName(jobId))))});
    }
    pairOrphans(salvage.orphans, rebuilt);
    // Oldest first, so that recovered names are numbered in the order the jobs were made.
    std::stable_sort(rebuilt.begin(), rebuilt.end(), [](const RebuiltJob &a, const RebuiltJob &b) {
        return createdKey(a.entry) < createdKey(b.entry);
    });
    for (RebuiltJob &job : rebuilt) {
        QJsonObject &entry = job.entry;
        const QString jobId = entry.value(kKeyJobId).toString();
        const QString recorded = entry.value(kKeyName).toString();
        if (job.orphan) {
            for (auto it = job.orphan->constBegin(); it != job.orphan->constEnd(); ++it) {
                if (it.key() != kKeyJobId)
                    entry.insert(it.key(), it.value());
            }
        }
        QString base = job.orphan ? job.orphan->value(kKeyName).toString() : QString();
        if (base.isEmpty())
            base = salvage.namesById.value(jobId);
        if (base.isEmpty())
            base = recorded;
        if (base.isEmpty())
            base = kRecoveredName;
        QString name = base;
        for (int n = 2; names.contains(name); ++n)
            name = QStringLiteral("%1 (%2)").arg(base).arg(n);
        names.insert(name);
        entry.insert(kKeyName, name);
        entries.append(entry);
    }

    std::stable_sort(entries.begin(), entries.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return createdKey(a) > createdKey(b);
    });
    QJsonArray catalogue;
    for (const QJsonObject &entry : std::as_const(entries))
        catalogue.append(entry);
    return catalogue;
}

bool hasJobFiles(const QString &jobsFolder)
{
    return !partsFileIds(jobsFolder).isEmpty();
}

void removeTemporaryCopies(const QString &dataFolder, const QString &jobsFolder)
{
    // Earlier builds left "<target>.XXXXXX"; a name of that form may as well be one a person
    // gave a copy ("jobs.json.backup"), so those are left alone.
    static const QString marker = QRegularExpression::escape(kPartialWriteMarker);
    static const QRegularExpression catalogueCopy(
        QStringLiteral("^jobs\\.json%1[A-Za-z0-9]{6}$").arg(marker));
    static const QRegularExpression jobFileCopy(
        QStringLiteral("^(.+?)(?:\\.result)?\\.json%1[A-Za-z0-9]{6}$").arg(marker));
    const auto removeMatching = [](const QString &folder, const auto &isCopy) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            if (!isCopy(name))
                continue;
            if (QFile::remove(dir.filePath(name)))
                qInfo().noquote() << QStringLiteral("Removed %1, left by a write that did not "
                                                    "finish.")
                                         .arg(QDir::toNativeSeparators(dir.filePath(name)));
        }
    };
    removeMatching(dataFolder, [](const QString &name) {
        return catalogueCopy.match(name).hasMatch();
    });
    removeMatching(jobsFolder, [](const QString &name) {
        const QRegularExpressionMatch match = jobFileCopy.match(name);
        return match.hasMatch() && NestingController::isValidJobId(match.captured(1));
    });
}

} // namespace JobStoreRecovery
