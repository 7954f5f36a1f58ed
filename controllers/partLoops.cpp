// Flattening, closing and filtering of drawn outlines.
#include "partLoops.h"

#include "polygonNestingGeometry.h"

#include <QLineF>
#include <QTransform>

namespace {

// Turns drawn paths into closed polygons and sorts out those unfit for use as loops.
// pathToClosedLoops flattens a path into one polygon per subpath and passes each to checkLoop,
// whose verdict decides whether it is kept, listed as skipped or dropped without a record. Lengths
// are in millimetres once flattenOutline has scaled its result back.
constexpr double kMinLoopSizeMm = 0.05;
constexpr double kMinSliverWidthMm = 0.1;

// Curves are flattened a hundred times larger than drawn so that the line segments follow
// arcs far more closely than Qt's fixed flattening tolerance would at millimetre scale.
const QTransform &flattenUp()
{
    static const QTransform up = QTransform::fromScale(100.0, 100.0);
    return up;
}

const QTransform &flattenDown()
{
    static const QTransform down = QTransform::fromScale(0.01, 0.01);
    return down;
}

} // namespace

QList<QPolygonF> flattenOutline(const QPainterPath &path)
{
    QList<QPolygonF> polygons = path.toSubpathPolygons(flattenUp());
    for (QPolygonF &polygon : polygons)
        polygon = flattenDown().map(polygon);
    return polygons;
}

// The tests run in a fixed order, since each relies on those before it. `loop` is written only
// once the ends are known to meet, so it holds the closed polygon for Tiny, Sliver and Kept and is
// left untouched otherwise.
LoopCheck checkLoop(const QPolygonF &polygon, QPolygonF &loop)
{
    if (polygon.size() < 3)
        return LoopCheck::TooFewPoints;
    // Overflowing drawing numbers or transforms give coordinates no later step can use.
    if (!NestGeometry::coordinateProblem(polygon).isEmpty())
        return LoopCheck::Unusable;
    if (QLineF(polygon.first(), polygon.last()).length() > kMaxClosingGapMm)
        return LoopCheck::Open;
    loop = polygon;
    if (loop.first() != loop.last())
        loop.append(loop.first());
    const QRectF box = loop.boundingRect();
    // Both sides must be small; a long, thin loop passes here and is left to the width test below.
    if (box.width() < kMinLoopSizeMm && box.height() < kMinLoopSizeMm)
        return LoopCheck::Tiny;
    // Twice the area over the perimeter approximates the width of a thin loop: 100 by 0.2 mm gives
    // 40 / 200.4, about 0.2, and is kept. A compact loop scores lower than its side, so a 0.15 mm
    // square gives 0.075 and is a sliver.
    const double perimeter = loopPerimeter(loop);
    if (perimeter <= 0.0 || 2.0 * loopArea(loop) / perimeter < kMinSliverWidthMm)
        return LoopCheck::Sliver;
    return LoopCheck::Kept;
}

void pathToClosedLoops(const QPainterPath &path, QList<QPolygonF> &loops,
                       QList<SkippedOutline> &skipped)
{
    for (const QPolygonF &polygon : flattenOutline(path)) {
        QPolygonF loop;
        switch (checkLoop(polygon, loop)) {
        case LoopCheck::Kept:
            loops.append(loop);
            break;
        case LoopCheck::Open:
            // The box comes from `polygon` because checkLoop has not filled `loop` for an open
            // outline.
            skipped.append({SkippedOutline::OpenPath, polygon.boundingRect()});
            break;
        case LoopCheck::Sliver:
            skipped.append({SkippedOutline::Sliver, loop.boundingRect()});
            break;
        case LoopCheck::TooFewPoints:
        case LoopCheck::Unusable:
        case LoopCheck::Tiny:
            break;
        }
    }
}

double loopArea(const QPolygonF &loop)
{
    return NestGeometry::polygonArea(loop);
}

double loopPerimeter(const QPolygonF &loop)
{
    const qsizetype n = loop.size();
    if (n < 2)
        return 0.0;
    double length = 0.0;
    for (qsizetype i = 0; i + 1 < n; ++i)
        length += QLineF(loop[i], loop[i + 1]).length();
    // The closing side is added only when the first point is not repeated, so a 10 mm square
    // measures 40 with four points or five.
    if (loop.first() != loop.last())
        length += QLineF(loop.last(), loop.first()).length();
    return length;
}
