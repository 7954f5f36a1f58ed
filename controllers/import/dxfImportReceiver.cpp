// The DXF receiver of the parts import: blocks, chaining of lines and arcs, simple entities,
// polylines, solids, dimensions, inserts and hatches as painter paths.
#include "dxfImport.h"
#include "dxfImportGeometry.h"
#include "importCancel.h"
#include "importRefusal.h"
#include "loopSearch.h"
#include "polygonNestingGeometry.h"

#include <QDebug>
#include <QLineF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

bool meets(QPointF a, QPointF b) { return std::fabs(a.x() - b.x()) < 1e-6 && std::fabs(a.y() - b.y()) < 1e-6; }

QPointF xy(const DRW_Coord &c) { return QPointF(c.x, c.y); }

QPointF firstPoint(const QPainterPath &path)
{
    const QPainterPath::Element e = path.elementAt(0);
    return QPointF(e.x, e.y);
}

// Millimetres per unit of the DXF unit codes 1 to 20.
double millimetresPerUnitCode(int code)
{
    static constexpr double table[] = {
        25.4, 304.8, 1609344.0, 1.0, 10.0, 1000.0, 1.0e6, 2.54e-5, 0.0254, 914.4,
        1.0e-7, 1.0e-6, 1.0e-3, 100.0, 1.0e4, 1.0e5, 1.0e12, 1.495978707e14, 9.4607304725808e18,
        3.0856775814913673e19,
    };
    return table[code - 1];
}

// A count as a whole number, also past the range of the integer types.
QString countText(double count)
{
    return count < 9.0e18 ? QString::number(qint64(count)) : QString::number(count, 'g', 3);
}

// The control-point bounds of the paths together: they hold every curve of them.
QRectF pathsBounds(const QList<QPainterPath> &paths)
{
    QRectF bounds;
    for (const QPainterPath &path : paths)
        bounds = bounds.isNull() ? path.controlPointRect() : bounds.united(path.controlPointRect());
    return bounds;
}

void segment(QPainterPath &path, QPointF a, QPointF b)
{
    path.moveTo(a);
    path.lineTo(b);
}

}

DU_DXF_Reader::~DU_DXF_Reader()
{
    qDeleteAll(blocksByName);
    qDeleteAll(blocks);
}

void DU_DXF_Reader::addHeader(const DRW_Header &header)
{
    DRW_Coord c;
    if (header.getCoord("$EXTMIN", &c))
        extMin = xy(c);
    if (header.getCoord("$EXTMAX", &c))
        extMax = xy(c);
    const double width = std::fabs(extMax.x() - extMin.x());
    const double height = std::fabs(extMax.y() - extMin.y());
    // Only $INSUNITS names the drawing's unit; 0 is "unitless". $MEASUREMENT chooses the hatch
    // patterns and line types a drawing starts with, not its unit: unitless millimetre drawings
    // commonly carry $MEASUREMENT 0. Nor can the extents tell inches from small millimetre parts.
    std::int64_t code = 0;
    unitStated = header.getInteger("$INSUNITS", &code) && code >= 1 && code <= 20;
    unitToMm = unitStated ? millimetresPerUnitCode(static_cast<int>(code)) : 1.0;
    drawingSizeMm = QSizeF(width * unitToMm, height * unitToMm);
}

void DU_DXF_Reader::addLayer(const DRW_Layer &layer)
{
    const QString name = QString::fromStdString(layer.name).toCaseFolded();
    // Flag 1 is frozen; a negative colour is a layer switched off. A later entry of the same
    // name replaces an earlier one.
    if ((layer.flags & 1) || layer.color < 0)
        hiddenLayers.insert(name);
    else
        hiddenLayers.remove(name);
}

bool DU_DXF_Reader::acceptEntity(const std::string &layer, bool paperSpace)
{
    bool hidden = false;
    if (inBlock) {
        // A BLOCK's entities on layer "0" take the layer of the INSERT that places them, which
        // was asked about the INSERT itself; paper space is a matter of where the INSERT stands.
        if (!hiddenLayers.isEmpty()) {
            const QString name = QString::fromStdString(layer).toCaseFolded();
            hidden = name != QLatin1String("0") && hiddenLayers.contains(name);
        }
    } else {
        hidden = paperSpace
                 || (!hiddenLayers.isEmpty() && hiddenLayers.contains(QString::fromStdString(layer).toCaseFolded()));
    }
    if (hidden)
        ++hiddenEntities;
    return !hidden;
}

bool DU_DXF_Reader::onlyHiddenGeometry() const
{
    if (hiddenEntities == 0)
        return false;
    return std::none_of(blocks.cbegin(), blocks.cend(), [](const DxfBlock *block) {
        return !block->isBlock && (!block->paths.isEmpty() || !block->copies.isEmpty());
    });
}

void DU_DXF_Reader::toSheetFrame()
{
    const double s = unitToMm;
    double largest = 0.0;
    auto map = [&](QPainterPath &path) {
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const double x = s * e.x, y = -s * e.y;
            const double m = std::max(std::fabs(x), std::fabs(y));
            largest = std::isnan(m) ? std::numeric_limits<double>::infinity() : std::max(largest, m);
            path.setElementPositionAt(i, x, y);
        }
    };
    const QTransform sheet(s, 0.0, 0.0, -s, 0.0, 0.0);
    for (DxfBlock *block : std::as_const(blocks)) {
        if (block->isBlock)
            continue;
        for (QPainterPath &path : block->paths)
            map(path);
        for (QPainterPath &path : block->annotations)
            map(path);
        for (DxfBlockCopy &copy : block->copies) {
            copy.transform = copy.transform * sheet;
            const QRectF at = copy.transform.mapRect(copySourceBounds(copy));
            const double m = std::max({std::fabs(at.left()), std::fabs(at.right()), std::fabs(at.top()),
                                       std::fabs(at.bottom())});
            largest = std::isnan(m) ? std::numeric_limits<double>::infinity() : std::max(largest, m);
        }
    }
    // The reader keeps drawn coordinates within range; a unit larger than the millimetre can
    // still carry them beyond it.
    if (!(largest <= NestGeometry::kMaxCoordinateMm))
        refuse(coordinateRangeRefusal(importText(QT_TRANSLATE_NOOP("PartImportController", "outline")), largest));
}

void DU_DXF_Reader::settleBlockCopies()
{
    for (DxfBlock *block : std::as_const(blocks)) {
        if (block->isBlock || block->copies.isEmpty())
            continue;
        // Every outline and every copy by its bounds; paths without elements draw nothing.
        QList<QRectF> boxes;
        boxes.reserve(block->paths.size() + block->copies.size());
        for (const QPainterPath &path : std::as_const(block->paths)) {
            if (!path.isEmpty())
                boxes.append(path.controlPointRect());
        }
        const qsizetype firstCopy = boxes.size();
        for (const DxfBlockCopy &copy : std::as_const(block->copies))
            boxes.append(copy.transform.mapRect(copySourceBounds(copy)));
        const QList<bool> apart = boxesApart(boxes, kCopyClearanceMm / 2.0, 64 * boxes.size() + (1 << 20));
        // A copy that meets something is drawn in the file's order, as every other outline is.
        QList<QPainterPath> paths;
        QList<DxfBlockCopy> kept;
        paths.reserve(block->paths.size());
        qsizetype next = 0;
        auto placeCopiesAt = [&](qsizetype at) {
            for (; next < block->copies.size() && block->copies[next].at <= at; ++next) {
                DxfBlockCopy &copy = block->copies[next];
                if (apart[firstCopy + next]) {
                    kept.append(std::move(copy));
                    continue;
                }
                for (const QPainterPath &path : std::as_const(copy.paths))
                    paths.append(copy.transform.map(path));
            }
        };
        for (qsizetype at = 0; at < block->paths.size(); ++at) {
            placeCopiesAt(at);
            paths.append(std::move(block->paths[at]));
        }
        placeCopiesAt(block->paths.size());
        block->paths = std::move(paths);
        block->copies = std::move(kept);
    }
}

bool DU_DXF_Reader::appendBulgedVertices(QPainterPath &path, const QList<QPointF> &points,
                                         const QList<double> &bulges, bool closed, bool joinFirst,
                                         const char *entity)
{
    if (points.isEmpty())
        return true;
    if (joinFirst)
        path.lineTo(points[0]);
    else
        path.moveTo(points[0]);
    // Both limits are millimetres, turned into drawing units.
    const double straightBelow = DxfGeometry::kFlatArcSagittaMm / unitToMm;
    const double reach = NestGeometry::kMaxCoordinateMm / unitToMm;
    auto segment = [&](qsizetype from, qsizetype to) {
        if (bulges[from] == 0.0) {
            path.lineTo(points[to]);
            return true;
        }
        const DxfGeometry::BulgeArc arc = DxfGeometry::bulgeArc(points[from].x(), points[from].y(), points[to].x(),
                                                                points[to].y(), bulges[from], straightBelow, reach);
        if (arc.kind == DxfGeometry::BulgeArc::Unbounded) {
            refuse(badValueRefusal(QString::fromLatin1(entity),
                                   importText("bulge %1 draws an arc beyond %2 mm")
                                       .arg(QString::number(bulges[from], 'g', 3),
                                            QString::number(NestGeometry::kMaxCoordinateMm, 'g', 3))));
            return false;
        }
        DxfGeometry::appendBulgeSegment(path, arc, points[to].x(), points[to].y());
        return true;
    };
    for (qsizetype i = 1; i < points.size(); ++i) {
        if (!segment(i - 1, i))
            return false;
    }
    return !closed || segment(points.size() - 1, 0);
}

void DU_DXF_Reader::newModelSpaceBlock()
{
    auto *block = new DxfBlock;
    block->name = fileBaseName;
    blocks.append(block);
    currentBlock = block;
}

void DU_DXF_Reader::ensureModelSpace()
{
    if (!inBlock && (!currentBlock || currentBlock->isBlock))
        newModelSpaceBlock();
}

void DU_DXF_Reader::addToCurrentBlock(const QPainterPath &path)
{
    if (currentBlock)
        currentBlock->paths.append(path);
}

void DU_DXF_Reader::addAnnotation(const QPainterPath &path)
{
    if (currentBlock)
        currentBlock->annotations.append(path);
}

void DU_DXF_Reader::finishChain()
{
    // A chain holding only its start point carries no outline.
    if (!currentPath.isEmpty())
        addToCurrentBlock(currentPath);
    currentPath = QPainterPath();
}

void DU_DXF_Reader::closeChainIfLooped()
{
    if (currentPath.elementCount() > 1 && meets(currentPath.currentPosition(), firstPoint(currentPath))) {
        currentPath.closeSubpath();
        finishChain();
    }
}

void DU_DXF_Reader::closeSolidStrip()
{
    if (solidStripA.isEmpty() || !currentBlock)
        return;
    QPainterPath path;
    path.moveTo(solidStripA.first());
    for (const QPointF &p : solidStripA)
        path.lineTo(p);
    for (auto it = solidStripB.crbegin(); it != solidStripB.crend(); ++it)
        path.lineTo(*it);
    path.closeSubpath();
    addToCurrentBlock(path);
    solidStripA.clear();
    solidStripB.clear();
}

void DU_DXF_Reader::finishRead()
{
    if (!currentBlock || currentBlock->isBlock)
        return;
    closeSolidStrip();
    finishChain();
}

void DU_DXF_Reader::addBlock(const DRW_Block &b)
{
    if (currentBlock) {
        // A model-space SOLID strip ends where the BLOCK starts.
        if (!currentBlock->isBlock)
            closeSolidStrip();
        if (!currentPath.isEmpty())
            finishChain();
    }
    currentPath = QPainterPath();
    auto *block = new DxfBlock;
    block->name = QString::fromStdString(b.name);
    block->basePoint = xy(b.basePoint);
    block->isBlock = true;
    block->serial = ++m_lastBlockSerial;
    if (blocksMissing.contains(block->name) && !blocksDefinedLate.contains(block->name))
        blocksDefinedLate.append(block->name);
    if (DxfBlock *earlier = blocksByName.value(block->name))
        delete earlier;
    // What any block would place may change with this one: a block inserted by others may be
    // defined only now, or defined again; and a record freed above may come back at the same
    // address for another block.
    m_blockCosts.clear();
    m_blockBounds.clear();
    blocksByName.insert(block->name, block);
    currentBlock = block;
    inBlock = true;
}

void DU_DXF_Reader::endBlock()
{
    if (!currentBlock)
        return;
    closeSolidStrip();
    if (!currentPath.isEmpty())
        finishChain();
    currentPath = QPainterPath();
    inBlock = false;
    currentBlock = nullptr;
}

void DU_DXF_Reader::addPoint(const DRW_Point &point)
{
    ensureModelSpace();
    const QPointF p = xy(point.basePoint);
    QPainterPath path;
    segment(path, p - QPointF(0.5, 0), p + QPointF(0.5, 0));
    segment(path, p - QPointF(0, 0.5), p + QPointF(0, 0.5));
    addToCurrentBlock(path);
}

void DU_DXF_Reader::addLine(const DRW_Line &line)
{
    ensureModelSpace();
    const QPointF p1 = xy(line.basePoint);
    const QPointF p2 = xy(line.secPoint);
    if (currentPath.isEmpty()) {
        currentPath = QPainterPath();
        segment(currentPath, p1, p2);
    } else {
        const QPointF c = currentPath.currentPosition();
        const QPointF f = firstPoint(currentPath);
        if (meets(p1, c)) {
            currentPath.lineTo(p2);
        } else if (meets(p2, c)) {
            currentPath.lineTo(p1);
        } else if (meets(p1, f) || meets(p2, f)) {
            // The line goes in front of the chain, ending at its first point.
            QPainterPath front;
            if (meets(p1, f))
                segment(front, p2, p1);
            else
                segment(front, p1, p2);
            front.connectPath(currentPath);
            currentPath = front;
        } else {
            finishChain();
            segment(currentPath, p1, p2);
        }
    }
    closeChainIfLooped();
}

void DU_DXF_Reader::addArc(const DRW_Arc &arc)
{
    ensureModelSpace();
    const double cx = arc.basePoint.x, cy = arc.basePoint.y, r = arc.radious;
    double a0 = arc.staangle, a1 = arc.endangle;
    // Angles far outside one turn name the same points as their remainder.
    if (std::fabs(a0) > 4 * kPi || std::fabs(a1) > 4 * kPi) {
        a0 = std::fmod(a0, 2 * kPi);
        a1 = std::fmod(a1, 2 * kPi);
    }
    const QPointF s(cx + r * std::cos(a0), cy + r * std::sin(a0));
    const QPointF e(cx + r * std::cos(a1), cy + r * std::sin(a1));
    auto forward = [&] { DxfGeometry::appendArcAsCubics(currentPath, cx, cy, r, a0, a0 > a1 ? a1 + 2 * kPi : a1); };
    if (!currentPath.isEmpty() && meets(s, currentPath.currentPosition())) {
        forward();
    } else if (!currentPath.isEmpty() && meets(e, currentPath.currentPosition())) {
        // Traversed clockwise so that the chain continues from the arc's start point.
        DxfGeometry::appendArcAsCubics(currentPath, cx, cy, r, a1, a0 > a1 ? a0 - 2 * kPi : a0);
    } else {
        finishChain();
        currentPath.moveTo(s);
        forward();
    }
    closeChainIfLooped();
}

void DU_DXF_Reader::addCircle(const DRW_Circle &circle)
{
    ensureModelSpace();
    const double r = circle.radious;
    QPainterPath path;
    path.addEllipse(QRectF(circle.basePoint.x - r, circle.basePoint.y - r, 2 * r, 2 * r));
    addToCurrentBlock(path);
}

void DU_DXF_Reader::addEllipse(const DRW_Ellipse &ellipse)
{
    ensureModelSpace();
    addToCurrentBlock(DxfGeometry::ellipseOutline(ellipse));
}

void DU_DXF_Reader::addLWPolyline(const DRW_LWPolyline &polyline)
{
    ensureModelSpace();
    if (polyline.vertlist.empty())
        return;
    // The reader delivers the vertices in world coordinates; bulges follow the mapping.
    QList<QPointF> points;
    QList<double> bulges;
    points.reserve(qsizetype(polyline.vertlist.size()));
    bulges.reserve(qsizetype(polyline.vertlist.size()));
    for (const DRW_Vertex2D &v : polyline.vertlist) {
        points.append(QPointF(v.x, v.y));
        bulges.append(v.bulge);
    }
    QPainterPath path;
    path.reserve(int(std::min<qsizetype>(points.size() + 1, std::numeric_limits<int>::max())));
    if (appendBulgedVertices(path, points, bulges, polyline.flags & 1, false, "LWPOLYLINE"))
        addToCurrentBlock(path);
}

void DU_DXF_Reader::addPolyline(const DRW_Polyline &polyline)
{
    ensureModelSpace();
    if (polyline.vertlist.empty()) {
        qWarning() << "addPolyline: No vertices in the list";
        return;
    }
    QList<QPointF> points;
    QList<double> bulges;
    for (const DRW_Vertex &v : polyline.vertlist) {
        points.append(xy(v.basePoint));
        bulges.append(v.bulge);
    }
    QPainterPath path;
    if (appendBulgedVertices(path, points, bulges, polyline.flags & 1, false, "POLYLINE"))
        addToCurrentBlock(path);
}

void DU_DXF_Reader::addSpline(const DRW_Spline *spline)
{
    if (!spline)
        return;
    ensureModelSpace();
    if (spline->degree > kMaxSplineDegree) {
        refuse(badValueRefusal(QStringLiteral("SPLINE"),
                               importText("degree %1; at most %2").arg(spline->degree).arg(kMaxSplineDegree)));
        return;
    }
    const QPainterPath path = DxfGeometry::splineOutline(*spline);
    if (path.elementCount() > 0)
        addToCurrentBlock(path);
}

void DU_DXF_Reader::addTrace(const DRW_Trace &t)
{
    ensureModelSpace();
    QPainterPath path;
    path.moveTo(xy(t.basePoint));
    path.lineTo(xy(t.secPoint));
    path.lineTo(xy(t.fourPoint));
    path.lineTo(xy(t.thirdPoint));
    path.closeSubpath();
    addToCurrentBlock(path);
}

void DU_DXF_Reader::add3dFace(const DRW_3Dface &f)
{
    ensureModelSpace();
    QPainterPath path;
    path.moveTo(xy(f.basePoint));
    path.lineTo(xy(f.secPoint));
    path.lineTo(xy(f.thirdPoint));
    path.lineTo(xy(f.fourPoint));
    path.closeSubpath();
    addToCurrentBlock(path);
}

void DU_DXF_Reader::addSolid(const DRW_Solid &solid)
{
    // Model-space SOLIDs get a block too; their strip is closed by finishRead.
    ensureModelSpace();
    if (!currentBlock) {
        qWarning() << "No current block available to add solid.";
        return;
    }
    if (solidStripA.isEmpty()) {
        solidStripA << xy(solid.basePoint) << xy(solid.secPoint);
        solidStripB << xy(solid.thirdPoint) << xy(solid.fourPoint);
    } else {
        solidStripA << xy(solid.secPoint);
        solidStripB << xy(solid.fourPoint);
    }
}

void DU_DXF_Reader::addLeader(const DRW_Leader *leader)
{
    if (!leader || leader->vertexlist.empty())
        return;
    ensureModelSpace();
    QPainterPath path;
    path.moveTo(xy(leader->vertexlist.front()));
    for (size_t i = 1; i < leader->vertexlist.size(); ++i)
        path.lineTo(xy(leader->vertexlist[i]));
    addAnnotation(path);
}

void DU_DXF_Reader::addHatch(const DRW_Hatch *hatch)
{
    if (!hatch || hatch->looplist.empty())
        return;
    ensureModelSpace();
    for (const DRW_HatchLoop &loop : hatch->looplist) {
        QPainterPath path;
        if (loop.type & 2) {
            QList<QPointF> points;
            QList<double> bulges;
            for (const DRW_Vertex2D &v : loop.polyline.vertlist) {
                points.append(QPointF(v.x, v.y));
                bulges.append(v.bulge);
            }
            if (!appendBulgedVertices(path, points, bulges, loop.polyline.flags & 1, path.elementCount() > 0,
                                      "HATCH"))
                return;
        }
        for (const DRW_HatchEdge &e : loop.objlist) {
            const bool empty = path.elementCount() == 0;
            switch (e.type) {
            case DRW_HatchEdge::Line:
                if (empty)
                    path.moveTo(xy(e.basePoint));
                path.lineTo(xy(e.secPoint));
                break;
            case DRW_HatchEdge::Arc: {
                // A clockwise edge stores its angles as 360° minus the angle and runs clockwise
                // from the first to the second. The arc is exact, like every other arc, so that a
                // boundary along a drawn outline repeats it.
                double a0 = e.staangle, a1 = e.endangle;
                // Angles far outside one turn name the same points as their remainder, as for an
                // ARC; kept as written, their turns would multiply the outline.
                if (std::fabs(a0) > 4 * kPi || std::fabs(a1) > 4 * kPi) {
                    a0 = std::fmod(a0, 2 * kPi);
                    a1 = std::fmod(a1, 2 * kPi);
                }
                if (e.isccw) {
                    if (a1 < a0)
                        a1 += 2 * kPi;
                } else {
                    a0 = -a0;
                    a1 = -a1;
                    if (a1 > a0)
                        a1 -= 2 * kPi;
                }
                const QPointF c = xy(e.basePoint);
                const QPointF s = c + e.radious * QPointF(std::cos(a0), std::sin(a0));
                if (empty)
                    path.moveTo(s);
                else if (!meets(path.currentPosition(), s))
                    path.lineTo(s);
                DxfGeometry::appendArcAsCubics(path, c.x(), c.y(), e.radious, a0, a1);
                break;
            }
            case DRW_HatchEdge::Ellipse: {
                // Clockwise elliptic edges store their parameters like clockwise arcs.
                std::vector<QPointF> points;
                if (e.isccw) {
                    points = DxfGeometry::sampledEllipseArc(xy(e.basePoint), xy(e.secPoint), e.radious, e.staangle,
                                                            e.endangle);
                } else {
                    points = DxfGeometry::sampledEllipseArc(xy(e.basePoint), xy(e.secPoint), e.radious,
                                                            -e.endangle, -e.staangle);
                    std::reverse(points.begin(), points.end());
                }
                for (size_t i = 0; i < points.size(); ++i) {
                    if (i == 0 && empty)
                        path.moveTo(points[i]);
                    else
                        path.lineTo(points[i]);
                }
                break;
            }
            default:
                break; // spline edges are left out
            }
        }
        if (path.elementCount() > 0) {
            path.closeSubpath();
            addToCurrentBlock(path);
        }
    }
}

void DU_DXF_Reader::addInsert(const DRW_Insert &insert)
{
    if (inBlock) {
        // Expanded when the enclosing block is inserted.
        if (currentBlock)
            currentBlock->inserts.append(insert);
        return;
    }
    if (!refusal.isEmpty())
        return;
    const QString name = QString::fromStdString(insert.name);
    if (!blocksByName.contains(name)) {
        noteMissingBlock(name);
        return;
    }
    ensureModelSpace();
    const QString entity = QStringLiteral("INSERT of block \"%1\"").arg(name);
    // Everything the insert would place is counted first, so that a drawing past the limits is
    // refused before it takes the time and memory that placing would.
    QList<const DxfBlock *> stack;
    const InsertCost cost = insertCost(insert, 0, stack);
    auto over = [&](double placed, double adding, double limit, const char *what) {
        if (placed + adding <= limit)
            return false;
        refuse(importRefusal(importText(QT_TRANSLATE_NOOP("PartImportController", "Drawing too large to import")),
                             entity,
                             importText("%1 %2; at most %3")
                                 .arg(countText(placed + adding), importText(what), countText(limit))));
        return true;
    };
    if (cost.tooDeep) {
        refuse(tooLargeRefusal(entity, kMaxInsertDepth + 1, kMaxInsertDepth,
                               importText(QT_TRANSLATE_NOOP("PartImportController", "nested levels"))));
        return;
    }
    if (over(m_inserted.outlines, cost.outlines, kMaxInsertedOutlines, QT_TRANSLATE_NOOP("PartImportController", "outlines"))
        || over(m_inserted.elements, cost.elements, kMaxInsertedElements,
                QT_TRANSLATE_NOOP("PartImportController", "path elements"))
        || over(m_inserted.copies, cost.copies, kMaxInsertedCopies, QT_TRANSLATE_NOOP("PartImportController", "copies")))
        return;
    m_inserted.copies += cost.copies;
    m_inserted.outlines += cost.outlines;
    m_inserted.elements += cost.elements;
    if (shareBlockCopies && currentBlock) {
        // Room for the copies ahead, growing by at least half so that many small inserts do not
        // move the list each time.
        QList<DxfBlockCopy> &copies = currentBlock->copies;
        const qsizetype wanted = copies.size() + qsizetype(cost.copies);
        if (wanted > copies.capacity())
            copies.reserve(std::max(wanted, copies.capacity() + copies.capacity() / 2));
    }
    stack.clear();
    placeInsert(insert, QTransform(), 0, stack, entity);
}

bool DU_DXF_Reader::spendGlyphs(const QString &text, const char *entity)
{
    if (!refusal.isEmpty())
        return false;
    qsizetype letters = 0;
    for (const QChar c : text)
        letters += c.isSpace() ? 0 : 1;
    m_glyphs += letters;
    if (m_glyphs <= kMaxTextGlyphs)
        return true;
    refuse(importRefusal(importText(QT_TRANSLATE_NOOP("PartImportController", "Drawing too large to import")),
                         QString::fromLatin1(entity),
                         importText("%1 letters; at most %2").arg(m_glyphs).arg(kMaxTextGlyphs)));
    return false;
}

void DU_DXF_Reader::refuse(const QString &reason)
{
    if (refusal.isEmpty())
        refusal = reason;
}

void DU_DXF_Reader::noteText(const QPainterPath &outline)
{
    if (!currentBlock)
        return;
    currentBlock->hasText = true;
    if (outline.isEmpty())
        return;
    if (currentBlock->isBlock)
        ++currentBlock->texts;
    else
        ++textsCut;
}

void DU_DXF_Reader::noteMissingBlock(const QString &name)
{
    if (!blocksMissing.contains(name))
        blocksMissing.append(name);
}

DU_DXF_Reader::InsertCost DU_DXF_Reader::insertCost(const DRW_Insert &insert, int depth,
                                                    QList<const DxfBlock *> &stack)
{
    // The same blocks are skipped here as by placeInsert, so the count is what would be placed.
    const DxfBlock *block = blocksByName.value(QString::fromStdString(insert.name));
    if (!block || stack.contains(block))
        return {};
    if (depth >= kMaxInsertDepth) {
        InsertCost deep;
        deep.tooDeep = true;
        return deep;
    }
    const double copies = double(std::max(1, insert.colcount)) * double(std::max(1, insert.rowcount));
    const InsertCost one = blockCost(*block, depth, stack);
    return {copies * (1.0 + one.copies), copies * one.outlines, copies * one.elements, one.tooDeep};
}

DU_DXF_Reader::InsertCost DU_DXF_Reader::blockCost(const DxfBlock &block, int depth, QList<const DxfBlock *> &stack)
{
    // A block's own cost does not depend on where it is inserted, except for the inserts it skips
    // as self-inserting or too deep; only a block met at the top of a count is kept for reuse.
    if (depth == 0) {
        if (const auto it = m_blockCosts.constFind(&block); it != m_blockCosts.cend())
            return *it;
    }
    InsertCost cost;
    for (const QPainterPath &path : block.paths) {
        cost.outlines += 1;
        cost.elements += path.elementCount();
    }
    for (const QPainterPath &path : block.annotations) {
        cost.outlines += 1;
        cost.elements += path.elementCount();
    }
    stack.append(&block);
    for (const DRW_Insert &nested : block.inserts) {
        const InsertCost n = insertCost(nested, depth + 1, stack);
        cost.copies += n.copies;
        cost.outlines += n.outlines;
        cost.elements += n.elements;
        cost.tooDeep = cost.tooDeep || n.tooDeep;
        // Past any limit the exact figure does not matter; stop before it costs time.
        if (cost.tooDeep || cost.copies > kMaxInsertedCopies || cost.outlines > kMaxInsertedOutlines
            || cost.elements > kMaxInsertedElements)
            break;
    }
    stack.removeLast();
    if (depth == 0)
        m_blockCosts.insert(&block, cost);
    return cost;
}

const QRectF &DU_DXF_Reader::copySourceBounds(const DxfBlockCopy &copy)
{
    auto it = m_copySourceBounds.find(copy.source);
    if (it == m_copySourceBounds.end())
        it = m_copySourceBounds.insert(copy.source, pathsBounds(copy.paths));
    return *it;
}

const QRectF &DU_DXF_Reader::blockBounds(const DxfBlock &block)
{
    auto it = m_blockBounds.find(&block);
    if (it == m_blockBounds.end()) {
        const QRectF paths = pathsBounds(block.paths), annotations = pathsBounds(block.annotations);
        it = m_blockBounds.insert(&block, paths.isNull() ? annotations
                                          : annotations.isNull() ? paths : paths.united(annotations));
    }
    return *it;
}

// Places every copy of an insert (arrays included); outer maps the insert's own coordinates to
// model space. False when a copy was refused and placing stopped.
bool DU_DXF_Reader::placeInsert(const DRW_Insert &insert, const QTransform &outer, int depth,
                                QList<const DxfBlock *> &stack, const QString &entity)
{
    const QString name = QString::fromStdString(insert.name);
    const DxfBlock *block = blocksByName.value(name);
    if (!block) {
        noteMissingBlock(name);
        return true;
    }
    if (stack.contains(block)) {
        qWarning() << "Block inserts itself, skipped:" << name;
        return true;
    }
    if (depth >= kMaxInsertDepth) {
        qWarning() << "Nested inserts deeper than" << kMaxInsertDepth << "levels skipped:" << name;
        return true;
    }
    const int columns = std::max(1, insert.colcount);
    const int rows = std::max(1, insert.rowcount);
    const double degrees = insert.angle * 180.0 / kPi;
    const QPointF along(std::cos(insert.angle), std::sin(insert.angle));
    const QPointF across(-along.y(), along.x());
    stack.append(block);
    bool placed = true;
    for (int row = 0; row < rows && placed; ++row) {
        for (int column = 0; column < columns && placed; ++column) {
            const QPointF at = xy(insert.basePoint) + along * (column * insert.colspace)
                               + across * (row * insert.rowspace);
            // Block coordinates relative to the base point, scaled, turned and moved to the copy.
            QTransform t;
            t.translate(at.x(), at.y());
            t.rotate(degrees);
            t.scale(insert.xscale, insert.yscale);
            t.translate(-block->basePoint.x(), -block->basePoint.y());
            placed = placeBlock(*block, t * outer, depth, stack, entity);
        }
    }
    stack.removeLast();
    return placed;
}

bool DU_DXF_Reader::placeBlock(const DxfBlock &block, const QTransform &transform, int depth,
                               QList<const DxfBlock *> &stack, const QString &entity)
{
    if (ImportCancel::requested())
        return false;
    const QRectF &bounds = blockBounds(block);
    if (!bounds.isNull()) {
        // A copy placed far out would be beyond what the clean-up and the engine can measure.
        const QRectF at = transform.mapRect(bounds);
        const double farthest = std::max({std::fabs(at.left()), std::fabs(at.right()), std::fabs(at.top()),
                                          std::fabs(at.bottom())});
        if (!(farthest <= NestGeometry::kMaxCoordinateMm)) {
            // Not coordinateRangeRefusal: a copy placed by a transform that is not a number says
            // "nan" here, where the shared wording says "inf".
            refuse(importRefusal(importText(QT_TRANSLATE_NOOP("PartImportController", "Coordinate out of range")),
                                 entity,
                                 importText("%1 mm; at most %2 mm")
                                     .arg(QString::number(farthest, 'g', 3),
                                          QString::number(NestGeometry::kMaxCoordinateMm, 'g', 3))));
            return false;
        }
    }
    if (shareBlockCopies && currentBlock && !block.paths.isEmpty()) {
        currentBlock->copies.append({block.paths, transform, block.serial, block.hasText, currentBlock->paths.size()});
    } else {
        for (const QPainterPath &path : block.paths)
            addToCurrentBlock(transform.map(path));
    }
    for (const QPainterPath &path : block.annotations)
        addAnnotation(transform.map(path));
    textsCut += block.texts;
    for (const DRW_Insert &nested : block.inserts) {
        if (!placeInsert(nested, transform, depth + 1, stack, entity))
            return false;
    }
    return true;
}
