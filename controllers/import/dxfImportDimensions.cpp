// The DXF receiver's dimensions: only their geometry lines, as open paths kept apart from the
// outlines.
#include "dxfImport.h"
#include "dxfImportGeometry.h"

#include <cmath>
#include <numbers>

namespace {

// Turns each kind of DXF dimension into one path of open strokes and passes it to addAnnotation.
// Every handler returns early on a null record, calls ensureModelSpace before building anything,
// and reduces the points to x and y, dropping z. Straight strokes go through segment, and the two
// angular kinds add a polyline arc through dimensionArc.
QPointF xy(const DRW_Coord &c) { return QPointF(c.x, c.y); }

void segment(QPainterPath &path, QPointF a, QPointF b)
{
    path.moveTo(a);
    path.lineTo(b);
}

double direction(QPointF v) { return std::atan2(v.y(), v.x()); }

// The arc of an angular dimension from angle t1 to t2 (t2 taken past t1), centre c, radius r.
void dimensionArc(QPainterPath &path, QPointF c, double r, double t1, double t2)
{
    // Written as a negation so that a NaN radius is turned away along with zero and tiny ones.
    if (!(r > 1e-6))
        return;
    // Angles from atan2 lie within -pi to pi, so one added turn is enough: 3.0 to -3.0 becomes 3.0
    // to about 3.28, a sweep of 0.28.
    if (t1 > t2)
        t2 += 2 * std::numbers::pi;
    const auto points = DxfGeometry::sampledCircleArc(c, r, t1, t2 - t1);
    path.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
}

}

void DU_DXF_Reader::addDimAlign(const DRW_DimAligned *d)
{
    if (!d)
        return;
    ensureModelSpace();
    const QPointF p10 = xy(d->defPoint), p13 = xy(d->def1), p14 = xy(d->def2);
    QPainterPath path;
    segment(path, p13, p10);
    const QPointF v = p10 - p13;
    // When 13 and 10 coincide there is no line to project onto, and the division by v·v would be
    // by zero.
    if (std::fabs(v.x()) > 1e-6 || std::fabs(v.y()) > 1e-6) {
        // E: the foot of the perpendicular from 14 onto the line through 13 and 10.
        const double t = QPointF::dotProduct(p14 - p13, v) / QPointF::dotProduct(v, v);
        // t is not clamped, so the foot may lie beyond 10. With 13 (0,0), 10 (0,5) and 14 (8,2), t
        // is 10/25 = 0.4 and e is (0,2).
        const QPointF e = p13 + v * t;
        segment(path, p14, e);
        segment(path, p10, e);
    } else {
        segment(path, p14, p10);
    }
    addAnnotation(path);
}

void DU_DXF_Reader::addDimLinear(const DRW_DimLinear *d)
{
    if (!d)
        return;
    ensureModelSpace();
    // Drawn horizontally whatever its rotation.
    const double y0 = d->defPoint.y;
    // Points (2,1) and (9,4) with y0 = 10 give feet (2,10) and (9,10).
    const QPointF a(d->def1.x, y0), b(d->def2.x, y0);
    QPainterPath path;
    segment(path, xy(d->def1), a);
    segment(path, xy(d->def2), b);
    segment(path, a, b);
    addAnnotation(path);
}

void DU_DXF_Reader::addDimRadial(const DRW_DimRadial *d)
{
    if (!d)
        return;
    ensureModelSpace();
    QPainterPath path;
    segment(path, xy(d->defPoint), xy(d->circlePoint));
    addAnnotation(path);
}

void DU_DXF_Reader::addDimDiametric(const DRW_DimDiametric *d)
{
    if (!d)
        return;
    ensureModelSpace();
    QPainterPath path;
    segment(path, xy(d->circlePoint), xy(d->defPoint));
    addAnnotation(path);
}

void DU_DXF_Reader::addDimAngular(const DRW_DimAngular *d)
{
    if (!d)
        return;
    ensureModelSpace();
    const QPointF p10 = xy(d->defPoint), p13 = xy(d->def1), p14 = xy(d->def2), p15 = xy(d->circlePoint);
    QPainterPath path;
    segment(path, p13, p14);
    segment(path, p15, p10);
    const QPointF arcPoint = xy(d->arcPoint);
    // The arc point sets only the radius, not which side is swept.
    dimensionArc(path, p14, QLineF(p14, arcPoint).length(), direction(p14 - p13), direction(p10 - p15));
    addAnnotation(path);
}

void DU_DXF_Reader::addDimAngular3P(const DRW_DimAngular3p *d)
{
    if (!d)
        return;
    ensureModelSpace();
    const QPointF vertex = xy(d->circlePoint), p13 = xy(d->def1), p14 = xy(d->def2);
    QPainterPath path;
    segment(path, vertex, p13);
    segment(path, vertex, p14);
    // Half the shorter leg, so the arc touches both: legs of 10 and 6 give 3. A leg of no length
    // leaves out the arc.
    const double r = 0.5 * std::min(QLineF(vertex, p14).length(), QLineF(vertex, p13).length());
    dimensionArc(path, vertex, r, direction(p13 - vertex), direction(p14 - vertex));
    addAnnotation(path);
}

void DU_DXF_Reader::addDimOrdinate(const DRW_DimOrdinate *d)
{
    if (!d)
        return;
    ensureModelSpace();
    QPainterPath path;
    segment(path, xy(d->def1), xy(d->def2));
    addAnnotation(path);
}
