// The row maps of the parts library and their outline previews.
#include "partImportController.h"

#include <QPointF>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

// Turns the part records into the variant maps the interface reads, each with a small outline
// drawn as an SVG-style path. Outlines are thinned by distance, capped in points and scaled so
// that the contour's longer side has a fixed length. Two dirty flags guard two caches: parts()
// first renews the previews if needed, then builds the rows from the records and those previews.
// Single values of often edited keys come straight from the records, without touching either
// cache.
constexpr qsizetype kPassThroughPoints = 8;
constexpr qsizetype kOuterPreviewCap = 240;
constexpr qsizetype kHolePreviewCap = 64;
// Thinning distance as a share of the contour's longer side: a part 400 mm long drops detail finer
// than 1 mm.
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

// Gives an empty text when there is no positive thickness, NaN included; otherwise up to six
// significant digits, so 1.50 reads "1.5 mm".
QString thicknessText(double thickness)
{
    if (!(thickness > 0.0))
        return QString();
    return QStringLiteral("%1 mm").arg(QString::number(thickness, 'g', 6));
}

constexpr qsizetype kHolePointsMost = 64;
constexpr qsizetype kHolePointsLeast = 4;

// A closed loop (its last point repeating its first, or not) sampled down to at most `cap`
// distinct points, evenly by index from its first; closed again at the end.
QPolygonF sampledClosed(const QPolygonF &loop, qsizetype cap)
{
    const qsizetype distinct = loopVertices(loop);
    if (distinct <= cap)
        return loop;
    // Rounded up so the cap holds: 100 points with a cap of 64 give a step of 2 and 50 points,
    // where plain division would give 1 and keep them all.
    const qsizetype step = (distinct + cap - 1) / cap;
    QPolygonF out;
    out.reserve(cap + 1);
    for (qsizetype i = 0; i < distinct; i += step)
        out.append(loop[i]);
    out.append(loop.first());
    return out;
}

// Whole preview units: a thousandth of the contour's longer side is far below a pixel of any
// preview the interface draws.
void appendNumber(QString &path, double v)
{
    path += QString::number(std::lround(v));
}

// Appends one closed subpath, moved by the origin and then scaled: with origin (10, 20) and scale
// 2, a first point (15, 30) is written as "M10 20".
void appendSubpath(QString &path, const QPolygonF &loop, const QPointF &origin, double scale)
{
    for (qsizetype i = 0; i < loop.size(); ++i) {
        // The separator is left out only at the very start, so several subpaths can share one
        // string.
        if (!path.isEmpty())
            path += u' ';
        path += i == 0 ? u'M' : u'L';
        appendNumber(path, (loop[i].x() - origin.x()) * scale);
        path += u' ';
        appendNumber(path, (loop[i].y() - origin.y()) * scale);
    }
    path += QStringLiteral(" Z");
}

} // namespace

// Thins in two passes, first by distance and then by index if too many points remain. Both passes
// keep the first and last points, so a closed loop stays closed.
QPolygonF thinLoopForRow(const QPolygonF &loop, bool isOuter, double tolerance)
{
    const qsizetype n = loop.size();
    if (n <= kPassThroughPoints)
        return loop;

    QPolygonF kept;
    kept.reserve(std::min<qsizetype>(n, isOuter ? 480 : 128));
    kept.append(loop.first());
    const double toleranceSquared = tolerance * tolerance;
    for (qsizetype i = 1; i + 1 < n; ++i) {
        // Distance is taken from the last kept point, not the previous one, so small steps add up:
        // with a tolerance of 1 and steps of 0.4 along a line, every third point is kept.
        const QPointF d = loop[i] - kept.last();
        // A point that is not a number fails the comparison and is dropped.
        if (QPointF::dotProduct(d, d) >= toleranceSquared)
            kept.append(loop[i]);
    }
    kept.append(loop.last());

    const qsizetype cap = isOuter ? kOuterPreviewCap : kHolePreviewCap;
    const qsizetype m = kept.size();
    if (m <= cap)
        return kept;
    // With 500 points and a cap of 240 the step is 3, giving 167 samples plus the last point. The
    // last point comes on top of the cap, hence the reserve of cap + 1.
    const qsizetype step = (m + cap - 1) / cap;
    QPolygonF sampled;
    sampled.reserve(cap + 1);
    for (qsizetype i = 0; i < m - 1; i += step)
        sampled.append(kept[i]);
    sampled.append(kept.last());
    return sampled;
}

// Treats the first loop as the outer contour and the rest as holes. Without a usable contour the
// preview stays empty.
OutlinePreview outlinePreviewForRow(const QList<QPolygonF> &loops)
{
    OutlinePreview preview;
    if (loops.isEmpty() || loops.first().size() < 3)
        return preview;
    const QRectF box = loops.first().boundingRect();
    const double longer = std::max(box.width(), box.height());
    // Written as a negation so that NaN is caught too; the scale below divides by this length.
    if (!(longer > 0.0) || !std::isfinite(longer))
        return preview;
    const double tolerance = kPreviewToleranceShare * longer;
    // One scale serves both axes and, with the contour's corner as origin, all holes too, so
    // proportions and hole positions are kept. A 200 by 50 box comes out four times as wide as
    // high.
    const double scale = kOutlinePreviewUnits / longer;
    preview.width = box.width() * scale;
    preview.height = box.height() * scale;
    appendSubpath(preview.path, thinLoopForRow(loops.first(), true, tolerance), box.topLeft(), scale);

    const qsizetype holeCount = loops.size() - 1;
    if (holeCount <= 0)
        return preview;
    // Largest first: what the budget leaves out are the holes a preview shows least.
    QList<qsizetype> order;
    order.reserve(holeCount);
    for (qsizetype k = 1; k < loops.size(); ++k)
        order.append(k);
    // Indexed like loops, so entry 0, the contour, stays unused. Size here means bounding box
    // area, not the true area of the hole.
    QList<double> extent(loops.size(), 0.0);
    for (qsizetype k = 1; k < loops.size(); ++k) {
        const QRectF b = loops[k].boundingRect();
        extent[k] = b.width() * b.height();
    }
    // The stable sort keeps holes of equal size in their stored order.
    std::stable_sort(order.begin(), order.end(),
                     [&extent](qsizetype a, qsizetype b) { return extent[a] > extent[b]; });
    // Each hole gets an equal share of the budget, held between 4 and 64 points. With very many
    // holes the lower limit can add up to more than the budget, which is why the loop below still
    // counts.
    const qsizetype cap = std::clamp<qsizetype>(kOutlinePreviewHoleBudget / holeCount,
                                                kHolePointsLeast, kHolePointsMost);
    qsizetype spent = 0;
    for (const qsizetype k : std::as_const(order)) {
        if (loops[k].size() < 3)
            continue;
        const QPolygonF hole = sampledClosed(thinLoopForRow(loops[k], false, tolerance), cap);
        const qsizetype distinct = loopVertices(hole);
        // The first hole that does not fit ends the list; smaller ones after it are not tried, so
        // holesShown can be below the number of holes.
        if (spent + distinct > kOutlinePreviewHoleBudget)
            break;
        spent += distinct;
        appendSubpath(preview.path, hole, box.topLeft(), scale);
        ++preview.holesShown;
    }
    return preview;
}

QVariantList PartImportController::parts()
{
    if (!m_rowCacheDirty)
        return m_rowCache;
    // The previews must be renewed before the rows, since rowMap copies them from m_previewCache.
    // Their separate flag lets rows be rebuilt without thinning the outlines again.
    if (m_previewCacheDirty) {
        rebuildPreviewCache();
        m_previewCacheDirty = false;
    }
    QVariantList rows;
    rows.reserve(m_records.size());
    for (qsizetype r = 0; r < m_records.size(); ++r)
        rows.append(rowMap(r));
    m_rowCache = rows;
    m_rowCacheDirty = false;
    return m_rowCache;
}

QVariantMap PartImportController::part(int row)
{
    if (!isRow(row))
        return {};
    // Called only to bring the row cache up to date before it is read.
    parts();
    return m_rowCache.at(row).toMap();
}

QVariantList PartImportController::rowValues(const QString &key)
{
    QVariantList values;
    values.reserve(m_records.size());
    if (key == QLatin1String("previewPath") || key == QLatin1String("previewWidth")
        || key == QLatin1String("previewHeight")) {
        // The previews live in the row cache alone.
        for (const QVariant &row : parts())
            values.append(row.toMap().value(key));
        return values;
    }
    for (qsizetype r = 0; r < m_records.size(); ++r)
        values.append(rowValue(r, key));
    return values;
}

QVariant PartImportController::rowValue(qsizetype r, const QString &key) const
{
    // The keys an edit changes, read without building the whole map.
    const ImportedPart &p = m_records[r];
    if (key == QLatin1String("qty"))
        return p.qty;
    // Here and for nameTag, value() with a default covers an index beyond the end of the list.
    if (key == QLatin1String("selected"))
        return m_selectedFlags.value(r, false);
    if (key == QLatin1String("name"))
        return p.name;
    if (key == QLatin1String("nameTag"))
        return m_nameTags.value(r, 0);
    if (key == QLatin1String("material"))
        return p.material;
    if (key == QLatin1String("thickness"))
        return thicknessText(p.thickness);
    // Other keys cost a whole map for each call, and an unknown key gives an invalid QVariant.
    return rowMap(r).value(key);
}

// Keeps one preview per record in record order, because rowMap looks them up by row index.
void PartImportController::rebuildPreviewCache()
{
    m_previewCache.clear();
    m_previewCache.reserve(m_records.size());
    for (const ImportedPart &part : m_records)
        m_previewCache.append(outlinePreviewForRow(part.loops));
}

QVariantMap PartImportController::rowMap(qsizetype r) const
{
    const ImportedPart &p = m_records[r];
    // Reads the cache as it stands and does not renew it; a row without an entry gets an empty
    // preview.
    const OutlinePreview preview = m_previewCache.value(r);
    return QVariantMap{
        {QStringLiteral("row"), int(r)},
        {QStringLiteral("partId"), p.partId},
        {QStringLiteral("name"), p.name},
        {QStringLiteral("nameTag"), m_nameTags.value(r, 0)},
        {QStringLiteral("fileName"), p.fileName},
        {QStringLiteral("filePath"), p.filePath},
        {QStringLiteral("partStatus"), statusText(p.status)},
        {QStringLiteral("statusNote"), p.statusNote},
        {QStringLiteral("fileNote"), p.fileNote},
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
        {QStringLiteral("previewPath"), preview.path},
        {QStringLiteral("previewWidth"), preview.width},
        {QStringLiteral("previewHeight"), preview.height},
    };
}
