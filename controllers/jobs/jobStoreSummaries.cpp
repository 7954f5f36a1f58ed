// Job summaries for the job lists (material, thickness, default sheet) and the one background
// task that fills them in for catalogue entries written before they existed.
#include "nestingController.h"

#include "jobStorePartsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QMetaObject>

#include <algorithm>

namespace {

const QString kMaterialSummary = QStringLiteral("materialSummary");

// Shortest general form with up to 15 significant digits: 2 and 2.0 both give "2", and
// 0.1 + 0.2 gives "0.3".
QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

using JobFileList = QList<QPair<QString, QString>>;

QHash<QString, QVariantMap> summariesOfFiles(const JobFileList &work)
{
    QHash<QString, QVariantMap> summaries;
    for (const auto &[jobId, path] : work) {
        const PartsFileRead read = readPartsFile(path);
        if (!read.isObject)
            continue;
        summaries.insert(jobId, NestingController::jobSummaryFields(read.job));
    }
    return summaries;
}

} // namespace

QString NestingController::stockSummary(const QJsonArray &parts, const QJsonArray &sheets,
                                        const QString &key, bool numeric)
{
    QStringList distinct;
    auto collect = [&](const QJsonArray &items) {
        for (const QJsonValue &item : items) {
            const QJsonValue value = item.toObject().value(key);
            QString text;
            if (numeric) {
                const double number = value.toDouble(0.0);
                if (number == 0.0)
                    continue;
                text = numberText(number);
            } else {
                text = value.toString();
                if (text.isEmpty())
                    continue;
            }
            if (!distinct.contains(text))
                distinct.append(text);
        }
    };
    collect(parts);
    collect(sheets);
    if (distinct.isEmpty())
        return {};
    return distinct.size() == 1 ? distinct.first() : QStringLiteral("Mixed");
}

QVariantMap NestingController::jobSummaryFields(const QJsonObject &job)
{
    const QJsonArray parts = job.value(QStringLiteral("parts")).toArray();
    const QJsonArray sheets = job.value(QStringLiteral("sheets")).toArray();

    QJsonObject defaultSheet;
    bool haveCandidate = false;
    for (const QJsonValue &element : sheets) {
        const QJsonObject sheet = element.toObject();
        if (sheet.value(QStringLiteral("isDefault")).toBool()) {
            defaultSheet = sheet;
            break;
        }
        if (!haveCandidate && !sheet.isEmpty()) {
            defaultSheet = sheet;
            haveCandidate = true;
        }
    }

    return {{kMaterialSummary, stockSummary(parts, sheets, QStringLiteral("material"), false)},
            {QStringLiteral("thicknessSummary"),
             stockSummary(parts, sheets, QStringLiteral("thickness"), true)},
            {QStringLiteral("configSheetW"), defaultSheet.value(QStringLiteral("width")).toDouble()},
            {QStringLiteral("configSheetH"),
             defaultSheet.value(QStringLiteral("height")).toDouble()},
            {QStringLiteral("configSheetCount"), int(sheets.size())}};
}

QVariantMap NestingController::jobEntryFigures(const QList<NestingPartEntry> &parts,
                                               const QJsonObject &job)
{
    qint64 partCount = 0;
    for (const NestingPartEntry &part : parts) {
        if (part.valid)
            partCount += std::max(part.qty, 1);
    }
    QVariantMap figures = jobSummaryFields(job);
    figures.insert(QStringLiteral("partTypeCount"), int(parts.size()));
    figures.insert(QStringLiteral("partCount"), partCount);
    figures.insert(QStringLiteral("sheetCount"),
                   int(job.value(QStringLiteral("sheets")).toArray().size()));
    return figures;
}

bool NestingController::backfillJobSummaries()
{
    JobFileList work;
    for (const QVariant &element : std::as_const(m_savedJobs)) {
        const QVariantMap entry = element.toMap();
        if (entry.contains(kMaterialSummary))
            continue;
        const QString jobId = entry.value(QStringLiteral("jobId")).toString();
        // An entry kept under an id that names no file has nothing to read.
        if (!isValidJobId(jobId))
            continue;
        const QString path = jobFilePath(jobId);
        if (!path.isEmpty() && QFileInfo::exists(path))
            work.append({jobId, path});
    }
    if (work.isEmpty())
        return false;

    // The task never touches the controller: it hands its results to the GUI thread through
    // the application object, and only there, in event order with every other catalogue
    // change, is the weak pointer checked. A controller being destroyed gets nothing and
    // nothing is written; its destructor joins the task first (`joinSummaryBackfill`), so the
    // posted call is complete, and everything the task made is done with, before the
    // destructor delivers or drops it.
    QPointer<NestingController> controller(this);
    joinSummaryBackfill();
    m_summaryBackfill = std::thread([controller, work] {
        const QHash<QString, QVariantMap> summaries = summariesOfFiles(work);
        QCoreApplication *app = QCoreApplication::instance();
        if (summaries.isEmpty() || !app)
            return;
        const std::thread::id origin = std::this_thread::get_id();
        QMetaObject::invokeMethod(
            app,
            [controller, summaries, origin] {
                if (!controller || controller->m_destroying)
                    return;
                // Posting this is the task's last step, so the join only waits for its thread
                // to end; it orders everything the task made before the results are read (a
                // task that is no longer the current one was joined when its successor began).
                if (controller->m_summaryBackfill.get_id() == origin)
                    controller->joinSummaryBackfill();
                controller->applyJobSummaries(summaries);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void NestingController::joinSummaryBackfill()
{
    if (m_summaryBackfill.joinable())
        m_summaryBackfill.join();
}

void NestingController::applyJobSummaries(const QHash<QString, QVariantMap> &summaries)
{
    changeEachJob([&summaries](QVariantMap &entry) {
        const auto found = summaries.constFind(entry.value(QStringLiteral("jobId")).toString());
        // An entry that gained its summary from a save since the task started keeps it.
        if (found == summaries.constEnd() || entry.contains(kMaterialSummary))
            return false;
        entry.insert(found.value());
        return true;
    });
}
