// An independent congruence check for tests: whether a placed part is its source part turned
// and moved, with no reflection and every hole where the part has it. It compares the cyclic
// sequence of edge lengths and turning angles of the two contours (each walked anticlockwise),
// then the holes in the frame that the matching contour edges define. It shares no code with
// the engine. Also the chiral parts that make a mirror image or a displaced hole visible.
#pragma once

#include "nestTypes.h"
#include "polygonNesting.h"

#include <QList>
#include <QPolygonF>
#include <QString>
#include <QVariantList>

namespace Congruence {

struct Shape {
    QPolygonF contour;
    QList<QPolygonF> holes;
};

Shape shapeOf(const PolygonNesting::PolygonGroup &group);
Shape shapeOf(const PlacedGroup &group);

// A part from its loops as a job holds them: the loop of largest area is the contour, the
// others its holes.
Shape shapeOfLoops(const QList<QPolygonF> &loops);

// Empty when `placed` is `source` turned and moved, within `tolerance` mm; otherwise what
// differs: "mirror image", "outline differs" or "hole N out of place" (N from 0, in the
// source's hole order).
QString mismatch(const Shape &source, const Shape &placed, double tolerance = 0.01);

// The source shape moved by (dx, dy) and turned by `degrees` about the origin, for tests of
// the oracle itself; `mirror` first reflects it across the y axis.
Shape transformed(const Shape &source, double degrees, double dx, double dy, bool mirror = false);

// An L-shaped bracket of `width` x `height` with legs `leg` thick and a round bore (24 points)
// in the long leg near its end: no turn maps it onto its mirror image. Top-left at (0, 0).
Shape lBracket(double width = 120, double height = 70, double leg = 25);

// A rectangular plate with one round hole off its centre in both directions, so that a mirror
// image or a hole turned the other way round shows. Top-left at (0, 0).
Shape offsetHolePlate(double width = 90, double height = 60);

// The job's loops of a shape: contour first, then the holes.
QList<QPolygonF> loopsOf(const Shape &shape);

// The loops as a stored part lists them ("polygons": flat x, y lists).
QVariantList storedPolygons(const Shape &shape);

} // namespace Congruence
