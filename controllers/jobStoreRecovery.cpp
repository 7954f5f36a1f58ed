// Start-up repairs of the data folder: reading what is left of a damaged catalogue, keeping it
// aside, rebuilding the job list from the job files, and removing temporary copies of writes
// that never finished.
#include "jobStoreRecovery.h"

#include "jobStoreKeys.h"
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
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <utility>

#include <unistd.h>

namespace JobStoreRecovery {

namespace {

using namespace JobStoreKeys;

const QString kRecoveredName = QStringLiteral("Recovered job");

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

// A catalogue entry for the job whose parts file is `partsFile`, from what its own files say.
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
        entry.insert(QStringLiteral("lastResultAt"), utcText(resultFile.lastModified()));
    // The counts and summaries the job lists show, as a save of the job would record them.
    QFile file(partsFile.filePath());
    const QJsonDocument job =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()) : QJsonDocument();
    if (job.isObject()) {
        QList<NestingPartEntry> parts;
        for (const QJsonValue &part : job.object().value(QStringLiteral("parts")).toArray())
            parts.append(NestingController::partFromJson(part.toObject()));
        const QVariantMap figures = NestingController::jobEntryFigures(parts, job.object());
        for (auto it = figures.cbegin(); it != figures.cend(); ++it)
            entry.insert(it.key(), QJsonValue::fromVariant(it.value()));
    }
    return entry;
}

} // namespace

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
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n <= 1000; ++n) {
        const QString target = n == 1
            ? QStringLiteral("%1.%2.damaged").arg(path, stamp)
            : QStringLiteral("%1.%2-%3.damaged").arg(path, stamp).arg(n);
        // A second name for the same file needs no room on the disk, and the damaged file stays
        // where it is until a rebuilt catalogue has been written over it; should that write
        // fail, the next start still finds it. Where the file system has no such names, a copy.
        if (::link(from.constData(), QFile::encodeName(target).constData()) == 0)
            return target;
        if (errno == EEXIST)
            continue;
        const QFileInfo info(target);
        if (info.exists() || info.isSymLink())
            continue;
        return QFile::copy(path, target) ? target : QString();
    }
    return {};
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

    QList<QJsonObject> rebuilt;
    const QDir folder(jobsFolder);
    const QString suffix = QStringLiteral(".json");
    for (const QString &file : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        const QString jobId = file.chopped(suffix.size());
        // "<id>.result.json" names no job id, so stored results are passed over here.
        if (!NestingController::isValidJobId(jobId) || listedIds.contains(jobId))
            continue;
        rebuilt.append(entryFromJobFiles(jobId, QFileInfo(folder.filePath(file)),
                                         QFileInfo(folder.filePath(jobId + ".result.json"))));
    }
    // Oldest first, so that recovered names are numbered in the order the jobs were made.
    std::stable_sort(rebuilt.begin(), rebuilt.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return createdKey(a) < createdKey(b);
    });
    for (QJsonObject &entry : rebuilt) {
        const QString base =
            salvage.namesById.value(entry.value(kKeyJobId).toString(), kRecoveredName);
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
    const QString suffix = QStringLiteral(".json");
    const QStringList files = QDir(jobsFolder).entryList({QStringLiteral("*.json")}, QDir::Files);
    return std::any_of(files.cbegin(), files.cend(), [&suffix](const QString &file) {
        return NestingController::isValidJobId(file.chopped(suffix.size()));
    });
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
