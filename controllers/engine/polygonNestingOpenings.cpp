// The working set of the hole-first pass: openings, shape classes, the neighbour grid and the
// record of a seated filler.
#include "polygonNestingGeometry.h"
#include "polygonNestingHoleFirst.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace HoleFirst {

using NestGeometry::polygonArea;
using NestGeometry::translateGroup;

// Compares bounding boxes, so a true answer makes the pair worth trying but does not prove that
// the outlines fit. The filler's box is widened by the spacing on both sides and tried upright and
// after a quarter turn, with 0.01 of slack. A 10 by 20 filler at spacing 1 needs 12 by 22, so a
// hole of 22 by 12 admits it through the second clause.
bool admitsFiller(const QRectF &hole, const QRectF &filler, double spacing)
{
    const double W = hole.width(), H = hole.height();
    const double pw = filler.width() + 2.0 * spacing, ph = filler.height() + 2.0 * spacing;
    return (pw <= W + 0.01 && ph <= H + 0.01) || (ph <= W + 0.01 && pw <= H + 0.01);
}

// Takes the largest of three lower bounds, so a big sheet is cut into about 48 cells along its
// longer side and a small one does not get tiny cells. For a 3000 by 1500 sheet at spacing 5 the
// candidates are 62.5, 40 and 25, which gives 62.5.
double gridCellSize(const QRectF &sheet, double spacing)
{
    return std::max({std::max(sheet.width(), sheet.height()) / 48.0, 8.0 * spacing, 25.0});
}

namespace {

// Cells beyond this many around the sheet all fold into the outermost one.
constexpr qint32 kGridMargin = 4;

// The limits are tested on the double, before the cast, because converting an out-of-range double
// to an integer is undefined.
qint32 cellIndex(double coordinate, double cell, qint32 lo, qint32 hi)
{
    const double index = std::floor(coordinate / cell);
    if (!(index >= double(lo)))  // also NaN
        return lo;
    if (index > double(hi))
        return hi;
    return qint32(index);
}

// The bound of 1e9 leaves room for the constructor to add or subtract kGridMargin without
// overflowing qint32.
qint32 safeIndex(double v)
{
    if (!std::isfinite(v))
        return 0;
    return qint32(std::clamp(v, -1.0e9, 1.0e9));
}

// The bytes are in host order, which is enough for keys that are compared within one process.
void appendInt64(QByteArray &bytes, qint64 value)
{
    char raw[sizeof value];
    qToUnaligned(value, raw);
    bytes.append(raw, sizeof value);
}

qint64 thousandths(double v)
{
    return qint64(std::llround(v * 1000.0));
}

bool usableHole(const QPolygonF &hole)
{
    return hole.size() > 2 && polygonArea(hole) > 1.0;
}

} // namespace

// A zero, negative or non-finite cell size falls back to 25, so the divisions below are always
// defined. With cells of 25 and an area from 0 to 100, the columns run from 0 - 4 = -4 to 4 + 4 =
// 8.
NeighbourGrid::NeighbourGrid(double cellSize, const QRectF &area)
    : m_cell(cellSize > 0.0 && std::isfinite(cellSize) ? cellSize : 25.0)
{
    const QRectF a = area.normalized();
    m_minX = safeIndex(std::floor(a.left() / m_cell)) - kGridMargin;
    m_maxX = safeIndex(std::floor(a.right() / m_cell)) + kGridMargin;
    m_minY = safeIndex(std::floor(a.top() / m_cell)) - kGridMargin;
    m_maxY = safeIndex(std::floor(a.bottom() / m_cell)) + kGridMargin;
}

// Both ends are inclusive. insert and neighbours must both go through this clamping: two
// rectangles that overlap far outside the area then still meet in the same border cell.
NeighbourGrid::CellRange NeighbourGrid::range(const QRectF &rect) const
{
    const QRectF r = rect.normalized();
    return {cellIndex(r.left(), m_cell, m_minX, m_maxX),
            cellIndex(r.left() + r.width(), m_cell, m_minX, m_maxX),
            cellIndex(r.top(), m_cell, m_minY, m_maxY),
            cellIndex(r.top() + r.height(), m_cell, m_minY, m_maxY)};
}

void NeighbourGrid::insert(int index, const QRectF &rect)
{
    const CellRange c = range(rect);
    for (qint32 iy = c.y0; iy <= c.y1; ++iy) {
        for (qint32 ix = c.x0; ix <= c.x1; ++ix)
            m_cells[key(ix, iy)].append(index);
    }
}

// Returns candidates that share a cell with the rectangle. They need not overlap it, so the caller
// still has to test them.
QList<int> NeighbourGrid::neighbours(const QRectF &rect) const
{
    if (m_cells.isEmpty())
        return {};
    const CellRange c = range(rect);
    // A rectangle is stored in each cell it covers, so the same index can turn up several times.
    QSet<int> found;
    for (qint32 iy = c.y0; iy <= c.y1; ++iy) {
        for (qint32 ix = c.x0; ix <= c.x1; ++ix) {
            const auto it = m_cells.constFind(key(ix, iy));
            if (it == m_cells.constEnd())
                continue;
            for (int index : it.value())
                found.insert(index);
        }
    }
    QList<int> result(found.begin(), found.end());
    // QSet has no fixed iteration order; sorting makes the result repeatable.
    std::sort(result.begin(), result.end());
    return result;
}

// The point count comes first, then each point as an offset from the origin. Start point and
// direction remain part of the key, so the same outline listed from another vertex gets a
// different one.
QByteArray loopKey(const QPolygonF &loop, const QPointF &origin)
{
    QByteArray key;
    key.reserve(int(8 * (1 + 2 * loop.size())));
    appendInt64(key, loop.size());
    for (const QPointF &p : loop) {
        appendInt64(key, thousandths(p.x() - origin.x()));
        appendInt64(key, thousandths(p.y() - origin.y()));
    }
    return key;
}

// Holes are measured from the contour's first point, not from their own, so a moved copy gets the
// same signature while a hole shifted within the part changes it. A turned copy counts as another
// shape.
QByteArray shapeSignature(const PolygonGroup &filler)
{
    const QPointF origin = filler.contour.isEmpty() ? QPointF(0, 0) : filler.contour.first();
    const QByteArray contourKey = loopKey(filler.contour, origin);
    QList<QByteArray> holeKeys;
    for (const QPolygonF &hole : filler.holes)
        holeKeys.append(loopKey(hole, origin));
    // The order in which a part lists its holes must not split it into a separate class.
    std::sort(holeKeys.begin(), holeKeys.end());

    QByteArray signature;
    char tag[sizeof(qint32)];
    qToUnaligned(qint32(1), tag);
    signature.append(tag, sizeof tag);
    // Each key is preceded by its length, so bytes cannot pass from one loop to the next and make
    // two different shapes look alike.
    appendInt64(signature, contourKey.size());
    signature.append(contourKey);
    appendInt64(signature, holeKeys.size());
    for (const QByteArray &holeKey : std::as_const(holeKeys)) {
        appendInt64(signature, holeKey.size());
        signature.append(holeKey);
    }
    return signature;
}

// Fills two lists parallel to the fillers: the class number and the index of the first filler in
// that class. Shapes A, B, A give classes 0, 1, 0 and representatives 0, 1, 0.
ShapeClasses classifyShapes(const QList<PolygonGroup> &fillers)
{
    ShapeClasses classes;
    QHash<QByteArray, int> classOf;
    QHash<int, int> firstOf;
    for (qsizetype f = 0; f < fillers.size(); ++f) {
        const QByteArray signature = shapeSignature(fillers[f]);
        auto it = classOf.constFind(signature);
        // The size is read before the insertion, so classes are numbered 0, 1, 2 in order of first
        // appearance.
        if (it == classOf.constEnd())
            it = classOf.insert(signature, int(classOf.size()));
        classes.fillerClass.append(it.value());
        auto first = firstOf.constFind(it.value());
        if (first == firstOf.constEnd())
            first = firstOf.insert(it.value(), int(f));
        classes.shapeRepresentative.append(first.value());
    }
    return classes;
}

// Members are initialised in the order the class declares them, so sheet has to be declared before
// grid, which takes its cell size and extent from it.
HoleFirstPass::HoleFirstPass(PolygonNesting &engine, const QList<PolygonGroup> &fillers)
    : engine(engine)
    , fillers(fillers)
    , spacing(engine.spacing)
    , sheet(engine.container.boundingRect())
    , fillerShapes(size_t(fillers.size()))
    , grid(gridCellSize(sheet, engine.spacing), sheet)
    , seated(size_t(fillers.size()), false)
{
}

const FillerShape &HoleFirstPass::fillerBounds(int i)
{
    FillerShape &shape = fillerShapes[size_t(i)];
    if (!shape.boundsReady) {
        shape.bounds = fillers[i].contour.boundingRect();
        shape.boundsReady = true;
    }
    return shape;
}

// Keeps the holes that at least one filler's box could enter. The stored group number is a
// position in placed; it matches workingGroups when buildWorkingSet fills an empty set from the
// same list.
QList<Opening> HoleFirstPass::collectOpenings(const QList<PolygonGroup> &placed)
{
    QList<Opening> found;
    for (qsizetype g = 0; g < placed.size(); ++g) {
        const QList<QPolygonF> &holes = placed[g].holes;
        for (qsizetype h = 0; h < holes.size(); ++h) {
            if (!usableHole(holes[h]))
                continue;
            const QRectF bounds = holes[h].boundingRect();
            for (qsizetype j = 0; j < fillers.size(); ++j) {
                if (admitsFiller(bounds, fillerBounds(int(j)).bounds, spacing)) {
                    found.append({holes[h], bounds, polygonArea(holes[h]), int(g), int(h)});
                    // One admissible filler is enough; going on would add the same hole again.
                    break;
                }
            }
        }
    }
    return found;
}

// The four lists and the grid share one index, so a group has to enter all of them together. The
// sheetGroups copy is shifted to put the sheet's top left corner at the origin.
void HoleFirstPass::appendWorkingGroup(const PolygonGroup &group)
{
    const int index = int(workingGroups.size());
    workingGroups.append(group);
    sheetGroups.append(translateGroup(group, -sheet.left(), -sheet.top()));
    groupRegions.append(Region(QList<QPolygonF>{group.contour} + group.holes));
    groupBounds.append(groupRegions.last().bounds());
    grid.insert(index, groupBounds.last());
}

void HoleFirstPass::buildWorkingSet(const QList<PolygonGroup> &placed)
{
    const qsizetype capacity = placed.size() + fillers.size();
    workingGroups.reserve(capacity);
    sheetGroups.reserve(capacity);
    groupRegions.reserve(capacity);
    groupBounds.reserve(capacity);
    for (const PolygonGroup &group : placed)
        appendWorkingGroup(group);
}

// Seating a part can open new places: its own holes are offered to the fillers still waiting. This
// appends to openings, so references into that list may not survive the call.
void HoleFirstPass::seatFiller(int fillerIndex, const PolygonGroup &seat)
{
    seatedGroups.append(seat);
    const int host = int(workingGroups.size());
    appendWorkingGroup(seat);
    for (qsizetype h = 0; h < seat.holes.size(); ++h) {
        const QPolygonF &hole = seat.holes[h];
        if (!usableHole(hole))
            continue;
        const QRectF bounds = hole.boundingRect();
        for (qsizetype j = 0; j < fillers.size(); ++j) {
            // The flag of the filler being seated is set at the end, so it has to be excluded by
            // index here.
            if (j == fillerIndex || seated[size_t(j)])
                continue;
            if (admitsFiller(bounds, fillerBounds(int(j)).bounds, spacing)) {
                openings.append({hole, bounds, polygonArea(hole), host, int(h)});
                break;
            }
        }
    }
    seated[size_t(fillerIndex)] = true;
}

} // namespace HoleFirst
