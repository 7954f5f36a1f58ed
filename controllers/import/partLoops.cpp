// Flattening, closing and filtering of drawn outlines.
#include "partLoops.h"

#include "importRefusal.h"
#include "loopRepair.h"
#include "loopSearch.h"
#include "polygonNestingGeometry.h"

#include <QCoreApplication>
#include <QLineF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Vertices simplified as one run. The farthest-vertex split costs up to the square of a run's
// length on an unlucky shape; runs keep that bounded at the price of one forced vertex each.
constexpr qsizetype kSimplifyRun = 2048;

// Marks in `keep` the vertices of loop[from..to] that the outline needs: each range splits at
// its vertex farthest from the chord between its ends while that vertex is beyond the tolerance.
void markNeededVertices(const QPolygonF &loop, qsizetype from, qsizetype to, double toleranceSquared,
                        std::vector<char> &keep)
{
    std::vector<std::pair<qsizetype, qsizetype>> ranges{{from, to}};
    while (!ranges.empty()) {
        const auto [s, e] = ranges.back();
        ranges.pop_back();
        double worst = toleranceSquared;
        qsizetype split = -1;
        for (qsizetype i = s + 1; i < e; ++i) {
            const double d = squaredDistanceToSegment(loop[i], loop[s], loop[e]);
            if (d > worst) {
                worst = d;
                split = i;
            }
        }
        if (split < 0)
            continue;
        keep[size_t(split)] = 1;
        ranges.push_back({s, split});
        ranges.push_back({split, e});
    }
}

// Paths of more elements than this are flattened a run of elements at a time, so that the points
// of a path are counted before they all exist: one polyline of arcs can make hundreds of millions.
constexpr int kFlattenRunElements = 4096;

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

qsizetype pointCount(const QList<QPolygonF> &polygons)
{
    qsizetype count = 0;
    for (const QPolygonF &polygon : polygons)
        count += polygon.size();
    return count;
}

// Elements [from, to) of `path` as a path of their own, led by a move to the point before them
// when `continues` (the first is no move). The elements are copied as they are: they are laid
// down as placeholders, each apart from the one before so that none is left out as a line of no
// length or a curve of no size would be, then moved to their positions. Empty when the path
// operations do not give one element per element (two moves in a row are merged).
QPainterPath pathRun(const QPainterPath &path, int from, int to, bool continues)
{
    QPainterPath run;
    run.reserve(to - from + 1);
    double placeholder = 0.0;
    auto next = [&placeholder] { return QPointF(placeholder += 1.0, 0.0); };
    if (continues)
        run.moveTo(next());
    for (int i = from; i < to; ++i) {
        switch (path.elementAt(i).type) {
        case QPainterPath::MoveToElement:
            run.moveTo(next());
            break;
        case QPainterPath::LineToElement:
            run.lineTo(next());
            break;
        case QPainterPath::CurveToElement: {
            const QPointF c1 = next(), c2 = next();
            run.cubicTo(c1, c2, next());
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            return {};
        }
    }
    const int first = continues ? from - 1 : from;
    if (run.elementCount() != to - first)
        return {};
    for (int k = 0; k < run.elementCount(); ++k) {
        const QPainterPath::Element e = path.elementAt(first + k);
        run.setElementPositionAt(k, e.x, e.y);
    }
    return run;
}

// The polygons of a long path flattened run by run and joined where a subpath goes on from one
// run into the next: the same polygons as flattening it whole, since each element flattens from
// its own points and the one before it alone.
QList<QPolygonF> flattenInRuns(const QPainterPath &path, DrawingPoints &points)
{
    const int n = path.elementCount();
    QList<QPolygonF> polygons;
    qsizetype counted = 0;
    for (int from = 0; from < n;) {
        int to = std::min(from + kFlattenRunElements, n);
        // A curve is not parted from its data, and no run ends on a move: the subpath it opens
        // would be dropped as a single point.
        while (to < n && (path.elementAt(to).type == QPainterPath::CurveToDataElement
                          || path.elementAt(to - 1).type == QPainterPath::MoveToElement))
            ++to;
        const bool continues = path.elementAt(from).type != QPainterPath::MoveToElement;
        const QPainterPath run = pathRun(path, from, to, continues);
        if (run.isEmpty() || (continues && polygons.isEmpty())) {
            polygons = flattenOutline(path);
            points.add(pointCount(polygons) - counted);
            return polygons;
        }
        QList<QPolygonF> flat = flattenOutline(run);
        qsizetype added = 0;
        for (qsizetype k = 0; k < flat.size(); ++k) {
            if (k == 0 && continues) {
                // The run's first polygon starts at the point the last one has reached.
                polygons.last().append(flat[0].cbegin() + 1, flat[0].cend());
                added += flat[0].size() - 1;
            } else {
                added += flat[k].size();
                polygons.append(std::move(flat[k]));
            }
        }
        counted += added;
        if (!points.add(added))
            break;
        from = to;
    }
    return polygons;
}

// The loop as it is when it is simple, else the simple loops of what it encloses, with a record of
// each outer loop the repair gave; one that encloses nothing worth keeping is a sliver. A repair
// that would cost more than is left refuses the drawing instead.
void appendSimpleLoops(const QPolygonF &loop, QList<QPolygonF> &loops, QList<SkippedOutline> &skipped,
                       DrawingPoints &points)
{
    bool repaired = false;
    bool refused = false;
    const qsizetype allowed = std::max<qsizetype>(points.repairWorkLeft(), 0);
    qsizetype work = allowed;
    const QList<QPolygonF> pieces = simpleLoopsOf(loop, repaired, work, refused);
    points.spendRepair(allowed - work);
    if (refused) {
        points.refuseRepair(loop.boundingRect(), 1, loopVertices(loop));
        return;
    }
    if (repaired && pieces.isEmpty())
        skipped.append({SkippedOutline::Sliver, loop.boundingRect()});
    for (const QPolygonF &piece : pieces) {
        if (repaired && loopIsCounterClockwise(piece))
            skipped.append({SkippedOutline::Repaired, piece.boundingRect()});
        loops.append(piece);
    }
}

} // namespace

bool DrawingPoints::add(qsizetype points)
{
    m_count += points;
    return !exceeded();
}

void DrawingPoints::refuseRepair(const QRectF &box, qsizetype outlines, qsizetype points)
{
    m_repair = outlines == 1 ? Repair::OutlineOver : Repair::GroupOver;
    m_overBox = box;
    m_overOutlines = outlines;
    m_overPoints = points;
}

QString DrawingPoints::refusal() const
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("PartImportController", text); };
    const QString size = tr("%1 \u00D7 %2 mm")
                             .arg(QString::number(m_overBox.width(), 'g', 4), QString::number(m_overBox.height(), 'g', 4));
    const QString headline = tr("Drawing too large to import");
    if (m_count <= kMaxDrawingPoints) {
        switch (m_repair) {
        case Repair::OutlineOver:
            return importRefusal(headline, tr("outline crossing itself, %1").arg(size),
                                 tr("%1 points cross too often to resolve").arg(m_overPoints));
        case Repair::GroupOver:
            return importRefusal(headline, tr("outlines over one another, %1").arg(size),
                                 tr("%1 outlines of %2 points meet too often to resolve")
                                     .arg(m_overOutlines)
                                     .arg(m_overPoints));
        case Repair::DrawingOver:
            return importRefusal(headline, tr("outlines over one another"),
                                 tr("%1 points need more repair than a drawing of their size is given").arg(m_count));
        case Repair::Allowed:
            break;
        }
    }
    return importRefusal(QCoreApplication::translate("PartImportController", "Drawing too large to import"),
                         QCoreApplication::translate("PartImportController", "outlines"),
                         QCoreApplication::translate("PartImportController", "at least %1 points; at most %2")
                             .arg(m_count)
                             .arg(kMaxDrawingPoints));
}

QList<QPolygonF> flattenOutline(const QPainterPath &path)
{
    QList<QPolygonF> polygons = path.toSubpathPolygons(flattenUp());
    for (QPolygonF &polygon : polygons)
        polygon = flattenDown().map(polygon);
    return polygons;
}

QList<QPolygonF> flattenOutline(const QPainterPath &path, DrawingPoints &points)
{
    if (path.elementCount() > kFlattenRunElements)
        return flattenInRuns(path, points);
    QList<QPolygonF> polygons = flattenOutline(path);
    points.add(pointCount(polygons));
    return polygons;
}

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
    // The last point is the first itself, not one a rounding error away (points compare fuzzily):
    // the inside tests take the loop as closed and never walk back from the last point.
    if (loop.first() != loop.last())
        loop.append(loop.first());
    else
        loop.last() = loop.first();
    const QRectF box = loop.boundingRect();
    if (box.width() < kMinLoopSizeMm && box.height() < kMinLoopSizeMm)
        return LoopCheck::Tiny;
    const double perimeter = loopPerimeter(loop);
    // The lobes of an outline that crosses itself cancel in its signed area: only the repair tells
    // what it encloses.
    if ((perimeter <= 0.0 || 2.0 * loopArea(loop) / perimeter < kMinSliverWidthMm) && loopIsSimple(loop))
        return LoopCheck::Sliver;
    if (loopVertices(loop) <= kMaxOutlineVertices)
        return LoopCheck::Kept;
    loop = simplifiedLoop(loop, kSimplifyToleranceMm);
    return loopVertices(loop) <= kMaxOutlineVertices ? LoopCheck::Simplified : LoopCheck::TooDetailed;
}

qsizetype loopVertices(const QPolygonF &loop)
{
    return loop.size() > 1 && loop.first() == loop.last() ? loop.size() - 1 : loop.size();
}

QPolygonF simplifiedLoop(const QPolygonF &loop, double tolerance)
{
    const qsizetype n = loopVertices(loop);
    if (n < 4 || loop.size() != n + 1)
        return loop;
    std::vector<char> keep(size_t(n) + 1, 0);
    // loop[n] repeats loop[0], so the last run ends on the first vertex.
    for (qsizetype from = 0; from < n; from += kSimplifyRun) {
        const qsizetype to = std::min(from + kSimplifyRun, n);
        keep[size_t(from)] = 1;
        keep[size_t(to)] = 1;
        markNeededVertices(loop, from, to, tolerance * tolerance, keep);
    }
    QPolygonF kept;
    for (qsizetype i = 0; i <= n; ++i) {
        if (keep[size_t(i)])
            kept.append(loop[i]);
    }
    return kept;
}

void pathToClosedLoops(const QPainterPath &path, QList<QPolygonF> &loops, QList<SkippedOutline> &skipped,
                       DrawingPoints &points)
{
    if (points.exceeded())
        return;
    const QList<QPolygonF> polygons = flattenOutline(path, points);
    if (points.exceeded())
        return;
    polygonsToClosedLoops(polygons, loops, skipped, points);
}

void polygonsToClosedLoops(const QList<QPolygonF> &polygons, QList<QPolygonF> &loops, QList<SkippedOutline> &skipped,
                           DrawingPoints &points)
{
    // A gap the closing bridges, wider than the clean-up's own joins, is a change to the drawing.
    const auto noteGap = [&skipped](const QPolygonF &polygon) {
        const double gap = QLineF(polygon.first(), polygon.last()).length();
        if (gap > kJoinedEndsMm)
            skipped.append({SkippedOutline::GapClosed, QRectF(polygon.first(), polygon.last()).normalized(), 0, {}, gap});
    };
    for (const QPolygonF &polygon : polygons) {
        if (points.exceeded())
            return;
        QPolygonF loop;
        switch (checkLoop(polygon, loop)) {
        case LoopCheck::Kept:
            noteGap(polygon);
            appendSimpleLoops(loop, loops, skipped, points);
            break;
        case LoopCheck::Open:
            skipped.append({SkippedOutline::OpenPath, polygon.boundingRect(), 0, polygon,
                            QLineF(polygon.first(), polygon.last()).length()});
            break;
        case LoopCheck::Sliver:
            skipped.append({SkippedOutline::Sliver, loop.boundingRect()});
            break;
        case LoopCheck::Simplified:
            noteGap(polygon);
            skipped.append({SkippedOutline::Simplified, loop.boundingRect(), loopVertices(loop)});
            appendSimpleLoops(loop, loops, skipped, points);
            break;
        case LoopCheck::TooDetailed:
            skipped.append({SkippedOutline::TooDetailed, loop.boundingRect(), loopVertices(loop)});
            break;
        case LoopCheck::TooFewPoints:
            // A straight line drawn on its own is a cut line left open, not nothing.
            if (polygon.size() == 2 && polygon.first() != polygon.last()
                && NestGeometry::coordinateProblem(polygon).isEmpty())
                skipped.append({SkippedOutline::OpenPath, polygon.boundingRect(), 0, polygon,
                                QLineF(polygon.first(), polygon.last()).length()});
            break;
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
    // Coordinates are bounded far below where the squares could overflow: no need for hypot.
    const auto edge = [](const QPointF &a, const QPointF &b) {
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        return std::sqrt(dx * dx + dy * dy);
    };
    double length = 0.0;
    for (qsizetype i = 0; i + 1 < n; ++i)
        length += edge(loop[i], loop[i + 1]);
    if (loop.first() != loop.last())
        length += edge(loop.last(), loop.first());
    return length;
}

QRectF loopsBounds(const QList<QPolygonF> &loops)
{
    QRectF bounds;
    for (const QPolygonF &loop : loops)
        bounds = bounds.isNull() ? loop.boundingRect() : bounds.united(loop.boundingRect());
    return bounds;
}
