// The nesting controller's own imports into the job: DXF drawings, raster images as rectangles,
// filler files, and the grouping of closed outlines into part rows that the drawing imports share.
#include "nestingController.h"
#include "nestingImports.h"

#include "dxfImport.h"
#include "partMeasures.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineF>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Image pixels are taken as this many millimetres.
constexpr double kImageMmPerPixel = 0.25;

// The tolerance of the containment test: a vertex this close to an outline counts as inside.
constexpr double kHoldToleranceMm = 0.25;

// For each outline, the largest strictly larger outline that holds it, or itself.
QList<qsizetype> outlineOwners(const QList<QPolygonF> &polygons)
{
    const qsizetype n = polygons.size();
    QList<double> areas(n);
    QList<QPainterPath> paths(n);
    QList<QRectF> reach(n);
    for (qsizetype i = 0; i < n; ++i) {
        areas[i] = loopArea(polygons[i]);
        paths[i] = outlinePath(polygons[i]);
        // No vertex beyond this box can be inside the outline or near enough to it.
        reach[i] = polygons[i].boundingRect().adjusted(-kHoldToleranceMm, -kHoldToleranceMm,
                                                       kHoldToleranceMm, kHoldToleranceMm);
    }
    QList<qsizetype> owners(n);
    for (qsizetype i = 0; i < n; ++i) {
        owners[i] = i;
        const QRectF box = polygons[i].boundingRect();
        for (qsizetype j = 0; j < n; ++j) {
            if (j == i || !(areas[j] > areas[i]))
                continue;
            if (owners[i] != i && !(areas[j] > areas[owners[i]]))
                continue;
            if (reach[j].contains(box) && loopInsideLoop(paths[j], polygons[j], polygons[i]))
                owners[i] = j;
        }
    }
    return owners;
}

// The outlines grouped by owner: one group per distinct owner in order of first appearance,
// the owner first and the outlines it holds after it in list order. `ownerMarked` receives, per
// group, the mark of its owner in `marks`.
QList<QList<QPolygonF>> groupByOwner(const QList<QPolygonF> &polygons, const QList<bool> &marks,
                                     QList<bool> &ownerMarked)
{
    const QList<qsizetype> owners = outlineOwners(polygons);
    QList<qsizetype> order;
    for (qsizetype owner : owners) {
        if (!order.contains(owner))
            order.append(owner);
    }
    QList<QList<QPolygonF>> groups;
    for (qsizetype owner : order) {
        QList<QPolygonF> group{polygons[owner]};
        for (qsizetype i = 0; i < polygons.size(); ++i) {
            if (i != owner && owners[i] == owner)
                group.append(polygons[i]);
        }
        groups.append(group);
        ownerMarked.append(marks.value(owner));
    }
    return groups;
}

// The closed outlines of one model-space block; open ones are logged as they are dropped, and
// outlines over the vertex limit are simplified or refused and counted in `limits`.
QList<QPolygonF> dxfBlockPolygons(const DxfBlock &block, OutlineLimits &limits)
{
    QList<QPolygonF> kept;
    for (const QPainterPath &path : block.paths) {
        for (const QPolygonF &polygon : flattenOutline(path)) {
            QPolygonF loop;
            const LoopCheck check = checkLoop(polygon, loop);
            limits.note(check, loop);
            if (check == LoopCheck::Kept) {
                kept.append(loop);
            } else if (check == LoopCheck::Simplified) {
                qDebug() << "[NEST-DEBUG] Simplified outline verts=" << polygon.size() << "->"
                         << loop.size();
                kept.append(loop);
            } else if (check == LoopCheck::Open) {
                qDebug() << "[NEST-DEBUG] Skipped open polyline verts=" << polygon.size()
                         << "gap=" << QLineF(polygon.first(), polygon.last()).length()
                         << "bbox=" << polygon.boundingRect();
            }
        }
    }
    return kept;
}

void logRawPolygons(const QString &baseName, const QList<QPolygonF> &polygons)
{
    qDebug().noquote() << "[NEST-DEBUG] Part" << baseName << "raw polygons collected ="
                       << polygons.size();
    for (qsizetype j = 0; j < polygons.size(); ++j) {
        const QRectF box = polygons[j].boundingRect();
        qDebug() << "  poly" << j << "verts=" << polygons[j].size() << "bbox=" << box.width() << "x"
                 << box.height() << "@(" << box.left() << "," << box.top() << ")"
                 << "polyArea=" << loopArea(polygons[j]);
    }
}

// Reference frames drawn inside round parts are not cut; each one dropped is logged.
QList<QPolygonF> dropReferenceFrames(const QList<QPolygonF> &polygons)
{
    QList<DroppedFrame> dropped;
    QList<QPolygonF> kept = withoutReferenceFrames(polygons, &dropped);
    for (const DroppedFrame &drop : std::as_const(dropped)) {
        const QPolygonF &frame = polygons[drop.frame];
        qDebug() << "[NEST-DEBUG] Dropped stray reference rectangle"
                 << "verts=" << frame.size() << "area=" << loopArea(frame)
                 << "bbox=" << frame.boundingRect() << "inside detailed loop verts="
                 << polygons[drop.holder].size();
    }
    return kept;
}

// The pixel size of an image file: from its header, or, for a format whose header does not
// give it, from a decode within Qt's allocation limit. Empty when the file is no readable image.
QSize imagePixelSize(const QString &path)
{
    {
        QImageReader header(path);
        const QSize size = header.size();
        if (size.isValid() && !size.isEmpty())
            return size;
    }
    QImageReader decoder(path);
    const QImage image = decoder.read();
    return image.isNull() ? QSize() : image.size();
}

} // namespace

void OutlineLimits::note(LoopCheck check, const QPolygonF &loop)
{
    if (check == LoopCheck::Simplified)
        ++simplified;
    else if (check == LoopCheck::TooDetailed)
        refusedVertices = std::max(refusedVertices, loopVertices(loop));
}

QString tooDetailedOutlineMessage(const QString &fileName, const OutlineLimits &limits)
{
    return QStringLiteral("Outline too detailed to nest in %1 (%2 points after simplifying within 0.05 mm; "
                          "at most %3) — nothing was imported.")
        .arg(fileName, QString::number(limits.refusedVertices), QString::number(kMaxOutlineVertices));
}

QString simplifiedOutlinesNotice(const QString &fileName, const OutlineLimits &limits)
{
    return QStringLiteral("Simplified %1 outline(s) of %2 within 0.05 mm — they had more points than "
                          "nesting can use in time.")
        .arg(QString::number(limits.simplified), fileName);
}

int leadingQuantity(const QString &baseName)
{
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch match = leadingNumber.match(baseName);
    if (!match.hasMatch())
        return 1;
    bool ok = false;
    const int value = match.capturedView(1).toInt(&ok);
    return ok && value > 1 ? value : 1;
}

int NestingController::buildPartsFromPolygons(const QList<QPolygonF> &polygons,
                                              const QString &baseName, int fileQuantity,
                                              const QString &kind, int *counter)
{
    if (polygons.isEmpty())
        return 0;
    int localCounter = 0;
    int &number = counter ? *counter : localCounter;
    const int qty = int(std::clamp<qint64>(qint64(m_machineQuantity) * std::max(fileQuantity, 1),
                                           1, kMaxPartQuantity));
    int added = 0;
    // Outlines that cross or touch themselves or one another would be placed and then taken out
    // again by the layout check: what is cut is the boundary of what was drawn.
    QList<bool> repaired;
    const QList<QPolygonF> simple = simpleJoinedLoops(polygons, &repaired);
    QList<bool> groupRepaired;
    const QList<QList<QPolygonF>> groups = groupByOwner(simple, repaired, groupRepaired);
    for (qsizetype g = 0; g < groups.size(); ++g) {
        QList<QPolygonF> group = groups[g];
        const QRectF bounds = loopsBounds(group);
        for (QPolygonF &outline : group)
            outline.translate(-bounds.topLeft());
        NestingPartEntry part;
        part.name = QStringLiteral("%1#%2 (%3)").arg(baseName, QString::number(++number), kind);
        part.sequence = int(m_parts.size());
        part.valid = true;
        part.checked = true;
        part.qty = qty;
        part.bounds = QRectF(0.0, 0.0, bounds.width(), bounds.height());
        part.polygons = std::move(group);
        if (groupRepaired[g]) {
            part.statusNote = QStringLiteral("Crossing outline repaired");
            qDebug().noquote() << "[NEST-DEBUG] Repaired crossing outline of" << part.name;
        }
        m_parts.append(std::move(part));
        ++added;
    }
    return added;
}

void NestingController::finishDrawingImport(int added)
{
    finishPartListChange();
    if (!m_fillerImport)
        emit partsImported(added);
}

int NestingController::importDxf(const QString &fileUrl)
{
    const QString path = toLocalFilePath(fileUrl);
    if (QFile probe(path); !probe.open(QIODevice::ReadOnly)) {
        emit errorReported(QStringLiteral("Could not open DXF: %1").arg(path));
        return 0;
    }
    DU_DXF_Reader receiver;
    const DxfReadOutcome outcome = readDxfDrawing(receiver, path);
    if (outcome == DxfReadOutcome::Refused) {
        emit errorReported(QStringLiteral("DXF file %1 was not imported — %2.")
                               .arg(QFileInfo(path).fileName(), receiver.refusal));
        return 0;
    }
    if (outcome != DxfReadOutcome::Complete) {
        emit errorReported(QStringLiteral("DXF file %1 is damaged or incomplete — nothing was imported.")
                               .arg(QFileInfo(path).fileName()));
        return 0;
    }
    const QString baseName = QFileInfo(path).baseName();
    const QString fileName = QFileInfo(path).fileName();
    if (receiver.onlyHiddenGeometry()) {
        emit errorReported(QStringLiteral("DXF file %1 has outlines only on layers that are off or frozen, or in "
                                          "paper space \u2014 nothing was imported.")
                               .arg(fileName));
        return 0;
    }
    const int quantity = leadingQuantity(baseName);
    // Every block is read before any part is made, so that a refused outline leaves the job as
    // it was.
    OutlineLimits limits;
    QList<QList<QPolygonF>> blockPolygons;
    consumeModelSpaceBlocks(receiver, [&](DxfBlock &block) {
        block.cleanDxfPaths();
        blockPolygons.append(dxfBlockPolygons(block, limits));
    });
    // Nesting a part without one of its outlines would cut something else than was drawn.
    if (limits.refusedVertices > 0) {
        emit errorReported(tooDetailedOutlineMessage(fileName, limits));
        return 0;
    }
    int counter = 0;
    int added = 0;
    const qsizetype firstRow = m_parts.size();
    for (const QList<QPolygonF> &polygons : std::as_const(blockPolygons)) {
        if (polygons.isEmpty())
            continue;
        logRawPolygons(baseName, polygons);
        added += buildPartsFromPolygons(dropReferenceFrames(polygons), baseName, quantity,
                                        QStringLiteral("dxf"), &counter);
    }
    if (!receiver.unitStated) {
        for (qsizetype row = firstRow; row < m_parts.size(); ++row)
            m_parts[row].statusNote = dxfNoUnitNote();
    }
    if (added == 0) {
        emit errorReported(QStringLiteral("DXF parsed but no closed polygons found in %1.").arg(fileName));
        return 0;
    }
    if (limits.simplified > 0)
        emit noticeReported(simplifiedOutlinesNotice(fileName, limits));
    finishDrawingImport(added);
    return added;
}

int NestingController::importImage(const QString &fileUrl)
{
    const QString path = toLocalFilePath(fileUrl);
    const QSize pixels = imagePixelSize(path);
    if (pixels.isEmpty()) {
        emit errorReported(QStringLiteral("Could not read image: %1").arg(path));
        return 0;
    }
    const double width = pixels.width() * kImageMmPerPixel;
    const double height = pixels.height() * kImageMmPerPixel;
    NestingPartEntry part;
    part.name = QFileInfo(path).baseName() + QStringLiteral(" (image bbox)");
    part.sequence = int(m_parts.size());
    part.valid = true;
    part.checked = true;
    part.qty = std::clamp(m_machineQuantity, 1, kMaxPartQuantity);
    part.bounds = QRectF(0.0, 0.0, width, height);
    part.statusNote = QStringLiteral("bbox only");
    part.warning = true;
    QPolygonF outline(QRectF(0.0, 0.0, width, height));
    part.polygons = {outline};
    m_parts.append(part);
    finishPartListChange();
    emit noticeReported(QStringLiteral("Image traced as bounding-box only. Real edge-tracing "
                                       "(image → polygon) is not yet implemented."));
    return 1;
}

void NestingController::addFillerParts(const QString &fileUrl)
{
    if (m_isRunning) {
        emit errorReported(QStringLiteral("Wait for the current run to finish."));
        return;
    }
    const qsizetype before = m_parts.size();
    m_fillerImport = true;
    if (fileUrl.toLower().endsWith(QLatin1String(".svg")))
        importSvg(fileUrl);
    else
        importDxf(fileUrl);
    m_fillerImport = false;
    // A failed import has already said why, and the job's list is as it was.
    if (m_parts.size() <= before)
        return;
    const QList<NestingPartEntry> fillers = m_parts.mid(before);
    m_parts.resize(before);
    partRowEdited();
    appendFillerEntries(fillers);
    emit requestTabIndex(3);
}
