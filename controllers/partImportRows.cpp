// The row maps of the parts library and their thinned outline previews.
#include "partImportController.h"

#include <QPointF>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

// Builds the list of maps that describes the imported parts, each with a thinned copy of its
// outlines for preview. parts() serves a cached list and rebuilds it when marked dirty:
// rebuildLoopCache first thins the outlines through thinLoopForRow, then rowMap joins each record
// with the outlines cached under the same index. The record list, the selection flags and the loop
// cache are matched by position alone.
constexpr qsizetype kPassThroughPoints = 8;
constexpr qsizetype kOuterPreviewCap = 240;
constexpr qsizetype kHolePreviewCap = 64;
constexpr double kPreviewToleranceShare = 0.0025;

QString statusText(int status)
{
    switch (status) {
    case PartLoaded:
        return QStringLiteral("loaded");
    case PartIssues:
        return QStringLiteral("issues");
    default:
        return QStringLiteral("failed");
    }
}

// The negated test also catches a thickness that is not a number, which gives empty text as zero
// does. Trailing zeros are dropped, so 3.0 reads "3 mm".
QString thicknessText(double thickness)
{
    if (!(thickness > 0.0))
        return QString();
    return QStringLiteral("%1 mm").arg(QString::number(thickness, 'g', 6));
}

QVariantList pointMaps(const QPolygonF &loop)
{
    QVariantList points;
    points.reserve(loop.size());
    for (const QPointF &p : loop)
        points.append(QVariantMap{{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}});
    return points;
}

} // namespace

QPolygonF thinLoopForRow(const QPolygonF &loop, bool isOuter, double tolerance)
{
    const qsizetype n = loop.size();
    if (n <= kPassThroughPoints)
        return loop;

    QPolygonF kept;
    kept.reserve(std::min<qsizetype>(n, isOuter ? 480 : 128));
    kept.append(loop.first());
    const double toleranceSquared = tolerance * tolerance;
    // Distance is measured from the last kept point, not from the neighbour, so a run of tiny
    // steps still yields a point once it has moved far enough.
    for (qsizetype i = 1; i + 1 < n; ++i) {
        const QPointF d = loop[i] - kept.last();
        // A point that is not a number fails the comparison and is dropped.
        if (QPointF::dotProduct(d, d) >= toleranceSquared)
            kept.append(loop[i]);
    }
    // Added whatever its distance, so a loop that repeats its first point at the end stays closed.
    kept.append(loop.last());

    const qsizetype cap = isOuter ? kOuterPreviewCap : kHolePreviewCap;
    const qsizetype m = kept.size();
    if (m <= cap)
        return kept;
    // Rounded up so that sampling leaves at most cap points plus the last one. With 241 kept
    // points and a cap of 240 the step is 2, which gives 120 points and the last, 121 in all.
    const qsizetype step = (m + cap - 1) / cap;
    QPolygonF sampled;
    sampled.reserve(cap + 1);
    for (qsizetype i = 0; i < m - 1; i += step)
        sampled.append(kept[i]);
    sampled.append(kept.last());
    return sampled;
}

QVariantList PartImportController::parts()
{
    // This test comes first, so marking only the loop cache dirty has no effect: whoever does that
    // must mark the row cache dirty too.
    if (!m_rowCacheDirty)
        return m_rowCache;
    if (m_loopCacheDirty) {
        rebuildLoopCache();
        m_loopCacheDirty = false;
    }
    QVariantList rows;
    rows.reserve(m_records.size());
    for (qsizetype r = 0; r < m_records.size(); ++r)
        rows.append(rowMap(r));
    m_rowCache = rows;
    m_rowCacheDirty = false;
    return m_rowCache;
}

void PartImportController::rebuildLoopCache()
{
    m_loopCache.clear();
    m_loopCache.reserve(m_records.size());
    for (const ImportedPart &part : m_records) {
        // The tolerance grows with the part's longer side: a 400 by 200 mm part gets 1 mm.
        const double tolerance =
            kPreviewToleranceShare * std::max(part.bounds.width(), part.bounds.height());
        QVariantList loops;
        // The first loop counts as the outer contour and gets the larger cap. The QVariant wrapper
        // keeps each loop as one nested element; a bare list would have its points appended
        // singly.
        for (qsizetype k = 0; k < part.loops.size(); ++k)
            loops.append(QVariant(pointMaps(thinLoopForRow(part.loops[k], k == 0, tolerance))));
        // Appended even when the part has no loops, or later parts would show the wrong outlines.
        m_loopCache.append(QVariant(loops));
    }
}

QVariantMap PartImportController::rowMap(qsizetype r) const
{
    const ImportedPart &p = m_records[r];
    return QVariantMap{
        {QStringLiteral("row"), int(r)},
        {QStringLiteral("partId"), p.partId},
        {QStringLiteral("name"), p.name},
        {QStringLiteral("fileName"), p.fileName},
        {QStringLiteral("filePath"), p.filePath},
        {QStringLiteral("partStatus"), statusText(p.status)},
        {QStringLiteral("statusNote"), p.statusNote},
        {QStringLiteral("material"), p.material},
        {QStringLiteral("thickness"), thicknessText(p.thickness)},
        {QStringLiteral("widthMm"), p.bounds.width()},
        {QStringLiteral("heightMm"), p.bounds.height()},
        {QStringLiteral("qty"), p.qty},
        {QStringLiteral("selected"), m_selectedFlags.value(r, false)},
        {QStringLiteral("contourArea"), p.contourArea},
        {QStringLiteral("holeArea"), p.holeArea},
        {QStringLiteral("netArea"), p.netArea},
        {QStringLiteral("contourCut"), p.contourCut},
        {QStringLiteral("holeCut"), p.holeCut},
        {QStringLiteral("totalCut"), p.contourCut + p.holeCut},
        {QStringLiteral("holeCount"), p.holeCount},
        {QStringLiteral("loopCount"), qint64(p.loops.size())},
        {QStringLiteral("openPathsSkipped"), p.openPathsSkipped},
        {QStringLiteral("sliversSkipped"), p.sliversSkipped},
        {QStringLiteral("loops"), m_loopCache.value(r)},
    };
}
