// Small geometric operations shared by the placers of the nesting engine.
#pragma once

#include "polygonNesting.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <clipper.hpp>

#include <functional>

namespace NestGeometry {

using PolygonGroup = PolygonNesting::PolygonGroup;

// The stop test of a long piece of preparation: true asks it to end early. An empty test never
// stops. Work that sees it true returns an empty or "no" result, never a partial one.
using StopTest = std::function<bool()>;
inline bool stopRequested(const StopTest &stop)
{
    return stop && stop();
}

// Millimetres to Clipper units.
inline constexpr double kClipperScale = 1000.0;

// How far a placed outline may reach past a sheet edge, mm: the one rule the placers and the
// exact layout check share. Placers measure a pose by the outline's own coordinates, never by
// its rounded or grown copy alone, since at zero spacing the rounding to Clipper units alone
// puts a vertex up to half a unit outside.
inline constexpr double kSheetEdgeSlack = 1e-7;

// True when `bounds` lies inside `sheet` within kSheetEdgeSlack on every side.
inline bool boundsInsideSheet(const QRectF &bounds, const QRectF &sheet)
{
    return bounds.left() >= sheet.left() - kSheetEdgeSlack
        && bounds.top() >= sheet.top() - kSheetEdgeSlack
        && bounds.left() + bounds.width() <= sheet.left() + sheet.width() + kSheetEdgeSlack
        && bounds.top() + bounds.height() <= sheet.top() + sheet.height() + kSheetEdgeSlack;
}

// Largest coordinate magnitude (mm) the engine accepts. Clipper's full integer range is about
// 4.6e15 mm at this scale; the margin leaves room for Minkowski sums and offsets.
inline constexpr double kMaxCoordinateMm = 1.0e9;

// Empty when every coordinate of the polygon is finite and within kMaxCoordinateMm;
// otherwise a sentence saying what is wrong with it.
QString coordinateProblem(const QPolygonF &polygon);

// Rounds a millimetre coordinate to Clipper units, halves away from zero. Non-finite values
// become 0 and magnitudes beyond kMaxCoordinateMm are clamped, so the conversion is always
// defined; callers that must reject such input check `coordinateProblem` first.
ClipperLib::cInt toClipperUnits(double mm);

// Every point, the closing point included, in the same order.
ClipperLib::Path toClipperPath(const QPolygonF &polygon);
QPolygonF fromClipperPath(const ClipperLib::Path &path);

// A copy without a repeated closing point (last point within 1e-6 mm of the first).
QPolygonF withoutClosingPoint(const QPolygonF &polygon);

// Unsigned area in mm², open or closed loop, either winding; 0 below three points.
double polygonArea(const QPolygonF &polygon);

// True when the point lies within 0.25 mm of some edge of the closed outline.
bool isNearOutline(const QPolygonF &polygon, const QPointF &point);

// True when `inner` lies inside `outer` within the 0.25 mm outline tolerance. Tests the inner
// loop's area centroid and vertices only, each against every edge of `outer`, so the cost is the
// product of the two point counts; `stop` is asked between batches of 64 vertices (so never for
// a smaller loop), and a stop answers false.
bool containsPolygon(const QPolygonF &outer, const QPolygonF &inner, const StopTest &stop = {});

// Why a group is irregular enough to try interlocking it ("concave outline" or
// "large internal void fill 41.3%"); empty when it is regular. width and height are those of
// the container's bounding rectangle.
QString irregularityReason(const PolygonGroup &group, double width, double height);

// Half turn about `centre`.
QPolygonF rotate180About(const QPolygonF &polygon, const QPointF &centre);

// Grows (delta > 0) or shrinks (delta < 0) a closed outline by delta mm with mitred corners.
// When Clipper returns nothing: growing gives the input back, shrinking an empty polygon.
QPolygonF offsetOutline(const QPolygonF &polygon, double delta);
// Grows a closed outline by `delta` mm (> 0) with round corners, the arcs flattened to chords
// within 0.005 mm of the true offset: every loop of the grown region (a bay may close into a
// void), in Clipper's order. The input alone when Clipper returns nothing.
QList<QPolygonF> roundGrownLoops(const QPolygonF &polygon, double delta);
// Every loop of the same offset (the grown or shrunk region may come apart or close a bay into
// a void): outer loops and voids alike, in Clipper's order; nothing when the region vanishes.
QList<QPolygonF> offsetLoops(const QPolygonF &polygon, double delta);

// The group moved by (dx, dy); name, hole names and id unchanged.
PolygonGroup translateGroup(const PolygonGroup &group, double dx, double dy);

// The group turned by `angle` degrees about the origin (a QTransform rotation); name, hole
// names and id unchanged.
PolygonGroup rotateGroup(const PolygonGroup &group, double angle);

// The group turned by `angle` degrees about the origin, then moved so that its contour's
// bounding rectangle starts at (0, 0).
PolygonGroup rotateGroupToOrigin(const PolygonGroup &group, double angle);

} // namespace NestGeometry
