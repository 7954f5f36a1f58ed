// Job card previews: a few thinned outlines of a job's parts, cached per job until its parts
// file changes.
#include "nestingController.h"

#include "jobStoreKeys.h"
#include "jobStorePartsFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonValue>
#include <QtConcurrent>

#include <algorithm>
#include <optional>

namespace {

// A parts file up to this size is read where the preview is asked; a larger one (a drawing of
// thousands of curves makes hundreds of MB) is read on a pool thread, so that the job list
// never holds the window while it parses.
constexpr qint64 kPreviewInlineBytes = qint64(1) << 20;

// Parts beyond this many are listed without outlines.
constexpr int kPreviewPartsWithOutlines = 48;
// The contour and up to 40 holes.
constexpr int kPreviewOutlinesPerPart = 41;
// Points kept, at most, of a contour and of a hole.
constexpr int kPreviewContourPoints = 64;
constexpr int kPreviewHolePoints = 24;

// Every step-th point from the first, so that at most `limit` points are kept. The outline is
// not closed again.
QVariantList thinnedOutline(const QPolygonF &outline, int limit)
{
    const qsizetype count = outline.size();
    const qsizetype step = std::max<qsizetype>(1, (count + limit - 1) / limit);
    QVariantList points;
    points.reserve((count + step - 1) / step);
    for (qsizetype i = 0; i < count; i += step) {
        const QPointF &point = outline.at(i);
        points.append(QVariantMap{{QStringLiteral("x"), point.x()},
                                  {QStringLiteral("y"), point.y()}});
    }
    return points;
}

QVariantMap previewPart(const QJsonObject &part, bool withOutlines)
{
    const QJsonValue name = part.value(QStringLiteral("name"));
    const QJsonValue material = part.value(QStringLiteral("material"));
    QVariantList outlines;
    if (withOutlines) {
        const QJsonArray stored = part.value(QStringLiteral("polygons")).toArray();
        const qsizetype count = std::min<qsizetype>(stored.size(), kPreviewOutlinesPerPart);
        outlines.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            const QPolygonF outline = NestingController::readOutline(stored.at(i).toArray());
            outlines.append(QVariant(
                thinnedOutline(outline, i == 0 ? kPreviewContourPoints : kPreviewHolePoints)));
        }
    }
    return {{QStringLiteral("name"), name.isString() ? name.toString() : QString()},
            {QStringLiteral("qty"), part.value(QStringLiteral("qty")).toInt(1)},
            {QStringLiteral("bboxW"), part.value(QStringLiteral("bboxW")).toDouble(0.0)},
            {QStringLiteral("bboxH"), part.value(QStringLiteral("bboxH")).toDouble(0.0)},
            {QStringLiteral("material"), material.isString() ? material.toString() : QString()},
            {QStringLiteral("thickness"), part.value(QStringLiteral("thickness")).toDouble(0.0)},
            {QStringLiteral("polygons"), outlines}};
}

// The preview of the parts file at `path`, without the job's name; nothing when the file
// cannot be read or is not a job. Touches no controller state.
std::optional<QVariantMap> previewOfPartsFile(const QString &path)
{
    const PartsFileRead read = readPartsFile(path);
    if (!read.isObject)
        return std::nullopt;
    const QJsonObject &job = read.job;

    QVariantList parts;
    const QJsonArray storedParts = job.value(QStringLiteral("parts")).toArray();
    parts.reserve(storedParts.size());
    for (const QJsonValue &part : storedParts)
        parts.append(previewPart(part.toObject(), parts.size() < kPreviewPartsWithOutlines));
    return QVariantMap{
        {QStringLiteral("parts"), parts},
        {QStringLiteral("sheets"), job.value(QStringLiteral("sheets")).toArray().toVariantList()}};
}

} // namespace

QVariantMap NestingController::jobPreview(const QString &jobId)
{
    const int index = savedJobIndex(jobId);
    if (index < 0)
        return {};
    const QString path = jobFilePath(jobId);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return {};
    const qint64 modifiedMs = info.lastModified().toMSecsSinceEpoch();
    const qint64 size = info.size();
    // The name is never cached, so a renamed job shows its new name at once.
    const QVariant name = m_savedJobs.at(index).toMap().value(JobStoreKeys::kKeyName);

    const auto cached = m_previewCache.constFind(jobId);
    if (cached != m_previewCache.cend() && cached->modifiedMs == modifiedMs
        && cached->size == size) {
        QVariantMap preview = cached->preview;
        preview.insert(QStringLiteral("name"), name);
        return preview;
    }

    if (size > kPreviewInlineBytes) {
        // Empty for now; `jobPreviewReady` says when to ask again. A file written again while
        // it is read is read again at the next ask, as the cache above then misses.
        if (m_previewsPending.contains(jobId))
            return {};
        m_previewsPending.insert(jobId);
        auto *watcher = new QFutureWatcher<std::optional<QVariantMap>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, jobId, modifiedMs, size] {
            watcher->deleteLater();
            m_previewsPending.remove(jobId);
            const std::optional<QVariantMap> preview = watcher->result();
            if (!preview || m_destroying)
                return;
            m_previewCache.insert(jobId, JobPreviewCacheEntry{modifiedMs, size, *preview});
            emit jobPreviewReady(jobId);
        });
        watcher->setFuture(QtConcurrent::run([path] { return previewOfPartsFile(path); }));
        return {};
    }

    const std::optional<QVariantMap> built = previewOfPartsFile(path);
    if (!built)
        return {};
    m_previewCache.insert(jobId, JobPreviewCacheEntry{modifiedMs, size, *built});
    QVariantMap preview = *built;
    preview.insert(QStringLiteral("name"), name);
    return preview;
}
