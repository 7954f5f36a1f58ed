// Small shapes and random layouts shared by the refinement kernel's tests.
#pragma once

#include "polygonNesting.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <random>

namespace RefinementFixtures {

using Group = PolygonNesting::PolygonGroup;

inline QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

inline QPolygonF reversed(QPolygonF p)
{
    std::reverse(p.begin(), p.end());
    return p;
}

inline Group group(const QPolygonF &contour, const QList<QPolygonF> &holes = {})
{
    Group g;
    g.contour = contour;
    g.holes = holes;
    g.name = QStringLiteral("part");
    g.id = 1;
    return g;
}

inline Group square(double x, double y, double side)
{
    return group(rect(x, y, side, side));
}

inline Group moved(Group g, double dx, double dy)
{
    g.contour.translate(dx, dy);
    for (QPolygonF &hole : g.holes)
        hole.translate(dx, dy);
    return g;
}

// A star-shaped ring around (cx, cy): sorted angles, so it never crosses itself. Radii drawn
// from [rMin, rMax] make it concave; rMin == rMax gives a convex regular polygon.
inline QPolygonF starRing(std::mt19937 &rng, double cx, double cy, double rMin, double rMax, int points)
{
    std::uniform_real_distribution<double> radius(rMin, rMax);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    QPolygonF ring;
    for (int i = 0; i < points; ++i) {
        const double a = (i + 0.5 + jitter(rng)) * 2.0 * M_PI / points;
        const double r = radius(rng);
        ring.append(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return ring;
}

// A random part centred on (cx, cy) with outer radius up to `size`: convex or concave, with a
// hole in about half the cases.
inline Group randomPart(std::mt19937 &rng, double cx, double cy, double size)
{
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> points(3, 14);
    const int k = kind(rng);
    const bool withHole = k >= 2;
    const double rMin = (k % 2 == 0) ? size : 0.55 * size;
    // Six or more outline vertices keep every outline edge beyond 0.6 · rMin from the centre,
    // clear of the hole's 0.45 · rMin.
    const int outlinePoints = withHole ? std::max(6, points(rng)) : points(rng);
    Group g = group(starRing(rng, cx, cy, rMin, size, outlinePoints));
    if (withHole) {
        std::uniform_int_distribution<int> holePoints(4, 10);
        g.holes.append(starRing(rng, cx, cy, 0.25 * rMin, 0.45 * rMin, holePoints(rng)));
    }
    return g;
}

} // namespace RefinementFixtures
