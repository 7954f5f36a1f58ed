// Curve geometry of the DXF import: arcs as cubic Béziers, polyline bulges, ellipses and splines
// as painter paths.
#pragma once

#include "dxfEntities.h"

#include <QPainterPath>
#include <QPointF>
#include <vector>

namespace DxfGeometry {

// Appends cubic segments following the circle (cx, cy, r) from angle a0 to a1 (radians; a1 < a0
// runs clockwise), at most a quarter turn each. The path's current point must be the arc's start;
// a sweep below 1e-12 appends nothing.
void appendArcAsCubics(QPainterPath &path, double cx, double cy, double r, double a0, double a1);

// Outlines are flattened within about this distance of their curves (mm): an arc that bows out
// less than this from its chord is cut as the chord.
inline constexpr double kFlatArcSagittaMm = 0.005;

// What a polyline bulge b (tangent of a quarter of the included angle; positive turns
// counter-clockwise) draws from one vertex to the next.
struct BulgeArc {
    enum Kind {
        Straight,  // b is 0, or the arc's sagitta is below the straightness limit
        Arc,       // the circle (cx, cy, r) from angle `start` to `end` (before it when clockwise)
        Unbounded, // the arc is not finite or reaches beyond the coordinate limit
    };
    Kind kind = Straight;
    double cx = 0.0;
    double cy = 0.0;
    double r = 0.0;
    double start = 0.0;
    double end = 0.0;
};

// The arc of bulge b from (x1, y1) to (x2, y2). `straightBelow` is the sagitta (half the chord
// times |b|) under which the segment is Straight, `reach` the largest coordinate magnitude the
// arc may touch; both in drawing units. Conversions write bulges of about 1e-16 for straight
// segments: as arcs their sweep would round to nothing and the edge would vanish.
BulgeArc bulgeArc(double x1, double y1, double x2, double y2, double b, double straightBelow, double reach);

// Appends the arc of a polyline bulge b from (x1, y1), the path's current point, to (x2, y2),
// ending exactly there, however flat or large the arc. b must not be 0.
void appendBulgeArc(QPainterPath &path, double x1, double y1, double x2, double y2, double b);

// Appends what bulgeArc found: a line to (x2, y2) when Straight, else the arc ending exactly at
// (x2, y2). Never called for Unbounded.
void appendBulgeSegment(QPainterPath &path, const BulgeArc &arc, double x2, double y2);

// The points of an elliptic arc from parameter t0 to t1 (t1 < t0 wraps once), centre c, major-axis
// end point a relative to the centre, minor-to-major ratio k: 8 to 120 points, ends included.
std::vector<QPointF> sampledEllipseArc(QPointF c, QPointF a, double k, double t0, double t1);

// The outline of an ELLIPSE entity: a closed ellipse when the parameters run from 0 to 2π, else the
// open sampled arc.
QPainterPath ellipseOutline(const DRW_Ellipse &e);

// The points of a circular arc of sweep radians (negative runs clockwise) from angle a0: 8 to 120
// points, ends included.
std::vector<QPointF> sampledCircleArc(QPointF c, double r, double a0, double sweep);

// The outline of a spline: exact cubic Béziers for a plain cubic B-spline with a full knot vector,
// otherwise sampled span by span with the spline's own degree. Returns an empty path when there are
// no control points or no knots; never reads outside the lists, whatever their sizes.
QPainterPath splineOutline(const DRW_Spline &s);

// The point of the B-spline of the given degree at t. Weights apply to the control points they
// exist for (others count as 1). Lists too short for the degree give the first control point.
QPointF bSplinePoint(double t, int degree, const std::vector<DRW_Coord> &ctrl, const std::vector<double> &knots,
                     const std::vector<double> &weights);

// The cubic evaluators; weights are used only when rational is set.
QPointF cubicBSplinePoint(double t, const std::vector<DRW_Coord> &ctrl, const std::vector<double> &knots,
                          const std::vector<double> &weights, bool rational);
QPointF cubicBSplineDerivative(double t, const std::vector<DRW_Coord> &ctrl, const std::vector<double> &knots);

// The derivative of the non-rational B-spline of the given degree at t.
QPointF bSplineDerivative(double t, int degree, const std::vector<DRW_Coord> &ctrl, const std::vector<double> &knots);

}
