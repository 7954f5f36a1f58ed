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

// Appends the arc of a polyline bulge b (tangent of a quarter of the included angle; positive turns
// counter-clockwise) from (x1, y1), the path's current point, to (x2, y2). b must not be 0.
void appendBulgeArc(QPainterPath &path, double x1, double y1, double x2, double y2, double b);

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
